// The database diagram control with its model: new and pasted blocks and the objects they
// get, hints, drawing relations in link mode, hover highlights, layers, resizing, deleting
// relations and objects with their hidden objects, editing, and dropping objects.
#include <gtest/gtest.h>

#include "assist/list/ObjTypeBitmaps.h"
#include "modeler/DBObjBlock.h"
#include "modeler/LinkLine.h"
#include "modeler/tests/ModelFixture.h"

using namespace qv;

namespace {

// Drives the database diagram control through its mouse, key, clipboard and drag entry points and
// checks the model, the blocks and the messages that the recording site collects. The fixture
// holds one test model, and `d` and `site` refer to its diagram 0 and that diagram's site, so `t`
// must be declared before them. A typical test puts objects into the logical model, places blocks
// for them, has the lines made from the relations by RecreateLinks and only then acts on the
// control. GoogleTest builds a new fixture for each test, so no model or selection carries over.
struct TControl : ::testing::Test {
    TTestModel t;
    TatDiagramEx& d = t.Diagram(0);
    TRecordingSite& site = t.Site(0);
    void SetUp() override { InitObjTypeBitmaps(); }
    // Column names are built from the object's name, so tests can spell them out: Obj(L"Big", 41)
    // has Big_c0 to Big_c40, and the first one alone carries the 'P' mark. The database is fixed
    // to Shop, which is why lookups elsewhere ask for that name.
    TlmDBObject* Obj(const std::wstring& name, int cols = 3, TObjType kind = otTable,
                     const std::wstring& sch = L"dbo") {
        TlmDBObject* o = AddObject(*t.model.logicalModel, L"Shop", sch, name, kind);
        for (int i = 0; i < cols; ++i) AddColumn(o, name + L"_c" + std::to_wstring(i), L"int", false, i == 0 ? 'P' : 0);
        return o;
    }
    // Sets the position and leaves the size to the block. No line is made here, so a test that
    // needs lines calls RecreateLinks after its last Place.
    TqvDBObjBlock* Place(TlmDBObject* o, double x, double y) {
        TqvDBObjBlock* b = d.CreateDControl(o);
        b->MoveTo(int(x), int(y));
        return b;
    }
    // Press and release fall on the same point with no move between them, so this can't drag
    // anything. Tests that drag call MouseDown, MouseMove and MouseUp themselves.
    void Click(TDPoint p, unsigned shift = 0) {
        d.MouseDown(mbLeft, shift, p);
        d.MouseUp(mbLeft, shift, p);
    }
};

// The colours of what the highlight drew over a control.
std::vector<std::pair<TDgrRecordCanvas::TOp, TColor>> Highlights(TatDiagramEx& d, TDiagramControl* c) {
    // A recording canvas stands in for the screen: the highlight is drawn into it and then read
    // back as a list of operations.
    TDgrRecordCanvas canvas;
    d.PaintHighlight(c, canvas);
    std::vector<std::pair<TDgrRecordCanvas::TOp, TColor>> out;
    // A fill counts by its brush colour and any other operation by its pen colour, so outlines and
    // column marks can be told apart even where they share a colour.
    for (const auto& e : canvas.entries)
        out.push_back({e.op, e.op == TDgrRecordCanvas::opFill ? e.brush.color : e.pen.color});
    return out;
}

// Looks for at least one exact pair of operation and colour. How often and in what order it was
// drawn doesn't matter.
bool Drew(const std::vector<std::pair<TDgrRecordCanvas::TOp, TColor>>& h, TDgrRecordCanvas::TOp op, TColor c) {
    return std::find(h.begin(), h.end(), std::make_pair(op, c)) != h.end();
}

} // namespace

