// What a target's interface answers from the catalogue of its completion manager: the database
// (or schema) names of the connected server, the current database or schema, and switching it.
#pragma once
#include <string>

#include "foundation/Kinds.h"

namespace qv {

class TAssistManager;

// The kinds whose interface lists the schemas of the current database instead of databases.
bool ListsSchemas(TDbType dbType);
// Whether system databases and schemas are listed: the database explorer's own choice when the
// target has one (explorerShowsSystem 0 or 1), else the assistance options' dbeShowSystem.
bool ShowSystemNames(const TAssistManager& am, int explorerShowsSystem);
// The names one a line, CR LF between them; empty without a manager, for MS Access and SQLite,
// when not connected or when the request context cannot be read.
std::wstring TargetObjectList(TAssistManager* am, bool showSystem);
// The current schema (for the kinds that list schemas) or database; empty as above.
std::wstring TargetCurrentDb(TAssistManager* am);
// Switches the connection's current database. The text to report when the switch failed and
// the user should be told (PostgreSQL family, another database than the connection's); empty
// when it worked or nothing is to be reported.
std::wstring TargetChangeDatabase(TAssistManager* am, const std::wstring& dbName);

} // namespace qv
