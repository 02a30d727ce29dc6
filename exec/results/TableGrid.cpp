#include "exec/results/TableGrid.h"

#include <algorithm>

#include "db/DbHelpers.h"

namespace qv {

std::wstring GridCellText(TTableData& td, int col, int row) {
    if (td.CellIsNull(col, row)) return L"(null)";
    std::wstring s = td.GetCell(col, row);
    for (wchar_t& c : s)
        if (c == L'\r' || c == L'\n' || c == L'\t') c = L' ';
    return s;
}

TPNTableGrid::TPNTableGrid(std::uint32_t code, TPNGroup* parent, TPNData data, TTableData* t)
    : TPanNode(code, parent, data), td(t) {}

int TPNTableGrid::RowHeight() const { return pan->charSize.y + 4; }

void TPNTableGrid::Measure() {
    TPaintCanvas& cv = pan->site->Canvas(0);
    const int nc = td ? td->ColsCnt() : 0, nr = td ? td->RowsCnt() : 0;
    colWidths.assign(size_t(nc) + 1, 0);
    colWidths[0] = cv.TextExtent(std::to_wstring(std::max(nr, 1))).x + 2 * kGridPadX;
    for (int c = 0; c < nc; ++c) {
        int w = cv.TextExtent(td->cols[size_t(c)].colName).x;
        for (int r = 0; r < nr && w < kGridMaxColWidth; ++r) w = std::max(w, cv.TextExtent(GridCellText(*td, c, r)).x);
        colWidths[size_t(c) + 1] = std::min(w, kGridMaxColWidth) + 2 * kGridPadX;
    }
    int total = 0;
    for (int w : colWidths) total += w;
    Resize(total + 1, (nr + 1) * RowHeight() + 1);
}

int TPNTableGrid::RowAt(int paneY) const {
    const int y = paneY + pan->offs.y - top;
    const int r = y / RowHeight() - 1;
    return y >= 0 && td && r >= 0 && r < td->RowsCnt() ? r : -1;
}

void TPNTableGrid::_Paint(TPaintData&) {
    if (!td) return;
    TPaintCanvas& cv = pan->Canvas();
    const int rh = RowHeight(), nr = td->RowsCnt(), nc = td->ColsCnt();
    // Rows in view only: from the first whose bottom is below the pane's top.
    const int first = std::max(0, (0 - top) / rh - 1), last = std::min(nr, (pan->PanelHeight() - top) / rh + 1);
    cv.brushClear = false;
    auto cellRect = [&](int x, int w, int y) { return TRect{x, y, x + w, y + rh}; };
    auto paintRow = [&](int y, int r) {
        int x = left;
        for (int c = 0; c <= nc; ++c) {
            const int w = colWidths[size_t(c)];
            const TRect cr = cellRect(x, w, y);
            cv.brushColor = r < 0 || c == 0 ? kGridHeaderColor : pan->pnlColor;
            cv.FillRect(cr);
            std::wstring text;
            cv.fontColor = pan->fontColor;
            if (r < 0)
                text = c == 0 ? std::wstring() : td->cols[size_t(c) - 1].colName;
            else if (c == 0)
                text = std::to_wstring(r + 1);
            else {
                text = GridCellText(*td, c - 1, r);
                if (td->CellIsNull(c - 1, r)) cv.fontColor = kGridNullColor;
            }
            cv.brushClear = true;
            TRect tr{cr.left + kGridPadX, cr.top + 2, cr.right - kGridPadX, cr.bottom};
            cv.DrawText(tr, text, dtSingleLine | dtNoPrefix | dtEndEllipsis);
            cv.brushClear = false;
            cv.penColor = kGridLineColor;
            cv.Line(cr.right - 1, cr.top, cr.right - 1, cr.bottom);
            cv.Line(cr.left, cr.bottom - 1, cr.right, cr.bottom - 1);
            x += w;
        }
    };
    for (int r = first; r < last; ++r) paintRow(top + (r + 1) * rh, r);
    // The header stays on top of the rows scrolled under it.
    paintRow(std::max(top, 0), -1);
}

} // namespace qv
