// Text routines of the general toolbox. Only ASCII letters fold: the system compares object
// names, option keys and file names this way, so a change here changes what matches.
#include "foundation/MySysUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "foundation/SysSeams.h"
#include "foundation/TextCodec.h"

namespace qv {

namespace {

inline wchar_t AUp(wchar_t c) { return AsciiUpper(c); }
inline bool Below33(wchar_t c) { return static_cast<std::uint32_t>(c) < 33; }
inline bool Below33(char c) { return static_cast<unsigned char>(c) < 33; }
inline bool IsHigh(std::uint32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool IsLow(std::uint32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

template <class T>
const wchar_t* ElemPtr(const T& e);
template <>
const wchar_t* ElemPtr(const std::wstring& e) {
    return e.c_str();
}
template <>
const wchar_t* ElemPtr(const wchar_t* const& e) {
    return e ? e : L"";
}

bool EqualTextPtr(const std::wstring& s, const wchar_t* e) {
    std::size_t n = std::wcslen(e);
    if (n != s.size()) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (AUp(s[i]) != AUp(e[i])) return false;
    return true;
}

template <class T>
int IndexOfTextT(const std::wstring& s, std::span<const T> list) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (EqualTextPtr(s, ElemPtr(list[i]))) return static_cast<int>(i);
    return -1;
}

template <class T>
int IndexOfTextFromT(const std::wstring& s, std::span<const T> list, int start) {
    const int high = static_cast<int>(list.size()) - 1;
    if (start >= 0) {
        for (int i = start; i <= high; ++i)
            if (EqualTextPtr(s, ElemPtr(list[i]))) return i;
    } else {
        for (int i = std::min(-start, high); i >= 0; --i)
            if (EqualTextPtr(s, ElemPtr(list[i]))) return i;
    }
    return -1;
}

template <class T>
int IndexOfPrefixT(const wchar_t* p, std::span<const T> list) {
    if (!p) p = L"";
    for (std::size_t i = 0; i < list.size(); ++i) {
        const wchar_t* e = ElemPtr(list[i]);
        std::size_t k = 0;
        while (e[k] && p[k] && AUp(e[k]) == AUp(p[k])) ++k;
        if (!e[k]) return static_cast<int>(i);
    }
    return -1;
}

std::wstring Widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// Windows-1252 bytes 0x80-0x9F; 0 where the code page has no character.
const char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The portable code pages: a character that has no byte of its own becomes '?' and sets lossy.
std::string PortableCodePage(const std::wstring& s, unsigned codePage, bool& lossy) {
    if (codePage == 0) {
        // The system's code page through the seam: what does not read back was not held.
        std::string b = AnsiEncode(s);
        if (AnsiDecode(b) != s) lossy = true;
        return b;
    }
    if (codePage == 65001) return EncodeUtf8(s);
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t adv;
        std::uint32_t cp = CodePointAt(s, i, adv);
        i += adv;
        int c = -1;
        if (cp < 128)
            c = static_cast<int>(cp);
        else if (codePage == 28591 && cp < 256)
            c = static_cast<int>(cp);
        else if (codePage == 1252) {
            if (cp >= 0xA0 && cp < 256) c = static_cast<int>(cp);
            for (int k = 0; k < 32; ++k)
                if (kCp1252High[k] && kCp1252High[k] == cp) c = 0x80 + k;
        }
        if (c < 0) lossy = true;
        out.push_back(c < 0 ? '?' : static_cast<char>(c));
    }
    return out;
}

TCodePageEncoder gCodePageEncoder = nullptr;

} // namespace

// ---- 8-bit conversions ------------------------------------------------------------------

std::string AnsiEncode(const std::wstring& s) { return SysSeams().wideToAnsi(s); }
std::wstring AnsiDecode(const std::string& s8) { return SysSeams().ansiToWide(s8); }

// ---- Case mapping ------------------------------------------------------------------------

wchar_t UpCaseChar(wchar_t ch) { return TextUpper(ch); }
wchar_t LoCaseChar(wchar_t ch) { return TextLower(ch); }
char UpCaseChar(char ch) { return AsciiUpper(ch); }
char LoCaseChar(char ch) { return AsciiLower(ch); }

void UpperStrVar(std::wstring& s) {
    for (wchar_t& c : s) c = UpCaseChar(c);
}
void LowerStrVar(std::wstring& s) {
    for (wchar_t& c : s) c = LoCaseChar(c);
}
std::wstring UpperStr(const std::wstring& s) {
    std::wstring r = s;
    UpperStrVar(r);
    return r;
}
std::wstring LowerStr(const std::wstring& s) {
    std::wstring r = s;
    LowerStrVar(r);
    return r;
}

bool IsUpperStr(const std::wstring& s) {
    return std::none_of(s.begin(), s.end(), [](wchar_t c) { return c >= L'a' && c <= L'z'; });
}

std::wstring ProperCaseStr(const std::wstring& s) {
    std::wstring r = LowerStr(s);
    for (std::size_t i = 0; i < r.size(); ++i)
        if (i == 0 || static_cast<std::uint32_t>(r[i - 1]) <= 32 || r[i - 1] == L'-') r[i] = UpCaseChar(r[i]);
    return r;
}

std::wstring CapitalizeWords(const std::wstring& s) {
    std::wstring r = s;
    for (std::size_t i = 0; i < r.size(); ++i)
        if (!Below33(r[i]) && (i == 0 || Below33(r[i - 1]))) r[i] = AUp(r[i]);
    return r;
}

// ---- Comparison and search -----------------------------------------------------------------

bool EqualText(const std::wstring& a, const std::wstring& b) { return EqualAsciiText(a, b); }

bool EqualTextEither(const std::wstring& s, const std::wstring& a, const std::wstring& b) {
    return EqualText(s, a) || EqualText(s, b);
}

int IndexOfText(const std::wstring& s, std::span<const std::wstring> list) { return IndexOfTextT(s, list); }
int IndexOfText(const std::wstring& s, std::span<const wchar_t* const> list) { return IndexOfTextT(s, list); }
int IndexOfTextFrom(const std::wstring& s, std::span<const std::wstring> list, int start) {
    return IndexOfTextFromT(s, list, start);
}
int IndexOfTextFrom(const std::wstring& s, std::span<const wchar_t* const> list, int start) {
    return IndexOfTextFromT(s, list, start);
}
int IndexOfPrefix(const wchar_t* p, std::span<const std::wstring> list) { return IndexOfPrefixT(p, list); }
int IndexOfPrefix(const wchar_t* p, std::span<const wchar_t* const> list) { return IndexOfPrefixT(p, list); }

bool StartsText(const std::wstring& a, const std::wstring& b, int len) {
    std::size_t n = len < 0 ? a.size() : static_cast<std::size_t>(len);
    for (std::size_t i = 0; i < n; ++i) {
        wchar_t ca = i < a.size() ? a[i] : 0;
        wchar_t cb = i < b.size() ? b[i] : 0;
        if (AUp(ca) != AUp(cb)) return false;
        if (ca == 0) break;
    }
    return true;
}

bool EndsText(const std::wstring& s, const std::wstring& suffix, int skip) {
    std::size_t k = skip > 0 ? static_cast<std::size_t>(skip) : 0;
    if (s.size() < suffix.size() + k) return false;
    std::size_t from = s.size() - k - suffix.size();
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (AUp(s[from + i]) != AUp(suffix[i])) return false;
    return true;
}

int PosChar(const std::wstring& s, wchar_t ch, int start) {
    const int len = static_cast<int>(s.size());
    if (start > 0) {
        for (int i = start; i <= len; ++i)
            if (s[i - 1] == ch) return i;
    } else if (start < 0) {
        for (int i = std::min(-start, len); i >= 1; --i)
            if (s[i - 1] == ch) return i;
    }
    return 0;
}

int PosText(const std::wstring& s, const std::wstring& sub, int start) {
    if (s.empty() || sub.empty() || sub.size() > s.size()) return 0;
    if (start < 1) start = 1;
    const int lastStart = static_cast<int>(s.size() - sub.size()) + 1;
    const wchar_t first = UpCaseChar(sub[0]);
    for (int i = start; i <= lastStart; ++i) {
        if (UpCaseChar(s[i - 1]) != first) continue;
        bool same = true;
        for (std::size_t k = 0; k < sub.size() && same; ++k) same = AUp(s[i - 1 + k]) == AUp(sub[k]);
        if (same) return i;
    }
    return 0;
}

bool MatchesAbbrev(const std::wstring& text, const std::wstring& filter) {
    if (text.empty() || filter.empty()) return false;
    std::size_t k = 0;
    for (std::size_t i = 0; i < text.size() && k < filter.size(); ++i)
        if (AUp(text[i]) == AUp(filter[k])) ++k;
    return k == filter.size();
}

bool InCommaList(const std::wstring& item, const std::wstring& list) {
    const int len = static_cast<int>(list.size());
    for (int pos = PosText(list, item, 1); pos > 0; pos = PosText(list, item, pos + 1)) {
        int before = pos - 1; // 1-based position of the character before the match
        while (before >= 1 && Below33(list[before - 1])) --before;
        if (before >= 1 && list[before - 1] != L',') continue;
        int after = pos + static_cast<int>(item.size());
        while (after <= len && Below33(list[after - 1])) ++after;
        if (after <= len && list[after - 1] != L',') continue;
        return true;
    }
    return false;
}

std::wstring TextBetween(const std::wstring& s, const std::wstring& startMark, const std::wstring& endMark, int& pos) {
    int start;
    if (!startMark.empty()) {
        pos = PosText(s, startMark, pos);
        if (pos == 0) return {};
        start = pos + static_cast<int>(startMark.size());
    } else {
        start = std::max(pos, 1);
    }
    pos = PosText(s, endMark, start);
    if (pos <= 0) return {};
    std::wstring r = s.substr(start - 1, pos - start);
    pos += static_cast<int>(endMark.size());
    return r;
}

std::wstring TextBetween1(const std::wstring& s, const std::wstring& startMark, const std::wstring& endMark) {
    int pos = 1;
    return TextBetween(s, startMark, endMark, pos);
}

std::wstring FirstQuoted(const wchar_t* p) {
    if (!p) return {};
    const wchar_t* a = std::wcschr(p, L'"');
    if (!a) return {};
    const wchar_t* b = std::wcschr(a + 1, L'"');
    if (!b) return {};
    return std::wstring(a + 1, b);
}

int CountChar(const std::wstring& s, wchar_t ch) { return static_cast<int>(std::count(s.begin(), s.end(), ch)); }

bool IsAsciiStr(const std::wstring& s) {
    return std::all_of(s.begin(), s.end(), [](wchar_t c) { return static_cast<std::uint32_t>(c) <= 127; });
}

// ---- Cutting, editing and building ---------------------------------------------------------

std::wstring TrimStr(const std::wstring& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && Below33(s[b])) ++b;
    while (e > b && Below33(s[e - 1])) --e;
    return s.substr(b, e - b);
}

