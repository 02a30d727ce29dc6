#include "db/CellParse.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "foundation/TextRules.h"

namespace qv {

namespace {

int HexVal(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

std::wstring_view Trimmed(std::wstring_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Hex digits into bytes; false on a non-digit or an odd count.
bool HexToBytes(std::wstring_view s, uint8_t* out, std::size_t n) {
    if (s.size() != 2 * n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        const int hi = HexVal(s[2 * i]), lo = HexVal(s[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        out[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return true;
}

// Rounds to the nearest 64-bit integer, a half to the even neighbour; nullopt outside the range.
std::optional<int64_t> RoundToInt64(double d) {
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return std::nullopt;
    const double r = std::nearbyint(d); // the default rounding mode rounds halves to even
    if (r >= 9223372036854775808.0) return std::nullopt;
    return static_cast<int64_t>(r);
}

} // namespace

std::optional<uint8_t> ParseBoolean(std::wstring_view s) {
    static const wchar_t* const yes[] = {L"true", L"yes", L"1", L"y", L"t"};
    static const wchar_t* const no[] = {L"false", L"no", L"0", L"n", L"f"};
    for (const wchar_t* w : yes)
        if (EqualAsciiText(s, w)) return uint8_t(1);
    for (const wchar_t* w : no)
        if (EqualAsciiText(s, w)) return uint8_t(0);
    return std::nullopt;
}

std::optional<int64_t> ParseInteger(std::wstring_view s) {
    if (const auto b = ParseBoolean(s)) return int64_t(*b);
    if (s.size() > 1 && (s[0] == L'b' || s[0] == L'B')) {
        if (s.size() - 1 > 64) return std::nullopt;
        uint64_t v = 0;
        for (std::size_t i = 1; i < s.size(); ++i) {
            if (s[i] != L'0' && s[i] != L'1') return std::nullopt;
            v = (v << 1) | uint64_t(s[i] - L'0');
        }
        return static_cast<int64_t>(v);
    }
    if (s.size() > 2 && s[0] == L'0' && (s[1] == L'x' || s[1] == L'X')) {
        if (s.size() - 2 > 16) return std::nullopt;
        uint64_t v = 0;
        for (std::size_t i = 2; i < s.size(); ++i) {
            const int h = HexVal(s[i]);
            if (h < 0) return std::nullopt;
            v = (v << 4) | uint64_t(h);
        }
        return static_cast<int64_t>(v);
    }
    const std::wstring_view t = Trimmed(s);
    std::size_t i = t.empty() || (t[0] != L'-' && t[0] != L'+') ? 0 : 1;
    if (i < t.size()) {
        uint64_t mag = 0;
        bool ok = true;
        for (std::size_t k = i; k < t.size() && ok; ++k) {
            if (!IsAsciiDigit(t[k]) || mag > (std::numeric_limits<uint64_t>::max() - 9) / 10)
                ok = false;
            else
                mag = mag * 10 + uint64_t(t[k] - L'0');
        }
        if (ok) {
            const bool neg = t[0] == L'-';
            if (!neg && mag <= uint64_t(std::numeric_limits<int64_t>::max())) return int64_t(mag);
            if (neg && mag <= uint64_t(std::numeric_limits<int64_t>::max()) + 1) return int64_t(0 - mag);
            return std::nullopt;
        }
    }
    if (const auto d = ParseDecimal(s)) return RoundToInt64(*d);
    return std::nullopt;
}

std::optional<std::string> ParseDecimalText(std::wstring_view s) {
    s = Trimmed(s);
    std::string out;
    std::size_t i = 0;
    if (i < s.size() && (s[i] == L'-' || s[i] == L'+')) {
        if (s[i] == L'-') out += '-';
        ++i;
    }
    bool digits = false, sep = false, expo = false, expDigits = false;
    bool lastBlank = false;
    for (; i < s.size(); ++i) {
        const wchar_t c = s[i];
        if (IsAsciiDigit(c)) {
            out += char(c);
            (expo ? expDigits : digits) = true;
            lastBlank = false;
        } else if (c == L' ' && !expo && digits && !lastBlank) {
            // digit grouping: a blank may stand only between two digits
            lastBlank = true;
            if (i + 1 >= s.size() || !IsAsciiDigit(s[i + 1])) return std::nullopt;
        } else if ((c == L'.' || c == L',') && !sep && !expo) {
            out += '.';
            sep = true;
            lastBlank = false;
        } else if ((c == L'e' || c == L'E') && digits && !expo) {
            out += 'e';
            expo = true;
            if (i + 1 < s.size() && (s[i + 1] == L'-' || s[i + 1] == L'+')) out += char(s[++i]);
        } else {
            return std::nullopt;
        }
    }
    if (!digits || (expo && !expDigits)) return std::nullopt;
    return out;
}

std::optional<double> ParseDecimal(std::wstring_view s) {
    const auto text = ParseDecimalText(s);
    if (!text) return std::nullopt;
    // strtod reads "." whatever the C locale says only in the "C" locale, which the engine
    // never changes.
    const double d = std::strtod(text->c_str(), nullptr);
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

bool IsSqlNumberText(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && s[i] == '-') ++i;
    std::size_t intDigits = 0, fracDigits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++intDigits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++fracDigits;
    }
    if (intDigits + fracDigits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
        std::size_t expDigits = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    return i == s.size();
}

std::optional<TGuid> ParseGuid(std::wstring_view s) {
    uint8_t b[16];
    if (s.size() == 32 && HexToBytes(s, b, 16)) return GuidFromBytes(b);
    if (s.size() == 34 && s[0] == L'0' && (s[1] == L'x' || s[1] == L'X') && HexToBytes(s.substr(2), b, 16))
        return GuidFromBytes(b);
    if (s.size() == 38 && s.front() == L'{' && s.back() == L'}') s = s.substr(1, 36);
    if (s.size() != 36) return std::nullopt;
    for (const std::size_t h : {8u, 13u, 18u, 23u})
        if (s[h] != L'-') return std::nullopt;
    // The braced text names d1, d2 and d3 as numbers (most significant digit first) and d4 as
    // bytes in order, as the registry form writes them.
    auto hexNum = [&](std::size_t from, std::size_t n, uint64_t& v) {
        v = 0;
        for (std::size_t k = from; k < from + n; ++k) {
            const int h = HexVal(s[k]);
            if (h < 0) return false;
            v = (v << 4) | uint64_t(h);
        }
        return true;
    };
    TGuid g{};
    uint64_t v1, v2, v3, v4;
    if (!hexNum(0, 8, v1) || !hexNum(9, 4, v2) || !hexNum(14, 4, v3) || !hexNum(19, 4, v4)) return std::nullopt;
    g.d1 = static_cast<uint32_t>(v1);
    g.d2 = static_cast<uint16_t>(v2);
    g.d3 = static_cast<uint16_t>(v3);
    g.d4[0] = static_cast<uint8_t>(v4 >> 8);
    g.d4[1] = static_cast<uint8_t>(v4);
    if (!HexToBytes(s.substr(24, 12), g.d4 + 2, 6)) return std::nullopt;
    return g;
}

void GuidToBytes(const TGuid& g, uint8_t out[16]) {
    for (int k = 0; k < 4; ++k) out[k] = static_cast<uint8_t>(g.d1 >> (8 * k));
    out[4] = static_cast<uint8_t>(g.d2);
    out[5] = static_cast<uint8_t>(g.d2 >> 8);
    out[6] = static_cast<uint8_t>(g.d3);
    out[7] = static_cast<uint8_t>(g.d3 >> 8);
    for (int k = 0; k < 8; ++k) out[8 + k] = g.d4[k];
}

TGuid GuidFromBytes(const uint8_t in[16]) {
    TGuid g{};
    g.d1 = uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
    g.d2 = static_cast<uint16_t>(in[4] | in[5] << 8);
    g.d3 = static_cast<uint16_t>(in[6] | in[7] << 8);
    for (int k = 0; k < 8; ++k) g.d4[k] = in[8 + k];
    return g;
}

} // namespace qv
