#include "attach/win/TargetHover.h"
#include "attach/TargetCompletion.h"
#include "attach/SyntaxMarks.h"
#include "attach/IdleRules.h"
#include "aids/win/SqlRefTarget.h"

#include <algorithm>
#include <memory>
#include <tuple>

#include "assist/EditUnit.h"
#include "assist/cache/AssistUnit.h"
#include "assist/list/HintIcons.h"
#include "edit/EditHighlight.h"
#include "attach/win/TargetList.h"
#include "attach/win/TargetManager.h"
#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/PtrRegistry.h"
#include "foundation/MySysUtils.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/prefs/TargetPref.h"
#include "ui/win/HyperHintWnd.h"
#include "foundation/CommandTable.h"
#include "foundation/win/MyImageHlp.h"

namespace qv {

namespace {

bool Live(const TTargetManager* t) { return t && TargetList && TargetList->Contains(t) && t->edit && t->edit->ec; }

// What a click on the shared hint does, for the target that showed it last. A target that was
// detached meanwhile gets nothing.
class TSharedHintTarget : public THyperHintTarget {
public:
    TTargetManager* t = nullptr;

    void HotClick(int overId) override {
        if (Live(t)) qv::HotClick(*t, overId);
    }
    void Connect() override {
        ITargetCompletion* c = Live(t) ? t->Assist() : nullptr;
        if (!c) return;
        c->Connect(*t);
        // The connection dialog had the focus: the editor the user works in gets it back.
        if (Live(t) && t->wnd && ::IsWindow(t->wnd)) ::SetFocus(t->wnd);
    }
    void CtxHintOff() override {
        if (!Live(t) || !t->pref) return;
        t->pref->ctxHint = 0;
        t->SavePrefs();
    }
    void ScrollToToken(const TRect& p) override {
        if (!Live(t)) return;
        TEditPos pos{p.left, p.top, p.right, p.bottom};
        t->edit->ec->ScrollToPos(&pos, true);
    }
    void ExecObjCmd(std::int32_t cmd, void* obj) override {
        if (Live(t)) t->ExecObjCmd(cmd, obj);
    }
    void AutoCorrectName(bool remove) override {
        if (Live(t)) t->AutoCorrectName(remove);
    }
    bool StillAttached() override { return Live(t); }
    bool CountObjects(void* ctxObj, std::vector<std::wstring>& names) override {
        TAssistManager* am = Live(t) ? t->AssistMng() : nullptr;
        if (!am || !ctxObj) return false;
        TAssistData ad;
        ad.dbType = am->dbm ? am->dbm->dbType : ad.dbType;
        if (!am->FindObjContext(ad, static_cast<PCacheObject>(ctxObj), true)) return false;
        const std::wstring counted = am->CalcDbOrSchemaObjects(ad, L"\t", true);
        if (!counted.empty()) names.push_back(counted);
        return true;
    }
    void HintCommand(void* ctxObj, std::int32_t cmd) override {
        if (Live(t)) ::PostMessageW(t->wnd, WM_APP_HINTCOMMAND, WPARAM(ctxObj), LPARAM(cmd));
    }
    TRect EditorScreenRect() override {
        RECT r{};
        if (t && ::IsWindow(t->wnd)) {
            ::GetClientRect(t->wnd, &r);
            ::MapWindowPoints(t->wnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
        }
        return {r.left, r.top, r.right, r.bottom};
    }
};

TSharedHintTarget hintTarget;
// The connection-context hint and the target it serves.
TSharedHintTarget ctxTarget;
std::unique_ptr<THyperHint> ctxHint;
const void* hintCtx = nullptr; // the shown object, registered for WM_APP_HINTCOMMAND

void SetHintContext(const void* ctx) {
    if (hintCtx) UnregisterPtr(hintCtx, TPtrKind::HintContext);
    hintCtx = ctx;
    if (hintCtx) RegisterPtr(hintCtx, TPtrKind::HintContext);
}

// Hover hot tracking: the name underline.
struct TUnderline {
    bool shown = false;
    int x = 0, y = 0;
    UINT msg = 0;
    int lastKey = 0;
    TRect rect{-1, 0, 0, 0};
    HCURSOR savedCursor = nullptr;
    TTargetManager* owner = nullptr;
    HDC workDC = nullptr, saveDC = nullptr;
    HBITMAP workBmp = nullptr, saveBmp = nullptr;
    HGDIOBJ workOld = nullptr, saveOld = nullptr;
    int bmpW = 0, bmpH = 0;
} ul;

// The hot item (a bracket to jump to, a "*" to expand, statement help): its state; the features
// that make one hot set it.
struct THotState {
    bool active = false;
    bool handOn = false;
    bool hintShown = false;
    int hiddenCount = 0;
    THotItem item;
    TRect hintRect{};
    TTargetManager* owner = nullptr;
    HCURSOR savedCursor = nullptr;
} hot;

// The hot item's hint (kind 1), acted on by the target that made the item hot.
TSharedHintTarget hotHintTarget;
std::unique_ptr<THyperHint> hotHint;

HCURSOR Hand() {
    static HCURSOR h = ::LoadCursorW(nullptr, IDC_HAND);
    return h;
}

void FreeBitmaps() {
    for (auto [dc, bmp, old] :
         {std::tuple{&ul.workDC, &ul.workBmp, &ul.workOld}, std::tuple{&ul.saveDC, &ul.saveBmp, &ul.saveOld}}) {
        if (*dc) {
            ::SelectObject(*dc, *old);
            ::DeleteDC(*dc);
        }
        if (*bmp) ::DeleteObject(*bmp);
        *dc = nullptr;
        *bmp = nullptr;
    }
    ul.bmpW = ul.bmpH = 0;
}

// Both copies at least w x h (only ever grown).
bool GrowBitmaps(HDC screen, int w, int h) {
    if (ul.workDC && w <= ul.bmpW && h <= ul.bmpH) return true;
    const int nw = std::max(w, ul.bmpW), nh = std::max(h, ul.bmpH);
    FreeBitmaps();
    for (auto [dc, bmp, old] :
         {std::tuple{&ul.workDC, &ul.workBmp, &ul.workOld}, std::tuple{&ul.saveDC, &ul.saveBmp, &ul.saveOld}}) {
        *dc = ::CreateCompatibleDC(screen);
        *bmp = ::CreateCompatibleBitmap(screen, nw, nh);
        if (!*dc || !*bmp) {
            FreeBitmaps();
            return false;
        }
        *old = ::SelectObject(*dc, *bmp);
    }
    ul.bmpW = nw;
    ul.bmpH = nh;
    return true;
}

// Hosts that set the cursor themselves on every mouse move (kinds tmDimEdit and tmPBuilder):
// while the hand is wanted, the host's own import of SetCursor sets the hand whatever it asks.
// Installed on first need, kept, and only enabled while needed.
std::unique_ptr<TImgIntercept> setCursorIcpt;
bool setCursorTried = false;

HCURSOR WINAPI HandSetCursor(HCURSOR) {
    using TSetCursor = HCURSOR(WINAPI*)(HCURSOR);
    const TSetCursor real = setCursorIcpt ? setCursorIcpt->OriginalAs<TSetCursor>() : nullptr;
    return real ? real(Hand()) : nullptr;
}

bool NeedsCursorIntercept(const TTargetManager& t) { return t.code == tmDimEdit || t.code == tmPBuilder; }

void InterceptSetCursor(const TTargetManager& t, bool on) {
    if (!NeedsCursorIntercept(t)) return;
    if (on && !setCursorIcpt && !setCursorTried) {
        setCursorTried = true;
        auto icpt = std::make_unique<TImgIntercept>(nullptr, ::GetModuleHandleW(nullptr),
                                                    reinterpret_cast<void*>(&HandSetCursor));
        if (icpt->Init("user32.dll", "SetCursor"))
            setCursorIcpt = std::move(icpt);
        else
            Trace(L"Hot tracking: the host's SetCursor import cannot be intercepted", 2);
    }
    if (setCursorIcpt) setCursorIcpt->SetEnabled(on);
}

void RestoreCursor(HCURSOR& saved) {
    if (!saved) return;
    ::SetCursor(saved);
    saved = nullptr;
}

// Until this tick one mouse move is ignored: releasing Esc over some hosts moves the mouse
// without the user (0: none).
DWORD ignoreMoveUntil = 0;

std::wstring WebKeyName() { return WebSearchKey ? HotKeyToText(WebSearchKey) : std::wstring(); }

// The hint of the message whose mark lies under the resting mouse; false when none does.
bool ShowMarkHint(TTargetManager& t, POINT pt) {
    const TExecMsgArr& msgs = t.SynArr();
    const int i = SyntaxMarkAt(msgs, {pt.x, pt.y});
    if (i < 0) return false;
    const TExecMessage& m = msgs[size_t(i)];
    const TRect mark{m.errHili.left, m.errHili.top, m.errHili.right, m.errHili.bottom};
    const std::wstring text = SyntaxMarkHint(m, WebKeyName());
    const bool shown = GuardBoundary([] { return std::wstring(L"syntax mark hint"); },
                                     [&] {
                                         THyperHint& h = GetHyperHint();
                                         if (h.IsShown()) h.HideHint(true);
                                         h.SetCode(hkPlain);
                                         hintTarget.t = &t;
                                         h.data = &hintTarget;
                                         h.m.title.clear();
                                         POINT sp = pt;
                                         ::ClientToScreen(t.wnd, &sp);
                                         // 12 pixels below the point (-255: no room above, the hint's top at the point given).
                                         h.ShowHint(text, POINT{sp.x, sp.y + 12}, -255, 0);
                                         h.m.showRect = mark;
                                     });
    if (!shown) HideHyperHint();
    return true;
}

// The variable or object hint of the name under the resting mouse.
void ShowVariableHint(TTargetManager& t, POINT pt) {
    TEditCtrl& ec = *t.edit->ec;
    TEditToken token;
    TRect r;
    if (!ec.GetCoordToken(pt.x, pt.y, token, r)) return;
    const int len = token.pos.ePos - token.pos.sPos;
    if (len < 1 || (len == 1 && ec.IsSepar(token.Text()[0], false))) return;
    if (t.edit->InComment(&token.pos)) return;
    THyperHint& h = GetHyperHint();
    h.m.title.clear();
    const std::wstring name = token.Text();
    TEditVar* decl = nullptr;
    for (int i = 0; i < t.edit->declVars.count() && !decl; ++i) {
        auto* v = static_cast<TEditVar*>(t.edit->declVars.GetItem(i));
        if (!v->value.empty() && (v->data < 15 || v->data > 19) && EqualIdentText(v->name, name)) decl = v;
    }
    if (decl) {
        TAssistHint a;
        a.code = 4;
        a.txt = decl->name + L" " + decl->value;
        a.tokenPos = decl->tknPos;
        ShowObjectHint(t, a, pt.x, r.bottom - 5, r);
        return;
    }
    TAssistHint a;
    if (ITargetCompletion* c = t.Assist()) c->PrepareHint(t, token.pos, a);
    if (a.code) ShowObjectHint(t, a, pt.x, r.bottom - 5, r);
}

} // namespace

void ShowHyperHintAt(TTargetManager& t, std::intptr_t code, int x, int y, TRect& rect) {
    THyperHint& h = GetHyperHint();
    h.SetCode(code);
    hintTarget.t = &t;
    h.data = &hintTarget;
    // Above the point when the editor has room for it above the token, else below.
    h.ShowHint(h.m.txt, POINT{x, y}, rect.top, 0);
    RECT hr{};
    ::GetWindowRect(h.wnd, &hr);
    ::MapWindowPoints(nullptr, t.wnd, reinterpret_cast<POINT*>(&hr), 2);
    const TRect token = rect;
    rect = {std::min<int>(rect.left, hr.left), std::min<int>(rect.top, hr.top), std::max<int>(rect.right, hr.right),
            std::max<int>(rect.bottom, hr.bottom)};
    h.m.showRect = rect;
    if (code == hkToken || code == hkObject) h.m.varPos = token;
}

void ShowCaretHint(TTargetManager& t, const std::wstring& text) {
    TEditCtrl* ec = t.edit ? t.edit->ec : nullptr;
    TEditPos sel;
    if (!ec || ec->GetCurSel(&sel) < 0) return;
    const TPoint c = ec->GetCoord(sel.sLine, sel.sPos);
    POINT p{c.x - 8, c.y + 16};
    ::ClientToScreen(t.wnd, &p);
    THyperHint& h = GetHyperHint();
    if (h.IsShown()) h.HideStatic();
    h.SetCode(hkPinned);
    hintTarget.t = &t;
    h.data = &hintTarget;
    h.m.title.clear();
    h.ShowHint(text, p, -255, 5);
}

void HideHyperHint() {
    THyperHint* sharedHint = SharedHyperHint();
    if (!sharedHint) return;
    if (sharedHint->m.Pinned())
        sharedHint->HideStatic();
    else
        sharedHint->HideHint(true);
}

void ShowObjectHint(TTargetManager& t, const TAssistHint& a, int x, int y, const TRect& tokenRect) {
    THyperHint& h = GetHyperHint();
    if (h.IsShown()) h.HideHint(true);
    FillHyperHint(h.m, a);
    SetHintContext(a.ctxObj);
    POINT p{x, y};
    ::ClientToScreen(t.wnd, &p);
    TRect r = tokenRect;
    ShowHyperHintAt(t, a.code, p.x, p.y, r);
}

bool HyperHintShowsRect(const TRect& r) {
    const THyperHint* sharedHint = SharedHyperHint();
    return sharedHint && sharedHint->IsShown() && sharedHint->m.varPos.left == r.left &&
           sharedHint->m.varPos.top == r.top && sharedHint->m.varPos.right == r.right &&
           sharedHint->m.varPos.bottom == r.bottom;
}

bool HoverHintWndProc(TTargetManager& t, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& res) {
    THyperHint* h = SharedHyperHint();
    const bool mine = h && h->IsShown() && hintTarget.t == &t;
    // Pinned hints close with the focus and with Esc.
    if (mine && h->m.Pinned() &&
        ((msg == WM_KILLFOCUS && HWND(wParam) != h->wnd) ||
         ((msg == WM_KEYDOWN || msg == WM_KEYUP) && wParam == VK_ESCAPE)))
        h->HideStatic();
    // Keys, clicks and the loss of the focus (other than to the hint) end a hover hint.
    const bool keyOrButton = (msg >= WM_KEYDOWN && msg <= WM_SYSDEADCHAR) || (msg >= 0x201 && msg <= 0x20E);
    if ((msg == WM_KILLFOCUS || keyOrButton) && !(msg == WM_KEYDOWN && wParam == VK_CONTROL) &&
        !(msg == WM_LBUTTONUP && t.code == tmAccess)) {
        t.lastMouseMove = 0;
        if (mine && !(msg == WM_KILLFOCUS && HWND(wParam) == h->wnd)) h->HideHint(true);
        if (msg == WM_KEYUP && wParam == VK_ESCAPE) ignoreMoveUntil = (::GetTickCount() + 10) | 1;
    }
    if (msg == WM_TIMER && wParam == tmHoverHint) {
        ::KillTimer(t.wnd, tmHoverHint);
        res = 1;
        POINT cur{};
        ::GetCursorPos(&cur);
        if (t.lastMouseMove == 0 || (::GetFocus() != t.wnd && t.code != tmDdlView) || ::WindowFromPoint(cur) != t.wnd)
            return true;
        ::ScreenToClient(t.wnd, &cur);
        const POINT last{static_cast<short>(LOWORD(t.lastMouseMove)), static_cast<short>(HIWORD(t.lastMouseMove))};
        if (cur.x != last.x || cur.y != last.y) return true;
        if (ShowMarkHint(t, cur)) return true;
        if (t.pref && t.pref->varHint) ShowVariableHint(t, cur);
        return true;
    }
    if (msg == WM_MOUSEMOVE) {
        const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        if (mine) {
            const TRect& s = h->m.showRect;
            if (p.x < s.left || p.x >= s.right || p.y < s.top || p.y >= s.bottom) {
                h->HideHint(true);
                t.lastMouseMove = 0;
            }
        }
        if (ignoreMoveUntil) {
            const bool ahead = int(ignoreMoveUntil - ::GetTickCount()) > 0;
            ignoreMoveUntil = 0;
            if (ahead) return false;
        }
        const bool wanted = (t.pref && t.pref->varHint) || !t.SynArr().empty();
        if (wanted && !t.Suspended() && t.lastMouseMove != 0) {
            if (wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON | MK_CONTROL | MK_SHIFT))
                ::KillTimer(t.wnd, tmHoverHint);
            else
                ::SetTimer(t.wnd, tmHoverHint, kHoverHintMs, nullptr);
        }
    }
    return false;
}

bool HotTrackWndProc(TTargetManager& t, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_KILLFOCUS:
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_HSCROLL:
        case WM_VSCROLL:
        case WM_MOUSEWHEEL:
            HotReset(t);
            break;
        case WM_SETCURSOR:
            if ((ul.shown && ul.owner == &t) || hot.handOn) {
                HCURSOR& saved = ul.shown ? ul.savedCursor : hot.savedCursor;
                HCURSOR old = ::SetCursor(Hand());
                if (!saved && old != Hand()) saved = old;
                return true;
            }
            break;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
            if ((wParam & MK_CONTROL) && !t.Suspended()) {
                ul.x = static_cast<short>(LOWORD(lParam));
                ul.y = static_cast<short>(HIWORD(lParam));
                ul.msg = msg;
                if (ITargetCompletion* c = t.Assist(); c && c->HotTrack(t)) return true;
            } else {
                HotRestore(t);
            }
            if (msg == WM_LBUTTONDOWN && hot.handOn) {
                HotClick(t, 0);
                return true;
            }
            if (msg == WM_MOUSEMOVE && hot.active && hot.owner == &t) {
                bool show = !((wParam & MK_LBUTTON) && hot.hiddenCount > 0);
                const int kind = hot.item.kind;
                if (show && kind != hotExpandKey && kind != hotStmtHelp) {
                    const int e = hot.hintShown ? 16 : 0;
                    const TRect& r = hot.item.hotRect;
                    const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
                    show = x >= r.left - 4 && x < r.right + 4 + 2 * e && y >= r.top && y < r.bottom + e;
                }
                ShowHotHint(t, show);
                SetHotCursor(t, show && hot.item.mode == 1);
            }
            break;
        default:
            break;
    }
    switch (msg) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            ul.lastKey = static_cast<int>(wParam);
            if (wParam != VK_CONTROL) HotRestore(t);
            break;
        case WM_KEYUP:
            if (wParam == VK_CONTROL) HotRestore(t);
            break;
        case WM_KILLFOCUS:
        case WM_PAINT:
        case WM_ERASEBKGND:
            HotRestore(t);
            break;
        default:
            break;
    }
    return false;
}

