// AVI in the exact cut: its videos as ffmpeg writes them, the header's
// refusals, OpenDML continuations, truncations.
#include "ContainerTesting.h"
#include "LittleEndian.h"

namespace {
// The continuation a large OpenDML file has after its first RIFF.
Bytes Continuation(uint32_t size)
{
    Bytes riff = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', 'X'};
    PutU32(riff, 4, size);
    // The size leaves out the 8 bytes of tag and size field, and an odd one gets a pad byte: 101
    // gives 8 + 102 = 110 bytes. It must be at least 4, or the resize would cut into AVIX.
    riff.resize(8 + size + (size & 1), 0);
    return riff;
}
} // namespace

TEST(AviFormatTest, FindsEachCodecsVideoWhole)
{
    ExpectVideosFound("avi");
}

TEST(AviFormatTest, SoundBesideTheVideoAndAlone)
{
    ExpectSoundBesideAndAlone("avi", {"avi", "-c:v cinepak -c:a pcm_s16le", 64, 48, 10},
                              {"avi", "-vn -c:a pcm_s16le", 64, 48, 10}, "kein Videostrom");
}

TEST(AviFormatTest, HeaderCases)
{
    const Bytes video = FirstVideoOf("avi");
    // The size the intact file declares. Less one it becomes odd, and the pad byte brings the end
    // back to the same place, so that case still expects the whole video.
    const uint32_t riff = U32(&video[4]);
    // The inner lambda keeps its own copy of the bytes, because the parameter is gone once append
    // has returned.
    const auto append = [](Bytes extra) { return [extra](Bytes& b) { b.insert(b.end(), extra.begin(), extra.end()); }; };
    // An empty text means the video is accepted, and the number after it is the expected end. Two
    // continuations of 101 and 40 bytes add 110 and 48; one cut short, or a RIFF of another form,
    // adds nothing.
    ExpectHeaderCases(FormatNamed("avi"), video, {
        {"unchanged", [](Bytes&) {}, ""},
        {"no RIFF", [](Bytes& b) { b[0] = 'X'; }, "kein RIFF-Container", -1, "Signatur", true},
        {"RIFF beyond the file", [&](Bytes& b) { PutU32(b, 4, riff + 2); }, "deklarierte Größe reicht über das Dateiende", -1, "RIFF-Größe"},
        {"RIFF of odd size, padded", [&](Bytes& b) { PutU32(b, 4, riff - 1); }, "", (int64_t)video.size()},
        {"header list beyond RIFF", [&](Bytes& b) { PutU32(b, 16, riff); }, "Header-Liste reicht über die RIFF-Größe", -1, "Header-Liste: Größe"},
        {"no hdrl", [](Bytes& b) { b[20] = 'x'; }, "keine Header-Liste (hdrl)", -1, "", true},
        {"no avih", [](Bytes& b) { b[24] = 'x'; }, "kein AVI-Hauptheader (avih)", -1, "", true},
        {"no video stream", [](Bytes& b) {
             // Replaces each "vids" in the file without parsing the lists. Adding 4 to i, rather
             // than taking 4 from the unsigned size, cannot wrap round for a tiny file.
             for (size_t i = 0; i + 4 < b.size(); ++i)
                 if (std::memcmp(&b[i], "vids", 4) == 0) std::memcpy(&b[i], "txts", 4);
         }, "kein Videostrom"},
        {"width 0", [](Bytes& b) { PutU32(b, 64, 0); }, "Bildgröße nicht zwischen 1×1 und 7680×4800", -1, "Breite"},
        {"height huge", [](Bytes& b) { PutU32(b, 68, 0xFFFFFFFF); }, "Bildgröße nicht zwischen 1×1 und 7680×4800", -1, "Höhe"},
        {"two continuations", [&](Bytes& b) { append(Continuation(101))(b); append(Continuation(40))(b); }, "", (int64_t)video.size() + 8 + 102 + 8 + 40},
        {"continuation cut short", [&](Bytes& b) { Bytes c = Continuation(100); c.resize(50); append(c)(b); }, "", (int64_t)video.size()},
        {"a WAVE after it", [&](Bytes& b) { Bytes c = Continuation(20); std::memcpy(&c[8], "WAVE", 4); append(c)(b); }, "", (int64_t)video.size()},
    });
}

TEST(AviFormatTest, TruncatedAndBackToBack)
{
    ExpectTruncationsFit("avi", FirstVideoOf("avi"));
    ExpectBackToBack("avi", FirstVideoOf("avi"));
}
