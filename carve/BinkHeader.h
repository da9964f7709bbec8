#pragma once
// The Bink header at a position of the container: the 44-byte header
// ("BIK" or "KB2", a revision letter, little-endian 32-bit fields), the audio
// tables and the frame index, with the verdict whether they describe a video.
#include <cstdint>
#include <string>

class TSource;

struct TBinkHeader {
    std::string Signature; // the four bytes, unprintable ones as '?'
    int64_t DeclaredSize = 0; // the field at +4 plus 8: the whole video
    uint32_t Frames = 0;
    uint32_t LargestFrame = 0;
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint32_t FpsNum = 0;
    uint32_t FpsDen = 0;
    uint32_t Flags = 0;
    uint32_t AudioTracks = 0;
    bool Valid = false;
    std::string Problem; // why it is not valid, empty when it is

    // Seconds, or 0 without a frame rate.
    double Duration() const;
};

// Reads and judges the header at offset; never throws for bad contents, only
// for a failed read.
TBinkHeader ReadBinkHeader(const TSource& source, int64_t offset);
