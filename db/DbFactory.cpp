// Creating and replacing managers by the connection's database and client kinds.
#include "db/DbUnit.h"
#include "db/MySqlNative.h"
#include "db/OdbcDBM.h"
#include "db/OraManager.h"
#include "db/PgNative.h"

namespace qv {

#ifdef _WIN32
// The ADO.NET manager speaks COM: it lives in db/win.
std::unique_ptr<TDBManager> NewAdoNetDBM(TDbType dbType);
#endif

std::unique_ptr<TDBManager> CreateDBManager(TDbType dbType, TDcType dcType) {
    switch (dcType) {
        case dcPgLib:
            return std::make_unique<TPGNative>(dbType);
        case dcMySql:
            return std::make_unique<TMySqlNative>(dbType);
        case dcOci:
            return std::make_unique<TOciDBM>(dbType);
        case dcOdbc:
            if (dbType == dbSqlServer) return std::make_unique<TMsSqlDBM>(dbType);
            return std::make_unique<TOdbcDBM>(dbType);
#ifdef _WIN32
        case dcAdoNet:
            return NewAdoNetDBM(dbType);
#endif
        default:
            return nullptr; // ADO.NET needs the Windows build
    }
}

bool ConnectDBManager(std::unique_ptr<TDBManager>& dbm, const TDbConnInfo& conn) {
    if (!dbm || dbm->dcType != conn.dcType || (dbm->dbType == dbSqlServer) != (conn.dbType == dbSqlServer) ||
        dbm->dbType != conn.dbType) {
        auto fresh = CreateDBManager(conn.dbType, conn.dcType);
        if (!fresh) {
            if (dbm) {
                dbm->lastErrorShort = L"No database manager for the client " + std::wstring(DcTypeName(conn.dcType));
                dbm->lastError = L"Connect: " + dbm->lastErrorShort;
                dbm->connectError = dbm->lastErrorShort;
            }
            return false;
        }
        if (dbm) fresh->noLogCnt = dbm->noLogCnt.load();
        dbm = std::move(fresh);
    }
    bool ok = ConnectNoting(*dbm, conn);
    if (!ok) {
        dbm->connected = false;
        dbm->intercepted = false;
    }
    return ok;
}

bool ConnectNoting(TDBManager& dbm, const TDbConnInfo& conn) {
    // The attempt's own reason, not an earlier failure's: what was there comes back after a success.
    std::wstring before = std::move(dbm.lastError), beforeShort = std::move(dbm.lastErrorShort);
    dbm.lastError.clear();
    dbm.lastErrorShort.clear();
    const bool ok = dbm.Connect(conn);
    if (ok) {
        if (dbm.lastError.empty()) dbm.lastError = std::move(before);
        if (dbm.lastErrorShort.empty()) dbm.lastErrorShort = std::move(beforeShort);
        dbm.connectError.clear();
    } else
        dbm.connectError = !dbm.lastErrorShort.empty() ? dbm.lastErrorShort
                           : !dbm.lastError.empty()    ? dbm.lastError
                                                       : L"the client gave no reason";
    return ok;
}

} // namespace qv
