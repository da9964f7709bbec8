#pragma once
// QuickTime and MP4: a row of top-level atoms (a 32-bit size, or 1 and a
// 64-bit one, then a four-character type), beginning with "ftyp", or with
// "moov" or "mdat" in older QuickTime files. The length is the walk over the
// atoms up to the first unknown one or a second "ftyp"; a movie needs its
// "moov" and "mdat" and a video track.
#include "VideoFormat.h"

class TQuickTimeFormat : public TVideoFormat {
public:
    const char* Name() const override { return "quicktime"; }
    std::string Title() const override { return "QuickTime/MP4"; }
    const std::vector<std::string>& Signatures() const override;
    int SignatureOffset() const override { return 4; }
    // Not ".mp4": that is the name of every video's conversion beside it.
    const char* Extension() const override { return ".mov"; }
    const char* Demuxer() const override { return "mov"; }
    TVideoHeader Check(const TByteReader& source, int64_t offset,
                       THeaderDetail detail = THeaderDetail::Verdict) const override;
};
