#pragma once
// A minimal CRI USM writer for tests: the "CRID" chunk with its stream
// table, the picture channel's table, one data chunk per picture and the
// section ends, around an MPEG elementary stream cut at its pictures.
#include <cstdint>
#include <vector>

struct TUsmVideo {
    std::vector<std::vector<uint8_t>> Pictures; // the stream, cut where each picture begins
    int Width = 0, Height = 0;
    int FpsNum = 30000, FpsDen = 1000;
    int Codec = 1; // MPEG-1
};

std::vector<uint8_t> EncodeUsm(const TUsmVideo& video);
// An MPEG-1 video of FFmpeg's test picture (turned by seed), as USM carries it.
TUsmVideo UsmTestVideo(int width, int height, int frames, uint32_t seed);
