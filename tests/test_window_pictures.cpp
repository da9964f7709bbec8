// The window's list after a run: each Track file's first frame as the row's
// picture and its verdict on every frame as "Prüfung", decoded off the run;
// "Als MP4 speichern…" converts a row's Track file.
#include "DecodeFiles.h"
#include "MainFormFixture.h"
#include "VideoList.h"

#include <QAction>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QHeaderView>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>

namespace {
int Column(const QTreeWidget& list, const QString& head)
{
    for (int c = 0; c < list.columnCount(); ++c)
        if (list.headerItem()->text(c) == head) return c;
    return -1;
}

QAction* ListAction(TVideoList& list, const QString& text)
{
    for (QAction* action : list.actions())
        if (action->text() == text) return action;
    return nullptr;
}

// The codec of the file's first video stream and the frames FFmpeg decodes
// of it, "h264,6"; "" when it has none.
std::string PlayedVideo(const std::string& file)
{
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                            "stream=codec_name,nb_read_frames", "-of", "csv=p=0", QString::fromStdString(file)});
    probe.waitForFinished(60000);
    return probe.readAllStandardOutput().trimmed().toStdString();
}
} // namespace

class WindowPicturesTest : public MainFormFixture {
protected:
    // An exact run over the four videos, every Track file decoded.
    TVideoList& RunOnFourVideos()
    {
        Form->ExactCut->setChecked(true);
        RunOn(Dir.Write("game.dat", FourVideos()));
        TVideoList& list = *Form->VideoList;
        list.ShowPending();
        AwaitWhile([&] { return list.Proving(); });
        return list;
    }
};

TEST_F(WindowPicturesTest, RowsShowTheFirstFrameAndTheVerdictOnEveryFrame)
{
    const TVideoList& list = RunOnFourVideos();
    const int check = Column(list, "Prüfung");
    ASSERT_EQ(check, Column(list, "Urteil") + 1);
    ASSERT_EQ(list.topLevelItemCount(), 4);
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        const QTreeWidgetItem* item = list.topLevelItem(row);
        EXPECT_TRUE(item->text(check).startsWith(QString::fromStdString(FourVerdicts[row]))) << item->text(check).toStdString();
        // The damaged video's first frame decodes; Bink 2's place stays empty.
        const QImage picture = item->icon(0).pixmap(list.iconSize()).toImage();
        EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() / 2).alpha(), row == 3 ? 0 : 255);
    }
    const QPixmap picture = list.topLevelItem(0)->icon(0).pixmap(list.iconSize());
    EXPECT_EQ(picture.size(), QSize(53, 40)) << "64 × 48 fitted into the list's picture box";
    EXPECT_EQ(Tracks(), std::vector<std::string>({"Track001.bik", "Track002.smk", "Track003.bik", "Track004.bik"}))
        << "decoding writes nothing beside the Track files";
    EXPECT_TRUE(Boxes.empty());
    QFile maps("/proc/self/maps");
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    EXPECT_FALSE(maps.readAll().contains("libavcodec")) << "FFmpeg decodes in a worker, never in the window";

    // The window closed while Track files are still being decoded: the
    // worker stops with the list, and nothing reaches the deleted rows.
    Form->ExactCut->setChecked(true);
    RunOn(Dir.Write("again.dat", FourVideos()));
    EXPECT_TRUE(Form->VideoList->Proving());
    Form.reset();
    QCoreApplication::processEvents();
}

// Beyond the memory budget: a picture too large to decode is judged without
// decoding; one too large only for a picture in colours is still checked.
TEST_F(WindowPicturesTest, PicturesBeyondTheMemoryBudget)
{
    Form->ExactCut->setChecked(true);
    const Bytes smacker = EncodeSmacker(SmackerTestMovie(4096, 2160, 1, 5));
    RunOn(Dir.Write("large.dat", Concat({Padded(LargestBink()), Padded(smacker)})));
    TVideoList& list = *Form->VideoList;
    list.ShowPending();
    AwaitWhile([&] { return list.Proving(); });
    ASSERT_EQ(list.topLevelItemCount(), 2);
    const int check = Column(list, "Prüfung");
    EXPECT_EQ(list.topLevelItem(0)->text(check).toStdString(),
              "nicht geprüft: Bild zu groß zum Dekodieren (7680 × 4800)");
    EXPECT_EQ(list.topLevelItem(1)->text(check).toStdString(), "abspielbar (1 von 1 Frames)");
    for (int row = 0; row < 2; ++row) {
        const QImage picture = list.topLevelItem(row)->icon(0).pixmap(list.iconSize()).toImage();
        EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() / 2).alpha(), 0) << row;
    }
}

