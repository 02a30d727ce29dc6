// The object tree's levels: which cache level each node loads, the folders objects are put in,
// the objects left out, and routines grouped by overload and by name. One level per expansion;
// no query runs when the level is already cached.
#include "explorer/DbTree.h"

#include "assist/cache/AssistUnit.h"
#include "assist/cache/SchCmpTypes.h"
#include "foundation/prefs/ToolPrefs.h"
#include "foundation/Errors.h"
#include "foundation/Kinds.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"

#include <cwchar>

namespace qv {

const TDbTreeFolderInfo kDbTreeFolders[fldCount] = {
    {L"Tables", ObjBit(otTable)},
    {L"Views", ObjBit(otView) | ObjBit(otMView)},
    {L"Functions", ObjBit(otFunc) | ObjBit(otTblFunc)},
    {L"Procedures", ObjBit(otProc)},
    {L"Synonyms", ObjBit(otSynonym)},
    {L"Sequences", ObjBit(otSequence)},
    {L"Packages", ObjBit(otPackage)},
    {L"Types", ObjBit(otObjType)},
    {L"Triggers", ObjBit(otTrigger)},
    {L"Users", ObjBit(otRole) | ObjBit(otLogin)},
    {L"Public Synonyms", ObjBit(otSynPublic)},
    {L"DDL Triggers", ObjBit(otTrigger)},
    {L"Columns", 0},
    {L"Defaults", 0},
    {L"Checks", 0},
    {L"Triggers", 0},
    {L"Keys", 0},
    {L"Statistics", 0},
    {L"Indexes", 0},
    {L"Files", 0},
    {L"Overload", 0},
    {L"Trigger Functions", ObjBit(otProc)},
    {L"", 0},
    {L"", 0},
};

namespace {

bool PgFamily(TDbType t) { return t == dbPostgre || t == dbRedshift || t == dbGreenplum; }

std::wstring TypCode(PCacheObject o) {
    if (!o || !o->raw) return {};
    std::wstring s;
    for (char c : o->raw->typ)
        if (c) s += static_cast<wchar_t>(c);
    return s;
}

} // namespace

std::vector<PCacheObject> TDbTreeModel::Rows(TAssistData& ad, TQueryType qt) {
    std::vector<PCacheObject> out;
    ad.qType = qt;
    const int id = FAm->CacheGetData(ad);
    if (id < 2) return out;
    auto& arr = FAm->cache->obj[static_cast<std::size_t>(id)];
    out.reserve(arr.size());
    for (auto& o : arr) out.push_back(&o);
    return out;
}

// Servers and databases always expand; schemas unless the tree lists schemas alone; the
// objects that hold columns, arguments or members only in an explorer.
bool TDbTreeModel::Expandable(PCacheObject o) const {
    switch (o->OType()) {
        case otServer:
        case otDatabase:
            return true;
        case otSchema:
            return !SchemasOnly();
        case otTable:
        case otView:
        case otMView:
        case otProc:
        case otFunc:
        case otTblFunc:
        case otBuiltFunc:
        case otSynonym:
        case otSynPublic:
        case otObjType:
        case otPackage:
        case otPackRec:
            return FKind == dtkDBExplorer;
        default:
            return false;
    }
}

bool TDbTreeModel::Shows(PCacheObject o, PCacheObject ctx, int folder, TObjSet kinds) const {
    const TObjType t = o->OType();
    if (kinds && !(kinds & ObjBit(t))) return false;
    if (FTypes && !(FTypes & ObjBit(t)) && t != otDatabase && t != otSchema) return false;
    const TDbType db = FAm->pref->dbType;
    if (!ShowSystem() && t == otSchema && IsSysSchema(o->name(), db)) return false;
    // PostgreSQL's trigger functions ("PC") are listed in their own folder only.
    if (PgFamily(db) && t == otProc && (TypCode(o) == L"PC") != (folder == fldTriggerFunctions)) return false;
    (void)ctx;
    return true;
}

void TDbTreeModel::AddRows(const std::vector<PCacheObject>& rows, std::vector<TDbTreeItem>& out, int folder,
                           TObjSet kinds, PCacheObject ctx) {
    if (folder >= 0 && kDbTreeFolders[folder].kinds) kinds = kDbTreeFolders[folder].kinds;
    const TObjType ctxType = OTypeOf(ctx);
    const bool overloads = ctxType == otProc || ctxType == otFunc || ctxType == otTblFunc;
    const TDbType db = FAm->pref->dbType;
    const bool sameNames = (db == dbDB2 || db == dbPostgre || db == dbGreenplum) && ctxType == otSchema;
    std::vector<TDbTreeItem>* target = &out;
    std::shared_ptr<std::vector<TDbTreeItem>> folderKids;
    unsigned lastOverload = 0;
    std::vector<TDbTreeItem>* overloadTarget = nullptr;
    // Room for every row at once: a level of 100,000 objects grown by doubling would copy its
    // items and touch twice their memory.
    if (folder < 0) out.reserve(out.size() + rows.size());
    for (PCacheObject o : rows) {
        if (!Shows(o, ctx, folder, kinds)) continue;
        if (folder >= 0 && !folderKids) {
            folderKids = std::make_shared<std::vector<TDbTreeItem>>();
            folderKids->reserve(rows.size());
            TDbTreeItem f;
            f.nodeType = dbeFolder;
            f.fldIdx = static_cast<uint16_t>(folder);
            f.hasChildren = true;
            f.members = folderKids;
            out.push_back(std::move(f));
            target = folderKids.get();
        }
        TDbTreeItem it;
        it.obj = o;
        it.hasChildren = Expandable(o);
        if (overloads && o->raw && o->raw->arg_overload > lastOverload) {
            lastOverload = o->raw->arg_overload;
            TDbTreeItem f;
            f.nodeType = dbeFolder;
            f.fldIdx = fldOverload;
            f.fldNum = static_cast<uint16_t>(lastOverload);
            f.hasChildren = true;
            f.members = std::make_shared<std::vector<TDbTreeItem>>();
            target->push_back(f);
            overloadTarget = f.members.get();
        }
        std::vector<TDbTreeItem>* into = overloadTarget ? overloadTarget : target;
        const TObjType k = o->OType();
        // Only routines overload a name; tables and views never need the name compared.
        if (sameNames && (k == otProc || k == otFunc || k == otTblFunc) && !into->empty()) {
            TDbTreeItem& last = into->back();
            const bool lastIsObj = last.nodeType == dbeObject && last.obj;
            const bool lastIsGroup =
                last.nodeType == dbeFolder && last.fldIdx == fldSameName && last.members && !last.members->empty();
            if (lastIsObj && EqualIdentText(last.obj->name(), o->name())) {
                TDbTreeItem g;
                g.nodeType = dbeFolder;
                g.fldIdx = fldSameName;
                g.hasChildren = true;
                g.members = std::make_shared<std::vector<TDbTreeItem>>();
                g.members->push_back(last);
                g.members->push_back(it);
                last = std::move(g);
                continue;
            }
            if (lastIsGroup && EqualIdentText(last.members->front().obj->name(), o->name())) {
                last.members->push_back(it);
                continue;
            }
        }
        if (FHideEmptySchema && o->OType() == otSchema && it.hasChildren && !SchemaHasObjects(o)) continue;
        into->push_back(std::move(it));
    }
}

bool TDbTreeModel::SchemaHasObjects(PCacheObject schema) {
    TAssistData ad;
    if (!FAm->FindObjContext(ad, schema, true)) return false;
    for (PCacheObject o : Rows(ad, qtObjects))
        if (Shows(o, schema, -1, 0)) return true;
    return false;
}

int ExObjectTypeImage(const std::wstring& type, const std::wstring* ruleTypes) {
    constexpr int kBase = 15;
    if (type.empty()) return 0;
    if (const int e = SchCmpTypeIndex(type); e >= 0) return e + kBase;
    if (!ruleTypes) return 0;
    const std::wstring& text = *ruleTypes;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find_first_of(L"\r\n", at);
        if (end == std::wstring::npos) end = text.size();
        const std::wstring line = text.substr(at, end - at);
        at = end + 1;
        if (line.size() < type.size() || !EqualText(line.substr(0, type.size()), type)) continue;
        const size_t bar = line.find(L'|');
        if (bar == std::wstring::npos) return 0;
        const int e = SchCmpTypeIndex(TrimStr(line.substr(bar + 1)));
        return e >= 0 ? e + kBase : 0;
    }
    return 0;
}

