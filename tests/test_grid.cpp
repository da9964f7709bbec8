// The grid base on its own: sideways scrolling with the fixed columns kept in
// place, the scroll bars, and cell rectangles far down a very long grid.
#include "Grid.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QScrollBar>

namespace {
// Twenty columns of 40 pixels, the first two fixed, in a viewport for a few.
struct GridTest : ::testing::Test {
    TCustomGrid Grid;
    void SetUp() override
    {
        Grid.SetColCount(20);
        Grid.SetRowCount(100);
        Grid.SetDefaultColWidth(40);
        Grid.SetDefaultRowHeight(20);
        Grid.SetFixedCols(2);
        Grid.SetFixedRows(0);
        Grid.SetTopRow(0);
        Grid.resize(400, 300);
        Grid.show();
        ProcessEvents();
    }
    int ViewWidth() const { return Grid.viewport()->width(); }
};
} // namespace

TEST_F(GridTest, SidewaysScrollingKeepsTheFixedColumns)
{
    Grid.SetLeftCol(5);
    ASSERT_GT(ViewWidth(), 200) << ViewWidth();
    EXPECT_EQ(Grid.LeftCol(), 5);
    EXPECT_EQ(Grid.horizontalScrollBar()->value(), 3);
    EXPECT_EQ(Grid.CellRect(0, 0).Left, 0);
    EXPECT_EQ(Grid.CellRect(1, 0).Left, 40);
    EXPECT_EQ(Grid.CellRect(5, 0).Left, 80) << "the first scrolled column follows the fixed ones";
    EXPECT_EQ(Grid.CellRect(4, 0).Width(), 0) << "scrolled out to the left";

    Grid.SetLeftCol(0);
    EXPECT_EQ(Grid.LeftCol(), 2) << "never under the fixed columns";
    Grid.SetLeftCol(1000);
    const int last = Grid.LeftCol();
    EXPECT_LE(Grid.CellRect(19, 0).Right, ViewWidth()) << "the last column shows whole";
    EXPECT_EQ(last, 20 - (ViewWidth() - 80) / 40) << "and no further than needed";
    EXPECT_EQ(Grid.horizontalScrollBar()->maximum(), last - 2);
}

TEST_F(GridTest, ScrollBarsMoveTheViewAndMovesScrollIntoView)
{
    Grid.horizontalScrollBar()->setValue(4);
    EXPECT_EQ(Grid.LeftCol(), 6);
    Grid.verticalScrollBar()->setValue(30);
    EXPECT_EQ(Grid.TopRow(), 30);
    EXPECT_EQ(Grid.verticalScrollBar()->pageStep(), Grid.viewport()->height() / 20);

    Grid.MoveColRow(3, 0, true, true);
    EXPECT_EQ(Grid.LeftCol(), 3);
    EXPECT_EQ(Grid.TopRow(), 0);
    Grid.MoveColRow(19, 99, true, true);
    const TRect cell = Grid.CellRect(19, 99);
    EXPECT_GT(cell.Width(), 0);
    EXPECT_LE(cell.Right, ViewWidth());
    EXPECT_LE(cell.Bottom, Grid.viewport()->height());
}

TEST_F(GridTest, RowsFarDownAreOutOfViewNotWrappedIntoIt)
{
    // The rows of a 2 GiB document at 16 bytes a row.
    const int rows = 134217728;
    Grid.SetRowCount(rows);
    EXPECT_EQ(Grid.CellRect(2, rows - 1).Height(), 0);
    EXPECT_EQ(Grid.CellRect(2, 120000000).Height(), 0);
    Grid.SetTopRow(rows - 3);
    EXPECT_EQ(Grid.TopRow(), rows - Grid.viewport()->height() / 20) << "the last page is full";
    EXPECT_EQ(Grid.CellRect(2, rows - 1).Top, (rows - 1 - Grid.TopRow()) * 20);
    EXPECT_EQ(Grid.CellRect(2, 0).Height(), 0);
}
