#include "attach/win/HostMenu.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/win/MyImageHlp.h"
#include "foundation/MySysUtils.h"
#include "foundation/win/MySysUtilsWin.h"
#include "edit/win/EditChoiceWin.h"
#include "attach/win/HostBars.h"
#include "ui/MenuIcons.h"
#include "ui/win/MenuIconsWin.h"
#include "foundation/CommandTable.h"

namespace qv {

namespace {

std::unique_ptr<TPopupIcons> gIcons;
std::unique_ptr<TPopupTop> gTop;

bool IsProductCmd(UINT_PTR id) {
    const UINT low = UINT(id) & 0xFFFF;
    return low >= kProductCmdFirst && low <= kProductCmdLast;
}

void IconsOn(HWND owner) {
    if (!owner) return;
    if (gIcons && gIcons->wnd != owner) gIcons.reset();
    if (!gIcons) gIcons = std::make_unique<TPopupIcons>(owner);
    gIcons->SetSubclassed(true);
}

void IconsOff() {
    if (gIcons) gIcons->SetSubclassed(false);
}

void PutItem(HMENU menu, UINT pos, MENUITEMINFOW& mi, bool ownerDrawn) {
    if (ownerDrawn)
        PutMenuItem(menu, pos, true, mi);
    else
        ::InsertMenuItemW(menu, pos, TRUE, &mi);
}

TProductMenu NoTargetMenu() {
    TMenuSource s;
    s.state = [](uint32_t) { return 3; }; // nothing can run without a target
    return BuildMenu(s);
}

} // namespace

HMENU InsertProductMenu(IMenuTarget& t, HMENU hostMenu, bool forTray) {
    HMENU popup = CreateProductPopup(t.BuildProductMenu(forTray), true);
    if (!popup) return nullptr;
    MENUITEMINFOW mi{};
    mi.cbSize = sizeof(mi);
    if (forTray) {
        mi.fMask = MIIM_SUBMENU | MIIM_STATE;
        mi.hSubMenu = popup;
        mi.fState = 0;
        ::SetMenuItemInfoW(hostMenu, 10, FALSE, &mi);
        return popup;
    }
    MENUITEMINFOW first{};
    first.cbSize = sizeof(first);
    first.fMask = MIIM_FTYPE;
    const bool ownerDrawn = ::GetMenuItemInfoW(hostMenu, 0, TRUE, &first) && (first.fType & MFT_OWNERDRAW);
    if (t.TargetCode() != tmSqlPlus) {
        MENUITEMINFOW sep{};
        sep.cbSize = sizeof(sep);
        sep.fMask = MIIM_FTYPE | MIIM_ID;
        sep.fType = MFT_SEPARATOR;
        sep.wID = cmdProductSeparator;
        PutItem(hostMenu, 0, sep, ownerDrawn);
    }
    std::wstring caption = L"Quorvane";
    mi.fMask = MIIM_ID | MIIM_STRING | MIIM_SUBMENU | MIIM_STATE;
    mi.wID = cmdProductCaption;
    mi.hSubMenu = popup;
    mi.fState = MFS_DEFAULT; // bold
    mi.dwTypeData = caption.data();
    PutItem(hostMenu, 0, mi, ownerDrawn);
    return popup;
}

void RemoveProductMenu(HMENU hostMenu) {
    ::DeleteMenu(hostMenu, cmdProductCaption, MF_BYCOMMAND); // destroys the product popup too
    ::DeleteMenu(hostMenu, cmdProductSeparator, MF_BYCOMMAND);
}

// ---- the interception ----

namespace {

BOOL WINAPI HookTrackPopupMenuEx(HMENU m, UINT f, int x, int y, HWND w, LPTPMPARAMS p) {
    return GuardBoundary(
        FALSE, [] { return std::wstring(L"TrackPopupMenuEx"); },
        [&] { return TContextMenuHook::Instance().Intercepted(true, m, f, x, y, w, p, nullptr); });
}

BOOL WINAPI HookTrackPopupMenu(HMENU m, UINT f, int x, int y, int, HWND w, const RECT* rc) {
    return GuardBoundary(
        FALSE, [] { return std::wstring(L"TrackPopupMenu"); },
        [&] { return TContextMenuHook::Instance().Intercepted(false, m, f, x, y, w, nullptr, rc); });
}

} // namespace

namespace {

// Code mode over the function's entry; an entry that is only an indirect jump (a thunk into
// another module, as some user32 builds have) is diverted at the slot it jumps through, which
// every caller of the thunk passes as well.
bool InterceptUser32(TImgIntercept& icpt, const char* proc) {
    if (icpt.InitCode("user32.dll", proc)) return true;
    HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    const auto* p = user32 ? reinterpret_cast<const uint8_t*>(::GetProcAddress(user32, proc)) : nullptr;
    if (!p || p[0] != 0xFF || p[1] != 0x25) return false;
    int32_t disp;
    std::memcpy(&disp, p + 2, 4);
    void* slot =
        sizeof(void*) == 8 ? const_cast<uint8_t*>(p + 6 + disp) : reinterpret_cast<void*>(uintptr_t(uint32_t(disp)));
    return icpt.Init(slot);
}

} // namespace

TContextMenuHook& TContextMenuHook::Instance() {
    static TContextMenuHook hook;
    return hook;
}

bool TContextMenuHook::Arm(IMenuTarget* t, bool remove) {
    if (!icptEx && !realEx) {
        icptEx = std::make_unique<TImgIntercept>(nullptr, nullptr, reinterpret_cast<void*>(&HookTrackPopupMenuEx));
        if (InterceptUser32(*icptEx, "TrackPopupMenuEx"))
            realEx = icptEx->OriginalAs<TTrackEx>();
        else
            Trace(L"ArmContextMenuHook: TrackPopupMenuEx cannot be intercepted");
        if (IsWin10()) {
            icpt = std::make_unique<TImgIntercept>(nullptr, nullptr, reinterpret_cast<void*>(&HookTrackPopupMenu));
            if (InterceptUser32(*icpt, "TrackPopupMenu"))
                real = icpt->OriginalAs<TTrack>();
            else
                icpt.reset();
        }
    }
    const bool stillArmed = icptEx ? icptEx->Enabled() : armedEx;
    const bool result = !(remove && stillArmed);
    if (icptEx)
        icptEx->SetEnabled(!remove);
    else
        armedEx = !remove;
    if (icpt)
        icpt->SetEnabled(!remove);
    else
        armed = !remove && real != nullptr;
    if (!remove) target = t;
    if (!remove && t && t->TargetCode() == tmEclipse && !gTop) {
        HWND top = ::GetAncestor(t->TargetWindow(), GA_ROOT);
        if (top) gTop = std::make_unique<TPopupTop>(top);
    }
    return result;
}

void TContextMenuHook::Disable(bool ex) {
    if (ex) {
        if (icptEx) icptEx->SetEnabled(false);
        armedEx = false;
    } else {
        if (icpt) icpt->SetEnabled(false);
        armed = false;
    }
}

BOOL TContextMenuHook::CallReal(bool ex, HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS params,
                                const RECT* rc) {
    if (ex)
        return realEx ? realEx(menu, flags, x, y, owner, params) : ::TrackPopupMenuEx(menu, flags, x, y, owner, params);
    return real ? real(menu, flags, x, y, 0, owner, rc) : ::TrackPopupMenu(menu, flags, x, y, 0, owner, rc);
}

BOOL TContextMenuHook::Intercepted(bool ex, HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS params,
                                   const RECT* rc) {
    // Without interceptors (tests drive this directly) a disarmed hook is one that is not reached.
    const bool reached = ex ? (icptEx != nullptr || armedEx) : (icpt != nullptr || armed);
    Disable(ex);
    if (!reached) return CallReal(ex, menu, flags, x, y, owner, params, rc);
    // A menu shown while ours is tracked is the host's own: its flags pass through unchanged,
    // so it posts its command as the host asked.
    if (reentry || !target) return CallReal(ex, menu, flags, x, y, owner, params, rc);
    IMenuTarget& t = *target;
    HWND tw = t.TargetWindow();
    const TTargetType code = t.TargetCode();
    if (code == tmNotepadPP && owner != tw) owner = tw;
    if (code == tmEclipse && gTop)
        gTop->InitCtx(&t, menu);
    else
        InsertProductMenu(t, menu, false);
    IconsOn(owner);
    UINT f = flags;
    if (code != tmDbTools && code != tmEclipse && code != tmPBuilder) f |= TPM_NONOTIFY;
    f |= TPM_RETURNCMD;
    BOOL r;
    reentry = true;
    try {
        r = CallReal(ex, menu, f, x, y, owner, params, rc);
    } catch (...) {
        reentry = false;
        throw;
    }
    reentry = false;
    IconsOff();
    RemoveProductMenu(menu);
    if (code == tmEclipse && gTop) gTop->InitCtx(&t, nullptr);
    const UINT_PTR chosen = UINT_PTR(UINT(r));
    if (chosen && IsProductCmd(chosen)) {
        ::PostMessageW(tw, WM_COMMAND, chosen, 0);
        return (f & TPM_NONOTIFY) || owner != tw ? 0 : r;
    }
    if (chosen && !(flags & (TPM_RETURNCMD | TPM_NONOTIFY))) ::PostMessageW(owner, WM_COMMAND, chosen, 0);
    return r;
}

void TContextMenuHook::Free() {
    icptEx.reset();
    icpt.reset();
    realEx = nullptr;
    real = nullptr;
    target = nullptr;
}

void ShowProductPopup(IMenuTarget& t) {
    HWND tw = t.TargetWindow();
    HMENU popup = CreateProductPopup(t.BuildProductMenu(false), true);
    if (!popup) return;
    IconsOn(tw);
    POINT pt{};
    ::GetCursorPos(&pt);
    ::TrackPopupMenuEx(popup, TPM_LEFTBUTTON, pt.x, pt.y, tw, nullptr);
    IconsOff();
    ::DestroyMenu(popup);
}

// ---- the menu-bar item ----

TPopupTop::TPopupTop(HWND top) : TSubclass(top, false) {}

TPopupTop::~TPopupTop() {
    SetSubclassed(false);
    if (isTop && topMenu && ::IsMenu(topMenu)) {
        ::DeleteMenu(topMenu, cmdFillTargetMenu, MF_BYCOMMAND);
        ::DrawMenuBar(wnd);
    }
}

void TPopupTop::InitTop(IMenuTarget& t) {
    trm = &t;
    trmWnd = t.TargetWindow();
    trmCode = t.TargetCode();
    topMenu = ::GetMenu(wnd);
    if (!topMenu) return;
    subMenu = CreateProductPopup(t.BuildProductMenu(false), true);
    std::wstring caption = L"Quorvane";
    MENUITEMINFOW mi{};
    mi.cbSize = sizeof(mi);
    mi.fMask = MIIM_ID | MIIM_STRING | MIIM_SUBMENU;
    mi.wID = cmdFillTargetMenu;
    mi.hSubMenu = subMenu;
    mi.dwTypeData = caption.data();
    const int count = ::GetMenuItemCount(topMenu);
    const UINT at = t.IntegrTop() == 0 ? UINT(count) : UINT(std::min<int>(t.IntegrTop() - 1, count));
    ::InsertMenuItemW(topMenu, at, TRUE, &mi);
    ::DrawMenuBar(wnd);
    isTop = true;
    SetSubclassed(true);
}

void TPopupTop::InitCtx(IMenuTarget* t, HMENU menu) {
    trm = t;
    ctxMenu = menu;
    isCtx = menu != nullptr;
    SetSubclassed(isCtx || isTop);
}

void TPopupTop::Refill(IMenuTarget* t) {
    if (!subMenu) return;
    while (::GetMenuItemCount(subMenu) > 0) ::DeleteMenu(subMenu, 0, MF_BYPOSITION);
    FillWindowsMenu(subMenu, t ? t->BuildProductMenu(false) : NoTargetMenu(), true);
}

void TPopupTop::SetTarget(IMenuTarget* t, bool remove) {
    if (remove || !t) {
        trmWnd = nullptr;
        Refill(nullptr);
    } else {
        trmWnd = t->TargetWindow();
        trmCode = t->TargetCode();
        Refill(t);
    }
    ::DrawMenuBar(wnd);
}

LRESULT TPopupTop::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (isTop) {
        if (msg == WM_DRAWITEM && lParam && DrawMenuIconItem(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam))) return 1;
        if (msg == WM_MEASUREITEM && lParam && MeasureMenuIconItem(*reinterpret_cast<MEASUREITEMSTRUCT*>(lParam), wnd))
            return 1;
        if (msg == WM_COMMAND && IsProductCmd(wParam) && trmWnd && trmWnd != wnd) {
            ::PostMessageW(trmWnd, WM_COMMAND, wParam, lParam);
            return 0;
        }
        if (msg == WM_INITMENUPOPUP && reinterpret_cast<HMENU>(wParam) == subMenu && trmCode == tmUltraEdit) return 0;
    }
    const LRESULT r = TSubclass::WndProc(msg, wParam, lParam);
    if (msg == WM_INITMENUPOPUP && isCtx && trm && reinterpret_cast<HMENU>(wParam) == ctxMenu) {
        InsertProductMenu(*trm, ctxMenu, false);
        InitCtx(trm, nullptr);
    }
    return r;
}

