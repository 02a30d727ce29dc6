// Editing a result in its grid, as plain values over the store and the pane's edit list: which
// characters the in-place editor takes, which keys it hands back to the grid, how a clipboard
// text becomes a paste, the validated change with undo, adding and deleting rows, Set to NULL,
// undo, and what a save clears. The pane's window code (win/TablePanEdit.cpp) only carries
// these out; everything here runs without a window.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/TableData.h"
#include "foundation/Geometry.h"
#include "foundation/Variant.h"

namespace qv {

// The pane's edit list, oldest first (TTablePan::editData).
using TEditList = std::vector<std::unique_ptr<TTblEditUndo>>;

// Grid cells are 1-based (column 0 the row numbers, row 0 the header); store indexes 0-based.

// ---- the in-place editor's key filter ----
// Whether a typed character may go into a cell of the storage kind (decimalSep: the locale's).
bool EditorCharAllowed(TRawStorage st, wchar_t ch, wchar_t decimalSep);
// Enter, Esc, Up, Down and F3 (Win32 virtual keys) go to the grid instead of the editor.
bool EditorKeyGoesToPane(unsigned vk);

// Why Edit is refused for a result: held only in memory, not from one table, or no primary or
// unique key of the table whose columns are all in the result (rows could not be told apart).
std::wstring EditRefusedText(const std::wstring& tblName, bool memTbl);

// ---- paste ----
enum class TPasteKind { pkNothing, pkOverwrite, pkAppend, pkFill };
struct TPastePlan {
    TPasteKind kind = TPasteKind::pkNothing;
    // pkOverwrite: one entry per rectangle row, each exactly as wide as the rectangle;
    // pkAppend: one entry per new row (fields beyond the last column are dropped when applied);
    // pkFill: one row of one field.
    std::vector<std::vector<std::wstring>> rows;
    TRect target; // pkOverwrite: the normalised rectangle (1-based)
};
// headerLine: the clipboard's table marker said the text starts with a header line. sel: the
// selection's rectangles (1-based cells, any corner order). One line break at the very end of
// the text ends its last line and counts for nothing (spreadsheets end their copies so).
TPastePlan PlanPaste(std::wstring text, bool headerLine, const std::vector<TRect>& sel);
TRect NormRect(const TRect& r);

// ---- changes with undo ----
// The refused value of SetCellChecked: the text of the error box.
std::wstring RefusedValueText(const TVariant& value, const std::wstring& colName, const std::wstring& why);
// Records the state of cell (col, row) before a change: col > 0 a cell (its value saved), col -1
// an added row (colId -2), col 0 a deleted row (colId -1).
void PushUndo(TTableData& tbl, TEditList& edits, int col, int row);
// CheckCell, PushUndo, SetCell. False with *error (the box's text) when the value is refused;
// the cell and the list are then unchanged.
bool SetCellChecked(TTableData& tbl, TEditList& edits, int col, int row, const TVariant& value, std::wstring* error);
// Appends an all-NULL row with its undo entry; its display row (0-based).
int AddEditRow(TTableData& tbl, TEditList& edits);
// Deletes the rows of rect (normalised, 1-based) bottom up, each with an undo entry. An added
// row goes from the store for good: its entries leave the list and the later added rows' entries
// follow their new raw ids, so undo goes on with the edits before it.
void DeleteEditRows(TTableData& tbl, TEditList& edits, const TRect& rect);
// Set to NULL over the selection: right to left, bottom up; non-nullable columns are skipped
// (*skipped). Stops at the first refused value (its error in *error), false.
bool SetNullCells(TTableData& tbl, TEditList& edits, const std::vector<TRect>& sel, bool* skipped, std::wstring* error);
// What Undo did, for the pane to show.
struct TUndoResult {
    bool done = false;    // an entry was undone and removed
    bool refresh = false; // rows came or went: rebind the grid
    int col = 0, row = 0; // the grid cell to show and select (1-based); row 0: none
};
TUndoResult UndoLast(TTableData& tbl, TEditList& edits);
// Whether cell (x, y) of the grid changed since the last save.
bool IsCellModified(const TTableData& tbl, const TEditList& edits, int x, int y);
// Applies a paste plan through SetCellChecked inside an update bracket; the first refused value
// rolls back rows, cells and the list and gives false with its cell (1-based) and error.
bool ApplyPaste(TTableData& tbl, TEditList& edits, const TPastePlan& plan, const std::vector<TRect>& sel,
                TPoint* refusedCell, std::wstring* error);
} // namespace qv
