// Object lookup, database switching and object DDL against the test servers
// (scripts/servers.sh; source build/servers/env.sh). A missing server fails, nothing skips.
#include "assist/cache/AssistDdl.h"
#include "assist/cache/AssistUnit.h"
#include "assist/cache/DdlTools.h"
#include "assist/cache/FactoryQueries.h"
#include "assist/cache/SessionId.h"
#include "assist/cache/tests/LoadLevels.h"
#include "db/DbHelpers.h"
#include "db/tests/DbTestEnv.h"
#include "db/tests/RecordingDbm.h"
#include "foundation/LogUnit.h"
#include "foundation/tests/SeamsGuard.h"
#include "foundation/MySysUtils.h"
#include "assist/cache/tests/FactoryManager.h"
#include "assist/cache/tests/TypingTarget.h"
#include "foundation/MyList.h"
#include "foundation/SysSeams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace qv {

namespace {

const wchar_t* const kPgFixture[] = {
    L"DROP SCHEMA IF EXISTS dd_cat CASCADE",
    L"DROP SCHEMA IF EXISTS \"dd Other\" CASCADE",
    L"CREATE SCHEMA dd_cat",
    L"CREATE SCHEMA \"dd Other\"",
    L"CREATE TABLE dd_cat.emp (id int PRIMARY KEY, name text NOT NULL, salary numeric(10,2))",
    L"INSERT INTO dd_cat.emp SELECT g, 'n' || g, g FROM generate_series(1, 25) g",
    L"ANALYZE dd_cat.emp",
    L"CREATE VIEW dd_cat.v_emp AS SELECT id, name FROM dd_cat.emp WHERE id > 5",
    L"CREATE FUNCTION dd_cat.trg() RETURNS trigger LANGUAGE plpgsql AS 'begin return new; end'",
    L"CREATE TRIGGER emp_trg BEFORE INSERT ON dd_cat.emp FOR EACH ROW EXECUTE FUNCTION dd_cat.trg()",
    L"CREATE FUNCTION dd_cat.add(a int, OUT b int, c text) RETURNS int LANGUAGE sql AS 'select a'",
    L"CREATE SEQUENCE dd_cat.seq1",
    L"CREATE AGGREGATE dd_cat.total(int) (SFUNC = int4pl, STYPE = int)",
    L"COMMENT ON AGGREGATE dd_cat.total(int) IS 'sums'",
    L"CREATE TABLE \"dd Other\".\"Odd \"\"Name\" (\"Col\" int)",
};
const wchar_t* const kPgOtherDb = L"qvtest_dd_other";

class PgDdl : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(LoadFactoryQueriesFor(pref_, dbPostgre, queries_, view_));
        TAssistManager setup(&pref_);
        ASSERT_TRUE(Connected(setup, PgConnInfo()));
        ASSERT_TRUE(Executed(setup, kPgFixture));
        bool ok = false;
        std::wstring have = ExecQueryText(
            *setup.dbm, L"SELECT count(*) FROM pg_database WHERE datname = '" + std::wstring(kPgOtherDb) + L"'", &ok);
        if (TrimStr(have) == L"0") {
            ASSERT_TRUE(setup.dbm->ExecNonQuery(L"CREATE DATABASE " + std::wstring(kPgOtherDb)));
        }
    }
    static void TearDownTestSuite() { queries_.clear(); }

    void SetUp() override {
        pref_.ddlUtility.clear();
        am = std::make_unique<TAssistManager>(&pref_);
        am->queryList = &view_;
        ASSERT_TRUE(Connected(*am, PgConnInfo()));
        am->cache->Clear(true);
    }
    void TearDown() override { SetToolRunner({}); }

    std::wstring CurrentDb() {
        bool ok = false;
        return TrimStr(ExecQueryText(*am->dbm, L"SELECT current_database()", &ok));
    }
    // The request down to an object of the test database.
    bool Reach(TAssistData& ad, const std::wstring& qualified) {
        return am->InitAssistData(ad) && am->FindObject(qualified, ad, 0, 2);
    }

    static inline std::vector<std::unique_ptr<TQueryPref>> queries_;
    static inline std::vector<TQueryPref*> view_;
    static inline TAssistPref pref_{nullptr};
    std::unique_ptr<TAssistManager> am;
};

} // namespace

