#include "PictureBudget.h"

#include <algorithm>

extern "C" {
#include <libavutil/intreadwrite.h>
}

namespace {
// Beside the program and FFmpeg's libraries, within 64 MiB in all.
constexpr int64_t DecodeLimit = 32 << 20;
// Bink's extradata flag for a fourth plane, alpha.
constexpr uint32_t BinkAlpha = 0x00100000;

// A frame's bytes as FFmpeg allocates it: rows padded for its vector code.
int64_t FrameBytes(int width, int height, double bytesPerPixel)
{
    return (int64_t)(bytesPerPixel * (double)((width + 63) / 64 * 64) * (double)((height + 31) / 32 * 32));
}

// Bytes a pixel of the decoded frames: Bink yuv420p, with alpha yuva420p;
// Smacker palette indices.
double PixelBytes(const AVCodecParameters& parameters)
{
    if (parameters.codec_id != AV_CODEC_ID_BINKVIDEO) return 1;
    const bool alpha = parameters.extradata_size >= 4 && (AV_RL32(parameters.extradata) & BinkAlpha);
    return alpha ? 2.5 : 1.5;
}
} // namespace

const TPictureBudget CheckBudget = {"Dekodieren", DecodeLimit, 0, false};
const TPictureBudget PictureBudget = {"Dekodieren", DecodeLimit, 6, true};

int64_t DecoderBytes(const AVCodecParameters& parameters)
{
    const int width = parameters.width, height = parameters.height;
    const int64_t frame = FrameBytes(width, height, PixelBytes(parameters));
    if (parameters.codec_id != AV_CODEC_ID_BINKVIDEO) return frame; // one picture, drawn over
    // The frame being drawn and the one before, which it copies blocks from.
    const int64_t blocks = (int64_t)((width + 7) / 8) * ((height + 7) / 8);
    return 2 * frame + 10 * 64 * blocks;
}

bool FitsBudget(const AVCodecParameters& parameters, const TPictureBudget& budget)
{
    const int64_t decoder = DecoderBytes(parameters);
    const int64_t work = (int64_t)(budget.BytesPerPixel * parameters.width * parameters.height);
    // Work after decoding holds one decoded frame and its own memory.
    const int64_t bytes = budget.AfterDecoding
                              ? std::max(decoder, FrameBytes(parameters.width, parameters.height, PixelBytes(parameters)) + work)
                              : decoder + work;
    return bytes <= budget.Limit;
}
