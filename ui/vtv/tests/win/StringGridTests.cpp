// The editable string grid and its button bar under Wine: selection mode edits nothing and a
// double click answers the row; edit mode flips boxes and opens the editor on text; the bar's
// buttons follow the current row and work the rows, in a column at the grid's right side. The
// bar over the forms layer's editable grid: its button states, presses a handler may refuse,
// renumbering, one bar per grid, and the buttons' places for each alignment.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "tools/pngshot/PngShot.h"
#include "ui/vtv/win/GridToolbar.h"
#include "ui/vtv/win/StringGrid.h"

#include <stdexcept>

namespace qv {

namespace {

// Drives the two grids and their button bar through window messages and direct presses, then reads
// the cells back. A fixture builds a form with a grid and a bar. The first links the two itself,
// while the second leaves linking to its tests, so they can also check an unlinked bar. The bar
// acts on the grid's current row, so each expected result depends on the row left current by the
// step before. The forms are made with real windows and shown, and the message queue is pumped
// before a test goes on.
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
        bar->SetAlign(alRight);
        bar->SetButtons(GridButtonBit(gbNew) | GridButtonBit(gbDelete) | GridButtonBit(gbCopy) |
                        GridButtonBit(gbMoveUp) | GridButtonBit(gbMoveDown));
        grid = new TStringGrid(form.get());
        grid->SetParent(form.get());
        grid->SetAlign(alClient);
        grid->SetColumns({{L"Name", 120, TStringGrid::gcText, {}},
                          {L"Type", 100, TStringGrid::gcPickList, {L"One", L"Two"}},
                          {L"On", 50, TStringGrid::gcCheck, {}}});
        bar->SetGrid(grid);
        // The cells are written straight into rows, one string per column and "0" or "1" for the
        // box; Refill then takes them up before the form is shown.
        grid->rows = {{L"a", L"One", L"0"}, {L"b", L"Two", L"1"}, {L"c", L"One", L"0"}};
        grid->Refill();
        form->Show();
        PumpQueued();
    }
    // The client point of a cell.
    POINT CellPoint(int row, int col) const {
        // Aims at the middle of the column: for column 2 that is 4 + 120 + 100 + 50 / 2 = 249. The
        // row offset starts below the header.
        int x = 4;
        for (int c = 0; c < col; ++c) x += grid->ColumnWidth(c);
        return {x + grid->ColumnWidth(col) / 2, grid->HeaderHeight() + row * grid->FDefaultNodeHeight + 8};
    }
    // The messages go straight to the grid's window, so the real mouse plays no part. A double
    // click is sent as its own message with no plain press before it, so it counts once.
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
    // Closes the editor opened by the last click, so that the double click below starts with no
    // edit under way.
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
    // The rows a, b, c become b, a, c and the current row moves along with its data from 0 to 1.
    // The copy below relies on this: it duplicates a, giving b, a, a, c.
    f.bar->Press(gbMoveDown);
    EXPECT_EQ(f.grid->rows[1][0], L"a");
    EXPECT_EQ(f.grid->Row(), 1);
    f.bar->Press(gbCopy);
    ASSERT_EQ(f.grid->rows.size(), 4u);
    EXPECT_EQ(f.grid->rows[2], f.grid->rows[1]);
    f.grid->SetRow(3);
    EXPECT_FALSE(f.bar->ButtonEnabled(gbMoveDown));
    // Deletes c, the last row, so the current row has to fall back from 3 to 2, the new last one.
    f.bar->Press(gbDelete);
    EXPECT_EQ(f.grid->rows.size(), 3u);
    EXPECT_EQ(f.grid->Row(), 2);
    int added = -1;
    // Notes the last index at the moment the handler runs, which shows whether the row is already
    // in the grid by then.
    f.bar->OnNewRow = [&](TObject*) { added = int(f.grid->rows.size()) - 1; };
    // In a column: the second button (Delete) stands below the first; a click presses it.
    const int delY = 2 + 24 + 11;
    EXPECT_EQ(f.bar->ButtonAt(12, 13), gbNew);
    EXPECT_EQ(f.bar->ButtonAt(12, delY), gbDelete);
    ::SendMessageW(f.bar->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(12, 13));
    // The button's release alone is enough to press New. The handler saw four rows, so it noted 4
    // - 1 = 3.
    EXPECT_EQ(added, 3);
    EXPECT_EQ(f.grid->rows.size(), 4u);
    EXPECT_EQ(f.grid->rows[3].size(), 3u) << "a new row has every cell";
}

} // namespace qv

