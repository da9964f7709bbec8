#include "VideoList.h"

#include "Application.h"
#include "CarveError.h"
#include "CheckText.h"
#include "DetachedStart.h"
#include "FactText.h"
#include "WrittenTrack.h"

#include <QAction>
#include <QClipboard>
#include <QScrollBar>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <unistd.h>

namespace {
// The facts every list of videos shows, decoding's verdict, then the Track file.
QStringList Heads()
{
    QStringList heads;
    for (const char* head : FactHeads) heads << head;
    return heads << CheckHead << "Track-Datei";
}
enum { ColCheck = FactColumnCount, ColTrack };
// The first frame beside the row's number; the place is kept from the start,
// so that rows and columns do not move when the pictures come.
const QSize PictureBox(64, 40);
QIcon NoPictureYet()
{
    QPixmap blank(PictureBox);
    blank.fill(Qt::transparent);
    return blank;
}
// A long verdict or Prüfung shortens; its tooltip holds it whole.
constexpr int CheckWidth = 260;

// The folder of this program, where reeltrawl-view is looked for first.
std::string ProgramFolder()
{
    return QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
}

// A path as a file URL, its bytes percent-encoded: a name that is not UTF-8
// reaches the desktop unchanged, which a QString could not carry.
QUrl FileUrl(const std::string& path)
{
    return QUrl::fromEncoded("file://" + QByteArray::fromStdString(path).toPercentEncoding("/"));
}

// An entry of the list's context menu; its keys, shown in the menu's
// shortcut column, work while the list has the focus.
QAction* AddAction(TVideoList* list, const QString& text, const QList<QKeySequence>& keys, void (TVideoList::*slot)())
{
    auto* action = new QAction(text, list);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WidgetShortcut);
    QObject::connect(action, &QAction::triggered, list, slot);
    list->addAction(action);
    return action;
}
} // namespace

TVideoList::TVideoList(QWidget* parent)
    : QTreeWidget(parent), OpenUrl(&QDesktopServices::openUrl), StartProgram(&StartDetached), FMp4(this)
{
    setObjectName("VideoList");
    setHeaderLabels(Heads());
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(PictureBox);
    header()->setStretchLastSection(true);
    header()->setResizeContentsPrecision(250); // columns fit the rows in view and a few more
    FShowPending.setSingleShot(true);
    FShowPending.setInterval(200);
    connect(&FShowPending, &QTimer::timeout, this, &TVideoList::ShowPending);
    // A menu of its own, so that a greyed-out entry can say why in its tooltip.
    setContextMenuPolicy(Qt::CustomContextMenu);
    // Enter plays through its action, before the list sees the key; a
    // double-click (or a single one, where the desktop says so) activates.
    FTrackActions = {AddAction(this, "Abspielen", {Qt::Key_Return, Qt::Key_Enter}, &TVideoList::PlayTrack),
                     AddAction(this, "Ordner öffnen", {}, &TVideoList::OpenFolder)};
    AddAction(this, "Zeile kopieren", {QKeySequence::Copy}, &TVideoList::CopyRow);
    AddAction(this, "In reeltrawl-view zeigen", {}, &TVideoList::ShowInViewer);
    FTrackActions << (FSaveMp4 = AddAction(this, "Als MP4 speichern…", {}, &TVideoList::SaveAsMp4));
    auto* menu = new QMenu(this);
    menu->setObjectName("videoListMenu");
    menu->setToolTipsVisible(true);
    menu->addActions(actions());
    connect(this, &QWidget::customContextMenuRequested, menu,
            [this, menu](const QPoint& at) { menu->popup(viewport()->mapToGlobal(at)); });
    connect(&FProof, &TVideoProof::Pictured, this, [this](int row, const QImage& picture) { ShowPicture(row, picture); });
    connect(&FProof, &TVideoProof::Checked, this, &TVideoList::ShowCheck);
    connect(this, &QTreeWidget::itemActivated, this, [this] { PlayTrack(); });
    connect(this, &QTreeWidget::currentItemChanged, this, &TVideoList::UpdateActions);
    UpdateActions();
}

TVideoList::~TVideoList()
{
    qDeleteAll(FPending); // not the tree's yet
}

void TVideoList::Add(const TVideo& video)
{
    QStringList texts;
    for (const std::string& cell : FactCells(video)) texts << QString::fromStdString(cell);
    texts << (video.Track.empty() ? NoFact : ProofPending);
    texts << (video.Track.empty() ? NoFact : QFileInfo(QString::fromStdString(video.Track)).fileName());
    auto* item = new QTreeWidgetItem(texts);
    for (int col = 0; col < FactColumnCount; ++col)
        if (FactRightAligned(col)) item->setTextAlignment(col, Qt::AlignRight | Qt::AlignVCenter);
    item->setToolTip(FactOffset, QString::fromStdString(DecimalOffsetText(video.Offset)));
    item->setToolTip(ColTrack, QString::fromStdString(video.Track));
    item->setToolTip(FactVerdict, texts[FactVerdict]);
    if (!video.Track.empty()) {
        item->setIcon(FactNumber, NoPictureYet());
        FProof.Add({(int)FVideos.size(), OpenWrittenTrack(video.Track, video.Length), 0, -1, PictureBox, true});
    }
    FVideos.push_back(video);
    FPending.push_back(item);
    if (!FShowPending.isActive()) FShowPending.start();
}

QTreeWidgetItem* TVideoList::Row(int row) const
{
    const int shown = topLevelItemCount();
    return row < shown ? topLevelItem(row) : FPending.value(row - shown);
}

