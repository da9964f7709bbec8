// The window's list of what a run found: its context menu, the actions on a
// row with and without a Track file, a Track file gone since the run, and a
// container whose name is not UTF-8 handed to reeltrawl-view unchanged.
#include "BinkMaker.h"
#include "CarveFiles.h"
#include "DetachedStart.h"
#include "GermanDialogs.h"
#include "MainFormFixture.h"
#include "HeaderFields.h"
#include "VideoFormat.h"
#include "VideoList.h"

#include <QAction>
#include <algorithm>
#include <QCheckBox>
#include <QMenu>
#include <QTest>
#include <QUrl>

#include <chrono>
#include <thread>

namespace fs = std::filesystem;

class WindowListTest : public MainFormFixture {
protected:
    // An exact run on a valid video, then one whose header is broken: a row
    // with a Track file and a skipped candidate's row without one.
    void RunOnVideoAndCandidate(const std::string& name)
    {
        const Bytes video = MakeBink(TBinkSpec{});
        Bytes broken = video;
        PutU32(broken, 20, 0); // no width
        Form->ExactCut->setChecked(true);
        Form->show();
        RunOn(Dir.Write(name, Concat({video, broken})));
        ASSERT_EQ(Form->VideoList->topLevelItemCount(), 2);
        List = Form->VideoList;
        List->OpenUrl = [this](const QUrl& url) {
            Opened.push_back(url.toEncoded().toStdString());
            return true;
        };
    }

    QAction* Action(const QString& text) const
    {
        for (QAction* action : List->actions())
            if (action->text() == text) return action;
        return nullptr;
    }

    TVideoList* List = nullptr;
    std::vector<std::string> Opened;
};

// The menu's entries carry their keys in the shortcut column, not in the
// label; Abspielen, "Ordner öffnen" and "Als MP4 speichern…" are greyed out
// on a row without a Track file. Enter, pressed as a user does, plays the row once.
TEST_F(WindowListTest, TheContextMenuShowsKeysApartAndNeedsATrackFileToPlay)
{
    RunOnVideoAndCandidate("container.bin");
    QStringList texts;
    for (QAction* action : List->actions()) texts << action->text();
    EXPECT_EQ(texts, (QStringList{"Abspielen", "Ordner öffnen", "Zeile kopieren", "In reeltrawl-view zeigen",
                                  "Als MP4 speichern…"}));
    EXPECT_EQ(Action("Abspielen")->shortcut(), QKeySequence(Qt::Key_Return));
    EXPECT_EQ(Action("Zeile kopieren")->shortcut(), QKeySequence(QKeySequence::Copy));

    struct TRow {
        int Row;
        bool TrackActions;
    };
    for (const TRow& row : {TRow{1, false}, TRow{0, true}}) {
        SCOPED_TRACE(row.Row);
        List->setCurrentItem(List->topLevelItem(row.Row));
        EXPECT_EQ(Action("Abspielen")->isEnabled(), row.TrackActions);
        EXPECT_EQ(Action("Ordner öffnen")->isEnabled(), row.TrackActions);
        EXPECT_EQ(Action("Als MP4 speichern…")->isEnabled(), row.TrackActions);
        EXPECT_TRUE(Action("Zeile kopieren")->isEnabled());
        EXPECT_TRUE(Action("In reeltrawl-view zeigen")->isEnabled());
    }
    List->setFocus();
    QTest::keyClick(List, Qt::Key_Return);
    EXPECT_EQ(Opened, std::vector<std::string>{"file://" + Out + "/Track001.bik"});
}

// "Als MP4 speichern…" on a Bink 2 row is greyed out before any name is
// asked for, and its tooltip, shown in the list's own menu, says why.
// The window widens for columns that would be cut, as far as the screen
// has room, and keeps a width the user chose where they fit.
TEST_F(WindowListTest, TheWindowWidensForItsColumnsAsFarAsTheScreenAllows)
{
    RunOnVideoAndCandidate("game.dat");
    const QRect room = Form->screen()->availableGeometry();
    EXPECT_TRUE(List->ColumnsWidth() <= List->width() || Form->frameGeometry().width() >= room.width())
        << List->ColumnsWidth() << " in " << List->width() << ", window " << Form->frameGeometry().width() << " of "
        << room.width();
    Form->resize(Form->width() + 50, Form->height());
    const int chosen = Form->width();
    emit List->ColumnsMeasured();
    EXPECT_EQ(Form->width(), chosen);
}

TEST_F(WindowListTest, Mp4IsGreyedOutForBink2WithItsReason)
{
    TBinkSpec bink2;
    bink2.Signature = "KB2a";
    Form->ExactCut->setChecked(true);
    Form->show();
    RunOn(Dir.Write("two.dat", Concat({MakeBink(TBinkSpec{}), MakeBink(bink2)})));
    List = Form->VideoList;
    ASSERT_EQ(List->topLevelItemCount(), 2);
    for (const int row : {1, 0}) {
        List->setCurrentItem(List->topLevelItem(row));
        EXPECT_EQ(Action("Als MP4 speichern…")->isEnabled(), row == 0);
        EXPECT_EQ(Action("Als MP4 speichern…")->toolTip(), row == 1 ? "kein Decoder für Bink 2" : "Als MP4 speichern…");
        EXPECT_TRUE(Action("Abspielen")->isEnabled());
    }
    EXPECT_TRUE(List->findChild<QMenu*>("videoListMenu")->toolTipsVisible());
}

