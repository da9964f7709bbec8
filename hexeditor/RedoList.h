#pragma once
// The edits undone since the last edit, newest last, each with what it takes
// to make it again. The bytes an edit put in are kept in a scratch file, not
// in memory, so undoing a large insertion costs no memory.
#include "EditHistory.h"
#include "UndoJournal.h"

#include <memory>
#include <vector>

class TScratchFile;

struct TRedoStep {
    TUndoEntry Entry;  // the journal entry to record again; its Data is not kept
    TEntrySide Side;   // and its side
    TUndoState After;  // the editor's state when the edit was undone
    TMarkSnapshot MarksAfter;
    int NewCount = 0;  // the bytes the edit put in at Entry.Pos
    int64_t NewAt = 0; // where they stand in the scratch file
};

class TRedoList {
public:
    TRedoList();
    ~TRedoList();

    bool Empty() const { return FSteps.empty(); }
    // Keeps an undone edit, copying its step.NewCount new bytes from the
    // document. Raises EInOutError when they cannot be kept; the list is as it was.
    void Push(TRedoStep step, TByteModel& bytes);
    const TRedoStep& Top() const { return FSteps.back(); }
    // count new bytes of the top step, from offset on.
    void ReadNewBytes(uint8_t* buffer, int64_t offset, int count) const;
    void Pop() { FSteps.pop_back(); }
    void Clear();

private:
    std::vector<TRedoStep> FSteps;
    std::unique_ptr<TScratchFile> FFile; // made when first needed
};
