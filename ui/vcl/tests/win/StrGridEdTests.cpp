// The editable string grid under Wine: whole rows and columns inserted, deleted, moved, sorted
// and cleared with the current cell following its data; edits refused by the owner; cells
// coloured and numbers formatted by its events; a grid read from form text. And the mouse events
// of windowed and painted controls, with the context menu a handler may take over, and dragging
// one control onto another.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "tools/pngshot/PngShot.h"
#include "ui/dfm/FormText.h"
#include "ui/vcl/win/Vcl.h"

namespace qv {

namespace {

// The data rows as "a,1;b,2" (fixed column and row left out).
std::wstring Dump(const TrStringGridEd& g) {
    // The separators go before every data row and data column but the first, so an empty cell
    // still leaves its mark: a blank row of two data columns reads ",".
    std::wstring s;
    for (int r = g.FixedRows(); r < g.RowCount(); ++r) {
        if (r > g.FixedRows()) s += L";";
        for (int c = g.FixedCols(); c < g.ColCount(); ++c) {
            if (c > g.FixedCols()) s += L",";
            s += g.Cell(c, r);
        }
    }
    return s;
}

// A shown form with one grid, built anew wherever a test needs a known start: three columns and
// four rows, of which column 0 and row 0 are the fixed ones. The grid gets the form as its owner
// and nothing here deletes it. The counter grows with each call of OnSelectionMoved.
struct TGridEdForm {
    TForm form{nullptr};
    TrStringGridEd* grid;
    int moved = 0;
    TGridEdForm() {
        form.SetBounds(0, 0, 420, 260);
        grid = new TrStringGridEd(&form);
        grid->SetParent(&form);
        grid->SetBounds(8, 8, 380, 200);
        grid->SetColCount(3);
        grid->SetRowCount(4);
        grid->SetDefaultRowHeight(20);
        // The numbers are picked so that the two sort orders differ: as text 10, 100, 9 and as
        // integers 9, 10, 100.
        const wchar_t* rows[][2] = {{L"b", L"10"}, {L"a", L"9"}, {L"c", L"100"}};
        // The data is shifted by one both ways, past the fixed column and row.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 2; ++c) grid->SetCell(c + 1, r + 1, rows[r][c]);
        // Attached after the filling, so the SetCell calls above are not counted; calls made while
        // the form is shown may be.
        grid->OnSelectionMoved = [this](TObject*) { ++moved; };
        form.Show();
        PumpQueued();
    }
};

} // namespace

// Each case acts on a form of its own, then four things are compared: the data, the current cell,
// whether OnSelectionMoved was called, and the corner cell, which no act may touch.
TEST(StringGridEd, RowsAndColumnsMoveWithTheirDataAndTheCurrentCellFollows) {
    // The data is what Dump gives after the act, row and col are the current cell expected then,
    // and changes tells whether OnSelectionMoved must have been called at least once or not at
    // all.
    struct TCase {
        const char* what;
        std::function<void(TrStringGridEd&)> act;
        std::wstring data;
        int row, col;
        bool changes = true;
    };
    // Indexes count the fixed row and column, so the data starts at 1. InsertRowEx(2) puts the
    // blank row between b and a, and without a second argument the new row becomes the current
    // one.
    const TCase cases[] = {
        {"insert activated", [](TrStringGridEd& g) { g.InsertRowEx(2); }, L"b,10;,;a,9;c,100", 2, 1},
        {"insert above the current row",
         [](TrStringGridEd& g) {
             // The current row holds c. The row put in at 1 pushes c from 3 to 4, and with false
             // the current cell goes along with c instead of jumping to the new row.
             g.SetRow(3);
             g.InsertRowEx(1, false);
         },
         L",;b,10;a,9;c,100", 4, 1},
        {"insert past the end appends", [](TrStringGridEd& g) { g.InsertRowEx(99); }, L"b,10;a,9;c,100;,", 4, 1},
        {"delete above the current row",
         [](TrStringGridEd& g) {
             // With row 1 gone, c moves up from row 3 to row 2 and stays current.
             g.SetRow(3);
             g.DeleteRowEx(1);
         },
         L"a,9;c,100", 2, 1},
        {"move the current row down",
         [](TrStringGridEd& g) {
             // b goes from row 1 to row 3 while a and c close up, and the current cell goes with
             // b.
             g.SetRow(1);
             g.MoveRowEx(1, 3);
         },
         L"a,9;c,100;b,10", 3, 1},
        {"a fixed row does not move", [](TrStringGridEd& g) { g.MoveRowEx(0, 2); }, L"b,10;a,9;c,100", 1, 1, false},
        {"insert a column", [](TrStringGridEd& g) { g.InsertColumnEx(2); }, L"b,,10;a,,9;c,,100", 1, 2},
        {"delete a column", [](TrStringGridEd& g) { g.DeleteColumnEx(1); }, L"10;9;100", 1, 1},
        {"move a column", [](TrStringGridEd& g) { g.MoveColumnEx(2, 1); }, L"10,b;9,a;100,c", 1, 1},
        {"sort as text", [](TrStringGridEd& g) { g.SortData(2); }, L"b,10;c,100;a,9", 1, 1},
        {"sort as numbers, descending, the current row following",
         [](TrStringGridEd& g) {
             // The answer sgdInteger makes the column compare by value, so descending gives 100,
             // 10, 9. The current row held b at row 1 and is found again at row 2.
             g.OnGetDataType = [](TObject*, int, int, TrStringGridEdDataType& t) { t = sgdInteger; };
             g.SortData(2, true);
         },
         L"c,100;b,10;a,9", 2, 1},
        {"sort resetting the selection",
         [](TrStringGridEd& g) {
             // Sorting by column 1 leaves c at row 3, where the current cell was, so ending at row
             // 1 can only come from the reset asked for by the third argument.
             g.SetRow(3);
             g.SortData(1, false, true);
         },
         L"a,9;b,10;c,100", 1, 1},
        {"clear keeps the titles", [](TrStringGridEd& g) { g.ClearEntireTable(); }, L",;,;,", 1, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TGridEdForm f;
        f.grid->SetCell(0, 0, L"#");
        // Setting up the form may have called the handler already; from here only the act's own
        // calls count.
        f.moved = 0;
        c.act(*f.grid);
        EXPECT_EQ(Dump(*f.grid), c.data);
        EXPECT_EQ(f.grid->Row(), c.row);
        EXPECT_EQ(f.grid->Col(), c.col);
        EXPECT_EQ(f.moved > 0, c.changes) << "the rows' followers hear of a change";
        EXPECT_EQ(f.grid->Cell(0, 0), L"#") << "the fixed corner stays";
    }
}

// Of three data rows, two deletions leave the one with c. The third cannot take the grid below one
// data row: RowCount stays at 2, the fixed row included, and the row is blank.
TEST(StringGridEd, TheLastDataRowIsEmptiedNotRemovedAndClearingFixedCellsEmptiesTitles) {
    TGridEdForm f;
    f.grid->SetCell(1, 0, L"Name");
    f.grid->DeleteRowEx(1);
    f.grid->DeleteRowEx(1);
    EXPECT_FALSE(f.grid->RowEmpty(1));
    f.grid->DeleteRowEx(1);
    EXPECT_EQ(f.grid->RowCount(), 2);
    EXPECT_TRUE(f.grid->RowEmpty(1));
    // With true the fixed cells are cleared too, so the title in column 1 goes; the plain call in
    // the cases above has to leave the corner cell alone.
    f.grid->ClearEntireTable(true);
    EXPECT_EQ(f.grid->Cell(1, 0), L"");
}

// Walks one grid through three states: a cell refused by the handler, a read-only grid, and a cell
// that may be edited and whose new text is stored.
TEST(StringGridEd, TheOwnerRefusesEditsAndTheEditorWritesTheCell) {
    TGridEdForm f;
    TrStringGridEd& g = *f.grid;
    bool entered = false;
    // The flag comes in holding the grid's own answer, so it is noted before the handler overrules
    // it for column 2.
    g.OnCanEdit = [&](TObject*, int col, int, bool& can) {
        entered = can;
        if (col == 2) can = false;
    };
    g.FocusCell(2, 1);
    g.ShowEditor(true);
    EXPECT_TRUE(entered) << "CanEdit enters with the grid's own answer";
    EXPECT_FALSE(g.EditorShowing()) << "a refused cell gets no editor";
    // The handler has no objection to column 1, so the false it notes there comes from the
    // read-only flag alone.
    g.FReadOnly = true;
    g.FocusCell(1, 1);
    g.ShowEditor(true);
    EXPECT_FALSE(entered) << "a read-only grid enters with false";
    g.FReadOnly = false;
    g.ShowEditor(true);
    ASSERT_TRUE(g.EditorShowing());
    EXPECT_EQ(g.EditorText(), L"b");
    ::SetWindowTextW(g.Editor()->Handle(), L"bb");
    // Hiding with true is the step that stores the edit's text; the cell is compared straight
    // after it.
    g.HideEditor(true);
    EXPECT_EQ(g.Cell(1, 1), L"bb");
}

// Checks colours on a picture of the window and formats through DisplayText, since a format
// changes what is shown for a cell.
TEST(StringGridEd, CellParamsColourTheCellAndNumbersTakeTheirFormat) {
    TGridEdForm f;
    TrStringGridEd& g = *f.grid;
    // A TColor keeps blue in its high byte and red in its low one, so 0x00FFE2E2 is red 226, green
    // 226, blue 255, the RGB value compared below.
    g.OnGetCellParams = [](TObject*, int col, int row, TFont*, TColor& bg, bool&) {
        if (col == 2 && row == 2) bg = 0x00FFE2E2;
    };
    g.OnGetDataType = [](TObject*, int col, int, TrStringGridEdDataType& t) {
        if (col == 2) t = sgdNumber;
    };
    // Row 3 alone gets a format, which turns its 100 into 100.00, while the number in row 1 shows
    // its text unchanged.
    g.OnGetNumFormat = [](TObject*, int, int row, std::wstring& fmt) {
        if (row == 3) fmt = L"0.00";
    };
    // The handlers were attached after the form was shown, so the grid has to be painted again
    // before its picture is taken.
    g.Invalidate();
    PumpQueued();
    const RECT r = g.CellRect(2, 2);
    TPrintedClient shot(g.Handle());
    // A point near the lower left corner of the cell, clear of its right-aligned digit and of the
    // grid lines, shows the plain background.
    EXPECT_EQ(shot.Pixel(r.left + 2, r.bottom - 3), RGB(226, 226, 255));
    EXPECT_EQ(g.DisplayText(2, 3), L"100.00");
    EXPECT_EQ(g.DisplayText(2, 1), L"10") << "no format: the text as it stands";
    EXPECT_EQ(g.DisplayText(1, 1), L"b");
    // a number is right-aligned: its cell's left part stays blank
    const RECT n = g.CellRect(2, 1);
    bool inkLeft = false;
    // Scans the 18 pixel columns from left + 2 on, staying three pixels off the top and bottom so
    // that the grid lines do not count as ink. One pixel unlike the window colour is enough to
    // fail.
    for (int x = n.left + 2; x < n.left + 20; ++x)
        for (int y = n.top + 3; y < n.bottom - 3; ++y)
            if (shot.Pixel(x, y) != ColorToRGB(clWindow)) inkLeft = true;
    EXPECT_FALSE(inkLeft);
    EXPECT_TRUE(SaveWindowPng(L"stringgrided.png", f.form.Handle()));
}

// The first half works on the lists a grid gives out for a column or a row, the second on a grid
// created from form text.
TEST(StringGridEd, ColumnAndRowListsWriteBackAndFormTextSizesTheGrid) {
    TGridEdForm f;
    // The list is indexed by row with the fixed row counted, so index 2 is the cell with a.
    // Changes have to pass both ways between the list and the cells.
    TStrings* col = f.grid->Cols(1);
    EXPECT_EQ(col->Get(2), L"a");
    col->Put(2, L"z");
    EXPECT_EQ(f.grid->Cell(1, 2), L"z");
    f.grid->SetCell(1, 3, L"y");
    EXPECT_EQ(col->Get(3), L"y") << "the list follows the cells";
    // A row's list is indexed by column, so index 2 of row 1 is the cell (2, 1).
    f.grid->Rows(1)->Put(2, L"11");
    EXPECT_EQ(f.grid->Cell(2, 1), L"11");

    // The form text names its classes, so they are registered before it is read.
    RegisterVclClasses();
    // The root is held here for the rest of the test, and the grid found in it is only borrowed.
    std::unique_ptr<TComponent> root(
        ReadForm(L"object fm: TForm\n  object g: TrStringGridEd\n    ColCount = 4\n"
                 L"    RowCount = 7\n    FixedCols = 0\n    ReadOnly = True\n  end\nend\n"));
    auto* g = dynamic_cast<TrStringGridEd*>(root->FindComponent(L"g"));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->ColCount(), 4);
    EXPECT_EQ(g->RowCount(), 7);
    EXPECT_EQ(g->FixedCols(), 0);
    EXPECT_TRUE(g->FReadOnly);
    // The far corner of a grid of 4 by 7 is (3, 6); storing there shows that the cells were sized
    // along with the counts.
    g->SetCell(3, 6, L"last");
    EXPECT_EQ(g->Cell(3, 6), L"last");
}

// A label has no window, so every message goes to the panel's window, and a press inside the
// label's bounds must reach the label in its own coordinates.
TEST(MouseEvents, ButtonsAndMovesReachWindowedAndPaintedControlsInTheirCoordinates) {
    TForm form{nullptr};
    form.SetBounds(0, 0, 300, 200);
    auto* panel = NewControl<TPanel>(&form, &form, L"pn", 10, 10, 200, 120);
    auto* label = NewControl<TLabel>(&form, panel, L"lb", 20, 30, 80, 20, L"Label");
    form.Show();
    PumpQueued();
    std::vector<std::wstring> got;
    // Makes a handler for one control. The name is copied into it because the parameter is gone by
    // the time the handler runs, while the log is shared by reference.
    auto down = [&](const wchar_t* who) {
        return [&got, who](TObject*, TMouseButton b, TShiftState s, int x, int y) {
            got.push_back(std::wstring(who) + L" down " + std::to_wstring(int(b)) + L" " + std::to_wstring(x) + L"," +
                          std::to_wstring(y) + (s.Contains(ssShift) ? L" shift" : L"") +
                          (s.Contains(ssDouble) ? L" double" : L""));
        };
    };
    panel->OnMouseDown = down(L"panel");
    label->OnMouseDown = down(L"label");
    panel->OnMouseUp = [&](TObject*, TMouseButton b, TShiftState, int x, int y) {
        got.push_back(L"panel up " + std::to_wstring(int(b)) + L" " + std::to_wstring(x) + L"," + std::to_wstring(y));
    };
    panel->OnMouseMove = [&](TObject*, TShiftState s, int x, int y) {
        got.push_back(L"panel move " + std::to_wstring(x) + L"," + std::to_wstring(y) +
                      (s.Contains(ssLeft) ? L" left" : L""));
    };
    HWND p = panel->Handle();
    ::SendMessageW(p, WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT, MAKELPARAM(150, 90));
    ::SendMessageW(p, WM_RBUTTONUP, 0, MAKELPARAM(150, 90));
    ::SendMessageW(p, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(151, 91));
    ::SendMessageW(p, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(25, 35));
    ::SendMessageW(p, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(160, 10));
    // Button 0 is the left one and 1 the right one. The press at 25,35 falls on the label placed
    // at 20,30 and arrives as 5,5; the other points lie outside the label and keep the panel's
    // coordinates.
    const std::vector<std::wstring> want = {L"panel down 1 150,90 shift", L"panel up 1 150,90",
                                            L"panel move 151,91 left", L"label down 0 5,5",
                                            L"panel down 0 160,10 double"};
    EXPECT_EQ(got, want);
}

// Three requests for a menu are sent: by mouse and taken over, by keyboard and taken over, then by
// mouse and left alone.
TEST(MouseEvents, AContextPopupHandlerMayTakeTheMenuOver) {
    TForm form{nullptr};
    form.SetBounds(100, 100, 300, 200);
    auto* panel = NewControl<TPanel>(&form, &form, L"pn", 10, 10, 200, 120);
    form.Show();
    PumpQueued();
    // Starts at a point that none of the messages carries, so a handler that is not called shows
    // up.
    TPoint at{-5, -5};
    bool take = true;
    int formHeard = 0;
    panel->OnContextPopup = [&](TObject*, TPoint p, bool& handled) {
        at = p;
        handled = take;
    };
    form.OnContextPopup = [&](TObject*, TPoint, bool&) { ++formHeard; };
    // WM_CONTEXTMENU carries screen coordinates. The panel's point 30,40 is converted for the
    // message, and the handler must get 30,40 back.
    POINT screen{30, 40};
    ::ClientToScreen(panel->Handle(), &screen);
    ::SendMessageW(panel->Handle(), WM_CONTEXTMENU, WPARAM(panel->Handle()), MAKELPARAM(screen.x, screen.y));
    EXPECT_EQ(at.x, 30);
    EXPECT_EQ(at.y, 40);
    EXPECT_EQ(formHeard, 0) << "taken over: it goes no further";
    ::SendMessageW(panel->Handle(), WM_CONTEXTMENU, WPARAM(panel->Handle()), LPARAM(-1));
    EXPECT_EQ(at.x, -1) << "asked for by the keyboard";
    // The form's count was still 0 after two requests, so the 1 below belongs to this one.
    take = false;
    ::SendMessageW(panel->Handle(), WM_CONTEXTMENU, WPARAM(panel->Handle()), MAKELPARAM(screen.x, screen.y));
    EXPECT_EQ(formHeard, 1) << "left alone: the parent hears of it";
}

// Runs three drags from the same source: one dropped on a target, one cancelled by Esc, and one
// that stays a mere click. The handlers write to a log, since their order matters as much as their
// arguments.
TEST(MouseEvents, AControlDraggedOntoOneThatAcceptsIsDroppedThere) {
    TForm form{nullptr};
    form.SetBounds(100, 100, 400, 220);
    auto* src = NewControl<TPanel>(&form, &form, L"src", 10, 10, 100, 60, L"source");
    auto* dst = NewControl<TPanel>(&form, &form, L"dst", 200, 10, 150, 100, L"target");
    auto* no = NewControl<TLabel>(&form, &form, L"no", 20, 150, 100, 20, L"refuses");
    form.Show();
    ::SetForegroundWindow(form.Handle());
    PumpQueued();
    std::vector<std::wstring> got;
    auto at = [](int x, int y) { return std::to_wstring(x) + L"," + std::to_wstring(y); };
    // The object comes in null and is left so; the target's handlers below then get the source
    // control itself as what is dragged.
    src->OnStartDrag = [&](TObject*, TObject*& obj) {
        got.push_back(L"start");
        EXPECT_EQ(obj, nullptr);
    };
    dst->OnDragOver = [&](TObject*, TObject* source, int x, int y, TDragState st, bool& accept) {
        // The drag state is the index here, so the names must stand in the order of TDragState's
        // values.
        static const wchar_t* const names[] = {L"enter", L"leave", L"move"};
        got.push_back(std::wstring(L"over ") + names[st] + L" " + at(x, y));
        accept = source == src;
    };
    // Only the entering is logged, so the label's other drag messages do not disturb the expected
    // list.
    no->OnDragOver = [&](TObject*, TObject*, int, int, TDragState st, bool& accept) {
        if (st == dsDragEnter) got.push_back(L"label enter");
        accept = false;
    };
    dst->OnDragDrop = [&](TObject*, TObject* source, int x, int y) {
        got.push_back(L"drop " + at(x, y) + (source == src ? L" from source" : L""));
    };
    src->OnEndDrag = [&](TObject*, TObject* target, int x, int y) {
        got.push_back(L"end " +
                      std::wstring(target == dst ? L"on target "
                                   : target      ? L"elsewhere "
                                                 : L"nowhere ") +
                      at(x, y));
    };
    // the moves reach the source's window, as the capture sends them; x and y are its client's
    HWND s = src->Handle();
    // Takes a point in the coordinates of the control under the pointer and sends it in those of
    // the source's window. A painted control has no window, so its position is added and the
    // parent's window does the conversion.
    auto move = [&](TControl* over, int x, int y, UINT msg = WM_MOUSEMOVE) {
        POINT p{x, y};
        if (over->IsWindowed()) {
            ::ClientToScreen(static_cast<TWinControl*>(over)->Handle(), &p);
        } else {
            p.x += over->Left();
            p.y += over->Top();
            ::ClientToScreen(over->Parent()->Handle(), &p);
        }
        ::ScreenToClient(s, &p);
        ::SendMessageW(s, msg, msg == WM_MOUSEMOVE ? MK_LBUTTON : 0, MAKELPARAM(p.x, p.y));
    };
    // With true the drag is on at once, before any mouse move.
    src->BeginDrag(true);
    EXPECT_TRUE(src->Dragging());
    move(no, 5, 5);
    move(dst, 10, 20);
    move(dst, 12, 22);
    move(dst, 30, 40, WM_LBUTTONUP);
    EXPECT_FALSE(src->Dragging());
    const std::vector<std::wstring> want = {L"start",
                                            L"label enter",
                                            L"over enter 10,20",
                                            L"over move 12,22",
                                            L"over move 30,40",
                                            L"drop 30,40 from source",
                                            L"end on target 30,40"};
    // the first move may find the source itself under the pointer first: only the order counts
    std::vector<std::wstring> seen;
    // A start is kept only as the first entry; a later one is dropped from the list compared.
    for (const auto& g : got)
        if (g != L"start" || seen.empty()) seen.push_back(g);
    EXPECT_EQ(seen, want);

    got.clear();
    src->BeginDrag(true);
    move(dst, 10, 10);
    ::SendMessageW(s, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(src->Dragging()) << "Esc cancels";
    EXPECT_EQ(got.back(), L"end nowhere 0,0");
    // The leave comes just before the end and repeats the last point over the target.
    EXPECT_EQ(got[got.size() - 2], L"over leave 10,10") << "the target hears the drag leave";

    got.clear();
    // In this mode the press itself may begin a drag, once the pointer has gone far enough. One
    // pixel each way, from 20,20 to 21,21, is not enough.
    src->FDragMode = dmAutomatic;
    POINT start{20, 20};
    ::ClientToScreen(s, &start);
    // Sent messages do not move the pointer, so it is put where the press is said to happen.
    ASSERT_TRUE(MovePointerTo(start));
    ::SendMessageW(s, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    ::SendMessageW(s, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(21, 21));
    EXPECT_TRUE(got.empty()) << "within the threshold: no drag yet";
    ::SendMessageW(s, WM_LBUTTONUP, 0, MAKELPARAM(21, 21));
    EXPECT_FALSE(src->Dragging()) << "a click ends it without a drag";
    EXPECT_TRUE(got.empty());
}

TEST(MouseEvents, AMouseActivationHandlerDecidesWhatThePressDoes) {
    TForm form{nullptr};
    form.SetBounds(100, 100, 300, 200);
    auto* panel = NewControl<TPanel>(&form, &form, L"pn", 10, 10, 200, 120);
    form.Show();
    PumpQueued();
    // Pairs the handler's answer with the value the window message must return for it.
    struct TCase {
        TMouseActivate answer;
        LRESULT result;
    } const cases[] = {{maNoActivateAndEat, MA_NOACTIVATEANDEAT}, {maActivate, MA_ACTIVATE}};
    for (const TCase& c : cases) {
        // Neither start value is the one expected, so a handler that is not called fails both
        // checks.
        int hit = -1;
        TMouseButton button = mbLeft;
        panel->OnMouseActivate = [&](TObject*, TMouseButton b, TShiftState, int, int, int h, TMouseActivate& ma) {
            hit = h;
            button = b;
            ma = c.answer;
        };
        // The low word of the last argument is the hit-test code and the high word the mouse
        // message that caused the activation, which is where the handler's right button comes
        // from.
        const LRESULT r = ::SendMessageW(panel->Handle(), WM_MOUSEACTIVATE, WPARAM(form.Handle()),
                                         MAKELPARAM(HTCLIENT, WM_RBUTTONDOWN));
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(hit, HTCLIENT);
        EXPECT_EQ(button, mbRight);
    }
}

} // namespace qv
