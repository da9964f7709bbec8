#pragma once
// A table of header cases for one video format: each a change to a valid
// video, and the verdict, length and field at fault the check must give,
// with and without its list of fields; and FFmpeg's count of the frames of a
// video.
#include "MemoryReader.h"
#include "TestSupport.h"
#include "VideoFormat.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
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

// The pictures FFmpeg decodes from video through the demuxer, or -1 when
// ffprobe fails.
inline int FfmpegFrames(const Bytes& video, const std::string& demuxer)
{
    const TempDir dir;
    const std::string file = dir.Write("video", video);
    const std::string command = "ffprobe -v error -f " + demuxer +
                                " -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 " +
                                file;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return -1;
    char line[64] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    return ::pclose(pipe) == 0 && read ? std::atoi(line) : -1;
}

inline Bytes Joined(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
