#include "DocumentScan.h"

#include "ByteReader.h"
#include "ByteSearch.h"
#include "ExactCut.h"
#include "VideoFormat.h"

#include <algorithm>
#include <string>

namespace {
// Candidate starts per slice.
constexpr int64_t SliceBytes = 1 << 20;

size_t LongestSignature()
{
    size_t longest = 1;
    for (const std::string& signature : ExactCutSignatures()) longest = std::max(longest, signature.size());
    return longest;
}
} // namespace

TDocumentScan::TDocumentScan(const TByteReader& document) : FDocument(document) {}

void TDocumentScan::Fill()
{
    const int64_t size = FDocument.Size();
    FBufferStart = FNext;
    FSliceEnd = std::min(FNext + SliceBytes, size);
    // A signature that starts in the slice may end behind it.
    const int64_t end = std::min(FSliceEnd + (int64_t)LongestSignature() - 1, size);
    FBuffer.resize((size_t)(end - FBufferStart));
    FDocument.Read(FBufferStart, FBuffer.data(), FBuffer.size());
}

bool TDocumentScan::Step()
{
    if (FNext >= FDocument.Size()) return false;
    if (FNext < FBufferStart || FNext >= FSliceEnd) Fill();
    // The first signature of any format from FNext on within the slice.
    const uint8_t* from = FBuffer.data() + (FNext - FBufferStart);
    const size_t length = FBuffer.size() - (size_t)(FNext - FBufferStart);
    int64_t found = -1;
    const TVideoFormat* format = nullptr;
    for (const TVideoFormat* candidate : ExactFormats())
        for (const std::string& signature : candidate->Signatures()) {
            const long at = FirstOccurrence(from, length, (const uint8_t*)signature.data(), signature.size());
            if (at >= 0 && FNext + at < FSliceEnd && (found < 0 || FNext + at < found)) {
                found = FNext + at;
                format = candidate;
            }
        }
    if (found < 0) {
        FNext = FSliceEnd;
        return FNext < FDocument.Size();
    }
    FNext = found + 1;
    // A signature whose video would begin inside the last one, or before the
    // document, marks none; nor do chance bytes of a weak one.
    const int64_t start = found - format->SignatureOffset();
    if (start < FVideosEnd) return FNext < FDocument.Size();
    TFoundVideo video{start, 0, format, format->Check(FDocument, start)};
    FNext = std::max(FNext, start + video.Header.RefusedSpan);
    if (video.Header.Chance) return FNext < FDocument.Size();
    if (video.Header.Valid) {
        video.Length = video.Header.DeclaredSize;
        FVideosEnd = start + video.Length;
        FNext = std::max(FNext, FVideosEnd);
    }
    FVideos.push_back(video);
    return FNext < FDocument.Size();
}

double TDocumentScan::Done() const
{
    const int64_t size = FDocument.Size();
    return size <= 0 ? 1.0 : std::min(1.0, double(FNext) / double(size));
}
