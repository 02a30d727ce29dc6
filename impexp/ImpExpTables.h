// Project tables of the XML and JSON import and export made from a table of the connection: its
// columns as the server describes them, each with the XML path of its safe name, and the table
// at its default XML path ("root/<database>/<schema>/<name>").
#pragma once
#include <string>

#include "foundation/Kinds.h"

namespace qv {

class TDBManager;
class TdgProject;
class TdgTable;

// The new table (appended to the project), or null when the object cannot be described (the
// project then stays as it was; dbm's lastError says why).
TdgTable* AddDescribedTable(TdgProject& project, TDBManager& dbm, const std::wstring& objPath);

// The tables an own file names in its metadata header (an export with "Flat Export"), each
// appended as an import table of the rows at its XML path into a table of the header's name on a
// connection of kind dstDb: the header's column types are mapped from the file's database kind
// through the data type map (a type without a rule keeps its text and is flagged userChanged).
// A type text that is no type name is refused when the table is created (TdgTable::SQLCreate),
// so a crafted file cannot put statements into the CREATE TABLE. Returns the number of tables
// added; throws std::runtime_error for a file that is not well-formed, and says in *error why a
// file without a header adds none.
int AddOwnFileTables(TdgProject& project, const std::string& bytes, bool json, TDbType dstDb, std::wstring* error);

} // namespace qv
