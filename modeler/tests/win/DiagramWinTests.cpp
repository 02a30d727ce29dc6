// The database diagrams in windows: a 40-table model in its three diagrams on a form, driven
// by real window messages and read back by pixels; the pictures are left in the temporary
// folder to look at (qv-modeler-*.png).
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <objidl.h>
#include <gdiplus.h>

#include "assist/list/ObjTypeBitmaps.h"
#include "foundation/LogUnit.h"
#include "foundation/tests/SeamsGuard.h"
#include "modeler/DBObjBlock.h"
#include "modeler/DgrDrawHelper.h"
#include "modeler/FlowImages.h"
#include "modeler/LinkLine.h"
#include "modeler/tests/ModelFixture.h"
#include "modeler/tests/SampleModel.h"
#include "modeler/win/DiagramHostWin.h"
#include "tools/pngshot/PngShot.h"
#include "ui/diagram/DgrKinds.h"
#include "ui/diagram/win/DgrGdiPlus.h"
#include "ui/diagram/win/DiagramExport.h"
#include "ui/diagram/win/DiagramView.h"
#include "ui/vcl/win/Forms.h"

using namespace qv;
namespace fs = std::filesystem;

namespace {

// The editor form the diagrams sit on: answers which object a drag carries and counts the
// diagrams' notices.
class TTestEditorForm : public TForm {
    // Goes with QV_IMPLEMENT_CLASS and the empty DefineProps below the class; the macro has to
    // declare DefineProps, as the class body does not.
    QV_CLASS(TTestEditorForm, TForm)
public:
    explicit TTestEditorForm(TComponent* owner) : TForm(owner) {}
    // Set by a test before it calls DragOver or DragDrop; null means that the drag carries no
    // object.
    TObject* dragged = nullptr;
    // Counts notices by their WParam; the drop test reads slot 3 for a change of the model.
    int changed[4] = {0, 0, 0, 0};
    TdmDiagram* opened = nullptr;
    // The drag and open messages are answered here and go no further, while a change notice is
    // counted and still reaches TForm. The test on WParam keeps a larger code from writing past
    // the array.
    void WndProc(TMessage& m) override {
        if (m.Msg == WM_APP_DIAGRAMDRAGOBJ) {
            m.Result = reinterpret_cast<LRESULT>(dragged);
            return;
        }
        if (m.Msg == WM_APP_DIAGRAMCHANGED && m.WParam < 4) ++changed[m.WParam];
        if (m.Msg == WM_APP_DIAGRAMOPEN) {
            // The cast back from WParam holds for a pointer that was stored as TObject*; the
            // dynamic_cast then gives null for an object of another class.
            opened = dynamic_cast<TdmDiagram*>(reinterpret_cast<TObject*>(m.WParam));
            m.Result = 1;
            return;
        }
        TForm::WndProc(m);
    }
};
QV_IMPLEMENT_CLASS(TTestEditorForm);
void TTestEditorForm::DefineProps(TClassBuilder<TTestEditorForm>&) {}

fs::path Shot(const char* name) { return fs::temp_directory_path() / (std::string("qv-modeler-") + name + ".png"); }

// A model of 40 tables on a form 1100 x 760, its physical diagram shown and laid out.
struct TWinDiagrams : ::testing::Test {
    std::unique_ptr<TTestEditorForm> form;
    std::unique_ptr<TDiagramHostWin> host;
    std::unique_ptr<TDatabaseModelEx> model;
    TqvDiagramThemes themes;
    TFakeEditor editor;
    std::unique_ptr<TEditorScope> scope;

