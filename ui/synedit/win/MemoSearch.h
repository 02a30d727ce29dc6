// Find and replace in the syntax memos: plain text or PCRE2 regular expressions over the memo's
// UTF-16 text, the last search kept for Find Next, and the find and replace dialogs.
#pragma once
#include <windows.h>

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv {

// A pattern PCRE2 does not accept; the text names the offset and PCRE2's message.
class ESearchPattern : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TSearchOptions {
    std::wstring text;
    bool matchCase = false;
    bool wholeWord = false; // the match neither starts nor ends inside a word
    bool regex = false;     // text is a PCRE2 pattern (UTF mode); else literal text
    bool backward = false;
    // Past the end (backward: the start) the search goes on from the other end, up to where the
    // user's searching began: "Find reached the starting point." then.
    bool wrapAround = false;
};

struct TSearchMatch {
    std::size_t pos = 0, len = 0; // UTF-16 units
};

// The first match starting at or after `from`, or backward the last one ending at or before
// it. A pattern that matches the empty string never gives an empty match.
bool FindText(const std::wstring& text, std::size_t from, const TSearchOptions& o, TSearchMatch& m);
// The first match (backward: the last) lying wholly inside [lo, hi] of text; the pattern and
// the whole-word rule see the characters around the range.
bool FindTextIn(const std::wstring& text, std::size_t lo, std::size_t hi, const TSearchOptions& o, TSearchMatch& m);
// The text that replaces the match: the replacement as written, or with regex its $1, ${name}
// and $$ references filled from the match.
std::wstring ReplacementFor(const std::wstring& text, const TSearchMatch& m, const TSearchOptions& o,
                            const std::wstring& replacement);

// How the memo search talks to the user: the notice of a search that found nothing ("Search
// string '%s' not found.", or "Find reached the end of scope." when the text holds a match
// outside the part searched) and the replace prompt ("Replace this occurence of '%s'?",
// answering mrYes, mrNo, mrAll or mrCancel, given the match). The default shows the forms
// layer's message boxes; a program or a test replaces them.
struct TSearchPrompts {
    std::function<void(const std::wstring& message)> notFound;
    std::function<int(const std::wstring& text)> confirmReplace;
};
void SetSearchPrompts(const TSearchPrompts& p); // empty members restore the boxes

// The memo's whole text (WM_GETTEXT, UTF-16).
std::wstring MemoText(HWND memo);

// The search the dialogs or FindInMemo ran last (Find Next repeats it).
TSearchOptions& LastMemoSearch();
// The texts searched for and the replacements used through the dialog, newest first, no two
// equal, at most kMemoSearchHistory each; the dialog offers them. A program keeps them.
constexpr std::size_t kMemoSearchHistory = 16;
std::vector<std::wstring>& MemoFindHistory();
std::vector<std::wstring>& MemoReplaceHistory();
// Selects the next match from the selection (forward: from its end; backward: before its start)
// and scrolls it into view; false (and the notice when notify) when none. Remembers the search.
bool FindInMemo(HWND memo, const TSearchOptions& o, bool notify);
// Replaces matches from the selection on: one (the selected match, then finds the next) or all,
// asking before each one when prompt; one undo step. Returns how many were replaced.
int ReplaceInMemo(HWND memo, const TSearchOptions& o, const std::wstring& replacement, bool all, bool prompt);
// The find (or replace) dialog over the memo, modal; false when it could not be shown.
bool ShowMemoSearchDialog(HWND memo, bool replace);
// The same dialog kept open beside the owner (one for the process; each call makes it anew):
// its buttons find, replace or replace all at once in the memo target() names at the click
// (nullptr: nothing), Cancel or Esc hides it. It opens with the target's one-line selection, or
// the last search. Returns its window.
HWND ShowMemoSearchWindow(bool replace, HWND owner, std::function<HWND()> target);
// That dialog's window while it shows; nullptr otherwise. Close frees it.
HWND MemoSearchWindow();
void CloseMemoSearchWindow();
// From now on every memo's Find and Replace (ShowMemoSearchDialog) shows that dialog beside
// owner, acting on target()'s memo; owner nullptr: the modal dialog again.
void KeepMemoSearchWindowOpen(HWND owner, std::function<HWND()> target);
// The dialog's form as ShowMemoSearchDialog shows it, not shown (for rendering; caller owns it).
class TForm;
TForm* CreateMemoSearchForm(bool replace);

} // namespace qv
