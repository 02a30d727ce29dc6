// Information beyond names in the catalogue cache: comments, extended objects, creation and
// change times, a database's trigger list, and the per-kind object counts of hints.
#include "assist/cache/AssistUnit.h"

#include "db/DbHelpers.h"
#include "foundation/LogUnit.h"
#include "foundation/MyList.h"
#include "foundation/MySysUtils.h"
#include "foundation/NumberText.h"
#include "foundation/TextRules.h"

#include <algorithm>
#include <cstdio>

namespace qv {

namespace {

std::wstring Lit(const std::wstring& s) {
    std::wstring r;
    for (wchar_t c : s) {
        r += c;
        if (c == L'\'') r += L'\'';
    }
    return r;
}

struct TCmtStmt {
    std::wstring sql;
    std::wstring kind; // the comment kind of table sub-objects ("COLUMN" matches children)
    bool self = false; // its rows are the object's own properties
};

} // namespace

bool TextToDateTime(const std::wstring& s, double& out) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    double sec = 0;
    std::string a = EncodeUtf8(s);
    int n = std::sscanf(a.c_str(), "%d-%d-%d%*c%d:%d:%lf", &y, &mo, &d, &h, &mi, &sec);
    if (n < 3 || mo < 1 || mo > 12 || d < 1 || d > 31) return false;
    // Days from the civil date (proleptic Gregorian).
    int yy = y - (mo <= 2 ? 1 : 0);
    int era = (yy >= 0 ? yy : yy - 399) / 400;
    int yoe = yy - era * 400;
    int doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    long days = long(era) * 146097 + doe - 719468; // since 1970-01-01
    out = double(days + 25569) + (h * 3600 + mi * 60 + sec) / 86400.0;
    return true;
}

