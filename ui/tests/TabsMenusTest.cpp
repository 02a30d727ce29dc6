#include <gtest/gtest.h>

#include "ui/MenuIcons.h"
#include "ui/PanMenu.h"
#include "ui/PanSplit.h"
#include "ui/TabsPan.h"
#include "ui/tests/FakeSite.h"

namespace qv {

namespace {

TEST(TabWidthRule, NaturalUntilFullThenEvenShares) {
    struct Case {
        int icon, capt;
        bool sel;
        int panelW, left, n, idx;
        int width;
        bool showX;
    };
    const Case cases[] = {
        {0, 60, false, 500, 1, 3, 0, 60, false}, // natural width
        {16, 60, true, 500, 1, 3, 0, 19 + 60 + 13, true},
        {0, 400, false, 800, 1, 1, 0, 250, false},  // captions cut at 250
        {16, 100, false, 100, 1, 10, 0, 29, false}, // ten tabs in 100 pixels: never below icon + 3 + 10
        {0, 100, false, 205, 1, 2, 0, 99, false},   // (205 - 1 - 5) / 2
        {16, 100, true, 60, 1, 1, 0, 54, true},     // selected keeps 35 beside its icon
        {16, 100, true, 45, 1, 1, 0, 39, false},    // only 20 beside its icon: no close button
    };
    for (const Case& c : cases) {
        bool x = false;
        EXPECT_EQ(TabWidth(c.icon, c.capt, c.sel, c.panelW, c.left, c.n, c.idx, x), c.width)
            << c.capt << " " << c.panelW;
        EXPECT_EQ(x, c.showX) << c.capt << " " << c.panelW;
    }
}

struct TabsFixture : ::testing::Test {
    TFakeSite site;
    std::unique_ptr<TTabsPan> tp;
    void SetUp() override {
        site.bounds = {0, 0, 400, 200};
        tp = std::make_unique<TTabsPan>(1, &site, tpBottom);
        site.visible = true;
        for (int i = 1; i <= 3; ++i)
            tp->TabAdd(std::uintptr_t(i), L"Tab" + std::to_wstring(i), L"a\tb", nullptr, i == 1);
    }
    std::vector<std::uintptr_t> Order() const {
        std::vector<std::uintptr_t> o;
        for (int i = 0; i < tp->TabCount(); ++i) o.push_back(tp->Tab(i)->ctrl);
        return o;
    }
    TMouseData At(std::uint32_t msg, TPanTab* t, int dx = 0, std::uintptr_t btn = mkLButton) {
        return Mouse(msg, t->left + t->Width / 2 + dx, t->top + t->Height / 2, btn);
    }
};

TEST_F(TabsFixture, StripAtTheBottomWithOneControlPerTab) {
    EXPECT_EQ(tp->tabs->top, 200 - (15 + 5)) << "strip height: line height + 5";
    EXPECT_EQ(tp->childEdges.bottom, 20);
    EXPECT_EQ(tp->Tab(0)->hint, L"a    b");
    EXPECT_EQ(tp->CurTab(), tp->Tab(0));
    EXPECT_TRUE(site.ctrlShown[2]) << "every tab's control stays visible; the selected lies on top";
    tp->TabSel(tp->Tab(2));
    EXPECT_EQ(site.frontCtrl, 3u);
    EXPECT_EQ(tp->TabFind(std::uintptr_t(2)), tp->Tab(1));
    EXPECT_EQ(tp->TabFind(L"TAB2"), tp->Tab(1));
    EXPECT_EQ(tp->Tab(1)->left, tp->Tab(0)->Right()) << "tabs in a row";
}

TEST_F(TabsFixture, DeletingTabsPassesTheSelection) {
    tp->TabSel(tp->Tab(2));
    tp->TabDel(tp->Tab(2));
    EXPECT_EQ(tp->CurTab()->ctrl, 2u) << "the selected last tab passes to the one before it";
    EXPECT_EQ(site.ctrlFreed, std::vector<std::uintptr_t>{3});
    tp->TabSel(tp->Tab(0));
    tp->TabDel(tp->Tab(0));
    EXPECT_EQ(tp->CurTab()->ctrl, 2u) << "to the next one otherwise";
    tp->TabDel(tp->Tab(0));
    EXPECT_EQ(tp->TabCount(), 0);
    EXPECT_FALSE(site.visible) << "the last tab gone, the pane hides";
}

TEST_F(TabsFixture, CloseButtonAsksThePaneInTheTab) {
    TFakeSite inner;
    TPan refusing(2, &inner, 0);
    refusing.notifyOnClose.wnd = 1;
    inner.notifyAnswer = 1;
    site.ctrlPans[2] = &refusing;
    TPanTab* t = tp->Tab(1);
    tp->TabSel(t);
    ASSERT_TRUE(t->showX);
    TMouseData down = Mouse(wmLButtonDown, t->Right() - 8, t->top + t->Height / 2, mkLButton);
    tp->MouseDown(down);
    EXPECT_EQ(tp->TabCount(), 3) << "a pane that refuses stays, selected";
    EXPECT_EQ(tp->CurTab(), t);
    tp->MouseUp(down);
    inner.notifyAnswer = 0;
    tp->MouseDown(down);
    EXPECT_EQ(tp->TabCount(), 2);
    EXPECT_EQ(tp->TabFind(std::uintptr_t(2)), nullptr);
}

TEST_F(TabsFixture, DraggingReordersOnlyPastTheThreshold) {
    TPanTab* first = tp->Tab(0);
    TMouseData d = At(wmLButtonDown, first);
    tp->MouseDown(d);
    EXPECT_TRUE(site.captured);
    TMouseData small = At(wmMouseMove, first, 5);
    tp->MouseMove(small);
    EXPECT_EQ(Order(), (std::vector<std::uintptr_t>{1, 2, 3})) << "5 pixels is no drag";
    TMouseData far = Mouse(wmMouseMove, 399, first->top + 3, mkLButton);
    tp->MouseMove(far);
    EXPECT_EQ(Order(), (std::vector<std::uintptr_t>{2, 3, 1})) << "beyond the last tab: to the end";
    EXPECT_EQ(site.screenCursor, pcDrag);
    TMouseData out = Mouse(wmMouseMove, 100, first->top - 30, mkLButton);
    tp->MouseMove(out);
    EXPECT_EQ(Order(), (std::vector<std::uintptr_t>{1, 2, 3})) << "out of the row: back to its first place";
    EXPECT_EQ(site.screenCursor, pcNoDrop);
    tp->MouseUp(out);
    EXPECT_FALSE(site.captured);
    EXPECT_EQ(site.screenCursor, pcArrow);
}

TEST_F(TabsFixture, ControlTakenAwayKeepsLiving) {
    tp->CtrlRemoved(2);
    EXPECT_EQ(tp->TabCount(), 2);
    EXPECT_TRUE(site.ctrlFreed.empty());
    EXPECT_TRUE(site.ctrlShown[2]);
}

TEST_F(TabsFixture, CloseTabsStopsAtARefusingPane) {
    TFakeSite inner;
    TPan refusing(2, &inner, 0);
    refusing.notifyOnClose.wnd = 1;
    inner.notifyAnswer = 1;
    site.ctrlPans[2] = &refusing;
    EXPECT_FALSE(tp->CloseTabs());
    EXPECT_EQ(Order(), std::vector<std::uintptr_t>{2});
}

TEST(PanMenuTable, LoadsAPreOrderTable) {
    const TPanMenuItemInfo rows[] = {
        {1, 0, L"Copy"}, {0, 0, L""},      {2, 2, L"View"},  {3, 1, L"Sort"}, {4, 0, L"By name"},
        {5, 0, L"Grid"}, {6, 0, L"Close"}, {7, 5, L"Short"}, {8, 0, L"Only"},
    };
    TPanMenu m;
    m.LoadItems(rows, 8);
    ASSERT_EQ(m.ItemCount(), 5); // Copy, -, View, Close, Short
    EXPECT_TRUE(m.top[1]->IsSeparator());
    ASSERT_EQ(m.top[2]->items.size(), 2u) << "rows of a deeper level count there";
    EXPECT_EQ(m.top[2]->items[0]->items[0]->caption, L"By name");
    EXPECT_EQ(m.top[4]->items.size(), 1u) << "a table that ends early stops there";
    EXPECT_EQ(m.FindItem(4)->caption, L"By name");
    EXPECT_EQ(m.AddSubItem(99, 10, L"x"), nullptr);
    EXPECT_EQ(m.FindItem(10), nullptr);
    m.top[2]->isCoded = false; // a plain item hides what lies under it from the search
    EXPECT_EQ(m.FindItem(4), nullptr);
}

TEST(PanMenuTable, RadioChecksUnderAParent) {
    TPanMenu m;
    auto* par = m.AddItem(1, L"Mode", false);
    par->AddItem(2, L"A")->checked = true;
    par->AddItem(3, L"B");
    m.SetSubItemChecked(1, 0);
    EXPECT_TRUE(par->visible);
    EXPECT_TRUE(par->items[0]->checked) << "code 0 leaves the checks";
    m.SetSubItemChecked(1, 3);
    EXPECT_FALSE(par->items[0]->checked);
    EXPECT_TRUE(par->items[1]->checked);
    int clicked = 0;
    m.DoClick = [&](int c) { clicked = c; };
    m.Click(3);
    EXPECT_EQ(clicked, 3);
}

TEST(MenuIconRules, StatesTypesAndProductItems) {
    struct S {
        std::uint32_t cmd;
        bool enabled;
        const wchar_t* caption;
        int state;
    };
    const S states[] = {
        {60899, true, L"Resume", 2},     {60899, false, L"Resume", 0}, {60899, true, L"Suspend", 1},
        {60900, true, L"disconnect", 2}, {60926, true, L"x", 2},       {13, true, L"x", 0},
        {60950, true, L"x", 1},
    };
    for (const S& s : states) EXPECT_EQ(MenuIconState(s.cmd, s.enabled, s.caption), s.state) << s.cmd << s.caption;
    struct T {
        std::uint8_t mode;
        std::uint32_t type, id;
        bool given;
        bool made;
        std::uint32_t newType, newId;
    };
    const T types[] = {
        {2, mftSeparator, 0, true, true, mftSeparator | mftOwnerDraw, cmdProductSeparator},
        {2, 0, cmdProductCaption, true, false, 0, cmdProductCaption},
        {1, 0, cmdProductCaption, true, true, mftOwnerDraw, cmdProductCaption},
        {2, mftBitmap, 60900, true, true, mftOwnerDraw, 60900},
        {2, 0, 60900, false, true, mftOwnerDraw, 60900},
        {0, 0, 60900, true, false, 0, 60900},
    };
    for (const T& t : types) {
        menuIconsMode = t.mode;
        std::uint32_t type = t.type, id = t.id;
        EXPECT_EQ(MakeOwnerDrawn(type, id, t.given), t.made) << int(t.mode) << " " << t.id;
        EXPECT_EQ(type, t.newType);
        EXPECT_EQ(id, t.newId);
    }
    menuIconsMode = 2;
    EXPECT_TRUE(IsProductItem(12, true));
    EXPECT_FALSE(IsProductItem(12, false));
    EXPECT_EQ(MenuIconKindOf(L"BMPMENUSUSPEND"), 11);
    EXPECT_EQ(MeasureClassicItem(50, false, 144).x, (31 + 50 + 7) * 3 / 2);
    // Every kind has its pictures: 16 x 14, the bookmark command's 16 high.
    for (int k = 0; k < menuIconKindCount; ++k)
        for (int s = 0; s < menuIconKinds[k].states; ++s) {
            const TPixmap* p = FindBitmapResource(std::wstring(menuIconKinds[k].stem) + wchar_t(L'0' + s));
            ASSERT_NE(p, nullptr) << k;
            EXPECT_EQ(p->height, k == 25 ? 16 : 14);
        }
}

TEST(Splitters, DragNeverNarrowsBelowSix) {
    TFakeSite site;
    TPan pan(1, &site, 0);
    pan.CreateRoot(pnRow, {});
    auto* left = pan.root->AddKid<TPanNode>(0, {});
    left->Resize(50, 20);
    auto* sp = pan.root->AddKid<TPNSplitter>(1, PNData(left));
    pan.AdjustRect();
    EXPECT_EQ(sp->Height, 20);
    TMouseData d = Mouse(wmLButtonDown, sp->left + 1, 5, mkLButton);
    pan.MouseDown(d);
    struct Case {
        int x;
        int width;
    };
    for (const Case c : {Case{80, 79}, Case{6, 79}, Case{7, 6}}) {
        TMouseData m = Mouse(wmMouseMove, c.x, 5, mkLButton);
        pan.MouseMove(m);
        EXPECT_EQ(left->Width, c.width) << c.x;
    }
    std::vector<std::wstring> h{L"a", L"b"};
    AcceptFilterHistory(h, L"");
    AcceptFilterHistory(h, L"b");
    EXPECT_EQ(h, (std::vector<std::wstring>{L"b", L"a"}));
}

} // namespace

} // namespace qv
