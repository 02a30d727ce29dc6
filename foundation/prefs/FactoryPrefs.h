// The factory settings that ship as "Quorvane.setup.qvs" in the data folder: built here in
// code so the shipped file and the tree a fresh installation gets are the same thing.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/prefs/PrefTypes.h"

namespace qv {

class TPrefsRoot;

// A factory catalogue query text. The texts are authored outside this library (they belong to
// the catalogue cache) and handed in by whoever writes the shipped file.
struct TFactoryQuery {
    TDbType dbType = dbOracle;
    TQueryType queryType = qtNone;
    uint32_t minVer = 0; // 0: the base query of its kind; else a variant for servers from this version
    std::wstring text;
};

// A factory refactoring template, authored outside this library like the queries.
struct TFactoryTemplate {
    TDbType dbType = dbOracle;
    std::wstring caption, body;
};

// A factory compare rule (a TSchemaCompareQueryPref), authored outside this library as files.
struct TFactorySchCmpRule {
    std::wstring caption;
    bool enabled = true;
    int32_t qType = 0;
    std::wstring oType, query;
    int32_t linkByVal = 0;
    bool hasValue = false;
    std::wstring templType;
    bool hidden = false, noCompare = false;
    uint32_t minVer = 0;
    std::wstring condition;
    int32_t pathNameCnt = 0;
    std::wstring loadedObj, nameColumn;
};
// A factory rule set: a set of the same caption gets its settings and rules appended, any other
// is added after the built-in ones.
struct TFactorySchCmpSet {
    TDbType dbType = dbOracle;
    std::wstring caption;
    bool useCache = true;
    std::wstring objTypes;
    std::vector<TFactorySchCmpRule> rules;
};

// Fills an empty root with the factory defaults. A base text fills the query node every
// assistance set refers to; a variant becomes a further node with the same caption, which is
// how the loader finds it. Throws std::invalid_argument for a kind without a factory node or
// a text given twice.
// The templates join the refactoring group of their kind after its four standard entries.
void BuildFactoryPrefs(TPrefsRoot& root, const std::vector<TFactoryQuery>& queries = {},
                       const std::vector<TFactoryTemplate>& templates = {},
                       const std::vector<TFactorySchCmpSet>& schCmpSets = {});
// Adds the set's rules to a rule set (a TSchemaComparePref), its settings replacing the set's.
class TSchemaComparePref;
void AddFactorySchCmpSet(TSchemaComparePref& s, const TFactorySchCmpSet& set);
// The default custom menu text: every menu row of the command table, nested by submenu.
std::wstring DefaultMenuData();

} // namespace qv
