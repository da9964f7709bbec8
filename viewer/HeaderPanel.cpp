/*
 * Shows one video's header as a table and its first frame beside it. Show checks the header again
 * through FReader, keeps the result in FShown and fills the table from it, so a row number is also
 * an index into FShown.Fields; FieldChosen depends on that. The picture takes its own path:
 * PictureSoon stores a job and starts a timer, the timer hands the job to FProof, and its signal
 * ends in ShowPicture. FShownOffset tells whether FShown counts at all.
 */
#include "HeaderPanel.h"

#include "Application.h"
#include "EditorSelection.h"
#include "HexEditor.h"
#include "FactText.h"
#include "Numbers.h"
#include "PanelTable.h"
#include "VideoFormat.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QTableWidget>

namespace {
const QStringList Heads = {"Feld", "Offset", "Bytes", "Wert", "Bedeutung"};
const QColor FaultBackground(255, 205, 205);
const QColor FaultText(180, 0, 0);
const QSize PictureBox(200, 150);

// Size and Meaning are not compared, so a change in those alone does not refill the table. Lists
// of different length count as different.
bool SameFields(const TVideoHeader& a, const TVideoHeader& b)
{
    const auto same = [](const THeaderField& x, const THeaderField& y) {
        return x.Name == y.Name && x.Offset == y.Offset && x.Value == y.Value;
    };
    return a.Problem == b.Problem && a.InvalidField == b.InvalidField &&
           std::equal(a.Fields.begin(), a.Fields.end(), b.Fields.begin(), b.Fields.end(), same);
}
} // namespace

THeaderPanel::THeaderPanel(THexEditor& editor, QWidget* parent)
    : QDockWidget("Header", parent), FEditor(editor), FReader(editor), FVerdict(new QLabel(this)),
      FTable(NewPanelTable("headerTable", Heads, this)), FPicture(new QLabel(this)),
      FWorkerReader(std::make_shared<TWorkerReader>(FReader, *this))
{
    setObjectName("header");
    FVerdict->setObjectName("headerVerdict");
    FVerdict->setWordWrap(true);
    FPicture->setObjectName("headerPicture");
    FPicture->setWordWrap(true);
    FPicture->setAlignment(Qt::AlignCenter);
    FPicture->setFixedWidth(PictureBox.width());
    FPicture->setMinimumHeight(PictureBox.height() / 2);
    auto* above = new QHBoxLayout;
    above->addWidget(FPicture, 0, Qt::AlignTop);
    above->addWidget(FVerdict, 1);
    SetPanelBody(this, above, FTable);
    connect(FTable, &QTableWidget::itemSelectionChanged, this, &THeaderPanel::FieldChosen);
    // Each start begins the 100 ms anew, so a burst of edits leads to one decoding, of the job
    // stored last.
    FPictureSoon.setSingleShot(true);
    FPictureSoon.setInterval(100);
    connect(&FPictureSoon, &QTimer::timeout, this, [this] {
        FProof.Clear();
        FProof.Add(FPictureJob);
    });
    connect(&FProof, &TVideoProof::Pictured, this, [this](int, const QImage& picture, const QString& why) {
        ShowPicture(picture, why);
    });
    // Brings the panel into its empty state; FShownOffset is still -1, so no header can be kept.
    Show(nullptr);
}

THeaderPanel::~THeaderPanel()
{
    // Jobs share ownership of the worker reader and may hold it longer than the panel lives, while
    // the FReader behind it goes with the panel. So it is stopped before the members are
    // destroyed.
    FWorkerReader->Stop();
}

void THeaderPanel::PictureSoon(const TFoundVideo* video)
{
    // A skipped candidate has length 0 and so no picture, though its header is still shown.
    if (!video || video->Length <= 0) {
        FPictureSoon.stop();
        FProof.Clear();
        FPicture->hide();
        return;
    }
    const std::shared_ptr<const TByteReader> reader = FWorkerReader;
    // The job captures the shared pointer and not the panel.
    FPictureJob = {0, [reader] { return reader; }, video->Offset, video->Length, PictureBox, false};
    FPictureSoon.start();
}

void THeaderPanel::ShowPicture(const QImage& picture, const QString& why)
{
    if (picture.isNull()) {
        // "Bink 2" stays on one line.
        FPicture->setText("Kein Bild: " + QString(why).replace("Bink 2", QString("Bink") + QChar(0x00A0) + "2"));
        FPicture->setToolTip(FPicture->text());
    } else {
        FPicture->setPixmap(QPixmap::fromImage(picture));
        FPicture->setToolTip("Das erste Bild des Videos");
    }
    FPicture->show();
}

