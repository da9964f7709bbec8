#pragma once
// MPEG-1 and MPEG-2 program streams (.mpg, .vob; the PlayStation 2's .pss,
// Sofdec's .sfd): a pack header 00 00 01 BA, then packs and packets. No
// header gives the length: the walk over them ends after an end code, before
// the first bytes that are no start code, or before a pack whose clock goes
// back (the next stream of two back to back).
#include "VideoFormat.h"

class TMpegPsFormat : public TVideoFormat {
public:
    const char* Name() const override { return "mpeg-ps"; }
    std::string Title() const override { return "MPEG-PS"; }
    const std::vector<std::string>& Signatures() const override;
    const char* Extension() const override { return ".mpg"; }
    const char* Demuxer() const override { return "mpeg"; }
    // A pack header's marker bits, which chance bytes rarely have.
    bool MayBegin(const uint8_t* start, size_t count) const override;
    TVideoHeader Check(const TByteReader& source, int64_t offset,
                       THeaderDetail detail = THeaderDetail::Verdict) const override;
};
