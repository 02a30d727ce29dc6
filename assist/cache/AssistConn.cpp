// The connection texts other parts read (connection information, display name), the plan-table
// check after connecting, and the name-qualifying helpers of completion.
#include "assist/cache/AssistUnit.h"
#include "assist/cache/ManagerConnInfo.h"
#include "assist/cache/SessionId.h"

#include "assist/cache/NameQuote.h"

#include "db/DbHelpers.h"
#include "db/sql/dbUtils.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/ConnectPref.h"
#include "foundation/prefs/PrefsRoot.h"

#include <algorithm>

namespace qv {

namespace {

std::vector<std::wstring> planCheckedSchemas;

bool IsFuncKind(TObjType t) { return t == otProc || t == otFunc || t == otTblFunc; }

// The server as the user reads it: "caption(server)" for a stored connection that is not a
// temporary one, the bare server otherwise.
std::wstring ShownServerName(const TConnectPref* c, const std::wstring& server) {
    return c && !c->isTemporary ? c->Caption() + L"(" + server + L")" : server;
}

} // namespace

std::wstring QuoteObjName(const TAssistData& ad, wchar_t addDelim, const std::wstring& name) {
    TNameQuoting q;
    q.dbType = ad.dbType;
    q.addDelim = addDelim;
    q.ctx = ad.ctxType;
    return QuoteNameFor(q, name, 1);
}

std::wstring QualifyPrefix(const TAssistData& ad, wchar_t addDelim, TObjType objType, int level, int mode) {
    if (objType == otBuiltFunc || objType == otSynPublic || objType == otKw || ad.dbType == dbAccess) return {};
    std::wstring s;
    if (level == 3 && ad.pobj[2] &&
        (mode == 1 || mode == 2 || (mode == 3 && (objType == otFunc || objType == otTblFunc))))
        s = QuoteObjName(ad, addDelim, ad.pobj[2]->name()) + L".";
    if ((level == 2 || level == 3) && mode == 2 && !IsFuncKind(objType) && ad.pobj[1] &&
        !EqualIdentText(ad.pobj[1]->name(), L"noDb") && !IsPgFamily(ad.dbType))
        s = QuoteObjName(ad, addDelim, ad.pobj[1]->name()) + L"." + s;
    return s;
}

std::wstring GetNamePrefix(const TAssistData& ad, wchar_t addDelim, PCacheObject obj, int level, int mode) {
    const std::wstring name = obj ? obj->name() : L"";
    if (!name.empty() && (name[0] == L'#' || name[0] == L'@')) return {};
    return QualifyPrefix(ad, addDelim, OTypeOf(obj), level, mode);
}

std::wstring GetFullObjName(const TAssistData& ad) {
    if (!ad.pobj[3]) return {};
    const std::wstring obj = DelimName(ad.pobj[3]->name(), ad.dbType);
    if (ad.dbType == dbAccess) return obj;
    std::wstring s = (ad.pobj[2] ? DelimName(ad.pobj[2]->name(), ad.dbType) + L"." : L"") + obj;
    if (UsesThreePartNames(ad.dbType) && ad.pobj[1] && !EqualIdentText(ad.pobj[1]->name(), L"noDb"))
        s = DelimName(ad.pobj[1]->name(), ad.dbType) + L"." + s;
    return s;
}

std::wstring ExportObjectName(const TAssistData& ad) {
    if (ad.pobj[3]) return (ad.pobj[2] ? ad.pobj[2]->name() + L"." : L"") + ad.pobj[3]->name();
    if (ad.pobj[2]) return ad.pobj[2]->name() + L".*";
    return ad.pobj[1] ? L"*" : L"";
}

int GetQualifyLevel(const TAssistData& ad, int def) {
    if (ad.pobj[1] && ad.GetCtxDB() != ad.pobj[1]->name()) return 2;
    if (ad.pobj[2] && ad.GetCtxSchema() != ad.pobj[2]->name() && def != 2) return 1;
    return def;
}

std::wstring GetQualifiedName(const TAssistData& ad, wchar_t addDelim) {
    int level = (ad.pobj[3] && ad.pobj[2]) ? 3 : ad.pobj[2] ? 2 : ad.pobj[1] ? 1 : 0;
    if (!level) return {};
    PCacheObject o = ad.pobj[level];
    return GetNamePrefix(ad, addDelim, o, level, 2) + QuoteObjName(ad, addDelim, o->name());
}

bool TAssistManager::CheckPlanTables() {
    if (!dbm || !dbm->connected) return false;
    std::wstring q;
    GetQuery(qtContext, q);
    std::wstring srv, login, db, schema;
    if (!dbm->GetContext(q, srv, login, db, schema)) return false;
    for (const auto& s : planCheckedSchemas)
        if (EqualIdentText(s, schema)) return true;
    bool present;
    std::wstring script;
    if (dbm->dbType == dbOracle) {
        TNoLog quiet(*dbm);
        present = dbm->Execute(L"SELECT statement_id FROM plan_table WHERE rownum = 0", true, false);
        dbm->StmtClose(false);
        script = L"[ORACLE_HOME]/RDBMS/ADMIN/UTLXPLAN.SQL";
    } else {
        TNoLog quiet(*dbm);
        bool ok = false;
        std::wstring r = ExecQueryText(*dbm,
                                       L"SELECT 1 FROM SYSCAT.TABLES WHERE TABSCHEMA = CURRENT_SCHEMA AND TABNAME = "
                                       L"'EXPLAIN_INSTANCE'",
                                       &ok);
        present = ok && TrimStr(r) == L"1";
        script = L"[DB2 home]/SQLLIB/MISC/EXPLAIN.DDL";
    }
    dbm->lastError.clear();
    if (!present && DbUiHooks().trayNotice)
        DbUiHooks().trayNotice(
            L"Execution plan tables are not present in schema " + schema +
                L". Performance analysis is partially disabled.\r\n\r\nTo install EXPLAIN PLAN tables, please ask "
                L"your DBA to execute " +
                script + L" script.",
            11);
    planCheckedSchemas.push_back(schema);
    return true;
}

std::wstring TAssistManager::GetConnName() {
    std::wstring srv;
    if (srvCtxId >= 0 && cache && cache->obj.size() > 1 && srvCtxId < int(cache->obj[1].size())) {
        srv = cache->obj[1][size_t(srvCtxId)].server();
        if (EqualText(srv, L"noSrv")) srv.clear();
    }
    if (srv.empty() && dbm && dbm->hasConn) {
        const std::wstring& dll = dbm->dbConn.dll;
        if (dbm->dcType == dcOdbc && StartsAsciiText(dll, L"DSN="))
            srv = dll.substr(4);
        else
            srv = dbm->dbConn.srvName;
    }
    // The stored connection the connection is now, as the connection information names it: a
    // document the host moved to another server no longer carries the caption it started with.
    return ShownServerName(StoredConn(), srv);
}

const TConnectPref* TAssistManager::StoredConn() const {
    if (!dbm || !dbm->hasConn) return nullptr;
    const TDbConnInfo& ci = dbm->dbConn;
    // The database is left out for the manager's own entry: switching it inside the session (the
    // context bar, USE, MySQL's current schema) keeps the connection the stored one.
    if (connPref && connPref->Describes(ci.dbType, ci.dcType, ci.srvName, connPref->dbName, ci.authType, ci.userName))
        return connPref;
    const auto* root = pref ? dynamic_cast<const TPrefsRoot*>(pref->root) : nullptr;
    if (!root || !root->conns) return nullptr;
    return root->conns->FindDescribing(ci.dbType, ci.dcType, ci.srvName, ci.dbName, ci.authType, ci.userName);
}

std::wstring TAssistManager::GetConnInfo(bool dispOnly, const wchar_t* dbn) {
    if (!dbm) return {};
    TConnInfoState st;
    st.dbType = dbm->dbType;
    st.dcType = dbm->dcType;
    st.connected = dbm->connected;
    const TConnectPref* c = StoredConn();
    st.pref = c;
    if (c) st.name = c->Caption();
    TConnInfo out;
    if (dbn && std::wstring(dbn) == L"-") {
        WriteManagerConnInfo(out, st, dispOnly, dbn);
        return out.Text();
    }
    std::wstring server, db = dbm->dbConn.dbName, user = dbm->dbConn.userName;
    bool fromRecord = false;
    if (srvCtxId >= 0 && cache && cache->obj.size() > 1 && srvCtxId < int(cache->obj[1].size())) {
        PCacheObject ctx = &cache->obj[1][size_t(srvCtxId)];
        if (dispOnly || dbm->intercepted) {
            if (!EqualText(ctx->server(), L"noSrv")) server = ctx->server();
            user = ctx->login();
        }
        if (!dbn) {
            if ((dbm->dbType == dbSqlServer || dbm->dbType == dbSybASE || dbm->dbType == dbSybASA) &&
                !ctx->database().empty())
                db = ctx->database();
            else if (dbm->dbType == dbMySql)
                db = ctx->schema();
        }
    }
    if (server.empty() && dispOnly && dbm->dcType == dcOdbc && StartsAsciiText(dbm->dbConn.dll, L"DSN="))
        server = dbm->dbConn.dll.substr(4);
    if (server.empty() && dbm->hasConn) {
        server = dbm->dbConn.srvName;
        fromRecord = true;
    }
    if (dispOnly && !server.empty()) {
        st.serverSb = server;
        if (fromRecord && (dbm->dbType == dbAccess || dbm->dbType == dbSqlite)) {
            size_t bs = server.find_last_of(L"\\/");
            if (bs != std::wstring::npos) st.serverSb = server.substr(bs + 1);
        }
    }
    st.srvName = server;
    if (dispOnly && !server.empty()) st.srvName = ShownServerName(c, server);
    st.dbName = db;
    st.userName = user;
    // A connection of the manager's own (not from a stored one): the full form carries its
    // fields, so a reader can make a stored connection of it.
    TConnectPref own(nullptr);
    if (!c && !dispOnly && dbm->hasConn) {
        const TDbConnInfo& ci = dbm->dbConn;
        own.dbType = ci.dbType;
        own.dcType = ci.dcType;
        own.authType = ci.authType;
        own.userPswd = ci.userPswd;
        own.dll = ci.dll;
        own.FtimeOut1 = ci.FtimeOut1;
        own.FtimeOut2 = ci.FtimeOut2;
        if (ci.srvPort > 0) own.srvPort = std::to_wstring(ci.srvPort);
        st.pref = &own;
    }
    if (dispOnly && dbm->connected) st.sessionId = RefreshSessID(*this);
    WriteManagerConnInfo(out, st, dispOnly, dbn ? dbn : L"");
    return out.Text();
}

const std::wstring& RefreshSessID(TAssistManager& am) {
    // The session as the server numbers it now: a reconnect gives a new one.
    TDBManager* dbm = am.dbm.get();
    std::wstring query;
    if (dbm && dbm->connected && !dbm->IsLocked() && am.GetQuery(qtSessionId, query) && !TrimStr(query).empty()) {
        const bool quiet = dbm->noLogStmt;
        dbm->noLogStmt = true;
        bool ok = false;
        const std::wstring id = TrimStr(ExecQueryText(*dbm, query, &ok));
        dbm->noLogStmt = quiet;
        if (ok) {
            am.sessID = id;
            am.sessEpoch = dbm->sessionEpoch;
        }
    }
    return CurrentSessID(am);
}

const std::wstring& CurrentSessID(TAssistManager& am) {
    if (!am.dbm || !am.dbm->connected || am.sessEpoch != am.dbm->sessionEpoch) am.sessID.clear();
    return am.sessID;
}

} // namespace qv
