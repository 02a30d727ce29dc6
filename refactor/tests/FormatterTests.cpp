// The formatter: rule texts read into groups, the engine's layout per option, the keyword
// case, and golden files per dialect (x.sql beside x.sql.expected; a mismatch writes .actual),
// each also formatted a second time to prove that nothing moves then, and checked to hold the
// same tokens as its source apart from keyword case.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

#include "db/sql/ScriptSplit.h"
#include "db/sql/SqlScan.h"
#include "db/sql/dbUtils.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"
#include "assist/EditUnit.h"
#include "aids/Snips.h"
#include "edit/MemEditCtrl.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/prefs/SnipFormatPref.h"
#include "foundation/CommandTable.h"
#include "foundation/SysSeams.h"
#include "foundation/tests/SeamsGuard.h"
#include "refactor/FormatFile.h"
#include "refactor/FormatManager.h"
#include "refactor/FormatRules.h"
#include "refactor/KwSnips.h"
#include "refactor/SqlFormatter.h"

namespace qv {

namespace {

// The keyword list behind most expected texts here. A word missing from it keeps the case the user
// wrote, which is why expected texts contain "CREATE procedure p()" and "grant SELECT ON t to u":
// procedure, grant and to are not listed. Adding or removing a word therefore changes tables and
// golden files throughout the suite. Two-word entries such as "group by" stand beside their single
// words.
const wchar_t* const kKeywords =
    L"select,from,where,and,or,as,join,left,inner,on,group by,order by,insert,into,values,update,set,delete,case,"
    L"when,then,else,end,count,in,not,null,is,between,union,all,create,table,view,with,by,group,order,limit,"
    L"distinct,exists,like,desc,asc,go,begin,primary,key,integer,varchar";

// Formats a text the way most tests here need it. An empty texts means the factory rules of
// o.dbType, so a caller that sets only the dialect gets that dialect's own layout. With kw null
// there is no keyword list, and the words a rule matches take the rule's spelling instead. The
// rules are built anew on each call, so nothing carries over from a first run to a second.
std::wstring Fmt(const std::wstring& sql, TFormatOptions o = {}, const TKwSnips* kw = nullptr,
                 const std::vector<std::wstring>& texts = {}, TFormatRun run = {}) {
    const TFormatRules rules(texts.empty() ? FactoryRuleTexts(o.dbType) : texts, kw);
    return FormatSqlText(sql, rules, o, kw, run);
}

// Drops the CR characters so that expected texts can be written with \n alone. It takes out a CR
// that stands by itself too, so tests whose input depends on a lone CR compare the formatter's
// text without passing it through here.
std::wstring Lf(std::wstring s) {
    std::wstring r;
    for (wchar_t c : s)
        if (c != L'\r') r += c;
    return r;
}

// The tokens of a text, upper-cased, comments with their blanks squeezed (a comment's own
// text never changes, only the blanks at the end of its line may go); a PostgreSQL body in
// dollar quotes counts as its quotes around its own tokens.
// The tokens as the server reads them: PostgreSQL literals by the quoting each statement runs
// under (the script's SET standard_conforming_strings).
std::vector<std::wstring> Tokens(const std::wstring& s, TDbType db) {
    std::vector<std::wstring> r;
    TToken tk;
    tk.flags = SqlDialectFlags(db);
    // Just PostgreSQL is split into statements, because there the reading of a literal can change
    // from one statement to the next. For the other dialects the list stays empty, and the flags
    // set above hold for the whole text.
    const std::vector<TScriptStmt> stmts = db == dbPostgre ? SplitSqlScript(s, db, L";") : std::vector<TScriptStmt>();
    size_t next = 0;
    const wchar_t* p = s.c_str();
    // GetToken moves p past the token it returns, so p always stands at the next unread character.
    // Before each token the loop steps over the statements that end at or before p, and then takes
    // the flags of the statement p is in. Behind the last statement the flags last set stay in
    // force.
    for (TTokenType t;;) {
        while (next < stmts.size() && stmts[next].end <= size_t(p - s.c_str())) ++next;
        if (next < stmts.size()) tk.flags = stmts[next].flags;
        if ((t = GetToken(p, tk, GetDelimChar(db), false, false)) == ttEof) break;
        // U&'...' never takes backslash escapes.
        if (db == dbPostgre && t == ttIdent && tk.len == 1 && (*tk.p == L'u' || *tk.p == L'U') && p[0] == L'&' &&
            p[1] == L'\'') {
            // At this point p stands on the "&" behind the U. The literal is cut out by hand as
            // three tokens, so for u&'d\0061t' the list gets U, & and the quoted part as written.
            // The prefix goes in as a capital because its case may differ between the two texts
            // compared. Setting p to the end of the literal keeps the scanner from reading it a
            // second time.
            r.push_back(L"U");
            r.push_back(L"&");
            const wchar_t* e = SqlSkipString(p + 1, nullptr, false);
            r.emplace_back(p + 1, e);
            p = e;
            continue;
        }
        // Names and keywords are upper-cased because re-casing them is allowed. Strings, numbers
        // and symbols are kept exactly, so a change inside a literal shows up as a different
        // token.
        std::wstring x(tk.p, tk.len);
        if (t == ttComment)
            x = TrimStr(x);
        else if (t == ttIdent)
            x = UpperStr(x);
        // Finds the end of an opening dollar quote. For "$$ a $$" tag is 1 and the quote is tag +
        // 1 = 2 characters long; for "$fn$ a $fn$" tag is 3 and the quote 4. The length test below
        // needs room for both quotes, so a string too short to hold them is compared as one plain
        // token.
        const size_t tag = x.size() > 2 && x[0] == L'$' ? x.find(L'$', 1) : std::wstring::npos;
        if (t == ttString && db == dbPostgre && tag != std::wstring::npos && x.size() >= 2 * (tag + 1)) {
            r.push_back(x.substr(0, tag + 1));
            // The body between the quotes is read as a text of its own, since the formatter may
            // lay it out like any other code. Comparing it as one string would fail on every blank
            // that moved. The recursion also covers a dollar-quoted string inside the body. The
            // closing quote is pushed as a copy of the opening one.
            for (auto& b : Tokens(x.substr(tag + 1, x.size() - 2 * (tag + 1)), db)) r.push_back(std::move(b));
            r.push_back(x.substr(0, tag + 1));
            continue;
        }
        r.push_back(x);
    }
    return r;
}

// Reads in binary mode, so CR LF line ends reach the comparison as they stand in the file. A file
// that cannot be opened gives an empty text and no error, so a caller that must tell a missing
// file from an empty one checks for it first, as the golden file test does.
std::wstring ReadFile(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return DecodeUtf8(ss.str());
}

} // namespace

// Pins how a rule text is taken apart. Each entry of items is a group: element 0 is its anchor
// word, the rest are its sub-items. In the text below the comma belongs to SELECT and AND to
// WHERE, while FROM has nothing under it. eolFlags is 2 for the comma, whose line break follows
// it, and 1 for FROM, whose break comes before it. eolIndent is 2, the blanks that open the line
// after the comma.
TEST(FormatRules, GroupsOfARuleText) {
    const TFormatRule r(L"SELECT ...,\r\n  ...\r\nFROM ...\r\nWHERE ...\r\n  AND ...", nullptr);
    ASSERT_EQ(r.items.size(), 3u);
    EXPECT_EQ(r.items[0][0].word, L"SELECT");
    ASSERT_EQ(r.items[0].size(), 2u);
    EXPECT_EQ(r.items[0][1].word, L",");
    EXPECT_EQ(r.items[0][1].eolFlags, 2);
    EXPECT_EQ(r.items[0][1].eolIndent, 2);
    EXPECT_EQ(r.items[1][0].word, L"FROM");
    EXPECT_TRUE(r.items[1][0].isKw) << "FROM alone is a barrier";
    EXPECT_EQ(r.items[1][0].eolFlags, 1);
    ASSERT_EQ(r.items[2].size(), 2u);
    EXPECT_EQ(r.items[2][1].word, L"AND");
    EXPECT_FALSE(r.items[2][0].isKw);

    // The parsed groups are written out as one string, so that each row can state its whole
    // result: "|" stands between groups and a blank between an anchor and its sub-items. "SELECT
    // ,|FROM" is a SELECT group with a comma under it, followed by FROM. A rule made of
    // placeholders alone gives no group and so an empty string.
    struct Case {
        const wchar_t* text;
        const wchar_t* groups; // anchors and sub-items: "A b c|D"
    };
    const Case cases[] = {
        {L"CREATE OR REPLACE VIEW ... AS ...", L"CREATE|OR|REPLACE|VIEW|AS"},
        {L"SELECT ... AS ... FROM ...", L"SELECT AS|FROM"},
        {L"UPDATE ... SET ... AS ...", L"UPDATE|SET|AS"},
        {L"SELECT ... [TOP] ... FROM ...", L"SELECT TOP|FROM"},
        {L"SELECT ..., ..., ... FROM ...", L"SELECT ,|FROM"}, // a repeated sub-item is dropped
        {L"... ...", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.text));
        const TFormatRule x(c.text, nullptr);
        std::wstring got;
        for (const auto& g : x.items) {
            if (!got.empty()) got += L"|";
            for (size_t k = 0; k < g.size(); ++k) got += (k ? L" " : L"") + g[k].word;
        }
        EXPECT_EQ(got, c.groups);
    }
}

TEST(FormatRules, BarriersChainsAndStatementLists) {
    const TFormatRule b(L"BEGIN\r\n<stmtList>\r\nEND", nullptr);
    ASSERT_EQ(b.items.size(), 2u);
    EXPECT_TRUE(b.items[0][0].isKw);
    EXPECT_TRUE(b.items[0][0].isCompound);
    EXPECT_FALSE(b.items[0][0].inGroup) << "the marker stands between BEGIN and END";
    EXPECT_TRUE(b.items[1][0].isKw) << "the text ends right after END";
    const TFormatRule e(L"IF ... THEN\r\n<stmtList>\r\nEND IF", nullptr);
    ASSERT_EQ(e.items.size(), 3u);
    EXPECT_TRUE(e.items[1][0].inGroup) << "END is chained to IF";
    const TFormatRule t(L"CREATE TABLE ... (\r\n    ...\r\n)", nullptr);
    EXPECT_TRUE(t.items[0][0].inGroup);

    // Matching: a barrier that was not met hides the groups after it; the last barrier completes.
    int item = 0;
    // FindItem takes the current position by reference and moves it on a match. Meeting the last
    // barrier sets it to -1, which marks the rule as complete, and from then on the same word
    // finds nothing. The words are matched without regard to case: "end" finds END.
    EXPECT_EQ(b.FindItem(L"end", item, false), &b.items[1][0]);
    EXPECT_EQ(item, -1);
    EXPECT_EQ(b.FindItem(L"end", item, false), nullptr) << "a complete rule matches nothing";
    const TFormatRule s(L"SELECT ...\r\nFROM ...\r\nWHERE ...\r\n  AND ...", nullptr);
    // The position is set back by hand because the search above left it at -1. A failed search
    // leaves it where a later one can still succeed: WHERE is refused while FROM is outstanding,
    // then from matches, then where does. The position now names group 2, and the sub-item AND is
    // looked up in that group. With -1 there is no group to search.
    item = 0;
    EXPECT_EQ(s.FindItem(L"WHERE", item, false), nullptr) << "FROM is a barrier";
    EXPECT_NE(s.FindItem(L"from", item, false), nullptr);
    EXPECT_NE(s.FindItem(L"where", item, false), nullptr);
    EXPECT_EQ(s.FindSubItem(L"and", item), &s.items[2][1]);
    EXPECT_EQ(s.FindSubItem(L"and", -1), nullptr);
}

TEST(FormatRules, OrderPutsShorterChainsFirst) {
    // The rules are given out of order on purpose. The result puts them in order of their anchors,
    // and among equal anchors the CREATE that stands alone comes before the CREATE chained to
    // TABLE, although it was given after it. The "+" in the string built below marks such a
    // chained anchor.
    const TFormatRules rules(
        std::vector<std::wstring>{L"UPDATE ... SET ...", L"CREATE TABLE ... (...)", L"CREATE ... AS ...", L"ALTER ..."},
        nullptr);
    std::wstring order;
    for (const auto& r : rules.list) order += r->Anchor(0) + (r->items[0][0].inGroup ? L"+ " : L" ");
    EXPECT_EQ(order, L"ALTER CREATE CREATE+ UPDATE ");
    // WithAnchor gives a pair of bounds into the list, and their difference is the number of rules
    // that start with the word, here the two CREATE rules. One pair of bounds is enough because
    // rules with the same anchor lie next to each other. The lower-case argument shows that case
    // does not matter.
    EXPECT_TRUE(rules.WithAnchor(L"create").second - rules.WithAnchor(L"create").first == 2);
}

