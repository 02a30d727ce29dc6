// A database of its own on a test server for a Wine test whose target connects on attach: made
// new before the test, dropped after it (PostgreSQL's sessions on it ended first), and the
// stored connection that reaches it. SQLite needs no server: its connection names a file.
#pragma once
#include <string>

#include "db/DbUnit.h"
#include "db/tests/DbTestEnv.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/PrefsRoot.h"

namespace qv {

inline TDbConnInfo ServerAdminConn(TDbType db) { return db == dbPostgre ? PgConnInfo() : MyConnInfo(); }

inline void DropServerDatabase(TDbType db, const std::wstring& name) {
    if (db == dbSqlite) return;
    TDbConnInfo admin = ServerAdminConn(db);
    auto dbm = CreateDBManager(admin.dbType, admin.dcType);
    if (!dbm->Connect(admin)) return;
    if (db == dbPostgre)
        (void)dbm->ExecNonQuery(L"SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + name +
                                L"'");
    (void)dbm->ExecNonQuery(L"DROP DATABASE IF EXISTS " + name);
    dbm->Disconnect();
}

// The database made anew; the server's error when it cannot be (empty on success).
inline std::string MakeServerDatabase(TDbType db, const std::wstring& name) {
    if (db == dbSqlite) return {};
    TDbConnInfo admin = ServerAdminConn(db);
    auto dbm = CreateDBManager(admin.dbType, admin.dcType);
    if (!dbm->Connect(admin)) return EncodeUtf8(dbm->lastError);
    (void)dbm->ExecNonQuery(L"DROP DATABASE IF EXISTS " + name);
    std::string err;
    if (!dbm->ExecNonQuery(L"CREATE DATABASE " + name)) err = "CREATE DATABASE: " + EncodeUtf8(dbm->lastError);
    dbm->Disconnect();
    return err;
}

// The stored connection to that database (SQLite: the file, through the "SQLite3" ODBC driver).
inline void FillServerConn(TConnectPref& c, TDbType db, TDcType dc, const std::wstring& name,
                           const std::wstring& sqliteFile) {
    c.FCaption = L"Test server";
    c.dbType = db;
    c.dcType = dc;
    if (db == dbSqlite) {
        c.dbName = sqliteFile;
        c.dll = L"SQLite3";
        return;
    }
    const TDbConnInfo a = ServerAdminConn(db);
    c.srvName = a.srvName;
    c.srvPort = std::to_wstring(a.srvPort);
    c.dbName = name;
    c.userName = a.userName;
    c.userPswd = a.userPswd;
}

} // namespace qv
