#pragma once
// A picture saved as PNG, through FFmpeg's encoder.
#include "RgbImage.h"

#include <string>

// Throws TDecodeError naming the file and the reason.
void WritePng(const TRgbImage& image, const std::string& path);
