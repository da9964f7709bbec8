// The grid's geometry: column widths and row heights, the fixed columns and
// rows, scrolling in whole rows and columns with the scroll bars, the current
// cell, and where a cell stands in the viewport.
#include "Grid.h"

#include "Exceptions.h"

#include <algorithm>
#include <climits>

#include <QScrollBar>

// Columns that remain keep their widths, added ones get the default. The fixed columns are cut
// first, to leave at least one scrollable column, and the left column is then fitted between them
// and the last one.
void TCustomGrid::SetColCount(int count)
{
    if (count < 1) count = 1;
    FColWidths.resize(count, FDefaultColWidth);
    if (FFixedCols >= count) FFixedCols = count - 1;
    if (FCol >= count) FCol = count - 1;
    if (FLeftCol >= count) FLeftCol = count - 1;
    if (FLeftCol < FFixedCols) FLeftCol = FFixedCols;
    UpdateScrollBars();
    Invalidate();
}

void TCustomGrid::SetRowCount(int64_t count)
{
    if (count < 1) count = 1;
    FRowCount = count;
    if (FFixedRows >= count) FFixedRows = count - 1;
    if (FRow >= count) FRow = count - 1;
    UpdateScrollBars();
    // Going through SetTopRow tells the subclass by WMVScroll that the view moved.
    if (FTopRow > MaxTopRow()) SetTopRow(MaxTopRow());
    Invalidate();
}

void TCustomGrid::SetFixedCols(int count)
{
    FFixedCols = std::clamp(count, 0, ColCount() - 1);
    if (FCol < FFixedCols) FCol = FFixedCols;
    if (FLeftCol < FFixedCols) FLeftCol = FFixedCols;
    UpdateScrollBars();
    Invalidate();
}

void TCustomGrid::SetFixedRows(int count)
{
    // Clamped in 64 bits because FRowCount may exceed an int; the result is never above count, so
    // the cast loses nothing.
    FFixedRows = (int)std::clamp<int64_t>(count, 0, FRowCount - 1);
    if (FRow < FFixedRows) FRow = FFixedRows;
    if (FTopRow < FFixedRows) FTopRow = FFixedRows;
    UpdateScrollBars();
    Invalidate();
}

void TCustomGrid::SetColWidths(int col, int width)
{
    // at() throws for a column outside the grid, which lets the next line index unchecked.
    if (FColWidths.at(col) == width) return;
    FColWidths[col] = width;
    UpdateScrollBars();
    Invalidate();
}

void TCustomGrid::SetDefaultColWidth(int width)
{
    FDefaultColWidth = width;
    std::fill(FColWidths.begin(), FColWidths.end(), width);
    UpdateScrollBars();
    Invalidate();
}

void TCustomGrid::SetDefaultRowHeight(int height)
{
    FDefaultRowHeight = height;
    UpdateScrollBars();
    Invalidate();
}

int TCustomGrid::FixedWidth() const
{
    int w = 0;
    for (int c = 0; c < FFixedCols; ++c) w += FColWidths[c];
    return w;
}

int TCustomGrid::FixedHeight() const
{
    return FFixedRows * FDefaultRowHeight;
}

int TCustomGrid::RowsThatFit() const
{
    if (FDefaultRowHeight <= 0) return 0;
    // A row cut off at the bottom does not count: a height of 100 with one fixed row of 24 leaves
    // 76, so 3 rows fit.
    return std::max(0, (viewport()->height() - FixedHeight()) / FDefaultRowHeight);
}

int TCustomGrid::PageRows() const
{
    return std::max(1, RowsThatFit());
}

int TCustomGrid::VisibleRowCount() const
{
    // Near the end fewer rows remain than fit: with 10 rows and top row 8 it is 2.
    return (int)std::max<int64_t>(0, std::min<int64_t>(RowsThatFit(), FRowCount - FTopRow));
}

int TCustomGrid::VisibleColCount() const
{
    int avail = viewport()->width() - FixedWidth();
    int n = 0;
    for (int c = FLeftCol; c < ColCount() && avail >= FColWidths[c]; ++c, ++n) avail -= FColWidths[c];
    return n;
}

int64_t TCustomGrid::MaxTopRow() const
{
    // With 100 rows and room for 3 this is 97, so rows 97 to 99 fill the last page. If all rows
    // fit, it is the first scrollable row.
    return std::max<int64_t>(FFixedRows, FRowCount - PageRows());
}

namespace {
constexpr int ScrollSteps = 1 << 30; // the scroll bar's range once the rows exceed it
} // namespace

int TCustomGrid::ScrollValueOf(int64_t topRow) const
{
    const int64_t rows = ScrollRows(), offset = topRow - FFixedRows;
    if (rows <= ScrollSteps) return (int)offset;
    // The product passes 64 bits once offset reaches 2^33, hence the 128-bit step. It rounds down,
    // so neighbouring rows can share one value.
    return (int)((__int128)offset * ScrollSteps / rows);
}