TEST_F(PgDdl, FindObjectByLevelsAndTheContextOfACacheObject) {
    TAssistData ad;
    ASSERT_TRUE(Reach(ad, L"dd_cat.emp")) << EncodeUtf8(am->dbm->lastError);
    EXPECT_EQ(ad.pobj[1]->name(), PgConnInfo().dbName);
    EXPECT_EQ(ad.pobj[2]->name(), L"dd_cat");
    EXPECT_EQ(ad.pobj[3]->name(), L"emp");
    EXPECT_EQ(ad.qType, qtColumns);
    // Quoted parts keep their text; a routine's children are its arguments.
    TAssistData odd;
    ASSERT_TRUE(Reach(odd, L"\"dd Other\".\"Odd \"\"Name\""));
    EXPECT_EQ(odd.pobj[3]->name(), L"Odd \"Name");
    TAssistData fn;
    ASSERT_TRUE(Reach(fn, L"dd_cat.add"));
    EXPECT_EQ(fn.qType, qtArgs);
    // The current schema (public) has no emp; a missing part fails.
    TAssistData miss;
    EXPECT_FALSE(Reach(miss, L"emp"));
    EXPECT_FALSE(Reach(miss, L"dd_cat.nothing"));

    // From a column back up: all five levels, no child query.
    ad.qType = qtColumns;
    int cols = am->CacheGetData(ad);
    ASSERT_GT(cols, 1);
    PCacheObject col = &am->cache->obj[size_t(cols)][1];
    TAssistData up;
    ASSERT_TRUE(am->FindObjContext(up, col, true));
    EXPECT_EQ(up.pobj[4], col);
    EXPECT_EQ(up.pobj[3], ad.pobj[3]);
    EXPECT_EQ(up.pobj[2], ad.pobj[2]);
    EXPECT_EQ(up.pobj[1], ad.pobj[1]);
    EXPECT_NE(up.pobj[0], nullptr);
    EXPECT_EQ(up.qType, qtNone);
    // From the table: its columns.
    TAssistData tbl;
    ASSERT_TRUE(am->FindObjContext(tbl, ad.pobj[3], true));
    EXPECT_EQ(tbl.pobj[2], ad.pobj[2]);
    EXPECT_EQ(tbl.qType, qtColumns);

    // With name results: the parts that differ from the context.
    std::wstring db = L"untouched", sch, obj;
    int level = 0;
    PCacheObject o = am->FindObject(L"dd_cat.v_emp", &level, &db, &sch, &obj);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->OType(), otView);
    EXPECT_EQ(level, 5);
    EXPECT_EQ(db, L"untouched");
    EXPECT_EQ(sch, L"dd_cat");
    EXPECT_EQ(obj, L"v_emp");
    EXPECT_EQ(am->FindObject(L"dd_cat.none", &level, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(level, 3);
    EXPECT_EQ(am->GetCtxName(1), PgConnInfo().dbName);
    EXPECT_EQ(am->GetCtxName(2), L"public");
}

TEST_F(PgDdl, RowCountsFromTheCatalogueOrByCounting) {
    TAssistData ad;
    ASSERT_TRUE(Reach(ad, L"dd_cat.emp"));
    EXPECT_EQ(am->GetRecCount(ad, 0), 25); // reltuples after ANALYZE
    TAssistData v;
    ASSERT_TRUE(Reach(v, L"dd_cat.v_emp"));
    EXPECT_EQ(am->GetRecCount(v, 0), 20); // a view is counted
    // Kept in the cache when the option says so, and answered from it.
    pref_.paFlags = 1;
    EXPECT_EQ(am->GetRecCount(v, 2), 20);
    ASSERT_TRUE(am->dbm->ExecNonQuery(L"INSERT INTO dd_cat.emp VALUES (100, 'x', 1)"));
    EXPECT_EQ(am->GetRecCount(v, 1), 20);
    EXPECT_EQ(am->GetRecCount(v, 2), 21);
    pref_.paFlags = 0;
    ASSERT_TRUE(am->dbm->ExecNonQuery(L"DELETE FROM dd_cat.emp WHERE id = 100"));
}

TEST_F(PgDdl, DatabaseSwitchForGoodAndTemporarilyThroughAClone) {
    // Already current: nothing happens.
    EXPECT_FALSE(am->changeDb(PgConnInfo().dbName, false, false));
    int told = 0;
    am->onCtxChanged = [&] { ++told; };
    // For good: the connection moves, the editors are told.
    ASSERT_TRUE(am->changeDb(kPgOtherDb, true, false)) << EncodeUtf8(am->dbm->lastError);
    EXPECT_EQ(CurrentDb(), kPgOtherDb);
    EXPECT_EQ(told, 1);
    // A database that does not exist: the connection stays on the one it had.
    EXPECT_FALSE(am->changeDb(L"qv_no_such_db", true, false));
    EXPECT_TRUE(am->dbm->connected);
    EXPECT_EQ(CurrentDb(), kPgOtherDb);
    EXPECT_EQ(told, 1);
    ASSERT_TRUE(am->changeDb(PgConnInfo().dbName, false, false));
    EXPECT_EQ(CurrentDb(), PgConnInfo().dbName);

    // Temporarily, for a request of the other database.
    TAssistData ad;
    ASSERT_TRUE(am->InitAssistData(ad));
    ad.qType = qtDatabases;
    int dbs = am->CacheGetData(ad);
    ASSERT_GT(dbs, 1);
    ad.pobj[1] = am->cache->FindObjIn(dbs, kPgOtherDb, ObjBit(otDatabase));
    ASSERT_NE(ad.pobj[1], nullptr);
    TDBManager* before = am->dbm.get();
    bool failed = true;
    ASSERT_TRUE(am->pgChangeDb(ad, failed));
    EXPECT_FALSE(failed);
    EXPECT_EQ(am->pgPrevDb.get(), before);
    EXPECT_NE(am->dbm.get(), before);
    EXPECT_EQ(CurrentDb(), kPgOtherDb);
    EXPECT_EQ(am->pgCurDb, kPgOtherDb);
    // The saved manager still names its own database and is connected to it.
    EXPECT_EQ(am->pgPrevDb->dbConn.dbName, PgConnInfo().dbName);
    bool ok = false;
    EXPECT_EQ(TrimStr(ExecQueryText(*am->pgPrevDb, L"SELECT current_database()", &ok)), PgConnInfo().dbName);
    // A second switch to the same database is no switch.
    EXPECT_FALSE(am->pgChangeDb(ad, failed));
    am->pgRestoreDb(false);
    EXPECT_EQ(am->dbm.get(), before);
    EXPECT_EQ(am->pgPrevDb, nullptr);
    EXPECT_EQ(CurrentDb(), PgConnInfo().dbName);

    // A restore that waits for the worker processes messages meanwhile and then restores.
    ASSERT_TRUE(am->pgChangeDb(ad, failed));
    int busy = 3, pumped = 0;
    am->isBgExecuting = [&] { return busy > 0; };
    am->processMessages = [&] {
        ++pumped;
        --busy;
    };
    am->pgRestoreDb(true);
    EXPECT_EQ(pumped, 3);
    EXPECT_EQ(am->dbm.get(), before);
    EXPECT_EQ(CurrentDb(), PgConnInfo().dbName);
    // A clone still busy stays current on the other database; the saved manager goes.
    ASSERT_TRUE(am->pgChangeDb(ad, failed));
    busy = 1 << 30;
    am->processMessages = nullptr;
    am->pgRestoreDb(false);
    EXPECT_EQ(am->pgPrevDb, nullptr);
    EXPECT_NE(am->dbm.get(), nullptr);
    EXPECT_EQ(CurrentDb(), kPgOtherDb);
    am->isBgExecuting = nullptr;
    ASSERT_TRUE(am->changeDb(PgConnInfo().dbName, false, false));
    before = am->dbm.get();

    // The schemas of the other database load through the switch.
    ad.qType = qtSchemas;
    auto t = am->GetObjectsData(ad);
    ASSERT_NE(t, nullptr);
    bool hasPublic = false;
    for (int r = 0; r < t->RowsCnt(); ++r) hasPublic = hasPublic || t->GetCell(0, r) == L"public";
    EXPECT_TRUE(hasPublic);
    EXPECT_EQ(am->pgPrevDb, nullptr);
    EXPECT_EQ(CurrentDb(), PgConnInfo().dbName);
}

TEST_F(PgDdl, FunctionArgumentsForHints) {
    TAssistData ad;
    ASSERT_TRUE(Reach(ad, L"dd_cat.add"));
    EXPECT_EQ(am->pgFunctionArgs(ad), L"(in integer, out integer, in text)");
    TAssistData t;
    ASSERT_TRUE(Reach(t, L"dd_cat.emp"));
    EXPECT_EQ(am->pgFunctionArgs(t), L"");
}

TEST_F(PgDdl, DdlQueryServesRoutinesAndViews) {
    pref_.ddlUtility = L"-";
    TAssistData fn;
    ASSERT_TRUE(Reach(fn, L"dd_cat.trg"));
    std::wstring err = L"stale";
    std::wstring ddl = am->GetObjectDDL(fn, &err, false, false, 0);
    EXPECT_NE(ddl.find(L"CREATE OR REPLACE FUNCTION dd_cat.trg()"), std::wstring::npos) << EncodeUtf8(ddl);
    EXPECT_EQ(err, L"");
    TAssistData v;
    ASSERT_TRUE(Reach(v, L"dd_cat.v_emp"));
    ddl = am->GetObjectDDL(v, &err, false, false, 0);
    EXPECT_TRUE(StartsText(L"CREATE OR REPLACE VIEW dd_cat.v_emp AS", ddl)) << EncodeUtf8(ddl);
    EXPECT_NE(ddl.find(L"WHERE emp.id > 5"), std::wstring::npos) << EncodeUtf8(ddl);

    // A table has no DDL query: the explanation names it and the query to check.
    TAssistData t;
    ASSERT_TRUE(Reach(t, L"\"dd Other\".\"Odd \"\"Name\""));
    EXPECT_EQ(am->GetObjectDDL(t, &err, false, false, 0), L"");
    EXPECT_TRUE(StartsText(L"Cannot find source code for \"dd Other\".\"Odd \"\"Name\".", err)) << EncodeUtf8(err);
    EXPECT_NE(err.find(L"Check the \"PostgreSQL DDL\" query in Quorvane Options."), std::wstring::npos)
        << EncodeUtf8(err);
    // Only the built-in method: the query is not tried.
    pref_.ddlUtility = L"*";
    SetPgDumpLister([] { return std::vector<TPgDumpEntry>{}; });
    EXPECT_EQ(am->GetObjectDDL(fn, &err, false, false, 0), L"");
    EXPECT_NE(err.find(L"Check the \"DDL Extraction Utility\" value in Quorvane Options."), std::wstring::npos);
    SetPgDumpLister({});
}

TEST(PgDumpChoice, FirstNotBelowTheServerElseTheHighest) {
    std::vector<TPgDumpEntry> list = {{L"b12", 12u << 16}, {L"a92", (9u << 16) + 2}, {L"c12", 12u << 16}};
    NormalisePgDumpList(list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].path, L"a92");
    EXPECT_EQ(list[1].path, L"b12");
    struct Case {
        uint32_t want;
        const wchar_t* path;
        uint32_t got;
    };
    const Case cases[] = {
        {10u << 16, L"b12", 12u << 16}, {14u << 16, L"b12", 12u << 16}, {9u << 16, L"a92", (9u << 16) + 2}};
    for (const Case& c : cases) {
        uint32_t v = c.want;
        std::wstring p;
        ASSERT_TRUE(FindPgDumpIn(list, v, p));
        EXPECT_EQ(p, c.path);
        EXPECT_EQ(v, c.got);
    }
    uint32_t v = 10u << 16;
    std::wstring p;
    EXPECT_FALSE(FindPgDumpIn({}, v, p));
}

