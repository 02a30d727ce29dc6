// The diagram scene without a window: anchored lines following their blocks, the mouse's
// selection, moves, resizes and handle drags, the text of a diagram (golden file, tolerant
// reading), undo through that text, the clipboard, insertion of kinds, and what painting draws.
#include <gtest/gtest.h>

#include <fstream>

#include "foundation/MySysUtils.h"
#include "foundation/tests/TestFiles.h"
#include "ui/dfm/FormText.h"
#include "ui/diagram/DgrFlowBlocks.h"
#include "ui/diagram/DgrKinds.h"
#include "ui/diagram/DgrScene.h"

using namespace qv;

namespace {

std::string DataPath(const std::string& name) { return std::string(QV_TEST_DATA_DIR) + "/" + name; }

void ExpectGolden(const std::string& name, const std::wstring& actual) {
    const std::wstring expected = ReadFileUtf8(DataPath(name));
    if (actual != expected) {
        // The text is written in binary so that its line ends stay as they are and the file can be
        // compared with the golden one byte for byte.
        std::ofstream(DataPath(name + ".actual"), std::ios::binary) << EncodeUtf8(actual);
        // This failure is not fatal: the calling test carries on and still checks reading the text
        // back.
        ADD_FAILURE() << name << " differs; see " << name << ".actual";
    }
}

TDiagramBlock* AddBlock(TatDiagram& d, double x, double y, double w = 100, double h = 50) {
    auto* b = new TDiagramBlock(&d);
    b->SetName(d.NewControlName(TDiagramBlock::StaticClass()));
    b->SetBounds(x, y, w, h);
    // Link points are given in percent of the block's size, and the tests refer to them by index:
    // 0 is the middle of the right side, 1 the middle of the left. For a block of 100 by 50 at 0,0
    // they lie at 100,25 and 0,25.
    b->LinkPoints()->AddPoint(100, 50, aoRight);
    b->LinkPoints()->AddPoint(0, 50, aoLeft);
    b->SetParentComponent(&d);
    return b;
}

TDiagramLine* Join(TatDiagram& d, TDiagramBlock* a, int ai, TDiagramBlock* b, int bi,
                   TDiagramLineStyle style = lsLine) {
    auto* l = new TDiagramLine(&d);
    l->SetName(d.NewControlName(TDiagramLine::StaticClass()));
    // ai and bi are indexes into the blocks' link points, so both blocks must have these points
    // before they are joined.
    l->SourceLinkPoint()->AnchorTo(a, ai);
    l->TargetLinkPoint()->AnchorTo(b, bi);
    l->SetLineStyle(style);
    l->SetParentComponent(&d);
    // The path is worked out after both anchors and the style are set, so a test can read the
    // handles straight away.
    l->UpdatePath();
    return l;
}

// A site that keeps the clipboard, for copy and paste.
struct TClipSite : TDiagramSite {
    // Kept in memory, so the tests neither read nor change the user's clipboard, and can look at
    // the copied text directly.
    std::wstring clip;
    bool SetClipboardText(const std::wstring& t) override {
        clip = t;
        return true;
    }
    std::wstring ClipboardText() override { return clip; }
};

void Drag(TatDiagram& d, TDPoint from, TDPoint to, unsigned shift = 0) {
    // The press is followed by a move to the halfway point and one to the end, as a real drag
    // arrives in steps: from 50,25 to 80,45 it passes 65,35.
    d.MouseDown(mbLeft, shift, from);
    d.MouseMove(shift, {(from.x + to.x) / 2, (from.y + to.y) / 2});
    d.MouseMove(shift, to);
    d.MouseUp(mbLeft, shift, to);
}

} // namespace

