// The schema compare engine: loads the object tree of a database context (a server, database,
// schema or one object of a connection) from the catalogue cache and the compare rules of the
// database kind, and composes DDL from the rules' templates. The rules and their template
// language are in SchCmpTemplates.cpp, the tree loading in SchCmpLoad.cpp.
//
// So far the engine loads one side only (hasTarget false: the template request of the
// completion engine): from the catalogue cache its databases, schemas, objects, columns,
// routines' arguments and tables' constraints, indexes and triggers (not yet a table
// function's result columns nor the triggers' code), then from the rules. The load progress estimate, matching two sides and the synchronisation script are not built, and
// Compare refuses a target. On the PostgreSQL family the rules' queries run on the context's
// database (a temporary switch); other kinds' rules qualify what they read. Calling order: set objInfo[0], hasTarget, ignoreFlags and the ignore
// list; InitCompare; Compare; read CmpRoot, loadErrors; ComposeFromTemplate.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assist/cache/CacheRows.h"
#include "compare/SchCmpUnit.h"
#include "foundation/Kinds.h"

namespace qv {

class TAssistManager;
class TSchemaComparePref;
class TSchemaCompareQueryPref;
class TTableData;

// Compare options (ignoreFlags); the letters are the command line's.
constexpr int32_t kIgnoreMapNames = 1;     // n: target names replace the source's
constexpr int32_t kIgnoreRename = 2;       // r: names of nodes linked by definition are not compared
constexpr int32_t kIgnoreSystem = 4;       // s: system objects are left out
constexpr int32_t kIgnoreConstrNames = 8;  // f: constraints and indexes match by definition
constexpr int32_t kIgnoreCase = 16;        // c: names and values ignore letter case
constexpr int32_t kIgnoreBlanks = 32;      // w
constexpr int32_t kIgnoreComments = 64;    // x
constexpr int32_t kIgnoreNewlines = 128;   // l: stored DDL gets CR LF line breaks
constexpr int32_t kIgnoreDelimiters = 256; // d

// One side of a compare.
struct TSchCmpSide {
    TAssistManager* am = nullptr;       // not owned
    TAssistData ad;                     // the compared context: levels 1..rootLevel, query kind
    TSchemaComparePref* pref = nullptr; // the side's rules; not owned; null: the cache only
    uint32_t srvVer = 0;                // major in the high word
    std::unique_ptr<TSchCmpItem> root;
    std::wstring rootName; // "schema db.s on <connection>"
};

// An entry of the ignore list: a type left out wholly, or only the named attributes of it
// loaded but not compared.
struct TSchCmpIgnore {
    std::wstring type;
    std::vector<std::wstring> attributes; // empty: the whole type
};

// msg may be empty, prg is per mille; true asks to cancel.
using TSchCmpProgress = std::function<bool(const std::wstring& msg, int prg)>;

class TSchemaCompare {
public:
    TQueryType qType = qtNone; // the catalogue level just below the compared context
    int32_t rootLevel = 0;     // 0 server, 1 database, 2 schema, 3 object
    bool hasTarget = true;
    TSchCmpSide objInfo[2];
    int32_t ignoreFlags = 0;
    std::vector<TSchCmpIgnore> ignoreTypes;
    TSchCmpProgress progressProc;
    std::wstring loadErrors;    // captions of the rules whose queries failed, quoted, ", "-separated
    std::wstring genErrors;     // unresolved macros of the last expansions: "caption" [macro], ...
    std::wstring ruleErrors;    // rules that cannot be read: unclosed macros, broken conditions
    std::wstring lastLoadError; // the server's message of the last failed rule query
    int32_t diffCount = 0;

    TSchemaCompare() = default;
    TSchemaCompare(const TSchemaCompare&) = delete;
    TSchemaCompare& operator=(const TSchemaCompare&) = delete;

