#include "HeaderPanel.h"

#include "Application.h"
#include "EditorSelection.h"
#include "HexEditor.h"
#include "Numbers.h"
#include "PanelTable.h"
#include "VideosPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTableWidget>

namespace {
const QStringList Heads = {"Feld", "Offset", "Größe", "Wert", "Bedeutung"};

bool SameVideo(const TFoundVideo& a, const TFoundVideo& b)
{
    return a.Offset == b.Offset && a.Length == b.Length && a.Header.Problem == b.Header.Problem &&
           a.Header.Fields.size() == b.Header.Fields.size();
}
} // namespace

THeaderPanel::THeaderPanel(THexEditor& editor, QWidget* parent)
    : QDockWidget("Header", parent), FEditor(editor), FVerdict(new QLabel(this)),
      FTable(NewPanelTable("headerTable", Heads, this))
{
    setObjectName("header");
    FVerdict->setObjectName("headerVerdict");
    FVerdict->setWordWrap(true);
    auto* above = new QHBoxLayout;
    above->addWidget(FVerdict);
    SetPanelBody(this, above, FTable);
    connect(FTable, &QTableWidget::itemSelectionChanged, this, &THeaderPanel::FieldChosen);
    Show(nullptr);
}

void THeaderPanel::Show(const TFoundVideo* video)
{
    // Choosing a field moves the cursor inside the same video: keep the rows.
    if (video && FShowing && SameVideo(*video, FShown)) return;
    FShowing = video != nullptr;
    FTable->setRowCount(0);
    if (!video) {
        FVerdict->setText("Kein Video unter dem Cursor");
        return;
    }
    FShown = *video;
    const TVideoHeader& h = video->Header;
    const QString format = h.Format == "smacker" ? "Smacker" : "Bink";
    FVerdict->setText(QString("%1-Header bei %2 („%3“): %4")
                          .arg(format, HexOffset(video->Offset), QString::fromStdString(h.Signature), VerdictText(h)));
    FTable->setRowCount((int)h.Fields.size());
    for (int r = 0; r < (int)h.Fields.size(); ++r) {
        const THeaderField& f = h.Fields[(size_t)r];
        const bool invalid = r == h.InvalidField;
        const QString cells[] = {QString::fromStdString(f.Name) + (invalid ? " ✗" : ""), HexOffset(f.Offset),
                                 ByteCount(f.Size), QString::fromStdString(f.Value),
                                 QString::fromStdString(f.Meaning)};
        for (int c = 0; c < Heads.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (invalid) {
                item->setBackground(QColor(255, 205, 205));
                item->setToolTip(QString::fromStdString(h.Problem));
            }
            FTable->setItem(r, c, item);
        }
    }
    FTable->resizeColumnsToContents();
}

void THeaderPanel::FieldChosen()
{
    const QList<QTableWidgetItem*> items = FTable->selectedItems();
    if (items.isEmpty() || !FShowing) return;
    const THeaderField& f = FShown.Header.Fields[(size_t)items.first()->row()];
    if (f.Offset + f.Size > FEditor.DataSize()) return;
    Guarded([&] { SelectBytes(FEditor, (int)f.Offset, f.Size); });
}