TEST(SqlFormatter, OptionsTable) {
    TKwSnips kw(kKeywords, toUpper);
    TKwSnips lower(kKeywords, toLower);
    struct Case {
        const char* name;
        const wchar_t* sql;
        const wchar_t* want;
        TFormatOptions o;
        const TKwSnips* kw;
    };
    // Gives each row its options: PostgreSQL first, then whatever the row's own function changes.
    // The function runs last, so a row may replace the dialect as well as set a layout option.
    auto opt = [](auto f) {
        TFormatOptions o;
        o.dbType = dbPostgre;
        f(o);
        return o;
    };
    const auto none = [](TFormatOptions&) {};
    // Limits are easiest to see with the numbers worked out. With maxLineLen 36 the line "VALUES
    // (1111111111, 2222222222," takes 31 characters, and the next number with its comma would
    // bring it to 43, so it moves to a new line that starts in column 7 under the first number.
    // "(a int, b int)" is joined with maxBrkLen 14 and stays on lines of its own with 13. The two
    // rows together hold that boundary, so change them as a pair.
    const Case cases[] = {
        {"select list and clauses", L"select a, b from t where a=1 and b=2",
         L"SELECT a,\n       b\n  FROM t\n WHERE a = 1\n   AND b = 2", opt(none), &kw},
        {"keyword case lower", L"SELECT A FROM T", L"select A\n  from T", opt(none), &lower},
        {"without a keyword list the rules spell", L"select a from t", L"SELECT a\n  FROM t", opt(none), nullptr},
        {"names after a dot keep their case", L"select t.key, t.from from t", L"SELECT t.key,\n       t.from\n  FROM t",
         opt(none), &kw},
        {"operators spBoth", L"select a+b*2, x=-1, y::int, z:=1, -c from t",
         L"SELECT a + b * 2,\n       x = -1,\n       y::int,\n       z:=1,\n       -c\n  FROM t", opt(none), &kw},
        {"operators spCompact", L"select a + b from t", L"SELECT a+b\n  FROM t",
         opt([](TFormatOptions& o) { o.spaceOper = spCompact; }), &kw},
        {"operators spNone keep the source", L"select a +b from t", L"SELECT a +b\n  FROM t",
         opt([](TFormatOptions& o) { o.spaceOper = spNone; }), &kw},
        {"seAll separates one-line statements", L"select 1; select 2;", L"SELECT 1;\n\nSELECT 2;",
         opt([](TFormatOptions& o) { o.separate = seAll; }), &kw},
        {"seMulti only multi-line ones", L"select 1; select 2;", L"SELECT 1;\nSELECT 2;", opt(none), &kw},
        {"seNone", L"select a from t; select 2;", L"SELECT a\n  FROM t;\nSELECT 2;",
         opt([](TFormatOptions& o) { o.separate = seNone; }), &kw},
        {"a blank line of the user between statements stays", L"select 1;\n\n\n\nselect 2;", L"SELECT 1;\n\nSELECT 2;",
         opt(none), &kw},
        {"comments stay where they are", L"select a, -- first\n b /* two */ from t -- end\n;",
         L"SELECT a, -- first\n       b /* two */\n  FROM t -- end\n;", opt(none), &kw},
        {"a comment after a statement stays on its line", L"select 1; -- one\nselect 2;",
         L"SELECT 1; -- one\nSELECT 2;", opt(none), &kw},
        {"brackets of the user's code hide the rule's words", L"select extract(year from d) from t",
         L"SELECT extract(year FROM d)\n  FROM t", opt(none), &kw},
        {"a subquery is laid out where it starts", L"select a from t where b in (select c from u)",
         L"SELECT a\n  FROM t\n WHERE b IN (SELECT c\n               FROM u)", opt(none), &kw},
        {"between and is no rule item", L"select a from t where b between 1 and 2 and c=1",
         L"SELECT a\n  FROM t\n WHERE b BETWEEN 1 AND 2\n   AND c = 1", opt(none), &kw},
        {"union", L"select a from t union all select b from u", L"SELECT a\n  FROM t\nUNION ALL\nSELECT b\n  FROM u",
         opt(none), &kw},
        {"strings and quoted names are kept", L"select 'a  b', \"Select\" from t",
         L"SELECT 'a  b',\n       \"Select\"\n  FROM t", opt(none), &kw},
        {"a user's line break in plain code is kept", L"select a from t where x = 1 or\n    y = 2",
         L"SELECT a\n  FROM t\n WHERE x = 1 OR\n       y = 2", opt(none), &kw},
        {"wrapping before the column, never before a comma",
         L"insert into t values (1111111111, 2222222222, 3333333333, 444444444)",
         L"INSERT INTO t\nVALUES (1111111111, 2222222222,\n       3333333333, 444444444)",
         opt([](TFormatOptions& o) { o.maxLineLen = 36; }), &kw},
        {"a qualified name moves whole", L"select aaaaaaaa, sch.tab.col from t",
         L"SELECT aaaaaaaa,\n       sch.tab.col\n  FROM t", opt([](TFormatOptions& o) { o.maxLineLen = 20; }), &kw},
        {"T-SQL: GO on its own line, no terminators needed", L"select 1 go select a from t",
         L"SELECT 1\nGO\n\nSELECT a\n  FROM t", opt([](TFormatOptions& o) { o.dbType = dbSqlServer; }), &kw},
        {"T-SQL: a statement keyword ends the statement", L"select a from t update t set a=1",
         L"SELECT a\n  FROM t\n\nUPDATE t\n   SET a = 1", opt([](TFormatOptions& o) { o.dbType = dbSqlServer; }), &kw},
        {"T-SQL seAllConsec: a run of one kind without terminators stays together",
         L"select a from t select b from u update t set a=1",
         L"SELECT a\n  FROM t\nSELECT b\n  FROM u\n\nUPDATE t\n   SET a = 1", opt([](TFormatOptions& o) {
             // The two SELECTs stay together because they are of one kind and have no terminator,
             // while the UPDATE behind them is set off by a blank line. The next row gives the
             // same two SELECTs to seAll, which does put a blank line between them.
             o.dbType = dbSqlServer;
             o.separate = seAllConsec;
         }),
         &kw},
        {"T-SQL seAll: a run of one kind is separated too", L"select a from t select b from u",
         L"SELECT a\n  FROM t\n\nSELECT b\n  FROM u", opt([](TFormatOptions& o) {
             o.dbType = dbSqlServer;
             o.separate = seAll;
         }),
         &kw},
        {"MySQL: $$$ ends a statement", L"select a from t $$$ select b from u $$$",
         L"SELECT a\n  FROM t $$$\n\nSELECT b\n  FROM u $$$", opt([](TFormatOptions& o) { o.dbType = dbMySql; }), &kw},
        {"MySQL: $$$ at the start of its line stays there", L"select a from t\n$$$\nselect 1",
         L"SELECT a\n  FROM t\n$$$\n\nSELECT 1", opt([](TFormatOptions& o) { o.dbType = dbMySql; }), &kw},
        {"seAllConsec separates statements ended by their terminator", L"select 1; select 2;",
         L"SELECT 1;\n\nSELECT 2;", opt([](TFormatOptions& o) { o.separate = seAllConsec; }), &kw},
        {"T-SQL: INSERT ... SELECT stays one statement, SELECT on its own line", L"insert into t select a from u",
         L"INSERT INTO t\nSELECT a\n  FROM u", opt([](TFormatOptions& o) { o.dbType = dbSqlServer; }), &kw},
        {"other SQL: SELECT in an INSERT starts a line", L"insert into t select a from u",
         L"INSERT INTO t\nSELECT a\n  FROM u", opt(none), &kw},
        {"numbers with exponents", L"select 1e-5, 2.5E+3 from t", L"SELECT 1e-5,\n       2.5E+3\n  FROM t", opt(none),
         &kw},
        {"no rule: blanks compressed, only keywords re-cased", L"grant   select on t to u", L"grant SELECT ON t to u",
         opt(none), &kw},
        {"a rule's short brackets are joined", L"create table t (a int, b int)", L"CREATE TABLE t (a int, b int)",
         opt([](TFormatOptions& o) { o.maxBrkLen = 14; }), &kw},
        {"contents of maxBrkLen stay laid out", L"create table t (a int, b int)",
         L"CREATE TABLE t (\n    a     int,\n    b     int\n)", opt([](TFormatOptions& o) { o.maxBrkLen = 13; }), &kw},
        {"spBoth spaces joined brackets", L"create table t(a int)", L"CREATE TABLE t ( a int )",
         opt([](TFormatOptions& o) { o.spaceBr = spBoth; }), &kw},
        {"a comment keeps them laid out", L"create table t (a int, -- key\n b int)",
         L"CREATE TABLE t (\n    a     int, -- key\n    b     int\n)", opt(none), &kw},
        {"maxBrkLen 0 never joins", L"create table t (a int)", L"CREATE TABLE t (\n    a int\n)",
         opt([](TFormatOptions& o) { o.maxBrkLen = 0; }), &kw},
        {"MySQL: DELIMITER names the terminator of what follows",
         L"delimiter //\ncreate procedure p() begin select 1; end//\ndelimiter ;\nselect a from t;",
         L"delimiter //\nCREATE procedure p()\nBEGIN\n    SELECT 1;\nEND//\n\ndelimiter ;\nSELECT a\n  FROM t;",
         opt([](TFormatOptions& o) { o.dbType = dbMySql; }), &kw},
        {"empty text", L"", L"", opt(none), &kw},
        {"unclosed string", L"select 'abc", L"SELECT 'abc", opt(none), &kw},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second run gets the text of the first with its CR characters removed, so the rows
        // also show that LF input is laid out like any other. A layout that depended on the line
        // breaks it had made itself would drift at this point.
        const std::wstring got = Lf(Fmt(c.sql, c.o, c.kw));
        EXPECT_EQ(EncodeUtf8(got), EncodeUtf8(c.want));
        EXPECT_EQ(EncodeUtf8(Lf(Fmt(got, c.o, c.kw))), EncodeUtf8(got)) << "a second run changes nothing";
    }
}

TEST(SqlFormatter, HeaderAndBaseIndentation) {
    TFormatRulesPref* none = nullptr;
    (void)none;
    TFormatRules rules(FactoryRuleTexts(dbPostgre), nullptr);
    rules.header = L"/* Author: $OSUSER$ $DB$ $OSUSER$ */\r\n";
    rules.isHeader = true;
    TFormatRun run;
    // Answers true when the macro has a value and writes it to v. False makes the formatter take
    // the macro out of the header.
    run.macro = [](const std::wstring& m, std::wstring& v) {
        if (m != L"$OSUSER$") return false;
        v = L"ann";
        return true;
    };
    const TFormatOptions o = [] {
        TFormatOptions x;
        x.dbType = dbPostgre;
        return x;
    }();
    const std::wstring once = Lf(FormatSqlText(L"select 1", rules, o, nullptr, run));
    EXPECT_EQ(EncodeUtf8(once), "/* Author: ann  $OSUSER$ */\nSELECT 1")
        << "each macro at its first place; no value: dropped";
    EXPECT_EQ(Lf(FormatSqlText(once, rules, o, nullptr, run)), once) << "the old header is recognised";
    // The header text stays set while its use is switched off. The formatter still needs that text
    // to recognise the old header at the top, otherwise the line would be kept as an ordinary
    // comment.
    rules.isHeader = false;
    EXPECT_EQ(Lf(FormatSqlText(once, rules, o, nullptr, run)), L"SELECT 1")
        << "disabled: none written, the old one dropped";
    TFormatRun inner;
    // A range from the middle of a text starts where its first word stands, so the base
    // indentation goes on the new lines and not on the first. FROM ends up behind 6 blanks: 4 of
    // the base and 2 of the rule.
    inner.atTop = false;
    inner.baseIndent = L"    ";
    rules.isHeader = true;
    EXPECT_EQ(Lf(FormatSqlText(L"select a from t", rules, o, nullptr, inner)), L"SELECT a\n      FROM t")
        << "a range inside the text: no header, its indentation on each new line";
    // Access's editors take no tabs: a tab of the range's indentation is written as blanks, one
    // inside a string stays.
    inner.baseIndent = L"\t";
    TFormatOptions access = o;
    for (TDbType db : {dbPostgre, dbAccess}) {
        access.dbType = db;
        EXPECT_EQ(EncodeUtf8(Lf(FormatSqlText(L"select 'a\tb' from t", rules, access, nullptr, inner))),
                  db == dbAccess ? "SELECT 'a\tb'\n      FROM t" : "SELECT 'a\tb'\n\t  FROM t");
    }
}

// A style written the way its rules are documented: keywords flush left, their clauses one
// step in, compound statements around their statement lists.
const std::vector<std::wstring> kLeftStyle = {
    L"SELECT ...,\r\n    ...\r\nFROM ...\r\nJOIN ... ON ...\r\nWHERE ...\r\n    AND ...\r\nGROUP BY ...\r\n"
    L"HAVING ...\r\n    AND ...\r\nORDER BY ...\r\nLIMIT ...",
    L"INSERT INTO ...\r\nVALUES ...",
    L"UPDATE ...\r\nSET ...,\r\n    ...\r\nWHERE ...\r\n    AND ...",
    L"DELETE FROM ...\r\nWHERE ...",
    L"CASE\r\n    WHEN ... THEN ...\r\n    ELSE ...\r\nEND",
    L"CREATE TABLE ... (\r\n    ...,\r\n    ...\r\n)",
    L"BEGIN\r\n    <stmtList>\r\nEND",
    L"IF ... THEN\r\n    <stmtList>\r\nELSE\r\n    <stmtList>\r\nEND IF",
};

// Golden files: every x.sql of the folder, formatted with the factory rules of the dialect its
// name starts with (pg_, my_, lite_, ora_, ms_) into x.sql.expected and with the documented
// left-aligned style into x.sql.left.expected, keywords in upper case; a mismatch writes the
// text got beside it as .actual.
TEST(SqlFormatter, GoldenFilesPerDialect) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(QV_TEST_DATA_DIR) / "format";
    // The same keyword list serves each dialect and both styles, so the golden files depend on it
    // as much as on the rules. After a change to it they have to be compared and renewed together.
    TKwSnips kw(kKeywords, toUpper);
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().extension() != ".sql") continue;
        const std::string name = e.path().filename().string();
        TFormatOptions o;
        // Each test reads the start of the name, since rfind with position 0 can match there and
        // nowhere else. A name with none of the listed prefixes is formatted as Oracle, which is
        // how the ora_ files get their dialect. A file with a mistyped prefix would therefore run
        // with Oracle's rules and raise no complaint here.
        o.dbType = name.rfind("pg_", 0) == 0     ? dbPostgre
                   : name.rfind("my_", 0) == 0   ? dbMySql
                   : name.rfind("lite_", 0) == 0 ? dbSqlite
                   : name.rfind("ms_", 0) == 0   ? dbSqlServer
                                                 : dbOracle;
        if (name.find("_wide") != std::string::npos) o.maxLineLen = 0;
        const std::wstring src = ReadFile(e.path());
        // The empty style leaves texts empty, which makes Fmt choose the factory rules; ".left"
        // passes the left-aligned texts. The same string goes into the file names, so pg_x.sql is
        // compared with pg_x.sql.expected and with pg_x.sql.left.expected.
        for (const char* style : {"", ".left"}) {
            SCOPED_TRACE(name + style);
            const std::vector<std::wstring> texts = *style ? kLeftStyle : std::vector<std::wstring>();
            const std::wstring got = Fmt(src, o, &kw, texts);
            fs::path want = e.path();
            want += std::string(style) + ".expected";
            // The .actual file is written into the folder that is being walked. Its extension is
            // .actual, not .sql, so the walk passes over it whether or not it sees it, and the
            // next run does too.
            fs::path actual = e.path();
            actual += std::string(style) + ".actual";
            // The existence test has to come first: a missing file reads as an empty text, which
            // would match an empty result. The comparison is made without removing CR, so the
            // expected files must hold the line ends the formatter writes.
            if (!fs::exists(want) || ReadFile(want) != got) {
                std::ofstream(actual, std::ios::binary) << EncodeUtf8(got);
                ADD_FAILURE() << "differs from the expected file; see " << actual;
            } else {
                // Takes away what an earlier failing run left behind, so that an .actual file
                // beside a script means that it differs now. Removing a file that is not there is
                // no error.
                fs::remove(actual);
            }
            // Runs even after a mismatch above, because that failure does not end the test. A
            // failure here therefore tells of the formatter itself, apart from the question
            // whether the expected file is up to date.
            EXPECT_EQ(Fmt(got, o, &kw, texts), got) << "a second run changes nothing";
            EXPECT_EQ(Tokens(got, o.dbType), Tokens(src, o.dbType)) << "only blanks and keyword case change";
        }
        ++n;
    }
    // Without this a wrong data path or an empty folder would let the test pass with nothing
    // compared.
    EXPECT_GE(n, 6);
}

} // namespace qv

