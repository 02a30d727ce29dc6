#include "exec/results/TableGrid.h"

#include <algorithm>

#include "db/TableData.h"

namespace qv {

TGridCell GridCellText(TBaseTableData& td, int col, int row, bool shorten) {
    TGridCell c;
    if (row == 0) {
        if (col > 0 && col <= td.ColsCnt()) c.text = td.cols[size_t(col) - 1].colName;
        return c;
    }
    if (col == 0) {
        c.text = std::to_wstring(row);
        return c;
    }
    try {
        const int c0 = col - 1, r0 = row - 1;
        const std::uint8_t* p = td.CellAt(c0, r0);
        const std::int32_t len = TBaseTableData::CellLen(p);
        if (len < 0) {
            c.isNull = true;
            return c;
        }
        const TRawStorage k = td.cols[size_t(c0)].rawStorage;
        if (k == rsBINARY) {
            // Binary cells are their bytes: shown as hexadecimal digits.
            c.isWide = false;
            c.text = GridBinaryText(p + 4, size_t(len), shorten);
            return c;
        }
        c.isWide = k != rsCHAR;
        c.text = td.GetCell(c0, r0);
        c.isMultiline = GridHasLineFeed(c.text);
        if (shorten) c.text = GridShortText(c.text);
    } catch (const std::exception&) {
        c = {};
        c.failed = true;
    }
    return c;
}

std::vector<TTableCol> GridColumns(const TBaseTableData& td) {
    std::vector<TTableCol> cols(size_t(td.ColsCnt()) + 1);
    for (int i = 0; i < td.ColsCnt(); ++i) {
        const TDescRec& d = td.cols[size_t(i)];
        TTableCol& c = cols[size_t(i) + 1];
        c.typ = ColumnKindOfStorage(d.rawStorage);
        c.hint = d.typeName + L", " + (d.isNull ? L"nullable" : L"not null");
    }
    return cols;
}

int GridFitWidth(TBaseTableData& td, int col, bool uncapped, const std::function<int(const std::wstring&)>& measure) {
    const int rows = std::min(td.RowsCnt(), kGridAutoFitRows);
    int w = 0;
    if (col == 0) {
        // The widest row number is the last one's.
        w = measure(std::to_wstring(std::max(1, td.RowsCnt())));
    } else {
        w = measure(GridCellText(td, col, 0, true).text) + kGridSortMarkRoom;
        for (int r = 1; r <= rows; ++r) w = std::max(w, measure(GridCellText(td, col, r, true).text));
    }
    w += kGridFitPad;
    return uncapped ? w : std::min(w, kGridAutoFitCap);
}

} // namespace qv
