#pragma once
// A small Nintendo THP writer for tests: version 1.0 or 1.1, one video
// component, each frame a JPEG of flat 8×8 blocks without byte stuffing, as
// THP frames are, padded to 32 bytes.
#include "FlatJpeg.h"

#include <cstdint>
#include <vector>

struct TThpMovie {
    bool Version11 = false; // 1.1 adds a field to the video component
    float FramesPerSecond = 30;
    std::vector<TFlatPicture> Frames; // all of one size
};

std::vector<uint8_t> EncodeThp(const TThpMovie& movie);

// Blocks of a gradient, a moving bright block and a changing corner; values
// include 0xFF, so that the unstuffed frames hold 0xFF bytes.
TThpMovie ThpTestMovie(int width, int height, int frames, uint32_t seed);
