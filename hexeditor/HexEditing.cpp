// Edits of the document: overwriting one byte, inserting, appending,
// replacing the selection and deleting. Every edit passes CreateUndo first
// (HexUndo.cpp). The bytes behind an insertion or deletion move through the
// working copy with MoveData, so memory stays flat whatever the document size.
#include "HexEditor.h"

#include <algorithm>

void THexEditor::ChangeByte(uint8_t oldByte, uint8_t newByte, int pos, int row)
{
    if (oldByte == newByte) return;
    if (!CreateUndo(0, pos, 1, 0)) return;
    WriteByte(pos, newByte);
    UpdateCache(pos, newByte);
    if (!IsInsertMode()) FDocument.MarkChanged(pos);
    const int col = CellOfPosition(pos, false).X;
    bool inCharPane;
    InvalidateCell(col, row);
    InvalidateCell(col + 1, row);
    InvalidateCell(CounterpartColumn(col, inCharPane), row);
}

void THexEditor::GetDeleteRange(int& first, int& end, int& col, int& row)
{
    if (FSelAnchor == -1) {
        first = PositionAtCell(Col(), Row());
        end = first + 1;
        col = Col();
        row = Row();
    } else {
        first = FSelStart;
        end = FSelEnd + 1;
        NotePane(Col());
        const TPoint cell = CellOfPosition(FSelStart, FInCharPane);
        col = cell.X;
        row = cell.Y;
    }
    FDocument.ForgetChangesFrom(first);
}

void THexEditor::DeleteRange(int first, int end, int col, int row)
{
    const int size = DataSize();
    if (end < size) MoveData(end, first, size - end);
    FDocument.SetDataSize(size - (end - first));
    if (PositionAtCell(col, row) >= DataSize()) {
        const TPoint last = CellOfPosition(DataSize() - 1, FInCharPane);
        MoveColRow(last.X, last.Y, true, true);
    } else {
        MoveColRow(col, row, true, true);
    }
    UpdateGridSize();
    ResetSelection(false);
    Invalidate();
}

void THexEditor::DeleteSelection()
{
    int first, end, col, row;
    GetDeleteRange(first, end, col, row);
    if (CreateUndo(1, first, end - first, 0)) DeleteRange(first, end, col, row);
}

void THexEditor::DeleteOneByte(bool backwards)
{
    const int p = GetCursorPos();
    if (backwards) {
        if (p == 0 || !CreateUndo(1, p - 1, 1, 0)) return;
        DeleteRange(p - 1, p, Col(), Row());
        // The cursor comes to rest on the byte that followed the deleted one.
        SeekCursor(p - 1, 0, true);
    } else {
        if (p == DataSize() || !CreateUndo(1, p, 1, 0)) return;
        DeleteRange(p, p + 1, Col(), Row());
    }
}

void THexEditor::InsertData(const uint8_t* data, int count, int pos)
{
    EnsureStream();
    if (DataSize() == 0) FDocument.ForgetChangesFrom(0);
    const int old = DataSize();
    FDocument.SetDataSize(old + count);
    if (pos < old) MoveData(pos, pos + count, old - pos);
    WriteBuffer(data, pos, count);
    UpdateGridSize();
}

void THexEditor::AppendData(const uint8_t* data, int count)
{
    InsertData(data, count, DataSize());
}

void THexEditor::SelectNewBytes(int pos, int count)
{
    FSelAnchor = pos;
    FSelStart = pos;
    FSelEnd = pos + count - 1;
    PostStateChanged();
}

void THexEditor::InsertBuffer(const uint8_t* data, int count, int pos)
{
    if (!CreateUndo(2, pos, count, 0)) return;
    InsertData(data, count, pos);
    FDocument.ForgetChangesFrom(pos);
    // Inserted at the cursor: its cell now shows the first new byte.
    if (pos == PositionAtCell(Col(), Row())) SelectNewBytes(pos, count);
    Invalidate();
}

void THexEditor::AppendBuffer(const uint8_t* data, int count)
{
    const int old = DataSize();
    if (!CreateUndo(4, old, count, 0)) return;
    FDocument.ForgetChangesFrom(old);
    AppendData(data, count);
    NotePane(Col());
    const TPoint cell = CellOfPosition(old, FInCharPane);
    MoveColRow(cell.X, cell.Y, true, true);
    SelectNewBytes(old, count);
    Invalidate();
}

void THexEditor::ReplaceSelection(const uint8_t* data, int count)
{
    if (FSelAnchor == -1) {
        InsertBuffer(data, count, GetSelStart());
        return;
    }
    // SelCount is the number of bytes the deletion below removes, 0 in the
    // empty range that insert mode can leave, so the record and the size rule
    // count what really goes.
    if (FNoSizeChange) {
        if (count > SelCount()) {
            count = SelCount();
        } else if (count > 0 && count < SelCount()) {
            SetSelStart(std::min(GetSelStart(), GetSelEnd()));
            SetSelEnd(GetSelStart() + count - 1);
        }
    }
    if (!CreateUndo(3, FSelStart, count, SelCount())) return;
    const int col0 = Col(), row0 = Row();
    int first, end, col, row;
    GetDeleteRange(first, end, col, row);
    DeleteRange(first, end, col, row);
    InsertData(data, count, first);
    FDocument.ForgetChangesFrom(first);
    if (PositionAtCell(col0, row0) == first && first < DataSize()) {
        MoveColRow(col0, row0, true, true);
        SelectNewBytes(first, count);
    }
}

bool THexEditor::IsByteChanged(int pos) const
{
    return !IsInsertMode() && FDocument.ChangedBytes().Get(pos);
}
