// Relation lines from the model and their routing: lines re-bound, pruned and made by
// RecreateLinks; ends placed at column rows, round corners, across overlaps and on the centre
// line; crowded sides spread, hand-placed ends kept and spread around; and dragging an end.
#include <gtest/gtest.h>

#include "assist/list/ObjTypeBitmaps.h"
#include "modeler/DBObjBlock.h"
#include "modeler/LinkLine.h"
#include "modeler/tests/ModelFixture.h"

using namespace qv;

namespace {

// Checks where relation lines end on blocks and which lines exist at all. A test adds objects with
// Obj and relations with AddRelation, gives the objects blocks of fixed size through Place, then
// calls RecreateLinks, which makes, drops and routes lines, or UpdateLinks, which routes them
// again. The results are read through Src and Dst in diagram units. Lines returns a snapshot of
// raw pointers, so it has to be taken again after a call that may delete lines. The diagram
// reference d is bound from t, which therefore must stay declared before it.
struct TRouting : ::testing::Test {
    TTestModel t;
    TatDiagramEx& d = t.Diagram(0);
    void SetUp() override { InitObjTypeBitmaps(); }
    TlmDBObject* Obj(const std::wstring& name, int cols = 3, TObjType kind = otTable) {
        TlmDBObject* o = AddObject(*t.model.logicalModel, L"Shop", L"dbo", name, kind);
        for (int i = 0; i < cols; ++i) AddColumn(o, name + L"_c" + std::to_wstring(i), L"int");
        return o;
    }
    TqvDBObjBlock* Place(TlmDBObject* o, double x, double y, double w = 100, double h = 80) {
        TqvDBObjBlock* b = d.CreateDControl(o);
        // The expected coordinates in the tests are worked out from the exact bounds passed in, so
        // the block is taken out of automatic updating before they are set.
        b->SetNoAutoUpdate(true);
        b->SetBounds(x, y, w, h);
        return b;
    }
    std::vector<TqvLinkLine*> Lines() {
        std::vector<TqvLinkLine*> out;
        for (TDiagramLine* l : d.Lines())
            if (auto* ll = dynamic_cast<TqvLinkLine*>(l)) out.push_back(ll);
        return out;
    }
    static TDPoint Src(TqvLinkLine* l) { return l->SourceLinkPoint()->Pos(); }
    static TDPoint Dst(TqvLinkLine* l) { return l->TargetLinkPoint()->Pos(); }
};

} // namespace

TEST_F(TRouting, SelfReferencesTakeTheCornersInTurn) {
    TlmDBObject* o = Obj(L"Tree");
    for (int i = 0; i < 3; ++i) AddRelation(o, o, lt_Any);
    // With the default 100 by 80 the right edge is at 200 and the bottom at 180. The first arc
    // thus starts at (200, 90), 10 above the top-right corner, and ends at (210, 100), 10 to the
    // right of it.
    TqvDBObjBlock* b = Place(o, 100, 100);
    d.RecreateLinks();
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]->LineStyle(), lsCircularArc);
    // lt_Any: no end offset; the corners top-right, bottom-right, bottom-left.
    const TDPoint expect[3][2] = {{{200, 90}, {210, 100}}, {{200, 190}, {210, 180}}, {{100, 190}, {90, 180}}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Src(lines[std::size_t(i)]), expect[i][0]);
        EXPECT_EQ(Dst(lines[std::size_t(i)]), expect[i][1]);
        EXPECT_EQ(lines[std::size_t(i)]->SrcObj(), b);
    }
    AddRelation(o, o, lt_Any);
    AddRelation(o, o, lt_Any);
    d.RecreateLinks();
    // The earlier snapshot is stale after RecreateLinks, so it is replaced before the five lines
    // are examined.
    lines = Lines();
    ASSERT_EQ(lines.size(), 5u);
    const TAnchorOrientation sides[5] = {aoUp, aoDown, aoDown, aoUp, aoUp};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(lines[std::size_t(i)]->SourceLinkPoint()->Orientation(), sides[i]) << i;
    // The fourth and fifth lines both leave upwards, so the source side cannot tell top-left from
    // top-right; the side of the target end does.
    EXPECT_EQ(lines[4]->TargetLinkPoint()->Orientation(), aoRight) << "the fifth returns to the top-right";
}

