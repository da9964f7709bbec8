#pragma once
// Synthetic Smacker videos for tests and benchmarks: a real header, the
// frame size and type tables, empty Huffman trees and frames of a palette
// chunk, raw audio chunks and random picture bytes, laid out so that a
// Smacker reader accepts them. The frame bytes never hold an "S" or a "B",
// so no signature appears inside a video by chance.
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
