// The parts of completion that need no server: trigger words, the context of a place, the
// keyword list, template bind references, and the callback's list bookkeeping.
#include "assist/cache/AssistTemplates.h"
#include "assist/cache/AssistUnit.h"
#include "assist/cache/tests/TypingTarget.h"
#include "foundation/SysSeams.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace qv {

TEST(CompletionTriggers, WordsCompleteOnTheirKey) {
    TAssistPref pref(nullptr);
    pref.historySize = 8;
    pref.sugColsAfter = L"like, between";
    TAssistSnips snips(&pref);
    struct Case {
        const wchar_t* line;
        wchar_t key;
        int id;
    };
    const Case cases[] = {
        {L"SELECT * FROM", L' ', 10},
        {L"select * from", L'\t', 10},
        {L"SELECT t.from", L' ', 0},
        {L"SELECT xfrom", L' ', 0},
        {L"SELECT * FROM", L'x', 0},
        {L"a", L',', 7},
        {L"a", L'=', 8},
        {L"NEXT VALUE  FOR", L' ', 32},
        {L"x LIKE", L' ', 8},
        {L"sel", L'\t', 0},
        {L"sel", L' ', 0},
        {L"sel", L'\r', 0},
        {L"(select", L' ', 9},
        {L"INSERT INTO", L' ', 21},
        {L"GOTO", L' ', 55},
        {L"", L' ', 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << EncodeUtf8(c.line) << " + " << int(c.key));
        std::wstring line = c.line;
        EXPECT_EQ(snips.Match(line, int(line.size()), c.key), c.id);
    }
    // The history words' trigger key is Shift+Enter; Shift+Enter triggers nothing else.
    EXPECT_EQ(snips.Match(L"sel", 3, L'\r', true), 1);
    EXPECT_EQ(snips.Match(L"x cal", 5, L'\r', true), 6);
    EXPECT_EQ(snips.Match(L"INSERT INTO", 11, L'\r', true), 0);
    // Without a history the history words are no triggers.
    pref.historySize = 0;
    TAssistSnips noHistory(&pref);
    EXPECT_EQ(noHistory.Match(L"sel", 3, L'\r', true), 0);
    EXPECT_EQ(noHistory.Match(L"set", 3, L' '), 23);
}

TEST(CompletionTriggers, NothingTriggersInCommentsUnlessAsked) {
    TAssistPref pref(nullptr);
    TAssistManager am(&pref);
    TTypingTarget t(dbPostgre);
    t.am = &am;
    am.trm = &t;
    t.Mem().SetText(L"-- SELECT * FROM");
    t.Mem().SetCaret(16);
    EXPECT_EQ(am.ctxSnips->OnCheckKey(t.em, L' '), 0);
    t.em.commState = -1;
    t.Mem().SetText(L"SELECT * FROM");
    t.Mem().SetCaret(13);
    EXPECT_EQ(am.ctxSnips->OnCheckKey(t.em, L' '), 10);
}

TEST(CompletionContext, GoverningKeywordGivesTheContext) {
    TAssistPref pref(nullptr);
    TAssistManager am(&pref);
    TTypingTarget t(dbSqlServer);
    t.am = &am;
    am.trm = &t;
    struct Case {
        const wchar_t* text;
        TContextType preset; // the trigger word's context
        TContextType ctx;
        TKwType kw;
    };
    const Case cases[] = {
        {L"REVOKE SELECT ON t FROM ", ctxFrom, ctxGrantTo, kwRevoke},
        {L"GRANT SELECT ON ", ctxOn, ctxGrantOn, kwSelect},
        {L"CREATE UNIQUE INDEX i ON ", ctxOn, ctxAlter, kwTable},
        {L"SELECT * FROM a JOIN b ON ", ctxOn, ctxJoinOn, kwNone},
        {L"SELECT * FROM a WHERE ", ctxWhere, ctxWhere, kwWhere},
        {L"DELETE FROM ", ctxFrom, ctxDelete, kwFrom},
        {L"SELECT a FROM t GROUP BY ", ctxBy, ctxGroup, kwGroup},
        {L"UPDATE t SET a = 1, ", ctxComma, ctxUpdate, kwSet},
        {L"INSERT INTO ", ctxInto, ctxInsert, kwInto},
        {L"EXEC ", ctxExec, ctxExec, kwExec},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.text));
        t.Mem().SetText(c.text);
        t.Mem().SetCaret(int(wcslen(c.text)));
        TAssistData ad;
        ad.ctxType = c.preset;
        EXPECT_EQ(am.GetContext(ad, nullptr), c.ctx);
        if (c.kw != kwNone) {
            EXPECT_EQ(ad.ctxKw, c.kw);
        }
    }
}

