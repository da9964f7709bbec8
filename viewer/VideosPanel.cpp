/*
 * Scans the document for videos in timed steps and lists each finding, a whole video or a skipped
 * candidate, in a table row. Rescan starts FWork, whose steps advance FScan; TakeFound copies new
 * findings to FVideos, and ShowRow writes them and hands whole videos to FProof, whose results
 * come back through ShowCheck. Row i of the table is entry i of FVideos, so the two must change
 * together. Choosing a row selects its bytes in the editor, while MarkVideo chooses a row without
 * touching the editor.
 */
#include "VideosPanel.h"

#include "Application.h"
#include "CheckText.h"
#include "EditorSelection.h"
#include "FactText.h"
#include "HexEditor.h"
#include "PanelTable.h"
#include "SteppedWork.h"

#include <algorithm>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>

namespace {
QStringList Heads()
{
    QStringList heads;
    for (const char* head : FactHeads) heads << head;
    return heads << CheckHead;
}
// The check column comes right after the fact columns, as Heads appends its title last.
enum { ColCheck = FactColumnCount };

// The bytes a row stands for: a video whole, a skipped candidate's signature.
int64_t Extent(const TFoundVideo& v)
{
    // A skipped candidate has length 0: a signature of four characters gives 4, an empty one 1, so
    // that VideoAt can still find the row and RowChosen has something to select.
    return v.Length > 0 ? v.Length : std::max<int64_t>(1, (int64_t)v.Header.Signature.size());
}

// The facts a list shows of a video: the verdict, the length it gives and what
// the row reads.
bool SameFacts(const TVideoHeader& a, const TVideoHeader& b)
{
    // Fields is not compared, because Recheck empties it in the stored header. A fact newly shown
    // in the list must be added here, or an edit to it leaves the row as it was.
    return a.Valid == b.Valid && a.Problem == b.Problem && a.Signature == b.Signature &&
           a.DeclaredSize == b.DeclaredSize && a.Frames == b.Frames && a.Width == b.Width && a.Height == b.Height &&
           a.FpsNum == b.FpsNum && a.FpsDen == b.FpsDen && a.AudioTracks == b.AudioTracks;
}
} // namespace

TVideosPanel::TVideosPanel(THexEditor& editor, QWidget* parent)
    : QDockWidget("Videos", parent), FEditor(editor), FReader(editor), FWork(new TSteppedWork(this)),
      FTable(NewPanelTable("videoTable", Heads(), this)), FSummary(new QLabel(this)), FProgress(new QProgressBar(this)),
      FRescan(new QPushButton("Neu suchen", this)), FCancel(new QPushButton("Abbrechen", this)),
      FMenu(new QMenu(this)), FWorkerReader(std::make_shared<TWorkerReader>(FReader, *this))
{
    setObjectName("videos");
    FWork->setObjectName("scanWork");
    FProgress->setRange(0, 1000);
    FProgress->setTextVisible(false);
    FProgress->hide();
    FCancel->hide();
    FRescan->setObjectName("rescan");
    FCancel->setObjectName("cancelScan");
    FSummary->setObjectName("videoSummary");

    auto* bar = new QHBoxLayout;
    bar->addWidget(FRescan);
    // Summary and progress bar take turns in the same space: Rescan hides the first and shows the
    // second, Finish the reverse.
    bar->addWidget(FSummary, 1);
    bar->addWidget(FProgress, 1);
    bar->addWidget(FCancel);
    SetPanelBody(this, bar, FTable);
    // The facts are never cut (ShowRow widens their columns); the verdict
    // takes what is left and shortens, whole in its tooltip.
    FTable->horizontalHeader()->setSectionResizeMode(FactVerdict, QHeaderView::Stretch);
    FTable->horizontalHeader()->setSectionResizeMode(ColCheck, QHeaderView::Stretch);
    // resizeColumnToContents takes this limit from the vertical header; -1 makes it measure all
    // rows and not just a bounded number of them.
    FTable->verticalHeader()->setResizeContentsPrecision(-1);
    FTable->setTextElideMode(Qt::ElideRight);

    FMenu->setObjectName("videoMenu");
    QAction* save = FMenu->addAction("Video speichern unter…", this, [this] { emit SaveRequested(ChosenVideo()); });
    QAction* copy = FMenu->addAction("Zeile kopieren", QKeySequence::Copy, this, &TVideosPanel::CopyRow);
    FTable->installEventFilter(this);
    FTable->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FTable, &QWidget::customContextMenuRequested, this, [this, save, copy](const QPoint& at) {
        const int row = ChosenVideo();
        // A skipped candidate has no bytes of a video to save.
        save->setEnabled(row >= 0 && FVideos[(size_t)row].Length > 0);
        copy->setEnabled(row >= 0);
        FMenu->popup(FTable->viewport()->mapToGlobal(at));
    });

    connect(FRescan, &QPushButton::clicked, this, &TVideosPanel::Rescan);
    connect(FCancel, &QPushButton::clicked, this, &TVideosPanel::Cancel);
    connect(FTable, &QTableWidget::itemSelectionChanged, this, &TVideosPanel::RowChosen);
    connect(FWork, &TSteppedWork::Progressed, this, &TVideosPanel::TakeFound);
    connect(FWork, &TSteppedWork::Finished, this, &TVideosPanel::Finish);
    connect(&FProof, &TVideoProof::Checked, this, &TVideosPanel::ShowCheck);
    FCheckSoon.setSingleShot(true);
    FCheckSoon.setInterval(300);
    connect(&FCheckSoon, &QTimer::timeout, this, [this] { Prove(FCheckRow); });
}

