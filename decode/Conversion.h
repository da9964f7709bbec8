#pragma once
// A video converted for any player: every frame re-encoded into a common
// format, its sound beside it in sync.
#include "DecodeCheck.h"
#include "VideoBytes.h"

#include <string>

// Whether name ("mp4") is a format ConvertVideo writes.
bool IsConvertFormat(const std::string& name);

// Writes the video to path in format. Where it does not play to its end
// (or has no decoder, or is too large to convert within the format's memory
// budget, or is not converted: sound far longer than its pictures or
// faster than 192 kHz, frames of more than an hour, what the encoders
// refuse), nothing is left at path and the check says why.
// Throws TDecodeError when path cannot be written or the bytes are no video
// of a known format, TDecodeStopped when progress says stop; path is
// removed then too.
TDecodeCheck ConvertVideo(const TVideoBytes& video, const std::string& format, const std::string& path,
                          const TDecodeProgress& progress);
