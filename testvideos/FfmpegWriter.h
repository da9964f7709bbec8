#pragma once
// Videos from FFmpeg's own writers, for the formats it can write: its test
// picture (colours turned by the seed) and a tone, run through ffmpeg.
#include <cstdint>
#include <string>
#include <vector>

struct TFfmpegVideo {
    std::string Muxer;       // "vob", "roq", "film_cpk"
    std::string Codecs;      // "-c:v mpeg2video -c:a ac3"; no "-c:a": no sound
    int Width = 64, Height = 48;
    int Rate = 25;           // frames per second
    int Frames = 5;
    int AudioRate = 22050;
};

// The video's bytes, written once per video and seed and then kept; throws
// std::runtime_error when ffmpeg fails.
std::vector<uint8_t> FfmpegWrite(const TFfmpegVideo& video, uint32_t seed);
