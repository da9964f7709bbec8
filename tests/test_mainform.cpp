// The main window: its components, Open and Beenden, and the German dialogs.
#include "MainFormFixture.h"

#include "BinkMaker.h"
#include "Files.h"
#include "HexEditor.h"
#include "OpenDialog.h"
#include "VideoList.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QUrl>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>

#include <functional>
#include <tuple>

class MainFormTest : public MainFormFixture {
protected:
    // Drags the URLs (local paths or other) onto the window and drops them
    // there; true when the window took the drop.
    bool Drop(const std::vector<std::string>& targets)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const std::string& t : targets)
            urls.push_back(t[0] == '/' ? QUrl::fromLocalFile(QString::fromStdString(t)) : QUrl(QString::fromStdString(t)));
        data.setUrls(urls);
        const QPoint at(100, 30);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Form.get(), &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Form.get(), &drop);
        return drop.isAccepted();
    }
    // Open with a file, a file named on the command line and a file dropped on
    // the window: each starts a run on path.
    std::vector<std::pair<const char*, std::function<void()>>> WaysToStart(const std::string& path)
    {
        return {
            {"Öffnen", [this, path] { Script->Files.push_back(path); Form->OpenClick(Form->Open); }},
            {"command line", [this, path] { Form->RunFile(path); }},
            {"drop", [this, path] { EXPECT_TRUE(Drop({path})); }},
        };
    }
};

TEST_F(MainFormTest, StartsWithOnlyItsTwoButtonsAndAnEmptyStatusLine)
{
    Form->show();
    ProcessEvents();
    EXPECT_EQ(Form->windowTitle(), "Reeltrawl");
    std::vector<std::string> visible;
    for (QWidget* w : Form->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w->isVisible()) visible.push_back(w->objectName().toStdString());
    std::sort(visible.begin(), visible.end());
    EXPECT_EQ(visible, (std::vector<std::string>{"EndBtn", "ExactCut", "Open", "StatusBar1"}));
    EXPECT_EQ(Form->StatusText(), "");
    EXPECT_EQ(Form->StatusBar1->height(), 19);
    EXPECT_EQ(Form->StatusBar1->geometry().bottom(), Form->rect().bottom());

    struct TComponent {
        QWidget* Widget;
        const char* Name;
        QString Caption;
        QRect Geometry;
    };
    const std::vector<TComponent> table = {
        {Form->Open, "Open", "&Öffnen", {8, 8, 75, 25}},
        {Form->EndBtn, "EndBtn", "&Beenden", {184, 8, 75, 25}},
        {Form->Label1, "Label1", "Startwert:", {8, 40, 50, 13}},
        {Form->Label2, "Label2", "Endwert:", {144, 40, 50, 13}},
        {Form->edtStart, "edtStart", "", {8, 56, 121, 21}},
        {Form->edtEnd, "edtEnd", "", {144, 56, 121, 21}},
        {Form->Search, "Search", "&Suchen", {112, 80, 75, 25}},
        {Form->Rip, "Rip", "&Grabben", {192, 80, 75, 25}},
        {Form->HexEditor1, "HexEditor1", "", {32, 80, 25, 25}},
    };
    for (const TComponent& c : table) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Widget->objectName(), c.Name);
        EXPECT_EQ(c.Widget->geometry(), c.Geometry);
        if (auto* button = qobject_cast<QPushButton*>(c.Widget)) {
            EXPECT_EQ(button->text(), c.Caption);
        } else if (auto* label = qobject_cast<QLabel*>(c.Widget)) {
            EXPECT_EQ(label->text(), c.Caption);
        }
    }
    // Tab order among the components that take part in it.
    std::vector<QWidget*> order = {Form->HexEditor1, Form->Search, Form->Open, Form->Rip,
                                   Form->edtStart,   Form->edtEnd, Form->EndBtn};
    std::vector<QWidget*> chain;
    for (QWidget* w = Form->HexEditor1; chain.size() < order.size(); w = w->nextInFocusChain())
        if (std::find(order.begin(), order.end(), w) != order.end()) chain.push_back(w);
    EXPECT_EQ(chain, order);

    EXPECT_EQ(Form->OpenDialog1->Filter, "Alle Dateien (*.*)|*.*");
    EXPECT_EQ(Form->HexEditor1->DocName(), "Untitled");
    EXPECT_EQ(Form->TrackNumber, 1);
}