bool THeaderPanel::InShownHeader(int64_t pos) const
{
    if (FShownOffset < 0 || FShown.Fields.empty()) return false;
    const THeaderField& last = FShown.Fields.back();
    // The last field in the list is taken to end the header. If it lies at 40 with 4 bytes,
    // position 43 is still inside and 44 is not.
    return pos >= FShownOffset && pos < last.Offset + last.Size;
}

void THeaderPanel::Show(const TFoundVideo* video)
{
    if (!video && InShownHeader(FEditor.CursorPosition())) {
        // The nested call gets a pointer that is not null, so it cannot come back to this branch.
        // It assigns FShownVideo, hence the copy.
        const TFoundVideo kept = FShownVideo;
        Show(&kept);
        return;
    }
    // Done before the return for unchanged fields, because an edit behind the header can change
    // the picture without changing a field.
    PictureSoon(video);
    if (!video) {
        // Reset before the rows go: should clearing them change the selection, FieldChosen returns
        // at once.
        FShownOffset = -1;
        FTable->setRowCount(0);
        FVerdict->setText("Kein Video unter dem Cursor");
        FVerdict->setStyleSheet({});
        return;
    }
    // Read again, so that the fields show edits since the scan.
    TVideoHeader h = video->Header;
    try {
        h = video->Format->Check(FReader, video->Offset, THeaderDetail::Fields);
    } catch (const std::exception&) {
        // The document lost the bytes since the scan: the scan's verdict is all there is.
    }
    // Choosing a field moves the cursor inside the same video: keep the rows
    // and the choice while nothing changed.
    if (video->Offset == FShownOffset && SameFields(h, FShown)) return;
    // The state is set before the table is refilled, since a change of selection during that leads
    // to FieldChosen, which reads FShown.
    FShownOffset = video->Offset;
    FShown = h;
    FShownVideo = *video;
    QString verdict = QString("%1-Header bei %2 („%3“): %4")
                          .arg(QString::fromStdString(video->Format->Title()), HexOffset(video->Offset),
                               QString::fromStdString(h.Signature), QString::fromStdString(VerdictText(h)));
    // A negative index means that no single field is to blame.
    if (h.InvalidField >= 0) {
        const THeaderField& f = h.Fields[(size_t)h.InvalidField];
        verdict += QString(" – Feld „%1“ bei %2").arg(QString::fromStdString(f.Name), HexOffset(f.Offset));
    }
    FVerdict->setText(verdict);
    FVerdict->setStyleSheet(h.Valid ? QString() : QString("color: %1").arg(FaultText.name()));
    FTable->setRowCount((int)h.Fields.size());
    for (int r = 0; r < (int)h.Fields.size(); ++r) {
        const THeaderField& f = h.Fields[(size_t)r];
        const bool invalid = r == h.InvalidField;
        // In the order of Heads, whose size bounds the loop below.
        const QString cells[] = {QString::fromStdString(f.Name) + (invalid ? " ✗" : ""), HexOffset(f.Offset),
                                 QString::number(f.Size), QString::fromStdString(f.Value),
                                 QString::fromStdString(f.Meaning)};
        for (int c = 0; c < Heads.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (invalid) {
                item->setBackground(FaultBackground);
                item->setToolTip(QString::fromStdString(h.Problem));
            }
            FTable->setItem(r, c, item);
        }
        // The invalid row keeps the problem as its tooltip in this column too.
        if (!invalid) FTable->item(r, 1)->setToolTip(QString::fromStdString(DecimalOffsetText(f.Offset)));
    }
    FTable->resizeColumnsToContents();
}

void THeaderPanel::FieldChosen()
{
    const QList<QTableWidgetItem*> items = FTable->selectedItems();
    if (items.isEmpty() || FShownOffset < 0) return;
    const THeaderField& f = FShown.Fields[(size_t)items.first()->row()];
    // Edits may have shortened the document since the header was read: a field of 4 bytes at 40 is
    // not selected when only 43 bytes are left.
    if (f.Offset + f.Size > FEditor.Size()) return;
    Guarded([&] { SelectBytes(FEditor, f.Offset, f.Size); });
}
