// The permission test every edit passes, the entry it leaves in the undo
// journal (UndoJournal.cpp), and an edit made as one step with its entry.
#include "HexEditor.h"

bool THexEditor::CreateUndo(int kind, int pos, int first, int second)
{
    if (kind >= 0 && kind < UndoKindCount) return MakeEdit((TUndoKind)kind, pos, first, second, nullptr);
    PostStateChanged();
    return false;
}

bool THexEditor::MakeEdit(TUndoKind kind, int pos, int first, int second, const std::function<void()>& change)
{
    const bool ok = THexUndoJournal::Permits(kind, pos, first, second, DataSize(), FNoSizeChange);
    if (ok) {
        RecordUndo((int)kind, pos, first, second);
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
    if (!FInCharPane) state.Digit = (uint8_t)(Col() - CellOfPosition(state.Cursor, false).X);
    state.SelStart = FSelStart;
    state.SelEnd = FSelEnd;
    state.SelAnchor = FSelAnchor;
    return state;
}
