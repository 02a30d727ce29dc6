// Script runs on the real servers: a script of mixed statements with a routine body and an
// error in the middle, executed into a display and checked; and checks that leave the user's
// transaction alone.
#include "db/DbHelpers.h"
#include "db/MySqlNative.h"
#include "db/OdbcDBM.h"
#include "db/PgNative.h"
#include "exec/worker/TableShow.h"
#include "db/tests/DbTestEnv.h"
#include "db/tests/SqliteFile.h"
#include "exec/worker/ScriptRun.h"
#include "foundation/TextCodec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace qv {

namespace {

struct TRunOut {
    std::vector<TShowMsg> msgs;
    int stmts = 0, rows = 0, sets = 0;
};

// Executes script into a display without panes; its messages as the pane would get them.
TRunOut RunShown(TDBManager& m, const std::wstring& script, const std::wstring& delim) {
    auto ts = TTableShow::ShowBegin(nullptr, true, nullptr, true);
    TExecMsgArr errs;
    ExecuteSqlText(script, 0, nullptr, delim, m, errs, ts.get(), nullptr, 0);
    ts->ShowResults(true, false);
    return {ts->msgs, ts->stmtCnt.load(), ts->rowsCnt.load(), ts->tblsCnt.load()};
}

std::wstring Counted(int n, const wchar_t* noun) { return std::to_wstring(n) + L" " + noun + (n == 1 ? L"" : L"s"); }

// The run's own lines are there with their exact texts; the one error is at errLine and
// errCol of the editor, as the check places it; the statements after it ran too.
void ExpectMixedRun(TDBManager& m, const std::wstring& script, const std::wstring& delim, int errLine, int errCol,
                    const std::wstring& firstStmt, int lines) {
    const TRunOut out = RunShown(m, script, delim);
    std::vector<std::wstring> texts;
    std::vector<const TShowMsg*> errors;
    for (const TShowMsg& s : out.msgs) {
        texts.push_back(s.errMsg);
        if (s.iconId == 0) errors.push_back(&s);
    }
    auto has = [&](const std::wstring& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
    EXPECT_TRUE(has(L"Executing selected queries... Please wait or close this tab to cancel execution."));
    EXPECT_TRUE(has(L"Processing line 1 of " + std::to_wstring(lines) + L", 0% complete; Now executing " + firstStmt))
        << EncodeUtf8(texts.size() > 3 ? texts[3] : L"");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]->errLine, errLine) << EncodeUtf8(errors[0]->errMsg);
    EXPECT_EQ(errors[0]->errPos, errCol) << EncodeUtf8(errors[0]->errMsg);
    ASSERT_GT(out.sets, 0);
    EXPECT_EQ(texts.back(), L"Executed " + Counted(out.stmts, L"statement") + L"; fetched " +
                                Counted(out.rows, L"row") + L" in " + Counted(out.sets, L"result set") + L".");
    bool ok = false;
    EXPECT_EQ(ExecQueryText(m, L"select count(*) from qv_run", &ok), L"3");
    EXPECT_TRUE(ok);
}

// A background check of script: the error's editor line, column and extent.
TExecMessage CheckError(TDBManager& m, const std::wstring& script, const std::wstring& delim) {
    TExecMsgArr errs;
    std::atomic<bool> brk{false};
    ExecuteSqlText(script, 0, nullptr, delim, m, errs, nullptr, &brk, 0);
    for (const TExecMessage& e : errs)
        if (e.errType == 0) return e;
    ADD_FAILURE() << "no error";
    return {};
}

const wchar_t* const kPgScript =
    L"drop table if exists qv_run;\n"
    L"create table qv_run(id int, t text);\n"
    L"insert into qv_run values (1, 'a;b');\n"
    L"create or replace function qv_run_f(x int) returns int as $$\n"
    L"begin\n"
    L"  insert into qv_run values (x, 'f;g');\n"
    L"  return x + 1;\n"
    L"end; $$ language plpgsql;\n"
    L"select qv_run_f(2);\n"
    L"select id from\n"
    L"  qv_run where nosuchcol = 1;\n"
    L"insert into qv_run values (3, 'c');\n"
    L"select count(*) from qv_run;";

} // namespace

TEST(ScriptRunDb, PostgreSqlMixedScript) {
    TPGNative m{dbPostgre};
    ASSERT_TRUE(m.Connect(PgConnInfo())) << EncodeUtf8(m.lastError);
    ExpectMixedRun(m, kPgScript, L";", 10, 15, L"drop table if exists qv_run", 13);
    const TExecMessage e = CheckError(m, kPgScript, L";");
    EXPECT_EQ(e.errLine, 10) << EncodeUtf8(e.errMsg);
    EXPECT_EQ(e.errPos, 15);
    EXPECT_GE(e.errLen, 1);
}

