// Renders the product menus over a small host window to PNG files under Xvfb, to look at them:
// "ctxmenu.png" the host's context menu with the product items at its head and the product
// popup open, "menubar.png" the host's main window with the product item in its menu bar and
// "menubar_open.png" that item's menu dropped down. Usage: qv_menushot <output folder>
#include <windows.h>

#include <string>

#include "attach/CmdState.h"
#include "attach/win/HostMenu.h"
#include "foundation/prefs/AssistPref.h"
#include "foundation/prefs/TargetPref.h"
#include "tools/pngshot/PngShot.h"
#include "ui/MenuIcons.h"

namespace qv {

namespace {

// Set once at start, before the timers run; the timer callbacks have no parameter for it, so they
// read it here.
std::wstring gOut;

struct Target : IMenuTarget {
    HWND wnd = nullptr;
    TTargetPref pref{nullptr};
    TAssistPref assist{nullptr};
    TCmdStateInput in;
    Target() {
        // The state input points at this object's own preferences, so a copied Target would still
        // read those of the original.
        in.pref = &pref;
        in.hasManager = true;
        in.assist = &assist;
        pref.keys.key[0] = 0x220; // Ctrl+Space for "Show Code Assistance"
    }
    HWND TargetWindow() override { return wnd; }
    TTargetType TargetCode() override { return tmBase; }
    TProductMenu BuildProductMenu(bool forTray) override {
        TMenuSource s;
        s.hasTarget = true;
        s.pref = &pref;
        s.forTray = forTray;
        s.state = [this](uint32_t cmd) { return CommandState(in, cmd, true); };
        return BuildMenu(s);
    }
} gTarget;

// Posted, not sent: a menu's modal loop takes its keys from the message queue, and a sent message
// would go past it to the window procedure. Bits 30 and 31 in the second lParam mark a key that
// was down and is now released.
void Key(HWND w, WPARAM vk) {
    ::PostMessageW(w, WM_KEYDOWN, vk, 0);
    ::PostMessageW(w, WM_KEYUP, vk, 0xC0000000);
}

int gStep = 0;
// Runs inside the menu's modal loop, since TrackPopupMenuEx returns only when the menu closes.
// Opening and shooting are separate ticks, which gives the popup 300 ms to paint; the two Escapes
// then close the popup and the menu under it.
void CALLBACK CtxStep(HWND w, UINT, UINT_PTR id, DWORD) {
    if (gStep == 0) {
        Key(w, VK_DOWN);
        Key(w, VK_RIGHT); // opens the product popup
    } else if (gStep == 1) {
        SaveScreenPng(gOut + L"\\ctxmenu.png", RECT{0, 0, 900, 760});
        Key(w, VK_ESCAPE);
        Key(w, VK_ESCAPE);
        ::KillTimer(w, id);
    }
    ++gStep;
}

// One tick is enough here, as the menu is already dropped down when the timer fires.
void CALLBACK BarStep(HWND w, UINT, UINT_PTR id, DWORD) {
    SaveScreenPng(gOut + L"\\menubar_open.png", RECT{0, 0, 900, 760});
    Key(w, VK_ESCAPE);
    Key(w, VK_ESCAPE);
    ::KillTimer(w, id);
}

} // namespace

} // namespace qv

using namespace qv;

int WINAPI wWinMain(HINSTANCE inst, HINSTANCE, PWSTR cmdLine, int) {
    gOut = cmdLine && *cmdLine ? cmdLine : L".";
    SetMenuIconLookup(&CommandIconStem);
    HMENU bar = ::CreateMenu();
    ::AppendMenuW(bar, MF_STRING, 1, L"&File");
    ::AppendMenuW(bar, MF_STRING, 2, L"&Edit");
    ::AppendMenuW(bar, MF_STRING, 3, L"&Query");
    HWND top = ::CreateWindowExW(0, L"STATIC", L"Host SQL editor", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 560, 420,
                                 nullptr, bar, inst, nullptr);
    HWND edit = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"select c.name, o.total\r\nfrom customers c\r\n",
                                  WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 540, 360, top, nullptr, inst, nullptr);
    gTarget.wnd = edit;
    ::SetForegroundWindow(top);
    ::SetFocus(edit);
    PumpMessages(300);

    HMENU host = ::CreatePopupMenu();
    // The separator takes no id: Undo is 100, Cut 101 and Select All 104.
    UINT id = 100;
    for (const wchar_t* c : {L"Undo", L"-", L"Cut", L"Copy", L"Paste", L"Select All"})
        if (c[0] == L'-')
            ::AppendMenuW(host, MF_SEPARATOR, 0, nullptr);
        else
            ::AppendMenuW(host, MF_STRING, id++, c);
    // The hook and the timer must be in place first, because the tracking call blocks until
    // CtxStep closes the menu.
    TContextMenuHook::Instance().Arm(&gTarget, false);
    ::SetTimer(top, 1, 300, CtxStep);
    ::TrackPopupMenuEx(host, TPM_RIGHTBUTTON, 60, 90, top, nullptr);
    ::DestroyMenu(host);
    PumpMessages(200);

    UpdateHostMenu(gTarget, tiFull, false, true);
    PumpMessages(200);
    // Without a product item in the bar, neither menu bar picture is written.
    if (TPopupTop* t = PopupTop()) {
        RECT wr{};
        ::GetWindowRect(top, &wr);
        SaveScreenPng(gOut + L"\\menubar.png", wr);
        ::SetTimer(top, 2, 400, BarStep);
        // The last bar item is taken as the product's. Its rectangle is in screen coordinates, as
        // TrackPopupMenuEx expects, so no conversion is needed.
        RECT r{};
        ::GetMenuItemRect(top, t->topMenu, UINT(::GetMenuItemCount(t->topMenu) - 1), &r);
        ::TrackPopupMenuEx(t->subMenu, TPM_LEFTBUTTON, r.left, r.bottom, top, nullptr);
    }
    PumpMessages(200);
    SetPopupTop(nullptr);
    FreePopupUnit();
    ::DestroyWindow(top);
    return 0;
}
