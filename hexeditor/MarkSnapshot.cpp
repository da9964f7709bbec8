/*
 * Remembers which positions of a half-open range are marked as changed; Restore clears the range
 * in a document before marking those again, leaving no later marks.
 */
#include "MarkSnapshot.h"

#include "HexDocument.h"

TMarkSnapshot::TMarkSnapshot(const TBits& marks, int from, int to) : FFrom(from), FTo(to)
{
    for (int p = marks.NextSet(from); p != -1 && p < to; p = marks.NextSet(p + 1)) FMarked.push_back(p);
}

void TMarkSnapshot::Restore(THexDocument& document) const
{
    if (FTo == ToEnd) {
        document.ForgetChangesFrom(FFrom);
    } else {
        for (int p = FFrom; p < FTo; ++p) document.ClearChanged(p);
    }
    for (int p : FMarked) document.MarkChanged(p);
}