TEST(ToolArguments, QuotedAsTheRuntimeSplitsThem) {
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    };
    const Case cases[] = {
        {L"plain", L"\"plain\""},
        {L"", L"\"\""},
        {L"two words", L"\"two words\""},
        {L"\"s\".\"o\"", L"\"\\\"s\\\".\\\"o\\\"\""},
        {L"a\\\"b", L"\"a\\\\\\\"b\""},
        {L"dir\\ end\\", L"\"dir\\ end\\\\\""},
        {L"x\" & calc", L"\"x\\\" & calc\""},
    };
    for (const Case& c : cases) EXPECT_EQ(QuoteCmdArg(c.in), c.out) << EncodeUtf8(c.in);
    EXPECT_TRUE(CmdInterpreterSafe(L"Odd Name & more"));
    EXPECT_FALSE(CmdInterpreterSafe(L"a%PATH%"));
    EXPECT_FALSE(CmdInterpreterSafe(L"a\"b"));
}

// A SQL Server helper that cannot load the management objects: the first failure warns the
// user, whose OK opens the download page; later ones, and other kinds, report the helper's text.
TEST(DdlUtilityRun, TheMissingManagementObjectsAreShownOncePerProcess) {
    TSeamsGuard guard;
    static std::vector<std::wstring> boxes;
    static std::vector<std::wstring> opened;
    boxes.clear();
    opened.clear();
    SysSeams().msgBox = [](const std::wstring& text, const std::wstring& caption, unsigned) {
        boxes.push_back(caption + L"|" + text);
        return mb::IdOk;
    };
    void (*savedOpener)(const std::wstring&) = DdlOpenUrl;
    DdlOpenUrl = [](const std::wstring& url) { opened.push_back(url); };
    SetToolRunner([](const TToolCommand&) {
        TToolResult r;
        r.code = 1;
        r.err = L"DLL Error: Could not load file or assembly 'Microsoft.SqlServer.Smo'\n";
        return r;
    });
    SmoWarningShown = false;
    TAssistPref pref(nullptr);
    TAssistManager am(&pref);
    am.dbm = std::make_unique<TRecordingDBM>(dbSqlServer);
    TToolCommand cmd;
    cmd.program = L"qvddl.exe";
    std::wstring out;
    EXPECT_FALSE(RunDdlUtility(am, cmd, L"dbo.t", out));
    EXPECT_EQ(am.lastError, L"Quorvane is unable to load Microsoft SQL Server Shared Management Objects (SMO).");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind(L"Quorvane - Warning|" + am.lastError + L" SMO components are required", 0), 0u);
    EXPECT_NE(boxes[0].find(std::wstring(L"(") + kSmoDownloadUrl + L") or click Cancel"), std::wstring::npos);
    EXPECT_EQ(opened, std::vector<std::wstring>{kSmoDownloadUrl});
    EXPECT_FALSE(RunDdlUtility(am, cmd, L"dbo.t", out));
    EXPECT_EQ(am.lastError, L"DLL Error: Could not load file or assembly 'Microsoft.SqlServer.Smo'");
    SmoWarningShown = false;
    am.dbm = std::make_unique<TRecordingDBM>(dbSybASE);
    EXPECT_FALSE(RunDdlUtility(am, cmd, L"dbo.t", out));
    EXPECT_EQ(boxes.size(), 1u);
    SetToolRunner({});
    DdlOpenUrl = savedOpener;
}

