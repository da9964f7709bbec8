#pragma once
// A table of header cases for one video format: each a change to a valid
// video, and the verdict, length and field at fault the check must give,
// with and without its list of fields; and FFmpeg's own tools run on a
// written video, an independent check of the writer and of the facts the
// header check reports.
#include "MemoryReader.h"
#include "TestSupport.h"
#include "VideoFormat.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

struct THeaderCase {
    THeaderCase(std::string name, std::function<void(Bytes&)> change, std::string problem, int64_t size = -1,
                std::string field = "", bool chance = false)
        : Name(std::move(name)), Change(std::move(change)), Problem(std::move(problem)), Size(size),
          Field(std::move(field)), Chance(chance)
    {
    }
    std::string Name;
    std::function<void(Bytes&)> Change;
    std::string Problem;  // empty: valid
    int64_t Size = -1;    // the length found when valid; -1: all the changed bytes
    std::string Field;    // the field at fault, empty: none
    bool Chance = false;  // refused unreported, as chance bytes
};

inline void ExpectHeaderCases(const TVideoFormat& format, const Bytes& video, const std::vector<THeaderCase>& cases)
{
    for (const THeaderCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Bytes bytes = video;
        c.Change(bytes);
        const TMemoryReader reader(bytes);
        const TVideoHeader quick = format.Check(reader, 0);
        const TVideoHeader full = format.Check(reader, 0, THeaderDetail::Fields);
        EXPECT_EQ(quick.Problem, c.Problem);
        EXPECT_EQ(quick.Valid, c.Problem.empty());
        EXPECT_EQ(quick.Chance, c.Chance);
        if (quick.Valid) {
            EXPECT_EQ(quick.DeclaredSize, c.Size < 0 ? (int64_t)bytes.size() : c.Size);
        }
        EXPECT_EQ(full.Problem, quick.Problem);
        EXPECT_EQ(full.DeclaredSize, quick.DeclaredSize);
        EXPECT_EQ(full.Frames, quick.Frames);
        EXPECT_TRUE(quick.Fields.empty());
        EXPECT_EQ(full.InvalidField < 0 ? "" : full.Fields.at((size_t)full.InvalidField).Name, c.Field);
        for (const THeaderField& f : full.Fields) EXPECT_LE(f.Offset + f.Size, (int64_t)bytes.size()) << f.Name;
    }
}

// The name of the field the check found at fault, empty when none.
inline std::string InvalidName(const TVideoHeader& h)
{
    return h.InvalidField < 0 ? "" : h.Fields.at((size_t)h.InvalidField).Name;
}

inline uint32_t B32At(const Bytes& b, size_t at)
{
    return (uint32_t)b[at] << 24 | (uint32_t)b[at + 1] << 16 | (uint32_t)b[at + 2] << 8 | b[at + 3];
}

inline void PutB32(Bytes& b, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) b[at + i] = (uint8_t)(value >> 8 * (3 - i));
}

// A case of a walk over a video's chunks or frames: the bytes from the
// video's start to the file's end, and what the check must say of them.
struct TWalkCase {
    std::string Name;
    Bytes Data;
    std::string Problem; // empty: valid
    int64_t Length = 0;  // valid: where the video ends
    uint32_t Frames = 0;
    uint32_t Audio = 0;
    std::string Field; // at fault; empty: none
};

// A change to a valid video and what the check must say of it.
struct TChangeCase {
    const char* Name;
    std::function<void(Bytes&)> Change;
    std::string Problem; // empty: valid
    std::string Field;   // at fault; empty: none
};

// The walk case of a changed video, with filler bytes behind it unless the
// case is about the file's end; valid, the video is the changed bytes with
// the frames given.
inline TWalkCase ChangedVideo(const TChangeCase& c, Bytes video, uint32_t frames)
{
    if (c.Change) c.Change(video);
    const int64_t length = (int64_t)video.size();
    if (c.Problem.find("über das Dateiende") == std::string::npos) video.resize(video.size() + 40, 0x46);
    return {c.Name, std::move(video), c.Problem, length, frames, 0, c.Field};
}

struct TPictureFacts {
    uint32_t Width, Height, FpsNum, FpsDen;
};

