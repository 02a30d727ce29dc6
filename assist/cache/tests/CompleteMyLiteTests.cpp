// Typing against the MariaDB test server and a SQLite file: dotted names, aliases, joins on equal
// column names, and derived tables and CTEs whose columns the server describes without running.
#include "assist/cache/AssistUnit.h"
#include "assist/cache/FactoryQueries.h"
#include "assist/cache/tests/TypingTarget.h"
#include "db/DbHelpers.h"
#include "db/tests/DbTestEnv.h"
#include "assist/cache/tests/FactoryManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace qv {

namespace {

// The typing target keeps a raw pointer to the manager in the base. As a derived member it is
// destroyed before that base, so the pointer outlives its use.
struct TTypingSuite : TFactoryManager {
    std::unique_ptr<TTypingTarget> t;

    // Hides the base Connect and calls it first. It returns void because the ASSERT_ macros need
    // that, and they leave only this function, not the calling test.
    void Connect(TDbType db, const TDbConnInfo& conn, const std::vector<std::wstring>& fixture) {
        ASSERT_TRUE(TFactoryManager::Connect(db, conn));
        ASSERT_TRUE(Executed(*am, fixture));
        // The fixture runs after connecting, so anything cached by then could predate its tables.
        // Clearing makes the typing load the new ones.
        am->cache->Clear(true);
        t = std::make_unique<TTypingTarget>(db);
        t->am = am.get();
    }
    // The '|' in text marks the caret where key is typed. The names in has are a subset check:
    // further names in the list do not fail it.
    void Expect(const wchar_t* text, wchar_t key, TQueryType qt, std::vector<std::wstring> has) {
        SCOPED_TRACE(EncodeUtf8(text));
        t->Type(text, key);
        EXPECT_TRUE(t->shown);
        EXPECT_EQ(t->ad.qType, qt);
        for (auto& h : has) EXPECT_TRUE(t->Has(h)) << EncodeUtf8(h);
    }
};

} // namespace

TEST(MyTyping, NamesAliasesJoinsAndDescribedQueries) {
    TTypingSuite s;
    // h9c_emp is dropped first because its foreign key refers to h9c_dept, and the server refuses
    // to drop a referenced table.
    s.Connect(dbMySql, MyConnInfo(),
              {L"DROP TABLE IF EXISTS h9c_emp", L"DROP TABLE IF EXISTS h9c_dept",
               L"CREATE TABLE h9c_dept (id int PRIMARY KEY, name varchar(20))",
               L"CREATE TABLE h9c_emp (id int PRIMARY KEY, dept_id int, name varchar(20), "
               L"FOREIGN KEY (dept_id) REFERENCES h9c_dept (id))"});
    const std::wstring db = MyConnInfo().dbName;
    // The pointer from c_str() stays valid because the joined string lives until the whole call
    // has ended.
    s.Expect((L"SELECT * FROM " + db + L"|").c_str(), L'.', qtObjects, {L"h9c_emp", L"h9c_dept"});
    s.Expect((L"SELECT * FROM " + db + L".h9c_emp e WHERE e|").c_str(), L'.', qtColumns, {L"dept_id", L"name"});
    s.Expect(L"SELECT * FROM (SELECT id, name FROM h9c_dept) d WHERE d|", L'.', qtColumns, {L"id", L"name"});
    s.Expect(L"WITH c AS (SELECT id AS k FROM h9c_dept) SELECT c| FROM c", L'.', qtColumns, {L"k"});
    // A temporary table of the script made from a query: that query described.
    s.Expect(L"CREATE TEMPORARY TABLE tt AS SELECT id, name FROM h9c_dept;\nSELECT tt| FROM tt", L'.', qtColumns,
             {L"id", L"name"});
    // Running this would take a named lock for the session.
    s.Expect(L"SELECT * FROM (SELECT GET_LOCK('h9c_lock', 0) AS l) q WHERE q|", L'.', qtColumns, {L"l"});
    // IS_USED_LOCK gives NULL for a free lock, so "1" means no session holds it. ok tells a failed
    // query from a wrong answer.
    bool ok = false;
    EXPECT_EQ(TrimStr(ExecQueryText(*s.am->dbm, L"SELECT IS_USED_LOCK('h9c_lock') IS NULL", &ok)), L"1");
    EXPECT_TRUE(ok);

    // Both tables have id and name, so there are equal names to offer. The item's caption carries
    // the first table's alias, e.
    s.t->Type(L"SELECT * FROM h9c_emp e JOIN h9c_dept d ON|", L' ');
    EXPECT_EQ(s.t->ad.ctxType, ctxJoinOn);
    bool matches = false;
    for (auto& i : s.t->items) matches = matches || i.caption == L"e -- column name matches";
    EXPECT_TRUE(matches);
}

TEST(LiteTyping, NamesAliasesAndDescribedQueries) {
    namespace fs = std::filesystem;
    ASSERT_NE(std::getenv("ODBCSYSINI"), nullptr) << "run scripts/servers.sh start and source build/servers/env.sh";
#ifdef _WIN32
    // Wine maps Z: to the Unix root, so both spellings mean one directory: dir for the file calls
    // here, driverDir for the database name.
    const std::string driverDir = "/tmp/qvc_sqlite_typing_wine";
    const fs::path dir("Z:" + driverDir);
#else
    const fs::path dir = fs::temp_directory_path() / "qvc_sqlite_typing";
    const std::string driverDir = dir.string();
#endif
    // The fixture has plain CREATE TABLE statements, which would fail on a database file left by
    // an earlier run.
    fs::remove_all(dir);
    fs::create_directories(dir);
    TDbConnInfo c;
    c.dbType = dbSqlite;
    c.dcType = dcOdbc;
    c.driver = L"SQLite3";
    c.dbName = DecodeUtf8(driverDir + "/typing.db");
    TTypingSuite s;
    s.Connect(dbSqlite, c,
              {L"CREATE TABLE dept (id INTEGER PRIMARY KEY, code TEXT NOT NULL, name TEXT)",
               L"CREATE TABLE emp (id INTEGER PRIMARY KEY, dept_id INTEGER REFERENCES dept(id), salary NUMERIC)"});
    s.Expect(L"SELECT * FROM emp e WHERE e|", L'.', qtColumns, {L"dept_id", L"salary"});
    s.Expect(L"SELECT * FROM (SELECT id, code FROM dept) d WHERE d|", L'.', qtColumns, {L"id", L"code"});
    // The CTE's column list renames name to x, so x is the name expected.
    s.Expect(L"WITH c (x) AS (SELECT name FROM dept) SELECT c| FROM c", L'.', qtColumns, {L"x"});
    // The manager goes before its directory, so that its connection no longer holds the database
    // file. s.t still points to it, so nothing may be typed after this.
    s.am.reset();
    fs::remove_all(dir);
}

} // namespace qv
