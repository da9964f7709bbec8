#pragma once
// What the general containers' suites share beyond the header cases: their
// videos as ffmpeg writes them, found whole among random bytes, cut short,
// back to back, and with sound beside them or alone.
#include "ContainerVideos.h"
#include "FormatCases.h"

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

// The format's first video, the one its header cases change.
inline Bytes FirstVideoOf(const std::string& format)
{
    return FfmpegWrite(VideosOf(format).front(), 3);
}

inline Bytes RandomBytes(size_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    Bytes bytes(count);
    for (uint8_t& b : bytes) b = (uint8_t)random();
    return bytes;
}

// A header case's change: count random bytes after the video.
inline std::function<void(Bytes&)> AppendRandom(size_t count)
{
    return [count](Bytes& b) {
        const Bytes more = RandomBytes(count, 9);
        b.insert(b.end(), more.begin(), more.end());
    };
}

// Each video of the format as found in the middle of random bytes: valid,
// exactly its file's length, its facts (its frames where the header counts
// them); and FFmpeg decodes its every frame.
inline void ExpectVideosFound(const std::string& name, bool framesKnown = true)
{
    const TVideoFormat& format = FormatNamed(name);
    for (const TFfmpegVideo& v : VideosOf(name)) {
        SCOPED_TRACE(v.Muxer + " " + v.Codecs);
        const Bytes video = FfmpegWrite(v, 7);
        EXPECT_EQ(FfmpegFrames(video, format.Demuxer()), v.Frames);
        const Bytes container = Joined(Joined(RandomBytes(1001, 1), video), RandomBytes(999, 2));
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
    const Bytes video = FfmpegWrite(both, 2);
    EXPECT_EQ(FfmpegFrames(video, format.Demuxer()), both.Frames);
    const TVideoHeader h = format.Check(TMemoryReader(video), 0);
    ASSERT_TRUE(h.Valid) << h.Problem;
    EXPECT_EQ(h.DeclaredSize, (int64_t)video.size());
    EXPECT_EQ(h.AudioTracks, 1u);
    EXPECT_EQ(h.Frames, framesKnown ? (uint32_t)both.Frames : 0);
    EXPECT_EQ(format.Check(TMemoryReader(FfmpegWrite(alone, 1)), 0).Problem, problem);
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
    const TVideoHeader h = FormatNamed(name).Check(TMemoryReader(Joined(video, video)), 0);
    ASSERT_TRUE(h.Valid) << h.Problem;
    EXPECT_EQ(h.DeclaredSize, (int64_t)video.size());
}

inline void PutU32(Bytes& b, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) b[at + i] = (uint8_t)(value >> 8 * i);
}
