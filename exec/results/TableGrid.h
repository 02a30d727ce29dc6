// A fetched result set painted as a plain table on any painted pane: a header row of column
// names, a row-number column, one line per row, columns as wide as their widest text (within a
// limit), NULL cells in grey. Only the rows in view are painted, so a large result costs no
// more than a small one. Read-only: editing, selection and copy formats belong to the grid.
#pragma once
#include <string>
#include <vector>

#include "ui/Pan.h"

namespace qv {

class TTableData;

constexpr TColor kGridLineColor = RGBColor(216, 216, 216), kGridHeaderColor = RGBColor(236, 236, 236),
                 kGridNullColor = clGray;
constexpr int kGridPadX = 4, kGridMaxColWidth = 400;
enum : std::uint32_t { pnTableGrid = 120 };

// The text a cell shows: NULL as "(null)", line breaks and tabs as blanks.
std::wstring GridCellText(TTableData& td, int col, int row);

class TPNTableGrid : public TPanNode {
public:
    TPNTableGrid(std::uint32_t code, TPNGroup* parent, TPNData data, TTableData* td);
    // Column widths from the header and every cell; the node's size from them and the rows.
    void Measure();
    void _Paint(TPaintData& pd) override;
    int RowHeight() const;
    // The data row (0-based) at a pane y, -1 for the header or none.
    int RowAt(int paneY) const;
    TTableData* td;
    std::vector<int> colWidths; // [0] the row-number column
};

} // namespace qv