TEST_F(WindowPicturesTest, SavesARowAsMp4)
{
    TVideoList& list = RunOnFourVideos();
    QAction* save = ListAction(list, "Als MP4 speichern…");
    ASSERT_NE(save, nullptr);

    const std::string mp4 = Dir.File("clip.mp4");
    list.setCurrentItem(list.topLevelItem(1));
    Script->SaveFiles = {mp4};
    save->trigger();
    ASSERT_TRUE(list.Converting());
    EXPECT_TRUE(list.findChild<QProgressDialog*>("mp4Progress")->isVisible());
    AwaitWhile([&] { return list.Converting(); });
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(PlayedVideo(mp4), "h264,6");
    EXPECT_EQ(list.findChild<QProgressDialog*>("mp4Progress"), nullptr) << "the progress is gone with the work";

    // A damaged video is not converted, and says why; the file the user
    // chose to replace stays.
    const std::string damaged = Dir.Write("damaged.mp4", Bytes{'k', 'e', 'e', 'p'});
    list.setCurrentItem(list.topLevelItem(2));
    Script->SaveFiles = {damaged};
    save->trigger();
    AwaitWhile([&] { return list.Converting(); });
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text.rfind("Das MP4-Video wurde nicht gespeichert: beschädigt ab Frame 3 von 6: ", 0), 0u)
        << Boxes[0].Text;
    EXPECT_EQ(std::filesystem::file_size(damaged), 4u);

    // Cancelling the save dialog converts nothing.
    Script->SaveFiles.clear();
    save->trigger();
    EXPECT_FALSE(list.Converting());
}

// Abbrechen stops a long conversion: nothing is left of its file, a file
// the user chose to replace stays as it was, and the list goes on as
// before, ready for the next one.
TEST_F(WindowPicturesTest, AbbrechenLeavesNoPartOfTheMp4)
{
    Form->ExactCut->setChecked(true);
    RunOn(Dir.Write("long.bik", StillBink(50000)));
    TVideoList& list = *Form->VideoList;
    list.ShowPending();
    AwaitWhile([&] { return list.Proving(); });
    ASSERT_EQ(list.topLevelItemCount(), 1);
    QAction* save = ListAction(list, "Als MP4 speichern…");
    list.setCurrentItem(list.topLevelItem(0));
    const std::string kept = Dir.Write("kept.mp4", Bytes{'k', 'e', 'e', 'p'});
    for (const std::string& mp4 : {Dir.File("first.mp4"), kept}) {
        SCOPED_TRACE(mp4);
        const bool existed = std::filesystem::exists(mp4);
        Script->SaveFiles = {mp4};
        save->trigger();
        ASSERT_TRUE(list.Converting());
        QProgressDialog* progress = list.findChild<QProgressDialog*>("mp4Progress");
        ASSERT_NE(progress, nullptr);
        AwaitWhile([&] { return progress->value() <= 0; }); // under way
        QPushButton* abbrechen = progress->findChild<QPushButton*>();
        ASSERT_NE(abbrechen, nullptr);
        EXPECT_EQ(abbrechen->text(), "Abbrechen");
        abbrechen->click();
        AwaitWhile([&] { return list.Converting(); });
        EXPECT_EQ(std::filesystem::exists(mp4), existed);
        if (existed) {
            EXPECT_EQ(std::filesystem::file_size(mp4), 4u);
        }
        EXPECT_TRUE(Boxes.empty()) << "a stop is no failure";
        EXPECT_EQ(list.findChild<QProgressDialog*>("mp4Progress"), nullptr);
    }
}
