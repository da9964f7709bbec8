#pragma once
// Bink: "BIK" or "KB2", the length and facts from its header.
#include "VideoFormat.h"

class TBinkFormat : public TVideoFormat {
public:
    const char* Name() const override { return "bink"; }
    std::string Title() const override { return "Bink"; }
    const std::vector<std::string>& Signatures() const override;
    const char* Extension() const override { return ".bik"; }
    const char* Demuxer() const override { return "bink"; }
    TVideoHeader Check(const TByteReader& source, int64_t offset,
                       THeaderDetail detail = THeaderDetail::Verdict) const override;
};
