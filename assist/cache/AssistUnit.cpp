// Catalogue loading: query rewriting per client, binds, defines straight into cache rows, and
// the level resolution of a request.
#include "assist/cache/AssistUnit.h"

#include "assist/cache/CacheManager.h"
#include "assist/cache/DdlTools.h"
#include "assist/cache/SqliteCatalog.h"

#include "assist/EditUnit.h"
#include "db/sql/SqlScan.h"
#include "edit/MemEditCtrl.h"
#include "db/DbHelpers.h"
#include "db/sql/dbUtils.h"
#include "foundation/MySysUtils.h"
#include "foundation/SysSeams.h"
#include "foundation/TextRules.h"

#include <map>
#include <mutex>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <cwctype>
#include <thread>

namespace qv {

namespace {

// Level of the request whose object supplies each bind; -1 for the object kind.
const int kBindLevel[7] = {2, 3, 2, 3, 4, 1, -1};
const bool kBindIsInt[7] = {true, true, false, false, false, false, false};
// Oracle binds by name: ":SCHEMA_NAME", ":OBJECT_NAME", ":PACKAGE_NAME", ":OBJECT_TYPE".
const int kOciBinds[4] = {2, 3, 4, 6};

bool StartsAt(const std::wstring& s, size_t at, const wchar_t* w) {
    // Bind names are keywords: ASCII case.
    return at <= s.size() && StartsAsciiText(std::wstring_view(s).substr(at), w);
}
bool IdentChar(wchar_t c) { return c >= 128 || IsIdentChar(c); } // as the scanner core, in every locale

// One catalogue column definition: result column, C type, buffer bytes.
struct TCatDef {
    uint16_t col;
    int16_t type;
    int bytes;
};
const TCatDef CatalogDefines[31] = {
    {1, SQL_C_WCHAR_, 264}, {2, SQL_C_CHAR_, 3},    {3, SQL_C_SLONG_, 4},   {1, SQL_C_WCHAR_, 128},
    {2, SQL_C_WCHAR_, 120}, {3, SQL_C_CHAR_, 4},    {1, SQL_C_WCHAR_, 144}, {4, SQL_C_WCHAR_, 128},
    {2, SQL_C_WCHAR_, 144}, {3, SQL_C_WCHAR_, 128}, {5, SQL_C_WCHAR_, 272}, {1, SQL_C_WCHAR_, 8704},
    {1, SQL_C_WCHAR_, 264}, {2, SQL_C_CHAR_, 3},    {3, SQL_C_SLONG_, 4},   {4, SQL_C_WCHAR_, 264},
    {3, SQL_C_WCHAR_, 264}, {4, SQL_C_CHAR_, 5},    {4, SQL_C_WCHAR_, 128}, {6, SQL_C_WCHAR_, 104},
    {7, SQL_C_SLONG_, 4},   {10, SQL_C_SLONG_, 4},  {18, SQL_C_WCHAR_, 4},  {7, SQL_C_WCHAR_, 144},
    {6, SQL_C_WCHAR_, 128}, {8, SQL_C_WCHAR_, 144}, {4, SQL_C_WCHAR_, 128}, {3, SQL_C_WCHAR_, 144},
    {2, SQL_C_WCHAR_, 128}, {4, SQL_C_WCHAR_, 144}, {8, SQL_C_WCHAR_, 128},
};

// Whether pos lies inside a string literal of s, read as the kind's SQL by the scanner core
// (a quote in a comment or a quoted name opens none).
bool InStringAt(const std::wstring& s, size_t pos, TDbType dbType) {
    const unsigned flags = SqlDialectFlags(dbType);
    const wchar_t* const b = s.c_str();
    const wchar_t* const e = b + s.size();
    const wchar_t* const at = b + std::min(pos, s.size());
    for (const wchar_t* p = b; p < at;) {
        const wchar_t* after = p + 1;
        const TSqlSpan span = SqlSpanAt(p, e, p > b ? p[-1] : 0, flags, &after);
        if (span == ssNone) {
            ++p;
            continue;
        }
        if (after > at) return span == ssStringLit;
        p = after;
    }
    return false;
}

} // namespace

const wchar_t* const CatalogBindNames[7] = {L":SCHEMA_ID",    L":OBJECT_ID", L":SCHEMA_NAME", L":OBJECT_NAME",
                                            L":PACKAGE_NAME", L":DB_NAME",   L":OBJECT_TYPE"};

TCatalogRewrite RewriteCatalogQuery(const std::wstring& src, TDcType dcType, TDbType dbType) {
    TCatalogRewrite r;
    // Macros: "$NAME$" is taken out and its value inserted later at that position.
    std::wstring t;
    for (size_t i = 0; i < src.size();) {
        if (src[i] == L'$') {
            int found = -1;
            for (int b = 0; b < 7 && found < 0; ++b) {
                const wchar_t* name = CatalogBindNames[b] + 1;
                size_t n = std::wcslen(name);
                if (StartsAt(src, i + 1, name) && i + 1 + n < src.size() && src[i + 1 + n] == L'$') found = b;
            }
            if (found >= 0) {
                r.queryInsMap.push_back(int(t.size()));
                r.queryInsMap.push_back(found);
                i += 2 + std::wcslen(CatalogBindNames[found] + 1);
                continue;
            }
        }
        t += src[i++];
    }
    // Bind variables, outside comments, string literals and quoted names, as the scanner core
    // reads the kind's SQL.
    int occurrence = 0;
    const unsigned flags = SqlDialectFlags(dbType);
    for (size_t i = 0; i < t.size();) {
        const wchar_t* const tb = t.c_str();
        const wchar_t* after = nullptr;
        if (SqlSpanAt(tb + i, tb + t.size(), i > 0 ? t[i - 1] : 0, flags, &after) != ssNone) {
            i = size_t(after - tb);
            continue;
        }
        if (t[i] != L':' || (i > 0 && t[i - 1] == L':')) {
            ++i;
            continue;
        }
        int found = -1;
        size_t len = 0;
        for (int b = 0; b < 7; ++b) {
            if (dcType == dcOci && std::find(std::begin(kOciBinds), std::end(kOciBinds), b) == std::end(kOciBinds))
                continue;
            size_t n = std::wcslen(CatalogBindNames[b]);
            if (StartsAt(t, i, CatalogBindNames[b]) && !(i + n < t.size() && IdentChar(t[i + n]))) {
                found = b;
                len = n;
                break;
            }
        }
        if (found < 0) {
            ++i;
            continue;
        }
        if (dcType == dcOci) {
            if (std::find(r.queryMap.begin(), r.queryMap.end(), uint8_t(found)) == r.queryMap.end())
                r.queryMap.push_back(uint8_t(found));
            i += len;
            continue;
        }
        r.queryMap.push_back(uint8_t(found));
        std::wstring marker;
        if (dcType == dcPgLib)
            marker = L"$" + std::to_wstring(occurrence + 1);
        else if (dcType == dcAdoNet)
            marker = dbType == dbTeradata ? L"?" : (dbType == dbOracle ? L":b" : L"@b") + std::to_wstring(occurrence);
        else
            marker = L"?";
        ++occurrence;
        marker.resize(std::max(marker.size(), len), L' ');
        t.replace(i, len, marker);
        i += marker.size();
    }
    r.text = t;
    return r;
}

// ---- manager ----

namespace {

// The managers by their sessions (managers live on worker threads too).
struct TSessionOwners {
    std::mutex lock;
    std::map<const TDbSession*, TAssistManager*> owners;
};
TSessionOwners& SessionOwners() {
    static TSessionOwners* s = new TSessionOwners; // never ends: managers may go during the unload
    return *s;
}

} // namespace

TAssistManager* TAssistManager::OfSession(const TDbSession* s) {
    if (!s) return nullptr;
    TSessionOwners& o = SessionOwners();
    std::lock_guard<std::mutex> g(o.lock);
    auto it = o.owners.find(s);
    return it == o.owners.end() ? nullptr : it->second;
}

TAssistManager::TAssistManager(TAssistPref* _pref)
    : pref(_pref), cache(AssistCacheManager().GetCache(this, L"")), ctxSnips(std::make_unique<TAssistSnips>(_pref)) {
    if (pointTokens.size() < 6) pointTokens.resize(6);
    TSessionOwners& o = SessionOwners();
    std::lock_guard<std::mutex> g(o.lock);
    o.owners[&session] = this;
}

TAssistManager::~TAssistManager() {
    {
        TSessionOwners& o = SessionOwners();
        std::lock_guard<std::mutex> g(o.lock);
        o.owners.erase(&session);
    }
    if (PopCback) {
        PAssistList list = std::move(PopCback);
        list->Close();
    }
    AssistCacheManager().AssistDetach(this);
}

std::wstring TAssistManager::GetConnKey() const {
    if (!dbm || !dbm->connected) return {};
    std::wstring body;
    if (!dbm->hasConn) {
        body = std::to_wstring(reinterpret_cast<uintptr_t>(this));
    } else {
        const TDbConnInfo& c = dbm->dbConn;
        const std::wstring authType = std::to_wstring(int(c.authType));
        switch (dbm->dbType) {
            case dbOracle:
            case dbSqlServer:
            case dbSybASA:
                body = c.srvName + L"." + c.userName + L"." + authType;
                break;
            case dbDB2:
                body = c.srvName + L"." + c.userName + L"." + authType + L"." + c.dbName;
                break;
            case dbAccess:
            case dbTeradata:
                body = c.srvName + L"." + c.userName;
                break;
            // The database file; the ODBC driver takes it as the database, not the server.
            case dbSqlite:
                body = c.srvName.empty() ? c.dbName : c.srvName;
                break;
            default:
                body = c.srvName + L"." + c.userName + L"." + std::to_wstring(c.srvPort);
                break;
        }
    }
    return std::to_wstring(int(dbm->dbType)) + L"." + body;
}

std::wstring TAssistManager::ConnPlace() const {
    const std::wstring key = GetConnKey();
    return key.empty() ? key : key + L"\n" + (dbm->hasConn ? dbm->dbConn.dbName : std::wstring());
}

void TAssistManager::RebindCache(const std::wstring& oldKey) {
    if (privateCache_) return; // a worker keeps its own cache
    std::wstring key = GetConnKey();
    if (key != oldKey || cache == AssistCacheManager().Dummy()) {
        cache = AssistCacheManager().GetCache(this, key);
        srvCtxId = -1;
    }
}

bool TAssistManager::DbConnect(const TDbConnInfo& conn) {
    std::wstring oldKey = GetConnKey();
    bool ok = ConnectDBManager(dbm, conn);
    RebindCache(oldKey);
    SelectVersionQueries();
    return ok;
}

void TAssistManager::DbDisconnect() {
    std::wstring oldKey = GetConnKey();
    if (dbm) dbm->Disconnect();
    RebindCache(oldKey);
}

void TAssistManager::SelectVersionQueries() {
    isVsnDepend = false;
    if (!dbm || !dbm->connected || !pref) return;
    uint32_t vsn = dbm->GetServerVsn();
    for (int q = 1; q <= kQueryKinds; ++q) {
        TQueryPref* base = pref->query[q];
        if (!base) {
            queryVsn[q] = nullptr;
            continue;
        }
        isVsnDepend = true;
        TQueryPref* best = nullptr;
        std::vector<TQueryPref*> all = AllQueries();
        if (!all.empty()) {
            for (TQueryPref* c : all) {
                if (!c->enabled || !EqualText(c->Caption(), base->Caption()) || c->minVer > vsn) continue;
                if (!best || c->minVer > best->minVer) best = c;
            }
        } else if (base->minVer <= vsn) {
            best = base;
        }
        queryVsn[q] = best;
    }
}

std::vector<TQueryPref*> TAssistManager::AllQueries() const {
    std::vector<TQueryPref*> all;
    if (queryList) return *queryList;
    if (pref && pref->root)
        if (TPrefGroup* g = pref->root->TopGroup(L"queries"))
            for (int i = 0; i < g->Count(); ++i)
                if (auto* q = dynamic_cast<TQueryPref*>(g->Kid(i))) all.push_back(q);
    return all;
}

std::unique_ptr<TAssistManager> TAssistManager::Clone(bool forThread) {
    auto c = std::make_unique<TAssistManager>(pref);
    c->isClone = true;
    c->queryList = queryList;
    c->trm = trm;
    c->connPref = connPref;
    if (forThread) {
        // The worker's loads never run on the cache the window thread reads.
        c->privateCache_ = std::make_unique<TAssistCacheEx>();
        AssistCacheManager().AssistDetach(c.get());
        c->cache = c->privateCache_.get();
    }
    if (dbm) {
        // A second session on the same connection; the clone makes no database current.
        c->dbm = dbm->Clone(true);
        if (c->dbm && !forThread) c->cache = AssistCacheManager().GetCache(c.get(), c->GetConnKey());
    }
    // Same server, same queries: they are not selected again (the clone may still be connecting).
    c->isVsnDepend = isVsnDepend;
    std::copy(std::begin(queryVsn), std::end(queryVsn), std::begin(c->queryVsn));
    return c;
}

TQueryPref* TAssistManager::GetQuery(TQueryType qType, std::wstring& qStr) {
    qStr.clear();
    if (isVsnDepend && qType >= qtDatabases && qType <= qtSchObjects) {
        TQueryPref* q = queryVsn[qType];
        if (!q) return nullptr;
        qStr = q->queryText;
        return q;
    }
    return pref ? pref->GetQuery(qType, qStr, false) : nullptr;
}

bool TAssistManager::CacheGetContext(TAssistData& ad) {
    if (tickF5Press) {
        // The host starts a script when the execute key goes down: keep off its session until one
        // second after the key, not a further second from now.
        const uint32_t since = SysSeams().tickCount() - tickF5Press;
        if (since < 1000) std::this_thread::sleep_for(std::chrono::milliseconds(1000 - since));
        tickF5Press = 0;
    }
    if (ad.ctxSrv) return true;
    if (!dbm || !dbm->connected) return false;
    std::wstring q;
    GetQuery(qtContext, q);
    std::wstring srv, login, db, schema;
    if (!dbm->GetContext(q, srv, login, db, schema)) return false;
    srvCtxId = cache->GetContext(srv, login, db, schema);
    if (srvCtxId < 0) return false;
    ad.ctxSrv = &cache->obj[1][size_t(srvCtxId)];
    return true;
}

int TAssistManager::CacheGetData(TAssistData& ad) {
    if (!CacheGetContext(ad)) return 0;
    ad.dbType = pref->dbType;
    int L = QueryTypeInfo[ad.qType].level;
    auto& P = ad.pobj[L];
    TAssistCache& c = *cache;
    switch (ad.qType) {
        case qtNone:
            return 0;
        case qtDatabases:
            if (!P) P = ad.ctxSrv;
            break;
        case qtSchemas:
            if (!P && ad.pobj[0] && ad.pobj[0]->subId > 1) P = c.FindObj(ad.pobj[0], ad.ctxSrv->database(), 0);
            break;
        case qtObjects:
            if (!P && ad.pobj[1]) {
                std::wstring cur = ad.ctxSrv->schema();
                PCacheObject curSch = c.FindObj(ad.pobj[1], cur, ObjBit(otSchema));
                if (curSch && curSch->OType() != otSchema) curSch = nullptr;
                const wchar_t* def = nullptr;
                if (ad.ctxSrv && (ad.dbType == dbSqlServer || ad.dbType == dbSybASE || ad.dbType == dbSybASA))
                    def = L"dbo";
                if (ad.dbType == dbPostgre || ad.dbType == dbRedshift || ad.dbType == dbGreenplum) def = L"pg_catalog";
                if (def && !EqualIdentText(cur, def)) {
                    PCacheObject defSch = c.FindObj(ad.pobj[1], def, ObjBit(otSchema));
                    if (defSch && defSch->OType() == otSchema) {
                        if (defSch->subId == 0) {
                            TAssistData sub = ad;
                            sub.pobj[2] = defSch;
                            sub.pobj[3] = nullptr;
                            defSch->subId = uint16_t(CacheSetData(sub));
                        }
                        if (curSch)
                            ad.pobj[3] = defSch;
                        else
                            curSch = defSch;
                    }
                }
                P = curSch;
            }
            break;
        case qtColumns:
            if (P && (P->OType() == otSynonym || P->OType() == otSynPublic || P->OType() == otPackage) &&
                OTypeOf(ad.pobj[4]) == otPackRec) {
                // A record of a package: its fields were parsed with the package source into the row.
                std::swap(ad.pobj[3], ad.pobj[4]);
                ad.pobj[3]->subId = ad.pobj[3]->raw->subId;
                return ad.pobj[3]->subId;
            }
            if (P && P->OType() == otTblFunc) {
                if (P->subId == 0) {
                    TAssistData sub = ad;
                    sub.qType = qtArgs;
                    P->subId = uint16_t(CacheSetData(sub));
                }
                if (P->subId <= 1) return 0;
                P = &c.obj[P->subId][0];
            }
            break;
        case qtArgs:
            // A routine of a package (or module) is level 4: it becomes the object whose arguments
            // load, and the package goes below it for the package-name bind.
            if ((ad.dbType == dbOracle || ad.dbType == dbDB2) && ad.pobj[4]) {
                std::swap(ad.pobj[3], ad.pobj[4]);
                if (ad.pobj[3] == ad.pobj[4]) ad.pobj[4] = nullptr;
                if (ad.dbType == dbOracle && OTypeOf(ad.pobj[4]) == otObjType && ad.pobj[3]->subId == 0) {
                    TAssistData sub = ad;
                    sub.qType = qtObjArgs;
                    ad.pobj[3]->subId = uint16_t(CacheSetData(sub));
                }
            }
            break;
        case qtJoins: {
            if (!P) return 0;
            TObjType t = P->OType();
            if (t == otSynonym || t == otSynPublic) return 0;
            if (P->raw->subId == 0) P->raw->subId = uint16_t(CacheSetData(ad));
            return P->raw->subId;
        }
        case qtSynonym:
            if (P) {
                PCacheObject syn = P;
                if (P->raw->subId == 0) P->raw->subId = uint16_t(CacheSetData(ad));
                if (P->raw->subId > 1 && P->raw->subId < c.obj.size() && c.obj[P->raw->subId].size() >= 1) {
                    auto& tgt = c.obj[P->raw->subId];
                    PCacheObject target = &tgt[0];
                    if (tgt.size() > 1) {
                        bool tsql = ad.dbType == dbSqlServer || ad.dbType == dbSybASE || ad.dbType == dbSybASA;
                        ad.pobj[tsql ? 1 : 2] = &tgt[1];
                    }
                    P = target;
                    ad.qType = target->QType();
                    if (ad.qType == qtNone) {
                        // A target of no kind with children: the synonym counts as loaded and empty.
                        syn->subId = 1;
                        ad.pobj[L] = nullptr;
                        return 0;
                    }
                } else {
                    P->subId = 1;
                    return 0;
                }
            }
            break;
        default:
            break;
    }
    PCacheObject par = ad.pobj[QueryTypeInfo[ad.qType].level];
    if (!par) return 0;
    if (par->subId == 0) {
        par->subId = uint16_t(CacheSetData(ad));
        // A database's or schema's extended objects go into its row's second child array (the
        // context row has no room for one).
        if (par->subId > 0 && (ad.qType == qtSchemas || ad.qType == qtObjects) && par != ad.ctxSrv && par->raw &&
            par->raw->subId == 0)
            par->raw->subId = uint16_t(LoadExObjects(ad));
    }
    return par->subId;
}

int TAssistManager::CacheSetData(TAssistData& ad) {
    TAssistCache& c = *cache;
    ad.dbType = pref->dbType;
    if (pref->dbType == dbSqlite && dbm) {
        // The PRAGMA series of one level runs under one hold of the connection.
        TDbLock lock(*dbm);
        int r = TSqliteCatalog(*this).LoadLevel(ad);
        if (r) return r;
    }
    if ((ad.qType == qtDatabases || ad.qType == qtSchemas) &&
        !(pref->query[ad.qType] && !pref->query[ad.qType]->queryText.empty()))
        return c.GetNoDbObj(ad.qType == qtSchemas);
    if (!dbm) return 0;
    const TQueryTypeInfo& info = QueryTypeInfo[ad.qType];
    TDbLock lock(*dbm);
    bool ok = false;
    const int rawBefore = int(c.raw.size());
    // Nothing half-loaded stays behind: the rounds fetched so far are dropped, or a later fill
    // of any level would take them in.
    auto dropRounds = [&] {
        while (int(c.raw.size()) > rawBefore) c.ReAllocRaw(0);
    };
    fetchFailed_ = false;
    // The levels shown in name order stream: each round is made into objects and sort keys while
    // the server is still sending the next, so that little is left to do after the last row.
    const bool sorted = ad.qType == qtDatabases || ad.qType == qtSchemas || ad.qType == qtObjects;
    try {
        ok = CachePrepare(ad, false);
        if (ok && !ad.isCatalog) {
            TNoLog quiet(*dbm, ad.qType == qtRecCount);
            ok = CacheBind(ad) && (sorted ? dbm->ExecuteStreamed() : dbm->Execute());
        }
        if (ok) {
            // A client that holds the whole result says how many records are left: the rounds are
            // sized from that (one array for a level, up to kMaxRoundRows rows) rather than grown
            // fetchCnt records at a time, and the loop ends when none is left. Streamed rounds
            // double from fetchCnt up to kStreamRoundRows records.
            int streamed = info.fetchCnt;
            auto round = [&] {
                const int64_t ahead = ad.isCatalog ? -1 : dbm->RowsAhead();
                const int64_t most = std::max<int64_t>(kMaxRoundRows / std::max<int>(info.rowsPer, 1), 1);
                if (ahead > info.fetchCnt) return int(std::min(ahead, most));
                if (ahead >= 0 || !sorted) return info.fetchCnt;
                const int size = streamed;
                streamed = std::max(size, std::min(2 * size, kStreamRoundRows / std::max<int>(info.rowsPer, 1)));
                return size;
            };
            for (int size = round(); (ok = CacheDefine(ad, size, info.rowsPer)) && CacheFetch(ad, size, info.rowsPer);
                 size = round()) {
                if (sorted) c.TakeRounds();
                if (!ad.isCatalog && dbm->RowsAhead() == 0) break;
            }
            // A round that failed ends the loop like the end of the data: the level is not complete.
            if (fetchFailed_) ok = false;
        }
    } catch (...) {
        dbm->StmtClose(false);
        dropRounds();
        throw;
    }
    dbm->StmtClose(false);
    if (!ok) {
        dropRounds();
        return 0;
    }
    switch (ad.qType) {
        case qtArgs:
        case qtObjArgs:
            return c.FillArgs(ad);
        case qtPackage: {
            // The routines came from the query; the other members come from the parsed source, into
            // one more raw array, and both are sorted together.
            const int last = int(c.raw.size()) - 1;
            if (pref->dbType == dbOracle && pref->IsPackage2()) {
                TAssistData src = ad;
                src.qType = qtPackage2;
                src.isOneDefine = false;
                CacheSetData(src);
            }
            return c.FillObjects(last + 1 > c.rawCnt ? -(last + 1) : -1);
        }
        case qtJoins:
            return c.FillJoins();
        case qtDDL:
        case qtRecCount:
        case qtObjInfo:
        case qtTriggers:
            return 0;
        case qtObjType:
            if (ad.pobj[3]) ad.pobj[3]->raw->subId = uint16_t(c.FillObjAttrs());
            return c.FillObjects(-1);
        case qtPackage2:
            ad.isOneDefine = false;
            return 0;
        default: {
            // The kinds are read while the rows are walked in memory order: the list asks them of
            // every object later, in name order.
            const int id = sorted ? c.FillObjects(-1, true) : c.FillObj(-1);
            // This level alone points into the rounds just fetched.
            c.SetLevelRows(id, rawBefore, int(c.raw.size()));
            return id;
        }
    }
}

bool TAssistManager::CachePrepare(TAssistData& ad, bool noDefine) {
    if (ad.qType == qtNone || !dbm || !dbm->connected) return false;
    ad.isCatJoins = ad.isCatJoins && ad.isCatalog;
    std::wstring text;
    ad.qPref = GetQuery(ad.qType, text);
    if (!ad.qPref) return false;
    ad.isCatalog = ad.qPref->UsesCatalogApi();
    if (ad.isKeyCols && ad.qType == qtColumns && ad.qPref->Caption().find(L"+ Keys") == std::wstring::npos) {
        // Of the siblings with keys, the one for this server: the greatest minimum version not above it.
        const uint32_t vsn = dbm->GetServerVsn();
        TQueryPref* best = nullptr;
        for (TQueryPref* q : AllQueries())
            if (q->enabled && !q->queryText.empty() && EqualText(q->Caption(), ad.qPref->Caption() + L" + Keys") &&
                q->minVer <= vsn && (!best || q->minVer > best->minVer))
                best = q;
        if (best) {
            ad.qPref = best;
            // The sibling decides its own route.
            ad.isCatalog = best->UsesCatalogApi();
        }
    }
    if (ad.isCatalog) {
        std::wstring tbl = (ad.qType == qtColumns || ad.qType == qtJoins) && ad.pobj[3] ? ad.pobj[3]->name() : L"";
        return dbm->CatalogQuery(ad.qType, nullptr, nullptr, tbl.empty() ? nullptr : tbl.c_str(),
                                 ad.isCatJoins ? L" " : nullptr);
    }
    const TPreparedQuery& q = Prepared(*ad.qPref);
    std::wstring stmt = q.rw.text;
    for (size_t k = q.rw.queryInsMap.size(); k >= 2; k -= 2) {
        int pos = q.rw.queryInsMap[k - 2], b = q.rw.queryInsMap[k - 1];
        std::wstring value;
        if (b == 6) {
            value = ad.pobj[3] ? ad.pobj[3]->GetObjTypeName(dbm->dbType) : L"";
        } else {
            PCacheObject lv = ad.pobj[kBindLevel[b]];
            if (b == 2 && ad.qType == qtSynonym && dbm->dbType == dbOracle && OTypeOf(ad.pobj[3]) == otSynPublic)
                value = L"PUBLIC";
            else if (lv && kBindIsInt[b])
                // Ids are unsigned where the binds are (object ids of the PostgreSQL family), else signed:
                // SQL Server's system objects have negative ids.
                value = IntBindUnsigned() ? std::to_wstring(uint32_t(lv->raw->objId)) : std::to_wstring(lv->raw->objId);
            else if (lv)
                value = lv->name();
            if (value.empty()) return false;
            // Names from the catalogue go in as literals or quoted identifiers, never as raw SQL.
            if (!kBindIsInt[b]) {
                if (InStringAt(stmt, size_t(pos), dbm->dbType)) {
                    std::wstring lit;
                    for (wchar_t ch : value) {
                        lit += ch;
                        if (ch == L'\'') lit += L'\'';
                    }
                    value = lit;
                } else {
                    value = DelimName(value, dbm->dbType);
                }
            }
        }
        if (value.empty()) return false;
        stmt.insert(size_t(pos), value);
    }
    if ((dbm->dbType == dbSqlServer || dbm->dbType == dbSybASE || dbm->dbType == dbSybASA) && ad.qType != qtDatabases &&
        ad.qType != qtSrvObjects && stmt.find(L"/*db.*/") != std::wstring::npos) {
        if (!ad.pobj[1] || ad.pobj[1]->name().empty()) return false;
        ReplaceAllStr(stmt, L"/*db.*/", DelimName(ad.pobj[1]->name(), dbm->dbType) + L".");
    }
    if (dbm->dbType == dbDB2 && ad.qType == qtObjects) {
        size_t at = stmt.find(L"--/*");
        if (at != std::wstring::npos) {
            if (dbm->GetServerVsn() < 0x90000) {
                stmt[at] = L' ';
                stmt[at + 1] = L' ';
            } else {
                stmt[at + 2] = L' ';
                stmt[at + 3] = L' ';
            }
        }
    }
    bool textResult = ad.qType == qtDDL || ad.qType == qtRecCount || ad.qType == qtObjInfo || ad.qType == qtTriggers;
    return dbm->Prepare(stmt, textResult ? true : noDefine);
}

const TPreparedQuery& TAssistManager::Prepared(const TQueryPref& q) {
    TPreparedQuery& p = prepared_[TPreparedKey(&q, dbm->dbType, dbm->dcType)];
    if (p.rw.text.empty() || p.source != q.queryText) {
        p.source = q.queryText;
        p.doFormat = StartsText(L"-- format", q.queryText, 9);
        p.rw = RewriteCatalogQuery(q.queryText, dbm->dcType, dbm->dbType);
    }
    return p;
}

bool TAssistManager::IntBindUnsigned() const {
    return dbm->dbType == dbPostgre || dbm->dbType == dbGreenplum || dbm->dbType == dbSybASA ||
           (dbm->dbType == dbRedshift && dbm->dcType != dcOdbc);
}

bool TAssistManager::CacheBind(TAssistData& ad) {
    const auto& qm = Prepared(*ad.qPref).rw.queryMap;
    if (qm.empty()) return true;
    binds_.assign(qm.size(), TOdbcBindRec());
    bindText_.assign(qm.size(), std::u16string());
    bindInt_.assign(qm.size(), 0);
    bindInd_.assign(qm.size(), 0);
    const bool pgFamily = IntBindUnsigned();
    for (size_t i = 0; i < qm.size(); ++i) {
        int b = qm[i];
        TOdbcBindRec& rec = binds_[i];
        rec.ParNumber = uint16_t(i + 1);
        rec.IOType = 1;
        std::wstring text;
        bool isNull = false;
        if (b == 6) {
            bindObjType = ad.pobj[3] ? ad.pobj[3]->GetObjTypeName(dbm->dbType) : L"";
            text = bindObjType;
        } else {
            PCacheObject lv = ad.pobj[kBindLevel[b]];
            if (b == 2 && ad.qType == qtSynonym && dbm->dbType == dbOracle && OTypeOf(ad.pobj[3]) == otSynPublic)
                text = L"PUBLIC";
            else if (!lv)
                isNull = true;
            else if (kBindIsInt[b]) {
                bindInt_[i] = lv->raw->objId;
                rec.ValueType = pgFamily ? SQL_C_ULONG_ : SQL_C_SLONG_;
                rec.ParType = 4; // SQL_INTEGER
                rec.ParValue = &bindInt_[i];
                rec.BufLen = 4;
                if (!dbm->Bind(&rec)) return false;
                continue;
            } else if (dbm->dbType == dbDB2 && b == 3 && (ad.qType == qtArgs || ad.qType == qtDDL) &&
                       (lv->OType() == otProc || lv->OType() == otFunc || lv->OType() == otTblFunc)) {
                // Overloaded routines are told apart by their specific names; other objects have none.
                text = lv->raw->SpecificName();
            } else {
                text = lv->name();
            }
        }
        for (wchar_t ch : text) bindText_[i] += char16_t(ch);
        rec.ValueType = SQL_C_WCHAR_;
        rec.ParType = dbm->dbType == dbAccess ? -10 : -9; // SQL_WLONGVARCHAR / SQL_WVARCHAR
        rec.ColSize = uint32_t(std::max<size_t>(bindText_[i].size(), 1));
        rec.ParValue = isNull ? nullptr : const_cast<char16_t*>(bindText_[i].c_str());
        rec.BufLen = intptr_t(bindText_[i].size() * 2);
        if (isNull) {
            bindInd_[i] = -1;
            rec.StrInd = &bindInd_[i];
        }
        if (!dbm->Bind(&rec)) return false;
    }
    return true;
}

bool TAssistManager::CacheDefine(TAssistData& ad, int size, int sizeX) {
    if (ad.qType == qtDDL || ad.qType == qtRecCount || ad.qType == qtObjInfo || ad.qType == qtTriggers) return true;
    TAssistCache& c = *cache;
    if (ad.qType == qtPackage2 && !ad.isOneDefine) {
        // A new package source: the parser skips its header again.
        ad.isOneDefine = true;
        c.ParsePackage(nullptr);
    }
    const TQueryTypeInfo& info = QueryTypeInfo[ad.qType];
    bool myArgs = dbm->dbType == dbMySql && ad.qType == qtArgs;
    if (myArgs) {
        size = 1;
        sizeX = 32;
    }
    int rid = c.AllocRaw(size * sizeX, false);
    uint8_t* base = reinterpret_cast<uint8_t*>(c.raw[size_t(rid)].data());
    int first = myArgs ? 11 : ad.isCatalog ? info.catFirst : info.sqlFirst;
    int last = myArgs ? 11 : ad.isCatalog ? info.catLast : info.sqlLast;
    if (ad.isCatJoins) {
        first += 4;
        last += 4;
    }
    bool ints = ad.isCatalog || HasDbAndSchema(dbm->dbType);
    bool unsignedInts =
        dbm->dbType == dbSybASA || dbm->dbType == dbPostgre || dbm->dbType == dbRedshift || dbm->dbType == dbGreenplum;
    int offset = 0;
    uint16_t synCol = 0;
    for (int d = first; d <= last; ++d) {
        TCatDef def = CatalogDefines[d];
        bool isInt = def.type == SQL_C_SLONG_;
        if (!(isInt && !ints)) {
            TOdbcDefRec rec;
            rec.ColNumber = ad.qType == qtSynonym ? ++synCol : def.col;
            rec.TargetType = isInt && unsignedInts ? int16_t(SQL_C_ULONG_) : def.type;
            rec.TargetValue = base + offset;
            rec.BufLen = def.bytes;
            rec.RowSize = uint32_t(sizeX * int(sizeof(TCacheRaw)));
            rec.RowCnt = uint32_t(size);
            // The catalogue's columns result has NULLs (the radix of a text column, the size of some
            // types), which a driver refuses to write without an indicator: all share the row's last
            // bytes, cleared after the round.
            if (ad.isCatalog && ad.qType == qtColumns) rec.StrInd = reinterpret_cast<intptr_t*>(base + 264);
            if (!dbm->Define(&rec)) return false;
        }
        offset += def.bytes + (def.bytes == 3 ? 1 : 0);
    }
    return true;
}

bool TAssistManager::CacheFetch(TAssistData& ad, int size, int sizeX) {
    TAssistCache& c = *cache;
    bool myArgs = dbm->dbType == dbMySql && ad.qType == qtArgs;
    if (myArgs) {
        size = 1;
        sizeX = 32;
    }
    if (ad.qType == qtDDL || ad.qType == qtRecCount || ad.qType == qtObjInfo || ad.qType == qtTriggers) {
        sFetchBuf.clear();
        bool ok = true;
        GetResultsAsText(sFetchBuf, *dbm, ad.qType == qtTriggers ? 1 : 0, &ok);
        return false;
    }
    uint32_t cnt = uint32_t(size);
    // Clients differ on the last, short round: some report it as True, some as False with the
    // count. The count is what was written into the rows, so it decides. The end of the data
    // and a failure both answer False: only a failure leaves an error behind.
    dbm->lastError.clear();
    bool full = dbm->Fetch(cnt);
    if (!full && !dbm->lastError.empty()) {
        fetchFailed_ = true;
        cnt = 0;
    }
    if (cnt > uint32_t(size)) cnt = 0;
    bool ok = cnt > 0;
    full = full && int(cnt) == size;
    if (int(cnt) < size) c.ReAllocRaw(ok ? int(cnt) * sizeX : 0);
    if (myArgs) return false;
    if (ad.qType == qtPackage2) {
        // Each record is one source line: parsed, not kept. The round's array goes before the
        // parser adds its member array, so the members follow the package query's rows.
        std::vector<std::wstring> lines;
        if (ok) {
            const TCacheRaw* rec = c.raw.back().data();
            const size_t chars = size_t(sizeX) * sizeof(TCacheRaw) / 2;
            for (uint32_t r = 0; r < cnt; ++r, rec += sizeX) {
                const char16_t* t = reinterpret_cast<const char16_t*>(rec);
                std::wstring line;
                for (size_t i = 0; i < chars && t[i]; ++i) line += wchar_t(t[i]);
                lines.push_back(std::move(line));
            }
            c.ReAllocRaw(0);
        }
        if (!pkgEdit_) pkgEdit_ = std::make_unique<TEditManager>(new TMemEditCtrl());
        TEditToken& buf = pkgEdit_->ec->line;
        for (const auto& line : lines) {
            buf.txt.assign(2, L' ');
            buf.txt.insert(buf.txt.end(), line.begin(), line.end());
            buf.txt.push_back(0);
            c.ParsePackage(pkgEdit_.get());
        }
        pkgEdit_->ec->ResetLine();
        return ok && full;
    }
    if (ok && ad.isCatalog && ad.qType == qtColumns) {
        // IS_NULLABLE ("YES", "NO" or empty) arrived at offset 240: its first letter is the
        // nullability; the shared indicator's bytes are no type, child or id of the row.
        for (auto& r : c.raw.back()) {
            char16_t n;
            std::memcpy(&n, r.bytes + 240, sizeof n);
            r.col_isnull = n == u'N' ? 'N' : 'Y';
            std::memset(r.bytes + 264, 0, sizeof r.bytes - 264);
        }
    }
    if (ok && ad.isCatalog && ad.qType == qtObjects) {
        auto& rows = c.raw.back();
        for (auto& r : rows) {
            static const char* const fix[5][2] = {
                {"SYST", "TA"}, {"GLOB", "TA"}, {"LOCA", "TA"}, {"SYSO", "VI"}, {"ALIA", "VI"}};
            for (auto& f : fix)
                if (std::strncmp(r.typ, f[0], 4) == 0) {
                    r.typ[0] = f[1][0];
                    r.typ[1] = f[1][1];
                }
            r.subId = 0;
        }
    }
    if (ok && ad.isCatalog && ad.qType == qtJoins) {
        // The catalogue tells no direction: the first call answers the keys that point at the
        // table, the second the table's own keys.
        auto& rows = c.raw.back();
        for (size_t r = 2; r < rows.size(); r += 3) {
            std::memset(rows[r].join_typ, 0, sizeof rows[r].join_typ);
            rows[r].join_typ[0] = ad.isCatJoins ? u'F' : u'P';
            rows[r].join_typ[1] = u':';
        }
    }
    // The catalogue function answers one direction of the keys at a time: when the first is
    // exhausted (a short or empty round), the other is asked for.
    if (!fetchFailed_ && !(ok && full) && ad.isCatalog && ad.qType == qtJoins && !ad.isCatJoins) {
        ad.isCatJoins = true;
        return CachePrepare(ad, false);
    }
    return ok && full;
}

TTableObjList* TAssistManager::LoadTableObjects(TAssistData& ad) {
    TCacheExProps* ex = cache->GetExProps(ad.pobj[3]);
    if (!ex) return nullptr;
    if (ex->TableObjects()) return ex->TableObjects();
    auto* list = new TTableObjList();
    ex->SetTableObjects(list);
    if (!dbm || !dbm->connected) return list;
    TAssistData q = ad;
    q.qType = qtTblObjects;
    std::wstring text;
    if (GetQuery(qtTblObjects, text)) {
        TDbLock lock(*dbm);
        if (CachePrepare(q, true) && CacheBind(q) && dbm->Execute()) {
            if (auto t = FetchResultTable(*dbm)) {
                for (int i = 0; i < t->RowsCnt(); ++i) {
                    std::wstring def = t->ColsCnt() > 3 ? t->GetCell(3, i) : L"";
                    if (dbm->dbType == dbOracle && t->ColsCnt() >= 5) def += t->GetCell(4, i);
                    std::wstring typ = t->GetCell(1, i);
                    if (dbm->dbType == dbOracle && typ == L"C" && EndsText(def, L"IS NOT NULL")) continue;
                    AddTableObject(*list, t->GetCell(0, i), typ, t->ColsCnt() > 2 ? t->GetCell(2, i) : L"", def);
                }
            }
        }
        dbm->StmtClose(false);
    }
    if (pref->dbType == dbSqlite && ad.pobj[3] && ad.pobj[3]->OType() == otTable)
        TSqliteCatalog(*this).LoadTableObjects(ad, *list);
    return list;
}

} // namespace qv