// Abspielen on a Track file deleted since the run says that it is gone.
TEST_F(WindowListTest, PlayingATrackFileDeletedSinceTheRunSaysItIsGone)
{
    RunOnVideoAndCandidate("container.bin");
    const std::string track = Out + "/Track001.bik";
    fs::remove(track);
    List->setCurrentItem(List->topLevelItem(0));
    List->PlayTrack();
    EXPECT_TRUE(Opened.empty());
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "Die Track-Datei gibt es nicht mehr (seit dem Lauf gelöscht oder verschoben): " + track);
    EXPECT_EQ(Boxes[0].Flags, MB_OK | MB_ICONSTOP);
}

// A container named in Latin-1 reaches reeltrawl-view byte for byte: the
// list hands the name over unchanged, and so does the start of a program.
TEST_F(WindowListTest, ANameThatIsNotUtf8ReachesTheViewerUnchanged)
{
    const std::string name = "caf\xe9_spiel.dat";
    RunOnVideoAndCandidate(name);
    std::vector<std::string> handed;
    List->StartProgram = [&](const std::string&, const std::vector<std::string>& arguments) {
        handed = arguments;
        return 0;
    };
    List->setCurrentItem(List->topLevelItem(0));
    List->ShowInViewer();
    ASSERT_FALSE(handed.empty());
    EXPECT_EQ(handed.back(), Dir.File(name));
    EXPECT_TRUE(Boxes.empty());

    // The program started gets the very bytes, and outlives the call.
    const std::string written = Dir.File("argument");
    ASSERT_EQ(StartDetached("sh", {"-c", "printf %s \"$1\" > \"$2.part\" && mv \"$2.part\" \"$2\"", "sh",
                                   Dir.File(name), written}),
              0);
    for (int i = 0; i < 500 && !fs::exists(written); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::string expected = Dir.File(name);
    EXPECT_EQ(ReadAll(written), Bytes(expected.begin(), expected.end()));
    EXPECT_EQ(StartDetached("reeltrawl-no-such-program", {}), ENOENT);
}

// The window finds reeltrawl-view beside itself first, then on the PATH, and
// says where it looked when there is none.
TEST_F(WindowListTest, TheViewerIsFoundBesideTheProgramThenOnThePath)
{
    const std::string beside = Dir.File("beside"), onPath = Dir.File("path");
    fs::create_directory(beside);
    fs::create_directory(onPath);
    const char* const oldPath = std::getenv("PATH");
    const std::string savedPath = oldPath ? oldPath : "";
    ::setenv("PATH", onPath.c_str(), 1);
    EXPECT_EQ(FindProgram("reeltrawl-view", beside), "");
    for (const std::string& folder : {onPath, beside}) {
        WriteAll(folder + "/reeltrawl-view", {});
        fs::permissions(folder + "/reeltrawl-view", fs::perms::owner_all);
        EXPECT_EQ(FindProgram("reeltrawl-view", beside), folder + "/reeltrawl-view");
    }

    const std::string nowhere = Dir.File("nowhere");
    ::setenv("PATH", nowhere.c_str(), 1);
    RunOnVideoAndCandidate("game.dat");
    List->setCurrentItem(List->topLevelItem(0));
    List->ShowInViewer();
    ::setenv("PATH", savedPath.c_str(), 1);
    const std::string here = QCoreApplication::applicationDirPath().toStdString();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "reeltrawl-view kann nicht gestartet werden: weder neben diesem Programm (in " + here +
                            ") noch auf dem PATH gefunden.");
}

// In the exact cut, which knows more than Bink, a run without videos says
// "Keine Videos gefunden!"; the Exakt tooltip names every format it knows.
TEST_F(WindowListTest, TheExactCutSpeaksOfVideosAndNamesItsFormats)
{
    Form->ExactCut->setChecked(true);
    RunOn(Dir.Write("nothing.bin", WithSignatures(5000, {{100, "BIKi"}, {2000, "SMK2"}})));
    EXPECT_EQ(Form->StatusText(), "Keine Videos gefunden!");
    const std::string tip = Form->ExactCut->toolTip().toStdString();
    for (const TVideoFormat* format : ExactFormats()) EXPECT_NE(tip.find(format->Title()), std::string::npos);
    EXPECT_NE(tip.find(ExactFormatsText()), std::string::npos);
    EXPECT_NE(tip.find("Smacker (SMK2, SMK4)"), std::string::npos);
    EXPECT_NE(tip.find("Interplay MVE (Interplay MVE File 1A 00)"), std::string::npos);
}

// Qt's own words in German, the Enter key's name as German menus give it.
TEST(GermanDialogs, KeysAreNamedInGerman)
{
    UseGermanDialogs(*qApp);
    EXPECT_EQ(QKeySequence(Qt::Key_Return).toString(QKeySequence::NativeText), "Eingabe");
    EXPECT_EQ(QKeySequence(QKeySequence::Copy).toString(QKeySequence::NativeText), "Strg+C");
}