int64_t TCustomGrid::TopRowOf(int scrollValue) const
{
    const int64_t rows = ScrollRows();
    if (rows <= ScrollSteps) return FFixedRows + scrollValue;
    return FFixedRows + (int64_t)((__int128)scrollValue * rows / ScrollSteps);
}

int TCustomGrid::MaxLeftCol() const
{
    int avail = viewport()->width() - FixedWidth();
    // Steps back from the last column while whole columns fit. With five columns of 64 and 150
    // pixels free, columns 4 and 3 fit and the result is 3. If not even the last one fits, the min
    // below still returns it.
    int c = ColCount() - 1;
    while (c >= FFixedCols && avail >= FColWidths[c]) avail -= FColWidths[c--];
    return std::max(FFixedCols, std::min(ColCount() - 1, c + 1));
}

void TCustomGrid::UpdateScrollBars()
{
    // Changing a bar's range or value can call scrollContentsBy, which would read half-updated
    // bars back into FTopRow and FLeftCol; the flag makes it return at once.
    FSyncingScrollBars = true;
    verticalScrollBar()->setRange(0, ScrollValueOf(MaxTopRow()));
    // On a scaled bar a page can round down to 0, and the step would then move nothing.
    verticalScrollBar()->setPageStep(std::max(1, ScrollValueOf(FFixedRows + PageRows())));
    verticalScrollBar()->setValue(ScrollValueOf(FTopRow));
    horizontalScrollBar()->setRange(0, MaxLeftCol() - FFixedCols);
    horizontalScrollBar()->setPageStep(std::max(1, VisibleColCount()));
    horizontalScrollBar()->setValue(FLeftCol - FFixedCols);
    FSyncingScrollBars = false;
}

void TCustomGrid::SetTopRow(int64_t row)
{
    // MaxTopRow is never below FFixedRows, as clamp requires of its bounds.
    row = std::clamp<int64_t>(row, FFixedRows, MaxTopRow());
    if (row == FTopRow) return;
    FTopRow = row;
    UpdateScrollBars();
    viewport()->update();
    // Comes last, so an override sees the new top row and matching scroll bars; an unchanged row
    // has returned above without a call.
    WMVScroll();
}

void TCustomGrid::SetLeftCol(int col)
{
    col = std::clamp(col, FFixedCols, MaxLeftCol());
    if (col == FLeftCol) return;
    FLeftCol = col;
    UpdateScrollBars();
    viewport()->update();
    WMHScroll();
}

void TCustomGrid::scrollContentsBy(int, int)
{
    if (FSyncingScrollBars) return;
    // A scroll bar share of rows keeps the top row while it stands for it.
    int64_t top = TopRowOf(verticalScrollBar()->value());
    // With 2^31 scrollable rows, offset 5 has the value 2, which maps back to offset 4. Without
    // this test a purely sideways scroll would shift the view up by a row.
    if (ScrollValueOf(FTopRow) == verticalScrollBar()->value()) top = FTopRow;
    int left = FFixedCols + horizontalScrollBar()->value();
    if (top != FTopRow) {
        // The bar already stands at its new value, so the field is set directly instead of through
        // SetTopRow.
        FTopRow = top;
        viewport()->update();
        WMVScroll();
    }
    if (left != FLeftCol) {
        FLeftCol = left;
        viewport()->update();
        WMHScroll();
    }
}

void TCustomGrid::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    UpdateScrollBars();
    // A larger viewport lowers the furthest top row and left column; scrolling back avoids
    // needless blank space after the last ones.
    if (FTopRow > MaxTopRow()) SetTopRow(MaxTopRow());
    if (FLeftCol > MaxLeftCol()) SetLeftCol(MaxLeftCol());
}

// Scrolls only as far as needed, and not at all in a direction where the cell is fixed. With top
// row 1 and a page of 3, row 5 makes row 3 the top.
void TCustomGrid::ScrollIntoView(int col, int64_t row)
{
    if (row >= FFixedRows) {
        const int page = PageRows();
        if (row < FTopRow) SetTopRow(row);
        else if (row >= FTopRow + page) SetTopRow(row - page + 1);
    }
    if (col >= FFixedCols) {
        if (col < FLeftCol) {
            SetLeftCol(col);
        } else {
            int avail = viewport()->width() - FixedWidth();
            int left = FLeftCol, used = 0;
            // Columns are dropped from the left until col fits: from column 1 to 4 at 64 each with
            // 150 free, 256 shrinks to 128 and column 3 becomes the left one. A column wider than
            // the space ends up first itself.
            for (int c = left; c <= col; ++c) used += FColWidths[c];
            while (used > avail && left < col) used -= FColWidths[left++];
            if (left != FLeftCol) SetLeftCol(left);
        }
    }
}

