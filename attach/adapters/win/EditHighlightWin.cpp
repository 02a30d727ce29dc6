// The Win32 half of line and rectangle highlighting: XOR-stretching the bitmap, repainting.
#include <windows.h>

#include "attach/adapters/win/EditHighlightWin.h"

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

} // namespace

void InstallWin32Highlight() { SetHiliSeam(THiliSeam{Invert, Repaint, Pixel}); }

} // namespace qv
