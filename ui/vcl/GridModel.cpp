#include "ui/vcl/GridModel.h"

#include <algorithm>

namespace qv {

namespace {

// The x of each shown column's left edge, in order: the fixed ones, then leftCol onwards.
int LeftOf(const TGridGeometry& g, int col) {
    int x = 0;
    for (int c = 0; c < g.fixedCols && c < g.ColCount(); ++c) {
        if (c == col) return x;
        x += g.colWidths[size_t(c)] + g.lineWidth;
    }
    if (col < g.leftCol) return -1;
    for (int c = g.leftCol; c < g.ColCount(); ++c) {
        if (c == col) return x;
        x += g.colWidths[size_t(c)] + g.lineWidth;
        if (x > g.clientWidth) return -1;
    }
    return -1;
}

int TopOf(const TGridGeometry& g, int row) {
    int y = 0;
    for (int r = 0; r < g.fixedRows && r < g.RowCount(); ++r) {
        if (r == row) return y;
        y += g.rowHeights[size_t(r)] + g.lineWidth;
    }
    if (row < g.topRow) return -1;
    for (int r = g.topRow; r < g.RowCount(); ++r) {
        if (r == row) return y;
        y += g.rowHeights[size_t(r)] + g.lineWidth;
        if (y > g.clientHeight) return -1;
    }
    return -1;
}

int FixedWidth(const TGridGeometry& g) {
    int x = 0;
    for (int c = 0; c < g.fixedCols && c < g.ColCount(); ++c) x += g.colWidths[size_t(c)] + g.lineWidth;
    return x;
}

int FixedHeight(const TGridGeometry& g) {
    int y = 0;
    for (int r = 0; r < g.fixedRows && r < g.RowCount(); ++r) y += g.rowHeights[size_t(r)] + g.lineWidth;
    return y;
}

} // namespace

TLayoutRect TGridGeometry::CellRect(int col, int row) const {
    if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount()) return {};
    const int x = LeftOf(*this, col), y = TopOf(*this, row);
    if (x < 0 || y < 0) return {};
    return Bounds(x, y, colWidths[size_t(col)], rowHeights[size_t(row)]);
}

bool TGridGeometry::CellAt(int x, int y, int& col, int& row) const {
    if (x < 0 || y < 0) return false;
    col = row = -1;
    for (int c = 0; c < ColCount(); ++c) {
        const int left = LeftOf(*this, c);
        if (left >= 0 && x >= left && x < left + colWidths[size_t(c)] + lineWidth) col = c;
    }
    for (int r = 0; r < RowCount(); ++r) {
        const int top = TopOf(*this, r);
        if (top >= 0 && y >= top && y < top + rowHeights[size_t(r)] + lineWidth) row = r;
    }
    return col >= 0 && row >= 0;
}

int TGridGeometry::SizingColumnAt(int x, int y) const {
    if (y < 0 || y >= FixedHeight(*this)) return -1;
    for (int c = 0; c < ColCount(); ++c) {
        const int left = LeftOf(*this, c);
        if (left < 0) continue;
        const int edge = left + colWidths[size_t(c)];
        if (x >= edge - 3 && x <= edge + 3) return c;
    }
    return -1;
}

int TGridGeometry::FullColsFrom(int first) const {
    int x = FixedWidth(*this), n = 0;
    for (int c = first; c < ColCount(); ++c) {
        x += colWidths[size_t(c)] + lineWidth;
        if (x > clientWidth && n > 0) break;
        ++n;
        if (x > clientWidth) break;
    }
    return n;
}

int TGridGeometry::FullRowsFrom(int first) const {
    int y = FixedHeight(*this), n = 0;
    for (int r = first; r < RowCount(); ++r) {
        y += rowHeights[size_t(r)] + lineWidth;
        if (y > clientHeight && n > 0) break;
        ++n;
        if (y > clientHeight) break;
    }
    return n;
}

int TGridGeometry::MaxLeftCol() const {
    if (ColCount() <= fixedCols) return fixedCols;
    int room = clientWidth - FixedWidth(*this), c = ColCount();
    while (c > fixedCols && room >= colWidths[size_t(c - 1)] + lineWidth) {
        room -= colWidths[size_t(c - 1)] + lineWidth;
        --c;
    }
    return std::clamp(c, fixedCols, ColCount() - 1);
}

int TGridGeometry::MaxTopRow() const {
    if (RowCount() <= fixedRows) return fixedRows;
    int room = clientHeight - FixedHeight(*this), r = RowCount();
    while (r > fixedRows && room >= rowHeights[size_t(r - 1)] + lineWidth) {
        room -= rowHeights[size_t(r - 1)] + lineWidth;
        --r;
    }
    return std::clamp(r, fixedRows, RowCount() - 1);
}

void TGridGeometry::ClampScroll() {
    leftCol = std::clamp(leftCol, fixedCols, std::max(fixedCols, MaxLeftCol()));
    topRow = std::clamp(topRow, fixedRows, std::max(fixedRows, MaxTopRow()));
}

void TGridGeometry::ScrollInView(int col, int row) {
    if (col >= fixedCols && col < ColCount()) {
        if (col < leftCol) leftCol = col;
        while (leftCol < col && leftCol + FullColsFrom(leftCol) <= col) ++leftCol;
    }
    if (row >= fixedRows && row < RowCount()) {
        if (row < topRow) topRow = row;
        while (topRow < row && topRow + FullRowsFrom(topRow) <= row) ++topRow;
    }
    ClampScroll();
}

void MoveCell(const TGridGeometry& g, TGridMove m, int& col, int& row) {
    const int firstCol = g.fixedCols, lastCol = g.ColCount() - 1;
    const int firstRow = g.fixedRows, lastRow = g.RowCount() - 1;
    if (lastCol < firstCol || lastRow < firstRow) return;
    const int page = std::max(1, g.FullRowsFrom(g.topRow));
    switch (m) {
        case gmLeft:
            --col;
            break;
        case gmRight:
            ++col;
            break;
        case gmUp:
            --row;
            break;
        case gmDown:
            ++row;
            break;
        case gmPageUp:
            row -= page;
            break;
        case gmPageDown:
            row += page;
            break;
        case gmHome:
            col = firstCol;
            break;
        case gmEnd:
            col = lastCol;
            break;
        case gmFirst:
            col = firstCol;
            row = firstRow;
            break;
        case gmLast:
            col = lastCol;
            row = lastRow;
            break;
        case gmNext:
            if (col >= lastCol && row < lastRow) {
                col = firstCol;
                ++row;
            } else {
                ++col;
            }
            break;
        case gmPrior:
            if (col <= firstCol && row > firstRow) {
                col = lastCol;
                --row;
            } else {
                --col;
            }
            break;
    }
    col = std::clamp(col, firstCol, lastCol);
    row = std::clamp(row, firstRow, lastRow);
}

} // namespace qv
