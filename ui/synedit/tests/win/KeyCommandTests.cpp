// The key map's commands on a real memo: each case runs its commands by their default keys
// (the command itself when it has none) and compares the text, selection or view state.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Scintilla.h"
#include "ui/synedit/KeyMap.h"
#include "ui/synedit/win/MemoCommands.h"
#include "ui/synedit/win/MemoSearch.h"
#include "ui/synedit/win/SharedRes.h"
#include "ui/synedit/win/SynMemo.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

// One helper serves both Windows and Scintilla messages; the W form matters because WM_SETTEXT and
// WM_GETTEXT then carry UTF-16 text.
LRESULT Send(HWND w, UINT m, WPARAM wp = 0, LPARAM lp = 0) { return ::SendMessageW(w, m, wp, lp); }

// Text with "{" at the anchor and "|" at the caret ("|" alone: no selection); "\n" stands for
// the memo's line end, CR LF.
struct TMarked {
    // Plain text without the marks. Both offsets count its UTF-16 units, so a line end takes two
    // of them.
    std::wstring text;
    int anchor = 0, caret = 0;
};
// Marks are taken out of the text and become the offset reached so far. "ab\nc{d|" gives the text
// ab, CR LF, cd with anchor 5 and caret 6. A string without "|" puts the caret at 0, which many
// cases below rely on, and the anchor may lie after the caret for a backward selection.
TMarked Parse(const char* marked) {
    TMarked m;
    int anchor = -1;
    for (const char* p = marked; *p; ++p) {
        if (*p == '{')
            anchor = int(m.text.size());
        else if (*p == '|')
            m.caret = int(m.text.size());
        else if (*p == '\n')
            m.text += L"\r\n";
        else
            m.text += wchar_t(static_cast<unsigned char>(*p));
    }
    // An anchor of -1 means no "{" was met, so the selection is empty at the caret; 0 could not
    // serve as that sign, being a valid anchor.
    m.anchor = anchor < 0 ? m.caret : anchor;
    return m;
}
// Inverse of Parse, so that results compare as short marked strings. An empty selection prints
// just "|", matching the way the cases are written.
std::string Show(const std::wstring& text, int anchor, int caret) {
    std::string out;
    // Runs one step past the last character so that a mark at the end of the text is printed too;
    // the break stops it before reading there.
    for (int i = 0; i <= int(text.size()); ++i) {
        if (i == anchor && anchor != caret) out += '{';
        if (i == caret) out += '|';
        if (i == int(text.size())) break;
        // Drops the CR of a CR LF pair after the marks at that offset are out, so a caret at the
        // line's end prints before the "\n". A CR standing alone is kept and shows up as a
        // difference.
        if (text[std::size_t(i)] == L'\r' && i + 1 < int(text.size()) && text[std::size_t(i) + 1] == L'\n') continue;
        out += char(text[std::size_t(i)]);
    }
    return out;
}

