// The editable drop-down box a filter strip opens: typing filters the list at once, Enter or
// leaving accepts (the text goes to the top of the history unless the strip's Enter handler
// declines it), Escape restores the filter in force when the box got the focus (or only closes
// the box, as the strip says).
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/win/Subclass.h"

namespace qv {

class TFilterPanNode;

class TPanFilterCombo {
public:
    TPanFilterCombo(HWND paneWnd, TFilterPanNode* owner);
    ~TPanFilterCombo();
    TPanFilterCombo(const TPanFilterCombo&) = delete;
    TPanFilterCombo& operator=(const TPanFilterCombo&) = delete;
    void Show(const RECT& r, const std::wstring& text);
    // enter: the user pressed Enter (the strip's Enter handler runs).
    void EndEdit(bool accept, bool hide, bool enter = false);
    void TextChanged();
    std::wstring Text() const;
    bool Visible() const { return ::IsWindowVisible(combo) != FALSE; }

    HWND combo = nullptr;
    HWND edit = nullptr;
    TFilterPanNode* FOwner;
    std::wstring FSavedFlt;
    std::vector<std::wstring> history;

private:
    std::unique_ptr<TSubProc> editSub;
    bool ending = false;
};

} // namespace qv
