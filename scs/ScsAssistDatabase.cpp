// The project's database over a completion manager: the catalogue levels from its cache, the
// object lists and DDL from its queries and tools, statements and scripts on its connection.
#include "assist/cache/AssistUnit.h"
#include "assist/cache/CacheRows.h"
#include "foundation/prefs/ConnectPref.h"
#include "db/DbHelpers.h"
#include "db/sql/dbUtils.h"
#include "exec/worker/ScriptRun.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"
#include "scs/ScsDatabase.h"

namespace qv {

namespace {

// FAd holds the bound context the catalogue methods share. They work on copies of it and fill pobj
// there: 1 is the database, 2 the schema, 3 the object. A lookup so leaves the shared context as
// it was.
class TAssistScsDatabase final : public IScsDatabase {
public:
    TAssistScsDatabase(TAssistManager* am, std::unique_ptr<TAssistManager> owned) : FAm(am), FOwned(std::move(owned)) {}

    TDbType DbType() override { return FAm->pref ? FAm->pref->dbType : dbOracle; }

    // Starts from an empty FAd each time, so a call always binds afresh; EnsureBound calls it only
    // while ctxSrv is null.
    bool Bound() override {
        if (!FAm->dbm || !FAm->dbm->connected) return false;
        FAd = TAssistData();
        return FAm->InitAssistData(FAd) && FAm->CacheGetContext(FAd);
    }

    std::wstring ServerName() override {
        std::wstring n = FAd.ctxSrv ? FAd.ctxSrv->name() : std::wstring();
        // A nameless server or the placeholder noSrv gives way to the server name kept in the
        // connection.
        if (n.empty() || n == L"noSrv") n = FAm->dbm ? FAm->dbm->dbConn.srvName : std::wstring();
        return n;
    }

    std::vector<std::wstring> Databases(bool& ok) override {
        std::vector<std::wstring> r;
        ok = EnsureBound();
        if (!ok) return r;
        int id = 0;
        for (PCacheObject o : Level(qtDatabases, nullptr, nullptr, &id)) r.push_back(o->name());
        // Tells an empty list from a failed one: id 0 gives ok false, while id 1 gives ok true
        // with no rows, as Level returns nothing for ids up to 1.
        ok = id > 0;
        return r;
    }

    std::vector<std::wstring> Schemas(const std::wstring& db, bool& ok) override {
        std::vector<std::wstring> r;
        ok = false;
        if (!EnsureBound()) return r;
        PCacheObject d = Find(qtDatabases, nullptr, nullptr, db);
        // An unknown database leaves ok false, so the caller does not take it for one without
        // schemas.
        if (!d) return r;
        int id = 0;
        for (PCacheObject o : Level(qtSchemas, d, nullptr, &id)) r.push_back(o->name());
        ok = id > 0;
        return r;
    }

    std::vector<TScsObjRow> Objects(const std::wstring& db, const std::wstring& schema) override {
        std::vector<TScsObjRow> r;
        TAssistData ad = FAd;
        if (!EnsureBound() || !Reach(ad, db, schema)) return r;
        ad.qType = qtObjects;
        auto t = FAm->GetObjectsData(ad);
        if (!t) return r;
        const bool both = HasDbAndSchema(DbType());
        // The date columns shift with the database type: creation and change are columns 3 and 4
        // where it has both databases and schemas, otherwise 2 and 3. A missing column or a cell
        // that does not parse leaves that date at its default.
        const int mcol = both ? 4 : 3, ccol = both ? 3 : 2;
        for (int row = 0; row < t->RowsCnt(); ++row) {
            TScsObjRow o;
            o.name = t->GetCell(0, row);
            o.type = t->ColsCnt() > 1 ? StrToOType(TrimStr(t->GetCell(1, row))) : otNone;
            double d = 0;
            if (t->ColsCnt() > mcol && TextToDateTime(t->GetCell(mcol, row), d)) o.mdate = d;
            if (t->ColsCnt() > ccol && TextToDateTime(t->GetCell(ccol, row), d)) o.cdate = d;
            r.push_back(std::move(o));
        }
        return r;
    }

