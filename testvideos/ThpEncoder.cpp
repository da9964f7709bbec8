/*
 * Writes a THP file in memory: header, component table, then the frames, with numbers in
 * big-endian order. Sizes and offsets that depend on the coded frames are left at zero and patched
 * once known. Each frame also stores the sizes of its neighbours, so EncodeThp codes all pictures
 * before it appends the first. ThpTestMovie supplies pictures with predictable values.
 */
#include "ThpEncoder.h"

#include <cstring>
#include <random>
#include <stdexcept>

namespace {
constexpr uint32_t HeaderSize = 0x30;
constexpr uint32_t FrameAlignment = 32;
constexpr uint8_t VideoComponent = 0, NoComponent = 0xFF;

void PutBE32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) out[at + (size_t)i] = (uint8_t)(value >> (24 - 8 * i));
}

void AppendBE32(std::vector<uint8_t>& out, uint32_t value)
{
    out.resize(out.size() + 4);
    PutBE32(out, out.size() - 4, value);
}
} // namespace

std::vector<uint8_t> EncodeThp(const TThpMovie& movie)
{
    if (movie.Frames.empty()) throw std::invalid_argument("THP movie without frames");
    std::vector<uint8_t> out(HeaderSize, 0);
    std::memcpy(out.data(), "THP", 4);
    PutBE32(out, 4, movie.Version11 ? 0x00011000 : 0x00010000);
    uint32_t rate;
    // Copies the float's bits instead of converting its value: 30 is stored as 41 F0 00 00.
    std::memcpy(&rate, &movie.FramesPerSecond, 4);
    PutBE32(out, 16, rate);
    PutBE32(out, 20, (uint32_t)movie.Frames.size());
    PutBE32(out, 32, HeaderSize); // the components follow the header
    AppendBE32(out, 1);
    out.push_back(VideoComponent);
    // Fills the table to its 16 slots, one video component and 15 unused.
    out.resize(out.size() + 15, NoComponent);
    AppendBE32(out, (uint32_t)movie.Frames[0].Width);
    AppendBE32(out, (uint32_t)movie.Frames[0].Height);
    if (movie.Version11) AppendBE32(out, 0); // progressive
    // Rounds up to the next multiple of 32: 76 bytes in version 1.0 and 80 in 1.1 both become 96,
    // where the first frame starts.
    out.resize((out.size() + FrameAlignment - 1) / FrameAlignment * FrameAlignment, 0);
    const uint32_t first = (uint32_t)out.size();
    std::vector<std::vector<uint8_t>> frames;
    for (const TFlatPicture& picture : movie.Frames) {
        const std::vector<uint8_t> jpeg = EncodeFlatJpeg(picture, TStuffing::None);
        // Three fields lead each frame: next size, previous size, JPEG length. The length excludes
        // the padding, while the two sizes include it and these 12 bytes.
        std::vector<uint8_t> frame(12, 0);
        PutBE32(frame, 8, (uint32_t)jpeg.size());
        frame.insert(frame.end(), jpeg.begin(), jpeg.end());
        frame.resize((frame.size() + FrameAlignment - 1) / FrameAlignment * FrameAlignment, 0);
        frames.push_back(std::move(frame));
    }
    uint32_t largest = 0, total = 0, last = first;
    for (size_t f = 0; f < frames.size(); ++f) {
        // The next frame's size, the last one's pointing back at the first, and the one before.
        PutBE32(frames[f], 0, (uint32_t)frames[(f + 1) % frames.size()].size());
        // Adding the count before subtracting 1 keeps the unsigned index from wrapping below zero:
        // frame 0 of 3 gives 2, the last frame.
        PutBE32(frames[f], 4, (uint32_t)frames[(f + frames.size() - 1) % frames.size()].size());
        largest = std::max(largest, (uint32_t)frames[f].size());
        // Must run before total grows: with frames of 128, 160 and 96 bytes after a start of 96,
        // the last begins at 96 + 288 = 384.
        if (f + 1 == frames.size()) last = first + total;
        total += (uint32_t)frames[f].size();
        out.insert(out.end(), frames[f].begin(), frames[f].end());
    }
    PutBE32(out, 8, largest);
    PutBE32(out, 24, (uint32_t)frames[0].size());
    PutBE32(out, 28, total);
    PutBE32(out, 40, first);
    PutBE32(out, 44, last);
    return out;
}

// The seed changes only the chroma; luma depends on block position and frame number. Width and
// height must be at least 8, since the block count serves as a divisor and block 0 is written.
TThpMovie ThpTestMovie(int width, int height, int frames, uint32_t seed)
{
    std::mt19937 random(seed);
    const int columns = width / 8, rows = height / 8;
    const uint8_t cb = (uint8_t)random(), cr = (uint8_t)random();
    TThpMovie movie;
    for (int f = 0; f < frames; ++f) {
        TFlatPicture picture;
        picture.Width = width;
        picture.Height = height;
        for (int b = 0; b < columns * rows; ++b) {
            picture.Y.push_back((uint8_t)(16 * (b % columns + b / columns) + 5 * f));
            picture.Cb.push_back((uint8_t)(cb + 9 * (b / columns)));
            picture.Cr.push_back((uint8_t)(cr + 7 * (b % columns)));
        }
        picture.Y[(size_t)(f % (columns * rows))] = 0xFF;
        picture.Cr[0] = (uint8_t)(40 * f);
        movie.Frames.push_back(std::move(picture));
    }
    return movie;
}