TEST(DiagramScene, LinesFollowTheirBlocksAndKeepTheirAnchorsWhenLinkPointsGo) {
    TatDiagram d(nullptr);
    TDiagramBlock* a = AddBlock(d, 0, 0);
    TDiagramBlock* b = AddBlock(d, 300, 100);
    // This is the third point, index 2, at the top centre: 350,100 for a block at 300,100.
    b->LinkPoints()->AddPoint(50, 0, aoUp);
    TDiagramLine* l = Join(d, a, 0, b, 2);
    EXPECT_EQ(l->Handles().front(), (TDPoint{100, 25}));
    EXPECT_EQ(l->Handles().back(), (TDPoint{350, 100}));
    // The line is not told of the move; its first handle has to go from 100,25 to 110,45 by
    // itself.
    a->SetBounds(10, 20, 100, 50);
    EXPECT_EQ(l->Handles().front(), (TDPoint{110, 45}));
    EXPECT_EQ(d.LineAt(b->LinkPoints()->Point(2)), l);
    // Taking away point 0 shifts the later ones down, so the anchor's index goes from 2 to 1 while
    // its position stays the same.
    d.RemoveLinkPoint(b, 0);
    EXPECT_EQ(l->TargetLinkPoint()->AnchorIndex(), 1) << "the anchor follows its point down";
    EXPECT_EQ(l->TargetLinkPoint()->Pos(), (TDPoint{350, 100}));
    // The line is expected to go too, so the check reads the count and not l.
    d.DeleteControl(a);
    EXPECT_EQ(d.LineCount(), 0) << "a block's lines go with it";
}

TEST(DiagramScene, TheMouseSelectsMovesResizesAndSnaps) {
    TatDiagram d(nullptr);
    TDiagramBlock* a = AddBlock(d, 0, 0);
    TDiagramBlock* b = AddBlock(d, 200, 0);
    TDiagramLine* l = Join(d, a, 0, b, 1);
    int changes = 0;
    d.OnSelectionChanged = [&](TObject*) { ++changes; };

    d.MouseDown(mbLeft, 0, {50, 25});
    d.MouseUp(mbLeft, 0, {50, 25});
    ASSERT_EQ(d.SelectedCount(), 1);
    EXPECT_EQ(d.Selecteds(0), a);
    // With Shift the click adds b to the selection; a stays selected.
    d.MouseDown(mbLeft, dksShift, {250, 25});
    d.MouseUp(mbLeft, dksShift, {250, 25});
    EXPECT_EQ(d.SelectedCount(), 2);

    // The drag starts inside a, but both blocks are selected and both move by 30,20. The line's
    // start goes from 100,25 to 130,45 with its block.
    Drag(d, {50, 25}, {80, 45});
    EXPECT_EQ(a->Left(), 30);
    EXPECT_EQ(b->Left(), 230);
    EXPECT_EQ(l->Handles().front(), (TDPoint{130, 45}));
    EXPECT_EQ(d.UndoName(), L"move");

    d.SnapGrid.Active = true;
    d.UnselectAll();
    // After the first drag b stands at 230,20. The mouse moves by 13,4, which snaps to 10,0, so b
    // ends at 240,20.
    Drag(d, {250, 40}, {263, 44}); // b alone, the move snapped to 10
    EXPECT_EQ(b->Left(), 240);
    EXPECT_EQ(b->Top(), 20);

    // Without the grid the resize below follows the mouse exactly.
    d.SnapGrid.Active = false;
    ASSERT_EQ(d.SelectedCount(), 1);
    // b covers 240,20 to 340,70, so the drag starts right on its corner; 20 more each way makes
    // 120 by 70.
    Drag(d, {340, 70}, {360, 90}); // the bottom-right handle of b
    EXPECT_EQ(b->Width(), 120);
    EXPECT_EQ(b->Height(), 70);
    EXPECT_EQ(d.UndoName(), L"resize");

    // The press falls on empty ground outside both blocks, which starts a band instead of a move.
    // It encloses two blocks and the line between them.
    Drag(d, {-10, -10}, {400, 400}); // a rubber band round everything
    EXPECT_EQ(d.SelectedCount(), 3);
    EXPECT_GT(changes, 3);
}

TEST(DiagramScene, DraggingALineEndReanchorsItOrFreesIt) {
    TatDiagram d(nullptr);
    TDiagramBlock* a = AddBlock(d, 0, 0);
    TDiagramBlock* b = AddBlock(d, 200, 0);
    TDiagramBlock* c = AddBlock(d, 200, 200);
    TDiagramLine* l = Join(d, a, 0, b, 1);
    // The line is selected first because the drags take hold of its end handles.
    d.Select(l, true);
    // The left point of c is at 200,225. The drop is one unit off in each direction and still has
    // to catch it.
    Drag(d, {200, 25}, {201, 226}); // onto c's left point
    EXPECT_EQ(l->TargetLinkPoint()->AnchorLink(), c);
    EXPECT_EQ(l->TargetLinkPoint()->AnchorIndex(), 1);
    // Nothing lies at 500,500, so the end lets go of c and stays where it was dropped.
    Drag(d, {200, 225}, {500, 500});
    EXPECT_EQ(l->TargetBlock(), nullptr);
    EXPECT_EQ(l->Handles().back(), (TDPoint{500, 500}));
}

