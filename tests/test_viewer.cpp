// The viewer window driven as a user would, with scripted dialogs: it renders
// through the real canvas, its settings reach the editor and give the
// keyboard back, its menus and context menus open, find, go to and guard
// unsaved changes, its panels come back as they were left, and its title
// and status bar follow the editor.
#include "BinkMaker.h"
#include "CarveFiles.h"
#include "EditorSelection.h"
#include "FactText.h"
#include "Numbers.h"
#include "PatchJournal.h"
#include "SteppedWork.h"
#include "TestSupport.h"
#include "ViewerOptions.h"
#include "ViewerStatusBar.h"
#include "VideosPanel.h"
#include "ViewerWindow.h"

#include "Application.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <deque>
#include <filesystem>

#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProcess>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyleOptionSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QUrl>

namespace {
QStringList Complaints;

void Collect(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    // The offscreen platform's notice about size hints is no fault of the window.
    if (type != QtDebugMsg && type != QtInfoMsg && !text.contains("propagateSizeHints")) Complaints << text;
}

// Answers message boxes without a window and remembers their texts.
class TScripted : public TInteraction {
public:
    std::vector<std::string> Messages;
    int MessageBox(const std::string& text, const std::string&, int) override
    {
        Messages.push_back(text);
        return IDOK;
    }
    bool OpenFile(const std::string&, std::string&) override { return false; }
};

// Answers the viewer's questions from queues; a question nobody scripted
// fails the test and is cancelled.
class TScriptedDialogs : public TViewerDialogs {
public:
    std::deque<TUnsavedAnswer> Unsaved;
    std::deque<std::string> SaveNames;
    std::deque<TFindQuery> Finds;
    std::deque<QString> Offsets;
    std::deque<TRecoveryAnswer> Recoveries;
    std::deque<bool> Overwrites;
    int UnsavedAsked = 0;

    TUnsavedAnswer AskUnsaved(const std::string&) override
    {
        ++UnsavedAsked;
        TUnsavedAnswer answer = TUnsavedAnswer::Cancel;
        Take(Unsaved, answer, "unsaved-changes question");
        return answer;
    }
    bool SaveFileName(std::string& fileName) override { return Take(SaveNames, fileName, "save dialog"); }
    bool AskFind(TFindQuery& query) override { return Take(Finds, query, "find dialog"); }
    bool AskOffset(QString& text) override { return Take(Offsets, text, "go-to dialog"); }
    std::vector<TPatchState> RecoveryStates; // as asked
    TRecoveryAnswer AskRecovery(const std::string&, TPatchState state) override
    {
        RecoveryStates.push_back(state);
        TRecoveryAnswer answer = TRecoveryAnswer::Cancel;
        Take(Recoveries, answer, "recovery question");
        return answer;
    }
    bool AskOverwriteChanged(const std::string&) override
    {
        bool answer = false;
        Take(Overwrites, answer, "changed-on-disk question");
        return answer;
    }

private:
    template <class T>
    static bool Take(std::deque<T>& queue, T& answer, const char* what)
    {
        if (queue.empty()) {
            ADD_FAILURE() << "unexpected " << what;
            return false;
        }
        answer = queue.front();
        queue.pop_front();
        return true;
    }
};

// Pixels clearly in the blue of the first digit group.
int BluePixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QColor c = image.pixelColor(x, y);
            if (c.blue() > 180 && c.red() < 90 && c.green() < 90) ++n;
        }
    return n;
}

class ViewerTest : public ::testing::Test {
protected:
    // The window keeps its size and panels in the user's settings; the
    // tests keep theirs in a folder of their own, emptied after each test.
    static void SetUpTestSuite()
    {
        static TempDir settings;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(settings.Path()));
    }
    void SetUp() override
    {
        auto interaction = std::make_unique<TScripted>();
        Boxes = interaction.get();
        FPrevious = Application().SetInteraction(std::move(interaction));
        auto dialogs = std::make_unique<TScriptedDialogs>();
        Dialogs = dialogs.get();
        Window.SetDialogs(std::move(dialogs));
        Window.show();
        ProcessEvents();
    }
    void TearDown() override
    {
        Application().SetInteraction(std::move(FPrevious));
        QSettings("Reeltrawl", "reeltrawl-view").clear();
    }

    // The action of a menu, found by the texts the user reads up to a colon.
    QAction* Action(const QString& menu, const QString& text)
    {
        for (QAction* m : Window.menuBar()->actions())
            if (m->text().remove('&') == menu)
                for (QAction* a : m->menu()->actions())
                    if (a->text().remove('&').section(':', 0, 0) == text) return a;
        ADD_FAILURE() << "no action " << text.toStdString() << " in " << menu.toStdString();
        static QAction none;
        return &none;
    }
    std::string Field(const char* name) { return Window.statusBar()->findChild<QLabel*>(name)->text().toStdString(); }
    // A key pressed on whatever holds the keyboard.
    void Press(Qt::Key key)
    {
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), key);
        ProcessEvents();
    }
    // Shown, active and with the keyboard on the editor, as after a start.
    void ShowActive()
    {
        Window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
        Window.Editor()->setFocus();
        ASSERT_TRUE(Window.Editor()->hasFocus());
    }
    // A typed hex digit: the byte under the cursor changes, the document is modified.
    void EditOneByte()
    {
        Window.Editor()->WMChar('7');
        ProcessEvents();
        ASSERT_TRUE(Window.Editor()->Modified());
    }

    TempDir Dir;
    TViewerWindow Window;
    TScripted* Boxes = nullptr;
    TScriptedDialogs* Dialogs = nullptr;

private:
    std::unique_ptr<TInteraction> FPrevious;
};
} // namespace

TEST_F(ViewerTest, RendersAFileWithoutComplaints)
{
    Bytes data(4096);
    for (size_t i = 0; i < data.size(); ++i) data[i] = (uint8_t)(i * 7);
    Complaints.clear();
    QtMessageHandler previous = qInstallMessageHandler(Collect);

    ASSERT_TRUE(Window.OpenFile(Dir.Write("movie.dat", data)));
    ProcessEvents();
    QImage shot = Window.grab().toImage();

    qInstallMessageHandler(previous);
    EXPECT_TRUE(Complaints.isEmpty()) << Complaints.join("\n").toStdString();
    EXPECT_FALSE(shot.isNull());
    EXPECT_EQ(Window.Editor()->DataSize(), 4096);
    EXPECT_TRUE(Window.Editor()->isVisible());
    EXPECT_GT(BluePixels(shot), 500);
}

