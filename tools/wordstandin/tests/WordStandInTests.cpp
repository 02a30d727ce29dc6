// The spelling engine over the word-processor stand-in and Debian's en_US dictionary: the
// stand-in is found the way the engine finds the word processor (by its ProgID), the interface
// language is chosen by default, and comments and strings of real SQL are checked.
#include <gtest/gtest.h>

#include <algorithm>

#include "aids/spelling/SpellUnit.h"
#include "db/sql/SqlScan.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/OptionsPref.h"
#include "tools/wordstandin/WordAuto.h"

namespace qv {

namespace {

class WordStandIn : public ::testing::Test {
protected:
    TAutoObjectFactory saved = AutoObjectFactory();
    void SetUp() override {
        AutoObjectFactory() = [](const std::wstring& progId) -> PAutoObject {
            return progId == L"Word.Application" ? MakeWordApplication(L"" QV_HUNSPELL_DICTS) : nullptr;
        };
    }
    void TearDown() override { AutoObjectFactory() = saved; }
};

struct TQuiet : ISpellNotify {
    std::vector<std::wstring> said;
    void Loading(bool) override {}
    void Error(const std::wstring& t) override { said.push_back(t); }
    void Warning(const std::wstring& t) override { said.push_back(t); }
};

} // namespace

TEST_F(WordStandIn, OffersTheLanguagesWhoseDictionaryIsThere) {
    TWordApp app;
    TQuiet q;
    ASSERT_TRUE(app.Activate(true, DefaultSpellLang(), false, &q));
    EXPECT_TRUE(q.said.empty()) << (q.said.empty() ? "" : EncodeUtf8(q.said[0]));
    // Debian's hunspell-en-us: English (United States) and nothing the folder lacks.
    bool english = false;
    for (size_t i = 1; i < app.langs.size(); ++i) {
        if (app.langs[i].id == 1033) english = app.langs[i].used;
        EXPECT_NE(app.langs[i].id, 1049) << "no Russian dictionary installed";
    }
    EXPECT_TRUE(english);
}

TEST_F(WordStandIn, ChecksCommentsAndStringsOfSqlWithHunspell) {
    TWordApp app;
    app.Activate(true, DefaultSpellLang());
    const std::wstring sql =
        L"-- Reutrns the customers who haven't ordered\n"
        L"select cust_nme, 'Recieved' as stat /* totals per regoin */\n"
        L"from custmers where note = 'don''t ship'";
    std::vector<TSpellWord> bad;
    EXPECT_EQ(app.CheckText(sql, {}, SqlDialectFlags(dbOracle), bad), 3);
    ASSERT_EQ(bad.size(), 3u);
    EXPECT_EQ(bad[0], (TSpellWord{0, 3, 10, L"Reutrns"}));
    EXPECT_EQ(bad[1].text, L"Recieved");
    EXPECT_EQ(bad[2], (TSpellWord{1, 50, 56, L"regoin"}));
    // The names cust_nme and custmers are code, never checked.
    std::vector<std::wstring> sugg;
    EXPECT_GT(app.GetSuggest(L"Recieved", [&](const std::wstring& s, int) { sugg.push_back(s); }), 0);
    EXPECT_NE(std::find(sugg.begin(), sugg.end(), L"Received"), sugg.end());
    EXPECT_EQ(app.GetSuggest(L"received"), 0); // a correct word has none
    EXPECT_EQ(app.GetSynonyms(L"big"), 0);     // the stand-in has no thesaurus
}

TEST_F(WordStandIn, UnknownMembersAndDictionariesFailAsAutomationErrors) {
    const PAutoObject wrd = MakeWordApplication(L"" QV_HUNSPELL_DICTS);
    EXPECT_THROW(wrd->Get(L"Selection"), EAutoError);
    EXPECT_THROW(wrd->Call(L"CheckSpelling", {L"word", TAutoValue::Missing(), TAutoValue::Missing(), L"Klingon"}),
                 EAutoError);
    // Member names match ignoring case, as late binding does.
    EXPECT_TRUE(
        wrd->Call(L"checkspelling", {L"word", TAutoValue::Missing(), TAutoValue::Missing(), L"English (United States)"})
            .value.ToBool());
}

} // namespace qv