    void SetUp() override {
        InitModelerWin();
        form = std::make_unique<TTestEditorForm>(nullptr);
        form->SetBounds(20, 20, 1100, 760);
        form->SetCaption(L"Diagram");
        host = std::make_unique<TDiagramHostWin>(form.get());
        model = std::make_unique<TDatabaseModelEx>(host.get());
        // Makes 38 tables and 2 views (numbers 16 and 33), then the two default hidden objects at
        // 40 and 41. Several tests count on this: 40 shown blocks, and relation 5 leading to a
        // hidden object.
        FillSampleModel(*model->logicalModel, 40, 55, 4711);
        scope = std::make_unique<TEditorScope>(&editor);
        TqvDiagramTheme* t = themes.NewItem();
        t->SetName(L"Ocean");
        TqvDBObjectStyle& tables = *t->DBObjStyles[0];
        tables.ShapeColor = RGBColor(0xE8, 0xF1, 0xFB);
        tables.ShapeColor2 = RGBColor(0xC8, 0xDC, 0xF4);
        tables.ShapeGradient = 1;
        tables.PenColor = RGBColor(0x3A, 0x6E, 0xA5);
        tables.TitleFont.FColor = RGBColor(0x10, 0x30, 0x60);
        // Tables have 3 to 10 columns, so those with 9 or 10 overflow this limit and get a scroll
        // bar.
        tables.MaxAttribues = 8;
        t->DBObjStyles[1]->ShapeColor = RGBColor(0xFD, 0xF3, 0xE0);
        t->LinkColor = RGBColor(0x50, 0x50, 0x70);
        // The diagrams get the address of the fixture's own list, which must therefore outlive the
        // model.
        for (int i = 0; i < 3; ++i) D(i).SetThemeMng(&themes);
        form->Show();
        Show(0);
    }
    // The model goes before the form because its diagrams have their views there. The members that
    // remain are destroyed in reverse order of declaration, so the editor scope ends before the
    // editor it points to.
    void TearDown() override {
        model.reset();
        form.reset();
    }
    TatDiagramEx& D(int i) { return *model->Designer(i); }
    TDiagramView& View(int i) { return *DiagramViewOf(D(i)); }
    // Leaves one of the three views visible and handles the queued messages, so that a picture
    // taken next shows the switch.
    void Show(int i) {
        for (int k = 0; k < 3; ++k) View(k).SetVisible(k == i);
        PumpQueued();
    }
    // Every shown object on the diagram, laid out.
    void Populate(int i, const wchar_t* theme) {
        TatDiagramEx& d = D(i);
        // Blocks come before RecreateLinks, since a line needs blocks to join, and the layouts
        // come after both. Hidden objects are left out here, so a relation to one has no block at
        // its far end.
        for (const auto& o : *model->logicalModel)
            if (!o->hidden) d.CreateDControl(o.get());
        d.SetTheme(theme);
        d.RecreateLinks();
        std::vector<TDiagramBlock*> all(d.Blocks().begin(), d.Blocks().end());
        d.GridLayout({10, 10}, all);
        d.AutoLayoutDBDiagram({10, 10}, 0, false);
        d.UpdateHints();
        View(i).UpdateScrollBars();
        View(i).Invalidate();
        PumpQueued();
    }
    HWND Wnd(int i) { return View(i).Handle(); }
    // Converts with the zoom and scroll position of the moment and cuts to whole pixels. A block
    // has to be scrolled into view first, or the point falls outside the window.
    POINT Client(int i, TDPoint p) {
        const TDPoint c = D(i).DiagramToClient(p);
        return {LONG(c.x), LONG(c.y)};
    }
    // SendMessage returns after the window has handled the message, so a test can check the result
    // at once; painting may still be pending. The point is converted anew for each message.
    void Send(int i, UINT msg, WPARAM w, TDPoint p) {
        const POINT c = Client(i, p);
        ::SendMessageW(Wnd(i), msg, w, MAKELPARAM(c.x, c.y));
    }
    void ClickAt(int i, TDPoint p) {
        Send(i, WM_LBUTTONDOWN, MK_LBUTTON, p);
        Send(i, WM_LBUTTONUP, 0, p);
    }
    // Goes through the halfway point before the target, so the diagram sees a movement under way
    // and not one jump. The button flag stays set on both moves.
    void DragTo(int i, TDPoint from, TDPoint to) {
        Send(i, WM_LBUTTONDOWN, MK_LBUTTON, from);
        Send(i, WM_MOUSEMOVE, MK_LBUTTON, {(from.x + to.x) / 2, (from.y + to.y) / 2});
        Send(i, WM_MOUSEMOVE, MK_LBUTTON, to);
        Send(i, WM_LBUTTONUP, 0, to);
    }
    // A sent WM_KEYDOWN does not change the thread's key table, so Ctrl is set there by hand for
    // handlers that ask for the key state. It is cleared afterwards, or later clicks and keys
    // would count as Ctrl combinations.
    void Key(int i, WPARAM vk, bool ctrl = false) {
        BYTE keys[256];
        ::GetKeyboardState(keys);
        if (ctrl) {
            keys[VK_CONTROL] = 0x80;
            ::SetKeyboardState(keys);
        }
        ::SendMessageW(Wnd(i), WM_KEYDOWN, vk, 0);
        if (ctrl) {
            keys[VK_CONTROL] = 0;
            ::SetKeyboardState(keys);
        }
    }
    // Makes a new TPrintedClient for each call, so the colour belongs to the diagram's state at
    // that moment, at the price of a print for every pixel read.
    COLORREF Pixel(int i, TDPoint p) {
        const POINT c = Client(i, p);
        TPrintedClient pc(Wnd(i));
        return pc.Pixel(c.x, c.y);
    }
    // Compares the name without database or schema and returns the first match, or null when the
    // object has no block on this diagram. Call it again after an undo, which replaces the blocks.
    TqvDBObjBlock* BlockOf(int i, const wchar_t* name) {
        for (TqvDBObjBlock* b : D(i).ObjBlocks())
            if (b->DBObj() && b->DBObj()->Name() == name) return b;
        return nullptr;
    }
};

// Compares each channel by itself, limits included: a wanted red of 0xE8 (232) with a tolerance of
// 30 accepts 202 to 255. The BYTE values are promoted to int, so a negative difference does not
// wrap.
bool Near(COLORREF c, COLORREF want, int tol = 40) {
    return std::abs(GetRValue(c) - GetRValue(want)) <= tol && std::abs(GetGValue(c) - GetGValue(want)) <= tol &&
           std::abs(GetBValue(c) - GetBValue(want)) <= tol;
}

} // namespace

