// The permission test every edit passes, the entry it leaves in the undo
// journal (UndoJournal.cpp), and an edit made as one step with its entry; on
// a document of pieces, the edit is a step of its piece table instead.
#include "HexEditor.h"

bool THexEditor::CreateUndo(int kind, int pos, int first, int second)
{
    if (kind >= 0 && kind < UndoKindCount) return MakeEdit((TUndoKind)kind, pos, first, second, nullptr);
    PostStateChanged();
    return false;
}

bool THexEditor::MakeEdit(TUndoKind kind, int64_t pos, int64_t first, int64_t second,
                          const std::function<void()>& change)
{
    if (FPieces) return MakePieceEdit(kind, pos, first, second, change);
    // The working copy holds less than 2 GiB: its edits' numbers fit 32 bits.
    const bool ok = THexUndoJournal::Permits(kind, (int)pos, (int)first, (int)second, DataSize(), FNoSizeChange);
    if (ok) {
        RecordUndo((int)kind, (int)pos, (int)first, (int)second);
        // Nothing beside the entry changes before the bytes have: a change
        // that raises has left them as they were, and so its entry goes too.
        if (change) {
            try {
                change();
            } catch (...) {
                FJournal.DropNewest();
                throw;
            }
        }
        FJournal.KeepMaxEntries();
        KeepBesideJournal(kind, pos);
        FModified = true;
    }
    PostStateChanged();
    return ok;
}

bool THexEditor::MakePieceEdit(TUndoKind kind, int64_t pos, int64_t first, int64_t second,
                               const std::function<void()>& change)
{
    const TRunCounts run = RunOf(kind, first, second);
    const bool ok = change && kind <= LastPlayable && pos >= 0 && run.Old >= 0 && run.New >= 0
                    && pos + run.Old <= Size() && (!FNoSizeChange || run.Old == run.New);
    if (ok) {
        const TUndoState before = CurrentUndoState();
        // A step of pieces changes only memory: it is made whole.
        change();
        FPieceWindow.Drop();
        FPieceUndo.push_back({kind, before, {}});
        FPieceRedo.clear();
        NotePieceDescription();
        FModified = true;
    }
    PostStateChanged();
    return ok;
}

void THexEditor::RecordUndo(int kind, int pos, int first, int second)
{
    const TUndoKind undoKind = (TUndoKind)kind;
    // Size-changing edits re-read the working copy's size once the window is
    // gone; they rely on that also when the entry could not be written.
    if (!KeepsOneByte(undoKind)) FDocument.DropWindow();
    FJournal.Append(undoKind, CurrentUndoState(), pos, first, second, FDocument, IsByteChanged(pos));
}

TUndoState THexEditor::CurrentUndoState()
{
    TUndoState state;
    state.Modified = FModified;
    state.Cursor = PositionAtCell(Col(), Row());
    state.InCharPane = FInCharPane;
    if (!FInCharPane) state.Digit = (uint8_t)(Col() - CellAt(state.Cursor, false).Col);
    state.SelStart = FSelStart;
    state.SelEnd = FSelEnd;
    state.SelAnchor = FSelAnchor;
    return state;
}