THotMouseRec HotMouse() { return {ul.x, ul.y, ul.msg, ul.lastKey}; }

void HotUnderline(TTargetManager& t, const TRect& r) {
    if (ul.shown && ul.owner == &t && ul.rect.left == r.left && ul.rect.top == r.top && ul.rect.right == r.right &&
        ul.rect.bottom == r.bottom)
        return;
    if (ul.shown && ul.owner) HotRestore(*ul.owner);
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 2 || h <= 2) return;
    HDC dc = ::GetDC(t.wnd);
    if (!dc) return;
    if (!GrowBitmaps(dc, w, h)) {
        ::ReleaseDC(t.wnd, dc);
        return;
    }
    ::BitBlt(ul.saveDC, 0, 0, w, h, dc, r.left, r.top, SRCCOPY);
    ::BitBlt(ul.workDC, 0, 0, w, h, dc, r.left, r.top, SRCCOPY);
    // The background is the lighter of two pixels of the top row, the darker one over a tooltip.
    const COLORREF a = ::GetPixel(ul.workDC, 2, 0), b = ::GetPixel(ul.workDC, w - 2, 0);
    COLORREF bg = std::max(a, b);
    if (bg == ::GetSysColor(COLOR_INFOBK)) bg = std::min(a, b);
    constexpr COLORREF blue = RGB(0, 0, 255);
    bool changed = false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (::GetPixel(ul.workDC, x, y) != bg) {
                ::SetPixelV(ul.workDC, x, y, blue);
                changed = true;
            }
    for (int x = 0; x < w; ++x) ::SetPixelV(ul.workDC, x, h - 2, blue);
    if (changed) {
        ::BitBlt(dc, r.left, r.top, w, h, ul.workDC, 0, 0, SRCCOPY);
        ul.rect = r;
        ul.owner = &t;
        ul.shown = true;
        InterceptSetCursor(t, true);
        HCURSOR old = ::SetCursor(Hand());
        if (!ul.savedCursor && old != Hand()) ul.savedCursor = old;
    }
    ::ReleaseDC(t.wnd, dc);
}