TEST_F(TControl, ANewPaletteObjectOnAnEmptyModelGetsDefaultNames) {
    // Choosing a type arms the diagram, and the next click on empty space creates both the object
    // in the model and its block.
    d.SetInsObjType(otTable);
    Click({50, 50});
    // An ASSERT, since the next line takes item 0 and must not run on an empty model.
    ASSERT_EQ(t.model.logicalModel->Count(), 1);
    const TlmDBObject* o = t.model.logicalModel->Items(0);
    EXPECT_EQ(o->Database(), L"Database");
    EXPECT_EQ(o->Schema(), L"Schema1");
    EXPECT_EQ(o->Name(), L"Table1");
    ASSERT_EQ(d.ObjBlocks().size(), 1u);
    EXPECT_EQ(d.ObjBlocks()[0]->DBObj(), o);
    EXPECT_EQ(site.FormPosts(WM_APP_DIAGRAMCHANGED, 3), 1) << "the form hears of a model change";
    EXPECT_TRUE(t.model.modified);
    // Numbers run by kind: the second object is a view and becomes View1, not View2. It is placed
    // at x 300 to keep clear of the table dropped at x 50.
    d.SetInsObjType(otView);
    Click({300, 50});
    EXPECT_EQ(t.model.logicalModel->Items(1)->Name(), L"View1");
    EXPECT_EQ(t.model.logicalModel->Items(1)->Schema(), L"Schema1") << "in the first object's database and schema";
}

TEST_F(TControl, PastingABlockWhoseObjectIsShownMakesACopyUnderAUniqueName) {
    TlmDBObject* o = Obj(L"Orders");
    TqvDBObjBlock* b = Place(o, 10, 10);
    d.Select(b, true);
    d.CopyToClipboard();
    // Orders already has a block in this diagram, so a second block can't stand for the same
    // object. The paste adds a new object with an equal column list and numbers the name, giving
    // Orders1.
    d.PasteFromClipboard();
    ASSERT_EQ(t.model.logicalModel->Count(), 2);
    const TlmDBObject* copy = t.model.logicalModel->Items(1);
    EXPECT_EQ(copy->Name(), L"Orders1");
    EXPECT_EQ(copy->columns.Count(), 3);
    EXPECT_TRUE(copy->columns.Equals(&o->columns));
    ASSERT_EQ(d.ObjBlocks().size(), 2u);
    EXPECT_EQ(d.ObjBlocks()[1]->DBObj(), copy);

    // Into another diagram where the object has no block, the paste binds to the object itself.
    TlmDBObject* v = Obj(L"V", 2, otView);
    // The clipboard takes what is selected, so the selection is emptied first. Anything left in it
    // would be pasted along with V and break the count of one block below.
    d.UnselectAll();
    d.Select(d.CreateDControl(v), true);
    d.CopyToClipboard();
    TatDiagramEx& logical = t.Diagram(1);
    // The text is handed over directly because each diagram has a site of its own, and the copy
    // was recorded by the site of diagram 0.
    logical.PasteText(site.clipboard);
    ASSERT_EQ(logical.ObjBlocks().size(), 1u);
    EXPECT_EQ(logical.ObjBlocks()[0]->DBObj(), v);
    // Still Orders, Orders1 and V: binding to the existing object adds nothing to the model.
    EXPECT_EQ(t.model.logicalModel->Count(), 3);
}

