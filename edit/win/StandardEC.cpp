// Edit-control messages behind the adapter slots. Every message goes through WndProc, so the
// control is reached with its own procedure from before any subclassing.
#include "edit/win/StandardEC.h"

#include <windows.h>
#include <richedit.h>

#include <algorithm>
#include <vector>

#include "edit/win/EditChoiceWin.h"
#include "foundation/Errors.h"
#include "foundation/TextRules.h"

namespace qv {

namespace {

std::wstring ClassNameOf(TWndHandle wnd) {
    wchar_t buf[256] = {};
    int n = ::GetClassNameW(reinterpret_cast<HWND>(wnd), buf, 256);
    return std::wstring(buf, size_t(std::max(0, n)));
}

} // namespace

// File version of the host executable as major * 100 + minor; 0 when unknown.
int HostFileVersion() {
    wchar_t path[MAX_PATH] = {};
    if (!::GetModuleFileNameW(nullptr, path, MAX_PATH)) return 0;
    DWORD dummy = 0, size = ::GetFileVersionInfoSizeW(path, &dummy);
    if (!size) return 0;
    std::vector<BYTE> buf(size);
    if (!::GetFileVersionInfoW(path, 0, size, buf.data())) return 0;
    VS_FIXEDFILEINFO* fi = nullptr;
    UINT len = 0;
    if (!::VerQueryValueW(buf.data(), L"\\", reinterpret_cast<void**>(&fi), &len) || !fi) return 0;
    return int(HIWORD(fi->dwFileVersionMS)) * 100 + int(LOWORD(fi->dwFileVersionMS));
}

TStandardEC::TStandardEC(TWndHandle _wnd, void* _wndProc, bool clone) : TEditCtrl(_wnd, _wndProc, clone) {
    InstallWin32EditAdapters();
    HWND h = reinterpret_cast<HWND>(wnd);
    if (!wnd_proc) wnd_proc = reinterpret_cast<void*>(::GetWindowLongPtrW(h, GWLP_WNDPROC));
    code = ecStandard;
    LRESULT mode = WndProc(EM_GETTEXTMODE, 0, 0);
    isRich = mode != 0;
    isRichTxt = (mode & TM_RICHTEXT) != 0;
    std::wstring cls = ClassNameOf(wnd);
    if (isRichTxt) {
        eolPos = 0;
        if (!cls.empty() && (cls.back() == L'W' || cls.back() == L'w')) {
            code = ecWordPad;
            isSendMsg = true;
        }
    }
    if (cls.size() > 10 && (cls[0] == L'T' || cls[0] == L't') &&
        (StartsAsciiText(cls, L"TSyntaxMemo") || StartsAsciiText(cls, L"TqvSyntaxMemo") ||
         EqualAsciiText(cls, L"TAdvToadSyntaxMemo") || EqualAsciiText(cls, L"TToadSyntaxMemo"))) {
        code = ecSynMemo;
        eolPos = 0;
        if (EqualAsciiText(cls, L"TToadSyntaxMemo")) isRich = true;
        if (EqualAsciiText(cls, L"TAdvToadSyntaxMemo") && HostFileVersion() < 1000) isAdvToad = true;
        if (WndProc(0x1977, 0, 0) == 1) {
            code = ecSynMemoQV;
            isRichTxt = true;
        }
    } else if (!isRich && EqualAsciiText(cls, L"Edit")) {
        code = ecStdEdit;
    }
    // Edit controls and their kin change only through their window procedure (a rich edit's
    // drag inside it starts with a button press, which puts the whole text in doubt); the syntax
    // memos also edit from their own code, and ours reports every change it makes. A rich edit
    // answers each line question by walking its paragraphs, so a walk over the text that cannot
    // resume from what it kept reads every line at a cost of the whole text's length.
    tracksChanges = code == ecStdEdit || code == ecStandard || code == ecWordPad;
    reportsChanges = code == ecSynMemoQV;
}

std::wstring TStandardEC::GetText() {
    LRESULT n = WndProc(WM_GETTEXTLENGTH, 0, 0);
    if (n <= 0) return {};
    std::wstring s(size_t(n) + 1, L'\0');
    LRESULT got = WndProc(WM_GETTEXT, WPARAM(n + 1), reinterpret_cast<LPARAM>(s.data()));
    s.resize(size_t(std::clamp<LRESULT>(got, 0, n)));
    return s;
}

bool TStandardEC::LinesKeepable() {
    if (code != ecStdEdit || !tracksChanges) return false;
    // A control that wraps words has lines its text does not show.
    const LONG_PTR style = ::GetWindowLongPtrW(reinterpret_cast<HWND>(wnd), GWL_STYLE);
    return (style & ES_MULTILINE) && (style & (ES_AUTOHSCROLL | WS_HSCROLL));
}

const TLineStarts* TStandardEC::KeptLines() {
    if (!keepLines) return nullptr; // still kept up to date, only not used
    if (!LinesKeepable()) {
        kept_.Reset();
        return nullptr;
    }
    const int len = int(WndProc(WM_GETTEXTLENGTH, 0, 0));
    const int count = int(WndProc(EM_GETLINECOUNT, 0, 0));
    const uint64_t now = (uint64_t(uint32_t(len)) << 32) | uint32_t(count);
    if (now != lineStamp_) {
        // The text moved since the cached line was read: it is not the control's any more.
        lineStamp_ = now;
        ResetLine();
    }
    if (kept_.Valid()) {
        if (kept_.Length() == len && kept_.Count() == count) return &kept_;
        // A change that did not pass the window procedure: this answer comes from the control.
        kept_.Reset();
        ++unseenRun_;
        return nullptr;
    }
    if (unseenRun_ >= 3) return nullptr; // the host edits behind our back: no copies of its text
    const std::wstring text = GetText();
    if (int(text.size()) != len) return nullptr;
    // Which breaks the control honours (a lone LF ends a line in some versions) is asked once:
    // the line count and the last line's start must be the control's.
    for (bool lf : {true, false}) {
        kept_.Build(text, lf);
        if (kept_.Count() == count && (count == 1 || MsgLinePos(count - 1) == kept_.Start(count - 1))) {
            ++keptBuilds;
            return &kept_;
        }
    }
    kept_.Reset();
    ++unseenRun_;
    return nullptr;
}

void TStandardEC::DropKept() {
    kept_.Reset();
    ++unseenRun_;
    ResetLine();
}

void TStandardEC::AfterChange(const TChangeNote& n, bool nested) {
    if (!kept_.Valid()) {
        if (!nested) unseenRun_ = 0; // the next question builds them anew
        return;
    }
    const int len = int(WndProc(WM_GETTEXTLENGTH, 0, 0));
    const int count = int(WndProc(EM_GETLINECOUNT, 0, 0));
    const uint64_t before = (uint64_t(uint32_t(kept_.Length())) << 32) | uint32_t(kept_.Count());
    int lo = 0, hi = 0;
    if (nested || n.kind != 1 || n.stamp != before || n.selEnd == INT_MAX || !SelEnds(lo, hi)) {
        // Replaced as a whole, or the change cannot be placed: built anew when next asked.
        kept_.Reset();
        unseenRun_ = 0;
        return;
    }
    // The message replaced the old selection: what lies before the lower of the two selections
    // stayed, what lies after the old selection's end (and the new one's, moved back) moved.
    const int delta = len - kept_.Length();
    const int from = std::min(n.selStart, lo);
    const int toOld = std::max(n.selEnd, hi - delta);
    auto readStart = [this](int ln, int& start) { return (start = MsgLinePos(ln)) >= 0; };
    if (kept_.Apply(from, toOld, delta, count, readStart)) unseenRun_ = 0;
}

bool TStandardEC::GetLinesText(int first, int last, std::wstring& out) {
    const TLineStarts* k = KeptLines();
    if (!k) return MsgLinesText(first, last, out);
    last = std::min(last, k->Count() - 1);
    const size_t had = out.size();
    std::vector<wchar_t> buf;
    for (int ln = std::max(0, first); ln <= last; ++ln) {
        const int start = k->Start(ln), span = k->Next(ln) - start;
        if (const std::wstring* known = k->Text(ln)) {
            const int brk = span - int(known->size());
            out += *known;
            out.append(brk == 3 ? L"\r\r\n" : brk == 2 ? L"\r\n" : brk == 1 ? L"\n" : L"");
            continue;
        }
        if (span > 65535) return false;
        buf.assign(size_t(span) + 2, L'\0');
        *reinterpret_cast<WORD*>(buf.data()) = WORD(std::max(1, span));
        const int got = span ? int(WndProc(EM_GETLINE, WPARAM(ln), reinterpret_cast<LPARAM>(buf.data()))) : 0;
        const int brk = span - got;
        // The line's text and a break of one to three characters (none after the last line).
        if (got < 0 || brk < 0 || brk > 3 || (ln + 1 == k->Count()) != (brk == 0) ||
            (k->Len(ln) >= 0 && k->Len(ln) != got)) {
            DropKept();
            out.resize(had);
            return MsgLinesText(first, last, out);
        }
        kept_.SetText(ln, std::wstring_view(buf.data(), size_t(got)));
        out.append(buf.data(), size_t(got));
        out.append(brk == 3 ? L"\r\r\n" : brk == 2 ? L"\r\n" : brk == 1 ? L"\n" : L"");
    }
    return true;
}

bool TStandardEC::MsgLinesText(int first, int last, std::wstring& out) {
    // Rich edits end lines with a lone CR; our memo answers the edit control's line messages.
    if (isRichTxt && code != ecSynMemoQV) return false;
    const int count = GetLineCount();
    last = std::min(last, count - 1);
    int start = MsgLinePos(first);
    std::vector<wchar_t> buf;
    for (int ln = first; ln <= last; ++ln) {
        const int n = int(WndProc(EM_LINELENGTH, WPARAM(start), 0));
        if (n > 65535) return false;
        const int next = ln + 1 < count ? int(WndProc(EM_LINEINDEX, WPARAM(ln + 1), 0)) : start + n;
        const int brk = next - start - n;
        if (next < 0 || brk < 0 || brk > 3) return false;
        buf.assign(size_t(n) + 2, L'\0');
        *reinterpret_cast<WORD*>(buf.data()) = WORD(std::max(1, n));
        const LRESULT got = n ? WndProc(EM_GETLINE, WPARAM(ln), reinterpret_cast<LPARAM>(buf.data())) : 0;
        if (got != n) return false;
        out.append(buf.data(), size_t(n));
        out.append(brk == 3 ? L"\r\r\n" : brk == 2 ? L"\r\n" : brk == 1 ? L"\n" : L"");
        start = next;
    }
    return true;
}

uint64_t TStandardEC::TextStamp() {
    return (uint64_t(uint32_t(WndProc(WM_GETTEXTLENGTH, 0, 0))) << 32) | uint32_t(WndProc(EM_GETLINECOUNT, 0, 0));
}

int TStandardEC::SelLow() {
    DWORD s = DWORD(-1), e = DWORD(-1);
    WndProc(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    return int(std::min(s, e));
}

bool TStandardEC::SelEnds(int& lo, int& hi) {
    DWORD s = DWORD(-1), e = DWORD(-1);
    WndProc(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    if (int(s) < 0 || int(e) < 0) return false;
    lo = int(std::min(s, e));
    hi = int(std::max(s, e));
    return true;
}

void TStandardEC::SetText(const std::wstring& value) {
    WndProc(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value.c_str()));
    ResetLine();
}

int TStandardEC::GetCurSel(TEditPos* pos) {
    pos->sPos = -2;
    DWORD s = DWORD(-2), e = DWORD(-2);
    WndProc(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    if (isAdvToad && s == e) {
        TPoint c = GetCaret();
        LPARAM xy = MAKELPARAM(c.x, c.y);
        WndProc(WM_LBUTTONDOWN, MK_LBUTTON, xy);
        WndProc(WM_LBUTTONUP, 0, xy);
        WndProc(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    }
    pos->sPos = int(s);
    pos->ePos = int(e);
    if (pos->sPos < 0) return pos->sPos;
    if (tracksChanges && !LinesKeepable()) {
        // Every operation starts here: a line cached before the text moved is not used again
        // (the kept lines check this themselves).
        const uint64_t now = TextStamp();
        if (now != lineStamp_) lineStamp_ = now, ResetLine();
    }
    pos->sLine = GetLineNum(pos->sPos);
    pos->eLine = pos->ePos == pos->sPos ? pos->sLine : GetLineNum(pos->ePos);
    return pos->sPos;
}

void TStandardEC::SetCurSel(TEditPos* pos) {
    if (code == ecSynMemo) {
        // The memo only scrolls the caret into view after a selection change elsewhere.
        if (!pos->IsRange()) {
            WndProc(EM_SETSEL, WPARAM(pos->sPos + 2), LPARAM(pos->sPos));
            WndProc(EM_SETSEL, WPARAM(pos->sPos - 2), LPARAM(pos->sPos));
        } else if (ComparePos(pos->ePoint(), pos->sPoint()) < 0) {
            OrderPos(*pos);
            WndProc(EM_SETSEL, WPARAM(pos->sPos - 1), LPARAM(pos->sPos));
        } else {
            WndProc(EM_SETSEL, WPARAM(pos->ePos), LPARAM(pos->ePos + 1));
        }
    }
    WndProc(EM_SETSEL, WPARAM(pos->sPos), LPARAM(pos->ePos));
}

void TStandardEC::DelCurSel(TEditPos* pos) {
    SetCurSel(pos);
    PutText(L"");
    StatDelText(pos);
}

int TStandardEC::GetLineCount() { return int(WndProc(EM_GETLINECOUNT, 0, 0)); }

int TStandardEC::GetLineLen(int line_num) {
    const TLineStarts* k = line_num >= 0 ? KeptLines() : nullptr;
    const int ln = k ? std::min(line_num, k->Count() - 1) : 0;
    if (k && k->Len(ln) >= 0) return std::min(k->Len(ln), 65535);
    int n = int(WndProc(EM_LINELENGTH, WPARAM(GetLinePos(line_num)), 0));
    if (k && n >= 0 && n <= k->Next(ln) - k->Start(ln)) kept_.SetLen(ln, n);
    if (!isRichTxt && n >= 65536) n = 65535;
    return n;
}

int TStandardEC::GetLineNum(int line_pos) {
    if (line_pos >= 0)
        if (const TLineStarts* k = KeptLines()) return k->LineOf(line_pos);
    return MsgLineNum(line_pos);
}

int TStandardEC::MsgLineNum(int line_pos) {
    int n = int(WndProc(EM_LINEFROMCHAR, WPARAM(line_pos), 0));
    if (n < 0) n = std::max(0, GetLineCount() - 1);
    return n;
}

int TStandardEC::GetLinePos(int line_num) {
    if (line_num >= 0)
        if (const TLineStarts* k = KeptLines()) return line_num < k->Count() ? k->Start(line_num) : k->Length();
    return MsgLinePos(line_num);
}

int TStandardEC::MsgLinePos(int line_num) {
    int n = int(WndProc(EM_LINEINDEX, WPARAM(line_num), 0));
    if (n < 0) n = int(WndProc(WM_GETTEXTLENGTH, 0, 0));
    return n;
}

bool TStandardEC::GetLine(TEditPos* pos) {
    int place = pos->sPos;
    int ln, start, n;
    if (!isRichTxt) {
        const TLineStarts* k = place >= 0 ? KeptLines() : nullptr;
        ln = k ? k->LineOf(place) : MsgLineNum(place);
        start = k ? k->Start(ln) : MsgLinePos(ln);
        const std::wstring* known = k ? k->Text(ln) : nullptr;
        if (known && known->size() < 65535) {
            // Read since anything changed it: no message at all (longer lines are handed out in
            // part, below).
            n = int(known->size());
            ReserveLine(n);
            wchar_t* dst = line.txt.data() + 2;
            std::copy(known->begin(), known->end(), dst);
            if (code == ecStdEdit) std::replace(dst, dst + n, L'\n', L' ');
            line.pos.sPos = start;
            line.pos.sLine = ln;
            line.len = n;
            return CheckLine();
        }
        // One copy into a buffer of the most a control hands out answers the length too: only a
        // line that fills it is measured (each of these messages walks the control's lines).
        ReserveLine(65536);
        wchar_t* dst = line.txt.data() + 2;
        *reinterpret_cast<WORD*>(dst) = WORD(65535);
        const LRESULT got = WndProc(EM_GETLINE, WPARAM(ln), reinterpret_cast<LPARAM>(dst));
        if (got >= 0 && got < 65535) {
            n = int(got);
            if (k) {
                // The kept lines said where the line starts; its text must fit before the next.
                const int brk = k->Next(ln) - start - n;
                if (brk < 0 || brk > 3 || (ln + 1 == k->Count()) != (brk == 0) ||
                    (k->Len(ln) >= 0 && k->Len(ln) != n)) {
                    DropKept();
                    return GetLine(pos);
                }
                kept_.SetText(ln, std::wstring_view(dst, size_t(n)));
            }
            if (code == ecStdEdit)
                for (int i = 0; i < n; ++i)
                    if (dst[i] == L'\n') dst[i] = L' ';
            line.pos.sPos = start;
            line.pos.sLine = ln;
            line.len = n;
            return CheckLine();
        }
    }
    for (;;) {
        ln = GetLineNum(place);
        start = GetLinePos(ln);
        n = int(WndProc(EM_LINELENGTH, WPARAM(start), 0));
        if (isRichTxt || n <= 65535) break;
        // An edit control hands out at most 65535 characters of a line; a place beyond them is
        // served from the next line rather than from a truncated copy.
        if (place > start + 65535 && ln + 1 < GetLineCount()) {
            place = start + n + 2;
            continue;
        }
        n = 65535;
        break;
    }
    if (eolPos == 1) ++n;
    ReserveLine(n);
    line.pos.sPos = start;
    line.pos.sLine = ln;
    if (n > 0) {
        wchar_t* dst = line.txt.data() + 2;
        if (isRichTxt) {
            bool unicode = code == ecWordPad || code == ecSynMemoQV || ::IsWindowUnicode(reinterpret_cast<HWND>(wnd));
            LRESULT got;
            if (unicode) {
                TEXTRANGEW tr{{start, start + n}, dst};
                got = WndProc(EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&tr));
            } else {
                std::string ansi(size_t(n) + 1, '\0');
                TEXTRANGEA tr{{start, start + n}, ansi.data()};
                LRESULT bytes = WndProc(EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&tr));
                got = ::MultiByteToWideChar(CP_ACP, 0, ansi.data(), int(std::max<LRESULT>(0, bytes)), dst, n);
            }
            for (LRESULT i = std::max<LRESULT>(0, got); i < n; ++i) dst[i] = L' ';
        } else {
            // The buffer size travels in the buffer's first word, so it cannot exceed 65535.
            *reinterpret_cast<WORD*>(dst) = WORD(std::min(n, 65535));
            LRESULT got = WndProc(EM_GETLINE, WPARAM(ln), reinterpret_cast<LPARAM>(dst));
            n = int(std::clamp<LRESULT>(got, 0, n));
            if (code == ecStdEdit)
                for (int i = 0; i < n; ++i)
                    if (dst[i] == L'\n') dst[i] = L' ';
        }
    }
    line.len = n;
    return CheckLine();
}

int TStandardEC::GetLineHeight() {
    if (code == ecSynMemoQV) return 17;
    return TEditCtrl::GetLineHeight();
}

void TStandardEC::PutText(const wchar_t* pch) {
    if ((code == ecSynMemo || code == ecSynMemoQV) && (!pch || !*pch))
        WndProc(WM_CLEAR, 0, 0);
    else
        WndProc(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(pch ? pch : L""));
    StatPutText(pch);
    ResetLine();
}

// The two coordinate slots call the control's own procedure, which belongs to its program: what
// it throws stops at the one guard and answers "no place".
TPoint TStandardEC::GetCoord(int, int line_pos) {
    auto where = [&] { return L"TStandardEC.GetCoord(" + std::to_wstring(line_pos) + L")"; };
    return GuardBoundary(TPoint{0, -1}, where, [&]() -> TPoint {
        POINTL pt{0, 0};
        if (WndProc(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&pt), LPARAM(line_pos)) != -1 && isRich)
            return {int(pt.x), int(pt.y)};
        LRESULT r = WndProc(EM_POSFROMCHAR, WPARAM(line_pos), 0);
        if (r != -1) return {int(short(LOWORD(r))), int(short(HIWORD(r)))};
        if (line_pos > 0) {
            r = WndProc(EM_POSFROMCHAR, WPARAM(line_pos - 1), 0);
            if (r != -1) {
                r += 8; // the cell after the last character
                return {int(short(LOWORD(r))), int(short(HIWORD(r)))};
            }
        }
        return {0, -1};
    });
}

TPoint TStandardEC::GetCoordPos(int cX, int cY) {
    auto where = [&] { return L"TStandardEC.GetCoordPos(" + std::to_wstring(cX) + L"," + std::to_wstring(cY) + L")"; };
    return GuardBoundary(TPoint{-1, -1}, where, [&]() -> TPoint {
        if (isRich || code == ecSynMemo || code == ecSynMemoQV) {
            POINTL pt{cX, cY};
            int off = int(WndProc(EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&pt)));
            return {off, GetLineNum(off)};
        }
        LRESULT r = WndProc(EM_CHARFROMPOS, 0, MAKELPARAM(cX, cY));
        return {int(LOWORD(r)), int(HIWORD(r))};
    });
}

TRect TStandardEC::ClientRect() {
    TRect r = TEditCtrl::ClientRect();
    if (code == ecSynMemoQV) r.top += int(WndProc(0x1978, 0, 0));
    return r;
}

TRect TStandardEC::GetSelRect(const TEditPos* pos) {
    TRect r = TEditCtrl::GetSelRect(pos);
    if ((code == ecSynMemo || code == ecSynMemoQV) && pos->sLine == pos->eLine && pos->sLine < GetLineCount() - 1) {
        TPoint next = GetCoord(pos->sLine + 1, GetLinePos(pos->sLine + 1));
        if (next.y == r.top) r.right = r.left, r.bottom = r.top;
    }
    return r;
}

void TStandardEC::ScrollTopLine(int line_num) {
    int first = int(WndProc(EM_GETFIRSTVISIBLELINE, 0, 0));
    if (line_num != first) WndProc(EM_LINESCROLL, 0, LPARAM(line_num - first));
    if (code == ecSynMemoQV) ::UpdateWindow(reinterpret_cast<HWND>(wnd));
}

} // namespace qv
