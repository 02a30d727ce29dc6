/*
 * Answers the results grid's questions about layout, scrolling, keys, selection and commands from
 * the arguments alone; nothing is remembered between calls, so the caller keeps the selection, the
 * first row and the state flags and applies each answer. A navigation key can run through GridKey
 * to GridMoveSel, then GridRowToShow picks a row and GridScrollToRow turns it into a first row.
 * Clicks start with GridCellRect and grow through GridExtendSel. The vertical functions share the
 * count from GridRowNodes, which includes the header and a last row that may be cut off, and their
 * small offsets (-2, -3, +3) all rest on that count.
 */
#include "exec/results/GridLayout.h"

#include "ui/Pan.h" // the virtual keys of panes

#include <algorithm>

namespace qv {

// Every storage kind without a case here becomes a number column, so a new text, date or binary
// kind needs its own case to get the right colour.
TObjType ColumnKindOfStorage(TRawStorage k) {
    switch (k) {
        case rsCHAR:
        case rsWCHAR:
            return odtStr;
        case rsBINARY:
        case rsTEXTBINARY:
        case rsGUID:
            return odtRaw;
        case rsDATE:
        case rsTIME:
        case rsDATETIME:
        case rsDATETIMETZ:
        case rsINTERVAL:
        case rsINTERVALSTR:
        case rsINTERVALYM:
        case rsINTERVALDS:
            return odtDate;
        default:
            return odtNum;
    }
}

TColor GridTextColor(TObjType typ, TColor paneFont) {
    switch (typ) {
        case odtStr:
            return RGBColor(64, 0, 0);
        case odtDate:
            return RGBColor(64, 64, 0);
        case odtRaw:
            return RGBColor(64, 0, 64);
        default:
            return paneFont;
    }
}

// The dots come on top of the limit: 256 characters stay as they are, while 257 become 256 plus
// three dots, 259 in all.
std::wstring GridShortText(const std::wstring& full) {
    if (full.size() <= kGridTextMax) return full;
    return full.substr(0, kGridTextMax) + L"...";
}

std::wstring GridBinaryText(const std::uint8_t* p, std::size_t n, bool shorten) {
    static const wchar_t hex[] = L"0123456789ABCDEF";
    const std::size_t m = shorten ? std::min(n, kGridBinaryMax) : n;
    std::wstring s = L"0x";
    // Room for the prefix, two digits a byte and the dots: 200 bytes shortened to 128 need at most
    // 2 + 256 + 3 = 261 characters. Zero bytes give just "0x".
    s.reserve(2 + 2 * m + 3);
    for (std::size_t i = 0; i < m; ++i) {
        s += hex[p[i] >> 4];
        s += hex[p[i] & 15];
    }
    if (m < n) s += L"...";
    return s;
}

bool GridHasLineFeed(const std::wstring& s) { return s.find(L'\n') != std::wstring::npos; }

int GridRowNodes(const TGridMetrics& m) {
    // With height 400, top 1, a visible 16-pixel bar and 16-pixel rows, 383 pixels remain: 23
    // whole rows, so 24 nodes. The inner max prevents a division by zero, the outer one a negative
    // count in a pane too small for its header.
    const int avail = m.paneHeight - m.treeTop - (m.hBarVisible ? m.hBarSize : 0);
    return std::max(0, avail / std::max(1, m.rowHeight)) + 1;
}

// The first row is the number of data rows scrolled off above. For 100 rows and 24 nodes the
// maximum is 79: rows 80 to 101 have full height, leaving one blank line after the last row. The
// lower limit of 1 also keeps the division in GridVertPos valid.
int GridVertMax(int rows, int rowNodes) { return std::max(1, rows - rowNodes + 3); }

int GridHorzMax(int treeRight, int paneWidth) { return std::max(1, treeRight - paneWidth + 20); }

int GridClampFirst(int v, int rows, int rowNodes) { return std::clamp(v, 0, GridVertMax(rows, rowNodes)); }

float GridVertPos(int first, int rows, int rowNodes) {
    // Of 24 nodes, one is the header and one may be cut off, so up to 22 rows count as fitting.
    // When first is not 0 a real position is returned even for few rows.
    if (first == 0 && rows <= rowNodes - 2) return -1;
    return float(first) / float(GridVertMax(rows, rowNodes));
}

// One less than the full-height data rows, so a page move keeps one row of context: 21 of 22 for
// 24 nodes.
int GridPageRows(int rowNodes) { return std::max(0, rowNodes - 3); }

namespace {

constexpr int kGridFar = 1 << 30;
constexpr std::uint16_t vkEnd = 0x23, vkHome = 0x24, vkReturn = 0x0D, vkEscape = 0x1B, vkInsert = 0x2D, vkDelete = 0x2E,
                        vkF2 = 0x71, vkF3 = 0x72, vkF5 = 0x74;

TGridKeyDecision Cmd(int id) { return {gkCommand, 0, 0, id}; }

} // namespace

// Navigation keys are settled first and return before the command keys are looked at. The answer
// does not consult GridCommandEnabled; a returned command may still be disabled in the current
// state.
TGridKeyDecision GridKey(std::uint16_t key, std::uint8_t mods, bool editMode, bool editorOpen, int pageRows) {
    const bool ctrlOnly = mods == gsCtrl, none = mods == 0;
    int dx = 0, dy = 0;
    switch (key) {
        case vkLeft:
            dx = -1;
            break;
        case vkRight:
            dx = 1;
            break;
        case vkUp:
            dy = -1;
            break;
        case vkDown:
            dy = 1;
            break;
        case vkPrior:
            dy = -pageRows;
            break;
        case vkNext:
            dy = pageRows;
            break;
        case vkHome: // to the first column; with Ctrl to the first cell (moves clamp at the edges)
        case vkEnd:
            dx = key == vkHome ? -kGridFar : kGridFar;
            if (mods & gsCtrl) dy = dx;
            break;
        default:
            break;
    }
    // Shift extends with every navigation key, but Shift+Ctrl only with Home and End;
    // Shift+Ctrl+Down is a plain move that collapses the selection. Any combination with Alt moves
    // as well.
    if (key == vkLeft || key == vkRight || key == vkUp || key == vkDown || key == vkPrior || key == vkNext ||
        key == vkHome || key == vkEnd)
        return {(mods & ~gsCtrl) == gsShift && (key == vkHome || key == vkEnd || mods == gsShift) ? gkExtend : gkMove,
                dx, dy, 0};
    switch (key) {
        case vkReturn:
            if (!editMode) return {};
            return {editorOpen ? gkCommitEdit : gkOpenEdit, 0, 0, 0};
        case vkEscape:
            return {gkCancelEdit, 0, 0, 0};
        case vkInsert:
            // Ctrl+Ins copies in any mode, whereas plain Ins needs edit mode.
            if (ctrlOnly) return Cmd(gcCopy);
            if (editMode && none) return Cmd(gcAddRow);
            return {};
        case vkDelete:
            if (!editMode) return {};
            if (ctrlOnly) return Cmd(gcDeleteRows);
            // While the in-place editor is open, Del without Ctrl yields no grid action, so it
            // does not set the cell to NULL. Ctrl+Del above does not depend on the editor.
            if (!editorOpen && !(mods & gsCtrl)) return Cmd(gcSetNull);
            return {};
        case vkF2:
            return none ? Cmd(gcEdit) : TGridKeyDecision{};
        case vkF3:
            return none ? Cmd(gcSearchAgain) : TGridKeyDecision{};
        case vkF5:
            return none ? Cmd(gcRefresh) : TGridKeyDecision{};
        default:
            break;
    }
    // Virtual key codes of letters equal their capital ASCII codes, so these cases match whatever
    // the Caps Lock state.
    if (ctrlOnly) switch (key) {
            case 'A':
                return Cmd(gcSelectAll);
            case 'C':
                return Cmd(gcCopy);
            case 'F':
                return Cmd(gcSearch);
            case 'U':
                return Cmd(gcUndo);
            case 'V':
                return Cmd(gcPaste);
            default:
                break;
        }
    return {};
}

TRect GridClampSel(const TRect& sel, TPoint dataMax) {
    // std::clamp needs its upper limit not below the lower one; an empty grid therefore counts as
    // one cell and yields (1, 1).
    const int mx = std::max(1, dataMax.x), my = std::max(1, dataMax.y);
    return {std::clamp(sel.left, 1, mx), std::clamp(sel.top, 1, my), std::clamp(sel.right, 1, mx),
            std::clamp(sel.bottom, 1, my)};
}

namespace {
// Corner moves in 64 bits: Home/End move "far", which must not overflow.
int MoveBy(int v, int d) { return int(std::clamp<long long>((long long)v + d, -(1LL << 30), 1LL << 30)); }
} // namespace

TRect GridMoveSel(const TRect& cur0, const TGridKeyDecision& d, TPoint dataMax) {
    // Without a valid selection the move starts from cell (1, 1), so a first Down lands on row 2.
    TRect cur = cur0.left < 1 || cur0.top < 1 ? TRect{1, 1, 1, 1} : cur0;
    if (d.act == gkExtend) {
        cur.right = MoveBy(cur.right, d.dx);
        cur.bottom = MoveBy(cur.bottom, d.dy);
    } else {
        // A plain move starts from the start corner, not the end corner: with columns 2 to 5 and
        // rows 3 to 6 selected, Down gives the single cell (2, 4), while Shift+Down stretches the
        // rows to 3 to 7.
        cur.left = MoveBy(cur.left, d.dx);
        cur.top = MoveBy(cur.top, d.dy);
        cur.right = cur.left;
        cur.bottom = cur.top;
    }
    // Far moves are cut back here: Ctrl+End in 10 columns and 50 rows ends at (10, 50).
    TRect r = GridClampSel(cur, dataMax);
    if (d.act != gkExtend) {
        r.right = r.left;
        r.bottom = r.top;
    }
    return r;
}

int GridRowToShow(const TRect& sel) { return sel.left == sel.right && sel.top == sel.bottom ? sel.top : sel.bottom; }

TGridShowRow GridScrollToRow(int row, int first, int rowNodes, int rows) {
    TGridShowRow r{first, false};
    // With first 0 and 24 nodes, row 22 is still in view; row 23 gives first 1, which makes it the
    // lowest full-height row.
    if (row - 1 < first)
        r = {row - 1, true};
    else if (row > first + rowNodes - 2)
        r = {row - std::max(1, rowNodes - 2), true};
    // The clamp also applies when no scrolling was needed, so first can change while scrolled
    // stays false.
    r.first = GridClampFirst(r.first, rows, rowNodes);
    return r;
}

int GridScrollToCellX(int offs, int cellLeft, int cellRight, int paneWidth, int rowNumWidth, bool vBarVisible) {
    offs = std::max(offs, cellRight + (vBarVisible ? 8 : 0) - paneWidth + 4);
    // This limit comes second so that the left edge wins when a cell is too wide. In a 300-pixel
    // pane with a 40-pixel number column and a bar, a cell from 400 to 1000 first asks for 712 and
    // is cut to 355.
    offs = std::min(offs, std::max(0, cellLeft - rowNumWidth - 5));
    return std::max(0, offs);
}

TRect GridCellRect(int col, int row, TPoint dataMax) {
    // The corner must be tested before the two single-zero cases, which would otherwise catch it.
    if (col == 0 && row == 0) return {1, 1, dataMax.x, dataMax.y};
    if (row == 0) return {col, dataMax.y > 0 ? 1 : 0, col, dataMax.y};
    if (col == 0) return {1, row, dataMax.x, row};
    return {col, row, col, row};
}

bool GridExtendSel(TRect& cur, int a, int b, TPoint dataMax) {
    const bool allCols = std::min(cur.left, cur.right) == 1 && std::max(cur.left, cur.right) == dataMax.x;
    // The top may be 0 because GridCellRect returns that for a column of an empty grid.
    const bool allRows = std::min(cur.top, cur.bottom) <= 1 && std::max(cur.top, cur.bottom) == dataMax.y;
    if (a == 0) {
        // Dragging over row numbers only works on a selection of whole rows: row 3 dragged to row
        // 6 becomes rows 3 to 6. The header branch below does the same for whole columns.
        if (!allCols || b == cur.bottom || b < 1) return false;
        cur.bottom = b;
        return true;
    }
    if (b == 0) {
        if (!allRows || a == cur.right) return false;
        cur.right = a;
        return true;
    }
    if (a == cur.right && b == cur.bottom) return false;
    cur.right = a;
    cur.bottom = b;
    return true;
}

bool GridCommandEnabled(int id, const TGridState& s) {
    const bool sortOk = s.popupCol > 0 && s.popupRow >= 0 && s.rows > 1;
    const bool refreshOk = s.hasStmt && s.hasAssist && s.sameServer;
    if (s.fetching && id != gcCopy && id != gcSelectAll && id != gcSearch && id != gcSearchAgain) return false;
    switch (id) {
        case gcSort:
            return sortOk;
        case gcSortOriginal:
        case gcSortAsc:
        case gcSortDesc:
            // The ids 20, 21 and 22 minus 20 give the sort values 0, 1 and 2, so the order already
            // in force is disabled. Renumbering the ids breaks this.
            return sortOk && s.popupColSort != id - gcSortOriginal;
        case gcRefresh:
            return refreshOk;
        case gcRetrieveAll:
            return refreshOk && s.isPreview && s.previewFull;
        case gcSaveAsScript:
            return refreshOk && s.hasTable;
        case gcEdit:
            return !s.memTbl && s.hasTable && s.editLinkType != 0;
        case gcAddRow:
        case gcDeleteRows:
        case gcSetNull:
            return !s.memTbl && s.editMode;
        case gcUndo:
            return !s.memTbl && s.editMode && s.edits > 0;
        case gcPaste:
            return !s.memTbl && s.editMode && s.clipboardText;
        case gcSaveChanges:
        case gcSaveChangesAsScript:
            // Added rows are enough by themselves; changes to existing rows also need a table and
            // a key link.
            return !s.memTbl && ((s.hasTable && s.editLinkType != 0 && s.edits > 0) || s.addedRows > 0);
        default:
            return true;
    }
}

const TGridMenuItem gridSortItems[3] = {
    {gcSortAsc, L"Ascending", -1, nullptr},
    {gcSortDesc, L"Descending", -1, nullptr},
    {gcSortOriginal, L"Original", -1, nullptr},
};

// The shortcut texts are labels only; GridKey decides what the keys do, so change both together.
// Image numbers follow the order of kTablePanImageCmds.
std::vector<TGridMenuItem> GridMenuItems(bool memTbl) {
    std::vector<TGridMenuItem> v = {
        {gcCopy, L"Copy", 0, L"Ctrl+C"},
        {gcSelectAll, L"Select All", -1, L"Ctrl+A"},
        {0, nullptr, -1, nullptr},
        {gcSaveAs, L"Save As...", 1, nullptr},
        {gcSaveAsScript, L"Save As Script...", 2, nullptr},
        {gcOpenExcel, L"Open in Excel", 3, nullptr},
        {gcReport, L"Print Report/PDF...", 4, nullptr},
        {gcPivot, L"Pivot/Analyze Data...", 5, nullptr},
        {0, nullptr, -1, nullptr},
        {gcSort, L"Sort", -1, nullptr},
        {0, nullptr, -1, nullptr},
        {gcSearch, L"Search...", 6, L"Ctrl+F"},
        {gcSearchAgain, L"Search Again", 7, L"F3"},
    };
    // The block brings its own leading separator, so the shorter menu of a memory table does not
    // end in one.
    if (!memTbl) {
        const TGridMenuItem edit[] = {
            {0, nullptr, -1, nullptr},
            {gcEdit, L"Edit", 8, L"F2"},
            {gcUndo, L"Undo", 9, L"Ctrl+U"},
            {gcAddRow, L"Add Row", 10, L"Ins"},
            {gcDeleteRows, L"Delete Rows", 11, L"Ctrl+Del"},
            {gcSetNull, L"Set to NULL", -1, L"Del"},
            {gcPaste, L"Paste", 12, L"Ctrl+V"},
            {0, nullptr, -1, nullptr},
            {gcSaveChanges, L"Save Changes", 13, nullptr},
            {gcSaveChangesAsScript, L"Save Changes As Script...", -1, nullptr},
            {0, nullptr, -1, nullptr},
            {gcRefresh, L"Refresh", -1, L"F5"},
            {gcRetrieveAll, L"Retrieve All", -1, nullptr},
        };
        v.insert(v.end(), std::begin(edit), std::end(edit));
    }
    return v;
}

const int gridToolLeft[10] = {gcCopy,   0,       gcSaveAs, gcSaveAsScript, gcOpenExcel,
                              gcReport, gcPivot, 0,        gcSearch,       gcSearchAgain};
const int gridToolRight[7] = {gcEdit, gcUndo, gcAddRow, gcDeleteRows, gcPaste, 0, gcSaveChanges};

const wchar_t* const kGridMultilineHint =
    L"Multi-line value, partial display. Double-click this cell to see the full value.";

// The order of the tests is the priority: inside a selected range the statistics win over the NULL
// and multi-line hints, but header and row-number cells never show them.
TGridHintKind GridHintKind(int col, int row, bool inRange, bool isNull, bool isMultiline) {
    if (inRange && col > 0 && row > 0) return ghStats;
    if (row == 0 && col == 0) return ghSelectAll;
    if (row == 0) return ghColumn;
    if (col == 0) return ghNone;
    if (isNull) return ghNull;
    if (isMultiline) return ghMultiline;
    return ghNone;
}

} // namespace qv
