#pragma once
// Autodesk FLIC (.fli, .flc; DOS games): a 128-byte header with the file's
// size at 0 and the magic AF11 (FLI) or AF12 (FLC) at 4, then frame chunks.
// Two bytes are a weak signature: a candidate counts only with a sane
// header and a frame chunk where the header says the first one begins.
#include "VideoFormat.h"

class TFlicFormat : public TVideoFormat {
public:
    const char* Name() const override { return "flic"; }
    std::string Title() const override { return "FLIC"; }
    const std::vector<std::string>& Signatures() const override;
    int SignatureOffset() const override { return 4; }
    const char* Extension() const override { return ".flc"; }
    const char* Demuxer() const override { return "flic"; }
    // A sane size, frame count, picture and depth in the header's first bytes.
    bool MayBegin(const uint8_t* start, size_t count) const override;
    TVideoHeader Check(const TByteReader& source, int64_t offset,
                       THeaderDetail detail = THeaderDetail::Verdict) const override;
};