#ifndef _WIN32
// The real pg_dump of this machine, chosen by the server's version; the password only in its
// environment.
TEST_F(PgDdl, TablesViewsAndSequencesFromPgDump) {
    ASSERT_FALSE(PgDumpList().empty()) << "no pg_dump under /usr/lib/postgresql";
    std::vector<TToolCommand> runs;
    SetToolRunner([&](const TToolCommand& c) {
        runs.push_back(c);
        return RunToolDefault(c);
    });
    TAssistData t;
    ASSERT_TRUE(Reach(t, L"dd_cat.emp"));
    std::wstring err;
    std::wstring ddl = am->GetObjectDDL(t, &err, false, false, 0);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(StartsText(L"SET SCHEMA 'dd_cat';\r\n\r\nCREATE TABLE dd_cat.emp (", ddl))
        << EncodeUtf8(ddl) << EncodeUtf8(err);
    EXPECT_NE(ddl.find(L"CREATE TRIGGER emp_trg BEFORE INSERT ON dd_cat.emp"), std::wstring::npos) << EncodeUtf8(ddl);
    EXPECT_NE(ddl.find(L"PRIMARY KEY (id)"), std::wstring::npos);
    EXPECT_EQ(ddl.find(L"\\restrict"), std::wstring::npos);
    EXPECT_FALSE(EndsText(ddl, L"--"));
    EXPECT_EQ(ddl.find(L"\r\r"), std::wstring::npos);
    const std::wstring pswd = PgConnInfo().userPswd;
    for (const auto& a : runs[0].args) EXPECT_EQ(a.find(pswd), std::wstring::npos) << "password on the command line";
    ASSERT_EQ(runs[0].env.size(), 1u);
    EXPECT_EQ(runs[0].env[0], L"PGPASSWORD=" + pswd);
    EXPECT_EQ(runs[0].args[runs[0].args.size() - 2], L"\"dd_cat\".\"emp\"");

    // A name that needs quoting reaches pg_dump as one pattern of quoted names.
    TAssistData odd;
    ASSERT_TRUE(Reach(odd, L"\"dd Other\".\"Odd \"\"Name\""));
    ddl = am->GetObjectDDL(odd, &err, false, false, 0);
    EXPECT_NE(ddl.find(L"CREATE TABLE \"dd Other\".\"Odd \"\"Name\" ("), std::wstring::npos)
        << EncodeUtf8(ddl) << EncodeUtf8(err);
    EXPECT_EQ(runs.back().args[runs.back().args.size() - 2], L"\"dd Other\".\"Odd \"\"Name\"");

    TAssistData s;
    ASSERT_TRUE(Reach(s, L"dd_cat.seq1"));
    EXPECT_NE(am->GetObjectDDL(s, &err, false, false, 0).find(L"CREATE SEQUENCE dd_cat.seq1"), std::wstring::npos);
    SetToolRunner({});

    // A wrong password: pg_dump's own error comes back, and nothing from the query for a table.
    am->dbm->dbConn.userPswd = L"wrong";
    EXPECT_EQ(am->GetObjectDDL(t, &err, false, false, 0), L"");
    EXPECT_NE(err.find(L"DDL utility returned error: "), std::wstring::npos) << EncodeUtf8(err);
    EXPECT_NE(err.find(L"password authentication failed"), std::wstring::npos) << EncodeUtf8(err);
}
#endif

namespace {

const wchar_t* const kMyFixture[] = {
    L"DROP TABLE IF EXISTS dd_emp",
    L"DROP VIEW IF EXISTS dd_v",
    L"DROP VIEW IF EXISTS `dd``q'v`",
    L"DROP FUNCTION IF EXISTS dd_f",
    L"CREATE TABLE dd_emp (id int PRIMARY KEY, name varchar(20) NOT NULL COMMENT 'who')",
    L"CREATE VIEW dd_v AS SELECT id FROM dd_emp",
    L"CREATE VIEW `dd``q'v` AS SELECT name FROM dd_emp",
    L"CREATE FUNCTION dd_f(a int) RETURNS int DETERMINISTIC RETURN a + 1",
    L"CREATE TRIGGER dd_trg BEFORE INSERT ON dd_emp FOR EACH ROW SET NEW.name = UPPER(NEW.name)",
    L"DROP EVENT IF EXISTS dd_ev",
    L"CREATE EVENT dd_ev ON SCHEDULE EVERY 1 DAY DISABLE COMMENT 'nightly' DO DELETE FROM dd_emp WHERE id < 0",
};

class MyDdl : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(LoadFactoryQueriesFor(pref_, dbMySql, queries_, view_));
        am = std::make_unique<TAssistManager>(&pref_);
        am->queryList = &view_;
        ASSERT_TRUE(Connected(*am, MyConnInfo()));
        ASSERT_TRUE(Executed(*am, kMyFixture));
        am->cache->Clear(true);
    }
    std::wstring CurrentDb() {
        bool ok = false;
        return TrimStr(ExecQueryText(*am->dbm, L"SELECT DATABASE()", &ok));
    }
    std::vector<std::unique_ptr<TQueryPref>> queries_;
    std::vector<TQueryPref*> view_;
    TAssistPref pref_{nullptr};
    std::unique_ptr<TAssistManager> am;
};

} // namespace

TEST_F(MyDdl, ShowCreateForTablesAlwaysAndForTheRestOnlyWhenAsked) {
    const std::wstring db = MyConnInfo().dbName;
    struct Case {
        const wchar_t* name;
        const wchar_t* util;
        const wchar_t* begins;
    };
    const Case cases[] = {
        {L"dd_emp", L"", L"CREATE TABLE `dd_emp` (\r\n"},
        {L"dd_v", L"*", L"CREATE ALGORITHM=UNDEFINED"},
        {L"dd_f", L"*", L"CREATE DEFINER="},
        {L"dd_trg", L"*", L"CREATE DEFINER="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.name));
        pref_.ddlUtility = c.util;
        TAssistData ad;
        ASSERT_TRUE(am->InitAssistData(ad));
        ASSERT_TRUE(am->FindObject(db + L"." + c.name, ad, 0, 2)) << EncodeUtf8(am->dbm->lastError);
        std::wstring err;
        std::wstring ddl = am->GetObjectDDL(ad, &err, false, false, 0);
        EXPECT_TRUE(StartsText(c.begins, ddl)) << EncodeUtf8(ddl) << EncodeUtf8(err);
        EXPECT_NE(ddl.find(c.name), std::wstring::npos) << EncodeUtf8(ddl);
        EXPECT_EQ(err, L"");
    }
    // A view without "*": no SHOW CREATE, the DDL query makes its statement from the catalogue,
    // the names bound as values (a quote and a back quote in the name change nothing). Result text
    // reaches the editor with Windows line ends.
    pref_.ddlUtility.clear();
    const struct {
        const wchar_t *name, *text;
    } views[] = {
        {L"dd_v", L"CREATE OR REPLACE VIEW `dd_v` AS\r\nselect `dd_emp`.`id` AS `id` from `dd_emp`"},
        {L"dd`q'v", L"CREATE OR REPLACE VIEW `dd``q'v` AS\r\nselect `dd_emp`.`name` AS `name` from `dd_emp`"},
    };
    for (const auto& c : views) {
        SCOPED_TRACE(EncodeUtf8(c.name));
        TAssistData v;
        ASSERT_TRUE(am->InitAssistData(v));
        ASSERT_TRUE(am->FindObject(db, v, 0, 1));
        v.qType = qtObjects;
        const int arr = am->CacheGetData(v);
        ASSERT_GT(arr, 1);
        for (auto& o : am->cache->obj[size_t(arr)])
            if (o.name() == c.name) v.pobj[3] = &o;
        ASSERT_NE(v.pobj[3], nullptr);
        std::wstring err;
        std::wstring ddl = am->GetObjectDDL(v, &err, false, false, 0);
        // The schema the view is in, that of the connection, qualifies every name.
        const std::wstring q = L"`" + db + L"`.";
        ASSERT_EQ(ddl.find(q), 23u) << EncodeUtf8(ddl);
        for (size_t at; (at = ddl.find(q)) != std::wstring::npos;) ddl.erase(at, q.size());
        EXPECT_EQ(ddl, c.text) << EncodeUtf8(err);
        EXPECT_EQ(err, L"");
    }
    // A function without "*" has no code from the DDL query: the reason names the query.
    TAssistData f;
    ASSERT_TRUE(am->InitAssistData(f));
    ASSERT_TRUE(am->FindObject(db + L".dd_f", f, 0, 2));
    std::wstring err;
    EXPECT_EQ(am->GetObjectDDL(f, &err, false, false, 0), L"");
    EXPECT_NE(err.find(L"Check the \""), std::wstring::npos) << EncodeUtf8(err);
}