void TDbTreeModel::AddExObjects(PCacheObject owner, std::vector<TDbTreeItem>& out) {
    if (!HasOption(dtoAdvObjects) || !owner || !owner->raw || !FAm) return;
    if (FTypes && !(FTypes & ObjBit(otExObject))) return;
    const int row = owner->raw->subId;
    if (row <= 1 || std::size_t(row) >= FAm->cache->obj.size()) return;
    const bool folders = HasOption(dtoFolders);
    std::vector<std::pair<std::wstring, std::size_t>> groups; // type name, its folder in out
    for (TCacheObject& o : FAm->cache->obj[std::size_t(row)]) {
        if (o.OType() != otExObject) continue;
        TDbTreeItem it;
        it.obj = &o;
        // A type's picture is looked up the first time the tree meets it.
        const std::wstring typeName = o.raw ? Str16(o.raw->obj_type, 32) : std::wstring();
        if (!typeName.empty() && !FExObjectTypes.count(typeName)) {
            const TSchemaComparePref* rules = FAm->GetSchemaRules();
            FExObjectTypes.emplace(typeName, ExObjectTypeImage(typeName, rules ? &rules->objTypes : nullptr));
        }
        if (!folders) {
            out.push_back(std::move(it));
            continue;
        }
        const std::wstring type = o.GetObjTypeName(FAm->pref->dbType);
        auto g = std::find_if(groups.begin(), groups.end(), [&](const auto& e) { return e.first == type; });
        if (g == groups.end()) {
            TDbTreeItem f;
            f.nodeType = dbeFolder;
            f.fldIdx = fldObjTypeGroup;
            f.hasChildren = true;
            f.members = std::make_shared<std::vector<TDbTreeItem>>();
            out.push_back(std::move(f));
            groups.emplace_back(type, out.size() - 1);
            g = groups.end() - 1;
        }
        out[g->second].members->push_back(std::move(it));
    }
}

