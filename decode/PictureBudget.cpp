#include "PictureBudget.h"

#include <algorithm>

namespace {
// Beside the program and FFmpeg's libraries, within 64 MiB in all.
constexpr int64_t DecodeLimit = 32 << 20;
// Bink's header flag for a fourth plane, alpha.
constexpr uint32_t BinkAlpha = 0x00100000;

bool IsBink(const TVideoHeader& header) { return header.Format == "bink"; }

// A frame's bytes as FFmpeg allocates it: rows padded for its vector code.
// Estimates are doubles: a hostile header's sizes multiply beyond 64 bits.
double FrameBytes(int64_t width, int64_t height, double bytesPerPixel)
{
    return bytesPerPixel * (double)((width + 63) / 64 * 64) * (double)((height + 31) / 32 * 32);
}

// Bytes a pixel of the decoded frames: Bink yuv420p, with alpha yuva420p;
// Smacker palette indices.
double PixelBytes(const TVideoHeader& header)
{
    if (!IsBink(header)) return 1;
    return header.Flags & BinkAlpha ? 2.5 : 1.5;
}

// The bytes the decoder holds for pictures of the header's size.
double DecoderBytes(const TVideoHeader& header)
{
    const int64_t width = header.Width, height = header.Height;
    const double frame = FrameBytes(width, height, PixelBytes(header));
    if (!IsBink(header)) return frame; // one picture, drawn over
    // The frame being drawn and the one before, which it copies blocks from.
    const double blocks = (double)((width + 7) / 8) * (double)((height + 7) / 8);
    return 2 * frame + 10 * 64 * blocks;
}

// The decoder and the work together.
double PictureBytes(const TVideoHeader& header, const TPictureBudget& budget)
{
    const double decoder = DecoderBytes(header);
    const double work = budget.BytesPerPixel * header.Width * header.Height;
    // Work after decoding holds one decoded frame and its own memory.
    const double frame = FrameBytes(header.Width, header.Height, PixelBytes(header));
    return budget.AfterDecoding ? std::max(decoder, frame + work) : decoder + work;
}

// The demuxer's index: an entry of 24 bytes a frame, and for Smacker each
// frame's size and flags besides.
double IndexBytes(const TVideoHeader& header) { return (double)header.Frames * (IsBink(header) ? 24 : 29); }
} // namespace

const TPictureBudget CheckBudget = {"Dekodieren", DecodeLimit, 0, false};
const TPictureBudget FirstFrameBudget = {"Dekodieren", DecodeLimit, 6, true};

std::string BeyondBudget(const TVideoHeader& header, const TPictureBudget& budget)
{
    const double picture = PictureBytes(header, budget);
    if (picture > (double)budget.Limit)
        return std::string("Bild zu groß zum ") + budget.Work + " (" + std::to_string(header.Width) + " × " +
               std::to_string(header.Height) + ")";
    if (picture + IndexBytes(header) > (double)budget.Limit)
        return std::string("zu viele Frames zum ") + budget.Work + " (" + std::to_string(header.Frames) + ")";
    return {};
}