void TAssistManager::LoadComments(TAssistData& ad) {
    const TDbType kind = pref->dbType;
    if (kind == dbAccess || kind == dbSqlite || !dbm || !dbm->connected) return;
    int lvl = ad.pobj[3] ? 3 : ad.pobj[2] ? 2 : ad.pobj[1] ? 1 : 0;
    PCacheObject obj = lvl ? ad.pobj[lvl] : ad.ctxSrv;
    if (!obj) return;
    TCacheExProps* ex = cache->GetExProps(obj);
    if (ex->cmtLoad) return;
    std::vector<TCmtStmt> stmts;
    const std::wstring schema = ad.pobj[2] ? Lit(ad.pobj[2]->name()) : L"";
    const std::wstring object = ad.pobj[3] ? Lit(ad.pobj[3]->name()) : L"";
    const TObjType ot = obj->OType();
    if (lvl == 0) {
        ex->cmtLoad = true;
        if (!IsPgFamily(kind)) return;
        TAssistData q = ad;
        q.qType = qtDatabases;
        int dbs = CacheGetData(q);
        if (dbs <= 1) return;
        q.pobj[1] = &cache->obj[size_t(dbs)][0];
        ad = q;
        stmts.push_back(
            {L"SELECT d.datname, pg_catalog.shobj_description(d.oid, 'pg_database') FROM   pg_catalog.pg_database d",
             L""});
        // The databases are the children of the context object.
        PCacheObject server = ad.pobj[0] ? ad.pobj[0] : ad.ctxSrv;
        auto t = ExecQueryTable(*dbm, stmts[0].sql, 100000);
        if (!t) return;
        for (int r = 0; r < t->RowsCnt(); ++r) {
            if (t->CellIsNull(1, r)) continue;
            if (PCacheObject db = cache->FindObj(server, TrimStr(t->GetCell(0, r)), ObjBit(otDatabase)))
                cache->GetExProps(db)->comment = t->GetCell(1, r);
        }
        return;
    }
    if (obj->subId < 2) return;
    if (lvl == 3 && ot == otTable) LoadTableObjects(ad);
    ex->cmtLoad = true;
    const bool tableLike = ot == otTable || ot == otView || ot == otMView;
    switch (kind) {
        case dbOracle:
            if (lvl == 2) {
                stmts.push_back(
                    {L"SELECT table_name, comments FROM all_tab_comments WHERE comments IS NOT NULL AND owner = '" +
                         schema + L"'",
                     L""});
                stmts.push_back(
                    {L"SELECT mview_name, comments FROM all_mview_comments WHERE comments IS NOT NULL AND owner = '" +
                         schema + L"'",
                     L""});
            } else if (lvl == 3 && tableLike) {
                stmts.push_back(
                    {L"SELECT column_name, comments FROM all_col_comments WHERE comments IS NOT NULL AND owner = '" +
                         schema + L"' AND table_name = '" + object + L"'",
                     L"COLUMN"});
            }
            break;
        case dbMySql:
            if (lvl == 2) {
                stmts.push_back(
                    {L"SELECT TABLE_NAME, TABLE_COMMENT FROM information_schema.`TABLES` WHERE TABLE_COMMENT <> '' AND "
                     L"TABLE_SCHEMA = '" +
                         schema + L"'",
                     L""});
                stmts.push_back(
                    {L"SELECT ROUTINE_NAME, ROUTINE_COMMENT FROM information_schema.`ROUTINES` WHERE ROUTINE_COMMENT "
                     L"<> '' AND ROUTINE_SCHEMA = '" +
                         schema + L"'",
                     L""});
            } else if (lvl == 3 && (ot == otTable || ot == otView)) {
                stmts.push_back(
                    {L"SELECT COLUMN_NAME, COLUMN_COMMENT FROM information_schema.`COLUMNS` WHERE COLUMN_COMMENT <> '' "
                     L"AND TABLE_SCHEMA = '" +
                         schema + L"' AND TABLE_NAME = '" + object + L"'",
                     L"COLUMN"});
            }
            break;
        case dbDB2:
            if (lvl == 2) {
                for (const wchar_t* s :
                     {L"SELECT TABNAME, REMARKS FROM SYSCAT.\"TABLES\" WHERE REMARKS IS NOT NULL AND TABSCHEMA = '",
                      L"SELECT SPECIFICNAME, REMARKS FROM SYSCAT.\"FUNCTIONS\" WHERE REMARKS IS NOT NULL AND "
                      L"FUNCSCHEMA = '",
                      L"SELECT TYPENAME, REMARKS FROM SYSCAT.\"DATATYPES\" WHERE REMARKS IS NOT NULL AND TYPESCHEMA = "
                      L"'",
                      L"SELECT SPECIFICNAME, REMARKS FROM SYSCAT.\"PROCEDURES\" WHERE REMARKS IS NOT NULL AND "
                      L"PROCSCHEMA = '",
                      L"SELECT MODULENAME, REMARKS FROM SYSCAT.MODULES WHERE REMARKS IS NOT NULL AND MODULESCHEMA = '",
                      L"SELECT SEQNAME, REMARKS FROM SYSCAT.SEQUENCES WHERE REMARKS IS NOT NULL AND SEQSCHEMA = '"})
                    stmts.push_back({s + schema + L"'", L""});
            } else if (lvl == 3 && tableLike) {
                const std::wstring tail = schema + L"' AND TABNAME = '" + object + L"'";
                stmts.push_back(
                    {L"SELECT COLNAME, REMARKS FROM SYSCAT.\"COLUMNS\" WHERE REMARKS IS NOT NULL AND TABSCHEMA = '" +
                         tail,
                     L"COLUMN"});
                stmts.push_back(
                    {L"SELECT CONSTNAME, REMARKS FROM SYSCAT.TABCONST WHERE REMARKS IS NOT NULL AND TABSCHEMA = '" +
                         tail,
                     L"CONSTRAINT"});
                stmts.push_back(
                    {L"SELECT INDNAME, REMARKS FROM SYSCAT.INDEXES WHERE REMARKS IS NOT NULL AND TABSCHEMA = '" + tail,
                     L"INDEX"});
                stmts.push_back(
                    {L"SELECT TRIGNAME, REMARKS FROM SYSCAT.TRIGGERS WHERE REMARKS IS NOT NULL AND TABSCHEMA = '" +
                         tail,
                     L"TRIGGER"});
            }
            break;
        case dbPostgre:
        case dbRedshift:
        case dbGreenplum:
            if (lvl == 1) {
                stmts.push_back(
                    {L"SELECT pn.nspname, pd.description FROM pg_catalog.pg_namespace pn JOIN "
                     L"pg_catalog.pg_description pd ON pd.objoid = pn.oid",
                     L""});
            } else if (lvl == 2) {
                stmts.push_back(
                    {L"SELECT cl.oid::text, pg_catalog.obj_description(cl.oid) FROM pg_catalog.pg_class cl JOIN "
                     L"pg_catalog.pg_namespace n "
                     L"ON n.oid = cl.relnamespace WHERE pg_catalog.obj_description(cl.oid) IS NOT NULL AND n.nspname = "
                     L"'" +
                         schema + L"'",
                     L""});
                stmts.push_back(
                    {L"SELECT pt.oid::text, pd.description FROM pg_catalog.pg_description pd JOIN pg_catalog.pg_proc "
                     L"pt ON pt.oid = pd.objoid "
                     L"JOIN pg_catalog.pg_namespace n ON pt.pronamespace = n.oid WHERE n.nspname = '" +
                         schema + L"'",
                     L""});
            } else if (lvl == 3 && tableLike) {
                stmts.push_back(
                    {L"SELECT c.\"column_name\", pg_catalog.col_description(cl.oid, c.ordinal_position) FROM "
                     L"information_schema.columns c "
                     L"JOIN pg_catalog.pg_class cl ON cl.relkind = 'r' AND cl.relname = c.table_name JOIN "
                     L"pg_catalog.pg_namespace n "
                     L"ON n.oid = cl.relnamespace AND n.nspname = c.table_schema WHERE "
                     L"pg_catalog.col_description(cl.oid, c.ordinal_position) "
                     L"IS NOT NULL AND n.nspname = '" +
                         schema + L"' AND cl.relname = '" + object + L"'",
                     L"COLUMN"});
                const std::wstring tail = object + L"' AND pn.nspname = '" + schema + L"'";
                stmts.push_back(
                    {L"SELECT pt.tgname, pd.description FROM pg_catalog.pg_description pd JOIN pg_catalog.pg_trigger "
                     L"pt ON pt.oid = pd.objoid "
                     L"JOIN pg_catalog.pg_class pc ON pt.tgrelid = pc.oid JOIN pg_catalog.pg_namespace pn ON "
                     L"pc.relnamespace = pn.oid "
                     L"WHERE pc.relname = '" +
                         tail,
                     L"TRIGGER"});
                stmts.push_back(
                    {L"SELECT pt.conname, pd.description FROM pg_catalog.pg_description pd JOIN "
                     L"pg_catalog.pg_constraint pt ON pt.oid = pd.objoid "
                     L"JOIN pg_catalog.pg_class pc ON pt.conrelid = pc.oid JOIN pg_catalog.pg_namespace pn ON "
                     L"pc.relnamespace = pn.oid "
                     L"WHERE pc.relname = '" +
                         tail,
                     L"CONSTRAINT"});
                stmts.push_back(
                    {L"SELECT ci.relname, pd.description FROM pg_catalog.pg_index AS pi JOIN pg_catalog.pg_class ci ON "
                     L"ci.oid = pi.indexrelid "
                     L"JOIN pg_catalog.pg_class ct ON ct.oid = pi.indrelid JOIN pg_catalog.pg_namespace n ON n.oid = "
                     L"ct.relnamespace "
                     L"JOIN pg_catalog.pg_description AS pd ON pd.objoid = ci.oid JOIN pg_catalog.pg_class dc ON "
                     L"dc.oid = pd.classoid "
                     L"AND dc.relname = 'pg_class' WHERE ct.relname = '" +
                         object + L"' AND n.nspname = '" + schema + L"'",
                     L"INDEX"});
            }
            break;
        case dbSqlServer:
            // The database's own properties first, then those of its kinds of children.
            if (lvl == 1)
                stmts.push_back(
                    {L"select * FROM fn_listextendedproperty(default, default, default, default, default, "
                     L"default, default)",
                     L"", true});
            for (const std::wstring& sql : MsCommentStatements(lvl, ot, ad.pobj[2] ? ad.pobj[2]->name() : L"",
                                                               ad.pobj[3] ? ad.pobj[3]->name() : L""))
                stmts.push_back({sql, L""});
            break;
        default:
            // SQL Anywhere's remarks are not read by this build.
            break;
    }
    if (stmts.empty()) return;
    bool switched = false;
    std::wstring wasDb;
    if (IsPgFamily(kind)) {
        bool failed = false;
        switched = pgChangeDb(ad, failed);
        if (failed) return;
    } else if (kind == dbSqlServer && ad.pobj[1]) {
        // The property function reads the current database: the request's for the time of it.
        wasDb = ad.GetCtxDB();
        if (!wasDb.empty() && !EqualIdentText(wasDb, ad.pobj[1]->name())) {
            if (!changeDb(ad.pobj[1]->name(), false, false)) return;
            switched = true;
        }
    }
    std::vector<TCommentRow> rows;
    for (const TCmtStmt& st : stmts) {
        auto t = ExecQueryTable(*dbm, st.sql, 100000);
        if (kind == dbSqlServer) {
            // objtype, objname, name, value.
            if (!t || t->ColsCnt() < 4) continue;
            for (int r = 0; r < t->RowsCnt(); ++r)
                if (!t->CellIsNull(3, r))
                    rows.push_back(
                        {t->GetCell(0, r), TrimStr(t->GetCell(1, r)), t->GetCell(2, r), t->GetCell(3, r), st.self});
            continue;
        }
        if (!t || t->ColsCnt() < 2) continue;
        for (int r = 0; r < t->RowsCnt(); ++r)
            if (!t->CellIsNull(1, r))
                rows.push_back({st.kind, TrimStr(t->GetCell(0, r)), L"", t->GetCell(1, r), false});
    }
    if (switched) {
        if (IsPgFamily(kind))
            pgRestoreDb(false);
        else
            changeDb(wasDb, false, false);
    }
    ApplyComments(obj, lvl, rows);
}