void HotRestore(TTargetManager& t) {
    if (!ul.shown || ul.owner != &t) return;
    InterceptSetCursor(t, false);
    ul.shown = false;
    ul.owner = nullptr;
    RestoreCursor(ul.savedCursor);
    if (t.edit && t.edit->ec && t.edit->ec->UseAdornments()) {
        EditHighlight(*t.edit->ec, nullptr, nullptr);
    } else if (HDC dc = ::GetDC(t.wnd)) {
        ::BitBlt(dc, ul.rect.left, ul.rect.top, ul.rect.right - ul.rect.left, ul.rect.bottom - ul.rect.top, ul.saveDC,
                 0, 0, SRCCOPY);
        ::ReleaseDC(t.wnd, dc);
    }
    ul.rect.left = -1;
}

bool HotUnderlineShown() { return ul.shown; }
TRect HotUnderlineRect() { return ul.rect; }

void HotReset(TTargetManager& t) {
    if (!hot.active) return;
    SetHotCursor(t, false);
    ShowHotHint(t, false);
    hot.active = false;
    hot.owner = nullptr;
}

void SetHotItem(TTargetManager& t, const THotItem& item) {
    if (hot.active) HotReset(*hot.owner);
    hot.active = true;
    hot.item = item;
    hot.owner = &t;
    hot.hiddenCount = 0;
}

