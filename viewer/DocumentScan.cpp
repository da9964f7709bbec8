#include "DocumentScan.h"

#include "ByteReader.h"
#include "ByteSearch.h"
#include "VideoFormat.h"

#include <algorithm>
#include <string>

namespace {
// Candidate starts per slice.
constexpr int64_t SliceBytes = 1 << 20;

// A signature and the format that checks the candidates it begins.
struct TCandidateKind {
    std::string Signature;
    const TVideoFormat* Format;
};

const std::vector<TCandidateKind>& CandidateKinds()
{
    static const std::vector<TCandidateKind> kinds = [] {
        std::vector<TCandidateKind> all;
        for (const TVideoFormat* format : ExactFormats())
            for (const std::string& signature : format->Signatures()) all.push_back({signature, format});
        return all;
    }();
    return kinds;
}

size_t LongestSignature()
{
    size_t longest = 1;
    for (const TCandidateKind& k : CandidateKinds()) longest = std::max(longest, k.Signature.size());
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
    // The first candidate of any kind from FNext on within the slice.
    const uint8_t* from = FBuffer.data() + (FNext - FBufferStart);
    const size_t length = FBuffer.size() - (size_t)(FNext - FBufferStart);
    int64_t found = -1;
    const TCandidateKind* kind = nullptr;
    for (const TCandidateKind& k : CandidateKinds()) {
        const long at = FirstOccurrence(from, length, (const uint8_t*)k.Signature.data(), k.Signature.size());
        if (at >= 0 && FNext + at < FSliceEnd && (found < 0 || FNext + at < found)) {
            found = FNext + at;
            kind = &k;
        }
    }
    if (found < 0) {
        FNext = FSliceEnd;
        return FNext < FDocument.Size();
    }
    TFoundVideo video{found, 0, kind->Format, kind->Format->Check(FDocument, found)};
    if (video.Header.Valid) video.Length = video.Header.DeclaredSize;
    FNext = found + std::max<int64_t>(video.Length, 1);
    FVideos.push_back(video);
    return FNext < FDocument.Size();
}

double TDocumentScan::Done() const
{
    const int64_t size = FDocument.Size();
    return size <= 0 ? 1.0 : std::min(1.0, double(FNext) / double(size));
}