std::vector<std::wstring> MsCommentStatements(int level, TObjType ot, const std::wstring& schema,
                                              const std::wstring& object) {
    std::wstring head;
    std::vector<const wchar_t*> kinds;
    if (level == 1) {
        head = L"select * FROM fn_listextendedproperty(default, '%s', default, default, default, default, default)";
        kinds = {L"SCHEMA", L"TRIGGER", L"USER"};
    } else if (level == 2) {
        head = L"select * FROM fn_listextendedproperty(default, 'SCHEMA', '" + Lit(schema) +
               L"', '%s', default, default, default)";
        kinds = {L"PROCEDURE", L"SYNONYM", L"TABLE", L"TYPE", L"VIEW", L"FUNCTION"};
    } else if (level == 3 && (ot == otTable || ot == otView)) {
        head = L"select * FROM fn_listextendedproperty(default, 'SCHEMA', '" + Lit(schema) + L"', '" +
               (ot == otTable ? L"TABLE" : L"VIEW") + L"', '" + Lit(object) + L"', '%s', default)";
        kinds = {L"COLUMN", L"CONSTRAINT", L"INDEX", L"TRIGGER"};
    } else if (level == 3 && (ot == otProc || ot == otFunc || ot == otTblFunc)) {
        head = L"select * FROM fn_listextendedproperty(default, 'SCHEMA', '" + Lit(schema) + L"', '" +
               (ot == otProc ? L"PROCEDURE" : L"FUNCTION") + L"', '" + Lit(object) + L"', 'PARAMETER', default)";
        kinds = {L""};
    } else {
        return {};
    }
    std::wstring all;
    for (const wchar_t* k : kinds) {
        std::wstring one = head;
        if (const size_t at = one.find(L"%s"); at != std::wstring::npos) one.replace(at, 2, k);
        all += (all.empty() ? L"\r\n" : L"\r\nUNION ALL\r\n\r\n") + one;
    }
    return {all};
}

