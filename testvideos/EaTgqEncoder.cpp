/*
 * Writes TGQ movies as a row of tagged chunks: a header without sound, one chunk per picture, and
 * an end chunk. EncodeEaTgq checks every size before Frame turns a picture into macroblocks, since
 * Frame indexes the planes unchecked. A picture holds one value per 8x8 luma block and one Cb and
 * Cr per 16x16 macroblock.
 */
#include "EaTgqEncoder.h"

#include <random>
#include <stdexcept>
#include <string>

namespace {
constexpr uint8_t DcOnly = 6;      // macroblock mode: six DC values follow
constexpr uint8_t FinestQuant = 100; // quantiser: a DC value of v decodes to v + 128

// A chunk: its tag, its size with the 8 bytes of tag and size, its data.
void PutChunk(std::vector<uint8_t>& out, const char* tag, const std::vector<uint8_t>& data, bool bigEndian)
{
    out.insert(out.end(), tag, tag + 4);
    // A 16x16 picture has 8 header bytes and one macroblock of 7, so 15 bytes of data and a size
    // of 23: stored as 23 0 0 0, or 0 0 0 23 in big-endian order.
    const uint32_t size = (uint32_t)data.size() + 8;
    for (int i = 0; i < 4; ++i) out.push_back((uint8_t)(size >> (bigEndian ? 24 - 8 * i : 8 * i)));
    out.insert(out.end(), data.begin(), data.end());
}

void PutU16(std::vector<uint8_t>& out, int value, bool bigEndian)
{
    const uint8_t low = (uint8_t)value, high = (uint8_t)(value >> 8);
    out.insert(out.end(), bigEndian ? std::initializer_list<uint8_t>{high, low} : std::initializer_list<uint8_t>{low, high});
}

std::vector<uint8_t> Frame(const TTgqMovie& movie, const TTgqPicture& picture)
{
    const int columns = movie.Width / 16, rows = movie.Height / 16;
    std::vector<uint8_t> data;
    PutU16(data, movie.Width, movie.BigEndian);
    PutU16(data, movie.Height, movie.BigEndian);
    data.insert(data.end(), {FinestQuant, 0, 0, 0});
    for (int my = 0; my < rows; ++my)
        for (int mx = 0; mx < columns; ++mx) {
            data.push_back(DcOnly);
            // Luma rows are 2 * columns long. With 4 columns, macroblock (1, 1) takes values 18
            // and 19, then 26 and 27 from the row below. Taking off 128 undoes what the decoder
            // adds: 255 is stored as 127.
            for (int b = 0; b < 4; ++b)
                data.push_back((uint8_t)(picture.Y[(size_t)((2 * my + b / 2) * 2 * columns + 2 * mx + b % 2)] - 128));
            data.push_back((uint8_t)(picture.Cb[(size_t)(my * columns + mx)] - 128));
            data.push_back((uint8_t)(picture.Cr[(size_t)(my * columns + mx)] - 128));
        }
    return data;
}
} // namespace

std::vector<uint8_t> EncodeEaTgq(const TTgqMovie& movie)
{
    const size_t macroblocks = (size_t)(movie.Width / 16) * (size_t)(movie.Height / 16);
    if (movie.Width <= 0 || movie.Height <= 0 || movie.Width % 16 || movie.Height % 16 || movie.Frames.empty())
        throw std::invalid_argument("TGQ movie off the grid of 16");
    // Four luma values per macroblock, one of each chroma.
    for (const TTgqPicture& p : movie.Frames)
        if (p.Y.size() != 4 * macroblocks || p.Cb.size() != macroblocks || p.Cr.size() != macroblocks)
            throw std::invalid_argument("TGQ picture of another size");
    std::vector<uint8_t> out;
    // A header of no sound: the platform tag, no elements, the end of the header.
    PutChunk(out, "SCHl", {'P', 'T', 0, 0, 0xFF, 0, 0, 0}, movie.BigEndian);
    for (const TTgqPicture& picture : movie.Frames) PutChunk(out, "TGQs", Frame(movie, picture), movie.BigEndian);
    PutChunk(out, "SCEl", {}, movie.BigEndian);
    return out;
}

TTgqMovie EaTgqTestMovie(int width, int height, int frames, uint32_t seed)
{
    std::mt19937 random(seed);
    TTgqMovie movie{width, height, false, {}};
    const int columns = width / 8, rows = height / 8, macroblocks = columns * rows / 4;
    const uint8_t cb = (uint8_t)random(), cr = (uint8_t)random();
    for (int f = 0; f < frames; ++f) {
        TTgqPicture p;
        // The sums wrap at 256, which keeps neighbouring blocks and successive frames different.
        for (int b = 0; b < columns * rows; ++b) p.Y.push_back((uint8_t)(20 * (b % columns) + 9 * (b / columns) + 11 * f));
        // One block of 255 moves on by one each frame and starts over after the last block, so
        // pictures out of order show.
        p.Y[(size_t)(f % (columns * rows))] = 255;
        for (int m = 0; m < macroblocks; ++m) {
            // Cb is the same in every frame, while Cr shifts by 40 per frame.
            p.Cb.push_back((uint8_t)(cb + 17 * m));
            p.Cr.push_back((uint8_t)(cr + 23 * m + 40 * f));
        }
        movie.Frames.push_back(std::move(p));
    }
    return movie;
}