TEST_F(ViewerTest, SettingsReachTheEditorAndTheStatusFollowsIt)
{
    THexEditor& editor = *Window.Editor();
    ASSERT_TRUE(Window.OpenFile(Dir.Write("doc.bin", Bytes(100, 0x41))));

    Window.findChild<QSpinBox*>("bytesPerLine")->setValue(8);
    Window.findChild<QSpinBox*>("bytesPerColumn")->setValue(4);
    Window.findChild<QComboBox*>("offsetDisplay")->setCurrentIndex(2);
    Window.findChild<QComboBox*>("translation")->setCurrentIndex(4);
    Window.findChild<QCheckBox*>("swapNibbles")->setChecked(true);
    Window.findChild<QCheckBox*>("maskWhiteSpaces")->setChecked(false);
    Window.findChild<QCheckBox*>("allowInsertMode")->setChecked(true);
    EXPECT_EQ(editor.BytesPerLine(), 8);
    EXPECT_EQ(editor.BytesPerColumn(), 4);
    EXPECT_EQ(editor.OffsetDisplay(), odOctal);
    EXPECT_EQ(editor.Translation(), ttEBCDIC);
    EXPECT_TRUE(editor.SwapNibbles());
    EXPECT_FALSE(editor.MaskWhiteSpaces());
    EXPECT_TRUE(editor.AllowInsertMode());

    editor.SetSelStart(2);
    editor.SetSelEnd(0x11);
    ProcessEvents();
    EXPECT_EQ(Field("size"), "100 Bytes");
    EXPECT_EQ(Field("selection"), "Auswahl 0x2–0x11 (16 Bytes)");
    editor.ResetSelection(true);
    ProcessEvents();
    const int cursor = editor.GetCursorPos();
    EXPECT_EQ(Field("position"),
              QString("Position 0x%1 (%2)").arg(QString::number(cursor, 16).toUpper()).arg(cursor).toStdString());
    EXPECT_EQ(Field("selection"), "Keine Auswahl");
    EXPECT_EQ(Field("mode"), "Überschreiben");
}

TEST_F(ViewerTest, UnreadableFileIsReportedAndTheDocumentKept)
{
    ASSERT_TRUE(Window.OpenFile(Dir.Write("doc.bin", Bytes(10, 1))));
    EXPECT_FALSE(Window.OpenFile(Dir.File("missing.bin")));
    EXPECT_EQ(Window.Editor()->DataSize(), 10);
    ASSERT_EQ(Boxes->Messages.size(), 1u);
    EXPECT_NE(Boxes->Messages[0].find("missing.bin"), std::string::npos);

    // A pipe with no writer is refused at once, with the reason.
    const std::string fifo = Dir.File("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(Window.OpenFile(fifo));
    EXPECT_EQ(Window.Editor()->DataSize(), 10);
    ASSERT_EQ(Boxes->Messages.size(), 2u);
    EXPECT_NE(Boxes->Messages[1].find("Pipe"), std::string::npos) << Boxes->Messages[1];

    // So is a folder, opened or dropped.
    EXPECT_FALSE(Window.OpenFile(Dir.Path()));
    EXPECT_EQ(Window.Editor()->DataSize(), 10);
    ASSERT_EQ(Boxes->Messages.size(), 3u);
    EXPECT_EQ(Boxes->Messages[2],
              "Datei kann nicht geladen werden: " + Dir.Path() + " (Keine reguläre Datei, sondern ein Ordner)");
}

TEST_F(ViewerTest, MenusHoldTheActionsWithTheirKeys)
{
    const struct {
        QString Menu, Text;
        QList<QKeySequence> Keys;
    } cases[] = {
        {"Datei", "Öffnen…", {QKeySequence("Ctrl+O")}},
        {"Datei", "Speichern", {QKeySequence("Ctrl+S")}},
        {"Datei", "Speichern unter…", {QKeySequence("Ctrl+Shift+S")}},
        {"Bearbeiten", "Rückgängig", {QKeySequence("Ctrl+Z")}},
        {"Bearbeiten", "Wiederholen", {QKeySequence("Ctrl+Y"), QKeySequence("Ctrl+Shift+Z")}},
        {"Bearbeiten", "Suchen…", {QKeySequence("Ctrl+F")}},
        {"Bearbeiten", "Weitersuchen", {QKeySequence("F3")}},
        {"Bearbeiten", "Gehe zu…", {QKeySequence("Ctrl+G")}},
    };
    for (const auto& c : cases) EXPECT_EQ(Action(c.Menu, c.Text)->shortcuts(), c.Keys) << c.Text.toStdString();
}

TEST_F(ViewerTest, GoToTakesHexOrDecimalAndRefusesWhatIsOutside)
{
    ASSERT_TRUE(Window.OpenFile(Dir.Write("doc.bin", Bytes(100000, 0))));
    THexEditor& editor = *Window.Editor();
    const struct {
        QString Typed;
        int Position; // -1: refused with a message containing Message
        std::string Message;
    } cases[] = {
        {"0x1F", 31, ""},     {" 0X0a ", 10, ""},
        {"99", 99, ""},       {"0x186A0", -1, "außerhalb des Dokuments: 0 bis 0x1869F (99.999)"},
        {"100000", -1, "außerhalb"}, {"99999999999999999999", -1, "außerhalb"},
        {"-1", -1, "kein Offset"}, {"1F", -1, "kein Offset"}, {"0x", -1, "kein Offset"},
    };
    for (const auto& c : cases) {
        editor.SetSelStart(50);
        Boxes->Messages.clear();
        Dialogs->Offsets.push_back(c.Typed);
        Action("Bearbeiten", "Gehe zu…")->trigger();
        ProcessEvents();
        if (c.Position >= 0) {
            EXPECT_EQ(editor.GetCursorPos(), c.Position) << c.Typed.toStdString();
            EXPECT_TRUE(Boxes->Messages.empty()) << c.Typed.toStdString();
        } else {
            EXPECT_EQ(editor.GetCursorPos(), 50) << c.Typed.toStdString();
            ASSERT_EQ(Boxes->Messages.size(), 1u) << c.Typed.toStdString();
            EXPECT_NE(Boxes->Messages[0].find(c.Message), std::string::npos) << Boxes->Messages[0];
        }
    }
}

TEST_F(ViewerTest, FindSelectsEachMatchAndF3GoesOnToTheNext)
{
    ASSERT_TRUE(Window.OpenFile(Dir.Write("doc.bin", WithSignatures(200, {{10, "BIKi"}, {70, "BIKi"}}))));
    THexEditor& editor = *Window.Editor();
    auto selection = [&] { return std::make_pair(editor.GetSelStart(), editor.GetSelEnd()); };

    Dialogs->Finds.push_back({"42 49 4b", true});
    Action("Bearbeiten", "Suchen…")->trigger();
    EXPECT_EQ(selection(), std::make_pair(10, 12));
    Action("Bearbeiten", "Weitersuchen")->trigger();
    EXPECT_EQ(selection(), std::make_pair(70, 72));
    Action("Bearbeiten", "Weitersuchen")->trigger();
    EXPECT_EQ(selection(), std::make_pair(70, 72));
    ASSERT_EQ(Boxes->Messages.size(), 1u);
    EXPECT_EQ(Boxes->Messages[0], "„42 49 4b“ kommt ab Position 0x47 nicht vor.");

    // In insert mode the cursor stands between bytes; the match is still selected whole.
    Window.findChild<QCheckBox*>("allowInsertMode")->setChecked(true);
    uint16_t insertKey = VK_INSERT;
    editor.KeyDown(insertKey, {});
    ASSERT_TRUE(editor.IsInsertMode());
    editor.SetSelStart(0);
    Dialogs->Finds.push_back({"42 49 4b", true});
    Action("Bearbeiten", "Suchen…")->trigger();
    EXPECT_EQ(editor.SelCount(), 3);
    EXPECT_EQ(editor.GetSelStart(), 10);

    // Text is searched in the character set shown: "BIK" in EBCDIC is C2 C9 D2.
    ASSERT_TRUE(Window.OpenFile(Dir.Write("ebcdic.bin", {0x40, 0x40, 0xC2, 0xC9, 0xD2, 0x40})));
    Window.findChild<QComboBox*>("translation")->setCurrentIndex(ttEBCDIC);
    Dialogs->Finds.push_back({"BIK", false});
    Action("Bearbeiten", "Suchen…")->trigger();
    EXPECT_EQ(selection(), std::make_pair(2, 4));

    Boxes->Messages.clear();
    Dialogs->Finds.push_back({"4G", true});
    Action("Bearbeiten", "Suchen…")->trigger();
    ASSERT_EQ(Boxes->Messages.size(), 1u);
    EXPECT_NE(Boxes->Messages[0].find("keine Hex-Bytes"), std::string::npos) << Boxes->Messages[0];
}

// Clicking the up arrow of Bytes/Zeile or ticking "Einfügen erlaubt" hands
// the keyboard straight back to the editor.
TEST_F(ViewerTest, KeysReachTheEditorRightAfterAToolbarClick)
{
    ASSERT_TRUE(Window.OpenFile(Dir.Write("doc.bin", Bytes(4096, 0))));
    ShowActive();
    THexEditor& editor = *Window.Editor();

    auto* spin = Window.findChild<QSpinBox*>("bytesPerLine");
    QStyleOptionSpinBox option;
    option.initFrom(spin);
    option.subControls = QStyle::SC_SpinBoxUp;
    QTest::mouseClick(spin, Qt::LeftButton, {},
                      spin->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, spin).center());
    ProcessEvents();
    ASSERT_EQ(spin->value(), 17);

    const int before = editor.GetCursorPos();
    Press(Qt::Key_Down);
    Press(Qt::Key_Down);
    EXPECT_EQ(spin->value(), 17);
    EXPECT_EQ(editor.GetCursorPos(), before + 2 * 17);

    auto* insert = Window.findChild<QCheckBox*>("allowInsertMode");
    QTest::mouseClick(insert, Qt::LeftButton, {}, QPoint(8, insert->height() / 2));
    ProcessEvents();
    Press(Qt::Key_Insert);
    EXPECT_TRUE(editor.IsInsertMode());
}