namespace qv {

namespace {

// A style of the PostgreSQL kind with the factory rules and a keyword list, in a tree of its own.
struct TStyleFixture {
    // The root of the small tree, held by value. style points at a child inside it, so the fixture
    // has to outlive a manager built on that style; the tests declare it first for that reason.
    TFormatPref group{nullptr};
    TFormatRulesPref* style = nullptr;
    // Dialect and keyword list are set on the group, the case rule on the style below it, so a
    // manager given the style alone has to look up to its parent for the first two. AddKid returns
    // a more general type, and the cast relies on a TFormatPref making TFormatRulesPref children.
    explicit TStyleFixture(TKwConvert conv, const wchar_t* kwList = kKeywords) {
        group.dbType = dbPostgre;
        group.kwList = kwList;
        style = static_cast<TFormatRulesPref*>(group.AddKid());
        style->kwConvert = conv;
    }
};

} // namespace

TEST(FormatManager, KeywordCaseAsYouType) {
    TStyleFixture f(toUpper);
    TFormatManager m(f.style, L"[built-in functions]\nCount(x)\n");
    // want has the length of text in each row, since re-casing changes letters and never their
    // number. The check of the caret further down relies on that.
    struct Case {
        const char* name;
        const wchar_t* text; // the caret at the end
        wchar_t key;
        const wchar_t* want;
    };
    const Case cases[] = {
        {"a keyword is re-cased", L"select", L' ', L"SELECT"},
        {"in its exact case nothing is done", L"SELECT", L' ', L"SELECT"},
        {"a letter key goes on with the word", L"selec", L't', L"selec"},
        {"Backspace is no separator here", L"select", 8, L"select"},
        {"after a dot it is a name", L"t.from", L' ', L"t.from"},
        {"inside a line comment", L"-- select", L' ', L"-- select"},
        {"inside a block comment", L"/* select", L' ', L"/* select"},
        {"inside a string", L"x = 'select", L' ', L"x = 'select"},
        {"not a keyword", L"selects", L' ', L"selects"},
        {"a one-character word", L"x", L' ', L"x"},
        {"only the word left of the caret", L"select a from", L'\r', L"select a FROM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TEditManager em(new TMemEditCtrl(c.text));
        em.dbType = dbPostgre;
        EXPECT_FALSE(m.CheckKey(c.key, 0, &em)) << "the key still reaches the editor";
        EXPECT_EQ(EncodeUtf8(em.ec->GetText()), EncodeUtf8(c.want));
        // Replacing the word must not leave the caret at its start or select it, or the key that
        // follows would land in the wrong place. For "select a from" the caret has to stand at 13
        // both before and after FROM is written.
        TEditPos caret;
        em.ec->GetCurSel(&caret);
        EXPECT_EQ(caret.sPos, int(wcslen(c.want))) << "the caret stays after the word";
    }
    // The second argument differs from the table above, where it is 0. With it set, a keyword left
    // of the caret stays as it is although the key is a blank, which would otherwise have turned
    // it into SELECT.
    TEditManager em(new TMemEditCtrl(L"select"));
    EXPECT_FALSE(m.CheckKey(L' ', 10, &em));
    EXPECT_EQ(em.ec->GetText(), L"select") << "a character put again by the aid is not checked";
}

// After a word is re-cased: an editor that paints a replaced word only when told is redrawn,
// and the manager says that it re-cased (its target may have more to draw).
TEST(FormatManager, AReCasedWordIsRedrawnWhereTheEditorNeedsIt) {
    // The counter is static so that the lambda given to the seam can reach it without capturing
    // anything. It keeps its value between rows, so each row sets it back to 0 first.
    static int invalidated = 0;
    // The seam is shared by the whole process, so the hooks found here are kept and put back at
    // the end. The checks in between are EXPECT and not ASSERT, because an ASSERT that fails would
    // leave the test before the hooks are restored.
    const TEditWinSeam saved = EditWinSeam();
    TEditWinSeam seam = saved;
    seam.invalidate = [](TWndHandle) { ++invalidated; };
    SetEditWinSeam(seam);
    TStyleFixture f(toUpper);
    TFormatManager m(f.style);
    // Two questions are kept apart here: was the word changed, and does this editor have to be
    // told to redraw. The second row shares its manager with the first, so it also proves that
    // KwConverted goes back to false when the next key changes nothing. The third row changes the
    // word and asks for no redraw.
    const struct {
        TEditCode code;
        const wchar_t* text;
        bool converted;
        int redraws;
    } cases[] = {{ecDimEdit, L"select", true, 1}, {ecDimEdit, L"SELECT", false, 0}, {ecStandard, L"select", true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.text));
        invalidated = 0;
        TEditManager em(new TMemEditCtrl(c.text));
        em.ec->code = c.code;
        m.CheckKey(L' ', 0, &em);
        EXPECT_EQ(em.ec->GetText(), L"SELECT");
        EXPECT_EQ(m.KwConverted(), c.converted);
        EXPECT_EQ(invalidated, c.redraws);
    }
    SetEditWinSeam(saved);
}

TEST(FormatManager, AutoIndentOnEnterOnlyWhenTheStyleAsks) {
    TStyleFixture f(toNone);
    TFormatManager m(f.style);
    {
        TEditManager em(new TMemEditCtrl(L"  select a"));
        EXPECT_FALSE(m.CheckKey(13, 0, &em));
        EXPECT_EQ(em.ec->GetText(), L"  select a") << "autoIndent off: the editor's own Enter";
    }
    {
        // Without the style's indentation a comment block still goes on when the options ask.
        TEditManager em(new TMemEditCtrl(L"  /* note"));
        em.ec->SetCurSel(9, 0);
        EXPECT_FALSE(m.CheckKey(13, 0, &em, 0));
        EXPECT_EQ(em.ec->GetText(), L"  /* note");
        // With the last argument 1 the manager takes Enter itself and returns true, which tells
        // the caller not to pass the key on. It adds a line that continues the comment and a line
        // that closes it, both at the comment's own indentation of 2 blanks. With 0 just above,
        // the same key leaves the text as it was.
        EXPECT_TRUE(m.CheckKey(13, 0, &em, 1));
        EXPECT_EQ(em.ec->GetText(), L"  /* note\r\n  * \r\n  */");
        TEditManager plain(new TMemEditCtrl(L"  select a"));
        EXPECT_FALSE(m.CheckKey(13, 0, &plain, 3)) << "outside a comment the editor's own Enter";
    }
    // Switched on after the manager was made, and the next key already obeys it. The manager has
    // to look at the style when a key comes, not keep a copy of the option from its start.
    f.style->autoIndent = true;
    TEditManager em(new TMemEditCtrl(L"  select a"));
    EXPECT_TRUE(m.CheckKey(13, 0, &em));
    EXPECT_EQ(em.ec->GetText(), L"  select a\r\n  ");
}

TEST(FormatManager, KeywordListAnswers) {
    // The list has three parts. The words before the first bracketed line are the keywords, "[Do
    // not add delimiters]" names those of them that are never delimited, and the words under
    // another heading, such as DUAL, are no keywords at all. x is in the first part, yet it is
    // refused below for having one character.
    TStyleFixture f(toUpperNoFuncs, L"select,count,date,x\r\n[Do not add delimiters]\r\ndate\r\n[From]\r\nDUAL");
    TFormatManager m(f.style, L"[built-in functions]\ncount(expr)\n[other]\nselect(x)\n");
    ASSERT_NE(m.CheckKw(L"Select", false), nullptr);
    EXPECT_EQ(m.CheckKw(L"Select", false)->body, L"SELECT");
    // count is written under "[built-in functions]" in the text given to the manager, so
    // toUpperNoFuncs leaves it in the list's spelling. select appears in that text as well, but
    // under "[other]", and is still raised to SELECT. The heading decides, not the mere presence
    // of the word.
    EXPECT_EQ(m.CheckKw(L"COUNT", false)->body, L"count") << "a built-in function keeps the list's spelling";
    EXPECT_NE(m.CheckKw(L"date", false), nullptr);
    // The second argument asks whether the word would be put between delimiters. date is a keyword
    // and is found when the answer does not matter, but its section keeps it from being found for
    // that purpose.
    EXPECT_EQ(m.CheckKw(L"date", true), nullptr) << "never delimited";
    EXPECT_EQ(m.CheckKw(L"x", false), nullptr) << "one character";
    EXPECT_EQ(m.CheckKw(L"dual", false), nullptr) << "a named section's words are no keywords";
    // The order of the next calls matters. No list exists at first, so the lookup finds nothing;
    // GetKwSnips makes the list; then the same lookup succeeds. Typing still changes nothing
    // afterwards, because the case rule and not the presence of a list decides that.
    TStyleFixture none(toNone);
    TFormatManager n(none.style);
    EXPECT_EQ(n.CheckKw(L"select", false), nullptr) << "no conversion: no list";
    ASSERT_NE(n.GetKwSnips(), nullptr) << "made on request";
    EXPECT_NE(n.CheckKw(L"select", false), nullptr);
    TEditManager em(new TMemEditCtrl(L"select"));
    EXPECT_FALSE(n.CheckKey(L' ', 0, &em));
    EXPECT_EQ(em.ec->GetText(), L"select") << "toNone converts nothing as you type";
}

TEST(FormatManager, FormatsTheSelectionOrTheWholeText) {
    TStyleFixture f(toUpper);
    TFormatManager m(f.style);
    {
        TEditManager em(new TMemEditCtrl(L"select a, b from t where a = 1;\n"));
        ASSERT_TRUE(m.Format(em, false, L""));
        EXPECT_EQ(EncodeUtf8(em.ec->GetText()), "SELECT a,\n       b\n  FROM t\n WHERE a = 1;\n")
            << "the document's LF line ends stay";
    }
    {
        const std::wstring text = L"begin\r\n    select a from t;\r\nend";
        auto* mem = new TMemEditCtrl(text);
        TEditManager em(mem);
        // The first and third numbers count characters from the start of the text, the second and
        // fourth are lines counted from 0. "begin" and its CR LF take 7 characters and the
        // indentation 4, which gives 11; "select a from t;" is 16 long and ends at 27. The
        // assertion after it proves the numbers before the format is tried.
        TEditPos sel{11, 1, 27, 1};
        mem->SetCurSel(&sel);
        ASSERT_EQ(mem->GetSelText(sel), L"select a from t;");
        // The selection starts behind 4 blanks that are not part of it. The manager has to read
        // them from the line and repeat them, so FROM gets 4 + 2 = 6 blanks, while the lines
        // outside the selection stay as they are.
        ASSERT_TRUE(m.Format(em, false, L""));
        EXPECT_EQ(EncodeUtf8(em.ec->GetText()), "begin\r\n    SELECT a\r\n      FROM t;\r\nend")
            << "a selection keeps the column of its first line";
    }
}

namespace {

// A target as its format manager sees it, over a text in memory.
struct TFakeFormatTrm final : IFormatTrm {
    TEditManager em;
    int bookmarks = 0;
    std::vector<std::wstring> macrosAsked;
    bool tabReplace = false;
    explicit TFakeFormatTrm(const std::wstring& text) : em(new TMemEditCtrl(text)) {}
    TEditManager* EditMng() override { return &em; }
    std::wstring BatchDelim() override { return L"GO"; }
    int BookmarkCount() override { return bookmarks; }
    void ClearBookmarks() override { bookmarks = 0; }
    // Gives a value for any name but answers true for $DB$ alone. The answer decides whether the
    // value counts, so a formatter that used v after a false would put db1 in place of other
    // macros.
    bool HeaderMacro(const std::wstring& name, std::wstring& v) override {
        macrosAsked.push_back(name);
        v = L"db1";
        return name == L"$DB$";
    }
    // Writes 2 blanks for a tab, a width chosen to differ from the 4 that the formatter itself
    // uses for Access. A result with 2 shows that the target's own replacement was applied. The
    // search goes on from the place just replaced, which holds no tab any more.
    void ReplaceTabs(std::wstring& text) override {
        if (!tabReplace) return;
        for (size_t k = 0; (k = text.find(L'\t', k)) != std::wstring::npos;) text.replace(k, 1, L"  ");
    }
    std::vector<std::wstring> busy; // the wait cursor's changes, and the text when each came
    // Keeps the text together with the state, so a test can see the order of events: "on:" must
    // come with the old text and "off:" with the new one.
    void SetBusy(bool on) override { busy.push_back((on ? L"on:" : L"off:") + em.ec->GetText()); }
};

// The answer and the list of questions are globals because the question goes through a plain
// function pointer, which can carry no data of its own. Each row sets both before it sends its
// request.
int gAnswer = 0;
std::vector<std::wstring> gAsked;
int RecordQuestion(const std::wstring& text, const std::wstring&, unsigned) {
    gAsked.push_back(text);
    return gAnswer;
}

} // namespace

// The format command as the target sends it (cpFormat): bookmarks cost a question, the header
// takes the target's macros, the target's tab options apply to the new text.
TEST(FormatManager, TheFormatRequestOfATarget) {
    TSeamsGuard guard;
    // Questions go to RecordQuestion from here on, so no window opens and the answer comes from
    // gAnswer. The guard above is made before the hook is set.
    SysSeams().msgBox = &RecordQuestion;
    TStyleFixture f(toUpper);
    // A child rule with the caption "(header)" supplies the header and takes no part in the
    // layout. Its body ends in a macro that the fake target answers, so each text that was
    // formatted starts with "-- on db1".
    auto* header = static_cast<TFormatRulePref*>(f.style->AddKid());
    header->FCaption = L"(header)";
    header->body = L"-- on $DB$";
    TFormatManager m(f.style);
    // want and asked are independent of each other. A null want with asked true is the refusal; a
    // null want with asked false is a request that was not for the formatter at all.
    struct Case {
        const char* name;
        int bookmarks, answer;
        uintptr_t cmd;
        bool tabs;
        const wchar_t* want; // null: the text stays
        bool asked;
    };
    // The low 16 bits of cmd name the command. cmdFormat + 1 is therefore another command and is
    // ignored, while cmdFormat | 0x10000 is still the format command, whatever the bits above
    // carry.
    const Case cases[] = {
        {"no bookmarks: formatted at once, with the header", 0, 0, cmdFormat, false,
         L"-- on db1\r\nSELECT a\r\n  FROM t", false},
        {"bookmarks and No: nothing changes", 2, mb::IdNo, cmdFormat, false, nullptr, true},
        {"bookmarks and Yes: cleared, then formatted", 2, mb::IdYes, cmdFormat, false,
         L"-- on db1\r\nSELECT a\r\n  FROM t", true},
        {"another command is no format request", 0, 0, cmdFormat + 1, false, nullptr, false},
        {"the target's tab options", 0, 0, cmdFormat | 0x10000, true, L"-- on db1\r\nSELECT a\r\n  FROM t", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring text = L"select a from t";
        TFakeFormatTrm trm(text);
        trm.bookmarks = c.bookmarks;
        trm.tabReplace = c.tabs;
        gAnswer = c.answer;
        gAsked.clear();
        TCallbackMsg rec;
        rec.wPar = c.cmd;
        rec.trm = static_cast<IFormatTrm*>(&trm);
        EXPECT_EQ(m.Callback(cpFormat, &rec), nullptr);
        EXPECT_EQ(EncodeUtf8(trm.em.ec->GetText()), EncodeUtf8(c.want ? c.want : text));
        // The callback returns null in each row, so the caller learns the outcome from lPar alone:
        // 1 when the text was formatted, 0 after a refusal or a foreign command.
        EXPECT_EQ(rec.lPar, c.want ? 1 : 0) << "the request says whether the text was formatted";
        EXPECT_EQ(gAsked.size(), c.asked ? 1u : 0u);
        if (c.asked) EXPECT_EQ(gAsked[0], L"Code formatting will remove currently set bookmarks. Continue?");
        EXPECT_EQ(trm.bookmarks, c.asked && c.answer == mb::IdYes ? 0 : c.bookmarks);
        // The wait cursor only while the text is formatted, never over the question.
        const bool ran = (c.cmd & 0xFFFF) == cmdFormat && !(c.asked && c.answer != mb::IdYes);
        std::vector<std::wstring> busy;
        // One pair is expected when formatting ran and nothing otherwise. An "on:" entry for the
        // refused row would mean that the wait cursor was shown before the question was answered.
        if (ran) busy = {L"on:" + text, L"off:" + std::wstring(c.want ? c.want : text)};
        EXPECT_EQ(trm.busy, busy);
    }
    // A selection inside a tab-indented line: its new lines take the tab, which becomes blanks
    // where the target's options say so.
    for (bool tabs : {false, true}) {
        // With tab replacement the line of SELECT keeps its tab, since that stands before the
        // selection and is not part of the new text. The tab copied to the line of FROM is part of
        // it and becomes 2 blanks, which with the rule's 2 makes 4. Without replacement FROM
        // stands behind a tab and 2 blanks.
        TFakeFormatTrm trm(L"begin\r\n\tselect a from t;\r\nend");
        // "begin" with CR LF takes 7 characters and the tab 1, so the selection starts at 8. It
        // ends 16 characters further on, at 24, behind the semicolon.
        TEditPos sel{8, 1, 24, 1};
        trm.em.ec->SetCurSel(&sel);
        trm.tabReplace = tabs;
        ASSERT_TRUE(m.FormatTrm(trm));
        EXPECT_EQ(EncodeUtf8(trm.em.ec->GetText()),
                  tabs ? "begin\r\n\tSELECT a\r\n    FROM t;\r\nend" : "begin\r\n\tSELECT a\r\n\t  FROM t;\r\nend");
    }
}

// A caret that the new, shorter lines leave left of a view scrolled along a long line: the view
// goes back to its left edge.
TEST(FormatManager, TheViewScrollsBackToTheCaret) {
    // Collects each message that reaches the window together with its first parameter. The hook
    // answers 0 and scrolls nothing, so the test looks at what was asked for and not at a view
    // that moved.
    static std::vector<std::pair<unsigned, uintptr_t>> sent;
    const TEditWinSeam saved = EditWinSeam();
    TEditWinSeam seam = saved;
    seam.callWnd = [](TEditCtrl&, unsigned msg, uintptr_t w, intptr_t) -> intptr_t {
        sent.emplace_back(msg, w);
        return 0;
    };
    SetEditWinSeam(seam);
    TStyleFixture f(toUpper);
    TFormatManager m(f.style);
    // The statement is one long line before the format and several short ones after it. A view at
    // 0 can show the caret already, and no message may be sent; one that starts at 400 cannot, and
    // exactly one message is expected. The first round keeps the manager from scrolling without
    // need.
    for (int left : {0, 400}) {
        SCOPED_TRACE(left);
        sent.clear();
        TFakeFormatTrm trm(L"select a, b from t where a = 1 and b = 2 and c = 3 order by a, b");
        auto* mem = static_cast<TMemEditCtrl*>(trm.em.ec);
        mem->code = ecStandard;
        mem->grid = true;
        mem->client = TRect{left, 0, left + 240, 320};
        ASSERT_TRUE(m.FormatTrm(trm));
        EXPECT_EQ(sent, (left ? std::vector<std::pair<unsigned, uintptr_t>>{{0x0114u, 6u}}
                              : std::vector<std::pair<unsigned, uintptr_t>>{}));
    }
    SetEditWinSeam(saved);
}

// What completion asks of the format manager: a word's keyword entry (cpCheckKw: none for
// never-delimited words while names are delimited) and the keyword list itself.
TEST(FormatManager, TheKeywordRequestsOfCompletion) {
    TStyleFixture f(toLower, L"SELECT,Date,from\r\n[Do not add delimiters]\r\ndate\r\n[From]\r\ndual");
    TFormatManager m(f.style);
    // text need not end where the word does: len says how many characters belong to it. Completion
    // can thus point into the text being edited, and "selectx" with length 6 asks for select.
    struct Case {
        const wchar_t* text;
        size_t len;
        intptr_t quote;
        const wchar_t* want; // the entry's spelling; null none
    };
    const Case cases[] = {
        {L"Select", 6, 0, L"select"}, {L"selectx", 6, 0, L"select"}, // the length decides where the word ends
        {L"DATE", 4, 0, L"date"},     {L"DATE", 4, L'"', nullptr},   // never delimited
        {L"dual", 4, 0, nullptr},                                    // a named section's word
        {L"s", 1, 0, nullptr},        {nullptr, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? EncodeUtf8(c.text) : "no word");
        TCallbackMsg rec;
        rec.wPar = c.len;
        rec.lPar = c.quote;
        rec.pch = c.text;
        // The result is a pointer to the manager's own entry, or null when the word is no keyword
        // for this purpose. Nothing is copied for the caller, and the test does not release it.
        const auto* kw = static_cast<const TAssistCache::TKwItem*>(m.Callback(cpCheckKw, &rec));
        EXPECT_EQ(kw ? EncodeUtf8(kw->body) : std::string("none"), c.want ? EncodeUtf8(c.want) : "none");
    }
    // The request has to give the very list the manager uses and not a copy, which is why the
    // addresses are compared. It needs no record, so null is passed for it.
    EXPECT_EQ(m.Callback(cpGetKwSnips, nullptr), m.KwSnips());
    EXPECT_EQ(m.Callback(cpShow, nullptr), nullptr);
    TStyleFixture none(toNone);
    TFormatManager n(none.style);
    TCallbackMsg rec;
    rec.wPar = 6;
    rec.pch = L"select";
    // The same record is sent twice. Now there is no list and the answer is null; after
    // cpGetKwSnips has made one the answer is an entry. A caller that needs keywords under toNone
    // must therefore ask for the list before it asks about a word.
    EXPECT_EQ(n.Callback(cpCheckKw, &rec), nullptr) << "no case rule: no list yet";
    const auto* list = static_cast<const TKwSnips*>(n.Callback(cpGetKwSnips, nullptr));
    ASSERT_NE(list, nullptr) << "made on request";
    EXPECT_EQ(list->FindKw(L"SELECT")->body, L"select") << "toNone keeps the list's spelling";
    EXPECT_NE(n.Callback(cpCheckKw, &rec), nullptr);
}

TEST(FormatManager, SetCommasPos) {
    struct Case {
        const wchar_t* text;
        TCommasPosType pos;
        // Chooses what is moved: false the commas between placeholders, true an operator word such
        // as AND.
        bool oper;
        const wchar_t* want;
    };
    // The new lines are indented to suit the word before the list. "SELECT " is 7 wide, so
    // trailing commas put the next placeholder behind 7 blanks; a leading comma takes 6 blanks and
    // itself, and the placeholder again starts in column 7. "WHERE " is 6 wide, which puts AND
    // behind 6 blanks. cmNone and a comma that does not stand between placeholders leave the text
    // alone.
    const Case cases[] = {
        {L"SELECT ...,\r\n       ...\r\nFROM ...", cmWrapped, false, L"SELECT ..., ...\r\nFROM ..."},
        {L"SELECT ..., ...\r\nFROM ...", cmStackTrail, false, L"SELECT ...,\r\n       ...\r\nFROM ..."},
        {L"SELECT ..., ...\r\nFROM ...", cmStackLead, false, L"SELECT ...\r\n      ,...\r\nFROM ..."},
        {L"WHERE ... AND ...", cmStackLead, true, L"WHERE ...\r\n      AND ..."},
        {L"WHERE ...\r\n  AND ...", cmWrapped, true, L"WHERE ... AND ..."},
        {L"SELECT ..., ...", cmNone, false, L"SELECT ..., ..."},
        {L"f(a, b) ...", cmWrapped, false, L"f(a, b) ..."}, // not between placeholders
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.text));
        std::wstring t = c.text;
        // The text is changed in place, and the result says whether anything changed. The expected
        // answer is worked out from the row itself, so a row whose want equals its text also
        // demands false.
        EXPECT_EQ(SetCommasPos(t, c.pos, c.oper), std::wstring(c.text) != c.want);
        EXPECT_EQ(EncodeUtf8(t), EncodeUtf8(c.want));
    }
}

} // namespace qv