TEST_F(MainFormTest, OpenThenCancelOnlyForgetsTheVersion)
{
    Form->BinkVersion = 3;
    Form->edtStart->setText("5000");
    Form->OpenClick(Form->Open); // no file queued: the dialog is cancelled
    EXPECT_EQ(Form->BinkVersion, 0);
    EXPECT_EQ(Form->edtStart->text(), "5000");
    EXPECT_TRUE(Statuses.empty());
    EXPECT_FALSE(Form->Timer1->isActive());
}

// Open with a file, a file named on the command line and a file dropped on
// the window all start the same run: the loading text at once, the scan a
// second later from the timer.
TEST_F(MainFormTest, EveryWayToChooseAFileShowsLoadingAndTheTimerStartsTheRun)
{
    const std::string path = Dir.Write("container.bin", WithSignatures(3000, {{0, "BIKi"}}));
    for (const auto& [name, start] : WaysToStart(path)) {
        SCOPED_TRACE(name);
        NewForm();
        Form->edtStart->setText("5000");
        Form->ScanFinished = true;
        start();
        EXPECT_EQ(Form->StatusText(), "Datei wird geladen. Bitte warten...");
        EXPECT_EQ(Form->edtStart->text(), "");
        EXPECT_FALSE(Form->ScanFinished);
        EXPECT_TRUE(Form->Timer1->isActive());
        EXPECT_TRUE(Form->Timer1->isSingleShot());
        EXPECT_EQ(Form->Timer1->interval(), 1000);
        EXPECT_TRUE(Form->Running());

        QElapsedTimer clock;
        clock.start();
        while (Form->Running() && clock.elapsed() < 10000) ProcessEvents();
        EXPECT_EQ(Form->StatusText(), "Daten erfolgreich extrahiert!");
        EXPECT_EQ(Tracks(), std::vector<std::string>{"Track001.bik"});
        EXPECT_TRUE(Boxes.empty());
    }
}

// Only one local file is taken, and none while a run is going on.
TEST_F(MainFormTest, DropsThatAreRefused)
{
    const std::string path = Dir.Write("container.bin", WithSignatures(3000, {{0, "BIKi"}}));
    EXPECT_FALSE(Drop({path, path}));
    EXPECT_FALSE(Drop({"https://example.org/container.bin"}));
    EXPECT_FALSE(Form->Running());

    std::vector<bool> taken;
    Form->OnRipProgress = [&](const std::string&, int64_t, int64_t) { taken.push_back(Drop({path})); };
    Form->RunFile(path);
    EXPECT_FALSE(Drop({path})); // waiting for the timer
    Form->Timer1Timer(Form->Timer1);
    EXPECT_EQ(taken, std::vector<bool>{false});
    EXPECT_EQ(Tracks(), std::vector<std::string>{"Track001.bik"});
    EXPECT_TRUE(Drop({path}));
}

// The bar sits in the status bar, shows how far into the file the run is,
// and is gone when no run is going on.
TEST_F(MainFormTest, ProgressBarShowsThePositionDuringARunOnly)
{
    Form->show();
    auto* bar = Form->StatusBar1->findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVisible());
    std::vector<int> values;
    const auto record = [&] {
        EXPECT_TRUE(bar->isVisible());
        values.push_back(bar->value());
    };
    QObject::connect(Form->StatusBar1, &QStatusBar::messageChanged, record);
    Form->OnRipProgress = [&](const std::string&, int64_t, int64_t) { record(); };
    const auto showLoadProgress = Form->HexEditor1->OnLoadProgress;
    Form->HexEditor1->OnLoadProgress = [&](int64_t done, int64_t total) {
        showLoadProgress(done, total);
        record();
    };
    const int size = 4 << 20; // four videos of 1 MiB, each copied in one chunk and a rest
    RunOn(Dir.Write("container.bin", WithSignatures(size, {{0, "BIKi"}, {1 << 20, "BIKi"}, {2 << 20, "BIKi"},
                                                           {3 << 20, "BIKi"}})));
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(Form->StatusText(), "Daten erfolgreich extrahiert!");
    // The loading text; the load (one chunk); "Engine gestartet." and the
    // extraction text; two chunks per video; the last text at the end.
    const std::vector<int> expected = {0, 1000, 0, 0, 250, 250, 500, 500, 750, 750, 1000, 1000, 1000};
    EXPECT_EQ(values, expected);
    EXPECT_GT(bar->geometry().left(), Form->StatusBar1->width() / 2);
    EXPECT_LE(bar->height(), 12);
}

