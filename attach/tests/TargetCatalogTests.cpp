// The catalogue answers of a target's interface against the PostgreSQL and MariaDB test
// servers (scripts/servers.sh; source build/servers/env.sh) and a SQLite file. A missing server
// fails, nothing skips.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "assist/cache/AssistUnit.h"
#include "assist/cache/FactoryQueries.h"
#include "attach/TargetCatalog.h"
#include "db/tests/DbTestEnv.h"
#include "db/tests/SqliteFile.h"
#include "foundation/MySysUtils.h"
#include "foundation/prefs/AssistPref.h"
#include "assist/cache/tests/FactoryManager.h"

namespace qv {

namespace {

// Splits at CRLF and keeps an empty last piece: "a" followed by a line break gives "a" and "". The
// check for a trailing line break depends on this. An empty string gives no lines at all, not one
// empty line.
std::vector<std::wstring> Lines(const std::wstring& s) {
    std::vector<std::wstring> out;
    size_t at = 0;
    while (!s.empty()) {
        const size_t crlf = s.find(L"\r\n", at);
        out.push_back(s.substr(at, crlf == std::wstring::npos ? std::wstring::npos : crlf - at));
        if (crlf == std::wstring::npos) break;
        // This can equal the length of s; substr then returns an empty string instead of throwing.
        at = crlf + 2;
    }
    return out;
}
bool Has(const std::vector<std::wstring>& v, const std::wstring& s) {
    for (const auto& x : v)
        if (x == s) return true;
    return false;
}

// ASSERT_TRUE can be used only in a function returning void, hence the wrapper. A failure leaves
// this method, not the test that called it.
struct TCatalogFixture : TFactoryManager {
    void Connect(TDbType kind, const TDbConnInfo& conn) { ASSERT_TRUE(TFactoryManager::Connect(kind, conn)); }
};

TEST(TargetCatalog, PostgresListsDatabasesAndSwitchesOrReportsAFailedSwitch) {
    TCatalogFixture f;
    f.Connect(dbPostgre, PgConnInfo());
    // Taken from the connection settings, so the test doesn't depend on what the test database is
    // called.
    const std::wstring db = PgConnInfo().dbName;
    const auto names = Lines(TargetObjectList(f.am.get(), false));
    EXPECT_TRUE(Has(names, db)) << EncodeUtf8(TargetObjectList(f.am.get(), false));
    EXPECT_TRUE(Has(names, L"postgres"));
    EXPECT_FALSE(Has(names, L"")) << "no empty line, no trailing line break";
    EXPECT_EQ(TargetCurrentDb(f.am.get()), db);

    EXPECT_EQ(TargetChangeDatabase(f.am.get(), L"postgres"), L"");
    // The current database is asked after the switch because an empty answer doesn't prove one:
    // the MariaDB test gets an empty answer for a failed switch too.
    EXPECT_EQ(TargetCurrentDb(f.am.get()), L"postgres");
    EXPECT_EQ(TargetChangeDatabase(f.am.get(), db), L"");
    EXPECT_EQ(TargetCurrentDb(f.am.get()), db);

    // A database that is not there: the user is told, the connection stays where it was.
    EXPECT_EQ(TargetChangeDatabase(f.am.get(), L"qv_no_such_db"), L"Cannot connect to database \"qv_no_such_db\".");
    EXPECT_TRUE(f.am->dbm->connected);
    EXPECT_EQ(TargetCurrentDb(f.am.get()), db);
    // The database it is on already: nothing to report.
    EXPECT_EQ(TargetChangeDatabase(f.am.get(), db), L"");
}

TEST(TargetCatalog, MariaDbListsSchemasWithoutSystemOnesUnlessAsked) {
    TCatalogFixture f;
    f.Connect(dbMySql, MyConnInfo());
    // Serves both as a second ordinary schema in the list and as the target of the switch. IF NOT
    // EXISTS accepts one left behind by an aborted run.
    ASSERT_TRUE(f.am->dbm->ExecNonQuery(L"CREATE DATABASE IF NOT EXISTS qv_intf_other"));
    // Dropped so that the list below can't come from answers cached before the schema was created.
    f.am->cache->Clear(true);
    const std::wstring db = MyConnInfo().dbName;

    // -1 leaves the decision to the dbeShowSystem option, which is why changing that option below
    // changes the list.
    auto plain = Lines(TargetObjectList(f.am.get(), ShowSystemNames(*f.am, -1)));
    EXPECT_TRUE(Has(plain, db));
    EXPECT_TRUE(Has(plain, L"qv_intf_other"));
    EXPECT_FALSE(Has(plain, L"information_schema"));
    EXPECT_FALSE(Has(plain, L"mysql"));
    f.pref.dbeShowSystem = poAlways;
    auto all = Lines(TargetObjectList(f.am.get(), ShowSystemNames(*f.am, -1)));
    EXPECT_TRUE(Has(all, L"information_schema"));
    EXPECT_TRUE(Has(all, L"mysql"));
    EXPECT_GT(all.size(), plain.size());
    // The explorer's own choice wins over the options.
    EXPECT_FALSE(ShowSystemNames(*f.am, 0));
    // The option is set against the argument both times, poAlways with 0 above and poNo with 1
    // here, so neither check could pass by following the option.
    f.pref.dbeShowSystem = poNo;
    EXPECT_TRUE(ShowSystemNames(*f.am, 1));

    EXPECT_EQ(TargetCurrentDb(f.am.get()), db);
    EXPECT_EQ(TargetChangeDatabase(f.am.get(), L"qv_intf_other"), L"");
    EXPECT_EQ(TargetCurrentDb(f.am.get()), L"qv_intf_other");
    // A failed switch outside the PostgreSQL family is the server's error alone.
    EXPECT_EQ(TargetChangeDatabase(f.am.get(), L"qv_no_such_db"), L"");
    EXPECT_EQ(TargetCurrentDb(f.am.get()), L"qv_intf_other");
    // Back to the first database, so that the session isn't using the schema that is dropped next.
    EXPECT_EQ(TargetChangeDatabase(f.am.get(), db), L"");
    ASSERT_TRUE(f.am->dbm->ExecNonQuery(L"DROP DATABASE qv_intf_other"));
}

TEST(TargetCatalog, EmptyWithoutManagerConnectionOrForSqlite) {
    EXPECT_EQ(TargetObjectList(nullptr, true), L"");
    EXPECT_EQ(TargetCurrentDb(nullptr), L"");
    EXPECT_EQ(TargetChangeDatabase(nullptr, L"x"), L"");

    TAssistPref pref{nullptr};
    pref.dbType = dbPostgre;
    // This manager has a preference with a database kind but was never connected, so the empty
    // answers come from the missing connection.
    TAssistManager idle(&pref);
    EXPECT_EQ(TargetObjectList(&idle, true), L"");
    EXPECT_EQ(TargetCurrentDb(&idle), L"");

    // The time in the name keeps the file apart from those of earlier runs.
    const std::string file = testing::TempDir() + "qv_catalog_" + std::to_string(::time(nullptr)) + ".db";
    const TDbConnInfo c = SqliteFileConnInfo(file);
    TCatalogFixture f;
    f.Connect(dbSqlite, c);
    // Proves that the connection works, so the empty answers that follow are due to the SQLite
    // kind and not to a failed connection.
    ASSERT_TRUE(f.am->dbm->ExecNonQuery(L"CREATE TABLE t (a int)"));
    EXPECT_EQ(TargetObjectList(f.am.get(), true), L"");
    EXPECT_EQ(TargetCurrentDb(f.am.get()), L"");
    // The connection is closed before the removal, since Windows refuses to delete a file that is
    // still open. The error_code overload keeps a failed removal from throwing.
    f.am->DbDisconnect();
    std::error_code ec;
    std::filesystem::remove(file, ec);
}

} // namespace

} // namespace qv
