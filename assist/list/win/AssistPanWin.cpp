// The completion popup on a pane window over the editor's top-level window.
#include "assist/list/win/AssistPanWin.h"

#include <algorithm>

#include "edit/EditCtrl.h"
#include "ui/win/PanWnd.h"

namespace qv {

// A popup owned by the editor's top window rather than a child of it: a child would be clipped
// by the host's frame and painted over by editor windows without WS_CLIPSIBLINGS; an owned
// popup stays above its owner, goes with it, and is never activated (SW_SHOWNA).
TAssistPan* CreateAssistPanWnd(HWND editor) {
    HWND top = ::GetAncestor(editor, GA_ROOT);
    if (!top) return nullptr;
    TAssistPan* pan = TPanWnd::Create<TAssistPan>(nullptr, apcList, 0);
    ::SetWindowLongPtrW(PanWindow(pan), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(top));
    return pan;
}

POINT AssistPanCaretPoint(TAssistPan* pan, HWND editor) {
    POINT pt{0, 0};
    if (pan && pan->ec) {
        TEditPos p;
        if (pan->ec->GetCurSel(&p) >= 0) {
            // The caret's own client point (EM_POSFROMCHAR), which works across processes.
            const int at = std::max(p.sPos, p.ePos);
            TPoint c = pan->ec->GetCoord(pan->ec->GetLineNum(at), at);
            pt = {c.x, c.y};
        }
    }
    ::MapWindowPoints(editor, nullptr, &pt, 1); // the popup lives in screen coordinates
    pt.y += 18;
    return pt;
}

bool ShowAssistPanAtCaret(TAssistPan* pan, HWND editor) {
    if (!pan) return false;
    const POINT pt = AssistPanCaretPoint(pan, editor);
    // Nothing to show is no answer (the manager then shows the no-match hint); a single match
    // written at once is one.
    if (!pan->ShowList(pt.x, pt.y)) return false;
    if (!pan->PnlVisible()) return true;
    // Where the list does not fit below the caret it goes above it (18 pixels above the point),
    // and where it does not fit to the right it ends at the screen's edge.
    HWND wnd = PanWindow(pan);
    RECT r{};
    ::GetWindowRect(wnd, &r);
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (!::GetMonitorInfoW(::MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST), &mi)) return true;
    const RECT& wa = mi.rcWork;
    int x = r.left, y = r.top;
    if (r.bottom > wa.bottom) y = std::max<int>(wa.top, pt.y - 18 - (r.bottom - r.top) - 2);
    if (r.right > wa.right) x = std::max<int>(wa.left, wa.right - (r.right - r.left));
    if (x != r.left || y != r.top) pan->Move(x, y);
    return true;
}

} // namespace qv