void TrimRightVar(std::wstring& s) {
    std::size_t e = s.size();
    while (e > 0 && Below33(s[e - 1])) --e;
    s.resize(e);
}

std::wstring TrimRightStr(std::wstring s) {
    TrimRightVar(s);
    return s;
}

std::string TrimStr(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && Below33(s[b])) ++b;
    while (e > b && Below33(s[e - 1])) --e;
    return s.substr(b, e - b);
}

void TrimRightVar(std::string& s) {
    std::size_t e = s.size();
    while (e > 0 && Below33(s[e - 1])) --e;
    s.resize(e);
}

void CutLeft(std::wstring& s, int count) {
    if (count <= 0) return;
    if (static_cast<std::size_t>(count) >= s.size())
        s.clear();
    else
        s.erase(0, count);
}

std::wstring LimitStr(const std::wstring& s, int maxLen) {
    if (maxLen <= 0) return s;
    return s.substr(0, maxLen);
}

std::wstring StrLeft(const std::wstring& s, int n) {
    const int len = static_cast<int>(s.size());
    if (n >= 0) return s.substr(0, std::min(n, len));
    return len + n <= 0 ? std::wstring() : s.substr(0, len + n);
}

std::wstring StrRight(const std::wstring& s, int n) {
    const int len = static_cast<int>(s.size());
    if (n >= 0) return s.substr(len - std::min(n, len));
    return -n >= len ? std::wstring() : s.substr(-n);
}