TEST(DiagramScene, LineStylesGiveTheirHandles) {
    TatDiagram d(nullptr);
    TDiagramBlock* a = AddBlock(d, 0, 0);
    TDiagramBlock* b = AddBlock(d, 200, 100);
    TDiagramLine* l = Join(d, a, 0, b, 1, lsSideLine);
    // Right of a, into the left of b: one vertical run halfway.
    EXPECT_EQ(l->Handles(), (std::vector<TDPoint>{{100, 25}, {150, 25}, {150, 125}, {200, 125}}));
    const std::vector<TDPoint> path = l->PathPoints();
    // Starting at 1 lets each point be compared with the one before it; consecutive points must
    // share an x or a y.
    for (std::size_t i = 1; i < path.size(); ++i)
        EXPECT_TRUE(path[i].x == path[i - 1].x || path[i].y == path[i - 1].y) << "segment " << i << " is orthogonal";
    l->SetLineStyle(lsCircularArc);
    EXPECT_EQ(l->Handles().size(), 3u);
    EXPECT_GT(l->PathPoints().size(), 4u) << "an arc is drawn as a curve";
    l->SetLineStyle(lsBezier);
    EXPECT_EQ(l->Handles().size(), 4u);
    l->SetLineStyle(lsPolyLine);
    // The first and last points are those of the anchors; only the middle one is free, and
    // UpdatePath must leave it alone.
    l->SetHandles({{100, 25}, {120, 200}, {200, 125}});
    l->UpdatePath();
    EXPECT_EQ(l->Handles()[1], (TDPoint{120, 200})) << "a polyline keeps its own points";
}

TEST(DiagramScene, TheTextOfADiagramMatchesItsGoldenFileAndReadsBackTheSame) {
    TatDiagram d(nullptr);
    TDiagramBlock* a = AddBlock(d, 10, 20, 120, 60);
    a->DefaultCell()->FText = L"Orders\r\nline two";
    a->FColor = 0x80FFFF;
    a->Gradient()->FVisible = true;
    a->Gradient()->FDirection = gdInOut;
    a->SetHint(L"a hint");
    TDiagramBlock* b = AddBlock(d, 300, 20);
    b->FShape = bsEllipse;
    TDiagramLine* l = Join(d, a, 0, b, 1, lsPolyLine);
    // The ends agree with the anchors: a is 120 by 60 at 10,20, so its right point is 130,50, and
    // b's left point is 300,45.
    l->SetHandles({{130, 50}, {200, 120}, {300, 45}});
    l->TargetArrow()->FShape = asSolidArrow;
    l->Pen()->FStyle = psDash;
    auto* flow = new TFlowDecisionBlock(&d);
    flow->SetName(L"Decision1");
    flow->SetParentComponent(&d);
    const std::wstring text = d.SaveToText();
    ExpectGolden("scene.dgr", text);

    TatDiagram back(nullptr);
    back.LoadFromText(text);
    EXPECT_TRUE(back.LoadProblems.empty());
    // Comparing the whole text again covers every property that is saved, also those with no check
    // of their own here.
    EXPECT_EQ(back.SaveToText(), text);
    ASSERT_EQ(back.LineCount(), 1);
    EXPECT_EQ(back.Lines()[0]->Handles()[1], (TDPoint{200, 120}));
    // The anchor must lead to the block of the diagram that was read, not to one of the first
    // diagram.
    EXPECT_EQ(back.Lines()[0]->SourceBlock(), back.Blocks()[0]);

    // A block whose link points were all taken away keeps none, though a new one of its kind has four.
    back.Blocks()[2]->LinkPoints()->Clear();
    // The text has to record that the points are gone; otherwise reading it would leave the four
    // that a new block starts with.
    const std::wstring emptied = back.SaveToText();
    TatDiagram again(nullptr);
    again.LoadFromText(emptied);
    EXPECT_EQ(again.Blocks()[2]->LinkPoints()->Count(), 0);
    EXPECT_EQ(again.SaveToText(), emptied);
}