TEST_F(TWinDiagrams, APhysicalDiagramShowsItsThemedBlocksAndLines) {
    Populate(0, L"Ocean");
    TatDiagramEx& d = D(0);
    EXPECT_EQ(d.ObjBlocks().size(), 40u);
    // The bound is loose on purpose of the data: of 55 relations, the one to a hidden object has
    // no block to end at.
    EXPECT_GT(d.LineCount(), 40);
    View(0).ZoomToFit();
    PumpQueued();
    ASSERT_TRUE(PrintWindowPng(Shot("physical-all").wstring(), form->Handle()));
    // Back from the fitted zoom to one pixel per unit, which the small offsets below depend on.
    d.SetZoom(100);
    ASSERT_TRUE(PrintWindowPng(Shot("physical").wstring(), form->Handle()));
    // A table's title band carries the theme's colour; the ground is the window's.
    TqvDBObjBlock* t = BlockOf(0, L"Order0");
    ASSERT_TRUE(t);
    d.SelectAndShow(t);
    PumpQueued();
    // Two units under the top edge the sample is past the outline and above the title's text,
    // where the gradient is still close to ShapeColor.
    const COLORREF title = Pixel(0, {t->Left() + t->Width() / 2, t->Top() + 2});
    EXPECT_TRUE(Near(title, RGB(0xE8, 0xF1, 0xFB), 30)) << std::hex << title;
    EXPECT_TRUE(Near(Pixel(0, {t->Left() - 30, t->Top() - 30}), ::GetSysColor(COLOR_WINDOW), 60));
}

