// The searches on the test servers (0 PostgreSQL, 1 MariaDB, 2 SQLite; a missing server
// fails): code found, replaced and restored when the new code is refused; the pre-filter bound
// and its failure reported; data found per type with escaped patterns, times kept and limits;
// failures counted as failures; a private connection for another PostgreSQL database; data
// replaced set-based, row by row and as a script, one transaction per table.
#include "aids/search/CodeSearch.h"
#include "aids/search/DataSearch.h"
#include "aids/search/tests/ScanSink.h"
#include "db/DbHelpers.h"
#include "explorer/tests/TreeServers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace qv {
namespace {

// Runs the code and data searches against live servers, with one fixture instantiated per server
// number that builds a small set of tables and code objects before each test. A test resolves
// objects through CodeObj or People and lends raw pointers to a scan thread, then to a replace,
// which works from the hits the scan left in those objects, so the scan has to come first. Each
// thread sits in an inner block and its results are read after that block closes, which relies on
// the thread's destructor waiting for the worker. Changes on the server are checked by reading the
// values back through Value.
class SearchServer : public ::testing::TestWithParam<int>, public TTreeServer {
protected:
    void SetUp() override {
        const int p = GetParam();
        kind = p == 0 ? dbPostgre : p == 1 ? dbMySql : dbSqlite;
        // The CHECK on b refuses text holding zz while note has no such rule, so the rollback test
        // gets one column that takes its new text and one that does not.
        const std::wstring table =
            L"(id int PRIMARY KEY, name varchar(40), note varchar(60), born date, seen %TS%, qty int, "
            L"b varchar(20) CHECK (b NOT LIKE '%zz%'))";
        // MariaDB's timestamp type is converted through the session's time zone, while datetime
        // keeps the time as written, and a test searches for exactly 07:08:09.
        std::wstring ts = p == 1 ? L"datetime" : L"timestamp";
        std::wstring tdef = table;
        // The 4 is the length of %TS%. The mark has to be in the text: without it find gives npos
        // and replace throws std::out_of_range.
        tdef.replace(tdef.find(L"%TS%"), 4, ts);
        // The rows hold near misses: '500 apples' would match an unescaped 50%, 'abc' an unescaped
        // a_c, and the midnight in row 2 a time search that lost its 07:08:09. Changing a value
        // here shifts the ids the tests expect.
        const std::wstring rows =
            L" VALUES (1, 'John Smith', 'smith 50%', '2024-03-05', '2024-03-05 07:08:09', 42, 'abc'),"
            L" (2, 'Jane', '500 apples', '2024-03-06', '2024-03-05 00:00:00', 7, 'x'),"
            L" (3, 'Bob', 'abc', '2020-01-01', '2020-01-01 10:00:00', 42, 'abc')";
        std::vector<std::wstring> fx;
        // On PostgreSQL the objects live in schema cs32, so one CASCADE drop clears what an
        // aborted run left behind, and prefix qualifies the names the tests use.
        if (p == 0) {
            prefix = L"cs32.";
            fx = {L"DROP SCHEMA IF EXISTS cs32 CASCADE",
                  L"CREATE SCHEMA cs32",
                  L"CREATE TABLE cs32.people " + tdef,
                  L"INSERT INTO cs32.people" + rows,
                  L"CREATE FUNCTION cs32.f_needle() RETURNS text LANGUAGE sql AS $$ SELECT 'needle'::text $$",
                  L"CREATE FUNCTION cs32.f_quote() RETURNS text LANGUAGE sql AS $$ SELECT 'it''s'::text $$",
                  L"CREATE VIEW cs32.v_needle AS SELECT 'needle'::text AS a",
                  L"CREATE VIEW cs32.v_plain AS SELECT 1 AS a"};
        } else if (p == 1) {
            // f_pin is not created here, but a replace of needle by pin that also reached the name
            // in the header would leave a function so called.
            fx = {L"DROP VIEW IF EXISTS v_needle, v_plain",
                  L"DROP FUNCTION IF EXISTS f_needle",
                  L"DROP FUNCTION IF EXISTS f_quote",
                  L"DROP FUNCTION IF EXISTS f_pin",
                  L"DROP TABLE IF EXISTS people",
                  L"CREATE TABLE people " + tdef,
                  L"INSERT INTO people" + rows,
                  L"CREATE FUNCTION f_needle() RETURNS varchar(10) DETERMINISTIC RETURN 'needle'",
                  L"CREATE FUNCTION f_quote() RETURNS varchar(10) DETERMINISTIC RETURN 'it''s'",
                  L"CREATE VIEW v_needle AS SELECT 'needle' AS a",
                  L"CREATE VIEW v_plain AS SELECT 1 AS a"};
        } else {
            // SQLite has no stored functions, so v_quote stands in for f_quote. There are no drops
            // either: these statements need a database without these names.
            fx = {L"CREATE TABLE people " + tdef, L"INSERT INTO people" + rows,
                  L"CREATE VIEW v_needle AS SELECT 'needle' AS a", L"CREATE VIEW v_plain AS SELECT 1 AS a",
                  L"CREATE VIEW v_quote AS SELECT 'it''s' AS a"};
        }
        // A fatal failure here makes gtest skip the test body, but TearDown still runs.
        ASSERT_TRUE(Open(kind, ConnInfo(p, "qv_search32"), fx));
    }
    void TearDown() override {
        // am can be null when SetUp failed before the connection was made.
        if (am && GetParam() == 0) (void)am->dbm->ExecNonQuery(L"DROP SCHEMA IF EXISTS cs32 CASCADE");
        Close();
    }
    // The caller owns the object and must keep it alive while a thread holds its pointer. The
    // check is an EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
    // value.
    std::unique_ptr<TCodeScanObject> CodeObj(const std::wstring& name) {
        auto o = std::make_unique<TCodeScanObject>();
        o->connCaption = L"conn";
        EXPECT_TRUE(ResolveScanObject(*o, *am, prefix + name, kCodeSearchKinds)) << EncodeUtf8(name);
        return o;
    }
    // Gives the first cell of the result. A failed or empty query gives the last error in angle
    // brackets instead, so a comparison fails with the server's message in the output rather than
    // on a null table.
    std::wstring Value(const std::wstring& sql) {
        auto t = ExecQueryTable(*am->dbm, sql, 0);
        return t && t->RowsCnt() > 0 ? t->GetCell(0, 0) : L"<" + am->dbm->lastError + L">";
    }
    // Builds the scan object in the order its parts depend on each other: the resolved names, then
    // the catalog's columns for them, then the setup from columns and options. The options must be
    // those the scan thread is given later.
    std::unique_ptr<TDataScanObj> People(const TDataSearchOptions& o) {
        auto t = std::make_unique<TDataScanObj>();
        t->connCaption = L"conn";
        EXPECT_TRUE(ResolveScanObject(*t, *am, prefix + L"people", ObjBit(otTable)));
        std::vector<TDataColumn> cols;
        EXPECT_TRUE(CatalogColumns(*am, t->database, t->schema, t->name, otTable, cols));
        EXPECT_TRUE(SetupDataScanObj(*t, cols, o));
        return t;
    }
    // The ids of the rows found in people for the options.
    std::vector<std::wstring> Found(TDataSearchOptions o, std::unique_ptr<TDataScanObj>* keep = nullptr) {
        std::unique_ptr<TRegExpr> re;
        std::wstring err;
        // o is this function's own copy, so nothing done to it here reaches the caller's options.
        EXPECT_TRUE(PrepareDataSearch(o, re, err)) << EncodeUtf8(err);
        auto t = People(o);
        TRecSink sink;
        std::atomic<bool> brk{false};
        {
            TDataScanThread th(sink, o, &brk);
            th.Add(t.get());
            th.Start();
        }
        // A failed scan is reported here with its condition; otherwise it would look like a search
        // without hits.
        EXPECT_TRUE(t->analyzed) << EncodeUtf8(t->error) << " " << EncodeUtf8(t->condition);
        std::vector<std::wstring> ids;
        // Column 0 is id, the first column of people. A null td counts as no rows.
        if (t->td)
            for (int r = 0; r < t->td->RowsCnt(); ++r) ids.push_back(t->td->GetCell(0, r));
        // The query has no ORDER BY, so the row order is the server's. Sorting as text is enough
        // for ids of one digit.
        std::sort(ids.begin(), ids.end());
        // Moved out last, because the loop above still reads t.
        if (keep) *keep = std::move(t);
        return ids;
    }
    TDbType kind = dbPostgre;
    std::wstring prefix;
};

using Ids = std::vector<std::wstring>;

TEST_P(SearchServer, CodeIsFoundInEveryCheckedObjectAndReplacedInPlace) {
    // Null on SQLite; the loops below skip it.
    auto fn = GetParam() == 2 ? nullptr : CodeObj(L"f_needle");
    auto view = CodeObj(L"v_needle");
    auto plain = CodeObj(L"v_plain");
    TRecSink sink;
    std::atomic<bool> brk{false};
    {
        // The upper-case text must find the lower-case needle, since a plain code search ignores
        // case. The false says that the text is no pattern.
        TCodeScanThread th(sink, L"NEEDLE", false, &brk);
        th.ProtectNames = true; // replace mode: the names in the headers stay
        for (auto* o : {fn.get(), view.get(), plain.get()})
            if (o) th.Add(o);
        th.Start();
    }
    for (auto* o : {fn.get(), view.get(), plain.get()})
        if (o) {
            EXPECT_TRUE(o->analyzed) << EncodeUtf8(o->name) << EncodeUtf8(o->error);
        }
    EXPECT_GE(view->foundPos.size(), 1u) << EncodeUtf8(view->ddl);
    EXPECT_TRUE(plain->foundPos.empty());
    if (fn) {
        EXPECT_GE(fn->foundPos.size(), 1u) << EncodeUtf8(fn->ddl);
    }
    // The end is reported with a null object and the number of objects not processed, here 0.
    ASSERT_EQ(sink.progress.back(), std::make_pair(static_cast<TScanObject*>(nullptr), 0));

    TRecSink log;
    {
        // The replace uses the ddl and positions stored by the scan. plain had no hits and is not
        // handed over.
        TCodeReplaceThread th(log, L"pin", false, &brk);
        if (fn) th.Add(fn.get());
        th.Add(view.get());
        th.Start();
    }
    // The view and the function are read under their old names, so these checks also show that the
    // headers were left alone: a renamed object would make Value return an error text.
    EXPECT_EQ(Value(L"SELECT a FROM " + prefix + L"v_needle"), L"pin");
    if (fn) {
        EXPECT_EQ(Value(L"SELECT " + prefix + L"f_needle()"), L"pin");
    }
    EXPECT_TRUE(view->error.empty()) << EncodeUtf8(view->error);
}

TEST_P(SearchServer, RefusedNewCodeLeavesTheObjectAsItWas) {
    auto view = CodeObj(L"v_needle");
    TRecSink sink;
    std::atomic<bool> brk{false};
    {
        TCodeScanThread th(sink, L"ne+dle", true, &brk);
        th.Add(view.get());
        th.Start();
    }
    ASSERT_GE(view->foundPos.size(), 1u);
    TRecSink log;
    {
        // The new text breaks the statement: the server refuses it.
        TCodeReplaceThread th(log, L"needle' +", true, &brk);
        // In the view's literal 'needle' this gives 'needle' +' and so a quote that is never
        // closed.
        th.Add(view.get());
        th.Start();
    }
    EXPECT_FALSE(view->error.empty());
    EXPECT_TRUE(brk.load()); // "Stop" on error
    EXPECT_EQ(Value(L"SELECT a FROM " + prefix + L"v_needle"), L"needle");
    // SQLite cannot alter a view in place, so it is dropped and created again, and a refusal there
    // needs the old code put back. The other two servers refuse the statement with the old view
    // still standing, so no restore is logged.
    const bool recreated = GetParam() == 2;
    bool restored = false;
    for (const auto& l : log.log) restored |= l.find(L"was restored") != std::wstring::npos;
    EXPECT_EQ(restored, recreated);
}

TEST_P(SearchServer, PreFilterBindsTheTextAndAFailedOneSearchesEverything) {
    const bool lite = GetParam() == 2;
    auto fq = CodeObj(lite ? L"v_quote" : L"f_quote");
    auto fnd = CodeObj(lite ? L"v_needle" : L"f_needle");
    // The searched text takes the place of :REFACTORING_OLD_NAME. Each query returns a schema and
    // a name, which are matched against the objects given.
    const std::wstring templ =
        lite ? L"SELECT 'main', name FROM sqlite_master WHERE instr(sql, :REFACTORING_OLD_NAME) > 0"
        : GetParam() == 0
            ? L"SELECT n.nspname, p.proname FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
              L"WHERE n.nspname = 'cs32' AND strpos(p.prosrc, :REFACTORING_OLD_NAME) > 0"
            : L"SELECT routine_schema, routine_name FROM information_schema.routines WHERE routine_schema = DATABASE() "
              L"AND INSTR(routine_definition, :REFACTORING_OLD_NAME) > 0";
    std::wstring report;
    // The text carries its own quotes: 'it' occurs in the code 'it''s' but not in 'needle', and
    // pasted in unquoted it would break the query.
    auto kept = ApplyPreFilter(*am, templ, L"'it'", {fq.get(), fnd.get()}, &report);
    EXPECT_TRUE(report.empty()) << EncodeUtf8(report);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0], fq.get());
    // The table does not exist, so the query fails. Both objects are kept, because dropping them
    // would hide hits, and the report tells why.
    kept = ApplyPreFilter(*am, L"SELECT nothing FROM no_such_table_cs32 WHERE x = :REFACTORING_OLD_NAME", L"it's",
                          {fq.get(), fnd.get()}, &report);
    EXPECT_EQ(kept.size(), 2u);
    EXPECT_NE(report.find(L"failed"), std::wstring::npos);
}

