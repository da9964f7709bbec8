#pragma once
// A small Bink 1 encoder, so tests run on videos whose pictures are known:
// each 8x8 block of each plane is stored raw, filled with one colour, or
// skipped where it equals the previous frame; revision k fills a plane of
// one colour whole. Every value goes through the decoder's plain 4-bit code
// table, so the pictures decode exactly to the planes given.
#include <cstdint>
#include <vector>

struct TBinkFrame {
    std::vector<uint8_t> Y, U, V; // Y: Width*Height; U, V: (Width/2)*(Height/2)
};

struct TBinkMovie {
    char Revision = 'i'; // 'f'..'k'
    int Width = 0, Height = 0; // multiples of 16
    int FpsNum = 25, FpsDen = 1;
    std::vector<TBinkFrame> Frames;
};

// A whole .bik file with no audio. Throws std::invalid_argument for a movie
// it cannot store: a revision outside f..k, a size that is no multiple of 16,
// planes of the wrong size, or a sample of 0 before revision i, whose
// colours are stored around 0x80 and cannot reach 0.
std::vector<uint8_t> EncodeBink(const TBinkMovie& movie);

// A movie whose pictures are known and varied (moving shapes, raw/fill/skip blocks), for tests.
// Its samples lie in 16..235; U is one colour over the whole plane in every
// third frame.
TBinkMovie BinkTestMovie(int width, int height, int frames, uint32_t seed, char revision = 'i');