void TAssistManager::ApplyComments(PCacheObject obj, int level, const std::vector<TCommentRow>& rows) {
    if (!obj || obj->subId < 2) return;
    const TDbType kind = pref ? pref->dbType : dbOracle;
    TCacheExProps* ex = cache->GetExProps(obj);
    TTableObjList* subs = level == 3 && ex->TableObjects() ? ex->TableObjects() : nullptr;
    auto& kids = cache->obj[size_t(obj->subId)];
    for (const TCommentRow& row : rows) {
        TCacheExProps* target = row.self ? ex : nullptr;
        // The children of a table or routine are its columns or parameters; those of a schema or
        // database its objects, whatever kind the row names.
        const bool kidKind =
            level < 3 || row.kind.empty() || EqualText(row.kind, L"COLUMN") || EqualText(row.kind, L"PARAMETER");
        for (size_t i = 0; !target && kidKind && i < kids.size(); ++i) {
            TCacheObject& k = kids[i];
            const TObjType kt = k.OType();
            bool hit;
            if (IsPgFamily(kind) && kt >= otTable && kt <= otTrigger && k.raw && k.raw->objId)
                hit = std::to_wstring(uint32_t(k.raw->objId)) == row.name;
            else if (kind == dbDB2 && (kt == otProc || kt == otFunc || kt == otTblFunc))
                hit = k.raw && k.raw->SpecificName() == row.name;
            else
                hit = EqualIdentText(k.name(), row.name);
            if (hit) target = cache->GetExProps(&k);
        }
        if (!target && subs)
            for (auto& so : *subs)
                if (EqualIdentText(so->ObjName(), row.name) && EqualText(TblObjCommentKind(so->OType()), row.kind)) {
                    target = cache->GetExProps(so.get());
                    break;
                }
        if (!target) continue;
        if (row.prop.empty() || row.prop == L"MS_Description")
            target->comment = row.value;
        else
            target->props += (target->props.empty() ? L"" : L"\r\n") + row.prop + L" = " + row.value;
    }
}

