// Scintilla messages behind the adapter slots, by their published numbers.
#include "edit/win/StyledTextEC.h"

#include <windows.h>

#include <algorithm>

#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"

namespace qv {

namespace {

enum : unsigned {
    SCI_POSITIONFROMPOINT = 2022,
    SCI_GETCHARAT = 2007,
    SCI_GETEOLMODE = 2030,
    SCI_GETCODEPAGE = 2137,
    SCI_GETSELECTIONSTART = 2143,
    SCI_GETSELECTIONEND = 2145,
    SCI_GETFIRSTVISIBLELINE = 2152,
    SCI_GETLINE = 2153,
    SCI_GETLINECOUNT = 2154,
    SCI_SETSEL = 2160,
    SCI_POINTXFROMPOSITION = 2164,
    SCI_POINTYFROMPOSITION = 2165,
    SCI_LINEFROMPOSITION = 2166,
    SCI_POSITIONFROMLINE = 2167,
    SCI_LINESCROLL = 2168,
    SCI_REPLACESEL = 2170,
    SCI_SETTEXT = 2181,
    SCI_GETTEXT = 2182,
    SCI_GETTEXTLENGTH = 2183,
    SCI_LINELENGTH = 2350
};
constexpr unsigned kCpUtf8 = 65001;

std::wstring ClassNameOf(TWndHandle wnd) {
    wchar_t buf[256] = {};
    int n = ::GetClassNameW(reinterpret_cast<HWND>(wnd), buf, 256);
    return std::wstring(buf, size_t(std::max(0, n)));
}

// A line in a code page of one or two bytes per character.
TByteLineMap MapCodePageLine(std::string_view s, unsigned cp) {
    TByteLineMap m;
    m.byteOfUnit.push_back(0);
    size_t i = 0;
    while (i < s.size()) {
        int n = (::IsDBCSLeadByteEx(cp, BYTE(s[i])) && i + 1 < s.size()) ? 2 : 1;
        wchar_t w[4] = {};
        int got = ::MultiByteToWideChar(cp, 0, s.data() + i, n, w, 4);
        if (got <= 0) w[0] = 0xFFFD, got = 1;
        m.Add(std::wstring_view(w, size_t(got)), int(i));
        i += size_t(n);
        m.byteOfUnit.push_back(int(i));
    }
    return m;
}

} // namespace

TStyledTextEC::TStyledTextEC(TWndHandle _wnd, void* _wndProc, bool clone) : TStandardEC(_wnd, _wndProc, clone) {
    code = ecWxStc;
    isRich = isRichTxt = false;
    std::wstring cls = ClassNameOf(wnd);
    isTrueScintilla = EqualAsciiText(cls, L"Scintilla");
    isTrueScintilla = isTrueScintilla || StartsAsciiText(cls, L"WindowsForms") ||
                      EqualAsciiText(cls, L"TtdDScintilla") || EqualAsciiText(cls, L"TSciMemo");
    CodePage();
    if (SendMsg(SCI_GETEOLMODE, 0, 0) > 0) eolPos = 0, eolLen = 0;
    // Hosts edit through the control's direct function as well as its messages, and its
    // positions are bytes: where the text changed is not known here.
    tracksChanges = false;
}

intptr_t TStyledTextEC::SendMsg(unsigned msg, uintptr_t wPar, intptr_t lPar) {
    if (!isTrueScintilla) return -1;
    return WndProc(msg, wPar, lPar);
}

unsigned TStyledTextEC::CodePage() {
    intptr_t cp = SendMsg(SCI_GETCODEPAGE, 0, 0);
    isUtf8 = cp == kCpUtf8;
    return cp > 0 ? unsigned(cp) : CP_ACP;
}

std::wstring TStyledTextEC::Decode(const std::string& bytes) {
    unsigned cp = CodePage();
    if (cp == kCpUtf8) return DecodeUtf8(bytes);
    if (bytes.empty()) return {};
    int n = ::MultiByteToWideChar(cp, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    std::wstring w(size_t(std::max(0, n)), L'\0');
    if (n > 0) ::MultiByteToWideChar(cp, 0, bytes.data(), int(bytes.size()), w.data(), n);
    return w;
}

std::string TStyledTextEC::Encode(const wchar_t* s, size_t n) {
    unsigned cp = CodePage();
    if (cp == kCpUtf8) return EncodeUtf8(std::wstring_view(s, n));
    if (!n) return {};
    int len = ::WideCharToMultiByte(cp, 0, s, int(n), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(std::max(0, len)), '\0');
    if (len > 0) ::WideCharToMultiByte(cp, 0, s, int(n), out.data(), len, nullptr, nullptr);
    return out;
}

TByteLineMap TStyledTextEC::MapLine(int line_num, int* start, int* fullBytes) {
    int s = int(SendMsg(SCI_POSITIONFROMLINE, WPARAM(line_num), 0));
    int n = int(SendMsg(SCI_LINELENGTH, WPARAM(line_num), 0));
    if (start) *start = s;
    if (fullBytes) *fullBytes = std::max(0, n);
    std::string bytes;
    if (s >= 0 && n > 0) {
        bytes.assign(size_t(n) + 1, '\0');
        int got = int(SendMsg(SCI_GETLINE, WPARAM(line_num), reinterpret_cast<LPARAM>(bytes.data())));
        bytes.resize(size_t(std::clamp(got, 0, n)));
        if (!bytes.empty() && bytes.back() == '\n') bytes.pop_back();
        if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
    }
    return CodePage() == kCpUtf8 ? MapUtf8Line(bytes) : MapCodePageLine(bytes, CodePage());
}

int TStyledTextEC::PosOfByte(int b) {
    if (b < 0 || !isTrueScintilla) return b;
    int ln = int(SendMsg(SCI_LINEFROMPOSITION, WPARAM(b), 0));
    int start = 0;
    TByteLineMap m = MapLine(ln, &start);
    if (start < 0 || b < start) return b;
    return start + m.UnitOfByte(b - start);
}

int TStyledTextEC::ByteOfPos(int pos) {
    if (pos < 0 || !isTrueScintilla) return pos;
    // A position is never above its byte, so it names the same line.
    int ln = int(SendMsg(SCI_LINEFROMPOSITION, WPARAM(pos), 0));
    int start = 0, full = 0;
    TByteLineMap m = MapLine(ln, &start, &full);
    if (start < 0 || pos < start) return pos;
    return start + std::min(m.ByteOfUnit(pos - start), full);
}

std::wstring TStyledTextEC::GetText() {
    intptr_t n = SendMsg(SCI_GETTEXTLENGTH, 0, 0);
    if (n <= 0) return {};
    std::string bytes(size_t(n) + 1, '\0');
    SendMsg(SCI_GETTEXT, WPARAM(n + 1), reinterpret_cast<LPARAM>(bytes.data()));
    bytes.resize(size_t(n));
    return Decode(bytes);
}

void TStyledTextEC::SetText(const std::wstring& value) {
    std::string bytes = Encode(value.data(), value.size());
    SendMsg(SCI_SETTEXT, 0, reinterpret_cast<LPARAM>(bytes.c_str()));
    ResetLine();
}

int TStyledTextEC::GetCurSel(TEditPos* pos) {
    int s = int(SendMsg(SCI_GETSELECTIONSTART, 0, 0));
    int e = int(SendMsg(SCI_GETSELECTIONEND, 0, 0));
    if (s < 0 || e < 0) {
        pos->sPos = pos->ePos = -1;
        return -1;
    }
    pos->sLine = int(SendMsg(SCI_LINEFROMPOSITION, WPARAM(s), 0));
    pos->eLine = e == s ? pos->sLine : int(SendMsg(SCI_LINEFROMPOSITION, WPARAM(e), 0));
    pos->sPos = PosOfByte(s);
    pos->ePos = e == s ? pos->sPos : PosOfByte(e);
    return pos->sPos;
}

void TStyledTextEC::SetCurSel(TEditPos* pos) {
    int s = ByteOfPos(pos->sPos);
    int e = pos->ePos == pos->sPos ? s : ByteOfPos(pos->ePos);
    SendMsg(SCI_SETSEL, WPARAM(s), LPARAM(e));
}

int TStyledTextEC::GetLineCount() { return int(SendMsg(SCI_GETLINECOUNT, 0, 0)); }

int TStyledTextEC::GetLineLen(int line_num) {
    if (!isTrueScintilla) return -1;
    int full = 0;
    TByteLineMap m = MapLine(line_num, nullptr, &full);
    return m.Units() + std::max(0, full - m.Bytes()); // the text in units, the line end in bytes
}

int TStyledTextEC::GetLineNum(int line_pos) { return int(SendMsg(SCI_LINEFROMPOSITION, WPARAM(line_pos), 0)); }

int TStyledTextEC::GetLinePos(int line_num) {
    int n = int(SendMsg(SCI_POSITIONFROMLINE, WPARAM(line_num), 0));
    if (n < 0 && isTrueScintilla) n = PosOfByte(int(SendMsg(SCI_GETTEXTLENGTH, 0, 0)));
    return n;
}

bool TStyledTextEC::GetLine(TEditPos* pos) {
    int ln = GetLineNum(pos->sPos);
    int start = 0;
    TByteLineMap m = isTrueScintilla ? MapLine(ln, &start) : TByteLineMap{};
    int n = m.Units();
    ReserveLine(n);
    std::copy(m.text.begin(), m.text.end(), line.txt.begin() + 2);
    line.pos.sPos = std::max(0, start);
    line.pos.sLine = std::max(0, ln);
    line.len = n;
    return CheckLine();
}

void TStyledTextEC::PutText(const wchar_t* pch) {
    const wchar_t* s = pch ? pch : L"";
    std::string bytes = Encode(s, wcslen(s));
    SendMsg(SCI_REPLACESEL, 0, reinterpret_cast<LPARAM>(bytes.c_str()));
    StatPutText(pch);
    ResetLine();
}

TPoint TStyledTextEC::GetCoord(int, int line_pos) {
    int b = ByteOfPos(line_pos);
    return {int(SendMsg(SCI_POINTXFROMPOSITION, 0, LPARAM(b))), int(SendMsg(SCI_POINTYFROMPOSITION, 0, LPARAM(b)))};
}

TPoint TStyledTextEC::GetCoordPos(int cX, int cY) {
    int b = int(SendMsg(SCI_POSITIONFROMPOINT, WPARAM(cX), LPARAM(cY)));
    if (b < 0) return {-1, -1};
    return {PosOfByte(b), GetLineNum(b)};
}

bool TStyledTextEC::GetLinesText(int first, int last, std::wstring& out) {
    if (!isTrueScintilla) return false;
    last = std::min(last, GetLineCount() - 1);
    for (int ln = std::max(0, first); ln <= last; ++ln) {
        int start = 0, full = 0;
        const TByteLineMap m = MapLine(ln, &start, &full);
        if (start < 0) return false;
        out += m.text;
        // The line end: CR LF, or one CR or LF (the same byte in every code page).
        const int eol = full - m.Bytes();
        if (eol == 2)
            out += L"\r\n";
        else if (eol == 1)
            out += wchar_t(SendMsg(SCI_GETCHARAT, WPARAM(start + m.Bytes()), 0) & 0xFF);
        else if (eol != 0)
            return false;
    }
    return true;
}

void TStyledTextEC::ScrollTopLine(int line_num) {
    int first = int(SendMsg(SCI_GETFIRSTVISIBLELINE, 0, 0));
    if (line_num != first) SendMsg(SCI_LINESCROLL, 0, LPARAM(line_num - first));
}

void TStyledTextEC::SnapToText(TEditToken& token) {
    int p = token.pos.sPos;
    if (p < 0 || !isTrueScintilla) return;
    int ln = GetLineNum(p);
    int start = 0, full = 0;
    TByteLineMap m = MapLine(ln, &start, &full);
    if (start < 0 || p - start <= m.Units() + std::max(0, full - m.Bytes())) return;
    // Byte arithmetic (a step back from the next line's start) can name a place past this line's
    // end in its own scale: it means the end of the line's text.
    token.pos.sPos = token.pos.ePos = start + m.Units();
    token.pos.sLine = token.pos.eLine = ln;
}

bool TStyledTextEC::GetTokenL(TEditToken& token, int delim) {
    SnapToText(token);
    return OffsetTokenL(token, delim);
}

bool TStyledTextEC::GetTokenR(TEditToken& token, int delim) {
    SnapToText(token);
    return OffsetTokenR(token, delim);
}

} // namespace qv