TEST_F(TRouting, BlocksSideBySideAreJoinedAcrossTheMiddleOfTheirOverlap) {
    TlmDBObject* a = Obj(L"A");
    TlmDBObject* b = Obj(L"B");
    AddRelation(a, b, lt_Any);
    Place(a, 0, 0, 100, 100);
    // A spans y 0 to 100 and B 60 to 160, so they share 60 to 100 and both ends lie at 80. The
    // line is straight, and the ends sit on the edges at x 100 and 900, as lt_Any adds no offset.
    Place(b, 900, 60, 100, 100);
    d.RecreateLinks();
    TqvLinkLine* l = Lines()[0];
    EXPECT_EQ(Src(l), (TDPoint{100, 80}));
    EXPECT_EQ(Dst(l), (TDPoint{900, 80}));
    EXPECT_EQ(l->SourceLinkPoint()->Orientation(), aoRight);
}

TEST_F(TRouting, TheCentreLineKeepsATypedEndClearOfTheCorners) {
    TlmDBObject* a = Obj(L"A");
    TlmDBObject* b = Obj(L"B");
    AddRelation(a, b, lt_1toN_Ident);
    Place(a, 0, 0, 100, 100);
    // The blocks overlap in neither direction, so the line between the centres decides. It runs
    // from (50, 50) to (450, 450) and passes exactly through A's corner at (100, 100), a tie that
    // must go to the bottom side.
    TqvDBObjBlock* bb = Place(b, 400, 400, 100, 100);
    d.RecreateLinks();
    TqvLinkLine* l = Lines()[0];
    const TDPoint s = Src(l);
    EXPECT_EQ(l->SourceLinkPoint()->Orientation(), aoDown) << "the centre line leaves through the bottom first";
    EXPECT_EQ(s.y, 110) << "10 units out";
    EXPECT_LE(s.x, 90) << "10 units from the corner";
    bb->SetBounds(400, 400, 15, 15);
    TDPoint out;
    TAnchorOrientation side;
    // The function is called directly with 10 for both the offset and the corner clearance. A side
    // of 15 cannot keep 10 clear at both ends, so the end goes to the middle, which is 50 because
    // link point coordinates run from 0 to 100 across a block.
    ASSERT_TRUE(PlaceCentreLineEnd({0, 0}, {407.5, 407.5}, bb->BoundsRect(), bb->LinkPointFrame(), 10, 10, out, side));
    EXPECT_EQ(side, aoUp);
    EXPECT_EQ(out.x, 50) << "a side shorter than 20 puts the end at its middle";
    // The segment stops at (1, 1), short of the rectangle that begins at (5, 5), and false is
    // expected.
    EXPECT_FALSE(PlaceCentreLineEnd({0, 0}, {1, 1}, {5, 5, 5, 9}, {0, 0, 100, 100}, 0, 0, out, side));
}

TEST_F(TRouting, ColumnAnchoringPutsEndsAtTheRowsAndFallsBackWithoutTheColumn) {
    TlmDBObject* a = Obj(L"A", 6);
    TlmDBObject* b = Obj(L"B", 6);
    TlmLink* rel = AddRelation(a, b, lt_Any, {L"A_c3"}, {L"B_c1"});
    d.SetConnPointStyle(cpsColumns);
    TqvDBObjBlock* ab = Place(a, 0, 0, 100, 200);
    Place(b, 300, 300, 100, 200);
    d.RecreateLinks();
    TqvLinkLine* l = Lines()[0];
    EXPECT_TRUE(l->LinkColumns());
    // A row's height is 29 below the block's top plus 17 for each row above it: A_c3 has index 3
    // and lies at 80, and B_c1 has index 1 in a block starting at 300 and lies at 346.
    EXPECT_EQ(Src(l), (TDPoint{100, 3 * 17 + 29}));
    EXPECT_EQ(Dst(l), (TDPoint{300, 300 + 17 + 29}));
    ab->ScrollBar().Owner = &d;
    ab->ScrollBar().Bounds = {0, 21, 100, 190};
    ab->ScrollBar().SetMaxPos(5);
    // At position 4 the row with index 3 is just above the visible ones, so its end can no longer
    // sit beside it.
    ab->ScrollBar().SetPos(4); // re-routes: the column is scrolled out above
    EXPECT_EQ(Src(l).y, 12) << "at the title's height";
    ab->SetExpanded(false);
    d.UpdateLinks();
    EXPECT_FALSE(l->LinkColumns()) << "a collapsed block keeps the other placements";
    // Expanding the block again leaves the unknown column name as the only reason for the fallback
    // checked next.
    ab->SetExpanded(true);
    rel->srcColumns = {L"NoSuchColumn"};
    d.UpdateLinks();
    EXPECT_FALSE(l->LinkColumns());
}

