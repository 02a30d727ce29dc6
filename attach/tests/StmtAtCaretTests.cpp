/*
 * Checks SelectStatement on texts that carry their own caret mark, comparing the text left
 * selected with the expected one. Select takes the mark out, puts the bare text and the caret into
 * an in-memory editor, derives the dialect from the database kind, runs the call one or more times
 * and cuts the selection out of the bare text. The first test runs a table of texts with one call
 * per case. The second repeats the call on one text, where the selection left by the first call is
 * the start for the next.
 */
#include "attach/StmtAtCaret.h"

#include <gtest/gtest.h>

#include "edit/MemEditCtrl.h"
#include "foundation/tests/CaretMark.h"

namespace qv {

namespace {

// The text with "|" at the caret; the answer is the selected text after the call, or "-" when
// the call reported that nothing was found.
std::wstring Select(const std::wstring& marked, TDbType db, int times = 1, const wchar_t* delim = L"GO") {
    const auto [text, caret] = SplitCaretMark(marked);
    auto* mem = new TMemEditCtrl(text, caret);
    TEditManager em(mem);
    em.dbType = db;
    TStmtDialect d;
    // MySQL sets neither flag, so its cases run without the T-SQL and block rules.
    d.tsql = db == dbSqlServer;
    d.block = db == dbOracle || db == dbPostgre;
    d.batchDelim = delim;
    bool ok = false;
    // The editor is kept between the calls, so a repeat sees the previous selection. The last
    // call's result alone decides between a text and "-".
    for (int i = 0; i < times; ++i) ok = SelectStatement(em, d);
    if (!ok) return L"-";
    TEditPos sel = mem->FSel;
    // The ends must be in order before the subtraction: a negative difference cast to size_t would
    // become a huge length and take the rest of the text.
    OrderPos(sel);
    return text.substr(size_t(sel.sPos), size_t(sel.ePos - sel.sPos));
}

} // namespace

TEST(StatementAtCaret, FindsTheStatementAroundTheCaret) {
    struct Case {
        const char* what;
        const wchar_t* text;
        TDbType db;
        const wchar_t* sel;
    };
    // The mark is gone from sel as well. In the first case "select 1 from a;" and its line break
    // take 17 characters, so the selection runs from 17 to 46, the line break after the semicolon
    // included.
    const Case cases[] = {
        {"second of two, with its semicolon, to the next line",
         L"select 1 from a;\nselect b f|rom t where x = 1;\nselect 3", dbMySql, L"select b from t where x = 1;\n"},
        {"first of two without semicolons ends before the next", L"select a fr|om t\nupdate t set a = 1", dbSqlServer,
         L"select a from t\n"},
        {"subquery: from its select to before the parenthesis", L"select * from (select a fr|om t where a > 1) x",
         dbMySql, L"select a from t where a > 1"},
        {"blanks and tabs before the keyword are taken", L"x;\n \t delete from t wh|ere a = 1;", dbMySql,
         L" \t delete from t where a = 1;"},
        {"batch delimiter line ends the left search", L"select 1\nGO\nfoo bar|", dbSqlServer, L"foo bar"},
        {"T-SQL IF: to the end of its first statement", L"IF @a = |1 SELECT 1 FROM t\nSELECT 2", dbSqlServer,
         L"IF @a = 1 SELECT 1 FROM t\n"},
        {"T-SQL IF with ELSE takes the ELSE branch", L"IF @a = |1 SELECT 1 ELSE SELECT 2 SELECT 3", dbSqlServer,
         L"IF @a = 1 SELECT 1 ELSE SELECT 2 "},
        {"T-SQL IF with a BEGIN block", L"IF @a = |1 BEGIN SELECT 1 SELECT 2 END\nSELECT 3", dbSqlServer,
         L"IF @a = 1 BEGIN SELECT 1 SELECT 2 END\n"},
        {"statement that the enclosing block's END ends", L"BEGIN\n  SELECT a FR|OM t\nEND", dbSqlServer,
         L"  SELECT a FROM t\n"},
        {"PL/SQL procedure ends right after END, its name outside",
         L"create or replace proc|edure p is\n  x int;\nbegin\n  x := 1;\nend p;\n", dbOracle,
         L"create or replace procedure p is\n  x int;\nbegin\n  x := 1;\nend"},
        {"PL/SQL FOR ... LOOP is one block", L"for i i|n 1..3 loop\n  x := i;\nend loop;\ny := 2;", dbOracle,
         L"for i in 1..3 loop\n  x := i;\nend loop;\n"},
        {"inside the loop: the LOOP block", L"for i in 1..3 loop\n  x := |i;\nend loop;", dbOracle,
         L"loop\n  x := i;\nend loop;"},
        {"a statement after a semicolon with no keyword of its own", L"select 1;\n  x := |2", dbOracle, L"  x := 2"},
        {"no keyword left of the caret", L"abc de|f", dbMySql, L"-"},
        {"a statement in a comment is not seen", L"-- select a from t\nabc de|f", dbMySql, L"-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Select(c.text, c.db), c.sel);
    }
}

TEST(StatementAtCaret, CalledAgainGrowsToTheEnclosingBlock) {
    const wchar_t* text = L"BEGIN\n  SELECT a FR|OM t\n  SELECT b FROM u\nEND;\nSELECT 9";
    // A statement ends where the next one's first token starts.
    EXPECT_EQ(Select(text, dbSqlServer, 1), L"  SELECT a FROM t\n  ");
    // The second call starts with the first SELECT selected and takes the block around it, with
    // the semicolon and line break after END, but stops before SELECT 9.
    EXPECT_EQ(Select(text, dbSqlServer, 2), L"BEGIN\n  SELECT a FROM t\n  SELECT b FROM u\nEND;\n");
}

} // namespace qv