TEST_F(TControl, HintsNameTheObjectItsColumnsIndexesAndRelations) {
    // One column more than a hint lists: Big_c0 to Big_c39 make 40 lines, then "..." takes the
    // place of Big_c40.
    TlmDBObject* big = Obj(L"Big", 41);
    TlmDBObject* cust = Obj(L"Cust", 2);
    TlmLink* l = AddRelation(big, cust, lt_1toN_Ident, {L"Big_c1"}, {L"Cust_c0"});
    l->SetName(L"FK_Big");
    TlmIndex* x = big->keys.NewItem();
    x->SetName(L"PK_Big");
    x->columns = {L"Big_c0"};
    Place(big, 0, 0);
    Place(cust, 400, 0);
    // The lines must exist before UpdateHints runs, as the relation's own hint is read from
    // Lines()[0] below.
    d.RecreateLinks();
    d.UpdateHints();
    const std::wstring h = d.ObjBlocks()[0]->Hint();
    // Searching backwards from position 0 can match only at the start, so this tests that the hint
    // begins with the text. The full hint goes into the failure message.
    EXPECT_EQ(h.rfind(L"Table [Shop].[dbo].[Big]\r\n\r\nColumns:\r\nBig_c0: int\r\n", 0), 0u) << EncodeUtf8(h);
    EXPECT_NE(h.find(L"Big_c39: int\r\n...\r\n\r\nIndexes:\r\nPK_Big(Big_c0)"), std::wstring::npos);
    EXPECT_EQ(h.find(L"Big_c40"), std::wstring::npos);
    EXPECT_NE(h.find(L"Relations:\r\nFK_Big (Big_c1) => Shop.dbo.Cust(Cust_c0)"), std::wstring::npos);
    EXPECT_EQ(d.Lines()[0]->Hint(),
              L"FK_Big\r\n1:N Identifying relation\r\n\r\nFrom Shop.dbo.Big(Big_c1)\r\nTo Shop.dbo.Cust(Cust_c0)");
    // With Oracle the database part is left out of names, so Shop.dbo.Cust becomes dbo.Cust. Hints
    // are built by UpdateHints, hence the second call after the change.
    t.model.dbType = dbOracle;
    d.UpdateHints();
    EXPECT_NE(d.Lines()[0]->Hint().find(L"To dbo.Cust(Cust_c0)"), std::wstring::npos) << "two-part names";
}

TEST_F(TControl, LinkModeMakesARelationOfTheKindAndCancelLeavesTheModel) {
    TFakeEditor editor;
    // Puts the fake editor in place for the rest of the test. Its `answer` decides whether a drawn
    // relation is accepted.
    TEditorScope scope(&editor);
    TlmDBObject* a = Obj(L"A");
    TlmDBObject* b = Obj(L"B");
    TlmDBObject* v = Obj(L"V", 2, otView);
    TqvDBObjBlock* ab = Place(a, 0, 0);
    TqvDBObjBlock* bb = Place(b, 400, 0);
    TqvDBObjBlock* vb = Place(v, 0, 400);
    (void)vb;
    // Table to view in mode 3: a simple relation.
    d.SetLinkMode(3);
    Click({50, 10});
    Click({50, 410});
    ASSERT_EQ(a->links.Count(), 1);
    EXPECT_EQ(a->links[0]->linkType, lt_Any);
    EXPECT_EQ(d.LinkMode(), 0);
    // Title, then the second column row of another table: 1:N identifying, the referenced column only.
    d.SetLinkMode(3);
    Click({50, 10});
    // The height is 0 + 21 + 17 + 8 = 46, which lands in the second column row and so yields B_c1.
    // ab's top serves for B as well, since both blocks were placed at y 0.
    Click({450, ab->Top() + 21 + 17 + 8});
    ASSERT_EQ(a->links.Count(), 2);
    EXPECT_EQ(a->links[1]->linkType, lt_1toN_Ident);
    // The first click was on A's title, which names no column, so the source side stays empty.
    EXPECT_TRUE(a->links[1]->srcColumns.empty());
    EXPECT_EQ(a->links[1]->refColumns, (std::vector<std::wstring>{L"B_c1"}));
    EXPECT_EQ(d.LineCount(), 2);
    // Cancelled in the editor: nothing changes.
    editor.answer = false;
    const std::size_t lines = std::size_t(d.LineCount());
    d.SetLinkMode(1);
    Click({450, 10});
    Click({50, 10});
    EXPECT_EQ(b->links.Count(), 0);
    EXPECT_EQ(std::size_t(d.LineCount()), lines);
    (void)bb;
}