// The data lines after COPY ... FROM STDIN are the COPY's input, as psql reads them: a line
// that looks like SQL never runs. A COPY that fails as it starts leaves the session in step:
// the next statements run and report their own results.
TEST(ScriptRunDb, PostgreSqlCopyFromStdinTakesTheScriptsDataLines) {
    TPGNative m(dbPostgre);
    ASSERT_TRUE(m.Connect(PgConnInfo())) << EncodeUtf8(m.lastError);
    const std::wstring script =
        L"drop table if exists qv_copy_keep; drop table if exists qv_copy; drop table if exists qv_copy_refused;\n"
        L"create table qv_copy_keep(x int); insert into qv_copy_keep values (1);\n"
        L"create table qv_copy(a text, b text);\n"
        L"copy qv_copy (a, b) from stdin;\n"
        L"x; drop table qv_copy_keep; y\tit's\n"
        L"second\t\\N\n"
        L"\\.\n"
        L"create table qv_copy_refused(a text);\n"
        L"create or replace function qv_copy_refuse() returns trigger language plpgsql as $$ begin raise exception "
        L"'copy refused'; end $$;\n"
        L"create trigger qv_copy_refuse before insert on qv_copy_refused for each statement execute function "
        L"qv_copy_refuse();\n"
        L"copy qv_copy_refused from stdin;\n"
        L"drop table qv_copy_keep;\n"
        L"\\.\n"
        // Refused before the server takes any data (psql would run these lines as SQL).
        L"copy qv_copy_no_such_table from stdin;\n"
        L"drop table qv_copy_keep;\n"
        L"\\.\n"
        L"select 40 + 2 as answer;\n";
    const TRunOut out = RunShown(m, script, L";");
    std::vector<std::wstring> errors;
    for (const TShowMsg& s : out.msgs)
        if (s.iconId == 0) errors.push_back(s.errMsg);
    ASSERT_EQ(errors.size(), 2u) << (errors.empty() ? "" : EncodeUtf8(errors[0]));
    EXPECT_NE(errors[0].find(L"copy refused"), std::wstring::npos) << EncodeUtf8(errors[0]);
    EXPECT_NE(errors[1].find(L"qv_copy_no_such_table"), std::wstring::npos) << EncodeUtf8(errors[1]);
    bool ok = false;
    EXPECT_EQ(ExecQueryText(m, L"select count(*) from qv_copy_keep", &ok), L"1");
    EXPECT_TRUE(ok) << "a data line ran as SQL";
    EXPECT_EQ(ExecQueryText(m, L"select string_agg(a || '|' || coalesce(b, 'NULL'), ',' order by a) from qv_copy", &ok),
              L"second|NULL,x; drop table qv_copy_keep; y|it's");
    EXPECT_EQ(ExecQueryText(m, L"select 40 + 2", &ok), L"42");
    EXPECT_EQ(out.sets, 1) << "the select after the refused COPY ran and gave its rows";
    EXPECT_TRUE(m.ExecNonQuery(L"drop table qv_copy_keep; drop table qv_copy; drop table qv_copy_refused"));
}

TEST(ScriptRunDb, PostgreSqlChecksLeaveTheUsersTransactionAlone) {
    TPGNative m{dbPostgre};
    ASSERT_TRUE(m.Connect(PgConnInfo())) << EncodeUtf8(m.lastError);
    ASSERT_TRUE(m.ExecNonQuery(L"drop table if exists qv_tx; create table qv_tx(a int)"));
    ASSERT_TRUE(m.ExecNonQuery(L"drop table if exists qv_tx_missing")); // a notice still pending
    ASSERT_TRUE(m.ExecNonQuery(L"begin"));
    ASSERT_TRUE(m.ExecNonQuery(L"insert into qv_tx values (1)"));
    // Background: the statement with an error, through EXPLAIN VERBOSE.
    const TExecMessage e = CheckError(m, L"select 1;\nselect nosuch from qv_tx;", L";");
    EXPECT_EQ(e.errLine, 1);
    EXPECT_EQ(e.errPos, 7);
    // Foreground: a routine whose body has an error, created as a marked copy and dropped.
    TExecMsgArr errs;
    ExecuteSqlText(
        L"create function qv_tx_f() returns int as $$ begin retur 1; end $$ language plpgsql;\n"
        L"create function qv_tx_g() returns int as $$ select 1 $$ language sql;",
        0, nullptr, L";", m, errs, nullptr, nullptr, 0);
    ASSERT_FALSE(errs.empty());
    EXPECT_EQ(errs[0].errType, 0);
    EXPECT_EQ(errs[0].errLine, 0) << EncodeUtf8(errs[0].errMsg);
    bool ok = false;
    EXPECT_EQ(ExecQueryText(m, L"select count(*) from pg_proc where proname like '\\_\\_qv\\_\\_%'", &ok), L"0");
    EXPECT_TRUE(ok) << EncodeUtf8(m.lastError);
    // The insert is still there and the transaction goes on.
    EXPECT_EQ(ExecQueryText(m, L"select count(*) from qv_tx", &ok), L"1");
    EXPECT_TRUE(ok) << EncodeUtf8(m.lastError);
    EXPECT_TRUE(m.ExecNonQuery(L"insert into qv_tx values (2)")) << EncodeUtf8(m.lastError);
    EXPECT_TRUE(m.ExecNonQuery(L"commit"));
    EXPECT_EQ(ExecQueryText(m, L"select count(*) from qv_tx", &ok), L"2");
    // Outside a transaction the foreground check leaves nothing behind either.
    ExecuteSqlText(L"create function qv_tx_g() returns int as $$ select 1 $$ language sql", 0, nullptr, L";", m, errs,
                   nullptr, nullptr, 0);
    EXPECT_TRUE(errs.empty());
    EXPECT_EQ(ExecQueryText(m, L"select count(*) from pg_proc where proname like '%qv\\_tx\\_g'", &ok), L"0");
}