TEST_P(SearchServer, ValuesAreFoundPerTypeWithTheirOwnCharactersAndTimes) {
    TDataSearchOptions o;
    // Row 1 matches in both name and note but is returned once.
    o.value = L"SMITH";
    o.ignoreCase = true;
    EXPECT_EQ(Found(o), (Ids{L"1"}));
    o = TDataSearchOptions();
    o.value = L"50%"; // not 500
    EXPECT_EQ(Found(o), (Ids{L"1"}));
    o.value = L"a_c"; // the _ is no wildcard
    EXPECT_EQ(Found(o), Ids{});
    o = TDataSearchOptions();
    o.type = dstNumber;
    o.value = L"42";
    EXPECT_EQ(Found(o), (Ids{L"1", L"3"}));
    o = TDataSearchOptions();
    // Row 2 has the same day at 00:00:00, so a literal that lost its time would find row 2 instead
    // of row 1.
    o.type = dstDateTime;
    o.value = L"2024-03-05 07:08:09";
    EXPECT_EQ(Found(o), (Ids{L"1"}));
    o.type = dstDate;
    o.value = L"2024-03-06";
    EXPECT_EQ(Found(o), (Ids{L"2"}));
    // On the client: a pattern, whole values.
    o = TDataSearchOptions();
    o.regExpr = true;
    o.wholeValue = true;
    o.value = L"a.c";
    EXPECT_EQ(Found(o), (Ids{L"1", L"3"}));
}

