#pragma once
// Whether a video plays: every frame of its picture and sound decoded.
#include "DecodeCheck.h"
#include "VideoBytes.h"

// Throws TDecodeError when the bytes cannot be read or are no video of a
// known format, TDecodeStopped when progress says stop.
TDecodeCheck CheckVideo(const TVideoBytes& video, const TDecodeProgress& progress);