namespace qv {

namespace {

// A bar over an editable grid of one fixed column and row: the numbers in column 0.
struct TEdBarForm {
    std::unique_ptr<TForm> form{new TForm(nullptr)};
    TrStringGridEd* grid;
    TGridToolbar* bar;
    TEdBarForm() {
        form->SetBounds(100, 100, 460, 260);
        bar = new TGridToolbar(form.get());
        bar->SetParent(form.get());
        bar->SetBounds(0, 0, 160, 26);
        grid = new TrStringGridEd(form.get());
        grid->SetParent(form.get());
        grid->SetBounds(0, 30, 400, 200);
        grid->SetColCount(3);
        grid->SetRowCount(2);
        form->Show();
        PumpQueued();
    }
    std::wstring Column(int c) const {
        std::wstring s;
        // Starts at row 1 to leave out the fixed row. Each cell ends in a semicolon, so empty ones
        // still show: "a;;" is an "a" followed by an empty cell. Cell and SetCell take the column
        // first, unlike rows in the other grid.
        for (int r = 1; r < grid->RowCount(); ++r) s += grid->Cell(c, r) + L";";
        return s;
    }
};

} // namespace

TEST(GridToolbar, ItsButtonsFollowTheEditableGridAndWorkItsRows) {
    TEdBarForm f;
    TGridToolbar& bar = *f.bar;
    std::vector<int> clicks;
    bool allow = true;
    bar.OnButtonClick = [&](TObject*, TGridButton b, bool& a) {
        clicks.push_back(b);
        // The bar reads the answer back through the reference; allow is captured by reference too,
        // so the test can start refusing later without a new handler.
        a = allow;
    };
    EXPECT_FALSE(bar.ButtonEnabled(gbNew)) << "no grid: nothing is enabled";
    bar.Press(gbNew);
    EXPECT_EQ(clicks, std::vector<int>{gbNew}) << "the click is still told";

    bar.SetEdGrid(f.grid);
    bar.SetNumeration(true);
    EXPECT_TRUE(bar.ButtonEnabled(gbNew));
    EXPECT_FALSE(bar.ButtonEnabled(gbDelete)) << "the one data row is empty";
    EXPECT_FALSE(bar.ButtonEnabled(gbCopy));
    f.grid->SetCell(1, 1, L"a");
    EXPECT_TRUE(bar.ButtonEnabled(gbDelete));
    EXPECT_TRUE(bar.ButtonEnabled(gbCopy));

    bar.Press(gbCopy);
    EXPECT_EQ(f.Column(1), L"a;a;");
    f.grid->SetCell(1, 2, L"b");
    int added = 0;
    bar.OnNewRow = [&](TObject*) { ++added; };
    // The new row goes in at the current place and pushes the others down, while the current row
    // number stays 1 and so names the empty row.
    bar.Press(gbNew); // at the current row 1
    EXPECT_EQ(added, 1);
    EXPECT_EQ(f.Column(1), L";a;b;");
    EXPECT_EQ(f.Column(0), L"1;2;3;") << "renumbered";
    EXPECT_EQ(f.grid->Row(), 1);
    EXPECT_FALSE(bar.ButtonEnabled(gbMoveUp)) << "on the first data row";
    EXPECT_TRUE(bar.ButtonEnabled(gbMoveDown));
    bar.Press(gbMoveDown);
    EXPECT_EQ(f.Column(1), L"a;;b;");
    f.grid->SetRow(3);
    EXPECT_FALSE(bar.ButtonEnabled(gbMoveDown)) << "on the last row";
    // Moves b from row 3 to row 2 and keeps it current, which is why the later delete takes b
    // away.
    bar.Press(gbMoveUp);
    EXPECT_EQ(f.Column(1), L"a;b;;");

    allow = false;
    // Puts a mark in the number column. Any renumbering would write "1" over it, as the allowed
    // delete further down does.
    f.grid->SetCell(0, 1, L"x");
    bar.Press(gbDelete);
    EXPECT_EQ(f.Column(1), L"a;b;;") << "refused: the row stays";
    EXPECT_EQ(f.grid->Cell(0, 1), L"x") << "and nothing is renumbered";
    allow = true;
    bar.Press(gbDelete);
    EXPECT_EQ(f.Column(1), L"a;;");
    EXPECT_EQ(f.Column(0), L"1;2;");
}

TEST(GridToolbar, AGridTakesOneBarAndTheBarLetsGoOfAGridThatGoes) {
    TEdBarForm f;
    f.bar->SetEdGrid(f.grid);
    // Declared after the fixture, so it is destroyed before the form that owns it.
    TGridToolbar second(f.form.get());
    try {
        second.SetEdGrid(f.grid);
        ADD_FAILURE() << "a second bar was linked";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "The grid is already linked to another grid toolbar.");
    }
    // The failed link changes neither side: the second bar holds no grid and the first keeps its
    // own.
    EXPECT_EQ(second.EdGrid(), nullptr);
    EXPECT_EQ(f.bar->EdGrid(), f.grid);
    f.bar->SetEdGrid(nullptr);
    EXPECT_FALSE(f.grid->OnSelectionMoved) << "unlinked: the grid is free";
    second.SetEdGrid(f.grid);
    // The grid is deleted while still linked, so the bar has to drop its pointer; the button query
    // afterwards must work without a grid.
    delete f.grid;
    EXPECT_EQ(second.EdGrid(), nullptr);
    EXPECT_FALSE(second.ButtonEnabled(gbNew));
}

TEST(GridToolbar, TheButtonsCloseUpAlongTheSideTheyAreAlignedTo) {
    TEdBarForm f;
    TGridToolbar& bar = *f.bar;
    // A square bar gives rows and columns the same room, and the far sides are measured back from
    // 160.
    bar.SetBounds(0, 0, 160, 160);
    struct TCase {
        TAlign align;
        // Button centres start 13 from the edge and follow every 22 pixels, so the second is at
        // 35. Aligned to the client area, the buttons stand as they do for the left side.
        int x, y; // the second button's centre
    } const cases[] = {
        {alTop, 35, 13}, {alBottom, 35, 160 - 13}, {alLeft, 13, 35}, {alRight, 160 - 13, 35}, {alClient, 13, 35}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(int(c.align));
        bar.SetButtonsAlign(c.align);
        EXPECT_EQ(bar.ButtonAt(c.x, c.y), gbDelete);
    }
    bar.SetButtonsAlign(alTop);
    // Places are given out only to the buttons in the set: Copy gets 13, Move Up gets 35, and 57,
    // where a third would be, answers -1.
    bar.SetButtons(GridButtonBit(gbCopy) | GridButtonBit(gbMoveUp));
    EXPECT_EQ(bar.ButtonAt(13, 13), gbCopy) << "no gaps for the buttons left out";
    EXPECT_EQ(bar.ButtonAt(35, 13), gbMoveUp);
    EXPECT_EQ(bar.ButtonAt(57, 13), -1);
}

} // namespace qv
