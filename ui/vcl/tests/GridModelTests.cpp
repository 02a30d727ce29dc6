/*
 * Checks cell geometry, scrolling, keyboard moves and item reordering as plain arithmetic, without
 * a window. The geometry tests start from a fresh Grid(), and their expected numbers follow from
 * its sizes, so changing that helper means working them out again.
 */
#include "ui/vcl/GridModel.h"

#include <gtest/gtest.h>

namespace qv {

namespace {

// Five columns of 50 (the first fixed), eleven rows of 20 (the first fixed), lines of 1, a
// client of 160 x 110: three scrolling columns and four rows fit beside the fixed ones.
TGridGeometry Grid() {
    TGridGeometry g;
    g.colWidths.assign(5, 50);
    g.rowHeights.assign(11, 20);
    g.clientWidth = 160;
    g.clientHeight = 110;
    return g;
}

} // namespace

TEST(GridModel, CellsLieAfterTheFixedBandsFromTheScrollPosition) {
    TGridGeometry g = Grid();
    EXPECT_EQ(g.CellRect(0, 0), Bounds(0, 0, 50, 20));
    // Each cell takes its size plus the line of 1: column 2 starts at 2 * 51 = 102, row 3 at 3 *
    // 21 = 63.
    EXPECT_EQ(g.CellRect(2, 3), Bounds(102, 63, 50, 20));
    g.leftCol = 2;
    g.topRow = 5;
    EXPECT_EQ(g.CellRect(1, 5), TLayoutRect{}) << "scrolled away";
    // Column 2 and row 5 now come right after the fixed band, at 51 and 21.
    EXPECT_EQ(g.CellRect(2, 5), Bounds(51, 21, 50, 20));
    EXPECT_EQ(g.CellRect(0, 6), Bounds(0, 42, 50, 20)) << "the fixed column stays";
    int col = 0, row = 0;
    ASSERT_TRUE(g.CellAt(60, 30, col, row));
    EXPECT_EQ(col, 2);
    EXPECT_EQ(row, 5);
    EXPECT_FALSE(g.CellAt(-1, 5, col, row));
}

TEST(GridModel, ColumnBordersAreGrabbedInTheTitleRowOnly) {
    TGridGeometry g = Grid();
    EXPECT_EQ(g.SizingColumnAt(101, 5), 1) << "the right edge of column 1";
    // Column 1 spans 51 to 101, so a point three pixels inside the edge still grabs it.
    EXPECT_EQ(g.SizingColumnAt(98, 5), 1);
    EXPECT_EQ(g.SizingColumnAt(75, 5), -1) << "inside a title";
    EXPECT_EQ(g.SizingColumnAt(101, 40), -1) << "a data row";
}

TEST(GridModel, ScrollingStopsWhenTheLastCellsFill) {
    TGridGeometry g = Grid();
    // Columns 1 and 2 end at 101 and 152; column 3 would end at 203, past the client's 160.
    EXPECT_EQ(g.FullColsFrom(1), 2) << "the third column is cut at the edge";
    EXPECT_EQ(g.MaxLeftCol(), 3);
    // Below the fixed row 110 - 21 = 89 pixels remain, room for four rows of 21.
    EXPECT_EQ(g.MaxTopRow(), 7) << "rows 7 to 10 fill the rest";
    g.ScrollInView(4, 10);
    EXPECT_EQ(g.leftCol, 3);
    EXPECT_EQ(g.topRow, 7);
    g.ScrollInView(1, 1);
    EXPECT_EQ(g.leftCol, 1);
    EXPECT_EQ(g.topRow, 1);
    g.topRow = 99;
    g.ClampScroll();
    EXPECT_EQ(g.topRow, 7);
}

TEST(GridModel, KeysMoveTheCurrentCellInsideTheScrollingCells) {
    struct Case {
        TGridMove move;
        int col, row, wantCol, wantRow;
    };
    // Page down moves by the four rows that fit (1 to 5). Next wraps from the last column to the
    // first scrolling column of the following row, and stays put on the last cell.
    const Case cases[] = {
        {gmLeft, 1, 1, 1, 1},     {gmRight, 4, 1, 4, 1},  {gmDown, 2, 10, 2, 10}, {gmUp, 2, 1, 2, 1},
        {gmPageDown, 2, 1, 2, 5}, {gmPageUp, 2, 3, 2, 1}, {gmHome, 3, 4, 1, 4},   {gmEnd, 1, 4, 4, 4},
        {gmFirst, 3, 4, 1, 1},    {gmLast, 1, 1, 4, 10},  {gmNext, 4, 2, 1, 3},   {gmPrior, 1, 3, 4, 2},
        {gmNext, 4, 10, 4, 10},
    };
    const TGridGeometry g = Grid();
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.move) * 1000 + c.col * 100 + c.row);
        int col = c.col, row = c.row;
        MoveCell(g, c.move, col, row);
        EXPECT_EQ(col, c.wantCol);
        EXPECT_EQ(row, c.wantRow);
    }
}

TEST(GridModel, ADraggedItemTakesItsNewPlace) {
    std::vector<int> v{0, 1, 2, 3};
    // The target is the index the item ends up at. The three moves act on the same vector in turn,
    // and the last, with a target past the end, changes nothing.
    MoveItem(v, 0, 2);
    EXPECT_EQ(v, (std::vector<int>{1, 2, 0, 3}));
    MoveItem(v, 3, 0);
    EXPECT_EQ(v, (std::vector<int>{3, 1, 2, 0}));
    MoveItem(v, 1, 9);
    EXPECT_EQ(v, (std::vector<int>{3, 1, 2, 0}));
}

} // namespace qv
