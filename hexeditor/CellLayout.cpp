/*
 * Converts between byte positions and grid cells from the line length alone.
 */
#include "CellLayout.h"

#include <algorithm>

int64_t TCellLayout::PositionAt(int col, int64_t row) const
{
    const int64_t base = LineStart(row);
    // At 16 bytes a line, column 5 of row 1 gives 16 + (5 - 2) / 2 = 17.
    const int64_t p = InCharPane(col) ? base + col - FirstCharCol() : base + (col - FirstHexCol) / 2;
    // The offset column of row 0 would give -1.
    return std::max<int64_t>(p, 0);
}

TCell TCellLayout::CellOf(int64_t pos, bool inCharPane) const
{
    if (pos < 0) return {FirstHexCol, 0};
    const int k = (int)(pos % FBytesPerLine);
    return {inCharPane ? FirstCharCol() + k : FirstHexCol + 2 * k, LineOf(pos)};
}

int TCellLayout::Counterpart(int col) const
{
    if (InCharPane(col)) return FirstHexCol + 2 * (col - FirstCharCol());
    return (col - FirstHexCol) / 2 + FirstCharCol();
}

int64_t TCellLayout::RowsFor(int64_t size) const
{
    // Rounds up: 17 bytes at 16 a line take 2 rows.
    return size < 1 ? 1 : (size + FBytesPerLine - 1) / FBytesPerLine;
}
