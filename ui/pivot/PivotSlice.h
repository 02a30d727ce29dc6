// A slice of a pivot cube: fields on the row axis and on the column axis, measures (a field
// with an aggregate), and the aggregates of every row/column combination that occurs, with row
// totals, column totals and the grand total. Layout() gives the slice as a table of texts for
// the pivot grid and its report.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/pivot/PivotCube.h"

namespace qv {

enum TPivotAgg : std::uint8_t { paSum, paCount, paAverage, paMin, paMax };
const wchar_t* PivotAggName(TPivotAgg a); // "Sum", "Count", ...

struct TPivotMeasure {
    int field = 0;
    TPivotAgg agg = paSum;
};

// One aggregated cell: over the non-NULL values of its rows (count counts them).
struct TPivotAggCell {
    double sum = 0, min = 0, max = 0;
    std::int64_t count = 0, numbers = 0; // values, values that are numbers
    void Add(bool isValue, bool isNumber, double v);
    // false when the aggregate has no value (no rows; sum, average, min, max without numbers)
    bool Value(TPivotAgg a, double& out) const;
};

struct TPivotLayoutCell {
    std::wstring text;
    enum TKind : std::uint8_t { lkValue, lkRowHeader, lkColHeader, lkCorner, lkTotal, lkTotalHeader } kind = lkValue;
    bool right = false;
};
struct TPivotLayout {
    int cols = 0, rows = 0, headerCols = 0, headerRows = 0;
    std::vector<TPivotLayoutCell> cells;
    const TPivotLayoutCell& Cell(int c, int r) const { return cells[size_t(r) * size_t(cols) + size_t(c)]; }
};

class TPivotSlice {
public:
    explicit TPivotSlice(const TPivotCube& cube) : cube_(cube) {}
    std::vector<int> rowFields, colFields;
    std::vector<TPivotMeasure> measures;

    // Aggregates every row of the cube anew.
    void Build();
    int RowKeyCount() const { return int(rowKeys_.size()); }
    int ColKeyCount() const { return int(colKeys_.size()); }
    // The members of the row (column) axis fields of combination k, in axis order.
    const std::vector<std::int32_t>& RowKey(int k) const { return rowKeys_[size_t(k)]; }
    const std::vector<std::int32_t>& ColKey(int k) const { return colKeys_[size_t(k)]; }
    std::wstring RowKeyText(int k) const; // members joined with " / "
    std::wstring ColKeyText(int k) const;
    // The aggregate of measure m over row combination r and column combination c; r = -1 or
    // c = -1 is the total over that axis. False: no value.
    bool Value(int r, int c, int m, double& v) const;
    std::wstring ValueText(int r, int c, int m) const; // empty for no value
    std::wstring MeasureCaption(int m) const;          // "Sum of amount"
    TPivotLayout Layout() const;
    const TPivotCube& Cube() const { return cube_; }

private:
    const TPivotAggCell* Cell(int r, int c) const;
    const TPivotCube& cube_;
    std::vector<std::vector<std::int32_t>> rowKeys_, colKeys_;
    std::unordered_map<std::uint64_t, size_t> cellIndex_; // (r+1, c+1) -> first of measures.size() cells
    std::vector<TPivotAggCell> cells_;
};

// A first slice for a cube nobody arranged yet: the text-like field with the fewest members
// (2 or more) on rows, the next one on columns, the sum of the first numeric field (or the
// count of the first field) as the measure. Nothing for a cube without fields.
void SuggestSlice(TPivotSlice& slice);

} // namespace qv
