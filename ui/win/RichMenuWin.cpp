#include "ui/win/RichMenuWin.h"

#include <richedit.h>
#include <windowsx.h>

#include <string>

#include "ui/RichMenu.h"

namespace qv {

TRichMenu::TRichMenu(HWND edit, bool shortMenu_) : TSubclass(edit, false), shortMenu(shortMenu_) {
    SetSubclassed(true);
}

HMENU TRichMenu::Build() const {
    const bool r = (::GetWindowLongW(wnd, GWL_STYLE) & ES_READONLY) != 0;
    DWORD a = 0, b = 0;
    ::SendMessageW(wnd, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    const bool s = b > a, u = ::SendMessageW(wnd, EM_CANUNDO, 0, 0) != 0;
    const bool n = ::GetWindowTextLengthW(wnd) > 0; // an empty edit has no line to select
    HMENU m = ::CreatePopupMenu();
    for (int i = shortMenu ? richMenuShortSkip : 0; i < richMenuCount; ++i) {
        const TRichMenuItem& it = richMenuItems[i];
        const TRichMenuState st = RichMenuItemState(it, r, s, u, n);
        if (!st.visible) continue;
        if (std::wstring(it.caption) == L"-") {
            ::AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        std::wstring text = it.caption;
        if (it.shortcut) text += std::wstring(L"\t") + it.shortcut;
        ::AppendMenuW(m, MF_STRING | (st.enabled ? 0 : MF_GRAYED), static_cast<UINT_PTR>(it.tag), text.c_str());
    }
    return m;
}

void TRichMenu::Act(int tag) {
    if (OnMenuClick) OnMenuClick(tag);
    switch (tag) {
        case 1:
            ::SendMessageW(wnd, EM_UNDO, 0, 0);
            break;
        case 2:
            ::SendMessageW(wnd, WM_CUT, 0, 0);
            break;
        case 3:
            ::SendMessageW(wnd, WM_COPY, 0, 0);
            break;
        case 4:
            ::SendMessageW(wnd, WM_PASTE, 0, 0);
            break;
        case 5:
            ::SendMessageW(wnd, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L""));
            break;
        case 6:
            ::SendMessageW(wnd, EM_SETSEL, 0, -1);
            break;
        default:
            break;
    }
}

LRESULT TRichMenu::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CONTEXTMENU) {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (p.x == -1 && p.y == -1) { // from the keyboard: at the edit's corner
            p = {0, 0};
            ::ClientToScreen(wnd, &p);
        }
        HMENU m = Build();
        const int tag = static_cast<int>(
            ::TrackPopupMenu(m, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, p.x, p.y, 0, wnd, nullptr));
        ::DestroyMenu(m);
        if (tag) Act(tag);
        return 0;
    }
    if (msg == WM_NCDESTROY) {
        const LRESULT res = WndProcPrev(msg, wParam, lParam);
        delete this; // unlinks itself
        return res;
    }
    return TSubclass::WndProc(msg, wParam, lParam);
}

TRichMenu* AttachRichMenu(HWND edit, bool shortMenu) { return new TRichMenu(edit, shortMenu); }

void SetEditTabsAndLimit(HWND wnd, int n, int limit) {
    const int stop = n * 4;
    ::SendMessageW(wnd, EM_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
    ::SendMessageW(wnd, EM_EXLIMITTEXT, 0, limit);
}

} // namespace qv
