// The cursor (the grid's current cell), the control's own byte selection, the
// acceptance test for every move of the current cell, and the ten markers.
#include "HexEditor.h"

#include "Exceptions.h"

#include <algorithm>

bool CellCheckEnabled = true;

bool KeyIsDown(int vk)
{
    return GetKeyDown(vk);
}

namespace {
// Clears CellCheckEnabled for the lifetime of the guard, also when an exception passes.
class TCellCheckGuard {
public:
    TCellCheckGuard() { CellCheckEnabled = false; }
    ~TCellCheckGuard() { CellCheckEnabled = true; }
};
} // namespace

bool THexEditor::SelectCell(int col, int64_t row)
{
    const int64_t oldRow = Row();
    if (Size() <= 0) return col == TCellLayout::FirstHexCol && row == 0;
    if (!CheckCellMove(col, row)) return false;
    // The base class repaints the two cursor cells; their mirrors in the other pane are ours.
    bool pane;
    InvalidateCell(CounterpartColumn(Col(), pane), oldRow);
    InvalidateCell(CounterpartColumn(col, pane), row);
    if (FSelecting) ExtendSelection(Col(), Row(), col, row);
    else ResetSelection(true);
    const TRect r = CellRect(col, row);
    Caret().SetPos(r.Left, r.Top);
    return true;
}

bool THexEditor::CheckCellMove(int col, int64_t row)
{
    bool ok = TCustomGrid::SelectCell(col, row);
    // A move started from inside this check is accepted as it stands.
    if (!CellCheckEnabled) return ok;
    TCellCheckGuard guard;
    if (!ok) return ok;
    if (!KeyIsDown(VK_SHIFT) && !KeyIsDown(VK_LBUTTON)) ResetSelection(true);
    const int64_t p = PositionAtCell(col, row);
    if (p >= Size()) {
        // Past the data: the cursor goes to the last byte, in the pane it was in.
        NotePane(Col());
        const TCell last = CellAt(Size() - 1, FInCharPane);
        MoveColRow(last.Col, last.Row, true, true);
        ok = false;
    } else if (col == FLayout.GapCol()) {
        // The gap column holds no byte; a click there lands on the last digit column.
        ok = false;
        if (KeyIsDown(VK_LBUTTON)) MoveColRow(FLayout.LastHexCol(), row, true, true);
    }
    return ok;
}

void THexEditor::ResetSelection(bool repaint)
{
    FSelecting = false;
    const int64_t oldStart = FSelStart, oldEnd = FSelEnd;
    FSelStart = FSelAnchor = FSelEnd = -1;
    if (repaint) RepaintRange(oldStart, oldEnd);
    PostStateChanged();
}

void THexEditor::ExtendSelection(int oldCol, int64_t oldRow, int newCol, int64_t newRow)
{
    const int64_t s0 = FSelStart, e0 = FSelEnd;
    int64_t p = PositionAtCell(newCol, newRow);
    if (FSelAnchor == -1) {
        FSelAnchor = PositionAtCell(oldCol, oldRow);
        // In insert mode the cursor stands between bytes: the byte it moves
        // onto is not taken into the range.
        if (IsInsertMode()) {
            if (p < FSelAnchor) --FSelAnchor;
            else if (p > FSelAnchor) --p;
        }
        FSelStart = std::min(p, FSelAnchor);
        FSelEnd = std::max(FSelAnchor, p);
        RepaintRange(FSelStart, FSelEnd);
    } else {
        if (FSelAnchor > p) {
            FSelStart = p;
            FSelEnd = FSelAnchor;
        } else {
            if (IsInsertMode()) --p;
            FSelEnd = p;
            FSelStart = FSelAnchor;
        }
        // Only the rows where an end moved need painting.
        RepaintRange(std::min(FSelStart, s0), std::max(FSelStart, s0));
        RepaintRange(std::min(FSelEnd, e0), std::max(FSelEnd, e0));
    }
    PostStateChanged();
}

void THexEditor::RepaintRange(int64_t a, int64_t b)
{
    HandleNeeded();
    InvalidateRect(BoxRect(TCellLayout::FirstHexCol, LineOfPosition(a), ColCount() - 1, LineOfPosition(b)));
}

bool THexEditor::IsSelected(int64_t pos) const
{
    return FSelAnchor != -1 && FSelStart <= pos && pos <= FSelEnd;
}

int64_t THexEditor::SelectionStart()
{
    return FSelAnchor != -1 ? FSelAnchor : PositionAtCell(Col(), Row());
}

int64_t THexEditor::SelectionEnd()
{
    if (FSelAnchor == -1) return PositionAtCell(Col(), Row());
    return FSelEnd == FSelAnchor ? FSelStart : FSelEnd;
}

int64_t THexEditor::SelectedCount() const
{
    if (FSelAnchor == -1) return 0;
    // The empty range that insert mode can leave selects no byte.
    if (FSelEnd == FSelStart - 1) return 0;
    return std::max(FSelStart, FSelEnd) - std::min(FSelStart, FSelEnd) + 1;
}

void THexEditor::SelectFrom(int64_t pos)
{
    if (pos < 0 || pos >= Size()) throw Exception("Invalid SelStart");
    ResetSelection(true);
    NotePane(Col());
    const TCell cell = CellAt(pos, FInCharPane);
    MoveColRow(cell.Col, cell.Row, true, true);
}

void THexEditor::SelectTo(int64_t pos)
{
    if (pos < 0 || pos >= Size()) throw Exception("Invalid SelEnd");
    ResetSelection(true);
    NotePane(Col());
    const TCell cell = CellAt(pos, FInCharPane);
    ExtendSelection(Col(), Row(), cell.Col, cell.Row);
}

int64_t THexEditor::CursorPosition()
{
    const int64_t p = PositionAtCell(Col(), Row());
    return std::clamp<int64_t>(p, 0, std::max<int64_t>(0, Size() - 1));
}

bool THexEditor::MoveCursor(int64_t offset, int origin, bool stopAtBounds)
{
    const int64_t c = CursorPosition();
    int64_t t;
    switch (origin) {
    case 0: t = offset; break;
    case 1: t = c + offset; break;
    case 2: t = Size() - 1 + offset; break;
    default: t = c; break;
    }
    const int64_t size = Size();
    if (size <= 0) return false;
    if (t < 0) {
        if (stopAtBounds) return false;
        t = 0;
    }
    if (t >= size) {
        if (stopAtBounds) return false;
        t = size - 1;
    }
    SelectFrom(t);
    return true;
}

void THexEditor::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomGrid::MouseDown(button, shift, x, y);
    if (button != mbLeft) return;
    // A press starts a new selection at the pressed cell; dragging extends it.
    ResetSelection(true);
    if (!(shift & ssDouble)) FSelecting = true;
}

int THexEditor::MarkerOfRow(int64_t row) const
{
    auto it = std::find(FMarkers.begin(), FMarkers.end(), row);
    return it == FMarkers.end() ? -1 : (int)(it - FMarkers.begin());
}

void THexEditor::SetMarker(uint8_t index, int64_t row)
{
    if (index > 9) throw Exception("SetMarker : Invalid marker index");
    if (FMarkers[index] == row) return;
    FMarkers[index] = row;
    Invalidate();
}

int64_t THexEditor::GetMarker(uint8_t index) const
{
    if (index > 9) throw Exception("GetMarker : Invalid marker index");
    return FMarkers[index] == -1 ? Row() : FMarkers[index];
}
