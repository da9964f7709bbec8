// The carve engine on its own: the Bink header's verdict, the exact cut,
// what it refuses to read or overwrite, and what a failed or stopped run
// leaves behind (nothing half-written).
#include "BinkHeader.h"
#include "BinkMaker.h"
#include "CarveError.h"
#include "CarveFiles.h"
#include "CarveRecorder.h"
#include "Extractor.h"
#include "Source.h"
#include "WeakFormat.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// Data between videos: no "B", so it holds no signature.
Bytes Filler(size_t size)
{
    return WithSignatures((int)size, {});
}

class CarveTest : public ::testing::Test {
protected:
    // Runs the engine over one file; returns the error text, empty when none.
    std::string Run(const std::string& file, bool exact, bool list = false, size_t window = 8 << 20)
    {
        TExtractOptions options;
        options.Exact = exact;
        options.OutputFolder = list ? "" : Out + "/";
        options.ReadSize = options.CopySize = options.FeedSize = window;
        options.Threads = Threads;
        TExtractor extractor(options, Recorder);
        try {
            extractor.Run(file);
        } catch (const TCarveError& e) {
            return e.what();
        }
        return {};
    }

    int Threads = TExtractOptions().Threads;
    TempDir Dir;
    const std::string Out = (fs::create_directory(Dir.File("out")), Dir.File("out"));
    TCarveRecorder Recorder;
};
} // namespace

