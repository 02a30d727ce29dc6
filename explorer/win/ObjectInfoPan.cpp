#include "explorer/win/ObjectInfoPan.h"

#include <algorithm>

#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "ui/win/SmallWnd.h"

namespace qv {

namespace {

constexpr int kLeft = 10, kIcon = 14, kRowGap = 2;

COLORREF CellColor(uint16_t code) {
    switch (code) {
        case oiLine:
        case oiColComment:
            return RGB(0x80, 0x80, 0x80);
        case 1:
            return RGB(0, 0, 0xFF);
        case 2:
            return RGB(0x80, 0, 0);
        case oiColType:
        case oiColNull:
            return RGB(0, 0, 0x80);
        default:
            return RGB(0, 0, 0);
    }
}

// Key marks: primary gold, unique silver, foreign blue, an index grey.
COLORREF KeyColor(char k) {
    switch (k) {
        case 'P':
            return RGB(0xE0, 0xB0, 0x20);
        case 'U':
            return RGB(0xA0, 0xA0, 0xA8);
        case 'F':
            return RGB(0x40, 0x80, 0xD0);
        default:
            return RGB(0xC8, 0xC8, 0xC8);
    }
}

} // namespace

// The painted table inside the pane, scrolled vertically.
class TObjectInfoView : public TSmallWnd {
public:
    explicit TObjectInfoView(TObjectInfoPan& pan) : TSmallWnd(L"TObjectInfoView"), p(pan) {
        WNDCLASSEXW wc{sizeof(wc)};
        wc.lpszClassName = L"TObjectInfoView";
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
        CreateWnd(wc, 0, WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, p.PanelWidth(), p.PanelHeight(), p.Window());
        LOGFONTW lf{};
        ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
        font = ::CreateFontIndirectW(&lf);
        lf.lfWeight = FW_BOLD;
        bold = ::CreateFontIndirectW(&lf);
    }
    ~TObjectInfoView() override {
        DestroyWnd();
        if (font) ::DeleteObject(font);
        if (bold) ::DeleteObject(bold);
    }