TEST(DiagramScene, ADamagedControlLosesOnlyItsBadPartsAndAnUnknownOneIsLeftOut) {
    const std::wstring text =
        L"object TatDiagram\r\n"
        L"  object Block1: TDiagramBlock\r\n"
        L"    Left = 10.0\r\n"
        L"    Width = 'wide'\r\n"
        L"    Shape = bsStar\r\n"
        L"    Top = 30.0\r\n"
        L"  end\r\n"
        L"  object Gadget1: TNoSuchBlock\r\n"
        L"    Left = 1.0\r\n"
        L"  end\r\n"
        L"  object Block2: TDiagramBlock\r\n"
        L"    Left = 200.0\r\n"
        L"  end\r\n"
        L"end\r\n";
    TatDiagram d(nullptr);
    // Each bad part is noted and passed over while reading goes on: the width that is not a
    // number, the unknown shape and the unknown class make the three problems counted below. Top
    // comes after two of them and must still be read.
    d.LoadFromText(text);
    ASSERT_EQ(d.BlockCount(), 2);
    EXPECT_EQ(d.Blocks()[0]->Left(), 10);
    EXPECT_EQ(d.Blocks()[0]->Top(), 30);
    EXPECT_EQ(d.Blocks()[0]->Width(), 100) << "the bad width leaves the default";
    EXPECT_EQ(d.Blocks()[1]->Left(), 200);
    EXPECT_EQ(d.LoadProblems.size(), 3u);
    // Text that breaks the form's grammar is another matter: the load throws, and the two blocks
    // read earlier are gone as well.
    EXPECT_THROW(d.LoadFromText(L"object TatDiagram\r\n  Left = \r\n"), EFormTextError);
    EXPECT_EQ(d.ControlCount(), 0);
}

TEST(DiagramScene, UndoAndRedoGoThroughTheLoadPath) {
    TatDiagram d(nullptr);
    TDiagramBlock* a = AddBlock(d, 0, 0);
    // This makes the present state, with the block at 0, the one that undoing ends at.
    d.ClearUndoStack();
    EXPECT_FALSE(d.CanUndo());
    a->SetBounds(50, 0, 100, 50);
    // A change is pushed after it has been made, under its own name. Undoing "insert" therefore
    // returns to the state stored with "move", where the block is at 50.
    d.PushUndoStack(L"move");
    AddBlock(d, 300, 0);
    d.PushUndoStack(L"insert");
    EXPECT_EQ(d.UndoName(), L"insert");
    d.Undo();
    EXPECT_EQ(d.BlockCount(), 1);
    // Undo rebuilds the controls from text, so the block is fetched from the diagram again instead
    // of through a.
    EXPECT_EQ(d.Blocks()[0]->Left(), 50);
    EXPECT_EQ(d.RedoName(), L"insert");
    d.Undo();
    EXPECT_EQ(d.Blocks()[0]->Left(), 0);
    EXPECT_FALSE(d.CanUndo());
    d.Redo();
    d.Redo();
    EXPECT_EQ(d.BlockCount(), 2);
    EXPECT_FALSE(d.CanRedo());
}

TEST(DiagramScene, TheClipboardCarriesTheSelectionWithTheLinesBetweenIt) {
    TatDiagram d(nullptr);
    auto site = std::make_unique<TClipSite>();
    // The plain pointer is taken before the site is moved into the diagram, as the unique_ptr is
    // empty afterwards.
    TClipSite* clip = site.get();
    d.SetSite(std::move(site));
    TDiagramBlock* a = AddBlock(d, 0, 0);
    TDiagramBlock* b = AddBlock(d, 200, 0);
    TDiagramBlock* c = AddBlock(d, 400, 0);
    Join(d, a, 0, b, 1);
    // c is not selected below, so this line has only one end among the copied blocks and must stay
    // behind.
    Join(d, b, 0, c, 1);
    d.Select(a, true);
    d.Select(b, true);
    d.CopyToClipboard();
    EXPECT_NE(clip->clip.find(L"TDiagramLine"), std::wstring::npos);
    d.PasteFromClipboard();
    // Two blocks are added to three, and one line to two; the three pasted controls then form the
    // selection.
    EXPECT_EQ(d.BlockCount(), 5);
    EXPECT_EQ(d.LineCount(), 3) << "only the line between the copied blocks comes along";
    EXPECT_EQ(d.SelectedCount(), 3);
    TDiagramLine* pasted = d.Lines().back();
    // Pasted controls come after the existing ones, so index 3 is the copy of a. It stands at 10,
    // shifted from a's 0, and has a name of its own.
    EXPECT_EQ(pasted->SourceBlock(), d.Blocks()[3]);
    EXPECT_EQ(pasted->SourceBlock()->Left(), 10);
    EXPECT_NE(pasted->SourceBlock()->Name(), a->Name());
    // The pasted controls are still selected, so the cut takes these and leaves the first three
    // blocks.
    d.CutToClipboard();
    EXPECT_EQ(d.BlockCount(), 3);
    EXPECT_EQ(d.UndoName(), L"delete");
}

