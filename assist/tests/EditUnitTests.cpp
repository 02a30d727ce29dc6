// The context analyser over the in-memory adapter: classification, keyword walks, governing
// keyword, FROM entries, dotted names and aliases.
#include <gtest/gtest.h>

#include "assist/EditUnit.h"
#include "edit/MemEditCtrl.h"
#include "foundation/tests/CaretMark.h"

namespace qv {

namespace {

// An analyser over text whose caret is at the '|' marker (removed).
struct Ctx {
    TEditManager em;
    TMemEditCtrl* mem;
    explicit Ctx(const std::wstring& marked, TDbType db = dbSqlServer) : em(new TMemEditCtrl()) {
        mem = static_cast<TMemEditCtrl*>(em.ec);
        const TCaretMarked m = SplitCaretMark(marked);
        mem->SetText(m.text);
        mem->SetCaret(m.caret);
        em.dbType = db;
    }
};

std::vector<std::wstring> Texts(const TTokenArr& arr, int n) {
    std::vector<std::wstring> r;
    for (int i = 0; i < n; ++i) r.push_back(arr[size_t(i)].Text());
    return r;
}

} // namespace

TEST(KwTables, LookupAndNames) {
    struct Case {
        const wchar_t* word;
        int table;
        TKwType kind;
    };
    static const Case cases[] = {
        {L"SELECT", 0, kwSelect}, {L"select", 0, kwSelect},  {L"SeLeCt", 0, kwSelect},  {L"selects", 0, kwUnknown},
        {L"q", 0, kwUnknown},     {L"procedure", 0, kwProc}, {L"elseif", 0, kwElsif},   {L"if", 0, kwAlien},
        {L"if", 1, kwIf},         {L"endif", 0, kwUnknown},  {L"endif", 1, kwEndIf},    {L"partition", 0, kwGroup},
        {L"inner", 0, kwNoname},  {L"(", 0, kwBrL},          {L"`", 0, kwBackQuote},    {L"tran", 2, kwBegin},
        {L"case", 3, kwEnd},      {L"sqlstate", 4, kwAlien}, {L"select", 5, kwUnknown}, {L"raiserror", 0, kwAlien},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(GetKwByTable(c.table, c.word, int(wcslen(c.word))), c.kind);
    }
    TEditToken empty;
    empty.SetText(L"select");
    empty.pos = TEditPos{3, 0, 3, 0};
    EXPECT_EQ(GetTokenKw(empty, SqlKeywords, kSqlKeywordsHigh), kwEol);
    EXPECT_STREQ(KwTypeName(kwEndWhile), L"EndWhile");
    EXPECT_STREQ(KwTypeName(kwProc), L"Procedure");
    EXPECT_STREQ(KwTypeName(kwBackQuote), L"");
    EXPECT_STREQ(KwTypeName(kwDog), L"@");
    // Every table is sorted by length, then by code, so that the skip walk finds every word.
    for (int i = 0; i <= kSqlKeywordsHigh; ++i) {
        const TKeyword& e = SqlKeywords[i];
        EXPECT_EQ(GetWordKw(e.text, e.length), TKwType(e.kind)) << e.text;
    }
}

TEST(EditManagerKw, CompoundsInBlockMode) {
    struct Case {
        const wchar_t* text;
        TDbType db;
        TKwType kind;
        const wchar_t* tokenText;
    };
    static const Case cases[] = {
        {L"END IF;", dbOracle, kwEndIf, L"END"},           {L"END CASE;", dbOracle, kwEnd, L"CASE"},
        {L"BEGIN TRAN", dbSqlServer, kwUnknown, L"BEGIN"}, {L"END IF x", dbSqlServer, kwEnd, L"END"},
        {L"CASE WHEN", dbOracle, kwBegin, L"CASE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Ctx x(c.text, c.db);
        x.em.kwArrId = 1;
        TEditToken t;
        t.pos = TEditPos{-1, 0, -1, 0};
        EXPECT_EQ(int(x.em.GetKwR(t, kwNone, false, false)), int(c.kind));
        EXPECT_EQ(t.Text(), c.tokenText);
    }
    Ctx b(L"BEGIN TRAN", dbSqlServer);
    b.em.kwArrId = 1;
    TEditToken t;
    t.pos = TEditPos{-1, 0, -1, 0};
    b.em.GetKwR(t, kwNone, false, false);
    EXPECT_EQ(t.pos.ePos, 10); // widened over TRAN
}

TEST(EditManagerKw, WalksSkipGroupsAndComments) {
    Ctx x(L"select f(a, (b)) /* c ( */ , 'x ) y' -- z (\r\nfrom t");
    TEditToken t;
    t.pos = TEditPos{-1, 0, -1, 0};
    std::vector<std::wstring> seen;
    for (TKwType k; (k = x.em.GetKwR(t, kwNone, true, false)) != kwNone;)
        if (k != kwEol) seen.push_back(t.Text());
    // The groups (brackets, block comment, string, line comment) come back as what follows them.
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"select", L"f", L",", L"from", L"t"}));

    // Leftwards from the end the same groups are skipped.
    Ctx y(L"select f(a, (b)) /* c ) */ 'x ( y' from t|");
    TEditToken u;
    u.pos = TEditPos{int(y.mem->GetText().size()), 0, int(y.mem->GetText().size()), 0};
    std::vector<std::wstring> words;
    for (TKwType k; (k = y.em.GetKwL(u, kwNone, true)) != kwNone;) words.push_back(u.Text());
    std::vector<std::wstring> wantWords = {L"t", L"from", L"f", L"select"};
    EXPECT_EQ(words, wantWords);
}