TEST_F(MyDdl, UseSwitchesTheDatabaseNoDbIsRefused) {
    int told = 0;
    am->onCtxChanged = [&] { ++told; };
    const std::wstring other = MyConnInfo().dbName + L"2";
    ASSERT_TRUE(am->changeDb(other, true, false)) << EncodeUtf8(am->dbm->lastError);
    EXPECT_EQ(CurrentDb(), other);
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(am->changeDb(L"noDB", true, false));
    EXPECT_FALSE(am->changeDb(L"qv_no_such_db", true, false));
    EXPECT_FALSE(am->dbm->lastError.empty());
    EXPECT_EQ(told, 2); // the MySQL client tells the editors after a failed USE too
    EXPECT_EQ(CurrentDb(), other);
    // A name that needs quoting is one identifier, not more SQL.
    EXPECT_FALSE(am->changeDb(L"x`; DROP TABLE dd_emp; --", false, false));
    ASSERT_TRUE(am->changeDb(MyConnInfo().dbName, false, false));
    bool ok = false;
    EXPECT_EQ(TrimStr(ExecQueryText(*am->dbm, L"SELECT COUNT(*) FROM dd_emp", &ok)), L"0");
    EXPECT_TRUE(ok);
}

TEST(VarsToNull, SqlServerVariablesOnly) {
    TAssistPref pref(nullptr);
    pref.dbType = dbSqlServer;
    TAssistManager am(&pref);
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    };
    const Case cases[] = {
        {L"where a = @long_name, b = @x", L"where a = null, b = null"},
        {L"@x", L"null"},
        {L"[@x] e@x \"@x\" @ @@", L"[@x] e@x \"@x\" @ @@"},
        {L"(@a+@b)", L"(null+null)"},
    };
    for (const Case& c : cases) {
        std::wstring s = c.in;
        am.VarsToNULL(s);
        EXPECT_EQ(s, c.out);
    }
    pref.dbType = dbMySql;
    std::wstring s = L"a = @x";
    am.VarsToNULL(s);
    EXPECT_EQ(s, L"a = @x");
}

// Comments, trigger lists and object counts from the real catalogues.
TEST_F(PgDdl, CommentsTriggersAndCountsFromTheCatalogue) {
    ASSERT_TRUE(am->dbm->ExecNonQuery(L"COMMENT ON TABLE dd_cat.emp IS 'people'"));
    ASSERT_TRUE(am->dbm->ExecNonQuery(L"COMMENT ON COLUMN dd_cat.emp.salary IS 'per month'"));
    ASSERT_TRUE(am->dbm->ExecNonQuery(L"COMMENT ON FUNCTION dd_cat.trg() IS 'fires'"));
    ASSERT_TRUE(am->dbm->ExecNonQuery(L"COMMENT ON SCHEMA dd_cat IS 'the test schema'"));
    TAssistData ad;
    ASSERT_TRUE(Reach(ad, L"dd_cat.emp"));
    PCacheObject emp = ad.pobj[3];
    // The schema's comments reach its objects by oid.
    TAssistData sch = ad;
    sch.pobj[3] = nullptr;
    am->LoadComments(sch);
    EXPECT_EQ(emp->GetComment(), L"people");
    TAssistData fn;
    ASSERT_TRUE(Reach(fn, L"dd_cat.trg"));
    EXPECT_EQ(fn.pobj[3]->GetComment(), L"fires");
    // The table's comments reach its columns; loaded once.
    ad.qType = qtColumns;
    int cols = am->CacheGetData(ad);
    ASSERT_GT(cols, 1);
    am->LoadComments(ad);
    PCacheObject salary = am->cache->FindObj(cols, L"salary", 0, -1);
    ASSERT_NE(salary, nullptr);
    EXPECT_EQ(salary->GetComment(), L"per month");
    ASSERT_TRUE(am->dbm->ExecNonQuery(L"COMMENT ON COLUMN dd_cat.emp.salary IS 'changed'"));
    am->LoadComments(ad);
    EXPECT_EQ(salary->GetComment(), L"per month");
    // The database's comments reach its schemas.
    TAssistData db = ad;
    db.pobj[2] = db.pobj[3] = nullptr;
    am->LoadComments(db);
    EXPECT_EQ(ad.pobj[2]->GetComment(), L"the test schema");

    // The database's triggers, one line per statement kind, made once.
    const auto* trg = am->LoadTriggers(ad);
    ASSERT_NE(trg, nullptr);
    EXPECT_NE(std::find(trg->begin(), trg->end(), L"dd_cat.emp.INSERT=emp_trg"), trg->end());
    EXPECT_EQ(am->LoadTriggers(ad), trg);
    TAssistData none;
    EXPECT_EQ(am->LoadTriggers(none), nullptr);

    // The schema's objects by kind, in kind order.
    TAssistData cnt = ad;
    cnt.pobj[3] = nullptr;
    EXPECT_EQ(am->CalcDbOrSchemaObjects(cnt, L"", false), L"1 table\r\n1 view\r\n2 functions\r\n1 sequence");
    // A database whose schemas are not all loaded: nothing without force.
    TAssistData whole = ad;
    whole.pobj[2] = whole.pobj[3] = nullptr;
    EXPECT_EQ(am->CalcDbOrSchemaObjects(whole, L"", false), L"");
}

