/*
 * Runs a topmost hint window that never takes activation, yet reacts to hovering and clicks. The
 * model m keeps the kind of hint, its text and the zone under the pointer, while the window adds
 * measuring, timers, a scroll bar and mouse input. ShowHint measures the text, works out a place
 * and hands over to ActivateHint; from then on Proc tracks the zone, and Click acts on it
 * according to m.code, mostly by hiding the hint and calling data. Fading, the display limit and
 * the check for a pointer that has left all run on window timers. One shared instance is made on
 * demand.
 */
#include "ui/win/HyperHintWnd.h"

#include <windowsx.h>

#include "foundation/LogUnit.h"
#include "ui/win/PanWnd.h"

namespace qv {

namespace {

// Set while ExecObjCmd runs, so that a click arriving in the meantime, as when the command runs
// its own message loop, does not start a second command.
bool commandRunning = false;

// Measuring and painting must use the same font, or the computed size would not fit the drawn
// text.
void SetupCanvas(TGdiCanvas& cv) {
    cv.fontName = L"Tahoma";
    cv.fontSize = 8;
}

} // namespace

bool HyperHintCommandRunning() { return commandRunning; }

// A failed message is answered 0: a click the hint failed to act on is still not an activation.
THyperHint::THyperHint(std::intptr_t code) : TSmallWnd(L"THyperHint", TFaultAnswer::Zero), m(code) {
    WNDCLASSEXW wc{};
    wc.hInstance = TPanWnd::Module();
    wc.hCursor = nullptr; // set per zone
    wc.lpszClassName = L"QvHyperHint";
    // Created hidden and with a placeholder size; ActivateHint gives it its real bounds.
    CreateWnd(wc, WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, WS_POPUP, 0, 0, 10, 10, nullptr);
    // A memory DC of its own lets text be measured before the window is ever painted.
    measureDC = ::CreateCompatibleDC(nullptr);
    measure.SetDC(measureDC);
    SetupCanvas(measure);
    SetCode(code);
}

THyperHint::~THyperHint() {
    if (wnd) {
        // Relies on the timer ids being consecutive from tmTimeout to tmShowTime.
        for (UINT_PTR t = tmTimeout; t <= tmShowTime; ++t) ::KillTimer(wnd, t);
        DestroyWnd();
    }
    // The canvas does not own its DC. The DC goes first, so the canvas's fonts are no longer
    // selected anywhere when the member is destroyed after this body.
    measure.SetDC(nullptr);
    ::DeleteDC(measureDC);
}

// Changing the kind drops the old scroll bar; the next CalcHintRect decides whether one is needed
// again.
void THyperHint::SetCode(std::intptr_t newCode) {
    m.code = newCode;
    if (scrollBar) ::ShowWindow(scrollBar, SW_HIDE);
    m.scrollVisible = false;
}

// Gives 0 without a visible bar, so callers can add it to a y coordinate unconditionally.
int THyperHint::ScrollPos() const { return m.scrollVisible && scrollBar ? ::GetScrollPos(scrollBar, SB_CTL) : 0; }

// Not a pure measurement: it also shows or hides the scroll bar and sets m.scrollVisible, which
// ActivateHint reads. It therefore has to run before ActivateHint for the same text.
TRect THyperHint::CalcHintRect(int maxWidth, const std::wstring& hint) {
    m.scrollW = ::GetSystemMetrics(SM_CXVSCROLL);
    int scrollMax = 0;
    const TPoint s = m.CalcHintRect(measure, maxWidth, hint, scrollMax);
    ShowScrollBar(scrollMax);
    return {0, 0, s.x, s.y};
}

void THyperHint::ShowHint(const std::wstring& str, POINT pt, int clntAbove, int showTime) {
    // showTime is in seconds; zero or less starts no limit. Setting the timer again restarts it.
    if (showTime > 0) ::SetTimer(wnd, tmShowTime, static_cast<UINT>(showTime) * 1000, nullptr);
    const TRect r = CalcHintRect(400, str);
    ActivateHint(m.ShowRect({pt.x, pt.y}, {r.right, r.bottom}, clntAbove), str);
}

void THyperHint::ActivateHint(TRect r, const std::wstring& hint) {
    m.SetText(hint);
    // The whole virtual desktop, whose origin is negative when a monitor stands left of or above
    // the primary one.
    TRect lim{::GetSystemMetrics(SM_XVIRTUALSCREEN), ::GetSystemMetrics(SM_YVIRTUALSCREEN),
              ::GetSystemMetrics(SM_XVIRTUALSCREEN) + ::GetSystemMetrics(SM_CXVIRTUALSCREEN),
              ::GetSystemMetrics(SM_YVIRTUALSCREEN) + ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    // Token hints are kept inside the editor instead of the desktop.
    if (m.code == hkToken && data) lim = data->EditorScreenRect();
    r = THyperHintModel::Clamp(r, lim);
    // The region below is made one pixel larger each way because its right and bottom edges are
    // exclusive. After SetWindowRgn it belongs to the system, so it is not deleted here.
    const int w = r.right - r.left, h = r.bottom - r.top;
    ::SetWindowPos(wnd, HWND_TOPMOST, r.left, r.top, w, h, SWP_NOACTIVATE);
    ::SetWindowRgn(wnd, ::CreateRoundRectRgn(0, 0, w + 1, h + 1, 9, 9), TRUE);
    if (m.scrollVisible && scrollBar) {
        // Leaves a 3 pixel margin: with w 200 and sw 17 the bar starts at 180 and ends at 197.
        const int sw = ::GetSystemMetrics(SM_CXVSCROLL);
        ::MoveWindow(scrollBar, w - 3 - sw, 3, sw, h - 6, TRUE);
    }
    if (isAnim) {
        // Fully transparent before it is shown, so the window does not flash up ahead of the fade.
        // With animation the timeout starts only when the fade-in is complete.
        SetAlphaBlend(0);
        ::ShowWindow(wnd, SW_SHOWNOACTIVATE);
        StartAnim(1);
    } else {
        SetAlphaBlend(255);
        ::ShowWindow(wnd, SW_SHOWNOACTIVATE);
        if (m.timeout > 0) StartTimeout(m.timeout);
    }
    ::InvalidateRect(wnd, nullptr, FALSE);
    ::UpdateWindow(wnd);
    isVis = true;
}

// Without animation the window is hidden at once and all its timers stop. Otherwise the fade-out
// ticks hide it later, though isVis turns false already when the fade begins.
void THyperHint::HideHint(bool noAnim) {
    if (m.Pinned()) return;
    if (!isAnim || noAnim || !IsShown()) {
        for (UINT_PTR t = tmTimeout; t <= tmShowTime; ++t) ::KillTimer(wnd, t);
        ::ShowWindow(wnd, SW_HIDE);
    } else {
        StartAnim(-1);
    }
    isVis = false;
}

// Also reached when the display time runs out. For an hkAutoCorrect hint data gets
// AutoCorrectName(true) here; after a click this follows the call with false. The code is cleared
// before HideHint, which does nothing while the hint is pinned.
void THyperHint::HideStatic() {
    if (m.code == hkAutoCorrect && data) data->AutoCorrectName(true);
    m.code = 0;
    HideHint(true);
}

void THyperHint::SetAlphaBlend(int val) {
    const LONG ex = ::GetWindowLongW(wnd, GWL_EXSTYLE);
    // The opacity call below works only on a layered window, so the style is added on first use.
    if (!(ex & WS_EX_LAYERED)) ::SetWindowLongW(wnd, GWL_EXSTYLE, ex | WS_EX_LAYERED);
    ::SetLayeredWindowAttributes(wnd, 0, static_cast<BYTE>(std::max(0, std::min(255, val))), LWA_ALPHA);
    blend = val;
}

void THyperHint::StartTimeout(int sec) { ::SetTimer(wnd, tmTimeout, static_cast<UINT>(sec) * 1000, nullptr); }

// The sign gives the direction, positive for fading in and negative for fading out, and the size
// gives the seconds.
void THyperHint::StartAnim(int sec) {
    // One second gives 1000 / 16 = 62 ms per tick. Each tick changes the opacity by 16, so 16
    // ticks cover the whole range in about a second.
    const UINT step = static_cast<UINT>(std::abs(sec)) * 1000 / 16;
    if (sec > 0) {
        if (!::SetTimer(wnd, tmFadeIn, step, nullptr)) SetAlphaBlend(255); // no timer: shown at once
    } else if (sec < 0) {
        ::KillTimer(wnd, tmFadeIn);
        // Without a timer no tick would ever hide the window, so it is hidden right away.
        if (!::SetTimer(wnd, tmFadeOut, step, nullptr)) ::ShowWindow(wnd, SW_HIDE);
    }
}

void THyperHint::ShowScrollBar(int maxVal) {
    if (maxVal > 0) {
        // The bar is made once and reused. WS_CLIPCHILDREN keeps the hint's own painting from
        // drawing over it.
        if (!scrollBar) {
            scrollBar = ::CreateWindowExW(0, L"SCROLLBAR", L"", WS_CHILD | SBS_VERT, 0, 0, 10, 10, wnd, nullptr,
                                          TPanWnd::Module(), nullptr);
            ::SetWindowLongW(wnd, GWL_STYLE, ::GetWindowLongW(wnd, GWL_STYLE) | WS_CLIPCHILDREN);
        }
        // Range 0 to maxVal, a page of 400 and the position back at the top.
        SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, maxVal, 400, 0, 0};
        ::SetScrollInfo(scrollBar, SB_CTL, &si, TRUE);
        ::ShowWindow(scrollBar, SW_SHOWNA);
        m.scrollVisible = true;
    } else if (scrollBar && m.scrollVisible) {
        ::ShowWindow(scrollBar, SW_HIDE);
        m.scrollVisible = false;
    }
}

bool THyperHint::OverScrollBar(POINT screen) const {
    if (!m.scrollVisible || !scrollBar) return false;
    RECT r{};
    ::GetWindowRect(scrollBar, &r);
    return ::PtInRect(&r, screen) != FALSE;
}

// Repaints only when the zone changes, so moving within one zone costs nothing.
void THyperHint::UpdateOver(int id) {
    if (id == m.overId) return;
    m.overId = id;
    ::InvalidateRect(wnd, nullptr, FALSE);
}

// pt is in client coordinates. Most kinds hide the hint before calling data, so the window is out
// of the way while the action runs; the zone is read before hiding.
void THyperHint::Click(POINT pt) {
    switch (m.code) {
        case hkHot: {
            // Only a hint with two texts has zones to tell apart; otherwise 0 is reported.
            const int id = m.txtCnt == 2 ? m.overId : 0;
            HideHint(false);
            if (data) data->HotClick(id);
            break;
        }
        case hkConnection: {
            const int id = m.overId;
            HideHint(false);
            // Zone 2 connects and zone 3 calls CtxHintOff; a click elsewhere just closes the hint.
            if (data && id == 2) data->Connect();
            if (data && id == 3) data->CtxHintOff();
            break;
        }
        case hkToken:
            HideHint(false);
            if (data) data->ScrollToToken(m.tokenPos);
            break;
        case hkObject: {
            if (commandRunning) break;
            // The scroll position turns a window coordinate into one in the text: y 30 scrolled by
            // 48 looks up 78.
            const int id = m.LinkAt(pt.x, pt.y + ScrollPos());
            // Command links have ids from 100 up, so id 102 runs cmdLinks[2].
            if (id >= 100 && data) {
                commandRunning = true;
                try {
                    data->ExecObjCmd(m.cmdLinks[id - 100].cmd, m.pRefObj);
                } catch (...) {
                    commandRunning = false;
                    HideHint(false);
                    throw;
                }
                commandRunning = false;
            }
            HideHint(false);
            break;
        }
        case hkPinned:
            HideStatic();
            break;
        case hkAutoCorrect:
            if (data && data->StillAttached()) data->AutoCorrectName(false);
            HideStatic();
            break;
        case hkMenu: {
            const int id = m.overId;
            if (id < 0 || id >= static_cast<int>(m.txtMenu.size())) {
                HideHint(false);
                break;
            }
            std::vector<std::wstring> names;
            // When counting succeeds the hint stays open and shows the names, separated by tabs,
            // in place of its text. If CountObjects returns false, the command takes the ordinary
            // route below.
            if (m.txtMenu[id].cmd == cmdCountObjects && data && data->CountObjects(m.ctxObj, names)) {
                std::wstring t;
                for (const auto& n : names) t += (t.empty() ? L"" : L"\t") + n;
                if (t.empty()) t = L"No objects found";
                // From here id no longer matches the menu's entries, and it is not used again.
                m.txtMenu.erase(m.txtMenu.begin());
                RECT wr{};
                ::GetWindowRect(wnd, &wr);
                // Measured anew for the new text; the window keeps its top left corner.
                const TRect s = CalcHintRect(400, t);
                ActivateHint({wr.left, wr.top, wr.left + s.right, wr.top + s.bottom}, t);
                break;
            }
            HideHint(false);
            if (data) data->HintCommand(m.ctxObj, m.txtMenu[id].cmd);
            break;
        }
        default:
            break; // kind 3: the click is only consumed
    }
}

// Draws everything into a bitmap and copies it over in one step. Together with the suppressed
// background erase this avoids flicker.
void THyperHint::Paint(HDC dc) {
    RECT c{};
    ::GetClientRect(wnd, &c);
    HDC mem = ::CreateCompatibleDC(dc);
    HBITMAP bmp = ::CreateCompatibleBitmap(dc, std::max<LONG>(1, c.right), std::max<LONG>(1, c.bottom));
    HGDIOBJ old = ::SelectObject(mem, bmp);
    TGdiCanvas cv;
    cv.SetDC(mem);
    SetupCanvas(cv);
    m.Paint(cv, c.right, c.bottom, ScrollPos());
    ::BitBlt(dc, 0, 0, c.right, c.bottom, mem, 0, 0, SRCCOPY);
    // The canvas lives until the function returns, so it is detached before its DC is deleted.
    cv.SetDC(nullptr);
    ::SelectObject(mem, old);
    ::DeleteObject(bmp);
    ::DeleteDC(mem);
}

LRESULT THyperHint::Proc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_ERASEBKGND:
            return 1;
        case WM_NCHITTEST: {
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (OverScrollBar(p)) return ::DefWindowProcW(wnd, msg, wParam, lParam);
            ::ScreenToClient(wnd, &p);
            RECT c{};
            ::GetClientRect(wnd, &c);
            // Updated already at the hit test, which comes before WM_MOUSEACTIVATE, so Click finds
            // the current zone in m.overId.
            if (m.code == hkHot || m.code == hkConnection || m.code == hkMenu)
                UpdateOver(m.ZoneAt(p.x, p.y, c.right, c.bottom));
            return HTCLIENT;
        }
        case WM_MOUSEACTIVATE: {
            // Never activated: the click is acted on here and discarded; over the scroll bar the
            // bar gets it, still without activation.
            POINT sp{};
            ::GetCursorPos(&sp);
            if (m.code == hkObject && OverScrollBar(sp)) return MA_NOACTIVATE;
            POINT p = sp;
            ::ScreenToClient(wnd, &p);
            Click(p);
            return MA_NOACTIVATEANDEAT;
        }
        case WM_LBUTTONDOWN: {
            // Reached only when a click was not eaten (synthetic input): the same handling.
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            Click(p);
            return 0;
        }
        case WM_MOUSEMOVE: {
            if (!tracking) {
                // The request is used up by one WM_MOUSELEAVE, so it is made again at the first
                // move after each leave.
                TRACKMOUSEEVENT t{sizeof(t), TME_LEAVE, wnd, 0};
                tracking = ::TrackMouseEvent(&t) != FALSE;
                if (m.code == hkHot || m.code == hkToken) UpdateOver(1); // mouse enter
            }
            if (m.code == hkObject) UpdateOver(m.LinkAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) + ScrollPos()));
            return 0;
        }
        case WM_MOUSELEAVE:
            tracking = false;
            if (m.code == hkHot || m.code == hkConnection || m.code == hkToken)
                UpdateOver(0);
            else if (m.code != hkMenu && m.code != hkObject)
                m.overId = 0;
            if (m.code == hkObject) UpdateOver(0);
            return 0;
        case WM_SETCURSOR: {
            // The hand appears over the zones that Click acts on: 2 and 3 of a connection hint,
            // links from 100 up, and menu entries from 0.
            bool hand = m.HandCursor();
            if (m.code == hkConnection) hand = m.overId == 2 || m.overId == 3;
            if (m.code == hkObject) hand = m.overId >= 100;
            if (m.code == hkMenu) hand = m.overId >= 0;
            ::SetCursor(::LoadCursorW(nullptr, hand ? IDC_HAND : IDC_ARROW));
            return TRUE;
        }
        case WM_VSCROLL: {
            SCROLLINFO si{sizeof(si), SIF_ALL};
            ::GetScrollInfo(scrollBar, SB_CTL, &si);
            int pos = si.nPos;
            switch (LOWORD(wParam)) {
                case SB_LINEUP:
                    pos -= 16;
                    break;
                case SB_LINEDOWN:
                    pos += 16;
                    break;
                case SB_PAGEUP:
                    pos -= 16;
                    break;
                case SB_PAGEDOWN:
                    pos += 16;
                    break;
                case SB_THUMBTRACK:
                case SB_THUMBPOSITION:
                    // The full 32-bit drag position; the message itself carries only 16 bits.
                    pos = si.nTrackPos;
                    break;
                default:
                    break;
            }
            // The last position still shows a full page: a maximum of 1000 with a page of 400 ends
            // at 601. A range shorter than the page gives a negative limit, which the outer max
            // lifts to nMin.
            pos = std::max(si.nMin, std::min(pos, si.nMax - static_cast<int>(si.nPage) + 1));
            ::SetScrollPos(scrollBar, SB_CTL, pos, TRUE);
            ::InvalidateRect(wnd, nullptr, FALSE);
            return 0;
        }
        case WM_TIMER:
            switch (wParam) {
                case tmTimeout: {
                    // Stays set, so the test repeats: hidden once the pointer no longer rests on it.
                    POINT p{};
                    ::GetCursorPos(&p);
                    RECT r{};
                    ::GetWindowRect(wnd, &r);
                    if (!::PtInRect(&r, p)) HideHint(false);
                    return 0;
                }
                case tmFadeIn:
                    // From 0, 15 ticks reach 240 and the 16th passes 255, which ends the fade and
                    // starts the timeout.
                    blend += 16;
                    if (blend >= 255) {
                        blend = 255;
                        ::KillTimer(wnd, tmFadeIn);
                        if (m.timeout > 0) StartTimeout(m.timeout);
                    }
                    SetAlphaBlend(blend);
                    return 0;
                case tmFadeOut:
                    // From 255, 15 ticks leave 15 and the 16th falls below zero, which hides the
                    // window. The timeout timer is stopped as well because it would otherwise go
                    // on repeating.
                    blend -= 16;
                    if (blend <= 0) {
                        blend = 0;
                        ::KillTimer(wnd, tmFadeOut);
                        ::KillTimer(wnd, tmTimeout);
                        ::ShowWindow(wnd, SW_HIDE);
                    } else {
                        SetAlphaBlend(blend);
                    }
                    return 0;
                // Window timers repeat, so this one is stopped at its first tick.
                case tmShowTime:
                    ::KillTimer(wnd, tmShowTime);
                    HideStatic();
                    return 0;
                default:
                    break;
            }
            break;
        default:
            break;
    }
    return ::DefWindowProcW(wnd, msg, wParam, lParam);
}

namespace {
std::unique_ptr<THyperHint> sharedHint;
} // namespace

// Made on first use as a token hint. The reference holds until FreeSharedHyperHint; a later call
// makes a new window.
THyperHint& GetHyperHint() {
    if (!sharedHint) sharedHint = std::make_unique<THyperHint>(hkToken);
    return *sharedHint;
}

// Unlike GetHyperHint this creates nothing and gives null when no hint exists.
THyperHint* SharedHyperHint() { return sharedHint.get(); }

void FreeSharedHyperHint() { sharedHint.reset(); }

} // namespace qv
