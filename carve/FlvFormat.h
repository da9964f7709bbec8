#pragma once
// Flash Video: "FLV", version 1, then tags, each followed by the size of the
// tag before. The header gives no length: the tags are walked, each one's
// trailing size checked, to the first that does not fit. A file with no
// video tag is no video.
#include "VideoFormat.h"

class TFlvFormat : public TVideoFormat {
public:
    const char* Name() const override { return "flv"; }
    std::string Title() const override { return "FLV"; }
    const std::vector<std::string>& Signatures() const override;
    const char* Extension() const override { return ".flv"; }
    const char* Demuxer() const override { return "flv"; }
    TVideoHeader Check(const TByteReader& source, int64_t offset,
                       THeaderDetail detail = THeaderDetail::Verdict) const override;
};