// The same over the PostgreSQL ODBC driver, which prepares on the server too.
TEST(ScriptRunDb, PostgreSqlOverOdbcCheckLeavesTheTransactionAlone) {
    TOdbcDBM m{dbPostgre};
    TDbConnInfo c = PgConnInfo();
    c.dcType = dcOdbc;
    c.driver = L"PostgreSQL Unicode";
    ASSERT_TRUE(m.Connect(c)) << EncodeUtf8(m.lastError);
    ASSERT_TRUE(m.ExecNonQuery(L"drop table if exists qv_otx; create table qv_otx(a int)"));
    ASSERT_TRUE(m.ExecNonQuery(L"begin"));
    ASSERT_TRUE(m.ExecNonQuery(L"insert into qv_otx values (1)"));
    const TExecMessage e = CheckError(m, L"select 1;\nselect nosuch from qv_otx;", L";");
    EXPECT_EQ(e.errLine, 1) << EncodeUtf8(e.errMsg);
    bool ok = false;
    EXPECT_EQ(ExecQueryText(m, L"select count(*) from qv_otx", &ok), L"1");
    EXPECT_TRUE(ok) << EncodeUtf8(m.lastError);
    EXPECT_TRUE(m.ExecNonQuery(L"commit"));
}

TEST(ScriptRunDb, MariaDbMixedScriptWithDelimiter) {
    TMySqlNative m{dbMySql};
    ASSERT_TRUE(m.Connect(MyConnInfo())) << EncodeUtf8(m.lastError);
    const std::wstring script =
        L"drop table if exists qv_run;\n"
        L"drop procedure if exists qv_run_p;\n"
        L"create table qv_run(id int, t varchar(10));\n"
        L"insert into qv_run values (1, 'a;b');\n"
        L"DELIMITER //\n"
        L"create procedure qv_run_p(x int)\n"
        L"begin\n"
        L"  insert into qv_run values (x, 'p;q');\n"
        L"end//\n"
        L"DELIMITER ;\n"
        L"call qv_run_p(2);\n"
        L"select id from qv_run\n"
        L"  wher id = 1;\n"
        L"insert into qv_run values (3, 'c');\n"
        L"select count(*) from qv_run;";
    ExpectMixedRun(m, script, L";", 12, 7, L"drop table if exists qv_run", 15);
    const TExecMessage e = CheckError(m, script, L";");
    EXPECT_EQ(e.errLine, 12) << EncodeUtf8(e.errMsg);
    // The server's excerpt "id = 1" begins at the error on its line 2: its first word is marked.
    EXPECT_EQ(e.errPos, 7);
    EXPECT_EQ(e.errLen, 2);
}