TEST_F(TControl, HoveringATableOutlinesItAndItsNeighboursAndMarksTheirColumns) {
    TlmDBObject* cust = Obj(L"Cust");
    TlmDBObject* orders = Obj(L"Orders");
    TlmDBObject* items = Obj(L"Items");
    // The relations form a chain, Items to Orders to Cust, so the hovered Orders has one neighbour
    // that references it and one that it references.
    AddRelation(orders, cust, lt_1toN_Ident, {L"Orders_c1"}, {L"Cust_c0"});
    AddRelation(items, orders, lt_1toN_Ident, {L"Items_c2"}, {L"Orders_c0"});
    TqvDBObjBlock* cb = Place(cust, 0, 0);
    TqvDBObjBlock* ob = Place(orders, 400, 0);
    TqvDBObjBlock* ib = Place(items, 800, 0);
    d.RecreateLinks();
    d.MouseMove(0, {ob->Left() + 20, ob->Top() + 30});
    EXPECT_EQ(d.MouseCtrl(), nullptr) << "25 units below the top is no hover without link mode";
    // Same x as before but 10 below the top instead of 30, which is near enough to the top edge to
    // count as a hover.
    d.MouseMove(0, {ob->Left() + 20, ob->Top() + 10});
    ASSERT_EQ(d.MouseCtrl(), ob);
    // Each direction has one colour, used both for the neighbour's outline and for the column on
    // the hovered table: 0xFF0000 where Items points to Orders, 0x008000 where Orders points to
    // Cust. The hovered table itself is outlined in 0xFF00FF.
    const auto self = Highlights(d, ob);
    EXPECT_TRUE(Drew(self, TDgrRecordCanvas::opStroke, 0xFF00FF));
    EXPECT_TRUE(Drew(self, TDgrRecordCanvas::opFill, 0xFF0000)) << "its key referenced by Items";
    EXPECT_TRUE(Drew(self, TDgrRecordCanvas::opFill, 0x008000)) << "its column that references Cust";
    EXPECT_TRUE(Drew(Highlights(d, ib), TDgrRecordCanvas::opStroke, 0xFF0000)) << "Items references the hovered table";
    EXPECT_TRUE(Drew(Highlights(d, cb), TDgrRecordCanvas::opStroke, 0x008000)) << "Cust is referenced by it";
}

TEST_F(TControl, ALayerMovesWithTheBlocksOnItAndStaysTheOnlySelection) {
    auto* layer = static_cast<TqvLayerBlock*>(d.InsertControlAt(TqvLayerBlock::StaticClass(), {0, 0}));
    // Stops the test before SetBounds would go through a null pointer.
    ASSERT_TRUE(layer);
    layer->SetBounds(0, 0, 400, 300);
    // In lies within the layer's 400 by 300 area. Out starts at x 500, past its right edge, and
    // must not follow it.
    TqvDBObjBlock* in = Place(Obj(L"In"), 50, 50);
    TqvDBObjBlock* out = Place(Obj(L"Out"), 500, 50);
    // Index 0 is the back of the drawing order. Behind the blocks, the layer can't cover them or
    // take their clicks.
    EXPECT_EQ(d.Controls(0), layer) << "a layer goes to the back";
    d.UnselectAll();
    Click({60, 60});
    EXPECT_EQ(d.Selecteds(0), in) << "a click inside an unselected layer reaches the block on it";
    d.UnselectAll();
    Click({5, 5});
    ASSERT_EQ(d.SelectedCount(), 1);
    ASSERT_EQ(d.Selecteds(0), layer) << "the caption tab picks the layer";
    // The drag covers (100, 40) in two moves of (50, 20). The layer goes from 0 to 100 and In from
    // 50 to 150. Two steps are used so that an offset counted again on a later move would show as
    // a wrong position.
    d.MouseDown(mbLeft, 0, {5, 5});
    d.MouseMove(0, {55, 25});
    d.MouseMove(0, {105, 45});
    d.MouseUp(mbLeft, 0, {105, 45});
    EXPECT_EQ(layer->Left(), 100);
    EXPECT_EQ(in->Left(), 150);
    EXPECT_EQ(out->Left(), 500);
    // In was carried along without becoming selected, and the selection mode is back at
    // slmMultiple after the drag.
    EXPECT_EQ(d.SelectedCount(), 1);
    EXPECT_EQ(d.SelectionMode, slmMultiple);
}

