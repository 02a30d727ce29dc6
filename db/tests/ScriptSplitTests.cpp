// The script splitter: each kind's script splits into the statements its own client sends.
#include "db/DbText.h"
#include "db/sql/ScriptSplit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {

namespace {

// Cuts the script by the begin and end offsets that the splitter returns, so the tests compare the
// exact characters a statement covers. End is exclusive, as the length is end minus begin. The
// other fields of a piece (kind, line, repeat, data range) are lost here, and tests that need them
// call SplitSqlScript themselves.
std::vector<std::wstring> Split(const std::wstring& script, TDbType t, const wchar_t* delim) {
    std::vector<std::wstring> r;
    // The offsets count from the start of the whole script, so they must be applied to the same
    // string that was split.
    for (const TScriptStmt& s : SplitSqlScript(script, t, delim)) r.push_back(script.substr(s.begin, s.end - s.begin));
    return r;
}

using TStmts = std::vector<std::wstring>;

// Runs a table of scripts through Split and compares the complete list of pieces, so a missing,
// extra or wrongly trimmed piece fails as well as a wrong cut. The expected texts leave out the
// delimiter that ended them: "begin; select 1; end;" gives "begin", "select 1" and "end", with no
// empty piece after the last ";".
TEST(ScriptSplit, EachKindAsItsClient) {
    // One row of the table: a script, the database kind and delimiter it is split with, and the
    // pieces expected in script order. The rule text serves as the label of a failure.
    struct Case {
        const char* rule;
        TDbType t;
        const wchar_t* delim;
        std::wstring script;
        TStmts stmts;
    };
    const Case cases[] = {
        {"dollar quotes",
         dbPostgre,
         L";",
         L"select $$a;b$$; select $t$ -- x; ' $t$;\nselect 3",
         {L"select $$a;b$$", L"select $t$ -- x; ' $t$", L"select 3"}},
        {"no tag inside a name or before a digit",
         dbPostgre,
         L";",
         L"select a$b$c, $1 from t; select $2;",
         {L"select a$b$c, $1 from t", L"select $2"}},
        {"nested comments",
         dbPostgre,
         L";",
         L"/* a /* b; */ c; */ select 1; select 2",
         {L"/* a /* b; */ c; */ select 1", L"select 2"}},
        {"MySQL comments do not nest",
         dbMySql,
         L";",
         L"/* a /* b; */ c; */ select 1",
         {L"/* a /* b; */ c", L"*/ select 1"}},
        {"BEGIN ATOMIC",
         dbPostgre,
         L";",
         L"create function f(a int) returns int language sql begin atomic select 1; select case when a > 0 then 1 end; "
         L"end; select 2",
         {L"create function f(a int) returns int language sql begin atomic select 1; select case when a > 0 then 1 "
          L"end; end",
          L"select 2"}},
        {"BEGIN elsewhere is a transaction",
         dbPostgre,
         L";",
         L"begin; select 1; end;",
         {L"begin", L"select 1", L"end"}},
        {"rule actions",
         dbPostgre,
         L";",
         L"create rule r as on insert to t do also (insert into a values (1); delete from b); select 1",
         {L"create rule r as on insert to t do also (insert into a values (1); delete from b)", L"select 1"}},
        {"escape strings",
         dbPostgre,
         L";",
         L"select E'it\\'s;'; select 'c:\\'; select 3",
         {L"select E'it\\'s;'", L"select 'c:\\'", L"select 3"}},
        {"standard_conforming_strings off",
         dbPostgre,
         L";",
         L"set standard_conforming_strings = off; select 'a\\'; b'; set standard_conforming_strings to on; select "
         L"'c:\\';",
         {L"set standard_conforming_strings = off", L"select 'a\\'; b'", L"set standard_conforming_strings to on",
          L"select 'c:\\'"}},
        {"DELIMITER",
         dbMySql,
         L";",
         L"select 1;\nDELIMITER //\ncreate procedure p() begin select 1; end//\ndelimiter ;\nselect 2;",
         {L"select 1", L"create procedure p() begin select 1; end", L"select 2"}},
        {"MySQL strings and comments",
         dbMySql,
         L";",
         L"select \"a;b\", 'it\\'s;' # note; here\n, 2--1; select `x;``y`; -- c;\nselect 3",
         {L"select \"a;b\", 'it\\'s;' # note; here\n, 2--1", L"select `x;``y`", L"-- c;\nselect 3"}},
        {"GO alone on its line",
         dbSqlServer,
         L"GO",
         L"select 1; select 2\ngo\nselect [a]]\ngo] /* \nGO\n */\n GO \nselect 'x\nGO\ny'",
         {L"select 1; select 2", L"select [a]]\ngo] /* \nGO\n */", L"select 'x\nGO\ny'"}},
        {"Sybase GO", dbSybASE, L"go", L"print 'a'\nGO\nprint 'b'", {L"print 'a'", L"print 'b'"}},
        {"PL/SQL blocks end at a slash line",
         dbOracle,
         L"/",
         L"create or replace procedure p is begin null; end;\n/\nselect q'[a;b]' from dual;\nselect 4/2 from dual\n/\n"
         L"declare x int; begin x := 1; end;\n/",
         {L"create or replace procedure p is begin null; end;", L"select q'[a;b]' from dual", L"select 4/2 from dual",
          L"declare x int; begin x := 1; end;"}},
        {"comment-only pieces are no statements", dbMySql, L";", L"select 1; -- done\n/* end */", {L"select 1"}},
        {"standard_conforming_strings by string, RESET and DEFAULT",
         dbPostgre,
         L";",
         L"set standard_conforming_strings = 'off'; select 'a\\'; select 2'; reset standard_conforming_strings; "
         L"select 'c:\\'; set standard_conforming_strings to off; set standard_conforming_strings to default; select "
         L"'d:\\'; select 3",
         {L"set standard_conforming_strings = 'off'", L"select 'a\\'; select 2'", L"reset standard_conforming_strings",
          L"select 'c:\\'", L"set standard_conforming_strings to off", L"set standard_conforming_strings to default",
          L"select 'd:\\'", L"select 3"}},
        {"SET LOCAL ends with its transaction, a rolled back SET is undone",
         dbPostgre,
         L";",
         L"begin; set local standard_conforming_strings = off; select 'f\\'g'; commit; select 'h:\\'; begin; set "
         L"standard_conforming_strings = off; rollback; select 'i:\\'; set local standard_conforming_strings = off; "
         L"select 'j:\\'; select 4",
         {L"begin", L"set local standard_conforming_strings = off", L"select 'f\\'g'", L"commit", L"select 'h:\\'",
          L"begin", L"set standard_conforming_strings = off", L"rollback", L"select 'i:\\'",
          L"set local standard_conforming_strings = off", L"select 'j:\\'", L"select 4"}},
        {"U&'...' never takes backslash escapes",
         dbPostgre,
         L";",
         L"set standard_conforming_strings = off; select U&'d\\0061t\\'; select 5",
         {L"set standard_conforming_strings = off", L"select U&'d\\0061t\\'", L"select 5"}},
        {"COPY at the end of the text has no data lines",
         dbPostgre,
         L";",
         L"select 1;\ncopy t from stdin;\n  \n",
         {L"select 1", L"copy t from stdin"}},
        {"COPY FROM STDOUT takes data lines as FROM STDIN does",
         dbPostgre,
         L";",
         L"copy t from stdout;\nx\tdrop table important;\n\\.\nselect 2",
         {L"copy t from stdout", L"select 2"}},
        {"MySQL executable comments are statements, a plain comment none",
         dbMySql,
         L";",
         L"/*!40101 SET NAMES utf8mb4 */;\n/* plain; */;\n/*M!100100 SET @a = 1 */;\n/*!50003 CREATE*/ /*!50003 "
         L"TRIGGER tr "
         L"BEFORE INSERT ON x FOR EACH ROW SET NEW.a = 1; */;",
         {L"/*!40101 SET NAMES utf8mb4 */", L"/*M!100100 SET @a = 1 */",
          L"/*!50003 CREATE*/ /*!50003 TRIGGER tr BEFORE INSERT ON x FOR EACH ROW SET NEW.a = 1; */"}},
        {"the MySQL client drops a -- line before a statement",
         dbMySql,
         L";",
         L"--- note\n-- another\nselect 1; select 2",
         {L"select 1", L"select 2"}},
        {"MySQL # right after a word",
         dbMySql,
         L";",
         L"select 1 as a# it's\n; select 2",
         {L"select 1 as a# it's", L"select 2"}},
        {"sql_mode set by the script",
         dbMySql,
         L";",
         L"select \"a\\\"; select 1\"; set sql_mode = 'ANSI_QUOTES'; select \"b\\\"; select 2; set session "
         L"sql_mode = concat(@@sql_mode, ',NO_BACKSLASH_ESCAPES'); select 'c:\\'; set global sql_mode = ''; select "
         L"'d:\\'; set sql_mode = ''; select 'e\\';f'",
         {L"select \"a\\\"; select 1\"", L"set sql_mode = 'ANSI_QUOTES'", L"select \"b\\\"", L"select 2",
          L"set session sql_mode = concat(@@sql_mode, ',NO_BACKSLASH_ESCAPES')", L"select 'c:\\'",
          L"set global sql_mode = ''", L"select 'd:\\'", L"set sql_mode = ''", L"select 'e\\';f'"}},
        {"sql_mode set inside a dump's executable comments, kept in a variable and given back",
         dbMySql,
         L";",
         L"/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='ANSI_QUOTES,NO_BACKSLASH_ESCAPES' */;\n"
         L"insert into t values (\"a;b\", 'c:\\');\n/*!40101 SET SQL_MODE=@OLD_SQL_MODE */;\nselect \"d;\", 'e\\';f'",
         {L"/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='ANSI_QUOTES,NO_BACKSLASH_ESCAPES' */",
          L"insert into t values (\"a;b\", 'c:\\')", L"/*!40101 SET SQL_MODE=@OLD_SQL_MODE */",
          L"select \"d;\", 'e\\';f'"}},
        {"a mode kept before the dump's own is given back, not the default",
         dbMySql,
         L";",
         L"set sql_mode = 'ANSI_QUOTES'; /*!40101 SET @OLD=@@session.sql_mode, SQL_MODE='' */; select \"a\\\"; "
         L"select 1\"; /*!40101 SET SQL_MODE=@OLD */; select \"b\\\"; select 2",
         {L"set sql_mode = 'ANSI_QUOTES'", L"/*!40101 SET @OLD=@@session.sql_mode, SQL_MODE='' */",
          L"select \"a\\\"; select 1\"", L"/*!40101 SET SQL_MODE=@OLD */", L"select \"b\\\"", L"select 2"}},
    };
    // The check in the loop does not stop the test, so one run reports all the rows that fail.
    for (const Case& c : cases) {
        // Without this a failure would show two lists of pieces but not the row they came from.
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(Split(c.script, c.t, c.delim), c.stmts);
    }
}

// An executable comment newer than the server is a comment: the server would skip its text.
TEST(ScriptSplit, ExecutableCommentsNewerThanTheServerAreComments) {
    // The four comments surround the version 100611 that is passed below. 999999 and 100612 are
    // above it, the latter by just one, so these two are dropped; 40101 is below it and stays. The
    // last comment carries no number and so stays whatever the version.
    const std::wstring script =
        L"/*M!999999 select 1 */;\n/*!40101 select 2 */;\n/*M!100612 select 3 */;\n/*! select 4 */";
    std::vector<std::wstring> got;
    // Split cannot be used here, as it passes no server version.
    for (const TScriptStmt& s : SplitSqlScript(script, dbMySql, L";", 100611))
        got.push_back(script.substr(s.begin, s.end - s.begin));
    // The dropped comments leave no empty pieces behind, although each has its own ";".
    EXPECT_EQ(got, (TStmts{L"/*!40101 select 2 */", L"/*! select 4 */"}));
    // The literal is a temporary that is gone after this line. The checks below can do without it,
    // since they read just the flag and the offsets.
    const std::vector<TScriptStmt> copy = SplitSqlScript(L"copy t from stdout;\nrow\n\\.\n", dbPostgre, L";");
    // An assertion that stops the test, because the lines below index the first element. A size of
    // one also shows that neither the data row nor the "\." line became a statement.
    ASSERT_EQ(copy.size(), 1u);
    EXPECT_TRUE(copy[0].hasData);
    // Four characters are "row" and its line break, so the line with the end marker is not part of
    // the data.
    EXPECT_EQ(copy[0].dataEnd - copy[0].dataBegin, 4u);
}

// Line numbers count from 0 and name the line where a piece begins, with its leading comment but
// without the white space before it.
TEST(ScriptSplit, LinesAreCountedOnceAndRight) {
    const std::wstring script = L"select 1;\n\n/* x\n*/ select 2;\r\n  select\n3;";
    std::vector<int> lines;
    for (const TScriptStmt& s : SplitSqlScript(script, dbPostgre, L";")) lines.push_back(s.line);
    EXPECT_EQ(lines, (std::vector<int>{0, 2, 4}));
}

// A literal longer than any 16-bit length stays one piece, whatever the delimiter.
TEST(ScriptSplit, LongLiteralsStayWhole) {
    // The inserted text starts at index 66000, past 65535, the largest 16-bit value, so a position
    // cut to 16 bits would miss or misplace it. It holds a ";" and a GO alone on its line, which
    // would end a statement outside a literal, and a doubled quote, which stands for one quote and
    // keeps the literal open. One body thus tests the three kinds below.
    std::wstring body(70000, L'x');
    body.replace(66000, 30, L"; drop table important;\nGO\n''");
    const std::wstring script = L"insert into docs values (1, '" + body + L"')";
    // The pairs are built from values, so both delimiter literals decay to const wchar_t* and the
    // list has one element type, although L";" and L"GO" differ in length.
    for (auto [t, delim] : {std::pair{dbPostgre, L";"}, std::pair{dbMySql, L";"}, std::pair{dbSqlServer, L"GO"}}) {
        SCOPED_TRACE(int(t));
        // GO has to stand on a line of its own, so it is put between line breaks, while ";" may
        // directly follow the closing bracket. The short second statement proves that the splitter
        // finds its way out of the long literal.
        const TStmts got = Split(script + (t == dbSqlServer ? L"\nGO\n" : L";\n") + L"select 2", t, delim);
        // Stops the whole test on a wrong count, before the indexing below; the kinds still to
        // come in the loop are then not run.
        ASSERT_EQ(got.size(), 2u);
        EXPECT_TRUE(got[0] == script); // not EXPECT_EQ: the text is 70,000 characters long
        EXPECT_EQ(got[1], L"select 2");
    }
}

// What the script runs rely on beyond the statement texts: repeat counts, directives and the
// ";" fallback, package ends, kinds and the routine word.
TEST(ScriptSplit, RunRulesPerKind) {
    // Like the table of the first test, with the repeat counts added. Where they are given, there
    // must be one for each expected statement, since the two lists are compared whole.
    struct Case {
        const char* rule;
        TDbType t;
        const wchar_t* delim;
        std::wstring script;
        TStmts stmts;
        std::vector<int> repeats; // empty: not checked
    };
    // With GO set but not found, MySQL text falls back to ";" and gives two statements, while the
    // same text for PostgreSQL stays in one piece with its ";" inside. Directive lines such as
    // DELIMITER, --#SET TERMINATOR and SET SQLCOMPAT steer the splitting and do not appear among
    // the expected statements, unlike the SET statements of the first table. Block ends differ
    // too: "end pk;" keeps its ";" because the package needs it, while the plain select after it
    // loses its own. In the GO row, "GO 3" gives 3, and both "go x" and the end of the text give
    // 1.
    const Case cases[] = {
        {"GO with a repeat count",
         dbSqlServer,
         L"GO",
         L"select 1\nGO 3\nselect 2\ngo x\nselect 3",
         {L"select 1", L"select 2", L"select 3"},
         {3, 1, 1}},
        {"no repeat count outside the T-SQL kinds",
         dbMySql,
         L"GO",
         L"select 1\nGO 3\nselect 2",
         {L"select 1\nGO 3\nselect 2"},
         {}},
        {"a delimiter that never comes falls back to ;",
         dbMySql,
         L"GO",
         L"select 1;\nselect 2;",
         {L"select 1", L"select 2"},
         {}},
        {"no fallback for the procedural kinds",
         dbPostgre,
         L"GO",
         L"select 1;\nselect 2;",
         {L"select 1;\nselect 2;"},
         {}},
        {"a directive before the set delimiter restarts with ;",
         dbMySql,
         L"GO",
         L"select 1;\nselect 2;\nDELIMITER //\ncreate procedure p() begin select 1; end//\n",
         {L"select 1", L"select 2", L"create procedure p() begin select 1; end"},
         {}},
        {"DB2 terminator directive",
         dbDB2,
         L";",
         L"select 1 from sysibm.sysdummy1;\n--#SET TERMINATOR @\ncreate procedure p() begin declare x int; set x = 1; "
         L"end@\n--#SET TERMINATOR ;\nselect 2 from sysibm.sysdummy1;",
         {L"select 1 from sysibm.sysdummy1", L"create procedure p() begin declare x int; set x = 1; end",
          L"select 2 from sysibm.sysdummy1"},
         {}},
        {"DB2 in PL/SQL mode: a block ends at / alone on its line, and SET SQLCOMPAT DB2 ends the mode",
         dbDB2,
         L";",
         L"select 1 from sysibm.sysdummy1;\nSET SQLCOMPAT PLSQL;\ncreate procedure p as begin null; end;\n/\n"
         L"select 2 from sysibm.sysdummy1;\nset sqlcompat db2;\ncreate procedure q() begin end;\nselect 3 from "
         L"sysibm.sysdummy1;",
         {L"select 1 from sysibm.sysdummy1", L"create procedure p as begin null; end;",
          L"select 2 from sysibm.sysdummy1", L"create procedure q() begin end", L"select 3 from sysibm.sysdummy1"},
         {}},
        {"DB2: the switch before the set delimiter restarts with ;",
         dbDB2,
         L"@",
         L"select 1 from sysibm.sysdummy1;\nset sqlcompat plsql\nbegin null; end;\n/\n",
         {L"select 1 from sysibm.sysdummy1", L"begin null; end;"},
         {}},
        {"Oracle package body ends after the ; of its last END",
         dbOracle,
         L";",
         L"create or replace package body pk as\n procedure a is begin if 1 = 1 then null; end if; end a;\n"
         L" function b return int is begin return case when 1 = 1 then 1 end; end;\nbegin\n null;\nend pk;\n"
         L"select 1 from dual;",
         {L"create or replace package body pk as\n procedure a is begin if 1 = 1 then null; end if; end a;\n"
          L" function b return int is begin return case when 1 = 1 then 1 end; end;\nbegin\n null;\nend pk;",
          L"select 1 from dual"},
         {}},
        {"Oracle package spec with forward declarations",
         dbOracle,
         L";",
         L"create package pk as\n procedure a(x int);\n function b return int;\nend pk;\nselect 2 from dual;",
         {L"create package pk as\n procedure a(x int);\n function b return int;\nend pk;", L"select 2 from dual"},
         {}},
        {"SQLite trigger bodies keep their ;",
         dbSqlite,
         L";",
         L"create trigger tr after insert on t begin update t set a = case when 1 then 2 end; delete from u; end;\n"
         L"select 1;",
         {L"create trigger tr after insert on t begin update t set a = case when 1 then 2 end; delete from u; end",
          L"select 1"},
         {}},
        {"Oracle procedure is not ended by the ; after its END",
         dbOracle,
         L";",
         L"create procedure p as begin null; end;\nselect 1 from dual;",
         {L"create procedure p as begin null; end;\nselect 1 from dual;"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(Split(c.script, c.t, c.delim), c.stmts);
        // An empty list means that the row makes no claim about repeats, not that it expects none.
        if (c.repeats.empty()) continue;
        std::vector<int> repeats;
        // Splits a second time because Split returns just the texts and drops the repeat count.
        for (const TScriptStmt& s : SplitSqlScript(c.script, c.t, c.delim)) repeats.push_back(s.repeat);
        EXPECT_EQ(repeats, c.repeats);
    }
}

// Checks what a piece tells about itself besides its range: its kind, whether a ";" ended it, and
// where the word naming the routine stands.
TEST(ScriptSplit, KindsRoutineWordAndSemicolonEnds) {
    // Six statements, the last without a ";". The ";" inside $$ ... $$ belongs to the function
    // body, so it must not add a seventh.
    const std::wstring script =
        L"select a into b from t;\nselect 1 from t;\ncreate or replace function s.f() returns int as $$ select 1; $$ "
        L"language sql;\ngrant select on t to u;\nset schema 'x';\nupdate t set a = 1\n";
    const auto st = SplitSqlScript(script, dbPostgre, L";");
    ASSERT_EQ(st.size(), 6u);
    // In script order, one entry per statement. The first two differ by the INTO clause alone, and
    // "set schema" counts as skUse, the kind for a change of the current schema.
    const std::vector<TStmtKind> kinds = {skSelectInto, skSelect, skFunction, skGrant, skUse, skUpdate};
    // The size check above keeps the index within both lists.
    for (size_t i = 0; i < st.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(st[i].kind, kinds[i]);
        // True for indexes 0 to 4. The update at index 5 ends with the text, so a caller can tell
        // a terminated statement from an open one.
        EXPECT_EQ(st[i].atSemicolon, i < 5);
    }
    // The position counts from the start of the script, not of the statement, and lies past
    // "create or replace"; 8 is the length of "function".
    EXPECT_EQ(script.substr(st[2].routinePos, 8), L"function");
    // The word body decides the kind here: the result is skBody, not a kind for the package
    // itself.
    const auto pk = SplitSqlScript(L"create package body p as end p;", dbOracle, L";");
    ASSERT_EQ(pk.size(), 1u);
    EXPECT_EQ(pk[0].kind, skBody);
    // Here "replace" opens the statement without a "create" before it, and the procedure is still
    // recognised. No ";" occurs in this text, so its end closes the statement.
    const auto td = SplitSqlScript(L"replace procedure p() begin end", dbTeradata, L";");
    ASSERT_EQ(td.size(), 1u);
    EXPECT_EQ(td[0].kind, skProcedure);
}

// The full form of the splitter returns the comments beside the statements. Both lists hold
// offsets into the same script, and a comment may lie inside a statement's range.
TEST(ScriptSplit, CommentsAreListedWithTheirLines) {
    // The three comments stand after a statement on its line, before a statement across two lines,
    // and inside a statement.
    const std::wstring script = L"select 1; -- TODO: a\n/* BUG: b\n */ select 2 /* in */;\n";
    const TScriptSplit r = SplitSqlScriptFull(script, dbPostgre, L";");
    ASSERT_EQ(r.comments.size(), 3u);
    // The range of a "--" comment stops before the line break.
    EXPECT_EQ(script.substr(r.comments[0].begin, r.comments[0].end - r.comments[0].begin), L"-- TODO: a");
    EXPECT_EQ(r.comments[0].line, 0);
    EXPECT_EQ(r.comments[1].line, 1);
    EXPECT_EQ(r.comments[2].line, 2);
    ASSERT_EQ(r.stmts.size(), 2u);
    EXPECT_EQ(r.stmts[1].line, 0); // the comments after "select 1;" open the second statement
}

} // namespace

} // namespace qv
