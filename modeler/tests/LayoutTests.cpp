// Placing blocks: the grid of a list, the automatic layout of a diagram (which blocks it
// moves, where the group goes, where the unlinked tables go), the force-directed layout's own
// cases, its failure and its long-run question, the stress layout and the overlap removal.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <thread>

#include "assist/list/ObjTypeBitmaps.h"
#include "modeler/AutoLayoutForce.h"
#include "modeler/AutoLayoutStress.h"
#include "modeler/DBObjBlock.h"
#include "modeler/tests/ModelFixture.h"

using namespace qv;

namespace {

// Checks where layouts put blocks, first through a whole diagram and then by running the layout
// classes on bare areas of rectangles. The fixture gives blocks fixed bounds, so expected
// positions can be worked out by hand. Diagram tests place blocks, make the lines with
// RecreateLinks and call AutoLayoutDBDiagram, which moves linked tables as a group and puts the
// rest in a grid. The area tests fill a TLayoutArea, call Execute or RemoveOverlaps and read the
// positions back from the same blocks.
struct TLayout : ::testing::Test {
    TTestModel t;
    TatDiagramEx& d = t.Diagram(0);
    void SetUp() override { InitObjTypeBitmaps(); }
    TlmDBObject* Obj(const std::wstring& name, TObjType kind = otTable) {
        TlmDBObject* o = AddObject(*t.model.logicalModel, L"Shop", L"dbo", name, kind);
        AddColumn(o, L"id", L"int");
        return o;
    }
    TqvDBObjBlock* Place(TlmDBObject* o, double x, double y, double w = 100, double h = 60) {
        TqvDBObjBlock* b = d.CreateDControl(o);
        // Automatic sizing is switched off before the bounds are set, so the contents can't
        // replace the given width and height.
        b->SetNoAutoUpdate(true);
        b->SetBounds(x, y, w, h);
        return b;
    }
};

// The comparisons are strict, so blocks that merely touch don't overlap: one spanning 0 to 100 and
// one spanning 100 to 200 give false.
bool Overlap(const TDRect& a, const TDRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

} // namespace

TEST_F(TLayout, TheGridStacksEachColumnOnItsOwn) {
    std::vector<TDiagramBlock*> list;
    // Widths are 80, 90, 100, 110 and 120, all different like the heights, so each expected
    // position points to one particular block.
    const double heights[5] = {40, 70, 30, 50, 20};
    for (int i = 0; i < 5; ++i)
        list.push_back(Place(Obj(L"T" + std::to_wstring(i)), 500, 500, 80 + 10 * i, heights[i]));
    d.GridLayout({10, 20}, {list[0]});
    EXPECT_EQ(list[0]->Left(), 10);
    EXPECT_EQ(list[0]->Top(), 20);
    // Blocks are dealt out in turn: 0 and 2 go to the first column, 1 to the second. The first
    // column is 100 wide, from block 2, so the second starts at 110. Block 2 sits at 40 + 10 = 50.
    d.GridLayout({0, 0}, {list[0], list[1], list[2]}); // k = 2
    EXPECT_EQ(list[2]->Left(), 0);
    EXPECT_EQ(list[2]->Top(), 50) << "under the first, its height plus 10 down";
    EXPECT_EQ(list[1]->Left(), 110) << "a column is as wide as its widest block, plus 10";
    // Now blocks 0 and 3 share the first column, whose width is 110, so the second starts at 120.
    // Block 4 lies under block 1 at 70 + 10 = 80, while block 3 lies under block 0 at 50.
    d.GridLayout({0, 0}, list); // k = 3
    EXPECT_EQ(list[3]->Left(), 0);
    EXPECT_EQ(list[4]->Left(), 120);
    EXPECT_EQ(list[4]->Top(), 80) << "columns stack on their own: rows do not line up";
}

TEST_F(TLayout, WithoutRelationsEveryTableIsGridded) {
    for (int i = 0; i < 4; ++i) Place(Obj(L"T" + std::to_wstring(i)), 300 * i, 300);
    // Four blocks of 100 by 60 make a grid of two columns from (10, 10): the second column is at
    // 10 + 100 + 10 = 120 and the second row at 10 + 60 + 10 = 80.
    d.AutoLayoutDBDiagram({10, 10}, 0, true);
    EXPECT_EQ(d.Blocks()[0]->Left(), 10);
    EXPECT_EQ(d.Blocks()[0]->Top(), 10);
    EXPECT_EQ(d.Blocks()[1]->Left(), 120);
    EXPECT_EQ(d.Blocks()[2]->Top(), 80);
    EXPECT_EQ(d.UndoName(), L"auto layout");
    EXPECT_EQ(t.Site(0).resized, 1);
}

// Both layouts: the force layout's (small diagrams) and the stress layout's (large ones).
struct TLayoutBoth : TLayout, ::testing::WithParamInterface<int> {
    void SetUp() override {
        TLayout::SetUp();
        // Set after the base set-up and before any layout runs. It is the block count from which
        // the stress layout takes over from the force layout.
        d.StressLayoutFrom = GetParam();
    }
};

// The diagrams here have at most seven blocks, so 150 leaves them to the force layout and 0 sends
// them to the stress layout.
INSTANTIATE_TEST_SUITE_P(ForceAndStress, TLayoutBoth, ::testing::Values(150, 0));

TEST_P(TLayoutBoth, TheLaidOutGroupGoesToTheOffsetAndUnlinkedTablesToItsRight) {
    TlmDBObject* hub = Obj(L"Hub");
    std::vector<TlmDBObject*> spokes;
    for (int i = 0; i < 4; ++i) {
        spokes.push_back(Obj(L"S" + std::to_wstring(i)));
        AddRelation(spokes.back(), hub, lt_Any);
    }
    TlmDBObject* view = Obj(L"V", otView);
    // The view is linked to the hub like the spokes, so it is its kind and not a lack of relations
    // that keeps it in place.
    AddRelation(view, hub, lt_Any);
    Place(hub, 0, 0);
    // The spokes start on top of the hub and of each other, so the layout has real overlaps to
    // resolve.
    for (int i = 0; i < 4; ++i) Place(spokes[std::size_t(i)], 40 * i, 30 * i);
    TqvDBObjBlock* vb = Place(view, 777, 555);
    TqvDBObjBlock* lonely = Place(Obj(L"Lonely"), 5, 5);
    d.RecreateLinks();
    d.AutoLayoutDBDiagram({10, 10}, 0, true);

    // Start values beyond any real position, so the first block measured replaces them.
    double minL = 1e9, minT = 1e9, maxR = -1e9;
    std::vector<TDRect> laid;
    for (TqvDBObjBlock* b : d.ObjBlocks()) {
        // Leaves the hub and the four spokes. Counting the view or the lone table would spoil both
        // the group's corner and its right edge.
        if (b == vb || b == lonely) continue;
        laid.push_back(b->BoundsRect());
        minL = std::min(minL, b->Left());
        minT = std::min(minT, b->Top());
        maxR = std::max(maxR, b->Left() + b->Width());
    }
    EXPECT_EQ(minL, 10);
    EXPECT_EQ(minT, 10);
    for (std::size_t i = 0; i < laid.size(); ++i)
        for (std::size_t j = i + 1; j < laid.size(); ++j) EXPECT_FALSE(Overlap(laid[i], laid[j])) << i << " " << j;
    EXPECT_EQ(vb->Left(), 777) << "a physical diagram's layout never moves a view";
    EXPECT_EQ(lonely->Left(), RoundEven(maxR) + 10) << "right of the laid-out blocks' right edge";
    EXPECT_EQ(lonely->Top(), 10);
}

TEST_P(TLayoutBoth, ASelectionIsLaidOutWhereItIsAndTheRestStays) {
    TlmDBObject* a = Obj(L"A");
    TlmDBObject* b = Obj(L"B");
    TlmDBObject* c = Obj(L"C");
    AddRelation(a, b, lt_Any);
    // C is related to the selected A but isn't selected itself, so it must not move even though a
    // line ties it to the group.
    AddRelation(a, c, lt_Any);
    TqvDBObjBlock* ab = Place(a, 0, 0);
    TqvDBObjBlock* bb = Place(b, 10, 10);
    TqvDBObjBlock* cb = Place(c, 400, 400);
    d.RecreateLinks();
    d.Select(ab, true);
    d.Select(bb, true);
    d.AutoLayoutDBDiagram({10, 10}, 0, true);
    EXPECT_EQ(cb->Left(), 400);
    EXPECT_EQ(cb->Top(), 400);
    EXPECT_FALSE(Overlap(ab->BoundsRect(), bb->BoundsRect()));
    EXPECT_FALSE(ab->Left() == 10 && ab->Top() == 10) << "a selection is not moved to the offset";
    // The selection's left edge was min(0, 10) = 0 before the layout, and the stress layout
    // returns it there. The force layout is not held to this.
    if (d.StressLayoutFrom == 0) {
        EXPECT_EQ(std::min(ab->Left(), bb->Left()), 0) << "the stress layout brings it back to its corner";
    }
}

TEST(ForceLayout, EmptySingleAndCoincidentAreasStayPut) {
    TForceLayout empty;
    TLayoutArea none;
    empty.Execute(none);
    // Even with nothing to move, one pass is made before the run ends.
    EXPECT_EQ(empty.Iterations(), 1);

    TForceLayout one;
    TLayoutArea a1;
    a1.AddBlock(17, 23, 100, 50);
    one.Execute(a1);
    EXPECT_EQ(a1.Blocks(0).Left, 17);
    EXPECT_EQ(a1.Blocks(0).Top, 23);

    TForceLayout same;
    TLayoutArea a2;
    TLayoutBlock* p = a2.AddBlock(0, 0, 100, 50);
    TLayoutBlock* q = a2.AddBlock(0, 0, 100, 50);
    // The relation makes no difference: with both centres on one point, neither the push nor the
    // spring has a line to act along.
    a2.AddConnection(p, q);
    same.Execute(a2);
    EXPECT_EQ(p->Left, 0) << "no direction to push two equal centres apart";
    EXPECT_EQ(q->Top, 0);
}

TEST(ForceLayout, OverlappingBlocksArePushedApartAtMostAHundredAStep) {
    TForceLayout l;
    // A single step, so the velocity and positions below come from one application of the forces.
    l.MaxIterations = 1;
    TLayoutArea a;
    a.AddBlock(0, 0, 100, 100);
    a.AddBlock(10, 0, 100, 100);
    l.Execute(a);
    // Force capped to 100 along the line of centres, times the damping 0.5.
    EXPECT_EQ(l.Nodes()[0]->Velocity.X, -50);
    // The block starts at 0 and moves by its velocity of -50 in that step.
    EXPECT_EQ(a.Blocks(0).Left, -50);
    EXPECT_GT(a.Blocks(1).Left, 10);
    // A node measured against itself overlaps fully and still has a gap of 1, not 0 or less.
    EXPECT_EQ(TForceLayout::GapDistance(*l.Nodes()[0], *l.Nodes()[0]), 1);
}

TEST(ForceLayout, ConnectedBlocksSettleNearTheSpringLength) {
    TForceLayout l;
    TLayoutArea a;
    TLayoutBlock* p = a.AddBlock(0, 0, 100, 60);
    // The blocks start 400 apart across and 240 down, far beyond the band tested below, so the
    // spring has to pull them together.
    TLayoutBlock* q = a.AddBlock(500, 300, 100, 60);
    a.AddConnection(p, q);
    l.Execute(a);
    // The run ends by settling, before it has made 500 steps.
    EXPECT_LT(l.Iterations(), 500);
    const double gap = TForceLayout::GapDistance(*l.Nodes()[0], *l.Nodes()[1]);
    EXPECT_GT(gap, 60);
    EXPECT_LT(gap, 160);
}

TEST(ForceLayout, AFailureLeavesTheBlocksAndSaysWhy) {
    // The exception and its text must be the same whichever way ApplyNodesOnError is set.
    for (bool apply : {false, true}) {
        TForceLayout l;
        l.ApplyNodesOnError = apply;
        TLayoutArea a;
        a.AddBlock(0, 0, 100, 100);
        a.AddBlock(10, 0, 100, 100);
        int calls = 0;
        l.OnApplyNodes = [&](TDiagramLayout&, TLayoutArea&) {
            // The first call returns normally and the second throws, so the failure comes in the
            // middle of a run and not at its start.
            if (++calls == 2) throw std::runtime_error("out of room");
        };
        try {
            l.Execute(a);
            // Reached only if Execute returns, which would mean that the error was swallowed.
            ADD_FAILURE() << "no error";
        } catch (const EForceLayoutException& e) {
            // The callback's std::runtime_error arrives as an EForceLayoutException with its own
            // text kept after a fixed first line.
            EXPECT_EQ(e.Message(), L"Could not layout diagram. \r\nout of room");
        }
        EXPECT_EQ(a.Blocks(0).Left != 0, true) << "the positions of the first step were applied by OnApplyNodes";
    }
}

TEST(ForceLayout, ALongRunAsksOnceWithTheTimeTheRestTakes) {
    TForceLayout l;
    l.MaxIterations = 50;
    l.DisplacementThreshold = -1; // never converges: every iteration runs
    l.LongRunMs = 100;
    std::uint64_t now = 0;
    // A made-up clock keeps the test independent of the machine's speed. The elapsed time goes 40,
    // 80, 120, so the limit of 100 ms is first passed at the third iteration.
    l.Clock = [&] { return now += 40; }; // 40 ms an iteration
    std::vector<std::wstring> asked;
    l.Ask = [&](const std::wstring& q) {
        asked.push_back(q);
        // Yes lets the run go on, so all 50 iterations are made.
        return true;
    };
    TLayoutArea a;
    a.AddBlock(0, 0, 100, 100);
    a.AddBlock(300, 0, 100, 100);
    l.Execute(a);
    ASSERT_EQ(asked.size(), 1u) << "asked once, not after every further iteration";
    EXPECT_EQ(l.Iterations(), 50);
    // After 3 iterations (120 ms), 47 more at 40 ms each.
    EXPECT_NE(asked[0].find(L"1.88 s"), std::wstring::npos) << EncodeUtf8(asked[0]);
    EXPECT_NE(asked[0].find(L"\r\nDo you want to continue process?"), std::wstring::npos);

    TForceLayout stop;
    stop.MaxIterations = 50;
    stop.DisplacementThreshold = -1;
    stop.LongRunMs = 100;
    // Both clocks count in the same variable, which the lambdas capture by reference, so it starts
    // again at zero for the second run.
    now = 0;
    stop.Clock = [&] { return now += 40; };
    stop.Ask = [](const std::wstring&) { return false; };
    TLayoutArea b;
    b.AddBlock(0, 0, 100, 100);
    // These blocks overlap, unlike those of the first run, so the three steps made before the
    // refusal must visibly move them.
    b.AddBlock(10, 0, 100, 100);
    stop.Execute(b);
    EXPECT_EQ(stop.Iterations(), 3) << "No ends the run as if it had converged";
    EXPECT_NE(b.Blocks(0).Left, 0) << "and the positions reached are applied";
}

// The layout of a diagram runs on a worker; the window thread answers the question.
class TThreadSite : public TRecordingSite {
public:
    // windowId is taken on the thread that creates the site. workerId starts as the id of no
    // thread, which lets the test notice work that was never run.
    std::thread::id workerId, windowId = std::this_thread::get_id();
    // Runs `work` on a second thread while the caller keeps polling. `work` must not let an
    // exception out, since one that leaves a std::thread's function ends the program.
    void RunBusy(const std::function<void()>& work, const std::function<void()>& poll) override {
        // Written by the worker and read by the window thread, so it has to be atomic.
        std::atomic<bool> done = false;
        std::thread worker([&] {
            workerId = std::this_thread::get_id();
            work();
            // Set last, so the waiting loop can't end while the layout is still at work.
            done = true;
        });
        while (!done) {
            // Polling has to go on while the worker runs: a worker waiting for the answer to its
            // question would otherwise wait for ever.
            poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        worker.join();
        // Picks up whatever the worker left between the last poll in the loop and its end. After
        // the join nothing more can arrive.
        poll();
    }
};

TEST_F(TLayout, TheDiagramsLayoutRunsOffTheWindowThread) {
    auto site = std::make_unique<TThreadSite>();
    // The diagram takes over the site, so a plain pointer is kept to read the thread ids
    // afterwards.
    TThreadSite* s = site.get();
    d.SetSite(std::move(site));
    TlmDBObject* a = Obj(L"A");
    TlmDBObject* b = Obj(L"B");
    AddRelation(a, b, lt_Any);
    Place(a, 0, 0);
    Place(b, 5, 5);
    d.RecreateLinks();
    d.AutoLayoutDBDiagram({10, 10}, 0, false);
    EXPECT_NE(s->workerId, std::thread::id());
    EXPECT_NE(s->workerId, s->windowId);
    // The diagram is back in its normal mouse state once the layout is done.
    EXPECT_EQ(d.MouseState(), msBrowsing);
    EXPECT_FALSE(Overlap(d.Blocks()[0]->BoundsRect(), d.Blocks()[1]->BoundsRect()));
}

namespace {

// With a gap, blocks count as overlapping unless they are at least that far apart across or down.
// With gap 9, blocks ending at 100 and starting at 109 pass, while a start at 108 fails. An area
// with fewer than two blocks has no overlap.
bool AnyOverlap(const TLayoutArea& a, int gap = 0) {
    for (int i = 0; i < a.BlockCount(); ++i)
        for (int j = i + 1; j < a.BlockCount(); ++j) {
            const TLayoutBlock &p = a.Blocks(i), &q = a.Blocks(j);
            if (p.Left < q.Left + q.Width + gap && q.Left < p.Left + p.Width + gap && p.Top < q.Top + q.Height + gap &&
                q.Top < p.Top + p.Height + gap)
                return true;
        }
    return false;
}

double CentreDistance(const TLayoutBlock& p, const TLayoutBlock& q) {
    // Dividing by 2.0 keeps the half unit of odd sizes, which integer division would drop.
    return std::hypot(p.Left + p.Width / 2.0 - q.Left - q.Width / 2.0, p.Top + p.Height / 2.0 - q.Top - q.Height / 2.0);
}

} // namespace

TEST(StressLayout, AChainLiesInItsOrderWithoutOverlaps) {
    TLayoutArea a;
    std::vector<TLayoutBlock*> chain;
    for (int i = 0; i < 7; ++i) { // all on one spot, of differing sizes
        chain.push_back(a.AddBlock(0, 0, 80 + 20 * (i % 3), 50 + 30 * (i % 2)));
        if (i > 0) a.AddConnection(chain[std::size_t(i - 1)], chain.back());
    }
    TStressLayout l;
    int applied = 0;
    // Counts the calls: the stress layout reports its positions once, whereas the force layout
    // calls back during the run.
    l.OnApplyNodes = [&](TDiagramLayout&, TLayoutArea&) { ++applied; };
    l.Execute(a);
    EXPECT_EQ(applied, 1);
    EXPECT_FALSE(AnyOverlap(a, l.Gap / 2 - 1));
    // Distances are measured from the first block, and each must exceed the one before it. A chain
    // folded back on itself would fail here.
    for (int k = 2; k < 7; ++k)
        EXPECT_GT(CentreDistance(*chain[0], *chain[std::size_t(k)]),
                  CentreDistance(*chain[0], *chain[std::size_t(k - 1)]))
            << "the farther along the chain, the farther away: " << k;
}

TEST(StressLayout, PartsArePackedApartAndTheSameInputLaysOutTheSame) {
    // Builds a fresh area on each call and returns the positions, so two calls can be compared
    // block by block.
    auto run = [] {
        TLayoutArea a;
        std::vector<TLayoutBlock*> b;
        for (int i = 0; i < 7; ++i) b.push_back(a.AddBlock(10 * i, 0, 100, 60));
        for (int t = 0; t < 2; ++t) // two triangles
            for (int i = 0; i < 3; ++i) a.AddConnection(b[std::size_t(3 * t + i)], b[std::size_t(3 * t + (i + 1) % 3)]);
        a.AddConnection(b[6], b[6]); // a block related to itself alone is a part of its own
        TStressLayout().Execute(a);
        std::vector<std::pair<int, int>> at;
        for (int i = 0; i < a.BlockCount(); ++i) at.push_back({a.Blocks(i).Left, a.Blocks(i).Top});
        EXPECT_FALSE(AnyOverlap(a));
        // Each triangle's box clear of the other's.
        auto box = [&](int from) {
            // An inside-out box, so the first block's edges replace all four values.
            TDRect r{1e9, 1e9, -1e9, -1e9};
            for (int i = from; i < from + 3; ++i) {
                const TLayoutBlock& e = a.Blocks(i);
                r = {std::min(r.left, double(e.Left)), std::min(r.top, double(e.Top)),
                     std::max(r.right, double(e.Left + e.Width)), std::max(r.bottom, double(e.Top + e.Height))};
            }
            return r;
        };
        // Stronger than the check on single blocks: a block of one triangle lying in a hollow of
        // the other would pass that one but not this.
        EXPECT_FALSE(Overlap(box(0), box(3)));
        return at;
    };
    // Equal results rule out any dependence on chance or on state left over from an earlier run.
    EXPECT_EQ(run(), run());
}

TEST(RemoveOverlaps, CrowdsComeApartAndBlocksWithRoomStay) {
    struct TCase {
        const char* name;
        std::vector<std::array<int, 4>> blocks; // left, top, width, height
    };
    std::vector<TCase> cases = {
        {"a pile on one spot", std::vector<std::array<int, 4>>(12, {0, 0, 100, 60})},
        {"a row half over each other", {{0, 0, 100, 60}, {50, 0, 100, 60}, {100, 0, 100, 60}, {150, 0, 100, 60}}},
        {"small blocks on a big one", {{0, 0, 400, 400}, {50, 50, 60, 40}, {200, 200, 60, 40}, {390, 10, 60, 40}}},
    };
    for (const TCase& c : cases) {
        TLayoutArea a;
        for (auto [l, t, w, h] : c.blocks) a.AddBlock(l, t, w, h);
        // A result of 0 goes with an area where the asked gap was reached throughout.
        EXPECT_EQ(RemoveOverlaps(a, 10), 0) << c.name;
        // Tested with 9 where 10 was asked for, which leaves one unit of tolerance.
        EXPECT_FALSE(AnyOverlap(a, 9)) << c.name;
    }
    TLayoutArea apart;
    apart.AddBlock(0, 0, 100, 60);
    // Exactly the asked gap of 10: the first block ends at 100 and this one starts at 110, just as
    // the third starts at 70 under an edge at 60. None of them may move.
    apart.AddBlock(110, 0, 100, 60);
    apart.AddBlock(0, 70, 100, 60);
    EXPECT_EQ(RemoveOverlaps(apart, 10), 0);
    EXPECT_EQ(apart.Blocks(1).Left, 110);
    EXPECT_EQ(apart.Blocks(2).Top, 70);
    EXPECT_EQ(apart.Blocks(0).Left, 0);
}
