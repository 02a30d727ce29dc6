// Which words of SQL text spelling looks at, and the engine over a word processor object:
// languages learned and chosen, checks through the cache, suggestions and synonyms falling
// through the chosen languages, and what activation tells the user.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "aids/spelling/SpellCmds.h"
#include "aids/spelling/SpellForm.h"
#include "aids/spelling/SpellUnit.h"
#include "aids/spelling/tests/SpellFakes.h"
#include "edit/MemEditCtrl.h"
#include "foundation/CommandTable.h"
#include "db/sql/SqlScan.h"
#include "foundation/SysSeams.h"
#include "foundation/prefs/OptionsPref.h"
#include "foundation/prefs/TargetPref.h"

namespace qv {

namespace {

std::wstring Texts(const std::vector<TSpellWord>& ws) {
    std::wstring s;
    for (const TSpellWord& w : ws) s += (s.empty() ? L"" : L"|") + w.text;
    return s;
}

TSpellScope Whole() { return {}; }

} // namespace

TEST(SpellWords, OnlyStringsAndCommentsUnlessSelected) {
    struct Case {
        const char* name;
        const wchar_t* sql;
        TDbType db;
        const wchar_t* words;
    };
    const Case cases[] = {
        {"keywords and names never", L"select colour_nme from tabel where x = 1", dbOracle, L""},
        {"line comment", L"select 1 -- teh totals\nfrom dual", dbOracle, L"teh|totals"},
        {"block comment over lines", L"/* first linne\n   secnd */ select 1", dbOracle, L"first|linne|secnd"},
        {"string with apostrophes", L"select 'don''t worry' from dual", dbOracle, L"don't|worry"},
        {"one letter never", L"select 'a b cc' from dual", dbOracle, L"cc"},
        {"quoted names are code", L"select \"Nmae Wrong\" from [x y]", dbSqlServer, L""},
        {"dollar bodies are code", L"create function f() returns int as $$ selct 1 $$", dbPostgre, L""},
        {"E string", L"select E'helo wrld'", dbPostgre, L"helo|wrld"},
        {"hash comment", L"select 1 # mysql note\n", dbMySql, L"mysql|note"},
        {"comment start inside a string", L"select '-- not comment' , x -- yes", dbOracle, L"not|comment|yes"},
        {"unterminated string runs on", L"select 'open end\nsecond line", dbOracle, L"open|end|second|line"},
        {"non-ASCII letters belong to words", L"-- Größe über", dbOracle, L"Größe|über"},
    };
    for (const Case& c : cases) EXPECT_EQ(Texts(SpellWords(c.sql, Whole(), SqlDialectFlags(c.db))), c.words) << c.name;
}

TEST(SpellWords, PositionsAreLinesAndColumnsAcrossLineBreaks) {
    const std::wstring sql = L"select 1\r\n-- a wrod\rx\n'it''s'";
    const auto ws = SpellWords(sql, Whole(), SqlDialectFlags(dbOracle));
    ASSERT_EQ(ws.size(), 2u);
    EXPECT_EQ(ws[0], (TSpellWord{1, 5, 9, L"wrod"}));
    EXPECT_EQ(ws[1], (TSpellWord{3, 1, 6, L"it's"})); // the text keeps both apostrophes' columns
}

TEST(SpellWords, SelectionTakesEveryWordStartingInside) {
    const std::wstring sql = L"select 'helo' from tabel -- x\nwhere";
    TSpellScope s;
    s.mode = TSpellScope::smSelection;
    s.fromLine = 0, s.fromCol = 0, s.toLine = 0, s.toCol = 21; // ends inside "tabel"
    EXPECT_EQ(Texts(SpellWords(sql, s, 0)), L"select|helo|from|tabel");
    s.fromCol = 8, s.toLine = 1, s.toCol = 5;
    EXPECT_EQ(Texts(SpellWords(sql, s, 0)), L"helo|from|tabel|where");
}

TEST(SpellWords, RealTimeSkipsTheWordBeingTypedAndEarlierLines) {
    const std::wstring sql = L"-- erly wrod\nselect 'one twoo\nthree' -- fourr fiv";
    TSpellScope s;
    s.mode = TSpellScope::smRealTime;
    s.checkLine = 1, s.caretLine = 2, s.caretCol = 19;
    // The state of line 2 comes from the walk from the start: "three" is inside the string.
    EXPECT_EQ(Texts(SpellWords(sql, s, 0)), L"one|twoo|three|fourr");
    s.caretCol = 16; // the caret left "fiv"
    EXPECT_EQ(Texts(SpellWords(sql, s, 0)), L"one|twoo|three|fourr|fiv");
}

TEST(SpellWords, AtCaretFindsTheWordEndingThereOrHoldingIt) {
    struct Case {
        int col;
        const wchar_t* word;
    };
    const std::wstring sql = L"x  selct  from";
    const Case cases[] = {{8, L"selct"}, {5, L"selct"}, {3, L"selct"}, {2, L""}, {0, L"x"}, {9, L""}, {14, L"from"}};
    for (const Case& c : cases) {
        TSpellScope s;
        s.mode = TSpellScope::smAtCaret;
        s.caretCol = c.col;
        EXPECT_EQ(Texts(SpellWords(sql, s, 0)), c.word) << c.col;
    }
}

TEST_F(SpellEngine, LearnsLanguagesInTableOrderAndChoosesThoseOfTheString) {
    TWordApp app;
    TNotes notes;
    ASSERT_TRUE(app.Activate(true, std::wstring{wchar_t(1031), L'x'}, true, &notes));
    // The broken language is skipped; English comes before German in the table.
    ASSERT_EQ(app.langs.size(), 3u);
    EXPECT_EQ(app.langs[0].id, 0);
    EXPECT_EQ(app.langs[1].name, L"English (US)");
    EXPECT_EQ(app.langs[2].nameW, L"German (Germany)");
    EXPECT_FALSE(app.langs[1].used);
    EXPECT_TRUE(app.langs[2].used);
    EXPECT_TRUE(app.real);
    EXPECT_EQ(notes.seen, (std::vector<std::wstring>{L"loading", L"loaded"}));
    EXPECT_FALSE(app.UseLang(1049, true));
    EXPECT_TRUE(app.UseLang(1033, true));
    EXPECT_EQ(app.GetLangStr(), SpellLangText({1033, 1031}));
    app.Activate(false);
    EXPECT_EQ(word.quits, 1);
    EXPECT_EQ(word.calls, (std::vector<std::wstring>{L"doc.Close"}));
    EXPECT_TRUE(app.langs.empty());
}

TEST_F(SpellEngine, TheDefaultLanguageIsTheInterfaceLanguage) {
    // The old default, codes 9 and 4, was read as language 9, which names none: nothing was
    // chosen and every check did nothing. The default now is the interface language (1033
    // where none is known), stored as the two bytes of its identifier.
    auto savedLang = SysSeams().uiLanguage;
    for (std::uint16_t ui : {std::uint16_t(1031), std::uint16_t(0)}) {
        SysSeams().uiLanguage = ui ? +[]() -> std::uint16_t { return 1031; } : +[]() -> std::uint16_t { return 0; };
        TWordApp app;
        TNotes notes;
        app.Activate(true, DefaultSpellLang(), false, &notes);
        EXPECT_EQ(app.GetLangStr(), SpellLangText({std::uint16_t(ui ? 1031 : 1033)})) << ui;
        EXPECT_EQ(notes.seen.size(), 2u) << "no warning for " << ui;
    }
    SysSeams().uiLanguage = savedLang;
    {
        // The shipped options file stores "0904": the bytes of 1033, read as English now.
        TWordApp app;
        app.Activate(true, std::wstring{L'\x09', L'\x04'});
        EXPECT_EQ(app.GetLangStr(), SpellLangText({1033}));
        EXPECT_EQ(SpellLangIds(std::wstring{wchar_t(1031), L' ', L'\x09', L'\x04'}),
                  (std::vector<std::uint16_t>{1031, 1033}));
    }
    // A string naming no language of the word processor chooses none, and says so.
    TWordApp app;
    TNotes notes;
    app.Activate(true, SpellLangText({1049}), false, &notes);
    EXPECT_EQ(notes.seen.back(), L"warning: There is no selected languages for check spelling.");
    std::vector<TSpellWord> bad;
    EXPECT_EQ(app.CheckText(L"-- wrod", Whole(), 0, bad), 0); // no language: nothing checked
    EXPECT_EQ(word.checks, 0);
}

TEST_F(SpellEngine, NoWordProcessorReportsAndStaysInactive) {
    AutoObjectFactory() = [](const std::wstring&) -> PAutoObject { return nullptr; };
    TWordApp app;
    TNotes notes;
    EXPECT_FALSE(app.Activate(true, DefaultSpellLang(), false, &notes));
    ASSERT_EQ(notes.seen.size(), 3u);
    EXPECT_EQ(notes.seen[1].rfind(L"error: MS Word is not installed.\n\n", 0), 0u) << notes.seen[1];
    EXPECT_FALSE(app.CheckWord(L"word"));
}

TEST_F(SpellEngine, ChecksAnyChosenLanguageThroughTheCache) {
    TWordApp app;
    app.Activate(true, std::wstring{wchar_t(1033), L' ', wchar_t(1031), L' '});
    std::vector<TSpellWord> bad;
    const std::wstring sql = L"select wrod from t -- word Wort wrod\nwhere x = 'don''t totals'";
    EXPECT_EQ(app.CheckText(sql, Whole(), 0, bad), 1);
    ASSERT_EQ(bad.size(), 1u);
    EXPECT_EQ(bad[0], (TSpellWord{0, 32, 36, L"wrod"}));
    const int asked = word.checks;
    bad.clear();
    EXPECT_EQ(app.CheckText(sql, Whole(), 0, bad), 1);
    EXPECT_EQ(word.checks, asked); // all answers came from the cache
    app.UseLang(1031, false);      // a change of languages forgets them
    EXPECT_FALSE(app.CheckWord(L"Wort"));
    EXPECT_GT(word.checks, asked);
}

TEST_F(SpellEngine, SuggestionsAndSynonymsFallThroughToTheNextLanguage) {
    TWordApp app;
    app.Activate(true, std::wstring{wchar_t(1031), L' ', wchar_t(1033), L' '});
    std::vector<std::wstring> got;
    auto cb = [&](const std::wstring& s, int i) {
        EXPECT_EQ(i, int(got.size()));
        got.push_back(s);
    };
    EXPECT_EQ(app.GetSuggest(L"wrod", cb), 2); // English comes first and decides
    EXPECT_EQ(got, (std::vector<std::wstring>{L"word", L"wood"}));
    got.clear();
    EXPECT_EQ(app.GetSuggest(L"zzz", cb), 1); // English has none: German answers
    EXPECT_EQ(got, (std::vector<std::wstring>{L"zu"}));
    app.UseLang(1031, false);
    EXPECT_EQ(app.GetSuggest(L"zzz"), 0); // German is no longer chosen
    got.clear();
    EXPECT_EQ(app.GetSynonyms(L"big", cb), 2);
    EXPECT_EQ(got, (std::vector<std::wstring>{L"large", L"huge", L"important"}));
    app.UseLang(1031, true);
    got.clear();
    EXPECT_EQ(app.GetSynonyms(L"zzz", cb), 1); // English has no meaning: German answers
    EXPECT_EQ(got, (std::vector<std::wstring>{L"schlaf"}));
}

TEST_F(SpellEngine, CommandsCreateTheEngineOnlyWhenTheyNeedIt) {
    TEngineGone gone;
    TSite site(L"select 1 -- a wrod\n");
    // The typed-word check and the language toggle need an engine; they make none.
    EXPECT_EQ(SpellDoCmd(site, cmdSpellTypedWord), 0);
    EXPECT_EQ(SpellDoCmd(site, CmdValue(cmdSpellLanguageMenu, 1)), 0);
    EXPECT_FALSE(SpellStateNow().exists);
    SpellDoCmd(site, cmdSpellingActivate);
    EXPECT_EQ(SpellStateNow().active, true);
    EXPECT_TRUE(site.arr.empty()); // activation alone checks nothing
    SpellDoCmd(site, cmdSpellingActivate);
    EXPECT_FALSE(SpellStateNow().active);
    EXPECT_EQ(word.quits, 1);
}

TEST_F(SpellEngine, CheckHandsTheMisspeltWordsOfTheTextOrSelectionToTheDialog) {
    TEngineGone gone;
    TSite site(L"select wrod\r\n  -- word wrod 'wrod'\r\n");
    TSpellDialog& dlg = SpellDialog();
    site.Caret(0);
    EXPECT_EQ(SpellDoCmd(site, cmdCheckSpelling), 2);
    // Positions in the adapter's scale (offsets here): line 1 starts at 13.
    ASSERT_EQ(dlg.tokens.size(), 2u);
    EXPECT_TRUE(dlg.tokens[0].pos.Eqv(&(const TEditPos&)TEditPos{13 + 10, 1, 13 + 14, 1}));
    EXPECT_TRUE(dlg.tokens[1].pos.Eqv(&(const TEditPos&)TEditPos{13 + 16, 1, 13 + 20, 1}));
    EXPECT_EQ(site.shown, (std::vector<bool>{true}));
    EXPECT_TRUE(dlg.open);
    EXPECT_EQ(dlg.Editor(), &site.ec);
    EXPECT_EQ(dlg.tknId, 0);
    EXPECT_TRUE(site.arr.empty()) << "the check's words are the dialog's, not the real-time underlines";
    // A selection checks everything in it, the keyword-looking words too.
    TEditPos sel{0, 0, 11, 0};
    site.ec.SetCurSel(&sel);
    EXPECT_EQ(SpellDoCmd(site, cmdCheckSpelling), 2); // "select" is no English word, nor "wrod"
    ASSERT_EQ(dlg.tokens.size(), 2u);
    EXPECT_EQ(dlg.tokens[1].pos.sPos, 7);
    // Typing before the second word drops it and all after it; before the first, the dialog closes.
    site.Caret(5);
    EXPECT_TRUE(SpellTruncAtCaret(site));
    EXPECT_EQ(dlg.tokens.size(), 1u);
    EXPECT_TRUE(dlg.open);
    site.Caret(0);
    EXPECT_TRUE(SpellTruncAtCaret(site));
    EXPECT_TRUE(dlg.tokens.empty());
    EXPECT_FALSE(dlg.open);
    EXPECT_FALSE(SpellTruncAtCaret(site)); // nothing after the caret is left
    // A clean text: no dialog, the site tells the check is complete.
    TSite clean(L"-- word totals\r\n");
    clean.Caret(0);
    EXPECT_EQ(SpellDoCmd(clean, cmdCheckSpelling), 0);
    EXPECT_EQ(clean.shown, (std::vector<bool>{false}));
    EXPECT_FALSE(dlg.open);
}

// A word processor that stops answering marks no word misspelt: the check says it failed (the
// real-time checks of the lines typed after it do not say it again), and works again when the
// server answers.
TEST_F(SpellEngine, AFailedCheckMarksNothingAndSaysWhy) {
    TEngineGone gone;
    TSite site(L"-- word wrod tpying\n-- more");
    SpellDoCmd(site, cmdSpellingActivate);
    SpellDoCmd(site, cmdSpellRealTime);
    word.checkFails = true;
    site.notes.seen.clear();
    site.Caret(0);
    EXPECT_EQ(SpellDoCmd(site, cmdCheckSpelling), 0);
    EXPECT_TRUE(SpellDialog().tokens.empty()) << "no word is misspelt for a check that failed";
    EXPECT_TRUE(site.shown.empty()) << "nor is the check complete";
    ASSERT_EQ(site.notes.seen.size(), 1u);
    EXPECT_NE(site.notes.seen[0].find(L"error: The spelling check failed"), std::wstring::npos);
    EXPECT_NE(site.notes.seen[0].find(L"RPC server is unavailable"), std::wstring::npos);
    site.Caret(int(site.ec.GetText().size()));
    EXPECT_EQ(SpellDoCmd(site, cmdSpellTypedWord), 0);
    EXPECT_EQ(SpellDoCmd(site, cmdSpellTypedWord), 0);
    EXPECT_TRUE(site.arr.empty());
    EXPECT_EQ(site.notes.seen.size(), 1u) << "the real-time checks after it do not tell it again";
    std::vector<TSpellWord> bad{{0, 0, 1, L"kept"}};
    EXPECT_EQ(qv::SpellEngine()->CheckText(L"-- wrod", Whole(), 0, bad), -1);
    EXPECT_EQ(bad.size(), 1u) << "nothing appended";
    word.checkFails = false;
    site.Caret(0);
    EXPECT_EQ(SpellDoCmd(site, cmdCheckSpelling), 3); // wrod, tpying, more
    EXPECT_EQ(qv::SpellEngine()->lastError, L"");
}

TEST_F(SpellEngine, RealTimeChecksTheLineTypedExceptTheWordAtTheCaret) {
    TEngineGone gone;
    TSite site(L"-- wrod one\n-- word wrod tpying");
    SpellDoCmd(site, cmdSpellingActivate);
    EXPECT_EQ(SpellDoCmd(site, cmdSpellTypedWord), 0); // not in real-time mode: nothing
    SpellDoCmd(site, cmdSpellRealTime);
    EXPECT_TRUE(site.realOpt);
    EXPECT_TRUE(SpellStateNow().realTime);
    site.Caret(int(site.ec.GetText().size()));         // at the end of "tpying"
    EXPECT_EQ(SpellDoCmd(site, cmdSpellTypedWord), 1); // line 1's "wrod"; line 0 is not the line typed
    ASSERT_EQ(site.arr.size(), 1u);
    EXPECT_EQ(site.arr[0].sLine, 1);
    site.enter = true; // after Enter the line before is checked too ("one" is no word of the fake)
    EXPECT_EQ(SpellDoCmd(site, cmdSpellTypedWord), 3);
    SpellDoCmd(site, cmdSpellRealTime);
    EXPECT_TRUE(site.arr.empty()); // real-time off takes its underlines away
}

// The module's rows run on the site of the host they are called for; a host without one logs
// "spelling" once and makes no engine. The pane bit needs the target's option and the engine in
// real-time mode.
TEST_F(SpellEngine, RowsRunOnTheHostsSiteAndThePaneBitFollowsRealTime) {
    TEngineGone gone;
    struct THost : TCmdHost, ISpellTarget {
        TSite site{L"-- wrod tpying"};
        TTargetPref pref{nullptr};
        std::vector<std::wstring> missing;
        ISpellSite& SpellSite() override { return site; }
        TTargetPref* Pref() override { return &pref; }
        void Missing(uint32_t, const std::wstring& what) override { missing.push_back(what); }
    };
    struct TBare : TCmdHost {
        std::vector<std::wstring> missing;
        void Missing(uint32_t, const std::wstring& what) override { missing.push_back(what); }
    };
    struct TRunner : ICmdRunner {
        intptr_t DoCmd(uint32_t, intptr_t) override { return 0; }
        void DoCustomCommand(int) override {}
    } runner;
    TCmdRegistry reg;
    reg.Register(SpellRows().data(), SpellRows().size());
    auto run = [&](TCmdHost& h, uint32_t cmd) {
        const TCmdRow* row = reg.Find(cmd & 0xFFFF);
        EXPECT_NE(row, nullptr) << cmd;
        return row ? row->run(TCmdCall{h, runner, *row, cmd, 0}) : -1;
    };
    TBare bare;
    EXPECT_EQ(run(bare, cmdSpellingActivate), 0);
    EXPECT_EQ(bare.missing, (std::vector<std::wstring>{L"spelling"}));
    EXPECT_FALSE(SpellStateNow().exists);

    THost host;
    run(host, cmdSpellingActivate);
    EXPECT_TRUE(SpellStateNow().active);
    EXPECT_EQ(SpellPaneStates(host), 0) << "not in real-time mode";
    run(host, cmdSpellRealTime);
    EXPECT_TRUE(host.site.realOpt);
    host.pref.spell_real = true;
    EXPECT_EQ(SpellPaneStates(host), psRealTimeSpelling);
    host.site.Caret(int(host.site.ec.GetText().size()));
    EXPECT_EQ(run(host, cmdSpellTypedWord), 1);
    EXPECT_TRUE(host.missing.empty());
    host.pref.spell_real = false;
    EXPECT_EQ(SpellPaneStates(host), 0) << "the target's option is off";
}

TEST_F(SpellEngine, PopupReplacesTheWordAtTheCaretWithTheChosenItem) {
    TEngineGone gone;
    TSite site(L"select 1 -- a wrod here");
    site.Caret(18); // right after "wrod"
    SpellDoCmd(site, cmdSpellSuggestions);
    EXPECT_EQ(site.popup, (std::vector<std::wstring>{L"word", L"wood"}));
    EXPECT_FALSE(site.popupNone);
    EXPECT_EQ(site.popupAt.sPos, 14);
    SpellDoCmd(site, CmdValue(cmdSpellSuggestion, 5)); // past the items: nothing
    EXPECT_EQ(site.ec.GetText(), L"select 1 -- a wrod here");
    SpellDoCmd(site, CmdValue(cmdSpellSuggestion, 1));
    EXPECT_EQ(site.ec.GetText(), L"select 1 -- a wood here");
    site.Caret(20);
    SpellDoCmd(site, cmdSpellSynonyms);
    EXPECT_EQ(site.popup, (std::vector<std::wstring>{L"(no synonyms)"}));
    EXPECT_TRUE(site.popupNone);
}

TEST_F(SpellEngine, LanguageMenuTogglesAndStoresTheChoice) {
    TEngineGone gone;
    TSite site(L"");
    SpellDoCmd(site, cmdSpellingActivate);
    const auto menu = SpellMenuLanguages();
    ASSERT_EQ(menu.size(), 3u);
    EXPECT_EQ(menu[1], (std::pair<std::wstring, bool>{L"English (US)", true}));
    SpellDoCmd(site, CmdValue(cmdSpellLanguageMenu, 2));
    EXPECT_EQ(site.savedLangs, SpellLangText({1033, 1031}));
    SpellDoCmd(site, CmdValue(cmdSpellLanguageMenu, 9)); // outside the list: nothing
    SpellDoCmd(site, CmdValue(cmdSpellLanguageMenu, 1));
    EXPECT_EQ(site.savedLangs, SpellLangText({1031}));
}

namespace {

// The dialog over an in-memory editor: every "wrod" and "teh" of the text is a word found.
struct TDialogFixture {
    TMemEditCtrl ec;
    TWordApp app;
    TSpellDialog dlg;
    explicit TDialogFixture(const std::wstring& text) : ec(text) {}
    void Check() {
        dlg.Prepare(&app, &ec);
        for (const TSpellWord& w : SpellWords(ec.GetText(), {}, 0))
            if (w.text == L"wrod" || w.text == L"teh" || w.text == L"Wrod") {
                const int base = ec.GetLinePos(w.line);
                dlg.AddToken({base + w.sCol, w.line, base + w.eCol, w.line}, w.text);
            }
    }
};

} // namespace

TEST_F(SpellEngine, DialogChangesWordsInPlaceAndUndoesThemMostRecentFirst) {
    TDialogFixture f(L"-- wrod teh Wrod\n-- wrod");
    f.app.Activate(true, std::wstring{wchar_t(1033), L' '});
    f.Check();
    ASSERT_TRUE(f.dlg.Start());
    EXPECT_EQ(f.dlg.word, L"wrod");
    EXPECT_EQ(f.dlg.change, L"word"); // the first suggestion
    EXPECT_EQ(f.dlg.suggestions.size(), 2u);
    EXPECT_FALSE(f.dlg.canBack);
    EXPECT_TRUE(f.dlg.canForward);
    f.dlg.change = L"wording"; // longer: the later words on the line move by 3
    f.dlg.Change();
    EXPECT_EQ(f.ec.GetText(), L"-- wording teh Wrod\n-- wrod");
    EXPECT_EQ(f.dlg.tknId, 1);
    EXPECT_EQ(f.dlg.word, L"teh");
    EXPECT_EQ(f.dlg.change, L"teh"); // no suggestions: the word itself
    f.dlg.Back();
    f.dlg.Forward();
    f.dlg.Forward(); // "Wrod"
    f.dlg.change = L"word";
    f.dlg.ChangeAll(); // the unchanged "Wrod" and the last "wrod"; the first stays "wording"
    EXPECT_EQ(f.ec.GetText(), L"-- wording teh word\n-- word");
    EXPECT_FALSE(f.dlg.open); // nothing left after it
    // Undo works while the dialog is open (closing empties the list): two changes, newest first.
    f.ec.SetText(L"-- wrod wrod teh");
    f.Check();
    ASSERT_TRUE(f.dlg.Start());
    f.dlg.change = L"a";
    f.dlg.Change();
    f.dlg.change = L"bb";
    f.dlg.Change();
    EXPECT_EQ(f.ec.GetText(), L"-- a bb teh");
    ASSERT_TRUE(f.dlg.open);
    EXPECT_TRUE(f.dlg.canUndo);
    f.dlg.Undo();
    EXPECT_EQ(f.ec.GetText(), L"-- a wrod teh");
    f.dlg.Undo();
    EXPECT_EQ(f.ec.GetText(), L"-- wrod wrod teh");
    EXPECT_FALSE(f.dlg.canUndo);
}

TEST_F(SpellEngine, DialogIgnoresForTheProcessAndDropsWordsTypedBefore) {
    TDialogFixture f(L"-- wrod teh wrod teh wrod");
    f.app.Activate(true, std::wstring{wchar_t(1033), L' '});
    f.Check();
    ASSERT_TRUE(f.dlg.Start());
    f.dlg.IgnoreAll(); // every "wrod"
    ASSERT_EQ(f.dlg.tokens.size(), 2u);
    EXPECT_EQ(f.dlg.word, L"teh");
    f.dlg.Ignore();
    EXPECT_EQ(f.dlg.word, L"teh");
    f.dlg.Ignore();
    EXPECT_FALSE(f.dlg.open);
    // A later check skips the ignored words: nothing found, no dialog.
    f.Check();
    EXPECT_FALSE(f.dlg.Start());

    TDialogFixture g(L"-- wrod teh wrod teh wrod");
    g.app.Activate(true, std::wstring{wchar_t(1033), L' '});
    g.Check();
    ASSERT_TRUE(g.dlg.Start());
    for (int i = 0; i < 4; ++i) g.dlg.Forward(); // the fifth word shows
    g.dlg.change = L"x";
    g.dlg.Back();
    g.dlg.Change();       // the fourth changed (undo entry for word 3)
    g.dlg.TruncTokens(2); // typed before the third word: words 3.. go, and their undo entries
    EXPECT_EQ(g.dlg.tokens.size(), 2u);
    EXPECT_EQ(g.dlg.tknId, 1);
    EXPECT_FALSE(g.dlg.canUndo);
    g.dlg.TruncTokens(0);
    EXPECT_FALSE(g.dlg.open);
}

} // namespace qv
