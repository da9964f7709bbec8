#pragma once
// CRI USM (.usm; Sofdec's .sfd in its later form): a "CRID" chunk whose
// table lists the streams and, where given, the whole file's size, then
// chunks of pictures (@SFV), sound (@SFA), alpha, subtitles and cue points.
// The walk over the chunks gives the length, checked against that size.
// FFmpeg has no demuxer for it: decoding reads the pictures' payloads as
// one MPEG elementary stream (see UsmVideoStream).
#include "VideoFormat.h"

class TUsmFormat : public TVideoFormat {
public:
    const char* Name() const override { return "usm"; }
    std::string Title() const override { return "USM"; }
    const std::vector<std::string>& Signatures() const override;
    const char* Extension() const override { return ".usm"; }
    const char* Demuxer() const override { return "mpegvideo"; }
    std::string DemuxerFor(const TVideoHeader& header) const override;
    std::unique_ptr<TByteReader> CarriedStream(const TByteReader& source, int64_t offset,
                                               int64_t length) const override;
    std::string Undecodable(const TByteReader& source, int64_t offset, int64_t length) const override;
    TVideoHeader Check(const TByteReader& source, int64_t offset,
                       THeaderDetail detail = THeaderDetail::Verdict) const override;
};

// The header's Flags of a USM video: its picture codec as the stream's
// table numbers it.
constexpr uint32_t UsmMpeg1 = 1, UsmH264 = 5, UsmVp9 = 9;