TEST_F(TControl, ResizingABlockByHandStopsItsAutomaticSize) {
    TqvDBObjBlock* b = Place(Obj(L"T"), 0, 0);
    // Selects the block before its lower right corner is dragged.
    Click({20, 10});
    const TDPoint corner{b->Left() + b->Width(), b->Top() + b->Height()};
    d.MouseDown(mbLeft, 0, corner);
    d.MouseMove(0, {corner.x + 30, corner.y + 30});
    d.MouseUp(mbLeft, 0, {corner.x + 30, corner.y + 30});
    EXPECT_TRUE(b->NoAutoUpdate());
    // The block's left edge is at 0, so corner.x equals its old width and the new width is simply
    // 30 more.
    EXPECT_EQ(b->Width(), corner.x + 30);
    // AdjustRect would fit the block to its contents. With NoAutoUpdate set by the drag it must
    // leave the size alone.
    b->AdjustRect();
    EXPECT_EQ(b->Width(), corner.x + 30) << "its contents no longer size it";
}

TEST_F(TControl, DeletingRelationsAsksAndDeletingBlocksKeepsTheModel) {
    TlmDBObject* a = Obj(L"A");
    TlmDBObject* b = Obj(L"B");
    TlmDBObject* h = Obj(L"Hidden");
    h->hidden = true;
    AddRelation(a, b, lt_Any);
    // Hidden gets no block, so this relation has no line: two relations in the model but one line
    // in the diagram.
    AddRelation(a, h, lt_Any);
    TqvDBObjBlock* ab = Place(a, 0, 0);
    TqvDBObjBlock* bb = Place(b, 400, 0);
    d.RecreateLinks();
    ASSERT_EQ(d.LineCount(), 1);
    // Two blocks and their line: the line leaves the selection, the blocks go, the relations stay.
    d.Select(ab, true);
    d.Select(bb, true);
    d.Select(d.Lines()[0], true);
    // Any question would now be answered with No. The blocks go all the same and no question is
    // recorded, so deleting blocks asks nothing.
    site.answer = false;
    d.KeyDown(46, 0);
    EXPECT_EQ(d.BlockCount(), 0);
    EXPECT_EQ(d.LineCount(), 0);
    EXPECT_EQ(a->links.Count(), 2);
    EXPECT_TRUE(site.questions.empty());
    // Delivers the notices the diagram posted to itself during the deletion before new blocks are
    // placed.
    site.Pump();

    // The old blocks are gone, so new ones are made for the same objects. The line can come back
    // because the relation stayed in the model.
    ab = Place(a, 0, 0);
    Place(b, 400, 0);
    d.RecreateLinks();
    d.UnselectAll();
    d.Select(d.Lines()[0], true);
    d.DeleteSelecteds();
    EXPECT_EQ(site.questions, (std::vector<std::wstring>{L"Are you sure you want to delete selected relation?"}));
    EXPECT_EQ(a->links.Count(), 2) << "No keeps the relation";
    site.answer = true;
    // The line is still selected after the refusal, so the same call works again. Links drop from
    // 2 to 1, leaving the one to Hidden.
    d.DeleteSelecteds();
    EXPECT_EQ(a->links.Count(), 1);
    EXPECT_EQ(d.LineCount(), 0);

    // Deleting the object itself takes its block and the hidden object only it reached.
    t.model.DeleteObject(a);
    EXPECT_EQ(t.model.logicalModel->FindObj(L"Shop", L"dbo", L"Hidden"), nullptr);
    EXPECT_EQ(d.FindDControl(b) != nullptr, true);
    EXPECT_EQ(d.BlockCount(), 1);
    EXPECT_TRUE(t.model.modified);
}

