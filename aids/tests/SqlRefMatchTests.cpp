// The shipped rule sources compile, and the statement at the caret is found in each dialect.

#include "aids/SqlRefMatch.h"
#include "aids/SqlRefRule.h"
#include "edit/MemEditCtrl.h"
#include "foundation/TextCodec.h"
#include "foundation/tests/CaretMark.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>

namespace qv {
namespace {

const std::filesystem::path kRefDir =
    (std::filesystem::path(QV_TEST_DATA_DIR) / ".." / ".." / ".." / "data" / "sqlref").lexically_normal();

const char* const kDialects[] = {"postgresql", "mariadb", "sqlite", "oracle", "sqlserver"};

TRules& Dialect(const std::string& name) {
    static std::map<std::string, std::unique_ptr<TRules>> cache;
    auto& r = cache[name];
    if (!r) r = TRules::CreateFromBNF(0, DecodeUtf8(name), (kRefDir / name).wstring());
    return *r;
}

// The statements found at the caret mark '^' of a text.
std::vector<std::wstring> AtCaret(const std::string& dialect, const std::wstring& marked) {
    std::wstring text = marked;
    const size_t at = text.find(L'^');
    text.erase(at, 1);
    TMemEditCtrl ec(text, int(at));
    TEditRefReader rd(ec, &Dialect(dialect));
    const TCaretRules found = FindCaretRules(rd);
    std::vector<std::wstring> names;
    for (const TRule* r : found.statements) names.push_back(r->txt);
    return names;
}

// The guard's time budget for one test, the earlier limits given back after it.
struct TGuardBudget {
    explicit TGuardBudget(int millis) { MatchGuardLimits().millis = millis; }
    ~TGuardBudget() { MatchGuardLimits() = was; }
    TMatchGuardLimits was = MatchGuardLimits();
};

TEST(SqlRefSources, EveryDialectCompilesWithATreeOfTopicsAndRoundTrips) {
    for (const char* d : kDialects) {
        SCOPED_TRACE(d);
        auto r = TRules::CreateFromBNF(0, L"t", (kRefDir / d).wstring());
        ASSERT_TRUE(r->root);
        EXPECT_EQ(r->root->code, rcRoot);
        int statements = 0;
        for (const TRNode* n : r->list[0].items) statements += n->code == rcStatement;
        EXPECT_GE(statements, 25);
        const std::string bytes = r->SaveToBytes();
        TRules back;
        back.title = L"t";
        back.LoadFromBytes(bytes);
        EXPECT_EQ(back.SaveToBytes(), bytes);
        // Every topic below the root keeps a path "title:\category\statement".
        for (const TRNode* n : r->list[0].items) {
            if (n->code != rcStatement || !n->parent || n->parent->code != rcChoice) continue;
            std::wstring path;
            n->GetPath(path);
            if (!path.empty()) EXPECT_EQ(path.rfind(L"t:\\", 0), 0u) << EncodeUtf8(path);
        }
    }
}

TEST(SqlRefMatch, TheStatementAtTheCaretInEachDialect) {
    struct Case {
        const char* dialect;
        const wchar_t* sql; // '^' marks the caret
        const wchar_t* statement;
    } cases[] = {
        {"postgresql", L"select a, b fr^om t join u on t.id = u.id where a > 1", L"SELECT"},
        {"postgresql", L"with x as (select 1) select * from x order^ by 1", L"SELECT"},
        {"postgresql", L"select sum(a) over (partition^ by b) from t", L"Expressions"},
        {"postgresql", L"insert into t (a, b) val^ues (1, 2) on conflict do nothing", L"INSERT"},
        {"postgresql", L"update t set a = 1 wh^ere b = 2", L"UPDATE"},
        {"postgresql", L"create table t (id int primary^ key, name text not null)", L"CREATE TABLE"},
        {"postgresql", L"grant select on t to^ bob", L"GRANT"},
        {"mariadb", L"insert into t (a) values (1) on duplicate^ key update a = 2", L"INSERT"},
        {"mariadb", L"select a from t limit^ 10", L"SELECT"},
        {"sqlite", L"create trigger tr after insert on t beg^in select 1; end", L"CREATE TRIGGER"},
        {"sqlite", L"insert or replace into^ t values (1)", L"INSERT"},
        {"oracle", L"merge into t using s on (t.id = s.id) when^ matched then update set t.a = s.a", L"MERGE"},
        {"oracle", L"create sequence s start^ with 1 increment by 1", L"CREATE SEQUENCE"},
        {"sqlserver", L"select top^ 10 a from t", L"SELECT"},
        {"sqlserver", L"begin tran^saction", L"BEGIN TRANSACTION"},
    };
    // What is found, not how fast: a loaded machine under the sanitizers takes longer than the
    // editor's time budget (the guard has a test of its own below).
    TGuardBudget keep(60000);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dialect) + ": " + EncodeUtf8(c.sql));
        const auto names = AtCaret(c.dialect, c.sql);
        EXPECT_NE(std::find(names.begin(), names.end(), std::wstring(c.statement)), names.end())
            << "found " << names.size() << (names.empty() ? "" : ": " + EncodeUtf8(names[0]));
    }
}

