/*
 * Turns row numbers into painted cells, and mouse actions into selections, sorting, column widths
 * and editing. TPRow::SetRow makes or drops the pairs of cell and splitter; a cell takes its
 * column from its own Data and its row from its parent, so a rebound row needs no new cells. The
 * nodes share the pane's state: tblCols for widths and sort states, tblSel for the selected
 * rectangles, nSelect for the one selected node, and fndRes for search matches. Selection changes
 * go through tblSel, are followed by a repaint and then told to the pane by SelectionChanged.
 */
#include "exec/results/win/TablePanNodes.h"

#include <algorithm>

#include "db/TableData.h"
#include "exec/results/win/TablePan.h"

#undef DrawText // windows.h names the canvas operations after their Win32 twins
#undef TextOut

namespace qv {

TTablePan& TPRow::Grid() const { return *static_cast<TTablePan*>(pan); }

// Children alternate between cell and splitter, so the cell of column 3 is child 6 and its
// splitter child 7. A column out of range gives null.
TPCell* TPRow::Cell(int col) const {
    const int i = 2 * col;
    return i >= 0 && i < KidCount() ? static_cast<TPCell*>(Kid(i)) : nullptr;
}

// Cells are made only when the row has none. A row that keeps its cells does not pick up a changed
// number of columns here.
void TPRow::SetRow(int row) {
    TTablePan& g = Grid();
    Data.int_ = row;
    if (row > g.dataMax.y || !g.Table()) {
        kids.Clear();
        return;
    }
    if (KidCount() == 0 && !g.tblCols.empty()) {
        for (int c = 0; c < int(g.tblCols.size()); ++c) {
            auto* cell = AddKid<TPCell>(pnGridCell, PNDataInt(c));
            // The cell must exist before its splitter, whose constructor reads the cell's Height
            // through this pointer.
            auto* sp = AddKid<TPColSplitter>(pnGridSplitter, PNData(cell));
            sp->color = row == 0 ? g.clr.row1 : g.clr.grid;
            if (c == 0) cell->canScroll = sp->canScroll = false;
        }
    }
    // A reused row may have changed between header and data, so splitters it already had need
    // their colour set again.
    for (int i = 0; i < KidCount(); i += 2)
        static_cast<TPColSplitter*>(Kid(i + 1))->color = row == 0 ? g.clr.row1 : g.clr.grid;
    // The top row of the current rectangle keeps its left cell as the selected node.
    const TRect cur = g.tblSel->GetCurSel();
    if (cur.top == row && row > 0 && cur.left >= 1)
        if (TPCell* c = Cell(cur.left)) {
            // The flags are set directly because SetSelected would also rewrite tblSel according
            // to the keys held down, and this runs while rows are merely being rebound.
            if (g.nSelect && g.nSelect != c) g.nSelect->is_select = false;
            g.nSelect = c;
            c->is_select = true;
        }
}

void TPRow::_Paint(TPaintData&) {
    // Scrolling cells first, then the fixed row-number cell and splitter over them.
    for (int i = 2; i < KidCount(); ++i) Kid(i)->Paint();
    for (int i = 0; i < std::min(2, KidCount()); ++i) Kid(i)->Paint();
}

// Tests in the reverse of the paint order, so the node drawn last wins a shared point: child 1,
// child 0, then from the last child down to 2.
TPanNode* TPRow::HitTest(int x, int y) {
    if (!is_visible || KidCount() == 0) return nullptr;
    for (int i = std::min(2, KidCount()) - 1; i >= 0; --i)
        if (TPanNode* hit = Kid(i)->HitTest(x, y)) return hit;
    for (int i = KidCount() - 1; i >= 2; --i)
        if (TPanNode* hit = Kid(i)->HitTest(x, y)) return hit;
    return nullptr;
}

TPCell::TPCell(std::uint32_t code, TPNGroup* parent, TPNData data) : TPanNode(code, parent, data) { AdjustRect(); }

// The width comes from tblCols, so the cells of a column agree in every row; a column beyond
// tblCols gets width 0.
void TPCell::AdjustRect() {
    TTablePan& g = Grid();
    const int c = Col();
    Width = c < int(g.tblCols.size()) ? g.tblCols[size_t(c)].width : 0;
    Height = g.RowHeight();
}

// Stores the width in tblCols, where AdjustRect of the column's other cells finds it, and then
// lets the editor follow. Width never goes below 6 pixels: a drag to 2 stores 6.
void TPCell::Resize(int w, int h) {
    TTablePan& g = Grid();
    if (Col() < int(g.tblCols.size())) g.tblCols[size_t(Col())].width = std::max(6, w);
    TPanNode::Resize(std::max(6, w), h);
    g.EditorPlace();
}

// Must match the place where _Paint draws the mark, 2 pixels in from the right and 3 down. With
// Right() 200 and a scroll offset of 50, the area ends at x 148; the fixed column ignores the
// offset.
TRect TPCell::SortMarkRect() const {
    const int ox = canScroll ? pan->offs.x : 0;
    const int r = Right() - ox - 2;
    return {r - kSortMarkSize, top + 3, r, top + 3 + kSortMarkSize};
}

// Reads the cell's text on each paint and leaves isNull, isMultiline and isException behind;
// SetMouseOver later relies on isNull. The corner cell at 0, 0 reads no text.
void TPCell::_Paint(TPaintData&) {
    TTablePan& g = Grid();
    TPaintCanvas& cv = pan->Canvas();
    const int col = Col(), row = Row();
    const TRect r = Rect2();
    const bool fixed = row == 0 || col == 0;
    TGridCell cell;
    isException = false;
    if (g.Table() && !(row == 0 && col == 0)) {
        cell = GridCellText(*g.Table(), col, row, true);
        isException = cell.failed;
    }
    isNull = cell.isNull;
    isMultiline = cell.isMultiline;
    const TObjType typ = col < int(g.tblCols.size()) ? g.tblCols[size_t(col)].typ : odtStr;
    cv.fontBold = false;
    cv.fontUnderline = false;
    cv.fontColor = fixed ? g.fontColor : GridTextColor(typ, g.fontColor);

    // The match of this cell, newest first.
    const TRect* match = nullptr;
    if (!fixed)
        for (auto it = g.fndRes.rbegin(); it != g.fndRes.rend(); ++it)
            if (it->left == col && it->top == row) {
                match = &*it;
                break;
            }
    TColor bg;
    // The first state that applies picks the background: selection, match, mouse over, fixed cell,
    // modified, then the row stripes. A modified cell under the mouse therefore shows the
    // mouse-over colour, and a fixed cell turns navy only when none of the earlier states holds.
    const bool inSel = !fixed && g.tblSel->IsPointInSel(col, row);
    if (inSel)
        bg = match ? (g.clr.sel | kGridSelMatchMix) : g.clr.sel;
    else if (match)
        bg = kGridMatchColor;
    else if (is_mOver)
        bg = g.clr.hili;
    else if (fixed) {
        bg = g.clr.fixed;
        cv.fontColor = clNavy;
    } else if (g.IsModified(col, row))
        bg = kGridModifiedColor;
    else
        bg = row % 2 ? g.clr.row1 : g.clr.row2;
    cv.brushColor = bg;
    cv.brushClear = false;
    bool defaultDraw = true;
    // The handler can take over the drawing by clearing defaultDraw. An exception from it marks
    // the cell as failed instead of leaving the paint; the error colour is set afterwards, so it
    // replaces whatever brush the handler left.
    if (g.OnDrawCell) {
        try {
            g.OnDrawCell(this, cv, cell.text.c_str(), cell.isWide, col, row, defaultDraw);
        } catch (const std::exception&) {
            isException = true;
        }
    }
    if (isException) cv.brushColor = kGridErrorColor;
    if (defaultDraw || isException) cv.FillRect({r.left - 1, r.top, r.right + 1, r.bottom});

    if (defaultDraw && !cell.text.empty()) {
        TRect tr{r.left + 2, r.top + 1, r.right - 2, r.bottom};
        std::uint32_t align = fixed ? dtCenter : typ == odtNum ? dtRight : 0;
        if (row == 0 && col > 0) tr.right -= kSortMarkSize + 2; // the text keeps clear of the mark
        const std::uint32_t flags = dtSingleLine | dtNoPrefix | dtEndEllipsis | align;
        cv.brushClear = true;
        if (!match) {
            // A text that fits is placed by its width and drawn in one call; only a text that
            // does not fit takes the slower path that ends it in "...".
            const int tw = cv.TextExtent(cell.text).x, avail = tr.right - tr.left;
            if (tw <= avail) {
                // With tr.left 10, tr.right 110 and a text 40 wide, right alignment gives x 70,
                // centring 40 and left alignment 10.
                const int x = align == dtRight    ? tr.right - tw
                              : align == dtCenter ? tr.left + (avail - tw) / 2
                                                  : tr.left;
                cv.TextOut(x, tr.top, cell.text, &tr);
            } else
                cv.DrawText(tr, cell.text, flags);
        } else {
            // Before, match, after: placed by measuring, the match in the match colour.
            const int start = std::max(0, match->right - 1);
            // A match keeps column and row in left and top, the 1-based start in right and the
            // length in bottom. In "invoice 42", right 9 and bottom 2 give start 8, so the parts
            // are "invoice ", "42" and nothing.
            const int len = std::max(0, match->bottom);
            const std::wstring& t = cell.text;
            // substr throws when its start lies past the end, so each part is checked against the
            // text's size; a match beyond the present text yields empty parts.
            const std::wstring a = t.substr(0, std::min<size_t>(t.size(), size_t(start)));
            const std::wstring m = size_t(start) < t.size() ? t.substr(size_t(start), size_t(len)) : std::wstring();
            const std::wstring z = size_t(start + len) < t.size() ? t.substr(size_t(start + len)) : std::wstring();
            const int wa = cv.TextExtent(a).x, wm = cv.TextExtent(m).x, wz = cv.TextExtent(z).x;
            int x = tr.left;
            if (align == dtRight)
                x = tr.right - (wa + wm + wz);
            else if (align == dtCenter)
                x = tr.left + (tr.right - tr.left - (wa + wm + wz)) / 2;
            const TColor textColor = cv.fontColor;
            const TColor hl = g.MatchTextColor();
            TRect p1{x, tr.top, x + wa, tr.bottom}, p2{x + wa, tr.top, x + wa + wm, tr.bottom},
                p3{x + wa + wm, tr.top, std::min(tr.right, x + wa + wm + wz), tr.bottom};
            cv.DrawText(p1, a, dtSingleLine | dtNoPrefix);
            cv.fontColor = hl;
            cv.DrawText(p2, m, dtSingleLine | dtNoPrefix);
            cv.fontColor = textColor;
            cv.DrawText(p3, z, dtSingleLine | dtNoPrefix | dtEndEllipsis);
        }
        cv.brushClear = false;
    }
    // The sort mark of data columns' header cells.
    if (row == 0 && col > 0) {
        const int sort = col < int(g.tblCols.size()) ? g.tblCols[size_t(col)].sort : 0;
        // A sorted column shows its own mark, 2 or 3, even under the mouse; the mouse-over mark 1
        // appears only while the column is unsorted.
        const int image = sort == 1 ? 2 : sort == 2 ? 3 : (is_mOver && isOverSort) ? 1 : 0;
        const TPixmap& pm = GridSortMark(image);
        cv.DrawTransparent(r.right - 2 - pm.width, r.top + 3, pm, clWhite);
    }
    // The line under the cell, one pixel beyond it on both sides. Lines and marks are filled
    // spans: one call each, the cheapest drawing there is.
    cv.brushClear = false;
    cv.brushColor = col == 0 ? g.clr.row1 : g.clr.grid;
    cv.FillRect({r.left - 1, r.bottom - 1, r.right + 1, r.bottom});
    // Corner marks: NULL green, multi-line red.
    if (!fixed && (cell.isNull || cell.isMultiline)) {
        cv.brushColor = cell.isNull ? kGridNullMark : kGridMultiMark;
        // Four spans of width 4, 3, 2 and 1 make a triangle in the top left corner. NULL takes
        // precedence over multi-line.
        for (int i = 0; i < 4; ++i) cv.FillRect({r.left, r.top + i, r.left + 4 - i, r.top + i + 1});
    }
}

// The order matters: the pane's handler may claim a left press, then the sort mark takes it, and
// only then does selection begin.
void TPCell::MouseDown(TMouseData& md) {
    TTablePan& g = Grid();
    const int col = Col(), row = Row();
    if (g.OnMouseDown && md.msg == wmLButtonDown) {
        bool handled = false;
        g.OnMouseDown(this, col, row, md.x(), md.y(), handled);
        if (handled) return;
    }
    if (md.msg == wmLButtonDown && row == 0 && col > 0 && isOverSort) {
        const int sort = g.tblCols[size_t(col)].sort;
        // Asks for the next state, so 0 becomes 1, 1 becomes 2 and 2 is passed on as 3. Returning
        // here skips the base class, so this press selects nothing.
        g.Sorting(col, sort + 1);
        pan->mdown.node = nullptr;
        return;
    }
    if (g.tblSel->IsRange()) {
        // A right press inside a selected range leaves the range as it is.
        if (md.msg == wmRButtonDown && g.tblSel->IsPointInSel(col, row) && col > 0 && row > 0) return;
        // While a range is selected this cell stops counting as the selected node, so wasSelected
        // is false below and the click cannot open the editor.
        if (g.nSelect == this) {
            g.nSelect = nullptr;
            is_select = false;
        }
    }
    // Read before the base call, which may make this cell the selected node.
    const bool wasSelected = g.nSelect == this;
    TPanNode::MouseDown(md);
    pan->mdown.node = nullptr;
    // A second click on the selected cell opens the editor in edit mode.
    if (wasSelected && md.msg == wmLButtonDown && g.editMode && col > 0 && row > 0 && !g.EditorOpen())
        g.EditorCommit(true);
}

void TPCell::MouseMove(TMouseData& md) {
    TTablePan& g = Grid();
    if (pan->mdown.flag && (md.btn & mkLButton)) {
        // A drag extends the current rectangle to every cell entered.
        TRect cur = g.tblSel->GetCurSel();
        // A negative left means there is no current rectangle to extend. The repaint and the
        // notice follow only when GridExtendSel reports success.
        if (cur.left >= 0 && GridExtendSel(cur, Col(), Row(), g.dataMax)) {
            g.tblSel->SetCurSel(cur);
            pan->Repaint();
            g.SelectionChanged();
        }
        return;
    }
    if (Row() == 0 && Col() > 0) {
        const TRect m = SortMarkRect();
        const bool over = md.x() >= m.left && md.x() < m.right && md.y() >= m.top && md.y() < m.bottom;
        // Repaints only on crossing the mark's edge, not on every move. The right and bottom edges
        // count as outside.
        if (over != isOverSort) {
            isOverSort = over;
            Paint();
        }
    }
}

void TPCell::MouseDblClick(TMouseData&) {
    TTablePan& g = Grid();
    if (Col() > 0 && Row() > 0) g.ShowCellText(Col(), Row());
}

void TPCell::SetMouseOver(bool val) {
    TTablePan& g = Grid();
    // Cleared before the base call, so a repaint made there no longer shows the mouse-over mark.
    if (!val && Row() == 0) isOverSort = false;
    const bool inSelOld = g.hintInSel;
    TPanNode::SetMouseOver(val);
    if (val) {
        const bool inSel = g.tblSel->IsRange() && g.tblSel->IsPointInSel(Col(), Row());
        g.hintInSel = inSel;
        // Moving into or out of the selected range drops the hint, since hintInSel has changed;
        // moving between two cells of the range keeps it.
        if (inSel != inSelOld) g.HideHint();
    } else if (Row() == 0 || isNull)
        g.HideHint();
}

// Ctrl alone adds a rectangle, Shift alone extends the current one, and anything else, including
// Ctrl with Shift, replaces the selection. Deselecting with just one of the two held keeps tblSel,
// so the earlier rectangles are there to add to or extend.
void TPCell::SetSelected(bool val) {
    TTablePan& g = Grid();
    const std::uint8_t mods = TTablePan::modsNow();
    const bool ctrlOnly = mods == gsCtrl, shiftOnly = mods == gsShift;
    const bool wasRange = g.tblSel->IsRange();
    is_select = val;
    if (val) {
        // A press on the sort mark must not alter the selected rectangles.
        if (Row() == 0 && isOverSort) return;
        const TRect r = GridCellRect(Col(), Row(), g.dataMax);
        if (ctrlOnly)
            g.tblSel->AddCurSel(r);
        else if (shiftOnly) {
            TRect cur = g.tblSel->GetCurSel();
            if (cur.left < 0)
                g.tblSel->SetSel(r);
            else if (GridExtendSel(cur, Col() == 0 ? 0 : r.right, Row() == 0 ? 0 : r.bottom, g.dataMax))
                g.tblSel->SetCurSel(cur);
        } else
            g.tblSel->SetSel(r);
    } else if (!ctrlOnly && !shiftOnly) {
        g.tblSel->DelSel();
    }
    // A range before or after the change affects other cells too, so the whole pane is repainted;
    // otherwise this cell is enough.
    if (wasRange || g.tblSel->IsRange())
        pan->Repaint();
    else
        Paint();
    g.SelectionChanged();
}

// Data must hold a cell that already has its Height.
TPColSplitter::TPColSplitter(std::uint32_t code, TPNGroup* parent, TPNData data) : TPNSplitter(code, parent, data) {
    Height = static_cast<TPanNode*>(data.pp.p)->Height;
}

void TPColSplitter::_Paint(TPaintData&) {
    TPaintCanvas& cv = pan->Canvas();
    cv.brushClear = false;
    cv.brushColor = color;
    // Fills one pixel column only, at left + 1; the rest of the splitter's area is not painted
    // here.
    cv.FillRect({left + 1, top, left + 2, Bottom()});
}

void TPColSplitter::AdjustRect() {
    if (auto* n = static_cast<TPanNode*>(Data.pp.p)) Height = n->Height;
}

void TPColSplitter::MouseDblClick(TMouseData&) {
    auto* cell = static_cast<TPCell*>(Data.pp.p);
    if (cell) cell->Grid().AutoFit(cell->Col(), true);
}

} // namespace qv