// Where the Track files go is named in the status bar's tooltip.
TEST_F(MainFormTest, StatusBarTooltipNamesTheTrackFolder)
{
    const std::string programFolder = ExtractFilePath(Application().ExeName());
    EXPECT_EQ(Form->StatusBar1->toolTip().toStdString(), "Track-Dateien: " + programFolder);
}

// Two runs never interleave: Open is off while one is going on.
TEST_F(MainFormTest, OpenIsOffDuringARun)
{
    std::vector<bool> openEnabled;
    Form->OnRipProgress = [&](const std::string&, int64_t, int64_t) { openEnabled.push_back(Form->Open->isEnabled()); };
    RunOn(Dir.Write("container.bin", WithSignatures(3000, {{0, "BIKi"}})));
    EXPECT_EQ(openEnabled, std::vector<bool>{false});
    EXPECT_TRUE(Form->Open->isEnabled());
}

TEST_F(MainFormTest, BeendenClosesTheWindowAndTheWorkingCopyGoesWithIt)
{
    Form->show();
    RunOn(Dir.Write("container.bin", WithSignatures(3000, {{0, "BIKi"}})));
    const std::string workCopy = Form->HexEditor1->WorkFileName();
    ASSERT_TRUE(PathExists(workCopy));
    Form->EndBtn->click();
    EXPECT_FALSE(Form->isVisible());
    Form.reset();
    EXPECT_FALSE(PathExists(workCopy));
}

TEST_F(MainFormTest, QtsOwnDialogsSpeakGerman)
{
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), "&Ja");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&No"), "&Nein");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Abbrechen");
    EXPECT_EQ(QCoreApplication::applicationVersion(), "1.1.0.3");
}

// Beenden or the close box during a copy stops the run at the next chunk,
// in either cut: the Track file being written goes, no box.
TEST_F(MainFormTest, ClosingDuringARunStopsItAndRemovesTheTrackFileBeingWritten)
{
    const std::vector<std::pair<const char*, std::function<void()>>> closes = {
        {"Beenden", [&] { Form->EndBtn->click(); }},
        {"close box", [&] { Form->close(); }},
    };
    TBinkSpec spec;
    spec.FrameBytes = 400000; // some 4 MB, copied in several chunks
    const std::string path = Dir.Write("container.bin", MakeBink(spec));
    for (bool exact : {false, true}) {
        for (const auto& [name, closeWindow] : closes) {
            SCOPED_TRACE(std::string(name) + (exact ? ", exact cut" : ""));
            NewForm();
            Form->ExactCut->setChecked(exact);
            Form->show();
            int closed = 0;
            QObject::connect(Form->StatusBar1, &QStatusBar::messageChanged, [&](const QString& text) {
                if (text == "Daten werden extrahiert. Bitte warten...") ++closed, closeWindow();
            });
            RunOn(path);
            EXPECT_EQ(closed, 1);
            EXPECT_FALSE(Form->isVisible());
            EXPECT_FALSE(Form->Running());
            EXPECT_TRUE(Tracks().empty());
            EXPECT_TRUE(Boxes.empty());
        }
    }
}

