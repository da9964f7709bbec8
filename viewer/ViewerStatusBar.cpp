#include "ViewerStatusBar.h"

#include "HexEditor.h"
#include "StatusField.h"

#include <algorithm>

namespace {
QString Hex(int value)
{
    return "0x" + QString::number(value, 16).toUpper();
}
} // namespace

TStatusFacts StatusFactsOf(THexEditor& e)
{
    TStatusFacts facts;
    facts.Size = e.DataSize();
    facts.Position = e.GetCursorPos();
    facts.SelCount = e.SelCount();
    if (facts.SelCount > 0) {
        facts.SelFirst = std::min(e.SelStartField(), e.SelEndField());
        facts.SelLast = std::max(e.SelStartField(), e.SelEndField());
    }
    facts.Insert = e.IsInsertMode();
    facts.Modified = e.Modified();
    return facts;
}

TViewerStatusBar::TViewerStatusBar(QWidget* parent)
    : QStatusBar(parent), FSize(AddField("size")), FPosition(AddField("position")),
      FSelection(AddField("selection")), FMode(AddField("mode")), FUnsaved(AddField("unsaved"))
{
    setSizeGripEnabled(false);
}

TStatusField* TViewerStatusBar::AddField(const char* name)
{
    auto* field = new TStatusField(name, this);
    addWidget(field);
    return field;
}

void TViewerStatusBar::Show(const TStatusFacts& f)
{
    const QString size = QString("%1 Bytes").arg(f.Size);
    FSize->SetTexts(size, size);
    FPosition->SetTexts(QString("Position %1 (%2)").arg(Hex(f.Position)).arg(f.Position),
                        "Pos. " + Hex(f.Position));
    if (f.SelCount > 0)
        FSelection->SetTexts(QString("Auswahl %1–%2 (%3 Bytes)").arg(Hex(f.SelFirst), Hex(f.SelLast)).arg(f.SelCount),
                             QString("Auswahl %1 Bytes").arg(f.SelCount));
    else
        FSelection->SetTexts("Keine Auswahl", "Keine Auswahl");
    if (f.Insert) FMode->SetTexts("Einfügen", "EINFG");
    else FMode->SetTexts("Überschreiben", "ÜB");
    FUnsaved->SetTexts(f.Modified ? "Ungespeicherte Änderungen" : "", f.Modified ? "Geändert" : "");
}