const THotItem* ActiveHotItem() { return hot.active ? &hot.item : nullptr; }
THyperHint* HotHint() { return hotHint.get(); }

void SetHotCursor(TTargetManager& t, bool on) {
    if (hot.handOn == on) return;
    hot.handOn = on;
    InterceptSetCursor(t, on);
    if (!on) RestoreCursor(hot.savedCursor);
}

void ShowHotHint(TTargetManager& t, bool show) {
    if (show == hot.hintShown) return;
    if (!show) {
        if (hotHint) hotHint->HideHint(true);
        hot.hintShown = false;
        ++hot.hiddenCount;
        return;
    }
    if (!hot.active || hot.owner != &t || !::IsWindow(t.wnd)) return;
    if (!hotHint) hotHint = std::make_unique<THyperHint>(hkHot);
    hotHintTarget.t = &t;
    hotHint->data = &hotHintTarget;
    const std::wstring key = t.pref ? HotKeyToText(uint16_t(t.pref->keys2.key[0])) : std::wstring();
    const std::wstring text = HotHintText(hot.item, key);
    POINT tl{hot.item.hotRect.right, hot.item.hotRect.bottom};
    ::ClientToScreen(t.wnd, &tl);
    const TRect size = hotHint->CalcHintRect(400, text);
    hotHint->ActivateHint({tl.x, tl.y, tl.x + size.right, tl.y + size.bottom}, text);
    RECT hr{};
    ::GetWindowRect(hotHint->wnd, &hr);
    ::MapWindowPoints(nullptr, t.wnd, reinterpret_cast<POINT*>(&hr), 2);
    hot.hintRect = {hr.left, hr.top, hr.right, hr.bottom};
    hot.hintShown = true;
}

