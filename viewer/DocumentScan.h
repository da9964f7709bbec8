#pragma once
// The videos in a document as the exact cut finds them: every signature of
// a format it knows (Bink, Smacker) is a candidate in document order; a candidate whose header
// holds is a video of exactly its declared size, and the signatures inside it
// belong to it; any other is listed with the reason and skipped. The scan
// goes a slice at a time, so that a window can show progress and stop it.
#include "PageBuffer.h"
#include "VideoHeader.h"

#include <cstdint>
#include <vector>

class TByteReader;
class TVideoFormat;

struct TFoundVideo {
    int64_t Offset = 0;
    int64_t Length = 0; // 0 for a skipped candidate
    const TVideoFormat* Format = nullptr; // whose signature it begins with
    TVideoHeader Header;                  // the verdict, without the fields
};

class TDocumentScan {
public:
    explicit TDocumentScan(const TByteReader& document);
    // Looks at the next candidate or slice; false once the end is reached.
    bool Step();
    // The share of the document scanned, 0 to 1.
    double Done() const;
    const std::vector<TFoundVideo>& Videos() const { return FVideos; }

private:
    // Fills the buffer with the slice from FNext on.
    void Fill();

    const TByteReader& FDocument;
    std::vector<TFoundVideo> FVideos;
    TPageBuffer FBuffer;
    const uint8_t* FBytes = nullptr; // the slice's, from FBufferStart on, on the file's page grid
    size_t FByteCount = 0;
    int64_t FBufferStart = 0;
    int64_t FSliceEnd = 0; // candidates found in the buffer start before this
    int64_t FNext = 0;     // where the next candidate may start
};
