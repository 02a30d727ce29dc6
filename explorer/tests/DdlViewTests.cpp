/*
 * Checks the DDL view's logic without a window: page history, icons and hints, and the corner
 * buttons' place, hit test and pictures. The history takes the page now shown on each move, since
 * a page is stored only when it is left; that is how its scroll position survives. Button pictures
 * depend on that history too.
 */
#include <gtest/gtest.h>

#include "explorer/DdlView.h"

namespace qv {

namespace {

TDdlPage Page(const wchar_t* text, int icon, int scrollV = 0) { return {text, text, icon, 0, scrollV}; }

TEST(DdlHistory, BackReturnsToTheFirstPageAtItsScrollAndForwardAgain) {
    TDdlHistory h;
    EXPECT_FALSE(h.CanBack());
    EXPECT_FALSE(h.CanForward()) << "one page: both disabled";
    // A Ctrl+click inside the view: A (scrolled to 40) is stored, B shown.
    h.SaveCurrent(Page(L"A", tiTableDDL, 40));
    EXPECT_TRUE(h.CanBack());
    EXPECT_FALSE(h.CanForward());
    // B is not in the list yet, so Go must store it before stepping back, or there would be
    // nothing to go forward to.
    auto back = h.Go(-1, Page(L"B", tiProc, 7));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->body, L"A");
    EXPECT_EQ(back->scrollV, 40);
    EXPECT_EQ(back->iconId, tiTableDDL);
    EXPECT_FALSE(h.CanBack());
    EXPECT_TRUE(h.CanForward()) << "after going back once, forward is enabled";
    EXPECT_FALSE(h.Go(-1, Page(L"A", tiTableDDL)));
    // Forward: B keeps its own icon and the scroll it had when left.
    auto fwd = h.Go(+1, Page(L"A", tiTableDDL, 12));
    ASSERT_TRUE(fwd);
    EXPECT_EQ(fwd->body, L"B");
    EXPECT_EQ(fwd->iconId, tiProc);
    EXPECT_EQ(fwd->scrollV, 7);
    EXPECT_EQ(h.bfList[0].scrollV, 12) << "the page left keeps its new scroll";
    EXPECT_FALSE(h.Go(+1, Page(L"B", tiProc)));
}

TEST(DdlHistory, ANewPageAfterGoingBackDropsTheForwardPages) {
    TDdlHistory h;
    h.SaveCurrent(Page(L"A", 1));
    h.SaveCurrent(Page(L"B", 2));
    // Two saves give A, B with bfId 2. Leaving C appends it and shows B; the next step reaches A
    // at 0.
    ASSERT_TRUE(h.Go(-1, Page(L"C", 3)));
    ASSERT_TRUE(h.Go(-1, Page(L"B", 2)));
    EXPECT_EQ(h.bfList.size(), 3u);
    // Saving at position 0 cuts off B and C and leaves bfId one past the end, because D is stored
    // only when left.
    h.SaveCurrent(Page(L"A", 1)); // D replaces A
    EXPECT_EQ(h.bfList.size(), 1u);
    EXPECT_EQ(h.bfId, 1);
    EXPECT_FALSE(h.CanForward());
    auto back = h.Go(-1, Page(L"D", 4));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->body, L"A");
    EXPECT_EQ(h.bfList.back().body, L"D");
}

TEST(DdlView, IconsByObjectKind) {
    const std::pair<TObjType, int> cases[] = {{otNone, tiError},    {otTable, tiTableDDL}, {otView, tiViewDDL},
                                              {otMView, tiViewDDL}, {otFunc, tiFunc},      {otTblFunc, tiFunc},
                                              {otSynonym, tiSyn},   {otSynPublic, tiSyn},  {otSequence, tiSequence},
                                              {otPackage, tiPack},  {otProc, tiProc},      {otTrigger, tiProc}};
    for (auto [k, icon] : cases) EXPECT_EQ(DdlIconOf(k), icon) << int(k);
    EXPECT_EQ(DdlHintOf(L"emp"), L"SQL code for emp");
}

TEST(DdlView, CornerButtonsPlaceHitAndImages) {
    // Right edge 500: images from x = 404 (bmOffs 0) or 384 (bmOffs 20); band 0 < y < 16.
    EXPECT_EQ(DdlButtonsX(500, 0), 404);
    EXPECT_EQ(DdlButtonsX(500, 20), 384);
    EXPECT_EQ(DdlButtonsY(300, false), 1);
    EXPECT_EQ(DdlButtonsY(300, true), 285);
    // With the row starting at 404, x = 425 is 21 in, and 21 / 16 = 1 gives the second button. The
    // edges are exclusive: x = 404 and 500 hit nothing.
    struct Case {
        int x, y, bmOffs;
        bool bottom;
        int button;
    } cases[] = {
        {405, 5, 0, false, 1},  {425, 5, 0, false, 2},  {499, 5, 0, false, 6},  {500, 5, 0, false, 0},
        {404, 5, 0, false, 0},  {425, 0, 0, false, 0},  {425, 16, 0, false, 0}, {425, 15, 0, false, 2},
        {385, 5, 20, false, 1}, {479, 5, 20, false, 6}, {425, 290, 0, true, 2}, {425, 5, 0, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DdlButtonAt(c.x, c.y, 500, 300, c.bmOffs, c.bottom), c.button) << c.x << "," << c.y;
    // The third value must exceed the row's left edge, 500 - 96 = 404, before the buttons move
    // down.
    EXPECT_TRUE(DdlButtonsAtBottom(true, 500, 405));
    EXPECT_FALSE(DdlButtonsAtBottom(true, 500, 404));
    EXPECT_FALSE(DdlButtonsAtBottom(false, 500, 490));
    TDdlHistory h;
    // Picture 2 is for a disabled button, 1 for the button passed as second argument, 0 otherwise.
    EXPECT_EQ(DdlButtonImage(dbBack, 0, h), 2);
    EXPECT_EQ(DdlButtonImage(dbForward, 0, h), 2);
    EXPECT_EQ(DdlButtonImage(dbCopyAll, 0, h), 0);
    EXPECT_EQ(DdlButtonImage(dbCopyAll, dbCopyAll, h), 1);
    h.SaveCurrent(Page(L"A", 1));
    EXPECT_EQ(DdlButtonImage(dbBack, 0, h), 0);
    EXPECT_STREQ(DdlButtonHint(dbCompareFile), L"Compare with File");
    EXPECT_STREQ(DdlButtonHint(7), L"");
}

} // namespace

} // namespace qv
