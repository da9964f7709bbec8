#include "VideosPanel.h"

#include "Application.h"
#include "EditorSelection.h"
#include "HexEditor.h"
#include "Numbers.h"
#include "PanelTable.h"
#include "SteppedWork.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>

namespace {
const QStringList Heads = {"Nr.", "Offset", "Länge", "Signatur", "Bild", "Dauer", "Urteil"};

// The bytes a row stands for: a video whole, a skipped candidate's signature.
int64_t Extent(const TFoundVideo& v)
{
    return v.Length > 0 ? v.Length : std::max<int64_t>(1, (int64_t)v.Header.Signature.size());
}
} // namespace

QString VerdictText(const TVideoHeader& header)
{
    return header.Valid ? QString("gültig") : "ungültig: " + QString::fromStdString(header.Problem);
}

TVideosPanel::TVideosPanel(THexEditor& editor, QWidget* parent)
    : QDockWidget("Videos", parent), FEditor(editor), FReader(editor), FWork(new TSteppedWork(this)),
      FTable(NewPanelTable("videoTable", Heads, this)), FSummary(new QLabel(this)), FProgress(new QProgressBar(this)),
      FRescan(new QPushButton("Neu suchen", this)), FCancel(new QPushButton("Abbrechen", this))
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
    bar->addWidget(FSummary, 1);
    bar->addWidget(FProgress, 1);
    bar->addWidget(FCancel);
    SetPanelBody(this, bar, FTable);

    connect(FRescan, &QPushButton::clicked, this, &TVideosPanel::Rescan);
    connect(FCancel, &QPushButton::clicked, this, &TVideosPanel::Cancel);
    connect(FTable, &QTableWidget::itemSelectionChanged, this, &TVideosPanel::RowChosen);
    connect(FWork, &TSteppedWork::Progressed, this, &TVideosPanel::TakeFound);
    connect(FWork, &TSteppedWork::Finished, this, &TVideosPanel::Finish);
}

TVideosPanel::~TVideosPanel() = default;

void TVideosPanel::Restart()
{
    FVideos.clear();
    FNumbered = 0;
    FTable->setRowCount(0);
    FScan = std::make_unique<TDocumentScan>(FReader);
    FScanSize = FReader.Size();
}

void TVideosPanel::Rescan()
{
    FWork->Cancel();
    Restart();
    FSummary->hide();
    FProgress->setValue(0);
    FProgress->show();
    FCancel->show();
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
    const QLocale german(QLocale::German);
    for (size_t i = FVideos.size(); i < FScan->Videos().size(); ++i) {
        const TFoundVideo& v = FScan->Videos()[i];
        const TVideoHeader& h = v.Header;
        FVideos.push_back(v);
        if (v.Length > 0) ++FNumbered;
        // An invalid header's facts are mostly noise: only its reason is shown.
        const QString cells[] = {v.Length > 0 ? QString::number(FNumbered) : "–",
                                 HexOffset(v.Offset),
                                 v.Length > 0 ? ByteCount(v.Length) : "–",
                                 QString::fromStdString(h.Signature),
                                 h.Valid ? QString("%1×%2").arg(h.Width).arg(h.Height) : "–",
                                 h.Valid ? german.toString(h.Duration(), 'f', 2) + " s" : "–",
                                 VerdictText(h)};
        const int row = FTable->rowCount();
        FTable->insertRow(row);
        for (int c = 0; c < Heads.size(); ++c) FTable->setItem(row, c, new QTableWidgetItem(cells[c]));
    }
    FProgress->setValue((int)(FScan->Done() * 1000));
}

void TVideosPanel::Finish(bool cancelled)
{
    TakeFound();
    const int videos = FNumbered;
    const int skipped = (int)FVideos.size() - videos;
    QString summary = QString("%1 %2, %3 %4")
                          .arg(videos)
                          .arg(videos == 1 ? "Video" : "Videos")
                          .arg(skipped)
                          .arg(skipped == 1 ? "verworfener Kandidat" : "verworfene Kandidaten");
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
    return items.isEmpty() ? -1 : items.first()->row();
}

void TVideosPanel::MarkVideo(int index)
{
    if (index < 0 || index >= FTable->rowCount() || index == ChosenVideo()) return;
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
    Guarded([&] { SelectBytes(FEditor, (int)v.Offset, (int)std::min(Extent(v), size - v.Offset)); });
    emit Changed();
}