TEST(CompletionContext, KeywordListAndFormatterFollowUps) {
    TAssistPref pref(nullptr);
    pref.kwShowAfter = 2;
    TAssistManager am(&pref);
    TTypingTarget t(dbPostgre);
    t.am = &am;
    std::vector<TAssistCache::TKwItem> kws = {
        {L"SELECT", false}, {L"SET", false}, {L"FROM", false}, {L"SESSION", true}};
    TAssistCache::TKwSource src;
    src.kwList = &kws;
    src.items = &kws;
    t.kwSource = &src;
    t.Type(L"S|", L'E');
    EXPECT_TRUE(t.shown);
    EXPECT_EQ(t.ad.ctxType, ctxKwList);
    EXPECT_TRUE(t.Has(L"SELECT") && t.Has(L"SET") && t.Has(L"SESSION"));
    EXPECT_FALSE(t.Has(L"FROM"));
    t.Type(L"X|", L'Q');
    EXPECT_FALSE(t.shown);
    // After SELECT * the formatter's follow-up words of SELECT; nowhere else.
    t.kwDefaults = {L"FROM", L"INTO"};
    t.Type(L"SELECT *|", L' ');
    EXPECT_EQ(t.ad.ctxType, ctxKwList);
    EXPECT_EQ(t.names, (std::vector<std::wstring>{L"FROM", L"INTO"}));
    t.Type(L"SELECT a|", L' ');
    EXPECT_FALSE(t.shown);
    // Without follow-up words the reference's grammar answers, asked strictly for a typed key.
    t.refWords = {L"SET", L"WHERE"};
    t.Type(L"SELECT a|", L' ');
    EXPECT_TRUE(t.refStrict);
    EXPECT_EQ(t.ad.ctxType, ctxKwList);
    EXPECT_EQ(t.names, (std::vector<std::wstring>{L"SET", L"WHERE"}));
    t.refWords.clear();
}

TEST(CompletionContext, DeclaredVariablesAfterAt) {
    TAssistPref pref(nullptr);
    TAssistManager am(&pref);
    TTypingTarget t(dbSqlServer);
    t.am = &am;
    const std::wstring decl = L"DECLARE @count int, @cost money, @name varchar(10)\nSELECT ";
    // A forced request at "@co": two names begin with it, the list offers both.
    t.Type(decl + L"@co|", L',');
    EXPECT_TRUE(t.shown);
    EXPECT_EQ(std::wstring(t.ad.filter), L"@co");
    EXPECT_EQ(t.names, (std::vector<std::wstring>{L"@count", L"@cost"}));
    // Exactly one: completed in place.
    t.Type(decl + L"@na|", L',');
    EXPECT_FALSE(t.shown);
    EXPECT_EQ(t.Mem().GetText(), decl + L"@name");
    // None: the hint.
    t.Type(decl + L"@zz|", L',');
    EXPECT_EQ(t.hints, (std::vector<std::wstring>{L"There are no local variables available"}));
    t.Type(L"SELECT @zz|", L',');
    EXPECT_EQ(t.hints, (std::vector<std::wstring>{L"There are no local variables available"}));
}

