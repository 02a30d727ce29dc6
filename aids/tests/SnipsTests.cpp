// Snippets typed into an in-memory editor: which key completes which name, what a body writes
// and where the caret ends up, and the manager's answers and commands.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "aids/Snips.h"
#include "edit/MemEditCtrl.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/prefs/SnipFormatPref.h"

namespace qv {
namespace {

// A target over an in-memory editor whose answers the test sets.
class TTestTarget : public TSnipCmdTarget {
public:
    TMemEditCtrl ec;
    unsigned mods = 0;
    bool popVis = false;
    std::vector<std::wstring> answers; // prompt answers in order; "\x1b" cancels
    std::vector<std::wstring> asked;   // prompt texts and titles asked
    std::vector<std::wstring> warnings, errors, queries;
    std::wstring queryRows;
    bool hasConn = false, queryFails = false, queryRefused = false;
    bool offerPick = false;              // the completion list can show a pick
    std::vector<TSnipPickRequest> picks; // what was asked of it
    const void* owner = nullptr;
    TSnipsPref* group = nullptr;
    int dialogs = 0;
    std::wstring dialogBody;

    TEditCtrl* Editor() override { return &ec; }
    unsigned Modifiers() override { return mods; }
    bool CompletionVisible() override { return popVis; }
    bool ConnContext(std::wstring& server, std::wstring& login, std::wstring& db, std::wstring& user) override {
        server = L"srv1", login = L"ann", db = L"shop", user = L"sales";
        return true;
    }
    std::wstring OsUser() override { return L"ann.local"; }
    std::wstring Machine() override { return L"WS-7"; }
    std::wstring TargetCaption() override { return L"Test Editor"; }
    std::wstring ProductVersion() override { return L"9.2.0"; }
    std::wstring Date() override { return L"2026-12-17"; }
    std::wstring Time() override { return L"16:30"; }
    bool Prompt(std::wstring& value, const std::wstring& prompt, const std::wstring& title, const std::wstring&,
                const std::wstring&, const std::wstring&) override {
        asked.push_back(prompt + L"|" + title);
        if (answers.empty() || answers.front() == L"\x1b") return false;
        value = answers.front();
        answers.erase(answers.begin());
        return true;
    }
    std::vector<bool> shown; // per query: into the result display
    int displayEnds = 0;
    bool RunQuery(const std::wstring& sql, int, bool show, std::wstring& out, bool& failed, bool& refused) override {
        if (!hasConn) return false;
        queries.push_back(sql);
        shown.push_back(show);
        out = queryRows;
        failed = queryFails;
        refused = queryRefused;
        return true;
    }
    void ResultsEnd() override { ++displayEnds; }
    void Warning(const std::wstring& t) override { warnings.push_back(t); }
    void Error(const std::wstring& t) override { errors.push_back(t); }
    const TSnipObject* pickAtOnce = nullptr; // the list's single match, taken as it opens
    bool ShowPick(const TSnipPickRequest& r) override {
        picks.push_back(r);
        if (pickAtOnce) return TSnips::PopupNotify(*this, pickAtOnce, 3);
        return offerPick;
    }
    const void* PickOwner() override { return owner; }
    bool ShowSnippetOptions(bool, const std::wstring* body) override {
        ++dialogs;
        if (body) dialogBody = *body;
        return true;
    }
    TSnipsPref* Group() override { return group; }
    std::wstring SelectedText() override {
        TEditPos s;
        ec.GetCurSel(&s);
        OrderPos(s);
        return ec.GetSelText(s);
    }
};

TSnipPref* AddSnip(TSnipsPref& g, const std::wstring& caption, const std::wstring& body, uint8_t keyChar = 0,
                   uint8_t isCase = 0, int action = 0) {
    auto* s = static_cast<TSnipPref*>(g.AddKid());
    s->FCaption = caption;
    s->body = body;
    s->_keyChar = keyChar;
    s->_isCase = isCase;
    s->action = action;
    return s;
}

// Types text as the host would: the snippet list sees each character before it is inserted.
// Returns true when the last character expanded a snippet (then it is not inserted).
bool Type(TSnips& list, TTestTarget& t, const std::wstring& s) {
    bool expanded = false;
    for (wchar_t c : s) {
        expanded = list.CheckKey(c, t, false);
        if (!expanded) t.ec.PutText(std::wstring(1, c).c_str());
    }
    return expanded;
}

int Caret(TTestTarget& t) {
    TEditPos p;
    t.ec.GetCurSel(&p);
    return p.sPos;
}

TEST(SnipMatch, WhichKeyCompletesWhichName) {
    struct Case {
        const wchar_t* caption;
        uint8_t keyChar, isCase; // as stored: key + 1, 0 the group's (Space here)
        const wchar_t* line;     // the caret at its end
        wchar_t key;
        unsigned mods;
        bool typed;
        int want;
    } cases[] = {
        {L"sel", 0, 0, L"sel", L' ', 0, true, 1},
        {L"sel", 0, 0, L"  x = sel", L' ', 0, true, 1},
        {L"sel", 0, 0, L"sel", L' ', 0, false, 0},     // the caret was moved there, nothing typed
        {L"sel", 0, 0, L"sel", L' ', smCtrl, true, 0}, // a modifier is down
        {L"sel", 0, 0, L"xsel", L' ', 0, true, 0},     // not at a word start
        {L"sel", 0, 0, L"t.sel", L' ', 0, true, 0},    // a member name
        {L"sel", 0, 0, L"@sel", L' ', 0, true, 0},     // a variable
        {L"sel", 0, 0, L"\"my sel", L' ', 0, true, 0}, // inside a quoted name
        {L"sel", 0, 0, L"[a] sel", L' ', 0, true, 1},  // the quoted name is closed
        {L"sel", 0, 0, L"SeL", L' ', 0, true, 1},      // the group ignores case
        {L"sel", 0, 2, L"SeL", L' ', 0, true, 0},      // this snippet matches with case
        {L"sel", 0, 2, L"sel", L' ', 0, true, 1},
        {L"sel", 3, 0, L"sel", L'\t', 0, true, 1}, // Tab
        {L"sel", 3, 0, L"sel", L' ', 0, true, 0},
        {L"sel", 5, 0, L"sel", L'\r', 0, true, 1},       // Space or Tab also takes Enter
        {L"sel", 1, 0, L"sel", L'\n', smCtrl, false, 1}, // Ctrl Enter needs no typing
        {L"sel", 1, 0, L"sel", L'\r', smShift, false, 0},
        {L"sel", 7, 0, L"sel", L'\r', smShift, false, 1}, // Shift Enter
        {L"x;", 6, 0, L"x", L';', 0, false, 1},           // Last Char
        {L"x;", 6, 0, L"X", L';', 0, false, 1},
        {L"x;", 6, 2, L"X", L';', 0, false, 0},
        {L"sel", 12, 0, L"", L'1', smAlt, false, 3}, // Alt 1: nothing typed to delete
        {L"sel", 12, 0, L"", L'1', 0, false, 0},
        {L"sel", 12, 0, L"", L'2', smAlt, false, 0},
    };
    for (const Case& c : cases) {
        TSnipsPref g(nullptr);
        g._keyChar = skSpace;
        TSnipPref* p = AddSnip(g, c.caption, L"body", c.keyChar, c.isCase);
        TSnips list(&g, false);
        ASSERT_EQ(list.Count(), 1);
        const std::wstring line = c.line;
        EXPECT_EQ(list.Item(0)->CheckKey(c.key, c.mods, int(line.size()), line, c.typed), c.want)
            << "caption " << std::string(c.caption, c.caption + wcslen(c.caption)) << " keyChar " << int(c.keyChar)
            << " line '" << std::string(line.begin(), line.end()) << "' key " << int(c.key);
        (void)p;
    }
}

TEST(SnipMatch, KeyMapLastCharAndTheTargetsDefaultKey) {
    TSnipsPref g(nullptr);
    g._keyChar = skTab;
    AddSnip(g, L"ins", L"INSERT INTO ");
    AddSnip(g, L"x;", L"X", 6);
    TSnips list(&g, false);
    EXPECT_TRUE(list.map[L'\t']);
    EXPECT_FALSE(list.map[L' ']);
    EXPECT_TRUE(list.map[L';']);
    EXPECT_EQ(list.Item(1)->Name(), L"x");
    EXPECT_EQ(g.Kid(1) ? static_cast<TSnipPref*>(g.Kid(1))->_lastChar : 0, L';');

    // The target imposes Enter on the group: the inheriting snippet follows, and CR is registered.
    TSnipsManager m(&g);
    EXPECT_TRUE(m.SetTargetDefKey(4));
    EXPECT_FALSE(m.SetTargetDefKey(4));
    EXPECT_TRUE(m.snips->map[L'\r']);
    EXPECT_EQ(m.snips->Item(0)->CheckKey(L'\r', 0, 3, L"ins", true), 1);
    EXPECT_EQ(m.snips->Item(0)->CheckKey(L'\t', 0, 3, L"ins", true), 0);
    // The caseDiff rule of keyword lists: the name typed in its own case already answers 2.
    static_cast<TSnipPref*>(g.Kid(0))->_caseDiff = true;
    EXPECT_EQ(m.snips->Item(0)->CheckKey(L'\r', 0, 3, L"ins", true), 2);
    EXPECT_EQ(m.snips->Item(0)->CheckKey(L'\r', 0, 3, L"INS", true), 1);
}

// Typing a snippet's name and its key into an editor: the text and the caret after expansion.
TEST(SnipExpand, BodiesWriteTheirTextAndPutTheCaret) {
    struct Case {
        const wchar_t* before; // text already in the editor, caret at its end
        const wchar_t* body;
        const wchar_t* want; // the editor's text after "sel" and Space; '^' marks the caret
    } cases[] = {
        {L"", L"SELECT * FROM |", L"SELECT * FROM ^"},
        {L"x = ", L"a | b", L"x = a ^ b"},
        {L"", L"a || b", L"a || b^"},                                    // "||" is concatenation
        {L"", L"$^x costs $$$", L"$x costs $$$^"},                       // "$^" one dollar, "$$$" three
        {L"", L"cost$ 5", L"cost$ 5^"},                                  // a dollar that starts nothing
        {L"  ", L"BEGIN\r\n\t|\r\nEND;", L"  BEGIN\r\n  \t^\r\n  END;"}, // indentation follows breaks
        {L"\tx ", L"a\nb|", L"\tx a\r\n\t  b^"},                         // tabs stay tabs, the rest blanks
        {L"", L"-- $OSUSER$ on $SERVER$/$DB$ as $LOGIN$ ($USER$)", L"-- ann.local on srv1/shop as ann (sales)^"},
        {L"", L"$PROMPT(n,Rows?,10)$\r\nSELECT TOP $n$ *|", L"SELECT TOP 7 *^"}, // the prompt's line goes
        {L"", L"$PROMPT(v,Value\\, please)$x=$V$", L"x=7^"},
    };
    for (const Case& c : cases) {
        TSnipsPref g(nullptr);
        g._keyChar = skSpace;
        AddSnip(g, L"sel", c.body);
        TSnips list(&g, false);
        TTestTarget t;
        t.answers = {L"7"};
        t.ec.SetText(c.before);
        t.ec.SetCaret(int(std::wcslen(c.before)));
        const bool expanded = Type(list, t, L"sel ");
        std::wstring want = c.want;
        const size_t caret = want.find(L'^');
        want.erase(caret, 1);
        EXPECT_TRUE(expanded) << std::string(c.body, c.body + wcslen(c.body));
        EXPECT_EQ(t.ec.GetText(), want) << std::string(c.body, c.body + wcslen(c.body));
        EXPECT_EQ(Caret(t), int(caret)) << std::string(c.body, c.body + wcslen(c.body));
    }
}

TEST(SnipExpand, PromptsAndCancelling) {
    TSnipsPref g(nullptr);
    g._keyChar = skSpace;
    AddSnip(g, L"top", L"$PROMPT(n,,5,Rows)$SELECT TOP $n$ * FROM $PROMPT(t)$$t$");
    TSnips list(&g, false);
    TTestTarget t;
    t.answers = {L"3", L"\x1b"};
    EXPECT_TRUE(Type(list, t, L"top ")); // consumed, though nothing is written
    EXPECT_EQ(t.ec.GetText(), L"top");
    // The variable stands for a missing prompt text; a missing title names the snippet.
    EXPECT_EQ(t.asked, (std::vector<std::wstring>{L"n|Rows", L"t|Enter snippet \"top\" parameter"}));

    t.ec.SetText(L"");
    t.ec.SetCaret(0);
    t.answers = {L"3", L"dbo.orders"};
    EXPECT_TRUE(Type(list, t, L"top "));
    EXPECT_EQ(t.ec.GetText(), L"SELECT TOP 3 * FROM dbo.orders");
}

TEST(SnipExpand, FirstInListOrderWinsAndAltDigitsDeleteNothing) {
    TSnipsPref g(nullptr);
    g._keyChar = skSpace;
    AddSnip(g, L"sel", L"FIRST");
    AddSnip(g, L"el", L"SECOND");
    AddSnip(g, L"alt", L"<alt>", 12);
    AddSnip(g, L"off", L"OFF")->enabled = false;
    TSnips list(&g, false);
    EXPECT_EQ(list.Count(), 3);
    TTestTarget t;
    EXPECT_TRUE(Type(list, t, L"sel "));
    EXPECT_EQ(t.ec.GetText(), L"FIRST");
    t.ec.SetText(L"ab");
    t.ec.SetCaret(2);
    t.mods = smAlt;
    EXPECT_TRUE(list.CheckKey(L'1', t, false));
    EXPECT_EQ(t.ec.GetText(), L"ab<alt>");
    t.mods = 0;
    t.ec.SetText(L"");
    t.ec.SetCaret(0);
    EXPECT_FALSE(Type(list, t, L"off "));
    EXPECT_EQ(t.ec.GetText(), L"off ");
}

TEST(SnipExpand, QueryBlocksAndActions) {
    TSnipsPref g(nullptr);
    g._keyChar = skSpace;
    AddSnip(g, L"q", L"-- $$SELECT name FROM t$$ end");
    AddSnip(g, L"show", L"SELECT 1", 0, 0, saShowResults);
    AddSnip(g, L"show2", L"$$SELECT 2$$", 0, 0, saShowResults);
    TSnips list(&g, false);

    // Without a connection the block is taken out and nothing runs.
    {
        TTestTarget t;
        EXPECT_TRUE(Type(list, t, L"q "));
        EXPECT_EQ(t.ec.GetText(), L"--  end");
        EXPECT_TRUE(t.queries.empty());
    }
    // With one, the rows become text.
    {
        TTestTarget t;
        t.hasConn = true;
        t.queryRows = L"alpha\r\nbeta";
        EXPECT_TRUE(Type(list, t, L"q "));
        EXPECT_EQ(t.queries, (std::vector<std::wstring>{L"SELECT name FROM t"}));
        EXPECT_EQ(t.ec.GetText(), L"-- alpha\r\nbeta end");
    }
    // A failed block inserts nothing and says so; the typed name is gone.
    {
        TTestTarget t;
        t.hasConn = true;
        t.queryFails = true;
        EXPECT_TRUE(Type(list, t, L"q "));
        EXPECT_EQ(t.ec.GetText(), L"");
        ASSERT_EQ(t.errors.size(), 1u);
        EXPECT_EQ(t.errors[0], L"An error occurred in user-defined query, see Messages pane for details.");
    }
    // A large result the user refused: nothing at all is inserted.
    {
        TTestTarget t;
        t.hasConn = true;
        t.queryRefused = true;
        t.queryRows = L"[ignored result set]";
        EXPECT_TRUE(Type(list, t, L"q "));
        EXPECT_EQ(t.ec.GetText(), L"");
        EXPECT_TRUE(t.errors.empty());
    }
    // "Execute and display" without a block is a configuration warning; with one it shows.
    {
        TTestTarget t;
        t.hasConn = true;
        EXPECT_TRUE(Type(list, t, L"show "));
        ASSERT_EQ(t.warnings.size(), 1u);
        EXPECT_NE(t.warnings[0].find(L"$$..$$"), std::wstring::npos);
        t.warnings.clear();
        const int ends = t.displayEnds;
        EXPECT_TRUE(Type(list, t, L"show2 "));
        EXPECT_TRUE(t.warnings.empty());
        EXPECT_EQ(t.queries, (std::vector<std::wstring>{L"SELECT 2"}));
        EXPECT_EQ(t.shown, (std::vector<bool>{true})); // into the result display, which then ends
        EXPECT_EQ(t.displayEnds, ends + 1);
        EXPECT_EQ(t.ec.GetText(), L""); // shown, not inserted
    }
}

TEST(SnipExpand, CallerMacrosAndTheOutputHandedBack) {
    TSnipsPref g(nullptr);
    g._keyChar = skSpace;
    TSnipPref* p = AddSnip(g, L"g", L"GRANT ON $REFACTORING_OBJECT$ TO $who$\r\n-- $DDL$", 0, 0, saToCaller);
    TSnips list(&g, false);
    TTestTarget t;
    t.ec.SetText(L"  ");
    t.ec.SetCaret(2);
    std::wstring handed;
    TGetCustomMacro macros = [&](int id, std::wstring& v) {
        if (id == -1) v = L"who\r\n";
        if (id == 100) v = L"clerk";
        if (id == 43) v = L"orders";
        if (id == 60) v = L"line1\r\nline2";
        if (id == 0) handed = v;
    };
    ASSERT_TRUE(list.OnCheckKey(t, *list.Item(0), nullptr, false, macros));
    // Action 3 indents from column 1, repeats a comment prefix on the value's further lines, and
    // hands the output over without touching the editor.
    EXPECT_EQ(handed, L"GRANT ON orders TO clerk\r\n-- line1\r\n-- line2");
    EXPECT_EQ(t.ec.GetText(), L"  ");
    (void)p;
}

TEST(SnipExpand, CurrentElementIsTakenAndReplaced) {
    struct Case {
        const wchar_t* before;
        const wchar_t* body;
        const wchar_t* want;
    } cases[] = {
        {L"SELECT a.b", L"[$CURRENT(name)$]", L"SELECT [a.b]"},
        {L"it's", L"'$CURRENT(line, escape_quotes)$'", L"'it''s'"},
        {L"f(a, b) y", L"<$CURRENT(param2, skip_parentheses)$>", L"f<(a, b)> y"},
        {L"keep me", L"$CURRENT(word, dont_replace)$!", L"keep meme!"},
        {L"whole line", L"/* $CURRENT_LINE$ */", L"/* whole line */"},
    };
    for (const Case& c : cases) {
        TSnipsPref g(nullptr);
        g._keyChar = skAltDigit + 1; // Alt 1: nothing typed is deleted
        AddSnip(g, L"c", c.body);
        TSnips list(&g, false);
        TTestTarget t;
        t.ec.SetText(c.before);
        t.ec.SetCaret(int(std::wcslen(c.before)));
        t.mods = smAlt;
        EXPECT_TRUE(list.CheckKey(L'1', t, false));
        EXPECT_EQ(t.ec.GetText(), c.want) << std::string(c.body, c.body + wcslen(c.body));
    }
    // A caret past the end of its line (an editor that keeps the caret where trailing blanks
    // were) takes the element at the line's end.
    TSnipsPref g(nullptr);
    g._keyChar = skAltDigit + 1;
    AddSnip(g, L"c", L"[$CURRENT(word)$|$CURRENT(param1)$]");
    TSnips list(&g, false);
    TTestTarget t;
    t.ec.SetText(L"select abc");
    t.ec.SetCaret(14);
    t.mods = smAlt;
    EXPECT_TRUE(list.CheckKey(L'1', t, false));
    EXPECT_EQ(t.ec.GetText(), L"select [abcabc]");
}

TEST(SnipExpand, ColumnListsOfThePickedObject) {
    TSnipObject tbl;
    tbl.name = L"orders";
    tbl.isColumnsOwner = true;
    tbl.entries = {{L"id", L"integer", L'P'},
                   {L"customer_id", L"integer", L' '},
                   {L"note", L"varchar(40) -x", L' '},
                   {L"total", L"numeric(10,2)", L'R'}};
    TSnipObject noKeys = tbl;
    noKeys.entries[0].kind = L' ';
    TSnipObject wide = tbl;
    wide.entries.clear();
    for (int i = 0; i < 12; ++i) wide.entries.push_back({L"column_number_" + std::to_wstring(i), L"", L' '});

    struct Case {
        const TSnipObject* obj;
        const wchar_t* body;
        const wchar_t* want;
    } cases[] = {
        {&tbl, L"SELECT $COLUMNS$ FROM $OBJECT$", L"SELECT id, customer_id, note FROM orders"},
        {&tbl, L"SELECT $COLUMNS(sort_desc)$", L"SELECT note, id, customer_id"},
        {&tbl, L"( $COLUMNS+TYPES$ )", L"( id integer, customer_id integer, note varchar(40) )"},
        {&tbl, L"( $COLUMNS(type_classes)$ )", L"( id integer, customer_id integer, note varchar )"},
        {&tbl, L"VALUES ($COLUMNS$)", L"VALUES (id), (customer_id), (note)"}, // the word written against it
        {&tbl, L"SELECT\r\n  $COLUMNS_V$", L"SELECT\r\n  id,\r\n  customer_id,\r\n  note"},
        {&tbl, L"SELECT\r\n  ,$COLUMNS_V$", L"SELECT\r\n  id\r\n  , customer_id\r\n  , note"},
        {&tbl, L"SELECT t.$COLUMNS$", L"SELECT t.id, t.customer_id, t.note"},
        {&tbl, L"WHERE $COLUMN_KEYS$ = :$COLUMN_KEYS$", L"WHERE id = :id"},
        {&tbl, L"WHERE a.$COLUMNS$ = b.$COLUMNS$\" AND\"",
         L"WHERE a.id = b.id AND a.customer_id = b.customer_id AND a.note = b.note"},
        {&noKeys, L"WHERE $COLUMN_KEYS$", L"WHERE /* Cannot find key columns in orders */"},
        // A query block of several lines (here without a connection: taken out) leaves the list
        // on the line it began in.
        {&tbl, L"$$SELECT 1\r\nFROM dual\r\n$$SELECT $COLUMNS$", L"SELECT id, customer_id, note"},
        {&wide, L"-- $$SELECT 1\r\nFROM dual$$\r\n  $COLUMNS$",
         L"-- \r\n  column_number_0, column_number_1, column_number_2, column_number_3,\r\n"
         L"  column_number_4, column_number_5, column_number_6, column_number_7,\r\n"
         L"  column_number_8, column_number_9, column_number_10, column_number_11"},
        // No list to pick from: the lists write nothing, $OBJECT the name of the pick before.
        {nullptr, L"SELECT $COLUMNS$ FROM $OBJECT$.", L"SELECT  FROM orders."},
        {&wide, L"SELECT $COLUMNS$",
         L"SELECT column_number_0, column_number_1, column_number_2, column_number_3,\r\n"
         L"column_number_4, column_number_5, column_number_6, column_number_7,\r\n"
         L"column_number_8, column_number_9, column_number_10, column_number_11"},
    };
    for (const Case& c : cases) {
        TSnipsPref g(nullptr);
        g._keyChar = skSpace;
        AddSnip(g, L"s", c.body);
        TSnips list(&g, false);
        TTestTarget t;
        t.offerPick = c.obj != nullptr;
        EXPECT_TRUE(Type(list, t, L"s "));
        ASSERT_EQ(t.picks.size(), 1u);
        if (c.obj) {
            EXPECT_EQ(t.ec.GetText(), L"s"); // waiting for the pick
            EXPECT_TRUE(TSnips::PopupNotify(t, c.obj, 3));
        }
        EXPECT_EQ(t.ec.GetText(), c.want) << std::string(c.body, c.body + wcslen(c.body));
    }
}

TEST(SnipPick, WhatTheListIsAskedForAndHowThePickComesBack) {
    struct Case {
        const wchar_t* body;
        int request;
        uint64_t kinds;
        bool columns, keysOnly;
    } cases[] = {
        {L"SELECT $COLUMNS$ FROM $OBJECT$", kSnipPickTables, 0, true, false},
        {L"WHERE $COLUMN_KEYS$ = 1", kSnipPickTables, 0, true, true},
        {L"CALL $OBJECT$($ARGS$)", kSnipPickRoutines, 0, false, false},
        {L"DROP $OBJECT(proc func)$", 0, (1u << 9) | (1u << 10), false, false}, // TObjType otProc, otFunc
        {L"-- $OBJECT$", 0, 0, false, false},
    };
    for (const Case& c : cases) {
        TSnipsPref g(nullptr);
        g._keyChar = skSpace;
        AddSnip(g, L"s", c.body);
        TSnips list(&g, false);
        TTestTarget t;
        EXPECT_TRUE(Type(list, t, L"s "));
        ASSERT_EQ(t.picks.size(), 1u) << std::string(c.body, c.body + wcslen(c.body));
        EXPECT_EQ(t.picks[0].request, c.request);
        EXPECT_EQ(t.picks[0].kinds, c.kinds);
        EXPECT_EQ(t.picks[0].columns, c.columns);
        EXPECT_EQ(t.picks[0].keysOnly, c.keysOnly);
    }

    TSnipObject tbl;
    tbl.name = L"public.orders";
    tbl.parts[1] = L"public";
    tbl.parts[2] = L"orders";
    TSnipsPref g(nullptr);
    g._keyChar = skSpace;
    AddSnip(g, L"del", L"DELETE FROM $OBJECT(ins_object)$ WHERE |;");
    TSnips list(&g, false);
    TTestTarget t, other;
    t.owner = &t;
    other.owner = &other;
    t.offerPick = true;
    t.ec.SetText(L"  ");
    t.ec.SetCaret(2);
    EXPECT_TRUE(Type(list, t, L"del "));
    EXPECT_EQ(t.ec.GetText(), L"  del");
    EXPECT_TRUE(TSnips::PickPending(&t));
    // Another target's list cannot hand its choice to this expansion.
    EXPECT_FALSE(TSnips::PopupNotify(other, &tbl, 3));
    // Nothing picked: the wait ends, nothing is written.
    EXPECT_FALSE(TSnips::PopupNotify(t, nullptr, 0));
    EXPECT_FALSE(TSnips::PickPending(&t));
    EXPECT_EQ(t.ec.GetText(), L"  del");
    EXPECT_FALSE(TSnips::PopupNotify(t, &tbl, 3)); // no pick waits any more

    // A pick expands at the place the name was typed, even when the caret went elsewhere.
    t.ec.SetText(L"  del\r\nx");
    t.ec.SetCaret(5);
    EXPECT_TRUE(list.CheckKey(L' ', t, true));
    t.ec.SetCaret(8);
    EXPECT_TRUE(TSnips::PopupNotify(t, &tbl, 3));
    EXPECT_EQ(t.ec.GetText(), L"  DELETE FROM orders WHERE ;\r\nx");
    EXPECT_EQ(Caret(t), int(std::wstring(L"  DELETE FROM orders WHERE ").size()));
    EXPECT_EQ(SnipObjContext().obj.name, L"public.orders");

    // A single match taken while the list opens finishes the expansion at once.
    t.pickAtOnce = &tbl;
    t.ec.SetText(L"del");
    t.ec.SetCaret(3);
    EXPECT_TRUE(list.CheckKey(L' ', t, true));
    EXPECT_EQ(t.ec.GetText(), L"DELETE FROM orders WHERE ;");
    EXPECT_FALSE(TSnips::PickPending(&t));
    t.pickAtOnce = nullptr;

    // A list that goes while its expansion waits leaves nothing behind to hand the pick to.
    {
        TSnips gone(&g, false);
        t.ec.SetText(L"del");
        t.ec.SetCaret(3);
        EXPECT_TRUE(gone.CheckKey(L' ', t, true));
        EXPECT_TRUE(TSnips::PickPending(&t));
    }
    EXPECT_FALSE(TSnips::PickPending(&t));
    EXPECT_FALSE(TSnips::PopupNotify(t, &tbl, 3));
}

TEST(SnipExpand, InsertSnipRunsABodyAtTheCaret) {
    TTestTarget t;
    t.ec.SetText(L"    x");
    t.ec.SetCaret(4);
    TGetCustomMacro m = [](int id, std::wstring& v) {
        if (id == 55) v = L"orders";
    };
    EXPECT_TRUE(InsertSnip(t, L"SELECT *\r\nFROM $OBJECT_NAME$ |", m, saInsert));
    EXPECT_EQ(t.ec.GetText(), L"    SELECT *\r\n    FROM orders x");
    EXPECT_EQ(Caret(t), int(std::wstring(L"    SELECT *\r\n    FROM orders ").size()));
    std::wstring handed;
    TGetCustomMacro back = [&](int id, std::wstring& v) {
        if (id == 0) handed = v;
    };
    EXPECT_TRUE(InsertSnip(t, L"DROP TABLE t", back, saToCaller));
    EXPECT_EQ(handed, L"DROP TABLE t");
    EXPECT_FALSE(InsertSnip(t, L"", back, saInsert));
}

TEST(SnipsManager, AnswersAndCommands) {
    TSnipsPref g(nullptr);
    g._keyChar = skSpace;
    AddSnip(g, L"x;", L"X1", 6);
    AddSnip(g, L"sel", L"SELECT ");
    TSnipsManager m(&g);
    ASSERT_NE(m.snips, nullptr);
    g.data = &m;
    TTestTarget t;
    t.group = &g;
    // Not a snippet key: 0, and the character is typed.
    EXPECT_EQ(m.CheckKey(L'x', 0, t, false), 0);
    t.ec.PutText(L"x");
    // The completion list shows and ';' is printable: 2 (handled, stop).
    t.popVis = true;
    EXPECT_EQ(m.CheckKey(L';', 0, t, false), 2);
    EXPECT_EQ(t.ec.GetText(), L"X1");
    // A Space expansion answers 1 even with the list open.
    t.ec.SetText(L"");
    t.ec.SetCaret(0);
    for (wchar_t c : std::wstring(L"sel")) {
        EXPECT_EQ(m.CheckKey(c, 0, t, false), 0);
        t.ec.PutText(std::wstring(1, c).c_str());
    }
    EXPECT_EQ(m.CheckKey(L' ', 0, t, false), 1);
    EXPECT_EQ(t.ec.GetText(), L"SELECT ");

    // An empty group has no list.
    TSnipsPref empty(nullptr);
    EXPECT_EQ(TSnipsManager(&empty).snips, nullptr);

    // 60963 runs snippet N of the high word at the caret; past the list nothing happens.
    t.ec.SetText(L"a ");
    t.ec.SetCaret(2);
    EXPECT_TRUE(SnipsDoCmd(60963 + 2 * 65536, t));
    EXPECT_EQ(t.ec.GetText(), L"a SELECT ");
    EXPECT_FALSE(SnipsDoCmd(60963 + 3 * 65536, t));
    EXPECT_FALSE(SnipsDoCmd(60963, t));
    EXPECT_EQ(t.ec.GetText(), L"a SELECT ");
    // "Add Snippet..." wants a selection: the warning and no dialog, else the dialog with it.
    EXPECT_FALSE(SnipsDoCmd(60962, t));
    EXPECT_EQ(t.warnings, (std::vector<std::wstring>{kAddSnippetNoSelection}));
    EXPECT_EQ(t.dialogs, 0);
    TEditPos sel{2, 0, 8, 0};
    t.ec.SetCurSel(&sel);
    EXPECT_TRUE(SnipsDoCmd(60962, t));
    EXPECT_EQ(t.dialogs, 1);
    EXPECT_EQ(t.dialogBody, L"SELECT");
    EXPECT_TRUE(SnipsDoCmd(60961, t));
    EXPECT_EQ(t.dialogs, 2);
    // A target without a snippet group has nothing to modify: no dialog.
    t.group = nullptr;
    EXPECT_FALSE(SnipsDoCmd(60961, t));
    EXPECT_EQ(t.dialogs, 2);
}

} // namespace
namespace {

std::wstring Unescape(std::wstring s) {
    for (size_t at; (at = s.find(L"\\n")) != std::wstring::npos;) s.replace(at, 2, L"\r\n");
    return s;
}
std::wstring Escape(std::wstring s) {
    for (size_t at; (at = s.find(L"\r\n")) != std::wstring::npos;) s.replace(at, 2, L"\\n");
    return s;
}

} // namespace

// The golden table of tests/data/snip_macros.txt: every macro of the body language written once.
// A mismatch writes the table as it came out to snip_macros.txt.actual beside it.
TEST(SnipExpand, EveryMacroOfTheBodyLanguage) {
    const std::string path = QV_AIDS_DATA "/snip_macros.txt";
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    TSnipObject table;
    table.name = L"orders";
    table.isColumnsOwner = true;
    table.qualified = L"shop.dbo.orders";
    table.parts[0] = L"shop", table.parts[1] = L"dbo", table.parts[2] = L"orders";
    table.entries = {{L"id", L"integer", L'P'},
                     {L"customer_id", L"integer", L' '},
                     {L"note", L"varchar(40)", L' '},
                     {L"total", L"numeric(10,2)", L'R'},
                     {L"created", L"timestamp", L'D'}};
    TSnipObject routine;
    routine.name = L"add_order";
    routine.isArgsOwner = true;
    routine.entries = {{L"p_id", L"integer", L' '}, {L"p_note", L"varchar", L' '}};

    std::string line, actual;
    std::wstring bodies;
    bool same = true;
    int cases = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') {
            actual += line + "\n";
            continue;
        }
        const std::wstring w = DecodeUtf8(line);
        const size_t a = w.find(L" | "), b = w.find(L" | ", a + 3), c = w.find(L" | ", b + 3);
        ASSERT_NE(b, std::wstring::npos) << line;
        const std::wstring name = w.substr(0, a), body = Unescape(w.substr(a + 3, b - a - 3)),
                           want = Unescape(w.substr(b + 3, c == std::wstring::npos ? c : c - b - 3));
        // The editor's text before, with the selection between « and » (else the caret at its end).
        const bool inText = c != std::wstring::npos;
        const std::wstring before = inText ? Unescape(w.substr(c + 3)) : std::wstring();
        ++cases;
        TSnipsPref g(nullptr);
        g._keyChar = skSpace;
        TTestTarget t;
        t.answers = {L"7"};
        t.hasConn = true;
        t.queryRows = L"alpha\r\nbeta";
        std::wstring got;
        // The macros from 35 on (the refactoring and compare ones and the rest) come from the
        // caller, but for the refactoring column lists, which list the picked object's columns.
        bool fromCaller = false;
        for (int id = 35; const TSnipMacro* m = SnipMacroOf(id); ++id) {
            const std::wstring macro = m->macro;
            if (macro != L"-" && id != 36 && id != 37 && body.find(macro) != std::wstring::npos) fromCaller = true;
        }
        if (inText) {
            // Alt 1 runs the snippet over the text as it is: nothing typed is taken away.
            g._keyChar = skAltDigit + 1;
            AddSnip(g, L"s", body);
            TSnips list(&g, false);
            std::wstring text = before;
            const size_t from = text.find(L'\u00AB');
            int sPos = int(text.size()), ePos = sPos;
            if (from != std::wstring::npos) {
                text.erase(from, 1);
                const size_t to = text.find(L'\u00BB');
                text.erase(to, 1);
                sPos = int(from), ePos = int(to);
            }
            t.ec.SetText(text);
            TEditPos sel{sPos, 0, ePos, 0};
            t.ec.SetCurSel(&sel);
            t.mods = smAlt;
            EXPECT_TRUE(list.CheckKey(L'1', t, false)) << EncodeUtf8(name);
            got = t.ec.GetText();
        } else if (fromCaller) {
            AddSnip(g, L"s", body, 0, 0, saToCaller);
            TSnips list(&g, false);
            TGetCustomMacro macros = [&](int id, std::wstring& v) {
                if (id == 0)
                    got = v;
                else if (const TSnipMacro* m = SnipMacroOf(id)) {
                    std::wstring n = m->macro;
                    v = AsciiLowerStr(n.substr(1, n.size() - 2));
                }
            };
            ASSERT_TRUE(list.OnCheckKey(t, *list.Item(0), nullptr, false, macros)) << EncodeUtf8(name);
        } else {
            AddSnip(g, L"s", body);
            TSnips list(&g, false);
            const bool args = body.find(L"$ARGS") != std::wstring::npos;
            const bool picks =
                args || body.find(L"$OBJECT") != std::wstring::npos || body.find(L"COLUMN") != std::wstring::npos;
            t.offerPick = picks;
            EXPECT_TRUE(Type(list, t, L"s ")) << EncodeUtf8(name);
            if (picks) EXPECT_TRUE(TSnips::PopupNotify(t, args ? &routine : &table, 3)) << EncodeUtf8(name);
            got = t.ec.GetText();
        }
        bodies += body + L"\n";
        if (got != want) same = false;
        EXPECT_EQ(got, want) << EncodeUtf8(name);
        actual +=
            EncodeUtf8(name + L" | " + Escape(body) + L" | " + Escape(got) + (inText ? L" | " + Escape(before) : L"")) +
            "\n";
    }
    EXPECT_EQ(cases, 85);
    // No macro of the table is left without its case ("$OBJECT(...)$" by its head "$OBJECT").
    for (int id = 2; const TSnipMacro* m = SnipMacroOf(id); ++id) {
        std::wstring macro = m->macro;
        if (macro == L"-") continue;
        if (const size_t open = macro.find(L"(...)"); open != std::wstring::npos) macro.resize(open);
        if (macro.rfind(L"$$ ", 0) == 0) macro = L"$$";
        EXPECT_NE(bodies.find(macro), std::wstring::npos) << id << ": " << EncodeUtf8(macro);
    }
    if (!same) std::ofstream(path + ".actual", std::ios::binary) << actual;
}

