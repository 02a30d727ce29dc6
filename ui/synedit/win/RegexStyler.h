// Colours a syntax memo's text as a regular expression or as a substitution template
// (ui/synedit/RegexLexer) while it is switched on, for the text boxes that take a search
// pattern or its replacement: the memo then has no lexer of its own, and its styles are set
// anew after every change of the text; switched off, the text is plain (style 0 throughout).
// Lives as long as its memo or shorter; GUI thread only.
#pragma once
#include <windows.h>

#include <functional>

#include "foundation/win/Subclass.h"
#include "ui/synedit/RegexLexer.h"

namespace qv {

class TRegexStyler : public TSubclass {
public:
    explicit TRegexStyler(HWND memo);
    ~TRegexStyler() override;
    enum TKind { kPlain, kRegex, kTemplate };
    void SetKind(TKind k);
    TKind Kind() const { return kind_; }
    void SetEnabled(bool on) { SetKind(on ? kRegex : kPlain); }
    bool Enabled() const { return kind_ != kPlain; }
    // Called after each change of the memo's text (once it is styled).
    std::function<void()> OnChange;
    // The memo's style number of a pattern part (rxText is the plain style 0).
    static int StyleOf(TRegexStyle k) { return k == rxText ? 0 : kFirstStyle + int(k); }
    // Its colour (0x00BBGGRR) in the memo.
    static COLORREF ColourOf(TRegexStyle k);
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    static constexpr int kFirstStyle = 40; // clear of the SQL lexer's and Scintilla's own styles
    void Restyle();
    TKind kind_ = kPlain;
};

} // namespace qv
