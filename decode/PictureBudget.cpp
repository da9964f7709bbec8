#include "PictureBudget.h"

#include <algorithm>

namespace {
// Beside the program and FFmpeg's libraries, within 64 MiB in all.
constexpr int64_t DecodeLimit = 32 << 20;
// Bink's header flag for a fourth plane, alpha.
constexpr uint32_t BinkAlpha = 0x00100000;

bool IsBink(const TVideoHeader& header) { return header.Format == "bink"; }
bool IsSmacker(const TVideoHeader& header) { return header.Format == "smacker"; }

// A frame's bytes as FFmpeg allocates it: rows padded for its vector code.
// Estimates are doubles: a hostile header's sizes multiply beyond 64 bits.
double FrameBytes(int64_t width, int64_t height, double bytesPerPixel)
{
    return bytesPerPixel * (double)((width + 63) / 64 * 64) * (double)((height + 31) / 32 * 32);
}

// What a decoder holds for pictures of a size: frames, and tables for each
// 8×8 block.
struct TDecoderShape {
    double Frames;
    double PixelBytes; // of a decoded frame
    double BlockBytes;
};

// Bink draws a frame in yuv420p (with alpha yuva420p) from the one before,
// and keeps ten value tables of 64 bytes a block; Smacker draws palette
// indices over its one frame. Of every other format nothing is known here:
// 3 bytes a pixel, the widest pixel format its decoders write (yuv444p,
// rgb24), and four frames, the one drawn and up to three it refers to.
TDecoderShape Shape(const TVideoHeader& header)
{
    if (IsBink(header)) return {2, header.Flags & BinkAlpha ? 2.5 : 1.5, 10 * 64};
    if (IsSmacker(header)) return {1, 1, 0};
    return {4, 3, 0};
}

double DecoderBytes(const TVideoHeader& header)
{
    const int64_t width = header.Width, height = header.Height;
    const TDecoderShape shape = Shape(header);
    const double blocks = (double)((width + 7) / 8) * (double)((height + 7) / 8);
    return shape.Frames * FrameBytes(width, height, shape.PixelBytes) + shape.BlockBytes * blocks;
}

// The decoder and the work together, from the decoder's bytes, one decoded
// frame's and the work's.
double Together(double decoder, double frame, double work, const TPictureBudget& budget)
{
    // Work after decoding holds one decoded frame and its own memory.
    return budget.AfterDecoding ? std::max(decoder, frame + work) : decoder + work;
}

double PictureBytes(const TVideoHeader& header, const TPictureBudget& budget)
{
    const double work = budget.BytesPerPixel * header.Width * header.Height;
    const double frame = FrameBytes(header.Width, header.Height, Shape(header).PixelBytes);
    return Together(DecoderBytes(header), frame, work, budget);
}

// The demuxer's index: an entry of 24 bytes a frame, and for Smacker each
// frame's size and flags besides.
double IndexBytes(const TVideoHeader& header) { return (double)header.Frames * (IsSmacker(header) ? 29 : 24); }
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

int64_t MaxPixels(const TVideoHeader& header, const TPictureBudget& budget)
{
    // The estimate for one pixel without the padding, which only adds.
    const TDecoderShape shape = Shape(header);
    const double decoder = shape.Frames * shape.PixelBytes + shape.BlockBytes / 64;
    return (int64_t)((double)budget.Limit / Together(decoder, shape.PixelBytes, budget.BytesPerPixel, budget));
}
