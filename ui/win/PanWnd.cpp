#include "ui/win/PanWnd.h"
#include "foundation/win/ModuleClasses.h"

#include <windowsx.h>

#include <set>

#include "ui/PanMenu.h"
#include "ui/PanSplit.h"
#include "ui/win/PanFilterCombo.h"
#include "ui/win/PanHint.h"
#include "ui/vcl/win/ImgList.h"
#include "ui/vcl/win/Menus.h"
#include "ui/vcl/win/StdCtrls.h"

namespace qv {

namespace {

const wchar_t* const paneClass = L"QvPane";
// The panes this module made: a pointer read from a window property is used only when it is
// one of them (a window of another process, or one that outlived its pane, is no pane).
std::set<const TPan*>& LivePans() {
    static std::set<const TPan*> pans;
    return pans;
}

// The picture a pane composes its frame on (picture 1): a pane holds it only from CopyPicture
// to Present, so one serves every pane of the process and a new pane makes no picture of that
// size of its own. It only grows, to the largest pane composed on it.
struct TComposePicture {
    HBITMAP bmp = nullptr;
    int w = 0, h = 0;
    const void* holder = nullptr; // the pane whose device context has it selected
};
TComposePicture& ComposePicture() {
    static TComposePicture c;
    return c;
}
const std::wstring panProp = L"Subclass.Pan";

void RegisterPaneClass() {
    static bool done = false;
    if (done) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS; // no redraw styles: the pane repaints itself, never erased
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = TPanWnd::Module();
    wc.hCursor = nullptr;
    wc.lpszClassName = paneClass;
    done = RegisterModuleClass(wc);
}

HCURSOR CursorOf(TPanCursor c) {
    switch (c) {
        case pcSizeNWSE:
            return ::LoadCursorW(nullptr, IDC_SIZENWSE);
        case pcHSplit:
            return ::LoadCursorW(nullptr, IDC_SIZEWE);
        case pcDrag:
            return ::LoadCursorW(nullptr, IDC_SIZEALL);
        case pcNoDrop:
            return ::LoadCursorW(nullptr, IDC_NO);
        case pcVSplit:
            return ::LoadCursorW(nullptr, IDC_SIZENS);
        case pcHandPoint:
            return ::LoadCursorW(nullptr, IDC_HAND);
        case pcIBeam:
            return ::LoadCursorW(nullptr, IDC_IBEAM);
        default:
            return ::LoadCursorW(nullptr, IDC_ARROW);
    }
}

} // namespace

static HMENU BuildMenu(const std::vector<std::unique_ptr<TPanMenuItem>>& items, bool popup) {
    HMENU m = popup ? ::CreatePopupMenu() : ::CreateMenu();
    for (const auto& it : items) {
        if (!it->visible) continue;
        if (it->IsSeparator()) {
            ::AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        // The item's picture beside its caption: from a list, or a bitmap lent by the menu's owner.
        const bool listed = it->images && it->imageIndex >= 0;
        AppendMenuEntry(m, it->caption, it->code, it->enabled, it->checked, false,
                        it->items.empty() ? nullptr : BuildMenu(it->items, true),
                        listed ? reinterpret_cast<HIMAGELIST>(it->images) : nullptr, listed ? it->imageIndex : -1);
        if (!listed && it->bitmap) {
            MENUITEMINFOW mi{};
            mi.cbSize = sizeof(mi);
            mi.fMask = MIIM_BITMAP;
            mi.hbmpItem = reinterpret_cast<HBITMAP>(it->bitmap);
            ::SetMenuItemInfoW(m, UINT(::GetMenuItemCount(m) - 1), TRUE, &mi);
        }
    }
    return m;
}

HMENU BuildPanMenu(const TPanMenu& menu) { return BuildMenu(menu.top, true); }

HINSTANCE TPanWnd::Module() { return ThisModule(); }

TPanWnd::TPanWnd(HWND parent) : TSubclass(nullptr, false) {
    RegisterPaneClass();
    wnd = ::CreateWindowExW(0, paneClass, L"", (parent ? WS_CHILD : WS_POPUP) | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0,
                            200, 200, parent, nullptr, Module(), nullptr);
    HDC screen = ::GetDC(wnd);
    for (int i = 0; i < 2; ++i) {
        HDC dc = ::CreateCompatibleDC(screen);
        cvBmp[i].SetDC(dc);
    }
    ::ReleaseDC(wnd, screen);
    winDC = ::GetDC(wnd); // kept for drawing between paints: see Canvas()
    cvWnd.SetDC(winDC);
    SetSubclassed(true);
}

void TPanWnd::Attach(TPan* p) {
    pan.reset(p);
    LivePans().insert(p);
    AddSubclass(panProp, p);
    p->onHintClear = [] {
        if (ActivePanHint) ActivePanHint->data = nullptr;
    };
}

TPanWnd::~TPanWnd() {
    destroying = true;
    filterBox.reset();
    if (wnd && ::IsWindow(wnd)) ::DestroyWindow(wnd);
    LivePans().erase(pan.get());
    pan.reset();
    ReleaseComposition();
    for (int i = 0; i < 2; ++i) {
        HDC dc = cvBmp[i].DC();
        if (bmpOld[i]) ::SelectObject(dc, bmpOld[i]);
        if (bmp[i]) ::DeleteObject(bmp[i]);
        ::DeleteDC(dc);
    }
}

void TPanWnd::Free(TPan* p) {
    if (auto* w = dynamic_cast<TPanWnd*>(p ? p->site : nullptr)) delete w;
}

TPan* GetPan(HWND panWnd) {
    if (!panWnd) return nullptr;
    DWORD pid = 0;
    ::GetWindowThreadProcessId(panWnd, &pid);
    if (pid != ::GetCurrentProcessId()) return nullptr;
    auto* p = static_cast<TPan*>(::GetPropW(panWnd, (panProp + SubclassSuffix()).c_str()));
    return p && LivePans().count(p) ? p : nullptr;
}

HWND PanWindow(const TPan* p) {
    auto* w = dynamic_cast<TPanWnd*>(p ? p->site : nullptr);
    return w ? w->wnd : nullptr;
}

int TPanWnd::Width() const {
    RECT r{};
    ::GetClientRect(wnd, &r);
    return r.right;
}

int TPanWnd::Height() const {
    RECT r{};
    ::GetClientRect(wnd, &r);
    return r.bottom;
}

TPaintCanvas& TPanWnd::Canvas(int which) {
    if (which >= 0) return cvBmp[which];
    // The window's own canvas: the paint DC while painting, else the window DC. Panes draw
    // here only while no buffered level is open.
    cvWnd.SetDC(paintDC ? paintDC : winDC);
    return cvWnd;
}

void TPanWnd::GrowBitmaps() { GrowPicture(0); }

void TPanWnd::GrowPicture(int i) {
    const int w = Width(), h = Height();
    {
        BITMAP info{};
        if (bmp[i]) ::GetObjectW(bmp[i], sizeof(info), &info);
        if (bmp[i] && info.bmWidth >= w && info.bmHeight >= h) return;
        // The pictures only grow: a pane that shrinks keeps them for the next enlargement.
        const int nw = std::max<int>(w, info.bmWidth), nh = std::max<int>(h, info.bmHeight);
        HDC screen = ::GetDC(wnd);
        HBITMAP nb = ::CreateCompatibleBitmap(screen, std::max(1, nw), std::max(1, nh));
        ::ReleaseDC(wnd, screen);
        HGDIOBJ prev = ::SelectObject(cvBmp[i].DC(), nb);
        if (!bmpOld[i]) bmpOld[i] = static_cast<HBITMAP>(prev);
        if (bmp[i]) ::DeleteObject(bmp[i]);
        bmp[i] = nb;
    }
}

bool TPanWnd::PictureUnseen() const {
    if (paintDC) return false;
    if (!::IsWindowVisible(wnd)) return true;
    RECT pending{}, client{};
    if (!::GetUpdateRect(wnd, &pending, FALSE)) return false;
    ::GetClientRect(wnd, &client);
    if (!::EqualRect(&pending, &client)) return false;
    // The bounding box alone could hide a hole: the region itself must be the whole rectangle.
    HRGN rgn = ::CreateRectRgn(0, 0, 0, 0);
    const bool whole = ::GetUpdateRgn(wnd, rgn, FALSE) == SIMPLEREGION;
    ::DeleteObject(rgn);
    return whole;
}

void TPanWnd::CopyPicture() {
    // A node painted between paint messages composes and shows the picture at once; where no
    // one can see it, the paint that comes draws and composes it whole.
    composing = false;
    frameUnseen = PictureUnseen();
    if (frameUnseen) return;
    if (!bmp[0]) GrowBitmaps();
    composing = TakeComposition();
    if (!composing) return;
    ::BitBlt(cvBmp[1].DC(), 0, 0, Width(), Height(), cvBmp[0].DC(), 0, 0, SRCCOPY);
}

bool TPanWnd::TakeComposition() {
    ReleaseComposition(); // a composition left unfinished
    HDC dc = cvBmp[1].DC();
    TComposePicture& c = ComposePicture();
    const int w = std::max(1, Width()), h = std::max(1, Height());
    if (!c.holder && (!c.bmp || c.w < w || c.h < h)) {
        HDC screen = ::GetDC(wnd);
        HBITMAP nb = ::CreateCompatibleBitmap(screen, std::max(w, c.w), std::max(h, c.h));
        ::ReleaseDC(wnd, screen);
        if (nb) {
            if (c.bmp) ::DeleteObject(c.bmp);
            c = {nb, std::max(w, c.w), std::max(h, c.h), nullptr};
        }
    }
    HBITMAP use = nullptr;
    if (!c.holder && c.bmp && c.w >= w && c.h >= h) {
        use = c.bmp;
        c.holder = this;
    } else {
        // Held by a pane whose composition this paint interrupts: a picture of this pane's own.
        GrowPicture(1);
        use = bmp[1];
    }
    if (!use) return false;
    HGDIOBJ prev = ::SelectObject(dc, use);
    if (!bmpOld[1]) bmpOld[1] = static_cast<HBITMAP>(prev);
    return true;
}

void TPanWnd::ReleaseComposition() {
    TComposePicture& c = ComposePicture();
    if (c.holder == this) {
        if (bmpOld[1]) ::SelectObject(cvBmp[1].DC(), bmpOld[1]);
        c.holder = nullptr;
    }
}

void TPanWnd::Present() {
    if (frameUnseen) {
        frameUnseen = false;
        return;
    }
    if (!composing) return;
    composing = false;
    HDC dc = paintDC ? paintDC : ::GetDC(wnd);
    ::BitBlt(dc, 0, 0, Width(), Height(), cvBmp[1].DC(), 0, 0, SRCCOPY);
    if (!paintDC) ::ReleaseDC(wnd, dc);
    ReleaseComposition();
}

void TPanWnd::Invalidate() { ::InvalidateRect(wnd, nullptr, FALSE); }
bool TPanWnd::HasFocus() const { return ::GetFocus() == wnd; }
void TPanWnd::TakeFocus() { ::SetFocus(wnd); }
void TPanWnd::BringToFront() { ::SetWindowPos(wnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE); }
bool TPanWnd::IsVisible() const { return ::IsWindowVisible(wnd) != FALSE; }
void TPanWnd::SetVisible(bool val) { ::ShowWindow(wnd, val ? SW_SHOWNA : SW_HIDE); }

TRect TPanWnd::Bounds() const {
    RECT r{};
    ::GetWindowRect(wnd, &r);
    if (HWND parent = ::GetParent(wnd); parent && (::GetWindowLongW(wnd, GWL_STYLE) & WS_CHILD))
        ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right, r.bottom};
}

void TPanWnd::SetBounds(int x, int y, int w, int h) {
    ::SetWindowPos(wnd, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TPanWnd::SetTimer(std::uint32_t id, std::uint32_t ms) { ::SetTimer(wnd, id, ms, nullptr); }
void TPanWnd::KillTimer(std::uint32_t id) { ::KillTimer(wnd, id); }

void TPanWnd::Capture(bool val) {
    if (val)
        ::SetCapture(wnd);
    else if (::GetCapture() == wnd)
        ::ReleaseCapture();
}

void TPanWnd::SetCursor(TPanCursor c) {
    cursor = c;
    POINT p{};
    ::GetCursorPos(&p);
    if (::WindowFromPoint(p) == wnd) ::SetCursor(CursorOf(c));
}

void TPanWnd::SetScreenCursor(TPanCursor c) { ::SetCursor(CursorOf(c)); }

TPoint TPanWnd::CursorPos() const {
    POINT p{};
    ::GetCursorPos(&p);
    ::ScreenToClient(wnd, &p);
    return {p.x, p.y};
}

int TPanWnd::TrackPopup(TPanMenu& menu, TPoint pt) {
    HMENU m = BuildPanMenu(menu);
    POINT sp{pt.x, pt.y};
    ::ClientToScreen(wnd, &sp);
    const int code =
        static_cast<int>(TrackMenuWithPictures(m, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, sp.x, sp.y, wnd));
    ::DestroyMenu(m);
    return code;
}

void TPanWnd::PostNotify(std::uintptr_t w, std::uintptr_t wParam, std::intptr_t lParam) {
    ::PostMessageW(reinterpret_cast<HWND>(w), WM_NULL, wParam, lParam);
}

std::intptr_t TPanWnd::SendNotify(std::uintptr_t w, std::uintptr_t wParam, std::intptr_t lParam,
                                  std::uint32_t timeoutMs) {
    DWORD_PTR res = 0;
    if (!::SendMessageTimeoutW(reinterpret_cast<HWND>(w), WM_NULL, wParam, lParam, SMTO_ABORTIFHUNG, timeoutMs, &res))
        return -1; // hung or too slow: the close goes ahead
    return static_cast<std::intptr_t>(res);
}

void TPanWnd::CtrlPlace(std::uintptr_t ctrl, const TRect& r) {
    HWND c = reinterpret_cast<HWND>(ctrl);
    if (::GetParent(c) != wnd) ::SetParent(c, wnd);
    ::SetWindowPos(c, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TPanWnd::CtrlShow(std::uintptr_t ctrl, bool val) {
    ::ShowWindow(reinterpret_cast<HWND>(ctrl), val ? SW_SHOWNA : SW_HIDE);
}

void TPanWnd::CtrlFront(std::uintptr_t ctrl) {
    ::SetWindowPos(reinterpret_cast<HWND>(ctrl), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

namespace {

// The plain panel of a tab (TabAddPanel): a forms-layer panel on the pane's window, which the
// pane owns through its tab.
class TTabPanel : public TPanel {
public:
    TTabPanel(HWND paneWnd, TColor cl) : TPanel(nullptr) {
        FParentWindow = paneWnd;
        FBevelOuter = bvNone;
        FShowCaption = false;
        SetColor(cl);
    }
};

TTabPanel* TabPanelOf(HWND c) {
    auto* p = dynamic_cast<TTabPanel*>(TWinControl::FindControl(c));
    return p && p->HandleAllocated() && p->Handle() == c ? p : nullptr;
}

} // namespace

void TPanWnd::CtrlFree(std::uintptr_t ctrl) {
    HWND c = reinterpret_cast<HWND>(ctrl);
    if (TPan* p = GetPan(c))
        TPanWnd::Free(p);
    else if (TTabPanel* panel = TabPanelOf(c))
        delete panel;
    else if (::IsWindow(c))
        ::DestroyWindow(c);
}

TColor TPanWnd::CtrlColor(std::uintptr_t ctrl) {
    if (TPan* p = GetPan(reinterpret_cast<HWND>(ctrl))) return p->pnlColor;
    if (TTabPanel* panel = TabPanelOf(reinterpret_cast<HWND>(ctrl))) return panel->Color();
    return 0;
}

TPan* TPanWnd::CtrlPan(std::uintptr_t ctrl) { return GetPan(reinterpret_cast<HWND>(ctrl)); }

std::uintptr_t TPanWnd::CtrlNewPanel(TColor cl) {
    auto* panel = new TTabPanel(wnd, cl);
    panel->HandleNeeded();
    if (!panel->HandleAllocated()) {
        delete panel;
        return 0;
    }
    ::SetWindowPos(panel->Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return reinterpret_cast<std::uintptr_t>(panel->Handle());
}

std::vector<std::uintptr_t> TPanWnd::CtrlHidden() const {
    std::vector<std::uintptr_t> hidden;
    for (HWND c = ::GetWindow(wnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        if (!(::GetWindowLongPtrW(c, GWL_STYLE) & WS_VISIBLE)) hidden.push_back(reinterpret_cast<std::uintptr_t>(c));
    return hidden;
}

std::wstring TPanWnd::CtrlClass(std::uintptr_t ctrl) const {
    wchar_t name[256];
    const int n = ::GetClassNameW(reinterpret_cast<HWND>(ctrl), name, 256);
    return std::wstring(name, n > 0 ? size_t(n) : 0);
}

void TPanWnd::ShowFilterBox(TFilterPanNode* node, const TRect& r) {
    if (!filterBox || filterBox->FOwner != node) filterBox = std::make_unique<TPanFilterCombo>(wnd, node);
    filterBox->Show({r.left, r.top, r.right, r.bottom}, node->Filter());
}

void TPanWnd::UpdateHint() {
    TPanNode* over = pan->NodeOver();
    if (over == hintNode) return;
    hintNode = over;
    ::KillTimer(wnd, timerHintShow);
    if (!pan->HintText().empty())
        ::SetTimer(wnd, timerHintShow, hintPauseMs, nullptr);
    else if (ActivePanHint && ActivePanHint->IsShown() && ActivePanHint->owner == wnd)
        ActivePanHint->HideHint();
}

LRESULT TPanWnd::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!pan) return WndProcPrev(msg, wParam, lParam);
    auto mouse = [&](UINT m) {
        TMouseData md;
        md.msg = m;
        md.btn = wParam;
        md.xy = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        return md;
    };
    if (msg != WM_NCDESTROY) {
        bool handled = false;
        const LRESULT res = pan->OnMessage(msg, wParam, lParam, handled);
        if (handled) return res;
    }
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            paintDC = ::BeginPaint(wnd, &ps);
            pan->PaintMessage();
            ::EndPaint(wnd, &ps);
            paintDC = nullptr;
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;
        case WM_PRINTCLIENT: // PrintWindow and friends: the composed picture into their DC
            paintDC = reinterpret_cast<HDC>(wParam);
            pan->PaintMessage();
            paintDC = nullptr;
            return 0;
        case WM_KILLFOCUS:
            if (!destroying) pan->SetNodeOver(nullptr);
            break;
        case WM_KEYDOWN:
            pan->KeyDown(static_cast<std::uint16_t>(wParam));
            break;
        case WM_KEYUP:
            pan->KeyUp(static_cast<std::uint16_t>(wParam));
            break;
        case WM_CHAR:
            pan->KeyChar(static_cast<wchar_t>(LOWORD(wParam)));
            break;
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_MOUSEMOVE: {
            if (!tracking) {
                TRACKMOUSEEVENT t{sizeof(t), TME_LEAVE, wnd, 0};
                tracking = ::TrackMouseEvent(&t) != FALSE;
            }
            TMouseData md = mouse(msg);
            pan->MouseMove(md);
            UpdateHint();
            break;
        }
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN: {
            TMouseData md = mouse(msg);
            pan->MouseDown(md);
            break;
        }
        case WM_LBUTTONUP:
        case WM_RBUTTONUP: {
            TMouseData md = mouse(msg);
            pan->MouseUp(md);
            break;
        }
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK: {
            TMouseData md = mouse(msg);
            pan->MouseDblClick(md);
            break;
        }
        case WM_MOUSEWHEEL: {
            TMouseData md = mouse(msg);
            pan->MouseWheel(md);
            return 0;
        }
        case WM_MOUSELEAVE:
            tracking = false;
            pan->MouseEnter(false);
            UpdateHint();
            break;
        case WM_SETCURSOR:
            if (LOWORD(lParam) == HTCLIENT) {
                ::SetCursor(CursorOf(cursor));
                return TRUE;
            }
            break;
        case WM_SIZE:
            pan->OnResize();
            break;
        case WM_COMMAND:
            if (filterBox && reinterpret_cast<HWND>(lParam) == filterBox->combo && HIWORD(wParam) == CBN_EDITCHANGE) {
                filterBox->TextChanged(); // the list filters while the user types
                return 0;
            }
            break;
        case WM_SHOWWINDOW:
            pan->OnVisChange(wParam != 0);
            break;
        case WM_TIMER:
            if (wParam == timerHintShow) {
                ::KillTimer(wnd, timerHintShow);
                const std::wstring text = pan->HintText();
                if (!text.empty()) {
                    TPanHint& h = TPanHint::Shared();
                    h.owner = wnd;
                    POINT p{};
                    ::GetCursorPos(&p);
                    const TRect r = h.CalcHintRect(500, text, nullptr);
                    h.ActivateHint({p.x, p.y + 20, p.x + r.right, p.y + 20 + r.bottom}, text);
                    const UINT stay = pan->HintStayMs();
                    ::SetTimer(wnd, timerHintHide, stay ? stay : hintHideMs, nullptr);
                }
                return 0;
            }
            if (wParam == timerHintHide) {
                ::KillTimer(wnd, timerHintHide);
                // The pane itself may keep its hint up (the grid while the mouse stays in the
                // selected range), as a data window does through ShouldHideHint.
                const bool paneKeeps = ::SendMessageW(wnd, wmHintStay, 0, 0) == 1;
                if (ActivePanHint && ActivePanHint->owner == wnd && !paneKeeps && ActivePanHint->ShouldHideHint())
                    ActivePanHint->HideHint();
                else
                    ::SetTimer(wnd, timerHintHide, hintHideMs, nullptr);
                return 0;
            }
            pan->OnTimer(static_cast<std::uint32_t>(wParam));
            return 0;
        case WM_NCDESTROY: {
            const LRESULT res = WndProcPrev(msg, wParam, lParam);
            DelSubclass(panProp);
            SetSubclassed(false);
            ::ReleaseDC(wnd, winDC);
            winDC = nullptr;
            cvWnd.SetDC(nullptr);
            wnd = nullptr;
            if (!destroying) delete this; // the host destroyed the window: the pane goes with it
            return res;
        }
        default:
            break;
    }
    return WndProcPrev(msg, wParam, lParam);
}

bool CopyTextToClipboard(const std::wstring& text, UINT extraFormat, const void* extra, size_t extraBytes) {
    auto global = [](const void* data, SIZE_T bytes) {
        HGLOBAL mem = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, bytes ? bytes : 1);
        if (!mem) return mem;
        if (void* p = ::GlobalLock(mem)) {
            if (bytes) memcpy(p, data, bytes);
            ::GlobalUnlock(mem);
        }
        return mem;
    };
    HGLOBAL mem = global(text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    if (!mem) return false;
    HGLOBAL more = extraFormat ? global(extra, extraBytes) : nullptr;
    if (extraFormat && !more) {
        ::GlobalFree(mem);
        return false;
    }
    if (!::OpenClipboard(nullptr)) {
        ::GlobalFree(mem);
        if (more) ::GlobalFree(more);
        return false;
    }
    ::EmptyClipboard();
    bool ok = true;
    if (more && !::SetClipboardData(extraFormat, more)) {
        ::GlobalFree(more); // not handed over: still ours
        ok = false;
    }
    if (ok && !::SetClipboardData(CF_UNICODETEXT, mem)) {
        ::GlobalFree(mem);
        ok = false;
    } else if (!ok) {
        ::GlobalFree(mem);
    }
    ::CloseClipboard();
    return ok;
}

HWND SetClipStyles(HWND wnd) {
    if (!wnd || !::IsWindow(wnd)) return nullptr;
    auto addStyle = [](HWND w, LONG_PTR style) {
        const LONG_PTR old = ::GetWindowLongPtrW(w, GWL_STYLE);
        if ((old & style) != style) ::SetWindowLongPtrW(w, GWL_STYLE, old | style);
    };
    if (!(::GetWindowLongPtrW(wnd, GWL_STYLE) & WS_CHILD)) {
        addStyle(wnd, WS_CLIPCHILDREN);
        return wnd;
    }
    HWND parent = ::GetParent(wnd);
    if (!parent) return wnd;
    HWND host = parent;
    for (HWND w = parent; w; w = (::GetWindowLongPtrW(w, GWL_STYLE) & WS_CHILD) ? ::GetParent(w) : nullptr) {
        const LONG_PTR style = ::GetWindowLongPtrW(w, GWL_STYLE);
        if ((style & WS_CAPTION) == WS_CAPTION || (style & DS_CONTROL)) {
            host = w;
            break;
        }
    }
    for (HWND c = ::GetWindow(host, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) addStyle(c, WS_CLIPSIBLINGS);
    return host;
}

} // namespace qv