TEST_F(ViewerTest, TitleNamesTheFileAndMarksChanges)
{
    EXPECT_EQ(Window.windowTitle(), "Unbenannt – Reeltrawl-Ansicht");
    ASSERT_TRUE(Window.OpenFile(Dir.Write("movie.dat", Bytes(16, 0))));
    EXPECT_EQ(Window.windowTitle(), "movie.dat – Reeltrawl-Ansicht");
    EditOneByte();
    EXPECT_EQ(Window.windowTitle(), "movie.dat* – Reeltrawl-Ansicht");
    EXPECT_EQ(Field("unsaved"), "Ungespeicherte Änderungen");
}

TEST_F(ViewerTest, ClosingWithUnsavedChangesAsksFirst)
{
    const std::string path = Dir.Write("doc.bin", Bytes(16, 0));
    ASSERT_TRUE(Window.OpenFile(path));
    EXPECT_TRUE(Window.close()) << "nothing changed, nothing asked";
    EXPECT_EQ(Dialogs->UnsavedAsked, 0);

    Window.show();
    ASSERT_TRUE(Window.OpenFile(path));
    EditOneByte();
    Dialogs->Unsaved.push_back(TUnsavedAnswer::Cancel);
    EXPECT_FALSE(Window.close());
    EXPECT_TRUE(Window.Editor()->Modified());

    Dialogs->Unsaved.push_back(TUnsavedAnswer::Discard);
    EXPECT_TRUE(Window.close());
    EXPECT_EQ(ReadAll(path), Bytes(16, 0));

    // The discarded changes are still in the closed window; reopening asks again.
    Window.show();
    Dialogs->Unsaved.push_back(TUnsavedAnswer::Discard);
    ASSERT_TRUE(Window.OpenFile(path));
    EditOneByte();
    Dialogs->Unsaved.push_back(TUnsavedAnswer::Save);
    EXPECT_TRUE(Window.close());
    EXPECT_EQ(ReadAll(path)[0], 0x70);
    EXPECT_EQ(Dialogs->UnsavedAsked, 4);
}

TEST_F(ViewerTest, SaveWritesTheFileAndSaveAsAnother)
{
    const std::string path = Dir.Write("doc.bin", Bytes(16, 0));
    ASSERT_TRUE(Window.OpenFile(path));
    EditOneByte();
    Action("Datei", "Speichern")->trigger();
    EXPECT_EQ(ReadAll(path)[0], 0x70);
    EXPECT_EQ(Window.windowTitle(), "doc.bin – Reeltrawl-Ansicht");

    EditOneByte();
    Dialogs->SaveNames.push_back(Dir.File("copy.bin"));
    Action("Datei", "Speichern unter…")->trigger();
    EXPECT_EQ(ReadAll(Dir.File("copy.bin")).size(), 16u);
    EXPECT_EQ(ReadAll(path)[0], 0x70) << "the first file stays as saved";
    EXPECT_EQ(Window.windowTitle(), "copy.bin – Reeltrawl-Ansicht");

    // A failed save says why and keeps the changes unsaved.
    EditOneByte();
    Dialogs->SaveNames.push_back(Dir.File("missing/copy.bin"));
    Action("Datei", "Speichern unter…")->trigger();
    ASSERT_EQ(Boxes->Messages.size(), 1u);
    EXPECT_EQ(Boxes->Messages[0],
              "Datei kann nicht gespeichert werden: " + Dir.File("missing/copy.bin") + " (Ordner nicht gefunden)");
    EXPECT_EQ(Window.windowTitle(), "copy.bin* – Reeltrawl-Ansicht");
    // Speichern on closing goes to the open file; where that cannot be written, the window stays.
    std::filesystem::remove(Dir.File("copy.bin"));
    std::filesystem::create_directory(Dir.File("copy.bin"));
    Dialogs->Unsaved.push_back(TUnsavedAnswer::Save);
    Dialogs->Overwrites.push_back(true); // the file is no longer the one opened
    EXPECT_FALSE(Window.close()) << "closing stays when saving failed";
    EXPECT_EQ(Boxes->Messages.size(), 2u);
}

