// ASF (WMV) in the exact cut: its videos as ffmpeg writes them, the walk
// over the top-level objects, the refusals, truncations.
#include "ContainerTesting.h"
#include "LittleEndian.h"

#include <cstring>

namespace {
void PutU64(Bytes& b, size_t at, uint64_t value)
{
    PutU32(b, at, (uint32_t)value);
    PutU32(b, at + 4, (uint32_t)(value >> 32));
}

// Where the video stream's type GUID lies: {BC19EFC0-5B4D-11CF-A8FD-00805F5C442B}.
size_t VideoMediaAt(const Bytes& b)
{
    const uint8_t guid[] = {0xC0, 0xEF, 0x19, 0xBC, 0x4D, 0x5B, 0xCF, 0x11};
    return (size_t)(std::search(b.begin(), b.end(), guid, guid + sizeof guid) - b.begin());
}
} // namespace

// ASF counts no frames: its header gives the time each frame lasts only in an
// extended stream property that ffmpeg does not write.
TEST(AsfFormatTest, FindsEachCodecsVideoWhole)
{
    ExpectVideosFound("asf", false);
}

TEST(AsfFormatTest, HeaderCases)
{
    const Bytes video = FirstVideoOf("asf");
    const size_t data = (size_t)U64(&video[16]);
    const size_t index = data + (size_t)U64(&video[data + 16]);
    ASSERT_LT(index, video.size());
    ExpectHeaderCases(FormatNamed("asf"), video, {
        {"unchanged", [](Bytes&) {}, ""},
        {"header too small", [](Bytes& b) { PutU64(b, 16, 29); }, "Header-Größe ungültig", -1, "Header-Größe", true},
        {"reserved bytes wrong", [](Bytes& b) { b[29] = 0; }, "reservierte Bytes des Headers nicht 1 und 2", -1, "", true},
        {"header beyond the file", [](Bytes& b) { PutU64(b, 16, b.size() + 1); }, "Header reicht über das Dateiende", -1, "Header-Größe"},
        {"no data object", [&](Bytes& b) { b[data] ^= 1; }, "kein Datenobjekt nach dem Header"},
        {"data beyond the file", [&](Bytes& b) { PutU64(b, data + 16, b.size()); }, "Datenobjekt passt nicht in die Datei"},
        {"no index", [&](Bytes& b) { b[index] ^= 1; }, "", (int64_t)index},
        {"index beyond the file", [&](Bytes& b) { PutU64(b, index + 16, 1ull << 62); }, "", (int64_t)index},
        {"random bytes after it", AppendRandom(300), "", (int64_t)video.size()},
        {"no video stream", [](Bytes& b) { b[VideoMediaAt(b)] ^= 1; }, "kein Videostrom"},
    });
}

TEST(AsfFormatTest, SoundBesideTheVideoAndAlone)
{
    ExpectSoundBesideAndAlone("asf", {"asf", "-c:v wmv2 -c:a wmav2", 64, 48, 10}, {"asf", "-vn -c:a wmav2", 64, 48, 10},
                              "kein Videostrom", false);
}

TEST(AsfFormatTest, TruncatedAndBackToBack)
{
    ExpectTruncationsFit("asf", FirstVideoOf("asf"));
    ExpectBackToBack("asf", FirstVideoOf("asf"));
}
