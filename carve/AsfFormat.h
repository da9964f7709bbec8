#pragma once
// ASF (WMV, WMA): a header object, a data object and index objects, each a
// GUID and a 64-bit size. The length is the walk over these top-level
// objects to the first that is none of them; a second header object begins
// a new video. A file without a video stream (WMA) is no video.
#include "VideoFormat.h"

class TAsfFormat : public TVideoFormat {
public:
    const char* Name() const override { return "asf"; }
    std::string Title() const override { return "ASF/WMV"; }
    // The header object's GUID.
    const std::vector<std::string>& Signatures() const override;
    const char* Extension() const override { return ".wmv"; }
    const char* Demuxer() const override { return "asf"; }
    TVideoHeader Check(const TByteReader& source, int64_t offset,
                       THeaderDetail detail = THeaderDetail::Verdict) const override;
};
