// Server messages to editor positions, and what a check sends per database kind.
#include "db/tests/RecordingDbm.h"
#include "exec/worker/ScriptRun.h"
#include "exec/worker/SyntaxCheck.h"
#include "foundation/TextCodec.h"

#include <gtest/gtest.h>

namespace qv {

namespace {

struct TPlace {
    int line, pos, len;
    bool operator==(const TPlace&) const = default;
};
std::ostream& operator<<(std::ostream& o, const TPlace& p) {
    return o << "line " << p.line << " pos " << p.pos << " len " << p.len;
}

TExecMessage Msg(const wchar_t* text, int line, int pos, int len) {
    TExecMessage m;
    m.errMsg = text;
    m.errLine = line;
    m.errPos = pos;
    m.errLen = len;
    return m;
}

} // namespace

TEST(ServerPositions, MessagesLandOnTheirEditorText) {
    struct Case {
        const char* rule;
        TDbType t;
        std::wstring buf;
        int stmt;      // which statement of buf (split at ";") the message belongs to
        int firstLine; // the run's first editor line
        int pos0;      // the run's first column
        int headerLines;
        TExecMessage msg; // as the client reported it: line within the sent text
        TPlace want;
        std::wstring text; // the rewritten message, when checked
    };
    const Case cases[] = {
        {"a quoted word on the statement's second line",
         dbMySql,
         L"select 1;\nselect 2;\nselect a,\n  b from t FROM;",
         2,
         0,
         0,
         0,
         Msg(L"You have an error near 'FROM' at line 2", 1, 0, 0),
         {3, 4, 4},
         L"You have an error near 'FROM' at line 4"},
        {"a quoted word only inside a comment is not matched",
         dbMySql,
         L"select xyz_ok -- xyz\n  frm t",
         0,
         0,
         0,
         0,
         Msg(L"near 'xyz'", 1, 0, 0),
         {1, 2, 3},
         L""},
        {"a line beyond the statement goes to its first line",
         dbMySql,
         L"select 1;\nselect a\nfrom t",
         1,
         0,
         0,
         0,
         Msg(L"unexpected end", 7, 0, 0),
         {1, 0, 6},
         L""},
        {"one header line: the first line after it is the statement's first",
         dbPostgre,
         L"select 1;\nselec a from t",
         1,
         5,
         0,
         1,
         Msg(L"ERROR: syntax error at or near \"selec\"", 1, 0, 0),
         {6, 0, 5},
         L""},
        {"the PostgreSQL client's tail goes",
         dbPostgre,
         L"select a from t",
         0,
         0,
         0,
         0,
         Msg(L"ERROR: column \"a\" does not exist;\nError while executing the query", 0, 7, 1),
         {0, 7, 1},
         L"ERROR: column \"a\" does not exist"},
        {"a server column on the first line counts from the statement's start",
         dbPostgre,
         L"select 1; select x",
         1,
         0,
         0,
         0,
         Msg(L"ERROR: column \"x\" does not exist", 0, 7, 1),
         {0, 17, 1},
         L""},
        {"the selection's start column on the run's first line",
         dbPostgre,
         L"select x",
         0,
         3,
         12,
         0,
         Msg(L"ERROR: column \"x\" does not exist", 0, 7, 1),
         {3, 19, 1},
         L""},
        {"MariaDB's excerpt begins at the error on the line it names",
         dbMySql,
         L"select 1;\nselect a,\n  b c d from t;",
         1,
         0,
         0,
         0,
         Msg(L"You have an error in your SQL syntax; check the manual ... near 'd from t' at line 2", 0, 0, 0),
         {2, 6, 1},
         L"You have an error in your SQL syntax; check the manual ... near 'd from t' at line 3"},
        {"an excerpt the server cut with dots is found by what it kept",
         dbMySql,
         L"select a\nfrom t where x = 1 oder by a, b, c",
         0,
         0,
         0,
         0,
         Msg(L"... near 'oder by a, b...' at line 2", 0, 0, 0),
         {1, 19, 4},
         L""},
        {"a comment opener inside a literal starts no comment",
         dbPostgre,
         L"select '--', nosuch\nfrom t",
         0,
         0,
         0,
         0,
         Msg(L"ERROR: column \"nosuch\" does not exist", 0, 0, 0),
         {0, 13, 6},
         L""},
        {"SQLite names the unknown column after a colon",
         dbSqlite,
         L"select id,\n  nosuch from t",
         0,
         0,
         0,
         0,
         Msg(L"[SQLite]no such column: nosuch (1)", 0, 0, 0),
         {1, 2, 6},
         L""},
        {"a column the server gave without a quoted word marks the word there",
         dbPostgre,
         L"select 1;\nselect a,\n  b c d from t",
         1,
         0,
         0,
         0,
         Msg(L"ERROR: syntax error at end of input", 1, 6, 0),
         {2, 6, 1},
         L""},
        // PostgreSQL's "line N" counts in a routine's body or is the user's own RAISE text.
        {"PostgreSQL's words stay: a routine's line",
         dbPostgre,
         L"select 1;\n\n\nselect boom()",
         1,
         0,
         0,
         0,
         Msg(L"ERROR: boom at line 1\nCONTEXT: PL/pgSQL function boom() line 1 at RAISE", 0, 0, 0),
         {3, 0, 6},
         L"ERROR: boom at line 1\nCONTEXT: PL/pgSQL function boom() line 1 at RAISE"},
        {"PostgreSQL's words stay with a server position too",
         dbPostgre,
         L"select 1;\n\nselect\n boom(x)",
         1,
         0,
         0,
         0,
         Msg(L"ERROR: column \"x\" in line 2 does not exist", 1, 6, 0),
         {3, 6, 1},
         L"ERROR: column \"x\" in line 2 does not exist"},
        {"a line number in the text becomes the editor's",
         dbSqlServer,
         L"select 1\nGO\nselect a\nfrom\nwhere",
         1,
         0,
         0,
         0,
         Msg(L"Incorrect syntax near the keyword 'where' at line 3.", 2, 0, 0),
         {4, 0, 5},
         L"Incorrect syntax near the keyword 'where' at line 5."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        TRecordingDBM m(c.t);
        TExecMsgArr arr;
        TSyntaxCheckRec r(m, arr);
        r.buf = c.buf;
        // The statement's bounds: the c.stmt-th piece between ";" or "GO" lines.
        size_t b = 0;
        int line = c.firstLine;
        for (int i = 0; i < c.stmt; ++i) {
            const size_t semi = c.buf.find(c.t == dbSqlServer ? L"\nGO\n" : L";", b);
            const size_t next = semi + (c.t == dbSqlServer ? 4 : 1);
            line += int(std::count(c.buf.begin() + std::ptrdiff_t(b), c.buf.begin() + std::ptrdiff_t(next), L'\n'));
            b = next;
        }
        while (c.buf[b] == L' ' || c.buf[b] == L'\n') line += c.buf[b++] == L'\n';
        size_t e = c.buf.find(L';', b);
        if (e == std::wstring::npos || c.t == dbSqlServer) e = c.buf.size();
        r.curPos = int(b);
        r.stmtEnd = int(e);
        r.lastStmtPos = b;
        r.curLine = line;
        r.firstLine = c.firstLine;
        r.pos0 = c.pos0;
        r.stmtLines = 1 + int(std::count(c.buf.begin() + std::ptrdiff_t(b), c.buf.begin() + std::ptrdiff_t(e), L'\n'));
        arr.push_back(TExecMessage{});
        arr.push_back(c.msg);
        EXPECT_EQ(r.ProcessErrors(1, arr, c.headerLines), c.msg.errType == 0);
        const TExecMessage& got = arr[1];
        EXPECT_EQ((TPlace{got.errLine, got.errPos, got.errLen}), c.want);
        if (!c.text.empty()) {
            EXPECT_EQ(got.errMsg, c.text);
        }
        EXPECT_EQ(arr[0].errLine, 0); // messages before first are left alone
    }
}

TEST(SyntaxCheck, WhatIsSentPerKind) {
    struct Case {
        const char* rule;
        TDbType t;
        TDcType dc;
        uint8_t synFlag;
        TStmtKind kind;
        std::wstring stmt;
        size_t routineOff;
        bool foreground;
        TCheckText::TWhat what;
        std::wstring text;
        int header;
    };
    const Case cases[] = {
        {"Oracle SELECT without DBMS_SQL: a cursor", dbOracle, dcOdbc, 1, skSelect, L"select a\nfrom t", 0, false,
         TCheckText::ckSend, L"DECLARE CURSOR QV_INTERNAL IS\nselect a\nfrom t;\nBEGIN NULL;END;", 1},
        {"Oracle DML without DBMS_SQL: a local procedure", dbOracle, dcOdbc, 1, skUpdate, L"update t set a = 1", 0,
         false, TCheckText::ckSend, L"DECLARE PROCEDURE QV_INTERNAL IS BEGIN\nupdate t set a = 1;\nEND;BEGIN NULL;END;",
         1},
        {"Oracle GRANT is not supported", dbOracle, dcOdbc, 1, skGrant, L"grant select on t to u", 0, false,
         TCheckText::ckUnsupported, L"", 0},
        {"Oracle with DBMS_SQL: PARSE, quotes doubled", dbOracle, dcOdbc, 2, skSelect, L"select 'x' from dual", 0,
         false, TCheckText::ckSend,
         L"DECLARE c NUMBER; BEGIN\tc := dbms_sql.open_cursor; DBMS_SQL.PARSE(c,\n'select ''x'' from dual', 1); "
         L"dbms_sql.close_cursor(c); END;",
         0},
        {"Oracle with DBMS_SQL: no DDL", dbOracle, dcOdbc, 2, skCreate, L"create table t (a int)", 0, false,
         TCheckText::ckUnsupported, L"", 0},
        {"Oracle over OCI: the statement itself", dbOracle, dcOci, 0, skCreate, L"create table t (a int)", 0, false,
         TCheckText::ckSend, L"create table t (a int)", 0},
        {"Oracle routine: a local routine, CREATE and the schema blanked", dbOracle, dcOci, 0, skProcedure,
         L"create or replace procedure hr.p is\nbegin\n  null;\nend", 18, false, TCheckText::ckSend,
         L"DECLARE \n" + std::wstring(18, L' ') + L"procedure    p is\nbegin\n  null;\nend; BEGIN NULL; END;", 1},
        {"PostgreSQL query: EXPLAIN VERBOSE", dbPostgre, dcPgLib, 0, skSelect, L"select 1", 0, false,
         TCheckText::ckSend, L"EXPLAIN VERBOSE\nselect 1", 1},
        {"PostgreSQL DDL is not supported", dbPostgre, dcPgLib, 0, skCreate, L"create table t (a int)", 0, false,
         TCheckText::ckUnsupported, L"", 0},
        {"PostgreSQL routine in the background: nothing", dbRedshift, dcOdbc, 0, skFunction,
         L"create function f() returns int as $$ select 1 $$ language sql", 7, false, TCheckText::ckSkip, L"", 0},
        {"PostgreSQL routine in the foreground: the marked copy", dbPostgre, dcPgLib, 0, skFunction,
         L"create function f() returns int as $$ select 1 $$ language sql", 7, true, TCheckText::ckPgRoutine, L"", 0},
        {"MySQL: the statement itself", dbMySql, dcMySql, 0, skCreate, L"create table t (a int)", 0, false,
         TCheckText::ckSend, L"create table t (a int)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        const TCheckText ck = SyntaxCheckText(c.t, c.dc, c.synFlag, c.kind, c.stmt, c.routineOff, true, c.foreground);
        EXPECT_EQ(ck.what, c.what);
        EXPECT_EQ(ck.text, c.text);
        EXPECT_EQ(ck.headerLines, c.header);
    }
    // An Oracle routine cut before its ";" gets it back; one ended otherwise gets a blank.
    EXPECT_EQ(SyntaxCheckText(dbOracle, dcOdbc, 1, skFunction, L"function f return int is begin return 1; end;", 0,
                              false, false)
                  .text,
              L"DECLARE \nfunction f return int is begin return 1; end;  BEGIN NULL; END;");
}

TEST(SyntaxCheck, UnsupportedWarningQuotesTheStatementsHead) {
    EXPECT_EQ(UnsupportedCheckText(L"grant   select\n\ton t to u"),
              L"Syntax check is not supported for \"grant select on t to u...\" command type");
    EXPECT_EQ(UnsupportedCheckText(L"create table a_rather_long_table_name (a int)"),
              L"Syntax check is not supported for \"create table a_rather_long_tab...\" command type");
}

TEST(SyntaxCheck, PostgreSqlTempRoutineNamesAndDropsTheCopy) {
    struct Case {
        std::wstring stmt;
        size_t off;
        std::wstring create, drop;
    };
    const Case cases[] = {
        {L"create or replace function s.f(a numeric(10, 2), b text default ')') returns int as $$ select 1 $$ "
         L"language sql",
         18,
         L"create or replace function s.__qv__f(a numeric(10, 2), b text default ')') returns int as $$ select 1 $$ "
         L"language sql",
         L"DROP function s.__qv__f(a numeric(10, 2), b text default ')')"},
        {L"create procedure \"My P\" (x int) language sql as $$ select 1 $$", 7,
         L"create procedure \"__qv__My P\" (x int) language sql as $$ select 1 $$",
         L"DROP procedure \"__qv__My P\" (x int)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.stmt));
        std::wstring create, drop;
        ASSERT_TRUE(PgTempRoutine(c.stmt, c.off, create, drop));
        EXPECT_EQ(create, c.create);
        EXPECT_EQ(drop, c.drop);
    }
    std::wstring create, drop;
    EXPECT_FALSE(PgTempRoutine(L"create function f(a int returns int", 7, create, drop));
}

} // namespace qv
