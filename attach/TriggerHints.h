// Trigger hints: beside each DML statement on a table that has a trigger for that kind of
// statement, an icon whose hint names the trigger and whose click shows its DDL. The rules of
// finding the trigger and the texts are here; the icons are attach/win/TargetCommands'.
#pragma once
#include <string>
#include <vector>

#include "db/DbKinds.h"

namespace qv {

// One statement the syntax check found: its kind ("INSERT", "UPDATE", "DELETE"), the object
// name as written and its place (column and line).
struct TTrigCheck {
    std::wstring kind, objName;
    int col = 0, line = 0;
};

struct TTriggerHint {
    int absPos = 0, line = 0; // the statement's place in the editor's scale, and its line
    std::wstring dbName, schema, tblName, trigName, trigType;
    std::wstring Text() const; // the icon's hint
};

// The last three dotted parts of a name, unquoted; parts left out are the context's.
struct TNameParts {
    std::wstring db, schema, table;
};
TNameParts SplitObjectName(const std::wstring& name, const std::wstring& ctxDb, const std::wstring& ctxSchema);

// The trigger of kind on schema.table from a sorted list of "schema.table.kind=trigger"
// entries (names compared ignoring case); empty when none.
std::wstring FindTrigger(const std::vector<std::wstring>& sortedTriggers, const std::wstring& schema,
                         const std::wstring& table, const std::wstring& kind);

// The hint of a found trigger: the table as database.schema.table, without the database for
// servers with two-part names.
TTriggerHint MakeTriggerHint(const TNameParts& n, bool twoPartNames, const TTrigCheck& c, int linePos,
                             const std::wstring& trigName);

} // namespace qv
