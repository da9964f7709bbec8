// Matroska and WebM in the exact cut: its videos as ffmpeg writes them, the
// Segment's size, the walk of a Segment of unknown size, the refusals,
// truncations.
#include "ContainerTesting.h"

#include <cstring>

namespace {
// As a live recording leaves it: the Segment's and clusters' sizes unknown.
const Bytes& LiveVideo()
{
    static const Bytes video = FfmpegWrite({"webm", "-c:v libvpx -live 1", 64, 48, 10}, 3);
    return video;
}

// The last place of bytes in the video: the elements looked for follow the
// seek index that names them.
size_t Find(const Bytes& b, const std::string& text)
{
    const Bytes bytes(text.begin(), text.end());
    const auto at = std::find_end(b.begin(), b.end(), bytes.begin(), bytes.end());
    if (at == b.end()) throw std::invalid_argument("not in the video");
    return (size_t)(at - b.begin());
}

// The Segment's ID is followed by its size, eight bytes long as ffmpeg writes it.
size_t SegmentSizeAt(const Bytes& b)
{
    return Find(b, "\x18\x53\x80\x67") + 4;
}

void SetSegmentSize(Bytes& b, uint64_t size)
{
    const size_t at = SegmentSizeAt(b);
    b[at] = 1;
    for (int i = 1; i < 8; ++i) b[at + i] = (uint8_t)(size >> 8 * (7 - i));
}

} // namespace

TEST(MatroskaFormatTest, FindsEachCodecsVideoWhole)
{
    ExpectVideosFound("matroska");
}

TEST(MatroskaFormatTest, HeaderCases)
{
    const Bytes video = FirstVideoOf("matroska");
    const uint64_t segment = video.size() - SegmentSizeAt(video) - 8;
    ExpectHeaderCases(FormatNamed("matroska"), video, {
        {"unchanged", [](Bytes&) {}, ""},
        {"bytes after it", AppendRandom(100), "", (int64_t)video.size()},
        {"EBML header of unknown size", [](Bytes& b) { b[4] = 0xFF; }, "EBML-Header mit ungültiger Größe", -1, "EBML-Header: Größe", true},
        {"another document type", [](Bytes& b) { b[Find(b, "webm")] = 'x'; }, "kein Matroska-Dokument", -1, "Dokumenttyp", true},
        {"no Segment", [](Bytes& b) { b[SegmentSizeAt(b) - 1] = 0x68; }, "kein Segment nach dem EBML-Header"},
        {"Segment beyond the file", [&](Bytes& b) { SetSegmentSize(b, segment + 1); },
         "deklarierte Größe reicht über das Dateiende", -1, "Segment: Größe"},
        {"Segment smaller", [&](Bytes& b) { SetSegmentSize(b, segment - 100); }, "", (int64_t)video.size() - 100},
        {"Segment of unknown size", [&](Bytes& b) { SetSegmentSize(b, (1ull << 56) - 1); AppendRandom(100)(b); }, "", (int64_t)video.size()},
        {"no track list", [](Bytes& b) { b[Find(b, "\x16\x54\xAE\x6B")] = 0x17; }, "keine Spurliste"},
        {"a sound track only", [](Bytes& b) { b[Find(b, "\x83\x81\x01") + 2] = 2; }, "keine Videospur"},
        {"width 0", [](Bytes& b) { b[Find(b, "\xB0\x81\x40") + 2] = 0; }, "Bildgröße nicht zwischen 1×1 und 7680×4800"},
    });
}

TEST(MatroskaFormatTest, LiveRecordingIsWalkedByItsClusters)
{
    const Bytes& live = LiveVideo();
    EXPECT_EQ(FfmpegFrames(live, "matroska"), 5);
    ExpectHeaderCases(FormatNamed("matroska"), live, {
        {"unchanged", [](Bytes&) {}, ""},
        {"random bytes after it", AppendRandom(1000), "", (int64_t)live.size()},
        {"a file after it", [](Bytes& b) { const Bytes more = FirstVideoOf("matroska"); b.insert(b.end(), more.begin(), more.end()); },
         "", (int64_t)live.size()},
    });
    ExpectTruncationsFit("matroska", live);
}

TEST(MatroskaFormatTest, TruncatedAndBackToBack)
{
    ExpectTruncationsFit("matroska", FirstVideoOf("matroska"));
    ExpectBackToBack("matroska", FirstVideoOf("matroska"));
    ExpectBackToBack("matroska", LiveVideo());
}

TEST(MatroskaFormatTest, SoundBesideTheVideoAndAlone)
{
    ExpectSoundBesideAndAlone("matroska", {"matroska", "-c:v libvpx -c:a libvorbis", 64, 48, 10},
                              {"matroska", "-vn -c:a libvorbis", 64, 48, 10}, "keine Videospur");
}
