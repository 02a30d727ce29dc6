// What the cells of a results grid show, read from the result-set store: the column
// descriptions of the grid (kind, hint), a cell's shortened or full text with its NULL and
// multi-line marks, and the width that fits a column. Only the rows asked for are read, so a
// large result costs no more than a small one.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "exec/results/GridLayout.h"

namespace qv {

class TBaseTableData;

// A cell as the grid draws it. Text of data cells comes from the store's cell buffer: 8-bit
// and wide text as they are, binary as "0x" + hex digits.
struct TGridCell {
    std::wstring text;
    bool isNull = false, isMultiline = false, isWide = true;
    bool failed = false; // reading raised: the cell is marked and shows no text
};
// col and row are the grid's (1-based; 0 the row-number column / the header row). shorten:
// the drawn text (256 characters, 128 bytes of binary, then "..."); else the full text.
TGridCell GridCellText(TBaseTableData& td, int col, int row, bool shorten);
// The grid's columns: [0] the row-number column, then one per result column with its kind
// and hint ("<type>, nullable" or "<type>, not null") and no sort.
std::vector<TTableCol> GridColumns(const TBaseTableData& td);
// The width that fits column col: the widest measured text + 6 over the header and the first
// 1000 rows (header cells of data columns 32 more for the sort mark); capped at 200 unless
// uncapped. measure gives a text's width in pixels.
int GridFitWidth(TBaseTableData& td, int col, bool uncapped, const std::function<int(const std::wstring&)>& measure);

} // namespace qv
