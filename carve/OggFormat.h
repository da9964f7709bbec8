#pragma once
// Ogg: pages beginning "OggS", version 0, each with a CRC over itself. A
// video begins with the first page of each of its logical streams and ends
// with the page that ends the last of them; it is walked page by page, every
// CRC checked, and ends early before the first page that is not its own. A
// file without a video stream (Vorbis alone) is no video.
#include "VideoFormat.h"

class TOggFormat : public TVideoFormat {
public:
    const char* Name() const override { return "ogg"; }
    // "OggS", version 0, a page that begins a stream.
    const std::vector<std::string>& Signatures() const override;
    const char* Extension() const override { return ".ogv"; }
    const char* Demuxer() const override { return "ogg"; }
    TVideoHeader Check(const TByteReader& source, int64_t offset,
                       THeaderDetail detail = THeaderDetail::Verdict) const override;
};
