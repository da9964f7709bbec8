/*
 * Reads an editor's state into a plain TStatusFacts and writes it into the bar's fields. Show
 * renews all fields but the one for long work, which ShowWork alone sets, so a search's progress
 * outlasts cursor moves and edits.
 */
#include "ViewerStatusBar.h"

#include "FactText.h"
#include "HexEditor.h"
#include "Numbers.h"
#include "Placeholder.h"
#include "StatusField.h"

#include <algorithm>

TStatusFacts StatusFactsOf(THexEditor& e)
{
    TStatusFacts facts;
    // Leaves out the placeholder, which the selection count below relies on: with 100 typed bytes
    // and a DataSize of 101, one selected byte at 100 counts as no selection.
    facts.Size = TypedSize(e);
    facts.Position = e.GetCursorPos();
    // The placeholder selected alone is no selection of typed bytes.
    facts.SelCount = facts.Size < e.DataSize() && e.SelCount() == 1 && e.SelStartField() == facts.Size ? 0 : e.SelCount();
    if (facts.SelCount > 0) {
        // A selection's start may lie after its end: start 9 and end 4 give 4 to 9.
        facts.SelFirst = std::min(e.SelStartField(), e.SelEndField());
        facts.SelLast = std::max(e.SelStartField(), e.SelEndField());
    }
    facts.Insert = e.IsInsertMode();
    facts.Modified = e.Modified();
    return facts;
}

// The fields are added as the members are initialised, so their order of declaration is their
// order from left to right.
TViewerStatusBar::TViewerStatusBar(QWidget* parent)
    : QStatusBar(parent), FSize(AddField("size")), FPosition(AddField("position")),
      FSelection(AddField("selection")), FMode(AddField("mode")), FUnsaved(AddField("unsaved")),
      FWork(AddField("work"))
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
    const QString size = ByteCount(f.Size);
    // SetTexts takes the long text first, then the short one for a narrow window.
    FSize->SetTexts(size, size);
    FPosition->SetTexts(QString("Position %1 (%2)").arg(HexOffset(f.Position), QString::fromStdString(GroupedNumber(f.Position))),
                        "Pos. " + HexOffset(f.Position));
    if (f.SelCount > 0)
        FSelection->SetTexts(
            QString("Auswahl %1–%2 (%3)").arg(HexOffset(f.SelFirst), HexOffset(f.SelLast), ByteCount(f.SelCount)),
            "Auswahl " + ByteCount(f.SelCount));
    else
        FSelection->SetTexts("Keine Auswahl", "Keine Auswahl");
    if (f.Insert) FMode->SetTexts("Einfügen", "EINFG");
    else FMode->SetTexts("Überschreiben", "ÜB");
    FUnsaved->SetTexts(f.Modified ? "Ungespeicherte Änderungen" : "", f.Modified ? "Geändert" : "");
}

void TViewerStatusBar::ShowWork(const QString& text)
{
    FWork->SetTexts(text, text);
}
