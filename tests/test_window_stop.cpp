// Beenden during a run of many small videos: the run stops at its next
// step, in either cut; no Track file is written after the window has closed,
// and none is left half-written.
#include "BinkMaker.h"
#include "CarveFiles.h"
#include "MainFormFixture.h"
#include "VideoList.h"

#include <QCheckBox>
#include <QTimer>

class WindowStopTest : public MainFormFixture {};

TEST_F(WindowStopTest, BeendenDuringARunOfManySmallVideosWritesNothingAfterTheWindowHasClosed)
{
    std::vector<Bytes> parts;
    for (int i = 0; i < 1500; ++i) {
        TBinkSpec spec;
        spec.Frames = 2;
        spec.FrameBytes = 200;
        Bytes video;
        // An "e" after a signature would join two videos in the window's cut.
        for (spec.Seed = (uint64_t)i + 1; (video = MakeBink(spec))[4] == 'e'; spec.Seed += 10000) {
        }
        parts.push_back(std::move(video));
    }
    const std::string file = Dir.Write("many.bin", Concat(parts));
    for (bool exact : {false, true}) {
        SCOPED_TRACE(exact ? "exact cut" : "window's cut");
        NewForm();
        Form->ExactCut->setChecked(exact);
        Form->show();
        std::vector<std::string> atClose;
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (Form->VideoList->Videos().size() < 200 || !atClose.empty()) return;
            Form->EndBtn->click();
            for (const std::string& name : Tracks())
                if (name.rfind("Track", 0) == 0) atClose.push_back(name);
        });
        watch.start();
        RunOn(file);
        EXPECT_FALSE(Form->isVisible());
        EXPECT_FALSE(Form->Running());
        EXPECT_TRUE(Boxes.empty());
        ASSERT_FALSE(atClose.empty());
        EXPECT_LT(atClose.size(), parts.size());
        EXPECT_EQ(Tracks(), atClose);
        // Each file there is a whole video the list names.
        const std::vector<TVideo>& videos = Form->VideoList->Videos();
        ASSERT_EQ(videos.size(), atClose.size());
        for (const TVideo& video : videos) {
            SCOPED_TRACE(video.Track);
            EXPECT_GT(video.Length, 0);
            EXPECT_EQ(ReadAll(video.Track), FileSlice(file, video.Offset, video.Length));
        }
    }
}