TEST(CompletionTemplates, BindReferencesRewrittenPerClient) {
    struct Case {
        TDcType dc;
        TDbType db;
        const wchar_t* out;
    };
    const std::wstring in =
        L"SELECT :REFACTORING_OBJECT, x::int /* :REFACTORING_SCHEMA */, ':REFACTORING_SCHEMA' -- :REFACTORING_OBJECT\n"
        L"FROM t WHERE a = :refactoring_object AND b = :REFACTORING_OBJECTS";
    const Case cases[] = {
        {dcPgLib, dbPostgre,
         L"SELECT $1                 , x::int /* :REFACTORING_SCHEMA */, ':REFACTORING_SCHEMA' -- :REFACTORING_OBJECT\n"
         L"FROM t WHERE a = $2                  AND b = :REFACTORING_OBJECTS"},
        {dcOdbc, dbSqlServer,
         L"SELECT ?                  , x::int /* :REFACTORING_SCHEMA */, ':REFACTORING_SCHEMA' -- :REFACTORING_OBJECT\n"
         L"FROM t WHERE a = ?                   AND b = :REFACTORING_OBJECTS"},
        {dcAdoNet, dbSqlServer,
         L"SELECT @b0                , x::int /* :REFACTORING_SCHEMA */, ':REFACTORING_SCHEMA' -- :REFACTORING_OBJECT\n"
         L"FROM t WHERE a = @b1                 AND b = :REFACTORING_OBJECTS"},
        {dcAdoNet, dbOracle,
         L"SELECT :b0                , x::int /* :REFACTORING_SCHEMA */, ':REFACTORING_SCHEMA' -- :REFACTORING_OBJECT\n"
         L"FROM t WHERE a = :b1                 AND b = :REFACTORING_OBJECTS"},
        {dcOci, dbOracle, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.dc));
        std::wstring s = in;
        auto refs = RewriteTemplateBinds(s, c.dc, c.db);
        ASSERT_EQ(refs.size(), 2u);
        EXPECT_EQ(refs[0].macroId, 43);
        EXPECT_EQ(refs[1].macroId, 43);
        EXPECT_EQ(s, c.out ? std::wstring(c.out) : in);
        EXPECT_EQ(s.size(), in.size());
    }
    // Names and escaped literals as the kind reads them.
    struct Kept {
        TDbType db;
        const wchar_t* text;
    };
    for (const Kept& k : {Kept{dbPostgre, L"SELECT \":REFACTORING_OBJECT\" FROM t"},
                          Kept{dbPostgre, L"SELECT E'\\' :REFACTORING_OBJECT' FROM t"},
                          Kept{dbMySql, L"SELECT 'it\\'s :REFACTORING_OBJECT', `:REFACTORING_SCHEMA`"}}) {
        std::wstring s = k.text;
        EXPECT_TRUE(RewriteTemplateBinds(s, dcOdbc, k.db).empty()) << EncodeUtf8(k.text);
        EXPECT_EQ(s, k.text);
    }
}

// A list double that records each call as its protocol code and value and answers `takes`.
class TRecordingList : public IqvAssistList {
public:
    std::vector<std::pair<int, intptr_t>> calls;
    bool takes = false;
    bool Char(wchar_t key) override { return Note(cpChar, key); }
    bool KeyDown(uint16_t key) override { return Note(cpKeyDown, key); }
    bool KeyUp(uint16_t key) override { return Note(cpKeyUp, key); }
    bool Wheel(int delta) override { return Note(cpWheel, delta); }
    void Show(bool visible) override { Note(cpShow, visible); }
    void Close() override { Note(cpClose, 0); }

private:
    bool Note(TCallbackParm c, intptr_t v) {
        calls.emplace_back(int(c), v);
        return takes;
    }
};

TEST(CompletionCallback, ListBookkeepingAndCodes) {
    TAssistPref pref(nullptr);
    TAssistManager am(&pref);
    TTypingTarget t(dbPostgre);
    t.am = &am;
    auto list = std::make_shared<TRecordingList>();
    am.PopCback = list;
    const auto& toList = list->calls;
    // Without a target the list's notifications are ignored.
    am.Show(true);
    EXPECT_FALSE(am.isPopVis);
    am.trm = &t;
    am.lastCtx = ctxSelect;
    am.Show(true);
    EXPECT_TRUE(am.isPopVis);
    // Ctrl+V while the list is open only closes it.
    am.HidePopup();
    EXPECT_EQ(toList, (std::vector<std::pair<int, intptr_t>>{{int(cpShow), 0}}));
    am.Show(false);
    EXPECT_EQ(am.lastCtx, ctxNone);
    am.Close();
    EXPECT_FALSE(am.isPopVis);
    EXPECT_FALSE(am.PopCback);
    EXPECT_FALSE(am.Connected());
    // While the list is open a typed key goes to it first; only trigger keys are analysed.
    auto keys = std::make_shared<TRecordingList>();
    keys->takes = true;
    am.PopCback = keys;
    am.isPopVis = true;
    EXPECT_TRUE(am.CheckKey(L'x', 0, &t));
    EXPECT_EQ(std::count_if(keys->calls.begin(), keys->calls.end(), [](auto& c) { return c.first == cpChar; }), 1);
}

