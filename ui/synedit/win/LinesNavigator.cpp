/*
 * Turns one colour per memo line into a cached bitmap and copies that bitmap at each paint, so
 * scrolling the memo costs no new layout. The red rectangle is not part of the bitmap: Paint draws
 * it over the copy from the memo's present first visible line. A timer compares that line with the
 * last one seen and asks for a repaint when it moved. hltLines is the shared input, and the line
 * height found while drawing the bitmap is what later turns a mouse position into a line.
 */
#include "ui/synedit/win/LinesNavigator.h"

#include <stdexcept>

#include "Scintilla.h"
#include "ui/synedit/win/SynMemo.h"

namespace qv {

// The probe comes before any window exists, so a refused memo leaves nothing to destroy. The
// height of 10 is just a start value, and the owner sizes the strip afterwards.
TEditorLinesNavigator::TEditorLinesNavigator(HWND parent, HWND memo)
    : TSmallWnd(L"TEditorLinesNavigator"), memo_(memo) {
    if (!memo || ::SendMessageW(memo, WM_QV_MEMOPROBE, 0, 0) != 1)
        throw std::invalid_argument("Only TSyntaxMemo is allowed as owner");
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof cls;
    cls.lpszClassName = L"TQvEditorLinesNavigator";
    cls.hbrBackground = nullptr; // the bitmap covers the strip: nothing to erase, nothing flickers
    cls.hCursor = ::LoadCursorW(nullptr, IDC_HAND);
    CreateWnd(cls, 0, WS_CHILD | WS_VISIBLE, 0, 0, kWidth, 10, parent);
    // The memo tells its parent, not the strip, when it scrolls: the strip looks for itself.
    if (wnd) ::SetTimer(wnd, kScrollTimer, 150, nullptr);
}

// The window goes before the bitmap, so no paint can reach a deleted bitmap.
TEditorLinesNavigator::~TEditorLinesNavigator() {
    DestroyWnd();
    if (bmp_) ::DeleteObject(bmp_);
}

void TEditorLinesNavigator::MakeChangesImg() {
    if (!wnd) return;
    dirty_ = false;
    RECT r{};
    ::GetClientRect(wnd, &r);
    const int w = r.right, h = r.bottom;
    if (bmp_) ::DeleteObject(bmp_), bmp_ = nullptr;
    HDC screen = ::GetDC(wnd);
    // A side of zero is raised to one pixel to get a usable bitmap, while bmpW_ and bmpH_ keep the
    // real size.
    bmp_ = ::CreateCompatibleBitmap(screen, std::max(1, w), std::max(1, h));
    HDC dc = ::CreateCompatibleDC(screen);
    ::ReleaseDC(wnd, screen);
    HGDIOBJ old = ::SelectObject(dc, bmp_);
    bmpW_ = w, bmpH_ = h;
    RECT all{0, 0, w, h};
    HBRUSH white = ::CreateSolidBrush(RGB(255, 255, 255));
    ::FillRect(dc, &all, white);
    ::DeleteObject(white);
    const TNavLayout l = NavBars(hltLines, w, h);
    // Kept for ScrollTo, which must divide the strip exactly as these bars did.
    chHeight_ = l.chHeight;
    for (const TNavBar& b : l.bars) {
        HBRUSH br = ::CreateSolidBrush(COLORREF(b.colour));
        RECT br_r{b.left, b.top, b.right, b.bottom};
        ::FillRect(dc, &br_r, br);
        ::DeleteObject(br);
    }
    HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(192, 192, 192));
    HGDIOBJ op = ::SelectObject(dc, pen), ob = ::SelectObject(dc, ::GetStockObject(HOLLOW_BRUSH));
    ::Rectangle(dc, 0, 0, w, h);
    ::SelectObject(dc, op), ::SelectObject(dc, ob);
    ::DeleteObject(pen);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::InvalidateRect(wnd, nullptr, FALSE);
}

