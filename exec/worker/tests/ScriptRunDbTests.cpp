// Script runs on the real servers: a script of mixed statements with a routine body and an
// error in the middle, executed into a display and checked; and checks that leave the user's
// transaction alone.
#include "db/DbHelpers.h"
#include "db/MySqlNative.h"
#include "db/OdbcDBM.h"
#include "db/PgNative.h"
#include "db/TableShow.h"
#include "db/tests/DbTestEnv.h"
#include "exec/worker/ScriptRun.h"
#include "foundation/TextCodec.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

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
    EXPECT_EQ(texts.back(), L"Executed " + Counted(out.stmts, L"statement") + L"; fetched " + Counted(out.rows, L"row") +
                                L" in " + Counted(out.sets, L"result set") + L".");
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

const wchar_t* const kPgScript = L"drop table if exists qv_run;\n"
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
        L"select 40 + 2 as answer;\n";
    const TRunOut out = RunShown(m, script, L";");
    std::vector<std::wstring> errors;
    for (const TShowMsg& s : out.msgs)
        if (s.iconId == 0) errors.push_back(s.errMsg);
    ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "" : EncodeUtf8(errors[0]));
    EXPECT_NE(errors[0].find(L"copy refused"), std::wstring::npos) << EncodeUtf8(errors[0]);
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
    ExecuteSqlText(L"create function qv_tx_f() returns int as $$ begin retur 1; end $$ language plpgsql;\n"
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
    const std::wstring script = L"drop table if exists qv_run;\n"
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
    const std::wstring script = L"DELIMITER |\n"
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
    c.dbName = DecodeUtf8(testing::TempDir() + "qv_script_run.db");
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
             c.dbName = DecodeUtf8(testing::TempDir() + "qv_error_pos.db");
             return odbc(dbSqlite, c, L"SQLite3");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<TDBManager> m = c.connect();
        ASSERT_TRUE(m && m->connected);
        ASSERT_TRUE(m->ExecNonQuery(L"drop table if exists qv_pos")) << EncodeUtf8(m->lastError);
        const std::wstring script = L"create table qv_pos(id int, name varchar(10));\n"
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

} // namespace qv