TEST_F(TControl, HiddenObjectsReachedThroughOtherHiddenObjectsStay) {
    TlmDBObject* shown = Obj(L"Shown");
    TlmDBObject* doomed = Obj(L"Doomed");
    TlmDBObject* h1 = Obj(L"H1");
    TlmDBObject* h2 = Obj(L"H2");
    TlmDBObject* h3 = Obj(L"H3");
    for (TlmDBObject* o : {h1, h2, h3}) o->hidden = true;
    // H2 can be reached from Shown through H1 as well as from Doomed, while H3 hangs on Doomed
    // alone. The clean-up therefore has to follow whole chains of hidden objects, not just look
    // for a shown object next to each.
    AddRelation(shown, h1, lt_Any);
    AddRelation(h1, h2, lt_Any);
    AddRelation(doomed, h2, lt_Any);
    AddRelation(doomed, h3, lt_Any);
    t.model.DeleteObject(doomed);
    EXPECT_NE(t.model.logicalModel->FindObj(L"Shop", L"dbo", L"H2"), nullptr) << "Shown reaches it through H1";
    EXPECT_EQ(t.model.logicalModel->FindObj(L"Shop", L"dbo", L"H3"), nullptr);
    // Five objects less Doomed and H3 leave Shown, H1 and H2.
    EXPECT_EQ(t.model.logicalModel->Count(), 3);
    // Deleting an object whose relations reach only shown objects runs no clean-up.
    TlmDBObject* other = Obj(L"Other");
    AddRelation(other, shown, lt_Any);
    // No relation reaches H4, so a clean-up would have removed it. That it survives shows none was
    // run.
    TlmDBObject* h4 = Obj(L"H4");
    h4->hidden = true;
    t.model.DeleteObject(other);
    EXPECT_NE(t.model.logicalModel->FindObj(L"Shop", L"dbo", L"H4"), nullptr);
}

TEST_F(TControl, DoubleClickEditsTheTableBehindABlockOrARelation) {
    TFakeEditor editor;
    TEditorScope scope(&editor);
    TlmDBObject* a = Obj(L"A");
    TlmDBObject* b = Obj(L"B");
    TlmDBObject* v = Obj(L"V", 2, otView);
    AddRelation(a, b, lt_Any);
    AddRelation(v, b, lt_Any);
    Place(a, 0, 0);
    Place(b, 400, 0);
    Place(v, 0, 400);
    d.RecreateLinks();
    // Stands for the user's work in the editor: each edited object gets one more column, which
    // must then turn up in its hint.
    editor.change = [](TlmDBObject* o) { AddColumn(o, L"added", L"int"); };
    TDiagramControl* viewLine = d.FindDControl(v->links[0]);
    TDiagramControl* tableLine = d.FindDControl(a->links[0]);
    ASSERT_TRUE(viewLine && tableLine);
    // EditControl returns true although no editor opens, so the result alone doesn't tell whether
    // anything was edited.
    EXPECT_TRUE(d.EditControl(viewLine));
    EXPECT_TRUE(editor.edited.empty()) << "a relation of a view opens nothing";
    EXPECT_TRUE(d.EditControl(tableLine));
    ASSERT_EQ(editor.edited.size(), 1u);
    // The editor gets A, the source of the relation, not B, which it refers to.
    EXPECT_EQ(editor.edited[0], a);
    EXPECT_EQ(site.FormPosts(WM_APP_DIAGRAMCHANGED, 3), 1);
    EXPECT_EQ(d.FindDControl(a)->Hint().find(L"added: int") != std::wstring::npos, true) << "hints rebuilt";

    auto* pic = static_cast<TqvPictureBlock*>(d.InsertControlAt(TqvPictureBlock::StaticClass(), {0, 600}));
    const double w = pic->Width();
    EXPECT_FALSE(d.EditControl(pic)) << "a cancelled picture dialog";
    EXPECT_EQ(pic->Width(), w);
    EXPECT_TRUE(pic->Has(crKeepRatio));
    EXPECT_TRUE(pic->Has(crNoLink));
}

