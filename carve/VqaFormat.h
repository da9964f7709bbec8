#pragma once
// Westwood VQA: an IFF file, "FORM", its size, "WVQA", then the "VQHD"
// header chunk. The length is the FORM size, padded to even, checked by
// walking the chunks inside it.
#include "VideoFormat.h"

class TVqaFormat : public TVideoFormat {
public:
    const char* Name() const override { return "vqa"; }
    std::string Title() const override { return "Westwood VQA"; }
    // "WVQAVQHD", 8 bytes into the video: "FORM" alone begins every IFF file.
    const std::vector<std::string>& Signatures() const override;
    int SignatureOffset() const override { return 8; }
    const char* Extension() const override { return ".vqa"; }
    const char* Demuxer() const override { return "wsvqa"; }
    TVideoHeader Check(const TByteReader& source, int64_t offset,
                       THeaderDetail detail = THeaderDetail::Verdict) const override;
};
