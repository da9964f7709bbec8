// Windows and their output folder: two windows writing to one folder never
// write over each other's Track files, a window alone numbers as it always
// has, and the wait for a folder another run holds is shown whole.
#include "BinkMaker.h"
#include "CarveFiles.h"
#include "MainFormFixture.h"
#include "OutputLock.h"
#include "VideoList.h"

#include <QCheckBox>
#include <QLabel>

#include <map>

namespace {
const std::string NumbersOnNote = "Nummeriert nach der höchsten Nummer dort: ein anderes Fenster oder ein anderer "
                                  "Lauf schreibt ebenfalls in diesen Ordner.";
} // namespace

class WindowFolderTest : public MainFormFixture {
protected:
    // A window of its own beside Form, writing to the same folder.
    std::unique_ptr<TMainForm> SecondWindow()
    {
        auto form = std::make_unique<TMainForm>();
        form->OutputFolder = Out + "/";
        return form;
    }

    // The folder's Track files and their bytes.
    std::map<std::string, Bytes> TrackFiles() const
    {
        std::map<std::string, Bytes> files;
        for (const std::string& name : Tracks()) files[name] = ReadAll(Out + "/" + name);
        return files;
    }

    std::string Container(const std::string& name, uint64_t seed)
    {
        TBinkSpec one, two;
        one.Seed = seed;
        two.Seed = seed + 1;
        return Dir.Write(name, Concat({MakeBink(one), WithSignatures(3000, {}), MakeBink(two)}));
    }
};

// The first window holds the folder from its first run until it ends; a
// second window numbers on after the files there, in either cut, and says
// so; the first, running again, numbers on after the second's files. Once
// both have ended, a window alone starts at Track001 again, replacing.
TEST_F(WindowFolderTest, TwoWindowsNeverWriteOverEachOthersTrackFiles)
{
    const std::string first = Container("first.bin", 1), second = Container("second.bin", 10);
    RunOn(first);
    ASSERT_EQ(Tracks(), (std::vector<std::string>{"Track001.bik", "Track002.bik"}));
    const std::map<std::string, Bytes> firstFiles = TrackFiles();
    EXPECT_EQ(Form->VideoList->toolTip().toStdString(), "");

    auto other = SecondWindow();
    other->ExactCut->setChecked(true);
    other->RunFile(second, TMainForm::TStart::Now);
    EXPECT_TRUE(Boxes.empty());
    ASSERT_EQ(Tracks(), (std::vector<std::string>{"Track001.bik", "Track002.bik", "Track003.bik", "Track004.bik"}));
    for (const auto& [name, bytes] : firstFiles) EXPECT_EQ(ReadAll(Out + "/" + name), bytes) << name;
    EXPECT_EQ(other->VideoList->RowTexts(0)[0], "3");
    EXPECT_TRUE(other->FolderLabel->text().contains(QString::fromStdString(NumbersOnNote)));
    EXPECT_EQ(other->VideoList->toolTip().toStdString(), NumbersOnNote);
    const std::map<std::string, Bytes> bothFiles = TrackFiles();

    // The first window's next run: after the second's files, and it says so.
    RunOn(first);
    ASSERT_EQ(Tracks().size(), 6u);
    for (const auto& [name, bytes] : bothFiles) EXPECT_EQ(ReadAll(Out + "/" + name), bytes) << name;
    EXPECT_EQ(Form->VideoList->RowTexts(0)[0], "5");
    EXPECT_EQ(Form->VideoList->toolTip().toStdString(), NumbersOnNote);

    // Alone again: from Track001 on, replacing, as the window always has.
    Form.reset();
    other.reset();
    Form = SecondWindow();
    RunOn(second);
    EXPECT_EQ(Tracks().size(), 6u);
    EXPECT_EQ(ReadAll(Out + "/Track001.bik"), bothFiles.at("Track003.bik"));
    EXPECT_EQ(Form->VideoList->RowTexts(0)[0], "1");
    EXPECT_FALSE(Form->FolderLabel->text().contains(QString::fromStdString(NumbersOnNote)));
}

// The wait for the folder names it in full: the status line shows what
// fits, its tooltip and the line below the list the whole text, which the
// window, still without its list, is grown to hold.
TEST_F(WindowFolderTest, TheWaitForTheFolderIsShownWhole)
{
    const std::string file = Dir.Write("container.bin", MakeBink(TBinkSpec{}));
    const std::string waiting = "Warte auf den Ordner " + Out + "/: ein anderer Lauf schreibt dort.";
    Form->show();
    const QSize before = Form->size();
    auto other = std::make_unique<TOutputLock>(Out + "/");
    bool seen = false;
    QObject::connect(Form->StatusBar1, &QStatusBar::messageChanged, [&](const QString& text) {
        if (text.toStdString() != waiting) return;
        ProcessEvents();
        EXPECT_EQ(Form->StatusBar1->toolTip().toStdString(), waiting);
        EXPECT_TRUE(Form->FolderLabel->isVisible());
        EXPECT_EQ(Form->FolderLabel->text().toStdString(), waiting);
        const QRect label = Form->FolderLabel->geometry();
        EXPECT_TRUE(Form->rect().contains(label));
        EXPECT_GE(label.height(), Form->FolderLabel->heightForWidth(label.width()));
        seen = true;
        other.reset(); // the other run ends
    });
    RunOn(file);
    EXPECT_TRUE(seen);
    EXPECT_EQ(Tracks(), std::vector<std::string>{"Track001.bik"});
    EXPECT_EQ(Form->StatusBar1->toolTip().toStdString(), "Track-Dateien: " + Out + "/");
    EXPECT_NE(Form->size(), before); // grown for the list that followed
}
