#pragma once
// What undo needs beside each journal entry that the entry does not hold:
// the changed-byte marks its edit dropped, and which document states the
// edit went between, so that undo and redo can tell whether the document is
// again the one last loaded or saved. Kept in step with the journal: one
// side per entry, the oldest dropped with the journal's oldest.
#include "MarkSnapshot.h"

#include <cstdint>
#include <deque>

struct TEntrySide {
    uint64_t Before = 0, After = 0; // the document states around the edit
    TMarkSnapshot Marks;            // the marks before the edit, of the run it touches
};

class TEditHistory {
public:
    // A document fresh from its file: nothing to undo, nothing modified.
    void Reset();
    // An edit was recorded and the journal now holds journalCount entries.
    void Recorded(TMarkSnapshot marksBefore, int journalCount);
    // The side of the newest entry.
    const TEntrySide& Newest() const { return FSides.back(); }
    // The newest entry was played back: the document is in its state before.
    TEntrySide TakeNewest();
    // An undone edit was made again and its entry recorded anew.
    void Restore(TEntrySide side, int journalCount);
    // The document differs from the file it was last loaded from or saved to.
    bool Modified() const { return FState != FSaved; }
    void Saved() { FSaved = FState; }

private:
    void KeepAtMost(int journalCount);

    std::deque<TEntrySide> FSides;
    uint64_t FLastState = 0; // states are numbered as they arise
    uint64_t FState = 0, FSaved = 0;
};
