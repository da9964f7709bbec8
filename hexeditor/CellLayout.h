#pragma once
// Where a line's bytes stand in the grid, as plain arithmetic: the offset
// column, the marker column, two digit columns per byte (high nibble first),
// one gap column, then one character column per byte. Row r holds the bytes
// from r * BytesPerLine on. Positions and rows are 64-bit.
#include <cstdint>

struct TCell {
    int Col = 0;
    int64_t Row = 0;
    bool operator==(const TCell& o) const { return Col == o.Col && Row == o.Row; }
};

class TCellLayout {
public:
    static constexpr int OffsetCol = 0;
    static constexpr int MarkerCol = 1;
    static constexpr int FirstHexCol = 2;
    static constexpr int FixedCols = 2; // offset and marker stay when scrolling sideways

    explicit TCellLayout(int bytesPerLine = 16) : FBytesPerLine(bytesPerLine) {}

    int BytesPerLine() const { return FBytesPerLine; }
    int HexColumnCount() const { return 2 * FBytesPerLine; }
    int LastHexCol() const { return FirstHexCol + HexColumnCount() - 1; }
    int GapCol() const { return FirstHexCol + HexColumnCount(); }
    int FirstCharCol() const { return GapCol() + 1; }
    int ColCount() const { return FirstCharCol() + FBytesPerLine; }

    bool InCharPane(int col) const { return col > GapCol(); }
    // Which digit of its byte a hex column shows: 0 the first, 1 the second.
    static int DigitOf(int col) { return (col - FirstHexCol) % 2; }
    // The group of nibblesPerGroup digit columns a hex column belongs to, from 0.
    static int GroupOf(int col, int nibblesPerGroup) { return (col - FirstHexCol) / nibblesPerGroup; }

    // The byte position a cell shows, never negative; the gap column gives
    // the position after the line.
    int64_t PositionAt(int col, int64_t row) const;
    // The first column of the byte in the pane, and its row; the first digit
    // column of row 0 for a negative position.
    TCell CellOf(int64_t pos, bool inCharPane) const;
    // The byte's column in the other pane (the first digit column in the hex pane).
    int Counterpart(int col) const;
    int64_t LineOf(int64_t pos) const { return pos / FBytesPerLine; }
    // First position of a row.
    int64_t LineStart(int64_t row) const { return row * FBytesPerLine; }
    // Rows needed for size bytes: at least one.
    int64_t RowsFor(int64_t size) const;

private:
    int FBytesPerLine;
};
