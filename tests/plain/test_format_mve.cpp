// Interplay MVE: the writer's videos as FFmpeg decodes them, and the header
// check's walk over chunks and opcodes: where a video ends, the facts, and
// each refusal.
#include "FormatCases.h"
#include "MveEncoder.h"
#include "MveFormat.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
// Where the chunks of an encoded movie begin: the set-up chunk, one a frame,
// shutdown, end.
std::vector<size_t> ChunkStarts(const Bytes& v)
{
    std::vector<size_t> starts;
    // The file header takes 26 bytes. A chunk begins with its 16-bit little-endian size and its
    // type, four bytes that the size leaves out: size bytes 34 12 mean 0x1234 = 4660, so the next
    // chunk is 4664 bytes on. The bound keeps the size field inside v.
    for (size_t at = 26; at + 4 <= v.size(); at += 4 + (v[at] | v[at + 1] << 8)) starts.push_back(at);
    return starts;
}

// Little-endian, like the chunk sizes, types and opcode lengths it changes. It overwrites two
// bytes that must exist.
void PutU16(Bytes& v, size_t at, uint16_t value)
{
    v[at] = (uint8_t)value;
    v[at + 1] = (uint8_t)(value >> 8);
}
} // namespace

TEST(MveEncoderTest, FfmpegDecodesEveryPixelAsWritten)
{
    // Keeps the written file until both FFmpeg calls for it are done; the next size writes under
    // the same name.
    TempDir dir;
    // The format counts the picture in blocks of 8 pixels, so all sides are multiples of 8. 8x8 is
    // a single block, and 120x16 is a row of 15 blocks, an odd number.
    for (auto [width, height, frames] : {std::tuple{64, 48, 5}, std::tuple{8, 8, 2}, std::tuple{120, 16, 3}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const TMveMovie movie = MveTestMovie(width, height, frames, 3);
        const std::string path = dir.Write("v.mve", EncodeMve(movie));
        Bytes expected;
        // Each pixel takes its colour from the palette of its own frame, not from the first one. A
        // palette holds three values per colour, so index 5 reads places 15, 16 and 17, and
        // Expand6 turns them into the bytes the decoder puts out.
        for (const TPaletteFrame& frame : movie.Frames)
            for (uint8_t index : frame.Indices)
                for (int c = 0; c < 3; ++c) expected.push_back(Expand6(frame.Palette[3 * index + c]));
        EXPECT_EQ(DecodedFrames(path, "ipmovie", "rgb24"), expected);
        // The line reads codec, width, height and frame count, for example
        // "interplayvideo,64,48,5".
        EXPECT_EQ(ProbeVideo(path, "ipmovie"), "interplayvideo," + std::to_string(width) + "," +
                                                   std::to_string(height) + "," + std::to_string(frames));
    }
}

TEST(MveHeaderTest, WalksToTheEndAndJudgesEachRule)
{
    const Bytes made = EncodeMve(MveTestMovie(32, 24, 4, 1));
    const std::vector<size_t> chunks = ChunkStarts(made); // set-up, 4 frames, shutdown, end
    // The cases use fixed places: chunks[0] sets up, chunks[1] to chunks[4] are the frames,
    // chunks[5] shuts down and chunks[6] ends the video. Another number of chunks would make them
    // damage the wrong one.
    ASSERT_EQ(chunks.size(), 7u);
    // Counted from 0, so this is the third frame and two whole frames lie before it. That is why
    // damage here gives a length of frame2 and 2 frames.
    const size_t frame2 = chunks[3];
    // The video changed, with bytes behind it unless the change moved its end.
    const auto changed = [&](const char* name, const std::function<void(Bytes&)>& change, std::string problem,
                             int64_t length, uint32_t frames, std::string field) {
        Bytes video = made;
        // The unchanged case passes an empty function, and calling that would throw.
        if (change) change(video);
        // The tail shows that the length comes from the walk and not from the file's size. A video
        // that was cut gets none, because the new bytes would fill the place of those removed.
        if (video.size() == made.size()) video.resize(video.size() + 40, 0xEE);
        return TWalkCase{name, video, problem, length, frames, 0, field};
    };
    const int64_t full = (int64_t)made.size();
    // An opcode has a 2-byte length, its type and its version, so chunk + 4 + 2 is the type of the
    // first opcode. In the set-up chunk the timer comes first, with 4 + 6 = 10 bytes, which puts
    // the picture opcode at 26 + 4 + 10 = 40, its type at 42 and its width at 44. Damage after a
    // shown frame shortens the video to the last good chunk; damage before one refuses it, with
    // length and frames 0.
    const std::vector<TWalkCase> cases = {
        changed("as made", {}, "", full, 4, ""),
        changed("ends at the end chunk, whatever follows", [](Bytes& v) { v.insert(v.end(), {4, 0, 3, 0, 0, 0, 1, 0}); }, "",
         full, 4, ""),
        changed("end-of-stream opcode in a frame chunk ends it there",
         [&](Bytes& v) { v[chunks[2] + 4 + 2] = 0x00; /* its first opcode, the map */ }, "",
         (int64_t)chunks[3], 2, ""),
        changed("cut inside a frame: the frames before it", [&](Bytes& v) { v.resize(frame2 + 10); }, "",
         (int64_t)frame2, 2, ""),
        changed("cut after the shutdown chunk", [&](Bytes& v) { v.resize(chunks[6]); }, "", (int64_t)chunks[6], 4, ""),
        changed("unknown chunk type: before it", [&](Bytes& v) { PutU16(v, frame2 + 2, 6); }, "", (int64_t)frame2, 2, ""),
        changed("chunk longer than its opcodes", [&](Bytes& v) { PutU16(v, frame2, (uint16_t)(v[frame2] + 1)); }, "",
         (int64_t)frame2, 2, ""),
        changed("opcode beyond its chunk", [&](Bytes& v) { PutU16(v, frame2 + 4, 0xFFF0); }, "", (int64_t)frame2, 2, ""),
        changed("chunk beyond the file", [&](Bytes& v) { PutU16(v, chunks[6] - 0, 0xFFFF); v.resize(chunks[6] + 100); }, "",
         (int64_t)chunks[6], 4, ""),
        changed("unknown opcode", [&](Bytes& v) { v[frame2 + 4 + 2] = 0x16; }, "", (int64_t)frame2, 2, ""),
        changed("header cut off", [](Bytes& v) { v.resize(25); }, "Header reicht über das Dateiende", 0, 0, ""),
        changed("no 1A 00 after the magic", [](Bytes& v) { v[21] = 1; }, "Kennung nicht 1A 00", 0, 0, "Kennung"),
        changed("first chunk sets nothing up", [&](Bytes& v) { PutU16(v, 28, 3); }, "erster Block richtet weder Bild noch Ton ein",
         0, 0, "Block 0: Typ"),
        changed("no chunk at all", [](Bytes& v) { v.resize(26); }, "erster Block richtet weder Bild noch Ton ein", 0, 0, ""),
        changed("no picture size", [&](Bytes& v) { v[26 + 4 + 10 + 2] = 0x15; /* buffers opcode, now unknown-but-known */ },
         "keine Bildgröße vor dem Ende", 0, 0, ""),
        changed("picture width 0", [&](Bytes& v) { PutU16(v, 26 + 4 + 10 + 4, 0); },
         "Bildgröße nicht zwischen 1×1 und 7680×4800", 0, 0, "Breite in 8er-Blöcken"),
        changed("no frame shown", [&](Bytes& v) { v.resize(chunks[1]); }, "kein Frame vor dem Ende", 0, 0, ""),
    };
    ExpectWalkCases(TMveFormat(), cases, {32, 24, 10, 1});
}

TEST(MveHeaderTest, ListsTheSetUpChunkAndTheFirstFrames)
{
    const Bytes video = EncodeMve(MveTestMovie(64, 48, 3, 2));
    const TVideoHeader h = TMveFormat().Check(TMemoryReader(video), 0, THeaderDetail::Fields);
    ASSERT_TRUE(h.Valid) << h.Problem;
    std::vector<std::string> names;
    for (const THeaderField& f : h.Fields) names.push_back(f.Name);
    const std::vector<std::string> start = {"Signatur", "Kennung", "Block 0: Größe", "Block 0: Typ", "Block 0: Opcode",
                                            "Timer: µs pro Takt", "Timer: Takte pro Frame", "Block 0: Opcode",
                                            "Breite in 8er-Blöcken", "Höhe in 8er-Blöcken"};
    // Stops the test before the range below would reach past the end of a shorter list.
    ASSERT_GE(names.size(), start.size());
    // Just the beginning is compared, since the fields of the frame chunks follow. "Block 0:
    // Opcode" appears twice, once for the timer and once for the picture.
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + (ptrdiff_t)start.size()), start);
    EXPECT_EQ(h.Fields[0].Value, "Interplay MVE File");
    EXPECT_EQ(h.Fields[1].Value, "1A 00 00 01 33 11");
    EXPECT_EQ(h.Fields[3].Meaning, "Bild einrichten");
    EXPECT_EQ(h.Fields[4].Meaning, "Timer, Version 0, 6 Bytes");
    // Field 8 is the width, stored as 8 blocks and explained as 8 * 8 = 64 pixels.
    EXPECT_EQ(h.Fields[8].Meaning, "64 Pixel");
    // The set-up chunk is block 0, so block 3 is the third frame; the shutdown and end chunks,
    // blocks 4 and 5, aren't listed.
    EXPECT_EQ(names.back(), "Block 3: Opcode"); // the first three frames, no more
    // Strictly rising offsets mean that the fields stand in file order and no two of them begin at
    // the same byte.
    for (size_t i = 1; i < h.Fields.size(); ++i) EXPECT_GT(h.Fields[i].Offset, h.Fields[i - 1].Offset);
}
