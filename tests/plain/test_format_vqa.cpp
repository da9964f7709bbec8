// Westwood VQA: the writer's videos as FFmpeg decodes them, and the header
// check: the FORM size as the length, the chunks walked inside it, the facts
// and each refusal.
#include "FormatCases.h"
#include "TestSupport.h"
#include "VqaEncoder.h"
#include "VqaFormat.h"

#include <gtest/gtest.h>

#include <functional>

// Checks the VQA writer against FFmpeg first, then uses its videos as the material for the header
// check. One test breaks a valid video in one respect at a time and compares verdict and field at
// fault; another reads the field list of an unchanged video. The expected pixels are worked out
// from the movie's palettes and indices, not from the encoded bytes, so writer and expectation do
// not share an encoding error. The header tests patch fixed byte offsets and therefore depend on
// the layout the writer produces.
TEST(VqaEncoderTest, FfmpegDecodesEveryPixelAsWritten)
{
    TempDir dir;
    for (auto [width, height, frames] : {std::tuple{64, 48, 5}, std::tuple{4, 2, 2}, std::tuple{124, 18, 3}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const TVqaMovie movie = VqaTestMovie(width, height, frames, 5);
        const std::string path = dir.Write("v.vqa", EncodeVqa(movie));
        Bytes expected;
        // Three palette entries belong to each index, so index 5 takes entries 15, 16 and 17. The
        // index is widened to int before the multiplication, so 255 reaches 765 to 767 without
        // wrapping.
        for (const TPaletteFrame& frame : movie.Frames)
            for (uint8_t index : frame.Indices)
                for (int c = 0; c < 3; ++c) expected.push_back(Expand6(frame.Palette[3 * index + c]));
        EXPECT_EQ(DecodedFrames(path, "wsvqa", "rgb24"), expected);
        // FFmpeg's name for the codec, ws_vqa, differs from that of the container format, wsvqa,
        // which is passed in.
        EXPECT_EQ(ProbeVideo(path, "wsvqa"),
                  "ws_vqa," + std::to_string(width) + "," + std::to_string(height) + "," + std::to_string(frames));
    }
}

TEST(VqaHeaderTest, TakesTheFormSizeAndJudgesEachRule)
{
    const Bytes made = EncodeVqa(VqaTestMovie(32, 24, 4, 1));
    // The FORM size leaves out the 8 bytes of the tag and of the size itself, so the video ends at
    // form + 8.
    const uint32_t form = B32At(made, 4);
    // The odd chunk takes 12 bytes, 8 of head, 3 of data and 1 of padding, but the FORM size grows
    // by 11, so the padding lies outside and still has to be accepted. The header ends at 12 + 8 +
    // 42 = 62: a cut to 61 is too short, and byte 62 begins the first chunk's tag. 0xFFFFFFFF + 8
    // would wrap to 7 in 32 bits. With 4 bytes too many, the file is long enough, but the rest
    // cannot hold a chunk's head of 8 bytes.
    const std::vector<TChangeCase> cases = {
        {"as made", {}, "", ""},
        {"a last chunk of odd size, padded beyond the FORM size",
         [&](Bytes& v) {
             v.insert(v.end(), {'Z', 'B', 'U', 'F', 0, 0, 0, 3, 1, 2, 3, 0});
             PutB32(v, 4, form + 11);
         },
         "", ""},
        {"header cut off", [](Bytes& v) { v.resize(61); }, "Header reicht über das Dateiende", ""},
        {"no FORM", [](Bytes& v) { v[0] = 'f'; }, "kein FORM vor WVQA", "Signatur"},
        {"VQHD of another size", [](Bytes& v) { PutB32(v, 16, 40); }, "VQHD-Größe nicht 42", "Header-Größe"},
        {"version 4", [](Bytes& v) { v[20] = 4; }, "Version nicht 1, 2 oder 3", "Version"},
        {"no frames", [](Bytes& v) { v[24] = v[25] = 0; }, "keine Frames", "Frames"},
        {"height 0", [](Bytes& v) { v[28] = v[29] = 0; }, "Bildgröße nicht zwischen 1×1 und 7680×4800", "Höhe"},
        {"blocks 8 wide", [](Bytes& v) { v[30] = 8; }, "Blockgröße nicht 4×2 oder 4×4", "Blockbreite"},
        {"blocks 3 high", [](Bytes& v) { v[31] = 3; }, "Blockgröße nicht 4×2 oder 4×4", "Blockbreite"},
        {"frame rate 0", [](Bytes& v) { v[32] = 0; }, "Bildrate nicht zwischen 1 und 30", "Bildrate"},
        {"frame rate 31", [](Bytes& v) { v[32] = 31; }, "Bildrate nicht zwischen 1 und 30", "Bildrate"},
        {"FORM smaller than the header", [](Bytes& v) { PutB32(v, 4, 12); }, "FORM-Größe kleiner als der Header",
         "FORM-Größe"},
        {"cut short", [](Bytes& v) { v.resize(v.size() - 1); }, "deklarierte Größe reicht über das Dateiende",
         "FORM-Größe"},
        {"hostile FORM size", [](Bytes& v) { PutB32(v, 4, 0xFFFFFFFF); },
         "deklarierte Größe reicht über das Dateiende", "FORM-Größe"},
        {"FORM size 4 too large, bytes behind", [&](Bytes& v) { PutB32(v, 4, form + 4); v.resize(v.size() + 4); },
         "Blöcke passen nicht in die FORM-Größe", "FORM-Größe"},
        {"FORM size 8 too small", [&](Bytes& v) { PutB32(v, 4, form - 8); },
         "Blöcke passen nicht in die FORM-Größe", "FORM-Größe"},
        {"a chunk with no tag", [](Bytes& v) { v[62] = 0; }, "Blöcke passen nicht in die FORM-Größe", "FORM-Größe"},
    };
    std::vector<TWalkCase> walks;
    for (const TChangeCase& c : cases) walks.push_back(ChangedVideo(c, made, 4));
    ExpectWalkCases(TVqaFormat(), walks, {32, 24, 15, 1});
}

TEST(VqaHeaderTest, ListsTheHeaderAndTheFirstChunks)
{
    const Bytes video = EncodeVqa(VqaTestMovie(64, 48, 5, 2));
    const TVideoHeader h = TVqaFormat().Check(TMemoryReader(video), 0, THeaderDetail::Fields);
    ASSERT_TRUE(h.Valid) << h.Problem;
    // 22 header fields, then tag and size for each of the first 4 chunks. So index 22 is the tag
    // of chunk 0, 23 its size and 24 the tag of chunk 1.
    ASSERT_EQ(h.Fields.size(), 22u + 2 * 4);
    EXPECT_EQ(h.Fields[2].Value, "WVQA");
    EXPECT_EQ(h.Fields[8].Meaning, "Bild: 64 × 48");
    EXPECT_EQ(h.Fields[22].Name, "Block 0: Kennung");
    EXPECT_EQ(h.Fields[22].Value, "FINF");
    EXPECT_EQ(h.Fields[23].Value, "20"); // 4 bytes a frame
    EXPECT_EQ(h.Fields[24].Value, "VQFR");
    for (size_t i = 1; i < h.Fields.size(); ++i) EXPECT_GT(h.Fields[i].Offset, h.Fields[i - 1].Offset);
}
