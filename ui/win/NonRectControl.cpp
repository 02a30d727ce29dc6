/*
 * Runs a child window cut to the shape of its picture, which can be dragged, lights up under the
 * pointer and opens a menu or runs a callback on a click. SetImage gives the size and region, and
 * SetPosition uses that size to place the window and note its nearest corner, so the picture
 * should be set first. Proc turns mouse messages into the dragging and hover state that Lit reads
 * and Paint shows. The menu is tracked with this window as its owner, so the menu's messages
 * arrive in Proc too.
 */
#include "ui/win/NonRectControl.h"

#include <windowsx.h>

#include <cstdlib>
#include <mutex>

#include "ui/win/GdiCanvas.h"
#include "ui/win/MenuIconsWin.h"
#include "ui/win/PanWnd.h"

namespace qv {

namespace {
const wchar_t* const shapedClass = L"QvShapedControl";
} // namespace

// The class is registered while a control lives and taken away with the last one, so a module
// unloaded from a host leaves no class behind that points into its code (a later load would
// otherwise find the class still registered and create windows on a procedure that is gone).
static int liveControls = 0;
// liveControls is changed and tested only while this is held.
static std::mutex classLock;

TNonRectControl::TNonRectControl(HWND parent_) : TSmallWnd(L"TNonRectControl"), parent(parent_) {
    {
        std::lock_guard<std::mutex> lock(classLock);
        ++liveControls;
    }
    WNDCLASSEXW wc{};
    wc.hInstance = TPanWnd::Module();
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = shapedClass;
    // The 16 by 16 size at the parent's origin lasts until SetImage and SetPosition are called.
    CreateWnd(wc, 0, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 16, 16, parent);
}

TNonRectControl::~TNonRectControl() {
    // Reaches the local flag of a TrackMenu call that is still waiting for its menu to close.
    if (freedFlag) *freedFlag = true;
    // The window has to go first, as Windows refuses to unregister a class that still has windows.
    DestroyWnd();
    std::lock_guard<std::mutex> lock(classLock);
    if (--liveControls == 0) ::UnregisterClassW(shapedClass, TPanWnd::Module());
}

void TNonRectControl::SetImage(const TPixmap& img) {
    image = img;
    ::SetWindowPos(wnd, nullptr, 0, 0, image.width, image.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // An empty picture makes the window 0 by 0 and leaves the former region in place.
    if (!image.Empty()) {
        // Starts empty and grows by one rectangle for each run of ShapeRuns. Points outside the
        // finished region are neither drawn nor hit by the mouse.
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
    // For a client area of 400 by 300 and margins of 10 on every side, the area is 10, 10, 390,
    // 290.
    return {c.left + margins.left, c.top + margins.top, c.right - margins.right, c.bottom - margins.bottom};
}

void TNonRectControl::SetPosition(TPoint pt) {
    place = PlaceInArea(pt, image.width, image.height, AlignArea());
    ::SetWindowPos(wnd, nullptr, place.pos.x, place.pos.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Works from the corner kept in place, so after the parent is resized the control follows that
// corner.
void TNonRectControl::Realign() { SetPosition(AnchoredPos(place, AlignArea())); }

void TNonRectControl::Paint(HDC dc) {
    // The second picture shows only while the control is not lit; when none is set, the main
    // picture serves both states.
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

void TNonRectControl::Click() {
    if (!menu) {
        if (onClick) onClick();
        return;
    }
    TrackMenu();
}

bool TNonRectControl::TrackMenu() {
    if (!menu || !wnd) return true;
    RECT r{};
    ::GetWindowRect(wnd, &r);
    // Bit 1 of alignCorner means right and bit 2 means bottom. With 3 the menu's right edge lines
    // up with the control's right edge and its bottom edge with the control's top, so it opens
    // upwards.
    const bool right = place.alignCorner & 1, bottom = place.alignCorner & 2;
    const UINT flags = (right ? TPM_RIGHTALIGN : TPM_LEFTALIGN) | (bottom ? TPM_BOTTOMALIGN : TPM_TOPALIGN);
    popupShown = true;
    ++menuOpened;
    ::InvalidateRect(wnd, nullptr, FALSE); // lit while the menu is open
    ::UpdateWindow(wnd);
    // TrackPopupMenu handles messages until the menu closes, and the control may be destroyed
    // meanwhile. The flag lives on the stack, so it can still be read when the members are gone.
    bool freed = false;
    freedFlag = &freed;
    ::TrackPopupMenu(menu, flags, right ? r.right : r.left, bottom ? r.top : r.bottom, 0, wnd, nullptr);
    if (freed) return false;
    // Must be cleared before this function returns, or the destructor would write to a variable
    // that no longer exists.
    freedFlag = nullptr;
    popupShown = false;
    if (wnd) ::InvalidateRect(wnd, nullptr, FALSE);
    return true;
}

LRESULT TNonRectControl::Proc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_ERASEBKGND:
            return 1;
        case WM_DRAWITEM:
            if (lParam && DrawMenuIconItem(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam))) return TRUE;
            break;
        case WM_MEASUREITEM:
            if (lParam && MeasureMenuIconItem(*reinterpret_cast<MEASUREITEMSTRUCT*>(lParam), wnd)) return TRUE;
            break;
        case WM_COMMAND:
            // The chosen command comes to this window as the menu's owner and is passed to the
            // parent.
            return ::SendMessageW(parent, WM_COMMAND, wParam, lParam);
        case WM_MOUSEMOVE: {
            if (!over && dragging == 0 && !popupShown) {
                over = true;
                // Windows reports a leave once for each request, so a new one is made every time
                // over turns true.
                TRACKMOUSEEVENT t{sizeof(t), TME_LEAVE, wnd, 0};
                ::TrackMouseEvent(&t);
                ::InvalidateRect(wnd, nullptr, FALSE);
            }
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            // Until the pointer has moved this far on one axis, the press still counts as a click.
            if (dragging == 1 && (std::abs(p.x - dragStart.x) >= shapedDragDistance ||
                                  std::abs(p.y - dragStart.y) >= shapedDragDistance))
                dragging = 2;
            // p is relative to the window, which moves along. With the window at 100, the press at
            // 5 and the pointer at 12, the new position is 107; the same pointer then reads 5 and
            // the window stays there.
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
            // Read before dragging is reset. With allowMove off, dragging stays 0 and the release
            // still counts as a click.
            const bool wasDrag = dragging == 2;
            if (dragging != 0) {
                if (::GetCapture() == wnd) ::ReleaseCapture();
                dragging = 0;
            }
            // Nothing of the control may be used after this, because the click can end with it
            // destroyed.
            if (!wasDrag) Click();
            return 0;
        }
        default:
            break;
    }
    return ::DefWindowProcW(wnd, msg, wParam, lParam);
}

} // namespace qv