std::wstring FillStr(wchar_t ch, int count) { return count < 1 ? std::wstring() : std::wstring(count, ch); }

std::wstring ReverseStr(const std::wstring& s) {
    std::wstring r(s.rbegin(), s.rend());
    // Keep surrogate pairs in their order so the result stays valid UTF-16.
    for (std::size_t i = 0; i + 1 < r.size(); ++i)
        if (IsLow(r[i]) && IsHigh(r[i + 1])) {
            std::swap(r[i], r[i + 1]);
            ++i;
        }
    return r;
}

void BlankOutStr(std::wstring& s) {
    for (wchar_t& c : s)
        if (c != L'\t' && c != L'\n' && c != L'\r' && c != L' ') c = L' ';
}

void ReplaceChar(std::wstring& s, wchar_t from, wchar_t to) { std::replace(s.begin(), s.end(), from, to); }
void ReplaceChar(std::string& s8, char from, char to) { std::replace(s8.begin(), s8.end(), from, to); }

void ReplaceAllStr(std::wstring& s, const std::wstring& find, const std::wstring& repl) {
    if (find.empty()) return;
    for (std::size_t pos = s.find(find); pos != std::wstring::npos; pos = s.find(find, pos + repl.size()))
        s.replace(pos, find.size(), repl);
}

