#pragma once
// id RoQ (Quake III, Doom 3): 84 10 FF FF FF FF and a frame rate, then
// chunks of a type, a size and an argument, the first one the picture's
// info. There is no end marker and no total size: the video ends before the
// first chunk that is of no known type or does not fit.
#include "VideoFormat.h"

class TRoqFormat : public TVideoFormat {
public:
    const char* Name() const override { return "roq"; }
    std::string Title() const override { return "RoQ"; }
    const std::vector<std::string>& Signatures() const override;
    const char* Extension() const override { return ".roq"; }
    const char* Demuxer() const override { return "roq"; }
    TVideoHeader Check(const TByteReader& source, int64_t offset,
                       THeaderDetail detail = THeaderDetail::Verdict) const override;
};
