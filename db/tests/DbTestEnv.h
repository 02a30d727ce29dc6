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

} // namespace qv