int TAssistManager::LoadExObjects(TAssistData& ad) {
    const TQueryType was = ad.qType;
    TQueryType ex = was == qtDatabases ? qtSrvObjects
                    : was == qtSchemas ? qtDbObjects
                    : was == qtObjects ? qtSchObjects
                                       : qtNone;
    if (ex == qtNone) return 1;
    std::wstring text;
    if (!GetQuery(ex, text) || TrimStr(text).empty()) return 1;
    ad.qType = ex;
    auto t = GetObjectsData(ad);
    ad.qType = was;
    if (!t || t->RowsCnt() == 0 || t->ColsCnt() < 2) return 1;
    const int n = t->RowsCnt();
    int rid = cache->AllocRaw(n, false);
    cache->rawCnt = int(cache->raw.size());
    int oid = cache->AllocObj(n);
    for (int r = 0; r < n; ++r) {
        TCacheRaw& row = cache->raw[size_t(rid)][size_t(r)];
        Copy16(row.obj_name, t->GetCell(0, r), 99);
        Copy16(row.obj_type, t->GetCell(1, r), 31);
        if (t->ColsCnt() > 2) {
            try {
                size_t used = 0;
                long long v = std::stoll(t->GetCell(2, r), &used);
                if (used == t->GetCell(2, r).size()) row.objId = int32_t(v);
            } catch (const std::exception&) {
                // seam-check: allow empty-catch — A cell that is no number (or too large for one) leaves the id
                // unknown, as an id the server did not send.
            }
        }
        TCacheObject& o = cache->obj[size_t(oid)][size_t(r)];
        o.raw = &row;
        o.typ = otExObject;
        if (t->ColsCnt() > 4) {
            TCacheExProps* e = cache->GetExProps(&o);
            double d = 0;
            if (TextToDateTime(t->GetCell(3, r), d)) e->cDate = d;
            if (TextToDateTime(t->GetCell(4, r), d)) e->uDate = d;
            if (t->ColsCnt() > 5) e->comment = t->GetCell(5, r);
        }
    }
    if (oid > 1) cache->OrderObj(oid);
    return oid;
}

