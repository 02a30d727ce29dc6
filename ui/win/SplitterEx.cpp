#include "ui/win/SplitterEx.h"

#include <windowsx.h>

#include "ui/win/PanWnd.h"

namespace qv {

TSplitterEx::TSplitterEx(HWND parent, HWND control_, bool vertical_, const RECT& r)
    : TSmallWnd(L"TSplitterEx"), control(control_), vertical(vertical_), color(::GetSysColor(COLOR_BTNFACE)) {
    WNDCLASSEXW wc{};
    wc.hInstance = TPanWnd::Module();
    wc.lpszClassName = L"QvGripSplitter";
    CreateWnd(wc, 0, WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left, r.bottom - r.top, parent);
}

TSplitterEx::~TSplitterEx() { DestroyWnd(); }

void TSplitterEx::Paint(HDC dc) {
    RECT rc{};
    ::GetClientRect(wnd, &rc);
    HBRUSH b = ::CreateSolidBrush(color);
    ::FillRect(dc, &rc, b);
    ::DeleteObject(b);
    for (const TPoint& p : GripDots(rc.right, rc.bottom, vertical)) {
        ::SetPixel(dc, p.x, p.y, ::GetSysColor(COLOR_BTNSHADOW));
        ::SetPixel(dc, p.x + 1, p.y, ::GetSysColor(COLOR_BTNHIGHLIGHT));
        ::SetPixel(dc, p.x, p.y + 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
        ::SetPixel(dc, p.x + 1, p.y + 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
    }
}

LRESULT TSplitterEx::Proc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_ERASEBKGND:
            return 1;
        case WM_SETCURSOR:
            ::SetCursor(::LoadCursorW(nullptr, vertical ? IDC_SIZEWE : IDC_SIZENS));
            return TRUE;
        case WM_LBUTTONDOWN: {
            RECT cr{};
            ::GetWindowRect(control, &cr);
            startSize = vertical ? cr.right - cr.left : cr.bottom - cr.top;
            dragStart = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ::ClientToScreen(wnd, &dragStart);
            dragging = true;
            ::SetCapture(wnd);
            return 0;
        }
        case WM_MOUSEMOVE:
            if (dragging) {
                POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
                ::ClientToScreen(wnd, &p);
                const int size =
                    std::max<int>(1, startSize + static_cast<int>(vertical ? p.x - dragStart.x : p.y - dragStart.y));
                RECT cr{}, sr{};
                ::GetWindowRect(control, &cr);
                ::GetWindowRect(wnd, &sr);
                HWND parent = ::GetParent(wnd);
                ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&cr), 2);
                ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&sr), 2);
                if (vertical) {
                    ::SetWindowPos(control, nullptr, 0, 0, size, cr.bottom - cr.top,
                                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
                    ::SetWindowPos(wnd, nullptr, cr.left + size, sr.top, 0, 0,
                                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                } else {
                    ::SetWindowPos(control, nullptr, 0, 0, cr.right - cr.left, size,
                                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
                    ::SetWindowPos(wnd, nullptr, sr.left, cr.top + size, 0, 0,
                                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                }
            }
            return 0;
        case WM_LBUTTONUP:
            dragging = false;
            if (::GetCapture() == wnd) ::ReleaseCapture();
            return 0;
    }
    return ::DefWindowProcW(wnd, msg, wParam, lParam);
}

} // namespace qv
