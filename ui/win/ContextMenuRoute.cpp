#include "ui/win/ContextMenuRoute.h"

#include "foundation/win/Subclass.h"
#include "ui/vcl/win/Menus.h"

namespace qv {

namespace {

// The route lives as long as its window: it deletes itself after the window's last message.
class TMenuRoute final : public TSubclass {
public:
    TMenuRoute(HWND wnd, std::function<void(POINT)> onMenu) : TSubclass(wnd, false), FOnMenu(std::move(onMenu)) {
        SetSubclassed(true);
    }
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg == WM_CONTEXTMENU) {
            POINT p{short(LOWORD(lp)), short(HIWORD(lp))};
            if (lp == -1) { // the menu key: at the caret
                ::GetCaretPos(&p);
                ::ClientToScreen(wnd, &p);
            }
            FOnMenu(p);
            return 0;
        }
        const LRESULT r = TSubclass::WndProc(msg, wp, lp);
        if (msg == WM_NCDESTROY) delete this;
        return r;
    }

private:
    std::function<void(POINT)> FOnMenu;
};

} // namespace

void RouteContextMenu(HWND wnd, std::function<void(POINT screen)> onMenu) {
    if (!wnd || !onMenu || !::IsWindow(wnd)) return;
    new TMenuRoute(wnd, std::move(onMenu));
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
