// reeltrawl-cli's decoding options on videos of known pictures: --verify's
// verdicts on playable, damaged and Bink 2 videos, --thumbnails against
// FFmpeg's own first frame, --convert mp4 held against its source, pictures
// beyond the memory budget, and no FFmpeg at all without them.
#include "DecodeFiles.h"
#include "ShellCommand.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace fs = std::filesystem;

namespace {
// The arguments join the shell command unquoted, so callers can append redirections, but a path
// with a space in it would split in two.
std::string Cli(const std::string& args) { return std::string(REELTRAWL_CLI) + " " + args; }

// Runs the CLI with --json and returns its array of videos. The exit code is checked with EXPECT,
// as ASSERT cannot be used in a function that returns a value. Output that does not parse gives an
// empty array, so callers assert the size before they index.
QJsonArray JsonVideos(const std::string& args)
{
    const TShellResult r = Shell(Cli("--json " + args) + " 2>/dev/null");
    EXPECT_EQ(r.Code, 0);
    return QJsonDocument::fromJson(QByteArray::fromStdString(r.Out)).array();
}

// FFmpeg's reading of every frame of file in pixel format format ("rgb24").
std::string FfmpegFrames(const std::string& file, const std::string& format, const std::string& more = "")
{
    // What more holds stands after -i and so acts on the output, as "-frames:v 1" or "-s 62x46"
    // do. Rawvideo has no headers: frames follow one another as bare pixels, and the length alone
    // tells how many there are.
    return Shell("ffmpeg -nostdin -v error -i " + file + " " + more + " -f rawvideo -pix_fmt " + format + " -").Out;
}
} // namespace

class DecodeTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directory(Out); }
    // Must stay above Out, whose initialiser calls Dir.File: members are initialised in the order
    // they are declared.
    TempDir Dir;
    const std::string Out = Dir.File("out");
};

TEST_F(DecodeTest, VerifyJudgesEachVideoOfAContainer)
{
    TBinkSpec bink2;
    bink2.Signature = "KB2j";
    const Bytes playable = EncodeBink(BinkTestMovie(64, 48, 6, 1, 'i'));
    // Last, the first video once more: with --unique it shares the first's verdict.
    const std::string container =
        Dir.Write("game.dat", Concat({Padded(playable), Padded(SmackerWithSound(64, 48, 6, 2)), Padded(DamagedBink()),
                                      Padded(MakeBink(bink2)), Padded(playable)}));
    // Playable has three states: true, false for a damaged video, and null where no decoder could
    // judge it. Decoded counts the frames before the damage, so 2 goes with "ab Frame 3".
    struct TExpected {
        QJsonValue Playable;
        int Decoded;
        std::string Text;
    };
    // Texts are searched for as substrings. The damaged one stops at its colon, which leaves the
    // wording of the reason after it open.
    const TExpected expected[] = {{true, 6, "abspielbar (6 von 6 Frames)"},
                                  {true, 6, "abspielbar (6 von 6 Frames)"},
                                  {false, 2, "beschädigt ab Frame 3 von 6: "},
                                  {QJsonValue::Null, 0, "kein Decoder für Bink 2"},
                                  {true, 6, "abspielbar (6 von 6 Frames)"}};
    // Written Track files and the listed ranges of the container alike.
    for (const std::string& mode : {"--output-dir " + Out, std::string("--list")}) {
        SCOPED_TRACE(mode);
        const QJsonArray videos = JsonVideos("--exact --unique --verify " + mode + " " + container);
        ASSERT_EQ(videos.size(), 5);
        // duplicate_of counts from 1, so the fifth video names videos[0].
        EXPECT_EQ(videos[4].toObject()["duplicate_of"].toInt(), 1);
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            const QJsonObject v = videos[i].toObject();
            // A missing key reads as undefined, which is not equal to null. The Bink 2 entry
            // therefore has to carry "playable" explicitly as null.
            EXPECT_EQ(v["playable"], expected[i].Playable);
            EXPECT_EQ(v["decoded_frames"].toInt(), expected[i].Decoded);
            // An error accompanies false and null alike; only a playable video goes without one.
            EXPECT_EQ(v.contains("decode_error"), expected[i].Playable != QJsonValue(true));
        }
        EXPECT_EQ(videos[3].toObject()["decode_error"].toString().toStdString(), "kein Decoder für Bink 2");
        EXPECT_FALSE(videos[2].toObject()["decode_error"].toString().isEmpty());
    }
    // The table's column, and the lines after written videos; damage is no error.
    const TShellResult list = Shell(Cli("--exact --list --verify " + container) + " 2>/dev/null");
    // The JSON run with --output-dir has already filled Out with tracks of the same names, hence
    // --overwrite.
    const TShellResult written = Shell(Cli("--exact --overwrite --verify --output-dir " + Out + " " + container));
    EXPECT_EQ(list.Code, 0);
    EXPECT_EQ(written.Code, 0);
    EXPECT_NE(list.Out.find("Prüfung"), std::string::npos);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NE(list.Out.find(expected[i].Text), std::string::npos) << expected[i].Text;
        // Only the second video is a Smacker. For i = 2 the line sought is Out + "/Track003.bik:
        // beschädigt ab Frame 3 von 6: ".
        const std::string line = Out + "/Track00" + std::to_string(i + 1) + (i == 1 ? ".smk" : ".bik") + ": ";
        EXPECT_NE(written.Out.find(line + expected[i].Text), std::string::npos) << line;
    }
}

