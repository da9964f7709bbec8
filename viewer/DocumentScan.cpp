#include "DocumentScan.h"

#include "ByteReader.h"
#include "SignatureSet.h"
#include "VideoFormat.h"

#include <algorithm>

namespace {
const TSignatureSet& ExactCutSignatures()
{
    static const TSignatureSet signatures(ExactFormats());
    return signatures;
}
} // namespace

TDocumentScan::TDocumentScan(const TByteReader& document, const TSignatureSet* signatures, int64_t sliceBytes)
    : FDocument(document), FSignatures(signatures ? *signatures : ExactCutSignatures()), FSliceBytes(sliceBytes)
{
}

void TDocumentScan::Fill()
{
    const int64_t size = FDocument.Size();
    FSliceEnd = std::min(FNext + FSliceBytes, size);
    // A signature that starts in the slice may end behind it.
    const int64_t end = std::min(FSliceEnd + (int64_t)FSignatures.Longest() - 1, size);
    FBuffer.resize((size_t)(end - FNext));
    FDocument.Read(FNext, FBuffer.data(), FBuffer.size());
    FCandidates.clear();
    FNextCandidate = 0;
    FSignatures.Find(FBuffer.data(), FBuffer.size(), (size_t)(FSliceEnd - FNext), FNext, FCandidates);
}

bool TDocumentScan::Step()
{
    if (FNext >= FDocument.Size()) return false;
    if (FNext >= FSliceEnd) Fill();
    while (FNextCandidate < FCandidates.size() && FCandidates[FNextCandidate].Offset < FNext) ++FNextCandidate;
    if (FNextCandidate == FCandidates.size()) {
        FNext = FSliceEnd;
        return FNext < FDocument.Size();
    }
    const TCandidate candidate = FCandidates[FNextCandidate];
    FNext = candidate.Offset + 1;
    const TVideoFormat* format = FSignatures.Format(candidate.Signature);
    // A signature inside the last video, or one whose video would begin
    // inside it or before the document, marks no video of its own; nor do
    // bytes its format sees no start in.
    const int64_t start = candidate.Offset - format->SignatureOffset();
    if (start < FVideoEnd || !MayBeginAt(*format, FDocument, start)) return FNext < FDocument.Size();
    TFoundVideo video{start, 0, format, format->Check(FDocument, start)};
    FNext = std::max(FNext, start + video.Header.RefusedSpan);
    if (video.Header.Chance) return FNext < FDocument.Size();
    if (video.Header.Valid) {
        video.Length = video.Header.DeclaredSize;
        FVideoEnd = start + video.Length;
        FNext = std::max(FNext, FVideoEnd);
    }
    FVideos.push_back(video);
    return FNext < FDocument.Size();
}

double TDocumentScan::Done() const
{
    const int64_t size = FDocument.Size();
    return size <= 0 ? 1.0 : std::min(1.0, double(FNext) / double(size));
}
