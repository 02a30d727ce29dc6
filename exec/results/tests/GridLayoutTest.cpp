/*
 * Checks the grid's rules on plain values, without opening a window: layout and scroll sums, key
 * decisions, selection rectangles, menu states, pictures and hints. The parts form a chain:
 * GridKey yields a step, GridMoveSel applies it to a rectangle, GridRowToShow picks the row of
 * that rectangle to reveal, and GridScrollToRow finds the first row for it. Rectangles are written
 * as start column, start row, end column, end row, and the end may lie before the start. Each test
 * builds its own data, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "exec/results/GridLayout.h"
#include "exec/results/GridPictures.h"
#include "foundation/TextCodec.h"
#include "exec/results/TableSel.h"
#include "ui/Pan.h"

namespace qv {
namespace {

TEST(GridLayout, RowNodesAndScrollModelFollowThePaneHeight) {
    // 20-pixel rows below a tree top of 1: 300 px hold 15 whole rows (the header one of them),
    // so 16 row nodes; the last data row is partly shown.
    TGridMetrics m;
    m.paneHeight = 301;
    m.rowHeight = 20;
    EXPECT_EQ(GridRowNodes(m), 16);
    m.hBarVisible = true; // 16 px less: 14 whole rows
    EXPECT_EQ(GridRowNodes(m), 15);
    // A page is three less than the row nodes, so 15 nodes give 12; with 2 nodes the difference
    // would be negative and the result stops at 0.
    EXPECT_EQ(GridPageRows(15), 12);
    EXPECT_EQ(GridPageRows(2), 0);
    // The largest first row is the row count less one page: 1000 - 12 = 988. With 5 rows that
    // would be -7, and the result is 1 instead, the value GridHorzMax also gives when the content
    // fits.
    EXPECT_EQ(GridVertMax(1000, 15), 988);
    EXPECT_EQ(GridVertMax(5, 15), 1);
    EXPECT_EQ(GridClampFirst(5000, 1000, 15), 988);
    EXPECT_EQ(GridClampFirst(-3, 1000, 15), 0);
    EXPECT_EQ(GridVertPos(0, 10, 15), -1); // everything fits
    // The position is a fraction of the largest first row, not of the row count: 494 / 988 is 0.5,
    // where 494 / 1000 would miss it.
    EXPECT_FLOAT_EQ(GridVertPos(494, 1000, 15), 0.5f);
    EXPECT_EQ(GridHorzMax(500, 600), 1);
    // The content exceeds the view by 300 and the expected range is 320, so 20 more pixels can be
    // scrolled than the plain difference.
    EXPECT_EQ(GridHorzMax(900, 600), 320);
}

TEST(GridLayout, ShortTextsKeep256CharactersAndBinary128Bytes) {
    const std::wstring s300(300, L'x');
    // The dots come on top of the 256 kept characters, so a cut text is 259 long.
    EXPECT_EQ(GridShortText(s300), std::wstring(256, L'x') + L"...");
    EXPECT_EQ(GridShortText(L"abc"), L"abc");
    // A text of exactly 256 characters is the boundary: it comes back whole and without dots.
    EXPECT_EQ(GridShortText(std::wstring(256, L'y')), std::wstring(256, L'y'));
    std::vector<std::uint8_t> b(200, 0xAB);
    const std::wstring shown = GridBinaryText(b.data(), b.size(), true);
    // Two characters for "0x", two for each of the 128 bytes kept, and three for the dots: 261.
    EXPECT_EQ(shown.size(), 2u + 256u + 3u);
    EXPECT_EQ(shown.substr(0, 4), L"0xAB");
    EXPECT_EQ(shown.substr(shown.size() - 3), L"...");
    // With the last argument false nothing is cut: all 200 bytes become 400 digits behind the
    // prefix, without dots.
    EXPECT_EQ(GridBinaryText(b.data(), b.size(), false).size(), 2u + 400u);
    const std::uint8_t two[] = {0x01, 0xF0};
    // Each byte takes two digits, in memory order, so the leading zero of 0x01 must not be
    // dropped.
    EXPECT_EQ(GridBinaryText(two, 2, true), L"0x01F0");
}

TEST(GridLayout, ColumnKindsComeFromTheStorageKind) {
    struct Case {
        TRawStorage k;
        TObjType t;
    };
    // Some groupings are not obvious: booleans and bits count as numbers, so do decimals held as
    // strings, intervals go with dates, and GUIDs go with the raw kinds.
    const Case cases[] = {{rsCHAR, odtStr},        {rsWCHAR, odtStr},      {rsINT32, odtNum}, {rsDOUBLE, odtNum},
                          {rsBOOL, odtNum},        {rsDECIMALSTR, odtNum}, {rsBIT, odtNum},   {rsDATE, odtDate},
                          {rsINTERVALDS, odtDate}, {rsBINARY, odtRaw},     {rsGUID, odtRaw},  {rsTEXTBINARY, odtRaw}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.k));
        EXPECT_EQ(ColumnKindOfStorage(c.k), c.t);
    }
}

TEST(GridKeys, EachKeyDecidesOneAction) {
    constexpr std::uint16_t kEnter = 0x0D, kEsc = 0x1B, kIns = 0x2D, kDel = 0x2E, kF2 = 0x71, kF3 = 0x72, kF5 = 0x74;
    struct Case {
        const char* name;
        std::uint16_t key;
        std::uint8_t mods;
        bool editMode, editorOpen;
        TGridKeyAct act;
        int cmd, dx, dy;
    };
    // After the name come the key, its modifiers, edit mode and editor open, then the expected
    // act, command and step. One key can decide differently by state: Del sets NULL in edit mode,
    // deletes rows with Ctrl, and does nothing while the editor is open. Ctrl cancels Shift's
    // extending for the arrow key, but not for Home (0x24). Home and End (0x23) give steps of 1 <<
    // 30, which GridMoveSel must clamp to the grid.
    const Case cases[] = {
        {"down moves", vkDown, 0, false, false, gkMove, 0, 0, 1},
        {"shift+left extends", vkLeft, gsShift, false, false, gkExtend, 0, -1, 0},
        {"ctrl+shift+right moves", vkRight, gsShift | gsCtrl, false, false, gkMove, 0, 1, 0},
        {"page down by page", vkNext, 0, false, false, gkMove, 0, 0, 9},
        {"shift+page up extends", vkPrior, gsShift, false, false, gkExtend, 0, 0, -9},
        {"enter outside edit mode", kEnter, 0, false, false, gkNone, 0, 0, 0},
        {"enter opens", kEnter, 0, true, false, gkOpenEdit, 0, 0, 0},
        {"enter commits", kEnter, 0, true, true, gkCommitEdit, 0, 0, 0},
        {"esc", kEsc, 0, false, false, gkCancelEdit, 0, 0, 0},
        {"ctrl+ins copies", kIns, gsCtrl, false, false, gkCommand, gcCopy, 0, 0},
        {"ins adds a row in edit mode", kIns, 0, true, false, gkCommand, gcAddRow, 0, 0},
        {"ins outside edit mode", kIns, 0, false, false, gkNone, 0, 0, 0},
        {"ctrl+del deletes rows", kDel, gsCtrl, true, false, gkCommand, gcDeleteRows, 0, 0},
        {"del sets NULL", kDel, 0, true, false, gkCommand, gcSetNull, 0, 0},
        {"del while the editor is open", kDel, 0, true, true, gkNone, 0, 0, 0},
        {"del outside edit mode", kDel, 0, false, false, gkNone, 0, 0, 0},
        {"ctrl+a", 'A', gsCtrl, false, false, gkCommand, gcSelectAll, 0, 0},
        {"ctrl+c", 'C', gsCtrl, false, false, gkCommand, gcCopy, 0, 0},
        {"ctrl+f", 'F', gsCtrl, false, false, gkCommand, gcSearch, 0, 0},
        {"ctrl+u", 'U', gsCtrl, true, false, gkCommand, gcUndo, 0, 0},
        {"ctrl+v", 'V', gsCtrl, true, false, gkCommand, gcPaste, 0, 0},
        {"ctrl+alt+c is not copy", 'C', gsCtrl | gsAlt, false, false, gkNone, 0, 0, 0},
        {"f2", kF2, 0, false, false, gkCommand, gcEdit, 0, 0},
        {"f3", kF3, 0, false, false, gkCommand, gcSearchAgain, 0, 0},
        {"f5", kF5, 0, false, false, gkCommand, gcRefresh, 0, 0},
        {"a plain letter", 'A', 0, false, false, gkNone, 0, 0, 0},
        {"home to the first column", 0x24, 0, false, false, gkMove, 0, -(1 << 30), 0},
        {"ctrl+end to the last cell", 0x23, gsCtrl, false, false, gkMove, 0, 1 << 30, 1 << 30},
        {"shift+end extends to the last column", 0x23, gsShift, false, false, gkExtend, 0, 1 << 30, 0},
        {"ctrl+shift+home extends to the first cell", 0x24, gsShift | gsCtrl, false, false, gkExtend, 0, -(1 << 30),
         -(1 << 30)},
    };
    for (const Case& c : cases) {
        // The expectations below are shared by all cases, so a failure can be told apart only by
        // the name traced here.
        SCOPED_TRACE(c.name);
        // The 9 is the page size in rows, which Page Down and Page Up return as dy of 9 and -9.
        const TGridKeyDecision d = GridKey(c.key, c.mods, c.editMode, c.editorOpen, 9);
        EXPECT_EQ(d.act, c.act);
        EXPECT_EQ(d.cmd, c.cmd);
        EXPECT_EQ(d.dx, c.dx);
        EXPECT_EQ(d.dy, c.dy);
    }
}

TEST(GridKeys, MovesCollapseToTheMovedStartAndExtendsMoveTheEndCorner) {
    const TPoint max{5, 100};
    const TRect range{2, 3, 4, 6};
    // A move starts from the start corner (2, 3), not from the end corner (4, 6), so one row down
    // gives the single cell (2, 4).
    EXPECT_EQ(GridMoveSel(range, {gkMove, 0, 1}, max), (TRect{2, 4, 2, 4}));
    EXPECT_EQ(GridMoveSel(range, {gkExtend, 1, 1}, max), (TRect{2, 3, 5, 7}));
    EXPECT_EQ(GridMoveSel(range, {gkExtend, 3, 0}, max), (TRect{2, 3, 5, 6})); // clamped to the last column
    // Both steps would leave the grid, to column 0 and row -8, and each coordinate is held at 1
    // because 0 stands for the row numbers and the header.
    EXPECT_EQ(GridMoveSel({1, 1, 1, 1}, {gkMove, -1, -9}, max), (TRect{1, 1, 1, 1}));
    EXPECT_EQ(GridMoveSel({3, 98, 3, 98}, {gkMove, 0, 9}, max), (TRect{3, 100, 3, 100}));
    // The empty rectangle counts as cell (1, 1) before the step is added; stepping from -1 would
    // reach row 0 and be clamped to row 1, not 2.
    EXPECT_EQ(GridMoveSel({-1, -1, -1, -1}, {gkMove, 0, 1}, max), (TRect{1, 2, 1, 2})); // no selection yet
    // The step of 1 << 30 added to a small coordinate still fits a 32-bit int, and the clamp then
    // brings it to the last column and row.
    EXPECT_EQ(GridMoveSel(range, GridKey(0x23, gsCtrl, false, false, 9), max), (TRect{5, 100, 5, 100}));
    // Only the end column moves, from 4 to 1, which puts it left of the start column 2. The
    // corners are not swapped, since the start must stay put for the next extend.
    EXPECT_EQ(GridMoveSel(range, GridKey(0x24, gsShift, false, false, 9), max), (TRect{2, 3, 1, 6}));
}

TEST(GridLayout, SelectionScrollsOnlyWhenTheRowLeavesTheView) {
    // 12 row nodes: data rows first+1 .. first+10 are fully shown.
    EXPECT_EQ(GridRowToShow({2, 5, 2, 5}), 5);
    EXPECT_EQ(GridRowToShow({2, 5, 3, 9}), 9);
    // The row of the end corner counts, not the lower of the two: this rectangle was dragged
    // upwards from row 9, so row 5 is shown.
    EXPECT_EQ(GridRowToShow({2, 9, 3, 5}), 5);
    // Row 15 is the last fully shown one, 5 + 10, so it is the boundary at which the view must not
    // move.
    const TGridShowRow inView = GridScrollToRow(15, 5, 12, 1000);
    EXPECT_FALSE(inView.scrolled);
    EXPECT_EQ(inView.first, 5);
    const TGridShowRow above = GridScrollToRow(3, 5, 12, 1000);
    EXPECT_TRUE(above.scrolled);
    // The first row shown is first + 1, so row 3 reaches the top with a first of 2.
    EXPECT_EQ(above.first, 2);
    const TGridShowRow below = GridScrollToRow(16, 5, 12, 1000);
    EXPECT_TRUE(below.scrolled);
    EXPECT_EQ(below.first, 6); // row 16 becomes the last fully shown
    // Row 1000 becomes the last fully shown row at 1000 - 10 = 990.
    EXPECT_EQ(GridScrollToRow(1000, 0, 12, 1000).first, 990);
    // Horizontal: a cell past the right edge scrolls in; one left of the view scrolls back.
    EXPECT_EQ(GridScrollToCellX(0, 700, 800, 600, 40, true), 212);
    // At 55 the cell's left edge, 100, lies at 45, which is 5 pixels beyond the 40 passed in;
    // scrolling to 100 itself would put it at 0.
    EXPECT_EQ(GridScrollToCellX(500, 100, 180, 600, 40, false), 55);
    EXPECT_EQ(GridScrollToCellX(0, 50, 120, 600, 40, false), 0);
}

TEST(GridSelection, ClickedCellsSelectCellsColumnsRowsOrAll) {
    const TPoint max{4, 10};
    EXPECT_EQ(GridCellRect(2, 3, max), (TRect{2, 3, 2, 3}));
    EXPECT_EQ(GridCellRect(2, 0, max), (TRect{2, 1, 2, 10}));
    // Without rows a header click still selects the column, but with row 0 at both ends; starting
    // at row 1 would put the start below the end.
    EXPECT_EQ(GridCellRect(2, 0, TPoint{4, 0}), (TRect{2, 0, 2, 0}));
    EXPECT_EQ(GridCellRect(0, 7, max), (TRect{1, 7, 4, 7}));
    EXPECT_EQ(GridCellRect(0, 0, max), (TRect{1, 1, 4, 10}));
    // Dragging over row numbers grows a block of whole rows; over a data cell a block of cells.
    TRect rows{1, 3, 4, 3};
    EXPECT_TRUE(GridExtendSel(rows, 0, 6, max));
    EXPECT_EQ(rows, (TRect{1, 3, 4, 6}));
    // The result tells whether the rectangle changed, so reaching the same row again returns
    // false.
    EXPECT_FALSE(GridExtendSel(rows, 0, 6, max));
    TRect cell{2, 2, 2, 2};
    EXPECT_FALSE(GridExtendSel(cell, 0, 5, max)); // not whole rows: row numbers do nothing
    EXPECT_TRUE(GridExtendSel(cell, 3, 4, max));
    EXPECT_EQ(cell, (TRect{2, 2, 3, 4}));
    TRect col{2, 1, 2, 10};
    // Over the header only the end column follows, from 2 to 4, and the rows 1 to 10 stay
    // selected.
    EXPECT_TRUE(GridExtendSel(col, 4, 0, max));
    EXPECT_EQ(col, (TRect{2, 1, 4, 10}));
}

TEST(GridSelection, RectanglesKeepTheirStartAndAnswerContainment) {
    TTableSel s;
    EXPECT_EQ(s.GetCurSel(), (TRect{-1, -1, -1, -1}));
    EXPECT_FALSE(s.IsRange());
    // Nothing is selected yet, so this call adds the first rectangle; the next one replaces it
    // instead of adding a second.
    s.SetCurSel({3, 3, 3, 3});
    EXPECT_FALSE(s.IsRange());
    s.SetCurSel({3, 3, 1, 1}); // dragged up and left
    EXPECT_TRUE(s.IsRange());
    // The corners run from 3 down to 1, so containment has to order them first; a plain left <= x
    // <= right test would find nothing.
    EXPECT_TRUE(s.IsPointInSel(2, 2));
    EXPECT_FALSE(s.IsPointInSel(4, 2));
    s.AddCurSel({6, 8, 6, 8});
    EXPECT_TRUE(s.IsPointInSel(6, 8));
    EXPECT_TRUE(s.IsXInSel(6));
    // Column 5 lies inside the bounding range, 1 to 6, but in the gap between the two rectangles,
    // so it is not selected. Row 5 below is the same case.
    EXPECT_FALSE(s.IsXInSel(5));
    EXPECT_TRUE(s.IsYInSel(2));
    EXPECT_FALSE(s.IsYInSel(5));
    EXPECT_EQ(s.GetRange(), (TRect{1, 1, 6, 8}));
    EXPECT_EQ(s.GetCurSel(), (TRect{6, 8, 6, 8}));
    s.DelSel();
    // The empty answers differ: GetRange gives all 0, while GetCurSel gives all -1.
    EXPECT_EQ(s.GetRange(), (TRect{0, 0, 0, 0}));
}

TEST(GridPopup, CommandsAreEnabledByTheirRules) {
    // The starting state is a plain data cell of a ten-row result with a statement on the same
    // server; each case changes just what its rule depends on.
    TGridState base;
    base.popupCol = 2;
    base.popupRow = 3;
    base.rows = 10;
    base.hasStmt = base.hasAssist = base.sameServer = true;
    struct Case {
        const char* name;
        int id;
        // A plain function pointer, so the lambdas in the table cannot capture anything and must
        // work on the state they are handed.
        void (*change)(TGridState&);
        bool enabled;
    };
    // Nearby cases often differ in one flag, which pins the rule to it. While rows arrive, copy
    // and search stay enabled, but sorting, saving, refreshing and editing do not. Added rows can
    // be saved as a script even without an edit key.
    const Case cases[] = {
        {"sort on a data cell", gcSort, [](TGridState&) {}, true},
        {"sort on the row numbers", gcSort, [](TGridState& s) { s.popupCol = 0; }, false},
        {"sort of one row", gcSort, [](TGridState& s) { s.rows = 1; }, false},
        {"ascending when unsorted", gcSortAsc, [](TGridState&) {}, true},
        {"original when unsorted", gcSortOriginal, [](TGridState&) {}, false},
        {"ascending when ascending", gcSortAsc, [](TGridState& s) { s.popupColSort = 1; }, false},
        {"descending when ascending", gcSortDesc, [](TGridState& s) { s.popupColSort = 1; }, true},
        {"refresh", gcRefresh, [](TGridState&) {}, true},
        {"refresh on another server", gcRefresh, [](TGridState& s) { s.sameServer = false; }, false},
        {"refresh without a statement", gcRefresh, [](TGridState& s) { s.hasStmt = false; }, false},
        {"retrieve all of a short preview", gcRetrieveAll, [](TGridState& s) { s.isPreview = true; }, false},
        {"retrieve all of a full preview", gcRetrieveAll, [](TGridState& s) { s.isPreview = s.previewFull = true; },
         true},
        {"script without a table", gcSaveAsScript, [](TGridState&) {}, false},
        {"script of a table", gcSaveAsScript, [](TGridState& s) { s.hasTable = true; }, true},
        {"edit without a key", gcEdit, [](TGridState& s) { s.hasTable = true; }, false},
        {"edit with a key", gcEdit, [](TGridState& s) { s.hasTable = true, s.editLinkType = 1; }, true},
        {"edit of a memory table", gcEdit,
         [](TGridState& s) { s.hasTable = true, s.editLinkType = 1, s.memTbl = true; }, false},
        {"add row outside edit mode", gcAddRow, [](TGridState&) {}, false},
        {"add row in edit mode", gcAddRow, [](TGridState& s) { s.editMode = true; }, true},
        {"undo without edits", gcUndo, [](TGridState& s) { s.editMode = true; }, false},
        {"undo with an edit", gcUndo, [](TGridState& s) { s.editMode = true, s.edits = 1; }, true},
        {"paste without clipboard text", gcPaste, [](TGridState& s) { s.editMode = true; }, false},
        {"paste", gcPaste, [](TGridState& s) { s.editMode = true, s.clipboardText = true; }, true},
        {"save without edits", gcSaveChanges, [](TGridState& s) { s.hasTable = true, s.editLinkType = 1; }, false},
        {"save edits", gcSaveChanges, [](TGridState& s) { s.hasTable = true, s.editLinkType = 1, s.edits = 2; }, true},
        {"save added rows without a key", gcSaveChangesAsScript, [](TGridState& s) { s.addedRows = 1; }, true},
        {"copy", gcCopy, [](TGridState& s) { s.rows = 0; }, true},
        {"copy while rows arrive", gcCopy, [](TGridState& s) { s.fetching = true; }, true},
        {"search while rows arrive", gcSearch, [](TGridState& s) { s.fetching = true; }, true},
        {"sort while rows arrive", gcSortAsc, [](TGridState& s) { s.fetching = true; }, false},
        {"save as while rows arrive", gcSaveAs, [](TGridState& s) { s.fetching = true; }, false},
        {"refresh while rows arrive", gcRefresh, [](TGridState& s) { s.fetching = true; }, false},
        {"add row while rows arrive", gcAddRow, [](TGridState& s) { s.editMode = s.fetching = true; }, false},
        {"edit while rows arrive", gcEdit,
         [](TGridState& s) { s.hasTable = true, s.editLinkType = 1, s.fetching = true; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case keeps one change from reaching the next.
        TGridState s = base;
        c.change(s);
        EXPECT_EQ(GridCommandEnabled(c.id, s), c.enabled);
    }
}

TEST(GridPopup, MemoryTablesHaveNoEditingItems) {
    auto has = [](const std::vector<TGridMenuItem>& v, int id) {
        return std::any_of(v.begin(), v.end(), [&](const TGridMenuItem& m) { return m.id == id; });
    };
    const auto all = GridMenuItems(false), mem = GridMenuItems(true);
    EXPECT_TRUE(has(all, gcEdit));
    EXPECT_TRUE(has(all, gcRetrieveAll));
    EXPECT_FALSE(has(mem, gcEdit));
    EXPECT_FALSE(has(mem, gcSaveChanges));
    EXPECT_FALSE(has(mem, gcRefresh));
    EXPECT_TRUE(has(mem, gcSearchAgain));
    // The last item is checked as well, so nothing, not even a separator, may follow it when the
    // editing items are left out.
    EXPECT_EQ(mem.back().id, gcSearchAgain);
}

TEST(GridPopup, EveryImageOfThePopupIsItsCommandsOwnPictureInTheSharedList) {
    // Each item with an image points at the picture of its own command, so popup and tool
    // strip show the same picture for a command.
    int withImage = 0;
    for (const TGridMenuItem& m : GridMenuItems(false)) {
        if (m.image < 0) continue;
        SCOPED_TRACE(EncodeUtf8(m.caption));
        ++withImage;
        // An assert, not an expectation: the next line indexes an array with this number, so the
        // test must stop when it is out of range.
        ASSERT_LT(m.image, kTablePanImageCount);
        EXPECT_EQ(kTablePanImageCmds[m.image], m.id);
        // TablePanImage returns a pointer, so this demands the very same picture object, not
        // merely equal pixels.
        EXPECT_EQ(TablePanImage(m.image, true), GridToolPicture(m.id, true));
    }
    // Together with the command check above, equal counts mean no picture is left unused, as long
    // as no command is listed twice.
    EXPECT_EQ(withImage, kTablePanImageCount);
    // The fourteen pictures are drawn, 16 x 16, and no two are alike.
    for (int i = 0; i < kTablePanImageCount; ++i) {
        SCOPED_TRACE(i);
        const TPixmap* a = TablePanImage(i, true);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->width, kToolPicSize);
        EXPECT_EQ(a->height, kToolPicSize);
        // More than 20 of the 256 pixels must differ from white, so a blank or nearly blank
        // picture fails.
        EXPECT_GT(std::count_if(a->px.begin(), a->px.end(), [](TColor c) { return c != clWhite; }), 20);
        EXPECT_NE(TablePanImage(i, false)->px, a->px) << "the disabled picture is greyed";
        // Comparing with the earlier images only covers each pair once and never compares an image
        // with itself.
        for (int j = 0; j < i; ++j) EXPECT_NE(TablePanImage(j, true)->px, a->px) << "same as image " << j;
    }
    // One index below the first and one past the last both give null instead of reading outside
    // the list.
    EXPECT_EQ(TablePanImage(-1, true), nullptr);
    EXPECT_EQ(TablePanImage(kTablePanImageCount, true), nullptr);
}

TEST(GridHints, EachCellKindGivesItsHint) {
    // The arguments are column, row, in a selected range, NULL and multi-line. This cell is both
    // selected and NULL, and the statistics win.
    EXPECT_EQ(GridHintKind(2, 3, true, true, false), ghStats);
    EXPECT_EQ(GridHintKind(2, 0, false, false, false), ghColumn);
    EXPECT_EQ(GridHintKind(0, 0, false, false, false), ghSelectAll);
    EXPECT_EQ(GridHintKind(2, 3, false, true, false), ghNull);
    EXPECT_EQ(GridHintKind(2, 3, false, false, true), ghMultiline);
    EXPECT_EQ(GridHintKind(0, 3, false, false, false), ghNone);
    EXPECT_EQ(GridHintKind(2, 3, false, false, false), ghNone);
    // The statistics of a selected range stay up for 30 s, the others for the default time.
    EXPECT_EQ(GridHintStayMs(ghStats), 30000u);
    // A stay of 0 stands for the default time.
    for (TGridHintKind k : {ghNone, ghColumn, ghSelectAll, ghNull, ghMultiline}) EXPECT_EQ(GridHintStayMs(k), 0u);
}

} // namespace
} // namespace qv
