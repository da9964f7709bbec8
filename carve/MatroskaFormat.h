#pragma once
// Matroska and WebM: an EBML header naming the document type, then a
// Segment. The length is the Segment's size; a Segment of unknown size (as a
// live recording leaves it) is walked by its top-level elements and
// clusters to the first element that is none of them. A file without a
// video track is no video.
#include "VideoFormat.h"

class TMatroskaFormat : public TVideoFormat {
public:
    const char* Name() const override { return "matroska"; }
    std::string Title() const override { return "Matroska/WebM"; }
    const std::vector<std::string>& Signatures() const override;
    const char* Extension() const override { return ".mkv"; }
    const char* Demuxer() const override { return "matroska"; }
    TVideoHeader Check(const TByteReader& source, int64_t offset,
                       THeaderDetail detail = THeaderDetail::Verdict) const override;
};
