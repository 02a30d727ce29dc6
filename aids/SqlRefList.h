#pragma once
// The installed SQL references: the catalogue "quorvane.srl" read into SqlRefList (foundation's
// preferences hold the table), and each reference's rule graph loaded on first use and kept for
// the life of the process.

#include "aids/SqlRefRule.h"

#include <string>

namespace qv {

// The folder of the catalogue and rule files: the installation folder's "sqlref\" (beside "data\").
std::wstring SqlRefFolder();
// Clears SqlRefList and fills it from folder + "quorvane.srl". An element whose ".bno" file is
// missing or whose id is already listed is skipped; a malformed element ends the reading (what
// was read stays) and is reported as "Load SQL References failed.".
void LoadSqlRefList(const std::wstring& folder);
inline void LoadSqlRefList() { LoadSqlRefList(SqlRefFolder()); }
// The rules of entry index, loaded on first use; null for a bad index or a missing file.
// A rule file that cannot be read raises ESqlRefError.
TRules* GetSqlRefRules(int index);
// The index in SqlRefList of a target's reference: its option sqlRef (an id; 0 none), or for
// kNoSqlRef ("Automatic") the reference of the connection's kind and server version; -1 none.
int SqlRefIndexFor(int32_t sqlRef, int dbType, uint32_t version);
// Drops every loaded graph (tests and library unload).
void FreeSqlRefRules();
// The web-search address for a rule name ("_" read as blanks) and the user's two-letter
// language, put percent-encoded in place of "%RULE%" and "%LANG%"; empty unless the template is
// an http(s) URL.
std::wstring SqlRefSearchUrl(const std::wstring& urlTemplate, const std::wstring& ruleName,
                             const std::wstring& lang = L"en");

} // namespace qv
