// Search for a byte pattern. The result is that of a plain left-to-right scan
// (the leftmost match inside the range), but each window is searched many
// bytes at a time, so a scan runs at memory speed.
#include "HexEditor.h"
#include "HourGlass.h"

#include "ByteSearch.h"
#include "CodePage.h"
#include "Files.h"
#include "Translation.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
constexpr int TailChunk = 4096;
} // namespace

int THexEditor::Find(uint8_t* data, int count, int fromPos, int toPos, bool ignoreCase, bool isText)
{
    const int size = DataSize();
    if (toPos >= size) toPos = size - 1;
    // A negative start would read before the document; it means its beginning.
    if (fromPos < 0) fromPos = 0;
    if (count < 1 || (int64_t)fromPos + count > (int64_t)toPos + 1) return -1;

    THourGlass hourGlass(this);
    if (isText && FTranslation != ttAnsi) TranslatePattern(FTranslation, data, data, count);
    if (ignoreCase) CharLowerBuff(data, count);

    const int window = (int)FCache.size();
    // The window is searched for a prefix of at most half its size, so that
    // consecutive windows, which overlap by the prefix length less one, always
    // advance; the rest of a longer pattern is compared afterwards.
    const int prefix = std::min(count, window / 2);
    const int lastStart = toPos - count + 1;
    std::vector<uint8_t> folded(ignoreCase ? window : 0);

    auto restMatches = [&](int start) {
        uint8_t chunk[TailChunk];
        for (int i = prefix; i < count; i += TailChunk) {
            const int n = std::min(TailChunk, count - i);
            ReadBuffer(chunk, start + i, n);
            if (ignoreCase) CharLowerBuff(chunk, n);
            if (std::memcmp(chunk, data + i, (size_t)n) != 0) return false;
        }
        return true;
    };

    for (int p = fromPos; p <= lastStart;) {
        // The window is placed at the scan position, so each byte is read once;
        // it is always filled whole, as the drawing relies on it.
        FWorkStream->Seek(p);
        FWorkStream->Read(FCache.data(), window);
        FCacheStart = p;
        FSizeCache = -1;

        const int span = (int)std::min<int64_t>(window, (int64_t)toPos + 1 - p);
        const uint8_t* hay = FCache.data();
        if (ignoreCase) {
            std::memcpy(folded.data(), hay, (size_t)span);
            CharLowerBuff(folded.data(), span);
            hay = folded.data();
        }
        // Offsets in this window at which a match may begin with its prefix inside it.
        const int last = std::min(lastStart - p, span - prefix);
        for (int k = 0; k <= last; ++k) {
            const long hit = FirstOccurrence(hay + k, (size_t)(last - k + prefix), data, (size_t)prefix);
            if (hit < 0) break;
            k += (int)hit;
            if (prefix == count || restMatches(p + k)) return p + k;
        }
        p += last + 1;
    }
    return -1;
}
