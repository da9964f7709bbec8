#pragma once
// Converting into a file at a path, as the worker's caller does it: the
// file is kept only when the video converted.
#include "Conversion.h"
#include "FFmpegPointers.h"

#include <cstdio>
#include <stdexcept>
#include <string>

inline TDecodeCheck ConvertToPath(const TVideoBytes& video, const std::string& path, const TDecodeProgress& progress)
{
    AVIOContext* output = nullptr;
    if (avio_open(&output, path.c_str(), AVIO_FLAG_WRITE) < 0) throw std::runtime_error("cannot write " + path);
    TDecodeCheck check;
    try {
        check = ConvertVideo(video, "mp4", output, progress);
    } catch (...) {
        avio_closep(&output);
        std::remove(path.c_str());
        throw;
    }
    avio_closep(&output);
    if (check.Verdict != TDecodeVerdict::Playable) std::remove(path.c_str());
    return check;
}
