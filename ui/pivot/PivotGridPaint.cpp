/*
 * Paints a pivot layout cell by cell and remembers where each painted cell went. Measure fills the
 * column widths, which Paint uses and fills itself when their number does not fit the layout.
 * Paint then walks the header columns and rows plus those from the scroll position on, and records
 * the rectangles that CellRect later looks up. The status area is drawn last, below the grid.
 */
#include "ui/pivot/PivotGridPaint.h"

#include <algorithm>

namespace qv {

void TPivotGridPainter::Measure(TPaintCanvas& cv, const TPivotLayout& L, const TPivotGridStyle& st) {
    // 40 pixels is the least width, which a column without texts keeps.
    widths.assign(size_t(L.cols), 40);
    cv.fontName = st.fontName;
    cv.fontSize = st.fontSize;
    for (int r = 0; r < L.rows; ++r)
        for (int c = 0; c < L.cols; ++c) {
            const TPivotLayoutCell& cell = L.Cell(c, r);
            if (cell.text.empty()) continue;
            // Bold has to be chosen as in Paint, for every kind but lkValue, or the measured text
            // would be narrower than the painted one.
            cv.fontBold = cell.kind != TPivotLayoutCell::lkValue;
            // The 12 pixels cover the 5-pixel inset Paint leaves on either side of a text, with 2
            // to spare.
            widths[size_t(c)] = std::max(widths[size_t(c)], cv.TextExtent(cell.text).x + 12);
        }
    cv.fontBold = false;
}

TRect TPivotGridPainter::CellRect(int col, int row) const {
    for (const auto& [k, r] : shown_)
        if (k.first == col && k.second == row) return r;
    return {};
}

void TPivotGridPainter::Paint(TPaintCanvas& cv, const TPivotLayout& L, const TPivotGridStyle& st, const TRect& client,
                              const std::wstring& status) {
    shown_.clear();
    // Only the number of columns is compared. After a change of texts or font that keeps this
    // number, the caller has to run Measure for the widths to follow.
    if (int(widths.size()) != L.cols) Measure(cv, L, st);
    cv.brushClear = false;
    cv.brushColor = clWhite;
    const int gridBottom = client.bottom - st.statusHeight;
    cv.FillRect({client.left, client.top, client.right, gridBottom});
    cv.fontName = st.fontName;
    cv.fontSize = st.fontSize;
    // visible columns: the header columns, then from scrollCol on; rows likewise
    std::vector<int> cols, rows;
    for (int c = 0; c < L.headerCols && c < L.cols; ++c) cols.push_back(c);
    // The scroll position counts from the first column after the headers: with 1 header column and
    // scrollCol 2, columns 0, 3, 4 and so on are shown. The max keeps a negative position from
    // repeating header columns.
    for (int c = std::max(L.headerCols, L.headerCols + scrollCol); c < L.cols; ++c) cols.push_back(c);
    for (int r = 0; r < L.headerRows && r < L.rows; ++r) rows.push_back(r);
    for (int r = std::max(L.headerRows, L.headerRows + scrollRow); r < L.rows; ++r) rows.push_back(r);
    int y = client.top;
    for (int r : rows) {
        if (y >= gridBottom) break;
        int x = client.left;
        for (int c : cols) {
            if (x >= client.right) break;
            const TPivotLayoutCell& cell = L.Cell(c, r);
            // The last visible row is cut at the status area, while a column may reach past the
            // right edge of client.
            const TRect cr{x, y, x + widths[size_t(c)], std::min(y + st.rowHeight, gridBottom)};
            const bool header = cell.kind != TPivotLayoutCell::lkValue && cell.kind != TPivotLayoutCell::lkTotal;
            cv.brushColor = header ? st.headerFill : cell.kind == TPivotLayoutCell::lkTotal ? st.totalFill : clWhite;
            cv.FillRect(cr);
            cv.penColor = st.lineColor;
            cv.Line(cr.right - 1, cr.top, cr.right - 1, cr.bottom);
            cv.Line(cr.left, cr.bottom - 1, cr.right, cr.bottom - 1);
            if (!cell.text.empty()) {
                cv.fontBold = cell.kind != TPivotLayoutCell::lkValue;
                cv.fontColor = clBlack;
                TRect tr{cr.left + 5, cr.top, cr.right - 5, cr.bottom};
                cv.brushClear = true;
                cv.DrawText(
                    tr, cell.text,
                    dtSingleLine | dtVCenter | dtNoPrefix | dtEndEllipsis | (cell.right ? std::uint32_t(dtRight) : 0u));
                cv.brushClear = false;
            }
            // Recorded as painted, so CellRect gives the shortened height for a row that was cut.
            shown_.push_back({{c, r}, cr});
            x += widths[size_t(c)];
        }
        y += st.rowHeight;
    }
    // the status area: a shadow line along its top, the area one pixel lower
    cv.penColor = st.shadowColor;
    cv.Line(client.left, gridBottom, client.right, gridBottom);
    statusRect = {client.left, gridBottom + 1, client.right, client.bottom};
    cv.brushColor = st.statusFill;
    cv.FillRect(statusRect);
    if (!status.empty()) {
        cv.fontBold = false;
        TRect tr{statusRect.left + 6, statusRect.top, statusRect.right - 6, statusRect.bottom};
        cv.brushClear = true;
        cv.DrawText(tr, status, dtSingleLine | dtVCenter | dtNoPrefix);
        cv.brushClear = false;
    }
}

} // namespace qv