TEST_P(SearchServer, LimitsGreyATableAndFailuresAreNoNoHit) {
    TDataSearchOptions o;
    o.value = L"a";
    o.fetchLimit = 1;
    std::unique_ptr<TDataScanObj> t;
    // The letter a occurs in all three rows, so a limit of 1 reads two of them, and the extra row
    // is what shows that more exist.
    EXPECT_EQ(Found(o, &t).size(), 2u); // the limit and the one row past it
    EXPECT_FALSE(t->isLoaded);

    auto bad = People(o);
    // Renamed after the setup, so the condition is still valid and the query fails on the missing
    // table alone.
    bad->name = L"no_such_table_cs32";
    TRecSink sink;
    std::atomic<bool> brk{false};
    {
        TDataScanThread th(sink, o, &brk);
        th.Add(bad.get());
        th.Start();
    }
    EXPECT_FALSE(bad->analyzed);
    EXPECT_FALSE(bad->error.empty());
    EXPECT_EQ(sink.progress.back().second, 0);
}

TEST_P(SearchServer, ReplaceSetBasedRowByRowAndAsAScript) {
    TDataSearchOptions o;
    o.value = L"abc";
    o.colTypes = ObjBit(odtStr);
    std::unique_ptr<TDataScanObj> t;
    ASSERT_EQ(Found(o, &t), (Ids{L"1", L"3"}));

    // A script: the file holds the statements, nothing changes.
    const std::string file = (std::filesystem::temp_directory_path() / "qv_search32.sql").string();
    TDataReplaceOptions ro;
    ro.replaceText = L"xyz";
    ro.scriptFile = DecodeUtf8(file);
    TDataReplace s(o, nullptr, ro);
    ASSERT_TRUE(s.Run({t.get()}));
    std::stringstream ss;
    {
        // The block closes the file before it is removed; Windows does not delete a file that is
        // open this way.
        std::ifstream in(file, std::ios::binary);
        ss << in.rdbuf();
    }
    EXPECT_NE(ss.str().find("/*  Update object  "), std::string::npos);
    EXPECT_NE(ss.str().find("REPLACE("), std::string::npos);
    EXPECT_NE(ss.str().find("ESCAPE '!'"), std::string::npos);
    std::filesystem::remove(file);
    EXPECT_EQ(Value(L"SELECT b FROM " + prefix + L"people WHERE id = 1"), L"abc");

    // One cell left out: that column goes row by row, by key.
    const int note = t->td->FindColumn(L"note");
    // The search found two rows, ids 1 and 3 in the server's order, so if id 3 is not in row 0 it
    // is in row 1.
    int row3 = t->td->GetCell(0, 0) == L"3" ? 0 : 1;
    t->ToggleCheck(note, row3);
    // With no script file the replace runs on the server.
    ro.scriptFile.clear();
    TDataReplace r(o, nullptr, ro);
    ASSERT_TRUE(r.Run({t.get()}));
    // In row 3 both note and b hold abc. The unchecked note keeps it while b changes, so leaving
    // out a cell does not leave out its row.
    EXPECT_EQ(Value(L"SELECT note FROM " + prefix + L"people WHERE id = 3"), L"abc");
    EXPECT_EQ(Value(L"SELECT b FROM " + prefix + L"people WHERE id = 3"), L"xyz");
    EXPECT_EQ(Value(L"SELECT b FROM " + prefix + L"people WHERE id = 1"), L"xyz");
}

