// The schema compare engine: loads the object trees of two database contexts (a server, a
// database, a schema or one object, possibly on different connections and kinds) from the
// catalogue cache and the compare rules of each kind, matches them node by node into one merged
// tree with a compare state on every node, and writes the script that makes the target like the
// source. The rules and their template language are in SchCmpTemplates.cpp, the tree loading in
// SchCmpLoad.cpp, the script and the command-line run in SchCmpSync.cpp and SchCmpCmdLine.cpp.
//
// One side only (hasTarget false) serves the object tree pane and the completion engine's
// template request. Calling order: set objInfo[0] (and [1]), hasTarget, ignoreFlags, the ignore
// list and progressProc; InitCompare; Compare; read CmpRoot, loadErrors, diffCount; then
// LoadDDL, ComposeFromTemplate, GenerateSyncSQL as needed. A cancel from progressProc ends
// Compare quietly with what was done. On the PostgreSQL family the rules' queries run on the
// context's database (a temporary switch); other kinds' rules qualify what they read.
//
// With a target the two sides load at once: the target on a worker thread, over a session and a
// catalogue cache of its own (a clone of its manager, the context found again there by name), the
// source on the calling thread, which alone calls progressProc. Where no clone can be had (no
// connection, a single object compared) the target loads after the source.
//
// A matched node whose children differ is always coDifferent or coDifferentChildren, whatever
// the order of its children: the aggregate of an equal child and one new on one side is
// coDifferent, so a node that exists on both sides is never scripted as created or dropped.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assist/cache/CacheRows.h"
#include "compare/schema/SchCmpUnit.h"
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
constexpr int32_t kIgnoreNewlines = 128;   // l: line breaks of DDL and code compare as CR LF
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

// What a command-line run needs from the product around it.
struct TSchCmpCmdEnv {
    // The connected completion manager of the saved connection of that name: found false when
    // there is no such connection, nullptr with found true when it cannot connect.
    std::function<TAssistManager*(const std::wstring& name, bool& found)> findConnection;
    // Every rule set of the options ("schemaCmp" kids), in order.
    std::vector<TSchemaComparePref*> ruleSets;
    std::function<void(const std::wstring&line)> out, err; // the console's streams
    // Starts a program with a command line (action "open"); false when it cannot be started.
    std::function<bool(const std::wstring& program, const std::wstring& params)> startProgram;
    // Writes a script file (system code page); false when it cannot be written.
    std::function<bool(const std::wstring& file, const std::wstring& text)> saveFile;
    std::wstring editorProgram; // the standalone editor, "Scrivlet64.exe" of the installation
    std::wstring tempDir;       // ends with the path separator
};

class TSchemaCompare {
public:
    TObjSet objSet = 0;        // catalogue kinds left out (wholly ignored types)
    uint16_t tblObjSet = 0;    // table sub-object kinds left out: bit k = kind k (1 default .. 8 statistic)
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
    // Makes the roots afresh from the contexts of objInfo (a whole server of a kind without
    // database level becomes its one database).
    void InitCompare();
    // Loads side 0 (and side 1 with hasTarget) and matches them into CmpRoot; the target tree is
    // freed. A cancel from progressProc ends it quietly with what was done; other errors pass on.
    void Compare();
    // rootLevel - 1 plus the non-folder nodes from item up to the root.
    int DbLevel(const TSchCmpItem* item) const;

    // ---- matching (public for the tests and the extensions' script interface) ----
    // Matches the children of two nodes, moves the target-only ones over and returns the
    // aggregate state of the source node's children.
    TCmpObjState CompareChildren(TSchCmpItem* src, TSchCmpItem* trg);
    // Folds a child's state into its parent's aggregate and sets the child's trgAction.
    void AggregateChildState(TSchCmpItem* child, TCmpObjState& aggregate);
    void MarkSubtree(TSchCmpItem* node, TCmpObjState state);
    // With flag n the source's database and schema names in text become the target's (quoted
    // for the target when quote is set or the name was quoted); with item a CREATE header of an
    // unqualified routine, type, trigger or view gets the target schema. Else text unchanged.
    std::wstring MapNames(const std::wstring& text, bool quote, const TSchCmpItem* item) const;
    // The two texts as code: trimmed, names mapped, delimiters, comments and blanks dropped by
    // the flags d, x and w, then compared by EqualNames.
    bool EqualCode(const std::wstring texts[2]) const;
    // Equal, ignoring case only under flag c.
    bool EqualNames(const std::wstring& a, const std::wstring& b) const;
    // The DDL of both sides of a node, once: its CREATE template, else the catalogue's DDL.
    void LoadDDL(TSchCmpItem* item);
    // The database kind of a side (its rules', else its connection's).
    TDbType SideKind(int side) const;