// A file another program changed since it was opened is not saved over
// without asking; a save a crash cut off is finished or undone at the next
// open, as the user says.
TEST_F(ViewerTest, ChangedOnDiskIsAskedAndACutOffSaveRecovered)
{
    const std::string path = Dir.Write("doc.bin", Bytes(16, 0));
    ASSERT_TRUE(Window.OpenFile(path));
    EditOneByte();
    const timespec times[2] = {{0, UTIME_OMIT}, {12345, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    Dialogs->Overwrites.push_back(false);
    Action("Datei", "Speichern")->trigger();
    EXPECT_EQ(ReadAll(path), Bytes(16, 0)) << "nothing written before the answer";
    EXPECT_TRUE(Window.Editor()->Modified());
    Dialogs->Overwrites.push_back(true);
    Action("Datei", "Speichern")->trigger();
    EXPECT_EQ(ReadAll(path)[0], 0x70);
    EXPECT_FALSE(Window.Editor()->Modified());
    EXPECT_TRUE(Dialogs->Overwrites.empty());

    // A save killed by a size limit as it writes into the file: its journal
    // is complete, and nothing is written yet.
    const Bytes old(64 << 10, 0);
    const auto leaveJournal = [&] {
        WriteAll(path, old);
        const pid_t child = ::fork();
        if (child == 0) {
            const rlimit limit{32 << 10, 32 << 10};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            std::signal(SIGXFSZ, SIG_DFL);
            PatchFile(path, {TPatchRun{50000, {0}, {0x55}}});
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_EQ(PatchStateOf(path), TPatchState::NotWritten);
    };
    for (const TRecoveryAnswer answer : {TRecoveryAnswer::Cancel, TRecoveryAnswer::Undo, TRecoveryAnswer::Finish}) {
        leaveJournal();
        Dialogs->Recoveries.push_back(answer);
        Dialogs->Unsaved.push_back(TUnsavedAnswer::Discard);
        const bool opened = Window.OpenFile(path);
        EXPECT_EQ(opened, answer != TRecoveryAnswer::Cancel);
        EXPECT_EQ(PatchStateOf(path), opened ? TPatchState::None : TPatchState::NotWritten);
        EXPECT_EQ(ReadAll(path)[50000], answer == TRecoveryAnswer::Finish ? 0x55 : 0);
        if (opened) {
            EXPECT_EQ(Window.Editor()->ReadByte(50000), ReadAll(path)[50000]);
        }
        if (!opened) RecoverPatch(path, TPatchRecovery::Undo);
        Dialogs->Unsaved.clear();
    }
    EXPECT_EQ(Dialogs->RecoveryStates, std::vector<TPatchState>(3, TPatchState::NotWritten));
    EXPECT_EQ(RecoveryQuestion("/x/doc.bin", TPatchState::NotWritten),
              "Das Speichern von „doc.bin“ wurde unterbrochen, bevor etwas in die Datei geschrieben war. "
              "Das Speichern zu Ende führen oder die alten Bytes zurückschreiben?");

    // The file replaced since by another of the same size: the journal is
    // set aside unasked, and the file opened as it is.
    leaveJournal();
    const Bytes other(64 << 10, 0x33);
    WriteAll(path, other);
    const std::string journal = PatchJournalOf(path);
    Boxes->Messages.clear();
    ASSERT_TRUE(Window.OpenFile(path));
    EXPECT_EQ(ReadAll(path), other);
    EXPECT_EQ(Window.Editor()->ReadByte(50000), 0x33);
    EXPECT_EQ(PatchStateOf(path), TPatchState::None);
    EXPECT_TRUE(PathExists(journal + ".beiseite"));
    ASSERT_EQ(Boxes->Messages.size(), 1u);
    EXPECT_NE(Boxes->Messages[0].find("liegt nun unter " + journal + ".beiseite"), std::string::npos)
        << Boxes->Messages[0];
}

// Another program cuts the file short while it is shown with edits: the
// view, the status bar and the value panel learn the new size with one
// message, the edits stay, and Speichern writes the whole document.
TEST_F(ViewerTest, AFileCutShortUnderTheViewerKeepsTheEdits)
{
    const Bytes data(64 << 10, 0x41);
    const std::string path = Dir.Write("doc.bin", data);
    ASSERT_TRUE(Window.OpenFile(path));
    THexEditor& editor = *Window.Editor();
    editor.WMChar('1');
    editor.WMChar('2');
    ProcessEvents();
    ASSERT_EQ(::truncate(path.c_str(), 1000), 0);
    Press(Qt::Key_PageDown);
    Press(Qt::Key_PageDown);
    Dialogs->Offsets.push_back("0x9000");
    Action("Bearbeiten", "Gehe zu…")->trigger();
    editor.viewport()->repaint();
    ProcessEvents();
    ASSERT_EQ(Boxes->Messages.size(), 1u);
    EXPECT_NE(Boxes->Messages[0].find("„doc.bin“ gekürzt"), std::string::npos) << Boxes->Messages[0];
    EXPECT_EQ(editor.Size(), 1000);
    EXPECT_LT(editor.CursorPosition(), 1000);
    EXPECT_EQ(Field("size"), "1.000 Bytes");
    EXPECT_EQ(editor.ReadByte(0), 0x12);
    EXPECT_EQ(Window.windowTitle(), "doc.bin* – Reeltrawl-Ansicht");

    Action("Datei", "Speichern")->trigger();
    Bytes expected(1000, 0x41);
    expected[0] = 0x12;
    EXPECT_EQ(ReadAll(path), expected);
    EXPECT_EQ(Window.windowTitle(), "doc.bin – Reeltrawl-Ansicht");
    EXPECT_EQ(Boxes->Messages.size(), 1u);

    // Cut again, then saved at once: the save learns it, says so, and the next one writes.
    editor.SetSelStart(0);
    EditOneByte();
    ASSERT_EQ(::truncate(path.c_str(), 100), 0);
    Dialogs->Overwrites.push_back(true);
    Action("Datei", "Speichern")->trigger();
    ProcessEvents();
    EXPECT_EQ(Boxes->Messages.size(), 2u);
    EXPECT_EQ(editor.Size(), 100);
    Action("Datei", "Speichern")->trigger();
    EXPECT_EQ(ReadAll(path).size(), 100u);
    EXPECT_FALSE(editor.Modified());
}

// The place given on the command line lies past 4 GiB of a large file.
TEST_F(ViewerTest, OffsetPast4GiBOfALargeFile)
{
    const std::string path = Dir.File("big.bin");
    WriteAll(path, {});
    ASSERT_EQ(::truncate(path.c_str(), int64_t(6) << 30), 0);
    ASSERT_TRUE(Window.OpenFile(path));
    Window.ShowPlace("0x140000010", "0x20");
    THexEditor& editor = *Window.Editor();
    EXPECT_TRUE(Boxes->Messages.empty());
    EXPECT_EQ(editor.CursorPosition(), 0x140000010);
    EXPECT_EQ(editor.SelectedCount(), 0x20);
    ProcessEvents();
    EXPECT_EQ(Field("position"), "Position 0x140000010 (5.368.709.136)");
    EXPECT_EQ(Field("size"), "6.442.450.944 Bytes");
}

TEST_F(ViewerTest, UndoAndRedoFromTheMenu)
{
    ASSERT_TRUE(Window.OpenFile(Dir.Write("doc.bin", Bytes(16, 0))));
    QAction* undo = Action("Bearbeiten", "Rückgängig");
    QAction* redo = Action("Bearbeiten", "Wiederholen");
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());

    EditOneByte();
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_EQ(undo->text().toStdString(), "&Rückgängig: Byte geändert");
    undo->trigger();
    ProcessEvents();
    EXPECT_EQ(Window.Editor()->ReadByte(0), 0);
    EXPECT_EQ(Window.windowTitle(), "doc.bin – Reeltrawl-Ansicht");
    EXPECT_FALSE(undo->isEnabled());
    ASSERT_TRUE(redo->isEnabled());
    redo->trigger();
    ProcessEvents();
    EXPECT_EQ(Window.Editor()->ReadByte(0), 0x70);
    EXPECT_EQ(Window.windowTitle(), "doc.bin* – Reeltrawl-Ansicht");
}

TEST_F(ViewerTest, OpeningAnotherFileAsksAboutUnsavedChanges)
{
    ASSERT_TRUE(Window.OpenFile(Dir.Write("first.bin", Bytes(16, 0))));
    EditOneByte();
    Dialogs->Unsaved.push_back(TUnsavedAnswer::Cancel);
    EXPECT_FALSE(Window.OpenFile(Dir.Write("second.bin", Bytes(8, 0))));
    EXPECT_EQ(Window.Editor()->DataSize(), 16);
    Dialogs->Unsaved.push_back(TUnsavedAnswer::Discard);
    EXPECT_TRUE(Window.OpenFile(Dir.File("second.bin")));
    EXPECT_EQ(Window.Editor()->DataSize(), 8);
}

TEST_F(ViewerTest, DroppedFileIsOpened)
{
    const std::string path = Dir.Write("dropped.bin", Bytes(33, 5));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    const QPoint centre = Window.rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Window, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(Window.Editor()->DataSize(), 33);
    EXPECT_EQ(Window.windowTitle(), "dropped.bin – Reeltrawl-Ansicht");

    QMimeData text;
    text.setText("no file");
    QDragEnterEvent refused(centre, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Window, &refused);
    EXPECT_FALSE(refused.isAccepted());
}

// The longest texts there can be, a document of 2 GiB - 1 bytes almost all
// selected, in insert mode with unsaved changes: at 500 pixels every field
// shows a whole text, with room the full one.
TEST_F(ViewerTest, StatusBarStaysReadableInANarrowWindow)
{
    Window.resize(500, 400);
    ProcessEvents();
    ASSERT_EQ(Window.width(), 500);
    auto* status = Window.findChild<TViewerStatusBar*>();
    const int max = (int)MaxDocumentSize;
    status->Show({max, max - 1, 1, max - 1, max - 1, true, true});
    ProcessEvents();
    const QString expected[][2] = {
        {"size", "2.147.483.647 Bytes"},
        {"position", "Pos. 0x7FFFFFFE"},
        {"selection", "Auswahl 2.147.483.646 Bytes"},
        {"mode", "EINFG"},
        {"unsaved", "Geändert"},
    };
    for (const auto& [name, text] : expected) {
        const QLabel* field = status->findChild<QLabel*>(name);
        EXPECT_EQ(field->text().toStdString(), text.toStdString());
        EXPECT_GE(field->width(), field->fontMetrics().horizontalAdvance(text)) << name.toStdString();
        EXPECT_LE(field->geometry().right(), status->width()) << name.toStdString();
    }

    Window.resize(1400, 400);
    ProcessEvents();
    EXPECT_EQ(Field("position"), "Position 0x7FFFFFFE (2.147.483.646)");
    EXPECT_EQ(Field("selection"), "Auswahl 0x1–0x7FFFFFFE (2.147.483.646 Bytes)");
}

TEST(ViewerOptions, AnswerLikeTheOtherProgramsWithoutAWindow)
{
    const struct {
        QStringList Args;
        int Exit;
        QString Out; // the start of what is printed on stdout, or of stderr for Exit 2
    } cases[] = {
        {{"--help"}, 0, "Aufruf: reeltrawl-view [--offset N [--length M]] [DATEI]\n"},
        {{"--version"}, 0, "reeltrawl-view " REELTRAWL_VERSION "\nLizenz: GPL-3.0-or-later"},
        {{"--bogus"}, 2, "reeltrawl-view: unbekannte Option --bogus\nAufruf:"},
        {{"--length", "4", "file"}, 2, "reeltrawl-view: --length ohne --offset\n"},
        {{"a", "b"}, 2, "reeltrawl-view: nur eine Datei\n"},
    };
    for (const auto& c : cases) {
        QProcess viewer;
        viewer.start(REELTRAWL_VIEW, c.Args);
        ASSERT_TRUE(viewer.waitForFinished(10000)) << c.Args.join(' ').toStdString();
        EXPECT_EQ(viewer.exitCode(), c.Exit) << c.Args.join(' ').toStdString();
        const QString out = c.Exit == 0 ? viewer.readAllStandardOutput() : viewer.readAllStandardError();
        EXPECT_TRUE(out.startsWith(c.Out)) << out.toStdString();
    }

    // After "--" a name that starts with a dash is a file.
    const char* args[] = {"reeltrawl-view", "--offset", "0x10", "--length=4", "--", "--help"};
    TViewerOptions options;
    EXPECT_EQ(ParseViewerOptions(6, (char**)args, options), -1);
    EXPECT_EQ(options.File, "--help");
    EXPECT_EQ(options.Offset, "0x10");
    EXPECT_EQ(options.Length, "4");
}

TEST_F(ViewerTest, OpensAtAPlaceAndSelectsItsLength)
{
    ASSERT_TRUE(Window.OpenFile(Dir.Write("doc.bin", Bytes(100, 0))));
    THexEditor& editor = *Window.Editor();
    const struct {
        QString Offset, Length;
        int Cursor, Count;   // Cursor -1: refused with a message containing Message
        std::string Message;
    } cases[] = {
        {"0x10", "4", 16, 4, ""},
        {"20", "", 20, 0, ""},
        {"99", "1", 99, 1, ""},
        {"0x10", "0x100", -1, 0, "Länge 0x100 reicht über das Dokumentende: ab 0x10 folgen noch 84 Bytes"},
        {"100", "", -1, 0, "außerhalb des Dokuments"},
        {"abc", "", -1, 0, "„abc“ ist kein Offset"},
        {"1", "x", -1, 0, "„x“ ist keine Länge"},
    };
    for (const auto& c : cases) {
        editor.SetSelStart(50);
        Boxes->Messages.clear();
        Window.ShowPlace(c.Offset, c.Length);
        if (c.Cursor < 0) {
            ASSERT_EQ(Boxes->Messages.size(), 1u) << c.Offset.toStdString();
            EXPECT_NE(Boxes->Messages[0].find(c.Message), std::string::npos) << Boxes->Messages[0];
            EXPECT_EQ(editor.GetCursorPos(), 50);
            continue;
        }
        EXPECT_TRUE(Boxes->Messages.empty()) << c.Offset.toStdString();
        EXPECT_EQ(editor.GetCursorPos(), c.Cursor) << c.Offset.toStdString();
        EXPECT_EQ(editor.SelCount(), c.Count) << c.Offset.toStdString();
    }
}

// Typing into an empty file in insert mode leaves the editor's selected
// placeholder 00 at the end; nobody typed it, so it is neither saved nor
// counted, and typing goes on from it.
TEST_F(ViewerTest, SavesWhatWasTypedWithoutThePlaceholder)
{
    const std::string path = Dir.Write("empty.bin", {});
    ASSERT_TRUE(Window.OpenFile(path));
    THexEditor& editor = *Window.Editor();
    Window.findChild<QCheckBox*>("allowInsertMode")->setChecked(true);
    uint16_t insertKey = VK_INSERT;
    editor.KeyDown(insertKey, {});
    auto type = [&](const char* digits) {
        for (const char* d = digits; *d; ++d) editor.WMChar((uint8_t)*d);
        ProcessEvents();
    };
    type("414243");
    ASSERT_EQ(editor.DataSize(), 4) << "the editor keeps its placeholder";
    EXPECT_EQ(Field("size"), "3 Bytes");
    EXPECT_EQ(Field("selection"), "Keine Auswahl");
    // Nor do the value panel and the clipboard take it for a byte.
    auto* values = Window.findChild<QDockWidget*>("values")->findChild<QTableWidget*>("valueTable");
    EXPECT_EQ(values->item(0, 1)->text(), "–");
    QGuiApplication::clipboard()->setText("before");
    Action("Bearbeiten", "Kopieren")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");

    Action("Datei", "Speichern")->trigger();
    EXPECT_EQ(ReadAll(path), Bytes({0x41, 0x42, 0x43}));
    EXPECT_EQ(Window.windowTitle(), "empty.bin – Reeltrawl-Ansicht");

    // A 00 that was typed is saved; the placeholder after it is not.
    type("4400");
    Action("Datei", "Speichern")->trigger();
    EXPECT_EQ(ReadAll(path), Bytes({0x41, 0x42, 0x43, 0x44, 0x00}));
    EXPECT_EQ(Field("size"), "5 Bytes");
    // Once overwritten, the last byte is typed.
    uint16_t key = VK_INSERT;
    editor.KeyDown(key, {});
    type("7F");
    Action("Datei", "Speichern")->trigger();
    EXPECT_EQ(ReadAll(path), Bytes({0x41, 0x42, 0x43, 0x44, 0x00, 0x7F}));
}

TEST_F(ViewerTest, SearchRefusesWhatItCannotFind)
{
    Bytes data(64, 0);
    data[10] = 0xFC; // "ü" in ANSI
    data[20] = 0x81; // "ü" in the OEM set, which ASCII does not show
    data[30] = 0x42;
    ASSERT_TRUE(Window.OpenFile(Dir.Write("doc.bin", data)));
    THexEditor& editor = *Window.Editor();
    const struct {
        TTranslationType Set;
        TFindQuery Query;
        int Match; // -1: refused with Message
        std::string Message;
    } cases[] = {
        {ttAnsi, {"ü", false}, 10, ""},
        {ttDos8, {"ü", false}, 20, ""},
        {ttASCII, {"ü", false}, -1, "Das Zeichen „ü“ gibt es im Zeichensatz ASCII nicht"},
        {ttEBCDIC, {"ü", false}, -1, "Das Zeichen „ü“ gibt es im Zeichensatz EBCDIC nicht"},
        {ttAnsi, {"Ω", false}, -1, "Das Zeichen „Ω“ gibt es im Zeichensatz ANSI nicht"},
        {ttAnsi, {"42", true}, 30, ""},
        {ttAnsi, {"4 2", true}, -1, "„4 2“ sind keine Hex-Bytes: „4“ ist kein ganzes Byte"},
        {ttAnsi, {"424", true}, -1, "„424“ ist kein ganzes Byte"},
        {ttAnsi, {"", false}, -1, "Nichts eingegeben: der Suchbegriff ist leer"},
        {ttAnsi, {"  ", true}, -1, "Nichts eingegeben: der Suchbegriff ist leer"},
    };
    for (const auto& c : cases) {
        Window.findChild<QComboBox*>("translation")->setCurrentIndex(c.Set);
        editor.SetSelStart(0);
        Boxes->Messages.clear();
        Dialogs->Finds.push_back(c.Query);
        Action("Bearbeiten", "Suchen…")->trigger();
        ProcessEvents();
        const std::string what = c.Query.Text.toStdString();
        if (c.Match >= 0) {
            EXPECT_TRUE(Boxes->Messages.empty()) << what;
            EXPECT_EQ(editor.GetCursorPos(), c.Match) << what;
            EXPECT_EQ(editor.SelCount(), 1) << what;
            const std::string at = HexOffset(c.Match).toStdString();
            EXPECT_EQ(Field("selection"), "Auswahl " + at + "–" + at + " (1 Byte)");
        } else {
            ASSERT_EQ(Boxes->Messages.size(), 1u) << what;
            EXPECT_NE(Boxes->Messages[0].find(c.Message), std::string::npos) << Boxes->Messages[0];
        }
    }
}

// Copy and paste through the clipboard in both panes and both modes; each
// paste and cut is one edit that one Rückgängig takes back.
TEST_F(ViewerTest, CopyAndPasteRoundTripsThroughTheClipboard)
{
    const Bytes original = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};
    const std::string path = Dir.Write("doc.bin", original);
    ASSERT_TRUE(Window.OpenFile(path));
    THexEditor& editor = *Window.Editor();
    QClipboard* clipboard = QGuiApplication::clipboard();
    auto bytes = [&] {
        Bytes b((size_t)editor.DataSize());
        editor.ReadBuffer(b.data(), 0, (int)b.size());
        return b;
    };
    auto run = [&](const QString& menu, const QString& text) {
        Action(menu, text)->trigger();
        ProcessEvents();
    };
    auto undo = [&] { run("Bearbeiten", "Rückgängig"); };

    // Hex pane, overwrite mode: hex digits out, the same bytes in at the cursor.
    SelectBytes(editor, 1, 3);
    run("Bearbeiten", "Kopieren");
    EXPECT_EQ(clipboard->text(), "42 43 44");
    editor.SetSelStart(5);
    run("Bearbeiten", "Einfügen");
    EXPECT_EQ(bytes(), Bytes({'A', 'B', 'C', 'D', 'E', 'B', 'C', 'D'}));
    undo();
    EXPECT_EQ(bytes(), original);
    EXPECT_FALSE(editor.CanUndo());

    // Character pane: text out; in insert mode it goes in before the cursor.
    uint16_t tab = VK_TAB;
    editor.KeyDown(tab, {});
    ASSERT_TRUE(editor.InCharPane());
    SelectBytes(editor, 6, 2);
    run("Bearbeiten", "Kopieren");
    EXPECT_EQ(clipboard->text(), "GH");
    Window.findChild<QCheckBox*>("allowInsertMode")->setChecked(true);
    uint16_t insert = VK_INSERT;
    editor.KeyDown(insert, {});
    editor.SetSelStart(1);
    run("Bearbeiten", "Einfügen");
    EXPECT_EQ(bytes(), Bytes({'A', 'G', 'H', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}));
    undo();
    EXPECT_EQ(bytes(), original);

    // Cut is an insert-mode edit too.
    SelectBytes(editor, 2, 2);
    run("Bearbeiten", "Ausschneiden");
    EXPECT_EQ(clipboard->text(), "CD");
    EXPECT_EQ(bytes(), Bytes({'A', 'B', 'E', 'F', 'G', 'H'}));
    undo();
    EXPECT_EQ(bytes(), original);

    // The other formats.
    SelectBytes(editor, 0, 3);
    Action("Bearbeiten", "Kopieren als")->menu()->actions()[0]->trigger();
    EXPECT_EQ(clipboard->text(), "const unsigned char data[3] = {\n    0x41, 0x42, 0x43\n};\n");
    Action("Bearbeiten", "Kopieren als")->menu()->actions()[1]->trigger();
    EXPECT_EQ(clipboard->text(), "414243");
    EXPECT_TRUE(Boxes->Messages.empty());

    // The keys reach the commands while the editor has the keyboard.
    ShowActive();
    SelectBytes(editor, 4, 1);
    QTest::keyClick(&editor, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), "E");
    editor.SetSelStart(0);
    QTest::keyClick(&editor, Qt::Key_V, Qt::ControlModifier);
    ProcessEvents();
    EXPECT_EQ(bytes(), Bytes({'E', 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}));
}