void ReplaceAt(std::wstring& s, int index, int count, const std::wstring& repl) {
    if (index < 1 || static_cast<std::size_t>(index) > s.size()) return;
    s.replace(index - 1, count < 0 ? 0 : count, repl);
}

std::wstring IdentCharsOnly(const std::wstring& s) {
    std::wstring r;
    for (wchar_t c : s)
        if ((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_') r += c;
    return r;
}

std::wstring ValidFileName(const std::wstring& s) {
    std::wstring r;
    for (wchar_t c : s)
        if (!std::wcschr(L"\"*/:<>?\\|", c) || c == 0) r += c;
    return r;
}

void StrToBuf(wchar_t* dest, const std::wstring& s, int maxLen) {
    if (!dest) return;
    std::size_t n = maxLen < 0 ? s.size() : std::min<std::size_t>(maxLen, s.size());
    std::copy_n(s.data(), n, dest);
    dest[n] = 0;
}

std::string BufToAnsiStr(const char* buf, int count) {
    return (count < 1 || !buf) ? std::string() : std::string(buf, count);
}

std::wstring BufToWideStr(const wchar_t* buf, int count) {
    return (count < 1 || !buf) ? std::wstring() : std::wstring(buf, count);
}

void SwapStr(std::wstring& a, std::wstring& b) { a.swap(b); }

int CountLF(const wchar_t* p, int count) {
    if (!p || count < 1) return 0;
    return static_cast<int>(std::count(p, p + count, L'\n'));
}

int LineCount(const wchar_t* p) {
    if (!p || !*p) return 0;
    int n = 1;
    for (; *p; ++p)
        if (*p == L'\n') ++n;
    return n;
}

std::wstring ReadLineW(const wchar_t*& cursor) {
    if (!cursor) return {};
    const wchar_t* b = cursor;
    while (*cursor && *cursor != L'\r' && *cursor != L'\n') ++cursor;
    std::wstring r(b, cursor);
    if (*cursor == L'\r') ++cursor;
    if (*cursor == L'\n') ++cursor;
    return r;
}

std::wstring NextToken(const wchar_t*& cursor, std::string_view delims, bool trim) {
    if (!cursor) return {};
    const auto isDelim = [&](wchar_t c) {
        return c != 0 && static_cast<std::uint32_t>(c) <= 255 &&
               delims.find(static_cast<char>(static_cast<unsigned char>(c))) != std::string_view::npos;
    };
    if (trim)
        while (*cursor && static_cast<std::uint32_t>(*cursor) <= 32 && !isDelim(*cursor)) ++cursor;
    const wchar_t* b = cursor;
    while (*cursor && !isDelim(*cursor)) ++cursor;
    std::wstring r(b, cursor);
    if (*cursor) ++cursor;
    if (trim) TrimRightVar(r);
    return r;
}

// ---- Blank compaction and line breaks --------------------------------------------------------

int CompactBlanksBuf(wchar_t*& src, wchar_t* dest, int maxLen, bool afterBlank) {
    if (!src) return 0;
    // In place the write position never passes the read position: each character read
    // writes at most one.
    wchar_t* out = dest ? dest : src;
    const wchar_t* s = src;
    int n = 0;
    while (*s && (maxLen <= 0 || n < maxLen)) {
        if (IsBlank(*s)) {
            if (!afterBlank) {
                out[n++] = L' ';
                afterBlank = true;
            }
        } else {
            out[n++] = *s;
            afterBlank = false;
        }
        ++s;
    }
    if (!*s) out[n] = 0;
    src = const_cast<wchar_t*>(s);
    return n;
}

void CompactBlanks(std::wstring& s, int maxLen, bool ellipsis) {
    if (s.empty()) return;
    const int limit = maxLen > 0 ? maxLen : static_cast<int>(s.size());
    wchar_t* base = s.data();
    wchar_t* p = base;
    const int n = CompactBlanksBuf(p, nullptr, limit, true);
    const bool cut = static_cast<std::size_t>(p - base) < s.size();
    s.resize(n);
    if (cut && ellipsis) s += L"...";
}

std::wstring CompactedBlanks(const std::wstring& s) {
    std::wstring r = s;
    CompactBlanks(r);
    return r;
}

void FixLineBreaks(std::wstring& s) {
    // One forward pass decides on the original neighbours, which is what walking back from
    // the end and inserting gives, without moving the tail once per insertion.
    std::wstring r;
    r.reserve(s.size() + s.size() / 16);
    for (std::size_t i = 0; i < s.size(); ++i) {
        wchar_t c = s[i];
        if (c == L'\n' && i > 0 && s[i - 1] != L'\r') r += L'\r';
        r += c;
        if (c == L'\r' && i + 1 < s.size() && s[i + 1] != L'\n') r += L'\n';
    }
    s.swap(r);
}

// ---- Hexadecimal and option-value codings -----------------------------------------------------

bool TryHexDigit(char ch, std::uint8_t& b) {
    if (ch >= '0' && ch <= '9') {
        b = static_cast<std::uint8_t>(ch - '0');
        return true;
    }
    if (ch >= 'A' && ch <= 'F') {
        b = static_cast<std::uint8_t>(ch - 'A' + 10);
        return true;
    }
    if (ch >= 'a' && ch <= 'f') {
        b = static_cast<std::uint8_t>(ch - 'a' + 10);
        return true;
    }
    return false;
}

int HexDigitVal(char ch) {
    std::uint8_t b = 0;
    return TryHexDigit(ch, b) ? b : 0;
}

char NibbleToHex(std::uint8_t b) { return "0123456789ABCDEF"[b & 0x0F]; }

std::int32_t HexStrToInt(const std::string& s8) {
    std::uint32_t v = 0;
    for (char c : s8) {
        std::uint8_t d;
        if (TryHexDigit(c, d)) v = (v << 4) | d;
    }
    return static_cast<std::int32_t>(v);
}

namespace {
bool WideHexDigit(wchar_t c, std::uint8_t& d) {
    return static_cast<std::uint32_t>(c) <= 127 && TryHexDigit(static_cast<char>(c), d);
}
} // namespace

std::int32_t HexToIntW(const wchar_t* p, std::int32_t def) {
    if (!p) return def;
    std::uint32_t v = 0;
    std::uint8_t d;
    bool any = false;
    for (; WideHexDigit(*p, d); ++p) {
        v = (v << 4) | d;
        any = true;
    }
    return any ? static_cast<std::int32_t>(v) : def;
}

void BinToHexBuf(wchar_t*& cursor, const void* data, int count, bool reverse) {
    if (!cursor) return;
    const auto* d = static_cast<const std::uint8_t*>(data);
    if (d) {
        for (int k = 0; k < count; ++k) {
            std::uint8_t b = reverse ? d[count - 1 - k] : d[k];
            *cursor++ = static_cast<wchar_t>(NibbleToHex(b >> 4));
            *cursor++ = static_cast<wchar_t>(NibbleToHex(b));
        }
    }
    *cursor = 0;
}

std::int64_t HexBufToInt(const wchar_t* p, int count) {
    if (!p || count < 1) return 0;
    std::uint64_t v = 0;
    for (int i = 0; i < 2 * count; ++i)
        v = (v << 4) | static_cast<std::uint64_t>(HexDigitVal(static_cast<char>(p[i] & 0xFF)));
    return static_cast<std::int64_t>(v);
}

std::string HexEncodeStr(const std::string& s8) {
    std::string r;
    r.reserve(s8.size() * 2);
    for (char c : s8) {
        auto b = static_cast<std::uint8_t>(c);
        r += NibbleToHex(b >> 4);
        r += NibbleToHex(b);
    }
    return r;
}

std::string DaEncodeStr(const std::string& s8) {
    if (s8.empty()) return {};
    // Bytes 11 and 14 stand for LF and CR in this form: a value holding them would read back
    // with line breaks, so it is written in hexadecimal, which every reader takes as well.
    if (s8.find_first_of("\x0B\x0E") != std::string::npos) return HexEncodeStr(s8);
    std::string r = s8;
    bool replaced = false;
    for (char& c : r) {
        if (c == '\n') {
            c = '\x0B';
            replaced = true;
        } else if (c == '\r') {
            c = '\x0E';
            replaced = true;
        }
    }
    r += replaced ? '\x02' : '\x03';
    return r;
}

std::string HexDecodeStr(const std::string& s8) {
    if (s8.empty()) return {};
    const char marker = s8.back();
    if (marker == '\x02' || marker == '\x03') {
        std::string r = s8.substr(0, s8.size() - 1);
        if (marker == '\x02')
            for (char& c : r) {
                if (c == '\x0B')
                    c = '\n';
                else if (c == '\x0E')
                    c = '\r';
            }
        return r;
    }
    std::string r;
    r.reserve(s8.size() / 2);
    for (std::size_t i = 0; i + 1 < s8.size(); i += 2) {
        std::uint8_t hi, lo;
        if (TryHexDigit(s8[i], hi) && TryHexDigit(s8[i + 1], lo))
            r += static_cast<char>((hi << 4) | lo);
        else
            r += '\0';
    }
    return r;
}

bool StrIsTrue(const std::wstring& s) { return !s.empty() && s[0] != L'0'; }
std::wstring BoolToStr01(bool b) { return b ? L"1" : L"0"; }

// ---- Numbers and versions ---------------------------------------------------------------------

namespace {
template <class U, class C>
bool ScanDigits(const C*& p, U& v) {
    bool any = false;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = static_cast<U>(v * 10u + static_cast<U>(*p - '0'));
        any = true;
    }
    return any;
}
} // namespace

std::int32_t ScanIntA(const char*& cursor, std::int32_t def) {
    if (!cursor) return def;
    bool neg = *cursor == '-';
    if (neg) ++cursor;
    std::uint32_t v = 0;
    if (!ScanDigits(cursor, v)) return def;
    return static_cast<std::int32_t>(neg ? 0u - v : v);
}

std::int64_t ScanInt64A(const char*& cursor, std::int64_t def) {
    if (!cursor) return def;
    bool neg = *cursor == '-';
    if (neg) ++cursor;
    std::uint64_t v = 0;
    if (!ScanDigits(cursor, v)) return def;
    return static_cast<std::int64_t>(neg ? 0u - v : v);
}

std::uint32_t ScanUIntW(const wchar_t*& cursor, std::uint32_t def) {
    if (!cursor) return def;
    std::uint32_t v = 0;
    return ScanDigits(cursor, v) ? v : def;
}

std::int32_t DigitsToInt(const wchar_t* p, int maxDigits, std::int32_t def) {
    if (!p || !(*p >= L'0' && *p <= L'9')) return def;
    std::uint32_t v = 0;
    for (int i = 0; i < maxDigits && p[i] >= L'0' && p[i] <= L'9'; ++i)
        v = v * 10u + static_cast<std::uint32_t>(p[i] - L'0');
    return static_cast<std::int32_t>(v);
}

std::wstring FloatToFixed(double value, int digits) {
    if (std::isnan(value) || std::isinf(value)) return value < 0 ? L"-INF" : (std::isnan(value) ? L"NAN" : L"INF");
    if (value < 0) return L"-" + FloatToFixed(-value, digits);
    if (value == 0) value = 0.0; // no "-0"
    // The shortest text that reads back as the value, so 0.3 truncates to "0.3", not "0.2"
    // as the binary 0.29999... would.
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    std::string text(buf, res.ptr);
    std::string intPart = text, frac;
    if (auto dot = text.find('.'); dot != std::string::npos) {
        intPart = text.substr(0, dot);
        frac = text.substr(dot + 1);
    }
    if (digits <= 0) return Widen(intPart);
    frac.resize(digits, '0');
    return Widen(intPart + "." + frac);
}

std::uint32_t StrToVer(const wchar_t* p) {
    if (!p) return 0;
    std::uint32_t major = 0, minor = 0;
    ScanDigits(p, major);
    if (*p == L'.') {
        ++p;
        ScanDigits(p, minor);
    }
    return (major << 16) + (minor & 0xFFFF);
}

std::wstring VerToStr(std::uint32_t v) {
    if (v == 0) return {};
    std::wstring r = std::to_wstring(v >> 16);
    if (v & 0xFFFF) r += L"." + std::to_wstring(v & 0xFFFF);
    return r;
}

// ---- Escapes and conversions ------------------------------------------------------------------

std::string XmlEscapeUtf8(const std::wstring& s) {
    std::string r;
    for (char c : EncodeUtf8(s)) {
        switch (c) {
            case '"':
                r += "&quot;";
                break;
            case '&':
                r += "&amp;";
                break;
            case '<':
                r += "&lt;";
                break;
            case '>':
                r += "&gt;";
                break;
            default:
                r += c;
        }
    }
    return r;
}

std::wstring XmlEscapeAscii(const std::wstring& s) {
    std::wstring r;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t adv;
        std::uint32_t cp = CodePointAt(s, i, adv);
        i += adv;
        switch (cp) {
            case '"':
                r += L"&quot;";
                break;
            case '&':
                r += L"&amp;";
                break;
            case '<':
                r += L"&lt;";
                break;
            case '>':
                r += L"&gt;";
                break;
            default:
                if (cp < 128) {
                    r += static_cast<wchar_t>(cp);
                } else {
                    // A reference to a lone surrogate is no character at all.
                    if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
                    r += L"&#" + std::to_wstring(cp) + L";";
                }
        }
    }
    return r;
}

