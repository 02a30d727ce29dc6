// The draw grid's geometry and moves as plain values: where each cell lies for the columns'
// widths, the fixed bands and the scroll position, which cell or column border a point hits,
// how far the grid may scroll, where a key moves the current cell, and the order after a
// column was dragged. The Win32 control (win/Grids.h) only carries these out.
#pragma once
#include <cstddef>
#include <vector>

#include "ui/vcl/Align.h"

namespace qv {

struct TGridGeometry {
    std::vector<int> colWidths, rowHeights;
    int fixedCols = 1, fixedRows = 1;
    int leftCol = 1, topRow = 1; // the first scrolling column and row shown
    int lineWidth = 1;           // grid line after each cell
    int clientWidth = 0, clientHeight = 0;

    int ColCount() const { return int(colWidths.size()); }
    int RowCount() const { return int(rowHeights.size()); }
    // The cell's rectangle (its lines excluded); empty when the cell is scrolled away.
    TLayoutRect CellRect(int col, int row) const;
    // The cell under a client point; false outside every cell.
    bool CellAt(int x, int y, int& col, int& row) const;
    // In the fixed rows, the column whose right edge lies within 3 pixels of x (the one to size
    // by dragging); -1 elsewhere.
    int SizingColumnAt(int x, int y) const;
    // The scrolling columns (rows) that fit wholly from leftCol (topRow); at least 1 when any.
    int FullColsFrom(int first) const;
    int FullRowsFrom(int first) const;
    // The largest leftCol and topRow that still fill the client area.
    int MaxLeftCol() const;
    int MaxTopRow() const;
    // Scrolls the least so that the cell is wholly shown (as far as it can be).
    void ScrollInView(int col, int row);
    // Keeps leftCol and topRow inside their ranges.
    void ClampScroll();
};

enum TGridMove { gmLeft, gmRight, gmUp, gmDown, gmPageUp, gmPageDown, gmHome, gmEnd, gmFirst, gmLast, gmNext, gmPrior };
// The current cell after a move key; it never enters the fixed cells. gmNext and gmPrior
// (Tab, Shift+Tab) go on to the next or previous row at a row's end.
void MoveCell(const TGridGeometry& g, TGridMove m, int& col, int& row);

// The order of the items after the one at from was dragged onto position to.
template <class T>
void MoveItem(std::vector<T>& v, int from, int to) {
    if (from < 0 || to < 0 || from >= int(v.size()) || to >= int(v.size()) || from == to) return;
    T item = v[std::size_t(from)];
    v.erase(v.begin() + from);
    v.insert(v.begin() + to, item);
}

} // namespace qv
