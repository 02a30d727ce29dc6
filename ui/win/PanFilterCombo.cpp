/*
 * Edits a filter in a combo box and hands the text to the owning strip. Show places the box and
 * gives it the focus, which saves the filter in force; keys and loss of focus, caught by a
 * subclass of the edit field, lead to EndEdit. EndEdit and TextChanged share the ending flag,
 * which keeps the changes EndEdit makes itself from being taken for the user's.
 */
#include "ui/win/PanFilterCombo.h"

#include "ui/PanSplit.h"

namespace qv {

TPanFilterCombo::TPanFilterCombo(HWND paneWnd, TFilterPanNode* owner) : FOwner(owner) {
    // For a drop-down box the height of 200 includes the opened list, not just the edit field.
    combo = ::CreateWindowExW(0, L"COMBOBOX", L"", WS_CHILD | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0, 0, 100,
                              200, paneWnd, nullptr, nullptr, nullptr);
    ::SendMessageW(combo, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    ::SendMessageW(combo, CB_SETITEMHEIGHT, 0, 14);
    edit = ::GetWindow(combo, GW_CHILD);
    editSub = std::make_unique<TSubProc>(edit, [this](TSubclass* sub, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
        if (msg == WM_KEYDOWN && (wp == VK_RETURN || wp == VK_ESCAPE)) {
            EndEdit(wp == VK_RETURN, true, wp == VK_RETURN);
            return 0;
        }
        if (msg == WM_CHAR && (wp == VK_RETURN || wp == VK_ESCAPE)) return 0; // no beep
        const LRESULT res = sub->TSubclass::WndProc(msg, wp, lp);
        // Taken after the default handling, on each gain of focus, as the text Escape may bring
        // back.
        if (msg == WM_SETFOCUS) FSavedFlt = Text();
        // Hiding the box takes the focus away and brings this message again; ending stops a second
        // EndEdit inside the first.
        if (msg == WM_KILLFOCUS && Visible() && !ending) EndEdit(true, true);
        return res;
    });
}

TPanFilterCombo::~TPanFilterCombo() {
    // The subclass is removed while the edit window still exists. The parent may have destroyed
    // the combo already, hence the test below.
    editSub.reset();
    if (::IsWindow(combo)) ::DestroyWindow(combo);
}

std::wstring TPanFilterCombo::Text() const {
    std::wstring s(static_cast<std::size_t>(::GetWindowTextLengthW(combo)) + 1, L'\0');
    s.resize(static_cast<std::size_t>(::GetWindowTextW(combo, s.data(), static_cast<int>(s.size()))));
    return s;
}

void TPanFilterCombo::Show(const RECT& r, const std::wstring& text) {
    ::SetWindowPos(combo, HWND_TOP, r.left, r.top, r.right - r.left, 200, SWP_SHOWWINDOW);
    ::SetWindowTextW(combo, text.c_str());
    ::SetFocus(edit);
}

void TPanFilterCombo::EndEdit(bool accept, bool hide, bool enter) {
    ending = true;
    if (!accept && FOwner->restoreOnEscape) ::SetWindowTextW(combo, FSavedFlt.c_str());
    const std::wstring text = Text();
    if (accept) FSavedFlt = text;
    FOwner->SetFilter(text);
    if (hide) ::ShowWindow(combo, SW_HIDE);
    // With an Enter handler only Enter keeps a text, and only when the handler says so.
    bool keep = accept && !text.empty();
    // With a handler set, accepting by loss of focus applies the filter but adds nothing to the
    // history, as enter is false then.
    if (keep && FOwner->OnEnter) keep = enter && FOwner->OnEnter(FOwner);
    if (keep) {
        // The list is rebuilt from the history. CB_RESETCONTENT empties the edit field as well, so
        // the text is set again afterwards.
        AcceptFilterHistory(history, text);
        ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
        for (const auto& h : history) ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(h.c_str()));
        ::SetWindowTextW(combo, text.c_str());
    }
    if (hide && FOwner->OnExit) FOwner->OnExit(FOwner);
    ending = false;
}

void TPanFilterCombo::TextChanged() {
    if (!ending) FOwner->SetFilter(Text());
}

} // namespace qv
