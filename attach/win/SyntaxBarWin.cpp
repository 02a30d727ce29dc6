#include "attach/win/SyntaxBarWin.h"
#include "foundation/win/MySysUtilsWin.h"

#include <commctrl.h>

#include "attach/SyntaxMarks.h"
#include "edit/EditCtrl.h"
#include "edit/EditHighlight.h"
#include "foundation/MySysUtilsEx.h"
#include "attach/win/HostMenu.h"
#include "attach/win/TargetList.h"

namespace qv {

namespace {
const wchar_t* const kBarClass = L"TQvSyntaxBar";

COLORREF Ref(TBarColor c) { return COLORREF(c); }

// The hot mark's line: as an adornment, or its band inverted with this colour.
constexpr COLORREF kLineAdornment = RGB(255, 244, 240), kLineBand = RGB(0, 11, 15);
constexpr int kBandSlot = 2; // the highlight bitmap kept for the bar (edit/EditHighlight.h)

void Fill(HDC dc, const RECT& r, COLORREF c) {
    HBRUSH b = ::CreateSolidBrush(c);
    ::FillRect(dc, &r, b);
    ::DeleteObject(b);
}

// The status icons by image: 0 a green disc with a tick (no errors), 1 a red disc with a bar
// (errors), 2 to 5 a blue ring whose filled quarter turns clockwise (checking), 6 an amber
// disc with an exclamation mark (warnings).
void PaintStatus(HDC dc, int image, int width) {
    if (image < 0) return;
    const int cx = width / 2, cy = 7, r = 5;
    const bool checking = image >= 2 && image <= 5;
    COLORREF c = image == 0   ? RGB(40, 160, 60)
                 : image == 1 ? RGB(220, 40, 40)
                 : checking   ? RGB(70, 120, 200)
                              : RGB(230, 170, 0);
    HBRUSH br = ::CreateSolidBrush(c);
    HPEN pen = ::CreatePen(PS_SOLID, 1, c);
    HGDIOBJ ob = ::SelectObject(dc, br), op = ::SelectObject(dc, pen);
    if (checking) {
        // A pale ring with one full quarter: top right, bottom right, bottom left, top left.
        HBRUSH pale = ::CreateSolidBrush(RGB(200, 215, 240));
        ::SelectObject(dc, pale);
        ::Ellipse(dc, cx - r, cy - r, cx + r + 1, cy + r + 1);
        ::SelectObject(dc, br);
        const int q = image - 2;
        const POINT ends[4] = {{cx, cy - r - 1}, {cx + r + 1, cy}, {cx, cy + r + 1}, {cx - r - 1, cy}};
        // Pie runs counter-clockwise from its first radial to its second.
        ::Pie(dc, cx - r, cy - r, cx + r + 1, cy + r + 1, ends[(q + 1) & 3].x, ends[(q + 1) & 3].y, ends[q].x,
              ends[q].y);
        ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
        ::Ellipse(dc, cx - r, cy - r, cx + r + 1, cy + r + 1);
        ::SelectObject(dc, br);
        ::DeleteObject(pale);
    } else {
        ::Ellipse(dc, cx - r, cy - r, cx + r + 1, cy + r + 1);
    }
    HPEN white = ::CreatePen(PS_SOLID, 2, RGB(255, 255, 255));
    ::SelectObject(dc, white);
    if (image == 0) {
        ::MoveToEx(dc, cx - 3, cy, nullptr);
        ::LineTo(dc, cx - 1, cy + 2);
        ::LineTo(dc, cx + 3, cy - 2);
    } else if (image == 1) {
        ::MoveToEx(dc, cx - 2, cy, nullptr);
        ::LineTo(dc, cx + 3, cy);
    } else if (image == 6) {
        ::MoveToEx(dc, cx, cy - 3, nullptr); // the stem, then a gap, then the dot
        ::LineTo(dc, cx, cy - 1);
        ::MoveToEx(dc, cx, cy + 2, nullptr);
        ::LineTo(dc, cx, cy + 3);
    }
    ::SelectObject(dc, ob);
    ::SelectObject(dc, op);
    ::DeleteObject(white);
    ::DeleteObject(br);
    ::DeleteObject(pen);
}
} // namespace

TSyntaxBar::TSyntaxBar(HWND editor, const TExecMsgArr& msgs, TEditCtrl& ec)
    : TSmallWnd(L"TSyntaxBar", TFaultAnswer::Zero), editor_(editor), msgs_(msgs), ec_(ec) {
    if (!editor) return;
    ::SetWindowLongPtrW(editor, GWL_STYLE, ::GetWindowLongPtrW(editor, GWL_STYLE) | WS_CLIPCHILDREN);
    WNDCLASSEXW wc{};
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kBarClass;
    if (!CreateWnd(wc, 0, WS_CHILD | WS_CLIPSIBLINGS, 0, 0, kSynBarWidth, 0, editor)) return;
    tip_ = AddWindowTip(wnd, LPSTR_TEXTCALLBACKW, 400);
    if (tip_) {
        ::SendMessageW(tip_, TTM_SETDELAYTIME, TTDT_INITIAL, 750);
        ::SendMessageW(tip_, TTM_SETDELAYTIME, TTDT_AUTOPOP, 5000);
    }
    OnSynArrChange(0);
    ::InvalidateRect(editor, nullptr, TRUE);
}

TSyntaxBar::~TSyntaxBar() {
    HighlightLine(false);
    if (tip_ && ::IsWindow(tip_)) ::DestroyWindow(tip_);
    if (wnd && ::IsWindow(wnd)) {
        ::KillTimer(wnd, kSynAnimTimer);
        DestroyWnd();
    }
}

int TSyntaxBar::Lines() {
    const TRect c = ec_.ClientRect();
    const int lh = ec_.GetLineHeight();
    const int visible = lh > 0 ? (c.bottom - c.top) / lh + 1 : 0;
    return std::max(ec_.GetLineCount(), visible);
}

void TSyntaxBar::OnSynArrChange(int isTrunc) {
    HighlightLine(false);
    model.OnSynArrChange(msgs_, isTrunc);
    hot = -1;
    Refresh(true);
}

const TExecMessage* TSyntaxBar::HotMessage() const {
    if (hot < 0 || hot >= int(model.marks.size())) return nullptr;
    const int i = model.marks[size_t(hot)];
    return i >= 0 && i < int(msgs_.size()) ? &msgs_[size_t(i)] : nullptr;
}

void TSyntaxBar::HighlightLine(bool on) {
    if (lineLit_) {
        lineLit_ = false;
        if (ec_.UseAdornments())
            EditHighlight(ec_, nullptr, nullptr);
        else
            EditHighlight(ec_, &litBand_, nullptr); // repainted: the inversion goes
    }
    const TExecMessage* m = on ? HotMessage() : nullptr;
    if (!m || m->errHili.top == kMarkNotPainted) return; // only a line the editor shows marked
    if (ec_.UseAdornments()) {
        lineLit_ = ec_.AddAdornment(1, int(kLineAdornment), m->errLine, 0, 0, true);
        return;
    }
    void* bmp = HiliBitmap(kBandSlot, kLineBand);
    if (!bmp) return;
    const TRect c = ec_.ClientRect();
    RECT bar{};
    ::GetWindowRect(wnd, &bar);
    ::MapWindowPoints(nullptr, editor_, reinterpret_cast<POINT*>(&bar), 2);
    // The band ends at the bar, whose own pixels stay as painted.
    litBand_ = {c.left, m->errHili.top, std::min<int>(c.right, bar.left), m->errHili.bottom};
    EditHighlight(ec_, &litBand_, bmp);
    lineLit_ = true;
}

void TSyntaxBar::SetHot(int k) {
    if (k == hot) return;
    HighlightLine(false);
    hot = k;
    ::InvalidateRect(wnd, nullptr, FALSE);
    if (tip_) ::SendMessageW(tip_, TTM_POP, 0, 0);
    if (k >= 0) HighlightLine(true);
}

void TSyntaxBar::AdjustPos() {
    if (!wnd) return;
    RECT c{};
    ::GetClientRect(editor_, &c);
    const TRect r = SyntaxBarRect({c.left, c.top, c.right, c.bottom}, ec_.GetTopRightOffset());
    ::SetWindowPos(wnd, HWND_TOP, r.left, r.top, r.right - r.left, std::max(0, r.bottom - r.top), SWP_NOACTIVATE);
}

void TSyntaxBar::Refresh(bool adjPos) {
    if (!wnd) return;
    if (adjPos) AdjustPos();
    RECT rc{};
    ::GetClientRect(wnd, &rc);
    model.AdjustScale(rc.bottom, Lines());
    ::InvalidateRect(wnd, nullptr, TRUE);
}

void TSyntaxBar::Show(bool show) {
    if (!wnd) return;
    if (show) Refresh(true);
    ::ShowWindow(wnd, show ? SW_SHOWNA : SW_HIDE);
}

void TSyntaxBar::OnSynStart(bool val) {
    if (!wnd) return;
    model.OnSynStart(val, !msgs_.empty());
    if (val)
        ::SetTimer(wnd, kSynAnimTimer, kSynAnimMs, nullptr);
    else
        ::KillTimer(wnd, kSynAnimTimer);
    ::InvalidateRect(wnd, nullptr, FALSE);
}

void TSyntaxBar::Popup(POINT screen) {
    const TProductMenu items = SyntaxBarMenu(barOn && barOn(), synDelay ? synDelay() : 0, model.isRefactoring);
    if (items.empty()) return;
    HMENU menu = CreateProductPopup(items, false);
    if (!menu) return;
    shownMenu = menu;
    // The menu's owner is the bar: the editor's own menu handling never sees it.
    const UINT chosen = UINT(
        ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, screen.x, screen.y, 0, wnd, nullptr));
    shownMenu = nullptr;
    ::DestroyMenu(menu);
    if (chosen && ::IsWindow(editor_)) ::PostMessageW(editor_, WM_COMMAND, chosen, 0);
}

