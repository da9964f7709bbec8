#pragma once
// A small writer of Electronic Arts' chunked videos for tests: a header
// chunk without sound, one TGQ frame chunk a picture, and the end chunk.
// Every macroblock is coded by its DC values alone (mode 6) at the finest
// quantiser, so that each 8×8 block of luma and each chroma block decodes to
// exactly the value written.
#include <cstdint>
#include <vector>

// A picture of Width × Height (multiples of 16), YUV 4:2:0: one luma value
// per 8×8 block and one of each chroma per 16×16 macroblock, row by row.
struct TTgqPicture {
    std::vector<uint8_t> Y, Cb, Cr;
};

struct TTgqMovie {
    int Width = 0, Height = 0;
    bool BigEndian = false; // chunk sizes as EA's console files have them
    std::vector<TTgqPicture> Frames;
};

// FFmpeg's reader looks for the streams in the first five chunks and fails
// on a file that has fewer: a movie without sound needs three frames.
std::vector<uint8_t> EncodeEaTgq(const TTgqMovie& movie);

TTgqMovie EaTgqTestMovie(int width, int height, int frames, uint32_t seed);