TEST_F(MyDdl, ObjectsWithTheirCreationTimesAndColumnComments) {
    TAssistData ad;
    ASSERT_TRUE(am->InitAssistData(ad));
    ASSERT_TRUE(am->FindObject(MyConnInfo().dbName, ad, 0, 1));
    int objs = am->LoadObjectsWithTimes(ad);
    ASSERT_GT(objs, 1) << EncodeUtf8(am->dbm->lastError);
    PCacheObject emp = am->cache->FindObj(objs, L"dd_emp", 0, -1);
    ASSERT_NE(emp, nullptr);
    // The cache rows are packed: the pointer is read into a local, never bound as a reference.
    const TCacheExProps* empProps = emp->exProps;
    ASSERT_NE(empProps, nullptr);
    // Created a moment ago, in local time: within a day of now.
    bool ok = false;
    std::wstring now =
        TrimStr(ExecQueryText(*am->dbm, L"SELECT DATEDIFF(NOW(), '1899-12-30') + TIME_TO_SEC(NOW()) / 86400", &ok));
    ASSERT_TRUE(ok);
    EXPECT_NEAR(empProps->cDate, std::stod(now), 1.0);
    EXPECT_EQ(emp->OType(), otTable);
    PCacheObject fn = am->cache->FindObj(objs, L"dd_f", 0, -1);
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn->OType(), otFunc);

    // Column comments.
    ASSERT_TRUE(am->FindObject(MyConnInfo().dbName + L".dd_emp", ad, 0, 2));
    ad.qType = qtColumns;
    int cols = am->CacheGetData(ad);
    ASSERT_GT(cols, 1);
    am->LoadComments(ad);
    PCacheObject name = am->cache->FindObj(cols, L"name", 0, -1);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->GetComment(), L"who");
    const auto* trg = am->LoadTriggers(ad);
    ASSERT_NE(trg, nullptr);
    EXPECT_NE(std::find(trg->begin(), trg->end(), MyConnInfo().dbName + L".dd_emp.INSERT=dd_trg"), trg->end());

    // The schema's events: extended objects with their times and comment.
    TAssistData ev;
    ASSERT_TRUE(am->InitAssistData(ev));
    ASSERT_TRUE(am->FindObject(MyConnInfo().dbName + L".dd_ev", ev, 0, 2));
    ASSERT_EQ(ev.pobj[3]->OType(), otExObject);
    EXPECT_EQ(Str16(ev.pobj[3]->raw->obj_type, 32), L"EVENT");
    const TCacheExProps* evProps = ev.pobj[3]->exProps;
    ASSERT_NE(evProps, nullptr);
    EXPECT_EQ(evProps->comment, L"nightly");
    EXPECT_NEAR(evProps->cDate, std::stod(now), 1.0);
}

// Objects the name catalogue does not hold: found by name after the others, and walked back up.
TEST_F(PgDdl, ExtendedObjectsOfTheDatabaseAndTheSchema) {
    TAssistData ad;
    ASSERT_TRUE(Reach(ad, L"dd_cat.total")) << "the aggregate is an extended object of its schema";
    PCacheObject agg = ad.pobj[3];
    EXPECT_EQ(agg->OType(), otExObject);
    EXPECT_EQ(Str16(agg->raw->obj_type, 32), L"AGGREGATE");
    EXPECT_GT(agg->raw->objId, 0);
    const TCacheExProps* aggProps = agg->exProps;
    ASSERT_NE(aggProps, nullptr);
    EXPECT_EQ(aggProps->comment, L"sums");
    EXPECT_TRUE(ad.isExObject());
    // The database's extensions hang under the database row.
    PCacheObject db = ad.pobj[1];
    ASSERT_GT(db->raw->subId, 1);
    PCacheObject plpgsql = am->cache->FindObjIn(db->raw->subId, L"plpgsql", 0);
    ASSERT_NE(plpgsql, nullptr);
    EXPECT_EQ(Str16(plpgsql->raw->obj_type, 32), L"EXTENSION");
    // Up from the aggregate: its schema, database and the context.
    TAssistData up;
    ASSERT_TRUE(am->FindObjContext(up, agg, true));
    EXPECT_EQ(up.pobj[3], agg);
    EXPECT_EQ(up.pobj[2], ad.pobj[2]);
    EXPECT_EQ(up.pobj[1], ad.pobj[1]);
    // Its DDL comes from the schema-compare templates through the loader the compare engine
    // installs (compare/tests); without one there is none.
    std::wstring err;
    EXPECT_EQ(am->GetObjectDDL(ad, &err, false, false, 0), L"");
}

} // namespace qv