// From the moment a run is started, by any way, Öffnen and drops are refused
// until it has ended.
TEST_F(MainFormTest, ARunOwnsTheWindowFromItsStart)
{
    const std::string path = Dir.Write("container.bin", WithSignatures(3000, {{0, "BIKi"}}));
    const std::string other = Dir.Write("other.bin", WithSignatures(3000, {{0, "BIKh"}}));
    for (const auto& [name, start] : WaysToStart(path)) {
        SCOPED_TRACE(name);
        NewForm();
        start();
        EXPECT_FALSE(Form->Open->isEnabled());
        Script->Files.push_back(other);
        Form->Open->click();
        Form->OpenClick(Form->Open);
        EXPECT_EQ(Script->Files.size(), 1u); // the dialog never came
        EXPECT_FALSE(Drop({other}));
        Form->Timer1Timer(Form->Timer1);
        EXPECT_EQ(Form->BinkVersion, 1);
        EXPECT_EQ(ReadAll(Out + "/Track001.bik"), ReadAll(path));
        EXPECT_TRUE(Form->Open->isEnabled());
        Script->Files.clear();
    }
}

// A row of the list plays its Track file (Enter, double-click), opens the
// folder (from the row or the folder's name below the list), copies itself,
// and shows the video in reeltrawl-view.
TEST_F(MainFormTest, ActionsOnARowOfTheList)
{
    const std::string path = Dir.Write("container.bin", WithSignatures(5000, {{0, "BIKi"}, {3000, "BIKi"}}));
    Form->show();
    RunOn(path);
    TVideoList* list = Form->VideoList;
    ASSERT_EQ(list->topLevelItemCount(), 2);
    std::vector<std::string> calls;
    list->OpenUrl = [&](const QUrl& url) {
        calls.push_back("open " + url.toLocalFile().toStdString());
        return true;
    };
    list->StartProgram = [&](const std::string& program, const std::vector<std::string>& arguments) {
        std::string call = std::filesystem::path(program).filename().string();
        for (const std::string& argument : arguments) call += " " + argument;
        calls.push_back(call);
        return 0;
    };
    list->setCurrentItem(list->topLevelItem(1));
    const QPoint row = list->visualItemRect(list->topLevelItem(1)).center();
    const auto mouse = [&](QEvent::Type type) {
        QMouseEvent event(type, row, list->viewport()->mapToGlobal(row), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &event);
    };
    const std::string track = Out + "/Track002.bik";
    const std::vector<std::tuple<const char*, std::function<void()>, std::string>> cases = {
        {"Enter", [&] {
             QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
             QCoreApplication::sendEvent(list, &enter);
         }, "open " + track},
        {"double-click", [&] {
             mouse(QEvent::MouseButtonPress);
             mouse(QEvent::MouseButtonRelease);
             mouse(QEvent::MouseButtonDblClick);
             mouse(QEvent::MouseButtonRelease);
         }, "open " + track},
        {"folder", [&] { list->OpenFolder(); }, "open " + Out},
        {"folder's name", [&] { emit Form->FolderLabel->linkActivated("folder"); }, "open " + Out + "/"},
        {"viewer", [&] { list->ShowInViewer(); }, "reeltrawl-view --offset 3000 --length 2000 -- " + path},
    };
    for (const auto& [name, act, expected] : cases) {
        SCOPED_TRACE(name);
        calls.clear();
        act();
        EXPECT_EQ(calls, std::vector<std::string>{expected});
    }
    // Nothing on the desktop opens it: said so.
    list->OpenUrl = [](const QUrl&) { return false; };
    list->PlayTrack();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "Kein Programm zum Öffnen gefunden: " + track);

    list->CopyRow();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), list->RowTexts(1).join('\t'));
    EXPECT_TRUE(list->RowTexts(1).join('\t').startsWith("2\t0xBB8\t2.000 Bytes\tBIKi\t"));
    EXPECT_TRUE(Form->FolderLabel->isVisible());
    EXPECT_TRUE(Form->FolderLabel->text().contains(QString::fromStdString(Out + "/")));

    // The next run starts with an empty list.
    RunOn(Dir.Write("nothing.bin", WithSignatures(5000, {})));
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_EQ(Form->StatusText(), "Keine Bink-Videos gefunden!");
}
