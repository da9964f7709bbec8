/*
 * Numbers document states from a counter that never goes back, so a new edit after an undo cannot
 * pass for the saved state: saved at 1, edit 2, undo 1, edit 3.
 */
#include "EditHistory.h"

#include <utility>

void TEditHistory::Reset()
{
    FSides.clear();
    FState = FSaved = ++FLastState;
}

void TEditHistory::Recorded(TMarkSnapshot marksBefore, int journalCount)
{
    TEntrySide side;
    side.Before = FState;
    side.After = FState = ++FLastState;
    side.Marks = std::move(marksBefore);
    FSides.push_back(std::move(side));
    KeepAtMost(journalCount);
}

void TEditHistory::KeepAtMost(int journalCount)
{
    while ((int)FSides.size() > journalCount) FSides.pop_front();
}

TEntrySide TEditHistory::TakeNewest()
{
    // Needs at least one entry.
    TEntrySide side = std::move(FSides.back());
    FSides.pop_back();
    FState = side.Before;
    return side;
}

void TEditHistory::Restore(TEntrySide side, int journalCount)
{
    // Takes the old number again, so redoing up to the saved state reads as unmodified.
    FState = side.After;
    FSides.push_back(std::move(side));
    KeepAtMost(journalCount);
}