TEST(CompletionCallback, ConnectionUseQuestion) {
    EXPECT_EQ(ConfirmConnUseText({L"Dependencies"}, false),
              L"Database connection is in use by form \"Dependencies\". If you choose to continue, the dependent form"
              L" will be closed.\r\nDo you want to continue cache refresh operation?");
    EXPECT_EQ(ConfirmConnUseText({L"A", L"B"}, true),
              L"Database connection is in use by forms \"A\" and \"B\". If you choose to continue, the dependent forms"
              L" will be closed.\r\nDo you want to continue change connection operation?");
}

// While a form works on the connection, a cache refresh or a change of connection asks first:
// No keeps the form and changes nothing, Yes closes the form and goes on.
TEST(CompletionCallback, CacheRefreshAndReconnectAskWhileAFormUsesTheConnection) {
    TAssistPref pref(nullptr);
    TAssistManager am(&pref);
    TTypingTarget t(dbPostgre);
    static std::vector<std::wstring> asked;
    static int answer;
    asked.clear();
    const auto savedBox = SysSeams().msgBox;
    SysSeams().msgBox = [](const std::wstring& text, const std::wstring&, unsigned) {
        asked.push_back(text);
        return answer;
    };
    TConnUseForms& forms = ConnUseForms();
    const TConnUseForms savedForms = forms;
    struct Restore {
        decltype(savedBox) box;
        TConnUseForms f;
        ~Restore() {
            SysSeams().msgBox = box;
            ConnUseForms() = f;
        }
    } restore{savedBox, savedForms};
    int closed = 0;
    forms.captions = [&] { return closed ? std::vector<std::wstring>() : std::vector<std::wstring>{L"Dependencies"}; };
    forms.close = [&] { ++closed; };

    am.srvCtxId = 5;
    answer = 7; // No
    EXPECT_FALSE(am.CacheClear(0));
    EXPECT_EQ(am.srvCtxId, 5) << "the cache is kept";
    EXPECT_FALSE(am.Connect(t));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], ConfirmConnUseText({L"Dependencies"}, false));
    EXPECT_EQ(asked[1], ConfirmConnUseText({L"Dependencies"}, true));
    EXPECT_EQ(closed, 0);

    answer = 6; // Yes
    EXPECT_TRUE(am.CacheClear(0));
    EXPECT_EQ(am.srvCtxId, -1);
    EXPECT_EQ(closed, 1);
    // The form is gone: no question any more.
    am.srvCtxId = 5;
    EXPECT_TRUE(am.CacheClear(0));
    EXPECT_EQ(am.srvCtxId, -1);
    EXPECT_EQ(asked.size(), 3u);
}

TEST(CompletionHints, DeclarationsAndLabelsNeedNoConnection) {
    TAssistPref pref(nullptr);
    TAssistManager am(&pref);
    TTypingTarget t(dbSqlServer);
    t.am = &am;
    t.Mem().SetText(L"DECLARE @count int\nSELECT @count");
    const int off = int(wcslen(L"DECLARE @count int\nSELECT @co")); // offsets from the text start
    TEditPos at{off, 1, off, 1};
    TAssistHint h;
    EXPECT_EQ(am.ShowDDL(&t, &at, 0, &h), 1);
    EXPECT_EQ(h.code, 4);
    EXPECT_EQ(h.title, L"@count int");
    EXPECT_EQ(h.txt, L"Click here to jump to declaration");
    EXPECT_EQ(h.tokenPos.sPos, 8);
    // Ctrl+click jumps there.
    EXPECT_EQ(am.ShowDDL(&t, &at, 0, nullptr), 1);
    TEditPos sel;
    t.Mem().GetCurSel(&sel);
    EXPECT_EQ(sel.sPos, 8);
    // An unknown name without a connection: nothing.
    at = TEditPos{2, 0, 2, 0};
    EXPECT_EQ(am.ShowDDL(&t, &at, 0, &h), 0);
}

} // namespace qv
