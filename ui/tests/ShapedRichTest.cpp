/*
 * Checks the rules behind the rich edit menu and the geometry of shaped controls, without creating
 * a window. The menu tests run the item table through RichMenuItemState; the geometry tests turn
 * pictures into runs of opaque pixels, place a control within an area and re-anchor it when the
 * area changes.
 */
#include <gtest/gtest.h>

#include "ui/PanBmp.h"
#include "ui/RichMenu.h"
#include "ui/ShapedControl.h"

namespace qv {

namespace {

// Returns the captions of the visible items in table order and appends the disabled ones to
// greyed, which may be null. Separators are left out of greyed. The short menu is the same table
// begun at richMenuShortSkip.
std::vector<std::wstring> Shown(bool r, bool s, bool u, bool n, bool shortMenu, std::vector<std::wstring>* greyed) {
    std::vector<std::wstring> out;
    for (int i = shortMenu ? richMenuShortSkip : 0; i < richMenuCount; ++i) {
        const TRichMenuState st = RichMenuItemState(richMenuItems[i], r, s, u, n);
        if (!st.visible) continue;
        out.push_back(richMenuItems[i].caption);
        if (!st.enabled && greyed && std::wstring(richMenuItems[i].caption) != L"-")
            greyed->push_back(richMenuItems[i].caption);
    }
    return out;
}

TEST(RichMenuRules, ItemsFollowTheEditsState) {
    std::vector<std::wstring> greyed;
    EXPECT_EQ(Shown(true, false, true, true, false, &greyed),
              (std::vector<std::wstring>{L"-", L"Copy", L"Select All"}));
    EXPECT_EQ(greyed, std::vector<std::wstring>{L"Copy"}) << "read-only without a selection";
    // Shown appends without clearing, so results of the first call would mix with the next.
    greyed.clear();
    Shown(false, false, false, false, false, &greyed);
    EXPECT_EQ(greyed, (std::vector<std::wstring>{L"Undo", L"Cut", L"Copy", L"Delete", L"Select All"}))
        << "an empty editable memo";
    EXPECT_EQ(Shown(false, true, true, true, true, nullptr).front(), L"Cut") << "the short menu has no Undo";
}

TEST(ShapedGeometry, ShapeAndCornerPlacement) {
    TPixmap img(4, 2, 0xFFFFFF);
    img.SetPixel(1, 0, 1);
    img.SetPixel(2, 0, 1);
    img.SetPixel(1, 1, 1); // the bottom-left pixel stays white: the transparent colour
    img.SetPixel(3, 1, 1);
    // Row 0 gives one run, from 1 up to but not including 3; row 1 is broken by the white pixel at
    // 2. TransparentColor is read from the picture itself, so drawing on its bottom-left pixel
    // would change the whole shape.
    const auto runs = ShapeRuns(img, img.TransparentColor());
    ASSERT_EQ(runs.size(), 3u) << "white left out: one run in row 0, two in row 1";
    EXPECT_EQ(runs[0].left, 1);
    EXPECT_EQ(runs[0].right, 3);
    EXPECT_EQ(ShapeRuns(TPixmap(3, 2, 5), 0x1FFFFFFF).size(), 2u) << "no transparent pixel: a rectangle";

    const TRect area{0, 0, 400, 300};
    struct Case {
        TPoint pt;
        TPoint pos;
        int corner;
    };
    // The limit is the area less the control: 400 - 20 = 380 across and 300 - 20 = 280 down. The
    // corner is 1 for the right edge, 2 for the bottom and 0 for neither.
    const Case cases[] = {
        {{500, 10}, {380, 10}, 1}, // beyond the right edge: stops there, anchored right
        {{-5, 290}, {0, 280}, 2},
        {{100, 100}, {100, 100}, 0},
    };
    for (const Case& c : cases) {
        const TCornerPlace p = PlaceInArea(c.pt, 20, 20, area);
        EXPECT_EQ(p.pos.x, c.pos.x);
        EXPECT_EQ(p.pos.y, c.pos.y);
        EXPECT_EQ(p.alignCorner, c.corner);
    }
    // A right-anchored control keeps its distance from the right edge when the area changes.
    const TCornerPlace p = PlaceInArea({350, 10}, 20, 20, area);
    // The left edge at 350 was 50 short of 400, so in an area 300 wide it lands at 300 - 50 = 250.
    EXPECT_EQ(AnchoredPos(p, {0, 0, 300, 300}).x, 250);
    EXPECT_EQ(AnchoredPos(p, {0, 0, 300, 300}).y, 10);
}

// The menu button's pictures: the same size lit and unlit, cut to a badge with rounded corners,
// and no hole where the light letter and arrow are (one run per row).
TEST(ShapedGeometry, MenuButtonPicturesShapeOneBadge) {
    const TPixmap* lit = FindBitmapResource(L"labelQV1");
    const TPixmap* unlit = FindBitmapResource(L"labelQV0");
    ASSERT_TRUE(lit && unlit);
    EXPECT_EQ(lit->width, unlit->width);
    EXPECT_EQ(lit->height, unlit->height);
    EXPECT_NE(lit->Pixel(lit->width / 2, 1), unlit->Pixel(unlit->width / 2, 1)) << "lit shows another colour";
    for (const TPixmap* p : {lit, unlit}) {
        const auto runs = ShapeRuns(*p, p->TransparentColor());
        // Must hold before the loop, which uses the row number as the index of its run.
        ASSERT_EQ(runs.size(), std::size_t(p->height));
        for (int y = 0; y < p->height; ++y) {
            EXPECT_EQ(runs[y].top, y);
            // right is exclusive, so equal margins mean left = width - right.
            EXPECT_EQ(runs[y].left, p->width - runs[y].right) << "symmetric corners, row " << y;
        }
        EXPECT_GT(runs[0].left, 0) << "the top corners are cut";
        EXPECT_EQ(runs[p->height / 2].left, 0);
        EXPECT_EQ(runs[p->height / 2].right, p->width);
    }
}

} // namespace

} // namespace qv
