#pragma once
// Smacker: "SMK2" or "SMK4", Bink's older sibling. Its header gives no total
// size; the length is the header, the frame size and type tables, the
// Huffman trees and the frames the size table lists.
#include "VideoFormat.h"

class TSmackerFormat : public TVideoFormat {
public:
    const char* Name() const override { return "smacker"; }
    std::string Title() const override { return "Smacker"; }
    const std::vector<std::string>& Signatures() const override;
    const char* Extension() const override { return ".smk"; }
    const char* Demuxer() const override { return "smk"; }
    TVideoHeader Check(const TByteReader& source, int64_t offset,
                       THeaderDetail detail = THeaderDetail::Verdict) const override;
};
