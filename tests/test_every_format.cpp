// Every format of the exact cut, table-driven over the test videos (a new
// format is tested by adding its writer's entry): each video hidden in
// random bytes is found at its offset and cut byte for byte, through the
// engine at several window sizes and thread counts and through
// reeltrawl-cli --exact; and random bytes hold no video of any format.
#include "CarveRecorder.h"
#include "EveryFormatFiles.h"
#include "Extractor.h"

#include <gtest/gtest.h>

#include <QJsonObject>

#include <filesystem>

namespace fs = std::filesystem;

namespace {
struct TEngineRun {
    size_t Window;
    int Threads;
};
// One window for the whole file, and windows and parts that cut through
// every video's first bytes somewhere.
const TEngineRun EngineRuns[] = {{8 << 20, 1}, {4096, 1}, {1009, 2}, {333, 3}};
} // namespace

class EveryFormatTest : public ::testing::Test {
protected:
    // The Track files out holds, in name order, with their bytes.
    std::vector<std::pair<std::string, Bytes>> Tracks() const
    {
        std::vector<std::pair<std::string, Bytes>> tracks;
        for (const std::string& name : Entries(Out)) tracks.push_back({name, ReadAll(Out + "/" + name)});
        return tracks;
    }
    void ClearOut()
    {
        fs::remove_all(Out);
        fs::create_directory(Out);
    }
    TempDir Dir;
    const std::string Out = Dir.File("out");
};

TEST_F(EveryFormatTest, EachVideoIsFoundAtItsOffsetAndCutExactly)
{
    const std::vector<TTestVideo> videos = EveryFormatTestVideo(1);
    for (size_t index = 0; index < videos.size(); ++index) {
        for (const TLayout& layout : Layouts(videos, index)) {
            SCOPED_TRACE(videos[index].Format + " " + layout.Name);
            const std::string file = Dir.Write("container.bin", layout.Data);
            for (const TEngineRun& run : EngineRuns) {
                SCOPED_TRACE("window " + std::to_string(run.Window) + ", threads " + std::to_string(run.Threads));
                ClearOut();
                TExtractOptions options;
                options.Exact = true;
                options.OutputFolder = Out + "/";
                options.ReadSize = options.CopySize = run.Window;
                options.Threads = run.Threads;
                options.MinPartSize = 1000;
                TCarveRecorder recorder;
                TExtractor(options, recorder).Run(file);
                std::vector<TVideo> found;
                for (const TVideo& v : recorder.Videos)
                    if (v.Header.Valid) found.push_back(v);
                ASSERT_EQ(found.size(), layout.Videos.size());
                const auto tracks = Tracks();
                ASSERT_EQ(tracks.size(), layout.Videos.size());
                for (size_t k = 0; k < found.size(); ++k) {
                    EXPECT_EQ(found[k].Header.Format, layout.Videos[k].Format);
                    EXPECT_EQ(found[k].Offset, layout.Videos[k].Offset);
                    EXPECT_EQ(found[k].Length, (int64_t)layout.Videos[k].Video.size());
                    EXPECT_EQ(tracks[k].second, layout.Videos[k].Video) << tracks[k].first;
                }
            }
            // The command line: the same videos, offsets and bytes.
            ClearOut();
            const QJsonArray listed = CliVideos("--exact --output-dir " + Out + " " + file);
            ASSERT_EQ(listed.size(), (int)layout.Videos.size());
            const auto tracks = Tracks();
            ASSERT_EQ(tracks.size(), layout.Videos.size());
            for (size_t k = 0; k < layout.Videos.size(); ++k) {
                const QJsonObject v = listed[(int)k].toObject();
                EXPECT_EQ(v["format"].toString().toStdString(), layout.Videos[k].Format);
                EXPECT_EQ(v["offset"].toInteger(), layout.Videos[k].Offset);
                EXPECT_EQ(v["track"].toString().toStdString(), Out + "/" + tracks[k].first);
                EXPECT_EQ(tracks[k].second, layout.Videos[k].Video) << tracks[k].first;
            }
        }
    }
}

// Signatures occur in random bytes (a two-byte one every 64 KiB); none may
// pass its format's check.
TEST_F(EveryFormatTest, RandomBytesHoldNoVideo)
{
    const std::string file = Dir.Write("random.bin", RandomBytes(64 << 20, 64));
    TExtractOptions options;
    options.Exact = true;
    TCarveRecorder recorder;
    TExtractor(options, recorder).Run(file);
    for (const TVideo& v : recorder.Videos)
        EXPECT_FALSE(v.Header.Valid) << v.Header.Format << " at " << v.Offset << ", " << v.Length << " bytes";
}
