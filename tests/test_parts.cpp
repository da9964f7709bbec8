// The engine cut into parts on several threads: a signature on or across the
// border of two parts is found once, in its place, and the videos come out
// as from one thread.
#include "BinkMaker.h"
#include "SmackerMaker.h"
#include "CarveError.h"
#include "CarveFiles.h"
#include "CarveRecorder.h"
#include "Extractor.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {
// Runs the engine over one file in parts (none smaller than a byte) with
// small windows; writes into out unless it is empty.
std::vector<TVideo> RunInParts(const std::string& file, int threads, bool exact, const std::string& out)
{
    TExtractOptions options;
    options.Exact = exact;
    options.OutputFolder = out.empty() ? "" : out + "/";
    options.Threads = threads;
    options.MinPartSize = 1;
    options.ReadSize = options.CopySize = options.FeedSize = 4096;
    TCarveRecorder recorder;
    TExtractor(options, recorder).Run(file);
    return recorder.Videos;
}
} // namespace

// Every offset within a few bytes of the border between two parts, for a
// bare signature (the window's cut) and a whole video (the exact cut).
TEST(PartsTest, SignaturesAcrossThePartsBorder)
{
    TempDir dir;
    const std::string out = dir.File("out");
    fs::create_directory(out);
    const int size = 40000, border = size / 2;
    const Bytes video = MakeBink({});
    ASSERT_LT(video.size(), (size_t)border - 8);
    for (int d = -6; d <= 6; ++d) {
        SCOPED_TRACE(d);
        const std::string bare = dir.Write("bare.bin", WithSignatures(size, {{100, "BIKi"}, {border + d, "BIKi"}}));
        const std::vector<TVideo> cuts = RunInParts(bare, 2, false, "");
        ASSERT_EQ(cuts.size(), 2u);
        EXPECT_EQ(cuts[0].Offset, 100);
        EXPECT_EQ(cuts[1].Offset, border + d);
        EXPECT_EQ(cuts[1].Length, size - border - d);

        Bytes data = WithSignatures(size, {});
        std::copy(video.begin(), video.end(), data.begin() + border + d);
        const std::string whole = dir.Write("whole.bin", data);
        fs::remove_all(out);
        fs::create_directory(out);
        const std::vector<TVideo> exact = RunInParts(whole, 2, true, out);
        ASSERT_EQ(exact.size(), 1u);
        EXPECT_EQ(exact[0].Offset, border + d);
        EXPECT_TRUE(exact[0].Header.Valid) << exact[0].Header.Problem;
        EXPECT_EQ(ReadAll(out + "/Track001.bik"), video);
    }
}

// Bink and Smacker videos (with and without a ring frame) of exactly their
// lengths in Track files of their formats, whatever windows and parts cut
// through them.
TEST(PartsTest, ExactVideosOfEveryFormatAcrossBorders)
{
    TempDir dir;
    const std::string out = dir.File("out");
    TBinkSpec kb2;
    kb2.Signature = "KB2j";
    kb2.Seed = 5;
    TSmackerSpec ring;
    ring.RingFrame = true;
    ring.AudioTracks = 2;
    TSmackerSpec smk4;
    smk4.Signature = "SMK4";
    smk4.Seed = 9;
    const std::vector<std::pair<Bytes, std::string>> videos = {
        {MakeBink({}), ".bik"}, {MakeSmacker(ring), ".smk"}, {MakeSmacker(smk4), ".smk"}, {MakeBink(kb2), ".bik"}};
    Bytes data = WithSignatures(4093, {});
    for (const auto& [video, extension] : videos) data = Concat({data, video, WithSignatures(4095, {})});
    const std::string file = dir.Write("c.bin", data);
    for (int threads : {1, 2, 3}) {
        SCOPED_TRACE(threads);
        fs::remove_all(out);
        fs::create_directory(out);
        const std::vector<TVideo> found = RunInParts(file, threads, true, out);
        ASSERT_EQ(found.size(), videos.size());
        for (size_t i = 0; i < videos.size(); ++i) {
            EXPECT_EQ(found[i].Length, (int64_t)videos[i].first.size());
            EXPECT_EQ(ReadAll(out + "/Track00" + std::to_string(i + 1) + videos[i].second), videos[i].first);
        }
    }
}
