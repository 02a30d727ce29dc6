#include "explorer/win/ExecHistPan.h"

#include <commctrl.h>

#include <algorithm>

#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "ui/win/PanWnd.h"
#include "ui/win/SmallWnd.h"

namespace qv {

namespace {

constexpr COLORREF kCream = 0xF0FBFF, kHover = 0xFFEFEF, kSelected = 0xFFEFDF;
constexpr int kFilterId = 101;

} // namespace

// The filter line and the painted cards, scrolled vertically below it.
class TExecHistView : public TSmallWnd {
public:
    explicit TExecHistView(TExecHistPan& pan) : TSmallWnd(L"TExecHistView"), p(pan) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpszClassName = L"TExecHistView";
        wc.style = CS_DBLCLKS;
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = ::GetSysColorBrush(COLOR_WINDOW);
        CreateWnd(wc, 0, WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_CLIPCHILDREN, 0, 0, p.PanelWidth(), p.PanelHeight(),
                  p.Window());
        LOGFONTW lf{};
        ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
        font = ::CreateFontIndirectW(&lf);
        if (!wnd) return;
        filter = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 2, 2, 100,
                                   kExecHistTop - 4, wnd, HMENU(INT_PTR(kFilterId)), nullptr, nullptr);
        ::SendMessageW(filter, WM_SETFONT, WPARAM(font), 0);
        ::SendMessageW(filter, EM_SETCUEBANNER, TRUE, LPARAM(L"Filter"));
        tip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0,
                                0, 0, wnd, nullptr, nullptr, nullptr);
        if (tip) {
            TOOLINFOW ti{};
            ti.cbSize = sizeof(ti);
            ti.uFlags = TTF_SUBCLASS;
            ti.hwnd = wnd;
            ti.uId = 1;
            ti.lpszText = LPSTR_TEXTCALLBACKW;
            ::SendMessageW(tip, TTM_ADDTOOLW, 0, LPARAM(&ti));
            ::SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 600);
            ::SendMessageW(tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 5000);
            ::SendMessageW(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 750);
        }
    }
    ~TExecHistView() override {
        if (tip) ::DestroyWindow(tip);
        DestroyWnd();
        if (font) ::DeleteObject(font);
    }

    HWND filter = nullptr, tip = nullptr;

    int CardAt(int x, int y) const {
        if (y < kExecHistTop || x < 0) return -1;
        const int i = (y - kExecHistTop + top) / kExecHistCardH;
        return i >= 0 && size_t(i) < p.FCards.size() ? i : -1;
    }
    void Layout() {
        if (!wnd) return;
        RECT rc{};
        ::GetClientRect(wnd, &rc);
        ::SetWindowPos(filter, nullptr, 2, 2, std::max<int>(20, rc.right - 4), kExecHistTop - 4,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        const int total = int(p.FCards.size()) * kExecHistCardH, room = std::max<int>(0, rc.bottom - kExecHistTop);
        top = std::clamp(top, 0, std::max(0, total - room));
        SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, total - 1), UINT(room), top, 0};
        ::SetScrollInfo(wnd, SB_VERT, &si, TRUE);
        if (tip) {
            TOOLINFOW ti{};
            ti.cbSize = sizeof(ti);
            ti.hwnd = wnd;
            ti.uId = 1;
            ti.rect = {0, kExecHistTop, rc.right, rc.bottom};
            ::SendMessageW(tip, TTM_NEWTOOLRECTW, 0, LPARAM(&ti));
        }
        ::InvalidateRect(wnd, nullptr, TRUE);
    }

