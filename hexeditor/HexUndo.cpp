// The permission test every edit passes, and the entry it leaves in the undo
// journal (UndoJournal.cpp).
#include "HexEditor.h"

bool THexEditor::CreateUndo(int kind, int pos, int first, int second)
{
    const bool ok = kind >= 0 && kind < UndoKindCount
                    && THexUndoJournal::Permits((TUndoKind)kind, pos, first, second, DataSize(), FNoSizeChange);
    if (ok) {
        RecordUndo(kind, pos, first, second);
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
    FJournal.Record(undoKind, CurrentUndoState(), pos, first, second, FDocument, IsByteChanged(pos));
    KeepBesideJournal(undoKind, pos, first);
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
