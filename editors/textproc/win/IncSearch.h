// Incremental search in a syntax memo and the "Search for:" panel that shows it. While it runs,
// typed characters extend the search text and the memo selects the next match from where the
// search started (backward and case as the find dialog's last search says); Backspace shortens
// it, Ctrl+E or F3 goes on to the next match. Esc or Enter end it where it stands; any other key
// or a click ends it and then acts as usual; so does the memo losing the focus. The find
// dialog's text follows the typed text.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "foundation/win/Subclass.h"

namespace qv {

class TIncrementalSearch final : public TSubclass {
public:
    // changed: after each step (running false once, at the end).
    using TChanged = std::function<void(const std::wstring& text, bool found, bool running)>;
    TIncrementalSearch(HWND memo, TChanged changed);
    ~TIncrementalSearch() override;
    bool Running() const { return FRunning; }
    HWND Memo() const { return wnd; }
    const std::wstring& Text() const { return FText; }
    void End();
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void Search(bool next);
    TChanged FChanged;
    std::wstring FText;
    std::size_t FAnchor = 0; // where the search started, or its last step from Ctrl+E
    bool FRunning = true, FFound = true;
};

// The panel: "Search for:" and the text, in red while nothing matches. Its height fits its font.
HWND CreateSearchPanel(HWND parent);
void SetSearchPanelText(HWND panel, const std::wstring& text, bool found);
int SearchPanelHeight(HWND panel);

} // namespace qv