    int RowHeight(const TInfoRow& r) const {
        if (!r.group && !r.cells.empty() && r.cells[0].code == oiHeader) return lineH + (r.cells[0].line ? 14 : 10);
        return std::max(lineH, kIcon) + kRowGap;
    }
    int CellWidth(HDC dc, const TInfoCell& c) const {
        if (c.code == oiColKey) return kIcon + 3;
        ::SelectObject(dc, c.code == oiHeader ? bold : font);
        SIZE s{};
        const std::wstring t = c.text.substr(0, c.text.find(L'\r'));
        ::GetTextExtentPoint32W(dc, t.c_str(), int(t.size()), &s);
        return s.cx + (c.code == oiLine ? 5 : 3);
    }
    void Layout() {
        if (!wnd) return;
        HDC dc = ::GetDC(wnd);
        HGDIOBJ old = ::SelectObject(dc, font);
        TEXTMETRICW tm{};
        ::GetTextMetricsW(dc, &tm);
        lineH = tm.tmHeight;
        p.FCellX = LayoutInfoRows(p.FRows, [&](const TInfoCell& c) { return CellWidth(dc, c); });
        total = 0;
        for (const TInfoRow& r : p.FRows) total += RowHeight(r);
        ::SelectObject(dc, old);
        ::ReleaseDC(wnd, dc);
        RECT rc{};
        ::GetClientRect(wnd, &rc);
        SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, total, UINT(rc.bottom), 0};
        top = std::min(top, std::max(0, total - int(rc.bottom)));
        si.nPos = top;
        ::SetScrollInfo(wnd, SB_VERT, &si, TRUE);
        ::InvalidateRect(wnd, nullptr, TRUE);
    }

protected:
    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_VSCROLL || msg == WM_MOUSEWHEEL) {
            RECT rc{};
            ::GetClientRect(wnd, &rc);
            int y = top;
            if (msg == WM_MOUSEWHEEL)
                y -= GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3 * (lineH + kRowGap);
            else
                switch (LOWORD(wParam)) {
                    case SB_LINEUP:
                        y -= lineH;
                        break;
                    case SB_LINEDOWN:
                        y += lineH;
                        break;
                    case SB_PAGEUP:
                        y -= rc.bottom;
                        break;
                    case SB_PAGEDOWN:
                        y += rc.bottom;
                        break;
                    case SB_THUMBTRACK:
                    case SB_THUMBPOSITION:
                        y = HIWORD(wParam);
                        break;
                    default:
                        break;
                }
            top = std::clamp(y, 0, std::max(0, total - int(rc.bottom)));
            ::SetScrollPos(wnd, SB_VERT, top, TRUE);
            ::InvalidateRect(wnd, nullptr, TRUE);
            return 0;
        }
        if (msg == WM_SIZE) {
            Layout();
            return 0;
        }
        return TSmallWnd::Proc(msg, wParam, lParam);
    }
    void Paint(HDC dc) override {
        RECT rc{};
        ::GetClientRect(wnd, &rc);
        ::FillRect(dc, &rc, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        ::SetBkMode(dc, TRANSPARENT);
        HGDIOBJ old = ::SelectObject(dc, font);
        int y = -top;
        for (size_t i = 0; i < p.FRows.size(); ++i) {
            const TInfoRow& r = p.FRows[i];
            const int h = RowHeight(r);
            if (y + h >= 0 && y <= rc.bottom)
                for (size_t k = 0; k < r.cells.size(); ++k) {
                    const TInfoCell& c = r.cells[k];
                    const int x = kLeft + (i < p.FCellX.size() && k < p.FCellX[i].size() ? p.FCellX[i][k] : 0);
                    if (c.code == oiColKey) {
                        if (!c.keyLetter) continue;
                        HBRUSH b = ::CreateSolidBrush(KeyColor(c.keyLetter));
                        RECT kr{x, y + 1, x + kIcon, y + 1 + kIcon - 2};
                        ::FillRect(dc, &kr, b);
                        ::DeleteObject(b);
                        ::SetTextColor(dc, RGB(0, 0, 0));
                        wchar_t letter[2] = {wchar_t(c.keyLetter), 0};
                        ::DrawTextW(dc, letter, 1, &kr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
                        continue;
                    }
                    const std::wstring t = c.text.substr(0, c.text.find(L'\r'));
                    if (c.code == oiHeader) {
                        ::SelectObject(dc, bold);
                        const int ty = y + (c.line ? 12 : 8);
                        if (c.line) {
                            HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(0xC0, 0xC0, 0xC0));
                            HGDIOBJ op = ::SelectObject(dc, pen);
                            ::MoveToEx(dc, x, ty - 4, nullptr);
                            ::LineTo(dc, rc.right, ty - 4);
                            ::SelectObject(dc, op);
                            ::DeleteObject(pen);
                        }
                        ::SetTextColor(dc, CellColor(c.code));
                        ::TextOutW(dc, x, ty, t.c_str(), int(t.size()));
                        ::SelectObject(dc, font);
                        continue;
                    }
                    ::SetTextColor(dc, CellColor(c.code));
                    ::TextOutW(dc, x + (c.code == oiLine ? 5 : 3), y + 1, t.c_str(), int(t.size()));
                }
            y += h;
        }
        ::SelectObject(dc, old);
    }

private:
    TObjectInfoPan& p;
    HFONT font = nullptr, bold = nullptr;
    int lineH = 13, total = 0, top = 0;
};

TObjectInfoPan::~TObjectInfoPan() = default;

HWND TObjectInfoPan::View() const { return FView ? FView->wnd : nullptr; }

void TObjectInfoPan::OnResize() {
    TDockablePan::OnResize();
    if (FView && FView->wnd)
        ::SetWindowPos(FView->wnd, nullptr, 0, 0, PanelWidth(), PanelHeight(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void TObjectInfoPan::SetInfo(const std::wstring& text, const std::vector<TInfoColumn>* columns) {
    FRows = ParseObjectInfo(text, columns);
    if (!FView) FView = std::make_unique<TObjectInfoView>(*this);
    FView->Layout();
}

TObjectInfoPan* ShowObjectInfo(HWND editorWnd, const std::wstring& objName, const std::wstring& text,
                               const std::vector<TInfoColumn>* columns) {
    try {
        static TBmpRsrc icon{2, false, L"bmpTabInfo", nullptr, nullptr};
        auto* p =
            TDockablePan::CreateNew<TObjectInfoPan>(objName, L"Object information for " + objName,
                                                    RsrcBmpExists(icon) ? &icon : nullptr, editorWnd, 1, 0, dcEdBottom);
        p->SetInfo(text, columns);
        p->OnResize();
        return p;
    } catch (const std::exception& e) {
        LogWrite(L"Object information of " + objName + L": " + ExceptionText(e));
        return nullptr;
    }
}

} // namespace qv