TEST(EditManagerKw, TimeLimitStopsScans) {
    Ctx x(L"select a from t");
    x.em.prsStrt = 5; // a start far in the past
    TEditToken t;
    t.pos = TEditPos{-1, 0, -1, 0};
    EXPECT_EQ(x.em.GetKwR(t, kwNone, false, false), kwNone);
    t.pos = TEditPos{15, 0, 15, 0};
    EXPECT_EQ(x.em.GetKwL(t, kwNone, false), kwNone);
    EXPECT_FALSE(x.em.ec->hideCommLeft);
}

TEST(EditManagerContext, GoverningKeyword) {
    struct Case {
        const wchar_t* text;
        TDbType db;
        TKwType kind;
    };
    static const Case cases[] = {
        {L"SELECT a, | FROM t", dbSqlServer, kwSelect},
        {L"UPDATE t SET a = 1, |", dbSqlServer, kwUpdate},
        {L"select 1;\nSET @x = |", dbSqlServer, kwSet},
        {L"ALTER TABLE |", dbSqlServer, kwTable},
        {L"CREATE TABLE |", dbSqlServer, kwCreate},
        {L"GRANT ALL TABLE |", dbOracle, kwGrant},
        {L"GRANT SELECT ON TABLE |", dbOracle, kwOn},
        {L"select t.|", dbSqlServer, kwDot},
        {L"select 1 -- text |", dbSqlServer, kwCommLine},
        {L"select a from t where x = |", dbSqlServer, kwWhere},
        {L"select if(a, b, c) |", dbMySql, kwSelect},
        {L"select if(a, b, c) |", dbOracle, kwAlien},
        {L"select x from t group |", dbDB2, kwFrom},
        {L"select listagg(x) within group (order by |", dbOracle, kwOrder},
        {L"select a fr|om t", dbSqlServer, kwSelect},
        {L"|", dbSqlServer, kwNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Ctx x(c.text, c.db);
        TEditToken t;
        EXPECT_EQ(int(x.em.GetKwContext(t, nullptr)), int(c.kind));
    }
}

TEST(EditManagerFrom, EntriesOfTheStatement) {
    struct Case {
        const wchar_t* text;
        std::vector<std::wstring> entries;
    };
    const Case cases[] = {
        {L"SELECT * FROM (SELECT x FROM y) s JOIN t ON |", {L"t", L"s"}},
        {L"SELECT a, | FROM emp e, dept d", {L"e", L"d"}},
        {L"SELECT a FROM emp e JOIN dept ON e.x = |", {L"dept", L"e"}},
        {L"select 1; SELECT | FROM orders o", {L"o"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Ctx x(c.text);
        TTokenArr froms;
        int n = x.em.GetFromTokens(froms, nullptr, nullptr, false);
        EXPECT_EQ(Texts(froms, n), c.entries);
        EXPECT_FALSE(x.em.prsFailed);
        EXPECT_EQ(x.em.prsStrt, 0u);
    }
}

TEST(EditManagerNames, PointAliasAndComplTokens) {
    {
        Ctx x(L"select a.b.c.d.e.f|");
        TTokenArr tk(6);
        ASSERT_EQ(x.em.GetPointTokens(tk, nullptr), 4);
        EXPECT_EQ(Texts(tk, 5), (std::vector<std::wstring>{L"f", L"e", L"d", L"c", L"b"}));
    }
    {
        Ctx x(L"select x.|");
        TTokenArr tk(6);
        ASSERT_EQ(x.em.GetPointTokens(tk, nullptr), 0);
        EXPECT_EQ(tk[0].Text(), L"x");
    }
    {
        Ctx x(L"select * from (SELECT 1 FROM t) |");
        TTokenArr tk(6);
        ASSERT_EQ(x.em.GetPointTokens(tk, nullptr), -2);
        EXPECT_EQ(tk[0].Text(), L"SELECT");
        EXPECT_EQ(tk[1].Text(), L")");
    }
    {
        Ctx x(L"select e.| from hr.emp e");
        TTokenArr tk(6);
        // The alias left of the dot, looked up in the FROM entries.
        TEditToken t;
        t.pos = TEditPos{7, 0, 8, 0};
        t.SetText(L"e");
        tk[0] = t;
        ASSERT_EQ(x.em.GetAliasTokens(tk, true), 1);
        EXPECT_EQ(tk[0].Text(), L"emp");
        EXPECT_EQ(tk[1].Text(), L"hr");
        EXPECT_EQ(tk[5].Text(), L"e");
    }
    {
        // Start -3: the alias is the word ending at the caret.
        Ctx x(L"select * from sales.orders o|");
        TTokenArr tk(6);
        tk[0].pos.sPos = -3;
        ASSERT_EQ(x.em.GetAliasTokens(tk, true), 1);
        EXPECT_EQ(tk[0].Text(), L"orders");
        EXPECT_EQ(tk[1].Text(), L"sales");
        EXPECT_EQ(tk[5].Text(), L"o");
    }
    {
        Ctx x(L"select dbo.tab.*|");
        TTokenArr tk(6);
        bool expand = true;
        ASSERT_EQ(x.em.GetComplTokens(tk, expand, false), 1);
        EXPECT_TRUE(expand);
        EXPECT_EQ(tk[0].Text(), L"tab");
        EXPECT_EQ(tk[1].Text(), L"dbo");
    }
}

TEST(EditManagerNames, ExecTokenAndCommaCount) {
    Ctx x(L"EXEC dbo.proc @a = 1, |");
    TEditToken t;
    t.pos = TEditPos{0, 0, 4, 0};
    t.SetText(L"EXEC");
    EXPECT_EQ(x.em.GetExecToken(t), 0);
    EXPECT_EQ(t.pos.sPos, 13);
    EXPECT_EQ(x.em.GetCommaCount(), 1);
    Ctx y(L"select f(a, (b, c), |");
    EXPECT_EQ(y.em.GetCommaCount(), 2);
}

TEST(EditManagerNames, GetSubstrCopiesLinesWithComments) {
    Ctx x(L"a -- one\nbb\nccc|");
    TEditToken t;
    t.pos = TEditPos{0, 0, 15, 2};
    EXPECT_EQ(x.em.GetSubstr(t, 2, 0, 2, 0, nullptr), 3);
    EXPECT_EQ(t.len, 17);
    EXPECT_EQ(std::wstring(t.txt.data(), 19), L"  a -- one\r\nbb\r\nccc");
    EXPECT_EQ(t.txt[19], 0);
    EXPECT_EQ(x.em.GetSubstr(t, 0, 0, 1, 2, nullptr), 2);
    EXPECT_EQ(t.Text(), L"a -- one\nbb\n");
    bool stop = true;
    EXPECT_EQ(x.em.GetSubstr(t, 0, 2, 1, 0, &stop), 0);
    EXPECT_FALSE(x.em.ec->hideCommOff);
}

} // namespace qv
