// id RoQ: the walk over its chunks, what it refuses, and FFmpeg's count of
// the frames of the videos its writer makes.
#include "FfmpegWriter.h"
#include "FormatCases.h"
#include "RoqFormat.h"

#include <algorithm>
#include <initializer_list>

namespace {
const TFfmpegVideo WithSound{"roq", "-c:v roq -c:a roq_dpcm -ac 1", 64, 48, 30, 5, 22050};
const TFfmpegVideo Silent{"roq", "-c:v roq", 64, 48, 30, 5, 22050};

// Overwrites bytes from at on and never lengthens v, so there must be room for all of them.
void Put(Bytes& v, size_t at, std::initializer_list<uint8_t> bytes)
{
    std::copy(bytes.begin(), bytes.end(), v.begin() + (ptrdiff_t)at);
}
} // namespace

TEST(RoqFormatTest, WalksChunksToTheFirstThatDoesNotFit)
{
    const Bytes roq = FfmpegWrite(WithSound, 1);
    const int64_t size = (int64_t)roq.size();
    ExpectFacts(TRoqFormat().Check(TMemoryReader(roq), 0), 5, 64, 48, 30, 1, 1);
    ExpectFacts(TRoqFormat().Check(TMemoryReader(FfmpegWrite(Silent, 1)), 0), 5, 64, 48, 30, 1, 0);
    // The chunk after the info chunk.
    const size_t second = 24;
    // Damage to the chunk at 24 ends the walk before a picture was seen, so the answer is "kein
    // Bild" and not a shorter video. Sizes are little-endian: 01 0B is 2817, more than a full
    // codebook's 256 * 6 + 256 * 4 = 2560 bytes. The chunk of 65537 bytes is wholly there, so its
    // size alone rules it out, while the one of 255 bytes has just two behind its header.
    ExpectHeaderCases(TRoqFormat(), roq, {
        {"valid", [](Bytes&) {}, ""},
        {"other bytes after it", [](Bytes& v) { v = Joined(v, Bytes(100, 0xEE)); }, "", size},
        {"a second video right after it", [&](Bytes& v) { v = Joined(v, roq); }, "", size},
        {"the file ends inside a chunk", [&](Bytes& v) { v.resize(second + 20); }, "kein Bild"},
        {"a chunk that runs past the end of the file",
         [](Bytes& v) { v = Joined(v, {0x11, 0x10, 0xFF, 0, 0, 0, 0, 0, 1, 2}); }, "", size},
        {"a chunk larger than a player takes", [](Bytes& v) { v = Joined(v, {0x11, 0x10, 1, 0, 1, 0, 0, 0}); v.resize(v.size() + 65537); }, "", size},
        {"a chunk of an unknown type", [&](Bytes& v) { Put(v, second, {0x99, 0x10}); }, "kein Bild"},
        {"a codebook too large", [&](Bytes& v) { Put(v, second + 2, {0x01, 0x0B, 0, 0}); }, "kein Bild"},
        {"no info chunk", [](Bytes& v) { v[8] = 0x02; }, "kein Info-Block am Anfang", -1, "Info-Block: Typ", true},
        {"width 0", [](Bytes& v) { Put(v, 16, {0, 0}); }, "Bildgröße nicht zwischen 1×1 und 7680×4800", -1, "Breite"},
        {"header cut off", [](Bytes& v) { v.resize(20); }, "Header reicht über das Dateiende"},
    });
}

TEST(RoqFormatTest, FfmpegReadsEveryFrameOfTheWrittenVideos)
{
    // The silent video has no sound chunks between its frames, so the count must come out the same
    // with and without them.
    for (const TFfmpegVideo& video : {WithSound, Silent}) {
        SCOPED_TRACE(video.Codecs);
        EXPECT_EQ(FfmpegFrames(FfmpegWrite(video, 3), "roq"), video.Frames);
    }
}
