// Flash Video in the exact cut: its videos as ffmpeg writes them, the walk
// over the tags and their trailing sizes, the refusals, truncations.
#include "BigEndian.h"
#include "ContainerTesting.h"

namespace {
// Where each tag begins, after the header and the first trailing size.
std::vector<size_t> Tags(const Bytes& b)
{
    std::vector<size_t> tags;
    // A usual header of 9 bytes puts the first tag at 9 + 4 = 13. From there a step is the 11-byte
    // tag header, the data and the 4-byte trailing size: 100 bytes of data make 115. The bound
    // makes sure that the size field can be read, not that the tag's data is whole.
    for (size_t at = B32(&b[5]) + 4; at + 11 <= b.size(); at += 11 + B24(&b[at + 1]) + 4) tags.push_back(at);
    return tags;
}
} // namespace

TEST(FlvFormatTest, FindsEachCodecsVideoWhole)
{
    ExpectVideosFound("flv");
}

TEST(FlvFormatTest, HeaderCases)
{
    const Bytes video = FirstVideoOf("flv");
    const std::vector<size_t> tags = Tags(video);
    // The cases below damage the third tag, which needs tags before it for a video that still
    // stands and one after it that the walk must no longer reach.
    ASSERT_GE(tags.size(), 4u);
    const size_t third = tags[2];
    // The trailing size begins here, after the tag's data. It is big-endian, so thirdEnd + 3 is
    // its lowest byte.
    const size_t thirdEnd = third + 11 + B24(&video[third + 1]);
    // Damage to the header refuses the video, while damage to a later tag just ends it: the length
    // is then the start of the third tag, even where only its trailing size is wrong. The cut to
    // 13 bytes keeps the 9-byte header and the first trailing size. Turning the type of the
    // picture tags from 9 to 8, sound, leaves a sound walk with nothing to show.
    ExpectHeaderCases(FormatNamed("flv"), video, {
        {"unchanged", [](Bytes&) {}, ""},
        {"unknown flags", [](Bytes& b) { b[4] |= 0x80; }, "unbekannte Flags", -1, "Flags", true},
        {"header too small", [](Bytes& b) { PutB32(b, 5, 8); }, "Header-Größe nicht zwischen 9 und 1024", -1, "Header-Größe", true},
        {"header too large", [](Bytes& b) { PutB32(b, 5, 0xFFFFFFFF); }, "Header-Größe nicht zwischen 9 und 1024", -1, "Header-Größe", true},
        {"first trailing size not 0", [](Bytes& b) { b[12] = 1; }, "erste Vorgänger-Größe nicht 0", -1, "", true},
        {"the header alone", [](Bytes& b) { b.resize(13); }, "kein Bild-Tag", -1, "", true},
        {"a trailing size wrong", [&](Bytes& b) { b[thirdEnd + 3] ^= 1; }, "", (int64_t)third},
        {"a tag of unknown type", [&](Bytes& b) { b[third] = 7; }, "", (int64_t)third},
        {"a tag of another stream", [&](Bytes& b) { b[third + 10] = 1; }, "", (int64_t)third},
        {"random bytes after it", AppendRandom(300), "", (int64_t)video.size()},
        {"no picture", [&](Bytes& b) {
             for (size_t at : tags) if (b[at] == 9) b[at] = 8;
         }, "kein Bild-Tag"},
    });
}

// H.264's set-up tag is no frame.
TEST(FlvFormatTest, SoundBesideTheVideoAndAlone)
{
    ExpectSoundBesideAndAlone("flv", {"flv", "-c:v libx264 -pix_fmt yuv420p -c:a aac", 64, 48, 10},
                              {"flv", "-vn -c:a libmp3lame", 64, 48, 10}, "kein Bild-Tag");
}

TEST(FlvFormatTest, TruncatedAndBackToBack)
{
    // Both checks start from the same kind of video: first cut short, then followed directly by
    // another.
    ExpectTruncationsFit("flv", FirstVideoOf("flv"));
    ExpectBackToBack("flv", FirstVideoOf("flv"));
}
