/*
 * Searches a memo as the user types, and draws a small panel that shows the search text. The
 * search hooks the memo's messages: characters extend the text, certain keys shorten it, step on
 * or end the search, and Search then selects the match and reports through the callback. FRunning
 * gates all this; once End has cleared it, messages pass straight through, although the hook stays
 * until the object or the memo goes. The panel knows nothing of the search: whoever receives the
 * callback hands it the text and the result with SetSearchPanelText.
 */
#include "editors/textproc/win/IncSearch.h"

#include <algorithm>

#include "Scintilla.h"
#include "ui/win/SmallWnd.h"
#include "ui/synedit/win/MemoSearch.h"
#include "ui/synedit/win/SynMemo.h"

namespace qv {

namespace {

void Selection(HWND w, DWORD& s, DWORD& e) {
    ::SendMessageW(w, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
}

// Keys that type a character (it follows as WM_CHAR): space, digits, letters, the numeric
// pad's digits and operators, the punctuation keys.
bool TypesCharacter(WPARAM vk) {
    return vk == VK_SPACE || (vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z') ||
           (vk >= VK_NUMPAD0 && vk <= VK_DIVIDE) || (vk >= VK_OEM_1 && vk <= VK_OEM_102);
}

} // namespace

TIncrementalSearch::TIncrementalSearch(HWND memo, TChanged changed)
    : TSubclass(memo, false), FChanged(std::move(changed)) {
    DWORD s = 0, e = 0;
    Selection(memo, s, e);
    // With 10 to 14 selected, a forward search starts at 10 and a backward one at 14, so the
    // selected text itself can be the first match.
    FAnchor = LastMemoSearch().backward ? e : s;
    SetMemoIncrementalSearch(memo, true);
    SetSubclassed(true);
    // Reports the empty text as found, so a listener can show its panel before the first key.
    if (FChanged) FChanged(FText, true, true);
}

TIncrementalSearch::~TIncrementalSearch() {
    // The callback is not called here, unlike in End. Once the memo has gone the hook is off, and
    // wnd must not be used any more.
    const bool was = FRunning;
    FRunning = false;
    if (was && Subclassed()) SetMemoIncrementalSearch(wnd, false);
    SetSubclassed(false);
}

void TIncrementalSearch::End() {
    if (!FRunning) return;
    FRunning = false;
    SetMemoIncrementalSearch(wnd, false);
    if (FChanged) FChanged(FText, FFound, false);
}

// The anchor stays put while the user types: in "cab car" from 0, "ca" selects 0 to 2, "car"
// selects 4 to 7, and Backspace goes back to 0 to 2.
void TIncrementalSearch::Search(bool next) {
    TSearchOptions o = LastMemoSearch();
    o.text = FText;
    // A half-typed word is not yet a whole word or a complete pattern, so both options are off,
    // but only in this copy: the shared settings keep theirs and take just the text.
    o.regex = false;
    o.wholeWord = false;
    LastMemoSearch().text = FText;
    if (FText.empty()) {
        // Counts as found, so nothing shows as missed; the caret goes back to the anchor.
        FFound = true;
        ::SendMessageW(wnd, EM_SETSEL, FAnchor, FAnchor);
    } else {
        const std::wstring t = MemoText(wnd);
        // Typing searches from the start again; the next match lies past the selected one.
        std::size_t from = FAnchor;
        if (next) {
            DWORD s = 0, e = 0;
            Selection(wnd, s, e);
            // One past the match's start, not its end, so overlapping matches count: after "aa" at
            // 0 in "aaa" the search goes on from 1. The limit keeps the start within the text when
            // the caret stands at its end.
            from = o.backward ? s : std::min<std::size_t>(s + 1, t.size());
        }
        TSearchMatch m;
        FFound = FindText(t, from, o, m);
        if (FFound) {
            // Moving the anchor lets typing extend this match: after a step to 25, the next letter
            // searches from 25 and not from where the search began.
            if (next) FAnchor = o.backward ? m.pos + m.len : m.pos;
            ::SendMessageW(wnd, EM_SETSEL, m.pos, m.pos + m.len);
            ::SendMessageW(wnd, SCI_SCROLLCARET, 0, 0);
        } else {
            ::MessageBeep(MB_OK);
        }
    }
    if (FChanged) FChanged(FText, FFound, true);
}

LRESULT TIncrementalSearch::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCDESTROY) { // the memo goes first: unlinked now, never touched again
        // Must come before the base call, while the memo's handle is still valid for switching its
        // search mode off.
        End();
        const LRESULT r = TSubclass::WndProc(msg, wParam, lParam);
        SetSubclassed(false);
        return r;
    }
    if (!FRunning) return TSubclass::WndProc(msg, wParam, lParam);
    switch (msg) {
        case WM_CHAR:
            if (wParam >= 32 && wParam != 127) {
                FText += wchar_t(wParam);
                Search(false);
                return 0;
            }
            if (wParam == VK_BACK || wParam == VK_ESCAPE || wParam == VK_RETURN || wParam == 5)
                return 0; // handled on key down
            break;
        case WM_KEYDOWN: {
            const bool ctrl = ::GetKeyState(VK_CONTROL) < 0;
            if (wParam == VK_BACK) {
                if (!FText.empty()) FText.pop_back();
                Search(false);
                return 0;
            }
            if (wParam == VK_F3 || (ctrl && wParam == 'E')) {
                Search(true);
                return 0;
            }
            if (wParam == VK_ESCAPE || wParam == VK_RETURN) {
                End();
                return 0;
            }
            // A modifier alone may be the start of Shift and a letter or of Ctrl+E, so it must not
            // end the search. Ctrl+C does end it, and the memo then copies the selected match.
            if (wParam == VK_SHIFT || wParam == VK_CONTROL || wParam == VK_MENU || (!ctrl && TypesCharacter(wParam)))
                break; // the character follows as WM_CHAR
            End();
            break;
        }
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_KILLFOCUS:
            End();
            break;
        default:
            break;
    }
    return TSubclass::WndProc(msg, wParam, lParam);
}

// ---- the panel

namespace {

constexpr const wchar_t* kPanelClass = L"TqvSearchPanel";
constexpr COLORREF kPanelColour = RGB(211, 218, 237);

HFONT PanelFont() {
    // Made at the first call and kept for the life of the process, so callers must not delete it.
    // Painting and SearchPanelHeight share it, which keeps the height in step with the text.
    static HFONT f = [] {
        NONCLIENTMETRICSW m{};
        m.cbSize = sizeof(m);
        ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(m), &m, 0);
        return ::CreateFontIndirectW(&m.lfStatusFont);
    }();
    return f;
}

// The panel, given to its window.
class TSearchPanel final : public TSmallWnd {
public:
    TSearchPanel() : TSmallWnd(L"TSearchPanel") {}
    std::wstring text;
    bool found = true;