namespace qv {

// "Show Info": the object-information page from the catalogue, with the cached columns, and the
// object counts of a schema; a name the server knows nothing of says so.
TEST_F(PgDdl, ShowInfoReadsTheObjectsPageAndItsColumns) {
    ASSERT_TRUE(am->dbm->ExecNonQuery(L"COMMENT ON TABLE dd_cat.emp IS 'staff; and \"more\"'"));
    ASSERT_TRUE(am->dbm->ExecNonQuery(L"COMMENT ON COLUMN dd_cat.emp.salary IS 'gross'"));
    TAssistData ad;
    ASSERT_TRUE(Reach(ad, L"dd_cat.emp")) << EncodeUtf8(am->dbm->lastError);
    const TAssistManager::TInfoPage page = am->ObjectInfoPage(ad);
    EXPECT_TRUE(page.found) << EncodeUtf8(am->dbm->lastError);
    EXPECT_EQ(page.caption, L"emp");
    EXPECT_EQ(page.text.rfind(L"*Table*\r\n", 0), 0u) << EncodeUtf8(page.text);
    EXPECT_NE(page.text.find(L"Schema\tdd_cat\r\n"), std::wstring::npos) << EncodeUtf8(page.text);
    EXPECT_NE(page.text.find(L"Rows (estimated)\t25\r\n"), std::wstring::npos) << EncodeUtf8(page.text);
    EXPECT_NE(page.text.find(L"Comment\tstaff; and \"more\"\r\n"), std::wstring::npos) << EncodeUtf8(page.text);
    EXPECT_NE(page.text.find(L"*Columns*\r\nsalary\tgross"), std::wstring::npos) << EncodeUtf8(page.text);
    ASSERT_EQ(page.columns.size(), 3u);
    EXPECT_EQ(page.columns[0]->name(), L"id");
    EXPECT_EQ(page.columns[2]->name(), L"salary");

    // A name that needs quoting reaches the query as a bound id.
    TAssistData odd;
    ASSERT_TRUE(Reach(odd, L"\"dd Other\".\"Odd \"\"Name\""));
    const TAssistManager::TInfoPage oddPage = am->ObjectInfoPage(odd);
    EXPECT_TRUE(oddPage.found);
    EXPECT_NE(oddPage.text.find(L"Schema\tdd Other\r\n"), std::wstring::npos) << EncodeUtf8(oddPage.text);

    // A function has no page of this query: the pane says so, without columns.
    TAssistData fn;
    ASSERT_TRUE(Reach(fn, L"dd_cat.add"));
    const TAssistManager::TInfoPage none = am->ObjectInfoPage(fn);
    EXPECT_FALSE(none.found);
    EXPECT_EQ(none.text, L"There is no information for 'add'");
    EXPECT_TRUE(none.columns.empty());

    // Only a schema: the counts of its objects per kind.
    TAssistData sch = ad;
    sch.pobj[3] = sch.pobj[4] = nullptr;
    const TAssistManager::TInfoPage counts = am->ObjectInfoPage(sch);
    EXPECT_EQ(counts.text.rfind(L"*Schema dd_cat\r\n", 0), 0u) << EncodeUtf8(counts.text);
    EXPECT_NE(counts.text.find(L"\t"), std::wstring::npos) << EncodeUtf8(counts.text);
}

TEST_F(MyDdl, ShowInfoReadsTheTablesPageWithItsColumnComments) {
    const std::wstring db = MyConnInfo().dbName;
    TAssistData ad;
    ASSERT_TRUE(am->InitAssistData(ad));
    ASSERT_TRUE(am->FindObject(db + L".dd_emp", ad, 0, 2)) << EncodeUtf8(am->dbm->lastError);
    const TAssistManager::TInfoPage page = am->ObjectInfoPage(ad);
    EXPECT_TRUE(page.found) << EncodeUtf8(am->dbm->lastError);
    EXPECT_EQ(page.text.rfind(L"*Table*\r\n", 0), 0u) << EncodeUtf8(page.text);
    EXPECT_NE(page.text.find(L"Engine\t"), std::wstring::npos) << EncodeUtf8(page.text);
    EXPECT_NE(page.text.find(L"*Columns*\r\nname\twho"), std::wstring::npos) << EncodeUtf8(page.text);
    ASSERT_EQ(page.columns.size(), 2u);
    EXPECT_EQ(page.columns[1]->name(), L"name");
    // A view whose name holds a quote and a backtick: the name is a bound value.
    TAssistData v;
    ASSERT_TRUE(am->InitAssistData(v));
    ASSERT_TRUE(am->FindObject(db + L".`dd``q'v`", v, 0, 2)) << EncodeUtf8(am->dbm->lastError);
    const TAssistManager::TInfoPage view = am->ObjectInfoPage(v);
    EXPECT_TRUE(view.found) << EncodeUtf8(am->dbm->lastError);
    EXPECT_EQ(view.text.rfind(L"*View*\r\n", 0), 0u) << EncodeUtf8(view.text);
}

} // namespace qv

