#include "HostStandIns.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace qv {

namespace {

// LEdit's selection record: columns, then 1-based lines.
struct TLEditSel {
    uint16_t startCol, endCol;
    int32_t startLine, endLine;
};

HINSTANCE Self() {
    HMODULE m = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&RegisterHostStandIns), &m);
    return m;
}

HFONT FixedFont() { return static_cast<HFONT>(::GetStockObject(ANSI_FIXED_FONT)); }

// ---- controls with a real EDIT inside (wedit, EditControl, OKttbx)

struct TEditHost {
    HWND self = nullptr, edit = nullptr;
    int left = 0, top = 0;           // where the text child sits
    bool lineInLParam = false;       // OKttbx: EM_LINEINDEX(0, line)
    bool paintsGutter = false;       // EditControl
    std::vector<uint8_t> data, view; // wedit's blocks
};

TEditHost* HostOf(HWND w) { return reinterpret_cast<TEditHost*>(::GetWindowLongPtrW(w, GWLP_USERDATA)); }

void PlaceEdit(TEditHost& h) {
    RECT rc;
    ::GetClientRect(h.self, &rc);
    ::MoveWindow(h.edit, h.left, h.top, std::max<LONG>(0, rc.right - h.left), std::max<LONG>(0, rc.bottom - h.top),
                 TRUE);
}

template <class T>
void Put(std::vector<uint8_t>& block, size_t at, T v) {
    std::memcpy(block.data() + at, &v, sizeof v);
}

LRESULT CALLBACK EditHostProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    TEditHost* h = HostOf(w);
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
        h = new TEditHost;
        h->self = w;
        const std::wstring cls = cs->lpszClass && !IS_INTRESOURCE(cs->lpszClass) ? cs->lpszClass : L"";
        h->lineInLParam = cls == L"OKttbx";
        h->paintsGutter = cls == L"EditControl";
        if (h->paintsGutter) h->left = kUltraGutterLine + 4, h->top = kUltraTopRule + 1;
        if (cls == L"wedit") {
            h->data.assign(2048, 0);
            h->view.assign(1024, 0);
            ::SetWindowLongPtrW(w, 0, reinterpret_cast<LONG_PTR>(h->data.data()));
        }
        ::SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(h));
        return ::DefWindowProcW(w, msg, wp, lp);
    }
    if (!h) return ::DefWindowProcW(w, msg, wp, lp);
    switch (msg) {
        case WM_CREATE:
            h->edit = ::CreateWindowExW(0, L"EDIT", L"",
                                        WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOHSCROLL | ES_AUTOVSCROLL, 0, 0,
                                        10, 10, w, nullptr, Self(), nullptr);
            ::SendMessageW(h->edit, WM_SETFONT, reinterpret_cast<WPARAM>(FixedFont()), FALSE);
            ::SendMessageW(h->edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
            if (!h->data.empty()) SetWeditLayout(w, TWeditLayout{});
            PlaceEdit(*h);
            return 0;
        case WM_SIZE:
            PlaceEdit(*h);
            return 0;
        case WM_SETFOCUS:
            ::SetFocus(h->edit);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = ::BeginPaint(w, &ps);
            RECT rc;
            ::GetClientRect(w, &rc);
            ::FillRect(dc, &rc, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
            if (h->paintsGutter) {
                HBRUSH rule = ::CreateSolidBrush(RGB(160, 160, 160)), gutter = ::CreateSolidBrush(0xF5F5F5),
                       line = ::CreateSolidBrush(RGB(128, 128, 128));
                RECT r{0, kUltraTopRule, rc.right, kUltraTopRule + 1};
                ::FillRect(dc, &r, rule);
                r = {0, kUltraTopRule + 1, kUltraGutterLine, rc.bottom};
                ::FillRect(dc, &r, gutter);
                r = {kUltraGutterLine, kUltraTopRule + 1, kUltraGutterLine + 1, rc.bottom};
                ::FillRect(dc, &r, line);
                ::DeleteObject(rule);
                ::DeleteObject(gutter);
                ::DeleteObject(line);
            }
            ::EndPaint(w, &ps);
            return 0;
        }
        case WM_NCDESTROY:
            ::SetWindowLongPtrW(w, GWLP_USERDATA, 0);
            ::SetWindowLongPtrW(w, 0, 0);
            delete h;
            return ::DefWindowProcW(w, msg, wp, lp);
        case EM_LINEINDEX:
            if (h->lineInLParam) return ::SendMessageW(h->edit, EM_LINEINDEX, WPARAM(lp), 0);
            return ::SendMessageW(h->edit, msg, wp, lp);
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_MOUSEMOVE: {
            // The text child sits at (left, top): clicks are handed on in its coordinates.
            const int x = short(LOWORD(lp)) - h->left, y = short(HIWORD(lp)) - h->top;
            return ::SendMessageW(h->edit, msg, wp, MAKELPARAM(x, y));
        }
        case WM_GETTEXT:
        case WM_GETTEXTLENGTH:
        case WM_SETTEXT:
        case WM_GETFONT:
        case WM_CHAR:
        case WM_KEYDOWN:
        case WM_CLEAR:
        case WM_CUT:
        case WM_COPY:
        case WM_PASTE:
        case WM_UNDO:
            return ::SendMessageW(h->edit, msg, wp, lp);
        default:
            if (msg >= EM_GETSEL && msg <= EM_GETIMESTATUS) return ::SendMessageW(h->edit, msg, wp, lp);
    }
    return ::DefWindowProcW(w, msg, wp, lp);
}

