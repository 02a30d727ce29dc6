// Small result sets for the grid's tests, built straight into the store: text cells (UTF-16),
// NULL where a cell is absent; column storage kinds may be set for the kind rules.
#pragma once
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/DbKinds.h"
#include "db/TableData.h"
#include "foundation/TextCodec.h"

namespace qv {

using TCellText = std::optional<std::wstring>;

inline std::unique_ptr<TTableData> MakeTextTable(const std::vector<std::wstring>& names,
                                                 const std::vector<std::vector<TCellText>>& rows,
                                                 TDbType dbType = dbPostgre) {
    auto t = std::make_unique<TTableData>(nullptr);
    t->dbType = dbType;
    for (const std::wstring& n : names) {
        TDescRec d;
        d.colName = n;
        d.rawStorage = rsWCHAR;
        t->cols.push_back(d);
    }
    for (const auto& r : rows) {
        TRawData raw;
        const int32_t id = int32_t(t->raw.size());
        for (int i = 0; i < 4; ++i) raw.push_back(uint8_t(uint32_t(id) >> (8 * i)));
        for (const TCellText& c : r) {
            if (!c) {
                RawAppendCell(raw, nullptr, -1);
                continue;
            }
            const std::u16string u = WideToUtf16(*c);
            RawAppendCell(raw, u.data(), int32_t(u.size() * 2));
        }
        t->raw.push_back(std::move(raw));
        t->rows.push_back(id);
    }
    return t;
}

// Column col becomes of storage kind k holding the values (one per row, empty for NULL).
inline void SetTypedColumn(TTableData& t, int col, TRawStorage k, const std::vector<TVariant>& values) {
    t.cols[std::size_t(col)].rawStorage = k;
    for (int r = 0; r < int(values.size()); ++r) t.SetCell(col, r, values[std::size_t(r)]);
}

} // namespace qv
