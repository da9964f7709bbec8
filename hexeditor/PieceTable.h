#pragma once
// A document as a list of pieces: each piece is a run of the original file,
// of the buffer of added bytes, or of zeros. Every change replaces the pieces
// of one run of positions by others and is kept as a step, so undo and redo
// only put pieces back, with no limit but memory. Nothing here costs in
// proportion to the document's bytes: a change costs per piece.
#include <cstddef>
#include <cstdint>
#include <vector>

enum class TPieceSource : uint8_t { File, Added, Zeros };

struct TPiece {
    TPieceSource Source;
    int64_t Start; // where the run begins in its source; 0 for zeros
    int64_t Length;
};

// The run of positions a change, an undo or a redo touched.
struct TPieceChange {
    int64_t Pos = 0;
    int64_t OldLength = 0, NewLength = 0;
};

class TPieceTable {
public:
    // The document is the file of the size as it is, with no steps to undo.
    void Reset(int64_t fileSize);

    int64_t Size() const { return FSize; }
    int PieceCount() const { return (int)FPieces.size(); }
    const TPiece& Piece(int index) const { return FPieces[(size_t)index]; }
    int64_t PieceStart(int index) const { return FStarts[(size_t)index]; }
    // The index of the piece holding pos, which lies inside the document.
    int PieceAt(int64_t pos) const;
    // The pieces that make the run at pos of count bytes.
    std::vector<TPiece> Slice(int64_t pos, int64_t count) const;

    // Puts pieces in place of the count bytes at pos, as one step to undo;
    // the steps undone so far go.
    void Replace(int64_t pos, int64_t count, std::vector<TPiece> pieces);
    bool CanUndo() const { return FUndone < FSteps.size(); }
    bool CanRedo() const { return FUndone > 0; }
    TPieceChange Undo();
    TPieceChange Redo();
    // Numbers the document's states: equal numbers, equal bytes.
    uint64_t State() const;

    // The file's bytes at fileStart .. fileStart + length - 1 now stand in
    // the added buffer from addedStart on (the file was written over there):
    // every piece, in the document and in the steps, reads them from there.
    void MoveFileRun(int64_t fileStart, int64_t length, int64_t addedStart);
    // The file now holds the document's bytes at pos .. pos + length - 1:
    // the document reads them from there. No step: the bytes are the same.
    void ReadFromFile(int64_t pos, int64_t length) { Splice(pos, length, {{TPieceSource::File, pos, length}}); }

private:
    struct TStep {
        int64_t Pos;
        std::vector<TPiece> Removed, Inserted;
        uint64_t Before, After;
    };

    // Splits the piece holding pos so that a piece begins there; returns its index.
    size_t SplitAt(int64_t pos);
    // Puts pieces in place of the count bytes at pos, joining runs that continue each other.
    void Splice(int64_t pos, int64_t count, const std::vector<TPiece>& pieces);
    void Recount();

    std::vector<TPiece> FPieces;
    std::vector<int64_t> FStarts; // the position of each piece
    int64_t FSize = 0;
    std::vector<TStep> FSteps;
    size_t FUndone = 0;       // steps at the end of FSteps that are undone
    uint64_t FLastState = 0;  // states are numbered as they arise
};

// The total length of pieces.
int64_t LengthOf(const std::vector<TPiece>& pieces);