TEST(BinkHeaderTest, JudgesEachRule)
{
    TempDir dir;
    const Bytes good = MakeBink({});
    struct TCase {
        const char* Name;
        std::function<void(Bytes&)> Change;
        std::string Problem; // empty: valid
    };
    const std::vector<TCase> cases = {
        {"as made", [](Bytes&) {}, ""},
        {"unknown revision", [](Bytes& v) { v[3] = 'z'; }, "unbekannte Revision"},
        {"no frames", [](Bytes& v) { PutU32(v, 8, 0); }, "Frames nicht zwischen 1 und 1000000"},
        {"too many frames", [](Bytes& v) { PutU32(v, 8, 1000001); }, "Frames nicht zwischen 1 und 1000000"},
        {"width 0", [](Bytes& v) { PutU32(v, 20, 0); }, "Bildgröße nicht zwischen 1×1 und 7680×4800"},
        {"height 4801", [](Bytes& v) { PutU32(v, 24, 4801); }, "Bildgröße nicht zwischen 1×1 und 7680×4800"},
        {"fps denominator 0", [](Bytes& v) { PutU32(v, 32, 0); }, "Bildrate 0"},
        {"257 audio tracks", [](Bytes& v) { PutU32(v, 40, 257); }, "mehr als 256 Tonspuren"},
        {"largest frame too large", [](Bytes& v) { PutU32(v, 12, (uint32_t)v.size() + 1); },
         "größter Frame größer als die deklarierte Größe"},
        {"declared beyond the file", [](Bytes& v) { v.resize(v.size() - 1); }, "deklarierte Größe reicht über das Dateiende"},
        {"index falls", [](Bytes& v) { PutU32(v, 44 + 4 * 3, 100); }, "Frame-Index steigt nicht"},
        {"index ends early", [](Bytes& v) { PutU32(v, 4, (uint32_t)v.size() - 8 + 2); v.resize(v.size() + 2); },
         "Frame-Index endet nicht bei der deklarierten Größe"},
        {"first frame inside the index", [](Bytes& v) { PutU32(v, 44, 1); },
         "erster Frame beginnt vor dem Ende des Frame-Index"},
        // 52 bytes that declare 60, with the index [0, 60], before a real video.
        {"header that holds no frame", [&good](Bytes& v) {
             v.assign(52, 0);
             std::copy_n("BIKi", 4, v.begin());
             for (auto [at, value] : {std::pair{4, 52}, {8, 1}, {20, 320}, {24, 240}, {28, 25}, {32, 1}, {48, 60}})
                 PutU32(v, at, value);
             v.insert(v.end(), good.begin(), good.end());
         },
         "erster Frame beginnt vor dem Ende des Frame-Index"},
        {"8 bytes in all", [](Bytes& v) {
             for (auto [at, value] : {std::pair{4, 0}, {8, 1}, {12, 0}, {44, 1}, {48, 8}}) PutU32(v, at, value);
         },
         "erster Frame beginnt vor dem Ende des Frame-Index"},
        {"header cut off", [](Bytes& v) { v.resize(30); }, "Header reicht über das Dateiende"},
        {"signature without revision at the end", [](Bytes& v) { v.resize(3); }, "Header reicht über das Dateiende"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Bytes video = good;
        c.Change(video);
        const TSource source(dir.Write("v.bik", Concat({Filler(100), video})));
        const TVideoHeader h = ReadBinkHeader(source, 100);
        EXPECT_EQ(h.Valid, c.Problem.empty());
        EXPECT_EQ(h.Problem, c.Problem);
    }
}

TEST(BinkHeaderTest, ReadsTheFieldsOfEveryLayout)
{
    TempDir dir;
    for (const char* signature : {"BIKb", "BIKi", "BIKk", "KB2a", "KB2i", "KB2j"}) {
        SCOPED_TRACE(signature);
        TBinkSpec spec;
        spec.Signature = signature;
        spec.Frames = 30;
        spec.Width = 640;
        spec.Height = 360;
        spec.FpsNum = 30000;
        spec.FpsDen = 1001;
        spec.AudioTracks = 2;
        const Bytes video = MakeBink(spec);
        const TSource source(dir.Write("v.bik", video));
        const TVideoHeader h = ReadBinkHeader(source, 0);
        EXPECT_TRUE(h.Valid) << h.Problem;
        EXPECT_EQ(h.Signature, signature);
        EXPECT_EQ(h.DeclaredSize, (int64_t)video.size());
        EXPECT_EQ(h.Frames, 30u);
        EXPECT_EQ(h.Width, 640u);
        EXPECT_EQ(h.Height, 360u);
        EXPECT_EQ(h.AudioTracks, 2u);
        EXPECT_NEAR(h.Duration(), 1.001, 1e-9);
    }
}

// FFmpeg's reader, an independent check that the made videos are laid out
// as Bink files are: header, audio tables and index.
TEST(BinkMakerTest, FfprobeReadsTheMadeVideos)
{
    TempDir dir;
    for (const char* signature : {"BIKi", "BIKk", "KB2a", "KB2j"}) {
        for (uint32_t audio : {0u, 2u}) {
            SCOPED_TRACE(std::string(signature) + " audio " + std::to_string(audio));
            TBinkSpec spec;
            spec.Signature = signature;
            spec.Frames = 37;
            spec.Width = 512;
            spec.Height = 288;
            spec.AudioTracks = audio;
            const std::string file = dir.Write("v.bik", MakeBink(spec));
            const std::string command = "ffprobe -v error -count_packets -select_streams v -show_entries "
                                        "stream=width,height,nb_read_packets -of csv=p=0 " + file + " 2>&1";
            FILE* pipe = ::popen(command.c_str(), "r");
            ASSERT_NE(pipe, nullptr);
            char line[256] = {};
            const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
            ::pclose(pipe);
            EXPECT_TRUE(read);
            EXPECT_STREQ(line, "512,288,37\n");
        }
    }
}

// Each valid header gives a video of exactly its size, wherever the pass's
// windows fall; what lies between videos and a bogus signature are left out.
TEST_F(CarveTest, ExactCutTakesTheDeclaredBytes)
{
    TBinkSpec second;
    second.Signature = "KB2j";
    second.Frames = 40;
    second.Seed = 7;
    Bytes inner = MakeBink(second);
    std::copy_n("BIKi", 4, inner.begin() + 3000); // frame bytes only: part of the video
    Bytes bogus = Filler(500);
    std::copy_n("BIKi", 4, bogus.begin() + 100);
    const Bytes first = MakeBink({});
    const Bytes data = Concat({Filler(1000), first, bogus, inner, Filler(777)});
    const std::string file = Dir.Write("c.bin", data);
    const size_t innerAt = 1000 + first.size() + 500;

    for (size_t window : {4096, 5000, 8 << 20}) {
        SCOPED_TRACE(window);
        fs::remove_all(Out);
        fs::create_directory(Out);
        Recorder = {};
        EXPECT_EQ(Run(file, true, false, window), "");
        ASSERT_EQ(Entries(Out), (std::vector<std::string>{"Track001.bik", "Track002.bik"}));
        EXPECT_EQ(ReadAll(Out + "/Track001.bik"), first);
        EXPECT_EQ(ReadAll(Out + "/Track002.bik"), inner);
        ASSERT_EQ(Recorder.Videos.size(), 3u);
        EXPECT_EQ(Recorder.Videos[1].Number, 0);
        EXPECT_EQ(Recorder.Videos[1].Offset, (int64_t)(1000 + first.size() + 100));
        EXPECT_FALSE(Recorder.Videos[1].Header.Problem.empty());
        EXPECT_EQ(Recorder.Videos[2].Offset, (int64_t)innerAt);
        EXPECT_EQ(Recorder.Videos[2].Track, Out + "/Track002.bik");
    }
    Recorder = {};
    fs::remove_all(Out);
    fs::create_directory(Out);
    EXPECT_EQ(Run(file, true, true), "");
    EXPECT_TRUE(Entries(Out).empty());
    ASSERT_EQ(Recorder.Videos.size(), 3u);
    EXPECT_EQ(Recorder.Videos[2].Length, (int64_t)inner.size());
    EXPECT_EQ(Recorder.Videos[2].Track, "");
    EXPECT_EQ(Recorder.Statuses, (std::vector<std::string>{"Datei wird geladen. Bitte warten...", "Engine gestartet."}));
}

// A weak signature's noise is no candidate, a plausible start that fails is
// skipped and reported, and both read the same wherever windows and parts
// cut through the bytes before a signature.
TEST_F(CarveTest, WeakSignaturesAtAnOffsetReadAlikeAcrossWindows)
{
    const TWeakContainer container;
    const std::string file = Dir.Write("w.bin", container.Data);
    for (const auto& [window, threads] : std::vector<std::pair<size_t, int>>{{4096, 1}, {4096, 2}, {1001, 2}, {8 << 20, 1}}) {
        SCOPED_TRACE(std::to_string(window) + " " + std::to_string(threads));
        TExtractOptions options;
        options.Exact = true;
        options.Formats = {&TWeakFormat::Instance()};
        options.ReadSize = options.CopySize = window;
        options.Threads = threads;
        options.MinPartSize = 1000;
        Recorder = {};
        TExtractor(options, Recorder).Run(file);
        ASSERT_EQ(Recorder.Videos.size(), container.Expected.size());
        for (size_t k = 0; k < container.Expected.size(); ++k) {
            EXPECT_EQ(Recorder.Videos[k].Offset, container.Expected[k].Offset);
            EXPECT_EQ(Recorder.Videos[k].Length, container.Expected[k].Length);
            EXPECT_EQ(Recorder.Videos[k].Header.Valid, container.Expected[k].Length > 0);
        }
    }
}

// Only regular files are read; a pipe without a writer must not block.
TEST_F(CarveTest, RefusesWhatIsNoRegularFile)
{
    const std::string fifo = Dir.File("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {fifo, "keine reguläre Datei, sondern eine Pipe"},
        {"/dev/null", "keine reguläre Datei, sondern ein zeichenorientiertes Gerät"},
        {Dir.Path(), "ist ein Ordner"},
        {Dir.File("missing"), "Datei nicht gefunden"},
    };
    for (const auto& [file, reason] : cases) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Run(file, false), "Datei kann nicht geladen werden: " + file + " (" + reason + ")");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    }
    EXPECT_TRUE(Entries(Out).empty());
}

