#pragma once
// Nintendo THP: "THP", 00, version 1.0 or 1.1, big-endian. The length is the
// first frame's offset plus the data size, checked by walking the frames,
// each of which gives the size of the next.
#include "VideoFormat.h"

class TThpFormat : public TVideoFormat {
public:
    const char* Name() const override { return "thp"; }
    std::string Title() const override { return "Nintendo THP"; }
    const std::vector<std::string>& Signatures() const override;
    const char* Extension() const override { return ".thp"; }
    const char* Demuxer() const override { return "thp"; }
    TVideoHeader Check(const TByteReader& source, int64_t offset,
                       THeaderDetail detail = THeaderDetail::Verdict) const override;
};
