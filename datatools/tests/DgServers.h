// The three real servers of the data tools' tests: PostgreSQL through libpq, MariaDB through its
// client, SQLite through ODBC (scripts/servers.sh starts them; a missing one fails the test).
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "datatools/DgProject.h"
#include "db/DbHelpers.h"
#include "db/MySqlNative.h"
#include "db/OdbcDBM.h"
#include "db/PgNative.h"
#include "db/tests/DbTestEnv.h"
#include "db/sql/dbUtils.h"
#include "db/tests/SqliteFile.h"
#include "foundation/TextCodec.h"

namespace qv {

struct TDgServer {
    const char* name;
    TDbType db;
};
inline const TDgServer kDgServers[] = {{"PostgreSQL", dbPostgre}, {"MariaDB", dbMySql}, {"SQLite", dbSqlite}};

inline std::unique_ptr<TDBManager> DgConnect(TDbType db, const std::string& sqliteFile = "qv_datatools.db") {
    TDbConnInfo c;
    std::unique_ptr<TDBManager> m;
    if (db == dbPostgre) {
        c = PgConnInfo();
        m = std::make_unique<TPGNative>(db);
    } else if (db == dbMySql) {
        c = MyConnInfo();
        m = std::make_unique<TMySqlNative>(db);
    } else {
        c = SqliteFileConnInfo(testing::TempDir() + sqliteFile);
        m = std::make_unique<TOdbcDBM>(db);
    }
    EXPECT_TRUE(m->Connect(c)) << EncodeUtf8(m->lastError);
    return m;
}

inline void DgExec(TDBManager& m, const std::wstring& sql) {
    EXPECT_TRUE(ExecSql(m, sql, true, nullptr, nullptr)) << EncodeUtf8(sql) << ": " << EncodeUtf8(m.lastError);
}

// Runs a statement whose failure is expected or does not matter (a DROP of what may be absent).
inline void DgTry(TDBManager& m, const std::wstring& sql) { (void)ExecSql(m, sql, true, nullptr, nullptr); }

inline std::wstring DgValue(TDBManager& m, const std::wstring& sql) {
    bool ok = false;
    std::wstring v = ExecQueryText(m, sql, &ok);
    EXPECT_TRUE(ok) << EncodeUtf8(sql) << ": " << EncodeUtf8(m.lastError);
    return v;
}

inline int64_t DgCount(TDBManager& m, const std::wstring& table) {
    const std::wstring v = DgValue(m, L"SELECT COUNT(*) FROM " + table);
    return v.empty() ? -1 : std::stoll(v);
}

// The table's own type names per kind.
inline const wchar_t* DgBigint(TDbType) { return L"bigint"; }
inline const wchar_t* DgText(TDbType db) { return db == dbSqlite ? L"text" : L"varchar(40)"; }

} // namespace qv
