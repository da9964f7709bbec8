// The viewer window: it renders a file through the real canvas without
// complaints from Qt, its settings reach the editor, and its status bar
// follows the editor's state.
#include "TestSupport.h"
#include "ViewerWindow.h"

#include "Application.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QSpinBox>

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
} // namespace

TEST(Viewer, RendersAFileWithoutComplaints)
{
    TempDir dir;
    Bytes data(4096);
    for (size_t i = 0; i < data.size(); ++i) data[i] = (uint8_t)(i * 7);
    Complaints.clear();
    QtMessageHandler previous = qInstallMessageHandler(Collect);

    TViewerWindow window;
    ASSERT_TRUE(window.OpenFile(dir.Write("movie.dat", data)));
    window.show();
    ProcessEvents();
    QImage shot = window.grab().toImage();

    qInstallMessageHandler(previous);
    EXPECT_TRUE(Complaints.isEmpty()) << Complaints.join("\n").toStdString();
    EXPECT_FALSE(shot.isNull());
    EXPECT_EQ(window.Editor()->DataSize(), 4096);
    EXPECT_TRUE(window.Editor()->isVisible());
    EXPECT_GT(BluePixels(shot), 500);
    EXPECT_TRUE(window.windowTitle().startsWith("movie.dat"));
}

TEST(Viewer, SettingsReachTheEditorAndTheStatusFollowsIt)
{
    TempDir dir;
    TViewerWindow window;
    THexEditor& editor = *window.Editor();
    ASSERT_TRUE(window.OpenFile(dir.Write("doc.bin", Bytes(100, 0x41))));

    window.findChild<QSpinBox*>("bytesPerLine")->setValue(8);
    window.findChild<QSpinBox*>("bytesPerColumn")->setValue(4);
    window.findChild<QComboBox*>("offsetDisplay")->setCurrentIndex(2);
    window.findChild<QComboBox*>("translation")->setCurrentIndex(4);
    window.findChild<QCheckBox*>("swapNibbles")->setChecked(true);
    window.findChild<QCheckBox*>("maskWhiteSpaces")->setChecked(false);
    window.findChild<QCheckBox*>("allowInsertMode")->setChecked(true);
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
    EXPECT_TRUE(window.StatusText().contains("Auswahl 0x2–0x11 (16 Bytes)")) << window.StatusText().toStdString();
    editor.ResetSelection(true);
    ProcessEvents();
    const int cursor = editor.GetCursorPos();
    const QString position = QString("Position 0x%1 (%2)").arg(QString::number(cursor, 16).toUpper()).arg(cursor);
    EXPECT_TRUE(window.StatusText().contains(position)) << window.StatusText().toStdString();
    EXPECT_TRUE(window.StatusText().contains("Keine Auswahl"));
}

TEST(Viewer, UnreadableFileIsReportedAndTheDocumentKept)
{
    TempDir dir;
    auto* scripted = new TScripted;
    auto previous = Application().SetInteraction(std::unique_ptr<TInteraction>(scripted));
    TViewerWindow window;
    ASSERT_TRUE(window.OpenFile(dir.Write("doc.bin", Bytes(10, 1))));
    EXPECT_FALSE(window.OpenFile(dir.File("missing.bin")));
    EXPECT_EQ(window.Editor()->DataSize(), 10);
    ASSERT_EQ(scripted->Messages.size(), 1u);
    EXPECT_NE(scripted->Messages[0].find("missing.bin"), std::string::npos);
    Application().SetInteraction(std::move(previous));
}