std::wstring JsonQuoteAscii(const std::wstring& s) {
    const std::wstring q = JsonQuote(s);
    std::wstring r;
    auto unit = [&r](std::uint32_t u) {
        r += L"\\u";
        for (int shift = 12; shift >= 0; shift -= 4)
            r += static_cast<wchar_t>(NibbleToHex(static_cast<std::uint8_t>(u >> shift)));
    };
    for (std::size_t i = 0; i < q.size();) {
        std::size_t adv;
        std::uint32_t cp = CodePointAt(q, i, adv);
        i += adv;
        if (cp < 128) {
            r += static_cast<wchar_t>(cp);
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            unit(0xFFFD); // a lone surrogate is no character
        } else if (cp > 0xFFFF) {
            unit(0xD800 + ((cp - 0x10000) >> 10));
            unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            unit(cp);
        }
    }
    return r;
}

std::wstring XmlTextEscape(const std::wstring& s, bool asciiOnly) {
    std::wstring r;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t adv;
        const std::uint32_t cp = CodePointAt(s, i, adv);
        i += adv;
        switch (cp) {
            case '"':
                r += L"&quot;";
                continue;
            case '&':
                r += L"&amp;";
                continue;
            case '<':
                r += L"&lt;";
                continue;
            case '>':
                r += L"&gt;";
                continue;
            case '\r':
                r += L"&#13;"; // a raw CR would be read back as a line feed
                continue;
            default:
                break;
        }
        const bool allowed = cp == '\t' || cp == '\n' || (cp >= 0x20 && cp < 0xD800) ||
                             (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
        if (!allowed) continue;
        if (cp < 128 || !asciiOnly)
            r.append(s, i - adv, adv);
        else
            r += L"&#" + std::to_wstring(cp) + L";";
    }
    return r;
}