// A visible memo on the default key map: the resource folder is emptied first, so no user file can
// change the keys or styles the cases expect. The window is destroyed in the destructor's body,
// before the member res goes, because the memo was prepared with those resources.
struct TKeyFixture {
    fs::path dir = fs::temp_directory_path() / "qv_keycmd_res";
    TSharedRes res;
    HWND memo = nullptr;
    TKeyFixture() {
        fs::remove_all(dir);
        fs::create_directories(dir);
        res.SetResourceDir(dir.wstring());
        res.LoadResources();
        // The window class has to exist before CreateWindowExW can make a window of it.
        RegisterSynMemoClasses();
        memo = ::CreateWindowExW(0, L"TqvSyntaxMemo", L"", WS_OVERLAPPEDWINDOW, 0, 0, 400, 200, nullptr, nullptr,
                                 ::GetModuleHandleW(nullptr), nullptr);
        ::ShowWindow(memo, SW_SHOWNOACTIVATE); // the page commands need the lines in view
        res.InitEditor(memo);
        SetMemoSqlLexer(memo, sdTSql);
        // Stands in for the search dialogs: messages are swallowed and the replace question gets a
        // fixed answer at once, so no box can stop the run waiting for a user.
        SetSearchPrompts({[](const std::wstring&) {}, [](const std::wstring&) { return 6; }});
    }
    ~TKeyFixture() {
        // The prompts are set without naming a memo, so they outlive this window unless put back
        // here.
        SetSearchPrompts({});
        ::DestroyWindow(memo);
        fs::remove_all(dir);
    }
    // Brings the memo to a case's starting state. The text goes first because the offsets refer to
    // it; the mode goes back to stream because ColumnSelect and LineSelect leave another one
    // behind, and the selection comes last.
    void Load(const TMarked& m) const {
        Send(memo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(m.text.c_str()));
        Send(memo, SCI_SETSELECTIONMODE, SC_SEL_STREAM);
        Send(memo, EM_SETSEL, WPARAM(m.anchor), LPARAM(m.caret));
    }
    // Reads the memo back in the cases' notation. The buffer has one unit more than the text for
    // the terminating null that WM_GETTEXT writes, and the resize to the returned count drops it
    // again.
    std::string Marked() const {
        std::wstring t(std::size_t(Send(memo, WM_GETTEXTLENGTH)) + 1, L'\0');
        t.resize(std::size_t(Send(memo, WM_GETTEXT, t.size(), reinterpret_cast<LPARAM>(t.data()))));
        // ASCII text: bytes and units agree.
        return Show(t, int(Send(memo, SCI_GETANCHOR)), int(Send(memo, SCI_GETCURRENTPOS)));
    }
    // "type:x" types x; any other name runs that command by its first default key, or itself.
    void Run(const std::string& step) const {
        // Typing goes through WM_CHAR, as from the message loop, and takes the one character after
        // the colon: "type:-" sends "-".
        if (step.rfind("type:", 0) == 0) {
            Send(memo, WM_CHAR, WPARAM(step[5]), 1);
            return;
        }
        // ecNoCommand marks a name not found, so a misspelt step fails with its name. The
        // assertion leaves just this function: the caller goes on with the next step and the final
        // comparison.
        int id = ecNoCommand;
        for (const TEditorCommandInfo& c : EditorCommands())
            if (step == c.name) id = c.id;
        ASSERT_NE(id, ecNoCommand) << step;
        // Commands without a default key are run directly; the others take the whole way from
        // key-down through the key map to the command.
        const std::vector<TKeyStroke>* keys = res.KeyMap().KeysOf(id);
        if (!keys || keys->empty()) {
            ExecMemoCommand(memo, id);
            return;
        }
        // The first key stands for the command; further default keys are not pressed here. The
        // lookup is checked before pressing, since a key bound to something else would run the
        // wrong command and give a confusing difference in the text.
        const TKeyStroke k = keys->front();
        ASSERT_EQ(res.CommandOfKey(k.key, k.shift & ksShift, k.shift & ksCtrl, k.shift & ksAlt), id) << step;
        // Key messages do not carry Shift, Ctrl or Alt, so the modifiers are put into the thread's
        // key state, where GetKeyState finds them. The high bit, 0x80, means held down; both the
        // general and the left-hand key are set, as with a real press.
        BYTE state[256] = {};
        if (k.shift & ksShift) state[VK_SHIFT] = state[VK_LSHIFT] = 0x80;
        if (k.shift & ksCtrl) state[VK_CONTROL] = state[VK_LCONTROL] = 0x80;
        if (k.shift & ksAlt) state[VK_MENU] = state[VK_LMENU] = 0x80;
        ::SetKeyboardState(state);
        // With Alt held Windows sends WM_SYSKEYDOWN and sets bit 29 of lParam; the low 1 is the
        // repeat count. No WM_CHAR follows, so the command has to run from the key-down itself.
        Send(memo, (k.shift & ksAlt) ? WM_SYSKEYDOWN : WM_KEYDOWN, k.key, (k.shift & ksAlt) ? (1 | (1 << 29)) : 1);
        // All keys up again, otherwise a Ctrl or Shift from this step would still be held in the
        // next one.
        BYTE none[256] = {};
        ::SetKeyboardState(none);
    }
};