    std::vector<TScsObjRow> DatabaseTriggers(const std::wstring& db) override {
        std::vector<TScsObjRow> r;
        // The query reads a SQL Server catalogue view, so other database types get an empty list.
        if (DbType() != dbSqlServer || !FAm->dbm) return r;
        std::wstring q = db;
        // Doubles closing brackets, so the name stays one bracketed identifier: a]b becomes
        // [a]]b].
        ReplaceAllStr(q, L"]", L"]]");
        // Held until return, so the query, the fetch and the closing of the statement run under
        // one lock.
        TDbLock lock(*FAm->dbm);
        if (!FAm->dbm->Execute(L"SELECT name, type, object_id, create_date, modify_date FROM [" + q +
                                   L"].sys.triggers WHERE parent_id = 0",
                               true, false))
            return r;
        // The rows are fetched into a table of their own before the statement is closed; the loop
        // below reads only that table.
        auto t = FetchResultTable(*FAm->dbm);
        FAm->dbm->StmtClose(false);
        if (!t) return r;
        for (int row = 0; row < t->RowsCnt(); ++row) {
            TScsObjRow o;
            o.name = t->GetCell(0, row);
            o.type = otTrigger;
            double d = 0;
            // Column numbers follow the SELECT list: create_date is 3 and modify_date 4. A change
            // there must be made here too.
            if (t->ColsCnt() > 4 && TextToDateTime(t->GetCell(4, row), d)) o.mdate = d;
            if (t->ColsCnt() > 3 && TextToDateTime(t->GetCell(3, row), d)) o.cdate = d;
            r.push_back(std::move(o));
        }
        return r;
    }

    std::wstring ObjectDDL(const TScsObjRef& obj, std::wstring& error, uintptr_t hBreak) override {
        error.clear();
        TAssistData ad = FAd;
        if (!EnsureBound() || !Reach(ad, obj.db, obj.schema)) {
            error = L"Cannot find source code of " + obj.name + L": its schema is not in the catalogue.";
            return L"";
        }
        PCacheObject found = nullptr;
        // An exact name wins over one that only EqualIdentText accepts, so the second pass runs
        // only when the first finds nothing. The type must match in both, since objects of
        // different types may share a name.
        for (PCacheObject o : Level(qtObjects, ad.pobj[1], ad.pobj[2], nullptr))
            if (o->name() == obj.name && ObjTypeToSCSObjectType(o->OType()) == obj.type) {
                found = o;
                break;
            }
        if (!found)
            for (PCacheObject o : Level(qtObjects, ad.pobj[1], ad.pobj[2], nullptr))
                if (EqualIdentText(o->name(), obj.name) && ObjTypeToSCSObjectType(o->OType()) == obj.type) {
                    found = o;
                    break;
                }
        if (!found) {
            error = L"Cannot find source code of " + obj.name + L": the object is not in the catalogue.";
            return L"";
        }
        ad.pobj[3] = found;
        ad.pobj[4] = nullptr;
        return FAm->GetObjectDDL(ad, &error, true, true, hBreak);
    }

    bool Execute(const std::wstring& sql, std::wstring& error) override {
        error.clear();
        if (!FAm->dbm) return false;
        const bool ok = FAm->dbm->ExecNonQuery(sql);
        if (!ok) error = FAm->dbm->lastError;
        return ok;
    }

    bool ChangeDb(const std::wstring& db, std::wstring& error) override {
        if (!FAm->dbm) return false;
        // Cleared first, so a failed change cannot report the message of an earlier statement.
        FAm->dbm->lastError.clear();
        const bool ok = FAm->changeDb(db, false, false);
        // Tests dbm again after changeDb; if it is null by then, a failure is returned with an
        // empty error.
        error = ok ? std::wstring() : FAm->dbm ? FAm->dbm->lastError : std::wstring();
        return ok;
    }