// Under DELIMITER a piece may hold several statements: it runs as one query of several
// statements, as the mariadb client runs it, and a failing one among them is reported.
TEST(ScriptRunDb, MariaDbPieceOfSeveralStatementsRunsAsTheClientRunsIt) {
    TMySqlNative m{dbMySql};
    ASSERT_TRUE(m.Connect(MyConnInfo())) << EncodeUtf8(m.lastError);
    const std::wstring script =
        L"DELIMITER |\n"
        L"DROP PROCEDURE IF EXISTS qv_multi_p; CREATE PROCEDURE qv_multi_p() BEGIN SELECT 41 + 1; "
        L"END |\n"
        L"DROP TABLE IF EXISTS qv_multi; CREATE TABLE qv_multi(a int); INSERT INTO qv_multi "
        L"VALUES (1), (2); SELECT count(*) FROM qv_multi |\n"
        L"INSERT INTO qv_multi VALUES (3); INSERT INTO qv_no_such_table VALUES (4) |\n"
        L"DELIMITER ;\n"
        L"CALL qv_multi_p();\n";
    const TRunOut out = RunShown(m, script, L";");
    std::vector<std::wstring> errors;
    for (const TShowMsg& s : out.msgs)
        if (s.iconId == 0) errors.push_back(s.errMsg);
    ASSERT_EQ(errors.size(), 1u) << EncodeUtf8(errors.empty() ? L"" : errors[0]);
    EXPECT_NE(errors[0].find(L"qv_no_such_table"), std::wstring::npos) << EncodeUtf8(errors[0]);
    EXPECT_EQ(out.sets, 2) << "the count of the second piece and the procedure's row";
    bool ok = false;
    EXPECT_EQ(ExecQueryText(m, L"select count(*) from qv_multi", &ok), L"3") << EncodeUtf8(m.lastError);
    EXPECT_TRUE(ok);
    // Multi-statements are for the user's script pieces only: the product's own statements never
    // run as several.
    ++m.noLogCnt;
    EXPECT_FALSE(m.ExecNonQuery(L"select 1; select 2"));
    --m.noLogCnt;
    EXPECT_TRUE(m.ExecNonQuery(L"drop procedure qv_multi_p"));
    EXPECT_TRUE(m.ExecNonQuery(L"drop table qv_multi"));
}

TEST(ScriptRunDb, SqliteOverOdbcMixedScriptWithTrigger) {
    TOdbcDBM m{dbSqlite};
    TDbConnInfo c;
    c.dbType = dbSqlite;
    c.dcType = dcOdbc;
    c.driver = L"SQLite3";
    c.dbName = SqliteTempFile("qv_script_run.db");
    ASSERT_TRUE(m.Connect(c)) << EncodeUtf8(m.lastError);
    const std::wstring script =
        L"drop table if exists qv_run;\n"
        L"create table qv_run(id int, t text);\n"
        L"create trigger qv_run_tr after insert on qv_run\n"
        L"begin\n"
        L"  update qv_run set t = t || ';' where id = new.id;\n"
        L"end;\n"
        L"insert into qv_run values (1, 'a;b');\n"
        L"select id frm qv_run;\n"
        L"insert into qv_run values (2, 'c');\n"
        L"insert into qv_run values (3, 'd');\n"
        L"select t from qv_run where id = 1;";
    // "frm" reads as an alias: SQLite stumbles on the table name after it.
    ExpectMixedRun(m, script, L";", 7, 14, L"drop table if exists qv_run", 11);
    bool ok = false;
    EXPECT_EQ(ExecQueryText(m, L"select t from qv_run where id = 1", &ok), L"a;b;"); // the trigger ran
}

