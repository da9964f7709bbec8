#pragma once
// Baseline JPEG pictures whose 8×8 blocks are each one flat colour: only
// the DC coefficients are coded, with a quantiser of 1, so that a decoder's
// inverse DCT gives every pixel back exactly. For the writers of formats
// that carry JPEG frames.
#include <cstdint>
#include <vector>

// A picture of Width × Height pixels (multiples of 8), YCbCr 4:4:4, one
// value per 8×8 block of each plane, blocks row by row.
struct TFlatPicture {
    int Width = 0, Height = 0;
    std::vector<uint8_t> Y, Cb, Cr;
};

enum class TStuffing {
    Standard, // a 0x00 after every 0xFF of the coded data, as JPEG files have it
    None,     // the coded data as it is, as Nintendo's THP frames have it
};

std::vector<uint8_t> EncodeFlatJpeg(const TFlatPicture& picture, TStuffing stuffing);
