// QuickTime and MP4 in the exact cut: its videos as ffmpeg writes them, the
// walk over the top-level atoms, the weak starts at "moov" and "mdat", the
// refusals, truncations.
#include "BigEndian.h"
#include "ContainerTesting.h"

#include <cstring>

namespace {
// Where the first atom of the type begins.
size_t AtomAt(const Bytes& b, const char* type)
{
    for (size_t i = 4; i + 4 <= b.size(); ++i)
        if (std::memcmp(&b[i], type, 4) == 0) return i - 4;
    throw std::invalid_argument(type);
}

std::function<void(Bytes&)> Append(Bytes atom)
{
    return [atom](Bytes& b) { b.insert(b.end(), atom.begin(), atom.end()); };
}

Bytes Atom(const char* type, uint32_t size, size_t length)
{
    Bytes atom(length, 0);
    PutB32(atom, 0, size);
    std::memcpy(&atom[4], type, 4);
    return atom;
}
} // namespace

TEST(QuickTimeFormatTest, FindsEachCodecsVideoWhole)
{
    ExpectVideosFound("quicktime");
}

TEST(QuickTimeFormatTest, HeaderCases)
{
    const Bytes video = FirstVideoOf("quicktime");
    const size_t mdat = AtomAt(video, "mdat"), moov = AtomAt(video, "moov");
    Bytes wide = Atom("free", 1, 24);
    wide[15] = 24; // a 64-bit size
    ExpectHeaderCases(FormatNamed("quicktime"), video, {
        {"unchanged", [](Bytes&) {}, ""},
        {"file type too small", [](Bytes& b) { PutB32(b, 0, 12); }, "ftyp-Atom mit ungültiger Größe", -1, "Atom „ftyp“: Größe", true},
        {"brand unreadable", [](Bytes& b) { b[8] = 1; }, "ftyp-Atom ohne lesbare Marke", -1, "", true},
        {"media data beyond the file", [&](Bytes& b) { PutB32(b, mdat, (uint32_t)b.size()); },
         "deklarierte Größe passt nicht in die Datei", -1, "Atom „mdat“: Größe"},
        {"atom smaller than its header", [&](Bytes& b) { PutB32(b, mdat, 4); },
         "deklarierte Größe passt nicht in die Datei", -1, "Atom „mdat“: Größe"},
        {"no movie", [&](Bytes& b) { std::memcpy(&b[moov + 4], "xxxx", 4); }, "kein moov-Atom"},
        {"no media data", [&](Bytes& b) { std::memcpy(&b[mdat + 4], "free", 4); }, "kein mdat-Atom"},
        {"sound only", [&](Bytes& b) { std::memcpy(&b[AtomAt(b, "hdlr") + 16], "soun", 4); }, "keine Videospur"},
        {"a free atom after it", Append(Atom("free", 16, 16)), "", (int64_t)video.size() + 16},
        {"a 64-bit free atom after it", Append(wide), "", (int64_t)video.size() + 24},
        {"an unknown atom after it", Append(Atom("zzzz", 16, 16)), "", (int64_t)video.size()},
        {"an atom beyond the file after it", Append(Atom("free", 1000, 16)), "", (int64_t)video.size()},
        {"last atom up to the end", [&](Bytes& b) { PutB32(b, moov, 0); b.resize(b.size() + 10); }, "", (int64_t)video.size() + 10},
    });
}

TEST(QuickTimeFormatTest, OlderFilesBeginWithTheMovieOrItsData)
{
    const TVideoFormat& format = FormatNamed("quicktime");
    // Without its file type: media data first, then the movie.
    const Bytes video = FirstVideoOf("quicktime");
    const size_t mdat = AtomAt(video, "mdat");
    const TVideoHeader data = format.Check(TMemoryReader(video), (int64_t)mdat);
    ASSERT_TRUE(data.Valid) << data.Problem;
    EXPECT_EQ(data.DeclaredSize, (int64_t)(video.size() - mdat));
    EXPECT_EQ(data.Signature, "mdat");
    // The movie first, as a file written for streaming has it.
    const Bytes fast = FfmpegWrite({"mov", "-c:v cinepak -movflags +faststart", 64, 48, 10}, 3);
    const size_t moov = AtomAt(fast, "moov");
    ASSERT_LT(moov, AtomAt(fast, "mdat"));
    const TVideoHeader movie = format.Check(TMemoryReader(fast), (int64_t)moov);
    ASSERT_TRUE(movie.Valid) << movie.Problem;
    EXPECT_EQ(movie.DeclaredSize, (int64_t)(fast.size() - moov));
    EXPECT_EQ(movie.Frames, 5u);
    // A weak "moov" must hold what a movie holds, or it is chance bytes, as
    // a program that names the format has them.
    Bytes bogus = fast;
    std::memcpy(&bogus[moov + 12], "xxxx", 4);
    const TVideoHeader chance = format.Check(TMemoryReader(bogus), (int64_t)moov);
    EXPECT_EQ(chance.Problem, "moov-Atom ohne bekannten Inhalt");
    EXPECT_TRUE(chance.Chance);
}

TEST(QuickTimeFormatTest, TruncatedAndBackToBack)
{
    ExpectTruncationsFit("quicktime", FirstVideoOf("quicktime"));
    ExpectBackToBack("quicktime", FirstVideoOf("quicktime"));
}