// ---- SQL*Plus console

struct TConsole {
    std::wstring text;
};

SIZE ConsoleCell(HWND w) {
    SIZE sz{8, 16};
    HDC dc = ::GetDC(w);
    HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(SYSTEM_FIXED_FONT));
    ::GetTextExtentPoint32W(dc, L"W", 1, &sz);
    ::SelectObject(dc, old);
    ::ReleaseDC(w, dc);
    return sz;
}

void PlaceConsoleCaret(HWND w, const TConsole& c) {
    const SIZE cell = ConsoleCell(w);
    const size_t nl = c.text.rfind(L'\n');
    const std::wstring last = nl == std::wstring::npos ? c.text : c.text.substr(nl + 1);
    const int lineNo = int(std::count(c.text.begin(), c.text.end(), L'\n'));
    SIZE sz{0, 0};
    HDC dc = ::GetDC(w);
    HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(SYSTEM_FIXED_FONT));
    const std::wstring shown = L"SQL> " + last;
    ::GetTextExtentPoint32W(dc, shown.c_str(), int(shown.size()), &sz);
    ::SelectObject(dc, old);
    ::ReleaseDC(w, dc);
    ::SetCaretPos(sz.cx, lineNo * cell.cy);
}

LRESULT CALLBACK ConsoleProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    auto* c = reinterpret_cast<TConsole*>(::GetWindowLongPtrW(w, GWLP_USERDATA));
    if (msg == WM_NCCREATE) {
        ::SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new TConsole));
        return ::DefWindowProcW(w, msg, wp, lp);
    }
    if (!c) return ::DefWindowProcW(w, msg, wp, lp);
    switch (msg) {
        case WM_CHAR:
            if (wp == 8) {
                if (!c->text.empty() && c->text.back() != L'\n') c->text.pop_back();
            } else if (wp == 13) {
                c->text += L'\n';
            } else if (wp >= 32) {
                c->text += wchar_t(wp);
            }
            ::InvalidateRect(w, nullptr, TRUE);
            if (::GetFocus() == w) PlaceConsoleCaret(w, *c);
            return 0;
        case WM_SETFOCUS:
            ::CreateCaret(w, nullptr, 2, ConsoleCell(w).cy);
            PlaceConsoleCaret(w, *c);
            ::ShowCaret(w);
            return 0;
        case WM_KILLFOCUS:
            ::DestroyCaret();
            return 0;
        case WM_GETTEXTLENGTH:
            return LRESULT(c->text.size());
        case WM_GETTEXT: {
            const size_t n = std::min(c->text.size(), size_t(wp ? wp - 1 : 0));
            auto* out = reinterpret_cast<wchar_t*>(lp);
            std::copy_n(c->text.data(), n, out);
            if (wp) out[n] = 0;
            return LRESULT(n);
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = ::BeginPaint(w, &ps);
            HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(SYSTEM_FIXED_FONT));
            const SIZE cell = ConsoleCell(w);
            size_t from = 0;
            for (int row = 0;; ++row) {
                const size_t nl = c->text.find(L'\n', from);
                const std::wstring shown =
                    L"SQL> " + c->text.substr(from, nl == std::wstring::npos ? std::wstring::npos : nl - from);
                ::TextOutW(dc, 0, row * cell.cy, shown.c_str(), int(shown.size()));
                if (nl == std::wstring::npos) break;
                from = nl + 1;
            }
            ::SelectObject(dc, old);
            ::EndPaint(w, &ps);
            return 0;
        }
        case WM_NCDESTROY:
            ::SetWindowLongPtrW(w, GWLP_USERDATA, 0);
            delete c;
            break;
    }
    return ::DefWindowProcW(w, msg, wp, lp);
}

