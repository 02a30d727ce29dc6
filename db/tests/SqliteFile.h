// SQLite database files of the tests, named as the ODBC driver reads them (under Wine the
// driver is the machine's own: foundation/tests/MachinePath.h).
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "db/DbUnit.h"
#include "foundation/TextCodec.h"
#include "foundation/tests/MachinePath.h"

namespace qv {

// A file of the test's temporary folder (testing::TempDir()), named for the driver.
inline std::wstring SqliteTempFile(const std::string& name) {
    return DecodeUtf8(MachinePath(DecodeUtf8(testing::TempDir() + name)));
}

// A SQLite database file (a path of this program) through the ODBC driver.
inline TDbConnInfo SqliteFileConnInfo(const std::string& path) {
    TDbConnInfo c;
    c.dbType = dbSqlite;
    c.dcType = dcOdbc;
    c.driver = L"SQLite3";
    c.dbName = DecodeUtf8(MachinePath(DecodeUtf8(path)));
    return c;
}

} // namespace qv
