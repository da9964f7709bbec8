#pragma once
// What the general containers' suites share: their videos as ffmpeg writes
// them, FFmpeg's own count of their frames, and a table of header cases run
// through a format's check.
#include "ContainerVideos.h"
#include "MemoryReader.h"
#include "TestSupport.h"
#include "VideoFormat.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>

inline const TVideoFormat& FormatNamed(const std::string& name)
{
    for (const TVideoFormat* format : ExactFormats())
        if (format->Name() == name) return *format;
    throw std::invalid_argument("no format " + name);
}

// Every video the container is tested with.
inline std::vector<TFfmpegVideo> VideosOf(const std::string& format)
{
    std::vector<TFfmpegVideo> videos;
    for (const TContainerVideo& c : ContainerVideos())
        if (c.Format == format) videos.push_back(c.Video);
    return videos;
}

inline Bytes RandomBytes(size_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    Bytes bytes(count);
    for (uint8_t& b : bytes) b = (uint8_t)random();
    return bytes;
}

// The frames FFmpeg decodes from the file's video stream.
inline int ProbedFrames(const Bytes& video)
{
    TempDir dir;
    const std::string command = "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                "stream=nb_read_frames -of csv=p=0 " + dir.Write("video", video) + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    char line[256] = {};
    const bool read = pipe && std::fgets(line, sizeof line, pipe);
    if (pipe) ::pclose(pipe);
    return read ? std::atoi(line) : -1;
}

// Each video of the format as found in the middle of random bytes: valid,
// exactly its file's length, its facts (its frames where the header counts
// them); and FFmpeg decodes its every frame.
inline void ExpectVideosFound(const std::string& name, bool framesKnown = true)
{
    const TVideoFormat& format = FormatNamed(name);
    for (const TFfmpegVideo& v : VideosOf(name)) {
        SCOPED_TRACE(v.Muxer + " " + v.Options);
        const Bytes video = WriteWithFfmpeg(v, 7);
        EXPECT_EQ(ProbedFrames(video), v.Frames);
        Bytes container = RandomBytes(1001, 1);
        container.insert(container.end(), video.begin(), video.end());
        const Bytes after = RandomBytes(999, 2);
        container.insert(container.end(), after.begin(), after.end());
        const TVideoHeader h = format.Check(TMemoryReader(container), 1001, THeaderDetail::Fields);
        ASSERT_TRUE(h.Valid) << h.Problem;
        EXPECT_EQ(h.Format, name);
        EXPECT_EQ(h.DeclaredSize, (int64_t)video.size());
        EXPECT_EQ(h.Frames, framesKnown ? (uint32_t)v.Frames : 0);
        EXPECT_EQ(h.Width, (uint32_t)v.Width);
        EXPECT_EQ(h.Height, (uint32_t)v.Height);
        EXPECT_EQ(h.AudioTracks, 0u);
        EXPECT_EQ(h.InvalidField, -1);
        ASSERT_FALSE(h.Fields.empty());
        for (const THeaderField& f : h.Fields) {
            EXPECT_GE(f.Offset, 1001) << f.Name;
            EXPECT_LE(f.Offset + f.Size, 1001 + (int64_t)video.size()) << f.Name;
        }
        EXPECT_EQ(FormatAt(container.data() + 1001, container.size() - 1001), &format);
    }
}

// A video with a sound track beside it: cut whole, the track counted, every
// frame found; the sound alone is no video, for the reason given.
inline void ExpectSoundBesideAndAlone(const std::string& name, const TFfmpegVideo& both, const TFfmpegVideo& alone,
                                      const std::string& problem, bool framesKnown = true)
{
    const TVideoFormat& format = FormatNamed(name);
    const Bytes video = WriteWithFfmpeg(both, 2);
    EXPECT_EQ(ProbedFrames(video), both.Frames);
    const TVideoHeader h = format.Check(TMemoryReader(video), 0);
    ASSERT_TRUE(h.Valid) << h.Problem;
    EXPECT_EQ(h.DeclaredSize, (int64_t)video.size());
    EXPECT_EQ(h.AudioTracks, 1u);
    EXPECT_EQ(h.Frames, framesKnown ? (uint32_t)both.Frames : 0);
    EXPECT_EQ(format.Check(TMemoryReader(WriteWithFfmpeg(alone, 1)), 0).Problem, problem);
}

// A header made wrong in one way, and what the check must say.
struct THeaderCase {
    std::string Name;
    std::function<void(Bytes&)> Change;
    std::string Problem;    // empty: still valid
    std::string Field = {}; // the field at fault, as shown; empty: none
    int64_t Size = -1;      // the length a valid one has; -1: unchanged
};

inline void ExpectHeaderCases(const std::string& name, const Bytes& video, const std::vector<THeaderCase>& cases)
{
    const TVideoFormat& format = FormatNamed(name);
    for (const THeaderCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Bytes changed = video;
        c.Change(changed);
        const TVideoHeader full = format.Check(TMemoryReader(changed), 0, THeaderDetail::Fields);
        const TVideoHeader quick = format.Check(TMemoryReader(changed), 0);
        EXPECT_EQ(full.Problem, c.Problem);
        EXPECT_EQ(full.InvalidField < 0 ? "" : full.Fields.at(full.InvalidField).Name, c.Field);
        EXPECT_EQ(quick.Problem, full.Problem);
        EXPECT_EQ(quick.DeclaredSize, full.DeclaredSize);
        EXPECT_TRUE(quick.Fields.empty());
        if (c.Problem.empty()) {
            EXPECT_EQ(full.DeclaredSize, c.Size < 0 ? (int64_t)video.size() : c.Size);
        }
    }
}

// Every prefix of the video, as a file that ends inside it: the check reads
// nothing beyond it, and whatever it accepts fits in it.
inline void ExpectTruncationsFit(const std::string& name, const Bytes& video)
{
    const TVideoFormat& format = FormatNamed(name);
    for (size_t length = 0; length < video.size(); ++length) {
        SCOPED_TRACE(length);
        const TVideoHeader h = format.Check(TMemoryReader(Bytes(video.begin(), video.begin() + (long)length)), 0,
                                            THeaderDetail::Fields);
        if (h.Valid) EXPECT_LE(h.DeclaredSize, (int64_t)length);
        else EXPECT_FALSE(h.Problem.empty());
    }
}

// Two copies back to back: the first ends where the second begins.
inline void ExpectBackToBack(const std::string& name, const Bytes& video)
{
    Bytes twice = video;
    twice.insert(twice.end(), video.begin(), video.end());
    const TVideoHeader h = FormatNamed(name).Check(TMemoryReader(twice), 0);
    ASSERT_TRUE(h.Valid) << h.Problem;
    EXPECT_EQ(h.DeclaredSize, (int64_t)video.size());
}

inline void PutU32(Bytes& b, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) b[at + i] = (uint8_t)(value >> 8 * i);
}

inline void PutB32(Bytes& b, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) b[at + i] = (uint8_t)(value >> 8 * (3 - i));
}