TEST(SqlRefMatch, AQualifiedKeywordIsSkippedAndNoKeywordFindsNothing) {
    TRules& pg = Dialect("postgresql");
    {
        TMemEditCtrl ec(L"select update.x", 13);
        TEditRefReader rd(ec, &pg);
        TRNToken* t = nullptr;
        const TRNode* n = FindRuleNodeAtCaret(t, rd, false);
        ASSERT_TRUE(n);
        EXPECT_EQ(n->txt, L"SELECT");
        TRNToken::FreeChain(t);
    }
    {
        TMemEditCtrl ec(L"foo bar", 7);
        TEditRefReader rd(ec, &pg);
        EXPECT_TRUE(FindCaretRules(rd).statements.empty());
    }
}

TEST(SqlRefMatch, TheGuardEndsPathologicalInput) {
    // Ten thousand nested brackets: the matcher gives up within its limits instead of recursing on.
    std::wstring sql = L"select " + std::wstring(10000, L'(') + L"1" + std::wstring(10000, L')') + L" from^ t";
    const auto t0 = std::chrono::steady_clock::now();
    const auto names = AtCaret("postgresql", sql);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_LT(ms, 5000);
    EXPECT_TRUE(MatchGuardTripped());
}

TEST(SqlRefMatch, OneCaretSearchHasOneTimeBudgetForAllPlacesOfItsKeyword) {
    // A long list of strings inside nested calls, as the servers' own tests have it: FROM has
    // many places in the grammar, and each used to be allowed the whole second on its own.
    std::wstring list;
    for (int i = 0; i < 120; ++i) list += L", 'value number " + std::to_wstring(i) + L"'";
    const std::wstring sql = L"select elt(field(kind" + list + L")" + list + L") as x from^ t";
    TGuardBudget keep(400);
    const auto t0 = std::chrono::steady_clock::now();
    AtCaret("mariadb", sql);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_LT(ms, 600) << "two places of the keyword would take 800";
}

} // namespace
} // namespace qv

