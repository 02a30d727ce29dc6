// The changed-lines strip's geometry: bars at 15 pixels while the lines fit, proportional bars
// of at least a pixel when they do not, the visible-part rectangle and the line under a press.
#include <gtest/gtest.h>

#include "ui/synedit/LinesNavig.h"

namespace qv {
namespace {

TEST(LinesNavig, TenLinesIn303PixelsGet15PixelBarsAndTheRectangleScalesOver300) {
    std::vector<uint32_t> lines(10, 0);
    lines[0] = 0xD0FFD0, lines[3] = 0xD0D0FF, lines[9] = 1;
    const TNavLayout l = NavBars(lines, 12, 303);
    EXPECT_EQ(l.chHeight, 150);
    ASSERT_EQ(l.bars.size(), 3u);
    const TNavBar expected[] = {{1, 2, 11, 17, 0xD0FFD0}, {1, 47, 11, 62, 0xD0D0FF}, {1, 137, 11, 152, 1}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(l.bars[i].left, expected[i].left);
        EXPECT_EQ(l.bars[i].top, expected[i].top);
        EXPECT_EQ(l.bars[i].right, expected[i].right);
        EXPECT_EQ(l.bars[i].bottom, expected[i].bottom);
        EXPECT_EQ(l.bars[i].colour, expected[i].colour);
    }
    // The memo shows lines 5.. in 30 pixels (two lines): scaled over 300, not over the bars' 150.
    int top = 0, bottom = 0;
    ASSERT_TRUE(NavVisibleRect(10, 303, 5, 30, top, bottom));
    EXPECT_EQ(top, 150);
    EXPECT_EQ(bottom, 210);
    // The whole text visible: no rectangle; a tiny share still 3 pixels.
    EXPECT_FALSE(NavVisibleRect(10, 303, 0, 1000, top, bottom));
    EXPECT_FALSE(NavVisibleRect(0, 303, 0, 30, top, bottom));
    ASSERT_TRUE(NavVisibleRect(10000, 303, 100, 15, top, bottom));
    EXPECT_EQ(bottom - top, 3);
}

TEST(LinesNavig, MoreLinesThanPixelsGiveOneOrMorePixelBars) {
    std::vector<uint32_t> lines(1000, 0);
    lines[500] = 7, lines[501] = 9;
    const TNavLayout l = NavBars(lines, 12, 103);
    EXPECT_EQ(l.chHeight, 100);
    ASSERT_EQ(l.bars.size(), 2u);
    EXPECT_EQ(l.bars[0].bottom - l.bars[0].top, 1);
    EXPECT_EQ(l.bars[0].top, l.bars[1].top); // overlapping: the later line paints last
    EXPECT_TRUE(NavBars({}, 12, 303).bars.empty());
}

TEST(LinesNavig, APressStandsForTheLineAtItsHeight) {
    struct Case {
        int y, n, chHeight, line;
    };
    const Case cases[] = {
        {0, 10, 150, 0},  {-5, 10, 150, 0}, {400, 10, 150, 10}, {75, 10, 150, 5}, {7, 20, 280, 0}, // 0.5 rounds to even
        {21, 20, 280, 2},                                                                          // 1.5 rounds to even
        {50, 10, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(NavLineAt(c.y, c.n, c.chHeight), c.line);
    }
}

} // namespace
} // namespace qv
