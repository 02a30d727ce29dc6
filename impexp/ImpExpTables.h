// Project tables of the XML and JSON import and export made from a table of the connection: its
// columns as the server describes them, each with the XML path of its safe name, and the table
// at its default XML path ("root/<database>/<schema>/<name>").
#pragma once
#include <string>

namespace qv {

class TDBManager;
class TdgProject;
class TdgTable;

// The new table (appended to the project), or null when the object cannot be described (the
// project then stays as it was; dbm's lastError says why).
TdgTable* AddDescribedTable(TdgProject& project, TDBManager& dbm, const std::wstring& objPath);

} // namespace qv
