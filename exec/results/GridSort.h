// Sorting a result in the grid: which keys the user chose (Sorting) and the reordering of the
// store's display rows by those keys (Sort). Rows move only through the store's row
// indirection (SwapRows); row data never moves.
#pragma once
#include <string>
#include <vector>

#include "exec/results/GridLayout.h"

namespace qv {

// One value as the sort compares it: numbers and dates by value, wide and 8-bit texts by
// text. NULL is empty text.
struct TGridSortValue {
    enum TKind : unsigned char { svText, svWide, svNumber } kind = svText;
    double num = 0;
    std::wstring text;
};
// < 0, 0, > 0. A number or date is greater than any text; texts compare ignoring case.
int CompareGridValues(const TGridSortValue& a, const TGridSortValue& b);

// What sorting needs of a result: its display rows, their values and raw ids, and the swap.
class IGridSortRows {
public:
    virtual ~IGridSortRows() = default;
    virtual int RowCount() = 0;
    // col 1-based, row 0-based display row.
    virtual TGridSortValue Value(int col, int row) = 0;
    virtual int RawId(int row) = 0;
    virtual void SwapRows(int a, int b) = 0;
};

// The key change of a click or a menu item: sortId above 2 counts as 0; multi (Ctrl alone)
// adds, changes or removes the column as a further key, else it becomes the only key.
// False when nothing changed (removing a key that was not there).
bool GridSorting(std::vector<TTableCol>& cols, std::vector<TPoint>& sortCols, int colId, int sortId, bool multi);
// Orders the rows by sortCols (x column, y 1 asc / 2 desc), or back to fetch order (raw ids)
// without keys. Equal rows keep their order. Reads every key value once.
void GridSort(IGridSortRows& rows, const std::vector<TPoint>& sortCols);

} // namespace qv
