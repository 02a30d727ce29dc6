// Reads the factory catalogue queries kept as files (see queries/README.txt) into query
// preferences, so they can be folded into the factory options file.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "assist/cache/CachePrefs.h"
#include "foundation/prefs/FactoryPrefs.h"

namespace qv {

// "<kind folder>/<query kind>[@M[.m]].sql" under dir; false with err when a file cannot be read
// or is named outside the scheme (nothing is returned half-read). Texts get "\r\n" line ends.
bool LoadFactoryQueries(const std::string& dir, std::vector<std::unique_ptr<TQueryPref>>& out, std::wstring& err);
// The factory refactoring templates kept as files: "<kind folder>/templates/<name>.sql" becomes
// the template "(<name>)" of that kind, "_" read as a blank ("referenced_by.sql": "(referenced
// by)"). Same line ends and refusals as the queries.
bool LoadFactoryTemplates(const std::string& dir, std::vector<TFactoryTemplate>& out, std::wstring& err);
// The factory compare rule sets kept as files: "<kind folder>/schcmp/set.txt" (the set's
// "caption:", "useCache:" and, after an "objTypes:" line, its object-type lines) and one rule a
// file, "<kind folder>/schcmp/<NNN name>.sql" in name order: "-- key: value" lines at its top
// (caption, enabled, qType, oType, linkByVal, hasValue, templType, hidden, noCompare,
// minVer as M[.m], condition, pathNameCnt, loadedObj, nameColumn), then the query or
// template text. A rule file without caption, an unknown key or a bad number is refused.
bool LoadFactorySchCmpSets(const std::string& dir, std::vector<TFactorySchCmpSet>& out, std::wstring& err);
// Points each query kind of the options at the queries of its database kind (the base caption).
// `view` receives every query, for TAssistManager::queryList.
void BindFactoryQueries(TAssistPref& pref, std::vector<std::unique_ptr<TQueryPref>>& all,
                        std::vector<TQueryPref*>& view);

} // namespace qv