namespace qv {
namespace {

std::vector<std::wstring> NextWords(const std::string& dialect, const std::wstring& marked, bool strict) {
    std::wstring text = marked;
    const size_t at = text.find(L'^');
    text.erase(at, 1);
    TMemEditCtrl ec(text, int(at));
    TEditRefReader rd(ec, &Dialect(dialect));
    std::vector<std::wstring> words;
    for (const TRefNextWord& w : SqlRefNextWords(rd, strict)) words.push_back(w.text);
    return words;
}

bool Has(const std::vector<std::wstring>& v, const wchar_t* w) { return std::find(v.begin(), v.end(), w) != v.end(); }

TEST(SqlRefNextWords, TheGrammarOffersWhatMayFollow) {
    struct Case {
        const char* dialect;
        const wchar_t* sql;
        const wchar_t* offered;
        const wchar_t* notOffered;
    } cases[] = {
        {"postgresql", L"create ^", L"TABLE", L"SELECT"},
        {"postgresql", L"drop table t ^", L"CASCADE", L"WHERE"},
        {"postgresql", L"create table t (a int) ^", L"PARTITION BY", L"VALUES"},
        {"mariadb", L"insert into t (a) values (1) on ^", L"DUPLICATE KEY UPDATE", L"CONFLICT"},
        {"sqlserver", L"begin ^", L"TRANSACTION", L"WORK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dialect) + ": " + EncodeUtf8(c.sql));
        const auto words = NextWords(c.dialect, c.sql, false);
        EXPECT_TRUE(Has(words, c.offered)) << words.size() << " words";
        EXPECT_FALSE(Has(words, c.notOffered));
    }
}

TEST(SqlRefNextWords, StrictWantsTheKeywordAtTheCaret) {
    EXPECT_TRUE(NextWords("postgresql", L"drop table t ^", true).empty());
    EXPECT_TRUE(Has(NextWords("postgresql", L"select a from t order^", true), L"BY"));
}

} // namespace
} // namespace qv

namespace qv {
namespace {

// As the caret moves inside the statement searched last, the answer is reused; a move out of it,
// an edit inside it and an edit before it (which moves its tokens) search again.
TEST(SqlRefCaretCache, ReusedOnlyWhileTheCaretStaysInsideTheUnchangedStatement) {
    const std::wstring text = L"select a from t where a > 1;\nupdate t set a = 2 where a = 1;\n";
    TMemEditCtrl ec(text, 0);
    TEditRefReader rd(ec, &Dialect("postgresql"));
    TCaretRuleCache cache;
    auto caret = [&](int c) {
        TEditPos p{c, ec.GetLineNum(c), c, ec.GetLineNum(c)};
        ec.SetCurSel(&p);
    };
    auto at = [&](const std::wstring& word, int into) {
        caret(int(ec.GetText().find(word)) + into);
        const TCaretRules& r = cache.Find(rd);
        return r.statements.empty() ? std::wstring() : r.statements.front()->txt;
    };
    EXPECT_EQ(at(L"where a = 1", 2), L"UPDATE");
    EXPECT_FALSE(cache.lastHit);
    EXPECT_EQ(at(L"set", 2), L"UPDATE");
    EXPECT_TRUE(cache.lastHit) << "same statement, same tokens";
    EXPECT_EQ(at(L"from", 2), L"SELECT");
    EXPECT_FALSE(cache.lastHit) << "the caret left the statement";
    EXPECT_EQ(at(L"where a = 1", 2), L"UPDATE");
    EXPECT_FALSE(cache.lastHit);
    // An edit inside the statement: a token reads differently.
    const int two = int(ec.GetText().find(L"2 where"));
    TEditPos p{two, 1, two + 1, 1};
    ec.SetCurSel(&p);
    ec.PutText(L"3");
    EXPECT_EQ(at(L"where a = 1", 3), L"UPDATE");
    EXPECT_FALSE(cache.lastHit) << "a token of the statement changed";
    EXPECT_EQ(at(L"where a = 1", 2), L"UPDATE");
    EXPECT_TRUE(cache.lastHit);
    // Text put before the statement moves its tokens.
    caret(0);
    ec.PutText(L"/* x */ ");
    EXPECT_EQ(at(L"where a = 1", 3), L"UPDATE");
    EXPECT_FALSE(cache.lastHit);
    // Just after its ";" the caret is still in it; a word typed before the ";" extends it.
    const int semi = int(ec.GetText().rfind(L"1;\n")) + 1;
    caret(semi + 1);
    cache.Find(rd);
    EXPECT_TRUE(cache.lastHit);
    caret(semi);
    ec.PutText(L" or a = 5");
    EXPECT_EQ(at(L"where a = 1", 2), L"UPDATE");
    EXPECT_FALSE(cache.lastHit);
}

} // namespace
} // namespace qv