// Fills the clipboard through Scintilla's own copy message, which takes a length and leaves the
// memo's text and selection alone.
void SetClipboard(HWND w, const char* text) { Send(w, SCI_COPYTEXT, strlen(text), reinterpret_cast<LPARAM>(text)); }
// Clipboard text with its CRs dropped, so the cases can write "cd\n" for a copied line. A
// clipboard without Unicode text gives an empty string.
std::string ClipboardText() {
    std::string out;
    // Another process may hold the clipboard; the odd result then makes the comparison fail with a
    // readable cause instead of looking like an empty clipboard.
    if (!::OpenClipboard(nullptr)) return "<closed>";
    if (HANDLE h = ::GetClipboardData(CF_UNICODETEXT))
        if (const auto* p = static_cast<const wchar_t*>(::GlobalLock(h))) {
            for (; *p; ++p)
                if (*p != L'\r') out += char(*p);
            ::GlobalUnlock(h);
        }
    ::CloseClipboard();
    return out;
}

} // namespace

// Guards the command table that Run depends on: it looks commands up by name, so a name used twice
// would hide one of them.
TEST(KeyCommands, TheMapHasEveryCommandOnceWithItsDefaultKeys) {
    const auto& all = EditorCommands();
    // A fixed count: adding or removing a command has to change this number too.
    EXPECT_EQ(all.size(), 203u);
    std::set<int> ids;
    std::set<std::string> names;
    for (const TEditorCommandInfo& c : all) {
        EXPECT_TRUE(ids.insert(c.id).second) << c.name;
        EXPECT_TRUE(names.insert(c.name).second) << c.name;
    }
    // The defaults are a valid key map file: no key runs two commands.
    EXPECT_EQ(TKeyMap::Parse(TKeyMap::Defaults().Format()), TKeyMap::Defaults());
}

