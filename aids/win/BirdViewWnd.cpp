#include "aids/win/BirdViewWnd.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/win/ModuleClasses.h"
#include "module/CmdHost.h"
#include "ui/win/SmallWnd.h"
#include "ui/PanBmp.h"

namespace qv {

namespace {

constexpr wchar_t kClass[] = L"QvBirdView";
constexpr TColor kPanel = 0xFFFFFF;
constexpr COLORREF kFrameColor = 0x7F7F00;
constexpr UINT_PTR kSubclassId = 0xB1D;
constexpr COLORREF kPinEdge = RGB(0xA0, 0xA0, 0xA0);

// The pin button's pictures: 0 unpinned, 1 pressed, 2 pinned, 3 under the mouse.
TBmpRsrc pinRsrc{4, false, L"bmpPin", nullptr, L"Pin/Unpin"};
TPixmap* PinPicture(int state) {
    TPNBmp* b = GetRsrcBmp(pinRsrc, kPanel);
    TPixmap* p = b ? b->GetItem(state) : nullptr;
    return p && !p->Empty() ? p : nullptr;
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

// A failing handler is answered with 0, as the pane's painting and mouse handling expect.
struct TBirdViewWnd::TPane final : TSmallWnd {
    explicit TPane(TBirdViewWnd& v) : TSmallWnd(L"BirdView", TFaultAnswer::Zero), view(v) {}
    TBirdViewWnd& view;
    HWND Create(HWND parent, const RECT& r) {
        WNDCLASSEXW wc{};
        wc.style = CS_DBLCLKS;
        wc.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)) /* IDC_ARROW */;
        wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = kClass;
        if (!CreateWnd(wc, WS_EX_CLIENTEDGE, WS_CHILD | WS_VISIBLE | WS_VSCROLL, r.left, r.top, r.right - r.left,
                       r.bottom - r.top, parent))
            return nullptr;
        ::SetWindowTextW(wnd, L"Bird's View");
        return wnd;
    }
    LRESULT Proc(UINT msg, WPARAM wp, LPARAM lp) override {
        // Messages during creation come before the view knows its window.
        return view.FWnd == wnd ? view.Handle(msg, wp, lp) : TSmallWnd::Proc(msg, wp, lp);
    }
    void Paint(HDC dc) override {
        if (view.FWnd == wnd) view.Paint(dc);
    }
};

TBirdViewWnd::TBirdViewWnd(HWND parent, const RECT& r, TEditCtrl* ec, HWND edWnd, int scale)
    : FEdWnd(edWnd),
      FEc(ec),
      FPic(std::max(200, ::GetSystemMetrics(SM_CYSCREEN)), kPanel),
      FBuf(kBirdBufW, kBirdBufH, kPanel),
      FScale(std::clamp(scale, 2, 10)) {
    // The capture buffer: a 32-bit top-down DIB the editor's page is copied into.
    const BITMAPINFO bi = TopDown32(kBirdBufW, kBirdBufH);
    FDibDC = ::CreateCompatibleDC(nullptr);
    FDib = ::CreateDIBSection(FDibDC, &bi, DIB_RGB_COLORS, &FDibBits, nullptr, 0);
    if (FDib) ::SelectObject(FDibDC, FDib);
    FPane = std::make_unique<TPane>(*this);
    FWnd = FPane->Create(parent, r);
    ::SetWindowSubclass(FEdWnd, &EditorProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
    // The pin button's hint.
    FTip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0,
                             0, FWnd, nullptr, ThisModule(), nullptr);
    if (FTip) {
        TOOLINFOW ti{};
        ti.cbSize = sizeof(ti);
        ti.uFlags = TTF_SUBCLASS;
        ti.hwnd = FWnd;
        ti.uId = 1;
        ti.rect = PinRect();
        ti.lpszText = const_cast<wchar_t*>(pinRsrc.hint);
        ::SendMessageW(FTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    }
}

TBirdViewWnd::~TBirdViewWnd() {
    ::RemoveWindowSubclass(FEdWnd, &EditorProc, kSubclassId);
    if (FMenu) ::DestroyMenu(FMenu);
    if (FTip) ::DestroyWindow(FTip);
    FPane.reset();
    FWnd = nullptr;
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

HMENU TBirdViewWnd::Menu() {
    if (!FMenu) {
        FMenu = ::CreatePopupMenu();
        HMENU scales = ::CreatePopupMenu();
        for (int id = bvScale2; id <= bvScale10; ++id)
            ::AppendMenuW(scales, MF_STRING, UINT_PTR(id), (L"x" + std::to_wstring(2 * (id - 10))).c_str());
        ::AppendMenuW(FMenu, MF_POPUP, reinterpret_cast<UINT_PTR>(scales), L"Scale");
        ::AppendMenuW(FMenu, MF_STRING, bvAutoScroll, L"Auto Scroll");
        ::AppendMenuW(FMenu, MF_SEPARATOR, 0, nullptr);
        ::AppendMenuW(FMenu, MF_STRING, bvRefresh, L"Refresh\tF5");
    }
    for (int id = bvScale2; id <= bvScale10; ++id)
        ::CheckMenuItem(FMenu, UINT(id), MF_BYCOMMAND | (2 * (id - 10) == FScale ? MF_CHECKED : MF_UNCHECKED));
    ::CheckMenuItem(FMenu, bvAutoScroll, MF_BYCOMMAND | (FAutoScroll ? MF_CHECKED : MF_UNCHECKED));
    return FMenu;
}

void TBirdViewWnd::MenuCommand(int id) {
    if (id >= bvScale2 && id <= bvScale10) {
        SetScale(2 * (id - 10));
    } else if (id == bvAutoScroll) {
        FAutoScroll = !FAutoScroll;
    } else if (id == bvRefresh) {
        Rebuild(true);
    } else if (id == bvPin) {
        if (setPinned) setPinned(!Pinned());
        const RECT r = PinRect();
        ::InvalidateRect(FWnd, &r, FALSE);
    }
}

RECT TBirdViewWnd::PinRect() const {
    RECT cr{};
    ::GetClientRect(FWnd, &cr);
    const TPixmap* p = PinPicture(0);
    const int w = (p ? p->width : 13) + 1, h = (p ? p->height : 13) + 2;
    return RECT{cr.right - w - 1, 1, cr.right - 1, 1 + h};
}

void TBirdViewWnd::SetPinHot(bool hot) {
    if (hot == FPinHot) return;
    FPinHot = hot;
    if (hot) {
        TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, FWnd, 0};
        ::TrackMouseEvent(&tme);
    }
    const RECT r = PinRect();
    ::InvalidateRect(FWnd, &r, FALSE);
}

// The pin's picture one pixel right of the button's left over the panel colour, then a grey
// line down its left edge (from a pixel above it) and along its bottom.
void TBirdViewWnd::PaintPin(HDC dc) {
    const RECT r = PinRect();
    HBRUSH white = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    ::FillRect(dc, &r, white);
    if (const TPixmap* p = PinPicture(FPinHot ? 3 : Pinned() ? 2 : 0)) {
        std::vector<std::uint32_t> rows(p->px.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            const TColor c = p->px[i];
            rows[i] = std::uint32_t(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
        }
        const BITMAPINFO bi = TopDown32(p->width, p->height);
        ::SetDIBitsToDevice(dc, r.left + 1, r.top + 1, DWORD(p->width), DWORD(p->height), 0, 0, 0, UINT(p->height),
                            rows.data(), &bi, DIB_RGB_COLORS);
    }
    HPEN pen = ::CreatePen(PS_SOLID, 1, kPinEdge);
    HGDIOBJ old = ::SelectObject(dc, pen);
    ::MoveToEx(dc, r.left, r.top - 1, nullptr);
    ::LineTo(dc, r.left, r.bottom);
    ::LineTo(dc, r.right, r.bottom);
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
}

int TBirdViewWnd::TopLine() { return std::max(0, FEc->GetCoordPos(FEc->GutterWidth() + 4, 4).y); }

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
    GuardBoundary(
        [] { return std::wstring(L"BirdView.Capture"); },
        [&] {
            const int lineCnt = FEc->GetLineCount();
            if (lineCnt <= 0) return;
            // The text's first and last line from the top line's place and the line height: the
            // coordinates of far lines do not fit the 16 bits some editors answer in.
            const int lineH = std::max(1, FEc->GetLineHeight());
            const int top = TopLine();
            const TPoint topAt = FEc->GetCoord(top, FEc->GetLinePos(top));
            const TPoint first{topAt.x, topAt.y - top * lineH};
            const TPoint last{first.x, first.y + (lineCnt - 1) * lineH};
            // The text alone: neither the gutter nor the target's bar at the right edge.
            TCmdHost* host = CmdHostOf(uintptr_t(FEdWnd));
            const int sideBar = host ? host->SideBarWidth() : 0;
            const TBirdCapture c = BirdCaptureAt(FEc->ClientRect(), FEc->GutterWidth(), sideBar, first, last, FScale);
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
            // The target's floating panes leave the picture: hidden, the text painted under
            // them, copied, and the panes shown again.
            if (host) {
                host->ShowFloatingPanes(false);
                ::UpdateWindow(FEdWnd);
            }
            HDC src = ::GetDC(FEdWnd);
            ::BitBlt(FDibDC, 0, 0, w, h, src, c.area.left, c.area.top, SRCCOPY);
            ::ReleaseDC(FEdWnd, src);
            if (host) host->ShowFloatingPanes(true);
            ::GdiFlush();
            // The DIB holds 0x00RRGGBB; the picture keeps 0x00BBGGRR.
            const auto* bits = static_cast<const std::uint32_t*>(FDibBits);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const std::uint32_t p = bits[size_t(y) * kBirdBufW + x];
                    FBuf.px[size_t(y) * kBirdBufW + x] = TColor(((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF));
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
    PaintPin(mem);
    ::BitBlt(dc, 0, 0, cr.right, cr.bottom, mem, 0, 0, SRCCOPY);
    ::SelectObject(mem, oldBmp);
    ::DeleteObject(bmp);
    ::DeleteDC(mem);
}

LRESULT TBirdViewWnd::Handle(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) { // WM_PAINT reaches Paint through the pane's base
        case WM_ERASEBKGND:
            return 1;
        case WM_TIMER:
            if (wp != kCaptureTimer) break;
            // A text view that paints in layers: its picture is taken once its paint has settled.
            ::KillTimer(FWnd, kCaptureTimer);
            Capture();
            return 0;
        case WM_SIZE:
            UpdateScrollBar();
            if (FTip) {
                TOOLINFOW ti{};
                ti.cbSize = sizeof(ti);
                ti.hwnd = FWnd;
                ti.uId = 1;
                ti.rect = PinRect();
                ::SendMessageW(FTip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&ti));
            }
            ::InvalidateRect(FWnd, nullptr, FALSE);
            break;
        case WM_CONTEXTMENU: {
            POINT pt{short(LOWORD(lp)), short(HIWORD(lp))};
            if (lp == -1) { // from the keyboard: at the pane's top-left
                pt = POINT{kPicX, kPicY};
                ::ClientToScreen(FWnd, &pt);
            }
            const int id = int(
                ::TrackPopupMenu(Menu(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, pt.x, pt.y, 0, FWnd, nullptr));
            if (id) MenuCommand(id);
            return 0;
        }
        case WM_MOUSELEAVE:
            SetPinHot(false);
            return 0;
        case WM_VSCROLL: {
            SCROLLINFO si{sizeof(si)};
            si.fMask = SIF_ALL;
            ::GetScrollInfo(FWnd, SB_VERT, &si);
            int pos = FOffset;
            switch (LOWORD(wp)) {
                case SB_LINEUP:
                    pos -= 10;
                    break;
                case SB_LINEDOWN:
                    pos += 10;
                    break;
                case SB_PAGEUP:
                    pos -= int(si.nPage);
                    break;
                case SB_PAGEDOWN:
                    pos += int(si.nPage);
                    break;
                case SB_THUMBTRACK:
                case SB_THUMBPOSITION:
                    pos = si.nTrackPos;
                    break;
                default:
                    break;
            }
            SetOffset(pos);
            return 0;
        }
        case WM_MOUSEWHEEL:
            SetOffset(FOffset - GET_WHEEL_DELTA_WPARAM(wp) / 2);
            return 0;
        case WM_KEYDOWN:
            if (wp == VK_F5) {
                Rebuild(true);
                return 0;
            }
            break;
        case WM_LBUTTONDOWN: {
            ::SetFocus(FWnd);
            const POINT at{short(LOWORD(lp)), short(HIWORD(lp))};
            const RECT pin = PinRect();
            if (::PtInRect(&pin, at)) {
                MenuCommand(bvPin);
                return 0;
            }
            if (FPic.Height() <= 0) return 0;
            const TRect client = FEc->ClientRect();
            FLinePer = (client.bottom - client.top) / std::max(1, FEc->GetLineHeight()) + 1;
            FLineCnt = FEc->GetLineCount();
            const int y = PicY(lp);
            FLastY = y;
            if (y < FFrame.y || y >= FFrame.y + FFrame.h) {
                // Outside the frame: the pressed place comes to the editor's middle.
                const int top = BirdPressLine(y, FLineCnt, FLinePer, FPic.Height(), y >= FFrame.y + FFrame.h,
                                              FEc->code == ecDimEdit);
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
            if (!FDragging) {
                const POINT at{short(LOWORD(lp)), short(HIWORD(lp))};
                const RECT pin = PinRect();
                SetPinHot(::PtInRect(&pin, at) != FALSE);
            }
            if (FDragging && (wp & MK_LBUTTON)) {
                const int y = PicY(lp);
                const int top =
                    BirdDragLine(y, FLineCnt, FLinePer, FPic.Height(), FFocusOffs, y > FLastY, FEc->code == ecDimEdit);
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
        default:
            break;
    }
    return ::DefWindowProcW(FWnd, msg, wp, lp);
}

LRESULT CALLBACK TBirdViewWnd::EditorProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
    const LRESULT r = ::DefSubclassProc(wnd, msg, wp, lp);
    auto* self = reinterpret_cast<TBirdViewWnd*>(ref);
    // After the editor handled it: its paint is captured, its caret's line noted.
    GuardBoundary([] { return std::wstring(L"BirdView.EditorProc"); },
                  [&] {
                      if (msg == WM_PAINT && self->FEc->code == ecWpfEdit) {
                          // Not for the paints a capture itself causes (its panes hidden and shown).
                          if (!self->FSaving && ::IsWindowVisible(self->FWnd)) {
                              ::SetTimer(self->FWnd, kCaptureTimer, 50, nullptr);
                              ::InvalidateRect(self->FWnd, nullptr, FALSE);
                          }
                      } else if (msg == WM_PAINT) {
                          self->Capture();
                      } else if (msg == WM_LBUTTONUP || msg == WM_KEYUP)
                          self->NoteCaret();
                      else if (msg == WM_VSCROLL || msg == WM_MOUSEWHEEL)
                          ::UpdateWindow(wnd);
                  });
    return r;
}

} // namespace qv
