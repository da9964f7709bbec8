#pragma once
// The changed-byte marks of a run of positions, kept to be put back: an undo
// restores the marks its edit dropped, a redo the marks the edit left.
#include "Classes.h"

#include <climits>
#include <vector>

class THexDocument;

class TMarkSnapshot {
public:
    static constexpr int ToEnd = INT_MAX;

    TMarkSnapshot() = default;
    // The marks at from .. to - 1; ToEnd takes every mark from `from` on.
    TMarkSnapshot(const TBits& marks, int from, int to);

    int From() const { return FFrom; }
    int To() const { return FTo; }
    // Makes the marks of the run those taken.
    void Restore(THexDocument& document) const;

private:
    int FFrom = 0, FTo = 0;
    std::vector<int> FMarked; // the marked positions, rising
};
