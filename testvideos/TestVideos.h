#pragma once
// One small video of each format the exact cut knows, whose frames decode,
// for the tests and benchmarks that run every format through the same paths.
// A format's writer adds its entry in TestVideos.cpp.
#include <cstdint>
#include <string>
#include <vector>

struct TTestVideo {
    std::string Format; // the engine's name of it, as in the report's "format"
    std::vector<uint8_t> Bytes;
    int Frames = 0;
    int Width = 0, Height = 0;
};

// Every format's video; seed varies its pictures.
std::vector<TTestVideo> EveryFormatTestVideo(uint32_t seed);
