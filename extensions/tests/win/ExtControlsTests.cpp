// The controls of extension forms under Wine, each made from a unit's form file and from its
// script: their members as scripts call them, what they show (pictures left to look at, pixels
// sampled) and their events reaching the script's handlers.
#include <windows.h>

#include <gtest/gtest.h>

#include "extensions/ExtManager.h"
#include "extensions/tests/ExtTestSupport.h"
#include "extensions/win/ExtForms.h"
#include "extensions/win/ExtPlatform.h"
#include "ui/vtv/win/GridToolbar.h"
#include "script/tests/ScriptTestSupport.h"
#include "tools/pngshot/PngShot.h"

namespace qv {
namespace {

using test::TFakeExt;
using test::TTempFolder;

// Runs each test in a temporary folder with its own extension manager. Run writes a unit, loads
// and starts it, and returns the form's window; tests then drive the controls with window messages
// or direct calls and look for the script's WriteLn output in out.
class ExtControls : public ::testing::Test {
protected:
    TTempFolder tmp;
    std::unique_ptr<TExtensionManager> mgr;
    // Declared before capture, which writes to it, so it is also destroyed after it.
    std::wstring out;
    std::unique_ptr<test::TOutputCapture> capture;

    void SetUp() override {
        InstallExtensionsWin();
        InitScriptApi();
        // This setting is shared by the whole process. It must name the temporary folder before
        // Run loads the extensions, and TearDown clears it for the next test.
        ExtensionsDir() = tmp.Path(L"extensions");
        std::filesystem::create_directories(std::filesystem::path(ExtensionsDir()));
        mgr = std::make_unique<TExtensionManager>();
        mgr->DataDir = tmp.Dir();
        capture = std::make_unique<test::TOutputCapture>(out);
    }
    void TearDown() override {
        // The forms close first, while the manager and the capture still exist, because closing
        // may still run code that needs them. A form that a test has already closed is skipped.
        for (HWND w : forms)
            if (::IsWindow(w)) ::PostMessageW(w, WM_CLOSE, 0, 0);
        // WM_CLOSE was only posted, so nothing has closed until the queue is emptied here.
        PumpQueued();
        capture.reset();
        mgr.reset();
        ExtensionsDir().clear();
        // Handles what the teardown itself has posted, so that no message is left over for the
        // next test.
        PumpQueued();
    }
    // Runs the unit (its form shown by its script) and returns the form's window.
    HWND Run(const std::string& unit, const std::string& form, const wchar_t* caption) {
        // The three files share the base name ctl, which is how the unit, its form and its
        // description belong together. They have to exist before LoadExtensions, or FindUnit would
        // have no such unit to return.
        tmp.Write(L"extensions/ctl.pas", unit);
        tmp.Write(L"extensions/ctl.dfm", form);
        tmp.Write(L"extensions/ctl.xml",
                  "<qvext type=\"2\" cmdname=\"Controls\" dbtype=\"7\" dbminver=\"\"><objdialog objtype=\"table\" "
                  "prnobjtype=\"\" dlgtype=\"0\"/></qvext>");
        mgr->LoadExtensions();
        TIntf<IqvExtenstionInterface> ext(new TFakeExt);
        // A failure does not stop the test here, as the function returns a value. The script's
        // output is added to the message, and the callers stop if no window comes back.
        EXPECT_EQ(mgr->RunUnit(ext.get(), mgr->FindUnit(tmp.Path(L"extensions/ctl.pas")), false), 0) << U(out);
        // The window is found by its title alone, so each test gives its form a caption of its
        // own. Null means that the script did not show its form.
        HWND w = ::FindWindowW(nullptr, caption);
        if (w) forms.push_back(w);
        // Lets the new form handle its queued messages before the test starts to send its own.
        PumpQueued();
        return w;
    }
    template <class T>
    T* Find(HWND form, const wchar_t* name) {
        // Null when the window belongs to no control, when the form has no component of that name,
        // or when the component has another class than T. Tests therefore check the result before
        // they use it.
        auto* f = dynamic_cast<TComponent*>(TWinControl::FindControl(form));
        return f ? dynamic_cast<T*>(f->FindComponent(name)) : nullptr;
    }
    // Searches everything written since the test began and never forgets earlier text. A test must
    // wait for words that nothing before the tested action could have written.
    bool Said(const wchar_t* s) { return out.find(s) != std::wstring::npos; }
    static std::string U(const std::wstring& w) { return fs::ToUtf8(fs::ToU(w)); }
    // Windows that TearDown has to close.
    std::vector<HWND> forms;
};

TEST_F(ExtControls, AGridOfAFormFileIsFilledSortedAndColouredByItsScript) {
    // The script edits the grid before the form is shown, so the calls must work on a grid that is
    // not yet visible. It adds 'fig' to 'pear' and 'apple', and the row inserted at 1 is deleted
    // again, which leaves three data rows under the title row. Reading column 9 of a three-column
    // grid must raise an exception that the script can catch.
    HWND w =
        Run("procedure gCanEdit(Sender: TObject; Col, Row: Integer; var CanEdit: Boolean);\r\n"
            "begin if Col = 2 then CanEdit := False; end;\r\n"
            "procedure gGetCellParams(Sender: TObject; Col, Row: Integer; AFont: TFont; var Background: TColor;\r\n"
            "  var Highlight: Boolean);\r\n"
            "begin if (Col = 1) and (Row = 3) then Background := CLR_HIGHLIGHT; end;\r\n"
            "procedure gDrawCell(Sender: TObject; ACol, ARow: Integer; Rect: TRect; State: TGridDrawState);\r\n"
            "begin\r\n"
            "  if (ACol = 1) and (ARow = 1) then WriteLn('rect ', Rect.Left, ' ', Rect.Top, ' ', Rect.Right, ' ',\r\n"
            "    Rect.Bottom);\r\n"
            "  Rect.Left := 0;\r\n"
            "end;\r\n"
            "procedure gFixedCellClick(Sender: TObject; ACol, ARow: Integer);\r\n"
            "begin WriteLn('title ', ACol, ' ', ARow); end;\r\n"
            "var i: Integer; s: string;\r\n"
            "begin\r\n"
            "  g.Cells[1, 0] := 'Name'; g.Cells[2, 0] := 'Size';\r\n"
            "  g.Cells[1, 1] := 'pear'; g.Cells[2, 1] := '3';\r\n"
            "  g.Cells[1, 2] := 'apple'; g.Cells[2, 2] := '12';\r\n"
            "  g.InsertRow(2);\r\n"
            "  g.Cells[1, g.Row] := 'fig';\r\n"
            "  g.InsertRow(1, False);\r\n"
            "  g.DeleteRow(1);\r\n"
            "  g.SortData(1);\r\n"
            "  s := '';\r\n"
            "  for i := 1 to g.RowCount - 1 do s := s + g.Cells[1, i] + ';';\r\n"
            "  WriteLn('sorted ', s, ' row ', g.Row);\r\n"
            "  g.MoveRow(3, 1);\r\n"
            "  WriteLn('moved ', g.Cols[1].Text);\r\n"
            "  g.SetColWidths(1, 90);\r\n"
            "  WriteLn('width ', g.GetColWidths(1));\r\n"
            "  g.OnFixedCellClick := @gFixedCellClick;\r\n"
            "  try WriteLn(g.Cells[9, 0]); except on E: Exception do WriteLn('caught ', E.Message); end;\r\n"
            "  fmGrid.Show;\r\n"
            "end.",
            "object fmGrid: TForm\n  Caption = 'Grid extension'\n  ClientWidth = 360\n  ClientHeight = 200\n"
            "  object g: TrStringGridEd\n    Left = 8\n    Top = 8\n    Width = 340\n    Height = 180\n"
            "    ColCount = 3\n    RowCount = 3\n    DefaultRowHeight = 20\n"
            "    OnCanEdit = gCanEdit\n    OnGetCellParams = gGetCellParams\n    OnDrawCell = gDrawCell\n  end\nend\n",
            L"Grid extension");
    ASSERT_NE(w, nullptr) << U(out);
    // Sorting by column 1 orders rows 1 to 3 and leaves title row 0 alone. The current row is then
    // 2, the row of 'fig'.
    EXPECT_TRUE(Said(L"sorted apple;fig;pear; row 2")) << U(out);
    // Moving row 3 to 1 puts 'pear' first and pushes the other two down by one. The column's text
    // also includes its title, and the lines end in CR LF.
    EXPECT_TRUE(Said(L"moved Name\r\npear\r\napple\r\nfig")) << U(out);
    EXPECT_TRUE(Said(L"width 90")) << U(out);
    EXPECT_TRUE(Said(L"caught Grid index out of range")) << U(out);
    auto* g = Find<TrStringGridEd>(w, L"g");
    ASSERT_NE(g, nullptr);
    ::InvalidateRect(g->Handle(), nullptr, TRUE);
    ::UpdateWindow(g->Handle());
    // The expected numbers come from the grid itself, so the test does not depend on the width of
    // borders or grid lines. The script's handler sets Rect.Left to 0 after writing, but Rect is
    // not a var parameter there, so only its own copy changes.
    const RECT r = g->CellRect(1, 1);
    EXPECT_TRUE(Said((L"rect " + std::to_wstring(r.left) + L" " + std::to_wstring(r.top) + L" " +
                      std::to_wstring(r.right) + L" " + std::to_wstring(r.bottom))
                         .c_str()))
        << U(out);
    const RECT hi = g->CellRect(1, 3);
    {
        // Samples three pixels in from the lower right corner, clear of both the grid lines and
        // the short text at the left. Cell (1, 3) gets the colour through the handler's var
        // Background, while cell (1, 1) must keep the default.
        TPrintedClient shot(g->Handle());
        EXPECT_EQ(shot.Pixel(hi.right - 3, hi.bottom - 3), RGB(226, 226, 255)) << "CLR_HIGHLIGHT as the background";
        EXPECT_EQ(shot.Pixel(r.right - 3, r.bottom - 3), ColorToRGB(clWindow)) << "a plain cell";
    }
    // ShowEditor has to ask OnCanEdit first. For column 2 the script sets CanEdit to False and no
    // editor opens. For column 1 it leaves the parameter alone and the editor opens, so CanEdit
    // must arrive as True.
    g->FocusCell(2, 1);
    g->ShowEditor(true);
    EXPECT_FALSE(g->EditorShowing()) << "the script refuses edits in column 2";
    g->FocusCell(1, 1);
    g->ShowEditor(true);
    EXPECT_TRUE(g->EditorShowing());
    g->HideEditor(false);
    // A click in the title row goes to OnFixedCellClick, which the script assigned with @ at run
    // time and not through the form file. The point is five pixels inside the cell, and the
    // handler must get column 2 and row 0.
    const RECT t = g->CellRect(2, 0);
    ::PostMessageW(g->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(t.left + 5, t.top + 5));
    EXPECT_TRUE(PumpUntil([&] { return Said(L"title 2 0"); })) << U(out);
    EXPECT_TRUE(SaveWindowPng(L"ext_grid.png", w));
}

TEST_F(ExtControls, MouseAndContextEventsReachTheScriptWithTheirArguments) {
    // Three handlers are linked by name in the form file and OnMouseMove is assigned by the
    // script, so both ways of connecting an event are covered. Two handlers also answer through
    // var parameters.
    HWND w =
        Run("procedure pnMouseDown(Sender: TObject; Button: TMouseButton; Shift: TShiftState; X, Y: Integer);\r\n"
            "begin WriteLn('down ', Button = mbRight, ' ', ssShift in Shift, ' ', X, ' ', Y); end;\r\n"
            "procedure pnMouseMove(Sender: TObject; Shift: TShiftState; X, Y: Integer);\r\n"
            "begin WriteLn('move ', X, ' ', Y); end;\r\n"
            "procedure pnMouseActivate(Sender: TObject; Button: TMouseButton; Shift: TShiftState; X, Y: Integer;\r\n"
            "  HitTest: Integer; var MouseActivate: TMouseActivate);\r\n"
            "begin WriteLn('activate ', HitTest); MouseActivate := maNoActivate; end;\r\n"
            "procedure pnContextPopup(Sender: TObject; MousePos: TPoint; var Handled: Boolean);\r\n"
            "begin WriteLn('menu ', MousePos.X, ' ', MousePos.Y); Handled := True; end;\r\n"
            "begin pn.OnMouseMove := @pnMouseMove; fmMouse.Show; end.",
            "object fmMouse: TForm\n  Caption = 'Mouse extension'\n  ClientWidth = 300\n  ClientHeight = 200\n"
            "  object pn: TPanel\n    Left = 10\n    Top = 10\n    Width = 200\n    Height = 150\n"
            "    OnMouseDown = pnMouseDown\n    OnContextPopup = pnContextPopup\n"
            "    OnMouseActivate = pnMouseActivate\n  end\nend\n",
            L"Mouse extension");
    ASSERT_NE(w, nullptr) << U(out);
    auto* pn = Find<TPanel>(w, L"pn");
    ASSERT_NE(pn, nullptr);
    HWND p = pn->Handle();
    ::PostMessageW(p, WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT, MAKELPARAM(40, 50));
    // The button follows from the message, the shift state from its key flags and the position
    // from its coordinates. Posted messages arrive only while the queue is pumped, hence the wait.
    EXPECT_TRUE(PumpUntil([&] { return Said(L"down TRUE TRUE 40 50"); })) << U(out);
    ::PostMessageW(p, WM_MOUSEMOVE, 0, MAKELPARAM(41, 52));
    EXPECT_TRUE(PumpUntil([&] { return Said(L"move 41 52"); })) << U(out);
    // WM_CONTEXTMENU carries screen coordinates but the script expects them relative to the
    // control. The point is turned into screen coordinates for the message, and the handler must
    // see 7 and 9 again.
    POINT s{7, 9};
    ::ClientToScreen(p, &s);
    ::PostMessageW(p, WM_CONTEXTMENU, WPARAM(p), MAKELPARAM(s.x, s.y));
    EXPECT_TRUE(PumpUntil([&] { return Said(L"menu 7 9"); })) << U(out);
    // Sent and not posted, because the answer is the return value: the script's maNoActivate must
    // come back as MA_NOACTIVATE. The call is finished on return, so the next line needs no
    // pumping, and the 1 it looks for is HTCLIENT.
    EXPECT_EQ(::SendMessageW(p, WM_MOUSEACTIVATE, WPARAM(w), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)), MA_NOACTIVATE);
    EXPECT_TRUE(Said(L"activate 1")) << U(out);
}

TEST_F(ExtControls, AGridToolbarOfAFormFileWorksItsGridAndAsksTheScript) {
    // The toolbar comes before the grid in the form file, so its Grid = g names a component that
    // does not exist yet when that line is read. The link can be made only once g has been
    // created.
    HWND w =
        Run("procedure tbButtonClick(Sender: TObject; Button: TGridButton; var Allow: Boolean);\r\n"
            "begin WriteLn('button ', Button); Allow := Button <> gbDelete; end;\r\n"
            "procedure tbNewRow(Sender: TObject);\r\n"
            "begin g.Cells[1, g.Row] := 'new'; WriteLn('new row ', g.Row); end;\r\n"
            "begin\r\n"
            "  g.Cells[1, 1] := 'first';\r\n"
            "  tb.EnableButtons;\r\n"
            "  fmBar.Show;\r\n"
            "end.",
            "object fmBar: TForm\n  Caption = 'Toolbar extension'\n  ClientWidth = 360\n  ClientHeight = 220\n"
            "  object tb: TGridToolbar\n    Left = 8\n    Top = 8\n    Width = 200\n    Height = 26\n"
            "    Grid = g\n    Numeration = True\n    OnButtonClick = tbButtonClick\n    OnNewRow = tbNewRow\n  end\n"
            "  object g: TrStringGridEd\n    Left = 8\n    Top = 40\n    Width = 340\n    Height = 170\n"
            "    ColCount = 3\n    RowCount = 2\n    DefaultRowHeight = 20\n  end\nend\n",
            L"Toolbar extension");
    ASSERT_NE(w, nullptr) << U(out);
    auto* tb = Find<TGridToolbar>(w, L"tb");
    auto* g = Find<TrStringGridEd>(w, L"g");
    ASSERT_TRUE(tb && g);
    EXPECT_EQ(tb->EdGrid(), g) << "linked by the form file";
    // Cell takes the column first, then the row. Numeration puts the row numbers in column 0.
    EXPECT_EQ(g->Cell(0, 1), L"1") << "numbered";
    HWND bar = tb->Handle();
    ::PostMessageW(bar, WM_LBUTTONUP, 0, MAKELPARAM(13, 13)); // New
    // The point lies on the first button. The script is asked first, with button 0, and allows it;
    // then the row goes in at the current row 1 and OnNewRow lets the script fill it.
    EXPECT_TRUE(PumpUntil([&] { return Said(L"new row 1"); })) << U(out);
    EXPECT_TRUE(Said(L"button 0"));
    EXPECT_EQ(g->Cell(1, 1), L"new");
    // The old row moved down from 1 to 2, and its number in column 0 follows the new position.
    EXPECT_EQ(g->Cell(1, 2), L"first");
    EXPECT_EQ(g->Cell(0, 2), L"2");
    ::PostMessageW(bar, WM_LBUTTONUP, 0, MAKELPARAM(35, 13)); // Delete, refused
    // The second button reaches the handler as gbDelete, for which the script sets Allow to False.
    EXPECT_TRUE(PumpUntil([&] { return Said(L"button 1"); })) << U(out);
    // Three rows are the title, 'new' and 'first'. If the toolbar ignored the answer, two would be
    // left.
    EXPECT_EQ(g->RowCount(), 3) << "the script kept the row";
    ::InvalidateRect(bar, nullptr, TRUE);
    ::UpdateWindow(bar);
    {
        // the New button's glyph: ink inside the first button
        TPrintedClient shot(bar);
        // Counts pixels that differ from the button face in a 14 by 14 square. More than ten show
        // that something was drawn there, without tying the test to an exact picture.
        int ink = 0;
        for (int x = 6; x < 20; ++x)
            for (int y = 6; y < 20; ++y)
                if (shot.Pixel(x, y) != ::GetSysColor(COLOR_BTNFACE)) ++ink;
        EXPECT_GT(ink, 10);
    }
    EXPECT_TRUE(SaveWindowPng(L"ext_grid_toolbar.png", w));
}

TEST_F(ExtControls, TheListGroupSliderAndToolBarControlsTellTheirScript) {
    // The script fills the lists and sets a check and an item index before the form is shown, so
    // these values must survive the creation of the windows. meChange writes only when the date is
    // complete, because OnChange may also come for each typed character. An index of 7 in a list
    // of three must raise an exception.
    HWND w =
        Run("procedure clbClickCheck(Sender: TObject);\r\n"
            "begin WriteLn('checked ', clb.Checked[0], ' ', clb.Checked[1], ' ', clb.Checked[2]); end;\r\n"
            "procedure rgClick(Sender: TObject); begin WriteLn('case ', rg.ItemIndex); end;\r\n"
            "procedure trChange(Sender: TObject); begin WriteLn('size ', tr.Position); end;\r\n"
            "procedure btBoldClick(Sender: TObject); begin WriteLn('bold ', btBold.Down); end;\r\n"
            "procedure meChange(Sender: TObject);\r\n"
            "begin if meDate.Text = '2026-12-28' then WriteLn('date ', meDate.Text); end;\r\n"
            "begin\r\n"
            "  clb.Items.Add('Tables'); clb.Items.Add('Views'); clb.Items.Add('Routines');\r\n"
            "  clb.Checked[1] := True;\r\n"
            "  rg.Items.Add('Upper'); rg.Items.Add('Lower'); rg.Items.Add('As is');\r\n"
            "  rg.ItemIndex := 1;\r\n"
            "  tr.OnChange := @trChange;\r\n"
            "  WriteLn('pictures ', il.Count, ' bevel ', bv.Width, ' box ', sb.ControlCount);\r\n"
            "  try clb.Checked[7] := True; except on E: Exception do WriteLn('caught ', E.Message); end;\r\n"
            "  fmPal.Show;\r\n"
            "end.",
            "object fmPal: TForm\n  Caption = 'Palette extension'\n  ClientWidth = 420\n  ClientHeight = 260\n"
            "  object il: TImageList\n  end\n"
            "  object tb: TToolBar\n    Images = il\n    ShowCaptions = True\n"
            "    object btBold: TToolButton\n      Caption = 'Bold'\n      Style = tbsCheck\n"
            "      OnClick = btBoldClick\n    end\n  end\n"
            "  object clb: TCheckListBox\n    Left = 8\n    Top = 40\n    Width = 150\n    Height = 80\n"
            "    OnClickCheck = clbClickCheck\n  end\n"
            "  object rg: TRadioGroup\n    Left = 170\n    Top = 36\n    Width = 160\n    Height = 90\n"
            "    Caption = 'Case'\n    OnClick = rgClick\n  end\n"
            "  object bv: TBevel\n    Left = 8\n    Top = 130\n    Width = 320\n    Height = 4\n"
            "    Shape = bsTopLine\n  end\n"
            "  object sb: TScrollBox\n    Left = 8\n    Top = 140\n    Width = 200\n    Height = 100\n"
            "    object lbIn: TLabel\n      Left = 4\n      Top = 4\n      Caption = 'inside'\n    end\n  end\n"
            "  object tr: TTrackBar\n    Left = 220\n    Top = 150\n    Width = 180\n    Height = 45\n"
            "    Max = 20\n    Position = 5\n  end\n"
            "  object meDate: TMaskEdit\n    Left = 220\n    Top = 210\n    Width = 120\n    Height = 21\n"
            "    EditMask = '0000-00-00;1;_'\n    OnChange = meChange\n  end\nend\n",
            L"Palette extension");
    ASSERT_NE(w, nullptr) << U(out);
    // The image list was never filled, the bevel's width comes from the form file, and the scroll
    // box counts its one label.
    EXPECT_TRUE(Said(L"pictures 0 bevel 320 box 1")) << U(out);
    EXPECT_TRUE(Said(L"caught List index out of bounds (7)")) << U(out);
    auto* clb = Find<TCheckListBox>(w, L"clb");
    auto* rg = Find<TRadioGroup>(w, L"rg");
    auto* tr = Find<TTrackBar>(w, L"tr");
    auto* tb = Find<TToolBar>(w, L"tb");
    ASSERT_TRUE(clb && rg && tr && tb);
    // The script chose item 1 before the form was shown, and the real radio button must reflect
    // that.
    EXPECT_TRUE(rg->Button(1)->Checked());
    // Clicks inside the check box itself, four pixels from its corner. The script had already
    // checked the second item, so afterwards the first two are checked and the third is not.
    const RECT box = clb->CheckRect(0);
    ::PostMessageW(clb->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(box.left + 4, box.top + 4));
    ::PostMessageW(clb->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(box.left + 4, box.top + 4));
    EXPECT_TRUE(PumpUntil([&] { return Said(L"checked TRUE TRUE FALSE"); })) << U(out);
    ::PostMessageW(rg->Button(2)->Handle(), BM_CLICK, 0, 0);
    // Clicks the real button of the third item. Its index is 2, which differs from the 1 set by
    // the script, so the text cannot come from that earlier assignment.
    EXPECT_TRUE(PumpUntil([&] { return Said(L"case 2"); })) << U(out);
    ::PostMessageW(tr->Handle(), WM_KEYDOWN, VK_RIGHT, 0);
    // The form file starts the position at 5, and one press of the right arrow moves it by one.
    EXPECT_TRUE(PumpUntil([&] { return Said(L"size 6"); })) << U(out);
    // The click is posted to the toolbar's window at the button's own position. The button has the
    // check style, so one click leaves it down.
    TToolButton* bold = tb->Buttons(0);
    ASSERT_NE(bold, nullptr);
    ::PostMessageW(tb->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(bold->Left() + 5, bold->Top() + 5));
    ::PostMessageW(tb->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(bold->Left() + 5, bold->Top() + 5));
    EXPECT_TRUE(PumpUntil([&] { return Said(L"bold TRUE"); })) << U(out);
    {
        // Counts dark pixels inside the button, leaving out a margin for its border. The image
        // list is empty, so dark pixels have to come from the caption.
        TPrintedClient shot(tb->Handle());
        int ink = 0;
        for (int x = bold->Left() + 2; x < bold->Left() + bold->Width() - 2; ++x)
            for (int y = bold->Top() + 4; y < bold->Top() + bold->Height() - 4; ++y)
                if (GetRValue(shot.Pixel(x, y)) < 80) ++ink;
        EXPECT_GT(ink, 10) << "the caption shows";
    }
    // The mask supplies the dashes, so eight typed digits give 2026-12-28, and the text the script
    // reads includes them. The caret is first put at the start, as the characters fill the mask
    // from where it stands.
    auto* me = Find<TMaskEdit>(w, L"meDate");
    ASSERT_NE(me, nullptr);
    ::SendMessageW(me->Handle(), EM_SETSEL, 0, 0);
    for (wchar_t ch : std::wstring(L"20261228")) ::PostMessageW(me->Handle(), WM_CHAR, ch, 0);
    EXPECT_TRUE(PumpUntil([&] { return Said(L"date 2026-12-28"); })) << U(out);
    EXPECT_TRUE(SaveWindowPng(L"ext_palette.png", w));
}

TEST_F(ExtControls, AControlDraggedByTheScriptIsDroppedWhereTheScriptAccepts) {
    // Pressing the mouse on src starts the drag at once, because BeginDrag gets True. dst accepts
    // a drag only when it comes from src, and it reports its position once on entering, so the
    // output does not depend on the number of moves.
    HWND w =
        Run("procedure srcMouseDown(Sender: TObject; Button: TMouseButton; Shift: TShiftState; X, Y: Integer);\r\n"
            "begin src.BeginDrag(True); end;\r\n"
            "procedure dstDragOver(Sender, Source: TObject; X, Y: Integer; State: TDragState; var Accept: Boolean);\r\n"
            "begin Accept := Source = src; if State = dsDragEnter then WriteLn('enter ', X, ' ', Y); end;\r\n"
            "procedure dstDragDrop(Sender, Source: TObject; X, Y: Integer);\r\n"
            "begin WriteLn('dropped ', X, ' ', Y); end;\r\n"
            "procedure srcEndDrag(Sender, Target: TObject; X, Y: Integer);\r\n"
            "begin WriteLn('ended ', Target = dst); end;\r\n"
            "begin fmDrag.Show; end.",
            "object fmDrag: TForm\n  Left = 100\n  Top = 100\n  Caption = 'Drag extension'\n  ClientWidth = 400\n"
            "  ClientHeight = 200\n"
            "  object src: TPanel\n    Left = 10\n    Top = 10\n    Width = 100\n    Height = 60\n"
            "    OnMouseDown = srcMouseDown\n    OnEndDrag = srcEndDrag\n  end\n"
            "  object dst: TPanel\n    Left = 200\n    Top = 10\n    Width = 150\n    Height = 100\n"
            "    OnDragOver = dstDragOver\n    OnDragDrop = dstDragDrop\n  end\nend\n",
            L"Drag extension");
    ASSERT_NE(w, nullptr) << U(out);
    ::SetForegroundWindow(w);
    // Finishes the messages of the activation before the drag begins, so that they do not arrive
    // in the middle of it.
    PumpQueued();
    auto* src = Find<TPanel>(w, L"src");
    auto* dst = Find<TPanel>(w, L"dst");
    ASSERT_TRUE(src && dst);
    HWND s = src->Handle();
    // The drop point is given in dst's coordinates, but the messages go to src, where the drag
    // started. Going through the screen converts it: dst lies 190 pixels further right at the same
    // height, so (15, 25) becomes (205, 25) for src.
    POINT p{15, 25};
    ::ClientToScreen(dst->Handle(), &p);
    ::ScreenToClient(s, &p);
    ::SendMessageW(s, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    // The message was sent, so the handler has already run on return and the drag must be active
    // before the first move.
    EXPECT_TRUE(src->Dragging()) << U(out);
    ::SendMessageW(s, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    ::SendMessageW(s, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    // The script sees dst's own coordinates again, not the 205 that the message carried.
    EXPECT_TRUE(Said(L"enter 15 25")) << U(out);
    EXPECT_TRUE(Said(L"dropped 15 25")) << U(out);
    // The end of the drag is reported to the source with the control that took the drop as Target.
    EXPECT_TRUE(Said(L"ended TRUE")) << U(out);
}

TEST_F(ExtControls, ATreeAsksItsScriptBeforeTheSelectionMovesAndTellsItAfter) {
    // The handlers are assigned after the nodes have been added, so building the tree writes
    // nothing. The node 'locked' is refused by the script's own rule, while 'leaf' is disabled,
    // which makes two different reasons for a refusal.
    HWND w =
        Run("var root, locked, leaf: TTreeNode;\r\n"
            "procedure tvChanging(Sender: TObject; Node: TTreeNode; var AllowChange: Boolean);\r\n"
            "begin AllowChange := Node.Text <> 'locked'; WriteLn('changing ', Node.Text, ' ', AllowChange); end;\r\n"
            "procedure tvChange(Sender: TObject; Node: TTreeNode);\r\n"
            "begin WriteLn('now ', Node.Text, ' level ', Node.Level, ' at ', Node.AbsoluteIndex, ' parent ',\r\n"
            "  Node.Parent.Text, ' selected ', Node.Selected); end;\r\n"
            "begin\r\n"
            "  root := tv.AddChild(nil, 'root');\r\n"
            "  locked := tv.AddChild(root, 'locked');\r\n"
            "  leaf := tv.AddChild(locked, 'leaf');\r\n"
            "  tv.AddChild(root, 'open');\r\n"
            "  root.Expand(True);\r\n"
            "  leaf.Enabled := False;\r\n"
            "  WriteLn('children ', root.HasChildren, ' ', leaf.HasChildren, ' index ', leaf.AbsoluteIndex);\r\n"
            "  tv.OnChanging := @tvChanging;\r\n"
            "  tv.OnChange := @tvChange;\r\n"
            "  fmTree.Show;\r\n"
            "end.",
            "object fmTree: TForm\n  Caption = 'Tree extension'\n  ClientWidth = 300\n  ClientHeight = 200\n"
            "  object tv: TTreeView\n    Left = 8\n    Top = 8\n    Width = 280\n    Height = 180\n  end\nend\n",
            L"Tree extension");
    ASSERT_NE(w, nullptr) << U(out);
    // AbsoluteIndex counts the nodes from the top down through their children: root 0, locked 1,
    // leaf 2 and open 3.
    EXPECT_TRUE(Said(L"children TRUE FALSE index 2")) << U(out);
    auto* tv = Find<TTreeView>(w, L"tv");
    ASSERT_NE(tv, nullptr);
    // Under root, item 0 is 'locked' and item 1 is 'open'. Each selection below is sent to the
    // native control by item handle, so the script is asked through the control's notifications
    // and not by a direct call.
    TTreeNode* root = tv->TopItem(0);
    ::SendMessageW(tv->Handle(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(root->Item(0)->ItemId()));
    EXPECT_TRUE(Said(L"changing locked FALSE")) << U(out);
    EXPECT_NE(tv->Selected(), root->Item(0)) << "the script refused it";
    ::SendMessageW(tv->Handle(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(root->Item(1)->ItemId()));
    // OnChange comes after the selection has moved, which is why Node.Selected is already TRUE in
    // the handler.
    EXPECT_TRUE(Said(L"now open level 1 at 3 parent root selected TRUE")) << U(out);
    EXPECT_EQ(tv->Selected(), root->Item(1));
    ::SendMessageW(tv->Handle(), TVM_SELECTITEM, TVGN_CARET,
                   reinterpret_cast<LPARAM>(root->Item(0)->Item(0)->ItemId()));
    // The script's rule would allow 'leaf', since its text is not 'locked'. That the selection
    // stays on 'open' is therefore due to Enabled being False.
    EXPECT_EQ(tv->Selected(), root->Item(1)) << "a disabled node is not selected";
}

TEST_F(ExtControls, AListViewAsksItsScriptBeforeAnItemChangesAndLetsItDrawItems) {
    // The custom draw handler remembers the captions it has seen, so each item is written once
    // however often the list repaints. For 'fixed' it also turns off the default drawing, and it
    // writes its line before doing so.
    HWND w =
        Run("var a, b: TListItem; drawn: string;\r\n"
            "procedure lvChanging(Sender: TObject; Item: TListItem; Change: TItemChange; var AllowChange: Boolean);\r\n"
            "begin AllowChange := Item.Caption <> 'fixed'; end;\r\n"
            "procedure lvChange(Sender: TObject; Item: TListItem; Change: TItemChange);\r\n"
            "begin if (Change = ctState) and (lv.Selected = Item) then WriteLn('picked ', Item.Caption, ' ',\r\n"
            "  Item.Index, ' ', Item.SubItems.Text); end;\r\n"
            "procedure lvCustomDrawItem(Sender: TObject; Item: TListItem; State: TCustomDrawState;\r\n"
            "  var DefaultDraw: Boolean);\r\n"
            "begin if Pos(Item.Caption, drawn) = 0 then begin drawn := drawn + Item.Caption; WriteLn('draw ', "
            "Item.Caption);\r\n"
            "  end; DefaultDraw := Item.Caption <> 'fixed'; end;\r\n"
            "begin\r\n"
            "  drawn := '';\r\n"
            "  a := lv.AddItem('first'); a.SubItems.Add('one');\r\n"
            "  b := lv.AddItem('fixed');\r\n"
            "  lv.OnChanging := @lvChanging;\r\n"
            "  lv.OnChange := @lvChange;\r\n"
            "  fmList.Show;\r\n"
            "end.",
            "object fmList: TForm\n  Caption = 'List extension'\n  ClientWidth = 300\n  ClientHeight = 200\n"
            "  object lv: TListView\n    Left = 8\n    Top = 8\n    Width = 280\n    Height = 180\n"
            "    ViewStyle = vsList\n    OnCustomDrawItem = lvCustomDrawItem\n  end\nend\n",
            L"List extension");
    ASSERT_NE(w, nullptr) << U(out);
    auto* lv = Find<TListView>(w, L"lv");
    ASSERT_NE(lv, nullptr);
    ::InvalidateRect(lv->Handle(), nullptr, TRUE);
    ::UpdateWindow(lv->Handle());
    // Both items must pass through the handler, including the one whose default drawing it
    // switches off.
    EXPECT_TRUE(Said(L"draw first")) << U(out);
    EXPECT_TRUE(Said(L"draw fixed")) << U(out);
    lv->SetItemIndex(0);
    // The handler writes only when the state has changed and the item is the selected one, so
    // losing the selection is not reported. The output gives the caption, the index 0 and the text
    // of its one subitem.
    EXPECT_TRUE(Said(L"picked first 0 one")) << U(out);
    // For 'fixed' the script sets AllowChange to False, so the request must leave the first item
    // selected.
    lv->SetItemIndex(1);
    EXPECT_EQ(lv->Selected(), lv->Items(0)) << "the script refused the change";
}

} // namespace
} // namespace qv
