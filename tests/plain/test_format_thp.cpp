// Nintendo THP: the writer's videos as FFmpeg decodes them, and the header
// check: the first frame's offset plus the data size, proved by walking the
// frames; the facts and each refusal.
#include "FormatCases.h"
#include "TestSupport.h"
#include "ThpEncoder.h"
#include "ThpFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace {
// Stores the float's bit pattern, not its converted value: 121 has to arrive as 0x42F20000, where
// a plain conversion would write the integer 121. This way a NaN reaches the header too.
void PutRate(Bytes& v, float rate)
{
    uint32_t bits;
    std::memcpy(&bits, &rate, 4);
    PutB32(v, 16, bits);
}
} // namespace

TEST(ThpEncoderTest, FfmpegDecodesEveryPixelAsWritten)
{
    TempDir dir;
    // Width and height have to be multiples of 8, because the expected pixels below count whole
    // blocks with width / 8. 8 × 8 is the smallest case, with a single block in each plane.
    for (auto [width, height, frames, version11] :
         {std::tuple{64, 48, 5, false}, std::tuple{8, 8, 2, true}, std::tuple{120, 16, 3, true}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        TThpMovie movie = ThpTestMovie(width, height, frames, 9);
        movie.Version11 = version11;
        const std::string path = dir.Write("v.thp", EncodeThp(movie));
        Bytes expected;
        // A plane holds one value per 8 × 8 block, spread here over its 64 pixels: at width 64,
        // pixel x = 17, y = 9 takes entry 1 * 8 + 2 = 10. The three planes follow one another at
        // full size, which is the layout of yuvj444p.
        for (const TFlatPicture& p : movie.Frames)
            for (const auto* plane : {&p.Y, &p.Cb, &p.Cr})
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x) expected.push_back((*plane)[(size_t)(y / 8 * (width / 8) + x / 8)]);
        EXPECT_EQ(DecodedFrames(path, "thp", "yuvj444p"), expected);
        EXPECT_EQ(ProbeVideo(path, "thp"),
                  "thp," + std::to_string(width) + "," + std::to_string(height) + "," + std::to_string(frames));
    }
}