TEST_F(TControl, ADropBringsTheHiddenObjectsItReachesAndASecondDropIsRefused) {
    TlmDBObject* a = Obj(L"A");
    TlmDBObject* h1 = Obj(L"H1");
    TlmDBObject* h2 = Obj(L"H2");
    h1->hidden = h2->hidden = true;
    AddRelation(a, h1, lt_Any);
    AddRelation(h1, h2, lt_Any);
    // Held as the base type because a diagram takes the table's place further down. The handler
    // captures the variable by reference, so assigning it changes what later queries return.
    TObject* dragged = a;
    // The diagram learns what is being dragged by sending a message, and the reply is the object's
    // address as an integer. Any other message gets 0.
    site.onSend = [&](unsigned msg, std::uintptr_t) -> std::intptr_t {
        return msg == WM_APP_DIAGRAMDRAGOBJ ? reinterpret_cast<std::intptr_t>(dragged) : 0;
    };
    EXPECT_TRUE(d.DragOver(7, {100, 100}));
    d.DragDrop(7, {100, 100});
    // Dropping A alone brings H1, and H1 in turn brings H2. The two relations between them give
    // the two lines.
    EXPECT_EQ(d.BlockCount(), 3);
    EXPECT_NE(d.FindDControl(h2), nullptr);
    EXPECT_EQ(d.LineCount(), 2);
    EXPECT_FALSE(d.DragOver(7, {100, 100})) << "an object already shown is not accepted";

    TatDiagramEx& flow = t.Diagram(2);
    dragged = t.model.diagrams[0].get();
    // Diagram 2 asks through its own site, so that one needs the handler too. The copied function
    // still refers to the same `dragged` variable.
    t.host.sites[2]->onSend = site.onSend;
    EXPECT_FALSE(flow.DragOver(7, {50, 50})) << "a diagram dropped on empty space is not accepted";
}

TEST_F(TControl, RemovingABlockReMakesItsLinesWhenTheNoticeArrives) {
    TlmDBObject* a = Obj(L"A");
    TlmDBObject* b = Obj(L"B");
    AddRelation(a, b, lt_Any);
    Place(a, 0, 0);
    TqvDBObjBlock* bb = Place(b, 400, 0);
    d.RecreateLinks();
    d.DeleteControl(bb);
    // The block and its line make two posts to the form but leave one notice to the diagram
    // itself.
    EXPECT_EQ(site.selfPosts.size(), 1u);
    EXPECT_EQ(site.FormPosts(WM_APP_DIAGRAMCHANGED, 2), 2) << "the line and the block";
    // The remaining block gives up its link point when this notice is handled.
    site.Pump();
    EXPECT_EQ(d.ObjBlocks()[0]->LinkPoints()->Count(), 0) << "the link point of the lost line went";
}

TEST_F(TControl, AThemeChangeIsOneUndoStepAndUndoGoesBack) {
    TqvDiagramThemes themes;
    TqvDiagramTheme* blue = themes.NewItem();
    blue->SetName(L"Blue");
    blue->DBObjStyles[0]->ShapeColor = 0xFFE0C0;
    d.SetThemeMng(&themes);
    TqvDBObjBlock* b = Place(Obj(L"T"), 0, 0);
    // Placing the block may leave steps on the undo stack. Emptying it lets the count of 1 below
    // stand for the theme change alone.
    d.ClearUndoStack();
    // Theme names are matched without regard to case, and Theme() returns the spelling of the
    // theme found, not the one passed in.
    d.SetTheme(L"blue");
    EXPECT_EQ(d.Theme(), L"Blue");
    EXPECT_EQ(b->FColor, 0xFFE0C0);
    EXPECT_EQ(d.UndoName(), L"theme");
    d.SetTheme(L"BLUE");
    EXPECT_EQ(d.UndoCount(), 1) << "the same theme again changes nothing";
    d.Undo();
    EXPECT_EQ(d.Theme(), L"");
    // The block is fetched from the diagram again and not through `b`, so the check holds even if
    // undo builds the blocks anew.
    EXPECT_EQ(d.ObjBlocks()[0]->FColor, clCream);
}