namespace qv {

TEST(FormatFile, FormatsInPlaceKeepingTheEncoding) {
    namespace fs = std::filesystem;
    TStyleFixture f(toUpper);
    TFormatManager m(f.style);
    // The process number in the folder name keeps two runs of the tests at the same time from
    // writing to the same files.
    const fs::path dir = fs::temp_directory_path() / ("qv_fmtfile_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    struct Case {
        const char* name;
        std::string bytes;
        TFormatFileResult want;
        std::string after; // empty: unchanged
    };
    // The UTF-16 rows give their length because the bytes contain zeros, at which a plain C string
    // would end: a mark of 2 bytes and 8 characters of 2 make 18. The digit 1 is written \x31
    // because \0 followed by 1 would be read as one octal escape. The last row has 5 bytes, half a
    // character too many, and must come back unread and untouched. The text with LF keeps LF; the
    // one with no line end to copy gets CR LF.
    const Case cases[] = {
        {"utf-8", "select a from t;\n", ffFormatted, "SELECT a\n  FROM t;\n"},
        {"utf-8 with a mark", "\xEF\xBB\xBFselect '\xC3\xA9' from t", ffFormatted,
         "\xEF\xBB\xBFSELECT '\xC3\xA9'\r\n  FROM t"},
        {"utf-16", std::string("\xFF\xFEs\0e\0l\0e\0c\0t\0 \0\x31\0", 18), ffFormatted,
         std::string("\xFF\xFES\0E\0L\0E\0C\0T\0 \0\x31\0", 18)},
        {"already formatted", "SELECT 1", ffFormatted, ""},
        {"odd utf-16", std::string("\xFF\xFEs\0e", 5), ffNotRead, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path p = dir / "x.sql";
        // The stream is a temporary, so the file is written and closed at the end of this
        // statement, before the formatter opens it. Each row overwrites the same name.
        std::ofstream(p, std::ios::binary) << c.bytes;
        EXPECT_EQ(FormatSqlFileWith(m, p.wstring()), c.want);
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        EXPECT_EQ(ss.str(), c.after.empty() ? c.bytes : c.after);
        // The folder may hold the script and nothing else, which would expose a working copy that
        // was not cleaned up. It also counts for the row that cannot be read.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
            << "nothing is left beside the file";
    }
    EXPECT_EQ(FormatSqlFileWith(m, (dir / "missing.sql").wstring()), ffNotRead);
    EXPECT_FALSE(fs::exists(dir / "missing.sql")) << "nothing is created";
    // A read-only script is not replaced: 3, the script as it was.
    std::ofstream(dir / "y.sql", std::ios::binary) << "select 1";
    // Write permission is taken from owner, group and others alike, so the script counts as
    // read-only whichever of them the test runs as. The text must then be the one written above,
    // not formatted and not cut short.
    fs::permissions(dir / "y.sql", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_EQ(FormatSqlFileWith(m, (dir / "y.sql").wstring()), ffNotWritten);
    EXPECT_EQ(ReadFile(dir / "y.sql"), L"select 1");
    // Write permission is given back before the folder is removed, because some systems refuse to
    // delete a read-only file.
    fs::permissions(dir / "y.sql", fs::perms::owner_write, fs::perm_options::add);
    fs::remove_all(dir);

    // The third argument does two things. A string is put before each line, and the text then ends
    // without a line break; null means no prefix and a closing CR LF. Both results use CR LF
    // although the source has LF, unlike formatting a file in place.
    EXPECT_EQ(FormatSqlTextWith(m, L"select a\nfrom t", L"  "), L"  SELECT a\r\n    FROM t")
        << "prefixed, no last break";
    EXPECT_EQ(FormatSqlTextWith(m, L"select a\nfrom t", nullptr), L"SELECT a\r\n  FROM t\r\n");
}

// A snippet whose options name a formatting style: its output is laid out by the style of
// exactly that caption anywhere in the tree, without the style's header, before it is written.
TEST(FormatFile, SnippetOutputFormattedWithTheStyleItNames) {
    TPrefsRoot root(L"");
    // Builds the path that a style is looked up along: the root's formats, a dialect group with
    // its keyword list, the style, and a header rule under it. The header has a body so that the
    // rows below, whose texts start with SELECT, prove that it is left out of a snippet.
    auto* kind = static_cast<TFormatPref*>(root.formats->AddKid());
    kind->dbType = dbSqlServer;
    kind->kwList = kKeywords;
    auto* style = static_cast<TFormatRulesPref*>(kind->AddKid());
    style->FCaption = L"Upper";
    style->kwConvert = toUpper;
    auto* header = static_cast<TFormatRulePref*>(style->AddKid());
    header->FCaption = L"(header)";
    header->body = L"-- written by $OSUSER$";
    ASSERT_EQ(FindFormatStyle(&root, L"Upper"), style);
    ASSERT_EQ(FindFormatStyle(&root, L"upper"), nullptr) << "the caption is matched exactly";

    // Stands for the window a snippet is expanded in. It hands out an editor in memory and notes
    // which styles were asked for and which errors were reported, so the rows can check the calls
    // as well as the text.
    class TTarget : public TSnipTarget {
    public:
        TPrefsRoot* root = nullptr;
        TMemEditCtrl ec;
        std::vector<std::wstring> styles, errors;
        TEditCtrl* Editor() override { return &ec; }
        bool FormatText(const std::wstring& s, std::wstring& text) override {
            styles.push_back(s);
            // Puts a half-finished text in place before it throws. The row for this style expects
            // the snippet as written, so the caller must drop what text holds after a failure and
            // must not let the exception reach the key handler.
            if (s == L"Broken") {
                text = L"half";
                throw std::runtime_error("the style's rules cannot be read");
            }
            return FormatWithStyle(root, s, L"GO", text);
        }
        void Error(const std::wstring& text) override { errors.push_back(text); }
    };
    // "|" in body marks the caret and is not part of the text. When formatting changes the text
    // the caret goes behind its end. When it does not, the mark counts: "select a from t|" gives
    // 15, and "SELECT |1" gives 7, between the blank and the 1.
    struct Case {
        const char* name;
        const wchar_t* styleName;
        const wchar_t* body;
        const char* want; // the editor's text after "sel" and Space
        int caret;        // -1: after the text
    } cases[] = {
        {"laid out, the caret after it", L"Upper", L"select a, b from t where a = 1|",
         "SELECT a,\r\n       b\r\n  FROM t\r\n WHERE a = 1", -1},
        {"batches kept apart by the target's delimiter", L"Upper", L"select 1\r\ngo\r\nselect 2",
         "SELECT 1\r\nGO\r\n\r\nSELECT 2", -1},
        {"no style of that caption: as written", L"upper", L"select a from t|", "select a from t", 15},
        {"already laid out: the caret mark stays", L"Upper", L"SELECT |1", "SELECT 1", 7},
        {"formatting that fails: as written, and said", L"Broken", L"select a from t|", "select a from t", 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSnipsPref g(nullptr);
        g._keyChar = skSpace;
        auto* s = static_cast<TSnipPref*>(g.AddKid());
        s->FCaption = L"sel";
        s->body = c.body;
        s->fmtStyle = c.styleName;
        TSnips list(&g, false);
        TTarget t;
        t.root = &root;
        bool expanded = false;
        // The snippet is typed key by key. CheckKey is asked first, and a character is put into
        // the editor only when it was not used up. "s", "e" and "l" thus reach the text, and the
        // blank expands the snippet and is not typed. expanded holds the answer to the last key,
        // the one that matters.
        for (wchar_t ch : std::wstring(L"sel ")) {
            expanded = list.CheckKey(ch, t, false);
            if (!expanded) t.ec.PutText(std::wstring(1, ch).c_str());
        }
        EXPECT_TRUE(expanded);
        // Exactly one request is allowed for each snippet, with the name as it was given. That
        // holds for "upper" too, for which no style exists: the target is asked and answers that
        // it did nothing.
        EXPECT_EQ(t.styles, std::vector<std::wstring>{c.styleName});
        const std::wstring text = t.ec.GetText();
        EXPECT_EQ(EncodeUtf8(text), c.want);
        TEditPos p;
        t.ec.GetCurSel(&p);
        EXPECT_EQ(p.sPos, c.caret < 0 ? int(text.size()) : c.caret);
        const bool broken = std::wstring(c.styleName) == L"Broken";
        ASSERT_EQ(t.errors.size(), broken ? 1u : 0u);
        if (broken) {
            EXPECT_NE(t.errors[0].find(L"the style's rules cannot be read"), std::wstring::npos);
        }
    }
}

} // namespace qv

namespace qv {

// Every SQL file of the source tree (catalogue queries, lexer fixtures, scripts), formatted with
// the factory rules of the dialect its path names: a second run changes nothing and the tokens
// stay those of the source apart from keyword case.
TEST(SqlFormatter, EveryScriptOfTheTreeKeepsItsTokensAndFormatsOnce) {
    namespace fs = std::filesystem;
    const fs::path top = fs::path(QV_TEST_DATA_DIR) / ".." / ".." / "..";
    TKwSnips kw(kKeywords, toUpper);
    int n = 0;
    // A folder that is missing is passed over, so the test also runs in a tree with fewer parts.
    // The count at the end keeps that from going unnoticed when too many are gone.
    for (const char* sub : {"assist", "ui", "db", "exec", "explorer", "data"}) {
        if (!fs::exists(top / sub)) continue;
        for (const auto& e : fs::recursive_directory_iterator(top / sub)) {
            if (e.path().extension() != ".sql") continue;
            const std::string p = e.path().generic_string();
            auto has = [&](const char* s) { return p.find(s) != std::string::npos; };
            TFormatOptions o;
            // The whole path is searched and not just the file's name, since the folder often
            // names the dialect. The first match in this order wins, and a path that names none is
            // formatted as Oracle. "/pg" carries its slash so that it can match only at the start
            // of a folder or file name.
            o.dbType = has("postgre") || has("/pg")                      ? dbPostgre
                       : has("mysql") || has("maria")                    ? dbMySql
                       : has("sqlite")                                   ? dbSqlite
                       : has("tsql") || has("mssql") || has("sqlserver") ? dbSqlServer
                       : has("db2")                                      ? dbDB2
                       : has("access")                                   ? dbAccess
                                                                         : dbOracle;
            const std::wstring src = ReadFile(e.path());
            const std::wstring once = Fmt(src, o, &kw);
            SCOPED_TRACE(p);
            EXPECT_EQ(Tokens(once, o.dbType), Tokens(src, o.dbType)) << "only blanks and keyword case change";
            const std::wstring twice = Fmt(once, o, &kw);
            // The texts are too long to be useful in a failure message, so both runs are saved and
            // can be compared with a diff tool. The test goes on with the next script, and one run
            // shows each script that moves.
            if (twice != once) {
                // both runs beside the test's working folder, named after the script
                const std::string stem = e.path().stem().string();
                ADD_FAILURE() << "a second run moved something: see " << stem << ".once.sql and .twice.sql";
                std::ofstream(stem + ".once.sql", std::ios::binary) << EncodeUtf8(once);
                std::ofstream(stem + ".twice.sql", std::ios::binary) << EncodeUtf8(twice);
            }
            ++n;
        }
    }
    EXPECT_GT(n, 50);
}

} // namespace qv

namespace qv {

// Names lined up: what follows each name starts 2 columns after the longest (5 when no AS
// stands between, so that aliases with and without AS share a column).
TEST(SqlFormatter, Alignment) {
    TKwSnips kw(kKeywords, toUpper);
    struct Case {
        const char* name;
        TDbType db;
        const wchar_t* sql;
        const wchar_t* want;
        // The modes exist because the options are tested one at a time: a row for assignments must
        // not have its aliases moved as well.
        int mode; // 1 types only (the default), 2 aliases, 3 assignments, 4 maxAlignLen 10 with aliases
        std::vector<std::wstring> rules;
    };
    // Column numbers worked out: "declare @abcdefghi" is the longest start with 18 characters, so
    // the types begin at 18 + 5 = 23. In the alias row COUNT(*) ends at 7 + 8 = 15; AS starts at
    // 17 and its alias at 20, and an alias without AS starts at 15 + 5 = 20 as well. With
    // maxAlignLen 10 the name that ends at 21 is left out, so bb, ending at 9, sets the column to
    // 14.
    const Case cases[] = {
        {"declarations: names ending at 10, 14, 18 get types at 23",
         dbSqlServer,
         L"declare @a int\ndeclare @abcde varchar(10)\ndeclare @abcdefghi int\nset @a = 1",
         L"declare @a             int\ndeclare @abcde         VARCHAR(10)\ndeclare @abcdefghi     int\nSET @a = 1",
         1,
         {}},
        {"a cursor ends the declarations",
         dbSqlServer,
         L"declare @a int\ndeclare @bb int\ndeclare c cursor for select a from t",
         L"declare @a      int\ndeclare @bb     int\ndeclare c cursor for\nSELECT a\n  FROM t",
         1,
         {}},
        {"one declaration has nothing to line up with", dbSqlServer, L"declare @a int", L"declare @a int", 1, {}},
        {"a routine's declarations up to BEGIN",
         dbOracle,
         L"create procedure p is\n  a number;\n  abc varchar2(10) := 'x';\n  cursor c is select 1 from dual;\nbegin "
         L"null; end;",
         L"CREATE procedure p IS\na       number;\nabc     varchar2(10) := 'x';\ncursor c IS\nSELECT 1\n  FROM "
         L"dual;\n\nBEGIN\n    NULL;\nEND;",
         1,
         {}},
        {"column definitions; constraints and names alone on their line stay",
         dbPostgre,
         L"create table t (id int not null, long_name text, constraint pk primary key (id), tail\n)",
         L"CREATE TABLE t (\n    id            int NOT NULL,\n    long_name     text,\n    constraint pk PRIMARY KEY "
         L"(id),\n    tail\n)",
         1,
         {}},
        {"parameter modes are passed over",
         dbPostgre,
         L"create procedure p (in a int, out bbb text) as select 1",
         L"CREATE PROCEDURE p (\n    IN a        int,\n    out bbb     text\n) AS\nSELECT 1",
         1,
         {L"CREATE PROCEDURE ... (\r\n    ...,\r\n    ...\r\n) AS", L"SELECT ...,\r\n       ...\r\n  FROM ..."}},
        {"aliases with and without AS share a column",
         dbPostgre,
         L"select a as x, bbb y, count(*) cnt, c from t tt",
         L"SELECT a         AS x,\n       bbb          y,\n       COUNT(*)     cnt,\n       c\n  FROM t            tt",
         2,
         {}},
        {"aliases end at WHERE",
         dbPostgre,
         L"select a x, bb y from t where c d",
         L"SELECT a      x,\n       bb     y\n  FROM t\n WHERE c d",
         2,
         {}},
        {"a literal ends where the dialect ends it",
         dbMySql,
         L"select 'it\\'s' x, bb y from t",
         L"SELECT 'it\\'s'     x,\n       bb          y\n  FROM t",
         2,
         {}},
        {"maxAlignLen: a name beyond column 10 keeps its spacing",
         dbPostgre,
         L"select a x, bb y, very_long_name z from t",
         L"SELECT a      x,\n       bb     y,\n       very_long_name z\n  FROM t",
         4,
         {}},
        {"assignments of UPDATE",
         dbPostgre,
         L"update t set a = 1, bbbb = 2",
         L"UPDATE t\n   SET a        = 1,\n       bbbb     = 2",
         3,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFormatOptions o;
        o.dbType = c.db;
        // Mode 1 switches on neither of these two and thus shows what the options do by default,
        // which includes the alignment of types.
        o.alignAlias = c.mode == 2 || c.mode == 4;
        o.alignAssign = c.mode == 3;
        if (c.mode == 4) o.maxAlignLen = 10;
        // A row with rules of its own tests the lines inside the brackets. With 0 the brackets are
        // never joined, so a short parameter list stays on several lines and has something to line
        // up.
        if (!c.rules.empty()) o.maxBrkLen = 0;
        const std::wstring got = Lf(Fmt(c.sql, o, &kw, c.rules));
        EXPECT_EQ(EncodeUtf8(got), EncodeUtf8(c.want));
        EXPECT_EQ(EncodeUtf8(Lf(Fmt(got, o, &kw, c.rules))), EncodeUtf8(got)) << "a second run changes nothing";
        EXPECT_EQ(Tokens(got, c.db), Tokens(c.sql, c.db));
        // The same text is formatted once more with the three alignments off. Only the tokens are
        // compared, since the layout differs, and this shows that it was the alignment that made
        // the columns.
        o.alignTypes = o.alignAlias = o.alignAssign = false;
        EXPECT_EQ(Tokens(Fmt(c.sql, o, &kw, c.rules), c.db), Tokens(c.sql, c.db));
    }
}

// Transact-SQL bodies: one statement or a BEGIN ... END block under IF, WHILE and ELSE.
TEST(SqlFormatter, TransactSqlControlFlow) {
    // Adds the control words to the common list, so that IF, WHILE, PRINT and BREAK appear in
    // capitals. tran and trigger are still missing from it and keep their lower case in the
    // expected texts.
    TKwSnips kw(std::wstring(kKeywords) + L",if,while,print,declare,try,catch,break,rollback", toUpper);
    TFormatOptions o;
    o.dbType = dbSqlServer;
    struct Case {
        const char* name;
        const wchar_t* sql;
        const wchar_t* want;
    };
    // In the first row ELSE takes the one statement behind it, so SELECT 3 returns to the left
    // edge. In the nested row the first ELSE belongs to the inner IF and stands at its
    // indentation, and the second goes back to the outer one. BEGIN under TRY must pair with END
    // TRY although an END of CASE comes first. INSERT and UPDATE in a trigger's head, and
    // UPDATE(a) in a condition, start no statement.
    const Case cases[] = {
        {"IF and ELSE take one statement each", L"if @a = 1 select 1 else select 2\nselect 3",
         L"IF @a = 1\n    SELECT 1\nELSE\n    SELECT 2\nSELECT 3"},
        {"a block under IF; the condition's subquery keeps its layout",
         L"if exists (select 1 from t) begin update t set a = 1 delete from u end else begin select 3 end",
         L"IF EXISTS (SELECT 1\n             FROM t)\nBEGIN\n    UPDATE t\n       SET a = 1\n\n    DELETE FROM "
         L"u\nEND\nELSE\nBEGIN\n    SELECT 3\nEND"},
        {"nested IF takes the ELSE; ELSE IF stays on one line",
         L"if @a = 1 if @b = 2 select 1 else select 2 else if @a = 3 print 'x' else begin print 'y' end",
         L"IF @a = 1\n    IF @b = 2\n        SELECT 1\n    ELSE\n        SELECT 2\nELSE IF @a = 3\n    PRINT "
         L"'x'\nELSE\nBEGIN\n    PRINT 'y'\nEND"},
        {"WHILE with terminated statements", L"while 1 = 1 begin if @i > 3 break; set @i += 1; end",
         L"WHILE 1 = 1\nBEGIN\n    IF @i > 3\n        BREAK;\n    SET @i += 1;\nEND"},
        {"TRY and CATCH blocks; CASE ... END is no block end",
         L"begin try select case when a = 1 then 'a' else 'b' end from t end try begin catch select 1 end catch",
         L"BEGIN TRY\n    SELECT CASE\n               WHEN a = 1 THEN 'a'\n               ELSE 'b'\n           END\n   "
         L"   FROM t\nEND TRY\n"
         L"BEGIN CATCH\n    SELECT 1\nEND CATCH"},
        {"BEGIN TRAN is a statement; a routine's body after AS",
         L"begin tran\ncreate trigger tr on t after insert, update as if update(a) begin rollback end",
         L"BEGIN tran\nCREATE trigger tr ON t after INSERT, UPDATE AS\nIF UPDATE(a)\nBEGIN\n    ROLLBACK\nEND"},
        {"GRANT keeps its statement words", L"grant select, insert on t to u", L"grant SELECT, INSERT ON t to u"},
        {"an END without a block is left to the code", L"select 1 end", L"SELECT 1\nEND"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring got = Lf(Fmt(c.sql, o, &kw));
        EXPECT_EQ(EncodeUtf8(got), EncodeUtf8(c.want));
        EXPECT_EQ(EncodeUtf8(Lf(Fmt(got, o, &kw))), EncodeUtf8(got)) << "a second run changes nothing";
        EXPECT_EQ(Tokens(got, o.dbType), Tokens(c.sql, o.dbType));
    }
}

} // namespace qv

namespace qv {

// In a host's script mode a line that starts with "!!" is a command of the host: it ends the
// statement before it and stays as it is written. Elsewhere "!!" is code like any other.
TEST(SqlFormatter, HostCommandLinesOfTheScriptMode) {
    TKwSnips kw(kKeywords, toUpper);
    struct Case {
        const char* name;
        TDbType db;
        bool host;
        const wchar_t* sql;
        const wchar_t* want;
    };
    // Two conditions have to be met, the script mode and Transact-SQL; the last two rows each take
    // one of them away. In the second row the command cuts the SELECT in two. What follows it
    // starts anew, belongs to no rule any more and therefore stays on one line as "b FROM t",
    // where just the keyword changes its case.
    const Case cases[] = {
        {"the command ends the statement before it", dbSqlServer, true, L"select a from t\n!!dir /b  c:\\x\nselect 1",
         L"SELECT a\n  FROM t\n\n!!dir /b  c:\\x\nSELECT 1"},
        {"leading blanks, and a statement under way", dbSqlServer, true, L"select a,\n  !!cls\nb from t",
         L"SELECT a,\n\n!!cls\nb FROM t"},
        {"no script mode", dbSqlServer, false, L"select a from t\n!!dir\nselect 1",
         L"SELECT a\n  FROM t\n       !!dir\n\nSELECT 1"},
        {"not Transact-SQL", dbPostgre, true, L"select a from t\n!!dir\nselect 1",
         L"SELECT a\n  FROM t\n       !!dir\n       SELECT 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFormatOptions o;
        o.dbType = c.db;
        TFormatRun run;
        run.hostCommands = c.host;
        const std::wstring got = Lf(Fmt(c.sql, o, &kw, {}, run));
        EXPECT_EQ(EncodeUtf8(got), EncodeUtf8(c.want));
        EXPECT_EQ(EncodeUtf8(Lf(Fmt(got, o, &kw, {}, run))), EncodeUtf8(got)) << "a second run changes nothing";
    }
    // The editor adapters of the hosts that have the mode say so.
    TStyleFixture f(toUpper);
    // The fixture makes a PostgreSQL group, so the dialect is changed before the manager is made.
    // Without that the command line would be code for each of the editors below.
    f.group.dbType = dbSqlServer;
    TFormatManager m(f.style);
    // The option is not given here; the manager has to derive it from the kind of editor. The line
    // must survive at the left edge for the first two and be laid out as code for ecStandard.
    for (TEditCode code : {ecVsEdit, ecWpfEdit, ecStandard}) {
        SCOPED_TRACE(int(code));
        TEditManager em(new TMemEditCtrl(L"select a from t\n!!dir\nselect 1"));
        em.ec->code = code;
        ASSERT_TRUE(m.Format(em, true, L""));
        // The search includes both line ends, so an indented "!!dir" does not count. It looks for
        // LF alone because the text came with LF and the manager keeps the line ends it finds.
        EXPECT_EQ(em.ec->GetText().find(L"\n!!dir\n") != std::wstring::npos, code != ecStandard);
    }
}

} // namespace qv

namespace qv {

// The servers' own scripts (the Debian source packages that scripts/deps.sh fetches, under
// build/deps/src or QV_DEPS_ROOT/src): each formats in both styles to a text that holds the
// same tokens, and that a second run leaves as it is.
TEST(SqlFormatter, TheServersOwnScriptsKeepTheirTokensAndFormatOnce) {
    namespace fs = std::filesystem;
    // A variable that is set but empty counts as not set, so the fallback beside the test data is
    // used in both cases.
    const char* root = std::getenv("QV_DEPS_ROOT");
    const fs::path src =
        (root && *root ? fs::path(root) : fs::path(QV_TEST_DATA_DIR) / ".." / ".." / ".." / "build" / "deps") / "src";
    struct Case {
        const char* package;
        const char* under; // folder of the scripts inside the package's tree
        TDbType db;
        size_t atLeast;
    } cases[] = {
        {"postgresql", "src/test/regress/sql", dbPostgre, 150},
        {"mariadb", "scripts", dbMySql, 100},
        {"sqlite3", "ext", dbSqlite, 2},
    };
    TKwSnips kw(kKeywords, toUpper);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.package);
        fs::path dir;
        std::error_code ec;
        // The error code given to the iterator turns a missing folder into an empty walk instead
        // of an exception. dir then stays empty, and the assertion after the loop says which
        // package was not found. The walk stops at the first folder that fits.
        for (fs::recursive_directory_iterator it(src, ec), end; it != end && dir.empty(); it.increment(ec)) {
            // Packages lie near the top, and their trees are large. Folders deeper than this are
            // looked at but not entered, which keeps the search short.
            if (it.depth() > 2) it.disable_recursion_pending();
            const std::string name = it->path().filename().string();
            // Only the start of the folder's name is compared, so that a version may follow the
            // package's name. The folder inside it has to exist too, which passes over other
            // folders that begin with the same word.
            if (it->is_directory() && name.rfind(c.package, 0) == 0 && fs::is_directory(it->path() / c.under))
                dir = it->path() / c.under;
        }
        ASSERT_FALSE(dir.empty()) << "no " << c.package << " source tree under " << src;
        size_t files = 0, chars = 0;
        for (const auto& e : fs::recursive_directory_iterator(dir)) {
            if (e.path().extension() != ".sql") continue;
            const std::wstring text = ReadFile(e.path());
            ++files;
            chars += text.size();
            TFormatOptions o;
            o.dbType = c.db;
            for (bool left : {false, true}) {
                SCOPED_TRACE(e.path().string() + (left ? " (left style)" : ""));
                const std::vector<std::wstring> texts = left ? kLeftStyle : std::vector<std::wstring>();
                const std::wstring once = Fmt(text, o, &kw, texts);
                const auto want = Tokens(text, c.db), got = Tokens(once, c.db);
                // A file can have many thousands of tokens, so the first one that differs is
                // reported and not both lists. The second run is skipped in that case, as it would
                // start from a text that is already wrong.
                if (got != want) {
                    size_t k = 0;
                    while (k < got.size() && k < want.size() && got[k] == want[k]) ++k;
                    ADD_FAILURE() << "token " << k << " differs: " << (k < want.size() ? EncodeUtf8(want[k]) : "(end)")
                                  << " became " << (k < got.size() ? EncodeUtf8(got[k]) : "(end)");
                    continue;
                }
                const std::wstring twice = Fmt(once, o, &kw, texts);
                if (twice != once) {
                    size_t k = 0;
                    while (k < once.size() && k < twice.size() && once[k] == twice[k]) ++k;
                    // Shows 120 characters of each text, starting 60 before the first difference,
                    // or from the start of the text when the difference comes earlier. k never
                    // exceeds either length, so both cuts begin inside their text.
                    ADD_FAILURE() << "a second run changes the text at " << k << ": ..."
                                  << EncodeUtf8(once.substr(k > 60 ? k - 60 : 0, 120)) << "... became ..."
                                  << EncodeUtf8(twice.substr(k > 60 ? k - 60 : 0, 120));
                }
            }
        }
        // The lowest number of scripts expected from the package. It catches a source tree that
        // was unpacked in part, for which the loop above would find little to complain about.
        EXPECT_GE(files, c.atLeast);
        std::printf("%s: %zu scripts, %zu characters\n", c.package, files, chars);
    }
}

} // namespace qv

// The servers' own clients (psql, mariadb, sqlite3) run natively; the Windows build has none.
#ifndef _WIN32
namespace qv {

namespace {

// Runs a command line with a file as its input; its output and errors together.
std::string RunWithInput(const std::string& cmd, const std::filesystem::path& input) {
    std::string out;
    // The errors are sent into the same stream as the output, so a message stays at its place
    // among the rows and a changed order shows in the comparison. The client's exit status is not
    // looked at; the tests judge by the text alone.
    if (FILE* p = popen((cmd + " < '" + input.string() + "' 2>&1").c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        pclose(p);
    }
    return out;
}

// A client's output without what names the script's lines and layout: the "psql:<stdin>:12:"
// prefix, the echo of the statement under an error (its LINE and caret lines), and the blanks
// and case of the statement a PL/pgSQL error quotes (QUERY, SQL expression, SQL statement).
std::string WithoutLayout(const std::string& s) {
    std::istringstream in(s);
    std::string r, line;
    // What the previous line leaves for the next one. caret: a LINE line was dropped and the line
    // with its caret may follow. echo: between the two rules of dashes around an echoed statement.
    // quoted: inside a statement that an error quotes over several lines.
    bool caret = false, echo = false, quoted = false;
    while (std::getline(in, line)) {
        // PL/pgSQL names the line of a routine's body ("PL/pgSQL function f() line 3 at RAISE")
        for (size_t f = 0; (f = line.find("PL/pgSQL function ", f)) != std::string::npos; ++f) {
            const size_t l = line.find(" line ", f), at = line.find(" at ", f);
            if (l == std::string::npos || (at != std::string::npos && at < l)) continue;
            size_t e = l + 6;
            while (e < line.size() && std::isdigit(static_cast<unsigned char>(line[e]))) ++e;
            if (e > l + 6) line.erase(l, e - l);
        }
        const bool quotes = line.rfind("QUERY:", 0) == 0 || line.find("SQL expression \"") != std::string::npos ||
                            line.find("SQL statement \"") != std::string::npos;
        if (quotes || (quoted && !line.empty() && line[0] == ' ')) {
            // Takes off the line end written before, so that a statement quoted over three lines
            // and the same one over one line give the same text. "QUERY:  SELECT a" followed by "
            // FROM t" becomes "query:selectafromt". quoted is set only after such a line end was
            // written, so there is one to remove.
            if (!quotes) r.pop_back(); // a line of the quoted statement joins the one before
            for (char c : line)
                if (!std::isspace(static_cast<unsigned char>(c)))
                    r += char(std::tolower(static_cast<unsigned char>(c)));
            r += "\n";
            quoted = true;
            continue;
        }
        quoted = false;
        if (line.rfind("psql:", 0) == 0) {
            // The first search starts behind "psql:" and finds the colon after the input's name,
            // the second finds the one after the line number. "psql:<stdin>:12: ERROR" keeps "
            // ERROR". With fewer colons the line stays whole.
            size_t k = line.find(':', 5);
            if (k != std::string::npos) k = line.find(':', k + 1);
            if (k != std::string::npos) line = line.substr(k + 1);
        }
        if (line.rfind("LINE ", 0) == 0) {
            caret = true;
            continue;
        }
        // the mariadb client echoes a failing statement between two rules of dashes
        if (line == "--------------") {
            // Both rules of dashes flip the state and are dropped, and what stands between them is
            // dropped below. The test comes before the ones that follow it, so an echoed line
            // cannot be taken for an error.
            echo = !echo;
            continue;
        }
        if (echo) continue;
        // Only the line right behind a LINE line can be dropped here. Any other line resets the
        // state further down, so a result row made of blanks or carets is kept.
        if (caret && line.find_first_not_of(" ^") == std::string::npos) {
            caret = false;
            continue;
        }
        // MariaDB's errors name the line of the script
        if (line.rfind("ERROR ", 0) == 0 && line.find(" at line ") != std::string::npos)
            line = line.substr(0, line.find(" at line "));
        caret = false;
        // an error quotes the word it stopped at as written, in the case of the text
        if (line.find("syntax error at or near") != std::string::npos)
            for (char& c : line) c = char(std::tolower(static_cast<unsigned char>(c)));
        r += line + "\n";
    }
    return r;
}

// A missing setting is reported as a failure but does not stop the test at this point; the caller
// goes on with an empty text. This lets one run name each variable that is not set.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !*v) ADD_FAILURE() << name << " is not set: run scripts/servers.sh start and source build/servers/env.sh";
    return v ? v : "";
}

// Holds the files of one test in a folder named after the process, and removes the folder with
// everything in it at the end of the scope. The paths that Write returns are valid only as long as
// the object lives.
struct TServerScripts {
    std::filesystem::path tmp = std::filesystem::temp_directory_path() / ("qv_fmt_run_" + std::to_string(getpid()));
    TServerScripts() { std::filesystem::create_directories(tmp); }
    ~TServerScripts() { std::filesystem::remove_all(tmp); }
    // The script and its formatted copy as files of their own.
    std::pair<std::filesystem::path, std::filesystem::path> Write(const std::filesystem::path& f, TDbType db,
                                                                  int maxLineLen = -1) {
        const std::wstring text = ReadFile(f);
        TKwSnips kw(kKeywords, toUpper);
        TFormatOptions o;
        o.dbType = db;
        // The default of -1 leaves the formatter's own line length in place. It cannot be 0, since
        // 0 is a value that may be asked for.
        if (maxLineLen >= 0) o.maxLineLen = maxLineLen;
        // The original is written anew as well, from the decoded text, so that both files pass
        // through the same encoding and differ in nothing but the formatting. Both keep the
        // script's name behind their prefix, which helps when a failure has to be traced.
        const auto a = tmp / ("a_" + f.filename().string()), b = tmp / ("b_" + f.filename().string());
        std::ofstream(a, std::ios::binary) << EncodeUtf8(text);
        std::ofstream(b, std::ios::binary) << EncodeUtf8(Lf(Fmt(text, o, &kw))); // the clients here read LF
        return {a, b};
    }
};

} // namespace

// Formatted scripts of the servers' own sources run on their servers with the results of the
// originals: every row, notice and error the client prints is the same (only the client's
// naming of script lines is left out). The password goes to the clients through their
// environment, never on a command line.
TEST(FormattedScripts, RunOnTheirServersWithTheSameResults) {
    namespace fs = std::filesystem;
    const char* root = std::getenv("QV_DEPS_ROOT");
    const fs::path src =
        (root && *root ? fs::path(root) : fs::path(QV_TEST_DATA_DIR) / ".." / ".." / ".." / "build" / "deps") / "src";
    auto find = [&](const char* package, const char* under) {
        std::error_code ec;
        for (fs::recursive_directory_iterator it(src, ec), end; it != end; it.increment(ec)) {
            if (it.depth() > 2) it.disable_recursion_pending();
            if (it->is_directory() && it->path().filename().string().rfind(package, 0) == 0 &&
                fs::is_directory(it->path() / under))
                return it->path() / under;
        }
        return fs::path();
    };
    TServerScripts scripts;

    // PostgreSQL: each regression script in a new database of its own, once as written, once formatted.
    {
        const fs::path dir = find("postgresql", "src/test/regress/sql");
        ASSERT_FALSE(dir.empty()) << "no PostgreSQL source tree under " << src;
        const std::string pswd = Env("QV_PG_PSWD");
        // The clients inherit the environment of this process. The last argument overwrites a
        // password that was set before.
        setenv("PGPASSWORD", pswd.c_str(), 1);
        // -X keeps the user's own start-up file out and -q leaves out the client's chatter, so the
        // output depends on the script and not on the machine.
        const std::string conn =
            "psql -X -q -h " + Env("QV_PG_HOST") + " -p " + Env("QV_PG_PORT") + " -U " + Env("QV_PG_USER");
        const fs::path admin = scripts.tmp / "admin.sql";
        for (const char* name : {"boolean", "char",    "varchar",       "text",     "int2",  "int4",      "int8",
                                 "float4",  "numeric", "select_having", "case",     "union", "subselect", "arrays",
                                 "json",    "window",  "with",          "rowtypes", "enum",  "plpgsql"}) {
            SCOPED_TRACE(name);
            const auto [a, b] = scripts.Write(dir / (std::string(name) + ".sql"), dbPostgre);
            std::string got[2];
            for (int k = 0; k < 2; ++k) {
                // The database is dropped and made again before each of the two runs. Objects left
                // by the original would otherwise make the formatted script fail with "already
                // exists". The message level is raised first because dropping a database that does
                // not exist gives a notice, and the next line insists on no output at all.
                std::ofstream(admin) << "SET client_min_messages = warning;\nDROP DATABASE IF EXISTS "
                                        "qv_fmt_run;\nCREATE DATABASE qv_fmt_run TEMPLATE template0;\n";
                ASSERT_EQ(RunWithInput(conn + " -d " + Env("QV_PG_DB"), admin), "");
                got[k] = WithoutLayout(RunWithInput(conn + " -d qv_fmt_run", k ? b : a));
            }
            // Two failed connections would give the same short message and count as equal. The
            // minimum length makes sure that there were results to compare.
            EXPECT_GT(got[0].size(), 100u) << "the script printed its results";
            EXPECT_EQ(got[1], got[0]);
        }
        // Clears up after the last script. If the test ended earlier the database stays behind,
        // which does no harm, as the next run drops it before it starts.
        std::ofstream(admin) << "DROP DATABASE IF EXISTS qv_fmt_run;\n";
        RunWithInput(conn + " -d " + Env("QV_PG_DB"), admin);
    }

    // MariaDB: the sys schema's functions, procedures and views, created in a new database,
    // then what the server made of them.
    {
        const fs::path dir = find("mariadb", "scripts/sys_schema");
        ASSERT_FALSE(dir.empty()) << "no MariaDB source tree under " << src;
        const std::string pswd = Env("QV_MY_PSWD");
        setenv("MYSQL_PWD", pswd.c_str(), 1);
        // --force makes the client go on after an error, so a statement the server refuses does
        // not hide the results of the ones behind it. The refusal itself appears in both outputs
        // and has to be the same.
        const std::string conn =
            "mariadb --force -h " + Env("QV_MY_HOST") + " -P " + Env("QV_MY_PORT") + " -u " + Env("QV_MY_USER");
        const fs::path admin = scripts.tmp / "admin.sql";
        std::vector<fs::path> files;
        for (const char* sub : {"functions", "procedures", "views/i_s"})
            for (const auto& e : fs::directory_iterator(dir / sub))
                if (e.path().extension() == ".sql") files.push_back(e.path());
        // A folder is listed in no fixed order. The files are sorted once and that order serves
        // both rounds, because the files of a round share one database and the outputs are joined
        // in sequence.
        std::sort(files.begin(), files.end());
        EXPECT_GE(files.size(), 40u);
        std::string got[2];
        // Round 0 loads the originals and round 1 the formatted copies, each into a fresh
        // database. Unlike the PostgreSQL part, the database is made once for the whole set and
        // not for each file. The file's name goes before its output, so a difference can be found
        // in the joined text.
        for (int k = 0; k < 2; ++k) {
            std::ofstream(admin) << "DROP DATABASE IF EXISTS qv_fmt_run; CREATE DATABASE qv_fmt_run;\n";
            ASSERT_EQ(RunWithInput(conn, admin), "");
            for (const fs::path& f : files) {
                const auto [a, b] = scripts.Write(f, dbMySql);
                got[k] += f.filename().string() + ":\n" + WithoutLayout(RunWithInput(conn + " qv_fmt_run", k ? b : a));
            }
            // Asks for facts about the routines and leaves out their bodies, which would differ in
            // layout by design. Both queries are ordered, so the rows come in the same sequence in
            // both rounds. This result is not passed through WithoutLayout.
            std::ofstream(admin) << "SELECT ROUTINE_TYPE, ROUTINE_NAME, DATA_TYPE, IS_DETERMINISTIC, SQL_DATA_ACCESS "
                                    "FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = 'qv_fmt_run' ORDER BY 2;\n"
                                    "SELECT TABLE_NAME, VIEW_DEFINITION FROM information_schema.VIEWS "
                                    "WHERE TABLE_SCHEMA = 'qv_fmt_run' ORDER BY 1;\n";
            got[k] += RunWithInput(conn, admin);
        }
        // One routine of the schema has to show up by name. If nothing had been created, two equal
        // lists of errors would pass the comparison below.
        EXPECT_NE(got[0].find("format_bytes"), std::string::npos) << got[0].substr(0, 2000);
        EXPECT_EQ(got[1], got[0]);
        std::ofstream(admin) << "DROP DATABASE IF EXISTS qv_fmt_run;\n";
        RunWithInput(conn, admin);
    }

    // SQLite: the recursive queries of its sources, through its own shell.
    {
        const fs::path dir = find("sqlite3", "ext/wasm/sql");
        ASSERT_FALSE(dir.empty()) << "no SQLite source tree under " << src;
        for (const auto& e : fs::directory_iterator(dir)) {
            if (e.path().extension() != ".sql") continue;
            SCOPED_TRACE(e.path().filename().string());
            const auto [a, b] = scripts.Write(e.path(), dbSqlite);
            // Each run has a database in memory that ends with the client, so nothing needs to be
            // dropped. The outputs are compared as they are, with no line taken out or changed.
            const std::string want = RunWithInput("sqlite3 :memory:", a);
            EXPECT_GT(want.size(), 50u);
            EXPECT_EQ(RunWithInput("sqlite3 :memory:", b), want);
        }
    }
}

// PostgreSQL's own operators, literal prefixes, COPY data and the script's own quoting rules,
// formatted with lines short enough to wrap everywhere: the formatted script gives psql the
// same results, errors included ("!=-" is one operator, which does not exist).
TEST(FormattedScripts, PostgreSqlOperatorsPrefixesAndQuotingRunAlike) {
    TServerScripts scripts;
    const auto f = scripts.tmp / "pg_ops.sql";
    // Written to a file first, since the clients read their script as input. The quoting is
    // switched off and on again within the script: the backslash in 'a\'b;' hides the quote, while
    // the one in 'g\' after the reset is a plain character. A formatter that kept one reading for
    // the whole script would lose track of where the strings end.
    std::ofstream(f, std::ios::binary)
        << "select point '(0,0)' <-> point '(3,4)' as dist, 1 <-> 1 as none;\n"
           "select 1 !=- 1;\n"
           "select 2 =-1 as f, 3 <-1 as g;\n"
           "select '{\"a\":{\"b\":1}}'::json->'a'->>'b' as v, make_interval(days => 1) as i;\n"
           "select B'0011' = B'11' as same, B'0011'::text as bits, X'1F'::text as hex, U&'d\\0061t' as u;\n"
           "set standard_conforming_strings = off;\n"
           "select 'a\\'b;' as quoted, 'c\\\\d' as slash, E'e\\tf' as esc;\n"
           "reset standard_conforming_strings;\n"
           "select 'g\\' as plain;\n"
           "create temp table qv_cp(a text);\n"
           "copy qv_cp from stdout;\n"
           "select  1 ;\n"
           "\\.\n"
           "select a from qv_cp;\n";
    // 16 characters is less than most of the lines above need, so wraps fall beside operators,
    // prefixes and literals, the places where a break could change what the server reads.
    const auto [a, b] = scripts.Write(f, dbPostgre, 16);
    const std::string pswd = Env("QV_PG_PSWD");
    setenv("PGPASSWORD", pswd.c_str(), 1);
    const std::string conn = "psql -X -q -h " + Env("QV_PG_HOST") + " -p " + Env("QV_PG_PORT") + " -U " +
                             Env("QV_PG_USER") + " -d " + Env("QV_PG_DB");
    const std::string want = WithoutLayout(RunWithInput(conn, a));
    // The script has to fail in places, and in the same way in both versions. If the formatter
    // split the operator into "!=" and "-", the statement would succeed and this difference would
    // show up. The row from COPY has two blanks between its words, which shows that data was not
    // laid out as SQL.
    EXPECT_NE(want.find("operator does not exist"), std::string::npos) << want;
    EXPECT_NE(want.find("select  1"), std::string::npos) << "the COPY row came back as it was: " << want;
    EXPECT_EQ(WithoutLayout(RunWithInput(conn, b)), want) << ReadFile(b).size();
}

} // namespace qv
#endif

namespace qv {

// What the clients and servers read differently from plain SQL stays as they read it.
TEST(SqlFormatter, ClientCommandsDataAndOperatorsKeepTheirMeaning) {
    // copy, stdin and delimiter are added and stdout is not. That is why two rows that differ in
    // little else expect STDIN in capitals and stdout as written.
    TKwSnips kw(std::wstring(kKeywords) + L",copy,stdin,delimiter", toUpper);
    struct Case {
        const char* name;
        TDbType db;
        const wchar_t* sql;
        const wchar_t* want;
        bool left; // with the left style's BEGIN rule
    };
    // "a=-1" is spread to "a = -1" but "a !=- b" is left alone: PostgreSQL lets an operator end in
    // a minus only if it holds certain other symbols, and "!" is one of them. In the row with the
    // SET, 'a\' , b' is a single literal because the backslash hides the quote; read the other way
    // it would end after the backslash and " , b" would be spaced as code.
    const Case cases[] = {
        {"psql commands are the client's words", dbPostgre, L"\\pset null '(null)'\nselect 1 \\gset\n\\set x :y 'a  b'",
         L"\\pset null '(null)'\nSELECT 1 \\gset\n\\set x :y 'a  b'", false},
        {"rows of COPY FROM STDIN are data", dbPostgre, L"copy t from stdin;\n1\tselect  a\n- 0.5\t\\N\n\\.\nselect 2;",
         L"COPY t FROM STDIN;\n1\tselect  a\n- 0.5\t\\N\n\\.\nSELECT 2;", false},
        {"only a line that holds \\. alone ends the rows", dbPostgre,
         L"copy t from stdin;\n\\.x\nselect  a\n\\.\nselect 2;", L"COPY t FROM STDIN;\n\\.x\nselect  a\n\\.\nSELECT 2;",
         false},
        {"operators of one or more symbols stay whole", dbPostgre,
         L"select j#>array['a','b'], j #>> '{a}', a <@ b, a @> b, x @@ y from t",
         L"SELECT j#> array['a', 'b'],\n       j #>> '{a}',\n       a <@ b,\n       a @> b,\n       x @@ y\n  FROM t",
         false},
        {"a name glued to a number stays glued", dbPostgre, L"select 0.0e1a", L"SELECT 0.0e1a", false},
        {"PostgreSQL operators are read as the server reads them", dbPostgre,
         L"select a<->b, a <->> b, a<->>>b, a !=- b, a=-1 from t",
         L"SELECT a<->b,\n       a <->> b,\n       a<->>>b,\n       a !=- b,\n       a = -1\n  FROM t", false},
        {"rows of COPY FROM STDOUT are data", dbPostgre, L"copy t from stdout;\nselect  a\n\\.\nselect 2;",
         L"COPY t FROM stdout;\nselect  a\n\\.\nSELECT 2;", false},
        {"literals are read as the script's SET leaves them", dbPostgre,
         L"set standard_conforming_strings = off;\nselect 'a\\' , b' from t;",
         L"SET standard_conforming_strings = off;\nSELECT 'a\\' , b'\n  FROM t;", false},
        {"BEGIN; starts a transaction, not a block", dbPostgre, L"begin;\nselect 1;\ncommit;",
         L"BEGIN;\nSELECT 1;\ncommit;", true},
        {"DELIMITER after END$$ is still the client's command", dbMySql,
         L"delimiter $$\ncreate function f() returns int begin return 1; end$$\ndelimiter ;\nselect 1;",
         L"DELIMITER $$\nCREATE function f() returns int\nBEGIN\n    return 1;\nEND$$\n\nDELIMITER ;\nSELECT 1;", true},
        {"a name given after AS keeps its spelling (MySQL names the column by it)", dbMySql,
         L"select count(*) as count from t", L"SELECT COUNT(*) AS count\n  FROM t", false},
        {"a name in a column list keeps its spelling too", dbMySql, L"create view v (a, count) as select 1, null",
         L"CREATE VIEW v (a, count) AS\nSELECT 1,\n       NULL", false},
        {"a column named delimiter is a name", dbMySql, L"select a,\ndelimiter from t;",
         L"SELECT a,\n       DELIMITER\n  FROM t;", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFormatOptions o;
        o.dbType = c.db;
        // The rows marked left need a rule that opens a block at BEGIN. Such a rule is what could
        // go wrong there: it must not take "BEGIN;" for the start of a block, and it must still
        // close at "END$$" so that the DELIMITER line is seen.
        const std::vector<std::wstring> texts = c.left ? kLeftStyle : std::vector<std::wstring>();
        const std::wstring got = Lf(Fmt(c.sql, o, &kw, texts));
        EXPECT_EQ(EncodeUtf8(got), EncodeUtf8(c.want));
        EXPECT_EQ(EncodeUtf8(Lf(Fmt(got, o, &kw, texts))), EncodeUtf8(got)) << "a second run changes nothing";
    }
}

} // namespace qv

namespace qv {

// Texts the user is still typing, and spacing the source gives a meaning to: a second run
// changes nothing, and no blank that separates two tokens is taken out.
TEST(SqlFormatter, UnfinishedBlocksFormatOnceAndADotBeforeANumberKeepsItsBlank) {
    struct Case {
        const char* name;
        TDbType db;
        const wchar_t* sql;
        int maxLineLen = 0;      // 0: the default
        bool plainTokens = true; // the plain token reader reads the text as the client does
    };
    const Case cases[] = {
        {"a block without its end", dbOracle, L"declare v number; begin"},
        {"a block without its end, with a statement", dbOracle, L"declare v number; begin select 1 into v from dual;"},
        {"a body of declarations only", dbOracle, L"declare v number;"},
        {"a begin alone", dbOracle, L"begin"},
        {"a PL/pgSQL body without its end", dbPostgre, L"declare v int; begin"},
        {"T-SQL", dbSqlServer, L"begin try select 1"},
        {"a name, a dot and a number", dbOracle, L"select a. 5 from t"},
        {"a name, a dot and a comma", dbDB2, L"select a. ,, b .c from t", 40},
        // The wrap before the statement's first word is no line of it: no blank line after it.
        {"a statement wrapped before its first word", dbMySql,
         L"begin null;\nexception\n when no_data_found then dbms_output.put_line('none');\n when others then "
         L"raise;\nend;",
         40},
        // A wrap after "delimiter b" would make the line the client's DELIMITER command.
        {"a line of a statement starting with the word delimiter, wrapped", dbMySql,
         L"create table t (a int,\ndelimiter  b a_name_too_long_for_the_line_after_it", 40},
        // MySQL's "--" before a line end starts a comment; followed by "-" it is two minus signs.
        {"a run of minus signs longer than the line", dbMySql, L"select 1 ------------------------------------------b",
         40},
        // ... and before a blank: a run of minus signs ending in such a comment keeps it glued.
        {"minus signs before a comment at the line end", dbMySql,
         L"create table t (a integer primary key, ---------------------------------\nb int)", 40},
        // The backquote that quotes names can also be the client's terminator, which the client
        // looks for before it looks for a quote (the plain reader sees a quoted name).
        {"a DELIMITER whose terminator is the backquote", dbMySql, L"delimIter`\np-A,H.,H.`\u00ff_.f-f-f,H.\u00ff,H,H.",
         40, false},
        // A line end between a name's dot and the closing bracket changes nothing of the layout.
        {"a dot before a line end and a closing bracket", dbNetezza, L"create table(.\r)", 40},
        {"a dot glued to a closing bracket", dbOracle, L"create table t(a.)"},
        // Two words after the word DELIMITER are no client command; joined they would be one.
        {"the word delimiter mid-statement before two symbols", dbMySql, L"e\nd\ndelimiter\x15(\x15=", 40},
        // A line break after a name's dot joins as the layout spaces the tokens: without a blank.
        {"a line end between a name's dot and the next name", dbNetezza, L"create table(.\rc)", 40},
        {"a line end after a name's dot and after a number's point", dbOracle,
         L"create table t (a int, b.\nc int, d number(1.\ne5))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFormatOptions o;
        o.dbType = c.db;
        if (c.maxLineLen) o.maxLineLen = c.maxLineLen;
        TFormatRun run;
        // The PostgreSQL rows are read as the inside of a routine's body, where declare and begin
        // open a block instead of a transaction.
        run.plBody = c.db == dbPostgre;
        // No keyword list is used and the line ends are not unified, so the two runs have to agree
        // down to the CR characters.
        const std::wstring once = Fmt(c.sql, o, nullptr, {}, run);
        const std::wstring twice = Fmt(once, o, nullptr, {}, run);
        EXPECT_EQ(EncodeUtf8(twice), EncodeUtf8(once)) << "a second run changes nothing";
        // Skipped where the plain reader and the client see different tokens in the source itself.
        // The comparison would then fail for reasons that have nothing to do with the layout.
        if (c.plainTokens) EXPECT_EQ(Tokens(once, c.db), Tokens(c.sql, c.db)) << EncodeUtf8(once);
    }
    TFormatOptions ora;
    EXPECT_NE(Fmt(L"select a. 5 from t", ora).find(L"a. 5"), std::wstring::npos);
}

} // namespace qv

namespace qv {

namespace {

// The text without its blanks, its letters upper-cased: what no layout may change.
std::wstring Ink(const std::wstring& s) {
    // Complements Tokens. A lost character changes this text even where the scanner stops early
    // and sees nothing missing; two words joined by a lost blank leave it as it was and show up in
    // the token list. The last test therefore uses both.
    std::wstring r;
    for (wchar_t c : s)
        if (!IsBlank(c)) r += TextUpper(c);
    return r;
}

} // namespace

// Texts the formatter once laid out so that a second run changed them again, or lost part of
// them (most found by fuzzing): each is formatted once for good and keeps every character.
TEST(SqlFormatter, ASecondRunChangesNothingAndNoCharacterIsLost) {
    using namespace std::string_literals;
    struct Case {
        const char* name;
        TDbType db;
        // A wstring and not a pointer, because a text may hold a NUL. Such a row needs the s
        // suffix on its literal; without it the text would end at the NUL and the row would test
        // nothing.
        std::wstring sql;
        int maxLineLen = 80;
        bool sameTokens = true; // the scanner reads the result as the same tokens
    };
    // Most rows use a line length of 40, so that the wrap column falls on or near the one place
    // the row is about. Several texts carry filler words for that reason alone, and shortening
    // them would move the wrap elsewhere. A row with sameTokens false is still checked for lost
    // characters and for a stable second run.
    const Case cases[] = {
        // The scanner ends the text at a NUL: what follows it was dropped.
        {"a NUL character inside the text", dbOracle, L"select 1\0 from t where a = 1\r\n"s},
        // A quote the DELIMITER line leaves open ran on into the next line, which was dropped.
        {"a DELIMITER line whose quote runs on", dbMySql, L"delimiter`\n`(", 40, false},
        {"a word after the terminator", dbMySql, L"delimiter $$\nselect 1 $$abc", 80, false},
        {"a word after $$$", dbMySql, L"select 1 $$$abc", 80, false},
        {"a line ending in a word and DELIMITER x", dbMySql, L"dure countdown(in p_from int)=delimiter $", 40},
        {"a wrap before DELIMITER x", dbMySql, L"begin AND e.sal up by s.id having delimiter/", 40},
        {"a DELIMITER word and a word the spacing parts", dbMySql, L"ATdurewn(in p_from int)=delimiter $%b", 40},
        {"a statement end after DELIMITER x on its line", dbMySql, L"$\ndelimiter; i", 40},
        {"a rule's line break before DELIMITER x", dbMySql, L"LOOP\rdelimiter a", 40},
        {"a rule starting after DELIMITER x on its line", dbMySql, L"1\ndelimiter! begin\"", 40},
        {"a cursor attribute at the wrap column", dbSybASA, L"e.deptno=d.deptv_count := sql%rowcount", 40},
        {"a name whose dot ends its line", dbMySql, L"BEGIN\neitn tt) TRY and CATCH.\nCREATEle", 40},
        {"a dot and a blank before the wrap column", dbSqlite, L"rt into stock(id,name,qty)=. dishaviegi", 40},
        {"a declaration whose name and type stand together", dbMySql,
         L"begin\ndeclare e;declare v_na:me_of_item varchgea=1", 40},
        {"a rule's word glued to a number", dbMySql, L"(1begin E", 40},
        {"a CASE glued to a number", dbDB2, L"SELECT 7case w"},
        {"a bracket closing a rule on the rule's own line", dbSqlite, L"case)", 40},
        {"a bracket after a comma of SELECT", dbDB2, L"select,)", 40},
        {"a number's point and a blank", dbOracle, L"select al5*1. 0 from t", 40},
        {"two minus signs before a rule's line break", dbMySql, L"a--loop", 40},
        {"a line comment that ends in a blank", dbMySql, L"LOOP-- \nEND", 40},
        // A CR alone ends a line as CR LF does: the psql command before it ends there.
        {"a psql command ending in a CR alone", dbPostgre, L"\\s\r?\nupdate", 40},
        {"a terminator on the line after a psql command", dbPostgre, L"loop\n\\.\n;x", 40},
        {"a backslash glued to a comma", dbPostgre, L"insert into stock(id,name,\\.1,ehrs t-", 40},
        {"a keyword after an at sign and a blank", dbMySql, L"ATE TABLE t (a INTEGER PRIMAR CASE x@ WHEN", 40},
        {"a DELIMITER word glued to the terminator", dbMySql, L"delimiter N\np\ndelimitern i", 40},
        {"a run of dots after a name", dbMySql,
         L"..........\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD......\x0e...............\uFFFD", 40},
        {"$$$ after a rule's line break", dbMySql, L"(SELECT,$$$", 40},
        {"a bracket, a blank and a dot at the wrap column", dbRedshift,
         L"er( .stoc_d\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"
         L"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD",
         40},
        {"a backslash at the wrap column", dbPostgre, L"ddddddddddddddddddddddddddddddddddddd.C\\T;;", 40},
        {"a keyword after a dot and a blank", dbRedshift, L"(. begin n", 40},
        {"a word at a line start after its rule ended", dbSybASA, L"''SELECT,else", 40},
        {"a keyword on the line after a name's dot", dbSybASA,
         L"CASE x WHEN aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa f.\rWHEN", 40},
        {"two minus signs before a rule's bracket", dbMySql, L"CREATE TABLE--(t", 40},
        // (The body is laid out between its quotes: the string token is another.)
        {"a PL/pgSQL body's opening quote at the wrap column", dbPostgre,
         L"select aaaaaaaaaaaaaaaaaaaaaaaaaaaa = $$\n<<$$", 40, false},
        {"a DELIMITER terminator glued to BEGIN", dbMySql, L"delimiter C\nBEGINc", 40},
        {"a DELIMITER terminator glued to a word after BEGIN", dbMySql, L"delimiter C\nBEGIN\rC\uFFFD", 40, false},
        {"a backslash glued to a comma that ends a rule's line", dbPostgre, L"UPDATE SET,\\n", 40},
        {"a backslash glued to an empty statement's terminator", dbPostgre, L"select 1;;\\x", 40},
        // The declarations' alignment read "1$$x" as one word and widened the string's blank.
        {"a number glued to a dollar quote among declarations", dbGreenplum, L"declare abc int; 1$$x y$$ z;"},
        {"a dollar quote over two lines after a number among declarations", dbGreenplum,
         L"declare abc int; 8$$\n ;H x$$ z;"},
        {"a DELIMITER word glued to a symbol", dbMySql, L"s\ne\ndelimiter-", 40},
        {"a DELIMITER word glued to a symbol in a loop", dbMySql, L"loop\ndelimiter/", 40},
        {"a DELIMITER word glued to a control character", dbMySql, L"e\ndelimiter\x7F ;", 40},
        {"a line comment right after a name's dot", dbSqlServer, L"x aaaaaaaaaaaa - c.--kkkkkkkkkkkkkkkkkkk", 40},
        // "x.\n;" is laid out as "x. ;": the symbol after the dot is no part of a name to keep whole.
        {"a terminator on the line after a name's dot", dbMySql, L"select aaaaaaaaaaaaaaaaaaaaaaaaaaaaa - x.\n;", 40},
        // A comma glued to "@" or ":" was taken for a name and lost its line break.
        {"a comma after a blank after a colon", dbSqlServer, L"select : ,;"},
        {"a comma after a blank after an at sign", dbSqlServer, L"select @ ,;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFormatOptions o;
        o.dbType = c.db;
        o.maxLineLen = c.maxLineLen;
        const std::wstring once = Fmt(c.sql, o);
        // Case is levelled on both sides, since the rules spell their words in capitals here. Any
        // other difference means that a character was lost, added or moved past another.
        EXPECT_EQ(EncodeUtf8(Ink(once)), EncodeUtf8(Ink(c.sql))) << "nothing lost: " << EncodeUtf8(once);
        EXPECT_EQ(EncodeUtf8(Fmt(once, o)), EncodeUtf8(once)) << "a second run changes nothing";
        if (c.sameTokens) {
            EXPECT_EQ(Tokens(once, c.db), Tokens(c.sql, c.db)) << EncodeUtf8(once);
        }
    }
    // The part before the NUL is formatted, as SELECT in capitals shows. From the NUL on the text
    // is copied: from keeps its small letters and the two blanks behind it stay. The s suffix is
    // needed on both literals, or both would end at the NUL and the comparison would say nothing
    // about the rest.
    TFormatOptions ora;
    const std::wstring nul = L"select 1\0 from  t"s;
    EXPECT_EQ(EncodeUtf8(Fmt(nul, ora)), EncodeUtf8(L"SELECT 1\0 from  t"s)) << "kept from the NUL on as it stands";
}

} // namespace qv
