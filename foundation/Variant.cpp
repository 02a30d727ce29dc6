// The variant's conversions. Number text follows the fixed SQL format of the system, never the
// user's locale, so values written into scripts and literals read back on every server.
#include "foundation/Variant.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>

#include "foundation/MySysUtils.h"
#include "foundation/MySysUtilsEx.h"

namespace qv {

namespace {

std::wstring Widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// Drops the parts that are zero: midnight gives "2024-03-05", whole seconds "2024-03-05 14:30:00",
// and 7 ms the zero-padded "2024-03-05 14:30:00.007".
std::wstring DateTimeText(TDateTime dt) {
    int y, m, d, h, n, s, ms;
    DecodeDateTime(dt, y, m, d, h, n, s, ms);
    char buf[64];
    if (h == 0 && n == 0 && s == 0 && ms == 0)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    else if (ms == 0)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, h, n, s);
    else
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", y, m, d, h, n, s, ms);
    return Widen(buf);
}

// Half to even, as the variant's integer conversion of a floating value rounds.
int64_t RoundEven(double v) {
    // Checked before the cast, because converting an out-of-range double to an integer is
    // undefined behaviour. 2^63 is refused with >= since INT64_MAX has no exact double, while
    // -2^63 fits and passes.
    if (std::isnan(v) || v >= 9223372036854775808.0 || v < -9223372036854775808.0)
        throw std::out_of_range("Value out of the 64-bit integer range");
    return int64_t(std::nearbyint(v)); // the default rounding mode rounds half to even
}

// Strips spaces and tabs alone; a line break stays in the text and makes the parsers throw. The e
// > b test ends the second loop on an all-blank text, which comes back empty.
std::wstring Trimmed(const std::wstring& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == L' ' || s[b] == L'\t')) ++b;
    while (e > b && (s[e - 1] == L' ' || s[e - 1] == L'\t')) --e;
    return s.substr(b, e - b);
}

int64_t ParseInt(const std::wstring& text) {
    const std::wstring s = Trimmed(text);
    if (s.empty()) throw std::invalid_argument("Not an integer");
    size_t i = 0;
    bool neg = false;
    // The sign is consumed here, so a lone "-" or "+" leaves i at the end and is refused just
    // below.
    if (s[0] == L'-' || s[0] == L'+') neg = s[i++] == L'-';
    if (i >= s.size()) throw std::invalid_argument("Not an integer");
    uint64_t v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < L'0' || s[i] > L'9') throw std::invalid_argument("Not an integer");
        const uint64_t dgt = uint64_t(s[i] - L'0');
        // Tests before multiplying, so v never passes 2^63. With v = 922337203685477580, the digit
        // 8 is accepted (the limit is exactly v) and 9 throws (the limit drops to ...579).
        if (v > (uint64_t(std::numeric_limits<int64_t>::max()) + 1 - dgt) / 10)
            throw std::out_of_range("Integer out of the 64-bit range");
        v = v * 10 + dgt;
    }
    // The loop lets 2^63 through for the sake of INT64_MIN; without a minus sign that magnitude is
    // one too many.
    if (!neg && v > uint64_t(std::numeric_limits<int64_t>::max()))
        throw std::out_of_range("Integer out of the 64-bit range");
    // Negated while unsigned: 0 - 2^63 is 2^63 again, which converts to INT64_MIN without a signed
    // overflow.
    return neg ? int64_t(0 - v) : int64_t(v);
}

double ParseFloat(const std::wstring& text) {
    const std::wstring s = Trimmed(text);
    if (s.empty()) throw std::invalid_argument("Not a number");
    std::string a;
    for (wchar_t c : s) {
        // strtod alone would also take "inf", "nan" and hexadecimal forms; this filter keeps them
        // out. It also makes the narrowing to char lossless.
        if (!((c >= L'0' && c <= L'9') || c == L'.' || c == L'-' || c == L'+' || c == L'e' || c == L'E'))
            throw std::invalid_argument("Not a number");
        a += char(c);
    }
    char* end = nullptr;
    const double v = std::strtod(a.c_str(), &end);
    // strtod stops at the first character it cannot use, so "1.5-2" or "1e" leaves a rest and is
    // refused.
    if (end != a.c_str() + a.size()) throw std::invalid_argument("Not a number");
    return v;
}

} // namespace