TEST_F(TWinDiagrams, TheExpandBoxCollapsesABlockAndABlocksScrollBarScrollsItsRows) {
    Populate(0, L"Ocean");
    TatDiagramEx& d = D(0);
    TqvDBObjBlock* b = nullptr;
    // Keeps the last table with more than 8 columns; views are skipped because the limit was set
    // on the table style.
    for (TqvDBObjBlock* x : d.ObjBlocks())
        if (x->DBObj()->columns.Count() > 8 && x->DBObj()->OType == otTable) b = x;
    ASSERT_TRUE(b) << "the fixture has a table with more rows than the style shows";
    d.SelectAndShow(b);
    // The block is repainted at once, before its scroll bar is asked whether it is visible and
    // where it stands.
    View(0).Invalidate();
    PumpQueued();
    ::UpdateWindow(Wnd(0));
    ASSERT_TRUE(b->ScrollBar().IsVisible());
    const int rowsBefore = b->ScrollBar().Pos();
    ClickAt(0, {b->Left() + b->Width() - 4, b->Top() + b->Height() - 30}); // the down arrow's strip
    EXPECT_GT(b->ScrollBar().Pos(), rowsBefore);
    ASSERT_TRUE(PrintWindowPng(Shot("scrolled").wstring(), form->Handle()));
    // Taken while the block is expanded, so that the second click on the box can be checked to
    // restore exactly this height.
    const double h = b->Height();
    ClickAt(0, {b->Left() + b->Width() - 7, b->Top() + 10});
    EXPECT_FALSE(b->Expanded());
    // What is left of a collapsed block is its title band, 22 units high.
    EXPECT_EQ(b->Height(), 22);
    ClickAt(0, {b->Left() + b->Width() - 7, b->Top() + 10});
    EXPECT_EQ(b->Height(), h);
    // Copied while b is still valid, as the block can be found again by name alone after the undo.
    const std::wstring name = b->DBObj()->Name();
    Key(0, 'Z', true); // undo loads the diagram's text again: b is gone
    Key(0, 'Z', true);
    TqvDBObjBlock* again = BlockOf(0, name.c_str());
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->Expanded()) << "undo through the load path";
}

TEST_F(TWinDiagrams, HoveringATitleHighlightsTheBlockAndItsRelations) {
    Populate(0, L"Ocean");
    TatDiagramEx& d = D(0);
    // The table referenced by the most relations.
    TqvDBObjBlock* hub = nullptr;
    std::size_t most = 0;
    // The strict comparison keeps the first of several equals, and starting from 0 means a block
    // without lines is never chosen.
    for (TqvDBObjBlock* b : d.ObjBlocks())
        if (d.LinesOf(b).size() > most) {
            most = d.LinesOf(b).size();
            hub = b;
        }
    ASSERT_TRUE(hub);
    d.SelectAndShow(hub);
    // Takes away the selection that SelectAndShow made, so the colour read below comes from
    // hovering and not from selection marks.
    d.UnselectAll();
    PumpQueued();
    // No button flag is sent, which makes this a hover and not a drag.
    Send(0, WM_MOUSEMOVE, 0, {hub->Left() + 20, hub->Top() + 8});
    EXPECT_EQ(d.MouseCtrl(), hub);
    PumpQueued();
    ASSERT_TRUE(PrintWindowPng(Shot("hover").wstring(), form->Handle()));
    const COLORREF edge = Pixel(0, {hub->Left() + hub->Width() / 2, hub->Top() + 0.5});
    // Magenta is recognised by red and blue standing well above green, not by an exact value, so
    // an outline blended with what lies below it still passes.
    EXPECT_GT(GetRValue(edge), GetGValue(edge) + 40) << "magenta over the outline " << std::hex << edge;
    EXPECT_GT(GetBValue(edge), GetGValue(edge) + 40);
}

