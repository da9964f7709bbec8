/*
 * Fills a table with the readings of up to eight bytes at the selection's start or the cursor.
 * Follow does all the work and reads everything anew at each call; the constructor calls it once
 * so that the panel starts filled.
 */
#include "ValuePanel.h"

#include "HexEditor.h"
#include "Numbers.h"
#include "PanelTable.h"
#include "Placeholder.h"
#include "ValueReadings.h"

#include <algorithm>

#include <QTableWidget>

TValuePanel::TValuePanel(THexEditor& editor, QWidget* parent)
    : QDockWidget("Wert", parent), FEditor(editor), FTable(NewPanelTable("valueTable", {"Typ", "Little-Endian", "Big-Endian"}, this))
{
    setObjectName("values");
    // The values follow the editor's cursor; the keyboard stays there.
    FTable->setFocusPolicy(Qt::NoFocus);
    SetPanelBody(this, nullptr, FTable);
    Follow();
}

void TValuePanel::Follow()
{
    const int64_t size = TypedSize(FEditor);
    // The two ends may stand in either order, so the smaller one is the start.
    const int64_t pos = FEditor.SelectedCount() > 0 ? std::min(FEditor.SelStartField(), FEditor.SelEndField())
                                           : FEditor.CursorPosition();
    uint8_t bytes[8] = {};
    // With size 100 and position 97 three bytes are read; on an untouched placeholder none are, as
    // TypedSize leaves it out.
    const int count = (int)std::clamp<int64_t>(size - pos, 0, 8);
    if (count > 0) FEditor.ReadBuffer(bytes, pos, count);
    const std::vector<TValueReading> rows = ReadValues(bytes, count, FEditor.Translation());
    FTable->setRowCount((int)rows.size());
    for (int r = 0; r < (int)rows.size(); ++r) {
        const QString cells[] = {rows[r].Type, rows[r].Little, rows[r].Big};
        for (int c = 0; c < 3; ++c) {
            QTableWidgetItem* item = FTable->item(r, c);
            // Items are made once per cell and reused by later calls.
            if (!item) FTable->setItem(r, c, item = new QTableWidgetItem);
            item->setText(cells[c]);
        }
    }
    setWindowTitle(size > 0 ? "Wert bei " + HexOffset(pos) : "Wert");
    FTable->resizeColumnsToContents();
}
