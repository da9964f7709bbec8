#pragma once
// The picture sizes every format accepts: Bink's limits, which Smacker
// shares.
#include "HeaderFields.h"

#include <cstdint>

constexpr uint32_t MaxWidth = 7680;
constexpr uint32_t MaxHeight = 4800;

inline bool PictureFits(uint32_t width, uint32_t height)
{
    return width >= 1 && width <= MaxWidth && height >= 1 && height <= MaxHeight;
}

// The verdict on a picture of width × height, pointing at the field out of
// bounds; an empty verdict when the picture fits.
inline TVerdict PictureVerdict(uint32_t width, uint32_t height, int64_t widthField, int64_t heightField)
{
    if (PictureFits(width, height)) return {};
    return {"Bildgröße nicht zwischen 1×1 und 7680×4800", width < 1 || width > MaxWidth ? widthField : heightField};
}
