#pragma once
// The conversion of decoded pictures to another format or size.
#include "FFmpegPointers.h"

// A scaler from frames like source (their format, size and colour range)
// to format at width × height, bicubic as FFmpeg's own tools scale; YUV
// keeps the source's colour range. Throws
// TDecodeError when swscale cannot convert them.
TScalerPtr NewScaler(const AVFrame& source, int width, int height, AVPixelFormat format);