protected:
    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
            case WM_COMMAND:
                if (LOWORD(wParam) == kFilterId && HIWORD(wParam) == EN_CHANGE) {
                    std::wstring s(size_t(::GetWindowTextLengthW(filter)) + 1, L'\0');
                    s.resize(size_t(::GetWindowTextW(filter, s.data(), int(s.size()))));
                    if (s != p.FFilter) {
                        p.FFilter = s;
                        p.UpdateItems();
                    }
                    return 0;
                }
                break;
            case WM_SIZE:
                Layout();
                return 0;
            case WM_VSCROLL:
            case WM_MOUSEWHEEL: {
                RECT rc{};
                ::GetClientRect(wnd, &rc);
                int y = top;
                if (msg == WM_MOUSEWHEEL)
                    y -= GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * kExecHistCardH / 2;
                else
                    switch (LOWORD(wParam)) {
                        case SB_LINEUP:
                            y -= 18;
                            break;
                        case SB_LINEDOWN:
                            y += 18;
                            break;
                        case SB_PAGEUP:
                            y -= rc.bottom - kExecHistTop;
                            break;
                        case SB_PAGEDOWN:
                            y += rc.bottom - kExecHistTop;
                            break;
                        case SB_THUMBTRACK:
                        case SB_THUMBPOSITION:
                            y = HIWORD(wParam);
                            break;
                        default:
                            break;
                    }
                top = y;
                Layout();
                return 0;
            }
            case WM_MOUSEMOVE: {
                const int c = CardAt(short(LOWORD(lParam)), short(HIWORD(lParam)));
                if (c != over) {
                    over = c;
                    if (tip) ::SendMessageW(tip, TTM_POP, 0, 0);
                    ::InvalidateRect(wnd, nullptr, FALSE);
                }
                TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, wnd, 0};
                ::TrackMouseEvent(&tme);
                return 0;
            }
            case WM_MOUSELEAVE:
                if (over >= 0) {
                    over = -1;
                    ::InvalidateRect(wnd, nullptr, FALSE);
                }
                return 0;
            case WM_SETCURSOR:
                if (LOWORD(lParam) == HTCLIENT && HWND(wParam) == wnd) {
                    POINT pt{};
                    ::GetCursorPos(&pt);
                    ::ScreenToClient(wnd, &pt);
                    ::SetCursor(::LoadCursorW(nullptr, CardAt(pt.x, pt.y) >= 0 ? IDC_HAND : IDC_ARROW));
                    return TRUE;
                }
                break;
            case WM_LBUTTONDBLCLK: {
                const int c = CardAt(short(LOWORD(lParam)), short(HIWORD(lParam)));
                if (c >= 0) p.CopyToEditor(size_t(c));
                return 0;
            }
            case WM_CONTEXTMENU: {
                POINT pt{short(LOWORD(lParam)), short(HIWORD(lParam))};
                if (pt.x == -1 && pt.y == -1) {
                    pt = {8, kExecHistTop + 8};
                    ::ClientToScreen(wnd, &pt);
                }
                POINT cp = pt;
                ::ScreenToClient(wnd, &cp);
                Popup(pt, CardAt(cp.x, cp.y));
                return 0;
            }
            case WM_NOTIFY: {
                auto* n = reinterpret_cast<NMHDR*>(lParam);
                if (n->hwndFrom == tip && n->code == TTN_GETDISPINFOW) {
                    auto* d = reinterpret_cast<NMTTDISPINFOW*>(lParam);
                    tipText.clear();
                    const TExecHistory* h = p.site ? &p.site->History() : nullptr;
                    if (h && over >= 0 && size_t(over) < p.FCards.size() && p.FCards[size_t(over)] < h->items.size())
                        tipText = ExecHistHintText(h->items[p.FCards[size_t(over)]].text);
                    d->lpszText = tipText.empty() ? nullptr : tipText.data();
                    return 0;
                }
                break;
            }
            default:
                break;
        }
        return TSmallWnd::Proc(msg, wParam, lParam);
    }

    void Popup(POINT screen, int card) {
        HMENU m = ::CreatePopupMenu();
        auto add = [&](int id, const wchar_t* text) {
            ::AppendMenuW(m, MF_STRING | (p.PopupEnabled(id, card) ? 0 : MF_GRAYED), UINT(id), text);
        };
        add(ehmExecute, L"Execute");
        ::AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
        add(ehmCopy, L"Copy");
        add(ehmCopyToEditor, L"Copy to Editor");
        add(ehmDelete, L"Delete");
        ::AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
        add(ehmDeleteAll, L"Delete All");
        const int id = int(::TrackPopupMenu(m, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, wnd, nullptr));
        ::DestroyMenu(m);
        if (id) p.PopupOnClick(id, card);
    }

    void Paint(HDC dc) override {
        RECT rc{};
        ::GetClientRect(wnd, &rc);
        ::FillRect(dc, &rc, ::GetSysColorBrush(COLOR_WINDOW));
        if (!p.site) return;
        const TExecHistory& h = p.site->History();
        HGDIOBJ oldFont = ::SelectObject(dc, font);
        ::SetBkMode(dc, TRANSPARENT);
        HRGN clip = ::CreateRectRgn(0, kExecHistTop, rc.right, rc.bottom);
        ::SelectClipRgn(dc, clip);
        const int w = ExecHistCardWidth(int(rc.right), int(rc.bottom), p.FCards.size());
        for (size_t i = 0; i < p.FCards.size(); ++i) {
            const int cardTop = kExecHistTop + int(i) * kExecHistCardH - top;
            if (cardTop + kExecHistCardH < kExecHistTop || cardTop > rc.bottom) continue;
            if (p.FCards[i] >= h.items.size()) continue;
            const TExecHistItem& it = h.items[p.FCards[i]];
            const TExecHistCard card = ExecHistCardOf(it);
            const int left = 7, right = left + w;
            HPEN grey = ::CreatePen(PS_SOLID, 1, RGB(0x80, 0x80, 0x80));
            HBRUSH fill = ::CreateSolidBrush(it.id == p.FSelId ? kSelected : int(i) == over ? kHover : kCream);
            HGDIOBJ op = ::SelectObject(dc, grey), ob = ::SelectObject(dc, fill);
            ::Rectangle(dc, left, cardTop + 4, right, cardTop + kExecHistCardH - 6);
            ::SelectObject(dc, op);
            ::SelectObject(dc, ob);
            ::DeleteObject(grey);
            ::DeleteObject(fill);
            int y = cardTop + 6;
            auto text = [&](int x, const std::wstring& s, COLORREF color) {
                ::SetTextColor(dc, color);
                RECT r{left + 4 + x, y, right - 2, y + 15};
                ::DrawTextW(dc, s.c_str(), int(s.size()), &r,
                            DT_SINGLELINE | DT_END_ELLIPSIS | DT_EXPANDTABS | DT_NOPREFIX);
            };
            text(0, L"Executed:", 0);
            text(80, card.executed, 0);
            y += 15;
            text(0, L"Status:", 0);
            text(80, card.status, card.statusColor);
            y += 15;
            text(0, L"Code Size:", 0);
            text(80, card.codeSize, 0);
            y += 18;
            HPEN dots = ::CreatePen(PS_DOT, 1, RGB(0xC0, 0xC0, 0xC0));
            op = ::SelectObject(dc, dots);
            ::MoveToEx(dc, left + 6, y, nullptr);
            ::LineTo(dc, right - 6, y);
            ::SelectObject(dc, op);
            ::DeleteObject(dots);
            y += 3;
            for (const std::wstring& line : card.preview) {
                text(0, line, 0);
                y += 15;
            }
        }
        ::SelectClipRgn(dc, nullptr);
        ::DeleteObject(clip);
        ::SelectObject(dc, oldFont);
    }