void TSyntaxBar::Paint(HDC dc) {
    RECT rc{};
    ::GetClientRect(wnd, &rc);
    Fill(dc, rc, ::GetSysColor(COLOR_BTNFACE));
    HPEN frame = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ op = ::SelectObject(dc, frame);
    ::MoveToEx(dc, 0, 0, nullptr);
    ::LineTo(dc, 0, rc.bottom); // the border towards the text
    if (framed) {
        ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
        ::Rectangle(dc, 0, 0, rc.right, rc.bottom);
    }
    PaintStatus(dc, model.StatusImage(), rc.right);
    ::MoveToEx(dc, 1, kSynBarTop - 1, nullptr);
    ::LineTo(dc, rc.right, kSynBarTop - 1);
    ::SelectObject(dc, op);
    ::DeleteObject(frame);
    for (size_t k = 0; k < model.marks.size(); ++k) {
        const int i = model.marks[k];
        if (i < 0 || i >= int(msgs_.size())) continue;
        const TExecMessage& m = msgs_[size_t(i)];
        const TRect r = model.MarkRect(m, rc.right, rc.bottom);
        const TSynMarkColors c = SynMarkColors(m.errType);
        Fill(dc, {r.left, r.top, r.right, r.bottom}, Ref(int(k) == hot ? c.hot : c.fill));
        Fill(dc, {r.left, r.bottom - 1, r.right, r.bottom}, Ref(c.line));
    }
}