TEST_F(ViewerTest, PasteAndCutSayWhyTheyCannot)
{
    ASSERT_TRUE(Window.OpenFile(Dir.Write("doc.bin", Bytes(8, 0x41))));
    THexEditor& editor = *Window.Editor();
    const struct {
        QString Clipboard;
        bool CharPane;
        TTranslationType Set;
        const char* Command;
        std::string Message;
    } cases[] = {
        {"xyz", false, ttAnsi, "Einfügen", "„xyz“ sind keine Hex-Bytes"},
        {"4 1", false, ttAnsi, "Einfügen", "„4“ ist kein ganzes Byte"},
        {"", false, ttAnsi, "Einfügen", "Die Zwischenablage enthält keinen Text zum Einfügen"},
        {"41 42 43 44", false, ttAnsi, "Einfügen",
         "Das Einfügen von 4 Bytes ab 0x6 reicht über das Dokumentende (dort folgen noch 2 Bytes)"},
        {"ü", true, ttASCII, "Einfügen", "Das Zeichen „ü“ gibt es im Zeichensatz ASCII nicht"},
        {"", false, ttAnsi, "Ausschneiden",
         "Ausschneiden ändert die Größe und geht nur im Einfügemodus („Einfügen erlaubt“ ankreuzen, dann mit Einfg "
         "umschalten)"},
    };
    for (const auto& c : cases) {
        Window.findChild<QComboBox*>("translation")->setCurrentIndex(c.Set);
        if (editor.InCharPane() != c.CharPane) {
            uint16_t tab = VK_TAB;
            editor.KeyDown(tab, {});
        }
        SelectBytes(editor, 6, std::string(c.Command) == "Ausschneiden" ? 2 : 0);
        QGuiApplication::clipboard()->setText(c.Clipboard);
        Boxes->Messages.clear();
        Action("Bearbeiten", c.Command)->trigger();
        ASSERT_EQ(Boxes->Messages.size(), 1u) << c.Clipboard.toStdString();
        EXPECT_NE(Boxes->Messages[0].find(c.Message), std::string::npos) << Boxes->Messages[0];
        EXPECT_EQ(editor.DataSize(), 8);
        EXPECT_FALSE(editor.Modified());
    }
}

