/*
 * Shows a wrapped text in a rounded popup that takes neither the focus nor mouse hits.
 * CalcHintRect comes first, because it also sets the data window, which decides the font that
 * Paint uses later; ActivateHint then stores the text, keeps the rectangle on the monitor and
 * shows the window. ShouldHideHint asks the data window whether the hint may go, but hiding is
 * left to a call of HideHint.
 */
#include "ui/win/PanHint.h"

#include "ui/win/PanWnd.h"

#include <cstdlib>

namespace qv {

TPanHint* ActivePanHint = nullptr;
DWORD PanHintHideTick = 0;

namespace {
// Brightness from 0 to 255, as the weights add up to 1000. Pure red gives 255 * 299 / 1000, which
// is 76.
int Luma(COLORREF c) { return (GetRValue(c) * 299 + GetGValue(c) * 587 + GetBValue(c) * 114) / 1000; }
} // namespace

TPanHint::TPanHint()
    : TSmallWnd(L"TPanHint"), color(::GetSysColor(COLOR_INFOBK)), fontColor(::GetSysColor(COLOR_HOTLIGHT)) {
    // The hot-light colour reads well on the usual pale info background; where a colour
    // scheme makes the two close, the info text colour keeps the hint legible.
    if (std::abs(Luma(fontColor) - Luma(color)) < 110) fontColor = ::GetSysColor(COLOR_INFOTEXT);
    WNDCLASSEXW wc{};
    wc.style = CS_SAVEBITS;
    wc.hInstance = TPanWnd::Module();
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"QvPanHint";
    // No border; a tool window so it never shows in the task bar; never activated.
    CreateWnd(wc, WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, WS_POPUP, 0, 0, 10, 10, nullptr);
    NONCLIENTMETRICSW ncm{};
    ncm.cbSize = sizeof(ncm);
    ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0);
    fontNormal = ::CreateFontIndirectW(&ncm.lfStatusFont);
    LOGFONTW fixed = ncm.lfStatusFont;
    lstrcpynW(fixed.lfFaceName, L"Courier New", LF_FACESIZE);
    fixed.lfPitchAndFamily = FIXED_PITCH | FF_MODERN; // where Courier New is missing, another fixed font
    fontFixed = ::CreateFontIndirectW(&fixed);
    ActivePanHint = this;
}

TPanHint::~TPanHint() {
    // A hint made later may have taken this place, and its pointer must survive.
    if (ActivePanHint == this) ActivePanHint = nullptr;
    DestroyWnd();
    ::DeleteObject(fontNormal);
    ::DeleteObject(fontFixed);
}

TPanHint& TPanHint::Shared() {
    // Never deleted, so its destructor does not run when the module's static objects are torn
    // down.
    static TPanHint* hint = new TPanHint(); // lives with the module's windows
    return *hint;
}

HFONT TPanHint::Font() const { return data ? fontFixed : fontNormal; }

TRect TPanHint::CalcHintRect(int, const std::wstring& hint, HWND aData) {
    data = aData;
    HDC dc = ::GetDC(wnd);
    HGDIOBJ old = ::SelectObject(dc, Font());
    RECT r{0, 0, 500, 0};
    ::DrawTextW(dc, hint.c_str(), static_cast<int>(hint.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    ::SelectObject(dc, old);
    ::ReleaseDC(wnd, dc);
    // Adds 16 to the width and 12 to the height: a text of 200 by 30 needs a hint of 216 by 42.
    // Paint starts the text at 8, 5, inside these margins.
    return {0, 0, r.right + 6 + 10, r.bottom + 2 + 10};
}

void TPanHint::ActivateHint(TRect r, const std::wstring& hint) {
    txt = hint;
    const int w = r.right - r.left, h = r.bottom - r.top;
    RECT desk{};
    // The monitor nearest to the wanted corner sets the limits, so the hint stays on the screen it
    // belongs to.
    HMONITOR mon = ::MonitorFromPoint({r.left, r.top}, MONITOR_DEFAULTTONEAREST);
    MONITORINFO mi{sizeof(mi)};
    if (::GetMonitorInfoW(mon, &mi))
        desk = mi.rcWork;
    else
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &desk, 0);
    // Right and bottom are corrected first, then left and top, so a hint larger than the work area
    // keeps its beginning visible. With the right limit at 1920, a hint 200 wide at 1850 moves to
    // 1720.
    if (r.top + h > desk.bottom) r.top = desk.bottom - h;
    if (r.left + w > desk.right) r.left = desk.right - w;
    if (r.left < desk.left) r.left = desk.left;
    if (r.top < desk.top) r.top = desk.top;
    ::SetWindowPos(wnd, HWND_TOPMOST, r.left, r.top, w, h, SWP_NOACTIVATE);
    ::SetWindowRgn(wnd, ::CreateRoundRectRgn(0, 0, w + 1, h + 1, 9, 9), TRUE); // the window owns the region
    ::ShowWindow(wnd, SW_SHOWNOACTIVATE);
    ::InvalidateRect(wnd, nullptr, TRUE);
    ::UpdateWindow(wnd);
}

void TPanHint::HideHint() { ::ShowWindow(wnd, SW_HIDE); }

bool TPanHint::ShouldHideHint() {
    DWORD_PTR res = 0;
    // The wait ends after a second, or sooner if the data window's thread hangs. No answer in time
    // counts as leave to hide, as does any answer other than 1.
    if (data && ::IsWindow(data) && ::SendMessageTimeoutW(data, wmHintStay, 0, 0, SMTO_ABORTIFHUNG, 1000, &res) &&
        res == 1)
        return false;
    PanHintHideTick = ::GetTickCount();
    return true;
}

void TPanHint::Paint(HDC dc) {
    RECT rc{};
    ::GetClientRect(wnd, &rc);
    // The brush and pen are put out of the context before they are deleted, since a selected
    // object must not be.
    HBRUSH bg = ::CreateSolidBrush(color);
    HPEN pen = ::CreatePen(PS_SOLID, 1, clSilver);
    HGDIOBJ ob = ::SelectObject(dc, bg), op = ::SelectObject(dc, pen);
    ::RoundRect(dc, 0, 0, rc.right - 1, rc.bottom - 1, 10, 10);
    ::SelectObject(dc, ob);
    ::SelectObject(dc, op);
    ::DeleteObject(bg);
    ::DeleteObject(pen);
    HGDIOBJ of = ::SelectObject(dc, Font());
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, fontColor);
    // Leaves 8 pixels less than the full width, which is still more than the measured text needs,
    // so the lines break where CalcHintRect broke them.
    RECT tr{8, 5, rc.right, rc.bottom};
    ::DrawTextW(dc, txt.c_str(), static_cast<int>(txt.size()), &tr, DT_WORDBREAK | DT_NOPREFIX);
    ::SelectObject(dc, of);
}

LRESULT TPanHint::Proc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE; // a click in the hint leaves the host active
        case WM_NCHITTEST:
            // Mouse hits pass on to windows of the same thread that lie under the hint.
            return HTTRANSPARENT;
        case WM_ERASEBKGND:
            // Reported as erased; Paint fills the rounded shape itself, which avoids flicker.
            return 1;
    }
    return ::DefWindowProcW(wnd, msg, wParam, lParam);
}

} // namespace qv
