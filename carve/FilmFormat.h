#pragma once
// Sega FILM (.cpk, Saturn and 3DO): "FILM" and the header's length, an
// "FDSC" chunk with the picture and sound, an "STAB" chunk with the sample
// table. The samples follow the header; the video ends with the furthest.
#include "VideoFormat.h"

class TFilmFormat : public TVideoFormat {
public:
    const char* Name() const override { return "film"; }
    std::string Title() const override { return "Sega FILM"; }
    const std::vector<std::string>& Signatures() const override;
    const char* Extension() const override { return ".cpk"; }
    const char* Demuxer() const override { return "film_cpk"; }
    TVideoHeader Check(const TByteReader& source, int64_t offset,
                       THeaderDetail detail = THeaderDetail::Verdict) const override;
};
