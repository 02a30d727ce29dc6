// Connecting an editor target's database manager.
#include "db/DbConnect.h"
#include "db/DbText.h"
#include "db/sql/dbUtils.h"
#include "foundation/prefs/ConnectPref.h"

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

namespace {
bool ConnectWith(TDBManager& dbm, const TDbConnInfo& conn) {
    if (dbm.connected) dbm.Disconnect();
    return dbm.Connect(conn);
}
} // namespace

bool ConnectForTarget(TDBManager& dbm, IqvDbTarget& trm, bool interceptOnly, bool autoConnect, bool forceChange) {
    (void)autoConnect; // only the connection dialog tries a silent connection first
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

    bool result = dbm.Intercept(trm.Target(), interceptOnly);
    trm.connShared = dbm.intercepted;
    dbm.canceled = false;

    if (((!result && !interceptOnly && !trm.Suspended()) || forceChange) && !trm.HostHandleOnly()) {
        // The dialog's place: the stored connection of the manager's kind, when there is one.
        if (haveConn && conn.dbType == dbm.dbType) {
            result = ConnectWith(dbm, conn);
            dbm.stmt_txt.clear();
        }
    }
    return result;
}

} // namespace qv
