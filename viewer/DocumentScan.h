#pragma once
// The videos in a document as the exact cut finds them: every signature of
// every format of the exact cut is a candidate in document order; a
// candidate whose header holds is a video of exactly its declared size, and
// the signatures inside it belong to it; any other is listed with the reason
// and skipped. The scan goes a slice at a time, so that a window can show
// progress and stop it.
#include "Candidates.h"
#include "VideoHeader.h"

#include <cstdint>
#include <vector>

class TByteReader;
class TSignatureSet;
class TVideoFormat;

struct TFoundVideo {
    int64_t Offset = 0;
    int64_t Length = 0; // 0 for a skipped candidate
    const TVideoFormat* Format = nullptr; // whose signature it begins with
    TVideoHeader Header;                  // the verdict, without the fields
};

class TDocumentScan {
public:
    // Finds the videos of signatures' formats (the exact cut's when not
    // given), searching sliceBytes at a step.
    explicit TDocumentScan(const TByteReader& document, const TSignatureSet* signatures = nullptr,
                           int64_t sliceBytes = 1 << 20);
    // Looks at the next candidate or slice; false once the end is reached.
    bool Step();
    // The share of the document scanned, 0 to 1.
    double Done() const;
    const std::vector<TFoundVideo>& Videos() const { return FVideos; }

private:
    // Finds the candidates of the slice from FNext on.
    void Fill();

    const TByteReader& FDocument;
    const TSignatureSet& FSignatures;
    int64_t FSliceBytes;
    std::vector<TFoundVideo> FVideos;
    std::vector<uint8_t> FBuffer; // the slice's bytes
    std::vector<TCandidate> FCandidates;
    size_t FNextCandidate = 0;
    int64_t FSliceEnd = 0; // FCandidates are those whose signature begins before this
    int64_t FNext = 0;     // where the next signature may begin
    int64_t FVideoEnd = 0; // of the last video found
};
