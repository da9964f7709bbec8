#pragma once
// Interplay MVE: "Interplay MVE File", 1A 00, then 1A 00 00 01 33 11. No
// field gives its size: the length is the walk of its chunks and their
// opcodes, up to the end chunk or the chunk with the end-of-stream opcode.
#include "VideoFormat.h"

class TMveFormat : public TVideoFormat {
public:
    const char* Name() const override { return "mve"; }
    std::string Title() const override { return "Interplay MVE"; }
    const std::vector<std::string>& Signatures() const override;
    const char* Extension() const override { return ".mve"; }
    const char* Demuxer() const override { return "ipmovie"; }
    TVideoHeader Check(const TByteReader& source, int64_t offset,
                       THeaderDetail detail = THeaderDetail::Verdict) const override;
};
