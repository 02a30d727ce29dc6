#include "edit/win/WeditEC.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "foundation/ThreadObject.h"
#include "foundation/win/HostMemory.h"

namespace qv {

namespace {

HWND H(TWndHandle w) { return reinterpret_cast<HWND>(w); }

int Int32At(uintptr_t addr, int fallback) {
    int32_t v = 0;
    return ReadHostValue(addr, v) ? int(v) : fallback;
}

// The read of one line, per thread: adapters on other threads never share it.
std::vector<wchar_t>& WeditLineBuf() { return ThreadObject<std::vector<wchar_t>, struct TLineBufTag>(); }

} // namespace

TWeditEC::TWeditEC(TWndHandle _wnd, void* _wndProc, bool clone) : TStandardEC(_wnd, _wndProc, clone) {
    code = ecWedit;
    static const int version = [] {
        const int v = HostFileVersion() / 100;
        return v > 0 ? v : 11;
    }();
    pbVsn = version;
}

bool TWeditEC::Blocks(uintptr_t& data, uintptr_t& view) {
    data = uintptr_t(::GetWindowLongPtrW(H(wnd), 0));
    uintptr_t back = 0;
    return ReadHostValue(data + (pbVsn > 9 ? 80 : 72), view) && ReadHostValue(view, back) && back == data;
}

void TWeditEC::CalcGutter() {
    gutterLeft = 24;
    gutterTop = 0;
    uintptr_t d = 0, v = 0;
    if (!Blocks(d, v)) return;
    const int g = Int32At(v + 56, -1);
    if (g >= 0 && g < 100) gutterLeft = g;
}

int TWeditEC::CalcHScroll() {
    int unit = 25;
    uintptr_t d = 0, v = 0;
    if (Blocks(d, v)) {
        const int u = Int32At(v + 16, 0);
        if (u >= 1 && u <= 99) unit = u;
    }
    return unit * ::GetScrollPos(H(wnd), SB_HORZ);
}

int TWeditEC::GutterWidth() {
    if (gutterLeft == 0) CalcGutter();
    return gutterLeft;
}

int TWeditEC::MeasureLine(int line_num, int n) {
    // Widths need at most n characters; a column at a pixel may lie anywhere on the line.
    const int want = n >= 0 ? std::max(2, n) : std::max(2, GetLineLen(line_num));
    if (int(WeditLineBuf().size()) < std::max(want, 8) + 1) WeditLineBuf().resize(size_t(std::max(want, 8)) + 1);
    *reinterpret_cast<WORD*>(WeditLineBuf().data()) = WORD(std::min(want, 65535));
    const int got = int(std::clamp<LRESULT>(
        WndProc(EM_GETLINE, WPARAM(line_num), reinterpret_cast<LPARAM>(WeditLineBuf().data())), 0, want));
    if (code == ecWedit) {
        charW = 6;
        tabSize = 0;
        uintptr_t d = 0, v = 0;
        if (Blocks(d, v)) {
            const int cw = Int32At(v + (pbVsn > 9 ? 456 : 392), 0);
            if (cw >= 1 && cw <= 31) charW = cw;
        }
        if (d) {
            const int ts = Int32At(d + (pbVsn > 9 ? 1096 : 928), 0);
            if (ts >= 1 && ts <= 31) tabSize = ts;
        }
    } else {
        tabSize = code == ecUltraEdit21 ? 4 : 2;
        if (charW <= 0) GetLineHeight();
    }
    if (tabSize < 1) tabSize = 4;
    const int cw = std::max(1, charW);
    HWND w = H(wnd);
    HDC dc = ::GetDC(w);
    if (!dc) return 0;
    HFONT font = reinterpret_cast<HFONT>(WndProc(WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
    int stop = tabSize * cw;
    auto width = [&](int k) {
        return k <= 0 ? 0 : int(LOWORD(::GetTabbedTextExtentW(dc, WeditLineBuf().data(), k, 1, &stop)));
    };
    int result;
    if (n >= 0) {
        result = width(std::min(n, got));
    } else {
        const int px = -n;
        int col = std::min(px / cw + 1, got);
        if (width(col) <= px) {
            while (col < got && width(col + 1) <= px) ++col;
        } else {
            while (col > 0 && width(col) > px) --col;
        }
        result = col;
    }
    if (old) ::SelectObject(dc, old);
    ::ReleaseDC(w, dc);
    return result;
}

TPoint TWeditEC::GetCoord(int line_num, int line_pos) {
    GutterWidth();
    const int first = int(WndProc(EM_GETFIRSTVISIBLELINE, 0, 0));
    const int y = GetLineHeight() * (line_num - first) + gutterTop;
    const int x = gutterLeft + MeasureLine(line_num, line_pos - GetLinePos(line_num)) - CalcHScroll();
    return {x, y};
}

TPoint TWeditEC::GetCoordPos(int cX, int cY) {
    TRect r = ClientRect();
    if (cX < 0 || cY < 0 || cX > r.right || cY > r.bottom) return {-1, -1};
    GutterWidth();
    const int first = int(WndProc(EM_GETFIRSTVISIBLELINE, 0, 0));
    int line = first + std::max(0, cY - gutterTop) / std::max(1, GetLineHeight());
    line = std::min(line, std::max(0, GetLineCount() - 1));
    int pos = GetLinePos(line);
    const int px = cX + CalcHScroll() - gutterLeft;
    if (px > 0) pos += MeasureLine(line, -px);
    return {pos, line};
}

// ---- UltraEdit

TUltraEC::TUltraEC(TWndHandle _wnd, void* _wndProc, bool clone) : TWeditEC(_wnd, _wndProc, clone) {
    code = HostFileVersion() >= 2100 ? ecUltraEdit21 : ecUltraEdit;
}

int TUltraEC::GetLineHeight() {
    const int h = TStandardEC::GetLineHeight();
    return code == ecUltraEdit21 ? h + 1 : h;
}

void TUltraEC::CalcGutter() {
    if (gutterTop == 0) gutterTop = 4;
    HWND w = H(wnd);
    HDC dc = ::GetDC(w);
    if (!dc) return;
    const COLORREF ref = ::GetPixel(dc, 0, 0);
    for (int y = 1; y <= 20; ++y) {
        const COLORREF c = ::GetPixel(dc, 0, y);
        if (c == ref) continue;
        bool row = true;
        for (int x = 1; x <= 40 && row; ++x) row = ::GetPixel(dc, x, y) == c;
        if (row) {
            gutterTop = y + 1;
            break;
        }
    }
    for (int x = 10; x <= 40; ++x) {
        const COLORREF c = ::GetPixel(dc, x, gutterTop);
        if (c != ref && c != 0xEBEBED && c != 0xF5F5F5) { // two light greys of its gutter, as COLORREF values
            gutterLeft = x + 4;
            break;
        }
    }
    ::ReleaseDC(w, dc);
    if (gutterLeft == 0) gutterLeft = 24;
}

int TUltraEC::CalcHScroll() {
    HWND parent = ::GetParent(H(wnd));
    if (!parent) return 0;
    for (HWND sb = ::FindWindowExW(parent, nullptr, L"ScrollBar", nullptr); sb;
         sb = ::FindWindowExW(parent, sb, L"ScrollBar", nullptr)) {
        if ((::GetWindowLongPtrW(sb, GWL_STYLE) & 0x19) == 0) return ::GetScrollPos(sb, SB_CTL);
    }
    return 0;
}

} // namespace qv
