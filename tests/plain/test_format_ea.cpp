// Electronic Arts' chunked videos: the TGQ writer's videos as FFmpeg decodes
// them, and the header check's walk over the chunks: where a video ends,
// sections that go on with sound or begin the next video, the facts and
// each refusal.
#include "EaFormat.h"
#include "EaTgqEncoder.h"
#include "FormatCases.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
// Builds chunked videos in memory, has FFmpeg decode them to check the encoder, and then feeds
// them to the header check. A chunk is a tag of four bytes, a size that counts its own head of
// eight bytes, and the data. Chunk and PutU32 write sizes little-endian; the movie's BigEndian
// flag asks the encoder for the other order. The walk cases join whole runs of chunks or change
// bytes in a copy, so the expected ends are sums of chunk sizes.
Bytes Chunk(const char* tag, Bytes data)
{
    const uint32_t size = (uint32_t)data.size() + 8;
    Bytes out(tag, tag + 4);
    for (int i = 0; i < 4; ++i) out.push_back((uint8_t)(size >> 8 * i));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Overwrites four bytes in place, lowest first; the vector must already reach to at + 4.
void PutU32(Bytes& v, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) v[at + (size_t)i] = (uint8_t)(value >> 8 * i);
}

// The left side is taken by value, so joining leaves both operands as they were and the cases can
// use the same video again.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A section of sound only: its header, a sound chunk, its end.
const Bytes SoundSection = Chunk("SCHl", {'P', 'T', 0, 0, 0xFF, 0, 0, 0}) + Chunk("SCDl", Bytes(20, 0x33)) +
                           Chunk("SCEl", {});
} // namespace

TEST(EaTgqEncoderTest, FfmpegDecodesEveryPixelAsWritten)
{
    TempDir dir;
    for (auto [width, height, frames, bigEndian] :
         {std::tuple{64, 48, 5, false}, std::tuple{16, 16, 3, true}, std::tuple{96, 16, 4, false}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        TTgqMovie movie = EaTgqTestMovie(width, height, frames, 4);
        movie.BigEndian = bigEndian;
        const std::string path = dir.Write("v.wve", EncodeEaTgq(movie));
        Bytes expected;
        for (const TTgqPicture& p : movie.Frames) {
            // A picture holds one value for each block of 8 × 8 pixels. At width 64 the pixel x =
            // 17, y = 9 takes entry 1 * 8 + 2 = 10.
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) expected.push_back(p.Y[(size_t)(y / 8 * (width / 8) + x / 8)]);
            // Cb and Cr have half the width and height, so a row has width / 16 blocks. They
            // follow the Y plane in this order because yuv420p lays out its planes that way.
            for (const auto* plane : {&p.Cb, &p.Cr})
                for (int y = 0; y < height / 2; ++y)
                    for (int x = 0; x < width / 2; ++x) expected.push_back((*plane)[(size_t)(y / 8 * (width / 16) + x / 8)]);
        }
        EXPECT_EQ(DecodedFrames(path, "ea", "yuv420p"), expected);
        EXPECT_EQ(ProbeVideo(path, "ea"),
                  "tgq," + std::to_string(width) + "," + std::to_string(height) + "," + std::to_string(frames));
    }
}

