#pragma once
// A small Autodesk FLIC writer for tests: an FLC (AF12) or FLI (AF11) of
// 8-bit pictures, its first frame a full palette and every frame a raw copy
// of its pixels, so that a decoder's output can be held against them.
#include <array>
#include <cstdint>
#include <vector>

struct TFlicMovie {
    bool Fli = false; // AF11: a palette of 6-bit values and a speed in 1/70 s
    int Width = 0;    // rows are padded to four bytes, as players expect
    int Height = 0;
    uint32_t Speed = 100; // per frame: ms (FLC) or 1/70 s (FLI)
    std::array<uint8_t, 768> Palette{}; // RGB; 0..63 in an FLI
    std::vector<std::vector<uint8_t>> Frames; // Width × Height indices each
};

std::vector<uint8_t> EncodeFlic(const TFlicMovie& movie);

// A movie of the size and length asked, its palette and pictures varied by
// seed; 10 frames per second.
TFlicMovie FlicTestMovie(int width, int height, int frames, uint32_t seed, bool fli = false);

// Frame frame as RGB24, as a player shows it (an FLI's 6-bit values widened
// to 8 bits as FFmpeg does).
std::vector<uint8_t> FlicRgb(const TFlicMovie& movie, int frame);