TEST_F(TRouting, CrowdedSidesSpreadAndSpreadAroundEndsPlacedByHand) {
    TlmDBObject* hub = Obj(L"Hub");
    std::vector<TlmDBObject*> spokes;
    for (int i = 0; i < 3; ++i) {
        spokes.push_back(Obj(L"S" + std::to_wstring(i)));
        AddRelation(spokes.back(), hub, lt_Any);
    }
    // All three spokes stand at the same place and overlap the hub in x 100 to 200, so each end
    // would fall on 150. Spreading them over the 300 wide side gives 300/4, 2*300/4 and 3*300/4.
    TqvDBObjBlock* hb = Place(hub, 0, 0, 300, 100);
    for (int i = 0; i < 3; ++i) Place(spokes[std::size_t(i)], 100, 400, 100, 100); // all straight below
    d.SetConnPointStyle(cpsCenters);
    d.RecreateLinks();
    std::vector<double> xs;
    for (TqvLinkLine* l : Lines()) xs.push_back(Dst(l).x);
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, (std::vector<double>{75, 150, 225})) << "three ends on one side at quarters";

    // A line placed by hand keeps its end; the others spread in the room beside it.
    TqvLinkLine* pinned = Lines()[0];
    pinned->SetNoAutoUpdate(true);
    // The value is a share of the block's width in hundredths, so 10 on a width of 300 gives x =
    // 30. NoAutoUpdate is set first, since otherwise the next UpdateLinks could move the end
    // again.
    pinned->TargetLinkPoint()->Anchor()->FOrX = 10; // x = 30
    d.UpdateLinks();
    EXPECT_EQ(Dst(pinned).x, 30);
    std::vector<double> rest;
    for (TqvLinkLine* l : Lines())
        if (l != pinned) rest.push_back(Dst(l).x);
    std::sort(rest.begin(), rest.end());
    // From 30 to the corner at 300 there are 270 units, which two ends divide into steps of 90:
    // 120 and 210. The narrow room to the left of the pinned end stays empty.
    EXPECT_EQ(rest, (std::vector<double>{120, 210})) << "evenly between the pinned end and the corner";
    (void)hb;

    TTestModel one;
    TatDiagramEx& d1 = one.Diagram(0);
    TlmDBObject* x = AddObject(*one.model.logicalModel, L"", L"", L"X");
    TlmDBObject* y = AddObject(*one.model.logicalModel, L"", L"", L"Y");
    AddRelation(y, x, lt_Any);
    d1.SetConnPointStyle(cpsSpread);
    TqvDBObjBlock* xb = d1.CreateDControl(x);
    xb->SetNoAutoUpdate(true);
    // The blocks overlap in x 0 to 100, whose middle lies at a quarter of this 200 wide block.
    // Under cpsSpread the single end must move from there to 50, the block's own middle.
    xb->SetBounds(0, 0, 200, 100);
    TqvDBObjBlock* yb = d1.CreateDControl(y);
    yb->SetNoAutoUpdate(true);
    yb->SetBounds(0, 300, 100, 100);
    d1.RecreateLinks();
    EXPECT_EQ(xb->LinkPoints()->Point(0)->FOrX, 50) << "one end alone is moved to the middle";
}

TEST_F(TRouting, EndsNineUnitsApartSpreadAndTenApartStay) {
    // Both values are needed to fix the limit: ends closer than 10 are spread, and a distance of
    // exactly 10 counts as enough.
    for (const double gap : {9.0, 10.0}) {
        SCOPED_TRACE(gap);
        TTestModel m;
        TatDiagramEx& dd = m.Diagram(0);
        TlmDBObject* hub = AddObject(*m.model.logicalModel, L"", L"", L"Hub");
        TlmDBObject* p = AddObject(*m.model.logicalModel, L"", L"", L"P");
        TlmDBObject* q = AddObject(*m.model.logicalModel, L"", L"", L"Q");
        AddRelation(p, hub, lt_Any);
        AddRelation(q, hub, lt_Any);
        auto place = [&](TlmDBObject* o, double x, double y, double w, double h) {
            TqvDBObjBlock* b = dd.CreateDControl(o);
            b->SetNoAutoUpdate(true);
            b->SetBounds(x, y, w, h);
        };
        // Two blocks straight below, their overlaps' middles gap units apart.
        place(hub, 0, 0, 1000, 100);
        place(p, 100, 400, 100, 100);
        // P's overlap with the hub has its middle at 150 and Q's at 150 plus the gap. At 9 the two
        // ends go to thirds of the 1000 wide side; at 10 they stay at 150 and 160.
        place(q, 100 + gap, 600, 100, 100);
        dd.SetConnPointStyle(cpsCenters);
        dd.RecreateLinks();
        std::vector<double> xs;
        for (TDiagramLine* l : dd.Lines()) xs.push_back(l->TargetLinkPoint()->Pos().x);
        std::sort(xs.begin(), xs.end());
        ASSERT_EQ(xs.size(), 2u);
        EXPECT_NEAR(xs[0], gap < 10 ? 1000.0 / 3 : 150, 1e-9);
        EXPECT_NEAR(xs[1], gap < 10 ? 2000.0 / 3 : 160, 1e-9);
    }
}

