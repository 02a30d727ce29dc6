// Results filled in memory for the grid's tests, renders and benches: columns described as a
// fetch describes them and rows stored as fetched rows (raw ids in order), each cell written by
// the store's own SetCell.
#pragma once
#include <cstring>
#include <vector>

#include "db/TableData.h"

namespace qv {

inline void GridAddCol(TBaseTableData& t, const wchar_t* name, TRawStorage k, const wchar_t* type, bool nullable) {
    TDescRec d;
    d.colName = name;
    d.typeName = type;
    d.rawStorage = k;
    d.isNull = nullable;
    t.cols.push_back(d);
}

// Empty variants are NULL cells.
inline void GridAddRow(TBaseTableData& t, const std::vector<TVariant>& cells) {
    const std::int32_t id = std::int32_t(t.raw.size());
    TRawData r(4);
    std::memcpy(r.data(), &id, 4);
    for (size_t i = 0; i < t.cols.size(); ++i) RawAppendCell(r, nullptr, -1);
    for (size_t i = 0; i < cells.size() && i < t.cols.size(); ++i)
        if (!cells[i].IsEmpty()) t.SetCell(int(i), 0, cells[i], &r);
    t.raw.push_back(std::move(r));
    t.rows.push_back(id);
}

} // namespace qv
