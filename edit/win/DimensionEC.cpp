#include "edit/win/DimensionEC.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "foundation/ThreadObject.h"
#include "edit/win/EditChoiceWin.h"
#include "foundation/win/HostMemory.h"

namespace qv {

namespace {

HWND H(TWndHandle w) { return reinterpret_cast<HWND>(w); }

// The request and its buffer exist once per thread.
thread_local TDimensionRequest tRequest{};
std::vector<wchar_t>& DimensionRequestBuf() { return ThreadObject<std::vector<wchar_t>, struct TRequestBufTag>(); }

wchar_t* RequestBuffer(size_t n) {
    if (DimensionRequestBuf().size() < n + 1) DimensionRequestBuf().resize(n + 1);
    tRequest.text = DimensionRequestBuf().data();
    return DimensionRequestBuf().data();
}

int Int32(uintptr_t addr) {
    int32_t v = 0;
    return ReadHostValue(addr, v) ? int(v) : 0;
}

} // namespace

// ---- DimensionEdit

TDimensionEC::TDimensionEC(TWndHandle _wnd, void* _wndProc, bool clone) : TEditCtrl(_wnd, _wndProc, clone) {
    InstallWin32EditAdapters();
    if (!wnd_proc) wnd_proc = reinterpret_cast<void*>(::GetWindowLongPtrW(H(wnd), GWLP_WNDPROC));
    code = ecDimEdit;
}

uintptr_t TDimensionEC::Data() const { return uintptr_t(::GetWindowLongPtrW(H(wnd), 0)); }

bool TDimensionEC::State(TDimState& st) const {
    const uintptr_t d = Data();
    if (!d) return false;
    int32_t probe = 0;
    if (!ReadHostValue(d + 2536, probe)) return false;
    st.charW = Int32(d + 2536);
    st.lineH = Int32(d + 2544);
    st.hScroll = Int32(d + 2568);
    st.flags = Int32(d + 2600);
    st.firstLine = Int32(d + 2632);
    st.tabSize = Int32(d + 3128);
    st.gutter = Int32(d + 3456);
    return true;
}

int TDimensionEC::GetCurSel(TEditPos* pos) {
    const uintptr_t d = Data();
    int32_t v[4] = {};
    if (!d || !ReadHostMemory(d + 176, v, sizeof v)) {
        pos->sPos = -2;
        return -2;
    }
    pos->sPos = v[0], pos->sLine = v[1], pos->ePos = v[2], pos->eLine = v[3];
    return pos->sPos;
}

void TDimensionEC::SetCurSel(TEditPos* pos) {
    POINT s{pos->sPos, pos->sLine}, e{pos->ePos, pos->eLine};
    WndProc(DEM_SETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    WndProc(DEM_SHOWPOINT, 0, reinterpret_cast<LPARAM>(&e));
}

void TDimensionEC::DelCurSel(TEditPos* pos) {
    SetCurSel(pos);
    if (pos->IsRange()) WndProc(WM_CHAR, 8, 0);
    StatDelText(pos);
    ResetLine();
}

int TDimensionEC::GetLineCount() { return int(WndProc(EM_GETLINECOUNT, 0, 0)); }

int TDimensionEC::GetLineLen(int line_num) {
    int n = int(WndProc(DEM_LINELENGTH, 0, LPARAM(line_num)));
    if (line_num < GetLineCount() - 1) n -= 2;
    return std::max(0, n);
}

bool TDimensionEC::GetLine(TEditPos* pos) {
    line.pos.sLine = pos->sLine;
    line.pos.sPos = 0;
    tRequest.column = 0;
    tRequest.line = pos->sLine;
    int n = std::max(0, int(WndProc(DEM_LINELENGTH, 0, LPARAM(pos->sLine))));
    if (n > 0) {
        wchar_t* buf = RequestBuffer(size_t(n));
        WndProc(DEM_GETLINE, WPARAM(n), reinterpret_cast<LPARAM>(&tRequest));
        buf[n] = 0;
        while (n > 0 && (buf[n - 1] == L'\r' || buf[n - 1] == L'\n')) --n;
        ReserveLine(n);
        std::copy_n(buf, n, line.txt.data() + 2);
    }
    line.len = n;
    return CheckLine();
}

int TDimensionEC::GetLineHeight() {
    if (code == ecDimEdit && lineH == 0) {
        TDimState st;
        if (State(st) && st.lineH > 0) lineH = st.lineH;
    }
    return TEditCtrl::GetLineHeight();
}

void TDimensionEC::PutText(const wchar_t* pch) {
    TEditPos sel;
    GetCurSel(&sel);
    const std::wstring text = pch ? pch : L"";
    wchar_t* buf = RequestBuffer(text.size());
    std::copy(text.begin(), text.end(), buf);
    buf[text.size()] = 0;
    tRequest.column = sel.ePos;
    tRequest.line = sel.eLine;
    WndProc(DEM_INSERT, 0, reinterpret_cast<LPARAM>(&tRequest));
    StatPutText(pch);
    ResetLine();
}

int TDimensionEC::ColumnX(const wchar_t* text, int len, int col, int charW, int tabSize) {
    const int stop = std::max(1, tabSize) * charW;
    int x = 0;
    for (int i = 0; i < col && i < len; ++i) x = text[i] == L'\t' ? (x / stop + 1) * stop : x + charW;
    return x;
}

TPoint TDimensionEC::GetCoord(int line_num, int line_pos) {
    TDimState st;
    if (!State(st)) return {0, 0};
    const int y = (line_num - st.firstLine) * st.lineH;
    TEditPos p{0, line_num, 0, line_num};
    if (!GetLine(&p)) return {0, y};
    int x = ColumnX(line.txt.data() + 2, line.len, line_pos, st.charW, st.tabSize) - st.hScroll;
    if (st.flags & 0x4000) x += st.gutter;
    return {x, y};
}

TPoint TDimensionEC::GetCoordPos(int cX, int cY) {
    TDimState st;
    if (!State(st)) return {-1, -1};
    const int lh = st.lineH > 0 ? st.lineH : 16;
    const int ln = cY / lh + st.firstLine;
    TEditPos p{0, ln, 0, ln};
    if (!GetLine(&p)) return {0, ln};
    int x = cX + st.hScroll - ((st.flags & 0x4000) ? st.gutter : 0);
    const int stop = std::max(1, st.tabSize) * st.charW;
    int col = 0, at = 0;
    const wchar_t* t = line.txt.data() + 2;
    while (col < line.len && x > 0) {
        const int next = t[col] == L'\t' ? (at / stop + 1) * stop : at + st.charW;
        x -= next - at;
        at = next;
        if (x <= 0) break;
        ++col;
    }
    return {col, ln};
}

void TDimensionEC::ScrollTopLine(int line_num) {
    int32_t range[4] = {0, line_num, 0, line_num};
    WndProc(DEM_SHOWPOINT, 1, reinterpret_cast<LPARAM>(range));
}

int TDimensionEC::GutterWidth() {
    TDimState st;
    return State(st) ? st.gutter : 0;
}

// ---- LEdit

TLEditEC::TLEditEC(TWndHandle _wnd, void* _wndProc, bool clone) : TDimensionEC(_wnd, _wndProc, clone) {
    code = ecLEdit;
}

std::wstring TLEditEC::GetText() {
    const LRESULT n = WndProc(WM_USER + 73, 1, 0);
    if (n <= 0) return {};
    std::wstring s(size_t(n) + 1, L'\0');
    WndProc(WM_USER + 72, 1, reinterpret_cast<LPARAM>(s.data()));
    s.resize(size_t(n));
    return s;
}

int TLEditEC::GetCurSel(TEditPos* pos) {
    TLEditSel r{};
    WndProc(WM_USER + 0, 0, reinterpret_cast<LPARAM>(&r));
    pos->sPos = r.startCol, pos->sLine = r.startLine - 1, pos->ePos = r.endCol, pos->eLine = r.endLine - 1;
    if (ComparePos(pos->ePoint(), pos->sPoint()) < 0) OrderPos(*pos);
    return pos->sPos;
}

void TLEditEC::SetCurSel(TEditPos* pos) {
    TLEditSel r{uint16_t(pos->sPos), uint16_t(pos->ePos), pos->sLine + 1, pos->eLine + 1};
    WndProc(WM_USER + 1, 0, reinterpret_cast<LPARAM>(&r));
}

void TLEditEC::DelCurSel(TEditPos* pos) {
    SetCurSel(pos);
    PutText(L"");
    StatDelText(pos);
}

int TLEditEC::GetLineCount() { return int(WndProc(WM_USER + 10, 0, 0)); }

int TLEditEC::GetLineLen(int line_num) { return int(WndProc(WM_USER + 17, WPARAM(line_num + 1), 0)); }

bool TLEditEC::GetLine(TEditPos* pos) {
    line.pos.sLine = pos->sLine;
    line.pos.sPos = 0;
    int n = GetLineLen(pos->sLine);
    if (n > 65534 || n < 0) n = 0; // too long to read: taken as empty
    ReserveLine(n + (eolPos == 1 ? 1 : 0));
    if (n > 0)
        n = std::clamp(
            int(WndProc(WM_USER + 20, WPARAM(pos->sLine + 1), reinterpret_cast<LPARAM>(line.txt.data() + 2))), 0, n);
    if (eolPos == 1) line.txt[size_t(n++) + 2] = L' ';
    line.len = n;
    return CheckLine();
}

int TLEditEC::GetLineHeight() {
    if (lineH == 0) {
        const LRESULT r = WndProc(WM_USER + 25, 0, 0);
        charW = LOWORD(r);
        lineH = HIWORD(r);
    }
    return TDimensionEC::GetLineHeight();
}

void TLEditEC::PutText(const wchar_t* pch) {
    WndProc(WM_USER + 18, 0, reinterpret_cast<LPARAM>(pch ? pch : L""));
    StatPutText(pch);
    ResetLine();
}

TPoint TLEditEC::GetCoord(int line_num, int line_pos) {
    const LRESULT r = WndProc(WM_USER + 97, WPARAM(line_pos), LPARAM(line_num + 1));
    if (r != -1) return {int(LOWORD(r)), int(HIWORD(r))};
    const int first = int(WndProc(WM_USER + 30, 0, 0));
    const int firstCol = int(WndProc(WM_USER + 14, 0, 0));
    const int h = GetLineHeight();
    return {(line_pos - firstCol) * charW, h * (line_num - first + 1)};
}

TPoint TLEditEC::GetCoordPos(int cX, int cY) {
    const LRESULT r = WndProc(WM_USER + 96, 0, MAKELPARAM(cX, cY));
    if (r == -1) return {-1, -1};
    const int first = int(WndProc(WM_USER + 30, 0, 0));
    return {int(HIWORD(r)), int(LOWORD(r)) + first - 1};
}

void TLEditEC::ScrollTopLine(int line_num) { WndProc(WM_USER + 88, 0, LPARAM(line_num + 1)); }

} // namespace qv
