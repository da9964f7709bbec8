#include "WindowFind.h"

#include "CodePage.h"
#include "SpanSearch.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int TailChunk = 4096; // bytes of a long pattern compared per step
} // namespace

int64_t FindThroughWindow(TByteModel& bytes, TReadWindow& window, const uint8_t* pattern, int count, int64_t fromPos,
                          int64_t toPos, bool ignoreCase)
{
    // The window is searched for a prefix of at most half its size, so that
    // consecutive windows, which overlap by the prefix length less one, always
    // advance; the rest of a longer pattern is compared afterwards.
    const int prefix = std::min(count, TReadWindow::Size / 2);
    const int64_t lastStart = toPos - count + 1;
    std::vector<uint8_t> folded(ignoreCase ? TReadWindow::Size : 0);

    auto restMatches = [&](int64_t start) {
        uint8_t chunk[TailChunk];
        for (int i = prefix; i < count; i += TailChunk) {
            const int n = std::min(TailChunk, count - i);
            bytes.ReadBuffer(chunk, start + i, n);
            if (ignoreCase) CharLowerBuff(chunk, n);
            if (std::memcmp(chunk, pattern + i, (size_t)n) != 0) return false;
        }
        return true;
    };

    for (int64_t p = fromPos; p <= lastStart;) {
        // The window is placed at the scan position, so each byte is read once;
        // it is always filled whole, as the drawing relies on it.
        window.LoadAt(bytes, p);
        const int span = (int)std::min<int64_t>(TReadWindow::Size, toPos + 1 - p);
        const uint8_t* hay = window.Data();
        if (ignoreCase) {
            std::memcpy(folded.data(), hay, (size_t)span);
            CharLowerBuff(folded.data(), span);
            hay = folded.data();
        }
        // Offsets in this window at which a match may begin with its prefix inside it.
        const int starts = (int)std::min<int64_t>(lastStart - p, span - prefix) + 1;
        const int k = FindInSpan(hay, starts, pattern, prefix,
                                 [&](int at) { return prefix == count || restMatches(p + at); });
        if (k >= 0) return p + k;
        p += starts;
    }
    return -1;
}