TEST_F(TWinDiagrams, LinkModeCancelledInTheEditorLeavesTheModelAsItWas) {
    Populate(0, L"Ocean");
    TatDiagramEx& d = D(0);
    TqvDBObjBlock* a = d.ObjBlocks()[3];
    TqvDBObjBlock* b = d.ObjBlocks()[7];
    const int links = a->DBObj()->links.Count();
    const std::wstring before = model->logicalModel->Items(0)->Name();
    // The fake editor first refuses the new relation, then accepts the same one. After the refusal
    // it has been asked once and the table has as many links as before.
    editor.answer = false;
    d.SetLinkMode(lt_1toN_Ident);
    d.SelectAndShow(a);
    ClickAt(0, {a->Left() + 20, a->Top() + 8});
    // The second block may lie outside the window, so it is scrolled into view between the clicks;
    // link mode has to survive that.
    d.SelectAndShow(b);
    ClickAt(0, {b->Left() + 20, b->Top() + 8});
    EXPECT_EQ(editor.edited.size(), 1u);
    EXPECT_EQ(a->DBObj()->links.Count(), links);
    // Link mode ends with the attempt, even a cancelled one, which is why it is set again for the
    // second round.
    EXPECT_EQ(d.LinkMode(), 0);
    editor.answer = true;
    d.SetLinkMode(lt_1toN_Ident);
    d.SelectAndShow(a);
    ClickAt(0, {a->Left() + 20, a->Top() + 8});
    d.SelectAndShow(b);
    ClickAt(0, {b->Left() + 20, b->Top() + 8});
    EXPECT_EQ(a->DBObj()->links.Count(), links + 1);
    // The new link is appended, so the old count is its index.
    EXPECT_NE(d.FindDControl(a->DBObj()->links[links]), nullptr);
}

TEST_F(TWinDiagrams, AHandDraggedEndIsKeptAfterTheModelIsSavedAndRead) {
    Populate(0, L"Ocean");
    TatDiagramEx& d = D(0);
    TqvLinkLine* line = nullptr;
    // Picks the last line that joins two different blocks and whose type is not lt_Any; a
    // self-reference has both ends on one block.
    for (TDiagramLine* l : d.Lines())
        if (auto* ll = dynamic_cast<TqvLinkLine*>(l);
            ll && ll->SrcObj() != ll->DstObj() && ll->Link()->linkType != lt_Any)
            line = ll;
    ASSERT_TRUE(line);
    TqvDBObjBlock* dst = line->DstObj();
    d.SelectAndShow(line);
    PumpQueued();
    const TDPoint end = line->Handles().back();
    // Three quarters along the target block and 25 units above it: the anchor keeps the horizontal
    // place as a percentage of the width, so 75 is expected. The tolerance of 0.5 leaves room for
    // cutting the mouse position to whole pixels.
    const TDPoint to{dst->Left() + dst->Width() * 0.75, dst->Top() - 25};
    DragTo(0, end, to);
    EXPECT_TRUE(line->NoAutoUpdate());
    const double orX = line->TargetLinkPoint()->Anchor()->FOrX;
    EXPECT_NEAR(orX, 75, 0.5);
    const fs::path file = fs::temp_directory_path() / "qv-modeler-ends.dbmodel";
    model->Save(file.wstring());
    // Load replaces what the diagram holds, so the line is looked up afterwards by this copy of
    // its name and the old pointer is not used again.
    const std::wstring lineName = line->Name();
    model->Load(file.wstring());
    auto* back = dynamic_cast<TqvLinkLine*>(D(0).FindComponent(lineName));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->NoAutoUpdate());
    EXPECT_NEAR(back->TargetLinkPoint()->Anchor()->FOrX, 75, 0.5);
    fs::remove(file);
}

TEST_F(TWinDiagrams, ALayerIsDraggedWithTheBlocksOnIt) {
    TatDiagramEx& d = D(0);
    auto* layer = static_cast<TqvLayerBlock*>(d.InsertControlAt(TqvLayerBlock::StaticClass(), {40, 40}));
    // Covers x from 40 to 540 and y from 40 to 340: the block at 80, 100 lies on the layer, the
    // one at 800 lies beyond its right edge.
    layer->SetBounds(40, 40, 500, 300);
    TqvDBObjBlock* a = d.CreateDControl(model->logicalModel->Items(0));
    a->MoveTo(80, 100);
    TqvDBObjBlock* b = d.CreateDControl(model->logicalModel->Items(1));
    b->MoveTo(800, 100);
    d.RecreateLinks();
    d.UnselectAll();
    PumpQueued();
    ClickAt(0, {45, 45}); // the caption tab
    ASSERT_EQ(d.SelectedCount(), 1);
    // A drag of 100 across and 50 down takes the layer from 40 to 140 and the block on it from 80
    // to 180; the other stays at 800.
    DragTo(0, {45, 45}, {145, 95});
    EXPECT_EQ(layer->Left(), 140);
    EXPECT_EQ(a->Left(), 180);
    EXPECT_EQ(b->Left(), 800);
    // The block moved along without becoming selected.
    EXPECT_EQ(d.SelectedCount(), 1);
    ASSERT_TRUE(PrintWindowPng(Shot("layer").wstring(), form->Handle()));
}

