#include "edit/win/AccessEC.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "foundation/ThreadObject.h"

namespace qv {

namespace {

HWND H(TWndHandle w) { return reinterpret_cast<HWND>(w); }

// The whole text, per thread.
std::wstring& AccessTextBuf() { return ThreadObject<std::wstring, struct TAccessTextTag>(); }

} // namespace

// ---- Access

TAccessEC::TAccessEC(TWndHandle _wnd, void* _wndProc, bool clone) : TStandardEC(_wnd, _wndProc, clone) {
    code = ecAccess;
}

int TAccessEC::TextLength() { return int(AccessTextBuf().size()); }

int TAccessEC::SeekLine(int pos, const wchar_t*& lineTxt) {
    // WndProc calls the control's own procedure, so subclasses never see this read.
    const LRESULT n = WndProc(WM_GETTEXTLENGTH, 0, 0);
    AccessTextBuf().assign(size_t(std::max<LRESULT>(n, 0)) + 1, L'\0');
    const LRESULT got =
        n > 0 ? WndProc(WM_GETTEXT, WPARAM(n + 1), reinterpret_cast<LPARAM>(AccessTextBuf().data())) : 0;
    AccessTextBuf().resize(size_t(std::clamp<LRESULT>(got, 0, n)));
    lineTxt = AccessTextBuf().c_str();
    if (AccessTextBuf().empty()) return -1;
    if (pos < 0 || pos > int(AccessTextBuf().size())) pos = int(AccessTextBuf().size());
    int line = int(std::count(AccessTextBuf().begin(), AccessTextBuf().begin() + pos, L'\n'));
    // The control may break lines of its own (wrapping): follow its line starts.
    for (;;) {
        const int cur = int(WndProc(EM_LINEINDEX, 0, LPARAM(line)));
        const int next = int(WndProc(EM_LINEINDEX, 0, LPARAM(line + 1)));
        if (next > cur && next <= pos)
            ++line;
        else
            break;
    }
    const int start = std::clamp(int(WndProc(EM_LINEINDEX, 0, LPARAM(line))), 0, int(AccessTextBuf().size()));
    lineTxt = AccessTextBuf().c_str() + start;
    return line;
}

int TAccessEC::GetLinePos(int line_num) {
    if (line_num < 0) line_num = GetLineNum(-1);
    return int(WndProc(EM_LINEINDEX, 0, LPARAM(line_num)));
}

int TAccessEC::GetLineNum(int line_pos) {
    if (woLine) return 0;
    if (line_pos < 0) {
        woLine = true;
        TEditPos p;
        TStandardEC::GetCurSel(&p);
        woLine = false;
        line_pos = p.sPos;
    }
    const wchar_t* t = nullptr;
    return std::max(0, SeekLine(line_pos, t));
}

int TAccessEC::GetLineCount() {
    const wchar_t* t = nullptr;
    return SeekLine(-1, t) + 1;
}

int TAccessEC::GetLineLen(int line_num) {
    const wchar_t* t = nullptr;
    const int last = SeekLine(-1, t);
    const int start = GetLinePos(line_num);
    if (line_num >= last) return std::max(0, TextLength() - start);
    return std::max(0, GetLinePos(line_num + 1) - start);
}

bool TAccessEC::GetLine(TEditPos* pos) {
    const wchar_t* t = nullptr;
    const int ln = std::max(0, SeekLine(pos->sPos, t));
    const int last = std::max(0, int(std::count(AccessTextBuf().begin(), AccessTextBuf().end(), L'\n')));
    const int start = std::clamp(int(WndProc(EM_LINEINDEX, 0, LPARAM(ln))), 0, TextLength());
    int n;
    if (ln < last) {
        const int next = std::clamp(int(WndProc(EM_LINEINDEX, 0, LPARAM(ln + 1))), start, TextLength());
        n = next - start;
        while (n > 0 &&
               (AccessTextBuf()[size_t(start + n - 1)] == L'\r' || AccessTextBuf()[size_t(start + n - 1)] == L'\n'))
            --n;
    } else {
        n = 0;
        while (start + n < TextLength() && AccessTextBuf()[size_t(start + n)] != 0 &&
               AccessTextBuf()[size_t(start + n)] != L'\r' && AccessTextBuf()[size_t(start + n)] != L'\n')
            ++n;
    }
    ReserveLine(n);
    std::copy_n(AccessTextBuf().data() + start, n, line.txt.data() + 2);
    line.pos.sPos = start;
    line.pos.sLine = ln;
    line.len = n;
    return CheckLine();
}

TPoint TAccessEC::GetCoord(int line_num, int line_pos) {
    woLine = true;
    TEditPos sel;
    TStandardEC::GetCurSel(&sel);
    woLine = false;
    sel.sLine = GetLineNum(sel.sPos);
    const TPoint caret = GetCaret();
    const int y = caret.y + GetLineHeight() * (line_num - sel.sLine);
    if (y < 0 || y >= ClientRect().bottom) return caret; // not visible: never move the caret there
    TEditPos at{line_pos, line_num, line_pos, line_num};
    TStandardEC::SetCurSel(&at);
    const TPoint p = GetCaret();
    TStandardEC::SetCurSel(&sel);
    return p;
}

TPoint TAccessEC::GetCoordPos(int cX, int cY) {
    woLine = true;
    TEditPos first;
    TStandardEC::GetCurSel(&first);
    if (!noMoveCaret) {
        if (ignoreLbUp) *ignoreLbUp = true;
        WndProc(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cX, cY));
        WndProc(WM_LBUTTONUP, 0, MAKELPARAM(cX, cY));
    }
    TEditPos then;
    TStandardEC::GetCurSel(&then);
    woLine = false;
    TStandardEC::SetCurSel(&first);
    return {then.ePos, GetLineNum(then.ePos)};
}

