#pragma once
// A picture as a PNG file's bytes, through FFmpeg's encoder.
#include "RgbImage.h"

#include <cstdint>
#include <vector>

// Throws TDecodeError with the reason.
std::vector<uint8_t> PngBytes(const TRgbImage& image);
