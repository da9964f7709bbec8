/*
 * Lays out a movie as a fixed header followed by nested chunks, where a frame chunk wraps its
 * pixels and, in the first frame, the palette. A chunk's size is known only at its end, so it is
 * begun with a gap, filled by appending, and closed before anything outside it is appended. The
 * file size is written into the header last for the same reason. The other two functions make a
 * movie to encode and the colours to expect from it.
 */
#include "FlicEncoder.h"

#include <cstddef>

namespace {
constexpr uint16_t FliMagic = 0xAF11;
constexpr uint16_t FlcMagic = 0xAF12;
constexpr uint16_t FrameChunk = 0xF1FA;
constexpr uint16_t Palette256Chunk = 4; // 8-bit values
constexpr uint16_t Palette64Chunk = 11; // 6-bit values
constexpr uint16_t CopyChunk = 16;
constexpr size_t HeaderSize = 128;

void Put16(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    out[at] = (uint8_t)value;
    out[at + 1] = (uint8_t)(value >> 8);
}

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    Put16(out, at, value & 0xFFFF);
    Put16(out, at + 2, value >> 16);
}

// Begins a chunk of the type: its size is set by EndChunk.
size_t BeginChunk(std::vector<uint8_t>& out, uint16_t type, size_t head)
{
    // An offset and not a pointer is returned, since the vector may move as it grows. The head
    // must be at least 6 bytes, for size and type; the rest of it stays 0.
    const size_t at = out.size();
    out.resize(at + head);
    Put16(out, at + 4, type);
    return at;
}

void EndChunk(std::vector<uint8_t>& out, size_t at)
{
    Put32(out, at, (uint32_t)(out.size() - at));
}

int RowBytes(int width)
{
    // Rounds up to a multiple of 4: 5 becomes 8, and 8 stays 8.
    return (width + 3) / 4 * 4;
}
} // namespace

std::vector<uint8_t> EncodeFlic(const TFlicMovie& movie)
{
    std::vector<uint8_t> out(HeaderSize);
    Put16(out, 4, movie.Fli ? FliMagic : FlcMagic);
    Put16(out, 6, (uint32_t)movie.Frames.size());
    Put16(out, 8, (uint32_t)movie.Width);
    Put16(out, 10, (uint32_t)movie.Height);
    Put16(out, 12, 8);
    Put32(out, 16, movie.Speed);
    for (size_t f = 0; f < movie.Frames.size(); ++f) {
        // At this point the output ends exactly where the frame will start. With a single frame
        // the second offset stays 0.
        if (!movie.Fli && f < 2) Put32(out, 80 + 4 * f, (uint32_t)out.size()); // where frames 1 and 2 begin
        const size_t frame = BeginChunk(out, FrameChunk, 16);
        // The number of chunks inside: palette and pixels in the first frame, pixels alone
        // afterwards.
        Put16(out, frame + 6, f == 0 ? 2 : 1);
        if (f == 0) {
            const size_t palette = BeginChunk(out, movie.Fli ? Palette64Chunk : Palette256Chunk, 6);
            out.insert(out.end(), {1, 0, 0, 0}); // one packet: skip none, change all 256
            out.insert(out.end(), movie.Palette.begin(), movie.Palette.end());
            EndChunk(out, palette);
        }
        const size_t copy = BeginChunk(out, CopyChunk, 6);
        // Rows are cut out by position, so a frame must hold Width × Height indices. The padding
        // bytes are zeros.
        for (int y = 0; y < movie.Height; ++y) {
            const auto row = movie.Frames[f].begin() + (ptrdiff_t)y * movie.Width;
            out.insert(out.end(), row, row + movie.Width);
            out.resize(out.size() + (size_t)(RowBytes(movie.Width) - movie.Width));
        }
        EndChunk(out, copy);
        EndChunk(out, frame);
    }
    Put32(out, 0, (uint32_t)out.size());
    return out;
}

TFlicMovie FlicTestMovie(int width, int height, int frames, uint32_t seed, bool fli)
{
    TFlicMovie movie;
    movie.Fli = fli;
    movie.Width = width;
    movie.Height = height;
    // 7 units of 1/70 s and 100 ms are both a tenth of a second.
    movie.Speed = fli ? 7 : 100;
    const int top = fli ? 63 : 255;
    for (int i = 0; i < 256; ++i) {
        movie.Palette[3 * i] = (uint8_t)((i * 7 + seed) % (top + 1));
        movie.Palette[3 * i + 1] = (uint8_t)((i * 3 + seed * 5) % (top + 1));
        movie.Palette[3 * i + 2] = (uint8_t)(top - i * top / 255);
    }
    for (int f = 0; f < frames; ++f) {
        std::vector<uint8_t> indices((size_t)width * height);
        // The index rises by 16 every 4 columns and by 1 every 3 rows, wrapping at 256; each frame
        // slides the pattern 2 pixels left and adds 1. With seed 0, x = 5, y = 3 and f = 1 give 16
        // + 1 + 1 = 18.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                indices[(size_t)y * width + x] = (uint8_t)((x + 2 * f) / 4 * 16 + (y + seed) / 3 + f);
        movie.Frames.push_back(std::move(indices));
    }
    return movie;
}

std::vector<uint8_t> FlicRgb(const TFlicMovie& movie, int frame)
{
    std::vector<uint8_t> rgb;
    for (uint8_t index : movie.Frames[(size_t)frame])
        for (int c = 0; c < 3; ++c) {
            const uint8_t value = movie.Palette[3 * index + c];
            // Repeating the top bits below spreads 0..63 over 0..255: 32 becomes 128 + 2 = 130.
            rgb.push_back(movie.Fli ? (uint8_t)(value << 2 | value >> 4) : value);
        }
    return rgb;
}
