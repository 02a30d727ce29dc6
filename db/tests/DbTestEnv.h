// Where the test servers are: scripts/servers.sh writes the variables. A missing variable or
// server fails the test; nothing here skips.
#pragma once
#include "db/DbUnit.h"
#include "foundation/MySysUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace qv {

inline std::wstring TestEnv(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !*v) {
        ADD_FAILURE() << name << " is not set: run scripts/servers.sh start and source build/servers/env.sh";
        return {};
    }
    return DecodeUtf8(v);
}

inline TDbConnInfo PgConnInfo() {
    TDbConnInfo c;
    c.dbType = dbPostgre;
    c.dcType = dcPgLib;
    c.srvName = TestEnv("QV_PG_HOST");
    std::wstring port = TestEnv("QV_PG_PORT");
    c.srvPort = std::stoi("0" + std::string(port.begin(), port.end()));
    c.userName = TestEnv("QV_PG_USER");
    c.userPswd = TestEnv("QV_PG_PSWD");
    c.dbName = TestEnv("QV_PG_DB");
    return c;
}

inline TDbConnInfo MyConnInfo() {
    TDbConnInfo c;
    c.dbType = dbMySql;
    c.dcType = dcMySql;
    c.srvName = TestEnv("QV_MY_HOST");
    std::wstring port = TestEnv("QV_MY_PORT");
    c.srvPort = std::stoi("0" + std::string(port.begin(), port.end()));
    c.userName = TestEnv("QV_MY_USER");
    c.userPswd = TestEnv("QV_MY_PSWD");
    c.dbName = TestEnv("QV_MY_DB");
    return c;
}

// Binds -5, -300, -70000 and -5000000000 as ODBC-style parameters 1 to 4 of the statement the
// manager prepared (the signed tiny, short, long and bigint C types with their SQL types) and
// executes it.
template <class TManager>
void ExecuteWithOdbcIntegers(TManager& m) {
    int8_t a = -5;
    int16_t b = -300;
    int32_t c = -70000;
    int64_t d = -5000000000;
    TOdbcBindRec r[4];
    const int16_t cTypes[] = {-26, 5, 4, -25}, sqlTypes[] = {-6, 5, 4, -5};
    void* values[] = {&a, &b, &c, &d};
    const intptr_t sizes[] = {1, 2, 4, 8};
    for (uint16_t i = 0; i < 4; ++i) {
        r[i].ParNumber = uint16_t(i + 1);
        r[i].ValueType = cTypes[i];
        r[i].ParType = sqlTypes[i];
        r[i].ParValue = values[i];
        r[i].BufLen = sizes[i];
        ASSERT_TRUE(m.Bind(&r[i])) << i;
    }
    ASSERT_TRUE(m.Execute()) << EncodeUtf8(m.lastError);
}

} // namespace qv
