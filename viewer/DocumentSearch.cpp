#include "DocumentSearch.h"

#include "HexEditor.h"

#include <algorithm>

namespace {
// Start positions per slice: a few milliseconds of reading.
constexpr int64_t SliceBytes = 4 << 20;
} // namespace

TDocumentSearch::TDocumentSearch(THexEditor& editor, std::vector<uint8_t> pattern, bool isText, int64_t from)
    : FEditor(editor), FPattern(std::move(pattern)), FIsText(isText), FFrom(std::max<int64_t>(from, 0)), FNext(FFrom)
{
}

bool TDocumentSearch::Step()
{
    const int64_t size = FEditor.Size();
    const int count = Count();
    const int64_t lastStart = size - count;
    if (FHit >= 0 || FNext > lastStart) return false;
    // Find takes the range the match lies in; a match that starts in this
    // slice may end in the next one.
    const int64_t to = std::min(FNext + SliceBytes - 1 + count - 1, size - 1);
    // Find translates a text pattern in place: give it a copy each time.
    std::vector<uint8_t> pattern = FPattern;
    FHit = FEditor.FindBytes(pattern.data(), count, FNext, to, false, FIsText);
    FNext += SliceBytes;
    return FHit < 0 && FNext <= lastStart;
}

double TDocumentSearch::Done() const
{
    const int64_t range = FEditor.Size() - FFrom;
    return range <= 0 ? 1.0 : std::min(1.0, double(FNext - FFrom) / double(range));
}
