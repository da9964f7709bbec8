#pragma once
// A video's first frame at full size, as a picture.
#include "DecodeCheck.h"
#include "RgbImage.h"
#include "VideoBytes.h"

struct TFirstFrame {
    // Playable when the first frame decoded, else why not (only that frame
    // is judged).
    TDecodeCheck Check;
    TRgbImage Image; // empty unless it decoded
};

// Throws TDecodeError when the bytes cannot be read or are no video of a
// known format.
TFirstFrame FirstFrame(const TVideoBytes& video);
