// Refreshes of the repository from the catalogue cache of the test servers (scripts/servers.sh;
// source build/servers/env.sh): PostgreSQL, MariaDB and a SQLite file. A missing server fails.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <filesystem>

#include "aids/coderepo/CodeRepo.h"
#include "aids/coderepo/tests/RepoFixture.h"
#include "assist/cache/tests/FactoryManager.h"
#include "db/tests/DbTestEnv.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Each case carries the SQL that sets up one kind of server, the names to look for afterwards, and
// the SQL that alters one of those objects. The single parameterized test connects, runs the
// setup, refreshes a newly opened repository and counts rows by key and by full-text match. It
// then runs the change and refreshes again, expecting the new code under the same key. The
// catalogue cache is cleared after each round of statements and before the refresh that must see
// them.
struct TServerCase {
    const char* name;
    TDbType dbType;
    std::vector<std::wstring> fixture;
    std::wstring routine, trigger;    // names the refresh must index
    std::vector<std::wstring> change; // statements that change the routine's code to hold "zq_changed"
};

TDbConnInfo SqliteFile(const std::string& path) {
    TDbConnInfo c;
    c.dbType = dbSqlite;
    c.dcType = dcOdbc;
    c.driver = L"SQLite3";
    c.dbName = DecodeUtf8(path);
    return c;
}