// An executed statement's error lands at its line and column in the editor on every client,
// not at the statement's first line: a script whose error sits in the middle of its third line.
// PostgreSQL gives a position, MariaDB "near '...' at line N", SQLite and the ODBC drivers only
// the offending word.
TEST(ScriptRunDb, ExecutionErrorsAreAtTheirLineAndColumnOnEveryServer) {
    struct Case {
        const char* what;
        std::function<std::unique_ptr<TDBManager>()> connect;
    };
    auto odbc = [](TDbType t, TDbConnInfo c, const wchar_t* driver) {
        auto m = std::make_unique<TOdbcDBM>(t);
        c.dcType = dcOdbc;
        c.driver = driver;
        EXPECT_TRUE(m->Connect(c)) << EncodeUtf8(m->lastError);
        return std::unique_ptr<TDBManager>(std::move(m));
    };
    const Case cases[] = {
        {"PostgreSQL",
         [] {
             auto m = std::make_unique<TPGNative>(dbPostgre);
             EXPECT_TRUE(m->Connect(PgConnInfo())) << EncodeUtf8(m->lastError);
             return std::unique_ptr<TDBManager>(std::move(m));
         }},
        {"PostgreSQL over ODBC", [&] { return odbc(dbPostgre, PgConnInfo(), L"PostgreSQL Unicode"); }},
        {"MariaDB",
         [] {
             auto m = std::make_unique<TMySqlNative>(dbMySql);
             EXPECT_TRUE(m->Connect(MyConnInfo())) << EncodeUtf8(m->lastError);
             return std::unique_ptr<TDBManager>(std::move(m));
         }},
        {"MariaDB over ODBC", [&] { return odbc(dbMySql, MyConnInfo(), L"MariaDB Unicode"); }},
        {"SQLite over ODBC",
         [&] {
             TDbConnInfo c;
             c.dbType = dbSqlite;
             c.dbName = SqliteTempFile("qv_error_pos.db");
             return odbc(dbSqlite, c, L"SQLite3");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<TDBManager> m = c.connect();
        ASSERT_TRUE(m && m->connected);
        ASSERT_TRUE(m->ExecNonQuery(L"drop table if exists qv_pos")) << EncodeUtf8(m->lastError);
        const std::wstring script =
            L"create table qv_pos(id int, name varchar(10));\n"
            L"select id,\n"
            L"  name, id id2 frm qv_pos;\n"
            L"insert into qv_pos values (1, 'a');";
        const TRunOut out = RunShown(*m, script, L";");
        const TShowMsg* error = nullptr;
        for (const TShowMsg& s : out.msgs)
            if (s.iconId == 0) error = &s;
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->errLine, 2) << EncodeUtf8(error->errMsg);
        EXPECT_EQ(error->errPos, 15) << EncodeUtf8(error->errMsg);
        EXPECT_EQ(error->errLen, 3) << EncodeUtf8(error->errMsg);
        // The row says the line the user sees, not the line of the statement.
        if (error->errMsg.find(L"at line") != std::wstring::npos)
            EXPECT_NE(error->errMsg.find(L"at line 3"), std::wstring::npos) << EncodeUtf8(error->errMsg);
        bool ok = false;
        EXPECT_EQ(ExecQueryText(*m, L"select count(*) from qv_pos", &ok), L"1") << "the run went on after the error";
        (void)m->ExecNonQuery(L"drop table qv_pos");
    }
}

#ifndef _WIN32
// The scripts where a splitter most easily reads otherwise than the server's own command-line
// client (psql, the mariadb client, sqlite3) run both ways on the same server from the same
// starting tables: what they leave behind must be the same, and what the case says. Each
// setting that changes how text reads stands on its own line, as psql reads its setting per line.
namespace {

struct TClientCase {
    const char* what;
    std::vector<std::wstring> setup; // on the test's connection before each of the two runs
    std::wstring script;
    std::wstring check; // asked on the test's connection after each run
    std::wstring want;
};

std::string EnvText(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string Quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The script through the kind's own client, going on after errors as our run does. The
// password goes through the clients' environment variables, never their arguments.
void RunClient(TDbType kind, const std::wstring& script, const std::string& sqliteFile) {
    const std::string file = testing::TempDir() + "qv_client_script.sql";
    {
        std::ofstream f(file, std::ios::binary | std::ios::trunc);
        f << EncodeUtf8(script);
    }
    std::string cmd;
    if (kind == dbPostgre) {
        ::setenv("PGPASSWORD", EnvText("QV_PG_PSWD").c_str(), 1);
        const std::string bin = EnvText("QV_PG_BIN");
        cmd = Quoted(bin.empty() ? "psql" : bin + "/psql") + " -X -q -h " + Quoted(EnvText("QV_PG_HOST")) + " -p " +
              Quoted(EnvText("QV_PG_PORT")) + " -U " + Quoted(EnvText("QV_PG_USER")) + " -d " +
              Quoted(EnvText("QV_PG_DB")) + " -f " + Quoted(file);
    } else if (kind == dbMySql) {
        ::setenv("MYSQL_PWD", EnvText("QV_MY_PSWD").c_str(), 1);
        cmd = "mariadb --force -h " + Quoted(EnvText("QV_MY_HOST")) + " -P " + Quoted(EnvText("QV_MY_PORT")) + " -u " +
              Quoted(EnvText("QV_MY_USER")) + " " + Quoted(EnvText("QV_MY_DB")) + " < " + Quoted(file);
    } else {
        cmd = "sqlite3 " + Quoted(sqliteFile) + " < " + Quoted(file);
    }
    const int rc = std::system((cmd + " >/dev/null 2>&1").c_str());
    ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) != 127 && WEXITSTATUS(rc) != 126)
        << "the client did not start: " << cmd;
    std::remove(file.c_str());
}

void ExpectLikeTheClient(TDBManager& m, TDbType kind, const std::vector<TClientCase>& cases,
                         const std::string& sqliteFile = {}) {
    for (const TClientCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto prepare = [&] {
            for (const std::wstring& s : c.setup) ASSERT_TRUE(m.ExecNonQuery(s)) << EncodeUtf8(s + L": " + m.lastError);
        };
        bool ok = false;
        prepare();
        RunShown(m, c.script, L";");
        const std::wstring ours = ExecQueryText(m, c.check, &ok);
        EXPECT_TRUE(ok) << EncodeUtf8(m.lastError);
        prepare();
        RunClient(kind, c.script, sqliteFile);
        const std::wstring theirs = ExecQueryText(m, c.check, &ok);
        EXPECT_TRUE(ok) << EncodeUtf8(m.lastError);
        EXPECT_EQ(theirs, c.want) << "the client";
        EXPECT_EQ(ours, c.want) << "our run";
    }
}

} // namespace