    TSchCmpItem* CmpRoot() const { return objInfo[0].root.get(); }
    void ClearIgnoreTypes() { ignoreTypes.clear(); }
    // Makes the roots afresh from the contexts of objInfo.
    void InitCompare();
    // Loads side 0 into its root. Throws std::logic_error with hasTarget set (not built yet). A
    // cancel from progressProc ends it quietly with what was loaded.
    void Compare();
    // rootLevel - 1 plus the non-folder nodes from item up to the root.
    int DbLevel(const TSchCmpItem* item) const;

    // ---- rules and templates ----
    bool IsRuleApplicable(const TSchemaCompareQueryPref& rule, int side, const std::wstring& parentType,
                          const std::wstring& templKind, bool templ, bool batch) const;
    // The template that composes for the node (by caption, else by type and kind); nullptr when none.
    const TSchemaCompareQueryPref* FindRule(TSchCmpItem* node, int side, TSourceIndex srcIdx,
                                            const std::wstring& caption, const std::wstring& type,
                                            const std::wstring& templKind);
    // A broken condition counts as false and is reported in ruleErrors.
    bool EvalCondition(TSchCmpItem* node, const TSchemaCompareQueryPref& rule, TSourceIndex srcIdx);
    std::wstring ExpandTemplate(const TSchemaCompareQueryPref& rule, TSchCmpItem* node, int side, TSourceIndex srcIdx,
                                bool useTargetForUnselected, bool includeUnselected);
    // The node's text of the template kind from the rules of side srcIdx; empty when none applies.
    std::wstring ComposeFromTemplate(TSchCmpItem* item, const std::wstring& templKind, TSourceIndex srcIdx = 0);
    // The name at a level of the node's path: context levels up to rootLevel, then the path.
    std::wstring LevelName(const TSchCmpItem* node, TSourceIndex srcIdx, bool useTarget, int level) const;
    // Whether the ignore list leaves the whole type out.
    bool WhollyIgnored(const std::wstring& type) const;

private:
    struct TExpand;
    void LoadTree(TSchCmpItem* root, int side);
    void LoadCacheLevel(TSchCmpItem* node, TQueryType kind, int side);
    void LoadTableSubObjects(TSchCmpItem* node, int side);
    void LoadLevel(TSchCmpItem* node, int level, bool batch, int side);
    bool RunRule(const TSchemaCompareQueryPref& rule, const std::wstring& query, TSchCmpItem* node, int level,
                 int side);
    void LoadObjectRows(const TSchemaCompareQueryPref& rule, TSchCmpItem* node, TTableData& t, int level, int side);
    bool LoadNameColumns(const TSchemaCompareQueryPref& rule, TSchCmpItem* node, TTableData& t, int level, int side);
    void LoadAttributeRows(const TSchemaCompareQueryPref& rule, TSchCmpItem* node, TTableData& t, int side);
    TSchCmpItem* FindPathParent(const TSchemaCompareQueryPref& rule, TSchCmpItem* node, TTableData& t, int row,
                                bool batch);
    void AddAttribute(TSchCmpItem* node, const std::wstring& column, const std::wstring& text,
                      const TSchemaCompareQueryPref* rule, int side);
    void StoreDDL(TSchCmpItem* node, int side, const std::wstring& text);
    void RuleFault(const TSchemaCompareQueryPref& rule, const std::wstring& what);
    std::wstring ResolveMacro(TExpand& x, const std::wstring& name, TSchCmpItem* node, int b, bool fixed, bool& isName,
                              const std::wstring& written);
    std::wstring ExpandText(TExpand& x, const std::wstring& text, TSchCmpItem* node, TSourceIndex srcIdx);
    std::wstring ListMacro(TExpand& x, const std::wstring& sep, const std::wstring& spec, TSchCmpItem* node,
                           TSourceIndex srcIdx);
    void LoadDDL(TSchCmpItem* item);
};

// A rule that runs once for the context, its rows placed by their path-name columns.
bool IsBatchRule(const TSchemaCompareQueryPref& r);
// Appends item to a ", "-separated list unless it is there already.
void AddOnce(std::wstring& list, const std::wstring& item);

} // namespace qv