int TAssistManager::LoadObjectsWithTimes(TAssistData& ad) {
    TAssistData q = ad;
    q.qType = qtObjects;
    auto t = GetObjectsData(q);
    if (!t || t->RowsCnt() == 0 || t->ColsCnt() < 2) return 1;
    const TDbType kind = pref->dbType;
    const bool withId = kind == dbSqlServer || kind == dbSybASE || kind == dbSybASA || kind == dbNetezza;
    const int c0 = withId ? 3 : 2;
    const int n = t->RowsCnt();
    int rid = cache->AllocRaw(n, false);
    cache->rawCnt = int(cache->raw.size());
    for (int r = 0; r < n; ++r) {
        TCacheRaw& row = cache->raw[size_t(rid)][size_t(r)];
        row.SetName(t->GetCell(0, r));
        std::string code = EncodeUtf8(t->GetCell(1, r));
        code.resize(2, ' ');
        row.SetTyp(code.c_str());
        if (withId && t->ColsCnt() > 2) {
            try {
                row.objId = int32_t(std::stoll(t->GetCell(2, r)));
            } catch (const std::exception&) {
                // seam-check: allow empty-catch — A cell that is no number (or too large for one) leaves the id
                // unknown, as an id the server did not send.
            }
        }
    }
    int oid = cache->FillObj(rid);
    for (int r = 0; r < n && oid > 1; ++r) {
        TCacheObject& o = cache->obj[size_t(oid)][size_t(r)];
        TCacheExProps* e = cache->GetExProps(&o);
        double d = 0;
        if (t->ColsCnt() > c0 && TextToDateTime(t->GetCell(c0, r), d)) e->cDate = d;
        if (t->ColsCnt() > c0 + 1 && TextToDateTime(t->GetCell(c0 + 1, r), d)) e->uDate = d;
    }
    if (oid > 1) cache->OrderObj(oid);
    return oid;
}

const std::vector<std::wstring>* TAssistManager::LoadTriggers(TAssistData& ad) {
    if (!ad.pobj[1]) return nullptr;
    TCacheExProps* ex = cache->GetExProps(ad.pobj[1]);
    using TList = std::vector<std::wstring>;
    if (auto* have = static_cast<TList*>(ex->subObjs.get())) return have;
    sFetchBuf.clear();
    TAssistData q = ad;
    q.qType = qtTriggers;
    q.pobj[2] = q.pobj[3] = q.pobj[4] = nullptr;
    CacheSetData(q);
    auto* list = new TList();
    const wchar_t* p = sFetchBuf.c_str();
    while (*p) {
        std::wstring line = TrimStr(ReadLineW(p));
        if (!line.empty()) list->push_back(line);
    }
    std::sort(list->begin(), list->end(),
              [](const std::wstring& a, const std::wstring& b) { return CompareIdentText(a, b) < 0; });
    ex->subObjs = std::unique_ptr<void, void (*)(void*)>(list, [](void* v) { delete static_cast<TList*>(v); });
    return list;
}