TEST(ScriptRunDbClients, PostgreSqlRunsScriptsAsPsqlDoes) {
    TPGNative m(dbPostgre);
    ASSERT_TRUE(m.Connect(PgConnInfo())) << EncodeUtf8(m.lastError);
    const std::vector<std::wstring> table = {L"reset standard_conforming_strings", L"drop table if exists qv_cli",
                                             L"create table qv_cli(v text, w text)"};
    const std::wstring values = L"select string_agg(v || coalesce('|' || w, ''), ',' order by v) from qv_cli";
    std::vector<std::wstring> copySetup = table;
    copySetup.insert(
        copySetup.end(),
        {L"drop table if exists qv_cli_keep", L"create table qv_cli_keep(x int)", L"insert into qv_cli_keep values (1)",
         L"drop table if exists qv_cli_refused", L"create table qv_cli_refused(a text)",
         L"create or replace function qv_cli_refuse() returns trigger language plpgsql as $$ begin "
         L"raise exception 'copy refused'; end $$",
         L"create trigger qv_cli_refuse before insert on qv_cli_refused for each statement execute "
         L"function qv_cli_refuse()"});
    const std::vector<TClientCase> cases = {
        {"standard_conforming_strings set by a quoted value, RESET and DEFAULT", table,
         L"set standard_conforming_strings = 'off';\n"
         L"insert into qv_cli values ('a\\'; insert into qv_cli values (''b');\n"
         L"reset standard_conforming_strings;\n"
         L"insert into qv_cli values ('c:\\');\n"
         L"set standard_conforming_strings to off;\n"
         L"set standard_conforming_strings to default;\n"
         L"insert into qv_cli values ('d:\\');\n",
         values, L"a'; insert into qv_cli values ('b,c:\\,d:\\"},
        {"SET LOCAL ends with its transaction, a plain SET is rolled back with it", table,
         L"begin;\n"
         L"set local standard_conforming_strings = off;\n"
         L"insert into qv_cli values ('e\\'f');\n"
         L"commit;\n"
         L"insert into qv_cli values ('g:\\');\n"
         L"begin;\n"
         L"set standard_conforming_strings = off;\n"
         L"rollback;\n"
         L"insert into qv_cli values ('h:\\');\n",
         values, L"e'f,g:\\,h:\\"},
        // The server refuses U&'' while the setting is off; the statement after it runs.
        {"U&'' never takes backslash escapes", table,
         L"set standard_conforming_strings = off;\n"
         L"insert into qv_cli values (U&'i\\0061\\');\n"
         L"insert into qv_cli values ('j');\n",
         values, L"j"},
        {"COPY FROM STDIN takes the data lines, a refused COPY too", copySetup,
         L"copy qv_cli (v, w) from stdin;\n"
         L"x; drop table qv_cli_keep; y\tit's\n"
         L"second\t\\N\n"
         L"\\.\n"
         L"copy qv_cli_refused from stdin;\n"
         L"drop table qv_cli_keep;\n"
         L"\\.\n"
         L"insert into qv_cli values ('after', 'refused');\n",
         L"select (" + values + L") || ' kept ' || (select count(*) from qv_cli_keep)",
         L"after|refused,second,x; drop table qv_cli_keep; y|it's kept 1"},
        // The server reads FROM STDOUT as FROM STDIN: the lines after it are data, never SQL.
        {"COPY FROM STDOUT takes the data lines", copySetup,
         L"copy qv_cli (v, w) from stdout;\n"
         L"drop table qv_cli_keep;\tdata\n"
         L"\\.\n"
         L"insert into qv_cli values ('after', 'stdout');\n",
         L"select (" + values + L") || ' kept ' || (select count(*) from qv_cli_keep)",
         L"after|stdout,drop table qv_cli_keep;|data kept 1"},
    };
    ExpectLikeTheClient(m, dbPostgre, cases);
    EXPECT_TRUE(m.ExecNonQuery(L"reset standard_conforming_strings"));
    EXPECT_TRUE(
        m.ExecNonQuery(L"drop table qv_cli; drop table qv_cli_keep; drop table qv_cli_refused; drop function "
                       L"qv_cli_refuse()"));
}

