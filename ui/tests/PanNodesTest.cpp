/*
 * Exercises the node tree of a pane against a fake site that records calls: group layout, hit
 * testing, painting, scrolling to a node, clearing and cloning. A test builds nodes under
 * pan.root, runs AdjustRect where positions matter, and then reads rectangles, pane state or the
 * operations logged by the fake canvases. The fixture is built anew for each test, so offsets and
 * logs start fresh, whereas ExcCount lives outside it and is compared with an earlier reading.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "foundation/LogUnit.h"
#include "ui/tests/FakeSite.h"

namespace qv {

namespace {

// Member order matters: pan is given the address of site, so site is declared first and destroyed
// last.
struct PaneFixture : ::testing::Test {
    TFakeSite site;
    TPan pan{1, &site, 0};
    // Writes size, distances and visibility straight into the fields, so a caller that needs
    // positions runs AdjustRect afterwards.
    TPanNode* Kid(TPNGroup* g, int w, int h, int dH = 0, int dV = 0, bool vis = true) {
        auto* k = g->AddKid<TPanNode>(0, {});
        k->Width = w;
        k->Height = h;
        k->distH = dH;
        k->distV = dV;
        k->is_visible = vis;
        return k;
    }
};

// In the row, the first kid starts at 10 - 4 = 6 and ends at 16, the hidden one takes no place,
// and the third starts at 16 + 3 = 19, 2 below the row's top. In the column the same distances
// give left 10 + 3 = 13 and top 15 + 2 = 17. The free group moves no kid and its own extent stays
// zero.
TEST_F(PaneFixture, RowColumnAndFreeLayout) {
    struct Case {
        std::uint32_t code;
        int gx, gy;
        std::vector<TRect> expect;
        TRect group;
    };
    // Kids: 10x5, hidden 50x50, 20x8 with distH 3 and distV 2; the first has distH -4.
    const Case cases[] = {
        {pnRow, 10, 10, {{6, 10, 16, 15}, {0, 0, 50, 50}, {19, 12, 39, 20}}, {10, 10, 39, 20}},
        {pnColumn, 10, 10, {{6, 10, 16, 15}, {0, 0, 50, 50}, {13, 17, 33, 25}}, {10, 10, 33, 25}},
        {pnFree, 10, 10, {{0, 0, 10, 5}, {0, 0, 50, 50}, {0, 0, 20, 8}}, {10, 10, 10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        auto* g = pan.root->AddGroup(c.code, {});
        g->Move(c.gx, c.gy);
        Kid(g, 10, 5, -4);
        Kid(g, 50, 50, 0, 0, false);
        Kid(g, 20, 8, 3, 2);
        // Adjusts the group itself, not the root, so the position set by Move above still holds.
        g->AdjustRect();
        for (int i = 0; i < 3; ++i) {
            const TRect r = g->Kid(i)->Rect2();
            EXPECT_EQ(r.left, c.expect[i].left) << i;
            EXPECT_EQ(r.top, c.expect[i].top) << i;
            EXPECT_EQ(r.right, c.expect[i].right) << i;
            EXPECT_EQ(r.bottom, c.expect[i].bottom) << i;
        }
        EXPECT_EQ(g->Right(), c.group.right);
        EXPECT_EQ(g->Bottom(), c.group.bottom);
    }
}

TEST_F(PaneFixture, GroupOfHiddenKidsHasNoExtent) {
    auto* g = pan.root->AddGroup(pnRow, {});
    // A stale size, so the zeros below prove that AdjustRect resets the extent.
    g->Width = g->Height = 40;
    Kid(g, 10, 10, 0, 0, false);
    g->AdjustRect();
    EXPECT_EQ(g->Width, 0);
    EXPECT_EQ(g->Height, 0);
}

TEST_F(PaneFixture, HitTestsOfGroups) {
    pan.root->Move(0, 0);
    auto* g = pan.root->AddGroup(pnRow, {});
    Kid(g, 10, 10);
    Kid(g, 10, 10, 10); // a gap of 10 between the two kids
    // The kids now cover x 0 to 10 and 20 to 30: 15 hits neither, 25 hits the second.
    pan.root->AdjustRect();
    EXPECT_EQ(pan.HitTest(15, 5), nullptr) << "the gap of a group that is not opaque falls through";
    g->isOpaque = true;
    EXPECT_EQ(pan.HitTest(15, 5), g);
    EXPECT_EQ(pan.HitTest(25, 5), g->Kid(1));
    // A free group keeps no extent: its kids are asked wherever they lie.
    pan.root->Resize(300, 300);
    auto* f = pan.root->AddGroup(pnFree, {});
    auto* k = Kid(f, 5, 5);
    k->Move(100, 100);
    EXPECT_EQ(pan.HitTest(102, 102), k);
    // Content scrolls: a point in view coordinates meets the node moved by the offset.
    pan.offs = {0, 95};
    // 7 plus the offset 95 is 102, within the node's 100 to 105.
    EXPECT_EQ(pan.HitTest(102, 7), k);
}

TEST_F(PaneFixture, HasParentEndsAtNil) {
    auto* g = pan.root->AddGroup(pnRow, {});
    auto* k = Kid(g, 1, 1);
    EXPECT_TRUE(k->HasParent(pan.root));
    // The climb through the parents ends at null, so asking for null matches; a node is not its
    // own parent, and pan.scroll is not above the kid.
    EXPECT_TRUE(k->HasParent(nullptr));
    EXPECT_FALSE(pan.root->HasParent(pan.root));
    EXPECT_FALSE(k->HasParent(pan.scroll));
}

TEST_F(PaneFixture, HidingAGroupErasesEachKidAndShowingPaintsThem) {
    auto* g = pan.root->AddGroup(pnRow, {});
    Kid(g, 10, 10);
    Kid(g, 10, 10);
    pan.root->AdjustRect();
    auto& cv = site.canvas[0];
    g->SetVisible(false);
    EXPECT_EQ(cv.Count("fill"), 2);
    EXPECT_FALSE(g->Kid(0)->is_visible);
    g->SetVisible(true);
    EXPECT_TRUE(g->Kid(1)->is_visible);
    // The counter is not reset here, so 2 is the total for layout, hiding and showing together.
    EXPECT_EQ(site.presents, 2) << "each kid composed and presented once";
}

TEST_F(PaneFixture, ChainDrawsSegmentsOneAfterAnother) {
    struct Case {
        TPaintChainArr chain;
        std::vector<std::pair<std::wstring, int>> drawn;
    };
    // The number after the text is its length in characters: two characters take 12 pixels on the
    // fake canvas, so the next segment starts at 12.
    const Case cases[] = {
        {{{L"ab", 2, 1}, {L"cde", 3, 2}}, {{L"ab", 0}, {L"cde", 12}}},
        {{{L"xx", 0, 1}, {L"cde", 3, 2}}, {{L"cde", 0}}}, // a zero-length segment does not move the pen
        {{}, {}},
    };
    for (const Case& c : cases) {
        auto* n = pan.root->AddKid<TPanNode>(0, {});
        n->Move(0, 0);
        n->Width = 100;
        n->Height = 14;
        TPaintData pd;
        pd.pntType = ptTxtChain;
        pd.pntData = c.chain.empty() ? nullptr : c.chain.data();
        pd.size = static_cast<std::int32_t>(c.chain.size());
        auto& cv = site.canvas[0];
        // The cases share one canvas; without this, draws of earlier cases would be compared too.
        cv.ops.clear();
        n->_Paint(pd);
        std::vector<std::pair<std::wstring, int>> got;
        for (const auto& o : cv.ops)
            if (o.kind == "draw") got.push_back({o.text, o.r.left});
        EXPECT_EQ(got, c.drawn);
    }
}

struct TThrowingNode : TPanNode {
    using TPanNode::TPanNode;
    void _Paint(TPaintData&) override { throw std::runtime_error("broken"); }
};

TEST_F(PaneFixture, AThrowingNodeDoesNotStopItsSiblings) {
    pan.root->AddKid<TThrowingNode>(0, {})->Resize(10, 10);
    Kid(pan.root, 10, 10);
    pan.root->AdjustRect();
    site.canvas[1].ops.clear();
    const int reported = ExcCount;
    pan.PaintMessage();
    // The exception must not escape PaintMessage, and bmpPaint must read 0 although one node's
    // painting was cut short.
    EXPECT_EQ(pan.bmpPaint, 0);
    EXPECT_EQ(site.presents, 1);
    EXPECT_EQ(ExcCount, reported + 1) << "the failure is reported, not lost";
}

TEST_F(PaneFixture, ScrollToVisibleOfATallNode) {
    pan.root->Move(0, 0);
    auto* n = Kid(pan.root, 10, 500);
    auto* below = Kid(pan.root, 10, 500);
    pan.root->AdjustRect();
    // Order matters: this leaves the offset at 800, which puts the first node's top above the view
    // for the second call.
    below->ScrollToVisible();
    EXPECT_EQ(pan.offs.y, 1000 - 200) << "starting below the view: its bottom edge is shown";
    n->ScrollToVisible();
    EXPECT_EQ(pan.offs.y, 0) << "starting above the view: its top edge is shown";
}

TEST_F(PaneFixture, DestroyedHoveredNodeLeavesThePane) {
    auto* k = Kid(pan.root, 10, 10);
    pan.SetNodeOver(k);
    pan.SetNodeSelect(k);
    // Destroys a node that is both hovered and selected; a hover pointer kept by the pane would
    // dangle. The root itself survives, without kids.
    pan.Clear();
    EXPECT_EQ(pan.NodeOver(), nullptr);
    EXPECT_EQ(pan.root->KidCount(), 0);
}

TEST_F(PaneFixture, CloneCopiesTheSubtree) {
    auto* g = pan.root->AddGroup(pnRow, PNDataInt(7));
    Kid(g, 3, 4);
    // The caller owns the clone, which has no parent here. Its kids are new nodes that point to
    // the new group.
    std::unique_ptr<TPanNode> c(g->Clone(nullptr));
    auto* cg = dynamic_cast<TPNGroup*>(c.get());
    ASSERT_NE(cg, nullptr);
    ASSERT_EQ(cg->KidCount(), 1);
    EXPECT_NE(cg->Kid(0), g->Kid(0));
    EXPECT_EQ(cg->Kid(0)->parent, cg);
    EXPECT_EQ(cg->Data.int_, 7);
}

} // namespace

} // namespace qv
