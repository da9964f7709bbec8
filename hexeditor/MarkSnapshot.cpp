#include "MarkSnapshot.h"

#include "HexDocument.h"

#include <algorithm>

TMarkSnapshot::TMarkSnapshot(const TBits& marks, int from, int to) : FFrom(from), FTo(to)
{
    const int end = std::min(to, marks.Size());
    for (int p = from; p < end; ++p)
        if (marks.Get(p)) FMarked.push_back(p);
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