// A search through a document of several slices runs from the event loop,
// shows how far it got, stops on Esc, and finds the match one Find would.
TEST_F(ViewerTest, LongSearchGoesInStepsAndEscStopsIt)
{
    const int at = (10 << 20) - 100;
    ASSERT_TRUE(Window.OpenFile(Dir.Write("big.bin", WithSignatures(10 << 20, {{at, "BIKi"}}))));
    ShowActive();
    THexEditor& editor = *Window.Editor();
    auto* work = Window.findChild<TSteppedWork*>("searchWork");
    work->SetTurn(0);
    auto search = [&] {
        editor.SetSelStart(0);
        Dialogs->Finds.push_back({"42 49 4B 69", true});
        Action("Bearbeiten", "Suchen…")->trigger();
    };

    search();
    ASSERT_TRUE(work->Running());
    EXPECT_EQ(Field("work"), "Suche „42 49 4B 69“: 40 % – Esc bricht ab");
    Press(Qt::Key_Escape);
    EXPECT_FALSE(work->Running());
    EXPECT_EQ(Field("work"), "Suche abgebrochen");
    EXPECT_EQ(editor.SelCount(), 0);

    search();
    while (work->Running()) ProcessEvents();
    EXPECT_EQ(Field("work"), "");
    EXPECT_EQ(editor.GetSelStart(), at);
    EXPECT_EQ(editor.SelCount(), 4);
    EXPECT_TRUE(Boxes->Messages.empty());
}