    bool ExecuteScript(const std::wstring& text, std::vector<std::wstring>& errors) override {
        if (!FAm->dbm) return false;
        TExecMsgArr arr;
        // The qualifier is needed: inside the class the plain name would find this method, not the
        // free function.
        qv::ExecuteScript(text, *FAm->dbm, FAm->pref ? FAm->pref->batchDelim : std::wstring(), arr);
        for (const auto& m : arr)
            if (m.errType == 0) errors.push_back(m.errMsg);
        // Only messages with errType 0 count as errors. They are appended and the result looks at
        // the whole vector, so pass it in empty.
        return errors.empty();
    }

    void ClearCatalog() override {
        if (FAm->cache) FAm->cache->Clear(true);
        // Dropped together with the cache, so the next EnsureBound binds again instead of using
        // the old context.
        FAd = TAssistData();
    }

    std::unique_ptr<IScsDatabase> Clone() override {
        auto c = FAm->Clone(true);
        if (!c) return nullptr;
        TAssistManager* raw = c.get();
        // The new object owns the cloned manager, so its life does not depend on this one.
        return std::make_unique<TAssistScsDatabase>(raw, std::move(c));
    }

    std::wstring ConnCaption() override { return FAm->connPref ? FAm->connPref->Caption() : std::wstring(); }
    int SettingsKind() override { return int(DbType()); }
    std::wstring ConnInfo() override { return FAm->GetConnInfo(true, L""); }
    TAssistManager* Assist() override { return FAm; }

private:
    bool EnsureBound() { return FAd.ctxSrv || Bound(); }
    // Loads one catalogue level below d and s and returns pointers into the cache's own list. Use
    // them at once and don't keep them past a ClearCatalog. idOut, when given, receives the raw
    // id, which lets callers tell failure from an empty level.
    std::vector<PCacheObject> Level(TQueryType qt, PCacheObject d, PCacheObject s, int* idOut) {
        TAssistData ad = FAd;
        ad.pobj[1] = d;
        ad.pobj[2] = s;
        ad.pobj[3] = nullptr;
        ad.qType = qt;
        std::vector<PCacheObject> out;
        const int id = FAm->CacheGetData(ad);
        if (idOut) *idOut = id;
        if (id <= 1) return out;
        for (auto& o : FAm->cache->obj[size_t(id)]) out.push_back(&o);
        return out;
    }
    // Searches the level twice, exact names first, so names that differ only in ways
    // EqualIdentText ignores still find their own entry.
    PCacheObject Find(TQueryType qt, PCacheObject d, PCacheObject s, const std::wstring& name) {
        const auto level = Level(qt, d, s, nullptr);
        for (PCacheObject o : level)
            if (o->name() == name) return o;
        for (PCacheObject o : level)
            if (EqualIdentText(o->name(), name)) return o;
        return nullptr;
    }
    // Goes top down, because the schema level can only be read below a found database. An empty
    // schema stands for the entry named noSchema. On false, ad may already hold the database, so
    // callers give up on it.
    bool Reach(TAssistData& ad, const std::wstring& db, const std::wstring& schema) {
        ad.pobj[1] = Find(qtDatabases, nullptr, nullptr, db);
        if (!ad.pobj[1]) return false;
        ad.pobj[2] = Find(qtSchemas, ad.pobj[1], nullptr, schema.empty() ? std::wstring(L"noSchema") : schema);
        return ad.pobj[2] != nullptr;
    }
    TAssistManager* FAm;
    // Only keeps an owned manager alive; all calls go through FAm. When null, the manager must
    // outlive this object.
    std::unique_ptr<TAssistManager> FOwned;
    TAssistData FAd;
};

} // namespace

// With owned true the result takes over am and deletes it, so the caller must not. A null am gives
// a null result.
std::unique_ptr<IScsDatabase> ScsAssistDatabase(TAssistManager* am, bool owned) {
    if (!am) return nullptr;
    return std::make_unique<TAssistScsDatabase>(am, owned ? std::unique_ptr<TAssistManager>(am) : nullptr);
}

} // namespace qv