TEST_F(TWinDiagrams, DeleteUndoRedoAndPasteFromTheKeyboard) {
    Populate(0, L"Ocean");
    TatDiagramEx& d = D(0);
    TqvDBObjBlock* b = BlockOf(0, L"Product2");
    ASSERT_TRUE(b);
    const std::size_t blocks = d.ObjBlocks().size();
    d.SelectAndShow(b);
    Key(0, VK_DELETE);
    EXPECT_EQ(d.ObjBlocks().size(), blocks - 1);
    EXPECT_NE(model->logicalModel->FindObj(L"Shop", L"dbo", L"Product2"), nullptr) << "the object stays in the model";
    PumpQueued();
    Key(0, 'Z', true);
    EXPECT_EQ(d.ObjBlocks().size(), blocks);
    Key(0, 'Y', true);
    EXPECT_EQ(d.ObjBlocks().size(), blocks - 1);
    // The redo removed the block again, so one more undo brings it back for the copy below.
    Key(0, 'Z', true);

    // Undo has rebuilt the blocks, so the earlier pointer cannot be used.
    b = BlockOf(0, L"Product2");
    ASSERT_TRUE(b);
    d.SelectAndShow(b);
    Key(0, 'C', true);
    Key(0, 'V', true);
    EXPECT_EQ(d.ObjBlocks().size(), blocks + 1);
    // The name is Product2 with a 1 appended. It is free in the sample, where object 21 is called
    // Customer21.
    EXPECT_NE(model->logicalModel->FindObj(L"Shop", L"dbo", L"Product21"), nullptr)
        << "the pasted copy of a shown table gets a name of its own";
}

TEST_F(TWinDiagrams, ADropBringsTheHiddenObjectsItReferences) {
    TatDiagramEx& d = D(0);
    // In this sample just relation 5 leads to a hidden object, so one table qualifies.
    TlmDBObject* withHidden = nullptr;
    for (const auto& o : *model->logicalModel)
        for (const auto& l : o->links)
            if (!o->hidden && model->IsRefToHidden(l.get())) withHidden = o.get();
    ASSERT_TRUE(withHidden);
    // The diagram gets the object by asking the form with WM_APP_DIAGRAMDRAGOBJ, so this must be
    // set before DragOver.
    form->dragged = withHidden;
    EXPECT_TRUE(d.DragOver(1, {200, 200}));
    d.DragDrop(1, {200, 200});
    EXPECT_NE(d.FindDControl(withHidden), nullptr);
    int hiddenBlocks = 0;
    for (TqvDBObjBlock* b : d.ObjBlocks()) hiddenBlocks += b->DBObj()->hidden;
    EXPECT_GE(hiddenBlocks, 1);
    // Once the object has its block here, the same drag is refused.
    EXPECT_FALSE(d.DragOver(1, {200, 200}));
    PumpQueued();
    EXPECT_GE(form->changed[3], 1) << "the form hears of the model change";
}

