#include "RunResults.h"

#include "VideoList.h"

#include <algorithm>

#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QVBoxLayout>

TRunResults::TRunResults(QWidget& window, QVBoxLayout& layout)
    : List(new TVideoList(&window)), FolderLine(new QLabel(&window)), FWindow(window)
{
    List->hide();
    FolderLine->setObjectName("FolderLabel");
    FolderLine->setWordWrap(true);
    FolderLine->hide();
    layout.addWidget(List, 1);
    layout.addWidget(FolderLine);
    QObject::connect(FolderLine, &QLabel::linkActivated, List, [this] { List->OpenOnDesktop(FFolder); });
    QObject::connect(List, &TVideoList::ColumnsMeasured, List, [this] { WidenForColumns(); });
}

// The first row shows the list, and the window grows to hold it.
void TRunResults::Add(const TVideo& video)
{
    if (List->isHidden()) {
        List->show();
        FolderLine->show();
        GrowWindow();
    }
    List->Add(video);
}

void TRunResults::ShowFolder(const std::string& folder, bool numbersOn)
{
    FFolder = folder;
    QString line = "Track-Dateien in: <a href=\"folder\">" + QString::fromStdString(folder).toHtmlEscaped() + "</a>";
    QString note;
    if (numbersOn)
        note = "Nummeriert nach der höchsten Nummer dort: ein anderes Fenster oder ein anderer Lauf schreibt "
               "ebenfalls in diesen Ordner.";
    if (!note.isEmpty()) line += "<br>" + note.toHtmlEscaped();
    FolderLine->setText(line);
    List->setToolTip(note);
}

// Before the list is there, the window grows just enough for the line and
// goes back to its size when the wait ends.
void TRunResults::ShowWaiting(const std::string& text)
{
    const bool listShown = !List->isHidden();
    if (text.empty()) {
        FolderLine->setVisible(listShown);
        if (!listShown) FWindow.resize(FSizeBeforeWait);
        return;
    }
    FolderLine->setText(QString::fromStdString(text).toHtmlEscaped());
    if (!listShown) {
        FSizeBeforeWait = FWindow.size();
        FolderLine->show();
        FWindow.layout()->activate();
        FWindow.resize(FWindow.width(), std::max(FWindow.height(), FWindow.layout()->totalHeightForWidth(FWindow.width())));
    }
}

// Grown to the right and down as far as the screen allows.
void TRunResults::GrowWindow()
{
    ResizeWithinScreen({std::max(FWindow.width(), 900), FWindow.height() + 240});
}

// Wider where a column would be cut, never narrower: the user's own width
// holds as long as the columns fit in it.
void TRunResults::WidenForColumns()
{
    const int missing = List->ColumnsWidth() - List->width();
    if (missing > 0 && !List->isHidden() && !FWindow.isMaximized() && !FWindow.isFullScreen())
        ResizeWithinScreen({FWindow.width() + missing, FWindow.height()});
}

void TRunResults::ResizeWithinScreen(QSize size)
{
    QScreen* screen = FWindow.screen();
    if (!screen) {
        FWindow.resize(size);
        return;
    }
    const QRect room = screen->availableGeometry();
    const QSize border = FWindow.frameGeometry().size() - FWindow.size();
    FWindow.resize(size.boundedTo(room.size() - border).expandedTo(FWindow.size()));
    const QRect frame = FWindow.frameGeometry();
    FWindow.move(std::clamp(frame.left(), room.left(), std::max(room.left(), room.right() + 1 - frame.width())),
                 std::clamp(frame.top(), room.top(), std::max(room.top(), room.bottom() + 1 - frame.height())));
}
