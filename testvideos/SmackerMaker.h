#pragma once
// Synthetic Smacker videos for tests and benchmarks: a real header, the
// frame size and type tables, empty Huffman trees and frames of a palette
// chunk, raw audio chunks and random picture bytes, laid out so that a
// Smacker reader accepts them. The frame bytes never hold an "S" or a "B",
// so no signature appears inside a video by chance.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct TSmackerSpec {
    std::string Signature = "SMK2";
    uint32_t Frames = 10;
    bool RingFrame = false; // one frame more than Frames, to loop back to the start
    uint32_t Width = 320;
    uint32_t Height = 200;
    int32_t FrameRate = 100; // milliseconds per frame; negative: units of 10 µs
    uint32_t AudioTracks = 0; // 0 to 7, 8-bit mono, 22050 Hz, raw
    uint32_t FrameBytes = 600; // average of the picture bytes; sizes vary around it
    uint64_t Seed = 1;
};

std::vector<uint8_t> MakeSmacker(const TSmackerSpec& spec);

// The fixed header that starts every Smacker video; the frame size and type
// tables, then the trees, follow it.
constexpr size_t SmackerHeaderSize = 104;
struct TSmackerHeader {
    std::string Signature = "SMK2";
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint32_t Frames = 0;
    int32_t FrameRate = 100; // as in TSmackerSpec
    bool RingFrame = false;
    std::array<uint32_t, 7> AudioSizes{};   // the largest chunk of each track
    std::array<uint32_t, 7> AudioFormats{}; // the rate in the low 24 bits, the kind of audio in the top 8
    uint32_t TreeBytes = 0;
    std::array<uint32_t, 4> TreeSizes{}; // unpacked, in the trees' order: mono map, mono colour, full, type
};

// Writes the header into the first SmackerHeaderSize bytes of data.
void PutSmackerHeader(std::vector<uint8_t>& data, const TSmackerHeader& header);