TVideosPanel::~TVideosPanel()
{
    // Proofs hold this reader by shared pointer, so it can outlive the panel, while FReader, on
    // which it was built, cannot.
    FWorkerReader->Stop();
}

void TVideosPanel::Restart()
{
    // Proofs and the delayed check name their video by row number, which means nothing once the
    // rows are gone.
    FProof.Clear();
    FCheckSoon.stop();
    FVideos.clear();
    FNumbered = 0;
    FTable->setRowCount(0);
    FWidest.assign(FactColumnCount, 0);
    FScan = std::make_unique<TDocumentScan>(FReader);
    FScanSize = FReader.Size();
}

void TVideosPanel::Rescan()
{
    // Cancelling comes first because it runs Finish, which still reads the old FScan and FVideos
    // and swaps the summary and progress widgets that are set up below.
    FWork->Cancel();
    Restart();
    FSummary->hide();
    FProgress->setValue(0);
    FProgress->show();
    FCancel->show();
    // The first turn runs inside Start, and a short scan even finishes there, so the widgets must
    // be ready before this call.
    FWork->Start([this] {
        // An insertion or deletion during the scan moves what is still to
        // come: begin again on the document as it is now.
        if (FReader.Size() != FScanSize) Restart();
        bool more = false; // a failed read ends the scan with its message
        Guarded([&] { more = FScan->Step(); });
        return more;
    });
}

void TVideosPanel::Cancel()
{
    FWork->Cancel();
}

bool TVideosPanel::Scanning() const
{
    return FWork->Running();
}

void TVideosPanel::TakeFound()
{
    // FVideos holds as many entries as were already taken over, so the loop starts at the first
    // new one; after a Restart both lists begin at 0 again.
    for (size_t i = FVideos.size(); i < FScan->Videos().size(); ++i) {
        FVideos.push_back(FScan->Videos()[i]);
        if (FVideos.back().Length > 0) ++FNumbered;
        FTable->insertRow(FTable->rowCount());
        // Only whole videos are numbered: a video, a skipped candidate and a video get 1, 0 and 2.
        ShowRow((int)i, FVideos.back().Length > 0 ? FNumbered : 0);
    }
    FProgress->setValue((int)(FScan->Done() * 1000));
}

void TVideosPanel::ShowRow(int row, int number)
{
    const TFoundVideo& found = FVideos[(size_t)row];
    TVideo video;
    video.Number = number;
    video.Offset = found.Offset;
    video.Length = found.Length;
    video.Header = found.Header;
    const std::vector<std::string> cells = FactCells(video);
    for (int c = 0; c < FactColumnCount; ++c) {
        auto* item = new QTableWidgetItem(QString::fromStdString(cells[(size_t)c]));
        if (FactRightAligned(c)) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        FTable->setItem(row, c, item);
        // Sizing every column to all rows at each row would cost most of a
        // long scan: a column is sized again only for a text wider than any before.
        const int width = c == FactVerdict ? 0 : FTable->fontMetrics().horizontalAdvance(item->text());
        // The verdict counts as width 0 and so never gets here: its column is stretched, not sized
        // to its text.
        if (width > FWidest[(size_t)c]) {
            FWidest[(size_t)c] = width;
            FTable->resizeColumnToContents(c);
        }
    }
    FTable->item(row, FactOffset)->setToolTip(QString::fromStdString(DecimalOffsetText(found.Offset)));
    FTable->item(row, FactVerdict)->setToolTip(FTable->item(row, FactVerdict)->text());
    // A skipped candidate has no video to decode.
    ShowCheck(row, found.Length > 0 ? ProofPending : NoFact);
    if (found.Length > 0) Prove(row);
}

void TVideosPanel::Prove(int row)
{
    if (row < 0 || row >= (int)FVideos.size()) return;
    // The local copy lets the lambda hold the reader itself and not the panel.
    const std::shared_ptr<const TByteReader> reader = FWorkerReader;
    FProof.Add({row, [reader] { return reader; }, FVideos[(size_t)row].Offset, FVideos[(size_t)row].Length, {}, true});
}

void TVideosPanel::ShowCheck(int row, const QString& text)
{
    if (row >= FTable->rowCount()) return;
    auto* item = new QTableWidgetItem(text);
    item->setToolTip(text);
    FTable->setItem(row, ColCheck, item);
}

