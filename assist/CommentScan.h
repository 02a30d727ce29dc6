// The comment test and declaration scanner of the editor context manager: one forward scan of
// the editor text from its start (TEditManager::IsComment) that answers whether a place lies in
// a comment or a string literal and collects the names the script declares in scope there.
// Comments, literals and dollar-quoted bodies end where the script splitter ends them (the
// scanner core of db/sql/SqlScan.h under the kind's dialect flags).
#pragma once
#include <string>

#include "db/sql/dbUtils.h"

// What the last scan found (window thread only): the database of the last USE (SQL Server,
// Sybase) and the schema in effect at the place. Name quoting takes them as an argument.
extern std::wstring UseDb;
extern std::wstring CtxSchema;
inline TNameContext EditNameContext() { return {UseDb, CtxSchema}; }
