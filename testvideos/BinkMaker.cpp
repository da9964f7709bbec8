/*
 * Builds Bink files in memory. MakeBink draws frame bytes from the seed and passes them to
 * BinkContainer, which works out all sizes first, allocates the file once, zeroed, and then fills
 * in header, audio tables, frame index and frames. Fields not written stay 0.
 */
#include "BinkMaker.h"

#include <algorithm>
#include <cstddef>
#include <random>

// Does not grow data: offset + 4 must lie within it.
void PutU32(std::vector<uint8_t>& data, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i) data[offset + i] = (uint8_t)(value >> (8 * i));
}

std::vector<uint8_t> BinkContainer(const TBinkSpec& spec, const std::vector<std::vector<uint8_t>>& frames)
{
    const uint32_t count = (uint32_t)frames.size();
    const bool extra = spec.Signature == "BIKk" || spec.Signature == "KB2i" || spec.Signature == "KB2j" ||
                       spec.Signature == "KB2k";
    // Three 4-byte tables per audio track. BIKk with one track and 10 frames puts the index at 44
    // + 4 + 12 = 60 and the first frame at 60 + 44 = 104.
    const size_t tables = 44 + (extra ? 4 : 0) + 12 * (size_t)spec.AudioTracks;
    const size_t index = tables + 4 * ((size_t)count + 1);
    // Even frame sizes keep every offset even: the low bit is the keyframe mark.
    std::vector<uint32_t> sizes;
    for (const std::vector<uint8_t>& frame : frames) sizes.push_back((uint32_t)(frame.size() + frame.size() % 2));
    size_t total = index;
    for (uint32_t s : sizes) total += s;

    std::vector<uint8_t> data(total);
    std::copy(spec.Signature.begin(), spec.Signature.begin() + 4, data.begin());
    // The size field leaves out the signature and itself.
    PutU32(data, 4, (uint32_t)(total - 8));
    PutU32(data, 8, count);
    PutU32(data, 12, sizes.empty() ? 0 : *std::max_element(sizes.begin(), sizes.end()));
    PutU32(data, 16, count);
    PutU32(data, 20, spec.Width);
    PutU32(data, 24, spec.Height);
    PutU32(data, 28, spec.FpsNum);
    PutU32(data, 32, spec.FpsDen);
    PutU32(data, 40, spec.AudioTracks);
    const size_t audio = 44 + (extra ? 4 : 0);
    for (uint32_t t = 0; t < spec.AudioTracks; ++t) {
        PutU32(data, audio + 4 * t, 4096);                         // largest packet
        PutU32(data, audio + 4 * spec.AudioTracks + 4 * t, 22050); // rate; flags 0
        PutU32(data, audio + 8 * spec.AudioTracks + 4 * t, t);     // track id
    }
    size_t offset = index;
    // One entry more than there are frames: the last holds the end of the file and has no frame to
    // copy.
    for (uint32_t f = 0; f <= count; ++f) {
        PutU32(data, tables + 4 * f, (uint32_t)offset | (f == 0 ? 1 : 0));
        if (f == count) break;
        std::copy(frames[f].begin(), frames[f].end(), data.begin() + (std::ptrdiff_t)offset);
        offset += sizes[f];
    }
    return data;
}

std::vector<uint8_t> MakeBink(const TBinkSpec& spec)
{
    std::mt19937_64 random(spec.Seed);
    std::vector<std::vector<uint8_t>> frames(spec.Frames);
    // Sizes are even by construction: 600 without audio gives 2 * (150 + 0..300) + 2, so 302 to
    // 902 bytes.
    for (std::vector<uint8_t>& frame : frames)
        frame.resize(2 * (uint32_t)((spec.FrameBytes / 2) / 2 + random() % (spec.FrameBytes / 2 + 1)) +
                     4 * spec.AudioTracks + 2);
    // Each frame: an empty packet per audio track, then the picture's bytes.
    for (std::vector<uint8_t>& frame : frames)
        for (size_t i = 4 * spec.AudioTracks; i < frame.size(); ++i) {
            frame[i] = (uint8_t)random();
            if (frame[i] == 'B') frame[i] = 'C';
        }
    return BinkContainer(spec, frames);
}
