/*
 * Runs editor commands on a Scintilla memo by sending it messages. ExecMemoCommand is the way in:
 * it refuses disabled commands, notes the command for the keyboard macro, lets the line-end rules
 * replace it, and hands the result to RunCommand. That tries its own cases first, then the
 * numbered bookmarks, then a table of commands that are one message each. Edits of whole lines
 * share one read, change and write-back helper, and edits of the selected text share another. The
 * position stacks (one per window) and the single macro are process-wide statics without a lock,
 * so calls must stay on one thread.
 */
#include "ui/synedit/win/MemoCommands.h"

#include <richedit.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Scintilla.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"
#include "ui/synedit/KeyMap.h"
#include "ui/synedit/win/MemoSearch.h"
#include "ui/synedit/win/SynMemo.h"

namespace qv {

namespace {

// Positions sent and returned this way are byte offsets into the document, not character counts.
LRESULT Sci(HWND w, UINT m, WPARAM wp = 0, LPARAM lp = 0) { return ::SendMessageW(w, m, wp, lp); }

// Commands that are one Scintilla message.
struct TSciCommand {
    int command;
    UINT message;
    // Read by IsMemoCommandEnabled alone: RunCommand sends the message without looking at it, so a
    // wrong flag here shows up as a command offered on a read-only memo.
    bool edits; // changes the text: not on a read-only memo
};
// RunCommand comes here after its switch and the bookmark ranges have found nothing, so a command
// that has a case there would not be run from this table.
const TSciCommand kSciCommands[] = {
    {ecLeft, SCI_CHARLEFT, false},
    {ecRight, SCI_CHARRIGHT, false},
    {ecUp, SCI_LINEUP, false},
    {ecDown, SCI_LINEDOWN, false},
    {ecWordLeft, SCI_WORDLEFT, false},
    {ecWordRight, SCI_WORDRIGHT, false},
    {ecLineStart, SCI_VCHOME, false},
    {ecLineEnd, SCI_LINEEND, false},
    {ecPageUp, SCI_PAGEUP, false},
    {ecPageDown, SCI_PAGEDOWN, false},
    {ecEditorTop, SCI_DOCUMENTSTART, false},
    {ecEditorBottom, SCI_DOCUMENTEND, false},
    {ecScrollUp, SCI_LINESCROLLUP, false},
    {ecScrollDown, SCI_LINESCROLLDOWN, false},
    {ecWordPartLeft, SCI_WORDPARTLEFT, false},
    {ecWordPartRight, SCI_WORDPARTRIGHT, false},
    {ecWordEndLeft, SCI_WORDLEFTEND, false},
    {ecWordEndRight, SCI_WORDRIGHTEND, false},
    {ecParaUp, SCI_PARAUP, false},
    {ecParaDown, SCI_PARADOWN, false},
    {ecLineStartDisplay, SCI_HOMEDISPLAY, false},
    {ecLineEndDisplay, SCI_LINEENDDISPLAY, false},
    {ecLineStartAbsolute, SCI_HOME, false},
    {ecStutteredPageUp, SCI_STUTTEREDPAGEUP, false},
    {ecStutteredPageDown, SCI_STUTTEREDPAGEDOWN, false},
    {ecLineStartWrap, SCI_VCHOMEWRAP, false},
    {ecLineEndWrap, SCI_LINEENDWRAP, false},
    {ecCenterCaret, SCI_VERTICALCENTRECARET, false},
    {ecScrollToStart, SCI_SCROLLTOSTART, false},
    {ecScrollToEnd, SCI_SCROLLTOEND, false},
    {ecScrollCaret, SCI_SCROLLCARET, false},
    {ecSelLeft, SCI_CHARLEFTEXTEND, false},
    {ecSelRight, SCI_CHARRIGHTEXTEND, false},
    {ecSelUp, SCI_LINEUPEXTEND, false},
    {ecSelDown, SCI_LINEDOWNEXTEND, false},
    {ecSelWordLeft, SCI_WORDLEFTEXTEND, false},
    {ecSelWordRight, SCI_WORDRIGHTEXTEND, false},
    {ecSelLineStart, SCI_VCHOMEEXTEND, false},
    {ecSelLineEnd, SCI_LINEENDEXTEND, false},
    {ecSelPageUp, SCI_PAGEUPEXTEND, false},
    {ecSelPageDown, SCI_PAGEDOWNEXTEND, false},
    {ecSelEditorTop, SCI_DOCUMENTSTARTEXTEND, false},
    {ecSelEditorBottom, SCI_DOCUMENTENDEXTEND, false},
    {ecSelWordPartLeft, SCI_WORDPARTLEFTEXTEND, false},
    {ecSelWordPartRight, SCI_WORDPARTRIGHTEXTEND, false},
    {ecSelWordEndLeft, SCI_WORDLEFTENDEXTEND, false},
    {ecSelWordEndRight, SCI_WORDRIGHTENDEXTEND, false},
    {ecSelParaUp, SCI_PARAUPEXTEND, false},
    {ecSelParaDown, SCI_PARADOWNEXTEND, false},
    {ecSelLineStartDisplay, SCI_HOMEDISPLAYEXTEND, false},
    {ecSelLineEndDisplay, SCI_LINEENDDISPLAYEXTEND, false},
    {ecSelLineStartAbsolute, SCI_HOMEEXTEND, false},
    {ecSelStutteredPageUp, SCI_STUTTEREDPAGEUPEXTEND, false},
    {ecSelStutteredPageDown, SCI_STUTTEREDPAGEDOWNEXTEND, false},
    {ecSelLineStartWrap, SCI_VCHOMEWRAPEXTEND, false},
    {ecSelLineEndWrap, SCI_LINEENDWRAPEXTEND, false},
    {ecColSelLeft, SCI_CHARLEFTRECTEXTEND, false},
    {ecColSelRight, SCI_CHARRIGHTRECTEXTEND, false},
    {ecColSelUp, SCI_LINEUPRECTEXTEND, false},
    {ecColSelDown, SCI_LINEDOWNRECTEXTEND, false},
    {ecColSelLineStart, SCI_VCHOMERECTEXTEND, false},
    {ecColSelLineEnd, SCI_LINEENDRECTEXTEND, false},
    {ecColSelPageUp, SCI_PAGEUPRECTEXTEND, false},
    {ecColSelPageDown, SCI_PAGEDOWNRECTEXTEND, false},
    {ecSwapAnchor, SCI_SWAPMAINANCHORCARET, false},
    {ecRotateSelection, SCI_ROTATESELECTION, false},
    {ecDeleteChar, SCI_CLEAR, true},
    {ecDeleteLastChar, SCI_DELETEBACK, true},
    {ecDeleteWord, SCI_DELWORDRIGHT, true},
    {ecDeleteLastWord, SCI_DELWORDLEFT, true},
    {ecDeleteLine, SCI_LINEDELETE, true},
    {ecLineBreak, SCI_NEWLINE, true},
    {ecDeleteBOL, SCI_DELLINELEFT, true},
    {ecDeleteEOL, SCI_DELLINERIGHT, true},
    {ecDeleteWordEnd, SCI_DELWORDRIGHTEND, true},
    {ecClearAll, SCI_CLEARALL, true},
    {ecLineDuplicate, SCI_LINEDUPLICATE, true},
    {ecSelectionDuplicate, SCI_SELECTIONDUPLICATE, true},
    {ecLineTranspose, SCI_LINETRANSPOSE, true},
    {ecMoveLinesUp, SCI_MOVESELECTEDLINESUP, true},
    {ecMoveLinesDown, SCI_MOVESELECTEDLINESDOWN, true},
    {ecLineCut, SCI_LINECUT, true},
    {ecLineCopy, SCI_LINECOPY, false},
    {ecClearUndo, SCI_EMPTYUNDOBUFFER, false},
    {ecUndo, SCI_UNDO, true},
    {ecRedo, SCI_REDO, true},
    {ecCut, SCI_CUT, true},
    {ecCopy, SCI_COPY, false},
    {ecPaste, SCI_PASTE, true},
    {ecSelectAll, SCI_SELECTALL, false},
    {ecToggleInsertMode, SCI_EDITTOGGLEOVERTYPE, false},
    {ecLowerCase, SCI_LOWERCASE, true},
    {ecUpperCase, SCI_UPPERCASE, true},
    {ecZoomIn, SCI_ZOOMIN, false},
    {ecZoomOut, SCI_ZOOMOUT, false},
    {ecTab, SCI_TAB, true},
    {ecShiftTab, SCI_BACKTAB, true},
};

const TSciCommand* SciCommandOf(int command) {
    for (const TSciCommand& c : kSciCommands)
        if (c.command == command) return &c;
    return nullptr;
}

// Commands of our own that change the text.
bool OwnEdit(int command) {
    // Used just for the enabled state. A new editing command with a case in RunCommand must be
    // added here too, unless IsMemoCommandEnabled has its own rule for it, or it stays enabled on
    // a read-only memo.
    switch (command) {
        case ecIndent:
        case ecUnindent:
        case ecToggleCase:
        case ecTitleCase:
        case ecWordLowerCase:
        case ecWordUpperCase:
        case ecInsertLineAbove:
        case ecInsertLineBelow:
        case ecTransposeChars:
        case ecJoinLines:
        case ecCutAppend:
        case ecInsertTab:
        case ecSortLinesAsc:
        case ecSortLinesDesc:
        case ecReverseLines:
        case ecRemoveEmptyLines:
        case ecRemoveDuplicateLines:
        case ecTrimTrailingSpaces:
        case ecTabsToSpaces:
        case ecSpacesToTabs:
        case ecCommentLines:
        case ecUncommentLines:
        case ecToggleComment:
        case ecBlockComment:
        case ecReplace:
        case ecCompleteWord:
        case ecMacroPlay:
            return true;
    }
    return false;
}

// The memo's caret in lines and bytes, for the commands' line-end rules.
class TMemoView : public IKeyCommandView {
public:
    explicit TMemoView(HWND w) : FWnd(w) {}
    int CaretLine() const override { return int(Sci(FWnd, SCI_LINEFROMPOSITION, Caret())); }
    // A byte distance from the line's start, so a two-byte character before the caret counts as
    // two. SetCaret takes its column in the same unit.
    int CaretColumn() const override { return int(Caret() - Sci(FWnd, SCI_POSITIONFROMLINE, WPARAM(CaretLine()))); }
    int LineCount() const override { return int(Sci(FWnd, SCI_GETLINECOUNT)); }
    int LineLength(int line) const override {
        // The line-end characters are not counted: the end position lies before them.
        return int(Sci(FWnd, SCI_GETLINEENDPOSITION, WPARAM(line)) - Sci(FWnd, SCI_POSITIONFROMLINE, WPARAM(line)));
    }
    bool HasSelection() const override { return !Sci(FWnd, SCI_GETSELECTIONEMPTY); }
    void SetCaret(int line, int column) override {
        // The column is added unchecked, so it has to lie within the line, or the caret lands on a
        // later one. SCI_GOTOPOS also drops the selection and scrolls the caret into view.
        Sci(FWnd, SCI_GOTOPOS, WPARAM(Sci(FWnd, SCI_POSITIONFROMLINE, WPARAM(line)) + column));
    }

private:
    HWND FWnd;
    LRESULT Caret() const { return Sci(FWnd, SCI_GETCURRENTPOS); }
};

bool ReadOnly(HWND w) { return Sci(w, SCI_GETREADONLY) != 0; }
bool HasSel(HWND w) { return !Sci(w, SCI_GETSELECTIONEMPTY); }
LRESULT Caret(HWND w) { return Sci(w, SCI_GETCURRENTPOS); }
int LineOf(HWND w, LRESULT pos) { return int(Sci(w, SCI_LINEFROMPOSITION, WPARAM(pos))); }
LRESULT LineStart(HWND w, int line) { return Sci(w, SCI_POSITIONFROMLINE, WPARAM(line)); }
LRESULT LineEnd(HWND w, int line) { return Sci(w, SCI_GETLINEENDPOSITION, WPARAM(line)); }

// Copies the range at once, because the pointer Scintilla returns is good only until the next
// change of the text. An empty or reversed range gives an empty string.
std::string Bytes(HWND w, LRESULT a, LRESULT b) {
    if (b <= a) return {};
    const auto* p = reinterpret_cast<const char*>(Sci(w, SCI_GETRANGEPOINTER, WPARAM(a), b - a));
    return p ? std::string(p, std::size_t(b - a)) : std::string();
}

// Works through the target, so the range need not be selected. The length is passed along, so a
// zero byte does not end the text. Callers that want a certain selection set it afterwards.
void ReplaceRange(HWND w, LRESULT a, LRESULT b, const std::string& text) {
    Sci(w, SCI_SETTARGETRANGE, WPARAM(a), b);
    Sci(w, SCI_REPLACETARGET, WPARAM(text.size()), reinterpret_cast<LPARAM>(text.c_str()));
}

std::string Eol(HWND w) {
    switch (Sci(w, SCI_GETEOLMODE)) {
        case SC_EOL_LF:
            return "\n";
        case SC_EOL_CR:
            return "\r";
        default:
            return "\r\n";
    }
}

// The lines a command on lines works on: those the selection touches (a selection ending at a
// line's start leaves that line out), or the caret's line; wholeText: every line when nothing
// is selected.
struct TLines {
    // Both count from 0 and both are included.
    int first, last;
};
TLines SelectedLines(HWND w, bool wholeText) {
    if (!HasSel(w) && wholeText) return {0, int(Sci(w, SCI_GETLINECOUNT)) - 1};
    const LRESULT s = Sci(w, SCI_GETSELECTIONSTART), e = Sci(w, SCI_GETSELECTIONEND);
    const int first = LineOf(w, s);
    int last = LineOf(w, e);
    // The test last > first keeps a bare caret at a line's start from producing a range that ends
    // before it begins.
    if (last > first && LineStart(w, last) == e) --last;
    return {first, last};
}

// Rewrites whole lines in one undo step; the rewritten lines stay selected.
template <class F>
void RewriteLines(HWND w, TLines lines, F rewrite) {
    std::vector<std::string> text;
    // The lines are read without their line ends, so the callback sees plain text and may reorder,
    // drop or add entries freely.
    for (int l = lines.first; l <= lines.last; ++l) text.push_back(Bytes(w, LineStart(w, l), LineEnd(w, l)));
    rewrite(text);
    std::string joined;
    const std::string eol = Eol(w);
    // The joints get the memo's current line-end mode, so mixed line ends inside the range become
    // uniform. The last line's own end is outside the range and stays, so a callback that drops
    // every line leaves one empty line.
    for (std::size_t i = 0; i < text.size(); ++i) joined += (i ? eol : "") + text[i];
    const LRESULT a = LineStart(w, lines.first), b = LineEnd(w, lines.last);
    Sci(w, SCI_BEGINUNDOACTION);
    ReplaceRange(w, a, b, joined);
    Sci(w, SCI_ENDUNDOACTION);
    // Nothing before `a` changed, so it still marks the start. The end comes from the new byte
    // length: "a" and "b" joined with CR LF are 4 bytes.
    Sci(w, SCI_SETSEL, WPARAM(a), a + LRESULT(joined.size()));
}

// For a line of blanks or an empty one the search gives npos, and the minimum turns that into the
// line's length, so callers can use the result as a position.
std::size_t IndentEnd(const std::string& s) { return std::min(s.find_first_not_of(" \t"), s.size()); }

// Compares folded bytes as unsigned, so UTF-8 bytes above 127 sort after ASCII. A shorter string
// goes before a longer one with the same start: "ab" before "ABC". Strings that differ in case
// alone are ordered by their bytes, so just identical strings tie, and CompleteWord relies on that
// to find duplicates side by side.
bool LessIgnoringAsciiCase(const std::string& a, const std::string& b) {
    const auto fold = [](char c) { return AsciiLower(c); };
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if (fold(a[i]) != fold(b[i]))
            return static_cast<unsigned char>(fold(a[i])) < static_cast<unsigned char>(fold(b[i]));
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// Spaces for tabs, to the next tab stop of each.
std::string ExpandTabs(const std::string& s, int tab) {
    std::string out;
    int col = 0;
    for (char c : s) {
        if (c == '\t') {
            // With a tab width of 4, a tab at column 2 becomes 2 spaces and one at column 4
            // becomes 4. The width must be at least 1 because it divides here, which the callers
            // ensure.
            const int n = tab - col % tab;
            out.append(std::size_t(n), ' ');
            col += n;
        } else {
            out += c;
            // Columns count characters: continuation bytes of UTF-8 take none.
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++col;
        }
    }
    return out;
}

// Leading blanks as tabs where whole tab stops fit, the rest as spaces.
std::string TabifyIndent(const std::string& s, int tab) {
    const std::size_t end = IndentEnd(s);
    // The expanded prefix holds nothing but spaces, so its byte size is its width in columns. With
    // a tab width of 4, a space, a tab and two spaces reach column 6 and come back as one tab and
    // two spaces.
    const int cols = int(ExpandTabs(s.substr(0, end), tab).size());
    return std::string(std::size_t(cols / tab), '\t') + std::string(std::size_t(cols % tab), ' ') + s.substr(end);
}

// Indentation before the dashes is allowed. IndentEnd never exceeds the length, so the compare
// does not throw on an empty or blank line.
bool IsLineComment(const std::string& s) { return s.compare(IndentEnd(s), 2, "--") == 0; }

// The UTF-16 selection, changed by f, written back and selected again.
template <class F>
void TransformSelection(HWND w, F f) {
    const LRESULT a = Sci(w, SCI_GETSELECTIONSTART), b = Sci(w, SCI_GETSELECTIONEND);
    // Sized for the whole text, which no selection of it can exceed, plus the closing zero. The
    // resize after the fetch cuts it down to the length reported.
    std::wstring t(std::size_t(::SendMessageW(w, WM_GETTEXTLENGTH, 0, 0)) + 1, L'\0');
    t.resize(std::size_t(::SendMessageW(w, EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(t.data()))));
    f(t);
    // Both are read before the replacement, since their order is what tells which end of the
    // selection the caret was on.
    const LRESULT anchor = Sci(w, SCI_GETANCHOR), caret = Caret(w);
    Sci(w, SCI_BEGINUNDOACTION);
    ::SendMessageW(w, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(t.c_str()));
    Sci(w, SCI_ENDUNDOACTION);
    const LRESULT end = Caret(w); // case changes may change the byte length
    // The start is unaffected by the edit, so just the far end is new. A selection made backwards
    // gets its caret back at the start.
    Sci(w, SCI_SETSEL, WPARAM(anchor <= caret ? a : end), anchor <= caret ? end : a);
    (void)b;
}

void ToggleCaseOf(std::wstring& t) {
    // One unit at a time, so the string keeps its length. A character that is neither upper nor
    // lower case stays as it is.
    for (wchar_t& c : t) {
        wchar_t one[2] = {c, 0};
        if (::IsCharUpperW(c))
            ::CharLowerBuffW(one, 1); // seam-check: allow case-fold — the user's text takes the system's casing
        else if (::IsCharLowerW(c))
            ::CharUpperBuffW(one, 1); // seam-check: allow case-fold — the user's text takes the system's casing
        c = one[0];
    }
}

void TitleCaseOf(std::wstring& t) {
    // True until the first word character, and again after each character that is no letter, digit
    // or underscore. "SELECT my_table" becomes "Select My_table", because the underscore does not
    // start a new word.
    bool start = true;
    for (wchar_t& c : t) {
        wchar_t one[2] = {c, 0};
        if (::IsCharAlphaNumericW(c) || c == L'_') {
            if (start)
                ::CharUpperBuffW(one, 1); // seam-check: allow case-fold — the user's text takes the system's casing
            else
                ::CharLowerBuffW(one, 1); // seam-check: allow case-fold — the user's text takes the system's casing
            start = false;
        } else {
            start = true;
        }
        c = one[0];
    }
}

// The word at (or just before) the caret, in bytes; empty when none.
std::pair<LRESULT, LRESULT> WordAtCaret(HWND w) {
    const LRESULT pos = Caret(w);
    // TRUE limits the search to word characters. With no word on either side of the caret both
    // calls return the caret's own position, so an equal pair means there is none.
    LRESULT a = Sci(w, SCI_WORDSTARTPOSITION, WPARAM(pos), TRUE), b = Sci(w, SCI_WORDENDPOSITION, WPARAM(pos), TRUE);
    return {a, b};
}

// The text a find-the-word command looks for: the selection, or the word at the caret.
std::wstring CurrentWord(HWND w) {
    // The word found is selected as a side effect, so the search that follows starts from it.
    // Without a word the selection is left alone.
    if (!HasSel(w)) {
        const auto [a, b] = WordAtCaret(w);
        if (a == b) return {};
        Sci(w, SCI_SETSEL, WPARAM(a), b);
    }
    std::wstring t(std::size_t(::SendMessageW(w, WM_GETTEXTLENGTH, 0, 0)) + 1, L'\0');
    t.resize(std::size_t(::SendMessageW(w, EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(t.data()))));
    return t;
}

// The innermost block (fold header line) around a line; -1 when none.
int BlockHeader(HWND w, int line) {
    // A header line counts as the head of its own block, not as a member of the one around it. The
    // answer rests on fold levels, so callers run EnsureFolded first.
    if (Sci(w, SCI_GETFOLDLEVEL, WPARAM(line)) & SC_FOLDLEVELHEADERFLAG) return line;
    return int(Sci(w, SCI_GETFOLDPARENT, WPARAM(line)));
}

// Scintilla styles on demand, and fold levels come with the styling. Colouring from 0 to the end
// (-1) makes the levels complete, also below the part that was shown so far.
void EnsureFolded(HWND w) { Sci(w, SCI_COLOURISE, 0, -1); }

void MoveCaret(HWND w, LRESULT pos, bool extend) {
    // Extending moves the caret and leaves the anchor; otherwise both go to the position. Neither
    // message scrolls, so the scroll is asked for separately.
    if (extend)
        Sci(w, SCI_SETCURRENTPOS, WPARAM(pos));
    else
        Sci(w, SCI_SETEMPTYSELECTION, WPARAM(pos));
    Sci(w, SCI_SCROLLCARET);
}

// The caret to the same column of another line.
void CaretToLine(HWND w, int line, bool extend) {
    const LRESULT pos = Caret(w);
    // A display column, with tabs counted at their width, so the caret keeps its place on screen
    // between lines indented differently. On a shorter line SCI_FINDCOLUMN gives the line's end.
    const LRESULT col = Sci(w, SCI_GETCOLUMN, WPARAM(pos));
    MoveCaret(w, Sci(w, SCI_FINDCOLUMN, WPARAM(line), col), extend);
}

bool Clipboard(std::wstring& out) {
    // The result says whether the clipboard could be opened, not whether it held text: without
    // text `out` keeps its old value.
    if (!::OpenClipboard(nullptr)) return false;
    if (HANDLE h = ::GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* p = static_cast<const wchar_t*>(::GlobalLock(h))) {
            // Copied while the memory is locked, as the handle belongs to the clipboard and must
            // not be used after it is closed.
            out = p;
            ::GlobalUnlock(h);
        }
    }
    ::CloseClipboard();
    return true;
}

// Bookmarks and the position stack.
constexpr unsigned kAllBookmarks = ((1u << (kUnnumberedBookmark + 1)) - 1) & ~((1u << kBookmarkMarker) - 1);

int BookmarkLine(HWND w, int n) { return int(Sci(w, SCI_MARKERNEXT, 0, LPARAM(1u << (kBookmarkMarker + n)))); }

struct TStackEntry {
    LRESULT handle; // the marker's handle: its line follows the edits; -1: it stays at `line`
    // In bytes from the line's start. The marker follows lines alone, so edits within the line do
    // not move the column.
    LRESULT column;
    LRESULT line = 0;
};
std::map<HWND, std::vector<TStackEntry>>& Stacks() {
    static std::map<HWND, std::vector<TStackEntry>> stacks;
    return stacks;
}
// Each use first drops the stacks of windows that are gone. Asking for a memo that has none
// creates an empty one, so the returned reference can be used at once.
std::vector<TStackEntry>& StackOf(HWND w) {
    auto& all = Stacks();
    for (auto it = all.begin(); it != all.end();) // windows gone since
        it = ::IsWindow(it->first) ? std::next(it) : all.erase(it);
    return all[w];
}

// Without kMbFixedMarkers the position follows the text (a marker on its line).
void PushPosition(HWND w) {
    const LRESULT pos = Caret(w);
    const int line = LineOf(w, pos);
    const LRESULT column = pos - LineStart(w, line);
    if (MemoBehaviour(w) & kMbFixedMarkers) {
        StackOf(w).push_back({-1, column, line});
        return;
    }
    const LRESULT h = Sci(w, SCI_MARKERADD, WPARAM(line), kStackMarker);
    // A negative handle means that no marker was set, and nothing is pushed then, because -1 on
    // the stack would read as a fixed position.
    if (h >= 0) StackOf(w).push_back({h, column, line});
}

// The newest kept position (its marker removed); false when the stack is empty.
bool PopPosition(HWND w, LRESULT& pos) {
    auto& stack = StackOf(w);
    while (!stack.empty()) {
        const TStackEntry e = stack.back();
        // The entry leaves the stack before it is checked, so one whose marker is gone is dropped
        // for good and the loop goes on to the next older.
        stack.pop_back();
        // For a fixed position the text may have become shorter since, so the line is held to the
        // last one there is.
        LRESULT line = std::min<LRESULT>(e.line, Sci(w, SCI_GETLINECOUNT) - 1);
        if (e.handle >= 0) {
            line = Sci(w, SCI_MARKERLINEFROMHANDLE, WPARAM(e.handle));
            if (line < 0) continue; // its line was deleted
            // Deleting by handle removes this one marker and leaves others on the same line, such
            // as a second kept position.
            Sci(w, SCI_MARKERDELETEHANDLE, WPARAM(e.handle));
        }
        // A line that shrank must not let the column run into the next line: column 30 on a line
        // now 12 bytes long gives the line's end.
        pos = std::min(LineStart(w, int(line)) + e.column, LineEnd(w, int(line)));
        return true;
    }
    return false;
}

// The keyboard macro: commands and typed characters, in order.
struct TMacroStep {
    int command; // ecNoCommand: the character
    wchar_t ch;
};
// `recorded` fills during a recording and replaces `steps` when the recording is ended, so a
// cancelled recording leaves the former macro playable. `playing` keeps played steps from being
// recorded again.
struct TMacro {
    bool recording = false;
    bool playing = false;
    std::vector<TMacroStep> steps, recorded;
};
// One macro for all memos: what was recorded in one can be played in another.
TMacro& Macro() {
    static TMacro m;
    return m;
}

// Keeps the macro's own commands out of a recording. It needs their numbers to stay together
// between ecMacroRecord and ecMacroCancel.
bool MacroCommand(int command) { return command >= ecMacroRecord && command <= ecMacroCancel; }

void CompleteWord(HWND w) {
    const LRESULT pos = Caret(w);
    // Just the part of the word left of the caret is the prefix. With no word character there it
    // is empty, and then all the other words of the document are offered.
    const LRESULT start = Sci(w, SCI_WORDSTARTPOSITION, WPARAM(pos), TRUE);
    const std::string prefix = Bytes(w, start, pos);
    // The document's words that start with the prefix, each once, sorted as the list sorts.
    const std::string all = Bytes(w, 0, Sci(w, SCI_GETLENGTH));
    std::vector<std::string> words;
    const auto isWord = [](unsigned char c) { return IsUtf8WordByte(c); };
    for (std::size_t i = 0; i < all.size();) {
        if (!isWord(static_cast<unsigned char>(all[i]))) {
            ++i;
            continue;
        }
        // Steps over the whole word, so a prefix is compared at word starts and not in the middle
        // of a word.
        std::size_t e = i;
        while (e < all.size() && isWord(static_cast<unsigned char>(all[e]))) ++e;
        // The word being typed is left out by its position, and words no longer than the prefix by
        // their size. For "cus" the word "Customer" is taken, ASCII case being ignored, and "CUS"
        // is not.
        if (LRESULT(i) != start && e - i > prefix.size() &&
            EqualAsciiText(std::string_view(all).substr(i, prefix.size()), prefix))
            words.push_back(all.substr(i, e - i));
        i = e;
    }
    std::sort(words.begin(), words.end(), LessIgnoringAsciiCase);
    // Removes neighbours that are equal byte for byte, which the sort has brought together. "Name"
    // and "NAME" both stay.
    words.erase(std::unique(words.begin(), words.end()), words.end());
    if (words.empty()) return;
    std::string list;
    for (const std::string& s : words) list += (list.empty() ? "" : " ") + s;
    Sci(w, SCI_AUTOCSETIGNORECASE, TRUE);
    // Tells Scintilla to show the list in the order given, so it need not match Scintilla's own
    // sorting.
    Sci(w, SCI_AUTOCSETORDER, SC_ORDER_CUSTOM);
    // The first argument is the number of bytes already typed, which the chosen word replaces.
    Sci(w, SCI_AUTOCSHOW, WPARAM(pos - start), reinterpret_cast<LPARAM>(list.c_str()));
}

// Declared ahead because PlayMacro and RunCommand call each other.
bool RunCommand(HWND w, int command);

void PlayMacro(HWND w) {
    TMacro& m = Macro();
    m.playing = true;
    // The whole macro becomes one undo step, and the undo groups its commands open are nested in
    // it.
    Sci(w, SCI_BEGINUNDOACTION);
    for (const TMacroStep& s : m.steps) {
        if (s.command == ecNoCommand)
            ::SendMessageW(w, WM_CHAR, s.ch, 1);
        else
            RunCommand(w, s.command);
    }
    Sci(w, SCI_ENDUNDOACTION);
    m.playing = false;
}

// False means that nothing was done: no target was found, or the command is unknown. True does not
// promise a change, since a plain message is sent without looking at its effect.
bool RunCommand(HWND w, int command) {
    // The selecting forms have numbers in a block of 100 from ecSelection on, which lets one case
    // serve both the plain move and the selecting one.
    const bool extend = command >= ecSelection && command < ecSelection + 100;
    switch (command) {
        case ecNoCommand:
            return true;
        case ecIndent:
            IndentMemoSelection(w, true);
            return true;
        case ecUnindent:
            IndentMemoSelection(w, false);
            return true;
        case ecZoomReset:
            Sci(w, SCI_SETZOOM, 0);
            return true;
        case ecFind:
        case ecReplace:
            return ShowMemoSearchDialog(w, command == ecReplace);
        case ecFindNext:
        case ecFindPrev: {
            // A copy, so the direction chosen here does not change the remembered search.
            TSearchOptions o = LastMemoSearch();
            o.backward = command == ecFindPrev;
            return FindInMemo(w, o, true);
        }
        case ecFindCurrentWordNext:
        case ecFindCurrentWordPrev: {
            // Starts from default options, so those of the last dialog search do not matter here.
            TSearchOptions o;
            o.text = CurrentWord(w);
            if (o.text.empty()) return false;
            o.wholeWord = true;
            o.backward = command == ecFindCurrentWordPrev;
            return FindInMemo(w, o, true);
        }
        case ecCompleteWord:
            CompleteWord(w);
            return true;

        case ecWindowTop:
        case ecSelWindowTop:
            // Scintilla counts the first visible line in display lines, which differ from document
            // lines once text is folded or wrapped, hence the conversion.
            CaretToLine(w, int(Sci(w, SCI_DOCLINEFROMVISIBLE, WPARAM(Sci(w, SCI_GETFIRSTVISIBLELINE)))), extend);
            return true;
        case ecWindowBottom:
        case ecSelWindowBottom: {
            // The last display line: first visible 100 with 40 lines on screen gives 139. At least
            // one line is assumed, so a very low window does not give a line above the first.
            const LRESULT visible =
                Sci(w, SCI_GETFIRSTVISIBLELINE) + std::max<LRESULT>(Sci(w, SCI_LINESONSCREEN), 1) - 1;
            const LRESULT line =
                std::min<LRESULT>(Sci(w, SCI_DOCLINEFROMVISIBLE, WPARAM(visible)), Sci(w, SCI_GETLINECOUNT) - 1);
            CaretToLine(w, int(line), extend);
            return true;
        }
        case ecMatchingBracket:
        case ecSelMatchingBracket: {
            // On a bracket, or just after one: to its partner (after it when it closes).
            LRESULT pos = Caret(w), match = Sci(w, SCI_BRACEMATCH, WPARAM(pos), 0);
            // Tried when there is no matched bracket at the caret itself. The decrement moves pos
            // onto the bracket, and the comparison below needs it there.
            if (match < 0 && pos > 0) match = Sci(w, SCI_BRACEMATCH, WPARAM(--pos), 0);
            if (match < 0) return false;
            // From an opening bracket at 10 with its partner at 15 the caret goes to 16. From
            // there pos becomes 15, the partner is 10, and the caret goes back to 10.
            MoveCaret(w, match > pos ? match + 1 : match, extend);
            return true;
        }
        case ecBlockStart:
        case ecSelBlockStart:
        case ecBlockEnd:
        case ecSelBlockEnd: {
            EnsureFolded(w);
            const LRESULT pos = Caret(w);
            const int line = LineOf(w, pos);
            int header = BlockHeader(w, line);
            const bool toStart = command == ecBlockStart || command == ecSelBlockStart;
            // Already at this block's start: the enclosing block's.
            if (toStart && header == line && pos <= Sci(w, SCI_GETLINEINDENTPOSITION, WPARAM(line)))
                header = int(Sci(w, SCI_GETFOLDPARENT, WPARAM(line)));
            if (header < 0) return false;
            if (toStart) {
                MoveCaret(w, Sci(w, SCI_GETLINEINDENTPOSITION, WPARAM(header)), extend);
            } else {
                // The -1 asks for the children at the header's own level, so nested blocks are
                // included in the range.
                const int last = int(Sci(w, SCI_GETLASTCHILD, WPARAM(header), -1));
                MoveCaret(w, LineEnd(w, last), extend);
            }
            return true;
        }
        case ecScrollLeft:
            Sci(w, SCI_LINESCROLL, WPARAM(-1), 0);
            return true;
        case ecScrollRight:
            Sci(w, SCI_LINESCROLL, 1, 0);
            return true;
        case ecScrollPageUp:
        case ecScrollPageDown: {
            // Scrolls by a screen of at least one line. Unlike the page commands in the table,
            // this leaves the caret where it is in the text.
            const LRESULT n = std::max<LRESULT>(Sci(w, SCI_LINESONSCREEN), 1);
            Sci(w, SCI_LINESCROLL, 0, command == ecScrollPageUp ? -n : n);
            return true;
        }

        case ecNormalSelect:
            Sci(w, SCI_SETSELECTIONMODE, SC_SEL_STREAM);
            return true;
        case ecColumnSelect:
            Sci(w, SCI_SETSELECTIONMODE, SC_SEL_RECTANGLE);
            return true;
        case ecLineSelect:
            Sci(w, SCI_SETSELECTIONMODE, SC_SEL_LINES);
            return true;
        case ecSelectWord: {
            const auto [a, b] = WordAtCaret(w);
            if (a == b) return false;
            Sci(w, SCI_SETSEL, WPARAM(a), b);
            return true;
        }
        case ecSelectLine: {
            const TLines l = SelectedLines(w, false);
            // The end is the start of the following line, so the line end is selected too; on the
            // last line it is the end of the text. SelectedLines leaves out a line that is touched
            // just at its start, so repeating the command keeps the same lines.
            const LRESULT end =
                l.last + 1 < Sci(w, SCI_GETLINECOUNT) ? LineStart(w, l.last + 1) : Sci(w, SCI_GETLENGTH);
            Sci(w, SCI_SETSEL, WPARAM(LineStart(w, l.first)), end);
            return true;
        }
        case ecSelectBlock: {
            EnsureFolded(w);
            const int header = BlockHeader(w, LineOf(w, Caret(w)));
            if (header < 0) return false;
            Sci(w, SCI_SETSEL, WPARAM(LineStart(w, header)),
                LineEnd(w, int(Sci(w, SCI_GETLASTCHILD, WPARAM(header), -1))));
            return true;
        }
        case ecCancelSelection:
            Sci(w, SCI_SETEMPTYSELECTION, WPARAM(Caret(w)));
            return true;
        case ecAddNextOccurrence:
        case ecSelectAllOccurrences:
            // Without multiple selection Scintilla could not hold the added ones. The second
            // setting makes typing go to all of them.
            Sci(w, SCI_SETMULTIPLESELECTION, TRUE);
            Sci(w, SCI_SETADDITIONALSELECTIONTYPING, TRUE);
            // The messages below search within the target with the flags set here, so both must be
            // in place first. Case and whole words count: for "id" neither "ID" nor "idx" is
            // added.
            Sci(w, SCI_TARGETWHOLEDOCUMENT);
            Sci(w, SCI_SETSEARCHFLAGS, SCFIND_MATCHCASE | SCFIND_WHOLEWORD);
            Sci(w, command == ecAddNextOccurrence ? SCI_MULTIPLESELECTADDNEXT : SCI_MULTIPLESELECTADDEACH);
            return true;

        case ecInsertMode:
            Sci(w, SCI_SETOVERTYPE, FALSE);
            return true;
        case ecOverwriteMode:
            Sci(w, SCI_SETOVERTYPE, TRUE);
            return true;
        case ecToggleReadOnly:
            Sci(w, SCI_SETREADONLY, !ReadOnly(w));
            return true;
        case ecToggleCase:
            TransformSelection(w, ToggleCaseOf);
            return true;
        case ecTitleCase:
            TransformSelection(w, TitleCaseOf);
            return true;
        case ecWordLowerCase:
        case ecWordUpperCase: {
            // The word is selected just for the length of the change, so the former anchor and
            // caret are kept to be put back.
            const LRESULT anchor = Sci(w, SCI_GETANCHOR), caret = Caret(w);
            if (!HasSel(w)) {
                const auto [a, b] = WordAtCaret(w);
                if (a == b) return false;
                Sci(w, SCI_SETSEL, WPARAM(a), b);
            }
            Sci(w, command == ecWordLowerCase ? SCI_LOWERCASE : SCI_UPPERCASE);
            Sci(w, SCI_SETSEL, WPARAM(anchor), caret);
            return true;
        }
        case ecInsertLineAbove:
        case ecInsertLineBelow: {
            const int line = LineOf(w, Caret(w));
            // The current line's leading blanks, copied so that the new line starts at the same
            // depth. The current line is not split, wherever the caret stands in it.
            const std::string indent = Bytes(w, LineStart(w, line), Sci(w, SCI_GETLINEINDENTPOSITION, WPARAM(line)));
            Sci(w, SCI_BEGINUNDOACTION);
            if (command == ecInsertLineAbove) {
                // The insertion pushes the old line down, so the same line number now means the
                // new line, and the caret goes behind its indentation.
                ReplaceRange(w, LineStart(w, line), LineStart(w, line), indent + Eol(w));
                Sci(w, SCI_SETEMPTYSELECTION, WPARAM(LineStart(w, line) + LRESULT(indent.size())));
            } else {
                const LRESULT end = LineEnd(w, line);
                ReplaceRange(w, end, end, Eol(w) + indent);
                // The new line is the next one and holds nothing but the indentation, so its end
                // is where typing should go on.
                Sci(w, SCI_SETEMPTYSELECTION, WPARAM(LineEnd(w, line + 1)));
            }
            Sci(w, SCI_ENDUNDOACTION);
            return true;
        }
        case ecTransposeChars: {
            // The characters on both sides of the caret change places; at a line's end the two
            // before it.
            LRESULT pos = Caret(w);
            const int line = LineOf(w, pos);
            // With "abc" and the caret at 3, pos becomes 2, so the pair is "b" and "c" and the
            // result is "acb".
            if (pos == LineEnd(w, line)) pos = Sci(w, SCI_POSITIONBEFORE, WPARAM(pos));
            const LRESULT a = Sci(w, SCI_POSITIONBEFORE, WPARAM(pos)), c = Sci(w, SCI_POSITIONAFTER, WPARAM(pos));
            // Both characters must lie in this line. At the start of a line, or on a line with
            // fewer than two characters, there is no pair, and line ends are not pulled in.
            if (a < LineStart(w, line) || a == pos || c == pos || c > LineEnd(w, line)) return false;
            // Positions step by whole characters, so multi-byte ones stay intact. The total length
            // is unchanged, so c still marks the end of the pair, and the caret goes there.
            ReplaceRange(w, a, c, Bytes(w, pos, c) + Bytes(w, a, pos));
            Sci(w, SCI_SETEMPTYSELECTION, WPARAM(c));
            return true;
        }
        case ecJoinLines: {
            TLines l = SelectedLines(w, false);
            // A single line is joined with the one below it. On the last line there is none, and
            // the command reports failure.
            if (l.last == l.first) ++l.last;
            if (l.last >= Sci(w, SCI_GETLINECOUNT)) return false;
            Sci(w, SCI_SETTARGETRANGE, WPARAM(LineStart(w, l.first)), LineEnd(w, l.last));
            // Takes its lines from the target set just above, not from the selection.
            Sci(w, SCI_LINESJOIN);
            return true;
        }
        case ecCopyAppend:
        case ecCutAppend: {
            std::wstring clip;
            // When no text is read, clip stays empty and the command acts as a plain copy.
            Clipboard(clip);
            const std::string sel = Bytes(w, Sci(w, SCI_GETSELECTIONSTART), Sci(w, SCI_GETSELECTIONEND));
            const std::string both = EncodeUtf8(clip) + sel;
            Sci(w, SCI_COPYTEXT, WPARAM(both.size()), reinterpret_cast<LPARAM>(both.c_str()));
            // The selection is removed after the joined text has been handed to the clipboard.
            if (command == ecCutAppend) Sci(w, SCI_REPLACESEL, 0, reinterpret_cast<LPARAM>(""));
            return true;
        }
        case ecInsertTab:
            // Puts in a real tab character, whatever the memo's indent settings say; ecTab leaves
            // that choice to Scintilla.
            Sci(w, SCI_REPLACESEL, 0, reinterpret_cast<LPARAM>("\t"));
            return true;

        case ecSortLinesAsc:
        case ecSortLinesDesc:
            RewriteLines(w, SelectedLines(w, true), [&](std::vector<std::string>& v) {
                std::stable_sort(v.begin(), v.end(), LessIgnoringAsciiCase);
                if (command == ecSortLinesDesc) std::reverse(v.begin(), v.end());
            });
            return true;
        case ecReverseLines:
            RewriteLines(w, SelectedLines(w, true),
                         [](std::vector<std::string>& v) { std::reverse(v.begin(), v.end()); });
            return true;
        case ecRemoveEmptyLines:
            RewriteLines(w, SelectedLines(w, true), [](std::vector<std::string>& v) {
                std::erase_if(v, [](const std::string& s) { return TrimStr(s).empty(); });
            });
            return true;
        case ecRemoveDuplicateLines:
            RewriteLines(w, SelectedLines(w, true), [](std::vector<std::string>& v) {
                std::vector<std::string> kept;
                // Keeps the first of equal lines and the order of the rest. The comparison is
                // exact, so "a" and "A" both stay. Each line is compared with all those kept, so
                // the time grows with the square of the number of distinct lines.
                for (const std::string& s : v)
                    if (std::find(kept.begin(), kept.end(), s) == kept.end()) kept.push_back(s);
                v = std::move(kept);
            });
            return true;
        case ecTrimTrailingSpaces:
            RewriteLines(w, SelectedLines(w, true), [](std::vector<std::string>& v) {
                // On a line of blanks the search gives npos, and adding 1 wraps it to 0, so the
                // whole line is erased.
                for (std::string& s : v) s.erase(s.find_last_not_of(" \t") + 1);
            });
            return true;
        case ecTabsToSpaces:
        case ecSpacesToTabs: {
            const int tab = std::max<int>(1, int(Sci(w, SCI_GETTABWIDTH)));
            RewriteLines(w, SelectedLines(w, true), [&](std::vector<std::string>& v) {
                // The two are not mirror images: ExpandTabs replaces tabs anywhere in the line,
                // while TabifyIndent touches the leading blanks alone.
                for (std::string& s : v) s = command == ecTabsToSpaces ? ExpandTabs(s, tab) : TabifyIndent(s, tab);
            });
            return true;
        }
        case ecCommentLines:
        case ecUncommentLines:
        case ecToggleComment:
            RewriteLines(w, SelectedLines(w, false), [&](std::vector<std::string>& v) {
                bool comment = command == ecCommentLines;
                // Toggling removes the dashes just when each line that is not blank has them. With
                // "--a" and "b" it therefore adds, giving "----a" and "--b", and the next toggle
                // takes one pair off each and restores the first state.
                if (command == ecToggleComment)
                    comment = !std::all_of(v.begin(), v.end(),
                                           [](const std::string& s) { return TrimStr(s).empty() || IsLineComment(s); });
                // Dashes are added at the very start of the line, blank lines included, but
                // removed from behind the indentation. Lines without them are left alone when
                // uncommenting.
                for (std::string& s : v) {
                    if (comment)
                        s.insert(0, "--");
                    else if (IsLineComment(s))
                        s.erase(IndentEnd(s), 2);
                }
            });
            return true;
        case ecBlockComment: {
            const LRESULT a = Sci(w, SCI_GETSELECTIONSTART), b = Sci(w, SCI_GETSELECTIONEND);
            std::string t = Bytes(w, a, b);
            if (t.size() >= 4 && t.starts_with("/*") && t.ends_with("*/"))
                t = t.substr(2, t.size() - 4);
            else
                t = "/*" + t + "*/";
            Sci(w, SCI_BEGINUNDOACTION);
            ReplaceRange(w, a, b, t);
            Sci(w, SCI_ENDUNDOACTION);
            // The result stays selected with its marks, so the same command takes them off again.
            Sci(w, SCI_SETSEL, WPARAM(a), a + LRESULT(t.size()));
            return true;
        }

        case ecToggleControlChars: {
            // If either kind is shown, both are switched off; when neither is, both come on. So a
            // mixed state ends up uniform after one press.
            const bool on = Sci(w, SCI_GETVIEWWS) != SCWS_INVISIBLE || Sci(w, SCI_GETVIEWEOL);
            Sci(w, SCI_SETVIEWWS, on ? SCWS_INVISIBLE : SCWS_VISIBLEALWAYS);
            Sci(w, SCI_SETVIEWEOL, !on);
            return true;
        }
        case ecToggleWhitespace:
            Sci(w, SCI_SETVIEWWS, Sci(w, SCI_GETVIEWWS) != SCWS_INVISIBLE ? SCWS_INVISIBLE : SCWS_VISIBLEALWAYS);
            return true;
        case ecToggleLineEnds:
            Sci(w, SCI_SETVIEWEOL, !Sci(w, SCI_GETVIEWEOL));
            return true;
        case ecToggleWordWrap:
            // Any wrap mode counts as on and is switched off; switching on chooses wrapping at
            // words.
            Sci(w, SCI_SETWRAPMODE, Sci(w, SCI_GETWRAPMODE) == SC_WRAP_NONE ? SC_WRAP_WORD : SC_WRAP_NONE);
            return true;
        case ecToggleLineNumbers:
            // Numbers need the gutter: showing them shows it.
            if (!MemoGutterVisible(w)) {
                SetMemoLineNumbers(w, true);
                SetMemoGutter(w, true);
            } else {
                SetMemoLineNumbers(w, !MemoLineNumbersVisible(w));
            }
            return true;
        case ecToggleGutter:
            SetMemoGutter(w, !MemoGutterVisible(w));
            return true;
        case ecToggleRightMargin:
            // Column 80 is a fallback for a memo without an edge column; one that is set already
            // is kept.
            if (Sci(w, SCI_GETEDGECOLUMN) <= 0) Sci(w, SCI_SETEDGECOLUMN, 80);
            Sci(w, SCI_SETEDGEMODE, Sci(w, SCI_GETEDGEMODE) == EDGE_NONE ? EDGE_LINE : EDGE_NONE);
            return true;
        case ecToggleRuler:
            SetMemoRuler(w, !MemoRulerVisible(w));
            return true;
        case ecToggleIndentGuides:
            Sci(w, SCI_SETINDENTATIONGUIDES,
                Sci(w, SCI_GETINDENTATIONGUIDES) == SC_IV_NONE ? SC_IV_LOOKBOTH : SC_IV_NONE);
            return true;
        case ecToggleCaretLine: {
            const bool on = Sci(w, SCI_GETCARETLINEVISIBLE) != 0;
            Sci(w, SCI_SETCARETLINEBACK, RGB(232, 242, 254));
            Sci(w, SCI_SETCARETLINEVISIBLE, !on);
            return true;
        }

        case ecToggleFold:
        case ecFoldCurrent:
        case ecUnfoldCurrent: {
            EnsureFolded(w);
            const int header = BlockHeader(w, LineOf(w, Caret(w)));
            if (header < 0) return false;
            const int action = command == ecToggleFold    ? SC_FOLDACTION_TOGGLE
                               : command == ecFoldCurrent ? SC_FOLDACTION_CONTRACT
                                                          : SC_FOLDACTION_EXPAND;
            Sci(w, SCI_FOLDLINE, WPARAM(header), action);
            // The caret may have been inside the lines just hidden, so it moves to the header
            // line, which stays visible.
            if (action != SC_FOLDACTION_EXPAND) Sci(w, SCI_GOTOPOS, WPARAM(LineEnd(w, header)));
            return true;
        }
        case ecFoldAll:
        case ecUnfoldAll:
            EnsureFolded(w);
            Sci(w, SCI_FOLDALL, command == ecFoldAll ? SC_FOLDACTION_CONTRACT : SC_FOLDACTION_EXPAND);
            // Opens again the folds that hide the caret's line, so the caret does not end up out
            // of sight.
            if (command == ecFoldAll) Sci(w, SCI_ENSUREVISIBLEENFORCEPOLICY, WPARAM(LineOf(w, Caret(w))));
            return true;
        case ecFoldSelection:
        case ecUnfoldSelection: {
            EnsureFolded(w);
            const TLines l = SelectedLines(w, false);
            // Goes upwards, so inner blocks are handled before the headers that enclose them.
            // Lines that are no headers are passed over.
            for (int line = l.last; line >= l.first; --line)
                if (Sci(w, SCI_GETFOLDLEVEL, WPARAM(line)) & SC_FOLDLEVELHEADERFLAG)
                    Sci(w, SCI_FOLDLINE, WPARAM(line),
                        command == ecFoldSelection ? SC_FOLDACTION_CONTRACT : SC_FOLDACTION_EXPAND);
            return true;
        }

        case ecToggleBookmark: {
            const int line = LineOf(w, Caret(w));
            if (Sci(w, SCI_MARKERGET, WPARAM(line)) & (1u << kUnnumberedBookmark))
                Sci(w, SCI_MARKERDELETE, WPARAM(line), kUnnumberedBookmark);
            else
                Sci(w, SCI_MARKERADD, WPARAM(line), kUnnumberedBookmark);
            return true;
        }
        case ecNextBookmark:
        case ecPrevBookmark: {
            const int line = LineOf(w, Caret(w)), count = int(Sci(w, SCI_GETLINECOUNT));
            // The search begins beside the caret's line, so a bookmark on the line itself does not
            // stop it. When that is the sole bookmark, the second search comes round to it.
            LRESULT to = command == ecNextBookmark ? Sci(w, SCI_MARKERNEXT, WPARAM(line + 1), kAllBookmarks)
                                                   : Sci(w, SCI_MARKERPREVIOUS, WPARAM(line - 1), kAllBookmarks);
            if (to < 0) // round the end of the text
                to = command == ecNextBookmark ? Sci(w, SCI_MARKERNEXT, 0, kAllBookmarks)
                                               : Sci(w, SCI_MARKERPREVIOUS, WPARAM(count - 1), kAllBookmarks);
            if (to < 0) return false;
            MoveCaret(w, LineStart(w, int(to)), false);
            return true;
        }
        case ecClearBookmarks:
            for (int m = kBookmarkMarker; m <= kUnnumberedBookmark; ++m) Sci(w, SCI_MARKERDELETEALL, WPARAM(m));
            return true;
        case ecDropMarker:
            PushPosition(w);
            return true;
        case ecCollectMarker:
        case ecSwapMarker: {
            LRESULT pos = 0;
            if (!PopPosition(w, pos)) return false;
            // Pushed after the pop and before the move, so the place being left takes the slot of
            // the one returned to, and repeated swaps go back and forth.
            if (command == ecSwapMarker) PushPosition(w);
            MoveCaret(w, pos, false);
            return true;
        }

        case ecMacroRecord: {
            TMacro& m = Macro();
            if (m.recording) m.steps = std::move(m.recorded); // a second press ends the recording
            // Clearing gives a new recording an empty start, and after a finished one it puts the
            // moved-from list into a known state.
            m.recorded.clear();
            m.recording = !m.recording;
            return true;
        }
        case ecMacroCancel:
            Macro().recording = false;
            Macro().recorded.clear();
            return true;
        case ecMacroPlay:
            PlayMacro(w);
            return true;
    }
    if (command >= ecSetBookmark0 && command < ecSetBookmark0 + 10) {
        // One line per number: setting it where it is removes it.
        const int n = command - ecSetBookmark0, line = LineOf(w, Caret(w));
        // Must be asked before the markers are deleted, as the answer would be no afterwards.
        const bool here = BookmarkLine(w, n) == line;
        // Removed from the whole text first, which is what holds each number to one line.
        Sci(w, SCI_MARKERDELETEALL, WPARAM(kBookmarkMarker + n));
        if (!here) Sci(w, SCI_MARKERADD, WPARAM(line), kBookmarkMarker + n);
        return true;
    }
    if (command >= ecGotoBookmark0 && command < ecGotoBookmark0 + 10) {
        const int line = BookmarkLine(w, command - ecGotoBookmark0);
        if (line < 0) return false;
        MoveCaret(w, LineStart(w, line), false);
        return true;
    }
    const TSciCommand* c = SciCommandOf(command);
    if (!c) return false;
    Sci(w, c->message);
    return true;
}

} // namespace

void IndentMemoSelection(HWND w, bool indent) {
    // Read without regard to direction: the minimum and maximum below make a backward selection
    // work like a forward one.
    const LRESULT anchor = Sci(w, SCI_GETANCHOR), caret = Sci(w, SCI_GETCURRENTPOS);
    const LRESULT from = std::min(anchor, caret), to = std::max(anchor, caret);
    const int first = int(Sci(w, SCI_LINEFROMPOSITION, WPARAM(from)));
    int last = int(Sci(w, SCI_LINEFROMPOSITION, WPARAM(to)));
    // A selection that ends at a line's start leaves that line alone.
    if (last > first && Sci(w, SCI_POSITIONFROMLINE, WPARAM(last)) == to) --last;
    // Scintilla uses an indent of 0 for "same as the tab width", which the next line follows, and
    // 2 is the last resort. The step is therefore positive.
    int step = int(Sci(w, SCI_GETINDENT));
    if (step <= 0) step = int(Sci(w, SCI_GETTABWIDTH));
    if (step <= 0) step = 2;
    Sci(w, SCI_BEGINUNDOACTION);
    for (int line = first; line <= last; ++line) {
        const int now = int(Sci(w, SCI_GETLINEINDENTATION, WPARAM(line)));
        // Unindenting stops at the left edge: 3 columns less a step of 4 gives 0. Lines already
        // there are skipped below and add nothing to the undo step.
        const int next = indent ? now + step : std::max(0, now - step);
        if (next != now) Sci(w, SCI_SETLINEINDENTATION, WPARAM(line), next);
    }
    Sci(w, SCI_ENDUNDOACTION);
    // The whole lines stay selected.
    const LRESULT s = Sci(w, SCI_POSITIONFROMLINE, WPARAM(first));
    // The selection runs to the start of the next line, which the rule at the top leaves out
    // again, so repeated calls work on the same lines.
    const LRESULT e =
        last + 1 < Sci(w, SCI_GETLINECOUNT) ? Sci(w, SCI_POSITIONFROMLINE, WPARAM(last + 1)) : Sci(w, SCI_GETLENGTH);
    Sci(w, SCI_SETSEL, WPARAM(s), e);
}

void GotoMemoLine(HWND w, int line) {
    const int count = int(Sci(w, SCI_GETLINECOUNT));
    // The line comes in counted from 1 and is clamped to the text: in a memo of 100 lines, 0 gives
    // the first line and 250 the last.
    line = std::clamp(line - 1, 0, std::max(0, count - 1));
    // Unfolds what hides the line before the caret goes there.
    Sci(w, SCI_ENSUREVISIBLEENFORCEPOLICY, WPARAM(line));
    MoveCaret(w, LineStart(w, line), false);
}

bool MemoSelectionSpansLines(HWND w) {
    if (!HasSel(w)) return false;
    const TLines l = SelectedLines(w, false);
    // One whole line selected together with its line end does not count as several, because
    // SelectedLines leaves out the line that is touched at its start.
    return l.last > l.first;
}

bool AlignMemoLines(HWND w, const std::wstring& token) {
    // RewriteLines does not look at the read-only state, so it is tested here.
    if (token.empty() || ReadOnly(w)) return false;
    const std::string tok = EncodeUtf8(token);
    // Columns count characters: continuation bytes of UTF-8 take none.
    auto columns = [](const std::string& s, std::size_t end) {
        int n = 0;
        for (std::size_t i = 0; i < end; ++i) n += (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
        return n;
    };
    RewriteLines(w, SelectedLines(w, false), [&](std::vector<std::string>& v) {
        // The first pass finds the rightmost column of the token's first occurrence, and the
        // second pads the other lines to it. For "=" in "a = 1" and "long = 2" the columns are 2
        // and 5, so the first line gets 3 spaces. Lines without the token stay as they are.
        int target = -1;
        for (const std::string& s : v)
            if (const std::size_t at = s.find(tok); at != std::string::npos) target = std::max(target, columns(s, at));
        for (std::string& s : v)
            if (const std::size_t at = s.find(tok); at != std::string::npos)
                s.insert(at, std::size_t(target - columns(s, at)), ' ');
    });
    return true;
}

void ReplaceMemoTabs(HWND w) {
    if (ReadOnly(w)) return;
    const int tab = std::max<int>(1, int(Sci(w, SCI_GETTABWIDTH)));
    // Without a selection the whole text is converted. A rectangular selection is no single run of
    // text, so the whole lines it touches are converted instead.
    if (!HasSel(w) || Sci(w, SCI_SELECTIONISRECTANGLE)) {
        RewriteLines(w, SelectedLines(w, true), [&](std::vector<std::string>& v) {
            for (std::string& s : v) s = ExpandTabs(s, tab);
        });
        return;
    }
    // How wide the first tab is depends on where in its line the selection starts: at column 6
    // with a tab width of 4 it becomes 2 spaces, not 4.
    const int startCol = int(Sci(w, SCI_GETCOLUMN, WPARAM(Sci(w, SCI_GETSELECTIONSTART))));
    TransformSelection(w, [&](std::wstring& t) {
        std::wstring out;
        int col = startCol;
        for (wchar_t c : t) {
            if (c == L'\t') {
                const int n = tab - col % tab;
                out.append(std::size_t(n), L' ');
                col += n;
            } else {
                out += c;
                // A new line starts again at column 0, so startCol matters for the first selected
                // line alone.
                col = c == L'\r' || c == L'\n' ? 0 : col + 1;
            }
        }
        t = std::move(out);
    });
}

bool IsMemoCommandEnabled(HWND w, int command) {
    // The order of the tests matters: a dead window or an unknown command is refused first, then
    // come commands with a rule of their own, then the jumps to numbered bookmarks, and last the
    // general rule that edits need a writable memo. What none of these refuses is enabled,
    // ecToggleReadOnly included, so a read-only memo can be unlocked.
    if (!w || !::IsWindow(w) || !FindEditorCommand(command)) return false;
    const bool sel = HasSel(w);
    const bool ro = ReadOnly(w);
    switch (command) {
        case ecUndo:
            return !ro && Sci(w, SCI_CANUNDO);
        case ecRedo:
            return !ro && Sci(w, SCI_CANREDO);
        case ecCopy:
        case ecCopyAppend:
            return sel;
        case ecCut:
        case ecCutAppend:
            return sel && !ro;
        case ecPaste:
            return !ro && Sci(w, SCI_CANPASTE);
        case ecLowerCase:
        case ecUpperCase:
        case ecToggleCase:
        case ecTitleCase:
        case ecBlockComment:
            return sel && !ro;
        case ecFindNext:
        case ecFindPrev:
            return !LastMemoSearch().text.empty();
        case ecCollectMarker:
        case ecSwapMarker:
            // Counts entries whose markers may be gone by now, so the command can be enabled and
            // still find no position.
            return !StackOf(w).empty();
        case ecMacroPlay:
            // Playing is barred during a recording, so a macro is not played into the one being
            // made.
            return !Macro().recording && !Macro().steps.empty() && !ro;
        case ecMacroCancel:
            return Macro().recording;
        case ecNextBookmark:
        case ecPrevBookmark:
        case ecClearBookmarks:
            return Sci(w, SCI_MARKERNEXT, 0, kAllBookmarks) >= 0;
    }
    if (command >= ecGotoBookmark0 && command < ecGotoBookmark0 + 10)
        return BookmarkLine(w, command - ecGotoBookmark0) >= 0;
    if (OwnEdit(command)) return !ro;
    const TSciCommand* c = SciCommandOf(command);
    return !(c && c->edits && ro);
}

bool ExecMemoCommand(HWND w, int command) {
    if (!IsMemoCommandEnabled(w, command)) return false;
    TMacro& macro = Macro();
    // Notes the command as it was asked for, before the line-end rules can replace it and before
    // it is known whether it finds anything to do.
    if (macro.recording && !macro.playing && !MacroCommand(command)) macro.recorded.push_back({command, 0});
    TMemoView view(w);
    // The rules run first, and through the view they can read and move the caret; RunCommand then
    // carries out whatever command they return.
    return RunCommand(w, PreHandleEditorCommand(command, view));
}

// ecNoCommand marks the step as a character, which PlayMacro sends back as WM_CHAR. While a macro
// plays nothing is added.
void RecordMemoChar(wchar_t ch) {
    TMacro& macro = Macro();
    if (macro.recording && !macro.playing) macro.recorded.push_back({ecNoCommand, ch});
}

} // namespace qv
