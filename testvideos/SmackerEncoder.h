#pragma once
// A small Smacker encoder for tests: videos whose pictures are known, so a
// decoder's output can be held against them index by index. Each 4×4 block
// is coded as skip (as in the frame before), fill (one colour), mono (two
// colours) or full (every pixel), through trees built for the whole video;
// each frame whose palette differs from the one before carries a full palette.
// One track of audio is optional: uncompressed PCM, or packed sound of one
// repeated sample.
//
// Decoders draw whole 4×4 blocks only: pixels right of the last whole block
// column and below the last whole block row are not coded, and read as index
// 0 from a decoder that starts from a cleared picture.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

struct TSmackerFrame {
    std::vector<uint8_t> Indices;     // Width × Height palette indices, row by row
    std::array<uint8_t, 768> Palette; // RGB, 0..255; only the top 6 bits of each are stored
};

struct TSmackerMovie {
    char Version = '2'; // '2' or '4'
    int Width = 0;
    int Height = 0;
    int FramesPerSecond = 10; // stored as 10 µs units a frame: exact where it divides 100000
    std::vector<TSmackerFrame> Frames;
    // Audio: none when AudioRate is 0. AudioPcm holds the interleaved samples
    // (8-bit unsigned or 16-bit signed little-endian), spread over the frames.
    // With 8-bit audio, FFmpeg takes a chunk's first four bytes as its
    // duration, so its timestamps are off; the samples stay right.
    int AudioRate = 0;
    int AudioChannels = 0; // 1 or 2
    int AudioBits = 16;    // 8 or 16
    std::vector<uint8_t> AudioPcm;
    // Instead of AudioPcm, when nonzero: each frame's sound is one packet of
    // Smacker's packed sound that unpacks to this many bytes of one repeated
    // sample. Its trees have one leaf each and cost no bits a sample, so a
    // few bytes stand for up to 16 MiB (FFmpeg's limit a packet): the sound
    // of hostile videos.
    uint32_t AudioUnpacked = 0;
};

// The video's bytes; throws std::invalid_argument on a movie it cannot code.
std::vector<uint8_t> EncodeSmacker(const TSmackerMovie& movie);

// A movie whose pictures are known and varied, for tests: banded background
// (fill, and skip after the first frame), a sliding bar whose edges split
// blocks in two colours (mono), a moving noise square (full), a corner that
// changes colour every frame, and a palette that changes every third frame.
// With audio: 16-bit stereo at 22050 Hz, as long as the pictures.
TSmackerMovie SmackerTestMovie(int width, int height, int frames, uint32_t seed, bool withAudio = false);

// A movie of 32 × 32 pictures, frames of them, with 8-bit mono sound at rate:
// packed, each frame's unpacking to packed bytes (see AudioUnpacked), or else
// raw bytes a frame, of silence. Hostile where the sound outlasts the
// pictures by far.
TSmackerMovie SmackerSoundMovie(int frames, int rate, uint32_t packed, size_t raw);