TEST(ThpHeaderTest, WalksTheFramesAndJudgesEachRule)
{
    const Bytes made = EncodeThp(ThpTestMovie(32, 24, 4, 1));
    // Read back from the made file, so that the cases can miss the true values by exact amounts
    // whatever sizes the writer produced.
    const uint32_t first = B32At(made, 40), data = B32At(made, 28);
    // Where each frame begins: the header gives the first one's size, each
    // frame the size of the next.
    std::vector<size_t> frames = {first};
    // A frame's size stands one frame earlier: frame 3 begins at frames[2] plus the number at the
    // start of frame 1. Frame 0 has no frame before it, so its size comes from the header at 24.
    for (size_t f = 0; f < 3; ++f) frames.push_back(frames[f] + (f == 0 ? B32At(made, 24) : B32At(made, frames[f - 1])));
    // A case gives its change, the problem and the field at fault; an empty problem means valid.
    // NaN has its own case because ordered comparisons with it are false, so a test like rate <= 0
    // || rate > 120 would let it pass. 0xFFFFFFF0 plus the first frame's offset would wrap to a
    // small number in 32 bits. A data size 32 too large leaves the walk short of the declared end,
    // while 32 too small makes the last frame, number 3, stick out.
    const std::vector<TChangeCase> cases = {
        {"as made", {}, "", ""},
        {"version 1.1", [](Bytes& v) { v[6] = 0x10; }, "", ""},
        {"header cut off", [](Bytes& v) { v.resize(47); }, "Header reicht über das Dateiende", ""},
        {"frame rate 0", [](Bytes& v) { PutRate(v, 0); }, "Bildrate nicht zwischen 0 und 120", "Bildrate"},
        {"frame rate not a number", [](Bytes& v) { PutRate(v, std::nanf("")); }, "Bildrate nicht zwischen 0 und 120",
         "Bildrate"},
        {"frame rate 121", [](Bytes& v) { PutRate(v, 121); }, "Bildrate nicht zwischen 0 und 120", "Bildrate"},
        {"no frames", [](Bytes& v) { PutB32(v, 20, 0); }, "keine Frames", "Frames"},
        {"components inside the header", [](Bytes& v) { PutB32(v, 32, 0x20); }, "Komponenten im Header",
         "Komponenten-Offset"},
        {"no video component", [](Bytes& v) { v[0x34] = 0xFF; }, "keine Bildkomponente", "Komponenten-Offset"},
        {"width 0", [](Bytes& v) { PutB32(v, 0x44, 0); }, "Bildgröße nicht zwischen 1×1 und 7680×4800", "Breite"},
        {"first frame inside the header", [](Bytes& v) { PutB32(v, 40, 0x10); }, "erster Frame im Header",
         "Erster Frame"},
        {"data beyond the file", [](Bytes& v) { v.resize(v.size() - 1); }, "deklarierte Größe reicht über das Dateiende",
         "Datengröße"},
        {"hostile data size", [](Bytes& v) { PutB32(v, 28, 0xFFFFFFF0); },
         "deklarierte Größe reicht über das Dateiende", "Datengröße"},
        {"data size 32 too large", [&](Bytes& v) { PutB32(v, 28, data + 32); }, "Frames füllen die Datengröße nicht",
         "Datengröße"},
        {"data size 32 too small", [&](Bytes& v) { PutB32(v, 28, data - 32); }, "Frame größer als angegeben",
         "Frame 3: Bildgröße"},
        {"a picture larger than its frame", [&](Bytes& v) { PutB32(v, frames[1] + 8, 5000); },
         "Frame größer als angegeben", "Frame 1: Bildgröße"},
        {"a wrong size of the frame before", [&](Bytes& v) { PutB32(v, frames[2] + 4, 64); },
         "Größe des vorigen Frames stimmt nicht", "Frame 2: Größe des vorigen"},
        {"last frame elsewhere", [&](Bytes& v) { PutB32(v, 44, (uint32_t)frames[2]); },
         "letzter Frame nicht beim angegebenen Offset", "Letzter Frame"},
        {"hostile frame count", [](Bytes& v) { PutB32(v, 20, 0xFFFFFFFF); }, "Frames passen nicht in die Datengröße",
         "Datengröße"},
    };
    std::vector<TWalkCase> walks;
    for (const TChangeCase& c : cases) walks.push_back(ChangedVideo(c, made, 4));
    ExpectWalkCases(TThpFormat(), walks, {32, 24, 30, 1});
}

TEST(ThpHeaderTest, ListsHeaderComponentsAndFirstFrames)
{
    TThpMovie movie = ThpTestMovie(64, 48, 6, 2);
    // No binary float is exactly 29.97, so the check has to get from the nearest one back to the
    // fraction 2997/100.
    movie.FramesPerSecond = 29.97f;
    const Bytes video = EncodeThp(movie);
    const TVideoHeader h = TThpFormat().Check(TMemoryReader(video), 0, THeaderDetail::Fields);
    ASSERT_TRUE(h.Valid) << h.Problem;
    EXPECT_EQ(h.FpsNum, 2997u);
    EXPECT_EQ(h.FpsDen, 100u);
    // 12 header fields, 3 for the components and 4 for each of the first 3 frames make 27,
    // although the movie has 6 frames. Hence index 12 opens the components and index 15 opens
    // frame 0.
    ASSERT_EQ(h.Fields.size(), 12u + 3 + 3 * 4);
    EXPECT_EQ(h.Fields[1].Meaning, "1.0");
    EXPECT_EQ(h.Fields[4].Value, "29,97");
    EXPECT_EQ(h.Fields[4].Meaning, "2997/100 = 29,97 Bilder/s");
    EXPECT_EQ(h.Fields[12].Name, "Komponenten");
    EXPECT_EQ(h.Fields[13].Meaning, "Bild: 64 × 48");
    EXPECT_EQ(h.Fields[15].Name, "Frame 0: Größe des nächsten");
    // Strictly rising offsets mean that the list follows the file's order and that no two fields
    // begin at the same byte.
    for (size_t i = 1; i < h.Fields.size(); ++i) EXPECT_GT(h.Fields[i].Offset, h.Fields[i - 1].Offset);
}
