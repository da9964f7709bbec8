#include "SmackerMaker.h"

#include "BinkMaker.h"

#include <algorithm>
#include <random>

namespace {
// The four Huffman trees, read bit by bit from the low bit up: no mono-map,
// mono-colour or full-block tree, and a type tree of one leaf, so every block
// has type 0. A reader refuses a video without any tree.
constexpr uint8_t Trees[12] = {0x18, 0x80, 0x00, 0x04, 0x00, 0x08, 0x00, 0x0c, 0x00, 0x00, 0x00, 0x00};
constexpr uint32_t TreeBytes = sizeof Trees;
constexpr uint32_t AudioBytes = 96; // per frame and track
// A palette chunk of 4 bytes: its length in units of 4, then two runs that
// keep 128 colours each.
constexpr uint8_t Palette[4] = {1, 0xff, 0xff, 0};
} // namespace

std::vector<uint8_t> MakeSmacker(const TSmackerSpec& spec)
{
    std::mt19937_64 random(spec.Seed);
    const size_t count = spec.Frames + (spec.RingFrame ? 1 : 0);
    const size_t tables = SmackerHeaderSize + 5 * count;
    // Sizes in whole units of 4: the low two bits of a size field are flags.
    std::vector<uint32_t> sizes(count);
    for (size_t f = 0; f < count; ++f) {
        const uint32_t picture = 4 * (uint32_t)((spec.FrameBytes / 4) / 2 + random() % (spec.FrameBytes / 4 + 1));
        sizes[f] = (f == 0 ? sizeof Palette : 0) + spec.AudioTracks * (4 + AudioBytes) + picture + 4;
    }
    size_t total = tables + TreeBytes;
    for (uint32_t s : sizes) total += s;

    std::vector<uint8_t> data(total);
    TSmackerHeader header;
    header.Signature = spec.Signature;
    header.Width = spec.Width;
    header.Height = spec.Height;
    header.Frames = spec.Frames;
    header.FrameRate = spec.FrameRate;
    header.RingFrame = spec.RingFrame;
    for (uint32_t t = 0; t < spec.AudioTracks; ++t) {
        header.AudioSizes[t] = AudioBytes;
        header.AudioFormats[t] = 0x40000000 | 22050; // data present, 8-bit mono, raw
    }
    header.TreeBytes = TreeBytes;
    header.TreeSizes = {64, 64, 64, 64};
    PutSmackerHeader(data, header);
    std::copy(Trees, Trees + TreeBytes, data.begin() + tables);
    size_t offset = tables + TreeBytes;
    for (size_t f = 0; f < count; ++f) {
        PutU32(data, SmackerHeaderSize + 4 * f, sizes[f] | (f == 0 ? 1 : 0)); // the first frame is a keyframe
        uint8_t type = (uint8_t)(((1u << spec.AudioTracks) - 1) << 1);
        size_t at = offset;
        if (f == 0) {
            type |= 1;
            at = std::copy(Palette, Palette + sizeof Palette, data.begin() + at) - data.begin();
        }
        data[SmackerHeaderSize + 4 * count + f] = type;
        for (uint32_t t = 0; t < spec.AudioTracks; ++t) {
            PutU32(data, at, 4 + AudioBytes);
            std::fill_n(data.begin() + at + 4, AudioBytes, 0x80); // silence
            at += 4 + AudioBytes;
        }
        for (; at < offset + sizes[f]; ++at) {
            data[at] = (uint8_t)random();
            if (data[at] == 'S' || data[at] == 'B') data[at] = 'C';
        }
        offset += sizes[f];
    }
    return data;
}

void PutSmackerHeader(std::vector<uint8_t>& data, const TSmackerHeader& header)
{
    std::copy(header.Signature.begin(), header.Signature.begin() + 4, data.begin());
    PutU32(data, 4, header.Width);
    PutU32(data, 8, header.Height);
    PutU32(data, 12, header.Frames);
    PutU32(data, 16, (uint32_t)header.FrameRate);
    PutU32(data, 20, header.RingFrame ? 1 : 0);
    for (size_t t = 0; t < 7; ++t) {
        PutU32(data, 24 + 4 * t, header.AudioSizes[t]);
        PutU32(data, 72 + 4 * t, header.AudioFormats[t]);
    }
    PutU32(data, 52, header.TreeBytes);
    for (size_t tree = 0; tree < 4; ++tree) PutU32(data, 56 + 4 * tree, header.TreeSizes[tree]);
    PutU32(data, 100, 0);
}