TEST_F(ViewerTest, RemembersItsSizeAndPanels)
{
    const QStringList panels = {"videos", "header", "values"};
    for (const QString& name : panels) EXPECT_TRUE(Window.findChild<QDockWidget*>(name)->isVisible()) << name.toStdString();
    Window.resize(900, 560);
    Window.findChild<QDockWidget*>("values")->close();
    ProcessEvents();
    ASSERT_TRUE(Window.close());

    TViewerWindow again;
    again.show();
    ProcessEvents();
    EXPECT_EQ(again.size(), QSize(900, 560));
    EXPECT_FALSE(again.findChild<QDockWidget*>("values")->isVisible());
    EXPECT_TRUE(again.findChild<QDockWidget*>("videos")->isVisible());
    EXPECT_TRUE(again.findChild<QDockWidget*>("header")->isVisible());
}

// The Wert panel reads the bytes at the cursor, or at the selection's start.
TEST_F(ViewerTest, TheValuePanelFollowsTheCursorAndTheSelection)
{
    ASSERT_TRUE(Window.OpenFile(Dir.Write("doc.bin", {0x00, 0x01, 0x02, 0xFF, 0xFE, 0x41})));
    THexEditor& editor = *Window.Editor();
    auto* panel = Window.findChild<QDockWidget*>("values");
    auto* table = panel->findChild<QTableWidget*>("valueTable");
    auto value = [&](int row, int column) { return table->item(row, column)->text().toStdString(); };

    editor.SetSelStart(1);
    ProcessEvents();
    EXPECT_EQ(panel->windowTitle(), "Wert bei 0x1");
    EXPECT_EQ(value(2, 0), "16 Bit mit Vorzeichen");
    EXPECT_EQ(value(2, 1), "513");
    EXPECT_EQ(value(2, 2), "258");
    SelectBytes(editor, 3, 2);
    ProcessEvents();
    EXPECT_EQ(panel->windowTitle(), "Wert bei 0x3");
    EXPECT_EQ(value(2, 1), "-257");
    EXPECT_EQ(value(4, 1), "–") << "32 bits need more bytes than the document has";

    editor.SetSelStart(5);
    Window.findChild<QComboBox*>("translation")->setCurrentIndex(ttEBCDIC);
    EXPECT_EQ(value(table->rowCount() - 1, 0), "Zeichen (EBCDIC)");
}