std::wstring TAssistManager::CalcDbOrSchemaObjects(TAssistData& ad, const std::wstring& prefix, bool force) {
    int counts[otTrigger + 1] = {};
    static const TObjType counted[] = {otSchema,  otRole,     otLogin,   otTable,   otView,
                                       otMView,   otProc,     otFunc,    otTblFunc, otBuiltFunc,
                                       otSynonym, otSequence, otObjType, otPackage, otTrigger};
    auto countSchema = [&]() {
        if (!force && ad.pobj[2]->subId == 0) return false;
        ad.qType = qtObjects;
        int arr = CacheGetData(ad);
        if (arr > 1)
            for (auto& o : cache->obj[size_t(arr)]) {
                TObjType t = o.OType();
                if (std::find(std::begin(counted), std::end(counted), t) != std::end(counted)) ++counts[t];
            }
        return true;
    };
    if (ad.pobj[2]) {
        if (!countSchema()) return {};
    } else {
        ad.qType = qtSchemas;
        int arr = CacheGetData(ad);
        if (arr > 1) {
            const size_t n = cache->obj[size_t(arr)].size();
            for (size_t i = 0; i < n; ++i) {
                PCacheObject s = &cache->obj[size_t(arr)][i];
                if (s->OType() != otSchema) continue;
                ad.pobj[2] = s;
                if (!countSchema()) return {};
                ++counts[otSchema];
            }
        }
    }
    std::wstring r;
    for (int k = otSchema; k <= otTrigger; ++k) {
        if (counts[k] <= 0) continue;
        if (!r.empty()) r += L"\r\n";
        r += CountNoun(counts[k], prefix + ObjTypeInfo[k].name);
    }
    return r;
}

void TAssistManager::CountRows(TAssistData& ad) {
    if (!ad.pobj[1]) return;
    TAssistTarget* t = trm;
    struct TBusy {
        TAssistTarget* t;
        explicit TBusy(TAssistTarget* to) : t(to) {
            if (t) {
                t->SetBusy(true);
                t->HideHint();
            }
        }
        ~TBusy() {
            if (t) t->SetBusy(false);
        }
    } busy(t);
    TMyStringList tables;
    int64_t total = 0;
    bool missing = false;
    auto countSchema = [&](PCacheObject schema) {
        ad.pobj[2] = schema;
        ad.pobj[3] = ad.pobj[4] = nullptr;
        ad.qType = qtObjects;
        const int arr = CacheGetData(ad);
        if (arr <= 1) return;
        // Counting may load more levels into the cache: the objects are taken first, by address
        // (an array's own elements never move once loaded).
        std::vector<PCacheObject> found;
        for (auto& o : cache->obj[size_t(arr)])
            if (o.OType() == otTable) found.push_back(&o);
        for (PCacheObject o : found) {
            TAssistData q = ad;
            q.pobj[3] = o;
            q.qType = qtColumns;
            const int64_t n = GetRecCount(q, 1);
            tables.AddStr(L"", schema->name() + L"." + o->name())->data = static_cast<intptr_t>(n);
            if (n < 0)
                missing = true;
            else
                total += n;
        }
    };
    std::wstring scope;
    if (ad.pobj[2]) {
        scope = L"schema " + ad.pobj[1]->name() + L"." + ad.pobj[2]->name();
        countSchema(ad.pobj[2]);
    } else {
        scope = L"database " + ad.pobj[1]->name();
        ad.qType = qtSchemas;
        const int arr = CacheGetData(ad);
        std::vector<PCacheObject> schemas;
        if (arr > 1)
            for (auto& o : cache->obj[size_t(arr)])
                if (o.OType() == otSchema) schemas.push_back(&o);
        for (PCacheObject sc : schemas) countSchema(sc);
        ad.pobj[2] = nullptr;
    }
    const TDbType kind = dbm ? dbm->dbType : (pref ? static_cast<TDbType>(pref->dbType) : dbOracle);
    if (missing) {
        std::wstring text = L"Statistics not available for all tables in the selected schema.";
        if (kind == dbOracle)
            text +=
                L"\r\nPlease run statistic collection procedure dbms_stats.gather_schema_stats to correct this issue.";
        else if (kind == dbDB2)
            text += L"\r\nPlease run RUNSTATS ON TABLE command for tables without statistics.";
        ShowInfo(text);
    } else if (tables.count() == 0) {
        ShowInfo(L"No tables found.");
        return;
    }
    const std::wstring summary = ThousandsText(double(total)) + (total > 1 ? L" rows" : L" row") + L" in " +
                                 CountNoun(tables.count(), L"table") + L".";
    if (!t || !t->ShowRowCounts(*this, scope, summary, tables)) LogWrite(L"Row counts of " + scope + L": " + summary);
}