// A table the fetch limit cut off changes only in the rows that were read (by key); without a
// key it is not changed at all.
TEST_P(SearchServer, AReplaceChangesOnlyTheRowsACutOffSearchRead) {
    // Now b is 'abc' in rows 1, 3 and 4, one more than a limit of 1 reads.
    ASSERT_TRUE(am->dbm->ExecNonQuery(L"INSERT INTO " + prefix + L"people (id, name, b) VALUES (4, 'Al', 'abc')"));
    TDataSearchOptions o;
    o.value = L"abc";
    o.colTypes = ObjBit(odtStr);
    o.fetchLimit = 1;
    TDataReplaceOptions ro;
    ro.replaceText = L"xyz";
    ro.replaceWhole = true;
    auto abcRows = [&] { return Value(L"SELECT COUNT(*) FROM " + prefix + L"people WHERE b = 'abc'"); };

    // Without its key: nothing is changed, and the log says why.
    std::unique_ptr<TDataScanObj> k;
    ASSERT_EQ(Found(o, &k).size(), 2u) << "the limit and the one row past it, of three";
    ASSERT_FALSE(k->isLoaded);
    // Stands for a table without a primary key: the rows read can no longer be addressed one by
    // one.
    k->keyCols.clear();
    std::wstring log;
    TDataReplace n(o, nullptr, ro);
    n.onLog = [&](const std::wstring& l, int) { log += l + L"\n"; };
    n.Run({k.get()});
    EXPECT_TRUE(n.statements.empty());
    EXPECT_NE(log.find(L"fetch limit cut it off"), std::wstring::npos) << EncodeUtf8(log);
    EXPECT_EQ(abcRows(), L"3");

    // With it: the rows read, each by its key.
    std::unique_ptr<TDataScanObj> t;
    // The refused replace changed nothing, so a new search again meets three matching rows.
    const Ids read = Found(o, &t);
    ASSERT_EQ(read.size(), 2u);
    ASSERT_FALSE(t->isLoaded);
    TDataReplace r(o, nullptr, ro);
    ASSERT_TRUE(r.Run({t.get()})) << EncodeUtf8(r.lastError);
    // Which two rows were read is up to the server, so the expected value follows the ids in read
    // and not a fixed pair.
    for (const wchar_t* id : {L"1", L"3", L"4"}) {
        const bool seen = std::find(read.begin(), read.end(), id) != read.end();
        EXPECT_EQ(Value(L"SELECT b FROM " + prefix + L"people WHERE id = " + id), seen ? L"xyz" : L"abc") << id;
    }
    // A statement with the search's LIKE condition would also reach the third row, which was never
    // read.
    for (const std::wstring& st : r.statements) EXPECT_EQ(st.find(L"LIKE"), std::wstring::npos) << EncodeUtf8(st);
    EXPECT_EQ(abcRows(), L"1");
}