// Playable with sound FFmpeg refuses: said beside the verdict, as no error.
TEST_F(DecodeTest, SoundThatDoesNotDecodeIsNoted)
{
    const QJsonArray videos = JsonVideos("--exact --list --verify " + Dir.Write("game.dat", Padded(SmackerWithBrokenSound())));
    ASSERT_EQ(videos.size(), 1);
    const QJsonObject v = videos[0].toObject();
    EXPECT_EQ(v["playable"], QJsonValue(true));
    EXPECT_FALSE(v.contains("decode_error"));
    EXPECT_EQ(v["decode_note"].toString().toStdString(), "Ton nicht dekodierbar");
}

TEST_F(DecodeTest, ThumbnailIsFfmpegsFirstFrame)
{
    TBinkSpec bink2;
    bink2.Signature = "KB2i";
    // Two decodable videos, one of each format, then a Bink 2 for which no picture can be made.
    const std::string container = Dir.Write(
        "game.dat", Concat({Padded(EncodeBink(BinkTestMovie(80, 48, 4, 5, 'k'))), Padded(SmackerWithSound(60, 44, 4, 6)),
                            Padded(MakeBink(bink2))}));
    const QJsonArray videos = JsonVideos("--exact --thumbnails --output-dir " + Out + " " + container);
    ASSERT_EQ(videos.size(), 3);
    for (int i = 0; i < 2; ++i) {
        const QJsonObject v = videos[i].toObject();
        const std::string track = v["track"].toString().toStdString();
        SCOPED_TRACE(track);
        // Both extensions, .bik and .smk, are four characters long, so the PNG is expected beside
        // the track under the same stem.
        const std::string png = track.substr(0, track.size() - 4) + ".png";
        ASSERT_EQ(v["thumbnail"].toString().toStdString(), png);
        // RGB888 stores three bytes per pixel in the order red, green, blue, the same layout as
        // FFmpeg's rgb24.
        const QImage image = QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB888);
        ASSERT_EQ(image.width(), v["header"].toObject()["width"].toInt());
        ASSERT_EQ(image.height(), v["header"].toObject()["height"].toInt());
        std::string pixels;
        // Rows are copied one by one because QImage pads each scan line to a multiple of four
        // bytes, while FFmpeg's raw output has no padding.
        for (int y = 0; y < image.height(); ++y)
            pixels.append(reinterpret_cast<const char*>(image.constScanLine(y)), (size_t)image.width() * 3);
        const std::string first = FfmpegFrames(track, "rgb24", "-frames:v 1");
        ASSERT_EQ(pixels.size(), first.size());
        // Compared with == inside EXPECT_TRUE, so that a failure does not print thousands of raw
        // pixel bytes.
        EXPECT_TRUE(pixels == first) << "the pixels differ";
    }
    EXPECT_TRUE(videos[2].toObject()["thumbnail"].isNull());
    EXPECT_FALSE(fs::exists(Out + "/Track003.png"));
}