bool TDbTreeModel::LoadRoot(std::vector<TDbTreeItem>& out) {
    TAssistData ad;
    if (!FAm->InitAssistData(ad)) {
        lastError = FailedConnectText(FAm->GetConnName(), FAm);
        return false;
    }
    FCacheID = FAm->cache->initCnt;
    FCtxSrv = ad.ctxSrv;
    const std::wstring curDb = ad.ctxSrv ? ad.ctxSrv->database() : std::wstring();
    FCurDb = curDb;
    FCurSchema = ad.GetCtxSchema();
    auto dbs = Rows(ad, qtDatabases);
    FIsNoDB = dbs.size() == 1 && EqualIdentText(dbs.front()->name(), L"noDB");
    FDatabase = nullptr;
    for (PCacheObject o : dbs)
        if (o->OType() == otDatabase && EqualIdentText(o->name(), curDb)) FDatabase = o;
    if (!FDatabase && !dbs.empty()) FDatabase = dbs.front();
    if (!FDatabase) {
        lastError = FAm->dbm->lastError.empty() ? L"The catalogue lists no database." : FAm->dbm->lastError;
        return false;
    }
    // A picker lists the schemas of the connection's database; the explorer its databases
    // unless the connection has no databases level.
    if ((FKind == dtkDBExplorer || FKind == dtkMutliServer) && !FIsNoDB) {
        AddRows(dbs, out, -1, ObjBit(otDatabase), nullptr);
        LoadLevelComments(ad);
        return true;
    }
    ad.pobj[1] = FDatabase;
    auto schemas = Rows(ad, qtSchemas);
    AddRows(schemas, out, -1, ObjBit(otSchema), FDatabase);
    if (FKind == dtkDBExplorer && ShowSystem() && HasOption(dtoFolders) && !HasOption(dtoAdvObjects))
        AddRows(schemas, out, fldUsers, 0, FDatabase);
    LoadLevelComments(ad);
    return true;
}

