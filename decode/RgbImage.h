#pragma once
// A picture in true colours: 3 bytes a pixel (red, green, blue), rows one
// after the other without gaps.
#include <cstdint>
#include <vector>

struct TRgbImage {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Pixels;
};