void TSyntaxBar::Click(int mark) {
    if (mark < 0 || mark >= int(model.marks.size())) return;
    const int i = model.marks[size_t(mark)];
    if (i < 0 || i >= int(msgs_.size())) return;
    const TExecMessage& m = msgs_[size_t(i)];
    const TRect c = ec_.ClientRect();
    const int lh = ec_.GetLineHeight();
    const int visible = lh > 0 ? (c.bottom - c.top) / lh : 0;
    if (ec_.code != ecDimEdit) ec_.ScrollTopLine(CentredTopLine(m.errLine, visible));
    const int line = std::min(m.errLine, std::max(0, ec_.GetLineCount() - 1));
    ec_.SetCurSel(ec_.GetLinePos(line) + std::min(m.errPos, ec_.GetLineLen(line)), line);
    ::InvalidateRect(wnd, nullptr, TRUE);
    // The line moved: its marks are painted anew, then the mark is entered again.
    lineLit_ = false;
    ::UpdateWindow(editor_);
    HighlightLine(true);
}

LRESULT TSyntaxBar::Proc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_ERASEBKGND:
            return 1;
        case WM_SIZE:
            Refresh(false);
            break;
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE; // the editor keeps the focus
        case WM_MOUSEMOVE: {
            RECT rc{};
            ::GetClientRect(wnd, &rc);
            const TPoint p{short(LOWORD(lp)), short(HIWORD(lp))};
            int k = model.MarkAt(msgs_, p, rc.right, rc.bottom);
            if (k < 0 && p.y < kSynBarTop) k = -2; // over the status icon
            SetHot(k);
            ::SetCursor(::LoadCursorW(nullptr, k >= 0 ? IDC_HAND : IDC_ARROW));
            if (k >= 0 || hot == -2) {
                TRACKMOUSEEVENT t{sizeof(t), TME_LEAVE, wnd, 0};
                ::TrackMouseEvent(&t);
            }
            return 0;
        }
        case WM_MOUSELEAVE:
            SetHot(-1);
            return 0;
        case WM_TIMER:
            if (wp == kSynAnimTimer) {
                if (model.AnimateTick()) ::InvalidateRect(wnd, nullptr, FALSE);
                return 0;
            }
            break;
        case WM_CONTEXTMENU: { // the default handling of the right button's release
            POINT p{short(LOWORD(lp)), short(HIWORD(lp))};
            if (lp == -1) { // from the keyboard: at the bar's top left
                p = {0, 0};
                ::ClientToScreen(wnd, &p);
            }
            Popup(p);
            return 0;
        }
        case WM_LBUTTONUP: {
            RECT rc{};
            ::GetClientRect(wnd, &rc);
            Click(model.MarkAt(msgs_, {short(LOWORD(lp)), short(HIWORD(lp))}, rc.right, rc.bottom));
            return 0;
        }
        case WM_NOTIFY: {
            auto* nm = reinterpret_cast<NMHDR*>(lp);
            if (nm->hwndFrom == tip_ && nm->code == TTN_GETDISPINFOW) {
                auto* di = reinterpret_cast<NMTTDISPINFOW*>(lp);
                tipText_.clear();
                if (const TExecMessage* m = HotMessage())
                    tipText_ = SyntaxMarkHint(*m, WebSearchKey ? HotKeyToText(WebSearchKey) : std::wstring());
                else if (hot == -2)
                    tipText_ = model.StatusHint();
                di->lpszText = tipText_.empty() ? const_cast<wchar_t*>(L"") : tipText_.data();
                return 0;
            }
            break;
        }
        default:
            break;
    }
    return ::DefWindowProcW(wnd, msg, wp, lp);
}

} // namespace qv