std::wstring JsonQuote(const std::wstring& s) {
    std::wstring r = L"\"";
    for (wchar_t c : s) {
        switch (c) {
            case L'"':
                r += L"\\\"";
                break;
            case L'/':
                r += L"\\/";
                break;
            case L'\\':
                r += L"\\\\";
                break;
            case L'\b':
                r += L"\\b";
                break;
            case L'\t':
                r += L"\\t";
                break;
            case L'\n':
                r += L"\\n";
                break;
            case L'\f':
                r += L"\\f";
                break;
            case L'\r':
                r += L"\\r";
                break;
            default:
                if (static_cast<std::uint32_t>(c) < 0x20) {
                    // A raw control character makes the literal invalid JSON.
                    r += L"\\u00";
                    r += static_cast<wchar_t>(NibbleToHex(static_cast<std::uint8_t>(c) >> 4));
                    r += static_cast<wchar_t>(NibbleToHex(static_cast<std::uint8_t>(c)));
                } else {
                    r += c;
                }
        }
    }
    r += L'"';
    return r;
}

std::string PercentEncodeA(const std::string& s8) {
    std::string r;
    for (char c : s8) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') {
            r += c;
        } else {
            r += '%';
            r += NibbleToHex(static_cast<std::uint8_t>(c) >> 4);
            r += NibbleToHex(static_cast<std::uint8_t>(c));
        }
    }
    return r;
}

