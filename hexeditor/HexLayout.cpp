// The column scheme: offset, marker, two digit columns per byte, a gap, one
// character column per byte; the metrics from the font; and the conversions
// between grid cells and byte positions.
#include "HexEditor.h"

#include "Exceptions.h"

#include <algorithm>
#include <climits>

// Digits come off the low end and go in front of those already there: 64 gives 0, 0, 1 and returns
// "0100". The loop tests after its first pass, so 0 still yields a digit and returns "00".
std::string OctalString(int64_t value)
{
    std::string s;
    // Unsigned, so that the right shift brings in zeros and the loop ends for a negative value
    // too.
    uint64_t v = (uint64_t)value;
    do {
        s.insert(s.begin(), "01234567"[v % 8]);
        v >>= 3;
    } while (v != 0);
    return "0" + s;
}

std::string PadLeft(char fill, const std::string& text, int length)
{
    if ((int)text.size() >= length) return text;
    return std::string(length - text.size(), fill) + text;
}

// Not a pure query: it also notes the pane of the column asked about, and callers read FInCharPane
// afterwards.
int64_t THexEditor::PositionAtCell(int col, int64_t row)
{
    NotePane(col);
    return FLayout.PositionAt(col, row);
}

int64_t THexEditor::LineOfPosition(int64_t pos) const
{
    return FLayout.LineOf(pos);
}

TCell THexEditor::CellAt(int64_t pos, bool inCharPane) const
{
    return FLayout.CellOf(pos, inCharPane);
}

// The flag reports the pane of the column passed in, not that of the column returned.
int THexEditor::CounterpartColumn(int col, bool& inCharPane) const
{
    inCharPane = FLayout.InCharPane(col);
    return FLayout.Counterpart(col);
}

int64_t THexEditor::LineStart(int64_t row) const
{
    return FLayout.LineStart(row);
}

int THexEditor::GetLineLength(int64_t) const
{
    return BytesPerLine();
}

void THexEditor::UpdateGridSize()
{
    FDocument.DropWindow();
    FPieceWindow.Drop();
    const int64_t size = Size();
    FDocument.ForgetChangesFrom(size);
    // The grid keeps its current cell valid through each step.
    if (size >= 1) {
        SetRowCount(FLayout.RowsFor(size));
        SetColCount(FLayout.ColCount());
        SetFixedCols(TCellLayout::FixedCols);
    } else {
        SetFixedCols(TCellLayout::FixedCols);
        SetRowCount(1);
        SetColCount(FLayout.ColCount());
    }
    SetFixedRows(0);
    AdjustMetrics();
}

void THexEditor::AdjustMetrics()
{
    TCanvas* canvas = Canvas();
    canvas->Font = Font();
    FCharWidth = canvas->TextWidth("w");
    // Needs FCharWidth from the line above, since the offset column is sized in characters.
    CalcOffsetWidth();
    // Hidden by zero width rather than removed, so the column indexes of the layout stay the same.
    SetColWidths(TCellLayout::MarkerCol, FShowMarkerColumn ? FCharWidth : 0);
    // The last digit column of each group is twice as wide: the space between groups.
    for (int c = TCellLayout::FirstHexCol; c <= FLayout.LastHexCol(); ++c)
        SetColWidths(c, c % FNibblesPerGroup == 1 ? 2 * FCharWidth : FCharWidth);
    for (int c = FLayout.GapCol(); c < FLayout.ColCount(); ++c) SetColWidths(c, FCharWidth);
    FRowHeight = canvas->TextHeight("yY") + 2;
    SetDefaultRowHeight(FRowHeight);
}

// The last row has the largest offset, so its text sets the width; the row count must be up to
// date before this runs.
void THexEditor::CalcOffsetWidth()
{
    const int64_t last = LineStart(RowCount() - 1);
    switch (FOffsetDisplay) {
    case odNone: FOffsetChars = 0; break;
    case odHex: {
        int digits = 1;
        // Counts hex digits beyond the first: 0x1F0 leaves 0x1F, then 1, then 0, so digits is 3
        // and the column 6 characters wide.
        for (uint64_t v = (uint64_t)last >> 4; v != 0; v >>= 4) ++digits;
        FOffsetChars = digits + 3;
        break;
    }
    case odDec: FOffsetChars = (int)std::to_string(last).size() + 1; break;
    default: FOffsetChars = (int)OctalString(last).size() + 3; break;
    }
    SetColWidths(TCellLayout::OffsetCol, FOffsetChars * FCharWidth);
}

namespace {
// Suspends painting for the lifetime of the guard, also when an exception passes.
class TPaintLock {
public:
    explicit TPaintLock(TCustomGrid* grid) : FGrid(grid) { grid->LockWindowUpdate(true); }
    ~TPaintLock() { FGrid->LockWindowUpdate(false); }

private:
    TCustomGrid* FGrid;
};
} // namespace

void THexEditor::SetBytesPerLine(int value)
{
    if (value < 1 || value > 256) throw Exception("Invalid BytesPerLine argument");
    if (value == BytesPerLine()) return;
    TPaintLock lock(this);
    // Kept as byte positions, which a new line length does not alter.
    const int64_t anchor = FSelAnchor, start = FSelStart, end = FSelEnd;
    // Must be taken under the old layout: row 2, third byte is position 34 at 16 per line, which
    // becomes row 4, third byte at 8.
    const int64_t p = PositionAtCell(Col(), Row());
    FLayout = TCellLayout(value);
    UpdateGridSize();
    const TCell cell = CellAt(p, FInCharPane);
    MoveColRow(cell.Col, cell.Row, true, true);
    // Restored only after the move, because SelectCell can reset the selection on the way.
    FSelAnchor = anchor;
    FSelStart = start;
    FSelEnd = end;
}

void THexEditor::SetBytesPerColumn(int value)
{
    // Groups narrower than one byte cannot be laid out.
    if (value < 1 || value > INT_MAX / 2) throw Exception("Invalid BytesPerColumn argument");
    if (2 * value == FNibblesPerGroup) return;
    // The upper bound checked above keeps this doubling within int.
    FNibblesPerGroup = 2 * value;
    AdjustMetrics();
    Invalidate();
}

void THexEditor::SetShowMarkerColumn(bool value)
{
    if (value == FShowMarkerColumn) return;
    FShowMarkerColumn = value;
    AdjustMetrics();
}

void THexEditor::SetOffsetDisplay(TOffsetDisplayStyle value)
{
    if (value == FOffsetDisplay) return;
    FOffsetDisplay = value;
    // The row count and the other columns do not depend on the offset style, so only this width is
    // recalculated.
    CalcOffsetWidth();
    Invalidate();
}
