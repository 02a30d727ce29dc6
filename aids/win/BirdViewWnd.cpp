#include "aids/win/BirdViewWnd.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/win/ModuleClasses.h"

namespace qv {

namespace {

constexpr wchar_t kClass[] = L"QvBirdView";
constexpr TColor kPanel = 0xFFFFFF;
constexpr COLORREF kFrameColor = 0x7F7F00;
constexpr UINT_PTR kSubclassId = 0xB1D;

void RegisterPaneClass() {
    WNDCLASSEXW wc{sizeof(wc)};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)) /* IDC_ARROW */;
    wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kClass;
    RegisterModuleClass(wc);
}

// A 32-bit top-down device-independent bitmap of w x h pixels.
BITMAPINFO TopDown32(int w, int h) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    return bi;
}

} // namespace

TBirdViewWnd::TBirdViewWnd(HWND parent, const RECT& r, TEditCtrl* ec, HWND edWnd, int scale)
    : FEdWnd(edWnd), FEc(ec), FPic(std::max(200, ::GetSystemMetrics(SM_CYSCREEN)), kPanel),
      FBuf(kBirdBufW, kBirdBufH, kPanel), FScale(std::clamp(scale, 2, 10)) {
    RegisterPaneClass();
    // The capture buffer: a 32-bit top-down DIB the editor's page is copied into.
    const BITMAPINFO bi = TopDown32(kBirdBufW, kBirdBufH);
    FDibDC = ::CreateCompatibleDC(nullptr);
    FDib = ::CreateDIBSection(FDibDC, &bi, DIB_RGB_COLORS, &FDibBits, nullptr, 0);
    if (FDib) ::SelectObject(FDibDC, FDib);
    FWnd = ::CreateWindowExW(WS_EX_CLIENTEDGE, kClass, L"Bird's View", WS_CHILD | WS_VISIBLE | WS_VSCROLL, r.left,
                             r.top, r.right - r.left, r.bottom - r.top, parent, nullptr, ThisModule(), nullptr);
    ::SetWindowLongPtrW(FWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SetWindowLongPtrW(FWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PaneProc));
    ::SetWindowSubclass(FEdWnd, &EditorProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
}

TBirdViewWnd::~TBirdViewWnd() {
    ::RemoveWindowSubclass(FEdWnd, &EditorProc, kSubclassId);
    if (FWnd) {
        ::SetWindowLongPtrW(FWnd, GWLP_USERDATA, 0);
        ::DestroyWindow(FWnd);
    }
    if (FDibDC) ::DeleteDC(FDibDC);
    if (FDib) ::DeleteObject(FDib);
}

void TBirdViewWnd::Clear() {
    FPic.Clear();
    FPrevCnt = FPrevLine = -1;
    if (FWnd) ::InvalidateRect(FWnd, nullptr, TRUE);
}

void TBirdViewWnd::SetScale(int scale) {
    scale = std::clamp(scale - scale % 2, 2, 10);
    if (scale == FScale) return;
    FScale = scale;
    Clear();
    Rebuild(false);
}

int TBirdViewWnd::TopLine() {
    return std::max(0, FEc->GetCoordPos(4, 4).y);
}

void TBirdViewWnd::NoteCaret() {
    TEditPos sel{};
    if (FEc->GetCurSel(&sel) < 0) return;
    const int line = sel.eLine;
    if (line == FPrevLine) return;
    FPrevTop = line * std::max(1, FEc->GetLineHeight());
    FPrevLine = line;
}

void TBirdViewWnd::Capture() {
    if (FSaving || !FDib || !::IsWindowVisible(FWnd)) return;
    FSaving = true;
    GuardBoundary([] { return std::wstring(L"BirdView.Capture"); }, [&] {
        const int lineCnt = FEc->GetLineCount();
        if (lineCnt <= 0) return;
        // The text's first and last line from the top line's place and the line height: the
        // coordinates of far lines do not fit the 16 bits some editors answer in.
        const int lineH = std::max(1, FEc->GetLineHeight());
        const int top = TopLine();
        const TPoint topAt = FEc->GetCoord(top, FEc->GetLinePos(top));
        const TPoint first{topAt.x, topAt.y - top * lineH};
        const TPoint last{first.x, first.y + (lineCnt - 1) * lineH};
        const TBirdCapture c = BirdCaptureAt(FEc->ClientRect(), 0, 0, first, last, FScale);
        if (c.empty) return;
        const int oldH = FPic.Height();
        FPic.Resize(c.picW, c.picH);
        const int growth = FPic.Height() - oldH;
        if (lineCnt != FPrevCnt) {
            // Lines came or went: the picture below the caret's former line follows them.
            if (FPrevCnt >= 0 && growth) FPic.Scroll(FPrevTop / FScale, growth);
            FPrevCnt = lineCnt;
            FPrevLine = -1;
            NoteCaret();
        }
        FFrame = c.frame;
        const int w = c.area.right - c.area.left, h = c.area.bottom - c.area.top;
        HDC src = ::GetDC(FEdWnd);
        ::BitBlt(FDibDC, 0, 0, w, h, src, c.area.left, c.area.top, SRCCOPY);
        ::ReleaseDC(FEdWnd, src);
        ::GdiFlush();
        // The DIB holds 0x00RRGGBB; the picture keeps 0x00BBGGRR.
        const auto* bits = static_cast<const std::uint32_t*>(FDibBits);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint32_t p = bits[size_t(y) * kBirdBufW + x];
                FBuf.px[size_t(y) * kBirdBufW + x] =
                    TColor(((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF));
            }
        int ow = 0, oh = 0;
        ShrinkPixels(FBuf, w, h, FScale, ow, oh);
        FPic.Save(FBuf, FFrame.x, FFrame.y, ow, oh);
        if (FAutoScroll) {
            RECT cr{};
            ::GetClientRect(FWnd, &cr);
            SetOffset(BirdAutoScroll(FOffset, cr.bottom - kPicY, FFrame));
        }
        if (!FNoRefresh) {
            UpdateScrollBar();
            ::InvalidateRect(FWnd, nullptr, FALSE);
        }
    });
    FSaving = false;
}

bool TBirdViewWnd::Rebuild(bool force) {
    const int lineCnt = FEc->GetLineCount();
    if (force && lineCnt > kBirdAskLines && AskQuestion(BirdAskText(lineCnt)) != mb::IdYes) return false;
    FPic.Clear();
    FPrevCnt = FPrevLine = -1;
    const int lineH = std::max(1, FEc->GetLineHeight());
    const TRect client = FEc->ClientRect();
    const int perPage = (client.bottom - client.top) / lineH;
    const int top = TopLine();
    const TBirdRange range = BirdRebuildRange(force, lineCnt, perPage, top, FScale);
    if (range.single) {
        Capture();
        return true;
    }
    FAutoScroll = false;
    FNoRefresh = true;
    // Each scroll makes the editor paint, and its paint is captured.
    for (int line = range.first; line < range.last; line += perPage) {
        FEc->ScrollTopLine(line);
        ::UpdateWindow(FEdWnd);
        Capture();
    }
    FEc->ScrollTopLine(std::max(0, range.last - 1));
    ::UpdateWindow(FEdWnd);
    Capture();
    FAutoScroll = true;
    FNoRefresh = false;
    FEc->ScrollTopLine(top);
    ::UpdateWindow(FEdWnd);
    RECT cr{};
    ::GetClientRect(FWnd, &cr);
    const int viewH = cr.bottom - kPicY;
    SetOffset(BirdCentreOffset(viewH, FFrame, FPic.Height() - viewH + 10));
    UpdateScrollBar();
    ::InvalidateRect(FWnd, nullptr, FALSE);
    return true;
}

void TBirdViewWnd::SetOffset(int offset) {
    RECT cr{};
    ::GetClientRect(FWnd, &cr);
    const int maxOff = std::max(0, FPic.Height() - int(cr.bottom) + 10);
    offset = std::clamp(offset, 0, maxOff);
    if (offset == FOffset) return;
    FOffset = offset;
    if (!FNoRefresh) {
        UpdateScrollBar();
        ::InvalidateRect(FWnd, nullptr, FALSE);
    }
}

void TBirdViewWnd::UpdateScrollBar() {
    RECT cr{};
    ::GetClientRect(FWnd, &cr);
    SCROLLINFO si{sizeof(si)};
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = std::max(0, FPic.Height() + 10);
    si.nPage = UINT(std::max(0L, cr.bottom));
    si.nPos = FOffset;
    ::SetScrollInfo(FWnd, SB_VERT, &si, TRUE);
}

void TBirdViewWnd::Paint(HDC dc) {
    RECT cr{};
    ::GetClientRect(FWnd, &cr);
    const int w = std::min(FPic.Width(), int(cr.right) - kPicX);
    const int h = int(cr.bottom);
    HBRUSH white = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    // Off screen first, so the frame's exclusive-or never flickers.
    HDC mem = ::CreateCompatibleDC(dc);
    HBITMAP bmp = ::CreateCompatibleBitmap(dc, cr.right, cr.bottom);
    HGDIOBJ oldBmp = ::SelectObject(mem, bmp);
    ::FillRect(mem, &cr, white);
    if (w > 0) {
        std::vector<std::uint32_t> rows(size_t(w) * size_t(std::max(1, h)));
        int shown = 0;
        for (int y = 0; y + kPicY < h && y + FOffset < FPic.Height(); ++y, ++shown)
            for (int x = 0; x < w; ++x) {
                const TColor c = FPic.Pixel(x, y + FOffset);
                rows[size_t(y) * w + x] = std::uint32_t(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
            }
        if (shown > 0) {
            const BITMAPINFO bi = TopDown32(w, shown);
            ::SetDIBitsToDevice(mem, kPicX, kPicY, DWORD(w), DWORD(shown), 0, 0, 0, UINT(shown), rows.data(), &bi,
                                DIB_RGB_COLORS);
        }
    }
    if (FPic.Height() > 0) {
        HPEN pen = ::CreatePen(PS_SOLID, 2, kFrameColor);
        HGDIOBJ oldPen = ::SelectObject(mem, pen);
        HGDIOBJ oldBrush = ::SelectObject(mem, ::GetStockObject(NULL_BRUSH));
        const int oldRop = ::SetROP2(mem, R2_XORPEN);
        const int x = kPicX + FFrame.x, y = kPicY + FFrame.y - FOffset;
        ::Rectangle(mem, x - 3, y - 1, x + FFrame.w + 3, y + FFrame.h + 1);
        ::SetROP2(mem, oldRop);
        ::SelectObject(mem, oldBrush);
        ::SelectObject(mem, oldPen);
        ::DeleteObject(pen);
    }
    ::BitBlt(dc, 0, 0, cr.right, cr.bottom, mem, 0, 0, SRCCOPY);
    ::SelectObject(mem, oldBmp);
    ::DeleteObject(bmp);
    ::DeleteDC(mem);
}

LRESULT CALLBACK TBirdViewWnd::PaneProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<TBirdViewWnd*>(::GetWindowLongPtrW(wnd, GWLP_USERDATA));
    if (!self) return ::DefWindowProcW(wnd, msg, wp, lp);
    return GuardBoundary(LRESULT(0), [] { return std::wstring(L"BirdView.WndProc"); },
                         [&] { return self->Handle(msg, wp, lp); });
}

LRESULT TBirdViewWnd::Handle(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = ::BeginPaint(FWnd, &ps);
            Paint(dc);
            ::EndPaint(FWnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND: return 1;
        case WM_SIZE: UpdateScrollBar(); break;
        case WM_VSCROLL: {
            SCROLLINFO si{sizeof(si)};
            si.fMask = SIF_ALL;
            ::GetScrollInfo(FWnd, SB_VERT, &si);
            int pos = FOffset;
            switch (LOWORD(wp)) {
                case SB_LINEUP: pos -= 10; break;
                case SB_LINEDOWN: pos += 10; break;
                case SB_PAGEUP: pos -= int(si.nPage); break;
                case SB_PAGEDOWN: pos += int(si.nPage); break;
                case SB_THUMBTRACK:
                case SB_THUMBPOSITION: pos = si.nTrackPos; break;
                default: break;
            }
            SetOffset(pos);
            return 0;
        }
        case WM_MOUSEWHEEL: SetOffset(FOffset - GET_WHEEL_DELTA_WPARAM(wp) / 2); return 0;
        case WM_KEYDOWN:
            if (wp == VK_F5) {
                Rebuild(true);
                return 0;
            }
            break;
        case WM_LBUTTONDOWN: {
            ::SetFocus(FWnd);
            if (FPic.Height() <= 0) return 0;
            const TRect client = FEc->ClientRect();
            FLinePer = (client.bottom - client.top) / std::max(1, FEc->GetLineHeight()) + 1;
            FLineCnt = FEc->GetLineCount();
            const int y = PicY(lp);
            FLastY = y;
            if (y < FFrame.y || y >= FFrame.y + FFrame.h) {
                // Outside the frame: the pressed place comes to the editor's middle.
                const int top = BirdPressLine(y, FLineCnt, FLinePer, FPic.Height(), y >= FFrame.y + FFrame.h, false);
                FEc->ScrollTopLine(top);
                FLineTop = top;
                FFocusOffs = 0.5;
            } else {
                FFocusOffs = FFrame.h > 0 ? double(y - FFrame.y) / FFrame.h : 0.5;
                FLineTop = -1;
            }
            FDragging = true;
            ::SetCapture(FWnd);
            return 0;
        }
        case WM_MOUSEMOVE:
            if (FDragging && (wp & MK_LBUTTON)) {
                const int y = PicY(lp);
                const int top = BirdDragLine(y, FLineCnt, FLinePer, FPic.Height(), FFocusOffs, y > FLastY, false);
                FLastY = y;
                if (top != FLineTop) {
                    FEc->ScrollTopLine(top);
                    FLineTop = top;
                }
            }
            return 0;
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED:
            if (FDragging) {
                FDragging = false;
                if (msg == WM_LBUTTONUP) ::ReleaseCapture();
            }
            return 0;
        default: break;
    }
    return ::DefWindowProcW(FWnd, msg, wp, lp);
}

LRESULT CALLBACK TBirdViewWnd::EditorProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
    const LRESULT r = ::DefSubclassProc(wnd, msg, wp, lp);
    auto* self = reinterpret_cast<TBirdViewWnd*>(ref);
    // After the editor handled it: its paint is captured, its caret's line noted.
    GuardBoundary([] { return std::wstring(L"BirdView.EditorProc"); }, [&] {
        if (msg == WM_PAINT)
            self->Capture();
        else if (msg == WM_LBUTTONUP || msg == WM_KEYUP)
            self->NoteCaret();
        else if (msg == WM_VSCROLL || msg == WM_MOUSEWHEEL)
            ::UpdateWindow(wnd);
    });
    return r;
}

} // namespace qv
