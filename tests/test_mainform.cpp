// The main window: its components, Open and Beenden, and the German dialogs.
#include "MainFormFixture.h"

#include "Files.h"
#include "HexEditor.h"
#include "OpenDialog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>

class MainFormTest : public MainFormFixture {};

TEST_F(MainFormTest, StartsWithOnlyItsTwoButtonsAndAnEmptyStatusLine)
{
    Form->show();
    ProcessEvents();
    EXPECT_EQ(Form->windowTitle(), "Reeltrawl");
    std::vector<std::string> visible;
    for (QWidget* w : Form->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w->isVisible()) visible.push_back(w->objectName().toStdString());
    std::sort(visible.begin(), visible.end());
    EXPECT_EQ(visible, (std::vector<std::string>{"EndBtn", "Open", "StatusBar1"}));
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

TEST_F(MainFormTest, OpenThenAFileShowsLoadingAndTheTimerStartsTheRun)
{
    Form->edtStart->setText("5000");
    Form->ScanFinished = true;
    Script->Files.push_back(Dir.Write("container.bin", WithSignatures(3000, {{0, "BIKi"}})));
    Form->OpenClick(Form->Open);
    EXPECT_EQ(Form->StatusText(), "Datei wird geladen. Bitte warten...");
    EXPECT_EQ(Form->edtStart->text(), "");
    EXPECT_FALSE(Form->ScanFinished);
    EXPECT_TRUE(Form->Timer1->isActive());
    EXPECT_TRUE(Form->Timer1->isSingleShot());
    EXPECT_EQ(Form->Timer1->interval(), 1000);

    QElapsedTimer clock;
    clock.start();
    while (Form->StatusText() != "Daten erfolgreich extrahiert!" && clock.elapsed() < 10000) ProcessEvents();
    EXPECT_EQ(Tracks(), std::vector<std::string>{"Track001.bik"});
    EXPECT_FALSE(Form->Timer1->isActive());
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