// Table of steps with the marked text before and after them. A single memo serves all the cases,
// and between them Load replaces just the text, the selection mode and the selection.
TEST(KeyCommands, EditingAndMovingCommandsChangeTextAndSelection) {
    TKeyFixture f;
    struct Case {
        // Run in order on the same text without reloading, so that later steps see what earlier
        // ones left, such as a bookmark or a recorded macro.
        std::vector<std::string> steps;
        const char* before;
        const char* after;
        const char* clipBefore = nullptr; // put on the clipboard first
        const char* clipAfter = nullptr;  // the clipboard afterwards
    };
    // Some results traced. TabsToSpaces fills to columns of 8: "\ta\tb" gets 8 blanks, then 7
    // after the a. ToggleComment removes marks when each non-empty line has one, otherwise it adds
    // them to all, so "--b" becomes "----b". The first macro types "-", goes to the line start and
    // down; recording does it on line a, playing repeats it on line b, and the caret ends before
    // c. In the second, the cancelled "x" stays in the text but playing types the earlier "y",
    // giving "yxy".
    const Case cases[] = {
        // movements
        {{"WordPartLeft"}, "getValue|", "get|Value"},
        {{"WordPartRight"}, "|getValue", "get|Value"},
        {{"SelWordPartRight"}, "|getValue", "{get|Value"},
        {{"WordEndRight"}, "|ab cd", "ab| cd"},
        {{"WordEndLeft"}, "ab cd|", "ab| cd"},
        {{"ParaDown"}, "|a\nb\n\nc", "a\nb\n\n|c"},
        {{"ParaUp"}, "a\n\nb\nc|", "a\n\n|b\nc"},
        {{"SelParaDown"}, "|a\n\nb", "{a\n\n|b"},
        {{"LineStartDisplay"}, "  ab|", "|  ab"},
        {{"LineEndDisplay"}, "|ab", "ab|"},
        {{"SelLineEndDisplay"}, "|ab", "{ab|"},
        {{"LineStartAbsolute"}, "  ab|", "|  ab"},
        {{"SelLineStartAbsolute"}, "  ab|", "|  ab{"},
        {{"LineStartWrap"}, "  ab|", "  |ab"},
        {{"LineEndWrap"}, "|ab", "ab|"},
        {{"StutteredPageUp"}, "a\nb\nc|", "a|\nb\nc"},   // the same column
        {{"StutteredPageDown"}, "|a\nb\nc", "a\nb\nc|"}, // past the last line: the end
        {{"WindowTop"}, "a\nbb\ncc|", "a|\nbb\ncc"},
        {{"WindowBottom"}, "a|a\nb\ncc", "aa\nb\nc|c"},
        {{"SelWindowBottom"}, "a|a\nb\ncc", "a{a\nb\nc|c"},
        {{"MatchingBracket"}, "|(a (b))", "(a (b))|"},
        {{"MatchingBracket"}, "(a (b))|", "|(a (b))"},
        {{"SelMatchingBracket"}, "x |(a)", "x {(a)|"},
        {{"BlockStart"}, "begin\n  select 1|\nend", "|begin\n  select 1\nend"},
        {{"BlockEnd"}, "begin\n  sel|ect 1\nend\nx", "begin\n  select 1\nend|\nx"},
        {{"SelBlockEnd"}, "begin\n  |select 1\nend", "begin\n  {select 1\nend|"},
        {{"BlockEnd"}, "begin\n  |select (1,\n 2)\nend", "begin\n  select (1,\n 2)|\nend"}, // the innermost
        {{"SelBlockStart"}, "x\nbegin\n  a|b\nend", "x\n|begin\n  a{b\nend"},
        // selections
        {{"SelectWord"}, "ab c|d ef", "ab {cd| ef"},
        {{"SelectLine"}, "ab\nc|d\nef", "ab\n{cd\n|ef"},
        {{"SelectBlock"}, "x\nbegin\n  s|elect 1\nend\ny", "x\n{begin\n  select 1\nend|\ny"},
        {{"CancelSelection"}, "a{bc|d", "abc|d"},
        {{"SwapAnchor"}, "a{bc|d", "a|bc{d"},
        // editing
        {{"DeleteBOL"}, "ab|cd\nx", "|cd\nx"},
        {{"DeleteEOL"}, "ab|cd\nx", "ab|\nx"},
        {{"DeleteWordEnd"}, "|ab cd", "| cd"},
        {{"ClearAll"}, "ab\ncd|", "|"},
        {{"InsertLineAbove"}, "  a|b", "  |\n  ab"},
        {{"InsertLineBelow"}, "  a|b\nc", "  ab\n  |\nc"},
        {{"LineDuplicate"}, "a|b\nc", "a|b\nab\nc"},
        {{"SelectionDuplicate"}, "{ab|c", "{ab|abc"},
        {{"LineTranspose"}, "ab\nc|d", "cd\n|ab"},
        {{"TransposeChars"}, "ab|cd", "acb|d"},
        {{"TransposeChars"}, "abc|", "acb|"},
        {{"MoveLinesUp"}, "ab\nc|d", "|cd\n{ab"}, // the moved line selected
        {{"MoveLinesDown"}, "a|b\ncd\ne", "cd\n|ab\n{e"},
        {{"JoinLines"}, "a|b\ncd\nef", "a|b cd\nef"},
        {{"InsertTab"}, "a{b|c", "a\t|c"},
        {{"LineCut"}, "ab\nc|d\nef", "ab\n|ef", nullptr, "cd\n"},
        {{"LineCopy"}, "ab\nc|d\ne", "ab\nc|d\ne", nullptr, "cd\n"},
        {{"CopyAppend"}, "{ab|c", "{ab|c", "x", "xab"},
        {{"CutAppend"}, "{ab|c", "|c", "x", "xab"},
        {{"ToggleCase"}, "{aBc|d", "{AbC|d"},
        {{"TitleCase"}, "x{hello wORLD|", "x{Hello World|"},
        {{"WordLowerCase"}, "x ABC|D", "x abc|d"},
        {{"WordUpperCase"}, "x a|bc y", "x A|BC y"},
        {{"SortLinesAsc"}, "c\nA\nb|", "{A\nb\nc|"},
        {{"SortLinesDesc"}, "x\n{c\nA\nb|\ny", "x\n{c\nb\nA|\ny"},
        {{"ReverseLines"}, "a\nb\nc", "{c\nb\na|"},
        {{"RemoveEmptyLines"}, "a\n\n  \nb", "{a\nb|"},
        {{"RemoveDuplicateLines"}, "a\nb\na\nb", "{a\nb|"},
        {{"TrimTrailingSpaces"}, "a  \nb\t", "{a\nb|"},
        {{"TabsToSpaces"}, "\ta\tb", "{        a       b|"},
        {{"SpacesToTabs"}, "          a", "{\t  a|"},
        {{"CommentLines"}, "a|b\ncd", "{--ab|\ncd"},
        {{"UncommentLines"}, "  --a|b", "{  ab|"},
        {{"ToggleComment"}, "{a\n--b|", "{--a\n----b|"},
        {{"ToggleComment"}, "{--a\n\n  --b|", "{a\n\n  b|"},
        {{"BlockComment"}, "x{ab|y", "x{/*ab*/|y"},
        {{"BlockComment"}, "x{/*ab*/|y", "x{ab|y"},
        // search
        {{"FindCurrentWordNext"}, "a|b x abc ab", "ab x abc {ab|"},
        {{"FindCurrentWordPrev"}, "ab x ab a|b", "ab x {ab| ab"},
        // bookmarks and the position stack
        {{"SetBookmark3", "EditorTop", "GotoBookmark3"}, "a\nb|\nc", "a\n|b\nc"},
        {{"SetBookmark3", "Down", "SetBookmark3", "EditorTop", "GotoBookmark3"}, "a\nb|\nc", "a\nb\n|c"},
        {{"ToggleBookmark", "EditorTop", "NextBookmark"}, "a\nb|\nc", "a\n|b\nc"},
        {{"ToggleBookmark", "EditorBottom", "PrevBookmark", "EditorTop", "PrevBookmark"}, "a|\nb\nc", "|a\nb\nc"},
        {{"DropMarker", "EditorTop", "LineBreak", "EditorBottom", "CollectMarker"}, "a\nb|c", "\na\nb|c"},
        {{"DropMarker", "EditorTop", "SwapMarker", "SwapMarker"}, "ab\nc|d", "|ab\ncd"},
        // the keyboard macro: typed characters and commands
        {{"MacroRecord", "type:-", "LineStart", "Down", "MacroRecord", "MacroPlay"}, "|a\nb\nc", "-a\n-b\n|c"},
        // A cancelled recording keeps the macro recorded before.
        {{"MacroRecord", "type:y", "MacroRecord", "MacroRecord", "type:x", "MacroCancel", "MacroPlay"}, "|a", "yxy|a"},
    };
    for (const Case& c : cases) {
        // Names the steps and the text in each failure, since all cases share the same assertion
        // lines.
        std::string trace;
        for (const std::string& s : c.steps) trace += s + " ";
        SCOPED_TRACE(trace + "on " + c.before);
        // CopyAppend and CutAppend add to what is already there, so their starting content is set;
        // otherwise they would extend what an earlier case had copied.
        if (c.clipBefore) SetClipboard(f.memo, c.clipBefore);
        f.Load(Parse(c.before));
        for (const std::string& s : c.steps) f.Run(s);
        EXPECT_EQ(f.Marked(), c.after);
        if (c.clipAfter) EXPECT_EQ(ClipboardText(), c.clipAfter);
    }
}