// The Track file's name is replaced as a directory entry: never the chosen
// file, never what a link there points to.
TEST_F(CarveTest, TrackNameIsNeverWrittenThrough)
{
    const Bytes data = Concat({MakeBink({}), Filler(100)});
    const std::string file = Dir.Write("c.bin", data);
    const std::string track = Out + "/Track001.bik";
    const std::string sameFile = "Die Track-Datei " + track + " ist die gewählte Datei " + file + ": nichts geschrieben";

    ASSERT_EQ(::link(file.c_str(), track.c_str()), 0);
    EXPECT_EQ(Run(file, false), sameFile);
    EXPECT_EQ(Run(track, false), "Die Track-Datei " + track + " ist die gewählte Datei " + track + ": nichts geschrieben");
    fs::remove(track);
    fs::create_symlink(file, track);
    EXPECT_EQ(Run(file, false), sameFile);
    EXPECT_EQ(ReadAll(file), data);
    EXPECT_EQ(Entries(Out), std::vector<std::string>{"Track001.bik"});

    const std::string other = Dir.Write("other.bin", Filler(10));
    for (const std::string& target : {other, Dir.File("nowhere.bin")}) {
        fs::remove(track);
        fs::create_symlink(target, track);
        EXPECT_EQ(Run(file, false), "");
        EXPECT_FALSE(fs::is_symlink(track));
        EXPECT_EQ(ReadAll(track), data);
    }
    EXPECT_EQ(ReadAll(other), Filler(10));
    EXPECT_FALSE(fs::exists(Dir.File("nowhere.bin")));
}