namespace qv {

// "Show Table/View Data": the statement the worker gets runs on the server as it stands, for
// names that need quoting too, and a column gives its distinct values.
TEST_F(PgDdl, DataPreviewStatementsRunForQuotedNamesAndColumns) {
    TAssistData odd;
    ASSERT_TRUE(Reach(odd, L"\"dd Other\".\"Odd \"\"Name\""));
    const TDataPreview all = am->DataPreviewOf(odd, 7);
    EXPECT_EQ(all.stmt, L"SELECT * FROM \"dd Other\".\"Odd \"\"Name\"");
    EXPECT_EQ(all.tabCaption, L"Odd \"Name");
    EXPECT_EQ(all.tabName, L"\"" + PgConnInfo().dbName + L"\".\"dd Other\".\"Odd \"\"Name\"");
    EXPECT_TRUE(all.preview);
    EXPECT_EQ(all.line, 7);
    EXPECT_EQ(all.typedChars, 146);
    bool ok = false;
    ExecQueryText(*am->dbm, all.stmt, &ok);
    EXPECT_TRUE(ok) << EncodeUtf8(am->dbm->lastError);

    TAssistData ad;
    ASSERT_TRUE(Reach(ad, L"dd_cat.emp"));
    ad.qType = qtColumns;
    const int cols = am->CacheGetData(ad);
    ASSERT_GT(cols, 1);
    ad.pobj[4] = &am->cache->obj[size_t(cols)][1]; // name
    const TDataPreview col = am->DataPreviewOf(ad, 0);
    EXPECT_EQ(col.stmt, L"SELECT DISTINCT \"name\" FROM \"dd_cat\".\"emp\"");
    EXPECT_EQ(col.tabCaption, L"emp.name");
    EXPECT_FALSE(col.preview);
    EXPECT_EQ(col.typedChars, 286);
    const std::wstring rows = ExecQueryText(*am->dbm, col.stmt + L" ORDER BY 1 LIMIT 2", &ok);
    EXPECT_TRUE(ok) << EncodeUtf8(am->dbm->lastError);
    EXPECT_EQ(rows, L"n1\r\nn10");
}

TEST_F(MyDdl, DataPreviewStatementRunsForAViewNamedWithQuotes) {
    const std::wstring db = MyConnInfo().dbName;
    TAssistData v;
    ASSERT_TRUE(am->InitAssistData(v));
    ASSERT_TRUE(am->FindObject(db + L".`dd``q'v`", v, 0, 2)) << EncodeUtf8(am->dbm->lastError);
    const TDataPreview p = am->DataPreviewOf(v, 0);
    EXPECT_EQ(p.stmt, L"SELECT * FROM `" + db + L"`.`dd``q'v`");
    bool ok = false;
    ExecQueryText(*am->dbm, p.stmt, &ok);
    EXPECT_TRUE(ok) << EncodeUtf8(am->dbm->lastError);
}

namespace {
// A target that keeps what its row-count window would show, and the wait cursor's state.
class TRowCountTarget : public TTypingTarget {
public:
    using TTypingTarget::TTypingTarget;
    std::wstring scope, summary;
    std::vector<std::pair<std::wstring, intptr_t>> rows;
    int shown = 0, busy = 0;
    void SetBusy(bool on) override { busy += on ? 1 : -1; }
    bool ShowRowCounts(TAssistManager&, const std::wstring& s, const std::wstring& sum,
                       const TMyStringList& tables) override {
        ++shown;
        scope = s;
        summary = sum;
        rows.clear();
        for (int i = 0; i < tables.count(); ++i) rows.emplace_back(tables[i]->value, tables[i]->data);
        return true;
    }
    intptr_t Count(const std::wstring& table) const {
        for (const auto& r : rows)
            if (r.first == table) return r.second;
        return -2;
    }
};

std::vector<std::wstring> gInfoBoxes;
} // namespace

// The connection information for display names the session as the server numbers it.
TEST_F(PgDdl, ConnectionInformationNamesTheServersSessionOfTheConnection) {
    bool ok = false;
    const std::wstring pid = TrimStr(ExecQueryText(*am->dbm, L"SELECT pg_backend_pid()", &ok));
    ASSERT_TRUE(ok);
    const std::wstring info = am->GetConnInfo(true, nullptr);
    EXPECT_EQ(am->sessID, pid) << EncodeUtf8(info);
    EXPECT_NE((info + L";").find(L";sessionid=" + pid + L";"), std::wstring::npos) << EncodeUtf8(info);
    EXPECT_EQ(am->GetConnInfo(false, nullptr).find(L"sessionid"), std::wstring::npos) << "for display only";
}

// A session's number is its connection's only: once the connection is closed or made again the
// number may name another user's session, so Kill Session must not find it any more.
TEST_F(PgDdl, TheRecordedSessionIsForgottenWithItsConnection) {
    am->GetConnInfo(true, nullptr);
    const std::wstring first = am->sessID;
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(CurrentSessID(*am), first);
    am->DbDisconnect();
    EXPECT_EQ(CurrentSessID(*am), L"") << "closed";
    ASSERT_TRUE(Connected(*am, PgConnInfo()));
    EXPECT_EQ(CurrentSessID(*am), L"") << "connected again: another session";
    am->GetConnInfo(true, nullptr);
    const std::wstring second = CurrentSessID(*am);
    EXPECT_FALSE(second.empty());
    EXPECT_NE(second, first);
    // The manager connected once more in place, without a disconnect of its own.
    ASSERT_TRUE(am->dbm->Connect(PgConnInfo())) << EncodeUtf8(am->dbm->lastError);
    EXPECT_EQ(CurrentSessID(*am), L"");
    // While another holder has the connection the number cannot be read again: the one read for
    // this very connection stands.
    EXPECT_FALSE(RefreshSessID(*am).empty());
    std::thread holder([&] {
        am->dbm->Lock();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        am->dbm->Unlock();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(RefreshSessID(*am).empty()) << "still this connection's";
    holder.join();
}

TEST_F(PgDdl, CountRowsOfASchemaOrDatabaseTellsMissingStatisticsAndEmptySchemas) {
    const wchar_t* const fixture[] = {
        L"DROP SCHEMA IF EXISTS dd_rows CASCADE",
        L"DROP SCHEMA IF EXISTS dd_rows_none CASCADE",
        L"CREATE SCHEMA dd_rows",
        L"CREATE SCHEMA dd_rows_none",
        L"CREATE TABLE dd_rows.big (id int)",
        L"INSERT INTO dd_rows.big SELECT generate_series(1, 1500)",
        L"ANALYZE dd_rows.big",
        L"CREATE TABLE dd_rows.fresh (id int)", // never analysed
        L"CREATE VIEW dd_rows.v AS SELECT id FROM dd_rows.big",
        L"CREATE VIEW dd_rows_none.v AS SELECT 1 AS one",
    };
    ASSERT_TRUE(Executed(*am, fixture));
    am->cache->Clear(true);
    const auto saved = SysSeams().msgBox;
    SysSeams().msgBox = [](const std::wstring& text, const std::wstring&, unsigned) {
        gInfoBoxes.push_back(text);
        return 1;
    };
    struct Restore {
        decltype(saved) s;
        ~Restore() { SysSeams().msgBox = s; }
    } restore{saved};
    TRowCountTarget t(dbPostgre);
    am->trm = &t;
    auto schema = [&](const wchar_t* name) {
        TAssistData ad;
        EXPECT_TRUE(am->InitAssistData(ad) && am->FindObject(name, ad, 0, 1)) << EncodeUtf8(name);
        return ad;
    };
    const std::wstring db = PgConnInfo().dbName;

    // A schema: its tables only, each with its count, a never analysed one with none yet.
    gInfoBoxes.clear();
    TAssistData rows = schema(L"dd_rows");
    am->CountRows(rows);
    EXPECT_TRUE(gInfoBoxes.empty());
    EXPECT_EQ(t.shown, 1);
    EXPECT_EQ(t.scope, L"schema " + db + L".dd_rows");
    EXPECT_EQ(t.rows.size(), 2u) << "views are not counted";
    EXPECT_EQ(t.Count(L"dd_rows.big"), 1500);
    EXPECT_EQ(t.Count(L"dd_rows.fresh"), 0);
    EXPECT_EQ(t.summary, L"1,500 rows in 2 tables.");
    EXPECT_EQ(t.busy, 0) << "the wait cursor ends";
    // A table whose count the server no longer gives (gone since the catalogue was read): told
    // first, then the counts without it.
    ASSERT_TRUE(Executed(*am, std::vector<std::wstring>{L"DROP TABLE dd_rows.fresh"}));
    gInfoBoxes.clear();
    am->CountRows(rows);
    EXPECT_EQ(gInfoBoxes,
              (std::vector<std::wstring>{L"Statistics not available for all tables in the selected schema."}));
    EXPECT_EQ(t.shown, 2);
    EXPECT_EQ(t.Count(L"dd_rows.fresh"), -1);
    EXPECT_EQ(t.summary, L"1,500 rows in 2 tables.");

    // A schema without tables: said, and no window.
    gInfoBoxes.clear();
    TAssistData none = schema(L"dd_rows_none");
    am->CountRows(none);
    EXPECT_EQ(gInfoBoxes, (std::vector<std::wstring>{L"No tables found."}));
    EXPECT_EQ(t.shown, 2);
    EXPECT_EQ(t.busy, 0);

    // The database: the tables of every schema, each named with its schema.
    TAssistData whole = schema(L"dd_rows");
    whole.pobj[2] = nullptr;
    am->CountRows(whole);
    EXPECT_EQ(t.shown, 3);
    EXPECT_EQ(t.scope, L"database " + db);
    EXPECT_EQ(t.Count(L"dd_rows.big"), 1500);
    EXPECT_NE(t.Count(L"dd_cat.emp"), -2) << "another schema's table";
    EXPECT_EQ(t.Count(L"dd_rows_none.v"), -2);
    am->trm = nullptr;
    ASSERT_TRUE(
        Executed(*am, std::vector<std::wstring>{L"DROP SCHEMA dd_rows CASCADE", L"DROP SCHEMA dd_rows_none CASCADE"}));
}

} // namespace qv