TEST(ScriptRunDbClients, MariaDbRunsScriptsAsItsClientDoes) {
    TMySqlNative m(dbMySql);
    ASSERT_TRUE(m.Connect(MyConnInfo())) << EncodeUtf8(m.lastError);
    const std::vector<std::wstring> table = {L"set session sql_mode = default", L"drop table if exists qv_cli",
                                             L"drop procedure if exists qv_cli_p",
                                             L"create table qv_cli(v varchar(100))"};
    const std::wstring values = L"select group_concat(v order by v separator ',') from qv_cli";
    const std::vector<TClientCase> cases = {
        {"--- lines before a statement are the client's comments", table,
         L"--- a note\n"
         L"insert into qv_cli values ('dash');\n"
         L"---- another; with a quote '\n"
         L"insert into qv_cli values ('dash 2');\n",
         values, L"dash,dash 2"},
        {"a DELIMITER piece of several statements runs as one query", table,
         L"DELIMITER |\n"
         L"DROP PROCEDURE IF EXISTS qv_cli_p; CREATE PROCEDURE qv_cli_p() BEGIN insert into qv_cli values ('proc'); "
         L"END |\n"
         L"DELIMITER ;\n"
         L"CALL qv_cli_p();\n",
         values, L"proc"},
        {"# right after a word starts a comment", table,
         L"insert into qv_cli select 'hash' as a# it's a note\n"
         L";\n"
         L"insert into qv_cli values ('after');\n",
         values, L"after,hash"},
        {"NO_BACKSLASH_ESCAPES set by the script", table,
         L"set sql_mode = concat(@@sql_mode, ',NO_BACKSLASH_ESCAPES');\n"
         L"insert into qv_cli values ('c:\\');\n"
         L"insert into qv_cli values ('nbe');\n",
         values, L"c:\\,nbe"},
        {"ANSI_QUOTES set by the script", table,
         L"set sql_mode = 'ANSI_QUOTES';\n"
         L"insert into qv_cli select 'aq1' as \"a\\\";\n"
         L"insert into qv_cli values ('aq2');\n",
         values, L"aq1,aq2"},
    };
    ExpectLikeTheClient(m, dbMySql, cases);
    EXPECT_TRUE(m.ExecNonQuery(L"set session sql_mode = default"));
    EXPECT_TRUE(m.ExecNonQuery(L"drop procedure if exists qv_cli_p"));
    EXPECT_TRUE(m.ExecNonQuery(L"drop table qv_cli"));
}

// A dump's executable comments run as the client runs them: the session settings (an id of 0
// kept under NO_AUTO_VALUE_ON_ZERO), the view and the trigger are restored, a comment newer than
// the server is skipped.
TEST(ScriptRunDbClients, MariaDbRestoresADumpsExecutableCommentsAsItsClientDoes) {
    TMySqlNative m(dbMySql);
    ASSERT_TRUE(m.Connect(MyConnInfo())) << EncodeUtf8(m.lastError);
    const std::vector<std::wstring> setup = {
        L"set session sql_mode = default",       L"drop view if exists qv_dump_v",
        L"drop table if exists qv_dump",         L"drop table if exists qv_dump_ai",
        L"create table qv_dump(v varchar(100))", L"create table qv_dump_ai(id int auto_increment primary key, v text)"};
    const std::vector<TClientCase> cases = {
        {"a mariadb-dump file", setup,
         L"/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */;\n"
         L"/*!40101 SET NAMES utf8mb4 */;\n"
         L"insert into qv_dump_ai values (0, 'zero');\n"
         L"/*!40101 SET SQL_MODE=@OLD_SQL_MODE */;\n"
         L"/*!50001 CREATE VIEW qv_dump_v AS select 'view' as v */;\n"
         L"DELIMITER ;;\n"
         L"/*!50003 CREATE*/ /*!50003 TRIGGER qv_dump_tr BEFORE INSERT ON qv_dump FOR EACH ROW BEGIN\n"
         L"  SET NEW.v = concat(NEW.v, '!');\n"
         L"END */;;\n"
         L"DELIMITER ;\n"
         L"insert into qv_dump values ('trigger');\n"
         L"/*M!999999 insert into qv_dump values ('future') */;\n"
         L"insert into qv_dump select concat(v, id) from qv_dump_ai;\n"
         L"insert into qv_dump select v from qv_dump_v;\n",
         L"select group_concat(v order by v separator ',') from qv_dump", L"trigger!,view!,zero0!"},
    };
    ExpectLikeTheClient(m, dbMySql, cases);
    EXPECT_TRUE(m.ExecNonQuery(L"set session sql_mode = default"));
    EXPECT_TRUE(m.ExecNonQuery(L"drop view qv_dump_v"));
    EXPECT_TRUE(m.ExecNonQuery(L"drop table qv_dump"));
    EXPECT_TRUE(m.ExecNonQuery(L"drop table qv_dump_ai"));
}

