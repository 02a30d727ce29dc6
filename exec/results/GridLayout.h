// The results grid decided as plain values: its popup command ids, columns and colours, the
// layout of the visible rows and the scroll model, the text a cell shows, what a key does,
// where the selection moves, which popup items are enabled and which hint a cell gives. The
// pane (win/TablePan) only carries these decisions out, so every rule is tested natively.
// Cells are (column, row), 1-based; column 0 is the row-number column, row 0 the header row.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Geometry.h"
#include "foundation/Kinds.h"
#include "foundation/SysColors.h"

namespace qv {

// The pane's popup, toolbar and key commands: one table, used by the copy and editing files.
enum TGridCmd : int {
    gcCopy = 1,
    gcSort = 2,
    gcSelectAll = 5,
    gcSaveAs = 9,
    gcOpenExcel = 10,
    gcReport = 11,
    gcPivot = 12,
    gcRefresh = 14,
    gcRetrieveAll = 15,
    gcSaveAsScript = 16,
    gcSortOriginal = 20,
    gcSortAsc = 21,
    gcSortDesc = 22,
    gcSearch = 30,
    gcSearchAgain = 31,
    gcEdit = 40,
    gcAddRow = 41,
    gcDeleteRows = 42,
    gcUndo = 43,
    gcSetNull = 44,
    gcPaste = 45,
    gcSaveChanges = 50,
    gcSaveChangesAsScript = 51,
};

// One grid column; index 0 of the pane's list is the row-number column.
struct TTableCol {
    std::int32_t width = 0;
    std::wstring hint;     // type name + ", nullable" / ", not null"
    TObjType typ = odtStr; // odtStr, odtNum, odtDate or odtRaw
    std::uint8_t sort = 0; // 0 none, 1 ascending, 2 descending
};

// The column kind of a storage kind letter (TTableData::StorageKindChar): text, number, date
// or raw. Unknown letters count as text.
TObjType ColumnKindOfStorage(TRawStorage k);

struct TTableColors {
    TColor hili = RGBColor(0xE2, 0xE2, 0xFF);  // cell under the mouse
    TColor sel = RGBColor(0xC0, 0xC0, 0xED);   // selected cells
    TColor grid = RGBColor(0xE0, 0xE0, 0xE0);  // grid lines
    TColor fixed = RGBColor(0xD8, 0xDF, 0xD8); // header row and row-number column
    TColor row1 = RGBColor(0xFF, 0xFF, 0xFF);  // odd data rows
    TColor row2 = RGBColor(0xF4, 0xFF, 0xF4);  // even data rows
};
constexpr TColor kGridMatchColor = RGBColor(251, 255, 213), kGridModifiedColor = RGBColor(255, 255, 204),
                 kGridSelMatchMix = RGBColor(4, 0, 42), kGridErrorColor = RGBColor(255, 0, 0),
                 kGridNullMark = RGBColor(0, 160, 0), kGridMultiMark = RGBColor(220, 0, 0);
// Font colour of a data cell by column kind; numbers keep the pane's font colour (returned as-is).
TColor GridTextColor(TObjType typ, TColor paneFont);

// ---- Cell texts --------------------------------------------------------------------------
constexpr std::size_t kGridTextMax = 256, kGridBinaryMax = 128;
constexpr int kGridSortMarkRoom = 32, kGridFitPad = 6, kGridAutoFitCap = 200, kGridAutoFitRows = 1000;
// The drawn and measured text of a text cell: at most kGridTextMax characters, then "...".
std::wstring GridShortText(const std::wstring& full);
// Binary as "0x" and two hexadecimal digits a byte; shortened to kGridBinaryMax bytes + "...".
std::wstring GridBinaryText(const std::uint8_t* p, std::size_t n, bool shorten);
// A line feed makes a cell multi-line (its corner mark, its hint).
bool GridHasLineFeed(const std::wstring& s);

// ---- Layout and scrolling ----------------------------------------------------------------
struct TGridMetrics {
    int paneHeight = 0, paneWidth = 0;
    int treeTop = 1;    // top of the header row (24 with the toolbar)
    int rowHeight = 16; // font height + 3
    bool hBarVisible = false, vBarVisible = false;
    int hBarSize = 16;
};
// Row nodes of the pane: the header row counts as one; one more than the whole rows that fit.
int GridRowNodes(const TGridMetrics& m);
// The largest first shown row: max(1, rows - rowNodes + 3).
int GridVertMax(int rows, int rowNodes);
int GridHorzMax(int treeRight, int paneWidth);
// First row v clamped to 0 .. vertical maximum.
int GridClampFirst(int v, int rows, int rowNodes);
// The position the scroll bar shows: first / max, or -1 when row 0 is first and all rows fit.
float GridVertPos(int first, int rows, int rowNodes);
// Page Up/Down: row nodes - 3, at least 0.
int GridPageRows(int rowNodes);

// ---- Keys and the selection moves ------------------------------------------------------
enum TGridKeyAct : std::uint8_t {
    gkNone,
    gkMove,     // move the current cell (dx, dy); the rectangle collapses
    gkExtend,   // move the end corner of the current rectangle
    gkCommand,  // run cmd
    gkOpenEdit, // open the in-place editor (edit mode)
    gkCommitEdit,
    gkCancelEdit, // Esc: close the editor and clear the search marks
};
struct TGridKeyDecision {
    TGridKeyAct act = gkNone;
    int dx = 0, dy = 0;
    int cmd = 0;
};
enum : std::uint8_t { gsShift = 1, gsCtrl = 2, gsAlt = 4 };
// What key (a virtual key) does with the modifiers (gs*), the edit state and the page size.
TGridKeyDecision GridKey(std::uint16_t key, std::uint8_t mods, bool editMode, bool editorOpen, int pageRows);
// The selection after a move: the current rectangle (start left/top, end right/bottom, not
// normalised) moved or extended by (dx, dy) and clamped to 1 .. (cols, rows).
TRect GridMoveSel(const TRect& cur, const TGridKeyDecision& d, TPoint dataMax);

// Where SetSelection scrolls: the first row to show (unchanged when the row is in view) and
// whether the selection is set through the node (a single cell in view) or directly.
struct TGridShowRow {
    int first = 0;
    bool scrolled = false;
};
// Clamps each corner of sel to 1 .. dataMax.
TRect GridClampSel(const TRect& sel, TPoint dataMax);
// The row to bring into view: the top row for a single cell, the bottom row otherwise.
int GridRowToShow(const TRect& sel);
TGridShowRow GridScrollToRow(int row, int first, int rowNodes, int rows);
// Horizontal offset that shows a cell spanning [cellLeft, cellRight) of the tree: at least
// cellRight + (vBar ? 8 : 0) - paneWidth + 4, at most max(0, cellLeft - rowNumWidth - 5).
int GridScrollToCellX(int offs, int cellLeft, int cellRight, int paneWidth, int rowNumWidth, bool vBarVisible);

// ---- Mouse selection (cells of the grid) --------------------------------------------------
// The rectangle a clicked cell selects: the cell; a header cell its column (rows 1 .. rows,
// top 0 without rows), a row number its row, the corner cell everything.
TRect GridCellRect(int col, int row, TPoint dataMax);
// Moves the end corner of cur to cell (a, b) as a drag or Shift+click does; false: no change.
bool GridExtendSel(TRect& cur, int a, int b, TPoint dataMax);

// ---- Popup enabling ------------------------------------------------------------------------
// What CommandEnabled looks at, gathered by the pane.
struct TGridState {
    int popupCol = -1, popupRow = -1; // the cell under the popup (-1: none)
    int rows = 0;
    int popupColSort = 0;
    bool hasStmt = false, hasAssist = false, sameServer = false;
    bool isPreview = false, previewFull = false; // a preview whose row count equals its block
    bool hasTable = false;
    int editLinkType = 0; // TDMLKeyLinking: 0 klNone
    bool editMode = false;
    int edits = 0, addedRows = 0;
    bool clipboardText = false;
    bool memTbl = false;
    // The result's rows still arrive: the commands that reorder, change or write the whole
    // result wait for its end (added rows would take the raw ids of rows still to come, and a
    // file or report of part of the rows would pass for all of them).
    bool fetching = false;
};
bool GridCommandEnabled(int id, const TGridState& s);
// The popup's items in order (id 0 a separator; ids 2 and the custom commands open sub-menus).
struct TGridMenuItem {
    int id;
    const wchar_t* caption;
    int image; // -1 none
    const wchar_t* shortcut;
};
std::vector<TGridMenuItem> GridMenuItems(bool memTbl);
extern const TGridMenuItem gridSortItems[3];
// Toolbar buttons: left and right groups, 0 a separator.
extern const int gridToolLeft[10], gridToolRight[7];

// ---- Hints ------------------------------------------------------------------------------------
enum TGridHintKind : std::uint8_t { ghNone, ghStats, ghColumn, ghSelectAll, ghNull, ghMultiline };
TGridHintKind GridHintKind(int col, int row, bool inRange, bool isNull, bool isMultiline);
// How long a hint of the kind stays up: the selection statistics 30 s (there is a table to
// read), every other kind the framework's 5 s (0).
constexpr std::uint32_t kGridStatsHintMs = 30000;
constexpr std::uint32_t GridHintStayMs(TGridHintKind k) { return k == ghStats ? kGridStatsHintMs : 0; }
extern const wchar_t* const kGridMultilineHint;

} // namespace qv
