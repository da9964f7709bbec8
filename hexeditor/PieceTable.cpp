/*
 * Keeps a document as an ordered list of pieces, with FStarts and FSize derived from it. Replace
 * records the pieces a range held and those that take their place as a step, and Splice makes the
 * change; Undo splices the removed pieces back, Redo the inserted ones. FUndone counts the steps
 * at the end of FSteps that are taken back.
 */
#include "PieceTable.h"

#include <algorithm>

int64_t LengthOf(const std::vector<TPiece>& pieces)
{
    int64_t n = 0;
    for (const TPiece& p : pieces) n += p.Length;
    return n;
}

namespace {
// Whether b continues a in the same source, so the two can be one piece.
bool Continues(const TPiece& a, const TPiece& b)
{
    // Zeros have no place in their source, so two runs of them join; others must meet exactly, as
    // file bytes 0 to 9 and a piece starting at 10 do.
    return a.Source == b.Source && (a.Source == TPieceSource::Zeros || a.Start + a.Length == b.Start);
}

TPiece Part(const TPiece& p, int64_t offset, int64_t length)
{
    return {p.Source, p.Source == TPieceSource::Zeros ? 0 : p.Start + offset, length};
}
} // namespace

void TPieceTable::Reset(int64_t fileSize)
{
    FPieces.clear();
    if (fileSize > 0) FPieces.push_back({TPieceSource::File, 0, fileSize});
    FSteps.clear();
    FUndone = 0;
    FLastState = 0;
    Recount();
}

void TPieceTable::Recount()
{
    FStarts.resize(FPieces.size());
    int64_t pos = 0;
    for (size_t i = 0; i < FPieces.size(); ++i) {
        FStarts[i] = pos;
        pos += FPieces[i].Length;
    }
    FSize = pos;
}

// The piece before the first one that starts after pos holds pos: with starts 0 and 4, position 4
// gives index 1. A pos past the end gives the last piece.
int TPieceTable::PieceAt(int64_t pos) const
{
    return (int)(std::upper_bound(FStarts.begin(), FStarts.end(), pos) - FStarts.begin()) - 1;
}

std::vector<TPiece> TPieceTable::Slice(int64_t pos, int64_t count) const
{
    std::vector<TPiece> out;
    for (int i = count > 0 ? PieceAt(pos) : PieceCount(); i < PieceCount() && count > 0; ++i) {
        const int64_t offset = pos - FStarts[(size_t)i];
        const int64_t n = std::min(count, FPieces[(size_t)i].Length - offset);
        out.push_back(Part(FPieces[(size_t)i], offset, n));
        pos += n;
        count -= n;
    }
    return out;
}

// Makes a piece boundary at pos and returns the index of the piece starting there: 10 bytes split
// at 4 become 4 and 6, and the result is 1. FStarts is kept in step because Splice splits twice
// before it recounts.
size_t TPieceTable::SplitAt(int64_t pos)
{
    if (pos >= FSize) return FPieces.size();
    const size_t i = (size_t)PieceAt(pos);
    const int64_t offset = pos - FStarts[i];
    if (offset == 0) return i;
    const TPiece whole = FPieces[i];
    FPieces[i] = Part(whole, 0, offset);
    FPieces.insert(FPieces.begin() + (std::ptrdiff_t)i + 1, Part(whole, offset, whole.Length - offset));
    FStarts.insert(FStarts.begin() + (std::ptrdiff_t)i + 1, pos);
    return i + 1;
}

