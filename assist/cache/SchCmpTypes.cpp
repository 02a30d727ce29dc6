/*
 * Looks up object-type names and their positions in one fixed table, in both directions. The
 * position is the value that callers hold, so an entry put in or taken out shifts the meaning of
 * the later ones.
 */
#include "assist/cache/SchCmpTypes.h"

#include "foundation/MySysUtils.h"

#include <iterator>

namespace qv {

namespace {

// Entries 45 to 71 are the catalogue kinds (TObjType ordinal + 43); 37 to 44 double as the
// kinds of a table's sub-objects (kind + 36).
const wchar_t* const kTypeNames[72] = {
    L"Folder",
    L"Attribute",
    L"Property",
    L"Column",
    L"Argument",
    L"Return",
    L"Assembly",
    L"Partition Function",
    L"Permission",
    L"Rule",
    L"XML Collection",
    L"DB Link",
    L"User permission",
    L"Dimension",
    L"Directory",
    L"Edition",
    L"Context",
    L"Materialized view log",
    L"Nested table",
    L"Operator",
    L"Reference",
    L"Rollback segment",
    L"Granted role",
    L"Tablespace",
    L"Table permission",
    L"LOB",
    L"Flashback",
    L"Index type",
    L"Dimension hierarchy",
    L"Dimension hierarchy child",
    L"Dimension attribute",
    L"Dimension level",
    L"Cluster",
    L"Collation",
    L"Job",
    L"Schedule",
    L"Job step",
    L"Default",
    L"Check Constraint",
    L"DML Trigger",
    L"Primary Key",
    L"Unique Key",
    L"Foreign Key",
    L"Index",
    L"Statistic",
    L"Database",
    L"Schema",
    L"Role",
    L"User",
    L"Table",
    L"View",
    L"Materialized View",
    L"Procedure",
    L"Function",
    L"Table Function",
    L"",
    L"Synonym",
    L"Public Synonym",
    L"Sequence",
    L"",
    L"Join column",
    L"Partition",
    L"Type",
    L"Package",
    L"Variable",
    L"Constant",
    L"Exception",
    L"Package type",
    L"Subtype",
    L"Record",
    L"Cursor",
    L"DDL Trigger",
};

} // namespace

// A linear search in which the first equal name wins, so "table" gives 49. The empty name is
// refused first, because entries 55 and 59 are blank and would otherwise match it.
int SchCmpTypeIndex(const std::wstring& name) {
    if (name.empty()) return -1;
    for (int i = 0; i < static_cast<int>(std::size(kTypeNames)); ++i)
        if (EqualText(name, kTypeNames[i])) return i;
    return -1;
}

// An empty result can also mean one of the blank entries, so it does not prove that the index is
// out of range.
std::wstring SchCmpTypeName(int index) {
    return index >= 0 && index < static_cast<int>(std::size(kTypeNames)) ? kTypeNames[index] : L"";
}

} // namespace qv