TEST(EaHeaderTest, WalksTheChunksAndJudgesEachRule)
{
    TTgqMovie movie = EaTgqTestMovie(32, 32, 3, 1);
    const Bytes made = EncodeEaTgq(movie);
    movie.BigEndian = true;
    const Bytes madeBig = EncodeEaTgq(movie);
    // A header chunk of 16 bytes, three frame chunks, an end chunk of 8.
    const size_t frame0 = 16, frame = (made.size() - 16 - 8) / 3, end = made.size() - 8;
    const Bytes after = Bytes(40, 0x01); // bytes that are no chunk
    // Works on a fresh copy each time, so no case sees the damage done by another.
    const auto changed = [&](std::function<void(Bytes&)> change) {
        Bytes v = made;
        change(v);
        return v;
    };
    // Replaces the size in the first chunk's head. 0x100001 is one above 1 MiB and, read in the
    // other byte order, is 0x01001000, which is too large as well, so neither reading can save it.
    // 0xFFFFF keeps within the limit and fails only because the file is shorter.
    const auto firstSize = [&](uint32_t size) { return changed([&](Bytes& v) { PutU32(v, 4, size); }); };
    const int64_t length = (int64_t)made.size();
    // After the expected refusal come the length and the number of frames. A chunk that breaks the
    // walk is left out of both: damage in the third frame chunk gives 16 + 2 * frame bytes and 2
    // frames. A sound section has 16 + 28 + 8 = 52 bytes, so two of them lengthen the video by
    // 104, while the copy of the video behind them is not counted.
    const std::vector<TWalkCase> cases = {
        {"as made", made + after, "", length, 3, 0, ""},
        {"big-endian", madeBig + after, "", length, 3, 0, ""},
        {"two copies back to back: the second is a video of its own", made + made, "", length, 3, 0, ""},
        {"sections of sound only go on with the video", made + SoundSection + SoundSection + made, "",
         length + 2 * (int64_t)SoundSection.size(), 3, 1, ""},
        {"a header inside a section ends it", changed([&](Bytes& v) { std::copy_n("AVP6", 4, v.begin() + (ptrdiff_t)(frame0 + frame)); }),
         "", (int64_t)(frame0 + frame), 1, 0, ""},
        {"a zero tag ends it too", changed([&](Bytes& v) { PutU32(v, end, 0); }) + made, "", length, 3, 0, ""},
        {"no end chunk: before the first bytes that are no chunk", Bytes(made.begin(), made.begin() + (ptrdiff_t)end) + after,
         "", (int64_t)end, 3, 0, ""},
        {"a chunk smaller than its head ends it", changed([&](Bytes& v) { PutU32(v, frame0 + 2 * frame + 4, 7); }), "",
         (int64_t)(frame0 + 2 * frame), 2, 0, ""},
        {"a chunk beyond the file ends it", changed([&](Bytes& v) { PutU32(v, frame0 + frame + 4, 100000); }), "",
         (int64_t)(frame0 + frame), 1, 0, ""},
        {"header cut off", Bytes(made.begin(), made.begin() + 6), "Header reicht über das Dateiende", 0, 0, 0, ""},
        {"first chunk of 7 bytes", firstSize(7), "erster Block nicht zwischen 8 Bytes und 1 MiB", 0, 0, 0,
         "Block 0: Größe"},
        {"first chunk over 1 MiB either way round", firstSize(0x100001), "erster Block nicht zwischen 8 Bytes und 1 MiB", 0, 0, 0,
         "Block 0: Größe"},
        {"first chunk beyond the file", firstSize(0xFFFFF), "erster Block reicht über das Dateiende", 0, 0, 0,
         "Block 0: Größe"},
        {"sound only", SoundSection + made, "keine Videoblöcke, nur Ton", 0, 0, 0, ""},
        {"picture width 0", changed([&](Bytes& v) { v[frame0 + 8] = v[frame0 + 9] = 0; }) + after,
         "Bildgröße nicht zwischen 1×1 und 7680×4800", 0, 0, 0, "Breite"},
    };
    ExpectWalkCases(TEaFormat(), cases, {32, 32, 15, 1});
}

// The movie has ten chunks, a header, eight frames and an end, but only blocks 0 to 5 are to be
// listed. Width and height stand after block 1 because the first frame chunk carries them.
TEST(EaHeaderTest, ListsTheFirstChunksAndThePicture)
{
    TTgqMovie movie = EaTgqTestMovie(64, 48, 8, 2);
    movie.BigEndian = true;
    const TVideoHeader h = TEaFormat().Check(TMemoryReader(EncodeEaTgq(movie)), 0, THeaderDetail::Fields);
    // Must stop the test here, as the checks below index into the fields without testing how many
    // there are.
    ASSERT_TRUE(h.Valid) << h.Problem;
    std::vector<std::string> names;
    for (const THeaderField& f : h.Fields) names.push_back(f.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"Block 0: Kennung", "Block 0: Größe", "Block 1: Kennung",
                                               "Block 1: Größe", "Breite", "Höhe", "Block 2: Kennung", "Block 2: Größe",
                                               "Block 3: Kennung", "Block 3: Größe", "Block 4: Kennung",
                                               "Block 4: Größe", "Block 5: Kennung", "Block 5: Größe"}));
    // Each block gives two fields, tag and size, so index 2 is the tag of block 1 and index 4 the
    // width that follows its size.
    EXPECT_EQ(h.Fields[0].Value, "SCHl");
    EXPECT_EQ(h.Fields[0].Meaning, "Kopf");
    EXPECT_EQ(h.Fields[1].Value, "16");
    EXPECT_EQ(h.Fields[1].Meaning, "Bytes, Big-Endian");
    EXPECT_EQ(h.Fields[2].Meaning, "TGQ-Frame");
    EXPECT_EQ(h.Fields[4].Meaning, "Bild: 64 × 48");
}