void TVideosPanel::Recheck(int index, const TVideoHeader& now)
{
    if (index < 0 || index >= (int)FVideos.size()) return;
    // An edit anywhere in the video may break a frame: decode it again once the typing pauses.
    if (FEditor.Modified() && FVideos[(size_t)index].Length > 0) {
        // Starting a running timer begins its 300 ms anew: calls 100 ms apart lead to one delayed
        // proof, after the last of them.
        FCheckRow = index;
        FCheckSoon.start();
    }
    TFoundVideo& video = FVideos[(size_t)index];
    if (SameFacts(video.Header, now)) return;
    // A changed verdict or length can change what follows in the document too, so one row is not
    // enough: a video listed with 4000 bytes that now declares 5000 causes a new scan. Rescan
    // empties FVideos, so video must not be used after it.
    if (now.Valid != video.Header.Valid || (now.Valid && now.DeclaredSize != video.Length)) {
        Rescan();
        return;
    }
    video.Header = now;
    video.Header.Fields.clear();
    // The number is counted afresh, this row included: for a video, a skipped candidate and a
    // video, index 2 gives 2.
    const int number = (int)std::count_if(FVideos.begin(), FVideos.begin() + index + 1,
                                           [](const TFoundVideo& v) { return v.Length > 0; });
    // ShowRow replaces the row's items; a selection signal from that would reach RowChosen and
    // move the editor's selection in the middle of an edit.
    const QSignalBlocker quiet(FTable);
    ShowRow(index, video.Length > 0 ? number : 0);
}

bool TVideosPanel::eventFilter(QObject* watched, QEvent* e)
{
    // Ctrl+C in the list copies the row: the list takes the key before the
    // editor's Kopieren, the window's shortcut, sees it.
    const bool key = e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress;
    if (watched != FTable || !key || !static_cast<QKeyEvent*>(e)->matches(QKeySequence::Copy))
        return QDockWidget::eventFilter(watched, e);
    e->accept();
    // Accepting the override makes Qt send the same key again as a KeyPress; copying only then
    // copies once.
    if (e->type() == QEvent::KeyPress) CopyRow();
    return true;
}

void TVideosPanel::CopyRow()
{
    const int row = ChosenVideo();
    if (row < 0) return;
    QStringList texts;
    // ShowRow and ShowCheck give every cell of a row an item, so item() is not null here; a
    // further column needs one as well.
    for (int c = 0; c < FTable->columnCount(); ++c) texts << FTable->item(row, c)->text();
    QGuiApplication::clipboard()->setText(texts.join('\t'));
}

void TVideosPanel::Finish(bool cancelled)
{
    // The turn that ends the work emits Finished and not Progressed, so what it found is still to
    // be taken over.
    TakeFound();
    const int videos = FNumbered;
    const int skipped = (int)FVideos.size() - videos;
    QString summary = QString("%1 %2, %3 %4")
                          .arg(videos)
                          .arg(videos == 1 ? "Video" : "Videos")
                          .arg(skipped)
                          .arg(skipped == 1 ? "verworfener Kandidat" : "verworfene Kandidaten");
    // Done runs from 0 to 1, so 0.42 reads as 42 %.
    if (cancelled)
        summary = QString("Suche bei %1 % abgebrochen: ").arg((int)(FScan->Done() * 100)) + summary + " bis dahin";
    FSummary->setText(summary);
    FSummary->show();
    FProgress->hide();
    FCancel->hide();
    emit Changed();
}

int TVideosPanel::VideoAt(int64_t pos) const
{
    // The last video that starts at or before pos; videos do not overlap.
    auto after = std::upper_bound(FVideos.begin(), FVideos.end(), pos,
                                  [](int64_t p, const TFoundVideo& v) { return p < v.Offset; });
    if (after == FVideos.begin()) return -1;
    const TFoundVideo& v = *(after - 1);
    return pos < v.Offset + Extent(v) ? (int)(after - 1 - FVideos.begin()) : -1;
}

int TVideosPanel::ChosenVideo() const
{
    const QList<QTableWidgetItem*> items = FTable->selectedItems();
    // One row at most is chosen, so any selected item names it; -1 stands for no choice.
    return items.isEmpty() ? -1 : items.first()->row();
}

void TVideosPanel::MarkVideo(int index)
{
    // A row already chosen is left alone, so the list does not scroll back to it at each call.
    if (index < 0 || index >= FTable->rowCount() || index == ChosenVideo()) return;
    // Without this, selectRow would run RowChosen, which selects the whole video in the editor.
    const QSignalBlocker quiet(FTable);
    FTable->selectRow(index);
    FTable->scrollToItem(FTable->item(index, 0));
}

void TVideosPanel::RowChosen()
{
    const int row = ChosenVideo();
    if (row < 0 || row >= (int)FVideos.size()) return;
    const TFoundVideo& v = FVideos[(size_t)row];
    // The document may have shrunk since the scan.
    const int64_t size = FEditor.DataSize();
    if (v.Offset >= size) return;
    // With an offset of 900, an extent of 200 and a size of 1000, only the 100 bytes still there
    // are selected.
    Guarded([&] { SelectBytes(FEditor, (int)v.Offset, (int)std::min(Extent(v), size - v.Offset)); });
    emit Changed();
}
