/*
 * Searches and replaces in a memo by running PCRE2 over a UTF-16 copy of its text, and builds the
 * dialogs that start this. FindText and FindTextIn work on plain strings; FindInMemo and
 * ReplaceInMemo add the window's selection, the notices and the undo group; RunSearchForm feeds
 * them from the dialog's controls. The last search, the histories, the wrap start and the open
 * dialog are globals shared by all memos. A bad pattern or replacement throws ESearchPattern,
 * which RunSearchForm shows to the user; whoever calls the search functions directly has to catch
 * it.
 */
#include "ui/synedit/win/MemoSearch.h"

// Has to come before pcre2.h, which picks the 16-bit functions and types by it.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Scintilla.h"
#include "foundation/Errors.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"
#include "ui/vcl/win/Dialogs.h"
#include "ui/vcl/win/StdCtrls.h"

namespace qv {

static_assert(sizeof(wchar_t) == sizeof(PCRE2_UCHAR16), "the memo's text is UTF-16");

namespace {

// PCRE2 objects must be released by the library's own functions; these deleters let unique_ptr do
// so on early returns and throws too.
struct TCodeFree {
    void operator()(pcre2_code* c) const { pcre2_code_free(c); }
};
struct TDataFree {
    void operator()(pcre2_match_data* d) const { pcre2_match_data_free(d); }
};
using TCode = std::unique_ptr<pcre2_code, TCodeFree>;
using TData = std::unique_ptr<pcre2_match_data, TDataFree>;

// No copy is made: the pointer holds only while s lives and is not changed.
PCRE2_SPTR Ptr(const std::wstring& s) { return reinterpret_cast<PCRE2_SPTR>(s.c_str()); }

TCode Compile(const TSearchOptions& o) {
    // With MATCH_INVALID_UTF a lone surrogate in the memo's text just cannot match, instead of
    // making the whole match call fail.
    uint32_t opts = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
    if (!o.matchCase) opts |= PCRE2_CASELESS;
    // PCRE2_LITERAL may not be combined with MULTILINE or UCP, so those two go with regular
    // expressions only.
    opts |= o.regex ? PCRE2_MULTILINE | PCRE2_UCP : PCRE2_LITERAL;
    int err = 0;
    PCRE2_SIZE at = 0;
    // The memo's lines end in CR LF, LF or CR: ^ and $ take each of them as a line end.
    struct TContextFree {
        void operator()(pcre2_compile_context* c) const { pcre2_compile_context_free(c); }
    };
    const std::unique_ptr<pcre2_compile_context, TContextFree> ctx(pcre2_compile_context_create(nullptr));
    if (ctx) pcre2_set_newline(ctx.get(), PCRE2_NEWLINE_ANYCRLF);
    pcre2_code* c = pcre2_compile(Ptr(o.text), o.text.size(), opts, &err, &at, ctx.get());
    if (!c) {
        // The message is fetched as UTF-16 and encoded to UTF-8 for the exception; at is the
        // offset in the pattern where compiling stopped.
        PCRE2_UCHAR msg[256] = {};
        pcre2_get_error_message(err, msg, 256);
        throw ESearchPattern("regular expression error at " + std::to_string(at) + ": " +
                             EncodeUtf8(std::wstring(reinterpret_cast<const wchar_t*>(msg))));
    }
    return TCode(c);
}

// A side fails only when the character outside and the match's own edge character are both
// non-separators. So the text's start and end count as word borders, and a match that itself
// begins or ends with a separator passes on that side.
bool WholeWordAt(const std::wstring& t, std::size_t pos, std::size_t len) {
    if (pos > 0 && !SqlIsSepStd(t[pos - 1]) && !SqlIsSepStd(t[pos])) return false;
    const std::size_t end = pos + len;
    return !(end < t.size() && end > 0 && !SqlIsSepStd(t[end]) && !SqlIsSepStd(t[end - 1]));
}

// Every match from `from` on, in order, until visit returns false.
template <class F>
void EachMatch(const TCode& code, const std::wstring& t, std::size_t from, bool wholeWord, F visit) {
    TData data(pcre2_match_data_create_from_pattern(code.get(), nullptr));
    std::size_t at = from;
    while (at <= t.size()) {
        // The whole text is passed with a start offset, not a substring, so that ^, \b and
        // look-behind see what stands before at. NOTEMPTY keeps patterns such as x* from matching
        // nothing at each position.
        const int rc = pcre2_match(code.get(), Ptr(t), t.size(), at, PCRE2_NOTEMPTY, data.get(), nullptr);
        if (rc < 0) return;
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data.get());
        const std::size_t s = ov[0], e = ov[1];
        if (!wholeWord || WholeWordAt(t, s, e - s))
            if (!visit(TSearchMatch{s, e - s})) return;
        // Goes on behind the match, also when the whole-word test turned it down, and by at least
        // one unit so that the loop ends.
        at = std::max(e, s + 1);
    }
}

// An unset member means the standard message box is shown instead.
TSearchPrompts gPrompts;

// Nothing found from where the search began: whether the text holds a match elsewhere says
// which notice it is.
void NotFound(const std::wstring& t, const TSearchOptions& o) {
    // The copy must search forward: a backward search from 0 would cover the empty range 0 to 0
    // and find nothing.
    TSearchOptions whole = o;
    whole.backward = false;
    TSearchMatch m;
    const std::wstring msg = FindText(t, 0, whole, m) ? std::wstring(L"Find reached the end of scope.")
                                                      : L"Search string '" + o.text + L"' not found.";
    if (gPrompts.notFound)
        gPrompts.notFound(msg);
    else
        MessageDlg(msg, mtInformation, TMsgDlgButtons{mbOK});
}

// ReplaceInMemo acts on mrCancel, mrAll and mrNo; another result counts as yes.
int ConfirmReplace(const std::wstring& text) {
    if (gPrompts.confirmReplace) return gPrompts.confirmReplace(text);
    return MessageDlg(L"Replace this occurence of '" + text + L"'?", mtConfirmation,
                      TMsgDlgButtons{mbYes, mbNo, mbAll, mbCancel});
}

void Selection(HWND w, DWORD& s, DWORD& e) {
    ::SendMessageW(w, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
}

void SelectMatch(HWND w, const TSearchMatch& m) {
    ::SendMessageW(w, EM_SETSEL, WPARAM(m.pos), LPARAM(m.pos + m.len));
    ::SendMessageW(w, SCI_SCROLLCARET, 0, 0);
}

} // namespace

// Looks for a match lying wholly within lo to hi. Backward has no search of its own: it walks
// forward from lo and keeps the last match that fits. In "ab ab ab" with hi 5, "ab" fits at 0 and
// at 3 (3 + 2 = 5), the one at 6 ends at 8 and stops the walk, so 3 is the result. m is left alone
// when nothing is found.
bool FindTextIn(const std::wstring& t, std::size_t lo, std::size_t hi, const TSearchOptions& o, TSearchMatch& m) {
    if (o.text.empty()) return false;
    hi = std::min(hi, t.size());
    if (lo > hi) return false;
    const TCode code = Compile(o);
    bool found = false;
    EachMatch(code, t, lo, o.wholeWord, [&](const TSearchMatch& x) {
        if (x.pos + x.len > hi) return false;
        m = x;
        found = true;
        return o.backward; // forward: the first one; backward: on to the last
    });
    return found;
}

// from divides the text: forward takes what starts at or after it, backward what ends at or before
// it.
bool FindText(const std::wstring& t, std::size_t from, const TSearchOptions& o, TSearchMatch& m) {
    from = std::min(from, t.size());
    return o.backward ? FindTextIn(t, 0, from, o, m) : FindTextIn(t, from, t.size(), o, m);
}

// Plain searches insert the replacement as typed. For a regular expression the match is run again,
// anchored at m.pos, to get its groups back: pattern (\w+)=(\d+) on "foo=1" with $2=$1 gives
// "1=foo". t must still be the text in which m was found.
std::wstring ReplacementFor(const std::wstring& t, const TSearchMatch& m, const TSearchOptions& o,
                            const std::wstring& replacement) {
    if (!o.regex) return replacement;
    const TCode code = Compile(o);
    TData data(pcre2_match_data_create_from_pattern(code.get(), nullptr));
    if (pcre2_match(code.get(), Ptr(t), t.size(), m.pos, PCRE2_ANCHORED | PCRE2_NOTEMPTY, data.get(), nullptr) < 0)
        return replacement;
    // MATCHED reuses the match in data, REPLACEMENT_ONLY returns just the new piece instead of the
    // whole text, and OVERFLOW_LENGTH reports the size needed when the buffer is too small.
    const uint32_t opts =
        PCRE2_SUBSTITUTE_MATCHED | PCRE2_SUBSTITUTE_REPLACEMENT_ONLY | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH;
    std::vector<PCRE2_UCHAR> out(replacement.size() + 64);
    // The first round tries a guessed size; if that is too small, n comes back as the length
    // needed and the second round has the room.
    for (int round = 0; round < 2; ++round) {
        PCRE2_SIZE n = out.size();
        const int rc = pcre2_substitute(code.get(), Ptr(t), t.size(), m.pos, opts, data.get(), nullptr,
                                        Ptr(replacement), replacement.size(), out.data(), &n);
        if (rc >= 0) return std::wstring(reinterpret_cast<const wchar_t*>(out.data()), n);
        if (rc != PCRE2_ERROR_NOMEMORY) {
            PCRE2_UCHAR msg[256] = {};
            pcre2_get_error_message(rc, msg, 256);
            throw ESearchPattern("replacement error: " +
                                 EncodeUtf8(std::wstring(reinterpret_cast<const wchar_t*>(msg))));
        }
        out.resize(n + 1);
    }
    return replacement;
}

// One extra unit holds the terminating null that WM_GETTEXT writes; the string is then cut to the
// count really copied.
std::wstring MemoText(HWND w) {
    const LRESULT n = ::SendMessageW(w, WM_GETTEXTLENGTH, 0, 0);
    std::wstring s(std::size_t(std::max<LRESULT>(n, 0)) + 1, L'\0');
    const LRESULT got = ::SendMessageW(w, WM_GETTEXT, WPARAM(s.size()), reinterpret_cast<LPARAM>(s.data()));
    s.resize(std::size_t(std::clamp<LRESULT>(got, 0, n)));
    return s;
}

void SetSearchPrompts(const TSearchPrompts& p) { gPrompts = p; }

// One record for all memos, handed out by reference: FindInMemo and ReplaceInMemo overwrite it,
// and the dialogs open with it.
TSearchOptions& LastMemoSearch() {
    static TSearchOptions last;
    return last;
}

// Newest first, as Remember keeps it; the dialog's list is filled in this order.
std::vector<std::wstring>& MemoFindHistory() {
    static std::vector<std::wstring> texts;
    return texts;
}

std::vector<std::wstring>& MemoReplaceHistory() {
    static std::vector<std::wstring> texts;
    return texts;
}

namespace {

// Where the user's wrapping search began: the memo, the text searched for and its position; a
// search of another text or in another memo, or one that does not wrap, begins anew.
struct TWrapStart {
    HWND memo = nullptr;
    std::wstring text;
    std::size_t at = 0;
    // Set once the search has passed the end of the text (the start, when backward) and gone on
    // from the other side.
    bool wrapped = false;
};
TWrapStart gWrap;

void NotifyNotFound(const std::wstring& msg) {
    if (gPrompts.notFound)
        gPrompts.notFound(msg);
    else
        MessageDlg(msg, mtInformation, TMsgDlgButtons{mbOK});
}

} // namespace

// Forward starts at the selection's end and backward at its start, so the match just selected is
// not found again. Wrapping example: "ab cd ab" with the caret at 4 gives 6, then nothing after 8,
// so it goes round and gives 0; the next call finds 6 again, which is past the start 4, and ends
// with the notice.
bool FindInMemo(HWND w, const TSearchOptions& o, bool notify) {
    LastMemoSearch() = o;
    const std::wstring t = MemoText(w);
    DWORD s = 0, e = 0;
    Selection(w, s, e);
    const std::size_t from = o.backward ? s : e;
    TSearchMatch m;
    if (!o.wrapAround) {
        // An emptied start matches no memo, so the next wrapping search starts from the selection
        // it finds then.
        gWrap = {};
        if (!FindText(t, from, o, m)) {
            if (notify) NotFound(t, o);
            return false;
        }
        SelectMatch(w, m);
        return true;
    }
    // A start beyond the end of a text that has since become shorter is of no use, so it is taken
    // anew.
    if (gWrap.memo != w || gWrap.text != o.text || gWrap.at > t.size()) gWrap = {w, o.text, from, false};
    // Past the starting point once the search went round: the user has seen every match.
    const auto pastStart = [&](const TSearchMatch& x) {
        return gWrap.wrapped && (o.backward ? x.pos + x.len <= gWrap.at : x.pos >= gWrap.at);
    };
    bool found = FindText(t, from, o, m);
    // The text is gone round once only; a second miss falls through to the notice.
    if (!found && !gWrap.wrapped) {
        gWrap.wrapped = true;
        found = FindText(t, o.backward ? t.size() : 0, o, m);
    }
    if (found && !pastStart(m)) {
        SelectMatch(w, m);
        return true;
    }
    const bool any = found || FindText(t, 0, TSearchOptions{o.text, o.matchCase, o.wholeWord, o.regex}, m);
    // Forgets the start, so that finding again after the notice begins a new round from the
    // selection.
    gWrap = {};
    if (notify)
        NotifyNotFound(any ? std::wstring(L"Find reached the starting point.")
                           : L"Search string '" + o.text + L"' not found.");
    return false;
}

// Replaces forward whatever the direction asked for, and returns how many were replaced. Replace
// All also works from the selection to the end, not from the top of the text.
int ReplaceInMemo(HWND w, const TSearchOptions& o, const std::wstring& replacement, bool all, bool prompt) {
    LastMemoSearch() = o;
    TSearchOptions fwd = o;
    fwd.backward = false;
    DWORD s = 0, e = 0;
    Selection(w, s, e);
    std::wstring t = MemoText(w);
    // The selection's start, not its end: a match that Find has just selected is thus the first to
    // be replaced.
    std::size_t at = s;
    int count = 0;
    ::SendMessageW(w, SCI_BEGINUNDOACTION, 0, 0);
    TSearchMatch m;
    while (FindText(t, at, fwd, m)) {
        if (!all && count == 1) { // Replace: the one replaced, then the next one selected
            SelectMatch(w, m);
            break;
        }
        SelectMatch(w, m);
        int answer = mrYes;
        // The selected match is painted before the question appears, so that the user sees which
        // one is meant.
        if (prompt) {
            ::UpdateWindow(w);
            answer = ConfirmReplace(t.substr(m.pos, m.len));
            if (answer == mrCancel) break;
            // Only stops the questions; a single Replace still ends after one replacement.
            if (answer == mrAll) prompt = false;
        }
        if (answer == mrNo) {
            at = m.pos + std::max<std::size_t>(m.len, 1);
            continue;
        }
        const std::wstring with = ReplacementFor(t, m, fwd, replacement);
        ::SendMessageW(w, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(with.c_str()));
        // The same change is made in the copy, whose positions must stay equal to the memo's for
        // the next match.
        t.replace(m.pos, m.len, with);
        // Skips the inserted text, or replacing x by xx would never end: "x x" becomes "xx x", the
        // search goes on at 2 and finds the x at 3.
        at = m.pos + with.size();
        ++count;
    }
    ::SendMessageW(w, SCI_ENDUNDOACTION, 0, 0);
    if (count == 0 && (all || !FindText(t, at, fwd, m))) NotFound(t, fwd);
    return count;
}

// ---- the dialogs

namespace {

// Must differ from mrNone and mrCancel, on which ShowMemoSearchDialog does nothing more.
enum : int { mrFindNext = 100, mrReplaceOne, mrReplaceAll };

// Owns the form; the other pointers are controls on it and are valid only as long as it lives.
// with and prompt stay null in the Find dialog.
struct TSearchForm {
    std::unique_ptr<TForm> form;
    TComboBox* text = nullptr; // with the earlier texts to pick
    TComboBox* with = nullptr;
    TCheckBox *matchCase = nullptr, *wholeWord = nullptr, *regex = nullptr, *backward = nullptr, *prompt = nullptr,
              *wrap = nullptr;
    std::vector<std::pair<TButton*, int>> buttons; // with the result each one gives
};

// Lays the controls out from top to bottom, with top as the running y that addEdit and addBox move
// on.
TSearchForm MakeSearchForm(bool replace, const TSearchOptions& o, const std::wstring& withText) {
    TSearchForm f;
    f.form = std::make_unique<TForm>(nullptr);
    TForm* form = f.form.get();
    form->SetBorderStyle(bsDialog);
    form->SetPosition(poScreenCenter);
    form->SetCaption(replace ? L"Replace Text" : L"Find Text");
    form->HandleNeeded();
    const int margin = 11, labelW = 84, editW = 260, row = 27;
    int top = margin;
    auto addEdit = [&](const wchar_t* caption, const std::wstring& value, const wchar_t* name,
                       const std::vector<std::wstring>& history) {
        auto* label = new TLabel(form);
        label->SetParent(form);
        label->SetCaption(caption);
        label->SetLeft(margin);
        label->SetTop(top + 3);
        auto* edit = new TComboBox(form);
        edit->SetName(name);
        edit->SetParent(form);
        edit->SetBounds(margin + labelW, top, editW, 21);
        for (const std::wstring& h : history) edit->Items()->Add(h);
        edit->SetCaption(value);
        // Lets the label's Alt key move the focus to its box.
        label->FFocusControl = edit;
        top += row;
        return edit;
    };
    f.text = addEdit(L"&Text to find:", o.text, L"TextEdit", MemoFindHistory());
    if (replace) f.with = addEdit(L"Replace &with:", withText, L"ReplaceEdit", MemoReplaceHistory());
    top += 4;
    const int boxesTop = top;
    auto addBox = [&](const wchar_t* caption, bool checked, int left) {
        auto* box = new TCheckBox(form);
        box->SetParent(form);
        box->SetCaption(caption);
        box->SetBounds(left, top, 160, 19);
        box->SetChecked(checked);
        top += 22;
        return box;
    };
    f.matchCase = addBox(L"&Case sensitive", o.matchCase, margin);
    f.wholeWord = addBox(L"Whole words &only", o.wholeWord, margin);
    f.regex = addBox(L"Regular e&xpressions", o.regex, margin);
    const int leftBottom = top;
    // The second column starts again at the height of the first; the buttons then go below the
    // longer one. In the Find dialog the columns end at 108 and 86, so the buttons stand at 118.
    top = boxesTop;
    f.backward = addBox(L"Search &backward", o.backward, margin + 180);
    f.wrap = addBox(L"Wrap ar&ound", o.wrapAround, margin + 180);
    if (replace) f.prompt = addBox(L"&Prompt on replace", true, margin + 180);
    top = std::max(top, leftBottom) + 10;
    struct TBtn {
        const wchar_t* caption;
        int result;
    };
    std::vector<TBtn> buttons;
    if (replace)
        buttons = {{L"&Replace", mrReplaceOne}, {L"Replace &All", mrReplaceAll}, {L"Cancel", mrCancel}};
    else
        buttons = {{L"&Find", mrFindNext}, {L"Cancel", mrCancel}};
    const int w = margin * 2 + labelW + editW, bw = 85;
    // Places the row so that its last button ends at the right margin. With w = 366 and two
    // buttons x is 366 - 11 - 182 + 6 = 179, and the second runs from 270 to 355.
    int x = w - margin - int(buttons.size()) * (bw + 6) + 6;
    for (const TBtn& b : buttons) {
        auto* btn = new TButton(form);
        btn->SetParent(form);
        btn->SetCaption(b.caption);
        btn->FModalResult = b.result;
        btn->SetBounds(x, top, bw, 25);
        f.buttons.emplace_back(btn, b.result);
        if (b.result == mrCancel)
            btn->FCancel = true;
        else if (b.result == mrFindNext || b.result == mrReplaceOne)
            btn->SetDefault(true);
        x += bw + 6;
    }
    form->SetClientWidth(w);
    form->SetClientHeight(top + 25 + margin);
    form->SetActiveControl(f.text);
    // The text starts out selected, so that typing replaces it.
    if (HWND edit = f.text->EditHandle()) ::SendMessageW(edit, EM_SETSEL, 0, -1);
    return f;
}

// Set when a Replace button runs, and offered again by the next dialog.
std::wstring gLastReplacement;

// The search as the form's controls have it now.
TSearchOptions OptionsOf(const TSearchForm& f) {
    // Starts from the last search, so that an option without a control here keeps its value.
    TSearchOptions o = LastMemoSearch();
    o.text = f.text->GetText();
    o.matchCase = f.matchCase->Checked();
    o.wholeWord = f.wholeWord->Checked();
    o.regex = f.regex->Checked();
    o.backward = f.backward->Checked();
    o.wrapAround = f.wrap->Checked();
    return o;
}

// A text used goes to the top of its history (an equal one moves there).
void Remember(std::vector<std::wstring>& history, const std::wstring& text) {
    if (text.empty()) return;
    // text must not be an element of history itself, since erasing would change it before the
    // insert. With a, b, c in the list, using c gives c, a, b.
    std::erase(history, text);
    history.insert(history.begin(), text);
    if (history.size() > kMemoSearchHistory) history.resize(kMemoSearchHistory);
}

// What a button of the form does in the memo: find the next match, replace one or all.
void RunSearchForm(HWND w, const TSearchForm& f, int result) {
    const TSearchOptions o = OptionsOf(f);
    Remember(MemoFindHistory(), o.text);
    // Both lists show the texts anew, so that the next pick finds the one just used.
    const auto refill = [](TComboBox* box, const std::vector<std::wstring>& history) {
        if (!box) return;
        // The typed text is read before the list is emptied and put back afterwards.
        const std::wstring text = box->GetText();
        box->Items()->Clear();
        for (const std::wstring& h : history) box->Items()->Add(h);
        box->SetCaption(text);
    };
    try {
        if (result == mrFindNext) {
            refill(f.text, MemoFindHistory());
            FindInMemo(w, o, true);
        } else {
            // Only the Replace dialog has buttons that lead here, so with and prompt are set.
            gLastReplacement = f.with->GetText();
            Remember(MemoReplaceHistory(), gLastReplacement);
            refill(f.text, MemoFindHistory());
            refill(f.with, MemoReplaceHistory());
            ReplaceInMemo(w, o, gLastReplacement, result == mrReplaceAll, f.prompt->Checked());
        }
    } catch (const ESearchPattern& err) {
        MessageDlg(ExceptionText(err), mtError, TMsgDlgButtons{mbOK});
    }
}

// The search text a dialog opens with: the memo's selection when it is one line, else the last.
TSearchOptions OpeningSearch(HWND w) {
    // With no window, no selection or one over several lines, the last search text stays.
    TSearchOptions o = LastMemoSearch();
    DWORD s = 0, e = 0;
    if (w && ::IsWindow(w)) Selection(w, s, e);
    if (e > s) {
        const std::wstring sel = MemoText(w).substr(s, e - s);
        if (sel.find_first_of(L"\r\n") == std::wstring::npos) o.text = sel;
    }
    return o;
}

// Owns the form even while it is hidden.
std::unique_ptr<TSearchForm> gWindow; // the dialog that stays open (ShowMemoSearchWindow)
struct TKeepOpen {
    HWND owner = nullptr;
    // Asked at each click, so the dialog works on whichever memo is current then.
    std::function<HWND()> target;
} gKeepOpen; // a program's choice that every memo's Find shows that dialog

} // namespace

// The dialog's form, for the tools that render it (not shown; the caller owns it).
TForm* CreateMemoSearchForm(bool replace) {
    // Only the form is handed over; the struct of control pointers ends here, while the controls
    // stay with their form.
    return MakeSearchForm(replace, LastMemoSearch(), gLastReplacement).form.release();
}

// False only when w is no window; a cancelled dialog also gives true. If a kept-open dialog was
// chosen and its owner still exists, that one is shown and searches the memo its target names, not
// necessarily w.
bool ShowMemoSearchDialog(HWND w, bool replace) {
    if (!w || !::IsWindow(w)) return false;
    if (gKeepOpen.owner && ::IsWindow(gKeepOpen.owner)) {
        ShowMemoSearchWindow(replace, gKeepOpen.owner, gKeepOpen.target);
        return true;
    }
    TSearchForm f = MakeSearchForm(replace, OpeningSearch(w), gLastReplacement);
    const int result = f.form->ShowModal();
    if (result == mrCancel || result == mrNone) return true;
    RunSearchForm(w, f, result);
    return true;
}

HWND ShowMemoSearchWindow(bool replace, HWND owner, std::function<HWND()> target) {
    // There is one such dialog at most: the earlier one is destroyed and a new one built, with
    // fresh opening values.
    gWindow.reset();
    auto f = std::make_unique<TSearchForm>(
        MakeSearchForm(replace, OpeningSearch(target ? target() : nullptr), gLastReplacement));
    TForm* form = f->form.get();
    // Its buttons act at once and leave it open; Cancel (and Esc) hides it.
    for (auto& [button, result] : f->buttons) {
        // Without a modal result a click only runs OnClick.
        button->FModalResult = mrNone;
        if (result == mrCancel) {
            button->OnClick = [form](TObject*) { form->Close(); };
        } else {
            // The struct is on the heap, so this address stays right when f is moved into gWindow
            // below.
            TSearchForm* self = f.get();
            button->OnClick = [self, target, result = result](TObject*) {
                HWND w = target ? target() : nullptr;
                if (w && ::IsWindow(w)) RunSearchForm(w, *self, result);
            };
        }
    }
    // For a top-level window this sets the owner, above which Windows then keeps the dialog.
    if (owner) ::SetWindowLongPtrW(form->Handle(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    form->Show();
    gWindow = std::move(f);
    return form->Handle();
}

// A dialog hidden by Cancel counts as none, though gWindow still holds it.
HWND MemoSearchWindow() { return gWindow && gWindow->form->Visible() ? gWindow->form->Handle() : nullptr; }

void CloseMemoSearchWindow() { gWindow.reset(); }

// A null owner withdraws the choice, and Find opens the modal dialog again.
void KeepMemoSearchWindowOpen(HWND owner, std::function<HWND()> target) {
    gKeepOpen = {owner, owner ? std::move(target) : nullptr};
}

} // namespace qv
