// The engine's export of the document tab strip over a program's MDI client.
#include <windows.h>

#include "foundation/Errors.h"
#include "ui/win/MdiTabsWin.h"

namespace qv {

extern "C" {

// show: the strip of wnd's MDI client (0: the foreground program's), its window as the result;
// show false removes it and returns 0.
__declspec(dllexport) HWND WINAPI ShowMdiTabs(HWND wnd, BOOL show) {
    return GuardBoundary<HWND>(
        nullptr, [] { return std::wstring(L"ShowMdiTabs"); }, [&] { return ShowMdiTabsImpl(wnd, show != FALSE); });
}

} // extern "C"

} // namespace qv
