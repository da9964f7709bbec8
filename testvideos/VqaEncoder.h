#pragma once
// A small Westwood VQA writer for tests: version 2 with 4×2 blocks, each
// frame carrying a full codebook of its own blocks (CBF0), its palette
// (CPL0) and the block pointers as literal runs of format 80 (VPTZ), so that
// every pixel decodes exactly as written.
#include "PaletteFrames.h"

#include <cstdint>
#include <vector>

struct TVqaMovie {
    int Width = 0, Height = 0; // multiples of 4 and 2
    int FramesPerSecond = 15;  // 1 to 30
    std::vector<TPaletteFrame> Frames;
};

// The video's bytes; throws std::invalid_argument on a movie it cannot write
// (sizes off the block grid, more blocks than a codebook holds).
std::vector<uint8_t> EncodeVqa(const TVqaMovie& movie);

TVqaMovie VqaTestMovie(int width, int height, int frames, uint32_t seed);
