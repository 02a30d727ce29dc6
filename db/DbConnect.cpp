// Connecting an editor target's database manager.
#include "db/DbConnect.h"
#include "db/DbText.h"
#include "db/sql/dbUtils.h"
#include "foundation/Kinds.h"
#include "foundation/prefs/ConnectPref.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/prefs/TargetPref.h"

namespace qv {

bool ConnInfoFromPref(const TConnectPref& p, TDbConnInfo& c, std::wstring& err) {
    c = TDbConnInfo();
    c.dbType = p.dbType;
    c.dcType = p.dcType;
    c.srvName = p.srvName;
    c.dbName = p.dbName;
    c.userName = p.userName;
    c.userPswd = p.userPswd;
    c.dll = p.dll;
    c.connStr = p.connStr;
    c.FtimeOut1 = p.FtimeOut1;
    c.FtimeOut2 = p.FtimeOut2;
    // A stored ODBC connection names its driver in its library field.
    if (c.dcType == dcOdbc && c.connStr.empty()) c.driver = c.dll;
    if (!p.srvPort.empty()) {
        long v = 0;
        bool ok = p.srvPort.size() <= 5;
        for (wchar_t ch : p.srvPort) {
            if (ch < L'0' || ch > L'9') {
                ok = false;
                break;
            }
            v = v * 10 + (ch - L'0');
        }
        if (!ok || v < 1 || v > 65535) {
            err = L"Invalid port number: " + p.srvPort;
            return false;
        }
        c.srvPort = int(v);
    }
    return true;
}

std::wstring UseDatabaseSql(TDbType t, const std::wstring& db) {
    switch (t) {
        case dbMySql:
        case dbSqlServer:
        case dbSybASE:
            return L"USE " + DelimName(db, t);
        case dbNetezza:
            return L"SET CATALOG " + DelimName(db, t);
        case dbTeradata:
            return L"DATABASE " + DelimName(db, t);
        default:
            return {}; // PostgreSQL and the file and single-database kinds connect again
    }
}

std::wstring NewConnCaption(const TConnectPref& c) {
    std::wstring caption = !c.srvName.empty() ? c.srvName : c.dbName;
    if (!c.userName.empty()) caption += (caption.empty() ? L"" : L" / ") + c.userName;
    const int dc = int(c.dcType);
    caption += std::wstring(L" (") + (dc >= 0 && dc < kDcTypeCount ? DcTypeNames[dc] : L"") + L")";
    return caption;
}

namespace {
bool ConnectWith(TDBManager& dbm, const TDbConnInfo& conn) {
    if (dbm.connected) dbm.Disconnect();
    return ConnectNoting(dbm, conn);
}

void CopyHostContext(const TDbConnInfo& from, TConnectPref& to) {
    to.srvName = from.srvName;
    to.srvPort = from.srvPort ? std::to_wstring(from.srvPort) : std::wstring();
    to.dbName = from.dbName;
    to.userName = from.userName;
    to.userPswd = from.userPswd;
    to.authType = from.authType;
}

// The connection dialog's turn, and what becomes of the connection it answered with.
bool DialogStep(std::unique_ptr<TDBManager>& dbm, IqvDbTarget& trm, bool autoConnect) {
    TTargetPref* opts = trm.Options();
    TConnectPref* conn = dbm->hasConn ? trm.ConnPref() : trm.AutoConn();
    std::unique_ptr<TConnectPref> fresh; // made here and not stored yet
    // Whether the host shows its connection: asked once, and only when a rule needs it.
    int reveals = -1;
    TDbConnInfo hostCtx;
    auto hostReveals = [&] {
        if (reveals < 0) {
            hostCtx = TDbConnInfo();
            hostCtx.dbType = dbm->dbType;
            hostCtx.dcType = dbm->dcType;
            reveals = trm.GetDbContext(hostCtx, false) > 0 ? 1 : 0;
        }
        return reveals == 1;
    };
    if (!conn || conn->dbType != dbm->dbType) {
        fresh = std::make_unique<TConnectPref>(nullptr);
        fresh->root = opts ? opts->root : nullptr;
        fresh->dbType = dbm->dbType;
        fresh->dcType = dbm->dcType;
        fresh->FtimeOut2 = opts ? opts->timeout : 0;
        if (dbm->dbType == dbSqlServer) fresh->FtimeOut1 = 20;
        if (hostReveals()) CopyHostContext(hostCtx, *fresh);
        autoConnect = false;
        conn = fresh.get();
    }
    int showType = 0;
    if (opts && opts->indAssist)
        showType = autoConnect ? 4 : -1;
    else if (autoConnect)
        showType = hostReveals() ? 2 : conn->auto_ ? 3 : 0;

    const int answer = trm.ConnectDialog(dbm, conn, showType);
    if (!trm.HasAssist() || !dbm) return dbm && (dbm->connected || dbm->intercepted);
    if (showType == 2 && answer != 6) trm.SetIgnoreUICtx();
    dbm->stmt_txt.clear();
    if (answer == 2 || !conn) {
        // A connection never stored goes with the dialog (fresh frees it); a stored one stays.
        if (!conn || !conn->parent) dbm->hasConn = false;
        dbm->canceled = true;
        return false;
    }
    const bool result = dbm->connected || dbm->intercepted;
    std::wstring err;
    TDbConnInfo info;
    if (ConnInfoFromPref(*conn, info, err)) {
        info.connStr.clear();
        dbm->dbConn = info;
        dbm->hasConn = true;
    }
    auto* root = dynamic_cast<TPrefsRoot*>(conn->root ? conn->root : opts ? opts->root : nullptr);
    if (!conn->parent && root && root->conns) {
        if (conn == fresh.get()) fresh.release(); // the stored connections own it from here
        conn->FCaption = NewConnCaption(*conn);
        conn->parent = root->conns.get(); // the group's list takes it; the links are the node's own
        conn->root = root;
        root->conns->AddKid(conn);
        root->conns->UniqueCaption(conn);
    } else if (conn->parent && result) {
        trm.ShowContextHint();
    }
    if (conn->parent && conn->enabled && !conn->isTemporary) conn->PrefSaveConnect(0);
    if (opts) {
        if (conn->auto_ && opts->autoConn != conn) {
            opts->autoConn = conn;
            if (auto* group = dynamic_cast<TConnectGrPref*>(conn->parent)) group->SetAutoConn(conn);
            trm.SaveOptions();
        } else if (!conn->auto_ && opts->autoConn == conn) {
            opts->autoConn = nullptr;
            trm.SaveOptions();
        }
    }
    conn->connStr.clear(); // rebuilt on the next connection
    return result;
}
} // namespace

bool ConnectForTarget(std::unique_ptr<TDBManager>& pdbm, IqvDbTarget& trm, bool interceptOnly, bool autoConnect,
                      bool forceChange) {
    if (!pdbm) return false;
    TDBManager& dbm = *pdbm;
    if (trm.RefAssist()) return dbm.connected;
    int ctx = 0;
    TDbConnInfo host = dbm.dbConn;
    if (dbm.connected && !dbm.intercepted && !interceptOnly && dbm.hasConn) ctx = trm.GetDbContext(host, true);

    if (ctx == 1) {
        const std::wstring use = UseDatabaseSql(dbm.dbType, host.dbName);
        bool ok;
        if (use.empty()) {
            ok = ConnectWith(dbm, host);
        } else {
            ok = dbm.Execute(use, true, false);
            dbm.StmtClose(false);
        }
        if (ok) dbm.dbConn.dbName = host.dbName;
        return ok;
    }

    TDbConnInfo conn;
    bool haveConn = false;
    if (ctx == 2) {
        dbm.Disconnect();
        conn = host;
        haveConn = true;
    } else if (!dbm.hasConn) {
        if (TConnectPref* p = trm.AutoConn(); p && p->dbType == dbm.dbType) {
            std::wstring err;
            if (!ConnInfoFromPref(*p, conn, err)) {
                dbm.lastError = dbm.lastErrorShort = err;
                return false;
            }
            haveConn = true;
            p->connStr.clear(); // rebuilt on the next connection
        }
    } else {
        conn = dbm.dbConn;
        haveConn = true;
    }

    bool result = dbm.Intercept(trm.HostTarget(), interceptOnly);
    trm.connShared = dbm.intercepted;
    dbm.canceled = false;

    if (((!result && !interceptOnly && !trm.Suspended()) || forceChange) && !trm.HostHandleOnly()) {
        // The connection the manager goes back to (the host's new server, its own stored one)
        // is tried silently first, also when a change is asked for; the dialog comes when that
        // is not enough.
        if (haveConn && conn.dbType == dbm.dbType) {
            result = ConnectWith(dbm, conn);
            dbm.stmt_txt.clear();
        }
        if (!result) result = DialogStep(pdbm, trm, autoConnect);
    }
    return result;
}

} // namespace qv
