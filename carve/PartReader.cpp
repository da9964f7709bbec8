#include "PartReader.h"

#include "SignatureSet.h"
#include "Source.h"

#include <algorithm>

namespace {
// Bytes a part asks the kernel to read ahead of its window: enough for a
// disk to keep several requests under way.
constexpr size_t ReadAhead = 4 << 20;
} // namespace

TPartReader::TPartReader(const TSource& source, const TSignatureSet& signatures, int64_t begin,
                         int64_t end, size_t windowSize, TPrewrites* prewrites)
    : FSource(source), FSignatures(signatures), FPosition(begin), FEnd(end), FAhead(begin), FWindowSize(windowSize),
      FFeedWindowSize(prewrites ? prewrites->WindowSize() : windowSize), FOverlap(signatures.Longest() - 1)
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
    FSignatures.Find(bytes, count, (size_t)(limit - FPosition), FPosition, found);
    if (FFeed) FFeed->Window(FPosition, bytes, (size_t)(limit - FPosition), found.data() + first, found.size() - first);
    FPosition = limit;
    return true;
}
