// Undo and redo: the newest journal entry is played back, and an undone edit
// is made again from the redo list. Both come down to one raw replacement of
// a run of bytes (RunReplace.cpp); what the journal does not hold is kept
// beside it (EditHistory.cpp, RedoList.cpp).
#include "HexEditor.h"
#include "RunReplace.h"

#include "Exceptions.h"

namespace {
// The bytes an edit took away and put in at its position.
struct TRunCounts {
    int Old, New;
};

TRunCounts RunOf(const TUndoEntry& entry)
{
    switch (entry.Kind) {
    case TUndoKind::ByteChanged: return {1, 1};
    case TUndoKind::BytesRemoved: return {entry.First, 0};
    case TUndoKind::ReplaceSelection: return {entry.Second, entry.First};
    default: return {0, entry.First}; // an insertion or an append
    }
}

// The control writes the kinds up to AppendBuffer.
constexpr TUndoKind LastPlayable = TUndoKind::AppendBuffer;
} // namespace

bool THexEditor::CanUndo() const
{
    return FJournal.Count() > 0 && FJournal.Newest().Kind <= LastPlayable;
}

void THexEditor::KeepBesideJournal(TUndoKind kind, int pos)
{
    // The marks the edit can drop: its one byte's, or every one from its position on.
    const int to = KeepsOneByte(kind) ? pos + 1 : TMarkSnapshot::ToEnd;
    FHistory.Recorded(TMarkSnapshot(FDocument.ChangedBytes(), pos, to), FJournal.Count());
    FRedo.Clear();
}

void THexEditor::Undo()
{
    if (!CanUndo()) return;
    const TUndoEntry entry = FJournal.Newest();
    const TRunCounts run = RunOf(entry);
    {
        // What redo needs is kept first: when it cannot be, nothing has changed.
        TRedoStep step;
        step.Entry = entry;
        step.Side = FHistory.Newest();
        step.After = CurrentUndoState();
        step.MarksAfter = TMarkSnapshot(FDocument.ChangedBytes(), step.Side.Marks.From(), step.Side.Marks.To());
        step.NewCount = run.New;
        try {
            FRedo.Push(std::move(step), FDocument);
        } catch (const EInOutError& e) {
            throw Exception("Rückgängig nicht möglich: " + e.Message);
        }
    }
    FDocument.DropWindow();
    try {
        ReplaceRun(FDocument, entry.Pos, run.New, run.Old, RunFrom(entry.Data),
                   [&](uint8_t* buffer, int64_t offset, int count) { FRedo.ReadNewBytes(buffer, offset, count); });
    } catch (...) {
        FRedo.Pop();
        throw;
    }
    const TEntrySide side = FHistory.TakeNewest();
    FJournal.DropNewest();
    RestoreUndoState(entry.State, side.Marks);
}

void THexEditor::Redo()
{
    if (!CanRedo()) return;
    const TRedoStep& step = FRedo.Top();
    const TUndoEntry& entry = step.Entry;
    const TRunCounts run = RunOf(entry);
    // The entry written again is the one undone: the state before the edit
    // and the bytes it overwrites, which are back in the document. An undo
    // made room for it, so no entry goes, and a redo that fails takes it back.
    FDocument.DropWindow();
    FJournal.Append(entry.Kind, entry.State, entry.Pos, entry.First, entry.Second, FDocument, entry.ByteWasMarked);
    try {
        ReplaceRun(FDocument, entry.Pos, run.Old, run.New,
                   [&](uint8_t* buffer, int64_t offset, int count) { FRedo.ReadNewBytes(buffer, offset, count); },
                   RunFrom(FJournal.Newest().Data));
    } catch (...) {
        FJournal.DropNewest();
        throw;
    }
    FHistory.Restore(step.Side, FJournal.Count());
    RestoreUndoState(step.After, step.MarksAfter);
    FRedo.Pop();
}

void THexEditor::RestoreUndoState(const TUndoState& state, const TMarkSnapshot& marks)
{
    FDocument.DropWindow();
    UpdateGridSize();
    marks.Restore(FDocument);
    FSelecting = false;
    TPoint cell = {TCellLayout::FirstHexCol, 0};
    if (DataSize() > 0) {
        cell = CellOfPosition(state.Cursor, state.InCharPane);
        if (!state.InCharPane) cell.X += state.Digit;
    }
    MoveColRow(cell.X, cell.Y, true, true);
    FSelAnchor = state.SelAnchor;
    FSelStart = state.SelStart;
    FSelEnd = state.SelEnd;
    FModified = FHistory.Modified();
    Invalidate();
    PostStateChanged();
}
