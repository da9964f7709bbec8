#pragma once
// The verdict on a video after decoding it: whether every frame decodes.
#include <cstdint>
#include <functional>
#include <string>

enum class TDecodeVerdict {
    Playable,     // every frame decoded
    Damaged,      // decoding failed at frame DecodedFrames + 1
    NoDecoder,    // a format FFmpeg has no decoder for (Bink 2)
    TooLarge,     // not decoded: its picture or its frames' index would take more memory than the budget
    NotConverted, // decodes, but is not converted: its sound or frame rate is beyond what the target takes
    Unjudged,     // decoding came to no verdict: its worker crashed, hung or broke off, or the bytes were unreadable
};

struct TDecodeCheck {
    TDecodeVerdict Verdict = TDecodeVerdict::Playable;
    int64_t DecodedFrames = 0;
    int64_t Frames = 0; // as the video lists them, else as many as decoded; 0 when unknown
    // German: why it is not playable; when it is, what of it does not
    // decode ("Ton nicht dekodierbar"), else empty.
    std::string Error;
};

// Whether the check judges the video itself, playable or not, rather than
// what a piece of work can do with it.
inline bool JudgesVideo(const TDecodeCheck& check)
{
    return check.Verdict != TDecodeVerdict::TooLarge && check.Verdict != TDecodeVerdict::NotConverted;
}

// Told after each frame how many of how many are decoded; returns false to
// stop, whereupon the call throws TDecodeStopped.
using TDecodeProgress = std::function<bool(int64_t done, int64_t total)>;
