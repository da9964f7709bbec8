#pragma once
// AVI: "RIFF", a size, "AVI " and its header list. The length is the RIFF
// size, padded to even, and each OpenDML continuation ("RIFF", a size,
// "AVIX") that follows it.
#include "VideoFormat.h"

class TAviFormat : public TVideoFormat {
public:
    const char* Name() const override { return "avi"; }
    std::string Title() const override { return "AVI"; }
    // "AVI LIST": the form type and the header list that must follow it; a
    // RIFF of another form (WAVE, WEBP) never becomes a candidate.
    const std::vector<std::string>& Signatures() const override;
    int SignatureOffset() const override { return 8; }
    const char* Extension() const override { return ".avi"; }
    const char* Demuxer() const override { return "avi"; }
    TVideoHeader Check(const TByteReader& source, int64_t offset,
                       THeaderDetail detail = THeaderDetail::Verdict) const override;
};
