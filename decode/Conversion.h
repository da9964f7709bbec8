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
// budget), the check says why, and what output holds is no file to keep.
// Throws TDecodeError when the video cannot be converted or the bytes are no
// Bink or Smacker video, TDecodeStopped when progress says stop.
TDecodeCheck ConvertVideo(const TVideoBytes& video, const std::string& format, AVIOContext* output,
                          const TDecodeProgress& progress);