void TVideoList::ShowPicture(int row, const QImage& picture)
{
    if (QTreeWidgetItem* item = Row(row); item && !picture.isNull()) item->setIcon(FactNumber, QPixmap::fromImage(picture));
}

void TVideoList::ShowCheck(int row, const QString& text)
{
    QTreeWidgetItem* item = Row(row);
    if (!item) return;
    item->setText(ColCheck, text);
    item->setToolTip(ColCheck, text);
    // A pending row is measured with its bunch.
    if (indexOfTopLevelItem(item) >= 0) FitCheckColumn();
}

void TVideoList::FitCheckColumn()
{
    resizeColumnToContents(ColCheck);
    if (columnWidth(ColCheck) > CheckWidth) setColumnWidth(ColCheck, CheckWidth);
    emit ColumnsMeasured();
}

int TVideoList::ColumnsWidth() const
{
    int width = 2 * frameWidth() + (verticalScrollBar()->isVisible() ? verticalScrollBar()->width() : 0);
    for (int col = 0; col < columnCount(); ++col) width += columnWidth(col);
    return width;
}

// Rows come in bunches: drawn and measured for each video, a run of
// thousands of small videos would spend its time on the list.
void TVideoList::ShowPending()
{
    FShowPending.stop();
    if (FPending.isEmpty()) return;
    addTopLevelItems(FPending);
    FPending.clear();
    if (!currentItem()) setCurrentItem(topLevelItem(0));
    // The rows measured are those in view and a few more; the last row has
    // the widest number and offset of all, as rows come in file order.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    QTreeWidgetItem* last = topLevelItem(topLevelItemCount() - 1);
    for (int col = 0; col + 1 < columnCount(); ++col) {
        resizeColumnToContents(col);
        const int lastWidth = itemDelegateForIndex(indexFromItem(last, col))->sizeHint(option, indexFromItem(last, col)).width();
        if (lastWidth > columnWidth(col)) setColumnWidth(col, lastWidth);
    }
    // A long verdict shortens like a long Prüfung, so that the columns after it stay in view.
    if (columnWidth(FactVerdict) > CheckWidth) setColumnWidth(FactVerdict, CheckWidth);
    FitCheckColumn();
}

void TVideoList::Clear()
{
    FProof.Clear();
    FShowPending.stop();
    qDeleteAll(FPending);
    FPending.clear();
    clear();
    FVideos.clear();
    UpdateActions();
}

QStringList TVideoList::RowTexts(int row) const
{
    QStringList texts;
    for (int col = 0; col < columnCount(); ++col) texts << topLevelItem(row)->text(col);
    return texts;
}

const TVideo* TVideoList::Current() const
{
    const int row = indexOfTopLevelItem(currentItem());
    return row < 0 ? nullptr : &FVideos[(size_t)row];
}

void TVideoList::OpenOnDesktop(const std::string& path)
{
    if (!OpenUrl(FileUrl(path)))
        Application().MessageBox("Kein Programm zum Öffnen gefunden: " + path, Application().Title, MB_OK | MB_ICONSTOP);
}

// Playing and the folder need a Track file: greyed out on a row without one.
void TVideoList::UpdateActions()
{
    const TVideo* video = Current();
    for (QAction* action : FTrackActions) action->setEnabled(video && !video->Track.empty());
    // Said before a name is asked for: FFmpeg has no decoder for Bink 2.
    const bool bink2 = video && video->Header.Signature.rfind("KB2", 0) == 0;
    if (bink2) FSaveMp4->setEnabled(false);
    FSaveMp4->setToolTip(bink2 ? "kein Decoder für Bink 2" : QString());
}

void TVideoList::PlayTrack()
{
    const TVideo* video = Current();
    if (!video || video->Track.empty()) return;
    if (::access(video->Track.c_str(), F_OK) != 0) {
        Application().MessageBox(TrackGoneText(video->Track), Application().Title, MB_OK | MB_ICONSTOP);
        return;
    }
    OpenOnDesktop(video->Track);
}

void TVideoList::OpenFolder()
{
    const TVideo* video = Current();
    if (video && !video->Track.empty()) OpenOnDesktop(video->Track.substr(0, std::max<size_t>(1, video->Track.rfind('/'))));
}

void TVideoList::CopyRow()
{
    const int row = indexOfTopLevelItem(currentItem());
    if (row >= 0) QGuiApplication::clipboard()->setText(RowTexts(row).join('\t'));
}

void TVideoList::SaveAsMp4()
{
    const TVideo* video = Current();
    if (video && !video->Track.empty()) FMp4.Start(video->Track);
}

void TVideoList::ShowInViewer()
{
    const TVideo* video = Current();
    if (!video) return;
    // A skipped candidate is shown from its signature on, four bytes selected.
    const int64_t length = video->Length > 0 ? video->Length : 4;
    const std::vector<std::string> arguments = {"--offset", std::to_string(video->Offset), "--length",
                                                std::to_string(length), "--", video->File};
    const std::string folder = ProgramFolder();
    const std::string viewer = FindProgram("reeltrawl-view", folder);
    const int error = StartProgram(viewer.empty() ? "reeltrawl-view" : viewer, arguments);
    if (error == 0) return;
    const std::string why = viewer.empty() ? "weder neben diesem Programm (in " + folder + ") noch auf dem PATH gefunden"
                                           : viewer + " (" + SystemErrorText(error) + ")";
    Application().MessageBox("reeltrawl-view kann nicht gestartet werden: " + why + ".", Application().Title,
                             MB_OK | MB_ICONSTOP);
}
