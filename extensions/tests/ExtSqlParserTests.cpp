// The scripts' SQL tokenizer: a table of texts and the tokens each gives, by database kind.
#include <gtest/gtest.h>

#include "extensions/ExtSqlParser.h"

namespace qv {
namespace {

// Each text is fed to a TSQLParser built for one database kind, and GetToken is called until it
// gives an empty token, so the collected list can be compared whole. The cap of 100 calls makes a
// parser that never reaches its end fail the comparison instead of hanging the run. The later
// tests keep one parser and mix GetToken with the position, fragment and view body calls, which
// work on the same text.
std::vector<std::wstring> Tokens(const std::wstring& text, TDbType db, bool skip = true) {
    TSQLParser p(text, db, skip);
    std::vector<std::wstring> r;
    for (int guard = 0; guard < 100; ++guard) {
        std::wstring t = p.GetToken();
        if (t.empty()) break;
        r.push_back(t);
    }
    return r;
}

using TList = std::vector<std::wstring>;

// The same characters split differently by kind: 'it''s' is one token for dbPostgre but two for
// dbMySql, where a backslash escapes the quote instead. A number takes one point at most, so
// 12.5.6 gives 12.5, then the point, then 6.
TEST(SqlTokens, TableOfTextsAndTheirTokens) {
    struct TCase {
        const wchar_t* text;
        TDbType db;
        bool skip;
        TList tokens;
    } cases[] = {
        {L"SELECT N'x''y' FROM [My Table]", dbSqlServer, true, {L"SELECT", L"N'x''y'", L"FROM", L"[My Table]"}},
        {L"\"My Name\" x", dbSqlServer, true, {L"\"My Name\"", L"x"}},
        {L"[a b]", dbOracle, true, {L"[", L"a", L"b", L"]"}},
        {L"\"a b\"", dbOracle, true, {L"\"a b\""}},
        {L"[a]]b]", dbSqlite, true, {L"[a]", L"]", L"b", L"]"}},
        {L"'a\\'b' `my col`", dbMySql, true, {L"'a\\'b'", L"`my col`"}},
        {L"'it''s'", dbMySql, true, {L"'it'", L"'s'"}},
        {L"'it''s'", dbPostgre, true, {L"'it''s'"}},
        {L"'a\\\\' x", dbMySql, true, {L"'a\\\\'", L"x"}},
        {L"a<>b a>=b a=>b a!=b a||b a|b",
         dbOracle,
         true,
         {L"a", L"<>", L"b", L"a", L">=", L"b", L"a", L"=", L">", L"b", L"a", L"!=", L"b", L"a", L"||", L"b", L"a",
          L"|", L"b"}},
        {L"@total x@y #tmp $x", dbSqlServer, true, {L"@total", L"x", L"@y", L"#tmp", L"$x"}},
        {L"lbl: a::int", dbPostgre, true, {L"lbl:", L"a", L":", L":", L"int"}},
        {L"12.5.6 12. 0x1Fz 3e2", dbOracle, true, {L"12.5", L".", L"6", L"12.", L"0x1F", L"z", L"3", L"e2"}},
        {L"SELECT 1 -- note\r\n2", dbOracle, true, {L"SELECT", L"1", L"2"}},
        {L"SELECT 1 -- note\r\n2", dbOracle, false, {L"SELECT", L"1", L"-- note", L"2"}},
        {L"a /* b /* c */ d */", dbOracle, false, {L"a", L"/* b /* c */", L"d", L"*", L"/"}},
        {L"x /* open", dbOracle, true, {L"x"}},
        {L"x /* open", dbOracle, false, {L"x", L"/* open"}},
        {L"'open", dbOracle, true, {L"'open"}},
        {L"Nx n'y'", dbOracle, true, {L"Nx", L"n", L"'y'"}},
        {L"Имя_1 (x, y);", dbOracle, true, {L"Имя_1", L"(", L"x", L",", L"y", L")", L";"}},
    };
    for (const TCase& c : cases) {
        // The row number comes from pointer subtraction, so c must stay a reference into cases; a
        // copy would have an unrelated address.
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        EXPECT_EQ(Tokens(c.text, c.db, c.skip), c.tokens);
    }
}

TEST(SqlTokens, EndOfTextGivesEmptyTokensForever) {
    TSQLParser p(L"x /* open", dbOracle, true);
    EXPECT_EQ(p.GetToken(), L"x");
    EXPECT_EQ(p.GetToken(), L"");
    EXPECT_EQ(p.GetToken(), L"");
    // The text has 9 characters, so skipping the unclosed comment leaves the position at the very
    // end.
    EXPECT_EQ(p.GetPosition(), 9);
    // The length 3 is given because a string built from the bare literal would stop before the
    // zero character.
    TSQLParser z(std::wstring(L"a\0b", 3), dbOracle, true);
    EXPECT_EQ(z.GetToken(), L"a");
    EXPECT_EQ(z.GetToken(), L"") << "a zero character ends the text";
}

TEST(SqlTokens, PositionCountsCharactersAndIsClampedToTheText) {
    TSQLParser p(L"SELECT 1", dbOracle, true);
    EXPECT_EQ(p.GetToken(), L"SELECT");
    // The position is just past the token, still before the space.
    EXPECT_EQ(p.GetPosition(), 6);
    p.SetPosition(0);
    EXPECT_EQ(p.GetToken(), L"SELECT");
    p.SetPosition(-5);
    EXPECT_EQ(p.GetPosition(), 0);
    p.SetPosition(500);
    EXPECT_EQ(p.GetPosition(), 8);
    EXPECT_EQ(p.GetToken(), L"");
}

TEST(SqlTokens, FragmentsAreClampedAndLeaveThePositionAlone) {
    TSQLParser p(L"abcdefgh", dbOracle, true);
    // The end is exclusive: 2 to 5 takes the characters at 2, 3 and 4.
    EXPECT_EQ(p.GetFragment(2, 5), L"cde");
    EXPECT_EQ(p.GetFragment(5, 3), L"");
    EXPECT_EQ(p.GetFragment(8, -1), L"");
    EXPECT_EQ(p.GetFragment(-4, 100), L"abcdefgh");
    // Without an end the fragment runs to the end of the text.
    EXPECT_EQ(p.GetFragment(6), L"gh");
    EXPECT_EQ(p.GetPosition(), 0);
}

// AS counts only as a whole token, in either case. For dbSqlServer [AS] is one token and is passed
// over; for dbOracle the bracket stands alone, so the AS inside it matches and the body begins at
// the closing bracket.
TEST(SqlTokens, ViewBodyStartsAfterTheFirstAsThatIsAToken) {
    struct TCase {
        const wchar_t* text;
        TDbType db;
        bool skip;
        const wchar_t* body;
    } cases[] = {
        {L"CREATE VIEW v AS SELECT * FROM t", dbOracle, true, L"SELECT * FROM t"},
        {L"CREATE VIEW [AS] AS SELECT 1", dbSqlServer, true, L"SELECT 1"},
        {L"CREATE VIEW [AS] AS SELECT 1", dbOracle, true, L"] AS SELECT 1"},
        {L"CREATE VIEW v 'as' -- as\r\n as /* c */ SELECT 2", dbOracle, true, L"SELECT 2"},
        {L"CREATE VIEW v as /* c */ SELECT 2", dbOracle, false, L"/* c */ SELECT 2"},
        {L"CREATE VIEW v", dbOracle, true, L""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        TSQLParser p(c.text, c.db, c.skip);
        EXPECT_EQ(p.GetViewBody(), c.body);
    }
}

} // namespace
} // namespace qv
