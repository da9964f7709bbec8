#pragma once
// Videos of the formats FFmpeg writes here (the general containers), made by
// running the installed ffmpeg on a generated picture source.
#include <cstdint>
#include <string>
#include <vector>

struct TFfmpegVideo {
    std::string Muxer;   // ffmpeg's -f: "avi", "mov", "webm"
    std::string Options; // encoders and their settings: "-c:v cinepak"
    int Frames = 5; // 0: no pictures, sound alone
    int Width = 64, Height = 48;
    bool Sound = false; // half a second of a sine tone besides
};

// The file ffmpeg writes; seed varies its pictures. Throws when ffmpeg fails.
std::vector<uint8_t> WriteWithFfmpeg(const TFfmpegVideo& video, uint32_t seed);