// The comments stored on the server for the objects of the level ad names (the databases of the
// server, the schemas of a database, the objects of a schema, the columns of a table), read once
// per level into the cache's extended properties, where the comment column finds them.
void TDbTreeModel::LoadLevelComments(TAssistData& ad) {
    if (!HasOption(dtoComments) || FKind == dtkMutliServer) return;
    FAm->LoadComments(ad);
}

// Keys, indexes, checks, defaults, statistics and triggers, each kind in its folder (made at its
// first member); every one but a trigger lists the table's columns it names.
void TDbTreeModel::AddTableObjects(TAssistData& ad, PCacheObject table, std::vector<TDbTreeItem>& out) {
    ad.pobj[3] = table;
    TTableObjList* list = FAm->LoadTableObjects(ad);
    if (!list) return;
    std::shared_ptr<std::vector<TDbTreeItem>> folders[fldCount];
    for (const auto& to : *list) {
        const TTblObjType k = to->OType();
        const int f = k == totDefault     ? fldDefaults
                      : k == totCheck     ? fldChecks
                      : k == totTrigger   ? fldTblTriggers
                      : k == totIndex     ? fldIndexes
                      : k == totStatistic ? fldStatistics
                                          : fldKeys;
        if (!folders[f]) {
            folders[f] = std::make_shared<std::vector<TDbTreeItem>>();
            TDbTreeItem fi;
            fi.nodeType = dbeFolder;
            fi.fldIdx = static_cast<uint16_t>(f);
            fi.hasChildren = true;
            fi.members = folders[f];
            out.push_back(std::move(fi));
        }
        TDbTreeItem it;
        it.nodeType = dbeTblObject;
        it.tblObj = to.get();
        if (k != totTrigger && table->subId > 1) {
            auto cols = std::make_shared<std::vector<TDbTreeItem>>();
            std::size_t start = 0;
            const std::wstring& list = to->colInfo;
            while (start <= list.size()) {
                std::size_t comma = list.find(L',', start);
                if (comma == std::wstring::npos) comma = list.size();
                std::wstring name = TrimStr(list.substr(start, comma - start));
                for (const wchar_t* suffix : {L" ASC", L" DESC"})
                    if (EndsText(name, suffix)) name = TrimStr(name.substr(0, name.size() - std::wcslen(suffix)));
                if (PCacheObject col = name.empty() ? nullptr : FAm->cache->FindObj(table, name, 0)) {
                    TDbTreeItem c;
                    c.obj = col;
                    cols->push_back(std::move(c));
                }
                start = comma + 1;
            }
            if (!cols->empty()) {
                it.hasChildren = true;
                it.members = cols;
            }
        }
        folders[f]->push_back(std::move(it));
    }
}

// A table function's "return" node holds the table it returns: the result columns the catalogue
// nests below it, else the arguments it marks as result columns (they leave the argument list),
// else the function's columns as the catalogue lists a table's.
void TDbTreeModel::AddReturnColumns(TAssistData& ad, std::vector<TDbTreeItem>& out, std::size_t first) {
    if (first >= out.size()) return;
    TDbTreeItem& ret = out[first];
    if (ret.nodeType != dbeObject || !ret.obj || !ret.obj->raw || ret.obj->raw->arg_inout != 'R') return;
    auto cols = std::make_shared<std::vector<TDbTreeItem>>();
    const int sub = ret.obj->subId;
    if (sub > 1 && std::size_t(sub) < FAm->cache->obj.size()) {
        for (TCacheObject& c : FAm->cache->obj[std::size_t(sub)]) {
            TDbTreeItem it;
            it.obj = &c;
            cols->push_back(std::move(it));
        }
    } else {
        for (std::size_t i = first + 1; i < out.size();) {
            const TDbTreeItem& a = out[i];
            if (a.nodeType == dbeObject && a.obj && a.obj->raw && a.obj->raw->arg_inout == 'Y') {
                cols->push_back(a);
                out.erase(out.begin() + std::ptrdiff_t(i));
            } else {
                ++i;
            }
        }
        if (cols->empty()) {
            std::vector<TDbTreeItem> rows;
            AddRows(Rows(ad, qtColumns), rows, -1, 0, nullptr);
            for (TDbTreeItem& r : rows) cols->push_back(std::move(r));
        }
    }
    if (cols->empty()) return;
    TDbTreeItem& r = out[first]; // the erases above left it in place
    r.members = std::move(cols);
    r.hasChildren = true;
}

