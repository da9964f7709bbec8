#include "CellLayout.h"

#include <algorithm>
#include <climits>

int TCellLayout::PositionAt(int col, int row) const
{
    const int64_t base = (int64_t)LineStart(row);
    const int64_t p = InCharPane(col) ? base + col - FirstCharCol() : base + (col - FirstHexCol) / 2;
    return (int)std::clamp<int64_t>(p, 0, INT_MAX);
}

TCell TCellLayout::CellOf(int pos, bool inCharPane) const
{
    if (pos < 0) return {FirstHexCol, 0};
    const int k = pos % FBytesPerLine;
    return {inCharPane ? FirstCharCol() + k : FirstHexCol + 2 * k, LineOf(pos)};
}

int TCellLayout::Counterpart(int col) const
{
    if (InCharPane(col)) return FirstHexCol + 2 * (col - FirstCharCol());
    return (col - FirstHexCol) / 2 + FirstCharCol();
}

int TCellLayout::LineStart(int row) const
{
    return (int)std::min<int64_t>((int64_t)row * FBytesPerLine, INT_MAX);
}

int TCellLayout::RowsFor(int size) const
{
    return size < 1 ? 1 : (int)(((int64_t)size + FBytesPerLine - 1) / FBytesPerLine);
}
