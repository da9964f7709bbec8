// Decoding any format through its demuxer, on videos FFmpeg's own writers
// made: demuxers that end a fully read stream with an error, that make their
// streams only as they read, that list no frame count; headers whose
// pictures are beyond the memory budget, formats FFmpeg cannot read, and
// sound it cannot decode beside pictures it can.
#include "../DecodeFiles.h"
#include "CheckText.h"
#include "ConvertToPath.h"
#include "FirstFrame.h"
#include "SmackerEncoder.h"
#include "Source.h"
#include "TestSupport.h"
#include "UsmWriter.h"
#include "VideoCheck.h"
#include "VideoFormat.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {
// A format as a formats' file of carve/ would give it: its name, its
// demuxer, and a header check that reads nothing and gives a picture size.
class TGivenFormat : public TVideoFormat {
public:
    TGivenFormat(const char* name, const char* demuxer, uint32_t width = 0, uint32_t height = 0)
        : FName(name), FDemuxer(demuxer), FWidth(width), FHeight(height)
    {
    }
    const char* Name() const override { return FName; }
    const std::vector<std::string>& Signatures() const override { return FNoSignatures; }
    const char* Extension() const override { return ".video"; }
    const char* Demuxer() const override { return FDemuxer; }
    TVideoHeader Check(const TByteReader&, int64_t, THeaderDetail) const override
    {
        TVideoHeader header;
        header.Format = FName;
        header.Width = FWidth;
        header.Height = FHeight;
        header.Valid = true;
        return header;
    }

private:
    const char* FName;
    const char* FDemuxer;
    uint32_t FWidth, FHeight;
    std::vector<std::string> FNoSignatures;
};

// The standard output of a shell command line.
std::string Shell(const std::string& command)
{
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    for (size_t n; pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    if (pipe) ::pclose(pipe);
    return out;
}

// A second of test pictures, 32 × 32, written by ffmpeg with the options.
std::string Ffmpeg(const TempDir& dir, const std::string& name, const std::string& options)
{
    const std::string file = dir.File(name);
    Shell("ffmpeg -nostdin -v error -f lavfi -i testsrc=size=32x32:rate=" + options + " -t 1 -y " + file);
    return file;
}

} // namespace

TEST(DecodeFormatsTest, EachFormatThroughItsDemuxer)
{
    TempDir dir;
    const std::string roq = Ffmpeg(dir, "a.roq", "5 -c:v roq");
    const std::string growing = dir.File("grows.vob");
    Shell("cat " + Ffmpeg(dir, "small.vob", "25 -c:v mpeg2video -f vob") + " " +
          Ffmpeg(dir, "large.vob", "25 -s 1728x1728 -frames:v 5 -c:v mpeg2video -f vob") + " >" + growing);
    const TGivenFormat roqFormat("roq", "roq", 32, 32);
    const TGivenFormat filmFormat("film", "film_cpk", 32, 32);
    const TGivenFormat mpegFormat("mpeg-ps", "mpeg");
    const TGivenFormat hugeRoq("roq", "roq", 65535, 65535);
    const TGivenFormat usm("usm", "usm");
    struct TCase {
        const char* Name;
        std::string File;
        const TVideoFormat* Format; // nullptr: the one its signature names
        std::string Checked;
        int FirstWidth; // of its first frame; 0: none
        bool Converts;
    };
    const TCase cases[] = {
        // Ends its stream with EIO, lists no frames.
        {"RoQ", roq, &roqFormat, "abspielbar (5 von 5 Frames)", 32, true},
        {"RoQ with sound",
         Ffmpeg(dir, "b.roq", "30 -f lavfi -i sine=r=22050 -t 1 -c:v roq -c:a roq_dpcm -ac 1"), &roqFormat,
         "abspielbar (30 von 30 Frames)", 32, true},
        {"Sega FILM", Ffmpeg(dir, "c.cpk", "5 -c:v cinepak"), &filmFormat, "abspielbar (5 von 5 Frames)", 32, true},
        // Makes its streams as it reads.
        {"MPEG program stream", Ffmpeg(dir, "d.vob", "25 -c:v mpeg2video -f vob"), &mpegFormat,
         "abspielbar (25 von 25 Frames)", 32, true},
        {"a header of 65535 × 65535", roq, &hugeRoq, "nicht geprüft: Bild zu groß zum Dekodieren (65535 × 65535)",
         0, false},
        {"a stream larger than its header says", dir.File("large.vob"), &mpegFormat,
         "nicht geprüft: Bild zu groß zum Dekodieren (1728 × 1728)", 0, false},
        // 32 × 32, then 1728 × 1728 where the demuxer has long made its stream.
        {"a picture that grows in the stream", growing, &mpegFormat, "nicht geprüft: Bild zu groß zum Dekodieren",
         32, false},
        {"no demuxer in FFmpeg", roq, &usm, "kein Decoder für usm", 0, false},
        // FFmpeg reads no USM: its pictures' stream is read from its chunks.
        {"USM", dir.Write("g.usm", EncodeUsm(UsmTestVideo(32, 32, 5, 1))), nullptr, "abspielbar (5 von 5 Frames)", 32,
         true},
        {"sound FFmpeg refuses", dir.Write("f.smk", SmackerWithBrokenSound()), nullptr,
         "abspielbar, Ton nicht dekodierbar (6 von 6 Frames)", 32, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TSource source(c.File);
        const TVideoBytes video{source, 0, source.Size(), c.Format};
        EXPECT_EQ(CheckText(CheckVideo(video, nullptr)), c.Checked);
        const TFirstFrame first = FirstFrame(video);
        EXPECT_EQ(first.Image.Width, c.FirstWidth);
        const std::string mp4 = dir.File("video.mp4");
        const TDecodeCheck converted = ConvertToPath(video, mp4, nullptr);
        EXPECT_EQ(converted.Verdict == TDecodeVerdict::Playable, c.Converts) << converted.Error;
        EXPECT_EQ(std::filesystem::exists(mp4), c.Converts);
        if (!c.Converts) continue;
        const std::string frames =
            Shell("ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames -of csv=p=0 " +
                  mp4);
        EXPECT_EQ(std::stoi(frames), converted.Frames);
        std::remove(mp4.c_str());
    }
}
