// The draw grid under Wine: cells drawn by the owner where the geometry puts them, a column
// sized and one moved with the mouse, keys that move the current cell, and the four editors over
// the current cell with what they commit.
#include <windows.h>

#include <gtest/gtest.h>

#include "tools/pngshot/PngShot.h"
#include "ui/vcl/win/Vcl.h"

namespace qv {

namespace {

struct TGridForm {
    TForm form{nullptr};
    TDrawGrid* grid;
    std::vector<std::vector<std::wstring>> cells;
    std::vector<std::wstring> committed;
    TGridForm() {
        form.SetBounds(0, 0, 420, 260);
        grid = new TDrawGrid(&form);
        grid->SetParent(&form);
        grid->SetBounds(8, 8, 380, 200);
        grid->SetColCount(5);
        grid->SetRowCount(20);
        grid->SetDefaultRowHeight(20);
        cells.assign(20, std::vector<std::wstring>(5));
        for (int r = 0; r < 20; ++r)
            for (int c = 0; c < 5; ++c) cells[size_t(r)][size_t(c)] = std::to_wstring(c) + L":" + std::to_wstring(r);
        grid->OnDrawCell = [this](TObject*, int col, int row, HDC dc, const RECT& r, TGridDrawState st) {
            // Each cell paints its column's colour: the test reads where it lands.
            const COLORREF colours[] = {RGB(200, 200, 200), RGB(255, 0, 0), RGB(0, 160, 0), RGB(0, 0, 255),
                                        RGB(255, 160, 0)};
            HBRUSH b = ::CreateSolidBrush(st.Contains(gdFixed) ? RGB(216, 223, 216) : colours[col]);
            ::FillRect(dc, &r, b);
            ::DeleteObject(b);
            ::SetTextColor(dc, RGB(0, 0, 0));
            RECT t = r;
            ::DrawTextW(dc, cells[size_t(row)][size_t(col)].c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER);
        };
        grid->OnGetEditText = [this](TObject*, int col, int row, std::wstring& v) {
            v = cells[size_t(row)][size_t(col)];
        };
        grid->OnSetEditText = [this](TObject*, int col, int row, const std::wstring& v) {
            cells[size_t(row)][size_t(col)] = v;
            committed.push_back(v);
        };
        form.Show();
        PumpQueued();
    }
    COLORREF At(int col, int row) {
        const RECT r = grid->CellRect(col, row);
        PumpQueued();
        return TPrintedClient(grid->Handle()).Pixel(r.right - 3, r.bottom - 3);
    }
    void Key(WORD vk) {
        HWND f = ::GetFocus();
        MSG msg{};
        msg.hwnd = f;
        msg.message = WM_KEYDOWN;
        msg.wParam = vk;
        if (!form.ProcessKey(msg)) ::SendMessageW(f, WM_KEYDOWN, vk, 0);
        PumpQueued(1);
    }
};

} // namespace

TEST(DrawGrid, OwnerDrawnCellsScrollAndColumnsSizeAndMove) {
    TGridForm f;
    TDrawGrid& g = *f.grid;
    EXPECT_EQ(f.At(1, 1), RGB(255, 0, 0));
    EXPECT_EQ(f.At(2, 3), RGB(0, 160, 0));
    EXPECT_EQ(f.At(0, 2), RGB(216, 223, 216)) << "the fixed column";

    // Dragging column 1's right border widens it; the next column moves along.
    const RECT c1 = g.CellRect(1, 0);
    int changes = 0;
    g.OnColWidthsChanged = [&](TObject*) { ++changes; };
    g.FOptions.Include(goColSizing);
    ::SendMessageW(g.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c1.right, 5));
    ::SendMessageW(g.Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(c1.right + 30, 5));
    ::SendMessageW(g.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(c1.right + 30, 5));
    EXPECT_EQ(g.ColWidth(1), 94);
    EXPECT_GT(changes, 0);
    EXPECT_EQ(g.CellRect(2, 1).left, c1.right + 31);

    // Dragging title 3 onto title 1 moves the column: its colour now paints the second place.
    g.FOptions.Include(goColMoving);
    int from = -1, to = -1;
    g.OnColumnMoved = [&](TObject*, int a, int b) {
        from = a;
        to = b;
        auto& rows = f.cells;
        for (auto& r : rows) MoveItem(r, a, b);
    };
    const RECT t3 = g.CellRect(3, 0), t1 = g.CellRect(1, 0);
    ::SendMessageW(g.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM((t3.left + t3.right) / 2, 5));
    ::SendMessageW(g.Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(t1.left + 5, 5));
    ::SendMessageW(g.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(t1.left + 5, 5));
    EXPECT_EQ(from, 3);
    EXPECT_EQ(to, 1);
    EXPECT_EQ(f.cells[4][1], L"3:4");

    // Scrolling down three rows: row 4 paints where row 1 was.
    const RECT first = g.CellRect(1, 1);
    g.SetTopRow(4);
    EXPECT_EQ(g.CellRect(1, 4).top, first.top);
    EXPECT_EQ(g.CellRect(1, 1).right, 0) << "scrolled away";
    PumpQueued();
    EXPECT_EQ(f.At(1, 4), RGB(255, 0, 0)) << "painted where it is now";
    EXPECT_TRUE(SaveWindowPng(L"drawgrid.png", f.form.Handle()));
}

