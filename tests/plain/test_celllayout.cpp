// The column scheme as plain arithmetic: named columns, cells to positions
// and back, the counterpart in the other pane.
#include "CellLayout.h"

#include <gtest/gtest.h>

#include <climits>

TEST(CellLayout, ColumnsOfALine)
{
    // Sixteen bytes a line is the default. Two columns precede the digits, so these fill 2 to 33,
    // column 34 is the gap and characters fill 35 to 50. One byte a line gives 2 + 2 + 1 + 1 = 6
    // columns.
    const TCellLayout sixteen;
    EXPECT_EQ(sixteen.HexColumnCount(), 32);
    EXPECT_EQ(sixteen.LastHexCol(), 33);
    EXPECT_EQ(sixteen.GapCol(), 34);
    EXPECT_EQ(sixteen.FirstCharCol(), 35);
    EXPECT_EQ(sixteen.ColCount(), 51);
    EXPECT_FALSE(sixteen.InCharPane(34));
    EXPECT_TRUE(sixteen.InCharPane(35));
    EXPECT_EQ(TCellLayout(1).ColCount(), 6);
    EXPECT_EQ(TCellLayout::DigitOf(7), 1);
    EXPECT_EQ(TCellLayout::GroupOf(9, 4), 1);
}

TEST(CellLayout, EveryByteRoundTripsThroughItsCellsInBothPanes)
{
    for (int n : {1, 5, 16, 256}) {
        const TCellLayout layout(n);
        // Runs past three full lines, so row changes are met at each width.
        for (int pos = 0; pos < 3 * n + 2; ++pos) {
            const TCell hex = layout.CellOf(pos, false), chr = layout.CellOf(pos, true);
            EXPECT_EQ(hex.Row, pos / n);
            EXPECT_EQ(chr.Row, hex.Row);
            EXPECT_EQ(layout.PositionAt(hex.Col, hex.Row), pos) << n;
            EXPECT_EQ(layout.PositionAt(hex.Col + 1, hex.Row), pos) << "second digit, " << n;
            EXPECT_EQ(layout.PositionAt(chr.Col, chr.Row), pos) << n;
            EXPECT_EQ(layout.Counterpart(hex.Col), chr.Col);
            // Both digits lead to one character, but the way back gives the first digit: the
            // second is not restored.
            EXPECT_EQ(layout.Counterpart(hex.Col + 1), chr.Col);
            EXPECT_EQ(layout.Counterpart(chr.Col), hex.Col);
        }
    }
}

TEST(CellLayout, PositionsAndRowsPast32Bits)
{
    const TCellLayout layout;
    // A negative position lands on the first digit, even when the character pane is asked for.
    EXPECT_EQ(layout.CellOf(-1, true), (TCell{TCellLayout::FirstHexCol, 0}));
    EXPECT_EQ(layout.PositionAt(layout.GapCol(), 0), 16) << "the gap counts as the next line's first byte";
    EXPECT_EQ(layout.PositionAt(0, 1), 15) << "left of the digits: the line before";
    EXPECT_EQ(layout.PositionAt(0, 0), 0);
    // The cast widens before multiplying; the product, 4294967280, would overflow an int.
    EXPECT_EQ(layout.LineStart(INT_MAX / 8), int64_t(INT_MAX / 8) * 16);
    EXPECT_EQ(layout.PositionAt(layout.FirstCharCol() + 15, int64_t(1) << 32), (int64_t(1) << 36) + 15);
    // 17 is one line and one byte, hence the second character of the next row.
    EXPECT_EQ(layout.CellOf((int64_t(5) << 30) + 17, true), (TCell{layout.FirstCharCol() + 1, (int64_t(5) << 26) + 1}));
    // No bytes still take one row.
    EXPECT_EQ(layout.RowsFor(0), 1);
    EXPECT_EQ(layout.RowsFor(17), 2);
    // Rounds up from just under 2^27; adding 15 in 32 bits would overflow.
    EXPECT_EQ(layout.RowsFor(INT_MAX), 134217728);
    EXPECT_EQ(layout.RowsFor(int64_t(50) << 30), int64_t(50) << 26);
}
