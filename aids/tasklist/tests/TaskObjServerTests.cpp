// The database pass on the test servers (scripts/servers.sh; source build/servers/env.sh):
// PostgreSQL, MariaDB and a SQLite file, read through a completion manager's catalogue cache
// with the factory queries. A missing server fails.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "TaskFixture.h"
#include "aids/tasklist/TaskObjScan.h"
#include "assist/cache/tests/FactoryManager.h"
#include "db/tests/DbTestEnv.h"
#include "explorer/tests/TreeServers.h"

namespace qv {

namespace {

// Runs one scenario against each database in the table: create objects with task comments, scan
// them into a store, change them, scan again and compare the two lists. The SQL and the expected
// object names come from the table row, so the test body holds only the steps and the few
// differences between servers. Both scans share the fixture's folder and one index, and that is
// how the second can tell what stayed, what changed and what is gone. The settings must be written
// before the first scan, because each scan reads them again.
struct TObjServerCase {
    const char* name;
    TDbType dbType;
    std::wstring schema; // empty: the connection's database
    std::vector<std::wstring> fixture, change;
    std::wstring first, second; // the objects holding tasks
};
// GoogleTest finds this by argument lookup when it prints a parameter; otherwise a failure would
// dump the struct's raw bytes.
void PrintTo(const TObjServerCase& c, std::ostream* os) { *os << c.name; }

// Items of the store: "object name: text @ time".
std::vector<std::wstring> Items(const std::wstring& dir) {
    std::vector<std::wstring> out;
    TTaskStore s(TTaskStore::tmRead, dir);
    for (pugi::xml_node o = s.Root().child("objects").first_child(); o; o = o.next_sibling()) {
        const std::wstring path = AttrText(o, "path");
        // Takes the last quoted part of the path: in "a"."zq_f" (10 characters) the last ." is at
        // 3, so the name starts at 5 and is 10 - 3 - 3 = 4 long, which drops the closing quote.
        const std::wstring name = path.substr(path.rfind(L".\"") + 2, path.size() - path.rfind(L".\"") - 3);
        for (pugi::xml_node it = o.first_child(); it; it = it.next_sibling())
            out.push_back(name + L": " + XmlText(it.child_value()) + L" @ " + AttrText(it, "time"));
    }
    return out;
}
// True if an item begins with the given text; rfind from position 0 can match only at the front.
bool Holds(const std::vector<std::wstring>& items, const std::wstring& start) {
    for (const std::wstring& i : items)
        if (i.rfind(start, 0) == 0) return true;
    return false;
}

} // namespace

// GoogleTest builds a new fixture object for each case.
class TaskObjServers : public TTaskDirFixture, public ::testing::WithParamInterface<TObjServerCase> {};

TEST_P(TaskObjServers, FindsTasksInRoutinesKeepsTheirFirstSeenTimeAndDropsWhatWent) {
    const TObjServerCase& c = GetParam();
    TFactoryManager m;
    TTreeServer lite;
    TDbConnInfo conn;
    if (c.dbType == dbPostgre) {
        conn = PgConnInfo();
    } else if (c.dbType == dbMySql) {
        conn = MyConnInfo();
        m.pref.ddlUtility = L"*"; // the built-in extraction: SHOW CREATE
    } else {
        conn = lite.ConnInfo(2, "qv_tasklist_obj"); // a fresh folder the driver reads under Wine too
    }
    ASSERT_TRUE(m.Connect(c.dbType, conn));
    // The server fixtures drop leftovers of an earlier run before creating; the SQLite one needs
    // no drop, as its folder is fresh.
    ASSERT_TRUE(Executed(*m.am, c.fixture));

    // The entry names the schema the fixture made, below the catalogue's first database.
    auto cat = AssistTaskCatalogue(*m.am);
    cat->Init();
    std::wstring dbName;
    // The first database is the fallback, and a later one whose name equals the connection's
    // replaces it.
    for (const TTaskCatName& d : cat->Databases())
        if (dbName.empty() || EqualIdentText(d.name, conn.dbName)) dbName = d.name;
    ASSERT_FALSE(dbName.empty());
    // MariaDB has no schema level of its own, so the connection's database name stands in its
    // place.
    const std::wstring schema = !c.schema.empty() ? c.schema : c.dbType == dbSqlite ? L"main" : conn.dbName;
    if (EqualIdentText(dbName, L"noDB")) dbName = L"Database";
    // The first part, srv, has to match the name the pass's callback below answers to; any other
    // name gets a null catalogue.
    Settings("<objects sysobjects=\"0\"><object>" + XmlUtf8(L"\"srv\".\"" + dbName + L"\".\"" + schema + L"\"") +
             "</object></objects>");
    // Lives outside the pass so that the second run compares against what the first one recorded.
    TFileIndex idx;
    auto pass = [&](const std::wstring& now) {
        TScanSettings s;
        ReadScanSettings(s, dir);
        TTaskObjPass p(
            s, idx, dir, [&](const std::wstring& n) { return n == L"srv" ? AssistTaskCatalogue(*m.am) : nullptr; }, 1,
            {}, {}, now);
        const bool ok = p.Run();
        // Errors are reported without stopping, so one run shows them all and still returns its
        // result.
        for (const std::wstring& e : p.Errors()) ADD_FAILURE() << EncodeUtf8(e);
        return ok;
    };
    ASSERT_TRUE(pass(L"20260101 000000"));
    const std::vector<std::wstring> first = Items(dir);
    // PostgreSQL's table zq_t and SQLite's zq_t carry no task, so two items means one from each
    // commented object.
    ASSERT_EQ(first.size(), 2u) << ::testing::PrintToString(first);
    EXPECT_TRUE(Holds(first, c.first + L": count the rows")) << ::testing::PrintToString(first);
    EXPECT_TRUE(Holds(first, c.second + L": nothing yet")) << ::testing::PrintToString(first);

    if (c.dbType == dbMySql) std::this_thread::sleep_for(std::chrono::milliseconds(1100)); // whole seconds
    ASSERT_TRUE(Executed(*m.am, c.change));
    ASSERT_TRUE(pass(L"20260202 000000"));
    const std::vector<std::wstring> after = Items(dir);
    ASSERT_EQ(after.size(), 2u) << ::testing::PrintToString(after);
    // The whole item is looked up, including its " @ 20260101 000000" end, so a time renewed to
    // 20260202 would fail here.
    for (const std::wstring& i : first)
        if (i.rfind(c.first + L":", 0) == 0)
            EXPECT_TRUE(Holds(after, i)) << "the task that stayed keeps its first-seen time: " << EncodeUtf8(i);
    EXPECT_TRUE(Holds(after, c.first + L": slow")) << ::testing::PrintToString(after);
    EXPECT_FALSE(Holds(after, c.second + L":")) << "the dropped object's task went";
}

const TObjServerCase kObjServerCases[] = {
    {"pg",
     dbPostgre,
     L"zq_task",
     {L"DROP SCHEMA IF EXISTS zq_task CASCADE", L"CREATE SCHEMA zq_task",
      L"CREATE FUNCTION zq_task.zq_f() RETURNS int LANGUAGE sql AS $$ select 1 /* TODO: count the rows */ $$",
      L"CREATE PROCEDURE zq_task.zq_p() LANGUAGE plpgsql AS $$ begin -- HACK: nothing yet\n null; end $$",
      L"CREATE TABLE zq_task.zq_t (a int)"},
     {L"CREATE OR REPLACE FUNCTION zq_task.zq_f() RETURNS int LANGUAGE sql AS $$ select 1 /* TODO: count the rows */ "
      L"-- BUG: slow\n $$",
      L"DROP PROCEDURE zq_task.zq_p()"},
     L"zq_f",
     L"zq_p"},
    {"mariadb",
     dbMySql,
     L"",
     {L"DROP FUNCTION IF EXISTS zq_f", L"DROP PROCEDURE IF EXISTS zq_p",
      L"CREATE FUNCTION zq_f() RETURNS INT DETERMINISTIC RETURN 1 /* TODO: count the rows */",
      L"CREATE PROCEDURE zq_p() BEGIN /* HACK: nothing yet */ SELECT 1; END"},
     {L"DROP FUNCTION zq_f",
      L"CREATE FUNCTION zq_f() RETURNS INT DETERMINISTIC RETURN 1 /* TODO: count the rows */ /* BUG: slow */",
      L"DROP PROCEDURE zq_p"},
     L"zq_f",
     L"zq_p"},
    {"sqlite",
     dbSqlite,
     L"",
     {L"CREATE TABLE zq_t (a INTEGER)", L"CREATE VIEW zq_v AS SELECT /* TODO: count the rows */ a FROM zq_t",
      L"CREATE VIEW zq_w AS SELECT /* HACK: nothing yet */ a FROM zq_t"},
     {L"DROP VIEW zq_v", L"CREATE VIEW zq_v AS SELECT /* TODO: count the rows */ /* BUG: slow */ a FROM zq_t",
      L"DROP VIEW zq_w"},
     L"zq_v",
     L"zq_w"},
};
// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Servers, TaskObjServers, ::testing::ValuesIn(kObjServerCases),
                         [](const auto& i) { return std::string(i.param.name); });

} // namespace qv