TEST_F(TRouting, RecreateLinksMakesOneLinePerRelationAndDropsWhatNoLongerMatches) {
    TlmDBObject* a = Obj(L"A");
    TlmDBObject* b = Obj(L"B");
    TlmDBObject* c = Obj(L"C");
    AddRelation(a, b, lt_1toN_NonIdent);
    AddRelation(a, c, lt_Any);
    TqvDBObjBlock* ab = Place(a, 0, 0);
    Place(b, 300, 0);
    d.RecreateLinks();
    ASSERT_EQ(Lines().size(), 1u) << "no line while C has no block";
    EXPECT_EQ(Lines()[0]->Pen()->FStyle, psDash) << "a non-identifying relation is dashed";
    EXPECT_EQ(Lines()[0]->LineStyle(), lsSideLine) << "a physical diagram's lines are orthogonal";
    Place(c, 0, 300);
    d.RecreateLinks();
    ASSERT_EQ(Lines().size(), 2u);
    // The test does not rely on the order of the lines, so either of them may carry the solid
    // arrow.
    EXPECT_EQ(Lines()[0]->TargetArrow()->FShape == asSolidArrow || Lines()[1]->TargetArrow()->FShape == asSolidArrow,
              true);

    // A second line for the first relation: going from the last point, the line met second goes.
    TqvLinkLine* dup = new TqvLinkLine(&d);
    dup->SetName(L"Dup");
    ab->LinkPoints()->AddPoint(50, 100, aoDown)->FLinkConstraint = lcSourceOnly;
    d.Blocks()[1]->LinkPoints()->AddPoint(50, 0, aoUp);
    // The point just added is the last one in its block, hence Count() - 1. Both points must exist
    // before the line is anchored to them by index.
    dup->SourceLinkPoint()->AnchorTo(ab, ab->LinkPoints()->Count() - 1);
    dup->TargetLinkPoint()->AnchorTo(d.Blocks()[1], d.Blocks()[1]->LinkPoints()->Count() - 1);
    dup->Obj = a->links[0];
    dup->SetParentComponent(&d);
    // The name is copied as text because RecreateLinks deletes this line, after which a kept
    // pointer could no longer be used.
    const std::wstring original = [&] {
        for (TqvLinkLine* l : Lines())
            if (l != dup && l->Obj == a->links[0]) return l->Name();
        return std::wstring();
    }();
    d.RecreateLinks();
    EXPECT_EQ(Lines().size(), 2u);
    // Dup hangs on the newest link point, so a walk from the last point meets it first and keeps
    // it. The line that was there before is met second and removed.
    EXPECT_NE(d.FindComponent(L"Dup"), nullptr);
    EXPECT_EQ(d.FindComponent(original), nullptr);

    // The relation goes from the model: its line goes with the next RecreateLinks.
    a->links.Delete(1);
    d.RecreateLinks();
    EXPECT_EQ(Lines().size(), 1u);
    // Of the three points this block had, those of the replaced line and of the line to C are
    // gone, and only the one Dup uses remains.
    EXPECT_EQ(ab->LinkPoints()->Count(), 1) << "its link point went with it";
}

