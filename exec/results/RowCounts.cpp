/*
 * Builds a two-column result table in memory from a list of names and counts. A first pass over
 * the list picks the column storage, a second one appends the rows, so the types are settled
 * before any cell is written.
 */
#include "exec/results/RowCounts.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include "db/TableData.h"
#include "foundation/MyList.h"

namespace qv {

std::unique_ptr<TTableData> MakeRowCountTable(TDBManager* dbm, const TMyStringList& tables) {
    bool wideNames = false, bigCounts = false;
    for (int i = 0; i < tables.count(); ++i) {
        const TMyStringItem* it = tables.GetItem(i);
        if (!it) continue;
        // A single character above 0x7F in one name makes the whole column wide.
        for (wchar_t c : it->value) wideNames = wideNames || c > 0x7F;
        bigCounts = bigCounts || it->data > std::numeric_limits<int32_t>::max() ||
                    (it->data < std::numeric_limits<int32_t>::min());
    }
    auto td = std::make_unique<TTableData>(dbm);
    TDescRec name;
    name.colName = L"Table";
    name.typeName = wideNames ? L"nvarchar" : L"varchar";
    name.rawStorage = wideNames ? rsWCHAR : rsCHAR;
    TDescRec rows;
    rows.colName = L"Rows";
    rows.typeName = bigCounts ? L"bigint" : L"int";
    rows.rawStorage = bigCounts ? rsINT64 : rsINT32;
    rows.isNull = true;
    td->cols = {name, rows};
    for (int i = 0; i < tables.count(); ++i) {
        const TMyStringItem* it = tables.GetItem(i);
        // Null items are left out, so the table can have fewer rows than the list.
        if (!it) continue;
        // A fetched row: its raw id, then two NULL cells that SetCell fills.
        const int32_t rawId = td->RawsCnt();
        TRawData& raw = td->NewRaw(4);
        std::memcpy(raw.data(), &rawId, 4);
        RawAppendCell(raw, nullptr, -1);
        RawAppendCell(raw, nullptr, -1);
        td->rows.push_back(rawId);
        td->SetCell(0, int(td->rows.size()) - 1, TVariant(it->value), &raw);
        if (it->data != -1) td->SetCell(1, int(td->rows.size()) - 1, TVariant(int64_t(it->data)), &raw);
    }
    return td;
}

} // namespace qv
