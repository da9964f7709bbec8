#pragma once
// Synthetic Bink videos for tests and benchmarks: a real header, audio
// tables, a frame index and random frame bytes, laid out so that a Bink
// reader accepts them. The frame bytes never hold a "B", so no signature
// appears inside a video by chance.
#include <cstdint>
#include <string>
#include <vector>

struct TBinkSpec {
    std::string Signature = "BIKi";
    uint32_t Frames = 10;
    uint32_t Width = 320;
    uint32_t Height = 240;
    uint32_t FpsNum = 25;
    uint32_t FpsDen = 1;
    uint32_t AudioTracks = 0;
    uint32_t FrameBytes = 600; // average; sizes vary around it
    uint64_t Seed = 1;
};

std::vector<uint8_t> MakeBink(const TBinkSpec& spec);
// A Bink file around the given frames, each one packet per audio track and
// then the picture; spec gives the header, its Frames, FrameBytes and Seed
// are not used. The first frame is marked as a keyframe.
std::vector<uint8_t> BinkContainer(const TBinkSpec& spec, const std::vector<std::vector<uint8_t>>& frames);
// Little-endian 32-bit value at data + offset, to break a header on purpose.
void PutU32(std::vector<uint8_t>& data, size_t offset, uint32_t value);
