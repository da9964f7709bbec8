#pragma once
// The memory decoding may take for a video's pictures. A header may declare
// a picture of 7680 × 4800, and FFmpeg's Bink decoder sets up its tables for
// the whole picture when it opens: such a picture is not decoded at all when
// the estimate says it would take more than its budget, so that no input,
// however large a picture it claims, costs more than the program, FFmpeg's
// libraries (about 30 MiB of them) and the budget.
#include "FFmpegPointers.h"

#include <cstdint>

// What a piece of work does with the pictures beside decoding them.
struct TPictureBudget {
    const char* Work;      // "Dekodieren", as the verdict names it
    int64_t Limit;         // bytes for the decoder and the work together
    double BytesPerPixel;  // the work's own memory per pixel of the picture
    bool AfterDecoding;    // the work starts once the decoder is closed
};

// Checking every frame, and the first frame as a picture in true colours
// (its decoded frame, the RGB frame and the picture's pixels, 7.5 bytes a
// pixel of yuv420p, once the decoder is gone): every size up to 1920 × 1200
// fits, for Smacker much more.
extern const TPictureBudget CheckBudget;
extern const TPictureBudget PictureBudget;

// The bytes the decoder of parameters' codec holds for its pictures: the
// frames it keeps, and for Bink its value tables of 64 bytes an 8×8 block,
// ten of them.
int64_t DecoderBytes(const AVCodecParameters& parameters);

// Whether decoding parameters' pictures and doing work with them fits the
// budget.
bool FitsBudget(const AVCodecParameters& parameters, const TPictureBudget& budget);
