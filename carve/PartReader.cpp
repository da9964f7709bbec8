#include "PartReader.h"

#include "SignatureSet.h"
#include "Source.h"

#include <algorithm>

TPartReader::TPartReader(const TSource& source, const TSignatureSet& signatures, int64_t begin,
                         int64_t end, size_t windowSize, TPrewrites* prewrites)
    : FSource(source), FSignatures(signatures), FPosition(begin), FEnd(end), FWindowSize(windowSize),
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
    if (count > FBufferSize) {
        // Made as large as a window needs: a small file, or a part with no
        // video, never takes the larger buffers.
        FBufferSize = count;
        FBuffer.reset(new uint8_t[FBufferSize]);
    }
    FSource.Read(FPosition, FBuffer.get(), count);
    const size_t first = found.size();
    FSignatures.Find(FBuffer.get(), count, (size_t)(limit - FPosition), FPosition, found);
    if (FFeed) FFeed->Window(FPosition, FBuffer.get(), (size_t)(limit - FPosition), found.data() + first, found.size() - first);
    FPosition = limit;
    return true;
}
