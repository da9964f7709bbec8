#include "PartReader.h"

#include "ByteSearch.h"
#include "Source.h"

#include <algorithm>

namespace {
// Bytes a part asks the kernel to read ahead of its window: enough for a
// disk to keep several requests under way.
constexpr size_t ReadAhead = 4 << 20;

size_t Longest(const std::vector<std::string>& signatures)
{
    size_t longest = 1;
    for (const std::string& s : signatures) longest = std::max(longest, s.size());
    return longest;
}
} // namespace

TPartReader::TPartReader(const TSource& source, const std::vector<std::string>& signatures, int64_t begin,
                         int64_t end, size_t windowSize, TPrewrites* prewrites)
    : FSource(source), FSignatures(signatures), FPosition(begin), FEnd(end), FAhead(begin), FWindowSize(windowSize),
      FFeedWindowSize(prewrites ? prewrites->WindowSize() : windowSize), FOverlap(Longest(signatures) - 1)
{
    if (prewrites) FFeed.emplace(*prewrites);
}

void TPartReader::SkipTo(int64_t position)
{
    FPosition = std::max(FPosition, std::min(position, FEnd));
}

bool TPartReader::Step(std::vector<TCandidate>& found)
{
    if (FPosition >= FEnd) return false;
    const size_t window = FFeed && FFeed->Feeding() ? FFeedWindowSize : FWindowSize;
    const int64_t limit = std::min(FEnd, FPosition + (int64_t)window); // candidates begin before it
    const size_t count = (size_t)(std::min(FSource.Size(), limit + (int64_t)FOverlap) - FPosition);
    // Made as large as a window needs: a small file, or a part with no
    // video, never takes the larger buffers.
    FBuffer.Reserve(count);
    uint8_t* const bytes = FBuffer.At(FPosition);
    FSource.Read(FPosition, bytes, count);
    // A disk reads what comes next while this window is searched, even on one
    // thread. Asked a stretch at a time: the asking costs a look at each
    // page, also when it is in memory already.
    if (FAhead < FEnd && FAhead < limit + (int64_t)ReadAhead / 2) {
        const int64_t from = std::max(FAhead, limit);
        FAhead = std::min(FEnd, from + (int64_t)ReadAhead);
        FSource.WillNeed(from, (size_t)(FAhead - from));
    }
    const size_t first = found.size();
    for (size_t s = 0; s < FSignatures.size(); ++s) {
        const auto* needle = reinterpret_cast<const uint8_t*>(FSignatures[s].data());
        const size_t length = FSignatures[s].size();
        for (size_t at = 0;;) {
            const long hit = FirstOccurrence(bytes + at, count - at, needle, length);
            if (hit < 0 || FPosition + (int64_t)(at + hit) >= limit) break;
            found.push_back({FPosition + (int64_t)(at + hit), (int)s});
            at += (size_t)hit + 1;
        }
    }
    if (FSignatures.size() > 1)
        std::stable_sort(found.begin() + first, found.end(),
                  [](const TCandidate& a, const TCandidate& b) { return a.Offset < b.Offset; });
    if (FFeed) FFeed->Window(FPosition, bytes, (size_t)(limit - FPosition), found.data() + first, found.size() - first);
    FPosition = limit;
    return true;
}
