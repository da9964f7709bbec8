#pragma once
// The memory decoding may take for a video. A header may declare a picture
// of 65535 × 65535, and FFmpeg's decoders set up their frames and tables for
// the whole picture when they open; it may declare millions of frames, and FFmpeg's
// demuxers index each one when they open. Such a video is not decoded at
// all when the estimate from its header says it would take more than the
// budget, so that no input costs more than the program, FFmpeg's libraries
// (about 30 MiB of them) and the budget.
#include "VideoHeader.h"

#include <cstdint>
#include <string>

// What a piece of work does with the pictures beside decoding them.
struct TPictureBudget {
    const char* Work;     // "Dekodieren", as the verdict names it
    int64_t Limit;        // bytes for the decoder and the work together
    double BytesPerPixel; // the work's own memory per pixel of the picture
    bool AfterDecoding;   // the work starts once the decoder is closed
};

// Checking every frame, and the first frame as a picture in true colours
// (its decoded frame, the RGB frame and the picture's pixels, 7.5 bytes a
// pixel of yuv420p, once the decoder is gone): every size up to 1920 × 1200
// fits, for Smacker much more.
extern const TPictureBudget CheckBudget;
extern const TPictureBudget FirstFrameBudget;

// Why decoding the video header describes and doing work with its pictures
// would take more than the budget: "Bild zu groß zum Dekodieren (7680 ×
// 4800)", by what the decoder holds for pictures of its size (the frames it
// keeps, and for Bink ten value tables of 64 bytes an 8×8 block; for formats
// without an estimate of their own four frames of 3 bytes a pixel), or "zu
// viele Frames zum Dekodieren (4000000)", by the demuxer's index on top.
// Empty when it fits.
std::string BeyondBudget(const TVideoHeader& header, const TPictureBudget& budget);

// The most pixels a picture of the header's format may have within the
// budget: for FFmpeg's decoders, which refuse larger pictures than their
// streams declared at the start. Never less than what BeyondBudget accepts.
int64_t MaxPixels(const TVideoHeader& header, const TPictureBudget& budget);
