// Every format of the exact cut proved to play, table-driven over the test
// videos: each video hidden in random bytes is, through reeltrawl-cli
// --verify --thumbnails --convert mp4, playable with all its frames, gets a
// thumbnail of its picture's size and an MP4 with every frame.
#include "EveryFormatFiles.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QJsonObject>

#include <filesystem>

namespace fs = std::filesystem;

class EveryFormatProofTest : public ::testing::Test {
protected:
    TempDir Dir;
    const std::string Out = Dir.File("out");
};

TEST_F(EveryFormatProofTest, EachVideoPlaysWithAThumbnailAndAnMp4OfEveryFrame)
{
    const std::vector<TTestVideo> videos = EveryFormatTestVideo(2);
    for (size_t index = 0; index < videos.size(); ++index) {
        for (const TLayout& layout : Layouts(videos, index)) {
            SCOPED_TRACE(videos[index].Format + " " + layout.Name);
            fs::remove_all(Out);
            fs::create_directory(Out);
            const std::string file = Dir.Write("container.bin", layout.Data);
            const QJsonArray listed =
                CliVideos("--exact --verify --thumbnails --convert mp4 --output-dir " + Out + " " + file);
            ASSERT_EQ(listed.size(), (int)layout.Videos.size());
            for (size_t k = 0; k < layout.Videos.size(); ++k) {
                const THidden& expected = layout.Videos[k];
                SCOPED_TRACE(expected.Format + " at " + std::to_string(expected.Offset));
                const QJsonObject v = listed[(int)k].toObject();
                EXPECT_EQ(v["playable"], QJsonValue(true)) << v["decode_error"].toString().toStdString();
                EXPECT_EQ(v["decoded_frames"].toInt(), expected.Frames);
                const QImage thumbnail(v["thumbnail"].toString());
                EXPECT_EQ(thumbnail.width(), expected.Width);
                EXPECT_EQ(thumbnail.height(), expected.Height);
                const std::string mp4 = v["converted"].toString().toStdString();
                ASSERT_FALSE(mp4.empty());
                const TShellResult frames = Shell("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                                  "stream=nb_read_frames -of csv=p=0 " + mp4);
                EXPECT_EQ(frames.Out, std::to_string(expected.Frames) + "\n");
            }
        }
    }
}
