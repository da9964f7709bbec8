// The column scheme: offset, marker, two digit columns per byte, a gap, one
// character column per byte; the metrics from the font; and the conversions
// between grid cells and byte positions.
#include "HexEditor.h"

#include "Exceptions.h"

#include <climits>

std::string OctalString(int value)
{
    std::string s;
    unsigned v = (unsigned)value;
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

int THexEditor::PositionAtCell(int col, int row)
{
    FInCharPane = col > FHexColumnCount + 2;
    int64_t base = (int64_t)LineStart(row);
    int64_t p = FInCharPane ? base + col - (FHexColumnCount + 3) : base + (col - 2) / 2;
    if (p < 0) return 0;
    return p > INT_MAX ? INT_MAX : (int)p;
}

int THexEditor::LineOfPosition(int pos) const
{
    return pos / FBytesPerLine;
}

TPoint THexEditor::CellOfPosition(int pos, bool inCharPane) const
{
    if (pos < 0) return {2, 0};
    int row = LineOfPosition(pos);
    int k = pos % FBytesPerLine;
    return {inCharPane ? FHexColumnCount + 3 + k : 2 + 2 * k, row};
}

int THexEditor::CounterpartColumn(int col, bool& inCharPane) const
{
    inCharPane = col > FHexColumnCount + 2;
    if (inCharPane) return 2 * (col - (FHexColumnCount + 3)) + 2;
    return (col - 2) / 2 + FHexColumnCount + 3;
}

int THexEditor::LineStart(int row) const
{
    return (int)std::min<int64_t>((int64_t)row * FBytesPerLine, INT_MAX);
}

int THexEditor::GetLineLength(int) const
{
    return FBytesPerLine;
}

void THexEditor::UpdateGridSize()
{
    FDocument.DropWindow();
    int size = DataSize();
    FDocument.ForgetChangesFrom(size);
    const int n = FBytesPerLine;
    if (size >= 1) {
        SetRowCount((int)(((int64_t)size + n - 1) / n));
        SetColCount(3 * n + 3);
        SetFixedCols(2);
    } else {
        SetFixedCols(2);
        SetRowCount(1);
        SetColCount(3 * n + 3);
    }
    SetFixedRows(0);
    AdjustMetrics();
}

void THexEditor::AdjustMetrics()
{
    TCanvas* canvas = Canvas();
    canvas->Font = Font();
    FCharWidth = canvas->TextWidth("w");
    CalcOffsetWidth();
    SetColWidths(1, FShowMarkerColumn ? FCharWidth : 0);
    const int lastDigit = 2 * FBytesPerLine + 1;
    for (int c = 2; c <= lastDigit; ++c)
        SetColWidths(c, c % FNibblesPerGroup == 1 ? 2 * FCharWidth : FCharWidth);
    for (int c = lastDigit + 1; c <= 3 * FBytesPerLine + 2; ++c) SetColWidths(c, FCharWidth);
    FRowHeight = canvas->TextHeight("yY") + 2;
    SetDefaultRowHeight(FRowHeight);
}

void THexEditor::CalcOffsetWidth()
{
    const int last = LineStart(RowCount() - 1);
    switch (FOffsetDisplay) {
    case odNone: FOffsetChars = 0; break;
    case odHex: {
        int digits = 1;
        for (unsigned v = (unsigned)last >> 4; v != 0; v >>= 4) ++digits;
        FOffsetChars = digits + 3;
        break;
    }
    case odDec: FOffsetChars = (int)std::to_string(last).size() + 1; break;
    default: FOffsetChars = (int)OctalString(last).size() + 3; break;
    }
    SetColWidths(0, FOffsetChars * FCharWidth);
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
    if (value == FBytesPerLine) return;
    TPaintLock lock(this);
    const int anchor = FSelAnchor, start = FSelStart, end = FSelEnd;
    const int p = PositionAtCell(Col(), Row());
    FBytesPerLine = value;
    FHexColumnCount = 2 * value;
    UpdateGridSize();
    TPoint cell = CellOfPosition(p, FInCharPane);
    MoveColRow(cell.X, cell.Y, true, true);
    FSelAnchor = anchor;
    FSelStart = start;
    FSelEnd = end;
}

void THexEditor::SetBytesPerColumn(int value)
{
    // Groups narrower than one byte cannot be laid out.
    if (value < 1 || value > INT_MAX / 2) throw Exception("Invalid BytesPerColumn argument");
    if (2 * value == FNibblesPerGroup) return;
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
    CalcOffsetWidth();
    Invalidate();
}