// Over ODBC too the run knows the server's version: an executable comment newer than the
// server stays a comment in the editor's run and the quiet one, an older one runs.
TEST(ScriptRunDbClients, MariaDbOverOdbcWeighsExecutableCommentsByTheServersVersion) {
    TMySqlNative native(dbMySql);
    ASSERT_TRUE(native.Connect(MyConnInfo())) << EncodeUtf8(native.lastError);
    TOdbcDBM m{dbMySql};
    TDbConnInfo c = MyConnInfo();
    c.dcType = dcOdbc;
    c.driver = L"MariaDB Unicode";
    ASSERT_TRUE(m.Connect(c)) << EncodeUtf8(m.lastError);
    EXPECT_EQ(ScriptServerVersion(m), native.ServerVersionNumber());
    const std::wstring script =
        L"/*!40101 insert into qv_ver values ('old') */;\n"
        L"/*M!999999 insert into qv_ver values ('future') */;\n"
        L"/*!99999 insert into qv_ver values ('future 2') */;\n";
    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "the quiet run" : "the editor's run");
        ASSERT_TRUE(m.ExecNonQuery(L"drop table if exists qv_ver"));
        ASSERT_TRUE(m.ExecNonQuery(L"create table qv_ver(v varchar(20))"));
        if (quiet) {
            TExecMsgArr errs;
            EXPECT_TRUE(ExecuteScript(script, m, L";", errs)) << EncodeUtf8(errs.empty() ? L"" : errs[0].errMsg);
        } else {
            RunShown(m, script, L";");
        }
        bool ok = false;
        EXPECT_EQ(ExecQueryText(m, L"select group_concat(v) from qv_ver", &ok), L"old");
    }
    EXPECT_TRUE(m.ExecNonQuery(L"drop table qv_ver"));
}

// The quiet run (bulk templates, statistics) sends a statement's leading comment with it, where
// planner hints are read, and runs a MariaDB piece of several statements as the client does.
TEST(ScriptRunDb, QuietRunSendsLeadingCommentsAndPiecesWhole) {
    {
        TPGNative m(dbPostgre);
        ASSERT_TRUE(m.Connect(PgConnInfo())) << EncodeUtf8(m.lastError);
        ASSERT_TRUE(m.ExecNonQuery(L"drop table if exists qv_quiet; create table qv_quiet(q text)"));
        TExecMsgArr errs;
        EXPECT_TRUE(
            ExecuteScript(L"select 1;\n-- a note\n/*+ SeqScan(qv_quiet) */ insert into qv_quiet select query "
                          L"from pg_stat_activity where pid = pg_backend_pid();",
                          m, L";", errs))
            << EncodeUtf8(errs.empty() ? L"" : errs[0].errMsg);
        bool ok = false;
        const std::wstring sent = ExecQueryText(m, L"select q from qv_quiet", &ok);
        EXPECT_EQ(sent.rfind(L"/*+ SeqScan(qv_quiet) */ insert", 0), 0u) << EncodeUtf8(sent);
        EXPECT_TRUE(m.ExecNonQuery(L"drop table qv_quiet"));
    }
    {
        TMySqlNative m(dbMySql);
        ASSERT_TRUE(m.Connect(MyConnInfo())) << EncodeUtf8(m.lastError);
        TExecMsgArr errs;
        EXPECT_TRUE(
            ExecuteScript(L"DELIMITER |\n"
                          L"drop table if exists qv_quiet; create table qv_quiet(q text) |\n"
                          L"DELIMITER ;\n"
                          L"/*+ no_index(qv_quiet) */ insert into qv_quiet select info from "
                          L"information_schema.processlist where id = connection_id();",
                          m, L";", errs))
            << EncodeUtf8(errs.empty() ? L"" : errs[0].errMsg);
        bool ok = false;
        const std::wstring sent = ExecQueryText(m, L"select q from qv_quiet", &ok);
        EXPECT_TRUE(ok) << EncodeUtf8(m.lastError);
        EXPECT_EQ(sent.rfind(L"/*+ no_index(qv_quiet) */ insert", 0), 0u) << EncodeUtf8(sent);
        EXPECT_TRUE(m.ExecNonQuery(L"drop table qv_quiet"));
    }
}

TEST(ScriptRunDbClients, SqliteRunsScriptsAsTheShellDoes) {
    const std::string file = testing::TempDir() + "qv_client_sqlite.db";
    std::remove(file.c_str());
    TOdbcDBM m{dbSqlite};
    ASSERT_TRUE(m.Connect(SqliteFileConnInfo(file))) << EncodeUtf8(m.lastError);
    const std::vector<TClientCase> cases = {
        {"a trigger's BEGIN ... END body is one statement",
         {L"drop trigger if exists qv_cli_tr", L"drop table if exists archive", L"drop table if exists qv_cli"},
         L"create table archive(v text);\n"
         L"create table qv_cli(v text);\n"
         L"create trigger qv_cli_tr after insert on qv_cli\n"
         L"begin\n"
         L"  insert into archive values (new.v || ';');\n"
         L"  delete from archive where v = 'gone';\n"
         L"end;\n"
         L"insert into archive values ('gone');\n"
         L"insert into qv_cli values ('kept');\n",
         L"select group_concat(v, ',') from archive",
         L"kept;"},
    };
    ExpectLikeTheClient(m, dbSqlite, cases, file);
    m.Disconnect();
    std::remove(file.c_str());
}
#endif // _WIN32

} // namespace qv