// A run that ends early removes the Track file it was writing, temporary
// name and all; the videos completed before it stay.
TEST_F(CarveTest, AnEndedRunLeavesNoPartialTrack)
{
    // Two videos in a sparse file; the second runs on beyond the first 8 MiB
    // window, to the end of the file.
    const std::string file = Dir.File("big.bin");
    const Bytes video = MakeBink({});
    WriteAll(file, video);
    ASSERT_EQ(::truncate(file.c_str(), 20 << 20), 0);
    {
        FILE* f = std::fopen(file.c_str(), "r+b");
        std::fseek(f, 1 << 20, SEEK_SET);
        std::fwrite(video.data(), 1, video.size(), f);
        std::fclose(f);
    }

    // On one thread, so that the stop comes while the second video is being
    // copied: a copier of its own may have finished it by then.
    Threads = 1;
    Recorder.OnProgress = [](int64_t done, int64_t) {
        if (done > (8 << 20)) throw TCarveStopped(SIGINT);
    };
    TExtractOptions options;
    options.OutputFolder = Out + "/";
    options.Threads = Threads;
    TExtractor stopped(options, Recorder);
    EXPECT_THROW(stopped.Run(file), TCarveStopped);
    EXPECT_EQ(Entries(Out), std::vector<std::string>{"Track001.bik"}); // the first video was complete

    fs::remove_all(Out);
    fs::create_directory(Out);
    bool truncated = false;
    Recorder.OnProgress = [&](int64_t done, int64_t) {
        if (done >= (8 << 20) && !truncated) {
            truncated = true;
            ASSERT_EQ(::truncate(file.c_str(), 9 << 20), 0);
        }
    };
    EXPECT_EQ(Run(file, false), "Datei kann nicht gelesen werden: " + file + " (während des Laufs kürzer geworden)");
    EXPECT_EQ(Entries(Out), std::vector<std::string>{"Track001.bik"});

    // A file-size limit: the write fails with its reason instead of a signal.
    fs::remove_all(Out);
    fs::create_directory(Out);
    Recorder.OnProgress = nullptr;
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old;
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit limit = old;
    limit.rlim_cur = 2 << 20; // room for the first video only
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const std::string error = Run(file, false);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(error, "Track-Datei kann nicht geschrieben werden: " + Out + "/Track002.bik (Datei zu groß)");
    EXPECT_EQ(Entries(Out), std::vector<std::string>{"Track001.bik"});
}

// The search begins a Track file at every signature it reads; those the cut
// passes over (another version) are written for nothing, so that a file
// full of them must soon stop the search beginning more: 256 videos in 16
// MiB with 255 such signatures between each two would otherwise write 2 KiB
// for each of these, 130 MiB more than the videos. A part searched ahead
// may still begin as many as the open-file limit allows (at most 4096, 8
// MiB here) before the cut reaches it.
TEST_F(CarveTest, SignaturesTheCutPassesOverCostLittleWriting)
{
    const int size = 16 << 20, video = 64 << 10;
    std::vector<std::pair<int, std::string>> signatures;
    for (int at = 0; at < size; at += 256) signatures.push_back({at, at % video == 0 ? "BIKi" : "BIKh"});
    const std::string file = Dir.Write("dense.bin", WithSignatures(size, signatures));
    const auto written = [] { // bytes this process has handed to write calls
        std::ifstream io("/proc/self/io");
        std::string key;
        for (long long value; io >> key >> value;)
            if (key == "wchar:") return value;
        return -1ll;
    };
    const long long before = written();
    EXPECT_EQ(Run(file, false, false, 64 << 10), "");
    EXPECT_EQ(Entries(Out).size(), size_t(size / video));
    EXPECT_LT(written() - before, 2 * size);
}

// Positions beyond 2 GiB and 4 GiB, in a sparse file: a signature across
// the 4 GiB line included.
TEST_F(CarveTest, FindsVideosBeyondFourGiB)
{
    const int64_t at2 = (2ll << 30) + 1000, at4 = (4ll << 30) - 2, size = (4ll << 30) + (1 << 20);
    const Bytes video = MakeBink({});
    const std::string file = Dir.File("sparse.bin");
    {
        FILE* f = std::fopen(file.c_str(), "wb");
        for (int64_t at : {at2, at4}) {
            ASSERT_EQ(::fseeko(f, at, SEEK_SET), 0);
            std::fwrite(video.data(), 1, video.size(), f);
        }
        std::fclose(f);
        ASSERT_EQ(::truncate(file.c_str(), size), 0);
    }
    EXPECT_EQ(Run(file, true), "");
    EXPECT_EQ(ReadAll(Out + "/Track001.bik"), video);
    EXPECT_EQ(ReadAll(Out + "/Track002.bik"), video);
    ASSERT_EQ(Recorder.Videos.size(), 2u);
    EXPECT_EQ(Recorder.Videos[0].Offset, at2);
    EXPECT_EQ(Recorder.Videos[1].Offset, at4);

    // The window's cut, listed: the first video runs to the second.
    Recorder = {};
    EXPECT_EQ(Run(file, false, true), "");
    ASSERT_EQ(Recorder.Videos.size(), 2u);
    EXPECT_EQ(Recorder.Videos[0].Length, ((at4 - at2) / 2048 + 1) * 2048);
    EXPECT_EQ(Recorder.Videos[1].Length, size - at4);
}
