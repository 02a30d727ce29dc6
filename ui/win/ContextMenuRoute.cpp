#include "ui/win/ContextMenuRoute.h"

#include <commctrl.h>

#include "ui/vcl/win/Menus.h"

namespace qv {

namespace {

constexpr UINT_PTR kRouteId = 0x51434D; // this module's subclass of a window

LRESULT CALLBACK RouteProc(HWND w, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR data) {
    auto* onMenu = reinterpret_cast<std::function<void(POINT)>*>(data);
    if (msg == WM_CONTEXTMENU) {
        POINT p{short(LOWORD(lp)), short(HIWORD(lp))};
        if (lp == -1) { // the menu key: at the caret
            ::GetCaretPos(&p);
            ::ClientToScreen(w, &p);
        }
        (*onMenu)(p);
        return 0;
    }
    if (msg == WM_NCDESTROY) {
        ::RemoveWindowSubclass(w, RouteProc, id);
        delete onMenu;
    }
    return ::DefSubclassProc(w, msg, wp, lp);
}

} // namespace

void RouteContextMenu(HWND wnd, std::function<void(POINT screen)> onMenu) {
    if (!wnd || !onMenu) return;
    auto* f = new std::function<void(POINT)>(std::move(onMenu));
    if (!::SetWindowSubclass(wnd, RouteProc, kRouteId, reinterpret_cast<DWORD_PTR>(f))) delete f;
}

TMenuItem* AddMenuItem(TComponent* owner, TMenuItem* parent, const wchar_t* caption, std::function<void()> click,
                       bool enabled) {
    auto* mi = new TMenuItem(owner);
    mi->FCaption = caption;
    mi->FEnabled = enabled;
    if (click) mi->OnClick = [click](TObject*) { click(); };
    parent->Add(mi);
    return mi;
}

} // namespace qv
