// Autodesk FLIC: the header and first frame a weak signature needs, the
// length from the header, and our writer's videos as FFmpeg decodes them.
#include "FlicEncoder.h"
#include "FlicFormat.h"
#include "FormatCases.h"

namespace {
// Little-endian, low byte first: 0xF100 becomes 00 F1. A 32-bit field takes two calls, the low
// half at its offset and the high half two bytes on.
void Put16(Bytes& v, size_t at, uint16_t value)
{
    v[at] = (uint8_t)value;
    v[at + 1] = (uint8_t)(value >> 8);
}

// FFmpeg's pictures of every frame, as RGB24.
Bytes FfmpegRgb(const Bytes& video)
{
    // Must live until the pipe is closed, as ffmpeg reads the video from this directory while the
    // loop below runs.
    const TempDir dir;
    const std::string command = "ffmpeg -nostdin -v error -f flic -i " + dir.Write("v.flc", video) +
                                " -f rawvideo -pix_fmt rgb24 -";
    Bytes rgb;
    // If the command can't start, the result stays empty and the comparison with the expected
    // pictures fails, so a missing ffmpeg doesn't pass unnoticed.
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        uint8_t buffer[65536];
        // A read may end in the middle of a picture. That does no harm, as the bytes are just
        // strung together until fread returns 0 at the end of the output.
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) rgb.insert(rgb.end(), buffer, buffer + n);
        ::pclose(pipe);
    }
    return rgb;
}
} // namespace

TEST(FlicFormatTest, SaneHeaderAndFirstFrameOrChanceBytes)
{
    const Bytes flc = EncodeFlic(FlicTestMovie(32, 24, 3, 1));
    const int64_t size = (int64_t)flc.size();
    ExpectFacts(TFlicFormat().Check(TMemoryReader(flc), 0), 3, 32, 24, 10, 1, 0);
    ExpectFacts(TFlicFormat().Check(TMemoryReader(EncodeFlic(FlicTestMovie(32, 24, 3, 1, true))), 0), 3, 32, 24, 10,
                1, 0);
    const bool chance = true;
    // The header takes 128 bytes, so the first frame chunk has its size at 128 and its type at
    // 132. Writing 0x100 at 82 or 130 sets the high half of a 32-bit number, which makes the
    // offset or the chunk size at least 0x01000000, far beyond this small video. A size of 130
    // leaves two bytes after the header, too few for a frame. The cut by one byte is no chance
    // find, because header and first frame still hold.
    ExpectHeaderCases(TFlicFormat(), flc, {
        {"valid", [](Bytes&) {}, ""},
        {"a second video right after it", [&](Bytes& v) { v = Joined(v, flc); }, "", size},
        {"a prefix chunk first", [](Bytes& v) { Put16(v, 132, 0xF100); }, ""},
        {"cut off", [](Bytes& v) { v.resize(v.size() - 1); }, "deklarierte Größe reicht über das Dateiende", -1,
         "Größe"},
        {"size smaller than a header and a frame", [](Bytes& v) { Put16(v, 0, 130), Put16(v, 2, 0); },
         "Größe kleiner als Header und ein Frame", -1, "Größe", chance},
        {"no frames", [](Bytes& v) { Put16(v, 6, 0); }, "keine Frames", -1, "Frames", chance},
        {"width beyond a picture's", [](Bytes& v) { Put16(v, 8, 9000); }, "Bildgröße nicht zwischen 1×1 und 7680×4800",
         -1, "Breite", chance},
        {"depth unknown", [](Bytes& v) { Put16(v, 12, 7); }, "Farbtiefe unbekannt", -1, "Farbtiefe", chance},
        {"first frame beyond the size", [](Bytes& v) { Put16(v, 82, 0x100); }, "erster Frame außerhalb der Datei", -1,
         "Erster Frame", chance},
        {"no frame chunk there", [](Bytes& v) { Put16(v, 132, 0xF1FB); },
         "kein Frame-Block, wo der erste Frame beginnen soll", -1, "Erster Frame", chance},
        {"frame chunk larger than the video", [](Bytes& v) { Put16(v, 130, 0x100); },
         "kein Frame-Block, wo der erste Frame beginnen soll", -1, "Erster Frame", chance},
        {"header cut off", [](Bytes& v) { v.resize(100); }, "Header reicht über das Dateiende", -1, "", chance},
    });
}

TEST(FlicEncoderTest, FfmpegDecodesEveryFrameExactly)
{
    for (const bool fli : {false, true}) {
        // 32 is a multiple of four and eight, 30 is neither, so rows that don't fill whole groups
        // of pixels are tried too.
        for (const int width : {32, 30}) {
            SCOPED_TRACE(std::string(fli ? "FLI " : "FLC ") + std::to_string(width));
            const TFlicMovie movie = FlicTestMovie(width, 20, 4, 7, fli);
            const Bytes video = EncodeFlic(movie);
            EXPECT_EQ(FfmpegFrames(video, "flic"), 4);
            Bytes expected;
            // The pictures are joined in playing order without padding, as rawvideo puts them out:
            // at width 30 one takes 30 * 20 * 3 = 1800 bytes and all four 7200.
            for (int f = 0; f < 4; ++f) expected = Joined(expected, FlicRgb(movie, f));
            // Compared inside EXPECT_TRUE so that a failure doesn't print thousands of bytes, as
            // EXPECT_EQ would.
            EXPECT_TRUE(FfmpegRgb(video) == expected);
        }
    }
}