TEST_F(TWinDiagrams, ALogicalDiagramAndDataFlowPictures) {
    Populate(1, L"Ocean");
    Show(1);
    View(1).ZoomToFit();
    PumpQueued();
    ASSERT_TRUE(PrintWindowPng(Shot("logical").wstring(), form->Handle()));
    // Each table block must offer link points; a view may have none.
    for (TqvDBObjBlock* b : D(1).ObjBlocks()) EXPECT_TRUE(b->LinkPoints()->Count() > 0 || b->DBObj()->OType != otTable);

    // A folder of pictures: each becomes a kind, and a placed block draws its picture.
    const fs::path dir = fs::temp_directory_path() / "qv-modeler-dfimg";
    fs::create_directories(dir);
    // Draws one ellipse on a diagram of its own and exports it, so the folder's pictures have
    // known colours and their format follows from the extension in the name.
    auto picture = [&](const wchar_t* name, COLORREF c) {
        TatDiagram art(nullptr);
        auto* blk = new TDiagramBlock(&art);
        blk->SetName(L"A");
        blk->SetBounds(0, 0, 64, 48);
        blk->FShape = bsEllipse;
        blk->FColor = TColor(c);
        blk->SetParentComponent(&art);
        ExportDiagramToFile(art, (dir / name).wstring());
    };
    picture(L"Server.png", RGB(0x40, 0x80, 0xC0));
    picture(L"Server-icon.png", RGB(0xC0, 0x40, 0x40));
    picture(L"Users.bmp", RGB(0x40, 0xA0, 0x60));
    RegisterFlowImages(dir.wstring() + L"\\");
    // Server-icon.png must not become a kind of its own: it goes with Server and is absent from
    // the names.
    ASSERT_EQ(FlowImageNames(), (std::vector<std::wstring>{L"Server", L"Users"}));
    TatDiagramEx& flow = D(2);
    Show(2);
    PumpQueued();
    ASSERT_TRUE(PrintWindowPng(Shot("workspace").wstring(), form->Handle()));
    const TDControlKind* server = TDiagramKinds::Find(L"Server");
    ASSERT_TRUE(server);
    // The kind's id is passed along with its class, so the placed block knows which picture to
    // draw.
    TDiagramControl* s = flow.InsertControlAt(*server->cls, {60, 60}, server->id);
    TDiagramControl* u = flow.InsertControlAt(*TDiagramKinds::Find(L"Users")->cls, {300, 60}, L"Users");
    ASSERT_TRUE(s && u);
    auto* line = new TDiagramLine(&flow);
    line->SetName(L"Flow1");
    line->SourceLinkPoint()->AnchorTo(static_cast<TDiagramBlock*>(s), 3);
    line->TargetLinkPoint()->AnchorTo(static_cast<TDiagramBlock*>(u), 2);
    line->TargetArrow()->FShape = asSolidArrow;
    line->SetParentComponent(&flow);
    // Comes after both ends are anchored and the line is on the diagram, since the path depends on
    // them.
    line->UpdatePath();
    flow.UnselectAll();
    PumpQueued();
    ASSERT_TRUE(PrintWindowPng(Shot("dataflow").wstring(), form->Handle()));
    // The sample lies inside the ellipse. Server is blue and its icon is red, 128 apart in the red
    // channel, so a block that drew the icon would fail.
    EXPECT_TRUE(Near(Pixel(2, {60 + 50, 60 + 20}), RGB(0x40, 0x80, 0xC0), 40)) << "the server picture in the block";
    FreeFlowImages();
    fs::remove_all(dir);
}

