#pragma once
// A small Interplay MVE writer for tests: 8-bit video of format 0x11 in
// which every 8×8 block is stored raw, a palette wherever it changes, and
// the chunks a player expects around them (set-up, frames, shutdown, end).
#include "PaletteFrames.h"

#include <cstdint>
#include <vector>

struct TMveMovie {
    int Width = 0, Height = 0;  // multiples of 8
    int FramesPerSecond = 10;   // a divisor of 1000000: the timer counts microseconds
    std::vector<TPaletteFrame> Frames;
};

// The video's bytes; throws std::invalid_argument on a movie it cannot write
// (sizes off the grid of 8, a frame larger than a chunk holds).
std::vector<uint8_t> EncodeMve(const TMveMovie& movie);

TMveMovie MveTestMovie(int width, int height, int frames, uint32_t seed);
