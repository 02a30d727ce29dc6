#include "ui/win/CheckTreeClicks.h"

#include <windowsx.h>

namespace qv {

TCheckTreeClicks::TCheckTreeClicks(HWND tree, std::function<bool()> enabled, std::function<void(HTREEITEM)> toggle)
    : TSubclass(tree, false), FEnabled(std::move(enabled)), FToggle(std::move(toggle)) {
    SetSubclassed(true);
}

TCheckTreeClicks::~TCheckTreeClicks() { SetSubclassed(false); }

LRESULT TCheckTreeClicks::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    const bool on = !FEnabled || FEnabled();
    if ((msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) && on) {
        TVHITTESTINFO hit{};
        hit.pt.x = GET_X_LPARAM(lParam);
        hit.pt.y = GET_Y_LPARAM(lParam);
        ::SendMessageW(wnd, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        if (hit.hItem && (hit.flags & TVHT_ONITEMSTATEICON)) {
            FToggle(hit.hItem);
            return 0;
        }
    }
    if (msg == WM_KEYDOWN && wParam == VK_SPACE && on) {
        const auto item = reinterpret_cast<HTREEITEM>(::SendMessageW(wnd, TVM_GETNEXTITEM, TVGN_CARET, 0));
        if (item) FToggle(item);
        return 0;
    }
    if (msg == WM_CHAR && wParam == L' ' && on) return 0;
    return TSubclass::WndProc(msg, wParam, lParam);
}

} // namespace qv
