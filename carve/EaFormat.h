#pragma once
// Electronic Arts' chunked videos (TGV, TGQ, TQI, MAD, VP6, MPEG-2, CMV):
// chunks of a four-letter tag and a size, little- or big-endian as the first
// chunk shows. No field gives the whole size: the length is the walk of the
// chunks to the end tag.
#include "VideoFormat.h"

class TEaFormat : public TVideoFormat {
public:
    const char* Name() const override { return "ea"; }
    std::string Title() const override { return "Electronic Arts"; }
    // The tags a file may begin with, as FFmpeg's reader accepts them.
    const std::vector<std::string>& Signatures() const override;
    // EA's own name for its multimedia files; the codec inside varies.
    const char* Extension() const override { return ".wve"; }
    const char* Demuxer() const override { return "ea"; }
    TVideoHeader Check(const TByteReader& source, int64_t offset,
                       THeaderDetail detail = THeaderDetail::Verdict) const override;
};