bool TAccessEC::AddAdornment(int code_, int, int, int, int, bool) {
    noMoveCaret = code_ == 0;
    return false;
}

// ---- SQL*Plus

TLinearEC::TLinearEC(TWndHandle _wnd, void* _wndProc, bool clone) : TStandardEC(_wnd, _wndProc, clone) {
    code = ecLinear;
    lines.txt.assign(kCapacity, 0);
    lines.len = 0;
    Close();
}

void TLinearEC::Reserve(int n) {
    // The buffer grows rather than ever being written past its end.
    if (int(lines.txt.size()) < n + 2) lines.txt.resize(size_t(n) + 2);
}

void TLinearEC::Close() {
    Reserve(lines.len);
    lines.txt[size_t(lines.len)] = L'\n';
    lines.txt[size_t(lines.len) + 1] = 0;
    lines.pos.sPos = std::clamp(lines.pos.sPos, 0, lines.len);
    lines.pos.ePos = std::clamp(lines.pos.ePos, 0, lines.len);
    lines.pos.sLine = lines.pos.eLine = 0;
}

void TLinearEC::SendChar(wchar_t ch, bool echo) {
    if (!PostMsg(WM_CHAR, WPARAM(ch), 1) || !echo) return;
    if (echoes_.size() >= size_t(kCapacity)) echoes_.pop_front();
    echoes_.push_back(ch);
}

void TLinearEC::OnWindowChar(wchar_t key, intptr_t lPar) {
    // Posted messages come back in the order they were posted, so an echo is always the oldest.
    if (!echoes_.empty() && echoes_.front() == key && lPar == 1) {
        echoes_.pop_front();
        return;
    }
    OnKeyPress(key, lPar);
}

int TLinearEC::GetCurSel(TEditPos* pos) {
    *pos = lines.pos;
    return pos->sPos;
}

void TLinearEC::SetCurSel(TEditPos* pos) {
    lines.pos = *pos;
    OrderPos(lines.pos);
    Close();
}

bool TLinearEC::GetLine(TEditPos* pos) {
    int p = pos->sPos;
    if (p < 0 || p > lines.len) p = lines.len;
    const wchar_t* t = lines.txt.data();
    int s = p, e = p;
    while (s > 0 && t[s - 1] > 13) --s;
    while (e < lines.len && t[e] > 13) ++e;
    const int n = e - s;
    ReserveLine(n);
    std::copy_n(t + s, n, line.txt.data() + 2);
    line.pos.sPos = s;
    line.pos.sLine = 0;
    line.len = n;
    return CheckLine();
}