TEST_F(TWinDiagrams, EveryExportFormatDecodesToTheDiagramsExtent) {
    TatDiagramEx& d = D(0);
    TqvDBObjBlock* a = d.CreateDControl(model->logicalModel->Items(0));
    // Keeps the block at the bounds set next; sized to its columns instead, it would change the
    // extents expected below.
    a->SetNoAutoUpdate(true);
    a->SetBounds(50, 40, 200, 120);
    TqvDBObjBlock* b = d.CreateDControl(model->logicalModel->Items(1));
    b->SetNoAutoUpdate(true);
    b->SetBounds(750, 520, 200, 120);
    const fs::path dir = fs::temp_directory_path() / "qv-modeler-export";
    fs::create_directories(dir);
    for (const wchar_t* name : {L"d.png", L"d.JPEG", L"d.gif", L"d.bmp", L"d.tiff", L"d"}) {
        SCOPED_TRACE(EncodeUtf8(name));
        const std::wstring file = (dir / name).wstring();
        ExportDiagramToFile(d, file);
        // GDI+ keeps a file locked while its Bitmap lives, so the bitmaps here and below sit in
        // scopes that end before the folder is removed.
        Gdiplus::Bitmap img(file.c_str());
        ASSERT_EQ(img.GetLastStatus(), Gdiplus::Ok);
        // The blocks reach from 50, 40 to 950, 640, and the picture repeats those margins on the
        // far sides: 950 + 50 and 640 + 40.
        EXPECT_EQ(img.GetWidth(), 1000u);
        EXPECT_EQ(img.GetHeight(), 680u);
        GUID fmt;
        img.GetRawFormat(&fmt);
        const std::wstring n = name;
        // The extension is matched without regard to case, and one that is not handled, such as
        // .tiff, or none at all gives a BMP.
        const GUID want = n == L"d.png"    ? Gdiplus::ImageFormatPNG
                          : n == L"d.JPEG" ? Gdiplus::ImageFormatJPEG
                          : n == L"d.gif"  ? Gdiplus::ImageFormatGIF
                                           : Gdiplus::ImageFormatBMP;
        EXPECT_TRUE(fmt == want);
    }
    {
        // The PNG writer's own filtering and deflating give back the bitmap's every pixel.
        Gdiplus::Bitmap png((dir / L"d.png").c_str()), bmp((dir / L"d.bmp").c_str());
        // The corner lies outside both blocks, which start at 50, 40, so it shows the background.
        Gdiplus::Color ground;
        bmp.GetPixel(0, 0, &ground);
        int differ = 0, inked = 0;
        // Samples 227 rows of 143 pixels, about 32 000 points, as GetPixel is slow over a whole
        // picture.
        for (UINT y = 0; y < 680; y += 3)
            for (UINT x = 0; x < 1000; x += 7) {
                Gdiplus::Color p, q;
                png.GetPixel(x, y, &p);
                bmp.GetPixel(x, y, &q);
                // Alpha is forced to opaque on both sides, because the two formats may report it
                // differently for the same colour.
                differ += (p.GetValue() | 0xFF000000) != (q.GetValue() | 0xFF000000);
                inked += (q.GetValue() & 0xFFFFFF) != (ground.GetValue() & 0xFFFFFF);
            }
        EXPECT_EQ(differ, 0);
        EXPECT_GT(inked, 100) << "the blocks are in the picture";
    }
    ExportDiagramToFile(d, (dir / L"d.emf").wstring());
    HENHMETAFILE emf = ::GetEnhMetaFileW((dir / L"d.emf").c_str());
    ASSERT_TRUE(emf);
    ::DeleteEnhMetaFile(emf);
    ExportDiagramToFile(d, (dir / L"model.pdf").wstring());
    // The stream is closed when the lambda returns; left open, it would keep Windows from deleting
    // the folder.
    const std::string bytes = [&] {
        std::ifstream pdf(dir / "model.pdf", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(pdf)), std::istreambuf_iterator<char>());
    }();
    EXPECT_EQ(bytes.rfind("%PDF", 0), 0u);
    // The page takes the extent of the blocks without the margins of the pictures: 950 - 50 by 640
    // - 40.
    EXPECT_NE(bytes.find("/MediaBox [0 0 675 450]"), std::string::npos) << "900 x 600 units at 0.75 pt";

    // At 400 % the picture would pass the limit: it is made smaller and the zoom stays.
    d.SetZoom(400);
    int w = 0, h = 0;
    ExportSize(d, ExportZoom(d), w, h);
    // The limit is 100 MiB at four bytes a pixel. The cast to double comes first, because the
    // product in int can overflow for large diagrams.
    EXPECT_LE(double(w) * h * 4, 104857600.0);
    EXPECT_EQ(ExportZoom(d), 400) << "under the limit the view's zoom is used";
    b->SetBounds(11750, 5860, 200, 120); // 12000 x 6000 at 100 %
    d.SetZoom(100);
    // At 100 % about 12000 x 6000 pixels would need 288 million bytes; at 60 % about 104 million
    // fit under the limit.
    EXPECT_EQ(ExportZoom(d), 60);
    d.SetZoom(400);
    EXPECT_EQ(ExportZoom(d), 60) << "the same picture whatever the view's zoom";
    ExportSize(d, ExportZoom(d), w, h);
    EXPECT_LE(double(w) * h * 4, 104857600.0) << "the limit holds at the zoom the picture is made at";
    EXPECT_EQ(d.Zoom(), 400);
    fs::remove_all(dir);
}
