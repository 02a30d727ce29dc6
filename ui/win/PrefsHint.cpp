#include "ui/win/PrefsHint.h"

namespace qv {

namespace {
TPrefsHint* gActive = nullptr;
}

TPrefsHint* ActivePrefsHint() { return gActive; }
THintWindow* NewPrefsHint(TComponent* owner) { return new TPrefsHint(owner); }

QV_IMPLEMENT_CLASS(TPrefsHint);
void TPrefsHint::DefineProps(TClassBuilder<TPrefsHint>&) {}

TPrefsHint::TPrefsHint(TComponent* owner) : THintWindow(owner) { gActive = this; }

TPrefsHint::~TPrefsHint() {
    if (gActive == this) gActive = nullptr;
}

void TPrefsHint::CreateParams(TCreateParams& p) {
    THintWindow::CreateParams(p);
    p.Style &= ~static_cast<DWORD>(WS_BORDER);
    p.ExStyle |= WS_EX_LAYERED;
    p.ClassStyle &= ~static_cast<UINT>(CS_DROPSHADOW);
}

void TPrefsHint::CreateWnd() {
    THintWindow::CreateWnd();
    ::SetLayeredWindowAttributes(FHandle, 0, 232, LWA_ALPHA);
}

RECT TPrefsHint::CalcHintRect(int maxWidth, const std::wstring& hint) {
    HDC dc = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, FFont->Handle());
    RECT r{0, 0, maxWidth, 0};
    ::DrawTextW(dc, hint.c_str(), static_cast<int>(hint.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    const TRect s = PrefsHintSize(TRect{r.left, r.top, r.right, r.bottom}, !PrefsHintData().title.empty());
    return RECT{s.left, s.top, s.right, s.bottom};
}

void TPrefsHint::ActivateHintData(const RECT& rect, const std::wstring& hint, void* data) {
    if (pval && pval == PrefsHintData().pval) return;
    pval = PrefsHintData().pval;
    THintWindow::ActivateHintData(rect, hint, data);
}

void TPrefsHint::ActivateHint(const RECT& rect, const std::wstring& hint) {
    txt = hint;
    FCaption = hint;
    HandleNeeded();
    ::SetWindowTextW(FHandle, hint.c_str());
    const TRect p = PrefsHintPlacement(TRect{rect.left, rect.top, rect.right, rect.bottom},
                                       ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
    const int w = p.right - p.left, h = p.bottom - p.top;
    SetBounds(p.left, p.top, w, h);
    ::SetWindowPos(FHandle, HWND_TOPMOST, p.left, p.top, w, h, SWP_NOACTIVATE);
    ::SetWindowRgn(FHandle, ::CreateRoundRectRgn(0, 0, w + 1, h + 1, 9, 9), FALSE);
    ::ShowWindow(FHandle, SW_SHOWNOACTIVATE);
    FVisible = true;
    ::InvalidateRect(FHandle, nullptr, TRUE);
    ::UpdateWindow(FHandle);
}

bool TPrefsHint::ShouldHideHint() {
    pval = nullptr;
    return true;
}

void TPrefsHint::WndProc(TMessage& m) {
    // No frame of its own.
    if (m.Msg == WM_NCPAINT) {
        m.Result = 0;
        return;
    }
    THintWindow::WndProc(m);
}

void TPrefsHint::Paint(HDC dc, const RECT& client) {
    HBRUSH back = ::GetSysColorBrush(COLOR_INFOBK);
    ::FillRect(dc, &client, back);
    HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(192, 192, 192));
    HGDIOBJ oldPen = ::SelectObject(dc, pen), oldBrush = ::SelectObject(dc, back);
    ::RoundRect(dc, 0, 0, client.right - 1, client.bottom - 1, 10, 10);
    ::SelectObject(dc, oldPen);
    ::SelectObject(dc, oldBrush);
    ::DeleteObject(pen);
    RECT r{client.left + 10, client.top + 9, client.right - 10, client.bottom};
    ::SetBkMode(dc, TRANSPARENT);
    const std::wstring& title = PrefsHintData().title;
    if (!title.empty()) {
        LOGFONTW lf{};
        ::GetObjectW(FFont->Handle(), sizeof lf, &lf);
        lf.lfWeight = FW_BOLD;
        HFONT bold = ::CreateFontIndirectW(&lf);
        HGDIOBJ of = ::SelectObject(dc, bold);
        ::SetTextColor(dc, RGB(0, 0, 128));
        ::DrawTextW(dc, title.c_str(), static_cast<int>(title.size()), &r, DT_SINGLELINE | DT_NOPREFIX);
        ::SelectObject(dc, of);
        ::DeleteObject(bold);
        r.top += 20;
    }
    HGDIOBJ of = ::SelectObject(dc, FFont->Handle());
    ::SetTextColor(dc, RGB(0, 0, 0));
    ::DrawTextW(dc, txt.c_str(), static_cast<int>(txt.size()), &r, DT_WORDBREAK | DT_NOPREFIX);
    ::SelectObject(dc, of);
}

} // namespace qv