void HotClick(TTargetManager& t, int type) {
    if (!hot.active || !Live(&t)) {
        Trace(L"HotClick: no hot item", 2);
        return;
    }
    const THotItem item = hot.item;
    HotReset(t);
    if (item.kind == hotExpandClick || item.kind == hotExpandKey) {
        t.DoCmd(cmdShowAssistance, 0); // the list, which offers the columns
    } else if (item.kind == hotStmtHelp) {
        if (type == 1) {
            TEditPos at = item.target.pos;
            t.edit->ec->SetCurSel(&at);
        }
        t.DoCmd(cmdShowSqlReference, 0);
    } else {
        HotBracketJump(*t.edit->ec, item, type);
        if (t.code == tmAccess) t.ignoreLbUp = true;
        if (type != 2) {
            if (ITargetCompletion* c = t.Assist()) c->HiLiBrackets(t, WM_KEYUP, 0, 0);
        }
    }
}

THyperHint* ContextHint() { return ctxHint.get(); }

bool ContextHintShown() { return ctxHint && ctxHint->isVis && ctxHint->IsShown(); }

void ShowContextHint(TTargetManager& t, const std::wstring& text, std::uint32_t color, int timeout) {
    if (!ctxHint) {
        ctxHint = std::make_unique<THyperHint>(hkConnection);
        ctxHint->m.title = L"Quorvane - Connection Context";
        ctxHint->isAnim = true;
    }
    THyperHint& h = *ctxHint;
    if (h.IsShown()) h.HideHint(true);
    h.SetCode(hkConnection);
    ctxTarget.t = &t;
    h.data = &ctxTarget;
    h.m.color = color ? TColor(color) : TColor(::GetSysColor(COLOR_INFOBK));
    h.m.timeout = timeout;
    // The editor's client area on the screen (SQL*Plus: its window rectangle).
    RECT er{};
    if (t.code == tmSqlPlus) {
        ::GetWindowRect(t.wnd, &er);
    } else {
        ::GetClientRect(t.wnd, &er);
        ::MapWindowPoints(t.wnd, nullptr, reinterpret_cast<POINT*>(&er), 2);
    }
    const int editW = er.right - er.left;
    const TRect s = h.CalcHintRect(std::max(editW, 220), text);
    const int w = std::max(220, std::min<int>(s.right, editW)), ht = s.bottom;
    h.ActivateHint({er.right - w, er.bottom - ht, er.right, er.bottom}, text);
}

