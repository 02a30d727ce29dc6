// Loading one side's tree from the compare rules: per-object rules run for each node (their
// query expanded for it), batch rules once for the context with path-name columns that place
// each row. Object rows become nodes, attribute rows and further columns become attributes.
#include "compare/schema/SchemaCompare.h"

#include "assist/cache/AssistUnit.h"
#include "assist/list/AssistPan.h"
#include "db/DbHelpers.h"
#include "db/sql/dbUtils.h"
#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/prefs/ToolPrefs.h"

namespace qv {

namespace {

// Shortens s in place and returns whether it did, so AddAttribute can call it repeatedly to peel
// several markers off one column name.
bool CutSuffix(std::wstring& s, const wchar_t* suffix) {
    if (!EndsText(s, suffix)) return false;
    s.resize(s.size() - std::wcslen(suffix));
    return true;
}

} // namespace

// The load estimate: each level with a total weighs 1 / (product of the totals above and at
// it); a counter's current item is not counted done while the level below it still loads.
void TSchemaCompare::ReportLoad(const std::wstring& msg) {
    // Without a callback GrowLevel and StepLevel still keep the counters; just the estimate is
    // skipped.
    if (!progressProc) return;
    // With totals 2 and 10 at two neighbouring levels and counts 2 and 5, the upper level adds 1/2
    // * (2 - 1) = 0.5, since its second item is still loading, and the lower one adds 1/20 * 5 =
    // 0.25, so e is 0.75. Levels without a total are passed over and leave the weight as it was.
    double e = 0, w = 1;
    for (int i = 0; i < 5; ++i) {
        if (levelTotal_[i] <= 0) continue;
        w /= levelTotal_[i];
        int c = levelCount_[i];
        if (c > 0 && i < 4 && levelTotal_[i + 1] > 0) --c;
        e += w * c;
    }
    e = std::min(1.0, std::max(0.0, e));
    // A compare with a target gives each side 450 of the 1000 steps: e = 0.75 on the second side
    // is 450 + 337.5, rounded to 788. A load without a target uses the whole range.
    const int prg =
        !hasTarget ? static_cast<int>(e * 1000 + 0.5) : static_cast<int>((loadingSide_ == 0 ? 0 : 450) + e * 450 + 0.5);
    // Reports without news are left out: the callback of a window processes its messages.
    if (msg.empty() && prg == lastReported_) return;
    lastReported_ = prg;
    Report(msg, prg);
}

// Totals add up over all parents met so far and are not reset between siblings, so the estimate
// can fall when a new node's children become known. A count of zero or less changes nothing and
// its message is not reported either.
void TSchemaCompare::GrowLevel(int level, int by, const std::wstring& msg) {
    if (level < 0 || level > 4 || by <= 0) return;
    levelTotal_[level] += by;
    ReportLoad(msg);
}

void TSchemaCompare::StepLevel(int level, const std::wstring& msg) {
    if (level < 0 || level > 4) return;
    ++levelCount_[level];
    ReportLoad(msg);
}

namespace {
// The node's path of display names from the top, joined by ".".
std::wstring DisplayPath(const TSchCmpItem* node) {
    // Names are gathered from the node upwards and then joined in reverse. Folders and nodes
    // without a display name are left out, so a table t1 in a folder under dbo reads "dbo.t1".
    std::vector<std::wstring> names;
    for (const TSchCmpItem* n = node; n; n = n->parent)
        if (!n->IsFolder() && !n->DisplayName().empty()) names.push_back(n->DisplayName());
    std::wstring out;
    for (auto it = names.rbegin(); it != names.rend(); ++it) out += (out.empty() ? L"" : L".") + *it;
    return out;
}
} // namespace

// The counters restart for each side. The nodes of the catalogue cache come first, then the rules
// that belong to the root itself: those run per object, then the batch rules.
void TSchemaCompare::LoadTree(TSchCmpItem* root, int side) {
    TSchCmpSide& s = objInfo[side];
    for (int i = 0; i < 5; ++i) levelTotal_[i] = levelCount_[i] = 0;
    if (!s.am) return;
    // A side without rules is filled from the cache alone; a side with rules uses the cache only
    // if they ask for it.
    if (!s.pref || s.pref->useCache) LoadCacheLevel(root, qType, side);
    if (!s.pref) return;
    // Rule queries read the catalogue of the context's database; on the PostgreSQL family that
    // is a connection of its own, so the manager switches to it for the load and back after.
    bool switched = false;
    if (s.am->dbm && IsPgFamily(s.am->dbm->dbType) && rootLevel >= 1) {
        bool failed = false;
        switched = s.am->pgChangeDb(s.ad, failed);
        // When the switch fails no rule of the root runs, but the nodes already loaded from the
        // cache stay in the tree and the failure is listed among the load errors.
        if (failed) {
            lastLoadError = s.am->dbm->lastError;
            AddOnce(loadErrors, L"\"database switch\"");
            return;
        }
    }
    // The connection goes back to its own database on both ways out, the normal end and an
    // exception, because later users of the same manager expect to find it there.
    try {
        LoadLevel(root, rootLevel, false, side);
        // At the server level the batch rules are not run for the root; LoadCacheLevel and
        // LoadObjectRows run them once below each database instead.
        if (rootLevel > 0) LoadLevel(root, rootLevel, true, side);
    } catch (...) {
        if (switched) s.am->pgRestoreDb(false);
        throw;
    }
    if (switched) s.am->pgRestoreDb(false);
}

// The catalogue cache's objects of one level as nodes, each loaded further down and by the
// rules of its type. Extended objects have no children in the cache; a table function's result
// columns are not read from it yet.
void TSchemaCompare::LoadCacheLevel(TSchCmpItem* node, TQueryType kind, int side) {
    TSchCmpSide& s = objInfo[side];
    // The level of the object whose children are listed: the server for databases, the database
    // for schemas, the schema for objects, the table or routine for columns and arguments. Any
    // other kind loads nothing.
    const int ctxLevel = kind == qtDatabases                   ? 0
                         : kind == qtSchemas                   ? 1
                         : kind == qtObjects                   ? 2
                         : kind == qtColumns || kind == qtArgs ? 3
                                                               : -1;
    if (ctxLevel < 0) return;
    // The server has its own field; the other context objects sit in pobj at their level, 1 for
    // the database, 2 for the schema and 3 for the object.
    PCacheObject ctx = ctxLevel == 0 ? s.ad.ctxSrv : s.ad.pobj[ctxLevel];
    const TObjType ctxType = OTypeOf(ctx);
    if (!ctx || ctxType == otExObject) return;
    const bool routine = ctxType == otProc || ctxType == otFunc || ctxType == otTblFunc;
    // A compared routine's children are its arguments; a table function's result table (its
    // "Return" node) has the function's columns.
    const bool resultTable = ctxType == otTblFunc && EqualText(node->objType, L"Return");
    // A procedure asked for its columns is thus read as arguments, while the "Return" node of a
    // table function keeps the column query. After this, columns are accepted just for tables,
    // views and result tables.
    if (kind == qtColumns && routine && !resultTable) kind = qtArgs;
    if (kind == qtColumns && !resultTable && ctxType != otTable && ctxType != otView && ctxType != otMView) return;
    if (kind == qtArgs && !routine) return;
    const TDbType db = s.am->dbm ? s.am->dbm->dbType : s.ad.dbType;
    // The recursion below overwrites the query type and the context objects in the shared s.ad.
    // They are put back at the end, or the caller would go on with its next sibling in the wrong
    // context.
    const TQueryType oldKind = s.ad.qType;
    PCacheObject saved[5];
    for (int i = 0; i < 5; ++i) saved[i] = s.ad.pobj[i];
    s.ad.qType = kind;
    // The result is an index into the cache's lists, and a value below 2 means there is no list to
    // read. The pointers collected here refer to the cache's own elements, which must stay in
    // place while the deeper levels load.
    const int arr = s.am->CacheGetData(s.ad);
    std::vector<PCacheObject> objs;
    if (arr >= 2)
        for (auto& o : s.am->cache->obj[static_cast<std::size_t>(arr)]) objs.push_back(&o);
    const int level = std::min(ctxLevel, 4);
    GrowLevel(level, static_cast<int>(objs.size()), L"Loading " + LowerStr(node->objType) + L" " + DisplayPath(node));
    for (PCacheObject o : objs) {
        const TObjType t = o->OType();
        // A set bit in objSet leaves the type out: type 5 tests the mask 32. The check against 64
        // keeps the shift within the mask's width, so higher types are not filtered here, and
        // neither are columns and arguments.
        if (kind != qtColumns && kind != qtArgs && t < 64 && (objSet & (TObjSet(1) << t))) continue;
        // Triggers are taken just from the listing of a database. Those of a table come from
        // LoadTableSubObjects.
        if (t == otTrigger && kind != qtSchemas) continue;
        if ((ignoreFlags & kIgnoreSystem) && IsSystemObjectName(o->name(), db)) continue;
        // A routine's return value is listed among its arguments with the direction 'R'. It
        // becomes a "Return" node and gets no name.
        const bool isReturn = kind == qtArgs && o->raw && o->raw->arg_inout == 'R';
        const std::wstring type = kind == qtColumns ? std::wstring(L"Column")
                                  : kind == qtArgs  ? std::wstring(isReturn ? L"Return" : L"Argument")
                                                    : CacheObjTypeName(*o);
        if (type.empty() || WhollyIgnored(type)) continue;
        auto fresh = std::make_unique<TSchCmpItem>(this);
        fresh->objType = type;
        if (!isReturn) fresh->objName = o->name();
        if (kind == qtArgs && o->raw)
            fresh->value[side] = TrimStr(UpperStr(GetAttrText(o->raw->arg_inout, db)) + L" " + o->raw->ColumnType());
        // Add takes over fresh, so from here on the node is reached through the returned pointer.
        TSchCmpItem* child = node->Add(std::move(fresh), side, PluralOf(type));
        if (kind == qtColumns) {
            AddAttribute(child, L"Type", o->raw ? Str16(o->raw->col_type, 60) : std::wstring(), nullptr, side);
            // 'L' and 'Y' both count as nullable; any other mark, and a column without raw data,
            // is shown as NOT NULL.
            const char n = o->raw ? o->raw->col_isnull : 0;
            AddAttribute(child, L"Nullable", n == 'L' || n == 'Y' ? L"NULL" : L"NOT NULL", nullptr, side);
        } else if (kind != qtArgs) {
            // Slots below the new object are cleared first, so that nothing of the previous
            // sibling stays in the context. For an object of a schema this sets pobj[3] and
            // empties pobj[4].
            for (int i = ctxLevel + 1; i < 5; ++i) s.ad.pobj[i] = nullptr;
            s.ad.pobj[ctxLevel + 1] = o;
            // Routines go on with their arguments. Other types except roles, logins and triggers
            // go on with kind + 1, which relies on TQueryType listing databases, schemas, objects
            // and columns in this order.
            if (t == otProc || t == otFunc || t == otTblFunc) {
                LoadCacheLevel(child, qtArgs, side);
                if (t == otTblFunc) {
                    // The table a table function returns: its columns under a "Return" node.
                    auto ret = std::make_unique<TSchCmpItem>(this);
                    ret->objType = L"Return";
                    ret->objName = L"Result Table";
                    TSchCmpItem* r = child->Add(std::move(ret), side, L"");
                    // The context object is still the function; the "Return" type of r is what
                    // makes the call ask for columns rather than turn back to the arguments.
                    LoadCacheLevel(r, qtColumns, side);
                }
            } else if (t != otRole && t != otLogin && t != otTrigger)
                LoadCacheLevel(child, static_cast<TQueryType>(kind + 1), side);
            if (t == otView || t == otMView || t == otProc || t == otFunc || t == otTblFunc || t == otTrigger) {
                // The DDL is asked for with a copy of the context, so the changed query type does
                // not reach s.ad, which the loop still uses.
                TAssistData ad = s.ad;
                ad.qType = qtColumns;
                StoreDDL(child, side, s.am->GetObjectDDL(ad, nullptr, false, false, 0));
                child->DDLLoaded = 1;
            }
        }
        LoadLevel(child, ctxLevel + 1, false, side);
        if (kind == qtDatabases) LoadLevel(child, ctxLevel + 1, true, side);
        StepLevel(level, L"");
    }
    // Runs once per table or view, after its columns, with the context still pointing at it.
    if (kind == qtColumns && !resultTable) LoadTableSubObjects(node, side);
    for (int i = 0; i < 5; ++i) s.ad.pobj[i] = saved[i];
    s.ad.qType = oldKind;
}

// The constraints, indexes, triggers and statistics of the context's table. With flag f the
// kinds that have a column description are matched by it rather than by their names.
void TSchemaCompare::LoadTableSubObjects(TSchCmpItem* node, int side) {
    TSchCmpSide& s = objInfo[side];
    TAssistData ad = s.ad;
    TTableObjList* list = s.am->LoadTableObjects(ad);
    if (!list) return;
    for (const auto& o : *list) {
        const TTblObjType k = o->OType();
        const wchar_t* type = k == totDefault      ? L"Default"
                              : k == totCheck      ? L"Check Constraint"
                              : k == totTrigger    ? L"DML Trigger"
                              : k == totPrimaryKey ? L"Primary Key"
                              : k == totUniqueKey  ? L"Unique Key"
                              : k == totForeignKey ? L"Foreign Key"
                              : k == totIndex      ? L"Index"
                              : k == totStatistic  ? L"Statistic"
                                                   : nullptr;
        // A set bit in tblObjSet leaves the type out, and the bit is the type's index less 36:
        // index 38 tests the mask 4. The types named above therefore need indexes from 36 up, as a
        // smaller one would give an invalid shift.
        if (!type || WhollyIgnored(type) || (tblObjSet & (1u << (SchCmpTypeIndex(type) - 36)))) continue;
        auto fresh = std::make_unique<TSchCmpItem>(this);
        fresh->objType = type;
        // Name and column description change places here: a key PK_1 with the description "id"
        // gets the objName "id" and the value "PK_1", so two keys with different generated names
        // can still meet. Triggers, statistics and entries without a description keep their names
        // as the key.
        if ((ignoreFlags & kIgnoreConstrNames) && k != totTrigger && k != totStatistic && !o->colInfo.empty()) {
            fresh->linkByVal = 2;
            fresh->objName = o->colInfo;
            fresh->value[side] = o->ObjName();
        } else {
            fresh->objName = o->ObjName();
            fresh->value[side] = o->colInfo;
        }
        TSchCmpItem* child = node->Add(std::move(fresh), side, PluralOf(type));
        if (!o->definition.empty()) AddAttribute(child, L"Definition", o->definition, nullptr, side);
        LoadLevel(child, 4, false, side);
    }
}

// Runs the rules that apply to one node. Per-object rules are chosen by the node's type, batch
// rules with an empty parent type. Rows that create nodes call back into this method one level
// deeper through RunRule, so the tree is loaded depth first.
void TSchemaCompare::LoadLevel(TSchCmpItem* node, int level, bool batch, int side) {
    if (!node || node->IsFolder() || node->IsAttribute() || node->objType.empty()) return;
    TSchCmpSide& s = objInfo[side];
    if (!s.pref) return;
    // Rules that load children of their own type would nest without end.
    constexpr int kMaxDepth = 12;
    if (level > kMaxDepth) {
        AddOnce(ruleErrors, L"objects nest deeper than " + std::to_wstring(kMaxDepth) + L" levels at " + node->objType +
                                L" " + node->objName);
        return;
    }
    // There are five counters, so anything deeper than level 4 is counted on the last one.
    const int progressLevel = std::min(level, 4);
    if (batch) {
        // The batch rules are counted beforehand with the same test as in the loop below, so each
        // step has its share in the total. Per-object rules are not counted here; LoadObjectRows
        // adds their rows once the result is known.
        int n = 0;
        for (int i = 0; i < s.pref->Count(); ++i)
            if (auto* rule = dynamic_cast<TSchemaCompareQueryPref*>(s.pref->Kid(i));
                rule && IsRuleApplicable(*rule, side, L"", L"", false, true))
                ++n;
        GrowLevel(progressLevel, n, L"Loading " + LowerStr(node->objType) + L" " + DisplayPath(node));
    }
    for (int i = 0; i < s.pref->Count(); ++i) {
        auto* rule = dynamic_cast<TSchemaCompareQueryPref*>(s.pref->Kid(i));
        if (!rule) continue;
        std::wstring parentType = node->objType;
        // A rule written for "Object" applies to nodes of any type at database level 3, a table as
        // well as a view. The type is taken anew for each rule, so this replacement does not carry
        // over to the next one.
        if (EqualText(TrimStr(rule->oType), L"Object") && DbLevel(node) == 3) parentType = L"Object";
        if (!IsRuleApplicable(*rule, side, batch ? std::wstring() : parentType, L"", false, batch)) continue;
        if (batch)
            StepLevel(progressLevel, L"Loading " + rule->Caption());
        else
            ReportLoad(L"");
        const std::size_t faults = ruleErrors.size();
        const std::wstring query = TrimStr(ExpandTemplate(*rule, node, side, side, false, true));
        // A query whose text could not be read is not run: the fault is the rule's, not the server's.
        if (query.empty() || ruleErrors.size() != faults) continue;
        RunRule(*rule, query, node, level, side);
    }
}

// Executes one expanded query and hands the result to the reader for its shape. A name-column
// mapping goes before the query type; a type other than 0 or 1 without such a mapping loads
// nothing and still counts as success.
bool TSchemaCompare::RunRule(const TSchemaCompareQueryPref& rule, const std::wstring& query, TSchCmpItem* node,
                             int level, int side) {
    TSchCmpSide& s = objInfo[side];
    TDBManager* dbm = s.am ? s.am->dbm.get() : nullptr;
    if (!dbm) return false;
    // Cleared first, so that any text found after the call belongs to this query.
    dbm->lastError.clear();
    std::unique_ptr<TTableData> t = ExecQueryTable(*dbm, query, 0);
    // An error is recorded even when a table came back, and the rows of that table are still
    // loaded. Without a table the rule ends here; a lost connection is reopened for the rules that
    // follow, but this query is not repeated.
    if (!t || !dbm->lastError.empty()) {
        const std::wstring err = dbm->lastError.empty() ? std::wstring(L"no result") : dbm->lastError;
        Trace(L"Schema compare query \"" + rule.Caption() + L"\" error:\r\n" + err, -1);
        AddOnce(loadErrors, L"\"" + rule.Caption() + L"\"");
        lastLoadError = err;
        if (!t) {
            if (!dbm->connected) (void)dbm->Reconnect();
            return false;
        }
    }
    if (!TrimStr(rule.nameColumn).empty()) return LoadNameColumns(rule, node, *t, level, side);
    if (rule.qType == 1)
        LoadObjectRows(rule, node, *t, level, side);
    else if (rule.qType == 0)
        LoadAttributeRows(rule, node, *t, side);
    return true;
}

// Reads rows laid out as path names, name, type, an optional value and then attributes. With one
// path column and a value, the name is column 1, the type 2, the value 3, and attributes start at
// 4; a result with fewer than four columns is ignored.
void TSchemaCompare::LoadObjectRows(const TSchemaCompareQueryPref& rule, TSchCmpItem* node, TTableData& t, int level,
                                    int side) {
    const int p = rule.pathNameCnt;
    const int first = p + 2 + (rule.hasValue ? 1 : 0); // the first attribute column
    if (t.ColsCnt() <= p + 1 + (rule.hasValue ? 1 : 0)) return;
    const bool batch = IsBatchRule(rule);
    int mode = rule.linkByVal;
    // Link mode 2 holds just while constraint names are ignored; otherwise the rule's objects are
    // matched by name like others.
    if (mode == 2 && !(ignoreFlags & kIgnoreConstrNames)) mode = 0;
    const int progressLevel = std::min(level, 4);
    // Batch rules were already counted as one step each by LoadLevel, so their rows add nothing to
    // the progress.
    if (!batch) GrowLevel(progressLevel, t.RowsCnt(), L"Loading " + LowerStr(node->objType) + L" " + DisplayPath(node));
    TSchCmpSide& s = objInfo[side];
    const TDbType db = SideKind(side);
    // At the server level new databases are bound to their catalogue entries, so that the rules
    // below them run on their database.
    std::vector<PCacheObject> dbs;
    if (level == 0 && s.am) {
        TAssistData ad = s.ad;
        ad.qType = qtDatabases;
        const int arr = s.am->CacheGetData(ad);
        if (arr >= 2)
            for (auto& o : s.am->cache->obj[static_cast<std::size_t>(arr)]) dbs.push_back(&o);
    }
    for (int row = 0; row < t.RowsCnt(); ++row) {
        TSchCmpItem* parent = FindPathParent(rule, node, t, row, batch);
        if (!parent) continue;
        const std::wstring name = t.GetCell(p, row);
        const std::wstring type = TrimStr(t.GetCell(p + 1, row));
        if (type.empty() || WhollyIgnored(type)) continue;
        if ((ignoreFlags & kIgnoreSystem) && IsSystemName(db, type, name, node->objName)) continue;
        // A found node is reused when its type agrees or when it is the parent itself, and the row
        // then adds to it. Otherwise a new node is made, which fresh owns until it is added to the
        // tree.
        TSchCmpItem* it = parent->FindItem(name, type, rule.loadedObj);
        std::unique_ptr<TSchCmpItem> fresh;
        if (!it || !(EqualText(it->objType, type) || it == parent)) {
            fresh = std::make_unique<TSchCmpItem>(this);
            it = fresh.get();
        }
        it->objType = type;
        // Every node the rule loads, new or found again, takes the rule's link mode.
        it->linkByVal = mode;
        std::wstring value = rule.hasValue ? t.GetCell(p + 2, row) : std::wstring();
        FixLineBreaks(value);
        // In mode 0 the name is the key and the value is data; in the other modes they change
        // places. The name is written to new nodes only, so a node found again keeps the one it
        // has.
        if (mode == 0) {
            if (fresh) it->objName = name;
            if (rule.hasValue) it->value[side] = value;
        } else {
            if (rule.hasValue) it->objName = value;
            if (fresh) it->value[side] = name;
        }
        it->FnoCompare = rule.noCompare;
        it->hidden = rule.hidden;
        for (int c = first; c < t.ColsCnt(); ++c) {
            // Null cells give no attribute, but a null DDL is passed on, because AddAttribute then
            // marks the DDL as loaded.
            if (t.CellIsNull(c, row) && !EqualText(t.cols[static_cast<std::size_t>(c)].colName, L"DDL")) continue;
            AddAttribute(it, t.cols[static_cast<std::size_t>(c)].colName, t.GetCell(c, row), &rule, side);
        }
        // A refused object is dropped together with the attributes just given to it. Nodes found
        // again do not come here, so their children are not loaded a second time.
        if (fresh && AcceptLoadedObject(parent, it, side)) {
            parent->Add(std::move(fresh), side, rule.hidden ? std::wstring() : PluralOf(type));
            // The rules below a database read their context from pobj[1], so it points at the
            // row's database during the recursion and is put back before the next row. A name
            // without a cache entry leaves the context as it was.
            PCacheObject savedDb = s.ad.pobj[1];
            if (level == 0)
                for (PCacheObject o : dbs)
                    if (EqualText(o->name(), name)) s.ad.pobj[1] = o;
            LoadLevel(it, level + 1, false, side);
            if (level == 0) LoadLevel(it, level + 1, true, side);
            s.ad.pobj[1] = savedDb;
        }
        if (!batch) StepLevel(progressLevel, L"");
    }
}

// The owner is the name of the node the rule runs for. Tables and views count as system objects
// only on SQL Server, under dbo and with the prefix "sys", such as dbo.sysdiagrams.
bool TSchemaCompare::IsSystemName(TDbType kind, const std::wstring& type, const std::wstring& name,
                                  const std::wstring& owner) const {
    if (EqualText(type, L"Database")) return IsSysDatabase(name, kind);
    if (EqualText(type, L"Table") || EqualText(type, L"View"))
        return kind == dbSqlServer && EqualText(owner, L"dbo") && StartsText(name, L"sys", 3);
    if (EqualText(type, L"System Table")) return true;
    if (EqualText(type, L"Schema")) return IsSysSchema(name, kind);
    return false;
}

// Oracle keeps a NOT NULL column also as a check constraint with a condition like "ID" IS NOT
// NULL, which is refused here for relational tables. The parent's TableKind attribute must be
// loaded for this side before, or the constraint is kept.
bool TSchemaCompare::AcceptLoadedObject(const TSchCmpItem* parent, const TSchCmpItem* node, int side) const {
    return !(SideKind(side) == dbOracle && EqualText(node->objType, L"Check Constraint") &&
             EndsText(node->DisplayName(side), L"IS NOT NULL") && EqualText(parent->objType, L"Table") &&
             EqualText(parent->AttrValue(L"TableKind", side), L"RELATIONAL"));
}

void TSchemaCompare::LoadAttributeRows(const TSchemaCompareQueryPref& rule, TSchCmpItem* node, TTableData& t,
                                       int side) {
    const int p = rule.pathNameCnt;
    const bool batch = IsBatchRule(rule);
    // Exactly two columns after the path, the first called "attribute", mean one name and value
    // pair per row. In any other shape each column after the path is an attribute named by its
    // heading.
    if (t.ColsCnt() == p + 2 && EqualText(t.cols[static_cast<std::size_t>(p)].colName, L"attribute")) {
        for (int row = 0; row < t.RowsCnt(); ++row)
            if (TSchCmpItem* n = FindPathParent(rule, node, t, row, batch))
                AddAttribute(n, t.GetCell(p, row), t.GetCell(p + 1, row), &rule, side);
        return;
    }
    if (t.ColsCnt() <= p) return;
    for (int row = 0; row < t.RowsCnt(); ++row) {
        TSchCmpItem* n = FindPathParent(rule, node, t, row, batch);
        if (!n) continue;
        // Unlike in LoadObjectRows, a null cell here still creates the attribute, with an empty
        // value.
        for (int c = p; c < t.ColsCnt(); ++c)
            AddAttribute(n, t.cols[static_cast<std::size_t>(c)].colName,
                         t.CellIsNull(c, row) ? std::wstring() : t.GetCell(c, row), &rule, side);
    }
}

// Name-column mappings read results of statements that are not in the rows' standard shapes:
// "name[=value][|attribute...]" per entry, entries separated by "," or ";", one level deeper
// each, with the entry's type from the same place of loadedObj. A column is given by its name
// or by its number (from 1).
bool TSchemaCompare::LoadNameColumns(const TSchemaCompareQueryPref& rule, TSchCmpItem* node, TTableData& t, int level,
                                     int side) {
    // Turns a reference into a column index, or -1 when it is empty, out of range or unknown. "3"
    // gives index 2; text made of digits is read as a number, so a column with such a heading
    // cannot be reached by name.
    auto column = [&t](const std::wstring& ref) {
        const std::wstring r = TrimStr(ref);
        if (r.empty()) return -1;
        if (r.find_first_not_of(L"0123456789") == std::wstring::npos) {
            const int n = std::stoi(r) - 1;
            return n >= 0 && n < t.ColsCnt() ? n : -1;
        }
        return t.FindColumn(r);
    };
    // One parsed level of the mapping, held as column indexes; -1 stands for no column.
    struct TEntry {
        int name = -1, value = -1;
        std::vector<int> attrs;
        std::wstring type;
    };
    std::vector<TEntry> entries;
    std::vector<bool> named(static_cast<std::size_t>(t.ColsCnt()), false);
    const std::wstring& spec = rule.nameColumn;
    const std::wstring& types = rule.loadedObj;
    std::size_t start = 0, typeStart = 0;
    bool trailing = false;
    while (start < spec.size()) {
        // After the loop, trailing tells whether the mapping ended with a separator: "a,b" leaves
        // it false, "a,b;" true. In the second case the columns not mentioned are not loaded as
        // attributes.
        std::size_t sep = spec.find_first_of(L",;", start);
        trailing = sep != std::wstring::npos;
        const std::wstring text = spec.substr(start, (trailing ? sep : spec.size()) - start);
        start = trailing ? sep + 1 : spec.size();
        // The types are separated by commas alone. Once they run out, typeStart lies past the end
        // and each further entry gets the type "Object".
        std::size_t typeEnd = types.find(L',', typeStart);
        TEntry e;
        e.type =
            typeStart <= types.size()
                ? TrimStr(types.substr(typeStart, (typeEnd == std::wstring::npos ? types.size() : typeEnd) - typeStart))
                : std::wstring();
        typeStart = typeEnd == std::wstring::npos ? types.size() + 1 : typeEnd + 1;
        if (e.type.empty()) e.type = L"Object";
        // One ignored type ends the whole mapping without loading a row, even for the entries
        // before it.
        if (WhollyIgnored(e.type)) return true;
        std::vector<std::wstring> parts;
        std::size_t p = 0;
        for (;;) {
            // The first cut is at "=" or "|", later ones at "|" alone. "id=txt|a|b" gives the name
            // column id, the value column txt and the attributes a and b.
            const std::size_t d = parts.empty() ? text.find_first_of(L"=|", p) : text.find(L'|', p);
            parts.push_back(text.substr(p, d == std::wstring::npos ? std::wstring::npos : d - p));
            if (d == std::wstring::npos) break;
            p = d + 1;
        }
        e.name = column(parts[0]);
        // An unknown name column fails the rule before any row is read, so no half-loaded nodes
        // remain. Unknown value or attribute columns are passed over.
        if (e.name < 0) {
            const std::wstring err = L"Column \"" + TrimStr(parts[0]) + L"\" is not found in result set.";
            Trace(L"Schema compare query \"" + rule.Caption() + L"\" error:\r\n" + err, -1);
            AddOnce(loadErrors, L"\"" + rule.Caption() + L"\"");
            lastLoadError = err;
            return false;
        }
        if (parts.size() > 1) e.value = column(parts[1]);
        for (std::size_t k = 2; k < parts.size(); ++k)
            if (int c = column(parts[k]); c >= 0) e.attrs.push_back(c);
        for (int c : {e.name, e.value})
            if (c >= 0) named[static_cast<std::size_t>(c)] = true;
        for (int c : e.attrs) named[static_cast<std::size_t>(c)] = true;
        entries.push_back(std::move(e));
    }
    auto colName = [&t](int c) { return t.cols[static_cast<std::size_t>(c)].colName; };
    auto cell = [&t](int c, int row) { return t.CellIsNull(c, row) ? std::wstring() : t.GetCell(c, row); };
    for (int row = 0; row < t.RowsCnt(); ++row) {
        // Each row walks down from the node, one level per entry. With a schema and a table entry,
        // the rows (s1, t1) and (s1, t2) share one node s1 with two children.
        TSchCmpItem* cur = node;
        for (std::size_t k = 0; k < entries.size(); ++k) {
            const TEntry& e = entries[k];
            const std::wstring name = cell(e.name, row);
            TSchCmpItem* child = cur->FindItem(name, e.type, L"");
            // A match on cur itself counts as not found, since the next entry has to lie one level
            // deeper.
            if (!child || child == cur) {
                auto fresh = std::make_unique<TSchCmpItem>(this);
                fresh->objType = e.type;
                fresh->objName = name;
                if (e.value >= 0) fresh->value[side] = cell(e.value, row);
                FixLineBreaks(fresh->value[side]);
                fresh->FnoCompare = rule.noCompare;
                fresh->hidden = rule.hidden;
                for (int c : e.attrs) AddAttribute(fresh.get(), colName(c), cell(c, row), &rule, side);
                child = cur->Add(std::move(fresh), side, rule.hidden ? std::wstring() : PluralOf(e.type));
                // Entry k lies k + 1 levels below the node: from level 1, the second entry is
                // loaded further at level 3.
                LoadLevel(child, level + static_cast<int>(k) + 1, false, side);
            }
            cur = child;
        }
        // Columns that no entry mentions become attributes of the deepest node of the row.
        if (!trailing)
            for (int c = 0; c < t.ColsCnt(); ++c)
                if (!named[static_cast<std::size_t>(c)]) AddAttribute(cur, colName(c), cell(c, row), &rule, side);
    }
    return true;
}

// Follows the row's path names down from the node and returns null when one is not found. Batch
// rows carry the path from the top, so names above the compared root are skipped: with rootLevel 2
// and two path columns, only the second is looked up. Without path columns the result is the node
// itself.
TSchCmpItem* TSchemaCompare::FindPathParent(const TSchemaCompareQueryPref& rule, TSchCmpItem* node, TTableData& t,
                                            int row, bool batch) {
    TSchCmpItem* cur = node;
    for (int i = std::max(1, batch ? rootLevel : 0); i <= rule.pathNameCnt && cur; ++i) {
        cur = cur->FindObj(t.GetCell(i - 1, row));
        // For a rule without an object type, the first path name has to lead to a schema; a row
        // that hits something else is dropped.
        if (cur && i == 1 && TrimStr(rule.oType).empty() && !EqualText(cur->objType, L"Schema")) cur = nullptr;
    }
    return cur;
}

// Places one cell on a node. The heading decides how: DDL goes to the node's own text, and suffix
// markers set flags and are cut from the name. For a name already present the first value stays,
// unless the column is marked as aggregated.
void TSchemaCompare::AddAttribute(TSchCmpItem* node, const std::wstring& column, const std::wstring& text,
                                  const TSchemaCompareQueryPref* rule, int side) {
    if (EqualText(column, L"DDL")) {
        // Texts are appended, so a DDL spread over several rows or columns is put together in the
        // order read.
        StoreDDL(node, side, node->DDL[side] + text);
        node->DDLLoaded = 1;
        return;
    }
    if (EndsText(column, L"__DONT_USE")) return;
    bool noCompare = rule && rule->noCompare, hidden = rule && rule->hidden, hasNames = false, isCode = false,
         agg = false;
    std::wstring name = column;
    // Markers can be combined in any order, as one is cut from the end in each round:
    // "Opt__SQL__DC" first loses __DC, then __SQL, and leaves "Opt" as code that is not compared.
    for (bool more = true; more;) {
        more = true;
        if (CutSuffix(name, L"__DONT_COMPARE") || CutSuffix(name, L"__DC"))
            noCompare = true;
        else if (CutSuffix(name, L"__NAME_REFERENCE") || CutSuffix(name, L"__NR"))
            hasNames = true;
        else if (CutSuffix(name, L"__HIDDEN"))
            hidden = true;
        else if (CutSuffix(name, L"__SQL"))
            isCode = true;
        else if (CutSuffix(name, L"__AGG"))
            agg = true;
        else
            more = false;
    }
    // Empty parts are skipped, which keeps stray commas out of the joined text.
    if (agg && text.empty()) return;
    std::wstring value = text;
    FixLineBreaks(value);
    TSchCmpItem* a = node->FindAttribute(name);
    // An aggregated "value" column collects into the node itself: the rows a and b make "a, b".
    // For a node linked by value this text is its objName, so the matching key is complete only
    // after the last row.
    if (!a && agg && EqualText(name, L"value")) {
        std::wstring& into = node->linkByVal > 0 ? node->objName : node->value[side];
        into += (into.empty() ? L"" : L", ") + value;
        ++node->agg_cnt;
        return;
    }
    if (a) {
        if (agg) {
            a->value[side] += (a->value[side].empty() ? L"" : L", ") + value;
            ++a->agg_cnt;
        }
        return;
    }
    auto n = std::make_unique<TSchCmpItem>(this);
    n->objType = L"Attribute";
    n->objName = name;
    n->value[side] = value;
    n->FnoCompare = noCompare;
    n->hidden = hidden;
    n->hasNames = hasNames;
    n->isCode = isCode;
    if (agg) n->agg_cnt = 1;
    // An attribute on the ignore list is still loaded; it is just left out of the comparison.
    for (const TSchCmpIgnore& i : ignoreTypes)
        if (EqualText(i.type, node->objType))
            for (const std::wstring& attr : i.attributes)
                if (EqualText(attr, name)) n->FnoCompare = true;
    node->Add(std::move(n), side, L"");
}

// The DDL is kept as the server wrote it: the script that creates an object from it must not
// change the line breaks inside the object's code. Flag l acts when the texts are compared.
void TSchemaCompare::StoreDDL(TSchCmpItem* node, int side, const std::wstring& text) { node->DDL[side] = text; }

} // namespace qv
