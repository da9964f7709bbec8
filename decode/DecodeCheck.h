#pragma once
// The verdict on a video after decoding it: whether every frame decodes.
#include <cstdint>
#include <functional>
#include <string>

enum class TDecodeVerdict {
    Playable,  // every frame decoded
    Damaged,   // decoding failed at frame DecodedFrames + 1
    NoDecoder, // a format FFmpeg has no decoder for (Bink 2)
    TooLarge,  // not decoded: its picture or its frames' index would take more memory than the budget
    Unjudged,  // decoding came to no verdict: its worker crashed, hung or broke off, or the bytes were unreadable
};

struct TDecodeCheck {
    TDecodeVerdict Verdict = TDecodeVerdict::Playable;
    int64_t DecodedFrames = 0;
    int64_t Frames = 0; // as the video lists them; 0 when its header cannot be read
    std::string Error;  // German, empty when playable
};

// Told after each frame how many of how many are decoded; returns false to
// stop, whereupon the call throws TDecodeStopped.
using TDecodeProgress = std::function<bool(int64_t done, int64_t total)>;