private:
    TExecHistPan& p;
    HFONT font = nullptr;
    int top = 0, over = -1;
    std::wstring tipText;
};

TExecHistPan::~TExecHistPan() {
    FView.reset();
    if (site) site->PaneGone();
}

HWND TExecHistPan::View() const { return FView ? FView->wnd : nullptr; }
HWND TExecHistPan::FilterEdit() const { return FView ? FView->filter : nullptr; }

void TExecHistPan::Bind(TExecHistSite* s) {
    site = s;
    if (!FView) FView = std::make_unique<TExecHistView>(*this);
    UpdateItems();
    OnResize();
}

void TExecHistPan::Unbind() {
    site = nullptr;
    UpdateItems();
}

void TExecHistPan::OnResize() {
    TDockablePan::OnResize();
    if (FView && FView->wnd)
        ::SetWindowPos(FView->wnd, nullptr, 0, 0, PanelWidth(), PanelHeight(), SWP_NOZORDER | SWP_NOACTIVATE);
}

std::intptr_t TExecHistPan::OnMessage(std::uint32_t msg, std::uintptr_t wPar, std::intptr_t lPar, bool& handled) {
    if (msg == wmExecHistChanged) {
        handled = true;
        UpdateItems();
        return 1;
    }
    return TDockablePan::OnMessage(msg, wPar, lPar, handled);
}

void TExecHistPan::UpdateItems() {
    FCards = site ? site->History().Filtered(FFilter) : std::vector<size_t>();
    if (FView) FView->Layout();
}

void TExecHistPan::SetFilter(const std::wstring& text) {
    if (FView && FView->filter)
        ::SetWindowTextW(FView->filter, text.c_str()); // EN_CHANGE updates the cards
    else {
        FFilter = text;
        UpdateItems();
    }
}

void TExecHistPan::CopyToEditor(size_t card) {
    if (!site || card >= FCards.size() || FCards[card] >= site->History().items.size()) return;
    const TExecHistItem& it = site->History().items[FCards[card]];
    FSelId = it.id;
    const std::wstring text = it.text;
    site->SetEditorText(text);
    if (FView && FView->wnd) ::InvalidateRect(FView->wnd, nullptr, FALSE);
}

bool TExecHistPan::PopupEnabled(int code, int card) const {
    if (!site) return false;
    if (code == ehmDeleteAll) return !site->History().items.empty();
    return card >= 0 && size_t(card) < FCards.size() && FCards[size_t(card)] < site->History().items.size();
}

bool TExecHistPan::PopupOnClick(int code, int card) {
    if (!PopupEnabled(code, card)) return false;
    TExecHistory& h = site->History();
    const size_t index = card >= 0 ? FCards[size_t(card)] : 0;
    switch (code) {
        case ehmExecute: {
            const std::wstring text = h.items[index].text;
            site->Execute(text);
            return true;
        }
        case ehmCopy:
            return CopyTextToClipboard(h.items[index].text);
        case ehmCopyToEditor:
            CopyToEditor(size_t(card));
            return true;
        case ehmDelete:
            h.Remove(index);
            break;
        case ehmDeleteAll:
            h.items.clear();
            break;
        default:
            return false;
    }
    UpdateItems();
    return true;
}

TExecHistPan* ShowExecHistory(HWND editorWnd, TExecHistSite* site) {
    if (auto* p = static_cast<TExecHistPan*>(FindPaneAt(IsPaneOf<TExecHistPan>, editorWnd, L""))) {
        p->Activate();
        return p;
    }
    try {
        static TBmpRsrc icon{2, false, L"bmpTabExecHist", nullptr, nullptr};
        auto* p = TDockablePan::CreateNew<TExecHistPan>(L"History", L"History", RsrcBmpExists(icon) ? &icon : nullptr,
                                                        editorWnd, 1, 0, dcEdLeft);
        p->Bind(site);
        return p;
    } catch (const std::exception& e) {
        LogWrite(L"History pane: " + ExceptionText(e));
        return nullptr;
    }
}

} // namespace qv
