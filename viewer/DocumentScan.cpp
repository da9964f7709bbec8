/*
 * Walks the document in slices of 1 MiB, looking for the earliest signature from FNext on. Each
 * Step handles one candidate or finishes one slice, and FNext carries the position between calls.
 * Fill loads a new slice only when FNext has left the buffered one, so several candidates can
 * share one read.
 */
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
    // Starting at 1 keeps the overlap in Fill from going negative.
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
    FByteCount = (size_t)(end - FBufferStart);
    FBuffer.Reserve(FByteCount);
    uint8_t* const bytes = FBuffer.At(FBufferStart);
    FDocument.Read(FBufferStart, bytes, FByteCount);
    FBytes = bytes;
}

bool TDocumentScan::Step()
{
    if (FNext >= FDocument.Size()) return false;
    if (FNext < FBufferStart || FNext >= FSliceEnd) Fill();
    // The first candidate of any kind from FNext on within the slice.
    const uint8_t* from = FBytes + (FNext - FBufferStart);
    const size_t length = FByteCount - (size_t)(FNext - FBufferStart);
    int64_t found = -1;
    for (const std::string& signature : ExactCutSignatures()) {
        const long at = FirstOccurrence(from, length, (const uint8_t*)signature.data(), signature.size());
        // A hit at FSliceEnd or later lies in the overlap and is left to the next slice, which
        // begins there.
        if (at >= 0 && FNext + at < FSliceEnd && (found < 0 || FNext + at < found)) found = FNext + at;
    }
    if (found < 0) {
        FNext = FSliceEnd;
        return FNext < FDocument.Size();
    }
    const size_t at = (size_t)(found - FBufferStart);
    const TVideoFormat* format = FormatAt(FBytes + at, FByteCount - at);
    TFoundVideo video{found, 0, format, format->Check(FDocument, found)};
    if (video.Header.Valid) video.Length = video.Header.DeclaredSize;
    // A valid video of 5000 bytes at 100 moves the scan to 5100, perhaps past several slices. A
    // rejected one moves it by a single byte, without which the same signature would be found
    // again forever.
    FNext = found + std::max<int64_t>(video.Length, 1);
    FVideos.push_back(video);
    return FNext < FDocument.Size();
}

double TDocumentScan::Done() const
{
    const int64_t size = FDocument.Size();
    return size <= 0 ? 1.0 : std::min(1.0, double(FNext) / double(size));
}