TEST_P(SearchServer, ATableIsRolledBackWholeWhenOneColumnFails) {
    TDataSearchOptions o;
    o.value = L"abc";
    o.colTypes = ObjBit(odtStr);
    std::unique_ptr<TDataScanObj> t;
    ASSERT_EQ(Found(o, &t), (Ids{L"1", L"3"}));
    TDataReplaceOptions ro;
    ro.replaceText = L"zz"; // note takes it, b's check refuses it
    ro.onError = deRollbackTable;
    std::vector<std::wstring> log;
    TDataReplace r(o, nullptr, ro);
    r.onLog = [&](const std::wstring& s, int) { log.push_back(s); };
    r.Run({t.get()});
    // The update of note alone would be accepted, so abc here means that it was undone or never
    // kept once b was refused.
    EXPECT_EQ(Value(L"SELECT note FROM " + prefix + L"people WHERE id = 3"), L"abc");
    EXPECT_EQ(Value(L"SELECT b FROM " + prefix + L"people WHERE id = 3"), L"abc");
    bool rolledBack = false;
    for (const auto& l : log) rolledBack |= l.find(L"rolled back") != std::wstring::npos;
    EXPECT_TRUE(rolledBack);
}

// SetUp treats a number other than 0 and 1 as SQLite, and several tests compare with 2, so a
// further server needs its own branches.
INSTANTIATE_TEST_SUITE_P(Servers, SearchServer, ::testing::Values(0, 1, 2), TreeServerName);

