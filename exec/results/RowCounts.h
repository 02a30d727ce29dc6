// The result set of the row-count window (exec/results/win/RowCountForm): one row per table
// with its row count, built in memory on the result-set store so the grid shows it like any
// fetched result.
#pragma once
#include <memory>

namespace qv {

class TDBManager;
class TMyStringList;
class TTableData;

// Columns "Table" ("varchar", rsCHAR) and "Rows" ("int", rsINT32), one fetched row per item in
// list order: the item's value and its data as the count, NULL for -1 (unknown). Names beyond
// ASCII are kept as UTF-16 ("nvarchar", rsWCHAR) and counts beyond 32 bits as "bigint"
// (rsINT64), so no name or count comes out changed. dbm may be null.
std::unique_ptr<TTableData> MakeRowCountTable(TDBManager* dbm, const TMyStringList& tables);

} // namespace qv
