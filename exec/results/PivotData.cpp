/*
 * Presents a result set to the pivot cube as typed fields and rows, and a finished pivot layout to
 * the report as a cross view. CubeFieldType decides the type once for both FieldDesc and Value, so
 * the declared type and the conversion of values agree.
 */
#include "exec/results/PivotData.h"

#include "db/TableData.h"

namespace qv {

TPivotFieldType CubeFieldType(TRawStorage kind) {
    switch (kind) {
        case rsINT8:
        case rsUINT8:
        case rsINT16:
        case rsUINT16:
        case rsINT32:
        case rsUINT32:
        case rsINT64:
        case rsUINT64:
            return pftInteger;
        case rsFLOAT:
        case rsDOUBLE:
        case rsDECIMALSTR:
            return pftFloat;
        case rsBIT:
        case rsBOOL:
            return pftBoolean;
        case rsDATE:
            return pftDate;
        case rsTIME:
            return pftTime;
        case rsDATETIME:
        case rsDATETIMETZ:
            return pftDateTime;
        default:
            return pftString;
    }
}

bool TPivotTableSource::Eof() { return !FData || FCurRow >= FData->RowsCnt(); }

int TPivotTableSource::FieldCount() { return FData ? FData->ColsCnt() : 0; }

// Needs a data set and an index below FieldCount, as does Value; neither checks them.
TPivotFieldDesc TPivotTableSource::FieldDesc(int i) {
    const TDescRec& d = FData->cols[size_t(i)];
    TPivotFieldDesc f;
    f.name = d.colName;
    f.type = CubeFieldType(d.rawStorage);
    f.size = d.colLen;
    f.visible = true;
    return f;
}

TVariant TPivotTableSource::Value(int i) {
    TVariant v = FData->GetCellValue(i, FCurRow, false);
    const TPivotFieldType t = CubeFieldType(FData->cols[size_t(i)].rawStorage);
    if ((t == pftFloat || t == pftInteger) && v.IsString()) {
        try {
            return TVariant(v.ToDouble());
        } catch (const std::exception&) {
            return v; // not a number after all: kept as the text it is
        }
    }
    return v;
}

IRepCross::TCellKind TPivotCross::CellKind(int c, int r) {
    switch (L_.Cell(c, r).kind) {
        case TPivotLayoutCell::lkValue:
            return ckValue;
        case TPivotLayoutCell::lkTotal:
            return ckTotal;
        // Any layout kind other than value and total is printed as a header.
        default:
            return ckHeader;
    }
}

} // namespace qv
