#include "ui/win/DockPan.h"

#include <set>

#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/win/MySysUtilsWin.h"
#include "ui/PanMenu.h"
#include "ui/PanSplit.h"
#include "ui/win/DockablePan.h"
#include "ui/win/PanWnd.h"

namespace qv {

namespace {

std::set<const TDockPan*>& LiveDockPans() {
    static std::set<const TDockPan*> pans;
    return pans;
}

std::wstring DockProp(std::int32_t code) { return L"Subclass.Dock." + std::to_wstring(code); }

TBox BoxInParent(HWND wnd) {
    RECT r{};
    ::GetWindowRect(wnd, &r);
    if (HWND parent = ::GetParent(wnd)) ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

int ClientWidth(HWND wnd) {
    RECT r{};
    ::GetClientRect(wnd, &r);
    return r.right;
}

int ClientHeight(HWND wnd) {
    RECT r{};
    ::GetClientRect(wnd, &r);
    return r.bottom;
}

// The dock pane registered on wnd itself under the code (a live one of this module).
TDockPan* DockPanOn(HWND wnd, std::int32_t code) {
    if (!wnd) return nullptr;
    auto* p = static_cast<TDockPan*>(::GetPropW(wnd, (DockProp(code) + SubclassSuffix()).c_str()));
    return p && LiveDockPans().count(p) ? p : nullptr;
}

TDockPan* VisibleDock(HWND host, std::int32_t code) {
    TDockPan* p = DockPanOn(host, code);
    return p && p->isShown ? p : nullptr;
}

// The tab menu's rows.
const TPanMenuItemInfo tabMenu[] = {
    {1, 0, L"Close Tab"}, {2, 0, L"Close All Other Tabs"},
    {0, 0, L"-"},         {5, 0, L"Close All"},
    {0, 0, L"-"},         {3, 0, L"Rename"},
    {0, 0, L"-"},         {6, 0, L"Dock"},
};

} // namespace

TDockPanClass& DockPanClasses(std::int32_t code) {
    static TDockPanClass classes[8] = {
        &TDockPan::Make<TDockPan>, &TDockPan::Make<TDockPan>, &TDockPan::Make<TDockPan>, &TDockPan::Make<TDockPan>,
        &TDockPan::Make<TDockPan>, &TDockPan::Make<TDockPan>, &TDockPan::Make<TDockPan>, &TDockPan::Make<TDockPan>,
    };
    static TDockPanClass none = nullptr;
    if (code < dcEdBottom || code > dcMainRight) return none = nullptr;
    return classes[code - dcEdBottom];
}

HWND& DockMainWnd() {
    static HWND wnd = nullptr;
    return wnd;
}

TDockPan* FindDockPan(HWND wnd, std::int32_t code) {
    if (TDockPan* p = DockPanOn(wnd, code)) return p;
    return wnd ? DockPanOn(::GetParent(wnd), code) : nullptr;
}

TDockPan* GetDockPanForCode(HWND wnd, std::int32_t code) {
    if (TDockPan* p = FindDockPan(wnd, code > dcEdRight ? code - 4 : code)) return p;
    TDockPanClass make = DockPanClasses(code);
    return make && wnd && ::IsWindow(wnd) ? make(code, wnd, 0) : nullptr;
}

void CloseDockPans(HWND wnd, bool hideOnly) {
    for (std::int32_t code = dcEdBottom; code <= dcEdRight; ++code) {
        const TErrorHandling prev = ErrHandling;
        ErrHandling = ehIgnore;
        try {
            if (TDockPan* p = FindDockPan(wnd, code)) {
                if (hideOnly)
                    p->Hide();
                else
                    TPanWnd::Free(p);
            }
        } catch (...) {
            // seam-check: allow empty-catch — closing goes on with the next pane: errors are ignored while the panes
            // close (ErrHandling).
        }
        ErrHandling = prev;
    }
}

TDockHostInfo ResolveDockHost(HWND host) {
    TDockHostInfo hi;
    HWND parent = ::GetParent(host);
    if (parent && EqualText(WndClassName(parent), L"GenericPane")) {
        host = parent;
        parent = ::GetParent(host);
    }
    hi.host = host;
    hi.parent = parent ? parent : host;
    hi.isChild = parent == nullptr;
    return hi;
}

TPanSite* NewDockSite(HWND parent) { return new TPanWnd(parent); }

void AttachDockSite(TPanSite* site, TPan* pan) { static_cast<TPanWnd*>(site)->Attach(pan); }

void DestroyPaneWindow(TPan* pan) { TPanWnd::Free(pan); }

TDockPan::TDockPan(std::uintptr_t c, TPanSite* s, std::intptr_t data, const TDockHostInfo& hi)
    : TTabsPan(c > dcEdRight ? c - 4 : c, s, data) {
    TDockGlobals& glob = DockGlobals();
    geom.isMain = c > dcEdRight;
    geom.code = static_cast<std::int32_t>(code);
    geom.isChild = hi.isChild;
    pair = std::make_unique<TSubProc>(
        hi.host, [this](TSubclass* sub, UINT msg, WPARAM w, LPARAM l) { return PairWndProc(sub, msg, w, l); });
    pair->AddSubclass(DockProp(geom.code), this);
    LiveDockPans().insert(this);
    if (geom.code == dcEdRight) tabs->offsH += glob.splitW;
    if (EqualText(WndClassName(hi.host), L"LEdit32")) {
        frmColor = 0;
        glob.splitW = 5;
        DWORD_PTR answer = 0;
        ::SendMessageTimeoutW(hi.host, WM_USER + 52, 91234567, 0, SMTO_ABORTIFHUNG, 1000, &answer);
        const auto colour = static_cast<std::uint32_t>(answer);
        tabs->Data.color = colour == 0 ? clPanBtnFace : colour < 0xFF000000u ? (colour & 0xFFFFFF) : colour;
        answer = 0;
        ::SendMessageTimeoutW(hi.host, WM_USER + 52, 91234568, 0, SMTO_ABORTIFHUNG, 1000, &answer);
        if (HWND g = reinterpret_cast<HWND>(answer); g && ::IsWindow(g)) {
            gutter = g;
            geom.hasGutter = true;
            geom.gutterW = HostBox().x - BoxInParent(g).x;
        }
    }
    scroll->AddKid<TDockSplitter>(static_cast<std::uint32_t>(geom.code + 10), TPNData{});
    if (geom.code == dcEdLeft)
        childEdges.right += glob.splitW;
    else if (geom.code == dcEdRight)
        childEdges.left += glob.splitW;
    else
        childEdges.top += glob.splitW;

    // The first size: the remembered one, one more for a main-window pane equal to the editor's,
    // within the parent's client area less 10.
    const std::int32_t sizeCode = geom.code + (geom.isMain ? 4 : 0);
    int size = DockSize(sizeCode);
    if (geom.isMain && DockSize(geom.code) == DockSize(geom.code + 4)) ++size;
    const HWND parent = hi.parent;
    const int limit = (geom.IsLeft() ? ClientWidth(parent) : ClientHeight(parent)) - 10;
    size = std::max(1, std::min(size, limit));
    if (geom.IsLeft())
        site->SetBounds(0, 0, size, ClientHeight(parent));
    else
        site->SetBounds(0, 0, ClientWidth(parent), size);
}

TDockPan::~TDockPan() {
    if (isShown) Show(false);
    LiveDockPans().erase(this);
    if (pair) {
        if (pair->Subclassed()) pair->DelSubclass(DockProp(geom.code));
        pair.reset();
    }
}

HWND TDockPan::Window() const { return PanWindow(this); }

TBox TDockPan::HostBox() const { return BoxInParent(Host()); }

TDockPan* TDockPan::Opposite() const {
    if (geom.code == dcEdLeft) return VisibleDock(Host(), dcEdRight);
    if (geom.code == dcEdRight) return VisibleDock(Host(), dcEdLeft);
    return nullptr;
}

void TDockPan::Show(bool val) {
    if (val && !isShown) {
        TTabsPan::Show(true);
        isShown = true;
        geom.pairH = -1;
        AdjustPair(geom.IsLeft() ? PanelWidth() : PanelHeight());
    } else if (!val && isShown) {
        isShown = false;
        TTabsPan::Show(false);
        AdjustPair(-(geom.IsLeft() ? PanelWidth() : PanelHeight()));
    } else {
        TTabsPan::Show(val);
    }
}

void TDockPan::AdjustPair(int dY) {
    if (geom.destroyed || !Host()) return;
    if (geom.isChild) {
        AdjustSelf(nullptr, true);
        return;
    }
    const HWND host = Host();
    const TBox h = HostBox();
    const TBox g = gutter ? BoxInParent(gutter) : TBox{};
    TDockPan* right = geom.code == dcEdLeft ? DockPanOn(host, dcEdRight) : nullptr;
    const TPairMove m = DockPairMove(geom, h, g, ClientWidth(::GetParent(host)),
                                     right && right->isShown ? right->PanelWidth() : 0, dY, isShown);
    TDockGlobals& glob = DockGlobals();
    glob.adjCode = geom.code;
    glob.adjIsMain = geom.isMain;
    ::MoveWindow(host, m.host.x, m.host.y, m.host.w, m.host.h, TRUE);
    if (m.moveGutter) ::MoveWindow(gutter, m.gutter.x, m.gutter.y, m.gutter.w, m.gutter.h, TRUE);
    glob.adjCode = 0;
    glob.adjIsMain = false;
}

void TDockPan::AdjustSelf(WINDOWPOS* pos, bool isDone) {
    if (geom.destroyed) return;
    if (geom.isChild) {
        const TRect b = site->Bounds();
        const TBox p = DockChildPlace(geom, ClientWidth(Host()), ClientHeight(Host()),
                                      {b.left, b.top, b.right - b.left, b.bottom - b.top});
        site->SetBounds(p.x, p.y, p.w, p.h);
        return;
    }
    if (!pos) return;
    const HWND host = Host();
    TWinPos wp{pos->x, pos->y, pos->cx, pos->cy, pos->flags & (SWP_NOSIZE | SWP_NOMOVE)};
    TFollowCtx c;
    c.host = HostBox();
    const TRect b = site->Bounds();
    c.pane = {b.left, b.top, b.right - b.left, b.bottom - b.top};
    if (gutter) c.gutter = BoxInParent(gutter);
    c.parentW = ClientWidth(::GetParent(host));
    c.paneVisible = isShown;
    if (TDockPan* o = Opposite()) c.oppositeW = o->PanelWidth();
    if (geom.IsLeft())
        if (TDockPan* bottom = VisibleDock(host, dcEdBottom)) c.bottomH = bottom->PanelHeight();
    const TFollowOut out = DockFollow(geom, wp, isDone, c, DockGlobals());
    pos->x = wp.x;
    pos->cx = wp.cx;
    pos->cy = wp.cy;
    if (out.placeGutter && gutter)
        ::SetWindowPos(gutter, nullptr, out.gutter.x, out.gutter.y, out.gutter.w, out.gutter.h,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    if (out.placePane) {
        site->SetBounds(out.pane.x, out.pane.y, out.pane.w, out.pane.h);
        Refresh(false);
        for (int i = 0; i < TabCount(); ++i)
            if (Tab(i)->ctrl)
                site->CtrlPlace(Tab(i)->ctrl, {childEdges.left, childEdges.top, out.pane.w - childEdges.right,
                                               out.pane.h - childEdges.bottom});
    }
}

LRESULT TDockPan::PairWndProc(TSubclass* sub, UINT msg, WPARAM wPar, LPARAM lPar) {
    switch (msg) {
        case WM_DESTROY:
            geom.destroyed = true;
            break;
        case WM_WINDOWPOSCHANGING:
        case WM_WINDOWPOSCHANGED:
            if (isShown && lPar) AdjustSelf(reinterpret_cast<WINDOWPOS*>(lPar), msg == WM_WINDOWPOSCHANGED);
            break;
        case WM_SIZE:
            if (geom.isChild && isShown) AdjustSelf(nullptr, true);
            break;
        case WM_NCDESTROY: {
            const LRESULT res = sub->TSubclass::WndProc(msg, wPar, lPar);
            sub->DelSubclass(DockProp(geom.code));
            sub->SetSubclassed(false);
            return res;
        }
        default:
            break;
    }
    return sub->TSubclass::WndProc(msg, wPar, lPar);
}

std::intptr_t TDockPan::OnMessage(std::uint32_t msg, std::uintptr_t wPar, std::intptr_t lPar, bool& handled) {
    const std::intptr_t res = TTabsPan::OnMessage(msg, wPar, lPar, handled);
    if (msg == WM_DESTROY) {
        // Already hidden by the system: the room goes back to the host here.
        closing = true;
        if (isShown) {
            isShown = false;
            AdjustPair(-(geom.IsLeft() ? PanelWidth() : PanelHeight()));
        }
    }
    if (handled || msg != WM_NULL) return res;
    if (wPar == 1 && PnlVisible()) {
        handled = true;
        return PanelHeight();
    }
    if (wPar == 2) {
        handled = true;
        if (TPanTab* t = CurTab()) TabDel(t);
        return 0;
    }
    return res;
}

void TDockPan::MouseUp(TMouseData& md) {
    if (dynamic_cast<TDockSplitter*>(mdown.node)) site->Capture(false);
    TTabsPan::MouseUp(md);
}

void TDockPan::PopupOnShow() {
    if (!popup) {
        popup = std::make_unique<TPanMenu>();
        popup->LoadItems(tabMenu, static_cast<int>(std::size(tabMenu)) - 1);
        const bool mainKnown = DockMainWnd() != nullptr;
        auto add = [&](std::int32_t c) { popup->AddSubItem(6, static_cast<std::uint32_t>(c), DockName(c, mainKnown)); };
        add(dcFloating);
        popup->FindItem(6)->AddSeparator();
        for (std::int32_t c : {dcEdLeft, dcEdRight, dcEdBottom}) add(c);
        if (mainKnown) {
            popup->FindItem(6)->AddSeparator();
            for (std::int32_t c : {dcMainLeft, dcMainRight, dcMainBottom}) add(c);
        }
    }
    auto* tab = dynamic_cast<TPanTab*>(nPopup);
    TDockablePan* dp = tab ? dynamic_cast<TDockablePan*>(tab->GetPan()) : nullptr;
    popup->SetItemEnabled(1, tab != nullptr);
    popup->SetItemEnabled(2, tab && TabCount() > 1);
    popup->SetItemEnabled(3, dp && dp->CanRename());
    popup->SetItemEnabled(6, dp != nullptr);
    for (std::int32_t c = dcFloating; c <= dcMainRight; ++c) {
        popup->SetItemChecked(static_cast<std::uint32_t>(c), dp && dp->Docked() == c);
        popup->SetItemEnabled(static_cast<std::uint32_t>(c), dp && dp->CanDock(c));
    }
}

void TDockPan::PopupOnClick(int mId) {
    auto* tab = dynamic_cast<TPanTab*>(nPopup);
    if (tab && tabs->kids.Find(tab) < 0) tab = nullptr;
    switch (mId) {
        case 1:
            if (tab) TabDel(tab);
            break;
        case 2:
            if (!tab) break;
            TabSel(tab);
            for (int i = TabCount() - 1; i >= 0; --i)
                if (Tab(i) != tab) TabDel(Tab(i));
            Refresh(false);
            break;
        case 5:
            Hide();
            break;
        case 3: {
            TDockablePan* dp = tab ? dynamic_cast<TDockablePan*>(tab->GetPan()) : nullptr;
            if (!dp) break;
            std::wstring s = dp->Caption();
            if (PaneInputQuery(L"Rename Tab", L"New caption:", s) && s != dp->Caption()) {
                dp->SetCaption(s);
                tab->SetCaption(dp->ToolCaption(), true);
            }
            break;
        }
        default:
            if (mId >= dcFloating && mId <= dcMainRight && tab && tab->ctrl)
                ::SendMessageW(reinterpret_cast<HWND>(tab->ctrl), WM_COMMAND, dockCmdBase + mId, 0);
            break;
    }
}

// Splitter.

TDockSplitter::TDockSplitter(std::uint32_t c, TPNGroup* p, TPNData data) : TPanNode(c, p, data) {
    canScroll = false;
    canSelect = false;
    const int w = DockGlobals().splitW;
    if (c == 63 || c == 64)
        Width = w;
    else
        Height = w;
}

void TDockSplitter::AdjustRect() {
    const int w = DockGlobals().splitW;
    if (code == 63) {
        left = pan->PanelWidth() - w;
        top = 0;
        Width = w;
        Height = pan->PanelHeight();
    } else if (code == 64) {
        left = top = 0;
        Width = w;
        Height = pan->PanelHeight();
    } else {
        left = top = 0;
        Width = pan->PanelWidth();
        Height = w;
    }
}

void TDockSplitter::_Paint(TPaintData&) {
    auto* dp = static_cast<TDockPan*>(pan);
    TPaintCanvas& cv = pan->Canvas();
    cv.brushColor = dp->tabs->Data.color;
    cv.FillRect(Rect2());
    cv.penColor = pan->frmColor;
    const bool vertical = code == 63 || code == 64;
    if (!vertical) {
        cv.Line(left, Bottom() - 1, Right(), Bottom() - 1);
    } else {
        const int x = code == 63 ? left - 1 : Width;
        const int m = dp->childEdges.top;
        cv.Line(x, std::max(0, m - 1), x, pan->PanelHeight() - dp->tabs->distV);
        if (m > 1) {
            cv.Line(0, m - 1, pan->PanelWidth(), m - 1);
            for (int i = 0; i < m - 1; ++i) {
                const auto mix = [&](int shift) {
                    const int c = (pan->pnlColor >> shift) & 0xFF;
                    return c + (255 - c) * i / m;
                };
                cv.brushColor = RGBColor(mix(0), mix(8), mix(16));
                cv.FillRect({0, i, pan->PanelWidth(), i + 1});
            }
        }
    }
    TPixmap dot(2, 2, 0xFFFFFF); // button highlight with a shadow pixel at its top left
    dot.SetPixel(0, 0, 0xA0A0A0);
    for (const TPoint& p : GripDots(Width, Height, vertical)) cv.Draw(left + p.x, top + p.y, dot);
}

void TDockSplitter::MouseDown(TMouseData& md) {
    if (md.msg != wmLButtonDown) return;
    ::GetCursorPos(&downAt);
    pan->site->Capture(true);
}

void TDockSplitter::MouseMove(TMouseData& md) {
    if (!pan->mdown.flag || pan->mdown.node != this || !(md.btn & mkLButton)) return;
    pan->mdown.isMove = false;
    auto* dp = static_cast<TDockPan*>(pan);
    POINT cur{};
    ::GetCursorPos(&cur);
    const bool vertical = code == 63 || code == 64;
    const TRect b = pan->site->Bounds();
    TSplitDrag d;
    d.splitCode = static_cast<std::int32_t>(code);
    d.delta = vertical ? cur.x - downAt.x : cur.y - downAt.y;
    d.pane = {b.left, b.top, b.right - b.left, b.bottom - b.top};
    const HWND host = dp->Host();
    d.parentW = ClientWidth(::GetParent(host) ? ::GetParent(host) : host);
    if (TDockPan* o = dp->Opposite()) {
        const TRect ob = o->site->Bounds();
        d.oppositeW = ob.right - ob.left;
        d.oppositeX = ob.left;
    }
    d.hostTop = BoxInParent(host).y;
    const int size = DockSplitterSize(d);
    if (size < 0) return;
    const int old = vertical ? d.pane.w : d.pane.h;
    DockSize(dp->geom.code + (dp->geom.isMain ? 4 : 0)) = size;
    const int dY = size - old;
    if (dY == 0) return;
    if (vertical)
        pan->site->SetBounds(b.left, b.top, size, d.pane.h);
    else
        pan->site->SetBounds(b.left, b.top, d.pane.w, size);
    dp->AdjustPair(dY);
    downAt = cur;
}

void TDockSplitter::SetMouseOver(bool val) {
    if (pan) pan->site->SetCursor(val ? ((code == 63 || code == 64) ? pcHSplit : pcVSplit) : pcArrow);
    is_mOver = val;
}

} // namespace qv