// For commands whose effect is not in the text: each case names a probe that reads one number of
// the memo's state, checked before the steps and after them.
TEST(KeyCommands, ViewModeAndFoldCommandsChangeTheMemosState) {
    TKeyFixture f;
    std::string many;
    // Sixty lines are far more than the 200 pixel high window can show, so a page scroll has room
    // to move. There is no mark in this text, which puts the caret at 0.
    for (int i = 0; i < 60; ++i) many += "line" + std::to_string(i) + "\n";
    const HWND m = f.memo;
    // Makes a probe that sends the message when called and not while the table is built, so the
    // same probe can be read on both sides of the steps.
    const auto sci = [m](UINT msg, WPARAM wp = 0) { return [m, msg, wp] { return Send(m, msg, wp); }; };
    // Probe for the client area's height (true) or width (false); the ruler takes its space from
    // the height.
    const auto rect = [m](bool height) {
        return [m, height] {
            RECT rc{};
            ::GetClientRect(m, &rc);
            return LRESULT(height ? rc.bottom : rc.right);
        };
    };
    struct Case {
        std::vector<std::string> steps;
        std::string text;
        std::function<LRESULT()> probe;
        // An after value of -1 means "more than before", for a result whose exact size is not
        // fixed, such as the pixels of a ScrollRight.
        LRESULT before, after;
    };
    // The lines on screen and the client height used as expected values are measured while this
    // table is built, before a command has run. The ruler must therefore be off at that time, and
    // off again at the start of its own cases.
    const Case cases[] = {
        {{"ScrollPageDown"}, many, sci(SCI_GETFIRSTVISIBLELINE), 0, Send(m, SCI_LINESONSCREEN)},
        {{"ScrollToEnd", "ScrollToStart"}, "|" + many, sci(SCI_GETFIRSTVISIBLELINE), 0, 0},
        {{"ScrollToEnd"}, "|" + many, sci(SCI_GETCURRENTPOS), 0, 0},
        {{"ScrollRight"}, std::string(200, 'x') + "|", sci(SCI_GETXOFFSET), 0, LRESULT(-1)},
        {{"ColSelDown", "ColSelRight"}, "a|bc\ndef", sci(SCI_GETSELECTIONS), 1, 2},
        {{"ColumnSelect"}, "a", sci(SCI_GETSELECTIONMODE), SC_SEL_STREAM, SC_SEL_RECTANGLE},
        {{"LineSelect"}, "a", sci(SCI_GETSELECTIONMODE), SC_SEL_STREAM, SC_SEL_LINES},
        {{"ColumnSelect", "NormalSelect"}, "a", sci(SCI_GETSELECTIONMODE), SC_SEL_STREAM, SC_SEL_STREAM},
        {{"AddNextOccurrence"}, "{ab| x ab y", sci(SCI_GETSELECTIONS), 1, 2},
        {{"SelectAllOccurrences"}, "{ab| x ab ab", sci(SCI_GETSELECTIONS), 1, 3},
        {{"SelectAllOccurrences", "RotateSelection"}, "{ab| x ab", sci(SCI_GETMAINSELECTION), 0, 0},
        {{"OverwriteMode"}, "a", sci(SCI_GETOVERTYPE), 0, 1},
        {{"OverwriteMode", "InsertMode"}, "a", sci(SCI_GETOVERTYPE), 0, 0},
        {{"ToggleReadOnly"}, "a", sci(SCI_GETREADONLY), 0, 1},
        {{"ToggleReadOnly", "ToggleReadOnly"}, "a", sci(SCI_GETREADONLY), 0, 0},
        {{"type:x", "ClearUndo"}, "a", sci(SCI_CANUNDO), 0, 0},
        {{"CompleteWord"}, "selection select sel|", sci(SCI_AUTOCACTIVE), 0, 1},
        {{"CompleteWord"}, "nothing zz|", sci(SCI_AUTOCACTIVE), 0, 0},
        {{"ToggleControlChars"}, "a", sci(SCI_GETVIEWEOL), 0, 1},
        {{"ToggleControlChars"}, "a", sci(SCI_GETVIEWWS), SCWS_INVISIBLE, SCWS_VISIBLEALWAYS},
        {{"ToggleWhitespace"}, "a", sci(SCI_GETVIEWWS), SCWS_INVISIBLE, SCWS_VISIBLEALWAYS},
        {{"ToggleLineEnds"}, "a", sci(SCI_GETVIEWEOL), 0, 1},
        {{"ToggleWordWrap"}, "a", sci(SCI_GETWRAPMODE), SC_WRAP_NONE, SC_WRAP_WORD},
        {{"ToggleGutter"}, "a", sci(SCI_GETMARGINWIDTHN, 2), 0, 14},
        {{"ToggleLineNumbers"}, "a", [m] { return LRESULT(Send(m, SCI_GETMARGINWIDTHN, 0) > 0); }, 0, 1},
        {{"ToggleGutter", "ToggleLineNumbers"},
         "a",
         [m] { return LRESULT(Send(m, SCI_GETMARGINWIDTHN, 0) > 0); },
         0,
         0},
        {{"ToggleRightMargin"}, "a", sci(SCI_GETEDGEMODE), EDGE_NONE, EDGE_LINE},
        {{"ToggleRuler"}, "a", sci(WM_QV_RULERHEIGHT), 0, kMemoRulerHeight},
        {{"ToggleRuler"}, "a", rect(true), rect(true)(), rect(true)() - kMemoRulerHeight},
        {{"ToggleIndentGuides"}, "a", sci(SCI_GETINDENTATIONGUIDES), SC_IV_NONE, SC_IV_LOOKBOTH},
        {{"ToggleCaretLine"}, "a", sci(SCI_GETCARETLINEVISIBLE), 0, 1},
        {{"FoldAll"}, "begin\n a\nend\nbegin\n b\nend", sci(SCI_GETLINEVISIBLE, 4), 1, 0},
        {{"FoldAll", "UnfoldAll"}, "begin\n a\nend", sci(SCI_GETLINEVISIBLE, 1), 1, 1},
        {{"ToggleFold"}, "begin\n a|\nend", sci(SCI_GETFOLDEXPANDED, 0), 1, 0},
        {{"ToggleFold", "ToggleFold"}, "begin\n a|\nend", sci(SCI_GETFOLDEXPANDED, 0), 1, 1},
        {{"FoldCurrent"}, "begin\n (a|\n )\nend", sci(SCI_GETFOLDEXPANDED, 1), 1, 0},
        {{"FoldCurrent", "UnfoldCurrent"}, "begin\n (a|\n )\nend", sci(SCI_GETFOLDEXPANDED, 1), 1, 1},
        {{"FoldSelection"}, "{begin\n a\nend\nbegin\n b\nend|", sci(SCI_GETFOLDEXPANDED, 3), 1, 0},
        {{"FoldSelection", "UnfoldSelection"}, "{begin\n a\nend|", sci(SCI_GETFOLDEXPANDED, 0), 1, 1},
        {{"SetBookmark1", "ClearBookmarks"},
         "a",
         [m] { return LRESULT(IsMemoCommandEnabled(m, ecGotoBookmark0 + 1)); },
         0,
         0},
        {{"SetBookmark1"}, "a", [m] { return LRESULT(IsMemoCommandEnabled(m, ecGotoBookmark0 + 1)); }, 0, 1},
        {{"SetBookmark1", "SetBookmark1"},
         "a",
         [m] { return LRESULT(IsMemoCommandEnabled(m, ecGotoBookmark0 + 1)); },
         0,
         0},
        {{"MacroRecord"}, "a", [m] { return LRESULT(IsMemoCommandEnabled(m, ecMacroCancel)); }, 0, 1},
        {{"MacroRecord", "MacroCancel"}, "a", [m] { return LRESULT(IsMemoCommandEnabled(m, ecMacroCancel)); }, 0, 0},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const std::string& s : c.steps) trace += s + " ";
        // Cut to 30 characters, as the scrolling cases carry hundreds.
        SCOPED_TRACE(trace + "on " + c.text.substr(0, 30));
        f.Load(Parse(c.text.c_str()));
        // Setting the selection can scroll the caret into view, as with the caret behind 200 x's,
        // so the view goes back to the origin after Load and before the first probe.
        Send(m, SCI_SETFIRSTVISIBLELINE, 0);
        Send(m, SCI_SETXOFFSET, 0);
        // Shows that the steps made the change, and that the case before it left nothing switched
        // on.
        EXPECT_EQ(c.probe(), c.before);
        for (const std::string& s : c.steps) f.Run(s);
        if (c.after == LRESULT(-1))
            EXPECT_GT(c.probe(), c.before);
        else
            EXPECT_EQ(c.probe(), c.after);
        // The next case starts from the plain view.
        Send(m, SCI_SETREADONLY, 0);
        // Each setting changed by a case above needs its reset in this block, or a later toggle
        // would switch it off instead of on. The selection mode is missing here because Load
        // restores it.
        Send(m, SCI_SETOVERTYPE, 0);
        Send(m, SCI_SETVIEWWS, SCWS_INVISIBLE);
        Send(m, SCI_SETVIEWEOL, 0);
        Send(m, SCI_SETWRAPMODE, SC_WRAP_NONE);
        Send(m, SCI_SETEDGEMODE, EDGE_NONE);
        Send(m, SCI_SETINDENTATIONGUIDES, SC_IV_NONE);
        Send(m, SCI_SETCARETLINEVISIBLE, 0);
        // CompleteWord leaves its list open, and the next case for it expects none.
        Send(m, SCI_AUTOCCANCEL);
        // Hides the gutter but leaves its line numbers switched on. Both line number cases start
        // from this pair: ToggleLineNumbers alone ends with margin 0 showing, while ToggleGutter
        // followed by ToggleLineNumbers ends with it at zero width.
        SetMemoGutter(m, false);
        SetMemoLineNumbers(m, true);
        SetMemoRuler(m, false);
        // The bookmark cases read whether going to bookmark 1 is enabled and expect it disabled at
        // first.
        ExecMemoCommand(m, ecClearBookmarks);
        // Ends a recording that a case left running, which would also take in the steps of the
        // next one.
        ExecMemoCommand(m, ecMacroCancel);
    }
}

