// Converting hostile videos: sound that unpacks to far more than its
// pictures last, at rates from 1 Hz to 16 MHz, and frames longer than MP4
// holds are not converted, with a verdict of their own, in bounded memory
// and with nothing left behind, while the videos still check as playable;
// sound within its bounds is converted in steps that a stop interrupts.
#include "BinkEncoder.h"
#include "BinkMaker.h"
#include "CheckText.h"
#include "ConvertToPath.h"
#include "DecodeError.h"
#include "SmackerEncoder.h"
#include "Source.h"
#include "TestSupport.h"
#include "VideoCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
Bytes SmackerSound(int frames, int rate, uint32_t packed, size_t raw)
{
    return EncodeSmacker(SmackerSoundMovie(frames, rate, packed, raw));
}

// The same with each frame lasting milliseconds.
Bytes LongFrames(Bytes smacker, uint32_t milliseconds)
{
    PutU32(smacker, 16, milliseconds);
    return smacker;
}

// A Bink video whose header gives 25 / 2^31 frames a second.
Bytes GlacialBink()
{
    Bytes bink = EncodeBink(BinkTestMovie(32, 32, 3, 4));
    PutU32(bink, 32, 0x80000000u);
    return bink;
}

struct TChildRun {
    bool Passed;
    long PeakMiB;
};

// Runs work in a child process, whose peak memory is its own.
TChildRun InChild(const std::function<bool()>& work)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        bool passed = false;
        try {
            passed = work();
        } catch (...) {
        }
        ::_exit(passed ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    return {WIFEXITED(status) && WEXITSTATUS(status) == 0, usage.ru_maxrss / 1024};
}

// Converting takes at most its budget (96 MiB) beside the program.
constexpr long ConversionMiB = 128;
// AddressSanitizer's shadow and quarantine count in a process's peak: the
// bound is held in the ordinary build.
#ifdef __SANITIZE_ADDRESS__
constexpr bool MemoryMeasured = false;
#else
constexpr bool MemoryMeasured = true;
#endif
} // namespace

TEST(ConversionBoundsTest, HostileSoundAndFrameRatesAreRefusedInBoundedMemory)
{
    struct TCase {
        const char* Name;
        Bytes Video;
        std::string Converted; // the verdict's words; empty: converted
        std::string Checked;
    };
    const TCase cases[] = {
        {"16 M samples a packet", SmackerSound(20, 22050, 1 << 24, 0),
         "nicht umgewandelt: Ton zu lang (mehr als 12,0 s zu 2,0 s Bild)", "abspielbar (20 von 20 Frames)"},
        {"16 M samples a packet at 1 Hz", SmackerSound(20, 1, 1 << 24, 0),
         "nicht umgewandelt: Ton zu lang (mehr als 12,0 s zu 2,0 s Bild)", "abspielbar (20 von 20 Frames)"},
        {"20,000 sound bytes a frame at 1 Hz", SmackerSound(1, 1, 0, 20000),
         "nicht umgewandelt: Ton zu lang (mehr als 10,1 s zu 0,1 s Bild)", "abspielbar (1 von 1 Frames)"},
        {"16 M samples a second", SmackerSound(20, 16777215, 1 << 24, 0),
         "nicht umgewandelt: Tonrate zu hoch (16777215 Hz)", "abspielbar (20 von 20 Frames)"},
        {"25/2^31 frames a second", GlacialBink(),
         "nicht umgewandelt: Bildrate zu klein (ein Frame je 85899345,9 s)", "abspielbar (3 von 3 Frames)"},
        // 761 s of sound to a picture of 800 s: converted, a step at a time.
        {"16 M samples to a long frame", LongFrames(SmackerSound(1, 22050, 1 << 24, 0), 800000), "",
         "abspielbar (1 von 1 Frames)"},
    };
    TempDir dir;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string file = dir.Write("video", c.Video);
        const std::string mp4 = dir.File("video.mp4");
        const TSource source(file);
        const TVideoBytes video{source, 0, source.Size()};
        const TChildRun run = InChild([&] {
            const TDecodeCheck check = ConvertToPath(video, mp4, nullptr);
            return c.Converted.empty() ? check.Verdict == TDecodeVerdict::Playable : CheckText(check) == c.Converted;
        });
        EXPECT_TRUE(run.Passed);
        if (MemoryMeasured) EXPECT_LT(run.PeakMiB, ConversionMiB);
        EXPECT_EQ(fs::exists(mp4), c.Converted.empty());
        EXPECT_EQ(CheckText(CheckVideo(video, nullptr)), c.Checked);
        fs::remove(mp4);
    }
    // The verdict's own words, for those who show it.
    TDecodeCheck refused;
    refused.Verdict = TDecodeVerdict::NotConverted;
    refused.Error = "Ton zu lang (mehr als 12,0 s zu 2,0 s Bild)";
    EXPECT_EQ(CheckText(refused), "nicht umgewandelt: Ton zu lang (mehr als 12,0 s zu 2,0 s Bild)");
}

// One frame's sound of 16 M samples is many steps of work: progress hears of
// each, and a stop in between ends the conversion with nothing written.
TEST(ConversionBoundsTest, AStopIsHeardDuringOneFramesSound)
{
    TempDir dir;
    const TSource source(dir.Write("video.smk", LongFrames(SmackerSound(1, 22050, 1 << 24, 0), 800000)));
    const TVideoBytes video{source, 0, source.Size()};
    const std::string mp4 = dir.File("video.mp4");
    int calls = 0;
    const TDecodeProgress stopAtTen = [&](int64_t, int64_t) { return ++calls < 10; };
    EXPECT_THROW(ConvertToPath(video, mp4, stopAtTen), TDecodeStopped);
    EXPECT_EQ(calls, 10);
    EXPECT_FALSE(fs::exists(mp4));
}
