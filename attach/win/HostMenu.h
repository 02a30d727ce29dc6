// The product menu in the host: Windows menus made from the product menu tree, the product
// items put at the head of a host's context menu by intercepting its TrackPopupMenu(Ex) calls,
// the popup at the mouse, and the "Quorvane" item in the menu bar of the host's main window.
#pragma once
#include <windows.h>

#include <memory>

#include "attach/HostBars.h"
#include "attach/ProductMenu.h"
#include "attach/win/ProductPopup.h"
#include "foundation/prefs/PrefTypes.h"
#include "foundation/win/Subclass.h"
#include "foundation/CommandTable.h"

namespace qv {

class TImgIntercept;

// What the host menus need of a target.
class IMenuTarget {
public:
    virtual ~IMenuTarget() = default;
    virtual HWND TargetWindow() = 0;
    virtual TTargetType TargetCode() = 0;
    virtual TProductMenu BuildProductMenu(bool forTray) = 0;
    virtual uint8_t IntegrTop() { return 0; } // menu-bar position + 1; 0 at the end
    virtual const TTargetPref* MenuPref() { return nullptr; }
    // The product menu (and toolbar) as the host bars take it.
    virtual void FillBars(THostBarsSink&) {}
};

constexpr UINT kProductCmdFirst = cmdBase, kProductCmdLast = cmdLast;

// The product caption item (cmdProductCaption, holding the product popup) and, unless the target is the
// line-mode editor, the separator cmdProductSeparator at the head of a host menu; forTray: item 10 gets it.
HMENU InsertProductMenu(IMenuTarget& t, HMENU hostMenu, bool forTray);
void RemoveProductMenu(HMENU hostMenu);

// The interception of the host's context menu calls. One showing per arming.
class TContextMenuHook {
public:
    using TTrackEx = BOOL(WINAPI*)(HMENU, UINT, int, int, HWND, LPTPMPARAMS);
    using TTrack = BOOL(WINAPI*)(HMENU, UINT, int, int, int, HWND, const RECT*);

    static TContextMenuHook& Instance();
    // Arms (remove false) or disarms for target t; false when disarming finds the hook still
    // armed (the host showed no menu). Creates the code interceptors on first use.
    bool Arm(IMenuTarget* t, bool remove);
    // The body of both interceptions: the host's call with its own arguments.
    BOOL Intercepted(bool ex, HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS params, const RECT* rc);
    // A target that goes away is never served again.
    void Forget(IMenuTarget* t) {
        if (target == t) target = nullptr;
    }
    // Frees the interceptors (the module's unload).
    void Free();

    // The real functions; the interceptors' trampolines once created. Tests may set them.
    TTrackEx realEx = nullptr;
    TTrack real = nullptr;
    bool armedEx = false, armed = false; // used while no interceptor exists (tests)

private:
    TContextMenuHook() = default;
    void Disable(bool ex);
    BOOL CallReal(bool ex, HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS params, const RECT* rc);
    std::unique_ptr<TImgIntercept> icptEx, icpt;
    IMenuTarget* target = nullptr;
    bool reentry = false;
};

// The product popup at the cursor, owned by the target window; the chosen command is posted.
void ShowProductPopup(IMenuTarget& t);

// The subclass of the host's top-level window that carries the "Quorvane" menu-bar item and,
// for hosts that fill their context menu late, inserts the product items on WM_INITMENUPOPUP.
class TPopupTop : public TSubclass {
public:
    explicit TPopupTop(HWND top);
    ~TPopupTop() override;
    void InitTop(IMenuTarget& t);
    void InitCtx(IMenuTarget* t, HMENU menu);
    // remove: no target serves the item (its submenu is rebuilt disabled); else t's.
    void SetTarget(IMenuTarget* t, bool remove);
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    IMenuTarget* trm = nullptr;
    HWND trmWnd = nullptr;
    TTargetType trmCode = tmBase;
    HMENU topMenu = nullptr, subMenu = nullptr, ctxMenu = nullptr;
    bool isTop = false, isCtx = false;

private:
    void Refill(IMenuTarget* t);
};

// The product menu of a target in its host's menu bar, for the integration levels that put it
// there: the item follows the focused target, and without one it stays, disabled. Targets of
// the hosts served through the .NET add-ins' bars object get the bars object's menu instead.
void UpdateHostMenu(IMenuTarget& t, TTargetIntegr integr, bool remove, bool focusChange);
// Called when a target is destroyed: nothing of the host menus refers to it afterwards.
void ForgetMenuTarget(IMenuTarget* t);

// The process's menu-bar item, created for the first target that asks for it.
TPopupTop* PopupTop();
void SetPopupTop(std::unique_ptr<TPopupTop> top);
// Process-wide state freed at unload.
void FreePopupUnit();

} // namespace qv