void TPieceTable::Splice(int64_t pos, int64_t count, const std::vector<TPiece>& pieces)
{
    const size_t first = SplitAt(pos);
    const size_t end = SplitAt(pos + count);
    FPieces.erase(FPieces.begin() + (std::ptrdiff_t)first, FPieces.begin() + (std::ptrdiff_t)end);
    std::vector<TPiece> joined;
    for (const TPiece& p : pieces) {
        if (p.Length == 0) continue;
        if (!joined.empty() && Continues(joined.back(), p)) joined.back().Length += p.Length;
        else joined.push_back(p);
    }
    // Putting file bytes 4 to 7 back between 0 to 3 and 8 to 9 joins at both seams and leaves one
    // piece of 10.
    FPieces.insert(FPieces.begin() + (std::ptrdiff_t)first, joined.begin(), joined.end());
    // Joins at both seams, the one after the new pieces first so indices hold.
    const size_t after = first + joined.size();
    if (after > 0 && after < FPieces.size() && Continues(FPieces[after - 1], FPieces[after])) {
        FPieces[after - 1].Length += FPieces[after].Length;
        FPieces.erase(FPieces.begin() + (std::ptrdiff_t)after);
    }
    if (first > 0 && first < FPieces.size() && Continues(FPieces[first - 1], FPieces[first])) {
        FPieces[first - 1].Length += FPieces[first].Length;
        FPieces.erase(FPieces.begin() + (std::ptrdiff_t)first);
    }
    Recount();
}

void TPieceTable::Replace(int64_t pos, int64_t count, std::vector<TPiece> pieces)
{
    FSteps.resize(FSteps.size() - FUndone);
    FUndone = 0;
    // Slice must run before Splice changes the pieces. State numbers are not reused after an undo:
    // saved in state 2 and undone to 1, a new edit gets 3, so it cannot pass for the saved state.
    TStep step{pos, Slice(pos, count), std::move(pieces), State(), ++FLastState};
    Splice(pos, count, step.Inserted);
    FSteps.push_back(std::move(step));
}

// Needs a step not yet taken back; it stays in FSteps for Redo. Undoing an insertion of 3 bytes
// returns its position, 3 and 0.
TPieceChange TPieceTable::Undo()
{
    const TStep& step = FSteps[FSteps.size() - 1 - FUndone];
    const int64_t inserted = LengthOf(step.Inserted);
    Splice(step.Pos, inserted, step.Removed);
    ++FUndone;
    return {step.Pos, inserted, LengthOf(step.Removed)};
}

TPieceChange TPieceTable::Redo()
{
    // Counting down first makes the index below that of the step taken back last.
    --FUndone;
    const TStep& step = FSteps[FSteps.size() - 1 - FUndone];
    const int64_t removed = LengthOf(step.Removed);
    Splice(step.Pos, removed, step.Inserted);
    return {step.Pos, removed, LengthOf(step.Inserted)};
}

uint64_t TPieceTable::State() const
{
    const size_t done = FSteps.size() - FUndone;
    return done == 0 ? 0 : FSteps[done - 1].After;
}

namespace {
// Replaces the file pieces' overlap with the file run by the added run that now holds its bytes.
void MoveRunIn(std::vector<TPiece>& pieces, int64_t fileStart, int64_t length, int64_t addedStart)
{
    std::vector<TPiece> out;
    out.reserve(pieces.size());
    const int64_t fileEnd = fileStart + length;
    for (const TPiece& p : pieces) {
        // File bytes 10 to 29 with the run 15 to 19 now added at 100 become file 10 to 14, added
        // 100 to 104 and file 20 to 29.
        const int64_t a = std::max(p.Start, fileStart), b = std::min(p.Start + p.Length, fileEnd);
        if (p.Source != TPieceSource::File || a >= b) {
            out.push_back(p);
            continue;
        }
        if (a > p.Start) out.push_back(Part(p, 0, a - p.Start));
        out.push_back({TPieceSource::Added, addedStart + (a - fileStart), b - a});
        if (b < p.Start + p.Length) out.push_back(Part(p, b - p.Start, p.Start + p.Length - b));
    }
    pieces = std::move(out);
}
} // namespace

// The steps are rewritten too, even those taken back, as they would otherwise read whatever the
// file holds there later. Lengths stay the same, so the steps' positions still hold.
void TPieceTable::MoveFileRun(int64_t fileStart, int64_t length, int64_t addedStart)
{
    MoveRunIn(FPieces, fileStart, length, addedStart);
    for (TStep& step : FSteps) {
        MoveRunIn(step.Removed, fileStart, length, addedStart);
        MoveRunIn(step.Inserted, fileStart, length, addedStart);
    }
    Recount();
}