// ---- line and column controls

struct TLinesCtl {
    std::vector<std::wstring> lines{L""};
    std::vector<uint8_t> data = std::vector<uint8_t>(4096, 0); // DimensionEdit's memory
    POINT selStart{0, 0}, selEnd{0, 0};                        // (column, line), 0-based
    TLEditLayout ledit;
    bool isLEdit = false;

    std::wstring Text() const {
        std::wstring s;
        for (size_t i = 0; i < lines.size(); ++i) s += (i ? L"\r\n" : L"") + lines[i];
        return s;
    }
    void SetText(const std::wstring& t) {
        lines.clear();
        size_t from = 0;
        for (;;) {
            const size_t nl = t.find(L'\n', from);
            std::wstring l = t.substr(from, nl == std::wstring::npos ? std::wstring::npos : nl - from);
            if (!l.empty() && l.back() == L'\r') l.pop_back();
            lines.push_back(l);
            if (nl == std::wstring::npos) break;
            from = nl + 1;
        }
    }
    static bool Before(POINT a, POINT b) { return a.y < b.y || (a.y == b.y && a.x < b.x); }
    POINT Clamp(POINT p) const {
        p.y = std::clamp<LONG>(p.y, 0, LONG(lines.size()) - 1);
        p.x = std::clamp<LONG>(p.x, 0, LONG(lines[size_t(p.y)].size()));
        return p;
    }
    // Replaces the selection with text; the caret goes after it.
    void Replace(const std::wstring& text) {
        POINT a = Clamp(selStart), b = Clamp(selEnd);
        if (Before(b, a)) std::swap(a, b);
        const std::wstring head = lines[size_t(a.y)].substr(0, size_t(a.x)),
                           tail = lines[size_t(b.y)].substr(size_t(b.x));
        lines.erase(lines.begin() + a.y, lines.begin() + b.y + 1);
        TLinesCtl piece;
        piece.SetText(head + text);
        const POINT end{LONG(piece.lines.back().size()), a.y + LONG(piece.lines.size()) - 1};
        piece.lines.back() += tail;
        lines.insert(lines.begin() + a.y, piece.lines.begin(), piece.lines.end());
        selStart = selEnd = end;
    }
    void SyncMemory() {
        int32_t sel[4] = {int32_t(selStart.x), int32_t(selStart.y), int32_t(selEnd.x), int32_t(selEnd.y)};
        std::memcpy(data.data() + 176, sel, sizeof sel);
    }
    int32_t Field(size_t at) const {
        int32_t v;
        std::memcpy(&v, data.data() + at, 4);
        return v;
    }
    void SetField(size_t at, int32_t v) { std::memcpy(data.data() + at, &v, 4); }
};