// Another database of a PostgreSQL server is read on a private connection: the caller's
// connection and the saved settings stay on their database.
TEST(SearchPgDatabases, AnotherDatabaseIsReadOnItsOwnConnection) {
    TTreeServer s;
    ASSERT_TRUE(s.Open(dbPostgre, PgConnInfo(), {L"DROP DATABASE IF EXISTS qv_cs32b", L"CREATE DATABASE qv_cs32b"}));
    {
        // The block ends this connection before the scan; PostgreSQL does not drop a database that
        // has other sessions.
        TDbConnInfo other = PgConnInfo();
        other.dbName = L"qv_cs32b";
        auto m = CreateDBManager(dbPostgre, other.dcType);
        ASSERT_TRUE(m->Connect(other)) << EncodeUtf8(m->lastError);
        ASSERT_TRUE(m->ExecNonQuery(L"CREATE TABLE t (id int PRIMARY KEY, s text)"));
        ASSERT_TRUE(m->ExecNonQuery(L"INSERT INTO t VALUES (1, 'far away')"));
    }
    const std::wstring ownDb = s.am->dbm->dbConn.dbName;
    // Filled in by hand: am is connected to one database while t.database names another, and that
    // difference is what the scan has to handle.
    TDataScanObj t;
    t.am = s.am.get();
    t.dbType = dbPostgre;
    t.connCaption = L"conn";
    t.database = L"qv_cs32b";
    t.schema = L"public";
    t.name = L"t";
    TDataSearchOptions o;
    o.value = L"far";
    ASSERT_TRUE(SetupDataScanObj(t, {{L"s", L"text", odtStr, false}}, o));
    TRecSink sink;
    std::atomic<bool> brk{false};
    {
        TDataScanThread th(sink, o, &brk);
        th.Add(&t);
        th.Start();
    }
    EXPECT_TRUE(t.analyzed) << EncodeUtf8(t.error);
    EXPECT_EQ(t.hits, 1);
    EXPECT_EQ(s.am->dbm->dbConn.dbName, ownDb);
    // The check above reads the saved settings; this one asks the server which database the
    // session is really in.
    auto cur = ExecQueryTable(*s.am->dbm, L"SELECT current_database()", 1);
    ASSERT_TRUE(cur);
    EXPECT_EQ(cur->GetCell(0, 0), ownDb);
    // The result is released before the drop, which fails while another session is still on that
    // database.
    t.td.reset();
    (void)s.am->dbm->ExecNonQuery(L"DROP DATABASE IF EXISTS qv_cs32b");
    s.Close();
}

} // namespace
} // namespace qv