TEST(DrawGrid, KeysMoveTheCellAndTheOwnerMayRefuseOne) {
    TGridForm f;
    TDrawGrid& g = *f.grid;
    g.SetFocus();
    PumpQueued();
    f.Key(VK_DOWN);
    f.Key(VK_RIGHT);
    EXPECT_EQ(g.Col(), 2);
    EXPECT_EQ(g.Row(), 2);
    g.OnSelectCell = [](TObject*, int col, int, bool& can) { can = col != 3; };
    f.Key(VK_RIGHT);
    EXPECT_EQ(g.Col(), 2) << "refused";
    f.Key(VK_END);
    EXPECT_EQ(g.Col(), 4);
    f.Key(VK_NEXT);
    EXPECT_GT(g.Row(), 5);
    EXPECT_GT(g.TopRow(), 1) << "the current row is scrolled into view";
}

TEST(DrawGrid, EditorsCommitOnEnterAndLeavingAndRestoreOnEsc) {
    TGridForm f;
    TDrawGrid& g = *f.grid;
    g.FOptions.Include(goEditing);
    g.OnGetEditStyle = [](TObject*, int col, int, TEditStyle& st) {
        st = col == 1   ? esSimple
             : col == 2 ? esPickList
             : col == 3 ? esPickListReadOnly
             : col == 4 ? esEllipsis
                        : esNone;
    };
    g.OnGetPickList = [](TObject*, int, int, std::vector<std::wstring>& items) { items = {L"one", L"two", L"three"}; };
    int ellipsis = 0;
    g.OnEditButtonClick = [&](TObject*) { ++ellipsis; };
    g.SetFocus();
    PumpQueued();

    // A plain edit: typed text, Enter commits and gives the focus back.
    g.FocusCell(1, 1);
    ::SendMessageW(g.Handle(), WM_CHAR, L'x', 0);
    PumpQueued();
    ASSERT_TRUE(g.EditorShowing());
    EXPECT_EQ(::GetFocus(), g.Editor()->Handle());
    ::SendMessageW(::GetFocus(), WM_CHAR, L'y', 0);
    f.Key(VK_RETURN);
    EXPECT_EQ(f.cells[1][1], L"xy");
    EXPECT_EQ(::GetFocus(), g.Handle());
    EXPECT_FALSE(g.EditorShowing());

    // Esc gives back the text the editor began with.
    g.ShowEditor(true);
    g.Editor()->SetCaption(L"changed");
    f.Key(VK_ESCAPE);
    g.HideEditor(true);
    EXPECT_EQ(f.cells[1][1], L"xy");

    // An editable pick list keeps what is typed; the fixed list commits its choice at once.
    g.FocusCell(2, 1);
    g.ShowEditor(true);
    ASSERT_TRUE(g.EditorShowing());
    auto* pick = dynamic_cast<TComboBox*>(g.Editor());
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(pick->Items()->Count(), 3);
    pick->SetCaption(L"typed");
    g.FocusCell(2, 2); // leaving the cell commits
    EXPECT_EQ(f.cells[1][2], L"typed");
    g.FocusCell(3, 1);
    g.ShowEditor(true);
    auto* list = dynamic_cast<TComboBox*>(g.Editor());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Style(), csDropDownList);
    ::SendMessageW(list->Handle(), CB_SETCURSEL, 1, 0);
    ::SendMessageW(g.Handle(), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(list->Handle()), CBN_SELCHANGE),
                   LPARAM(list->Handle()));
    ::SendMessageW(list->Handle(), WM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE), LPARAM(list->Handle()));
    PumpQueued();
    EXPECT_EQ(f.cells[1][3], L"two");

    // The ellipsis editor's button lies beside the edit, inside the cell, with its hint.
    g.FEllipsisHint = L"Select Source...";
    g.FocusCell(4, 1);
    g.ShowEditor(false);
    ASSERT_TRUE(g.EditorShowing());
    TButton* b = g.EllipsisButton();
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->Visible());
    EXPECT_EQ(b->Hint(), L"Select Source...");
    const RECT cell = g.CellRect(4, 1);
    EXPECT_EQ(b->Left() + b->Width(), cell.right);
    EXPECT_LE(g.Editor()->Left() + g.Editor()->Width(), b->Left());
    b->Click();
    EXPECT_EQ(ellipsis, 1);

    // Enter in a cell without an editor is kept from the form's default button.
    auto* def = new TButton(&f.form);
    def->SetParent(&f.form);
    def->SetDefault(true);
    int pressed = 0;
    def->OnClick = [&](TObject*) { ++pressed; };
    g.HideEditor(true);
    g.FocusCell(1, 5);
    g.OnGetEditStyle = [](TObject*, int, int, TEditStyle& st) { st = esNone; };
    g.SetFocus();
    f.Key(VK_RETURN);
    EXPECT_EQ(pressed, 0);
}

TEST(DrawGrid, AnAlwaysShownEditorFollowsTheCellWithoutTakingTheFocus) {
    TGridForm f;
    TDrawGrid& g = *f.grid;
    g.SetOptions(TGridOptions{goEditing, goAlwaysShowEditor, goColSizing});
    g.SetFocus();
    g.FocusCell(2, 3);
    PumpQueued();
    ASSERT_TRUE(g.EditorShowing());
    EXPECT_EQ(::GetFocus(), g.Handle()) << "shown, not focused";
    const RECT c = g.CellRect(2, 3);
    EXPECT_EQ(g.Editor()->Left(), c.left - 1);
    EXPECT_EQ(g.Editor()->Top(), c.top - 1);
    g.SetColWidth(1, 120);
    const RECT moved = g.CellRect(2, 3);
    EXPECT_EQ(g.Editor()->Left(), moved.left - 1) << "placed again after sizing";
    g.SetTopRow(10);
    EXPECT_FALSE(g.Editor()->Visible()) << "its cell scrolled away";
    g.SetTopRow(1);
    EXPECT_TRUE(g.Editor()->Visible());
}

} // namespace qv