namespace {
IMenuTarget* gLastTarget = nullptr;

std::wstring ExePath() {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

std::wstring FileNameOf(const std::wstring& path) {
    const auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

void UpdateHostBars(IMenuTarget& t, bool remove, bool focusChange) {
    const TTargetType code = t.TargetCode();
    const TTargetPref* pref = t.MenuPref();
    HWND tw = t.TargetWindow();
    const std::wstring exe = FileNameOf(ExePath());
    const bool fc = focusChange && HostBars(); // counts only once the object exists
    if (!HostBars()) {
        uint32_t low = 0;
        const uint32_t ver = GetFileVer(ExePath().c_str(), low);
        if (!PopupInitBars(HostBarsAddInFor(code, exe, int(ver >> 16), GetActiproEditorKind()), pref, tw)) return;
    }
    IQvHostBars* bars = HostBars();
    if (!remove) bars->SetTarget(tw, fc);
    if (!remove && !fc) {
        TComBarsSink sink(bars);
        t.FillBars(sink);
    }
    if (code == tmMySQLWB) ShowHostBars(pref, tw, false);
    if (remove && gLastTarget == &t && !(fc && !EqualText(exe, L"devenv.exe"))) bars->SetTarget(nullptr, FALSE);
    gLastTarget = &t;
}
} // namespace

void UpdateHostMenu(IMenuTarget& t, TTargetIntegr integr, bool remove, bool focusChange) {
    const TTargetType code = t.TargetCode();
    if (IsHostBarsTarget(code)) return UpdateHostBars(t, remove, focusChange);
    if (integr != tiTop && integr != tiFull) return;
    if (code == tmQVScrivlet) menuIconsMode = 1;
    HWND tw = t.TargetWindow();
    if (gTop) {
        if (!(remove && gLastTarget != &t)) gTop->SetTarget(&t, remove);
    } else if (!remove) {
        if (code == tmDbTools && ::SendMessageW(tw, WM_USER + 52, 91234566, 0) == 1) return;
        HWND top = ::GetAncestor(tw, GA_ROOT);
        if (top && ::GetMenu(top)) {
            gTop = std::make_unique<TPopupTop>(top);
            gTop->InitTop(t);
        }
    }
    gLastTarget = &t;
}

void ForgetMenuTarget(IMenuTarget* t) {
    TContextMenuHook::Instance().Forget(t);
    if (gLastTarget == t) gLastTarget = nullptr;
    if (gTop && gTop->trm == t) {
        gTop->trm = nullptr;
        gTop->InitCtx(nullptr, nullptr);
        gTop->SetTarget(nullptr, true);
    }
}

TPopupTop* PopupTop() { return gTop.get(); }
void SetPopupTop(std::unique_ptr<TPopupTop> top) { gTop = std::move(top); }

void FreePopupUnit() {
    GuardBoundary([] { return std::wstring(L"FreePopupUnit"); },
                  [] {
                      FreeHostBars();
                      gTop.reset();
                      gIcons.reset();
                      TContextMenuHook::Instance().Free();
                  });
}

} // namespace qv
