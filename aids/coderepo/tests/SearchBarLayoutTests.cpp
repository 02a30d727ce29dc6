// The context search pane's search bar over pane widths: nothing falls off a narrow pane.
#include <gtest/gtest.h>

#include "aids/coderepo/SearchBarLayout.h"

namespace qv {

TEST(SearchBarLayout, EveryControlStaysInsideThePaneAndNoneOverlaps) {
    struct Case {
        int width, rows, textWidth;
    };
    const Case cases[] = {{300, 2, 180}, {350, 2, 230}, {464, 2, 260}, {465, 1, 80}, {560, 1, 175}, {1200, 1, 260}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const TSearchBarLayout l = LayoutSearchBar(c.width, 21);
        EXPECT_EQ(l.height, 21 * c.rows);
        const TRect& text = l.items[sbSearchText];
        EXPECT_EQ(text.right - text.left, c.textWidth);
        for (int i = 0; i < sbItems; ++i) {
            SCOPED_TRACE(i);
            const TRect& r = l.items[size_t(i)];
            EXPECT_GE(r.left, 0);
            EXPECT_LE(r.right, c.width);
            EXPECT_GT(r.right, r.left);
            EXPECT_EQ(r.bottom - r.top, 21);
            EXPECT_LE(r.bottom, l.height);
            for (int j = 0; j < i; ++j) {
                const TRect& o = l.items[size_t(j)];
                EXPECT_FALSE(r.left < o.right && o.left < r.right && r.top < o.bottom && o.top < r.bottom)
                    << "overlaps " << j;
            }
        }
        EXPECT_EQ(l.end, l.items[sbTopUnit].right);
        // "Show Top:", its number and "results" read as one phrase on one row.
        EXPECT_EQ(l.items[sbTopEdit].left, l.items[sbTopLabel].right);
        EXPECT_EQ(l.items[sbTopUnit].left, l.items[sbTopEdit].right);
        EXPECT_EQ(l.items[sbTopUnit].top, l.items[sbTopLabel].top);
    }
}

} // namespace qv