bool TAssistManager::CheckProcParam(TAssistTarget* t, const TEditToken& tkn, TAssistData& ad) {
    TEditManager* em = t ? t->EditMng() : nullptr;
    if (!em || !em->ec) return false;
    TEditToken word = tkn;
    if (em->IsKW(word, false, false) != kwUnknown) return false;
    // To the left: the call opens at a bracket or after EXEC / CALL / PROCEDURE / FUNCTION and
    // its name; a statement keyword on the way means the token is no argument.
    TEditToken w = tkn;
    int commas = 0;
    TEditPos nameEnd{};
    bool haveCall = false;
    while (!haveCall) {
        const TKwType k = em->GetKwL(w, kwNone, true);
        if (k == kwComma) {
            ++commas;
        } else if (k == kwNone || (k >= kwSelect && k <= kwJoin) || k == kwUse || k == kwDeclare || k == kwGo ||
                   k == kwSemi) {
            return false;
        } else if (k == kwBrL) {
            nameEnd = TEditPos{w.pos.sPos, w.pos.sLine, w.pos.sPos, w.pos.sLine};
            haveCall = true;
        } else if (k == kwExec || k == kwCall || k == kwProc || k == kwFunc) {
            // The dotted name after the keyword: word, dot, word ...
            TEditToken r = w;
            TKwType n;
            do n = em->GetKwR(r, kwNone, false, false);
            while (n == kwEol);
            if (n == kwNone) return false;
            nameEnd = TEditPos{r.pos.ePos, r.pos.sLine, r.pos.ePos, r.pos.sLine};
            for (;;) {
                TEditToken dot = r;
                if (em->GetKwR(dot, kwNone, false, false) != kwDot) break;
                TEditToken part = dot;
                if (em->GetKwR(part, kwNone, false, false) == kwNone) break;
                r = part;
                nameEnd = TEditPos{r.pos.ePos, r.pos.sLine, r.pos.ePos, r.pos.sLine};
            }
            haveCall = true;
        }
    }
    if (tkn.pos.sLine < nameEnd.sLine || (tkn.pos.sLine == nameEnd.sLine && tkn.pos.sPos < nameEnd.sPos)) return false;
    ad = TAssistData();
    ad.dbType = dbm ? dbm->dbType : (pref ? pref->dbType : dbOracle);
    ad.trm = t;
    trm = t;
    if (!CheckTokens(ad, false, false, &nameEnd) || ad.qType != qtArgs || !ad.pobj[3]) return false;
    const int arr = CacheGetData(ad);
    if (arr <= 1) return false;
    TCacheObjArr& args = cache->obj[size_t(arr)];
    std::wstring name = tkn.Text();
    const bool byName = (!name.empty() && name[0] == L'@') || em->ec->GetChar(tkn.pos.sPos - 1) == L'@';
    if (!name.empty() && name[0] == L'@') name.erase(0, 1);
    PCacheObject arg = nullptr;
    if (byName) {
        for (TCacheObject& a : args) {
            if (EqualParamName(a.name(), name)) {
                arg = &a;
                break;
            }
        }
    } else {
        size_t at = size_t(commas);
        if (!args.empty() && args[0].raw && (args[0].raw->arg_inout == 'R' || args[0].raw->arg_inout == 'C')) ++at;
        if (at < args.size()) arg = &args[at];
    }
    ad.pobj[4] = arg;
    return arg && OTypeOf(ad.pobj[3]) != otPackage;
}

namespace {
TSchCmpTemplateLoader& SchCmpTemplateSlot() {
    static TSchCmpTemplateLoader fn = nullptr;
    return fn;
}
} // namespace

void SetSchCmpTemplateLoader(TSchCmpTemplateLoader fn) { SchCmpTemplateSlot() = fn; }

std::wstring TAssistManager::LoadSchCmpTemplate(TAssistData& ad, const std::wstring& tmplKind,
                                                const std::wstring& newName, std::wstring* error) {
    std::wstring err;
    std::wstring text = SchCmpTemplateSlot() ? SchCmpTemplateSlot()(*this, ad, tmplKind, newName, err) : std::wstring();
    if (error) *error = err;
    return text;
}

} // namespace qv
