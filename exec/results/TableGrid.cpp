/*
 * Turns one cell of a result set into drawable text and derives the grid's column descriptions and
 * widths from the same store. Grid positions are 1-based with row 0 as header and column 0 as row
 * numbers, so store calls subtract one. GridFitWidth measures the shortened text GridCellText
 * gives, so a fitted column matches what is drawn.
 */
#include "exec/results/TableGrid.h"

#include <algorithm>

#include "db/TableData.h"
#include "foundation/SysSeams.h"
#include "foundation/TextCodec.h"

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
        TFetchDataType dt = fdChar;
        int len = 0;
        // A null pointer is how the store reports NULL; dt and len tell how to read any other
        // pointer.
        const void* p = td.GetCellData(col - 1, row - 1, dt, len);
        if (!p) {
            c.isNull = true;
            return c;
        }
        switch (dt) {
            case fdBinary:
                c.isWide = false;
                c.text = GridBinaryText(static_cast<const std::uint8_t*>(p), size_t(len), shorten);
                // Binary text leaves here, past the shortening below, because GridBinaryText was
                // already given the shorten flag.
                return c;
            case fdWChar: { // len UTF-16 units; only what is drawn is copied
                const auto* u = static_cast<const char16_t*>(p);
                // One unit beyond kGridTextMax is kept so that an overlong text still exceeds the
                // limit when GridShortText sees it.
                const size_t n = shorten ? std::min(size_t(len), kGridTextMax + 1) : size_t(len);
                c.text = Utf16ToWide(u, n);
                // The search covers all len units, not the shortened copy, so a break far into the
                // value still counts.
                c.isMultiline = std::find(u, u + len, u'\n') != u + len;
                break;
            }
            case fdChar: { // len bytes of the system code page
                c.isWide = false;
                const size_t n = shorten ? std::min(size_t(len), kGridTextMax + 1) : size_t(len);
                const auto* a = static_cast<const char*>(p);
                c.text = SysSeams().ansiToWide(std::string(a, n));
                c.isMultiline = std::find(a, a + len, '\n') != a + len;
                break;
            }
        }
        if (shorten) {
            // One line on screen: breaks and tabs drawn as blanks (the mark says there is more).
            c.text = GridShortText(c.text);
            for (wchar_t& ch : c.text)
                if (ch == L'\n' || ch == L'\r' || ch == L'\t') ch = L' ';
        }
    } catch (const std::exception&) {
        // Partly filled text is dropped, and one unreadable cell does not stop the caller.
        c = {};
        c.failed = true;
    }
    return c;
}

std::vector<TTableCol> GridColumns(const TBaseTableData& td) {
    // Entry 0 is the row-number column and keeps its defaults.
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
    // Only the first kGridAutoFitRows rows are measured, which bounds the cost on a large result.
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
