#include "ui/vcl/win/Hints.h"

#include <algorithm>

#include "foundation/Errors.h"

namespace qv {

namespace {

struct THintState {
    TControl* control = nullptr; // under the pointer, waiting or showing
    THintWindow* window = nullptr;
    UINT_PTR pauseTimer = 0, hideTimer = 0;
    bool showing = false;
};
thread_local THintState tHint;
THintWindowFactory gHintFactory = nullptr;
thread_local THintWindowFactory tMadeBy = nullptr;

void KillTimers() {
    if (tHint.pauseTimer) ::KillTimer(nullptr, tHint.pauseTimer);
    if (tHint.hideTimer) ::KillTimer(nullptr, tHint.hideTimer);
    tHint.pauseTimer = tHint.hideTimer = 0;
}

void CALLBACK HideProc(HWND, UINT, UINT_PTR, DWORD) {
    GuardBoundary([] { return std::wstring(L"HintHideProc"); }, [] { CancelHint(); });
}

void CALLBACK ShowProc(HWND, UINT, UINT_PTR, DWORD) {
    GuardBoundary([] { return std::wstring(L"HintShowProc"); },
                  [] {
                      KillTimers();
                      TControl* c = tHint.control;
                      if (!c || c->Hint().empty()) return;
                      if (tHint.window && tMadeBy != gHintFactory) {
                          delete tHint.window;
                          tHint.window = nullptr;
                      }
                      if (!tHint.window) {
                          tHint.window = gHintFactory ? gHintFactory(nullptr) : new THintWindow(nullptr);
                          tMadeBy = gHintFactory;
                      }
                      POINT pt;
                      ::GetCursorPos(&pt);
                      RECT r = tHint.window->CalcHintRect(HintSettings().MaxWidth, c->Hint());
                      // Below the pointer, kept on the monitor's work area.
                      MONITORINFO mi{sizeof(mi)};
                      ::GetMonitorInfoW(::MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST), &mi);
                      const int w = r.right, h = r.bottom;
                      int x = std::clamp<int>(pt.x, mi.rcWork.left, mi.rcWork.right - w);
                      int y = pt.y + 20 + h <= mi.rcWork.bottom ? pt.y + 20 : pt.y - h - 4;
                      tHint.window->ActivateHintData(RECT{x, y, x + w, y + h}, c->Hint(), nullptr);
                      tHint.showing = true;
                      tHint.hideTimer = ::SetTimer(nullptr, 0, HintSettings().HintHidePause, HideProc);
                  });
}

} // namespace

void SetHintWindowClass(THintWindowFactory factory) { gHintFactory = factory; }

THintSettings& HintSettings() {
    static THintSettings s;
    return s;
}

QV_IMPLEMENT_CLASS(THintWindow);
void THintWindow::DefineProps(TClassBuilder<THintWindow>&) {}

THintWindow::THintWindow(TComponent* owner) : TCustomControl(owner) {
    FColor = clInfoBk;
    FVisible = false;
    FLayout.visible = false;
}

void THintWindow::CreateParams(TCreateParams& p) {
    TCustomControl::CreateParams(p);
    p.Style = WS_POPUP | WS_BORDER;
    p.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
    p.ClassStyle |= CS_SAVEBITS | CS_DROPSHADOW;
}

RECT THintWindow::CalcHintRect(int maxWidth, const std::wstring& hint) {
    HDC dc = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, FFont->Handle());
    RECT r{0, 0, maxWidth, 0};
    ::DrawTextW(dc, hint.c_str(), static_cast<int>(hint.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    // Room for the border and a small margin on each side.
    r.right += 8;
    r.bottom += 4;
    return r;
}

void THintWindow::ActivateHint(const RECT& rect, const std::wstring& hint) {
    FCaption = hint;
    HandleNeeded();
    ::SetWindowTextW(FHandle, hint.c_str());
    SetBounds(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    ::SetWindowPos(FHandle, HWND_TOPMOST, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                   SWP_SHOWWINDOW | SWP_NOACTIVATE);
    FVisible = true;
    ::InvalidateRect(FHandle, nullptr, TRUE);
}

void THintWindow::ReleaseHandle() {
    FVisible = false;
    if (FHandle) ::ShowWindow(FHandle, SW_HIDE);
}

void THintWindow::Paint(HDC dc, const RECT& client) {
    TCustomControl::Paint(dc, client);
    RECT r = client;
    ::InflateRect(&r, -3, -1);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(COLOR_INFOTEXT));
    ::DrawTextW(dc, FCaption.c_str(), static_cast<int>(FCaption.size()), &r, DT_WORDBREAK | DT_NOPREFIX);
}

void HintMouseEnter(TControl* control) {
    if (control == tHint.control) return;
    CancelHint();
    if (!control->ShowHintNow() || control->Hint().empty()) return;
    tHint.control = control;
    tHint.pauseTimer = ::SetTimer(nullptr, 0, HintSettings().HintPause, ShowProc);
}

void HintMouseLeave(TControl* control) {
    if (control == tHint.control) CancelHint();
}

bool CancelHint() {
    KillTimers();
    const bool was = tHint.showing;
    tHint.showing = false;
    tHint.control = nullptr;
    if (tHint.window && tHint.window->ShouldHideHint()) tHint.window->ReleaseHandle();
    return was;
}

THintWindow* ActiveHintWindow() { return tHint.showing ? tHint.window : nullptr; }

} // namespace qv