    HWND Create(HWND parent) {
        WNDCLASSEXW wc{};
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kPanelClass;
        // It has no size and no WS_VISIBLE, so the creator has to place and show it.
        return CreateWnd(wc, 0, WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0, 0, parent);
    }

private:
    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        // Paint fills the whole client area, so erasing first would only flicker.
        if (msg == WM_ERASEBKGND) return 1;
        return TSmallWnd::Proc(msg, wParam, lParam);
    }
    void Paint(HDC dc) override {
        RECT r;
        ::GetClientRect(wnd, &r);
        HBRUSH b = ::CreateSolidBrush(kPanelColour);
        ::FillRect(dc, &r, b);
        ::DeleteObject(b);
        HGDIOBJ old = ::SelectObject(dc, PanelFont());
        ::SetBkMode(dc, TRANSPARENT);
        RECT t = r;
        t.left += 6;
        const wchar_t* label = L"Search for:";
        ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
        ::DrawTextW(dc, label, -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        SIZE sz{};
        ::GetTextExtentPoint32W(dc, label, int(::lstrlenW(label)), &sz);
        // The text follows the label's measured width: a label 60 wide puts it at 6 + 60 + 8 = 74.
        t.left += sz.cx + 8;
        ::SetTextColor(dc, found ? RGB(0, 0, 0) : RGB(200, 0, 0));
        ::DrawTextW(dc, text.c_str(), int(text.size()), &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        ::SelectObject(dc, old);
    }
};

} // namespace

HWND CreateSearchPanel(HWND parent) {
    auto* panel = new TSearchPanel;
    HWND w = panel->Create(parent);
    if (!w) {
        // Until GiveToWnd the object belongs to this function, so a failure has to delete it here.
        delete panel;
        return nullptr;
    }
    panel->GiveToWnd();
    return w;
}

void SetSearchPanelText(HWND panel, const std::wstring& text, bool found) {
    // An object of another class, or none, gives null and the call does nothing.
    if (auto* p = dynamic_cast<TSearchPanel*>(TSmallWnd::Of(panel))) {
        p->text = text;
        p->found = found;
        ::InvalidateRect(panel, nullptr, FALSE);
    }
}

int SearchPanelHeight(HWND panel) {
    HDC dc = ::GetDC(panel);
    HGDIOBJ old = ::SelectObject(dc, PanelFont());
    TEXTMETRICW tm{};
    ::GetTextMetricsW(dc, &tm);
    ::SelectObject(dc, old);
    ::ReleaseDC(panel, dc);
    // Leaves four pixels above and below the centred line: a font 16 high gives 24.
    return tm.tmHeight + 8;
}

} // namespace qv