void TLinearEC::OnKeyPress(wchar_t key, intptr_t lPar) {
    if (key == L'\b') {
        if (lines.len > 0 && lines.txt[size_t(lines.len) - 1] != L'\n') --lines.len;
    } else if (key == 27) {
        // Escape changes nothing
    } else {
        if (lines.len > kCapacity - 5) lines.len = 0;
        if (key == L'\r') {
            int k = lines.len;
            while (k > 0 && (lines.txt[size_t(k) - 1] == L' ' || lines.txt[size_t(k) - 1] == L'\t')) --k;
            const bool submitted = k > 0 && (lines.txt[size_t(k) - 1] == L';' || lines.txt[size_t(k) - 1] == L'/');
            if (submitted)
                lines.len = 0;
            else
                lines.txt[size_t(lines.len++)] = L'\n';
        } else {
            Reserve(lines.len + 1);
            lines.txt[size_t(lines.len++)] = key;
        }
    }
    if (lPar) lines.pos.sPos = lines.pos.ePos = lines.len;
    Close();
}

void TLinearEC::PutChar(wchar_t ch, intptr_t lPar) {
    // With lPar the window's own handling records the character when it arrives.
    SendChar(ch, lPar == 0);
    if (lPar == 0) OnKeyPress(ch, 0);
}

void TLinearEC::DelCurSel(TEditPos* pos) {
    TEditPos r = *pos;
    OrderPos(r);
    r.sPos = std::clamp(r.sPos, 0, lines.len);
    r.ePos = std::clamp(r.ePos, 0, lines.len);
    if (r.ePos > r.sPos) {
        const int oldLen = lines.len;
        const std::wstring tail(lines.txt.data() + r.ePos, size_t(oldLen - r.ePos));
        std::copy(tail.begin(), tail.end(), lines.txt.begin() + r.sPos);
        lines.len -= r.ePos - r.sPos;
        for (int i = r.sPos; i < oldLen; ++i) SendChar(L'\b');
        for (wchar_t c : tail) SendChar(c);
    }
    lines.pos.sPos = lines.pos.ePos = r.sPos;
    Close();
    StatDelText(&r);
}

void TLinearEC::PutText(const wchar_t* pch) {
    const std::wstring text = pch ? pch : L"";
    StatPutText(text.c_str());
    TEditPos sel = lines.pos;
    bool stat = statOff;
    statOff = true; // the deleted selection is not counted twice
    DelCurSel(&sel);
    statOff = stat;
    const int at = lines.pos.sPos, oldLen = lines.len, n = int(text.size());
    const std::wstring tail(lines.txt.data() + at, size_t(oldLen - at));
    Reserve(oldLen + n);
    std::copy(text.begin(), text.end(), lines.txt.begin() + at);
    std::copy(tail.begin(), tail.end(), lines.txt.begin() + at + n);
    lines.len = oldLen + n;
    for (int i = at; i < oldLen; ++i) SendChar(L'\b');
    for (wchar_t c : text) SendChar(c);
    for (wchar_t c : tail) SendChar(c);
    lines.pos.sPos = lines.pos.ePos = at + n;
    Close();
}

namespace {
SIZE FixedCell(HWND w) {
    SIZE sz{8, 16};
    HDC dc = ::GetDC(w);
    if (!dc) return sz;
    HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(SYSTEM_FIXED_FONT));
    ::GetTextExtentPoint32W(dc, L"W", 1, &sz);
    ::SelectObject(dc, old);
    ::ReleaseDC(w, dc);
    return sz;
}
} // namespace

TPoint TLinearEC::GetCoord(int, int line_pos) {
    const TPoint caret = GetCaret();
    if (caret.x == 0) return caret;
    const int from = std::clamp(line_pos, 0, lines.len);
    HWND w = H(wnd);
    SIZE sz{0, 0};
    if (HDC dc = ::GetDC(w)) {
        HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(SYSTEM_FIXED_FONT));
        ::GetTextExtentPoint32W(dc, lines.txt.data() + from, lines.len - from, &sz);
        ::SelectObject(dc, old);
        ::ReleaseDC(w, dc);
    }
    return {caret.x - int(sz.cx), caret.y};
}

TPoint TLinearEC::GetCoordPos(int cX, int cY) {
    const TPoint caret = GetCaret();
    if (caret.x == 0) return {-1, -1};
    const SIZE cell = FixedCell(H(wnd));
    if (cY >= caret.y && cY <= caret.y + cell.cy && cX <= caret.x)
        return {std::max(0, lines.len - (caret.x - cX) / std::max(1, int(cell.cx)) - 2), 0};
    return {lines.pos.ePos, 0};
}

} // namespace qv