// Each case's bytes at an odd offset behind other bytes, checked with and
// without the list of fields; a valid one with the picture's facts.
inline void ExpectWalkCases(const TVideoFormat& format, const std::vector<TWalkCase>& cases, const TPictureFacts& picture)
{
    constexpr size_t At = 5;
    for (const TWalkCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Bytes data(At, 0x02);
        data.insert(data.end(), c.Data.begin(), c.Data.end());
        const TMemoryReader reader(data);
        const TVideoHeader h = format.Check(reader, At, THeaderDetail::Fields);
        const TVideoHeader quick = format.Check(reader, At);
        EXPECT_EQ(h.Problem, c.Problem);
        EXPECT_EQ(quick.Problem, c.Problem);
        EXPECT_TRUE(quick.Fields.empty());
        EXPECT_EQ(InvalidName(h), c.Field);
        if (!c.Problem.empty()) continue;
        EXPECT_EQ(h.DeclaredSize, c.Length);
        EXPECT_EQ(quick.DeclaredSize, c.Length);
        EXPECT_EQ(h.Frames, c.Frames);
        EXPECT_EQ(h.AudioTracks, c.Audio);
        EXPECT_EQ(h.Width, picture.Width);
        EXPECT_EQ(h.Height, picture.Height);
        EXPECT_EQ(h.FpsNum, picture.FpsNum);
        EXPECT_EQ(h.FpsDen, picture.FpsDen);
    }
}

// The facts a valid video's check gives.
inline void ExpectFacts(const TVideoHeader& h, uint32_t frames, uint32_t width, uint32_t height, uint32_t fpsNum,
                        uint32_t fpsDen, uint32_t audioTracks)
{
    EXPECT_TRUE(h.Valid) << h.Problem;
    EXPECT_EQ(h.Frames, frames);
    EXPECT_EQ(h.Width, width);
    EXPECT_EQ(h.Height, height);
    EXPECT_EQ(h.FpsNum, fpsNum);
    EXPECT_EQ(h.FpsDen, fpsDen);
    EXPECT_EQ(h.AudioTracks, audioTracks);
}

// Everything a command writes to its standard output.
inline std::vector<uint8_t> CommandOutput(const std::string& command)
{
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run " + command);
    std::vector<uint8_t> out;
    uint8_t block[65536];
    for (size_t n; (n = std::fread(block, 1, sizeof block, pipe)) > 0;) out.insert(out.end(), block, block + n);
    ::pclose(pipe);
    return out;
}

// ffprobe's line on the first video stream, read with the demuxer:
// "codec,width,height,frames decoded".
inline std::string ProbeVideo(const std::string& path, const std::string& demuxer)
{
    const std::vector<uint8_t> out =
        CommandOutput("ffprobe -v error -f " + demuxer + " -count_frames -select_streams v:0 -of csv=p=0 "
                      "-show_entries stream=codec_name,width,height,nb_read_frames " + path + " 2>&1");
    std::string line(out.begin(), out.end());
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}

// Every frame of the first video stream as FFmpeg decodes it, in pixfmt
// ("rgb24", "yuv444p"), one frame after another. Some demuxers end a stream
// read to its end with an error: only the frames count.
inline std::vector<uint8_t> DecodedFrames(const std::string& path, const std::string& demuxer, const std::string& pixfmt)
{
    return CommandOutput("ffmpeg -v error -f " + demuxer + " -i " + path + " -map 0:v:0 -fps_mode passthrough -f rawvideo -pix_fmt " +
                         pixfmt + " - 2>/dev/null");
}

// The pictures FFmpeg decodes from video through the demuxer, or -1 when
// ffprobe fails.
inline int FfmpegFrames(const Bytes& video, const std::string& demuxer)
{
    const TempDir dir;
    const std::vector<uint8_t> out = CommandOutput("ffprobe -v error -f " + demuxer +
                                                   " -count_frames -select_streams v:0 -show_entries "
                                                   "stream=nb_read_frames -of csv=p=0 " + dir.Write("video", video) +
                                                   " 2>/dev/null");
    return out.empty() || out[0] < '0' || out[0] > '9' ? -1 : std::atoi(std::string(out.begin(), out.end()).c_str());
}

inline Bytes Joined(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
