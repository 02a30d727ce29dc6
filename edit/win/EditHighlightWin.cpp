// The Win32 half of line and rectangle highlighting: XOR-stretching the bitmap, repainting.
#include <windows.h>

#include "edit/win/EditHighlightWin.h"

namespace qv {

namespace {

void Invert(TWndHandle wnd, const TRect& r, void* bmpDC) {
    HDC dc = GetDC(wnd);
    if (!dc) return;
    StretchBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, static_cast<HDC>(bmpDC), 0, 0, 8, 8, SRCINVERT);
    ReleaseDC(wnd, dc);
}

void Repaint(TWndHandle wnd, const TRect* r) {
    RECT rc;
    if (r) rc = RECT{r->left, r->top, r->right, r->bottom};
    RedrawWindow(wnd, r ? &rc : nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

uint32_t Pixel(void* bmpDC) { return uint32_t(GetPixel(static_cast<HDC>(bmpDC), 0, 0)); }

// The kept bitmaps; freed with the process.
struct TSolid {
    HDC dc = nullptr;
    HBITMAP bmp = nullptr;
    COLORREF color = CLR_INVALID;
} solid[3];

void* SolidBitmap(int slot, uint32_t color) {
    if (slot < 0 || slot > 2) return nullptr;
    TSolid& s = solid[slot];
    if (!s.dc) {
        HDC screen = GetDC(nullptr);
        s.dc = CreateCompatibleDC(screen);
        s.bmp = CreateCompatibleBitmap(screen, 8, 8);
        ReleaseDC(nullptr, screen);
        if (!s.dc || !s.bmp) {
            if (s.dc) DeleteDC(s.dc);
            if (s.bmp) DeleteObject(s.bmp);
            s = TSolid{};
            return nullptr;
        }
        SelectObject(s.dc, s.bmp);
    }
    if (s.color != color) {
        HBRUSH b = CreateSolidBrush(color);
        RECT r{0, 0, 8, 8};
        FillRect(s.dc, &r, b);
        DeleteObject(b);
        s.color = color;
    }
    return s.dc;
}

} // namespace

void InstallWin32Highlight() { SetHiliSeam(THiliSeam{Invert, Repaint, Pixel, SolidBitmap}); }

} // namespace qv
