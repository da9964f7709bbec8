#pragma once
// Ogg: pages beginning "OggS", version 0, each with a CRC over itself. A
// video begins with the first page of each of its logical streams and ends
// with the page that ends the last of them; it is walked page by page, every
// CRC checked, and ends early before the first page that is not its own. A
// file without a video stream (Vorbis alone) is no video.
#include "VideoFormat.h"

#include <cstddef>
#include <cstdint>

// Ogg's CRC of a page: polynomial 0x04C11DB7, most significant bit first, no
// reflection, starting at 0; the page's own CRC field counts as zeros.
uint32_t OggPageCrc(const uint8_t* page, size_t size);

class TOggFormat : public TVideoFormat {
public:
    const char* Name() const override { return "ogg"; }
    std::string Title() const override { return "Ogg"; }
    // "OggS", version 0, a page that begins a stream.
    const std::vector<std::string>& Signatures() const override;
    const char* Extension() const override { return ".ogv"; }
    const char* Demuxer() const override { return "ogg"; }
    TVideoHeader Check(const TByteReader& source, int64_t offset,
                       THeaderDetail detail = THeaderDetail::Verdict) const override;
};
