// The editable string grid and its button bar under Wine: selection mode edits nothing and a
// double click answers the row; edit mode flips boxes and opens the editor on text; the bar's
// buttons follow the current row and work the rows, in a column at the grid's right side.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "tools/pngshot/PngShot.h"
#include "ui/vtv/win/GridToolbar.h"
#include "ui/vtv/win/StringGrid.h"

namespace qv {

namespace {

struct TGridForm {
    std::unique_ptr<TForm> form{new TForm(nullptr)};
    TStringGrid* grid;
    TGridToolbar* bar;
    TGridForm() {
        form->SetBounds(100, 100, 460, 260);
        bar = new TGridToolbar(form.get());
        bar->SetParent(form.get());
        bar->SetBounds(0, 0, 26, 200);
        bar->SetButtonsAlign(alRight);
        bar->SetButtons(GridButtonBit(gbNew) | GridButtonBit(gbDelete) | GridButtonBit(gbCopy) |
                        GridButtonBit(gbMoveUp) | GridButtonBit(gbMoveDown));
        grid = new TStringGrid(form.get());
        grid->SetParent(form.get());
        grid->SetAlign(alClient);
        grid->SetColumns({{L"Name", 120, TStringGrid::gcText, {}},
                          {L"Type", 100, TStringGrid::gcPickList, {L"One", L"Two"}},
                          {L"On", 50, TStringGrid::gcCheck, {}}});
        bar->SetGrid(grid);
        grid->rows = {{L"a", L"One", L"0"}, {L"b", L"Two", L"1"}, {L"c", L"One", L"0"}};
        grid->Refill();
        form->Show();
        PumpQueued();
    }
    // The client point of a cell.
    POINT CellPoint(int row, int col) const {
        int x = 4;
        for (int c = 0; c < col; ++c) x += grid->ColumnWidth(c);
        return {x + grid->ColumnWidth(col) / 2, grid->HeaderHeight() + row * grid->FDefaultNodeHeight + 8};
    }
    void Click(int row, int col, UINT msg = WM_LBUTTONDOWN) {
        const POINT p = CellPoint(row, col);
        ::SendMessageW(grid->Handle(), msg, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        ::SendMessageW(grid->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
        PumpQueued();
    }
};

} // namespace

TEST(StringGrid, SelectionModeAnswersRowsEditModeChangesCells) {
    TGridForm f;
    int dbl = 0;
    f.grid->OnRowDblClick = [&] { ++dbl; };
    f.Click(2, 2);
    EXPECT_EQ(f.grid->Row(), 2);
    EXPECT_EQ(f.grid->rows[2][2], L"0") << "selection mode edits nothing";
    f.Click(1, 0, WM_LBUTTONDBLCLK);
    EXPECT_EQ(dbl, 1);
    EXPECT_FALSE(f.grid->IsEditing());
    f.grid->SetEditMode(true);
    f.Click(2, 2);
    EXPECT_EQ(f.grid->rows[2][2], L"1") << "a click flips the box";
    f.Click(0, 0);
    EXPECT_TRUE(f.grid->IsEditing()) << "text opens the editor";
    f.grid->EndEditNode(false);
    f.Click(1, 0, WM_LBUTTONDBLCLK);
    EXPECT_EQ(dbl, 1) << "no double-click action in edit mode";
}

TEST(GridToolbar, ButtonsFollowTheRowAndWorkTheGrid) {
    TGridForm f;
    EXPECT_FALSE(f.bar->ButtonEnabled(gbNew)) << "only in edit mode";
    f.grid->SetEditMode(true);
    f.grid->SetRow(0);
    EXPECT_TRUE(f.bar->ButtonEnabled(gbNew));
    EXPECT_FALSE(f.bar->ButtonEnabled(gbMoveUp));
    EXPECT_TRUE(f.bar->ButtonEnabled(gbMoveDown));
    f.bar->Press(gbMoveDown);
    EXPECT_EQ(f.grid->rows[1][0], L"a");
    EXPECT_EQ(f.grid->Row(), 1);
    f.bar->Press(gbCopy);
    ASSERT_EQ(f.grid->rows.size(), 4u);
    EXPECT_EQ(f.grid->rows[2], f.grid->rows[1]);
    f.grid->SetRow(3);
    EXPECT_FALSE(f.bar->ButtonEnabled(gbMoveDown));
    f.bar->Press(gbDelete);
    EXPECT_EQ(f.grid->rows.size(), 3u);
    EXPECT_EQ(f.grid->Row(), 2);
    int added = -1;
    f.bar->OnNewRow = [&](int row) { added = row; };
    // In a column: the second button (Delete) stands below the first; a click presses it.
    const int delY = 2 + 24 + 11;
    EXPECT_EQ(f.bar->ButtonAt(12, 13), gbNew);
    EXPECT_EQ(f.bar->ButtonAt(12, delY), gbDelete);
    ::SendMessageW(f.bar->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(12, 13));
    EXPECT_EQ(added, 3);
    EXPECT_EQ(f.grid->rows.size(), 4u);
    EXPECT_EQ(f.grid->rows[3].size(), 3u) << "a new row has every cell";
}

} // namespace qv