TLinesCtl* LinesOf(HWND w) { return reinterpret_cast<TLinesCtl*>(::GetWindowLongPtrW(w, GWLP_USERDATA)); }

LRESULT DimensionMessage(HWND w, TLinesCtl& c, UINT msg, WPARAM wp, LPARAM lp, bool& done) {
    done = true;
    switch (msg) {
        case 0x1159:
            if (wp == 1) c.SetField(2632, reinterpret_cast<const int32_t*>(lp)[1]);
            return 0;
        case 0x115A: {
            auto* rq = reinterpret_cast<const int32_t*>(lp);
            const wchar_t* text = *reinterpret_cast<wchar_t* const*>(rq + 2);
            c.selStart = c.selEnd = POINT{rq[0], rq[1]};
            c.Replace(text ? text : L"");
            c.SyncMemory();
            ::InvalidateRect(w, nullptr, TRUE);
            return 0;
        }
        case 0x115B: {
            if (lp < 0 || size_t(lp) >= c.lines.size()) return 0;
            return LRESULT(c.lines[size_t(lp)].size() + (size_t(lp) + 1 < c.lines.size() ? 2 : 0));
        }
        case 0x115C: {
            auto* rq = reinterpret_cast<const int32_t*>(lp);
            wchar_t* out = *reinterpret_cast<wchar_t* const*>(rq + 2);
            const int32_t line = rq[1];
            if (line < 0 || size_t(line) >= c.lines.size() || !out) return 0;
            std::wstring l = c.lines[size_t(line)] + (size_t(line) + 1 < c.lines.size() ? L"\r\n" : L"");
            const size_t n = std::min(l.size(), size_t(wp));
            std::copy_n(l.data(), n, out);
            return LRESULT(n);
        }
        case 0x1165:
            c.selStart = c.Clamp(*reinterpret_cast<const POINT*>(wp));
            c.selEnd = c.Clamp(*reinterpret_cast<const POINT*>(lp));
            c.SyncMemory();
            return 0;
        case EM_GETLINECOUNT:
            return LRESULT(c.lines.size());
        case WM_CHAR:
            if (wp == 8) {
                if (c.selStart.x == c.selEnd.x && c.selStart.y == c.selEnd.y) {
                    if (c.selStart.x > 0)
                        --c.selStart.x;
                    else if (c.selStart.y > 0) {
                        --c.selStart.y;
                        c.selStart.x = LONG(c.lines[size_t(c.selStart.y)].size());
                    }
                }
                c.Replace(L"");
            } else if (wp >= 32 || wp == 9) {
                c.Replace(std::wstring(1, wchar_t(wp)));
            }
            c.SyncMemory();
            ::InvalidateRect(w, nullptr, TRUE);
            return 0;
    }
    done = false;
    return 0;
}