// Every snippet of the shipped options file expands by its name and its group's trigger key,
// with nothing reported, and leaves none of its macro marks in the text.
TEST(SnipExpand, TheFactorySnippetsAllExpand) {
    TPrefsRoot root(L"" QV_FACTORY_FILE);
    ASSERT_TRUE(root.Load());
    ASSERT_TRUE(root.snips);
    int expanded = 0;
    for (int gi = 0; gi < root.snips->Count(); ++gi) {
        auto* g = static_cast<TSnipsPref*>(root.snips->Kid(gi));
        ASSERT_EQ(g->keyChar(), skTab) << EncodeUtf8(g->Caption());
        TSnips list(g, false);
        for (int i = 0; i < g->Count(); ++i) {
            const std::wstring name = g->Kid(i)->Caption();
            SCOPED_TRACE(EncodeUtf8(g->Caption() + L": " + name));
            TTestTarget t;
            EXPECT_TRUE(Type(list, t, name + L"\t"));
            const std::wstring text = t.ec.GetText();
            EXPECT_NE(text.find_first_not_of(L" \r\n"), std::wstring::npos);
            EXPECT_EQ(text.find(L'|'), std::wstring::npos);
            EXPECT_EQ(text.find(L'$'), std::wstring::npos);
            EXPECT_TRUE(t.warnings.empty() && t.errors.empty());
            ++expanded;
        }
    }
    EXPECT_GE(expanded, kDbTypeCount * 6);
}

} // namespace qv
