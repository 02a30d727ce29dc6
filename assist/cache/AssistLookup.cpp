// Object lookup in the catalogue cache, row counts, object lists as result tables, and
// switching the current database or schema per database kind, with the temporary switch of the
// PostgreSQL family (whose connections are bound to one database).
#include "assist/cache/AssistUnit.h"

#include "db/DbHelpers.h"
#include "db/sql/dbUtils.h"
#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/SysSeams.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/prefs/ToolPrefs.h"

#include <algorithm>
#include <chrono>
#include <cwctype>
#include <thread>

namespace qv {

namespace {

// These kinds share two rules below: a synonym's stored target name may lack its database, and a
// missing schema part means dbo.
bool IsTSqlKind(TDbType t) { return t == dbSqlServer || t == dbSybASE || t == dbSybASA; }
bool IsRoutine(TObjType t) { return t == otProc || t == otFunc || t == otTblFunc || t == otBuiltFunc; }

} // namespace

// Starts a request from nothing. The kind set in the preferences wins over the connection's, and
// Oracle is the fallback when there is neither. The lookups below need the context that
// CacheGetContext puts into ad, so a false here ends them.
bool TAssistManager::InitAssistData(TAssistData& ad) {
    ad.Clear(true);
    ad.dbType = pref ? pref->dbType : (dbm ? dbm->dbType : dbOracle);
    return CacheGetContext(ad);
}

// Rebuilds the request that leads to a cached row by climbing from the row to its parents. Slots
// of ad.pobj run from the outside in: 0 server context, 1 database, 2 schema, 3 object, 4 column,
// argument or package member. The type of pobj picks the slot to start from, and a type with no
// slot gives false. With init false the caller must have prepared ad.
bool TAssistManager::FindObjContext(TAssistData& ad, PCacheObject pobj, bool init) {
    if (!pobj) return false;
    if (init && !InitAssistData(ad)) return false;
    const TObjType kind = pobj->OType();
    int start;
    if (kind == otDatabase)
        start = 1;
    else if (kind == otSchema || kind == otRole || kind == otLogin)
        start = 2;
    else if ((kind >= otTable && kind <= otPackage) || kind == otTrigger || kind == otExObject || kind == otLast)
        start = 3;
    else if ((kind >= otPackVar && kind <= otPackCur) || (kind >= odtStr && kind <= odtLast))
        start = 4;
    else
        return false;
    ad.Clear(false);
    ad.pobj[start] = pobj;
    TAssistCache& c = *cache;
    int arrId = 0, idx = 0;
    int level = start;
    if (c.FindObjectIdx(pobj, arrId, idx)) {
        PCacheObject cur = pobj;
        int curArr = arrId;
        // One pass is enough because a only goes down: a parent has to lie in an array with a
        // lower index than its child's. For a column in array 7, the table whose subId is 7 may be
        // in array 5, then the schema whose subId is 5 in array 3, and so on until level reaches
        // 0.
        for (int a = curArr; a >= 1 && level > 0; --a) {
            auto& arr = c.obj[size_t(a)];
            for (int i = int(arr.size()) - 1; i >= 0 && level > 0; --i) {
                TCacheObject& el = arr[size_t(i)];
                if (el.subId == curArr && el.subId > 1) {
                    PCacheObject put = &el;
                    // A database trigger hangs directly below its database, with no schema
                    // between. The trigger is put in the schema slot as well, so slots 2 and 3
                    // both hold it and the database still lands in slot 1.
                    if (OTypeOf(cur) == otTrigger && el.OType() == otDatabase) {
                        --level;
                        ad.pobj[level] = cur;
                    }
                    // A package adds one storey to the tree. A routine that started in slot 3
                    // moves to slot 4, which leaves the package in slot 2 for now; the shift after
                    // the loop puts it right. When slot 4 is already taken by an argument, the
                    // routine keeps slot 3 and the climb goes on from the package's array.
                    if (el.OType() == otPackage && level == 3) {
                        if (!ad.pobj[4]) {
                            ad.pobj[4] = ad.pobj[3];
                        } else {
                            put = ad.pobj[3]; // the package is passed over
                            ++level;
                        }
                    }
                    --level;
                    ad.pobj[level] = put;
                    cur = put;
                    curArr = a;
                    // Rows of this type end the climb at once: the column request is ready with no
                    // schema, database or server looked up.
                    if (level == 3 && cur->raw && cur->raw->typ[0] == '_' && cur->raw->typ[1] == 'T') {
                        ad.qType = qtColumns;
                        return true;
                    }
                    break;
                }
                if ((el.OType() == otSynonym || el.OType() == otSynPublic) && el.raw && el.raw->subId == curArr) {
                    // A row naming a synonym's target: the request is rebuilt for the target.
                    if (!ad.ctxSrv) return false;
                    // The target may live in another database or schema than the synonym, so its
                    // slots are filled from the top again, each CacheGetData call using the slots
                    // found before it.
                    TAssistData r;
                    r.ctxSrv = ad.ctxSrv;
                    r.trm = ad.trm;
                    r.dbType = ad.dbType;
                    r.pobj[0] = ad.ctxSrv;
                    auto& tgt = c.obj[size_t(curArr)];
                    r.qType = qtDatabases;
                    int dbs = CacheGetData(r);
                    const bool tsql = IsTSqlKind(ad.dbType);
                    // Row 1 of the synonym's array holds the database for the T-SQL kinds and the
                    // schema for the others, which stay in the current database.
                    std::wstring dbName = tsql && tgt.size() > 1 ? tgt[1].name() : ad.GetCtxDB();
                    r.pobj[1] = dbs > 1 ? c.FindObjIn(dbs, dbName, ObjBit(otDatabase)) : nullptr;
                    if (!r.pobj[1]) return false;
                    r.qType = qtSchemas;
                    int schs = CacheGetData(r);
                    std::wstring objName = cur->name();
                    std::wstring schPart = CutLastName(objName);
                    // For "dbo.Orders" the cut returns "Orders" and leaves "dbo" in objName, so
                    // the swap gives each variable the part it is named for.
                    std::swap(objName, schPart); // CutLastName returns the last part
                    std::wstring schName =
                        tsql ? (schPart.empty() ? L"dbo" : schPart) : (tgt.size() > 1 ? tgt[1].name() : L"");
                    r.pobj[2] = schs > 1 ? c.FindObjIn(schs, schName, ObjBit(otSchema)) : nullptr;
                    if (!r.pobj[2]) return false;
                    r.qType = qtObjects;
                    int objs = CacheGetData(r);
                    r.pobj[3] = objs > 1 ? c.FindObjIn(objs, objName, 0) : nullptr;
                    TObjType t = OTypeOf(r.pobj[3]);
                    r.qType = (t == otTable || t == otView || t == otMView) ? qtColumns : qtArgs;
                    ad = r;
                    return ad.pobj[3] != nullptr;
                }
                // Context rows (array 1) keep their login where other rows keep a second child array:
                // they hold no extended objects.
                if (a > 1 && OTypeOf(cur) == otExObject && el.raw && el.raw->subId == curArr && el.raw->subId > 1) {
                    // An extended object may belong to a database or to a schema, so the slot
                    // guessed at the start is emptied and chosen again from the parent: slot 2
                    // below a database, slot 3 below a schema. Any other parent is refused.
                    ad.pobj[level] = nullptr;
                    int objLevel;
                    if (el.OType() == otDatabase)
                        objLevel = 2;
                    else if (el.OType() == otSchema)
                        objLevel = 3;
                    else
                        return false;
                    ad.pobj[objLevel] = cur;
                    ad.pobj[objLevel - 1] = &el;
                    cur = &el;
                    curArr = a;
                    level = objLevel - 1;
                    break;
                }
            }
        }
    }
    // A climb that began in slot 3 but passed through a package ends one slot short, with the
    // database in slot 0. Moving all slots up by one gives server, database, schema, package,
    // routine. The loop must run from 4 down, or slot 0 would be copied into every slot.
    if (ad.pobj[0] && ad.pobj[0]->OType() == otDatabase && start == 3) {
        for (int i = 4; i >= 1; --i) ad.pobj[i] = ad.pobj[i - 1];
        ad.pobj[0] = ad.ctxSrv;
    } else if (ad.pobj[0]) {
        ad.ctxSrv = ad.pobj[0];
    }
    ad.qType = qtNone;
    if (!ad.pobj[0]) return false;
    // The deepest filled slot decides what is asked for next: its columns, arguments or other
    // children. Package members other than routines, and built-in functions there, have no
    // children and keep qtNone.
    if (ad.pobj[4]) {
        if (IsRoutine(ad.pobj[4]->OType()) && ad.pobj[4]->OType() != otBuiltFunc) ad.qType = qtArgs;
    } else if (ad.pobj[3]) {
        TObjType t = ad.pobj[3]->OType();
        if (t == otTable || t == otView || t == otMView)
            ad.qType = qtColumns;
        else if (IsRoutine(t))
            ad.qType = qtArgs;
        else if (t == otSynonym || t == otSynPublic)
            ad.qType = qtSynonym;
        else if (t == otPackage)
            ad.qType = qtPackage;
        else
            ad.qType = qtColumns;
    } else if (ad.pobj[2]) {
        ad.qType = qtObjects;
    } else if (ad.pobj[1]) {
        ad.qType = qtSchemas;
    } else {
        ad.qType = qtDatabases;
    }
    return true;
}

// Finds a dotted name one level at a time and leaves ad ready to request the children of the last
// hit. Level 0 reads the name as a database, 1 as a schema, 2 as an object; higher values count as
// 2, and a negative one succeeds without touching ad. An empty objTypes accepts every type. On
// failure ad may be partly filled, so callers that try again start from a copy.
bool TAssistManager::FindObject(const std::wstring& objName, TAssistData& ad, TObjSet objTypes, int level) {
    if (level < 0) return true;
    level = std::min(level, 2);
    std::wstring rest = objName;
    std::wstring parts[3];
    // Parts are cut from the right, so missing ones are the outer ones. With level 2, "dbo.Orders"
    // gives "Orders", "dbo" and an empty database, which the current one then replaces. Parts
    // beyond the third are ignored.
    for (int i = level; i >= 0; --i) parts[i] = CutLastName(rest);
    if (parts[0].empty() && level >= 1) parts[0] = ad.GetCtxDB();
    // In Oracle PUBLIC owns the public synonyms but is no real schema, so the current schema is
    // searched instead.
    if (level >= 1 && (parts[1].empty() || (ad.dbType == dbOracle && EqualIdentText(parts[1], L"public"))))
        parts[1] = ad.GetCtxSchema();
    if (level == 0 && parts[0].empty()) parts[0] = ad.GetCtxDB();
    ad.qType = qtDatabases;
    TAssistCache& c = *cache;
    for (int i = 0; i <= level; ++i) {
        int arr = CacheGetData(ad);
        // An array of 0 ends the search. An array of 1 gives no hit by itself, but the second
        // child array below may still have one.
        if (arr == 0) return false;
        TObjSet restrict = i == 0 ? ObjBit(otDatabase) : i == 1 ? (ObjBit(otSchema) | ObjBit(otTrigger)) : objTypes;
        PCacheObject hit = arr > 1 ? c.FindObjIn(arr, parts[i], restrict) : nullptr;
        auto fits = [&](PCacheObject o) {
            if (!o || !restrict) return o != nullptr;
            TObjType t = o->OType();
            // A set has one bit per type and 64 bits in all, so a type of 64 or more can't be in
            // it and must not reach ObjBit.
            return t < 64 && (restrict & ObjBit(t)) != 0;
        };
        if (!fits(hit)) hit = nullptr;
        // The context row has no second child array (its login fills those bytes).
        if (!hit && (!objTypes || (objTypes & ObjBit(otExObject))) && ad.pobj[i] && ad.pobj[i] != ad.ctxSrv &&
            ad.pobj[i]->raw && ad.pobj[i]->raw->subId > 1) {
            hit = c.FindObjIn(ad.pobj[i]->raw->subId, parts[i], restrict);
            if (!fits(hit)) hit = nullptr;
        }
        if (!hit) return false;
        ad.pobj[i + 1] = hit;
        // A database trigger is found among the schemas. It fills both the schema and the object
        // slot, as in FindObjContext, and the search stops with false although ad now points to
        // it.
        if (i == 1 && hit->OType() == otTrigger) {
            ad.pobj[3] = hit;
            return false;
        }
        // Relies on the enum order databases, schemas, objects, columns: each hit moves the
        // request one step down. Only the last step has a variant, since a routine, or a synonym
        // for one, has arguments in place of columns.
        ad.qType = TQueryType(ad.qType + 1);
        if (ad.qType == qtColumns && IsRoutine(SynTypeOf(ad.pobj[3]))) ad.qType = qtArgs;
    }
    return true;
}

// Finds an object by name and reports how far it got. pLevel is 0 without a connection or context,
// 1 when the database is missing, 2 the schema, 3 the object, 4 when the object is there but its
// columns are not, and 5 when they are. The request is built in ownAd, which GetCtxName also
// overwrites, so nothing in it outlasts the next call.
PCacheObject TAssistManager::FindObject(const std::wstring& objName, int* pLevel, std::wstring* pDbName,
                                        std::wstring* pSchemaName, std::wstring* pObjName) {
    if (pLevel) *pLevel = 0;
    if (!dbm || !dbm->connected || !InitAssistData(ownAd)) return nullptr;
    TAssistData& ad = ownAd;
    std::wstring rest = objName;
    std::wstring obj = CutLastName(rest);
    std::wstring sch = CutLastName(rest);
    std::wstring db = CutLastName(rest);
    if (pObjName) *pObjName = obj;
    TNameContext sc = scriptContext ? scriptContext() : TNameContext();
    const std::wstring curDb = ad.GetCtxDB(), curSch = ad.GetCtxSchema();
    // A part missing from the name comes first from the script's own context and only then from
    // the connection's.
    if (sch.empty()) sch = !sc.ctxSchema.empty() ? sc.ctxSchema : curSch;
    if (pSchemaName && (!EqualIdentText(db, curDb) || !EqualIdentText(sch, curSch))) *pSchemaName = sch;
    if (db.empty()) db = !sc.useDb.empty() ? sc.useDb : curDb;
    if (pDbName && !EqualIdentText(db, curDb)) *pDbName = db;
    TAssistCache& c = *cache;
    int lvl = 1;
    auto done = [&](PCacheObject r) {
        if (pLevel) *pLevel = lvl;
        return r;
    };
    ad.qType = qtDatabases;
    int arr = CacheGetData(ad);
    ad.pobj[1] = arr > 1 ? c.FindObjIn(arr, db, 0) : nullptr;
    if (!ad.pobj[1]) return done(nullptr);
    lvl = 2;
    ad.qType = qtSchemas;
    arr = CacheGetData(ad);
    ad.pobj[2] = arr > 1 ? c.FindObjIn(arr, sch, ObjBit(otSchema)) : nullptr;
    // FindObjIn is not relied on to keep to the requested type, so the hit is checked again, like
    // the fits test in the other FindObject.
    if (ad.pobj[2] && ad.pobj[2]->OType() != otSchema) ad.pobj[2] = nullptr;
    if (!ad.pobj[2]) return done(nullptr);
    lvl = 3;
    ad.qType = qtObjects;
    arr = CacheGetData(ad);
    ad.pobj[3] = arr > 1 ? c.FindObjIn(arr, obj, 0) : nullptr;
    if (!ad.pobj[3]) return done(nullptr);
    lvl = 4;
    ad.qType = qtColumns;
    if (CacheGetData(ad) > 0) lvl = 5;
    return done(ad.pobj[3]);
}

// Replaces a synonym in ad by the object it stands for. The search runs in a separate request, and
// ad is overwritten only once the target is found.
bool TAssistManager::GetSynonymRef(TAssistData& ad) {
    TObjType t = OTypeOf(ad.pobj[3]);
    if (t != otSynonym && t != otSynPublic) return false;
    ad.qType = qtSynonym;
    PCacheObject syn = ad.pobj[3];
    CacheGetData(ad);
    // Read after CacheGetData, because that call is what loads the synonym's target rows. Their
    // first row carries the target's name and type.
    const int arr = syn->raw->subId;
    if (arr <= 1 || !ad.pobj[3] || size_t(arr) >= cache->obj.size() || cache->obj[size_t(arr)].empty()) return false;
    TCacheObject& first = cache->obj[size_t(arr)][0];
    std::wstring name = first.name();
    // The synonym's own database goes in front as a default. "dbo.Orders" in Sales is searched as
    // Sales, dbo, Orders. If the target already names a database, as in "Other.dbo.Orders", the
    // added part is a fourth one and FindObject drops it.
    if ((IsTSqlKind(ad.dbType) || ad.dbType == dbNetezza) && ad.pobj[1])
        name = DelimName(ad.pobj[1]->name(), ad.dbType) + L"." + name;
    TObjType kind = first.OType();
    TAssistData r;
    r.ctxSrv = ad.ctxSrv;
    r.trm = ad.trm;
    r.dbType = ad.dbType;
    // A target of unknown type, or one that doesn't fit in a set, is searched with no type limit.
    if (!FindObject(name, r, kind != otNone && kind < 64 ? ObjBit(kind) : 0, 2)) return false;
    ad = r;
    return true;
}

// Level 1 gives the current database, 2 the current schema and any other value the server. The
// result is empty when the context can't be read.
std::wstring TAssistManager::GetCtxName(int lvl) {
    if (!InitAssistData(ownAd) || !ownAd.ctxSrv) return {};
    if (lvl == 1) return ownAd.GetCtxDB();
    if (lvl == 2) return ownAd.GetCtxSchema();
    return ownAd.ctxSrv->server();
}

// Counts the rows of the object in slot 3, or gives -1 when the count is unknown. useCache 1
// accepts a stored count, 2 forces a real COUNT(*), and other values ask the catalogue for tables.
// Both ways leave their answer as text in sFetchBuf, where one parser reads it.
int64_t TAssistManager::GetRecCount(TAssistData& ad, uint8_t useCache) {
    int64_t cnt = -1;
    if (useCache == 1 && cache->GetRowCount(ad, cnt)) return cnt;
    if (!dbm || !ad.pobj[3]) return -1;
    TObjType t = ad.pobj[3]->OType();
    // SQLite keeps no row count of its own: its tables are counted like views.
    if (t == otView || t == otMView || useCache == 2 || dbm->dbType == dbSqlite) {
        bool failed = false;
        // The name in the query may belong to another database than the connection's. The switch
        // must come before the query, and pgRestoreDb must follow whether the query worked or not.
        bool switched = pgChangeDb(ad, failed);
        if (failed) return -1;
        bool ok = false;
        sFetchBuf = TrimStr(ExecQueryText(*dbm, L"SELECT COUNT(*) FROM " + ad.GetObjName(), &ok));
        if (!ok) sFetchBuf.clear();
        if (switched) pgRestoreDb(false);
    } else {
        sFetchBuf.clear();
        cache->tmpCnt = 0;
        // Works on a copy so that the count's qType and isDdl don't stay in the caller's request.
        TAssistData q = ad;
        q.isDdl = true;
        q.qType = qtRecCount;
        CacheSetData(q);
        sFetchBuf = TrimStr(sFetchBuf);
    }
    cnt = -1;
    if (!sFetchBuf.empty()) {
        size_t used = 0;
        try {
            long long v = std::stoll(sFetchBuf, &used);
            // The whole text has to be a number: "12" counts, while "12 rows" stops after two
            // characters and leaves -1.
            if (used == sFetchBuf.size()) cnt = v;
        } catch (const std::exception&) {
            cnt = -1;
        }
    }
    if (pref && (pref->paFlags & 1)) cache->SetRowCount(ad, cnt);
    return cnt;
}

// Runs the request's catalogue query and returns its rows as a table, or null when the switch, the
// preparation or the query fails.
std::unique_ptr<TTableData> TAssistManager::GetObjectsData(TAssistData& ad) {
    bool failed = false;
    // Must come before the lock is taken, because a switch puts another manager in dbm.
    bool switched = pgChangeDb(ad, failed);
    if (failed || !dbm) return nullptr;
    std::unique_ptr<TTableData> t;
    {
        // The block ends the lock before pgRestoreDb runs. After a switch dbm is the clone, and
        // restoring frees it, so a lock still held would refer to a destroyed manager.
        TDbLock lock(*dbm);
        bool ok = CachePrepare(ad, true);
        // A catalogue request has its result ready after CachePrepare; the others still need their
        // parameters bound and the statement run.
        if (ok && !ad.isCatalog) ok = CacheBind(ad) && dbm->Execute();
        if (ok) t = FetchResultTable(*dbm);
        dbm->StmtClose(false);
    }
    if (switched) pgRestoreDb(false);
    return t;
}

// Makes newDB current, by a statement or by a new connection, depending on the kind. For Oracle
// and DB2 it is the schema that changes. The word "noDB" means no choice: those two accept it
// without running anything, while the USE kinds refuse it. allowUndo asks for a temporary switch
// that pgRestoreDb can take back.
bool TAssistManager::changeDb(const std::wstring& newDB, bool notify, bool allowUndo) {
    if (!dbm || !dbm->connected || newDB.empty()) return false;
    dbm->lastError.clear();
    const bool noDB = EqualIdentText(newDB, L"noDB");
    const TDbType kind = dbm->dbType;
    bool ok = false;
    auto run = [&](const std::wstring& sql) { return dbm->Execute(sql, true, false); };
    switch (kind) {
        case dbOracle:
            ok = noDB || run(L"ALTER SESSION SET CURRENT_SCHEMA=" + DelimName(newDB, kind));
            break;
        case dbDB2:
            ok = noDB || run(L"SET SCHEMA " + DelimName(newDB, kind));
            break;
        case dbSqlServer:
        case dbMySql:
        case dbSybASE:
        case dbSybASA:
            if (noDB) return false;
            ok = run(L"USE " + DelimName(newDB, kind));
            if (!ok && notify && dbm->dcType == dcMySql) NotifyCtxChanged();
            break;
        case dbTeradata: {
            std::wstring q = newDB;
            // Quotes inside the name are doubled so that it stays one quoted identifier: a"b
            // becomes "a""b".
            ReplaceAllStr(q, L"\"", L"\"\"");
            ok = dbm->ExecNonQuery(L"DATABASE \"" + q + L"\"");
            break;
        }
        case dbNetezza:
            // A temporary switch succeeds here without doing anything; only a lasting change to
            // another database reconnects.
            if (allowUndo || EqualIdentText(newDB, dbm->dbConn.dbName)) {
                ok = true;
                break;
            }
            dbm->dbConn.dbName = newDB;
            ok = dbm->Reconnect();
            break;
        case dbPostgre:
        case dbRedshift:
        case dbGreenplum: {
            // A lasting change gives up the saved manager, so there is nothing left to restore.
            // This comes before current is read, which then is the name held by dbm itself.
            if (!allowUndo) pgPrevDb.reset();
            const std::wstring current = pgPrevDb ? pgCurDb : dbm->dbConn.dbName;
            if (EqualIdentText(newDB, current)) return false;
            const std::wstring remembered = dbm->dbConn.dbName;
            bool saved = false;
            // The first temporary switch parks the original manager in pgPrevDb and works on a
            // clone. A second one finds pgPrevDb filled and only reconnects the clone: from A to B
            // and then to C, the saved manager is still on A, and one restore leads back there.
            if (allowUndo && !pgPrevDb) {
                saved = true;
                pgPrevDb = std::move(dbm);
                pgCurDb = newDB;
                // Clone works from the connection data, so the new name is lent to the saved
                // manager for that call and taken back right after it.
                pgPrevDb->dbConn.dbName = newDB;
                {
                    TNoLog quiet(*pgPrevDb);
                    dbm = pgPrevDb->Clone(false);
                }
                pgPrevDb->dbConn.dbName = remembered;
                if (dbm && dbm->dcType == dcAdoNet && !dbm->connected) {
                    TDbConnInfo ci = dbm->dbConn;
                    ci.dbName = newDB;
                    dbm->Connect(ci);
                }
                ok = dbm && dbm->connected;
            } else {
                dbm->dbConn.dbName = newDB;
                if (pgPrevDb) pgCurDb = newDB;
                ok = dbm->Reconnect();
            }
            if (!ok) {
                if (saved) {
                    // The message is copied first because the next assignment destroys the failed
                    // clone that holds it.
                    std::wstring err = dbm ? dbm->lastError : L"";
                    dbm = std::move(pgPrevDb);
                    pgCurDb.clear();
                    dbm->lastError = err;
                } else {
                    // Going back to the old database is another connection attempt that can change
                    // lastError, so the first failure is kept and put back for the caller.
                    std::wstring err = dbm->lastError;
                    dbm->dbConn.dbName = remembered;
                    (void)dbm->Reconnect();
                    dbm->lastError = err;
                }
            }
            // Reset after a failure too, since the connection was replaced or reopened either way.
            srvCtxId = -1;
            break;
        }
        case dbAccess:
        case dbSqlite:
            return true;
    }
    if (ok && notify) NotifyCtxChanged();
    return ok;
}

// Switches temporarily to the database of slot 1 if the connection is on another one. True means
// the caller owes a pgRestoreDb; false with bFailed clear means no switch was needed; bFailed set
// means the query must not be run.
bool TAssistManager::pgChangeDb(TAssistData& ad, bool& bFailed) {
    bFailed = false;
    if (!dbm || !IsPgFamily(dbm->dbType) || !ad.pobj[1]) return false;
    const std::wstring want = ad.pobj[1]->name();
    const std::wstring current = pgPrevDb ? pgCurDb : dbm->dbConn.dbName;
    if (want.empty() || EqualIdentText(want, current)) return false;
    bool ok = changeDb(want, false, true);
    bFailed = !ok;
    return ok;
}

// Ends a temporary switch by making the saved manager current again and freeing the clone. Without
// a switch it does nothing.
void TAssistManager::pgRestoreDb(bool waitUnlock) {
    if (!pgPrevDb || pgPrevWait) return;
    bool waited = false;
    if (waitUnlock) {
        // processMessages can run handlers that call this method again. The flag makes such a
        // nested call return at once, so the managers aren't swapped in the middle of the wait,
        // which lasts about ten seconds at most.
        pgPrevWait = true;
        const uint32_t start = SysSeams().tickCount();
        while (isLocked() && SysSeams().tickCount() - start <= 9999) {
            waited = true;
            if (processMessages)
                processMessages();
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        pgPrevWait = false;
    }
    // Tested again because the wait may have run out, and without waitUnlock there was none.
    if (isLocked()) {
        // The busy clone stays current, on the database of the switch; the saved manager goes.
        pgPrevDb.reset();
        pgCurDb.clear();
    } else {
        std::unique_ptr<TDBManager> clone = std::move(dbm);
        dbm = std::move(pgPrevDb);
        pgCurDb.clear();
        try {
            clone.reset();
        } catch (...) {
            // The saved manager is current again whatever freeing the clone did; the failure
            // is reported.
            ReportCaught(L"TAssistManager: freeing the database's clone");
        }
    }
    srvCtxId = -1;
    if (waited) {
        // Other code may have run during the wait, so the context is read again now that srvCtxId
        // is reset. Only that effect is wanted, and the local request is dropped.
        TAssistData fresh;
        InitAssistData(fresh);
    }
}

// Gives the comparison rules for the connected kind, or for the preferred kind when there is no
// connection. The result is null when the preferences have no root of the expected type. Past that
// test pref can't be null, which is why it is used unchecked.
TSchemaComparePref* TAssistManager::GetSchemaRules() const {
    auto* root = pref ? dynamic_cast<TPrefsRoot*>(pref->root) : nullptr;
    if (!root) return nullptr;
    const TDbType kind = dbm ? dbm->dbType : pref->dbType;
    return root->FindSchCmp(kind, dbm && dbm->dbSpecType == 1 ? L"Azure" : L"");
}

void TAssistManager::NotifyCtxChanged() {
    if (onCtxChanged) onCtxChanged();
}

// Busy means the session is at work or the host reports a background run; a host that sets no
// callback counts as idle.
bool TAssistManager::isLocked() {
    if (session.Busy()) return true;
    return isBgExecuting && isBgExecuting();
}

// Returns true on every path, so a caller has to look at the strings: both are empty when there is
// neither a connection nor a connection string.
bool TAssistManager::GetUsrInfo(std::wstring& usr, std::wstring& psw) {
    if (dbm && dbm->hasConn) {
        usr = dbm->dbConn.userName;
        psw = dbm->dbConn.userPswd;
        return true;
    }
    // A host's own connection: its connection string, when the client has one.
    if (dbm && !dbm->dbConn.connStr.empty()) {
        GetConnStrLogin(dbm->dbConn.connStr, usr, psw);
        return true;
    }
    usr.clear();
    psw.clear();
    return true;
}

// Replaces variables by null in SQL Server text, in place: "a=@id" becomes "a=null". Text for
// other kinds is left alone.
void TAssistManager::VarsToNULL(std::wstring& str) const {
    if ((pref ? pref->dbType : dbm ? dbm->dbType : dbOracle) != dbSqlServer) return;
    auto plainWord = [](wchar_t c) { return c >= 128 || std::iswalnum(c) || c == L'_' || c == L'#' || c == L'$'; };
    auto quoteWord = [&](wchar_t c) { return plainWord(c) || c == L'"' || c == L'[' || c == L']' || c == L'`'; };
    for (size_t i = 0; i < str.size(); ++i) {
        if (str[i] != L'@') continue;
        // An @ right after a word or a quoted name is part of it, so "user@host" stays as it is;
        // an @ with no word character after it is skipped too.
        if (i > 0 && quoteWord(str[i - 1])) continue;
        if (i + 1 >= str.size() || !plainWord(str[i + 1])) continue;
        size_t e = i + 1;
        while (e < str.size() && plainWord(str[e])) ++e;
        str.replace(i, e - i, L"null");
        // Moves to the last letter of the inserted "null", and the loop's own step then goes past
        // it.
        i += 3;
    }
}

// Picks the cache array whose names may correct the word at pos, or 0 when there is nothing to
// correct. flt tells which object types in that array count, and stays 0 when the array holds
// columns. trm is changed for the whole manager, even when the result is 0.
int TAssistManager::GetAutoCorr(TAssistTarget* _trm, const TEditPos* pos, bool& isQual, TObjSet& flt) {
    flt = 0;
    isQual = false;
    trm = _trm;
    TEditManager* em = trm ? trm->EditMng() : nullptr;
    TAssistData ad;
    if (!em || !InitAssistData(ad)) return 0;
    const TContextType ctx = GetContext(ad, pos);
    TTokenArr tokens(6);
    // Token 0 is the word itself and the higher ones are its qualifiers, going outwards:
    // "dbo.Orders" gives one dot, with "dbo" in token 1.
    const int dots = em->GetPointTokens(tokens, pos);
    isQual = dots >= 1;
    const std::wstring qualifier = isQual ? tokens[1].Text() : std::wstring();
    bool columns = false;
    switch (ctx) {
        case ctxInsert:
            // Inside VALUES neither flt nor columns is set, so the method ends with 0 below.
            if (ad.ctxKw != kwValues) flt = ObjBit(otTable);
            break;
        case ctxDelete:
            flt = ObjBit(otTable);
            break;
        case ctxUpdate:
            if (ad.ctxKw == kwSet)
                columns = true;
            else
                flt = ObjBit(otTable);
            break;
        case ctxSelect:
        case ctxWhere:
        case ctxGroup:
        case ctxJoinOn:
            columns = true;
            break;
        case ctxFrom:
        case ctxJoin:
            flt = ObjBit(otTable) | ObjBit(otView) | ObjBit(otMView) | ObjBit(otTblFunc);
            break;
        case ctxExec:
            flt = ObjBit(otProc) | ObjBit(otFunc);
            break;
        default:
            return 0;
    }
    if (!flt && !columns) return 0;
    if (flt) {
        // The objects of the schema the name is in (the one in use, or the one it is qualified
        // with), or the schemas of the database it is qualified with.
        std::wstring path;
        // Joins the qualifiers from the outside in, without the word: "db.dbo.Orders" gives
        // "db.dbo". An unqualified word gives an empty path, which FindObject at level 1 fills
        // with the current database and schema.
        for (int i = std::min(dots, 2); i >= 1; --i) path += (path.empty() ? L"" : L".") + tokens[size_t(i)].Text();
        TAssistData lv = ad;
        if (dots == 1 && !ad.GetCtxDB().empty() && EqualIdentText(qualifier, ad.GetCtxDB()) &&
            FindObject(qualifier, lv, 0, 0)) {
            flt = ObjBit(otSchema);
        } else {
            // Starts again from a clean copy, because a failed search may have left slots filled
            // in lv.
            lv = ad;
            if (dots > 2 || !FindObject(path, lv, 0, 1)) return 0;
        }
        const int arr = CacheGetData(lv);
        // A name the array holds is right as it is.
        const std::wstring word = tokens[0].Text();
        if (arr > 1)
            for (auto& o : cache->obj[size_t(arr)])
                if (o.OType() < 64 && (flt & ObjBit(o.OType())) && EqualIdentText(o.name(), word)) return 0;
        return arr;
    } else if (columns) {
        TAssistData probe = ad, table;
        // A column that CheckColumn accepts needs no correction, and without a table there is no
        // list to choose from.
        if (CheckColumn(probe, pos, false, &table) || !table.pobj[3]) return 0;
        ad = table;
        // Slot 4 is emptied so that the request is for all columns of the table and not for one of
        // them.
        ad.pobj[4] = nullptr;
        ad.qType = qtColumns;
    }
    return CacheGetData(ad);
}

} // namespace qv
