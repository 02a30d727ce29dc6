// Tray balloons of the resident server and shell starts with readable failure messages.
#include "foundation/win/LogUnitWin.h"

#include <commctrl.h>
#include <shellapi.h>

#include "foundation/LogUnit.h"
#include "foundation/TextRules.h"

namespace qv {

namespace {
struct TFindTip {
    HWND tray, found;
};

// A named callback, not a lambda: on i686 an enumeration procedure must be __stdcall.
BOOL CALLBACK FindTipProc(HWND w, LPARAM lp) {
    auto* f = reinterpret_cast<TFindTip*>(lp);
    wchar_t cls[64] = L"";
    ::GetClassNameW(w, cls, 64);
    if (EqualAsciiText(cls, L"tooltips_class32") && ::IsWindowVisible(w) && ::GetWindow(w, GW_OWNER) == f->tray) {
        f->found = w;
        return FALSE;
    }
    return TRUE;
}
} // namespace

HWND FindTrayTipWnd() {
    HWND tray = ::FindWindowW(L"Shell_TrayWnd", nullptr);
    if (!tray) return nullptr;
    TFindTip f{tray, nullptr};
    ::EnumWindows(FindTipProc, reinterpret_cast<LPARAM>(&f));
    return f.found;
}

void HideTrayTip() {
    if (HWND tip = FindTrayTipWnd()) ::PostMessageW(tip, TTM_POP, 0, 0);
}

bool ShellExec(HWND wnd, const std::wstring& file, const std::wstring& params) {
    HINSTANCE res =
        ::ShellExecuteW(wnd, nullptr, file.c_str(), params.empty() ? nullptr : params.c_str(), nullptr, SW_SHOWNORMAL);
    auto code = reinterpret_cast<std::intptr_t>(res);
    if (code > 32) return true;
    ShowError(ShellExecErrorText(file, code), true);
    return false;
}

} // namespace qv
