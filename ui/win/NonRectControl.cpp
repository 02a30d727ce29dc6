#include "ui/win/NonRectControl.h"

#include <windowsx.h>

#include <cstdlib>

#include "ui/win/GdiCanvas.h"
#include "ui/win/MenuIconsWin.h"
#include "ui/win/PanWnd.h"

namespace qv {

namespace {
const wchar_t* const shapedClass = L"QvShapedControl";

LRESULT CALLBACK ShapedProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* c = static_cast<TNonRectControl*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        ::SetWindowLongPtrW(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(c));
        if (c) c->wnd = wnd;
    }
    auto* c = reinterpret_cast<TNonRectControl*>(::GetWindowLongPtrW(wnd, GWLP_USERDATA));
    try {
        if (c && c->wnd == wnd) return c->Proc(msg, wParam, lParam);
    } catch (...) {
        // Nothing leaves a window procedure.
    }
    return ::DefWindowProcW(wnd, msg, wParam, lParam);
}
} // namespace

TNonRectControl::TNonRectControl(HWND parent_) : parent(parent_) {
    static bool registered = false;
    if (!registered) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = ShapedProc;
        wc.hInstance = TPanWnd::Module();
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = shapedClass;
        registered = ::RegisterClassExW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }
    ::CreateWindowExW(0, shapedClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 16, 16, parent, nullptr,
                      TPanWnd::Module(), this);
}

TNonRectControl::~TNonRectControl() {
    if (wnd) ::DestroyWindow(wnd);
}

void TNonRectControl::SetImage(const TPixmap& img) {
    image = img;
    ::SetWindowPos(wnd, nullptr, 0, 0, image.width, image.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!image.Empty()) {
        HRGN rgn = ::CreateRectRgn(0, 0, 0, 0);
        for (const TRect& r : ShapeRuns(image, image.TransparentColor())) {
            HRGN part = ::CreateRectRgn(r.left, r.top, r.right, r.bottom);
            ::CombineRgn(rgn, rgn, part, RGN_OR);
            ::DeleteObject(part);
        }
        ::SetWindowRgn(wnd, rgn, TRUE); // the window owns the region from here
    }
    ::InvalidateRect(wnd, nullptr, FALSE);
}

void TNonRectControl::SetImageOut(const TPixmap& img) {
    imageOut = img;
    ::InvalidateRect(wnd, nullptr, FALSE);
}

TRect TNonRectControl::AlignArea() const {
    RECT c{};
    ::GetClientRect(parent, &c);
    return {c.left + margins.left, c.top + margins.top, c.right - margins.right, c.bottom - margins.bottom};
}

void TNonRectControl::SetPosition(TPoint pt) {
    place = PlaceInArea(pt, image.width, image.height, AlignArea());
    ::SetWindowPos(wnd, nullptr, place.pos.x, place.pos.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TNonRectControl::Realign() { SetPosition(AnchoredPos(place, AlignArea())); }

void TNonRectControl::Paint(HDC dc) {
    const TPixmap& p = Lit() || imageOut.Empty() ? image : imageOut;
    if (p.Empty()) return;
    HBITMAP b = PixmapToBitmap(p);
    HDC mem = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(mem, b);
    ::BitBlt(dc, 0, 0, p.width, p.height, mem, 0, 0, SRCCOPY);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
    ::DeleteObject(b);
}

LRESULT TNonRectControl::Proc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = ::BeginPaint(wnd, &ps);
            Paint(dc);
            ::EndPaint(wnd, &ps);
            return 0;
        }
        case WM_PRINTCLIENT:
            Paint(reinterpret_cast<HDC>(wParam));
            return 0;
        case WM_DRAWITEM:
            if (lParam && DrawMenuIconItem(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam))) return TRUE;
            break;
        case WM_MEASUREITEM:
            if (lParam && MeasureMenuIconItem(*reinterpret_cast<MEASUREITEMSTRUCT*>(lParam), wnd)) return TRUE;
            break;
        case WM_COMMAND:
            return ::SendMessageW(parent, WM_COMMAND, wParam, lParam);
        case WM_MOUSEMOVE: {
            if (!over && dragging == 0 && !popupShown) {
                over = true;
                TRACKMOUSEEVENT t{sizeof(t), TME_LEAVE, wnd, 0};
                ::TrackMouseEvent(&t);
                ::InvalidateRect(wnd, nullptr, FALSE);
            }
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (dragging == 1 && (std::abs(p.x - dragStart.x) >= shapedDragDistance ||
                                  std::abs(p.y - dragStart.y) >= shapedDragDistance))
                dragging = 2;
            if (dragging == 2) SetPosition({p.x + place.pos.x - dragStart.x, p.y + place.pos.y - dragStart.y});
            return 0;
        }
        case WM_MOUSELEAVE:
            over = false;
            if (dragging == 0 && !popupShown) ::InvalidateRect(wnd, nullptr, FALSE);
            return 0;
        case WM_LBUTTONDOWN:
            if (allowMove) {
                dragging = 1;
                ::SetCapture(wnd);
                dragStart = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            }
            return 0;
        case WM_LBUTTONUP: {
            const bool wasDrag = dragging == 2;
            if (dragging != 0) {
                if (::GetCapture() == wnd) ::ReleaseCapture();
                dragging = 0;
            }
            if (wasDrag) return 0;
            if (!menu) {
                if (onClick) onClick();
                return 0;
            }
            RECT r{};
            ::GetWindowRect(wnd, &r);
            const bool right = place.alignCorner & 1, bottom = place.alignCorner & 2;
            const UINT flags = (right ? TPM_RIGHTALIGN : TPM_LEFTALIGN) | (bottom ? TPM_BOTTOMALIGN : TPM_TOPALIGN);
            popupShown = true;
            ++menuOpened;
            ::TrackPopupMenu(menu, flags, right ? r.right : r.left, bottom ? r.top : r.bottom, 0, wnd, nullptr);
            popupShown = false;
            ::InvalidateRect(wnd, nullptr, FALSE);
            return 0;
        }
        case WM_NCDESTROY: {
            HWND w = wnd;
            wnd = nullptr;
            return ::DefWindowProcW(w, msg, wParam, lParam);
        }
        default:
            break;
    }
    return ::DefWindowProcW(wnd, msg, wParam, lParam);
}

} // namespace qv