namespace {

// Scientific text ("-1.5e-07") into the SQL general form.
std::wstring SqlFloatForm(const char* b, const char* e) {
    // Copied into a string because atoi needs a terminating zero, which to_chars does not write.
    std::string m(b, size_t(e - b));
    const size_t ePos = m.find('e');
    const int exp10 = std::atoi(m.c_str() + ePos + 1);
    std::string mant = m.substr(0, ePos);
    const bool neg = mant[0] == '-';
    if (neg) mant.erase(0, 1);
    // Joins the digits without the point: "-1.5e-07" gives neg, exp10 = -7 and digits "15", and
    // ends as "-1.5E-7".
    std::string digits = mant.substr(0, 1) + (mant.size() > 2 ? mant.substr(2) : std::string());
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out;
    // The value is d.ddd times 10^exp10. Exponents -5 to 14 are written out: 1.5e-05 becomes "0."
    // + "0000" + "15", 1.5e+03 pads "15" to "1500", and 1.2345e+02 splits after three digits into
    // "123.45". 1e+15 is the first to become "1E15".
    if (exp10 >= 15 || exp10 < -5) {
        out = digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        out += "E" + std::to_string(exp10);
    } else if (exp10 < 0) {
        out = "0." + std::string(size_t(-exp10 - 1), '0') + digits;
    } else if (size_t(exp10) + 1 >= digits.size()) {
        out = digits + std::string(size_t(exp10) + 1 - digits.size(), '0');
    } else {
        out = digits.substr(0, size_t(exp10) + 1) + "." + digits.substr(size_t(exp10) + 1);
    }
    return Widen((neg ? "-" : "") + out);
}

// T stays float or double down to to_chars, which picks the digits for that type: 0.1f gives
// "0.1", not the digits of its widened double.
template <typename T>
std::wstring ShortestFloatText(T v) {
    // NaN and the infinities must leave before SqlFloatForm, since their text has no exponent to
    // split at.
    if (std::isnan(v)) return L"NAN";
    if (std::isinf(v)) return v < 0 ? L"-INF" : L"INF";
    if (v == 0) return std::signbit(v) ? L"-0" : L"0";
    // The shortest digits that read back as the same value.
    char buf[64];
    const char* end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific).ptr;
    return SqlFloatForm(buf, end);
}

} // namespace

std::wstring SqlFloatText(double v) { return ShortestFloatText(v); }
std::wstring SqlFloatText(float v) { return ShortestFloatText(v); }

TVariant TVariant::DateTime(TDateTime dt) {
    TVariant r;
    // Wrapped in TDt because TDateTime is a double: assigned bare, it would be stored as vkDouble.
    r.v_ = TDt{dt};
    return r;
}

std::wstring TVariant::ToText() const {
    // Kind() is the variant's index, so the enum order must match the order of the alternatives in
    // v_; otherwise std::get throws std::bad_variant_access.
    switch (Kind()) {
        case vkEmpty:
            return {};
        case vkBool:
            return std::get<bool>(v_) ? L"True" : L"False";
        case vkInt8:
            return std::to_wstring(int(std::get<int8_t>(v_)));
        case vkUInt8:
            return std::to_wstring(unsigned(std::get<uint8_t>(v_)));
        case vkInt16:
            return std::to_wstring(std::get<int16_t>(v_));
        case vkUInt16:
            return std::to_wstring(std::get<uint16_t>(v_));
        case vkInt32:
            return std::to_wstring(std::get<int32_t>(v_));
        case vkUInt32:
            return std::to_wstring(std::get<uint32_t>(v_));
        case vkInt64:
            return std::to_wstring(std::get<int64_t>(v_));
        case vkUInt64:
            return std::to_wstring(std::get<uint64_t>(v_));
        case vkDouble:
            return SqlFloatText(std::get<double>(v_));
        case vkDateTime:
            return DateTimeText(std::get<TDt>(v_).value);
        case vkString:
            return SysSeams().ansiToWide(std::get<std::string>(v_));
        case vkWideString:
            return std::get<std::wstring>(v_);
    }
    return {};
}

std::string TVariant::ToAnsi() const {
    // Returns the stored bytes directly, which spares 8-bit text a round trip through wide text.
    if (const std::string* s = AsString()) return *s;
    return SysSeams().wideToAnsi(ToText());
}

int64_t TVariant::ToInt64() const {
    switch (Kind()) {
        case vkEmpty:
            throw std::invalid_argument("Empty value");
        case vkBool:
            return std::get<bool>(v_) ? 1 : 0;
        case vkInt8:
            return std::get<int8_t>(v_);
        case vkUInt8:
            return std::get<uint8_t>(v_);
        case vkInt16:
            return std::get<int16_t>(v_);
        case vkUInt16:
            return std::get<uint16_t>(v_);
        case vkInt32:
            return std::get<int32_t>(v_);
        case vkUInt32:
            return std::get<uint32_t>(v_);
        case vkInt64:
            return std::get<int64_t>(v_);
        case vkUInt64:
            return int64_t(std::get<uint64_t>(v_));
        case vkDouble:
            return RoundEven(std::get<double>(v_));
        case vkDateTime:
            return RoundEven(std::get<TDt>(v_).value);
        case vkString:
        case vkWideString:
            // Text must be a whole number: the string "2.5" throws, whereas the double 2.5 rounds
            // to 2.
            return ParseInt(ToText());
    }
    return 0;
}

double TVariant::ToDouble() const {
    switch (Kind()) {
        case vkEmpty:
            throw std::invalid_argument("Empty value");
        case vkDouble:
            return std::get<double>(v_);
        case vkDateTime:
            return std::get<TDt>(v_).value;
        case vkUInt64:
            return double(std::get<uint64_t>(v_));
        case vkString:
        case vkWideString:
            return ParseFloat(ToText());
        default:
            return double(ToInt64());
    }
}

bool TVariant::ToBool() const {
    if (IsString()) {
        const std::wstring s = Trimmed(ToText());
        if (EqualText(s, L"true") || s == L"1") return true;
        if (EqualText(s, L"false") || s == L"0") return false;
        throw std::invalid_argument("Not a Boolean");
    }
    return ToDouble() != 0;
}

} // namespace qv