// Every command runs on a read-only memo without changing its text, and on an ordinary one
// without failing, whatever the caret's place.
TEST(KeyCommands, EveryCommandRunsAndAReadOnlyMemoKeepsItsText) {
    TKeyFixture f;
    // Must stay without "{" and "|": Parse would take them as marks, and the erasing below would
    // remove them from the text.
    const char* text = "begin\n  select (a, 'b') -- c\nend\n\tx y";
    for (const TEditorCommandInfo& c : EditorCommands()) {
        if (c.id == ecFind || c.id == ecReplace) continue; // dialogs
        SCOPED_TRACE(c.name);
        f.Load(Parse(text));
        Send(f.memo, EM_SETSEL, 8, 14);
        Send(f.memo, SCI_SETREADONLY, 1);
        const std::string before = f.Marked();
        ExecMemoCommand(f.memo, c.id);
        const std::string after = f.Marked();
        // A command may still move the caret or the selection on a read-only memo, so the marks
        // are taken out of both strings and just the text is compared.
        std::string plain = after;
        std::erase(plain, '{');
        std::erase(plain, '|');
        std::string was = before;
        std::erase(was, '{');
        std::erase(was, '|');
        EXPECT_EQ(plain, was);
        // The second run starts from wherever the first left the caret, without loading again. Its
        // result is not compared; it has to come back without failing.
        Send(f.memo, SCI_SETREADONLY, 0);
        ExecMemoCommand(f.memo, c.id);
        // A recording started by this round's command would otherwise take in the commands of the
        // rounds after it.
        ExecMemoCommand(f.memo, ecMacroCancel);
        SetMemoRuler(f.memo, false);
    }
}

} // namespace qv
