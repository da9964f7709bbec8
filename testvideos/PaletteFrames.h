#pragma once
// Pictures of palette indices for the writers of palette formats (MVE, VQA):
// known and varied, so that a decoder's output can be held against them
// pixel by pixel.
#include <array>
#include <cstdint>
#include <vector>

struct TPaletteFrame {
    std::vector<uint8_t> Indices;     // Width × Height, row by row
    std::array<uint8_t, 768> Palette; // RGB of 6 bits each (0..63), as VGA palettes store them
};

// A diagonal gradient, a square of noise moving 3 pixels a frame and a
// corner that changes colour every frame; some colours of the palette change
// every other frame.
std::vector<TPaletteFrame> PaletteTestFrames(int width, int height, int frames, uint32_t seed);

// The 8-bit value a reader makes of a 6-bit palette entry: the top bits
// repeated below, so that 63 becomes 255.
inline uint8_t Expand6(uint8_t value)
{
    return (uint8_t)(value << 2 | value >> 4);
}