void HideContextHint() {
    if (ctxHint && ctxHint->IsShown()) ctxHint->HideHint(true);
}

void ForgetHoverTarget(TTargetManager& t) {
    if (ctxTarget.t == &t) {
        HideContextHint();
        if (ctxHint) ctxHint->data = nullptr;
        ctxTarget.t = nullptr;
    }
    ContextHintForget(uintptr_t(t.wnd));
    if ((hot.owner == &t && hot.handOn) || (ul.owner == &t && ul.shown)) InterceptSetCursor(t, false);
    if (hot.owner == &t) {
        hot.active = hot.handOn = false;
        hot.owner = nullptr;
        if (hotHint) hotHint->HideHint(true);
        hot.hintShown = false;
        RestoreCursor(hot.savedCursor);
    }
    if (hotHintTarget.t == &t) {
        if (hotHint) hotHint->data = nullptr;
        hotHintTarget.t = nullptr;
    }
    if (ul.owner == &t) {
        ul.shown = false;
        ul.owner = nullptr;
        ul.rect.left = -1;
        RestoreCursor(ul.savedCursor);
    }
    if (hintTarget.t == &t) {
        if (THyperHint* sharedHint = SharedHyperHint()) {
            sharedHint->data = nullptr;
            sharedHint->HideStatic();
        }
        hintTarget.t = nullptr;
        SetHintContext(nullptr);
    }
}

