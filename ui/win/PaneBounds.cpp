#include "ui/win/PaneBounds.h"

#include "ui/PanBmp.h"

namespace qv {

int FitPaneBounds(int x, int y, int w, int h, HWND control, HWND fromWnd) {
    HWND parent = control ? ::GetParent(control) : nullptr;
    if (!parent) return 0;
    POINT pt{x, y};
    if (fromWnd && fromWnd != parent) ::MapWindowPoints(fromWnd, parent, &pt, 1);
    RECT rc{};
    ::GetClientRect(parent, &rc);
    int px = pt.x, py = pt.y;
    const int res = FitPaneBounds(px, py, w, h, int(rc.right), int(rc.bottom));
    ::SetWindowPos(control, nullptr, px, py, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    return res;
}

} // namespace qv