// Right-clicking the hex or character pane offers the commands on the
// selection; they work on the document as the Bearbeiten menu's do.
TEST_F(ViewerTest, TheEditorHasAContextMenu)
{
    ASSERT_TRUE(Window.OpenFile(Dir.Write("doc.bin", {0x42, 0x49, 0x4B, 0x69})));
    QWidget* pane = Window.Editor()->viewport();
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), pane->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(pane, &click);
    auto* menu = Window.findChild<QMenu*>("editMenu");
    ASSERT_TRUE(menu->isVisible());
    QStringList texts;
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) texts << a->text().remove('&');
    EXPECT_EQ(texts, (QStringList{"Ausschneiden", "Kopieren", "Kopieren als", "Einfügen", "Alles markieren", "Gehe zu…"}));
    const auto entry = [&](const QString& text) {
        for (QAction* a : menu->actions())
            if (a->text().remove('&') == text) return a;
        return (QAction*)nullptr;
    };
    entry("Alles markieren")->trigger();
    EXPECT_EQ(Window.Editor()->SelCount(), 4);
    entry("Kopieren")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "42 49 4B 69");
    menu->close();
}

// A panel left floating, even where no screen is now, comes back shown and
// on a screen; the Ansicht menu names it as it is named, whatever title it
// shows, and puts every panel back in its place.
TEST_F(ViewerTest, PanelsComeBackFloatingAndCanBeArrangedAnew)
{
    auto* values = Window.findChild<QDockWidget*>("values");
    values->setFloating(true);
    values->move(-5000, -5000);
    ProcessEvents();
    ASSERT_TRUE(Window.close());

    TViewerWindow again;
    again.show();
    ProcessEvents();
    ASSERT_TRUE(again.OpenFile(Dir.Write("doc.bin", Bytes(10, 1))));
    auto* restored = again.findChild<QDockWidget*>("values");
    EXPECT_TRUE(restored->isFloating());
    EXPECT_TRUE(restored->isVisible());
    EXPECT_NE(QGuiApplication::screenAt(restored->geometry().center()), nullptr);

    QMenu* view = nullptr;
    for (QAction* m : again.menuBar()->actions())
        if (m->text().remove('&') == "Ansicht") view = m->menu();
    ASSERT_NE(view, nullptr);
    QStringList texts;
    for (QAction* a : view->actions())
        if (!a->isSeparator()) texts << a->text().remove('&');
    EXPECT_EQ(texts, (QStringList{"Anordnung zurücksetzen", "Videos", "Header", "Wert"}));
    EXPECT_TRUE(restored->windowTitle().startsWith("Wert bei"));

    again.findChild<QDockWidget*>("header")->close();
    view->actions()[0]->trigger();
    ProcessEvents();
    for (const char* name : {"videos", "header", "values"}) {
        auto* panel = again.findChild<QDockWidget*>(name);
        EXPECT_TRUE(panel->isVisible()) << name;
        EXPECT_FALSE(panel->isFloating()) << name;
    }
    EXPECT_TRUE(view->actions()[4]->isChecked());
    view->actions()[4]->trigger();
    EXPECT_FALSE(restored->isVisible()) << "Wert hidden from the menu";
}

// The Videos panel's context menu saves a video as the document holds it,
// edits included, and copies its row; an overwrite of the header shows in
// the row at once, as in the Header panel.
TEST_F(ViewerTest, TheVideosPanelSavesAVideoAndFollowsItsHeader)
{
    const Bytes video = MakeBink(TBinkSpec{});
    const int at = 1000;
    ASSERT_TRUE(Window.OpenFile(Dir.Write("game.dat", Concat({Bytes(at, 0), video, Bytes(500, 0)}))));
    auto* panel = Window.findChild<TVideosPanel*>("videos");
    while (panel->Scanning()) ProcessEvents();
    auto* table = panel->findChild<QTableWidget*>("videoTable");
    ASSERT_EQ(table->rowCount(), 1);
    THexEditor& editor = *Window.Editor();

    const auto cell = [&](int column) { return table->item(0, column)->text().toStdString(); };
    const auto entry = [&](const QString& text) {
        for (QAction* a : panel->findChild<QMenu*>("videoMenu")->actions())
            if (a->text() == text) return a;
        return (QAction*)nullptr;
    };

    // Width 320 (40 01 00 00) becomes 0x1140 (4416) by a typed digit: the row follows.
    editor.SetSelStart(at + 21);
    editor.WMChar('1');
    ProcessEvents();
    EXPECT_FALSE(panel->Scanning()) << "the same length: no new scan";
    EXPECT_EQ(cell(FactPicture), "4416 × 240");

    table->selectRow(0);
    const std::string saved = Dir.File("saved.bik");
    Dialogs->SaveNames.push_back(saved);
    entry("Video speichern unter…")->trigger();
    Bytes edited = video;
    edited[21] = 0x11;
    EXPECT_EQ(ReadAll(saved), edited);
    EXPECT_TRUE(Boxes->Messages.empty());
    const QString row = "1\t0x3E8\t" + QString::fromStdString(ByteCountText((int64_t)video.size())) + "\tBIKi\t";
    entry("Zeile kopieren")->trigger();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(row));
    // Ctrl+C in the list copies the row too, not the editor's selection.
    QGuiApplication::clipboard()->clear();
    ShowActive();
    table->setFocus();
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(row)) << QGuiApplication::clipboard()->text().toStdString();
    Window.Editor()->setFocus();

    // No frames: the verdict changes, and the list is found anew.
    editor.SetSelStart(at + 8);
    editor.WMChar('0');
    editor.WMChar('0');
    ProcessEvents();
    while (panel->Scanning()) ProcessEvents();
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(cell(FactVerdict), "ungültig: Frames nicht zwischen 1 und 1000000");
    EXPECT_EQ(cell(FactLength), "–");
}

// Typing into a video's header keeps the header shown, the field that no
// longer holds in red, though the list no longer counts it a video.
TEST_F(ViewerTest, TheHeaderBeingEditedStaysInItsPanel)
{
    const int at = 1000;
    ASSERT_TRUE(Window.OpenFile(Dir.Write("game.dat", Concat({Bytes(at, 0), MakeBink(TBinkSpec{}), Bytes(500, 0)}))));
    auto* videos = Window.findChild<TVideosPanel*>("videos");
    while (videos->Scanning()) ProcessEvents();
    THexEditor& editor = *Window.Editor();
    editor.SetSelStart(at + 20); // the width
    for (const char digit : {'F', 'F', '1', 'F'}) editor.WMChar((uint8_t)digit);
    ProcessEvents();
    while (videos->Scanning()) ProcessEvents();
    ProcessEvents();
    ASSERT_EQ(videos->Videos().size(), 1u);
    ASSERT_EQ(videos->Videos()[0].Length, 0) << "no longer a video";
    const auto* verdict = Window.findChild<QLabel*>("headerVerdict");
    EXPECT_TRUE(verdict->text().startsWith("Bink-Header bei 0x3E8")) << verdict->text().toStdString();
    EXPECT_TRUE(verdict->text().contains("Feld „Breite“ bei 0x3FC")) << verdict->text().toStdString();
    const auto* table = Window.findChild<QTableWidget*>("headerTable");
    int red = -1;
    for (int r = 0; r < table->rowCount(); ++r)
        if (table->item(r, 0)->text().endsWith("✗")) red = r;
    ASSERT_GE(red, 0);
    EXPECT_EQ(table->item(red, 1)->text(), "0x3FC");

    // Away from the header, the panel has nothing to show.
    editor.SetSelStart(at + 200);
    ProcessEvents();
    EXPECT_EQ(verdict->text(), "Kein Video unter dem Cursor");
}