void FreeHoverState() {
    SetHintContext(nullptr);
    FreeSharedHyperHint();
    ctxHint.reset();
    ctxTarget.t = nullptr;
    hintTarget.t = nullptr;
    hotHint.reset();
    hotHintTarget.t = nullptr;
    hot = THotState();
    setCursorIcpt.reset();
    setCursorTried = false;
    FreeBitmaps();
    ul = TUnderline();
}

bool CheckDdlHotItem(TTargetManager& t) {
    if (hot.active || t.code == tmDdlView || !t.edit || !t.edit->ec) return false;
    TEditCtrl& ec = *t.edit->ec;
    TEditPos cur;
    if (!ec.GetCurLine(&cur)) return false;
    const int col = std::clamp(cur.sPos - ec.line.pos.sPos, 0, std::max(0, ec.line.len));
    if (ec.line.txt.size() < size_t(col) + 2) return false;
    const auto head = StatementHelpHead(std::wstring(ec.line.txt.data() + 2, size_t(col)));
    if (!head) return false;
    THotItem item;
    item.mode = 2;
    item.kind = hotStmtHelp;
    TEditPos caret = cur;
    caret.ePos = caret.sPos;
    caret.eLine = caret.sLine;
    item.hotRect = ec.GetSelRect(&caret);
    item.target.pos.sLine = item.target.pos.eLine = cur.sLine;
    item.target.pos.sPos = item.target.pos.ePos = ec.line.pos.sPos + head->consumed;
    const std::wstring node = head->words ? TargetSqlRefKeywordAt(t.CmdHost(), item.target.pos) : std::wstring();
    const std::wstring key = t.pref ? HotKeyToText(uint16_t(t.pref->keys2.key[1])) : std::wstring();
    item.target.SetText(StatementHelpText(*head, key, node));
    SetHotItem(t, item);
    ShowHotHint(t, true);
    return true;
}

void TTargetManager::ExecObjCmd(int cmd, void* pObj) {
    if (ITargetCompletion* c = Assist()) c->ObjCmd(*this, static_cast<TCacheObject*>(pObj), cmd);
}

} // namespace qv