LRESULT LEditMessage(HWND w, TLinesCtl& c, UINT msg, WPARAM wp, LPARAM lp, bool& done) {
    done = true;
    const TLEditLayout& L = c.ledit;
    auto lineOk = [&](WPARAM l1) { return l1 >= 1 && l1 <= c.lines.size(); };
    switch (msg) {
        case WM_USER + 0: {
            auto* r = reinterpret_cast<TLEditSel*>(lp);
            *r = {uint16_t(c.selStart.x), uint16_t(c.selEnd.x), int32_t(c.selStart.y + 1), int32_t(c.selEnd.y + 1)};
            return 0;
        }
        case WM_USER + 1: {
            auto* r = reinterpret_cast<const TLEditSel*>(lp);
            c.selStart = c.Clamp(POINT{r->startCol, r->startLine - 1});
            c.selEnd = c.Clamp(POINT{r->endCol, r->endLine - 1});
            return 0;
        }
        case WM_USER + 10:
            return LRESULT(c.lines.size());
        case WM_USER + 14:
            return L.firstCol;
        case WM_USER + 17:
            return lineOk(wp) ? LRESULT(c.lines[wp - 1].size()) : 0;
        case WM_USER + 18:
            c.Replace(reinterpret_cast<const wchar_t*>(lp));
            ::InvalidateRect(w, nullptr, TRUE);
            return 0;
        case WM_USER + 20: {
            if (!lineOk(wp)) return 0;
            const std::wstring& l = c.lines[wp - 1];
            std::copy(l.begin(), l.end(), reinterpret_cast<wchar_t*>(lp));
            return LRESULT(l.size());
        }
        case WM_USER + 25:
            return MAKELRESULT(L.charW, L.lineH);
        case WM_USER + 30:
            return L.firstLine;
        case WM_USER + 72: {
            const std::wstring t = c.Text();
            std::copy(t.begin(), t.end(), reinterpret_cast<wchar_t*>(lp));
            reinterpret_cast<wchar_t*>(lp)[t.size()] = 0;
            return LRESULT(t.size());
        }
        case WM_USER + 73:
            return LRESULT(c.Text().size());
        case WM_USER + 88:
            c.ledit.firstLine = int(lp);
            return 0;
        case WM_USER + 96: {
            RECT rc;
            ::GetClientRect(w, &rc);
            const int x = short(LOWORD(lp)), y = short(HIWORD(lp));
            if (x < 0 || y < 0 || x >= rc.right || y >= rc.bottom) return -1;
            return MAKELRESULT(y / L.lineH, x / L.charW + L.firstCol);
        }
        case WM_USER + 97: {
            RECT rc;
            ::GetClientRect(w, &rc);
            const int row = int(lp) - L.firstLine;
            if (row < 0 || (row + 1) * L.lineH > rc.bottom) return -1; // not on screen: it cannot tell
            return MAKELRESULT((int(wp) - L.firstCol) * L.charW, row * L.lineH);
        }
    }
    done = false;
    return 0;
}

LRESULT CALLBACK LinesProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    TLinesCtl* c = LinesOf(w);
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
        c = new TLinesCtl;
        c->isLEdit = cs->lpszClass && !IS_INTRESOURCE(cs->lpszClass) && std::wstring(cs->lpszClass) == L"LEdit32";
        ::SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(c));
        if (!c->isLEdit) {
            ::SetWindowLongPtrW(w, 0, reinterpret_cast<LONG_PTR>(c->data.data()));
            SetDimensionLayout(w, TDimensionLayout{});
        }
        return ::DefWindowProcW(w, msg, wp, lp);
    }
    if (!c) return ::DefWindowProcW(w, msg, wp, lp);
    bool done = false;
    LRESULT r = c->isLEdit ? LEditMessage(w, *c, msg, wp, lp, done) : DimensionMessage(w, *c, msg, wp, lp, done);
    if (done) return r;
    switch (msg) {
        case WM_SETTEXT:
            c->SetText(reinterpret_cast<const wchar_t*>(lp));
            c->selStart = c->selEnd = POINT{0, 0};
            c->SyncMemory();
            ::InvalidateRect(w, nullptr, TRUE);
            return TRUE;
        case WM_GETTEXTLENGTH:
            return LRESULT(c->Text().size());
        case WM_GETTEXT: {
            const std::wstring t = c->Text();
            const size_t n = std::min(t.size(), size_t(wp ? wp - 1 : 0));
            std::copy_n(t.data(), n, reinterpret_cast<wchar_t*>(lp));
            if (wp) reinterpret_cast<wchar_t*>(lp)[n] = 0;
            return LRESULT(n);
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = ::BeginPaint(w, &ps);
            HGDIOBJ old = ::SelectObject(dc, FixedFont());
            const bool gutter = !c->isLEdit && (c->Field(2600) & 0x4000);
            const int x0 = gutter ? c->Field(3456) : 0, lh = c->isLEdit ? c->ledit.lineH : std::max(1, c->Field(2544));
            const int first = c->isLEdit ? c->ledit.firstLine - 1 : c->Field(2632);
            for (size_t i = size_t(std::max(0, first)); i < c->lines.size(); ++i)
                ::TextOutW(dc, x0, int(i - size_t(first)) * lh, c->lines[i].c_str(), int(c->lines[i].size()));
            ::SelectObject(dc, old);
            ::EndPaint(w, &ps);
            return 0;
        }
        case WM_NCDESTROY:
            ::SetWindowLongPtrW(w, GWLP_USERDATA, 0);
            ::SetWindowLongPtrW(w, 0, 0);
            delete c;
            break;
    }
    return ::DefWindowProcW(w, msg, wp, lp);
}

} // namespace