// Empties the folder on each call, which is why the SQLite setup needs no DROP statements. In the
// Windows branch the folder is made through drive Z:, which Wine maps to the Unix root by default,
// but the returned path has no drive letter.
std::string SqliteDir() {
#ifdef _WIN32
    const std::string dir = "/tmp/qv_coderepo_sqlite_wine";
    fs::remove_all("Z:" + dir);
    fs::create_directories("Z:" + dir);
#else
    const std::string dir = (fs::temp_directory_path() / "qv_coderepo_sqlite").string();
    fs::remove_all(dir);
    fs::create_directories(dir);
#endif
    return dir;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TServerCase; without it a failure prints the parameter as raw bytes.
void PrintTo(const TServerCase& c, std::ostream* os) { *os << c.name; }

class RepoServers : public ::testing::TestWithParam<TServerCase> {};

TEST_P(RepoServers, ARefreshIndexesRoutinesAndTriggersAndPicksUpAChangedRoutine) {
    const TServerCase& c = GetParam();
    ASSERT_NE(std::getenv("ODBCSYSINI"), nullptr) << "run scripts/servers.sh start and source build/servers/env.sh";
    LoadEngine();
    // A failed ASSERT returns from the test before the close at its end, so an earlier case can
    // leave its repository open.
    CloseCodeRepository();
    const fs::path dir = FreshDir(std::string("server_") + c.name);
    ASSERT_TRUE(OpenCodeRepositoryAt(DecodeUtf8(QV_SQLITE_ENGINE), (dir / "qvCodeRepo.db").wstring(), false));
    TFactoryManager m;
    const TDbConnInfo conn = c.dbType == dbPostgre ? PgConnInfo()
                             : c.dbType == dbMySql ? MyConnInfo()
                                                   : SqliteFile(SqliteDir() + "/main.db");
    if (c.dbType == dbMySql) m.pref.ddlUtility = L"*"; // the built-in extraction: SHOW CREATE
    ASSERT_TRUE(m.Connect(c.dbType, conn));
    ASSERT_TRUE(Executed(*m.am, c.fixture));
    // The setup ran after connecting, so anything cached until now may predate the new objects.
    m.am->cache->Clear(true);

    TSQLiteDatabase& db = *CodeRepository();
    auto rows = [&](const char* match) {
        return db.GetTableValue("SELECT count(*) FROM QV_CODE_DUMP WHERE OBJCODE MATCH ?", {match});
    };
    // The closing quote ends the pattern: `%."zq_trg"` does not match a key ending in
    // `."zq_trg_fn"`. An underscore in LIKE matches any one character.
    auto keyed = [&](const std::wstring& name) {
        return db.GetTableValue("SELECT count(*) FROM QV_CODE_DUMP WHERE OBJNAME LIKE ?",
                                {EncodeUtf8(L"%.\"" + name + L"\"")});
    };
    ASSERT_TRUE(FillCodeRepository(*m.am, nullptr));
    EXPECT_EQ(keyed(c.routine), 1);
    EXPECT_EQ(keyed(c.trigger), 1);
    // At least one, not exactly one, because a trigger's code can name the table as well.
    EXPECT_GE(rows("zq_emp_dept"), 1) << "the routine's code is searchable by an identifier with _";

    // MariaDB keeps change times in whole seconds.
    if (c.dbType == dbMySql) std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    ASSERT_TRUE(Executed(*m.am, c.change));
    m.am->cache->Clear(true);
    ASSERT_TRUE(FillCodeRepository(*m.am, nullptr));
    // No setup statement contains zq_changed, so the match has to come from the second refresh.
    EXPECT_EQ(rows("zq_changed"), 1) << "the changed routine's code was rewritten";
    EXPECT_EQ(keyed(c.routine), 1) << "in its own row";
    CloseCodeRepository();
}

// In SQLite one trigger serves as both routine and trigger. For PostgreSQL the trigger's function
// is looked up, since it holds the code. The MariaDB setup drops no trigger by name because
// dropping the table removes it.
const TServerCase kCases[] = {
    {"pg",
     dbPostgre,
     {L"DROP SCHEMA IF EXISTS zq_repo CASCADE", L"CREATE SCHEMA zq_repo",
      L"CREATE TABLE zq_repo.zq_emp_dept (id int, amount int)",
      L"CREATE FUNCTION zq_repo.zq_total() RETURNS bigint LANGUAGE sql AS 'select sum(amount) from "
      L"zq_repo.zq_emp_dept'",
      L"CREATE FUNCTION zq_repo.zq_trg_fn() RETURNS trigger LANGUAGE plpgsql AS 'begin return new; end'",
      L"CREATE TRIGGER zq_trg BEFORE INSERT ON zq_repo.zq_emp_dept FOR EACH ROW EXECUTE FUNCTION zq_repo.zq_trg_fn()"},
     L"zq_total",
     L"zq_trg_fn",
     {L"CREATE OR REPLACE FUNCTION zq_repo.zq_total() RETURNS bigint LANGUAGE sql AS 'select 1 as zq_changed'"}},
    {"mariadb",
     dbMySql,
     {L"DROP TABLE IF EXISTS zq_emp_dept", L"DROP FUNCTION IF EXISTS zq_total",
      L"CREATE TABLE zq_emp_dept (id int, amount int)",
      L"CREATE FUNCTION zq_total() RETURNS INT READS SQL DATA RETURN (SELECT sum(amount) FROM zq_emp_dept)",
      L"CREATE TRIGGER zq_trg BEFORE INSERT ON zq_emp_dept FOR EACH ROW SET NEW.amount = NEW.amount"},
     L"zq_total",
     L"zq_trg",
     {L"DROP FUNCTION zq_total",
      L"CREATE FUNCTION zq_total() RETURNS INT READS SQL DATA RETURN (SELECT 1 AS zq_changed)"}},
    {"sqlite",
     dbSqlite,
     {L"CREATE TABLE zq_emp_dept (id INTEGER, amount INTEGER)",
      L"CREATE TRIGGER zq_trg AFTER INSERT ON zq_emp_dept BEGIN UPDATE zq_emp_dept SET amount = 0; END"},
     L"zq_trg",
     L"zq_trg",
     {L"DROP TRIGGER zq_trg",
      L"CREATE TRIGGER zq_trg AFTER INSERT ON zq_emp_dept BEGIN UPDATE zq_emp_dept SET amount = 1; SELECT "
      L"'zq_changed'; END"}},
};

// The case name becomes the test's suffix, as in `/pg`, so it must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, RepoServers, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace qv