void TEditorLinesNavigator::Paint(HDC dc) {
    // MakeChangesImg clears dirty_ before it invalidates, so a further paint that it causes just
    // copies the finished bitmap.
    if (!bmp_ || dirty_) MakeChangesImg();
    if (bmp_) {
        HDC mem = ::CreateCompatibleDC(dc);
        HGDIOBJ old = ::SelectObject(mem, bmp_);
        ::BitBlt(dc, 0, 0, bmpW_, bmpH_, mem, 0, 0, SRCCOPY);
        ::SelectObject(mem, old);
        ::DeleteDC(mem);
    }
    RECT r{}, mr{};
    ::GetClientRect(wnd, &r);
    ::GetClientRect(memo_, &mr);
    const int first = int(::SendMessageW(memo_, SCI_GETFIRSTVISIBLELINE, 0, 0));
    int top = 0, bottom = 0;
    if (!NavVisibleRect(int(hltLines.size()), r.bottom, first, mr.bottom, top, bottom)) return;
    HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ op = ::SelectObject(dc, pen), ob = ::SelectObject(dc, ::GetStockObject(HOLLOW_BRUSH));
    ::Rectangle(dc, 1, top + 1, r.right - 1, bottom + 1);
    ::SelectObject(dc, op), ::SelectObject(dc, ob);
    ::DeleteObject(pen);
}

// A tick with an unmoved memo ends after one message, without a repaint. lastFirst_ starts at -1,
// so the first tick counts as a move.
void TEditorLinesNavigator::MemoScrolled() {
    const int first = int(::SendMessageW(memo_, SCI_GETFIRSTVISIBLELINE, 0, 0));
    if (first == lastFirst_) return;
    lastFirst_ = first;
    if (!hltLines.empty()) ::InvalidateRect(wnd, nullptr, FALSE); // the visible-part rectangle follows
}

void TEditorLinesNavigator::ScrollTo(int y) {
    const int line = NavLineAt(y, int(hltLines.size()), chHeight_);
    const LRESULT onScreen = ::SendMessageW(memo_, SCI_LINESONSCREEN, 0, 0);
    ::SendMessageW(memo_, SCI_SETFIRSTVISIBLELINE, WPARAM(std::max<LRESULT>(0, line - onScreen / 2)), 0);
    ::SendMessageW(memo_, SCI_SETXOFFSET, 0, 0);
    ::InvalidateRect(wnd, nullptr, FALSE);
}

void TEditorLinesNavigator::SetLineCount(int n) {
    hltLines.assign(size_t(std::max(0, n)), 0);
    MakeChangesImg();
}

void TEditorLinesNavigator::Mark(int line, uint32_t colour) {
    // A line outside the count set by SetLineCount is ignored.
    if (line >= 0 && size_t(line) < hltLines.size()) hltLines[size_t(line)] = colour;
    // Hits come one by one: the strip is drawn again once, when it paints next.
    dirty_ = true;
    if (wnd) ::InvalidateRect(wnd, nullptr, FALSE);
}

std::vector<bool> TEditorLinesNavigator::Marks() const {
    std::vector<bool> v;
    for (uint32_t c : hltLines) v.push_back(c != 0);
    return v;
}

LRESULT TEditorLinesNavigator::Proc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_ERASEBKGND:
            return 1;
        case WM_TIMER:
            if (wParam == kScrollTimer) MemoScrolled();
            return 0;
        case WM_SIZE:
            if (::IsWindowVisible(wnd)) MakeChangesImg();
            return 0;
        case WM_LBUTTONDOWN:
            ::SetCapture(wnd);
            // The cast to short keeps the sign: with the mouse captured, a drag above the strip
            // gives a negative y.
            ScrollTo(short(HIWORD(lParam)));
            return 0;
        case WM_MOUSEMOVE:
            if (::GetCapture() == wnd) ScrollTo(short(HIWORD(lParam)));
            return 0;
        case WM_LBUTTONUP:
            if (::GetCapture() == wnd) ::ReleaseCapture();
            return 0;
        default:
            break;
    }
    return TSmallWnd::Proc(msg, wParam, lParam);
}

} // namespace qv