TEST_F(DecodeTest, Mp4HoldsEveryFrameOfItsSourceInTime)
{
    // Width, Height, Frames, Pixels and Rate are what the MP4 should have; the size can differ
    // from that of the source in Video.
    struct TCase {
        std::string Name;
        Bytes Video;
        int Width, Height, Frames;
        std::string Pixels, Rate;
        bool Sound;
    };
    TBinkMovie bink = BinkTestMovie(64, 48, 12, 7, 'k');
    // A rate that is no whole number, to show that the fraction reaches the MP4 exactly and is not
    // rounded to 30.
    bink.FpsNum = 30000;
    bink.FpsDen = 1001;
    const TCase cases[] = {
        // 4:2:0 of the full range, as the source's ("yuvj420p" to FFmpeg).
        {"bink.bik", EncodeBink(bink), 64, 48, 12, "yuvj420p", "30000/1001", false},
        // An odd size grows by a pixel: H.264 in 4:2:0 needs even ones.
        {"smacker.smk", SmackerWithSound(61, 45, 15, 8), 62, 46, 15, "yuv420p", "10/1", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string source = Dir.Write(c.Name, c.Video);
        // Both cases write Track001.mp4 into the same directory, so the second needs --overwrite.
        const QJsonArray videos = JsonVideos("--exact --overwrite --convert mp4 --output-dir " + Out + " " + source);
        ASSERT_EQ(videos.size(), 1);
        const std::string mp4 = Out + "/Track001.mp4";
        ASSERT_EQ(videos[0].toObject()["converted"].toString().toStdString(), mp4);
        // -count_frames makes ffprobe decode the streams and count what it really gets. The fields
        // come in ffprobe's own order, not in the order asked for.
        const std::string streams =
            Shell("ffprobe -v error -count_frames -show_entries stream=codec_name,pix_fmt,width,height,r_frame_rate,"
                  "nb_read_frames,start_time -of compact=nokey=1 " + mp4).Out;
        // For the Bink this gives "stream|h264|64|48|yuvj420p|30000/1001|0.000000|12". The zero is
        // the start time: the picture must begin at once.
        std::string expected = "stream|h264|" + std::to_string(c.Width) + "|" + std::to_string(c.Height) + "|" +
                               c.Pixels + "|" + c.Rate + "|0.000000|" + std::to_string(c.Frames) + "\n";
        EXPECT_EQ(streams.find("stream|aac|") != std::string::npos, c.Sound) << streams;
        // Takes the first line, so the video stream has to come before the sound. With empty
        // output, npos + 1 wraps to 0 and the comparison fails on an empty string.
        EXPECT_EQ(streams.substr(0, streams.find('\n') + 1), expected);
        // Sound and picture end together: the same duration within a frame.
        if (c.Sound) {
            const std::string durations =
                Shell("ffprobe -v error -show_entries stream=duration -of csv=p=0 " + mp4).Out;
            double picture = 0, sound = 0;
            // One duration per line, picture first; %lf skips the line break between them.
            ASSERT_EQ(std::sscanf(durations.c_str(), "%lf %lf", &picture, &sound), 2) << durations;
            // At 10 frames a second one frame lasts 0.1 seconds.
            EXPECT_NEAR(sound, picture, 0.1);
        }
        // Close to the source: the luma of every frame, at the source's size.
        const std::string size = std::to_string(c.Width - c.Width % 2) + "x" + std::to_string(c.Height - c.Height % 2);
        // Both sides are scaled to one size so that their bytes pair up. The Smacker of 61 × 45 is
        // read as 62 × 46, which over 15 frames makes 42780 bytes of grey.
        const std::string original = FfmpegFrames(source, "gray", "-s " + size);
        const std::string converted = FfmpegFrames(mp4, "gray", "-s " + size);
        ASSERT_EQ(converted.size(), original.size());
        double error = 0;
        // The cast to uint8_t comes first because char may be signed, and a bright 200 would
        // otherwise count as -56.
        for (size_t i = 0; i < original.size(); ++i) error += std::abs((int)(uint8_t)original[i] - (uint8_t)converted[i]);
        // The mean difference per pixel, out of 255 levels, leaves room for lossy coding. Were
        // both reads empty, 0 / 0 would be NaN and fail here too.
        EXPECT_LT(error / original.size(), 8.0);
    }
}

// Memory has a budget: a video too large to decode within it (its picture,
// or its frames with their index) is judged without decoding and nothing is
// written of it, while the largest ordinary sizes still decode, and one too
// large to convert is still checked.
TEST_F(DecodeTest, VideosBeyondTheMemoryBudget)
{
    // An ordinary picture size with a million tiny frames, so that the number of frames and not
    // the picture exceeds the budget.
    TBinkSpec long1080;
    long1080.Frames = 1000000;
    long1080.FrameBytes = 8;
    long1080.Width = 1920;
    long1080.Height = 1080;
    const std::string container = Dir.Write(
        "game.dat", Concat({Padded(EncodeBink(BinkTestMovie(1920, 1088, 1, 3, 'i'))),
                            Padded(EncodeSmacker(SmackerTestMovie(2560, 1600, 1, 4))), Padded(LargestBink()),
                            Padded(LargestSmacker()), Padded(MakeBink(long1080))}));
    struct TExpected {
        QJsonValue Playable;
        bool Thumbnail, Converted;
        std::string Error;
    };
    const std::string tooLarge = "Bild zu groß zum Dekodieren (7680 × 4800)";
    // An empty {} for Playable is a JSON null: not judged, which differs from damaged. The second
    // row shows that converting has a lower limit than checking: 2560 × 1600 gets a verdict and a
    // thumbnail but no MP4, and no decode_error either.
    const TExpected expected[] = {{true, true, true, ""},
                                  {true, true, false, ""},
                                  {{}, false, false, tooLarge},
                                  {{}, false, false, tooLarge},
                                  {{}, false, false, "zu viele Frames zum Dekodieren (1000000)"}};
    const QJsonArray videos =
        JsonVideos("--exact --verify --thumbnails --convert mp4 --output-dir " + Out + " " + container);
    ASSERT_EQ(videos.size(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const QJsonObject v = videos[i].toObject();
        EXPECT_EQ(v["playable"], expected[i].Playable);
        EXPECT_EQ(v["thumbnail"].isString(), expected[i].Thumbnail);
        EXPECT_EQ(v["converted"].isString(), expected[i].Converted);
        // Where there is no decode_error, toString gives an empty string, which matches the empty
        // Error of the first two rows.
        EXPECT_EQ(v["decode_error"].toString().toStdString(), expected[i].Error);
    }
    // The whole directory is compared, so a leftover or half-written file would fail as well.
    // Tracks too large to decode are still extracted; they only lack a PNG and an MP4.
    EXPECT_EQ(Entries(Out), (std::vector<std::string>{"Track001.bik", "Track001.mp4", "Track001.png", "Track002.png",
                                                      "Track002.smk", "Track003.bik", "Track004.smk", "Track005.bik"}));
    const TShellResult list = Shell(Cli("--exact --list --verify " + container) + " 2>/dev/null");
    EXPECT_NE(list.Out.find("nicht geprüft: " + tooLarge), std::string::npos) << list.Out;
}

TEST_F(DecodeTest, FfmpegOnlyInTheWorkerAndAClearErrorWithoutIt)
{
    const std::string container = Dir.Write("game.dat", Padded(SmackerWithSound(32, 32, 2, 9)));
    // The dynamic loader names every library it opens, after the process id;
    // the shell's id is the program's, as it execs it.
    const auto loaded = [&](const std::string& options) {
        // Single quotes leave $$ to the inner sh, which prints its id before exec hands that same
        // id on to env and the CLI. The redirections are in this order on purpose: stderr, where
        // the loader reports, goes to the captured output, and then stdout is dropped.
        const std::string out =
            Shell("sh -c 'echo $$; exec env LD_DEBUG=files " + Cli("--exact --list " + options + " " + container) +
                  " 2>&1 >/dev/null'")
                .Out;
        const std::string pid = out.substr(0, out.find('\n'));
        bool program = false, worker = false;
        for (size_t at = out.find("libavcodec"); at != std::string::npos; at = out.find("libavcodec", at + 1)) {
            // Goes back from the match to the start of its line, where the loader puts the process
            // id. stol skips leading blanks and stops at the colon. An id equal to the first
            // line's is the CLI itself; any other counts as the worker.
            const size_t line = out.rfind('\n', at) + 1;
            (std::stol(out.substr(line)) == std::stol(pid) ? program : worker) = true;
        }
        return std::make_pair(program, worker);
    };
    EXPECT_EQ(loaded(""), std::make_pair(false, false));
    EXPECT_EQ(loaded("--verify"), std::make_pair(false, true));
    // ldd also lists indirect dependencies, and "libav" matches libavformat and libavutil as well
    // as libavcodec.
    EXPECT_EQ(Shell("ldd " + std::string(REELTRAWL_CLI)).Out.find("libav"), std::string::npos);

    // Without its worker.
    const TShellResult r =
        Shell("REELTRAWL_DECODER=/nonexistent " + Cli("--exact --list --verify " + container) + " 2>&1 >/dev/null");
    // Unlike a damaged video, which leaves the exit code at 0, a worker that cannot start is an
    // error of the run.
    EXPECT_EQ(r.Code, 1);
    EXPECT_NE(r.Out.find("Der Dekoder /nonexistent kann nicht gestartet werden"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("libavcodec"), std::string::npos);
}