bool RegisterHostStandIns() {
    struct TCls {
        const wchar_t* name;
        WNDPROC proc;
    };
    const TCls classes[] = {{L"wedit", EditHostProc},        {L"EditControl", EditHostProc}, {L"OKttbx", EditHostProc},
                            {L"SqlplusWClass", ConsoleProc}, {L"DimensionEdit", LinesProc},  {L"LEdit32", LinesProc}};
    bool all = true;
    for (const TCls& c : classes) {
        WNDCLASSEXW wc{sizeof wc};
        if (::GetClassInfoExW(Self(), c.name, &wc)) {
            if (wc.lpfnWndProc == c.proc) continue;
            ::UnregisterClassW(c.name, Self()); // a plain class of that name from another test
        }
        wc = WNDCLASSEXW{sizeof wc};
        wc.lpfnWndProc = c.proc;
        wc.cbWndExtra = 2 * sizeof(void*);
        wc.hInstance = Self();
        wc.hCursor = ::LoadCursorW(nullptr, IDC_IBEAM);
        wc.lpszClassName = c.name;
        all = ::RegisterClassExW(&wc) != 0 && all;
    }
    return all;
}

void SetWeditLayout(HWND w, const TWeditLayout& l) {
    TEditHost* h = HostOf(w);
    if (!h || h->data.empty()) return;
    auto* d = h->data.data();
    auto* v = h->view.data();
    Put(h->data, 72, v); // the view block where older and newer versions keep it
    Put(h->data, 80, v);
    Put(h->view, 0, l.linksBack ? d : v);
    Put(h->view, 56, int32_t(l.gutter));
    Put(h->view, 16, int32_t(l.scrollUnit));
    Put(h->view, 392, int32_t(l.charW));
    Put(h->view, 456, int32_t(l.charW));
    Put(h->data, 928, int32_t(l.tabSize));
    Put(h->data, 1096, int32_t(l.tabSize));
    h->left = l.gutter;
    PlaceEdit(*h);
}

void SetDimensionLayout(HWND w, const TDimensionLayout& l) {
    TLinesCtl* c = LinesOf(w);
    if (!c) return;
    c->SetField(2536, l.charW);
    c->SetField(2544, l.lineH);
    c->SetField(2568, l.hScroll);
    c->SetField(2600, l.gutterShown ? 0x4000 : 0);
    c->SetField(2632, l.firstLine);
    c->SetField(3128, l.tabSize);
    c->SetField(3456, l.gutter);
    ::InvalidateRect(w, nullptr, TRUE);
}

void DropDimensionData(HWND w) { ::SetWindowLongPtrW(w, 0, 0); }

void SetLEditLayout(HWND w, const TLEditLayout& l) {
    if (TLinesCtl* c = LinesOf(w)) c->ledit = l;
}

std::wstring StandInText(HWND w) {
    const LRESULT n = ::SendMessageW(w, WM_GETTEXTLENGTH, 0, 0);
    std::wstring s(size_t(std::max<LRESULT>(n, 0)) + 1, L'\0');
    s.resize(size_t(::SendMessageW(w, WM_GETTEXT, WPARAM(s.size()), reinterpret_cast<LPARAM>(s.data()))));
    return s;
}

} // namespace qv
