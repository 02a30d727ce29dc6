/*
 * Gives the options code its own names for the shared string routines, mostly by plain forwarding.
 * The integer parser is written out here and decides by itself what counts as a number.
 */
#include "foundation/prefs/PrefText.h"

#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"

#include <cerrno>
#include <cstdlib>

namespace qv {

std::string PrefUtf8Encode(const std::wstring& s) { return EncodeUtf8(s); }

std::wstring PrefUtf8Decode(const std::string& s) { return DecodeUtf8(s); }

bool PrefIsValidUtf8(const std::string& s) { return IsUtf8Valid(s); }

std::string PrefAnsiEncode(const std::wstring& s) { return AnsiEncode(s); }

std::wstring PrefAnsiDecode(const std::string& s) { return AnsiDecode(s); }

std::string PrefHexEncode(const std::string& bytes) { return HexEncodeStr(bytes); }

std::string PrefHexDecode(const std::string& value) { return HexDecodeStr(value); }

std::string PrefDaEncode(const std::string& bytes) { return DaEncodeStr(bytes); }

wchar_t PrefUpCase(wchar_t c) { return AsciiUpper(c); }

bool PrefEqualText(const std::wstring& a, const std::wstring& b) { return EqualText(a, b); }

int PrefCompareText(const std::wstring& a, const std::wstring& b) { return CompareAsciiText(a, b); }

// An empty search text is contained in every string, whatever PosText gives for it.
bool PrefContainsText(const std::wstring& s, const std::wstring& sub) { return sub.empty() || PosText(s, sub) > 0; }

bool PrefEndsText(const std::wstring& s, const std::wstring& suffix) { return EndsText(s, suffix); }

bool PrefStartsText(const std::wstring& s, const std::wstring& prefix) {
    return s.size() >= prefix.size() && StartsText(prefix, s, -1);
}

std::wstring PrefTrim(const std::wstring& s) { return TrimStr(s); }

// The result is written only on success, so a caller's default survives a failure. " -12 " gives
// -12, while "1 2", "-" and blank text fail.
bool PrefTryStrToInt(const std::string& s, int32_t& v) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
    if (b == e) return false;
    bool neg = false;
    if (s[b] == '-' || s[b] == '+') {
        neg = s[b] == '-';
        ++b;
    }
    if (b == e) return false;
    int64_t acc = 0;
    for (size_t i = b; i < e; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        acc = acc * 10 + (s[i] - '0');
        // Stopping here keeps the 64-bit sum from overflowing on long digit strings. 2147483648
        // still passes, as the magnitude of the lowest negative value.
        if (acc > 2147483648LL) return false;
    }
    if (neg) acc = -acc;
    // Refuses 2147483648 without a minus sign.
    if (acc > 2147483647LL || acc < -2147483648LL) return false;
    v = static_cast<int32_t>(acc);
    return true;
}

} // namespace qv
