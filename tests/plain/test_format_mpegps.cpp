// MPEG program streams: where the walk over packs and packets ends, what it
// refuses, and FFmpeg's count of the frames of the videos its writer makes.
#include "FfmpegWriter.h"
#include "FormatCases.h"
#include "MpegPsFormat.h"

#include <algorithm>

namespace {
const TFfmpegVideo Vob{"vob", "-c:v mpeg2video -c:a ac3", 64, 48, 25, 5, 48000};
const TFfmpegVideo Mpeg1{"mpeg", "-c:v mpeg1video -c:a mp2", 64, 48, 25, 5, 44100};
const TFfmpegVideo Svcd{"svcd", "-c:v mpeg2video -c:a mp2", 64, 48, 25, 5, 44100};

// Where bytes first hold the four bytes code from from on.
size_t Find(const Bytes& bytes, const Bytes& code, size_t from = 0)
{
    // If the code isn't found, std::search gives the end and the result is bytes.size(), so
    // callers must check before they use it as an index. from must not lie beyond the end.
    return (size_t)(std::search(bytes.begin() + (ptrdiff_t)from, bytes.end(), code.begin(), code.end()) - bytes.begin());
}

const Bytes PackCode = {0, 0, 1, 0xBA};
const Bytes SequenceCode = {0, 0, 1, 0xB3};
} // namespace

TEST(MpegPsFormatTest, WalksPacksToTheStreamsEnd)
{
    const Bytes vob = FfmpegWrite(Vob, 1);
    const int64_t size = (int64_t)vob.size();
    // The search starts at 1 because the first pack code is at 0 and would be found again.
    const size_t secondPack = Find(vob, PackCode, 1);
    ASSERT_LT(secondPack, vob.size());
    // 0xEE can't form the 00 00 01 of a start code, so the walk has nothing to go on with after
    // the video.
    const Bytes junk(100, 0xEE);
    const bool chance = true;
    // An MPEG-2 pack header without stuffing takes 14 bytes. Cut at secondPack + 20, the file
    // keeps that header whole and six bytes of the next packet, so the length is secondPack + 14.
    // An end code belongs to the stream and adds its four bytes, but the pack code behind it
    // doesn't count. The damaged pack headers are chance finds; a stream without a sequence header
    // is not, since its packs and packets are sound.
    ExpectHeaderCases(TMpegPsFormat(), vob, {
        {"valid", [](Bytes&) {}, ""},
        {"other bytes after it", [&](Bytes& v) { v = Joined(v, junk); }, "", size},
        {"an end code ends it", [&](Bytes& v) { v = Joined(Joined(v, {0, 0, 1, 0xB9}), PackCode); }, "", size + 4},
        {"a second stream right after it: its clock goes back", [&](Bytes& v) { v = Joined(v, vob); }, "", size},
        {"the file ends inside a packet", [&](Bytes& v) { v.resize(secondPack + 20); }, "",
         (int64_t)secondPack + 14},
        {"pack header's marker bits", [](Bytes& v) { v[4] = 0; }, "Pack-Header ungültig", -1, "SCR", chance},
        {"no sequence header",
         [](Bytes& v) { v[Find(v, SequenceCode) + 3] = 0xB2; }, "kein Sequenz-Header im Videostrom"},
        {"nothing after the pack header", [](Bytes& v) { v.resize(14); }, "kein Paket nach dem Pack-Header", -1, "",
         chance},
        {"no start code after the pack header", [](Bytes& v) { v[14] = 0xFF; }, "kein Paket nach dem Pack-Header", -1,
         "", chance},
        {"header cut off", [](Bytes& v) { v.resize(10); }, "Header reicht über das Dateiende", -1, "", chance},
    });
}

TEST(MpegPsFormatTest, MpegOneTwoAndSoundAlone)
{
    const Bytes mpeg1 = FfmpegWrite(Mpeg1, 2);
    // Two copies joined show that the length stops at the first one, and the facts must be those
    // of one video: 5 frames, not 10.
    const TVideoHeader one = TMpegPsFormat().Check(TMemoryReader(Joined(mpeg1, mpeg1)), 0);
    ExpectFacts(one, 5, 64, 48, 25, 1, 1);
    // Its one pack holds the whole video: only the strictly rising clock
    // parts the two copies.
    EXPECT_EQ(one.DeclaredSize, (int64_t)mpeg1.size());
    ExpectFacts(TMpegPsFormat().Check(TMemoryReader(FfmpegWrite(Vob, 1)), 0), 5, 64, 48, 25, 1, 1);
    ExpectFacts(TMpegPsFormat().Check(TMemoryReader(FfmpegWrite(Svcd, 1)), 0), 5, 64, 48, 25, 1, 1);
    // The -vn option drops the picture, so the packs hold sound packets and no video packet.
    const TFfmpegVideo sound{"mpeg", "-vn -c:a mp2", 64, 48, 25, 50, 44100};
    // Sound alone is refused once, with the whole stream: its packs are none
    // of their own.
    const Bytes soundAlone = FfmpegWrite(sound, 1);
    const TVideoHeader refused = TMpegPsFormat().Check(TMemoryReader(soundAlone), 0);
    EXPECT_EQ(refused.Problem, "kein Videostrom");
    EXPECT_FALSE(refused.Chance);
    // The span covers the whole stream, so a search can go on behind it and need not try the later
    // packs one by one.
    EXPECT_EQ(refused.RefusedSpan, (int64_t)soundAlone.size());
}

TEST(MpegPsFormatTest, FieldsShowPackSystemHeaderAndPicture)
{
    const TVideoHeader h = TMpegPsFormat().Check(TMemoryReader(FfmpegWrite(Vob, 1)), 0, THeaderDetail::Fields);
    // The checks below read h.Fields, so a refused video stops the test here and shows its reason.
    ASSERT_TRUE(h.Valid) << h.Problem;
    std::vector<std::string> names;
    // Name and value are joined so that a right value under a wrong name doesn't count as a match.
    for (const THeaderField& f : h.Fields) names.push_back(f.Name + "=" + f.Value);
    // The fields may come in any order and with others between them; what is fixed is that the
    // pack header comes first, which the last check tests.
    for (const char* expected : {"Signatur=00 00 01 BA", "Videopaket: Strom=0xe0", "Sequenz-Header=00 00 01 B3",
                                 "Breite=64", "Höhe=48"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    EXPECT_EQ(h.Fields[0].Meaning, "Pack-Header, MPEG-2");
}

TEST(MpegPsFormatTest, FfmpegReadsEveryFrameOfTheWrittenVideos)
{
    // Three muxers write these videos but one demuxer, "mpeg", reads them all, so its name stays
    // the same while video.Muxer changes.
    for (const TFfmpegVideo& video : {Vob, Mpeg1, Svcd}) {
        SCOPED_TRACE(video.Muxer);
        EXPECT_EQ(FfmpegFrames(FfmpegWrite(video, 3), "mpeg"), video.Frames);
    }
}