    // ---- the synchronisation script ----
    // The script that makes the target like the source for the selected nodes of CmpRoot;
    // genErrors lists what the templates could not fill.
    std::wstring GenerateSyncSQL();
    // The whole command-line compare: 0 on success; on any failure the message goes to the
    // error stream and the log file, and the result is 1 (a failed statement under "exec" too).
    int ExecFromCmdLine(const std::wstring& srcConn, const std::wstring& srcObj, const std::wstring& srcRule,
                        const std::wstring& dstConn, const std::wstring& dstObj, const std::wstring& dstRule,
                        const std::wstring& flags, const std::wstring& ignTypes, const std::wstring& action,
                        const std::wstring& outputFile, const std::wstring& logFile, const TSchCmpCmdEnv& env);
    // The option letters of "scflags" as ignoreFlags; 157 for an empty text.
    static int32_t ParseFlagLetters(const std::wstring& letters);
    // The "igntypes" text into the ignore list.
    void ParseIgnoreTypes(const std::wstring& text);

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
    struct TLoadAside;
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
    bool IsSystemName(TDbType kind, const std::wstring& type, const std::wstring& name,
                      const std::wstring& owner) const;
    bool AcceptLoadedObject(const TSchCmpItem* parent, const TSchCmpItem* node, int side) const;
    void AddAttribute(TSchCmpItem* node, const std::wstring& column, const std::wstring& text,
                      const TSchemaCompareQueryPref* rule, int side);
    void StoreDDL(TSchCmpItem* node, int side, const std::wstring& text);
    void RuleFault(const TSchemaCompareQueryPref& rule, const std::wstring& what);
    std::wstring ResolveMacro(TExpand& x, const std::wstring& name, TSchCmpItem* node, int b, bool fixed, bool& isName,
                              const std::wstring& written);
    std::wstring ExpandText(TExpand& x, const std::wstring& text, TSchCmpItem* node, TSourceIndex srcIdx);
    std::wstring ListMacro(TExpand& x, const std::wstring& sep, const std::wstring& spec, TSchCmpItem* node,
                           TSourceIndex srcIdx);
    // Load progress (Part of the tree loading): level totals and counters of the side loading.
    int levelTotal_[5] = {}, levelCount_[5] = {};
    int loadingSide_ = 0, lastReported_ = -1;
    void GrowLevel(int level, int by, const std::wstring& msg);
    void StepLevel(int level, const std::wstring& msg);
    void ReportLoad(const std::wstring& msg);
    // Compare progress: one tick per CompareChildren, matched pair and node marked new.
    int ticks_ = 0, totalNodes_ = 1;
    void Tick();
    void Report(const std::wstring& msg, int prg);
    // The generator's working state.
    struct TSyncState;
    TSyncState* sync_ = nullptr;
    void GenerateItem(TSchCmpItem* node);
    void GenerateChildren(TSchCmpItem* node, int states, bool covered);
    std::wstring GenerateStatement(TSchCmpItem* node, const std::wstring& kind, TSourceIndex srcIdx,
                                   bool useTargetForUnselected);
    std::wstring CreateStatement(TSchCmpItem* node);
    std::wstring DropStatement(TSchCmpItem* node);
    std::wstring AlterStatements(TSchCmpItem* node);
    std::wstring EnsureTerminator(const std::wstring& text) const;
    bool NeedsAlter(TSchCmpItem* node);
    bool TableNeedsAlter(TSchCmpItem* table);
    void MarkReferences(TSchCmpItem* node, bool dropped);
    void CollectDependencies(TSchCmpItem* node);
    // A deferred node a template's list left out: its text, written when the deferred nodes are.
    // False (nothing kept) outside a script's generation.
    bool KeepDeferredText(TSchCmpItem* node, const std::wstring& text);
    std::FILE* hLog = nullptr;
};

// A rule that runs once for the context, its rows placed by their path-name columns.
bool IsBatchRule(const TSchemaCompareQueryPref& r);
// Appends item to a ", "-separated list unless it is there already.
void AddOnce(std::wstring& list, const std::wstring& item);

} // namespace qv
