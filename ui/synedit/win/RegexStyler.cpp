/*
 * Replaces a memo's own lexing with styles worked out from its whole text. The constructor sets
 * the look of the pattern styles and then hooks the window, SetKind drops the memo's lexer and
 * picks how the text is read, and from then on each WM_APP_TEXTCHANGED styles everything anew
 * before OnChange runs. Styling changes no text, so the memo queues no change record for it and
 * Restyle does not set itself off again.
 */
#include "ui/synedit/win/RegexStyler.h"

#include "Scintilla.h"

#include <string>

#include "ui/synedit/win/SynMemo.h"

namespace qv {

COLORREF TRegexStyler::ColourOf(TRegexStyle k) {
    switch (k) {
        case rxEscape:
            return RGB(0x00, 0x80, 0x80);
        case rxClass:
            return RGB(0x90, 0x00, 0x90);
        case rxGroup:
            return RGB(0x00, 0x00, 0xC0);
        case rxQuantifier:
            return RGB(0xB0, 0x50, 0x00);
        case rxAnchor:
            return RGB(0x00, 0x80, 0x00);
        case rxAlternation:
            return RGB(0x00, 0x40, 0xFF);
        case rxError:
            return RGB(0xE0, 0x00, 0x00);
        default:
            return RGB(0, 0, 0);
    }
}

TRegexStyler::TRegexStyler(HWND memo) : TSubclass(memo, false) {
    // The pattern's styles take the plain text's font; only colours and weight differ.
    char font[128] = {};
    ::SendMessageW(memo, SCI_STYLEGETFONT, 0, reinterpret_cast<LPARAM>(font));
    // Scintilla counts fractional sizes in hundredths of a point: 10 points read as 1000.
    const LRESULT size = ::SendMessageW(memo, SCI_STYLEGETSIZEFRACTIONAL, 0, 0);
    for (int k = rxEscape; k < rxStyleCount; ++k) {
        const int style = StyleOf(TRegexStyle(k));
        if (font[0]) ::SendMessageW(memo, SCI_STYLESETFONT, style, reinterpret_cast<LPARAM>(font));
        if (size > 0) ::SendMessageW(memo, SCI_STYLESETSIZEFRACTIONAL, style, size);
        ::SendMessageW(memo, SCI_STYLESETFORE, style, ColourOf(TRegexStyle(k)));
        ::SendMessageW(memo, SCI_STYLESETBOLD, style, k == rxGroup || k == rxAlternation);
        if (k == rxError) ::SendMessageW(memo, SCI_STYLESETBACK, style, RGB(0xFF, 0xDC, 0xDC));
    }
    SetSubclassed(true);
}

TRegexStyler::~TRegexStyler() { SetSubclassed(false); }

// kPlain takes the lexer away too; a lexer the memo had before does not come back by itself.
void TRegexStyler::SetKind(TKind k) {
    kind_ = k;
    // The memo styles nothing itself from now on; what shows is what Restyle sets.
    ::SendMessageW(wnd, SCI_SETILEXER, 0, 0);
    Restyle();
}

void TRegexStyler::Restyle() {
    const auto len = size_t(::SendMessageW(wnd, SCI_GETLENGTH, 0, 0));
    // One byte more than the text, for the NUL that SCI_GETTEXT writes; the resize drops it again.
    std::string text(len + 1, '\0');
    ::SendMessageW(wnd, SCI_GETTEXT, WPARAM(len + 1), reinterpret_cast<LPARAM>(text.data()));
    text.resize(len);
    ::SendMessageW(wnd, SCI_STARTSTYLING, 0, 0);
    if (kind_ == kPlain) {
        ::SendMessageW(wnd, SCI_SETSTYLING, WPARAM(len), 0);
        return;
    }
    const std::vector<std::uint8_t> st = kind_ == kTemplate ? TemplateStyles(text) : RegexStyles(text);
    // Runs of one style are set at once.
    for (size_t i = 0; i < st.size();) {
        // With st = {0, 0, 3, 3, 3} two messages go out, for 2 and for 3 bytes, each styling on
        // from where the one before ended.
        size_t j = i;
        while (j < st.size() && st[j] == st[i]) ++j;
        ::SendMessageW(wnd, SCI_SETSTYLING, WPARAM(j - i), StyleOf(TRegexStyle(st[i])));
        i = j;
    }
}

LRESULT TRegexStyler::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    const LRESULT r = TSubclass::WndProc(msg, wParam, lParam);
    if (msg == WM_APP_TEXTCHANGED) {
        Restyle();
        if (OnChange) OnChange();
    }
    return r;
}

} // namespace qv
