// What the pivot view reads of a result set: the cube field type of each column (by its
// storage kind), the rows as the cube's source (native values, read from the store's rows with
// no copy of the result set), and the slice's table as the report's cross view.
#pragma once
#include "foundation/Kinds.h"
#include "ui/pivot/PivotSlice.h"
#include "ui/report/Report.h"

namespace qv {

class TBaseTableData;

// Integers, floats (decimal texts included), Booleans, dates, times, date-times; every other
// kind (texts, binary, GUIDs, intervals) a string.
TPivotFieldType CubeFieldType(TRawStorage kind);

// The pivot view's data set over a result set (not owned): field i is column i.
class TPivotTableSource : public IPivotSource {
public:
    explicit TPivotTableSource(TBaseTableData* data) : FData(data) {}
    void First() override { FCurRow = 0; }
    void Next() override { ++FCurRow; }
    bool Eof() override;
    int FieldCount() override;
    TPivotFieldDesc FieldDesc(int i) override;
    // The cell's native value; a decimal text of a float field becomes its number.
    TVariant Value(int i) override;
    TBaseTableData* FData;
    int FCurRow = 0;
};

// A slice's layout printed as a cross view (cells copied when made: the report does not follow
// later changes of the slice).
class TPivotCross : public IRepCross {
public:
    explicit TPivotCross(const TPivotSlice& slice) : L_(slice.Layout()) {}
    int ColCount() override { return L_.cols; }
    int RowCount() override { return L_.rows; }
    std::wstring CellText(int c, int r) override { return L_.Cell(c, r).text; }
    TCellKind CellKind(int c, int r) override;
    bool RightAligned(int c, int r) override { return L_.Cell(c, r).right; }

private:
    TPivotLayout L_;
};

} // namespace qv
