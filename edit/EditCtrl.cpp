// The adapter base: range records, the line cache with comment hiding, the token reads and
// the operations every adapter builds on its slots.
#include "edit/EditCtrl.h"
#include "foundation/TextRules.h"

#include <algorithm>
#include <cwctype>

namespace qv {

namespace {

TEditWinSeam gSeam;

bool EqualTextN(const wchar_t* a, const wchar_t* b, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

} // namespace

void SetEditWinSeam(const TEditWinSeam& seam) { gSeam = seam; }
const TEditWinSeam& EditWinSeam() { return gSeam; }

// ---- character sets ----

TCharSet MakeCharSet(std::wstring_view chars) {
    TCharSet s(256, false);
    for (wchar_t c : chars)
        if (c < 256) s[c] = true;
    return s;
}

// ---- ranges ----

bool TEditPos::Eqv(const TEditPos* p) const {
    return sPos == p->sPos && sLine == p->sLine && ePos == p->ePos && eLine == p->eLine;
}
bool TEditPos::IsAfter(const TEditPos* p) const { return p->eLine < sLine || (p->eLine == sLine && sPos >= p->ePos); }
bool TEditPos::Intersect(const TEditPos* p) const {
    if (ComparePos(ePoint(), p->sPoint()) < 0) return false;
    if (ComparePos(p->ePoint(), sPoint()) < 0) return false;
    return true;
}
int TEditPos::QualifyPos(TPoint p) const {
    int s = ComparePos(p, sPoint());
    if (s < 0) return 0;
    if (s == 0 && !IsRange()) return 3;
    if (s == 0) return 1;
    int e = ComparePos(p, ePoint());
    if (e < 0) return 2;
    if (e == 0) return 3;
    return 4;
}
bool IsPosRange(const TEditPos* pos) { return pos->IsRange(); }
void OrderPos(TEditPos& pos) {
    if (ComparePos(pos.ePoint(), pos.sPoint()) < 0) {
        std::swap(pos.sPos, pos.ePos);
        std::swap(pos.sLine, pos.eLine);
    }
}
int ComparePos(TPoint a, TPoint b) {
    if (a.y != b.y) return a.y < b.y ? -1 : 1;
    if (a.x != b.x) return a.x < b.x ? -1 : 1;
    return 0;
}

// ---- tokens ----

bool TEditToken::Eqv(std::wstring_view s) const {
    if (len != int(s.size())) return false;
    return len == 0 || EqualTextN(txt.data(), s.data(), s.size());
}
bool TEditToken::Eqv(const TEditToken& tkn) const {
    if (len != tkn.len) return false;
    return len == 0 || EqualTextN(txt.data(), tkn.txt.data(), size_t(len));
}
std::wstring TEditToken::Text() const {
    if (txt.empty() || len <= 0) return {};
    return std::wstring(txt.data(), size_t(len));
}
void TEditToken::SetText(std::wstring_view s) {
    len = int(s.size());
    if (int(txt.size()) < len + 1) txt.resize(size_t(len) + 1);
    std::copy(s.begin(), s.end(), txt.begin());
    txt[size_t(len)] = 0;
}

// ---- adapter base ----

TEditCtrl::TEditCtrl(TWndHandle _wnd, void* _wndProc, bool clone) {
    wnd = _wnd;
    wnd_proc = _wndProc;
    isSendMsg = clone;
    line.txt.assign(16, 0);
    CheckLine();
    ResetLine();
}

void TEditCtrl::ReserveLine(int n) {
    if (int(line.txt.size()) < n + 4) line.txt.resize(size_t(n) + 4);
}

std::wstring TEditCtrl::GetText() {
    TEditPos p;
    GetSelAllRange(p);
    return GetSelText(p);
}

void TEditCtrl::SetText(const std::wstring& value) {
    TEditPos p;
    GetSelAllRange(p);
    DelCurSel(&p);
    PutText(value.c_str());
}

int TEditCtrl::GetLineNum(int line_pos) {
    for (int i = GetLineCount() - 1; i >= 0; --i)
        if (GetLinePos(i) <= line_pos) return i;
    return 0;
}

int TEditCtrl::GetLineHeight() {
    if (lineH <= 0) {
        int h = 0, w = 0;
        if (gSeam.measureText && gSeam.measureText(*this, h, w)) {
            lineH = h;
            charW = w / 8;
        }
        if (lineH <= 0) lineH = 16;
        if (charW <= 0) charW = 8;
    }
    return lineH;
}

void TEditCtrl::PutChar(wchar_t ch, intptr_t lPar) { PostMsg(0x0102 /*WM_CHAR*/, uintptr_t(ch), lPar); }

TPoint TEditCtrl::GetCaret() { return gSeam.caretPos ? gSeam.caretPos() : TPoint{}; }

TPoint TEditCtrl::GetCoordPosByMouse(TWndHandle trmWnd) {
    TPoint pt;
    if (!gSeam.cursorIn || !gSeam.cursorIn(trmWnd, pt)) return {-1, -1};
    return GetCoordPos(pt.x, pt.y);
}

TRect TEditCtrl::ClientRect() { return gSeam.clientRect ? gSeam.clientRect(wnd) : TRect{}; }

TRect TEditCtrl::GetSelRect(const TEditPos* pos) {
    TPoint tl = GetCoord(pos->sLine, pos->sPos);
    TPoint br = pos->IsRange() ? GetCoord(pos->eLine, pos->ePos) : tl;
    TRect r{tl.x, tl.y, br.x, br.y};
    if (tl.y != br.y) r.right = ClientRect().right;
    if (r.right == r.left) r.right = r.left + 1;
    r.bottom = r.top + GetLineHeight();
    return r;
}

int TEditCtrl::GutterWidth() {
    if (code == ecVsEdit || code == ecActipro) return 30;
    return 0;
}

intptr_t TEditCtrl::WndProc(unsigned msg, uintptr_t wPar, intptr_t lPar) {
    if (!gSeam.callWnd) return 0;
    if (!tracksChanges) return gSeam.callWnd(*this, msg, wPar, lPar);
    const TChangeNote note = NoteBefore(msg, wPar);
    const intptr_t r = gSeam.callWnd(*this, msg, wPar, lPar);
    NoteAfter(note);
    return r;
}

int EditMsgChange(unsigned msg, uintptr_t wPar, bool rich) {
    switch (msg) {
        case 0x000C: // WM_SETTEXT
        case 0x007B: // WM_CONTEXTMENU: the control's own menu edits without messages
        case 0x00BC: // EM_SETHANDLE
        case 0x00C7: // EM_UNDO
        case 0x010F: // WM_IME_COMPOSITION
        case 0x0304: // WM_UNDO
        case 0x0449: // EM_STREAMIN
        case 0x0454: // EM_REDO
        case 0x0461: // EM_SETTEXTEX
            return 2;
        case 0x0201: // WM_LBUTTONDOWN: a rich edit drags text inside it
            return rich ? 2 : 0;
        case 0x0104: // WM_SYSKEYDOWN: Alt+Backspace undoes
            return wPar == 0x08 ? 2 : 0;
        case 0x0100: // WM_KEYDOWN: all but moving keys may edit (Delete, Ctrl+V, Shift+Insert...)
            if ((wPar >= 0x21 && wPar <= 0x28) || (wPar >= 0x10 && wPar <= 0x14) || (wPar >= 0x70 && wPar <= 0x87))
                return 0;
            return 1;
        case 0x0102: // WM_CHAR
        case 0x0109: // WM_UNICHAR
        case 0x00C2: // EM_REPLACESEL
        case 0x0286: // WM_IME_CHAR
        case 0x0300: // WM_CUT
        case 0x0302: // WM_PASTE
        case 0x0303: // WM_CLEAR
            return 1;
        default:
            return 0;
    }
}

TEditCtrl::TChangeNote TEditCtrl::NoteBefore(unsigned msg, uintptr_t wPar) {
    TChangeNote n;
    if (!tracksChanges) return n;
    n.kind = EditMsgChange(msg, wPar, code != ecStdEdit);
    if (!n.kind) return n;
    // A change we did not see since the last one: everything is in doubt.
    n.stamp = TextStamp();
    if (n.stamp != changeStamp) changedFrom = 0;
    n.serial = changeSerial;
    if (n.kind == 1) {
        if (SelEnds(n.selStart, n.selEnd)) {
            n.selStart = std::max(0, n.selStart);
            n.selEnd = std::max(n.selStart, n.selEnd);
        } else {
            n.selStart = 0, n.selEnd = INT_MAX; // not known: anywhere
        }
    }
    return n;
}

void TEditCtrl::NoteAfter(const TChangeNote& n) {
    if (!n.kind) return;
    int from = 0;
    if (n.kind == 1) {
        // A deletion to the left leaves the caret where it began; a line break before it may
        // have been joined (two characters).
        from = n.selStart;
        const int now = SelLow();
        if (now >= 0) from = std::min(from, now);
        from = std::max(0, from - 2);
    }
    changedFrom = std::min(changedFrom, from);
    changeStamp = TextStamp();
    // Nothing was typed over and the text kept its size: the message changed nothing (an edit
    // control inserts or deletes at a caret, never both).
    if (n.kind == 1 && n.selStart == n.selEnd && changeStamp == n.stamp && changeSerial == n.serial) return;
    // The cached line may no longer be the control's.
    ResetLine();
    const bool nested = changeSerial != n.serial;
    ++changeSerial;
    AfterChange(n, nested);
}

int TEditCtrl::SelLow() {
    TEditPos p;
    return GetCurSel(&p) < 0 ? -1 : std::min(p.sPos, p.ePos);
}

bool TEditCtrl::SelEnds(int& lo, int& hi) {
    TEditPos p;
    if (GetCurSel(&p) < 0) return false;
    lo = std::min(p.sPos, p.ePos);
    hi = std::max(p.sPos, p.ePos);
    return true;
}

void TEditCtrl::NoteReported(int pos) {
    if (!reportsChanges) return;
    changedFrom = std::min(changedFrom, std::max(0, pos));
    changeStamp = TextStamp();
    ResetLine();
}

bool TEditCtrl::TakeChanges(int& from) {
    if (!tracksChanges && !reportsChanges) return false;
    const uint64_t now = TextStamp();
    from = now == changeStamp ? changedFrom : 0;
    changedFrom = INT_MAX;
    changeStamp = now;
    return true;
}

bool TEditCtrl::PostMsg(unsigned msg, uintptr_t wPar, intptr_t lPar) {
    return gSeam.postMsg && gSeam.postMsg(wnd, msg, wPar, lPar);
}

void TEditCtrl::BeginUpdate() { WndProc(0x000B /*WM_SETREDRAW*/, 0, 0); }
void TEditCtrl::EndUpdate() {
    WndProc(0x000B, 1, 0);
    Invalidate();
}

TEditPos TEditCtrl::GetCurSel() {
    TEditPos p;
    GetCurSel(&p);
    return p;
}

void TEditCtrl::SetCurSel(int sPos, int sLine) {
    TEditPos p{sPos, sLine, sPos, sLine};
    SetCurSel(&p);
}

int TEditCtrl::GetCurPos() {
    TEditPos p;
    return GetCurSel(&p);
}

bool TEditCtrl::GetCurLine(TEditPos* pos) {
    if (GetCurSel(pos) < 0) return false;
    GetLine(pos);
    return true;
}

void TEditCtrl::PutText(const TPoint* pos, const wchar_t* pch) {
    SetCurSel(pos->x, pos->y);
    PutText(pch);
}

wchar_t TEditCtrl::GetLineChar(TEditPos* pos, int offs) {
    TEditPos cur;
    if (!pos) {
        if (!GetCurLine(&cur)) return 0;
        pos = &cur;
    }
    int i = pos->sPos + offs - line.pos.sPos + 2;
    if (i < 0 || i >= int(line.txt.size())) return 0;
    return line.txt[size_t(i)];
}

// Comment hiding follows SqlHideLineComments; the Visual Studio and WPF editors also take "!!"
// for a line comment.
bool TEditCtrl::CheckLine() {
    int n = line.len;
    ReserveLine(n);
    wchar_t* t = line.txt.data();
    t[0] = L'\r';
    t[1] = L'\n';
    t[n + 2] = L'\n';
    t[n + 3] = 0;
    line.pos.ePos = line.pos.sPos + n;
    line.pos.eLine = line.pos.sLine;
    if (n <= 0) return false;
    if (hideComm && !hideCommOff) SqlHideLineComments(t, n, hideCommLeft, code == ecVsEdit || code == ecWpfEdit);
    return true;
}

void TEditCtrl::NormalizePos(TEditPos* pos) {
    int s = GetLinePos(pos->sLine);
    int e = pos->eLine == pos->sLine ? s : GetLinePos(pos->eLine);
    pos->sPos -= s;
    pos->ePos -= e;
}

void TEditCtrl::GetSelAllRange(TEditPos& pos) {
    pos.sPos = 0;
    pos.sLine = 0;
    pos.eLine = std::max(0, GetLineCount() - 1);
    if (code == ecUcEdit && pos.eLine > 10000)
        pos.ePos = GetLinePos(pos.eLine) + 1024;
    else
        pos.ePos = GetLinePos(pos.eLine) + GetLineLen(pos.eLine);
}

bool TEditCtrl::GetSelRange(TEditPos& pos, bool& isSel, int selectAll) {
    isSel = false;
    if (GetCurSel(&pos) < 0) return false;
    OrderPos(pos);
    isSel = pos.IsRange();
    if (selectAll == 2 || (selectAll == 1 && !isSel)) GetSelAllRange(pos);
    return true;
}

bool TEditCtrl::IsSelRange() {
    TEditPos p;
    return GetCurSel(&p) >= 0 && p.IsRange();
}

bool TEditCtrl::IsEmptySelText() {
    TEditPos p;
    bool isSel;
    if (!GetSelRange(p, isSel, 1)) return true;
    std::wstring s = GetSelText(p);
    for (wchar_t c : s)
        if (c > L' ') return false;
    return true;
}

std::wstring TEditCtrl::GetSelText(const TEditPos& pos) {
    bool old = hideCommOff;
    hideCommOff = true;
    std::wstring out;
    for (int ln = pos.sLine; ln <= pos.eLine; ++ln) {
        TEditPos lp{GetLinePos(ln), ln, 0, ln};
        GetLine(&lp);
        if (line.pos.sLine != ln) break;
        int from = ln == pos.sLine ? pos.sPos : line.pos.sPos;
        int to = ln == pos.eLine ? pos.ePos : line.pos.ePos;
        from = std::max(from, line.pos.sPos);
        to = std::min(to, line.pos.ePos);
        if (ln > pos.sLine) out += L"\r\n";
        if (to > from) out.append(GetPChar(from), size_t(to - from));
    }
    ResetLine();
    hideCommOff = old;
    return out;
}

bool TEditCtrl::GetCoordToken(int cX, int cY, TEditToken& token, TRect& rect) {
    TPoint place = GetCoordPos(cX, cY);
    if (place.x < 0) return false;
    token.pos = TEditPos{place.x, place.y, place.x, place.y};
    ResetLine();
    bool old = hideCommOff;
    hideCommOff = true;
    bool ok = GetTokenL(token, 2);
    hideCommOff = old;
    if (!ok || token.pos.sLine != place.y || place.x < token.pos.sPos || place.x > token.pos.ePos) return false;
    rect = GetSelRect(&token.pos);
    if (cX == -10000) return true;
    return cX >= rect.left && cX <= rect.right && cY >= rect.top && cY <= rect.bottom;
}

bool TEditCtrl::IsLineVisible(TRect& rect, int line_num, int bottomOffs) {
    rect = ClientRect();
    TPoint p = GetCoord(line_num, GetLinePos(line_num));
    rect.left = p.x;
    rect.top = p.y;
    return p.y >= 0 && p.y < rect.bottom - bottomOffs;
}

void TEditCtrl::ScrollCenterLine(int line_num, bool toDown) {
    TRect r = ClientRect();
    int visible = (r.bottom - r.top) / std::max(1, GetLineHeight());
    int half = visible / 2;
    int target = (toDown && code == ecDimEdit) ? std::min(line_num + half, GetLineCount() - 1) : line_num - half;
    ScrollTopLine(std::max(0, target));
}

bool TEditCtrl::ScrollLinePos(const TEditPos* pos) {
    TRect cr = ClientRect();
    int w = cr.right - cr.left;
    if (w <= 0) return false;
    TRect r = GetSelRect(pos);
    int pages;
    if (r.right > w)
        pages = (r.right - w) / w + 1;
    else if (r.left < 0)
        pages = -((-r.left) / w) - 1;
    else
        return false;
    int nMin, nMax, nPage, nPos;
    if (!gSeam.hScrollInfo || !gSeam.hScrollInfo(wnd, nMin, nMax, nPage, nPos)) return false;
    int thumb = std::max(nMin, std::min(nMax - nPage + 10, pages * nPage + nPos));
    WndProc(0x0114 /*WM_HSCROLL*/, uintptr_t(4 /*SB_THUMBPOSITION*/ | (uintptr_t(uint16_t(thumb)) << 16)), 0);
    return true;
}

bool TEditCtrl::ScrollToPos(TEditPos* pos, bool isSetSel) {
    TEditPos cur;
    if (!pos) {
        if (GetCurSel(&cur) < 0) return false;
        pos = &cur;
    }
    if (isSetSel) SetCurSel(pos);
    TRect r = GetSelRect(pos);
    TRect cr = ClientRect();
    bool scrolled = false;
    if (r.top < cr.top) {
        ScrollTopLine(std::max(0, pos->sLine - 1));
        scrolled = true;
    } else if (r.bottom > cr.bottom) {
        if (code == ecDimEdit)
            ScrollTopLine(std::min(pos->sLine + 1, GetLineCount() - 1));
        else
            ScrollTopLine(std::max(0, pos->sLine - (cr.bottom - cr.top) / std::max(1, GetLineHeight()) + 1));
        scrolled = true;
    }
    bool h = ScrollLinePos(pos);
    return scrolled || h;
}

int TEditCtrl::GetTopLine() {
    int y = GetCoord(0, 0).y;
    int h = GetLineHeight();
    if (y < 0 && h > 0) return (-y + h - 1) / h;
    return 0;
}

void TEditCtrl::Refresh(unsigned flags) {
    if (gSeam.redraw) gSeam.redraw(wnd, flags | 0x0001 /*RDW_INVALIDATE*/ | 0x0100 /*RDW_UPDATENOW*/);
}
void TEditCtrl::Invalidate() {
    if (gSeam.invalidate) gSeam.invalidate(wnd);
}

bool TEditCtrl::AddAdornment(int code_, int color, const TEditPos* pos, bool isHot) {
    if (pos->sPos < pos->ePos) return AddAdornment(code_, color, pos->sLine, pos->sPos, pos->ePos, isHot);
    return false;
}

void TEditCtrl::StatPutText(const wchar_t* pch) {
    if (!statTyped || statOff || !pch) return;
    for (; *pch; ++pch)
        if (*pch != L'\r') ++*statTyped;
}
void TEditCtrl::StatDelText(const TEditPos* pos) {
    if (!statTyped || statOff) return;
    *statTyped -= std::abs(pos->ePos - pos->sPos);
}

bool TEditCtrl::DeleteSurroundingChars(const TCharSet& chars, bool toLeft, bool toRight) {
    TEditPos p;
    if (!GetCurLine(&p) || p.IsRange()) return false;
    auto in = [&](wchar_t c) { return c < 256 && size_t(c) < chars.size() && chars[c]; };
    wchar_t before = GetChar(p.sPos - 1), at = GetChar(p.sPos);
    if (in(before) && before != L'.' && at <= L' ') return false;
    if (toRight)
        while (p.ePos < line.pos.ePos && in(GetChar(p.ePos))) ++p.ePos;
    if (toLeft && p.sPos > 0)
        while (p.sPos > line.pos.sPos && in(GetChar(p.sPos - 1))) --p.sPos;
    if (!p.IsRange()) return false;
    DelCurSel(&p);
    return true;
}

// ---- token scanners ----

bool TEditCtrl::ScanTokenL(TEditToken& token, int delim) {
    TLineToken f;
    if (!SqlTokenLeft(Frame(), token.pos.sPos - line.pos.sPos + 2, delim, IsSepar, f)) return false;
    SetToken(token, f);
    return true;
}

bool TEditCtrl::ScanTokenR(TEditToken& token, int delim) {
    TLineToken f;
    if (!SqlTokenRight(Frame(), token.pos.sPos - line.pos.sPos + 2, delim, IsSepar, onlyOneDir, f)) return false;
    SetToken(token, f);
    return true;
}

void TEditCtrl::SetToken(TEditToken& token, const TLineToken& f) const {
    token.pos.sPos = line.pos.sPos + f.start - 2;
    token.pos.sLine = token.pos.eLine = line.pos.sLine;
    token.pos.ePos = token.pos.sPos + f.span;
    token.SetText(std::wstring_view(line.txt.data() + f.textAt, size_t(f.textLen)));
}

bool TEditCtrl::OffsetTokenL(TEditToken& token, int delim) {
    if (token.pos.sPos < 0) return false;
    if (token.pos.sLine != line.pos.sLine) GetLine(&token.pos);
    if (token.pos.sPos < line.pos.sPos || token.pos.sPos > line.pos.ePos) {
        if (isOneLine) return false;
        TEditPos p{token.pos.sPos, 0, token.pos.sPos, 0};
        GetLine(&p);
        token.pos.sLine = line.pos.sLine;
        if (token.pos.sPos < line.pos.sPos) {
            token.pos.sPos = token.pos.ePos = line.pos.sPos;
            return false;
        }
    }
    return ScanTokenL(token, delim);
}

bool TEditCtrl::ColumnTokenL(TEditToken& token, int delim) {
    if (token.pos.sLine != line.pos.sLine) GetLine(&token.pos);
    if (token.pos.sPos < 0) {
        if (token.pos.sLine <= 0) return false;
        token.pos.sLine -= 1;
        token.pos.eLine = token.pos.sLine;
        GetLine(&token.pos);
        token.pos.sPos = token.pos.ePos = line.len;
    }
    return ScanTokenL(token, delim);
}

bool TEditCtrl::ColumnTokenR(TEditToken& token, int delim) {
    if (token.pos.sLine != line.pos.sLine) GetLine(&token.pos);
    if (token.pos.sPos > line.pos.ePos) {
        if (isOneLine || token.pos.sLine >= GetLineCount() - 1) return false;
        token.pos.sLine += 1;
        token.pos.eLine = token.pos.sLine;
        token.pos.sPos = token.pos.ePos = 0;
        GetLine(&token.pos);
    }
    return ScanTokenR(token, delim);
}

bool TEditCtrl::OffsetTokenR(TEditToken& token, int delim) {
    if (token.pos.sPos < 0) return false;
    if (token.pos.sLine != line.pos.sLine) GetLine(&token.pos);
    if (token.pos.sPos < line.pos.sPos || token.pos.sPos > line.pos.ePos) {
        if (isOneLine) return false;
        TEditPos p{token.pos.sPos, 0, token.pos.sPos, 0};
        GetLine(&p);
        token.pos.sLine = line.pos.sLine;
        if (token.pos.sPos < line.pos.sPos) {
            token.pos.sPos = token.pos.ePos = line.pos.sPos;
            return false;
        }
        if (token.pos.sPos > line.pos.ePos + 1 && line.pos.sLine >= GetLineCount() - 1) return false;
    }
    return ScanTokenR(token, delim);
}

// ---- standalone helpers ----

int SkipIndent(const wchar_t*& p, int maxWidth, bool allChars, int tabSize) {
    int w = 0;
    int ts = std::max(1, tabSize);
    while (*p && w < maxWidth) {
        if (*p == L'\t')
            w += ts - w % ts;
        else if (*p == L' ' || allChars)
            ++w;
        else
            break;
        ++p;
    }
    return w;
}

int IndentWidth(const wchar_t* p, bool allChars, int tabSize) { return SkipIndent(p, 0x7fffffff, allChars, tabSize); }

int ColumnAt(const wchar_t* p, const wchar_t* bufStart, bool allChars, int tabSize) {
    const wchar_t* s = p;
    while (s > bufStart && s[-1] != L'\n' && s[-1] != 0) --s;
    int w = 0;
    int ts = std::max(1, tabSize);
    for (; s < p; ++s) {
        if (*s == L'\t')
            w += ts - w % ts;
        else if (*s == L' ' || allChars)
            ++w;
        else
            break;
    }
    return w;
}

} // namespace qv