bool TDbTreeModel::LoadLevel(TDbTreeNode& d, std::vector<TDbTreeItem>& out) {
    if (d.nodeType != dbeObject || !d.obj || !FAm) return true;
    PCacheObject obj = d.obj;
    TAssistData ad;
    if (!FAm->FindObjContext(ad, obj, true)) {
        if (!FAm->dbm || !FAm->dbm->connected) lastError = L"Connection is busy. Operation aborted.";
        return false;
    }
    // A PostgreSQL session reads the catalogue of its own database only: a level of another
    // database is read on a session of that database (before, every database showed the
    // current one's schemas, and a DROP from there ran against the wrong database).
    bool switchFailed = false;
    const bool switched = FAm->pgChangeDb(ad, switchFailed);
    if (switchFailed) {
        lastError = FAm->dbm && !FAm->dbm->lastError.empty() ? FAm->dbm->lastError
                                                             : L"The database " + ad.GetCtxDB() + L" cannot be opened.";
        return false;
    }
    struct TRestore {
        TAssistManager* am;
        bool on;
        ~TRestore() {
            if (on) am->pgRestoreDb(false);
        }
    } restore{FAm, switched};
    const TObjType t = obj->OType();
    const bool folders = HasOption(dtoFolders);
    switch (t) {
        case otDatabase: {
            auto rows = Rows(ad, qtSchemas);
            AddRows(rows, out, -1, ObjBit(otSchema), obj);
            if (ShowSystem() && folders && !HasOption(dtoAdvObjects)) AddRows(rows, out, fldUsers, 0, obj);
            // The database's own triggers (SQL Server's DDL triggers); the folder is made only
            // when the level holds one.
            if (folders) AddRows(rows, out, fldDdlTriggers, 0, obj);
            AddExObjects(obj, out);
            break;
        }
        case otSchema: {
            auto rows = Rows(ad, qtObjects);
            if (!folders) {
                AddRows(rows, out, -1, 0, obj);
                AddExObjects(obj, out);
                break;
            }
            // One pass sorts the rows into their folders (a schema may hold 100,000 objects);
            // the folders then appear in their fixed order.
            const bool pg = PgFamily(FAm->pref->dbType);
            std::vector<PCacheObject> byFolder[fldCount];
            for (PCacheObject o : rows) {
                const TObjType k = o->OType();
                if (pg && k == otProc && TypCode(o) == L"PC") {
                    byFolder[fldTriggerFunctions].push_back(o);
                    continue;
                }
                for (int f = fldTables; f <= fldTypes; ++f)
                    if (kDbTreeFolders[f].kinds & ObjBit(k)) {
                        byFolder[f].push_back(o);
                        break;
                    }
            }
            for (int f = fldTables; f <= fldTypes; ++f) AddRows(byFolder[f], out, f, 0, obj);
            if (pg) AddRows(byFolder[fldTriggerFunctions], out, fldTriggerFunctions, 0, obj);
            AddExObjects(obj, out);
            break;
        }
        case otTable:
        case otView:
        case otMView:
        case otPackRec:
            AddRows(Rows(ad, qtColumns), out, folders && t != otPackRec ? fldColumns : -1, 0, obj);
            if (t != otPackRec) AddTableObjects(ad, obj, out);
            break;
        case otProc:
        case otFunc:
            AddRows(Rows(ad, qtArgs), out, -1, 0, obj);
            break;
        case otTblFunc: {
            const std::size_t first = out.size();
            AddRows(Rows(ad, qtArgs), out, -1, 0, obj);
            AddReturnColumns(ad, out, first);
            break;
        }
        case otSynonym:
        case otSynPublic:
            AddRows(Rows(ad, qtSynonym), out, -1, 0, obj);
            break;
        case otObjType:
            AddRows(Rows(ad, qtObjType), out, -1, 0, obj);
            break;
        case otPackage:
            AddRows(Rows(ad, qtPackage), out, -1, 0, obj);
            break;
        default:
            break;
    }
    LoadLevelComments(ad);
    return true;
}

} // namespace qv
