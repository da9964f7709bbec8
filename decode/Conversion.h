#pragma once
// A video converted for any player: every frame re-encoded into a common
// format, its sound beside it in sync.
#include "DecodeCheck.h"
#include "FFmpegPointers.h"
#include "VideoBytes.h"

#include <string>

// Whether name ("mp4") is a format ConvertVideo writes.
bool IsConvertFormat(const std::string& name);

// Writes the video to output in format. Where it does not play to its end
// (or has no decoder, or is too large to convert within the format's memory
// budget, or is not converted: sound far longer than its pictures or
// faster than 192 kHz, frames of more than an hour, what the encoders
// refuse), the check says why, and what output holds is no file to keep.
// Throws TDecodeError when the bytes are no video of a known format,
// TDecodeStopped when progress says stop.
TDecodeCheck ConvertVideo(const TVideoBytes& video, const std::string& format, AVIOContext* output,
                          const TDecodeProgress& progress);