TEST_F(TRouting, ALogicalDiagramDropsTablesWithoutRelationsEvenOneJustInserted) {
    TatDiagramEx& logical = t.Diagram(1);
    TlmDBObject* a = Obj(L"A");
    TlmDBObject* b = Obj(L"B");
    TlmDBObject* lonely = Obj(L"Lonely");
    TlmDBObject* view = Obj(L"V", 2, otView);
    AddRelation(a, b, lt_Any);
    for (TlmDBObject* o : {a, b, lonely, view}) logical.CreateDControl(o);
    logical.RecreateLinks();
    // Four blocks were made. Lonely has no relation and is dropped; V has none either but is a
    // view and stays.
    EXPECT_EQ(logical.BlockCount(), 3);
    EXPECT_EQ(logical.FindDControl(lonely), nullptr);
    EXPECT_NE(logical.FindDControl(view), nullptr) << "a view stays";

    // Inserting a table without relations from the palette: the insertion's own RecreateLinks
    // frees the very block being inserted, and nothing freed is touched afterwards (ASan).
    logical.SetInsObjType(otTable);
    logical.MouseDown(mbLeft, 0, {500, 500});
    logical.MouseUp(mbLeft, 0, {500, 500});
    EXPECT_EQ(logical.BlockCount(), 3);
    // Four objects came from Obj and the click added a fifth. Dropping a block from a logical
    // diagram does not remove its object from the model.
    EXPECT_EQ(t.model.logicalModel->Count(), 5) << "its new object stays in the model";
}

TEST_F(TRouting, AStaleLineInAStreamIsGoneAfterLoading) {
    TlmDBObject* a = Obj(L"A");
    TlmDBObject* b = Obj(L"B");
    AddRelation(a, b, lt_Any);
    Place(a, 0, 0);
    Place(b, 300, 0);
    d.RecreateLinks();
    const std::wstring text = d.SaveToText();
    // The relation is removed after the text was taken, so the text still describes a line that
    // nothing in the model matches. Loading must drop the line together with its link points on
    // both blocks.
    a->links.Clear();
    d.LoadFromText(text);
    EXPECT_EQ(Lines().size(), 0u);
    for (TqvDBObjBlock* blk : d.ObjBlocks()) EXPECT_EQ(blk->LinkPoints()->Count(), 0);
}

TEST_F(TRouting, AnEndDroppedByHandPinsTheLineAndSurvivesSaving) {
    TlmDBObject* a = Obj(L"A");
    TlmDBObject* b = Obj(L"B");
    AddRelation(a, b, lt_1toN_Ident);
    Place(a, 0, 300, 100, 100);
    TqvDBObjBlock* bb = Place(b, 500, 0, 200, 100);
    d.RecreateLinks();
    TqvLinkLine* l = Lines()[0];
    const int last = int(l->Handles().size()) - 1;
    const TDPoint from = l->Handles().back();
    // HandleDragDrop takes a distance and not a position, so the current place of the end is
    // subtracted from the point aimed at.
    l->HandleDragDrop(last, TDPoint{550, -30} - from);
    EXPECT_TRUE(l->NoAutoUpdate());
    TLinkPoint* lp = l->TargetLinkPoint()->Anchor();
    EXPECT_EQ(lp->FOrientation, aoUp);
    // The drop at x 550 lies 50 into a block 200 wide, which is 25 in hundredths. Its height of
    // -30 is not kept: the end is put 10 outside the top edge, giving -10.
    EXPECT_EQ(lp->FOrX, 25);
    EXPECT_EQ(lp->FOrY, -10);
    d.UpdateLinks();
    EXPECT_EQ(lp->FOrX, 25) << "routing leaves the pinned line alone";

    const std::wstring text = d.SaveToText();
    d.LoadFromText(text);
    // Loading rebuilds the diagram's contents, so the line is fetched anew and the earlier l and
    // lp are not used again.
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_TRUE(Lines()[0]->NoAutoUpdate());
    EXPECT_EQ(Lines()[0]->TargetLinkPoint()->Anchor()->FOrX, 25);
    EXPECT_EQ(Lines()[0]->Link(), a->links[0]);
    (void)bb;
}

TEST_F(TRouting, AnArcWhoseEndsShareXBulgesToTheSideItLeaves) {
    TlmDBObject* a = Obj(L"A");
    AddRelation(a, a, lt_Any);
    Place(a, 0, 0);
    d.RecreateLinks();
    TqvLinkLine* l = Lines()[0];
    l->SourceLinkPoint()->Anchor()->FOrientation = aoLeft;
    const auto h = l->HandlesFor({100, 0}, aoLeft, {100, 60}, aoRight);
    EXPECT_EQ(h[1], (TDPoint{90, 30}));
    // The anchor is still set to aoLeft, yet the arc follows the side passed in. The middle handle
    // lies halfway down at y 30, at x 110 when leaving right and at 90 when leaving left.
    EXPECT_EQ(l->HandlesFor({100, 0}, aoRight, {100, 60}, aoLeft)[1], (TDPoint{110, 30}));
}
