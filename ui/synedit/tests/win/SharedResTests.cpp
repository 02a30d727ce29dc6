// The shared editor resources: the user's style and key files, the lexer per database kind,
// the key map driving a prepared memo, and find and replace.
#include <gtest/gtest.h>

#include <tuple>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Scintilla.h"
#include "ui/synedit/win/MemoCommands.h"
#include "ui/synedit/win/MemoSearch.h"
#include "ui/synedit/win/SharedRes.h"
#include "ui/synedit/win/SynMemo.h"
#include "ui/vcl/win/Forms.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

// A memo window that is never shown; messages sent to it work all the same. Each test using shared
// resources declares it after its TSharedRes, so the window is destroyed first, while the
// resources it was prepared with still exist.
struct TMemoWnd {
    HWND h = nullptr;
    explicit TMemoWnd(const wchar_t* text) {
        // The static registers the window classes at the first memo and keeps the result, since
        // registering a class name again in the same process fails.
        static const bool registered = RegisterSynMemoClasses();
        EXPECT_TRUE(registered);
        h = ::CreateWindowExW(0, L"TqvSyntaxMemo", L"", WS_OVERLAPPEDWINDOW, 0, 0, 400, 200, nullptr, nullptr,
                              ::GetModuleHandleW(nullptr), nullptr);
        ::SendMessageW(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    }
    ~TMemoWnd() { ::DestroyWindow(h); }
    std::wstring Text() const {
        // Room for 4095 characters and the null; longer text would come back cut, so the test
        // texts stay short.
        std::wstring s(4096, L'\0');
        s.resize(size_t(::SendMessageW(h, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(s.data()))));
        return s;
    }
    void Sel(int s, int e) const { ::SendMessageW(h, EM_SETSEL, WPARAM(s), LPARAM(e)); }
    // EM_GETSEL gives the lower offset first, so the pair does not tell on which side the caret
    // is.
    std::pair<int, int> Sel() const {
        DWORD s = 0, e = 0;
        ::SendMessageW(h, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
        return {int(s), int(e)};
    }
    COLORREF Fore(int style) const { return COLORREF(::SendMessageW(h, SCI_STYLEGETFORE, WPARAM(style), 0)); }
};

// A key as the message loop delivers it: the thread's key state set, then the key-down and,
// for keys that make one, the character TranslateMessage would post.
void Press(HWND w, WORD vk, bool shift = false, bool ctrl = false, wchar_t ch = 0) {
    // The character is sent while the modifiers are still down and whatever the key-down did. A
    // memo that ran a command for the key must therefore drop the character itself, which is what
    // the Ctrl+A and Tab checks below look at.
    BYTE keys[256] = {};
    if (shift) keys[VK_SHIFT] = keys[VK_LSHIFT] = 0x80;
    if (ctrl) keys[VK_CONTROL] = keys[VK_LCONTROL] = 0x80;
    ::SetKeyboardState(keys);
    ::SendMessageW(w, WM_KEYDOWN, vk, 1);
    if (ch) ::SendMessageW(w, WM_CHAR, ch, 1);
    BYTE none[256] = {};
    ::SetKeyboardState(none);
}

// An empty folder for the user's files, cleared at both ends so that a file left by an interrupted
// run cannot pass for one the test wrote.
struct TResDir {
    fs::path dir = fs::temp_directory_path() / "qv_sharedres";
    TResDir() {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~TResDir() { fs::remove_all(dir); }
    // Binary mode keeps "\n" as one byte. The stream is a temporary, so the file is closed and
    // complete when Write returns and can be loaded at once.
    void Write(const char* name, const std::string& text) const { std::ofstream(dir / name, std::ios::binary) << text; }
};

// Styles hold colours as 0xRRGGBB, Windows as 0xBBGGRR: 0x123456 becomes 0x563412.
COLORREF Rgb(uint32_t c) { return RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

} // namespace

// There is no call to LoadResources here: the colours from the file must arrive through the calls
// the test does make, and InitColors turns from false to true on the way.
TEST(SharedRes, LexerPerDatabaseKindLoadsTheUserFilesFirst) {
    TResDir d;
    d.Write("scrivlet.clr", "[Keyword]\nFore=#123456\nBack=#FFFFFF\nBold=1\nItalic=0\n");
    TSharedRes res;
    res.SetResourceDir(d.dir.wstring());
    EXPECT_FALSE(res.InitColors());
    struct Case {
        int dbType;
        bool has;
        TSqlDialect d;
    };
    // Redshift and Greenplum share PostgreSQL's dialect. The last two rows are outside the known
    // kinds and have no lexer; their dialect is a filler that is not compared.
    const Case cases[] = {
        {dbSqlServer, true, sdTSql},
        {dbOracle, true, sdOracle},
        {dbMySql, true, sdMySql},
        {dbDB2, true, sdDB2},
        {dbSybASE, true, sdSybASE},
        {dbSybASA, true, sdSybASA},
        {dbAccess, true, sdAccess},
        {dbPostgre, true, sdPostgreSQL},
        {dbRedshift, true, sdPostgreSQL},
        {dbGreenplum, true, sdPostgreSQL},
        {dbSqlite, true, sdSQLite},
        {dbNetezza, true, sdNetezza},
        {dbTeradata, true, sdTeradata},
        {kDbTypeCount, false, sdTSql},
        {99, false, sdTSql},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dbType);
        const auto lexer = res.GetSQLLexer(c.dbType);
        EXPECT_EQ(lexer.has_value(), c.has);
        // The test for a value comes first because the EXPECT above does not stop the case, and
        // reading an empty optional is undefined.
        if (c.has && lexer) EXPECT_EQ(*lexer, c.d);
    }
    EXPECT_TRUE(res.InitColors());
    // ASSERT and not EXPECT, as the next line reads through the result of Find.
    ASSERT_TRUE(res.CommonStyles().Find(L"Keyword"));
    EXPECT_EQ(res.CommonStyles().Find(L"Keyword")->fore, 0x123456u);

    TMemoWnd m(L"select 1");
    // The file names no database kind, yet a MySQL memo shows its keyword colour: the styles are
    // common to the lexers.
    EXPECT_TRUE(res.SetMemoLexer(m.h, dbMySql));
    EXPECT_EQ(m.Fore(ssKeyword), Rgb(0x123456));
    EXPECT_FALSE(res.SetMemoLexer(m.h, kDbTypeCount)); // plain text
}

// Three stages on one memo: no files, good files, broken files. The memo is prepared once, so each
// later colour check shows what LoadResources itself did to it.
TEST(SharedRes, MalformedFilesKeepTheSettingsAMissingOneGivesTheDesignLook) {
    TResDir d;
    TSharedRes res;
    res.SetResourceDir(d.dir.wstring());
    TMemoWnd m(L"select 1");
    res.InitEditor(m.h);
    res.SetMemoLexer(m.h, dbSqlServer);
    // Without files: the design styles (every lexer looks like T-SQL's) and the default keys.
    EXPECT_EQ(res.CommonStyles().Styles(), DesignSqlStyles().Styles());
    EXPECT_EQ(m.Fore(ssKeyword), Rgb(DesignSqlStyles().Find(L"Keyword")->fore));

    d.Write("scrivlet.clr", "[Keyword]\nFore=#00AA00\n");
    d.Write("scrivlet.km", "Copy=Ctrl+Q\n");
    res.LoadResources();
    EXPECT_EQ(res.LoadProblem(), L"");
    EXPECT_EQ(m.Fore(ssKeyword), Rgb(0x00AA00)); // prepared memos take the new styles
    EXPECT_EQ(res.CommandOfKey('Q', false, true, false), ecCopy);

    // Broken files: named in the log and the problem, nothing of them taken.
    d.Write("scrivlet.clr", "[Keyword]\nFore=#0000FF\n[Comment]\nFore=green\n");
    d.Write("scrivlet.km", "Paste=Ctrl+W\nCopy=Ctrl+Hyper\n");
    // Copies, not references: the state before the reload has to survive it for the comparison.
    const TStyleSet styles = res.CommonStyles();
    const TKeyMap keys = res.KeyMap();
    res.LoadResources();
    EXPECT_NE(res.LoadProblem().find(L"style file line 4"), std::wstring::npos) << res.LoadProblem();
    EXPECT_NE(res.LoadProblem().find(L"key map file line 2"), std::wstring::npos) << res.LoadProblem();
    EXPECT_EQ(res.CommonStyles().Styles(), styles.Styles());
    EXPECT_EQ(res.KeyMap(), keys);
    EXPECT_EQ(m.Fore(ssKeyword), Rgb(0x00AA00));
}

// The file moves SelectAll to Ctrl+E, and that also takes its default Ctrl+A away.
TEST(SharedRes, TheKeyMapDrivesPreparedMemos) {
    TResDir d;
    d.Write("scrivlet.km", "SelectAll=Ctrl+E\n");
    TSharedRes res;
    res.SetResourceDir(d.dir.wstring());
    res.LoadResources();
    TMemoWnd m(L"ab\r\ncd\r\nef");
    res.InitEditor(m.h);

    // Line ends take two offsets: a and b are 0 and 1, CR LF 2 and 3, c is 4. One press of Left
    // must go from 4 to 2, not stop between CR and LF.
    m.Sel(4, 4); // line 1, column 0
    Press(m.h, VK_LEFT);
    EXPECT_EQ(m.Sel(), std::make_pair(2, 2)); // the end of line 0
    Press(m.h, VK_RIGHT);
    EXPECT_EQ(m.Sel(), std::make_pair(4, 4));
    m.Sel(0, 0);
    Press(m.h, VK_LEFT); // the first line's start: the default handling keeps the caret
    EXPECT_EQ(m.Sel(), std::make_pair(0, 0));

    // Ctrl with a letter makes the character of its place in the alphabet, 5 for E and 1 for A.
    // The whole text is 10 units: three pairs of letters and two line ends.
    Press(m.h, 'E', false, true, 5);
    EXPECT_EQ(m.Sel(), std::make_pair(0, 10));
    Press(m.h, 'A', false, true, 1); // no longer bound: nothing runs, no character typed
    EXPECT_EQ(m.Sel(), std::make_pair(0, 10));
    EXPECT_EQ(m.Text(), L"ab\r\ncd\r\nef");

    // Tab with a selection indents its lines; without one it types one tab.
    m.Sel(1, 5);
    // The tab character is sent as well; if it were typed, it would replace the selection instead
    // of leaving both lines indented.
    Press(m.h, VK_TAB, false, false, L'\t');
    EXPECT_EQ(m.Text(), L"\tab\r\n\tcd\r\nef");
    m.Sel(0, 0);
    Press(m.h, VK_TAB, false, false, L'\t'); // in the indentation: the caret goes after it
    EXPECT_EQ(m.Text(), L"\t\tab\r\n\tcd\r\nef");
    // The text alone cannot tell on which side of the old tab the new one went in. The break can:
    // it falls after both tabs, so the caret had moved to offset 2.
    Press(m.h, VK_RETURN, false, false, L'\r');
    EXPECT_EQ(m.Text(), L"\t\t\r\nab\r\n\tcd\r\nef");
    // Characters still type.
    ::SendMessageW(m.h, WM_CHAR, L'x', 1);
    EXPECT_EQ(m.Text().substr(0, 5), L"\t\t\r\nx");
}

TEST(MemoSearch, LineAnchorsTakeEveryKindOfLineEnd) {
    // One line end of each kind: CR LF at 3, a lone LF at 7, a lone CR at 9. " +$" must stop
    // before the CR and give 1 and 2, and "^c$" must accept c at 8 between LF and CR.
    const std::wstring t = L"a  \r\nb \nc\r";
    TSearchOptions o;
    o.regex = true;
    TSearchMatch m;
    for (auto [pattern, pos, len] : {std::tuple{L" +$", 1u, 2u}, {L"^c$", 8u, 1u}, {L"b $", 5u, 2u}}) {
        SCOPED_TRACE(pattern);
        o.text = pattern;
        ASSERT_TRUE(FindText(t, 0, o, m));
        EXPECT_EQ(m.pos, pos);
        EXPECT_EQ(m.len, len);
    }
}

TEST(MemoSearch, FindsLiteralTextAndRegularExpressions) {
    // Offsets used below: "Select" 0, "FROM" 9, "select" 17, "[a b]" 24, x 38, "selected" 43. The
    // astral character takes two UTF-16 units, 39 and 40, so "x.y" is 4 long.
    const std::wstring t = L"Select a FROM t; select [a b] from u; x\U0001D4B3y selected";
    struct Case {
        const wchar_t* find;
        bool matchCase, wholeWord, regex, backward;
        size_t from;
        bool found;
        size_t pos, len;
    };
    // "^s" from offset 1 finds nothing, as the anchor means a line's start and not the place where
    // the search begins. "a*" could match emptily at 0 but must go on to the first real a, at 7.
    // Backward from 47, the match at 43 ends at 49 and is passed over for the one at 17.
    const Case cases[] = {
        {L"select", false, false, false, false, 0, true, 0, 6},
        {L"select", true, false, false, false, 0, true, 17, 6},
        {L"select", false, true, false, false, 1, true, 17, 6},
        {L"select", false, false, false, false, 24, true, 43, 6}, // "selected" without whole words
        {L"select", false, true, false, false, 24, false, 0, 0},  // only "selected" is left
        {L"select", false, false, false, true, 47, true, 17, 6},  // backward: the last ending before
        {L"[a b]", false, false, false, false, 0, true, 24, 5},   // literal: brackets are text
        {L"\\bfrom\\s+(\\w+)", false, false, true, false, 0, true, 9, 6},
        {L"^s", false, false, true, false, 1, false, 0, 0},
        {L"x.y", false, false, true, false, 0, true, 38, 4}, // "." takes a whole astral character
        {L"\U0001D4B3", true, false, false, false, 0, true, 39, 2},
        {L"a*", false, false, true, false, 0, true, 7, 1}, // never an empty match
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.find);
        TSearchOptions o;
        o.text = c.find, o.matchCase = c.matchCase, o.wholeWord = c.wholeWord, o.regex = c.regex,
        o.backward = c.backward;
        TSearchMatch m;
        ASSERT_EQ(FindText(t, c.from, o, m), c.found);
        if (c.found) {
            EXPECT_EQ(m.pos, c.pos);
            EXPECT_EQ(m.len, c.len);
        }
    }
    TSearchOptions bad;
    // Nine characters long, so the error at 9 is the end of the pattern, where the closing bracket
    // is missing. A bad pattern throws, which keeps it apart from "not found".
    bad.text = L"(unclosed";
    bad.regex = true;
    TSearchMatch m;
    try {
        FindText(t, 0, bad, m);
        ADD_FAILURE() << "no error";
    } catch (const ESearchPattern& e) {
        EXPECT_NE(std::string(e.what()).find("regular expression error at 9"), std::string::npos) << e.what();
    }
    TSearchOptions grp;
    grp.text = L"from (\\w)";
    grp.regex = true;
    ASSERT_TRUE(FindText(t, 0, grp, m));
    // Case is ignored by default, so the first match is "FROM t" and $1 is t; an exact search
    // would have reached "from u". "$$" stands for one dollar sign.
    EXPECT_EQ(ReplacementFor(t, m, grp, L"FROM [$1] $$"), L"FROM [t] $");
}

TEST(MemoSearch, ReplaceInAMemoAsksEachTimeAndUndoesAsOneStep) {
    TMemoWnd memo(L"a1 b a2 a3 a4");
    std::vector<std::wstring> asked, missing;
    // One answer for each question expected, taken from the front. A fourth question would read an
    // empty vector, so "All" really has to end the asking.
    std::vector<int> answers{mrNo, mrYes, mrAll};
    SetSearchPrompts({[&](const std::wstring& s) { missing.push_back(s); },
                      [&](const std::wstring& s) {
                          asked.push_back(s);
                          const int a = answers.front();
                          answers.erase(answers.begin());
                          return a;
                      }});
    TSearchOptions o;
    o.text = L"a(\\d)";
    o.regex = true;
    memo.Sel(0, 0);
    // The count is of replacements, not of matches: a1 is refused, a2 accepted, a3 and a4 go with
    // "All", which makes 3.
    EXPECT_EQ(ReplaceInMemo(memo.h, o, L"<$1>", true, true), 3);
    EXPECT_EQ(memo.Text(), L"a1 b <2> <3> <4>");
    EXPECT_EQ(asked, (std::vector<std::wstring>{L"a1", L"a2", L"a3"})); // "All" stops the asking
    ::SendMessageW(memo.h, EM_UNDO, 0, 0);
    EXPECT_EQ(memo.Text(), L"a1 b a2 a3 a4");

    memo.Sel(0, 0);
    o.text = L"A";
    o.regex = false;
    EXPECT_TRUE(FindInMemo(memo.h, o, true));
    EXPECT_EQ(memo.Sel(), std::make_pair(0, 1));
    EXPECT_TRUE(ExecMemoCommand(memo.h, ecFindNext)); // the last search again
    EXPECT_EQ(memo.Sel(), std::make_pair(5, 6));
    EXPECT_TRUE(ExecMemoCommand(memo.h, ecFindPrev)); // and backward
    EXPECT_EQ(memo.Sel(), std::make_pair(0, 1));
    // Past the last a, at 11, but the text has others before it, so the message speaks of the end
    // of the scope; "zz", found nowhere, gets the other message.
    memo.Sel(12, 12);
    EXPECT_FALSE(FindInMemo(memo.h, o, true)); // after the last match
    o.text = L"zz";
    EXPECT_FALSE(FindInMemo(memo.h, o, true)); // nowhere
    EXPECT_EQ(missing,
              (std::vector<std::wstring>{L"Find reached the end of scope.", L"Search string 'zz' not found."}));
    // Wrapping around from the middle: every match once, then the starting point; backward too.
    missing.clear();
    o.text = L"a";
    // The caret is at 6, just behind the a at 5. Forward gives 8 and 11, then wraps to 0 and 5;
    // backward starts with 5, then 0, and wraps to 11 and 8. The round ends at the starting point
    // although each find moves the selection, and that is what lets the loops stop.
    o.wrapAround = true;
    memo.Sel(6, 6); // inside "a2"
    std::vector<int> seen;
    while (FindInMemo(memo.h, o, true)) seen.push_back(memo.Sel().first);
    EXPECT_EQ(seen, (std::vector<int>{8, 11, 0, 5}));
    o.backward = true;
    memo.Sel(6, 6);
    seen.clear();
    while (FindInMemo(memo.h, o, true)) seen.push_back(memo.Sel().first);
    EXPECT_EQ(seen, (std::vector<int>{5, 0, 11, 8}));
    o.text = L"zz";
    EXPECT_FALSE(FindInMemo(memo.h, o, true));
    EXPECT_EQ(missing,
              (std::vector<std::wstring>{L"Find reached the starting point.", L"Find reached the starting point.",
                                         L"Search string 'zz' not found."}));
    // The prompts hold references to this test's local vectors and must go before those do.
    SetSearchPrompts({});
}

} // namespace qv