void TCustomGrid::MoveColRow(int col, int64_t row, bool, bool show)
{
    if (col < 0 || row < 0 || col >= ColCount() || row >= FRowCount) throw Exception("Grid index out of range");
    // The subclass can refuse here, before anything has changed.
    if (!SelectCell(col, row)) return;
    const int oldCol = FCol;
    const int64_t oldRow = FRow;
    FCol = col;
    FRow = row;
    // Both cells are marked before scrolling, while CellRect still gives their places on screen.
    InvalidateCell(oldCol, oldRow);
    InvalidateCell(col, row);
    if (show) ScrollIntoView(col, row);
    // Runs after each accepted move, also one made by code or onto the same cell, so a handler
    // that moves the cell comes back in here.
    if (OnClick) OnClick(this);
}

bool TCustomGrid::SelectCell(int, int64_t)
{
    return true;
}

void TCustomGrid::DrawCell(int, int64_t, const TRect&, TGridDrawState) {}

// Fixed cells are measured from the viewport's corner, the others from the end of the fixed area,
// starting at FLeftCol and FTopRow. A cell partly in view gets its full rectangle, which may reach
// past the edge.
TRect TCustomGrid::CellRect(int col, int64_t row) const
{
    if (col < 0 || row < 0 || col >= ColCount() || row >= FRowCount) return {};
    int x = 0;
    if (col < FFixedCols) {
        for (int c = 0; c < col; ++c) x += FColWidths[c];
    } else {
        if (col < FLeftCol) return {};
        x = FixedWidth();
        for (int c = FLeftCol; c < col; ++c) x += FColWidths[c];
    }
    // In 64 bits: rows far below the view lie billions of pixels down.
    int64_t y;
    if (row < FFixedRows) {
        y = (int64_t)row * FDefaultRowHeight;
    } else {
        if (row < FTopRow) return {};
        // With one fixed row of 24 and top row 3, row 5 starts at 24 + 2 * 24 = 72.
        y = FixedHeight() + (int64_t)(row - FTopRow) * FDefaultRowHeight;
    }
    // Past this test y is below the viewport's height, so the casts to int lose nothing.
    if (x >= viewport()->width() || y >= viewport()->height()) return {};
    return {x, (int)y, x + FColWidths[col], (int)y + FDefaultRowHeight};
}

TRect TCustomGrid::BoxRect(int left, int64_t top, int right, int64_t bottom) const
{
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    // Starts inside out so that the first cell added sets all four edges; Left still at INT_MAX
    // means none was added.
    TRect box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    auto add = [&](int c, int64_t r) {
        TRect cell = CellRect(c, r);
        if (cell.Width() <= 0 && cell.Height() <= 0) return;
        box.Left = std::min(box.Left, cell.Left);
        box.Top = std::min(box.Top, cell.Top);
        box.Right = std::max(box.Right, cell.Right);
        box.Bottom = std::max(box.Bottom, cell.Bottom);
    };
    // Only rows that can be on screen matter; the rest have empty rectangles.
    const int64_t firstRow = top >= FFixedRows ? std::max(top, FTopRow) : top;
    const int64_t lastRow = std::min(bottom, FTopRow + VisibleRowCount());
    for (int64_t r = firstRow; r <= lastRow && r < FRowCount; r = (r == firstRow && lastRow > r) ? lastRow : r + 1)
        for (int c = left; c <= right && c < ColCount(); ++c) add(c, r);
    if (box.Left == INT_MAX) return {};
    return box;
}

bool TCustomGrid::MouseToCell(int x, int y, int& col, int64_t& row) const
{
    // Negative positions are refused because division rounds toward zero: -5 / 24 would give row
    // 0.
    if (FDefaultRowHeight <= 0 || x < 0 || y < 0) return false;
    if (y < FixedHeight()) row = y / FDefaultRowHeight;
    else row = FTopRow + (y - FixedHeight()) / FDefaultRowHeight;
    int cx = 0;
    // Stays -1 until a column matches, which also ends the second loop; a point right of the last
    // column leaves it so. On false, col and row may already have been overwritten.
    col = -1;
    for (int c = 0; c < FFixedCols; ++c) {
        if (x < cx + FColWidths[c]) { col = c; break; }
        cx += FColWidths[c];
    }
    for (int c = FLeftCol; col < 0 && c < ColCount(); ++c) {
        if (x < cx + FColWidths[c]) col = c;
        cx += FColWidths[c];
    }
    return col >= 0 && row < FRowCount;
}

void TCustomGrid::InvalidateCell(int col, int64_t row)
{
    InvalidateRect(CellRect(col, row));
}

void TCustomGrid::InvalidateRect(const TRect& r)
{
    // Cells out of view arrive as empty rectangles and are dropped here, so callers need not
    // check.
    if (r.Width() > 0 && r.Height() > 0) viewport()->update(QRect(r.Left, r.Top, r.Width(), r.Height()));
}

void TCustomGrid::Invalidate()
{
    viewport()->update();
}

void TCustomGrid::Repaint()
{
    // Paints before it returns, whereas Invalidate only schedules a paint that Qt may merge with
    // others.
    viewport()->repaint();
}
