// Sega FILM: the length from its sample table, what it refuses, and FFmpeg's
// count of the frames of the videos its writer makes.
#include "BigEndian.h"
#include "FfmpegWriter.h"
#include "FilmFormat.h"
#include "FormatCases.h"

namespace {
const TFfmpegVideo Cinepak{"film_cpk", "-c:v cinepak -c:a pcm_s16be_planar", 64, 48, 10, 5, 22050};
const TFfmpegVideo Raw{"film_cpk", "-c:v rawvideo -pix_fmt rgb24", 64, 48, 10, 5, 22050};

// Big-endian, as FILM stores its numbers: 40 becomes 00 00 00 28. It overwrites four bytes that
// must already be there and never lengthens v.
void Put32(Bytes& v, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) v[at + (size_t)i] = (uint8_t)(value >> (24 - 8 * i));
}

// The 16-byte file header and the 32-byte FDSC chunk add up to 48. Counted from here, the base
// clock is at +8, the sample count at +12 and the first table entry at +16. With a 20-byte FDSC
// chunk all of these places would shift.
constexpr size_t Stab = 48; // with a 32-byte FDSC chunk
} // namespace

TEST(FilmFormatTest, LengthIsTheHeaderAndTheFurthestSample)
{
    const Bytes film = FfmpegWrite(Cinepak, 1);
    const int64_t size = (int64_t)film.size();
    ExpectFacts(TFilmFormat().Check(TMemoryReader(film), 0), 5, 64, 48, 10, 1, 1);
    ExpectFacts(TFilmFormat().Check(TMemoryReader(FfmpegWrite(Raw, 1)), 0), 5, 64, 48, 10, 1, 0);
    // Read from the file, not taken as 5, because the table lists sound chunks beside the frames.
    // Entries count from 0, so the last one is named samples - 1.
    const uint32_t samples = B32(&film[Stab + 12]);
    // A cut to 100 bytes ends inside the table: it starts at 64 and five frames alone need 5 * 16
    // bytes, up to 144. A cut to 30 already ends inside the FDSC chunk.
    ExpectHeaderCases(TFilmFormat(), film, {
        {"valid", [](Bytes&) {}, ""},
        {"other bytes after it", [&](Bytes& v) { v = Joined(v, film); }, "", size},
        {"its last sample cut off", [](Bytes& v) { v.resize(v.size() - 1); }, "Sample reicht über das Dateiende", -1,
         "Sample " + std::to_string(samples - 1)},
        {"a sample far beyond the end", [](Bytes& v) { Put32(v, Stab + 16 + 4, 0x7FFFFFFF); },
         "Sample reicht über das Dateiende", -1, "Sample 0"},
        {"no FDSC chunk", [](Bytes& v) { v[16] = 'X'; }, "kein FDSC-Block", -1, "FDSC", true},
        {"FDSC of another size", [](Bytes& v) { Put32(v, 20, 40); }, "FDSC-Block weder 20 noch 32 Bytes groß", -1,
         "FDSC-Größe"},
        {"no STAB chunk", [](Bytes& v) { v[Stab] = 'X'; }, "kein STAB-Block", -1, "STAB"},
        {"height 0", [](Bytes& v) { Put32(v, 28, 0); }, "Bildgröße nicht zwischen 1×1 und 7680×4800", -1, "Höhe"},
        {"base clock 0", [](Bytes& v) { Put32(v, Stab + 8, 0); }, "Basistakt 0", -1, "Basistakt"},
        {"more samples than the header holds", [](Bytes& v) { Put32(v, Stab + 12, 0xFFFFFFFF); },
         "Sample-Tabelle reicht über die Header-Länge", -1, "Samples"},
        {"header longer than the file", [](Bytes& v) { v.resize(100); }, "Header reicht über das Dateiende", -1,
         "Header-Länge"},
        {"header cut off", [](Bytes& v) { v.resize(30); }, "Header reicht über das Dateiende"},
    });
}

TEST(FilmFormatTest, FfmpegReadsEveryFrameOfTheWrittenVideos)
{
    // One video has sound and the other has none, so a count that mixed sound chunks with frames
    // would differ from video.Frames in the first.
    for (const TFfmpegVideo& video : {Cinepak, Raw}) {
        SCOPED_TRACE(video.Codecs);
        EXPECT_EQ(FfmpegFrames(FfmpegWrite(video, 3), "film_cpk"), video.Frames);
    }
}