TEST(DiagramScene, AKindIsInsertedWhereTheUserClicks) {
    // The kinds have to be registered before Find can return one.
    RegisterFlowBlocks();
    const TDControlKind* k = TDiagramKinds::Find(L"flowdecision");
    ASSERT_TRUE(k);
    EXPECT_EQ(TDiagramKinds::InCategory(kFlowchartCategory).size(), 9u);
    TatDiagram d(nullptr);
    TDiagramControl* inserted = nullptr;
    d.OnInsertDControl = [&](TDiagramControl* c) { inserted = c; };
    d.StartInsertingControl(*k->cls, k->id);
    // Pressing and releasing at the same point is a plain click; the block's left edge goes to
    // where the click was.
    d.MouseDown(mbLeft, 0, {40, 60});
    d.MouseUp(mbLeft, 0, {40, 60});
    ASSERT_TRUE(inserted);
    auto* b = dynamic_cast<TFlowDecisionBlock*>(inserted);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Left(), 40);
    EXPECT_EQ(b->FDControlID, L"flowdecision");
    EXPECT_TRUE(b->Selected());
    // Inserting ends after one control, so the next click selects again.
    EXPECT_FALSE(d.Inserting());
    EXPECT_EQ(d.UndoName(), L"insert");
}

TEST(DiagramScene, ZoomAndScrollMapClientPointsToDiagramPoints) {
    TatDiagram d(nullptr);
    d.SetZoom(200);
    d.SetScrollPos({100, 50});
    // A client point is divided by the zoom and then moved by the scroll position: 40 / 2 + 100 =
    // 120 and 20 / 2 + 50 = 60. The other direction undoes this.
    EXPECT_EQ(d.ClientToDiagram({40, 20}), (TDPoint{120, 60}));
    EXPECT_EQ(d.DiagramToClient({120, 60}), (TDPoint{40, 20}));
    d.SetZoom(5000);
    // The zoom is held at its upper bound instead of being refused.
    EXPECT_EQ(d.Zoom(), 1000);
}

TEST(DiagramScene, PaintingDrawsTheControlsInZOrderAndTheSelectionOnTop) {
    TatDiagram d(nullptr);
    TDiagramBlock* a = AddBlock(d, 0, 0);
    a->DefaultCell()->FText = L"first";
    TDiagramBlock* b = AddBlock(d, 50, 0);
    b->DefaultCell()->FText = L"second";
    AddBlock(d, 5000, 5000)->DefaultCell()->FText = L"far away";
    d.Select(a, true);
    TDgrRecordCanvas c;
    // The clip reaches to 400,300, so the block at 5000,5000 must not be drawn at all.
    d.PaintWindow(c, {0, 0, 400, 300}, psScreen);
    EXPECT_EQ(c.Texts(), (std::vector<std::wstring>{L"first", L"second"})) << "the clip leaves the far block out";
    int handles = 0;
    // Handles are recognised by their width of 6; the one selected block has eight, at its corners
    // and the middles of its sides.
    for (const auto& e : c.entries)
        if (e.op == TDgrRecordCanvas::opFill && e.bounds.Width() == 6) ++handles;
    EXPECT_EQ(handles, 8);
    d.SendToBack(b);
    // The canvas goes on recording, so the first painting's entries are removed before the second
    // is checked.
    c.entries.clear();
    d.PaintWindow(c, {0, 0, 400, 300}, psBitmap);
    EXPECT_EQ(c.Texts(), (std::vector<std::wstring>{L"second", L"first"}));
}
