/*
 * Drives a 200 by 200 pane with scroll calls, mouse, keyboard and timer input and checks the
 * offsets, the scroll bars and the calls made to the fake site; the later tests cover closing,
 * bitmap tables, blending and fitting a pane into an area. Content must be in place before the
 * bars are laid out, because their visibility depends on it: tests add content, call AddScrollBars
 * and then pan.AdjustRect. Input goes in as TMouseData or key codes, and the effects are read from
 * pan.offs, the bars, node counters and the site.
 */
#include <gtest/gtest.h>

#include "ui/PanBmp.h"
#include "ui/tests/FakeSite.h"

namespace qv {

namespace {

// A pane of 200 x 200 with rows of 14-pixel lines (charSize from the fake canvas).
struct ScrollFixture : ::testing::Test {
    // Has to outlive pan, which can still post a notification to its site while being destroyed;
    // hence declared first.
    TFakeSite site;
    TPan pan{1, &site, 0};
    // The root starts one pixel down, so content of height 1000 ends at 1001 unless a test moves
    // the root to 0, 0.
    void Content(int w, int h) {
        auto* n = pan.root->AddKid<TPanNode>(0, {});
        n->Resize(w, h);
        pan.root->AdjustRect();
    }
    // The cast is unchecked, so the code must be pnScrollH or pnScrollV and the bars must have
    // been added.
    TPNScroll* Bar(std::uint32_t c) { return static_cast<TPNScroll*>(pan.scroll->FindKid(c)); }
};

TEST_F(ScrollFixture, LineHeightComesFromTheFont) { EXPECT_EQ(pan.charSize.y, 14); }

// One line is 14 pixels, so 14 lines of a page make 196. Up from 20 gives 6, up from 0 stays at 0,
// and 850 + 14 = 864 is cut to 851. A fraction is taken of the maximum and rounded: 0.5 * 851 =
// 425.5 becomes 426.
TEST_F(ScrollFixture, ScrollStepsClampAndFractions) {
    Content(100, 1000); // root bottom 1001: max = 1001 - 150 = 851
    struct Case {
        TPanScrollType t;
        float v;
        int startY;
        int endY;
    };
    const Case cases[] = {
        {stDown, 1, 0, 14},    {stUp, -1, 0, 0},          {stUp, -1, 20, 6},      {stPgDown, 14, 0, 196},
        {stDown, 1, 850, 851}, {stScrollV, 0.5f, 0, 426}, {stScrollV, 1, 0, 851},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.t << " " << c.v << " from " << c.startY);
        // Sets the start directly, so no case depends on the one before.
        pan.offs = {0, c.startY};
        pan.SetScroll(c.t, c.v);
        EXPECT_EQ(pan.offs.y, c.endY);
    }
    EXPECT_EQ(pan.GetScrollMax(stScrollV), 851);
    EXPECT_EQ(pan.GetScrollMax(stScrollH), 1) << "never below 1";
    EXPECT_FLOAT_EQ(pan.GetScroll(stScrollH), -1) << "content that fits needs no bar";
    pan.offs = {0, 851};
    EXPECT_FLOAT_EQ(pan.GetScroll(stScrollV), 1);
}

TEST_F(ScrollFixture, WheelNeedsAVisibleBar) {
    Content(100, 100);
    pan.AddScrollBars(0, 0, 0, true);
    pan.AdjustRect();
    // The wheel travel is the signed high word: 0xFF88 is -120, one notch.
    TMouseData md = Mouse(wmMouseWheel, 10, 10, std::uintptr_t(0xFF88) << 16); // a notch towards the user
    pan.MouseWheel(md);
    EXPECT_EQ(pan.offs.y, 0);
    EXPECT_EQ(pan.offs.x, 0);
    EXPECT_FALSE(Bar(pnScrollH)->is_visible);
    EXPECT_FALSE(Bar(pnScrollV)->is_visible);
}

// With the vertical bar hidden the wheel acts on the horizontal offset, three lines of 14 pixels
// to a notch. The second notch has the opposite sign and brings 42 back to 0.
TEST_F(ScrollFixture, WheelScrollsSidewaysWithOnlyTheHorizontalBar) {
    Content(1000, 100);
    pan.AddScrollBars(0, 0, 0, true);
    pan.AdjustRect();
    ASSERT_TRUE(Bar(pnScrollH)->is_visible);
    ASSERT_FALSE(Bar(pnScrollV)->is_visible);
    TMouseData md = Mouse(wmMouseWheel, 10, 10, std::uintptr_t(0xFF88) << 16);
    pan.MouseWheel(md);
    EXPECT_EQ(pan.offs.x, 3 * 14);
    md.btn = std::uintptr_t(120) << 16;
    pan.MouseWheel(md);
    EXPECT_EQ(pan.offs.x, 0);
}

TEST_F(ScrollFixture, PageDownInATinyPaneScrollsOneLine) {
    // Ten pixels hold no whole line of 14, so a page counted in whole lines would be zero and the
    // key would do nothing; one line is the least it moves.
    site.bounds = {0, 0, 100, 10};
    Content(50, 1000);
    pan.KeyDown(vkNext);
    EXPECT_EQ(pan.offs.y, 14);
}

TEST_F(ScrollFixture, KeysMapToScrolls) {
    Content(2000, 2000);
    struct Case {
        std::uint16_t key;
        TPoint expect;
    };
    // The offset carries over from case to case, so the order is part of the test: down, right,
    // left and up return to 0, 0, and the last key must change nothing.
    const Case cases[] = {{vkDown, {0, 14}}, {vkRight, {14, 14}}, {vkLeft, {0, 14}}, {vkUp, {0, 0}}, {0x41, {0, 0}}};
    for (const Case& c : cases) {
        pan.KeyDown(c.key);
        EXPECT_EQ(pan.offs.x, c.expect.x) << c.key;
        EXPECT_EQ(pan.offs.y, c.expect.y) << c.key;
    }
}

TEST_F(ScrollFixture, BarLengthLeavesRoomForTheGrip) {
    struct Case {
        bool canSize;
        int width;
    };
    // Each case needs its own pane because canSize is fixed when the bars are added. The widths
    // come to 189 with the grip and 198 without.
    for (const Case c : {Case{true, 200 - 0 - 10 - 1}, Case{false, 200 - 0 - 1 - 1}}) {
        TFakeSite s;
        TPan p(1, &s, 0);
        p.root->AddKid<TPanNode>(0, {})->Resize(1000, 10);
        p.root->AdjustRect();
        p.AddScrollBars(0, 0, 0, c.canSize);
        p.AdjustRect();
        auto* h = static_cast<TPNScroll*>(p.scroll->FindKid(pnScrollH));
        EXPECT_EQ(h->Width, c.width) << c.canSize;
        EXPECT_EQ(h->Bottom(), 200 - 1) << "one pixel above the bottom edge";
        // The thumb keeps its own width of 25, whatever the ratio of content to view.
        EXPECT_EQ(h->pin->Width, 25);
        EXPECT_TRUE(h->pin->is_visible);
    }
}

TEST_F(ScrollFixture, BarBackgroundIsItsTileRepeatedAndFollowsTheTilesPixels) {
    Content(1000, 1000);
    pan.AddScrollBars(0, 0, 0, false);
    pan.AdjustRect();
    auto* h = Bar(pnScrollH);
    auto* v = Bar(pnScrollV);
    ASSERT_TRUE(h->is_visible && v->is_visible);
    // Tiles of distinct pixels, neither length a multiple of the tile: the last one is cut.
    auto tile = [](int w, int ht, TColor base) {
        TPixmap t(w, ht, 0);
        // j * 16 + i gives each pixel its own colour as long as w is at most 16; the widest tile
        // used here is 13.
        for (int j = 0; j < ht; ++j)
            for (int i = 0; i < w; ++i) t.SetPixel(i, j, base + TColor(j * 16 + i));
        return t;
    };
    // Returns a tile length that leaves a remainder, so that the last tile is cut. For 198, 3
    // divides it but 5 leaves 3, so 5 is returned. The 13 is reached when all four divide len,
    // which takes a multiple of 1155, far longer than these bars.
    auto notDividing = [](int len) {
        for (int n : {3, 5, 7, 11})
            if (len % n) return n;
        return 13;
    };
    *h->own->items[0] = tile(notDividing(h->Width), 10, 0x100);
    *v->own->items[0] = tile(10, notDividing(v->Height), 0x200);
    auto& cv = site.canvas[1];
    // Picks the blits that start at the bar's own top left corner, which leaves out pictures drawn
    // elsewhere along it.
    auto barOps = [&](const TPNScroll* bar) {
        std::vector<TDrawOp> got;
        for (const TDrawOp& o : cv.ops)
            if (o.kind == "blt" && o.r.left == bar->left && o.r.top == bar->top) got.push_back(o);
        return got;
    };
    // Compares the drawn picture with the tile repeated by modulo in both directions. A failed
    // ASSERT leaves just this lambda, and the test goes on.
    auto check = [&](const TPNScroll* bar, bool horz, const TPixmap& t) {
        const std::vector<TDrawOp> got = barOps(bar);
        ASSERT_EQ(got.size(), 1u) << "one call for the whole bar";
        const TPixmap& p = got[0].pic;
        ASSERT_EQ(p.width, horz ? bar->Width : t.width);
        ASSERT_EQ(p.height, horz ? t.height : bar->Height);
        for (int j = 0; j < p.height; ++j)
            for (int i = 0; i < p.width; ++i)
                ASSERT_EQ(p.Pixel(i, j), t.Pixel(i % t.width, j % t.height)) << i << "," << j;
    };
    // The log has not been cleared yet, so the single blit expected for each bar also means that
    // layout drew no background.
    h->Paint();
    v->Paint();
    check(h, true, *h->own->items[0]);
    check(v, false, *v->own->items[0]);

    // The same tile object with other pixels (its version left alone), and a longer bar: the
    // background drawn is made of the pixels the tile has now, never the strip kept before.
    cv.ops.clear();
    // The XOR changes each pixel while the tile object and its size stay the same, so a strip kept
    // by object or size alone would show the old colours.
    for (TColor& c : h->own->items[0]->px) c ^= 0xFF0000;
    h->Paint();
    check(h, true, *h->own->items[0]);
    cv.ops.clear();
    // The pane grows by 60 pixels, so a strip of the old length would be too short.
    site.bounds = {0, 0, 260, 200};
    pan.AdjustRect();
    h->Paint();
    check(h, true, *h->own->items[0]);
}

TEST_F(ScrollFixture, ThumbAsWideAsItsBarIsHidden) {
    site.bounds = {0, 0, 27, 200}; // a bar of 25, the thumb's own width
    Content(1000, 10);
    pan.AddScrollBars(0, 0, 0, false);
    pan.AdjustRect();
    auto* h = Bar(pnScrollH);
    ASSERT_TRUE(h->is_visible);
    EXPECT_EQ(h->Width, 25);
    // A thumb that fills its bar has nowhere to travel; the bar itself stays visible.
    EXPECT_FALSE(h->pin->is_visible);
}

TEST_F(ScrollFixture, ClickOnTheBarCentresTheThumbAndDragKeepsTheGrip) {
    Content(100, 2000);
    pan.AddScrollBars(0, 0, 0, true);
    pan.AdjustRect();
    auto* v = Bar(pnScrollV);
    ASSERT_TRUE(v->is_visible);
    const int x = v->left + 4;
    TMouseData down = Mouse(wmLButtonDown, x, 100, mkLButton);
    pan.MouseDown(down);
    EXPECT_EQ(v->pin->top + v->pin->Height / 2, 100) << "thumb centred under the pointer";
    // The press on the bar is handed on to the thumb, so the next mouse move continues as a drag
    // of the thumb.
    EXPECT_EQ(pan.mdown.node, v->pin);
    const int offsAfterClick = pan.offs.y;
    EXPECT_GT(offsAfterClick, 0);
    TMouseData move = Mouse(wmMouseMove, x + 30, 120, mkLButton); // leaves the bar sideways
    pan.MouseMove(move);
    // The pointer went 20 pixels down and the thumb's centre follows from 100 to 120; the 30
    // pixels sideways do not end the drag.
    EXPECT_EQ(v->pin->top + v->pin->Height / 2, 120);
    EXPECT_GT(pan.offs.y, offsAfterClick);
    EXPECT_EQ(site.bounds.left, 0) << "a thumb drag never moves the panel";
}

TEST_F(ScrollFixture, HeldArrowRepeatsAfterTheDelays) {
    Content(100, 5000);
    pan.AddScrollBars(0, 0, 0, true);
    pan.AdjustRect();
    // A hidden pane ends the repeat, as the last part of this test shows, so the site has to
    // report itself visible first.
    site.visible = true;
    auto* v = Bar(pnScrollV);
    ASSERT_NE(v->arrow2, nullptr);
    TMouseData down = Mouse(wmLButtonDown, v->arrow2->left + 2, v->arrow2->top + 2, mkLButton);
    pan.MouseDown(down);
    EXPECT_EQ(pan.offs.y, 14) << "one step at once";
    EXPECT_EQ(site.timers[panRepeat.timerId], 500u);
    pan.OnTimer(panRepeat.timerId);
    EXPECT_EQ(pan.offs.y, 28) << "again after the first delay";
    // The first tick also replaces the long delay of 500 with the short one of 50; two more ticks
    // then take the offset from 28 to 56.
    EXPECT_EQ(site.timers[panRepeat.timerId], 50u);
    pan.OnTimer(panRepeat.timerId);
    pan.OnTimer(panRepeat.timerId);
    EXPECT_EQ(pan.offs.y, 56);
    TMouseData up = Mouse(wmLButtonUp, 0, 0);
    pan.MouseUp(up);
    // A tick that arrives after the release must not scroll. The timer is looked up after this
    // tick, so the test accepts its removal at either point.
    pan.OnTimer(panRepeat.timerId);
    EXPECT_EQ(pan.offs.y, 56);
    EXPECT_EQ(site.timers.count(panRepeat.timerId), 0u) << "released: the timer is killed";
    // Hiding the pane stops a repeat just as well.
    pan.MouseDown(down);
    site.visible = false;
    pan.OnTimer(panRepeat.timerId);
    EXPECT_EQ(site.timers.count(panRepeat.timerId), 0u);
}

// Counts the events that reach the node. The overrides do not call the base class, so its own
// handling of them is left out.
struct TCounting : TPanNode {
    using TPanNode::TPanNode;
    int moves = 0, clicks = 0, popups = 0;
    void MouseMove(TMouseData&) override { ++moves; }
    void MouseClick(TMouseData&) override { ++clicks; }
    void PopupOnShow() override { ++popups; }
};

// Three presses at the same point differ in the pane's menu alone: none, an empty one, one with an
// item. The node is told through PopupOnShow even when there is no menu to show, and nPopup
// records which node the menu belongs to.
TEST_F(ScrollFixture, RightPressHoversThenOpensThePopupAtThePress) {
    pan.root->Move(0, 0);
    auto* a = pan.root->AddKid<TCounting>(0, {});
    a->Resize(100, 20);
    pan.root->AdjustRect();
    TMouseData rd = Mouse(wmRButtonDown, 10, 5, mkRButton);
    pan.MouseDown(rd);
    EXPECT_EQ(a->popups, 1);
    EXPECT_EQ(site.popupShown, 0) << "a pane without a menu shows none";
    pan.popup = std::make_unique<TPanMenu>();
    pan.MouseDown(rd);
    EXPECT_EQ(site.popupShown, 0) << "a menu without items is not shown";
    pan.popup->AddItem(5, L"Copy");
    pan.MouseDown(rd);
    EXPECT_EQ(site.popupShown, 1);
    EXPECT_EQ(site.popupAt.x, 10);
    EXPECT_EQ(pan.nPopup, a);
    EXPECT_EQ(a->clicks, 0) << "a right press is no click";
}

TEST_F(ScrollFixture, PressedNodeKeepsTheMouseAndTheHover) {
    pan.root->Move(0, 0);
    auto* a = pan.root->AddKid<TCounting>(0, {});
    a->Resize(100, 20);
    auto* b = pan.root->AddKid<TCounting>(0, {});
    b->Resize(100, 20);
    pan.root->AdjustRect();
    TMouseData d = Mouse(wmLButtonDown, 10, 5, mkLButton);
    pan.MouseDown(d);
    EXPECT_EQ(a->clicks, 1) << "a click is delivered on the press";
    // The nodes are stacked, a over y 0 to 20 and b over 20 to 40, so this point lies on b while a
    // is still pressed. Both receive the move, but the hover stays with a.
    TMouseData m = Mouse(wmMouseMove, 10, 25, mkLButton);
    pan.MouseMove(m);
    EXPECT_EQ(a->moves, 1);
    EXPECT_EQ(b->moves, 1);
    EXPECT_EQ(pan.NodeOver(), a);
    TMouseData up = Mouse(wmLButtonUp, 10, 25);
    pan.MouseUp(up);
    // The same move event, still carrying mkLButton: it is MouseUp that gives up the pressed node,
    // not the button state in the message.
    pan.MouseMove(m);
    EXPECT_EQ(pan.NodeOver(), b);
}

TEST_F(ScrollFixture, PanelDragsByItsBody) {
    pan.isMove = true;
    site.bounds = {50, 60, 250, 260};
    TMouseData d = Mouse(wmLButtonDown, 10, 10, mkLButton);
    pan.MouseDown(d);
    TMouseData m = Mouse(wmMouseMove, 15, 30, mkLButton);
    // The pointer moved by 5 and 20 within the pane, so the bounds go from 50, 60 to 55, 80 with
    // the size unchanged.
    pan.MouseMove(m);
    EXPECT_EQ(site.bounds.left, 55);
    EXPECT_EQ(site.bounds.top, 80);
    EXPECT_EQ(site.Width(), 200);
}

TEST(PanClose, NotifyWindowDecidesAndLearnsOfTheEnd) {
    struct Case {
        std::intptr_t answer;
        bool closes;
    };
    // Of these answers 1 refuses the close, while 0 and -1 both allow it.
    for (const Case c : {Case{1, false}, Case{0, true}, Case{-1, true}}) {
        TFakeSite site;
        {
            TPan pan(1, &site, 0);
            pan.notifyOnClose.wnd = 0x1234;
            site.notifyAnswer = c.answer;
            EXPECT_EQ(pan.CloseQuery(), c.closes) << c.answer;
        }
        // The inner block has destroyed the pane by now. The end is posted even where CloseQuery
        // was refused, because it comes from the destruction and not from the query.
        ASSERT_EQ(site.posted.size(), 1u);
        EXPECT_EQ(site.posted[0], pnDestroyed);
    }
    TFakeSite site;
    {
        TPan pan(1, &site, 0);
        EXPECT_TRUE(pan.CloseQuery());
    }
    EXPECT_TRUE(site.posted.empty()) << "no notify window, nothing posted";
}

TEST(PanBmp, BitmapTablesAndPictures) {
    // Every scroll element has its pictures in the sizes the layout expects.
    const struct {
        int idx;
        int w, h;
    } sizes[] = {{0, 10, 10}, {1, 8, 9}, {2, 9, 8},  {3, 25, 10}, {4, 10, 25},
                 {5, 10, 9},  {6, 9, 9}, {7, 9, 10}, {8, 9, 9}};
    for (const auto& s : sizes) {
        TPNBmp b(&scrollRsrc[s.idx]);
        ASSERT_EQ(b.Count(), scrollRsrc[s.idx].cnt);
        EXPECT_EQ(b.GetItem(0)->width, s.w) << scrollRsrc[s.idx].name;
        EXPECT_EQ(b.GetItem(0)->height, s.h) << scrollRsrc[s.idx].name;
        // Compares pointers: the fallback returns the very same picture, not a copy.
        EXPECT_EQ(b.GetItem(5), b.GetItem(0)) << "a missing state falls back to the normal picture";
    }
    EXPECT_NE(FindBitmapResource(L"BMPRESIZE1"), nullptr) << "names compare ignoring case";
    EXPECT_EQ(FindBitmapResource(L"bmpResize7"), nullptr);
    TBmpRsrc missing{2, true, L"bmpNoSuch", nullptr, nullptr};
    EXPECT_FALSE(RsrcBmpExists(missing));
    TPNBmp empty(&missing);
    // A resource without data still yields a picture object, an empty one, so callers can use the
    // result without a null check.
    EXPECT_TRUE(empty.GetItem(0)->Empty());

    TPNBmp b(&scrollRsrc[3]);
    // Fills the see-through corner with the given colour and makes the picture opaque.
    b.SetBgColor(0x123456);
    EXPECT_EQ(b.GetItem(0)->Pixel(0, 0), 0x123456u);
    EXPECT_FALSE(b.GetItem(0)->transparent);
    TPixmap p(2, 3, 0);
    p.SetPixel(0, 0, 7);
    TPNBmp f(nullptr);
    f.items[0] = std::make_unique<TPixmap>(p);
    f.Flip();
    // The flip is vertical: in a picture 3 high, row 0 becomes row 2 and the column stays.
    EXPECT_EQ(f.GetItem(0)->Pixel(0, 2), 7u);
}

TEST(PanBmp, NegativeBlendIsFaintUntilHovered) {
    TFakeSite site;
    TPan pan(1, &site, 0);
    auto* n = pan.root->AddKid<TPNBmpNode>(0, {});
    n->SetRsrc(scrollRsrc[3]);
    // The size of a negative blend is the opacity at rest, 80 here; hovering raises it to 255.
    n->blend = -80;
    pan.root->AdjustRect();
    auto& cv = site.canvas[1];
    n->Paint();
    ASSERT_EQ(cv.Count("blend"), 1);
    EXPECT_EQ(cv.ops.back().color, 80u);
    // Setting the hover repaints the node by itself, as no Paint call follows.
    pan.SetNodeOver(n);
    EXPECT_EQ(cv.ops.back().kind, "blend");
    EXPECT_EQ(cv.ops.back().color, 255u);
}

TEST(PanBmp, FitPaneRectFlipsOrShrinks) {
    struct Case {
        int x, y, w, h;
        int ex, ey, ew, eh, res;
    };
    // The result tells which way the pane was flipped: 1 for left, 3 for left and up, 0 for
    // neither. In the first case x becomes 150 - 100 = 50, while y goes 18 further, 150 - 100 - 18
    // = 32. In the second the far edge stops 2 short of 200, so the width is 198 - 10 = 188.
    const Case cases[] = {
        {150, 150, 100, 100, 50, 32, 100, 100, 3}, // lower right quarter: up and left
        {10, 10, 300, 300, 10, 10, 188, 188, 0},   // upper left: shrunk to the edges
        {150, 20, 180, 30, 2, 20, 150, 30, 1},     // flipped left past the edge: cut at 2
        {10, 10, 50, 50, 10, 10, 50, 50, 0},
    };
    for (const Case& c : cases) {
        // FitPaneBounds changes its first four arguments in place, so it gets copies of the
        // constant case.
        int x = c.x, y = c.y, w = c.w, h = c.h;
        EXPECT_EQ(FitPaneBounds(x, y, w, h, 200, 200), c.res) << c.x << "," << c.y;
        EXPECT_EQ(x, c.ex);
        EXPECT_EQ(y, c.ey);
        EXPECT_EQ(w, c.ew);
        EXPECT_EQ(h, c.eh);
    }
}

} // namespace

} // namespace qv