std::wstring PercentEncode(const std::wstring& s) { return Widen(PercentEncodeA(AnsiEncode(s))); }

std::string WideToCodePage(const std::wstring& s, unsigned codePage) {
    bool lossy = false;
    return WideToCodePage(s, codePage, lossy);
}

std::string WideToCodePage(const std::wstring& s, unsigned codePage, bool& lossy) {
    return gCodePageEncoder ? gCodePageEncoder(s, codePage, lossy) : PortableCodePage(s, codePage, lossy);
}

void SetCodePageEncoder(TCodePageEncoder encoder) { gCodePageEncoder = encoder; }

void SwapBytesW(char16_t* p) {
    if (!p) return;
    for (; *p; ++p) *p = static_cast<char16_t>((*p >> 8) | (*p << 8));
}

// ---- English plurals ----------------------------------------------------------------------------

std::wstring PluralOf(const std::wstring& noun) {
    if (noun.empty()) return noun;
    const std::size_t n = noun.size();
    const wchar_t last = noun[n - 1];
    if (last == L's' || last == L'x' || EndsText(noun, L"sh") || EndsText(noun, L"ch")) return noun + L"es";
    if (last == L'y' && n >= 2) {
        wchar_t prev = LoCaseChar(noun[n - 2]);
        bool letter = prev >= L'a' && prev <= L'z';
        if (letter && !std::wcschr(L"aeioy", prev)) return noun.substr(0, n - 1) + L"ies";
    }
    if (last == L'f') return noun.substr(0, n - 1) + L"ves";
    if (n >= 2 && noun[n - 2] == L'f' && last == L'e') return noun.substr(0, n - 2) + L"ves";
    return noun + L"s";
}

std::wstring CountNoun(std::int64_t n, const std::wstring& noun) {
    std::wstring r = std::to_wstring(n) + L" " + noun;
    return (n != 1 && !noun.empty()) ? PluralOf(r) : r;
}

} // namespace qv
