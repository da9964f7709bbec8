// Edits of the document: overwriting one byte, inserting, appending,
// replacing the selection and deleting. Every edit passes CreateUndo's test
// and leaves its journal entry (HexUndo.cpp); its bytes change in one step
// that is made whole or not at all (RunReplace.cpp), and only then do the
// cursor, the selection and the marks follow. The bytes behind an insertion
// or deletion move through the working copy in bounded chunks, so memory
// stays flat whatever the document size. A document of pieces makes each
// edit one step of its piece table instead.
#include "HexEditor.h"
#include "RunReplace.h"

#include <algorithm>

void THexEditor::ChangeByte(uint8_t oldByte, uint8_t newByte, int64_t pos, int64_t row)
{
    if (oldByte == newByte) return;
    if (!MakeEdit(TUndoKind::ByteChanged, pos, 1, 0, [&] { WriteByte(pos, newByte); })) return;
    UpdateCache(pos, newByte);
    if (!IsInsertMode() && !FPieces) FDocument.MarkChanged((int)pos);
    const int col = CellAt(pos, false).Col;
    bool inCharPane;
    InvalidateCell(col, row);
    InvalidateCell(col + 1, row);
    InvalidateCell(CounterpartColumn(col, inCharPane), row);
}

void THexEditor::GetDeleteRange(int64_t& first, int64_t& end, int& col, int64_t& row)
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
        const TCell cell = CellAt(FSelStart, FInCharPane);
        col = cell.Col;
        row = cell.Row;
    }
}

void THexEditor::ReplaceBytes(int64_t pos, int64_t oldCount, const uint8_t* data, int count)
{
    if (FPieces) {
        FPieces->Replace(pos, oldCount, data, count);
        return;
    }
    EnsureStream();
    // The bytes taken away are in the entry recorded just before.
    ReplaceRun(FDocument, pos, oldCount, count, RunFrom(data), RunFrom(FJournal.Newest().Data));
}

bool THexEditor::DeleteRange(int64_t first, int64_t end, int col, int64_t row)
{
    const int64_t count = end - first;
    if (!MakeEdit(TUndoKind::BytesRemoved, first, count, 0, [&] { ReplaceBytes(first, count, nullptr, 0); }))
        return false;
    PlaceAfterDeletion(col, row, Size());
    return true;
}

void THexEditor::PlaceAfterDeletion(int col, int64_t row, int64_t sizeLeft)
{
    if (PositionAtCell(col, row) >= sizeLeft) {
        const TCell last = CellAt(sizeLeft - 1, FInCharPane);
        MoveColRow(last.Col, last.Row, true, true);
    } else {
        MoveColRow(col, row, true, true);
    }
    UpdateGridSize();
    ResetSelection(false);
    Invalidate();
}

void THexEditor::DeleteSelection()
{
    int64_t first, end, row;
    int col;
    GetDeleteRange(first, end, col, row);
    DeleteRange(first, end, col, row);
    // The marks from the first byte on go, also when the deletion is refused.
    FDocument.ForgetChangesFrom(first);
}

void THexEditor::DeleteOneByte(bool backwards)
{
    const int64_t p = CursorPosition();
    if (backwards) {
        if (p == 0 || !DeleteRange(p - 1, p, Col(), Row())) return;
        // The cursor comes to rest on the byte that followed the deleted one.
        MoveCursor(p - 1, 0, true);
    } else if (p < Size()) {
        DeleteRange(p, p + 1, Col(), Row());
    }
}

void THexEditor::SelectNewBytes(int64_t pos, int count)
{
    FSelAnchor = pos;
    FSelStart = pos;
    FSelEnd = pos + count - 1;
    PostStateChanged();
}

void THexEditor::InsertBuffer(const uint8_t* data, int count, int64_t pos)
{
    if (!MakeEdit(TUndoKind::InsertBuffer, pos, count, 0, [&] { ReplaceBytes(pos, 0, data, count); })) return;
    FDocument.ForgetChangesFrom(pos);
    UpdateGridSize();
    // Inserted at the cursor: its cell now shows the first new byte.
    if (pos == PositionAtCell(Col(), Row())) SelectNewBytes(pos, count);
    Invalidate();
}

void THexEditor::AppendBuffer(const uint8_t* data, int count)
{
    const int64_t old = Size();
    if (!MakeEdit(TUndoKind::AppendBuffer, old, count, 0, [&] { ReplaceBytes(old, 0, data, count); })) return;
    FDocument.ForgetChangesFrom(old);
    UpdateGridSize();
    NotePane(Col());
    const TCell cell = CellAt(old, FInCharPane);
    MoveColRow(cell.Col, cell.Row, true, true);
    SelectNewBytes(old, count);
    Invalidate();
}

void THexEditor::ReplaceSelection(const uint8_t* data, int count)
{
    if (FSelAnchor == -1) {
        InsertBuffer(data, count, SelectionStart());
        return;
    }
    // SelCount is the number of bytes the replacement removes, 0 in the empty
    // range that insert mode can leave, so the record and the size rule count
    // what really goes.
    if (FNoSizeChange) {
        if (count > SelectedCount()) {
            count = (int)SelectedCount();
        } else if (count > 0 && count < SelectedCount()) {
            SelectFrom(std::min(SelectionStart(), SelectionEnd()));
            SelectTo(SelectionStart() + count - 1);
        }
    }
    const int col0 = Col();
    const int64_t row0 = Row();
    int64_t first, end, row;
    int col;
    GetDeleteRange(first, end, col, row);
    const int64_t removed = end - first;
    if (!MakeEdit(TUndoKind::ReplaceSelection, first, count, removed,
                  [&] { ReplaceBytes(first, removed, data, count); }))
        return;
    FDocument.ForgetChangesFrom(first);
    // The cursor goes where removing the selection alone would leave it, and
    // back to its cell when that shows the first new byte.
    PlaceAfterDeletion(col, row, Size() - count);
    if (PositionAtCell(col0, row0) == first && first < Size()) {
        MoveColRow(col0, row0, true, true);
        SelectNewBytes(first, count);
    }
}

bool THexEditor::IsByteChanged(int64_t pos) const
{
    if (FPieces) return FPieces->IsChanged(pos);
    return !IsInsertMode() && FDocument.ChangedBytes().Get((int)pos);
}
