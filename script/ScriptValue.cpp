/*
 * Implements the script engine's 16-byte tagged value: reference counting, conversions between
 * kinds, the Variant operators and comparisons, and the text forms of numbers and Unicode.
 * Strings, arrays and sets live in counted heap blocks that copies share; a string is copied when
 * a writer finds other owners, while CopyArray duplicates an array on request. Operators first
 * follow a reference to its variable, then handle Null, and then bring the operands to a common
 * kind through Numeric or the As conversions. Those conversions rest on the text parsers further
 * down, which report failure by returning false, and their callers turn that into an EScriptError
 * carrying a script class name.
 */
#include "script/ScriptValue.h"

#include <cfenv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/TextRules.h"

namespace qv::fs {

// The base class is built first, while message still holds its text; only then is the text moved
// into FMessage. Swapping these steps would leave what() empty.
EScriptError::EScriptError(std::wstring message, std::wstring className)
    : std::runtime_error(ToUtf8(ToU(message))), FMessage(std::move(message)), FClassName(std::move(className)) {}

void ThrowConvert(const std::wstring& msg) { throw EScriptError(msg, L"EConvertError"); }

namespace {

// Returns a block with a count of 1 that the caller owns. The characters are left unset apart from
// the terminator at len, so the caller must fill data[0] to data[len - 1].
TStrRep* AllocStr(int32_t len, int32_t cap) {
    if (cap < len) cap = len;
    // A negative capacity is refused along with a huge one, which keeps the byte count below 2^31.
    if (cap < 0 || cap > (INT32_MAX - 64) / 2) throw EScriptError(L"Out of memory", L"EOutOfMemory");
    // TStrRep already contains one character, so cap further ones always leave room for the
    // closing zero.
    auto* r = static_cast<TStrRep*>(std::malloc(sizeof(TStrRep) + sizeof(TChar) * std::size_t(cap)));
    if (!r) throw std::bad_alloc();
    r->rc = 1;
    r->len = len;
    r->cap = cap;
    r->data[len] = 0;
    return r;
}

// Being noreturn, it can end a conversion's switch without a dummy return value after it.
[[noreturn]] void CastError(const TValue& v, const wchar_t* to) {
    throw EScriptError(
        std::wstring(L"Could not convert variant of type (") + VarTypeName(v) + L") into type (" + to + L")",
        L"EVariantTypeCastError");
}

} // namespace

// An empty text gets no block: u.s stays nullptr. Code that reads u.s directly must therefore test
// it first, or go through StrView and StrLen, which do.
TValue TValue::Str(TUView s) {
    TValue v;
    v.kind = vkStr;
    v.u.s = nullptr;
    if (!s.empty()) {
        if (s.size() > std::size_t(INT32_MAX / 4)) throw EScriptError(L"Out of memory", L"EOutOfMemory");
        v.u.s = AllocStr(int32_t(s.size()), int32_t(s.size()));
        std::memcpy(v.u.s->data, s.data(), s.size() * sizeof(TChar));
    }
    return v;
}

TValue TValue::Str(const std::wstring& s) { return Str(ToU(s)); }

// Const because only the count in the shared block changes, not this value. A string may have no
// block, whereas a value of kind vkArr or vkSet must have one, so those cases don't test for
// nullptr.
void TValue::AddRef() const noexcept {
    switch (kind) {
        case vkStr:
            if (u.s) ++u.s->rc;
            break;
        case vkArr:
            ++u.a->rc;
            break;
        case vkSet:
            ++u.set->rc;
            break;
        default:
            break;
    }
}

// Gives up this value's share and leaves it Empty, so a second call does nothing. Strings come
// from malloc and need free; arrays and sets come from new and need delete. Deleting an array
// destroys its items, which releases their blocks in turn.
void TValue::Release() noexcept {
    switch (kind) {
        case vkStr:
            if (u.s && --u.s->rc == 0) std::free(u.s);
            break;
        case vkArr:
            if (--u.a->rc == 0) delete u.a;
            break;
        case vkSet:
            if (--u.set->rc == 0) delete u.set;
            break;
        default:
            break;
    }
    kind = vkEmpty;
    u.i = 0;
}

// Must run before a character is changed in place, or every value sharing the block would see the
// change. The old count was above 1, so lowering it can't reach zero and nothing needs freeing.
void TValue::UniqueStr() {
    if (kind != vkStr || !u.s || u.s->rc == 1) return;
    TStrRep* r = AllocStr(u.s->len, u.s->len);
    std::memcpy(r->data, u.s->data, std::size_t(u.s->len) * sizeof(TChar));
    --u.s->rc;
    u.s = r;
}

void TValue::AppendStr(TUView tail) {
    // A value that isn't a string turns into one: the integer 12 with the tail "ab" becomes the
    // string "12ab".
    if (kind != vkStr) {
        TUStr all = AsUStr();
        all.append(tail);
        *this = Str(all);
        return;
    }
    if (tail.empty()) return;
    int32_t len = u.s ? u.s->len : 0;
    // The limit is the one Str applies, so len never exceeds it here and the subtraction stays
    // non-negative. It also keeps need + need / 2 below within 32 bits.
    if (tail.size() > std::size_t(INT32_MAX / 4 - len)) throw EScriptError(L"Out of memory", L"EOutOfMemory");
    int32_t need = len + int32_t(tail.size());
    // Writing in place needs all three: a block, no other owner, and enough room. Otherwise the
    // text moves to a new block and other owners keep the old one unchanged.
    if (!u.s || u.s->rc != 1 || u.s->cap < need) {
        // Spare room makes repeated appends cheap: a need of 5 reserves 16 characters, a need of
        // 20 reserves 30.
        int32_t cap = need < 16 ? 16 : need + need / 2;
        TStrRep* r = AllocStr(len, cap);
        if (len) std::memcpy(r->data, u.s->data, std::size_t(len) * sizeof(TChar));
        if (u.s && --u.s->rc == 0) std::free(u.s);
        u.s = r;
    }
    std::memcpy(u.s->data + len, tail.data(), tail.size() * sizeof(TChar));
    u.s->len = need;
    u.s->data[need] = 0;
}

void TValue::AppendChar(TChar c) { AppendStr(TUView(&c, 1)); }

int64_t TValue::AsInt() const {
    switch (kind) {
        case vkEmpty:
            return 0;
        case vkBool:
            // True is -1 as a number, the Variant rule; CompareValues uses 1 instead when it
            // orders Booleans.
            return u.i ? -1 : 0;
        case vkInt:
            return u.i;
        case vkFloat:
            // Written as a negated "less than" so that NaN, for which every comparison is false,
            // is refused as well. The bound is 2^63, the first value too large for int64_t.
            if (!(std::fabs(u.d) < 9.2233720368547758e18)) CastError(*this, L"Int64");
            return RoundEven(u.d);
        case vkChar: {
            int64_t r;
            TChar c = TChar(u.i);
            // A character is read as a digit, not as its code: '7' gives 7 and 'x' raises
            // EConvertError.
            if (TryUStrToInt(TUView(&c, 1), r)) return r;
            ThrowConvert(L"'" + FromU(TUView(&c, 1)) + L"' is not a valid integer value");
        }
        case vkStr: {
            int64_t r;
            // The integer reading comes first because a double can't hold every 64-bit integer
            // exactly. Text such as "2.5" falls through to the float reading and is rounded half
            // to even, giving 2.
            if (TryUStrToInt(StrView(), r)) return r;
            double d;
            if (TryUStrToFloat(StrView(), d) && std::fabs(d) < 9.2233720368547758e18) return RoundEven(d);
            ThrowConvert(L"'" + FromU(StrView()) + L"' is not a valid integer value");
        }
        case vkRef:
            return u.ref->AsInt();
        case vkObject:
            return int64_t(u.h);
        default:
            CastError(*this, L"Integer");
    }
}

double TValue::AsFloat() const {
    switch (kind) {
        case vkEmpty:
            return 0;
        case vkBool:
            return u.i ? -1 : 0;
        case vkInt:
            return double(u.i);
        case vkFloat:
            return u.d;
        case vkChar:
        case vkStr: {
            TUStr s = AsUStr();
            double d;
            if (TryUStrToFloat(s, d)) return d;
            ThrowConvert(L"'" + FromU(s) + L"' is not a valid floating point value");
        }
        case vkRef:
            return u.ref->AsFloat();
        default:
            CastError(*this, L"Double");
    }
}

bool TValue::AsBool() const {
    switch (kind) {
        case vkEmpty:
            return false;
        case vkBool:
        case vkInt:
            return u.i != 0;
        case vkFloat:
            return u.d != 0;
        case vkObject:
            return u.h != 0;
        case vkChar:
        case vkStr: {
            // Accepts the two words in any letter case, then any number, where nonzero means true:
            // "0" is False and "2.5" is True. An empty string is neither and raises EConvertError.
            TUStr up = AsciiUpper(AsUStr());
            if (up == u"TRUE") return true;
            if (up == u"FALSE") return false;
            double d;
            if (TryUStrToFloat(up, d)) return d != 0;
            ThrowConvert(L"'" + FromU(AsUStr()) + L"' is not a valid boolean value");
        }
        case vkRef:
            return u.ref->AsBool();
        default:
            CastError(*this, L"Boolean");
    }
}

TUStr TValue::AsUStr() const {
    switch (kind) {
        case vkEmpty:
        // Null has an empty text, although AsInt, AsFloat and AsBool refuse it with a cast error.
        case vkNull:
            return TUStr();
        case vkBool:
            return u.i ? u"True" : u"False";
        case vkInt:
            return IntToUStr(u.i);
        case vkFloat:
            if (sub == fsDate) {
                double days = u.d;
                // 30 December 1899 is day 0; civil date from days (Howard Hinnant's algorithm).
                int64_t whole = int64_t(std::floor(days));
                // Because whole is rounded down, frac lies from 0 up to 1 even for negative dates:
                // -0.25 gives day -1 and 0.75, which is 18:00 on 29 December 1899.
                double frac = days - double(whole);
                // For 45000.5, z is 738899, era 5 and doe 8414; then yoe is 23, doy 14 and mp 0,
                // giving 15 March 2023, and the half day prints as 12:00:00.
                int64_t z = whole - 25569 + 719468; // to days since 1970-01-01, then the era shift
                // An era is 400 years, or 146097 days. Integer division truncates toward zero, so
                // a negative z is shifted first to get the rounding down that keeps doe
                // non-negative.
                int64_t era = (z >= 0 ? z : z - 146096) / 146097;
                int64_t doe = z - era * 146097;
                int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
                int64_t y = yoe + era * 400;
                int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
                int64_t mp = (5 * doy + 2) / 153;
                int64_t d = doy - (153 * mp + 2) / 5 + 1;
                int64_t m = mp < 10 ? mp + 3 : mp - 9;
                // The calculation starts its years in March, which puts the leap day last. January
                // and February therefore belong to the next civil year.
                if (m <= 2) ++y;
                char buf[128];
                int64_t secs = int64_t(std::llround(frac * 86400.0));
                // A time within half a second of midnight would round to 86400 and print as hour
                // 24; it is held at 23:59:59, since the date has already been worked out.
                if (secs >= 86400) secs = 86399;
                // A date at exactly midnight, after rounding to seconds, is written without a
                // time.
                if (secs == 0)
                    std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld", (long long)y, (long long)m, (long long)d);
                else
                    std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", (long long)y,
                                  (long long)m, (long long)d, (long long)(secs / 3600), (long long)(secs / 60 % 60),
                                  (long long)(secs % 60));
                return Utf8ToU(buf);
            }
            return FloatToUStr(u.d);
        case vkChar:
            return TUStr(1, TChar(u.i));
        case vkStr:
            return TUStr(StrView());
        case vkRef:
            return u.ref->AsUStr();
        default:
            CastError(*this, L"UnicodeString");
    }
}

// A string is read straight from its block. For other kinds the temporary from AsUStr lives until
// the full expression ends, so the view stays valid while FromU runs.
std::wstring TValue::AsWStr() const { return FromU(kind == vkStr ? StrView() : TUView(AsUStr())); }

// A string converts only if it holds at most one code unit, the empty one giving character 0. An
// integer is taken as a character code and cut to 16 bits, unlike AsInt, which reads a character
// as a digit.
TChar TValue::AsChar() const {
    if (kind == vkChar) return TChar(u.i);
    if (kind == vkStr && StrLen() == 1) return u.s->data[0];
    if (kind == vkStr && StrLen() == 0) return 0;
    if (kind == vkInt) return TChar(u.i);
    if (kind == vkRef) return u.ref->AsChar();
    CastError(*this, L"Char");
}

std::size_t TArrRep::FlatIndex(const int64_t* idx, int n) const {
    if (n != Dims()) throw EScriptError(L"Wrong number of array indices", L"ERangeError");
    std::size_t flat = 0;
    for (int k = 0; k < n; ++k) {
        if (idx[k] < low[k] || idx[k] > high[k]) throw EScriptError(L"Index out of bounds", L"ERangeError");
        // The last index varies fastest. With bounds 1..2 and 0..2, the indices (2, 1) give 1
        // after the first step, then 1 * 3 + 1 = 4.
        flat = flat * std::size_t(high[k] - low[k] + 1) + std::size_t(idx[k] - low[k]);
    }
    return flat;
}

// Returns an array with a count of 1 that belongs to the caller, normally handed on to ArrayValue.
// low and high must have the same length.
TArrRep* NewArray(TArrRep::TArrKind k, std::vector<int32_t> low, std::vector<int32_t> high, const TValue& def,
                  uint8_t elemConv) {
    std::size_t n = 1;
    for (std::size_t i = 0; i < low.size(); ++i) {
        // Widened to 64 bits because high - low can exceed 32 bits. Bounds with high below low
        // give a width of 0 and so an array with no items.
        int64_t w = int64_t(high[i]) - low[i] + 1;
        if (w < 0) w = 0;
        // Dividing the limit instead of multiplying n checks the size before the product can
        // overflow. The cap is 64 * 1024 * 1024 elements over all dimensions.
        if (w > 0 && n > std::size_t(64) * 1024 * 1024 / std::size_t(w))
            throw EScriptError(L"Array is too large", L"EOutOfMemory");
        n *= std::size_t(w);
    }
    auto* a = new TArrRep;
    a->akind = k;
    a->low = std::move(low);
    a->high = std::move(high);
    a->elemDefault = def;
    a->elemConv = elemConv;
    a->items.assign(n, def);
    return a;
}

// Takes over the caller's reference without raising the count, so wrapping the same rep twice
// would release it twice.
TValue ArrayValue(TArrRep* rep) {
    TValue v;
    v.kind = vkArr;
    v.u.a = rep;
    return v;
}

// Anything but an array comes back as an ordinary copy. The new array starts with no pins, since
// pins concern pointers into the original's items.
TValue CopyArray(const TValue& v) {
    if (v.kind != vkArr) return v;
    auto* a = new TArrRep;
    const TArrRep& o = *v.u.a;
    a->akind = o.akind;
    a->elemConv = o.elemConv;
    a->low = o.low;
    a->high = o.high;
    a->elemDefault = o.elemDefault;
    a->items.reserve(o.items.size());
    // Nested static and Variant arrays are copied in depth, while nested dynamic ones stay shared,
    // as their kind requires. Strings only gain an owner.
    for (const TValue& e : o.items)
        a->items.push_back(e.kind == vkArr && e.u.a->akind != TArrRep::akDynamic ? CopyArray(e) : e);
    return ArrayValue(a);
}

TValue SetValue(const uint64_t bits[4]) {
    auto* s = new TSetRep;
    // TSetRep has no default initialisers, so the count must be set here before any TValue holds
    // the block.
    s->rc = 1;
    std::memcpy(s->bits, bits, sizeof s->bits);
    TValue v;
    v.kind = vkSet;
    v.u.set = s;
    return v;
}

TValue EmptySet() {
    uint64_t b[4] = {0, 0, 0, 0};
    return SetValue(b);
}

TUStr FloatToUStr(double d) {
    if (std::isnan(d)) return u"Nan";
    if (std::isinf(d)) return d > 0 ? u"+Inf" : u"-Inf";
    // Catches negative zero too, which would otherwise be written with a minus sign.
    if (d == 0) return u"0";
    char buf[64];
    // One digit before the point and 14 after make 15 significant digits. Only the digits and the
    // exponent are taken from this text; the layout is rebuilt below.
    std::snprintf(buf, sizeof buf, "%.14e", d);
    // buf: [-]d.dddddddddddddde[+-]XX
    const char* p = buf;
    bool neg = false;
    if (*p == '-') {
        neg = true;
        ++p;
    }
    std::string digits;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.') digits += *p;
    // The loop stopped at 'e', so the signed exponent starts one character later.
    int exp = std::atoi(p + 1);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out = neg ? "-" : "";
    // Chooses exponent form outside the range 1E-5 to just below 1E15: 1E15 prints as "1E15" and
    // 0.0000015 as "1.5E-6".
    if (exp >= 15 || exp < -5) {
        out += digits[0];
        if (digits.size() > 1) out += "." + digits.substr(1);
        out += "E" + std::to_string(exp);
    } else if (exp >= 0) {
        // With exponent 3, the digits "12345" split into "1234" and ".5", while "12" is padded
        // with zeros to "1200".
        std::string ip = digits.substr(0, std::min<std::size_t>(digits.size(), std::size_t(exp) + 1));
        while (ip.size() < std::size_t(exp) + 1) ip += '0';
        out += ip;
        if (digits.size() > std::size_t(exp) + 1) out += "." + digits.substr(std::size_t(exp) + 1);
    } else {
        // The exponent is -1 to -5 here: 0.00123 has digits "123" and exponent -3, so two zeros
        // follow the point.
        out += "0." + std::string(std::size_t(-exp - 1), '0') + digits;
    }
    return Utf8ToU(out);
}

TUStr IntToUStr(int64_t i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld", (long long)i);
    return Utf8ToU(buf);
}

// AsInt tests the range itself first and reports a cast error; callers that don't, such as div and
// mod on floats, get EInvalidOp from here.
int64_t RoundEven(double d) {
    if (!(std::fabs(d) < 9.2233720368547758e18)) throw EScriptError(L"Invalid floating point operation", L"EInvalidOp");
    // nearbyint follows the current rounding mode, which by default takes ties to the even
    // neighbour: 2.5 gives 2 and 3.5 gives 4.
    return int64_t(std::nearbyint(d));
}

// Leading blanks and a sign before the prefix are accepted, so "-$10" is -16. A trailing blank
// makes the text fail. out is written only on success.
bool TryUStrToInt(TUView s, int64_t& out) {
    std::size_t i = 0, n = s.size();
    while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool neg = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) {
        neg = s[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < n && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // A sign or a hex prefix alone has no digits and is no number.
    if (i >= n) return false;
    uint64_t v = 0;
    for (; i < n; ++i) {
        int dgt;
        TChar c = s[i];
        if (c >= '0' && c <= '9')
            dgt = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            dgt = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            dgt = c - 'A' + 10;
        else
            return false;
        // Tests before multiplying, so v can't wrap past 64 bits unnoticed.
        if (v > (UINT64_MAX - uint64_t(dgt)) / uint64_t(base)) return false;
        v = v * uint64_t(base) + uint64_t(dgt);
    }
    if (base == 10) {
        // A negative decimal may reach 2^63, one more than a positive one. Hex skips this test and
        // may use all 64 bits, so "$FFFFFFFFFFFFFFFF" reads as -1.
        if (neg ? v > uint64_t(INT64_MAX) + 1 : v > uint64_t(INT64_MAX)) return false;
        // Negating as unsigned is well defined even for 2^63, whose signed counterpart doesn't
        // exist.
        out = neg ? int64_t(0 - v) : int64_t(v);
    } else {
        out = neg ? int64_t(0 - v) : int64_t(v);
    }
    return true;
}

// On failure out may still have been written, so callers must look at the result first.
bool TryUStrToFloat(TUView s, double& out) {
    std::string a;
    for (TChar c : s) {
        if (c > 127) return false;
        a += char(c);
    }
    std::size_t b = a.find_first_not_of(" \t"), e = a.find_last_not_of(" \t");
    if (b == std::string::npos) return false;
    a = a.substr(b, e - b + 1);
    // strtod would also accept "inf", "nan" and hex floats; limiting the characters beforehand
    // keeps those words from reading as numbers.
    for (char c : a)
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-')) return false;
    char* end = nullptr;
    out = std::strtod(a.c_str(), &end);
    // strtod stops at the first character it can't use, so "1.2.3" or a lone "-" leaves end short
    // of the terminator and fails.
    return end && *end == 0;
}

TUStr ToU(const std::wstring& w) {
    TUStr r;
    r.reserve(w.size());
    for (wchar_t c : w) {
        uint32_t cp = uint32_t(c);
        if constexpr (sizeof(wchar_t) == 4) {
            if (cp >= 0x10000) {
                // Splits a code point above U+FFFF into two units: U+1F600 leaves 0xF600, which
                // gives 0xD83D and 0xDE00.
                cp -= 0x10000;
                r.push_back(TChar(0xD800 + (cp >> 10)));
                r.push_back(TChar(0xDC00 + (cp & 0x3FF)));
                continue;
            }
        }
        r.push_back(TChar(cp));
    }
    return r;
}

std::wstring FromU(TUView s) {
    std::wstring r;
    r.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        uint32_t c = s[i];
        if constexpr (sizeof(wchar_t) == 4) {
            // Only a complete surrogate pair is joined. A lone half passes through as it is, so
            // ToU gives back the same units.
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(s[i + 1]) - 0xDC00);
                ++i;
            }
        }
        r.push_back(wchar_t(c));
    }
    return r;
}

std::string ToUtf8(TUView s) {
    std::string r;
    r.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        uint32_t c = s[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(s[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            // A lone surrogate has no valid UTF-8 form and is replaced by U+FFFD.
            c = 0xFFFD;
        }
        if (c < 0x80) {
            r += char(c);
        } else if (c < 0x800) {
            r += char(0xC0 | (c >> 6));
            r += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Three bytes carry 4, 6 and 6 bits: U+20AC becomes E2 82 AC.
            r += char(0xE0 | (c >> 12));
            r += char(0x80 | ((c >> 6) & 0x3F));
            r += char(0x80 | (c & 0x3F));
        } else {
            r += char(0xF0 | (c >> 18));
            r += char(0x80 | ((c >> 12) & 0x3F));
            r += char(0x80 | ((c >> 6) & 0x3F));
            r += char(0x80 | (c & 0x3F));
        }
    }
    return r;
}

TUStr Utf8ToU(std::string_view s) {
    TUStr r;
    r.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp;
        int extra;
        if (c < 0x80) {
            cp = c;
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            // A stray continuation byte or an impossible lead byte yields one U+FFFD, and decoding
            // resumes at the next byte.
            r.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The lead byte promises more bytes than remain, so one U+FFFD ends the result; this also
        // keeps the loop below inside the view.
        if (extra > 0 && i + std::size_t(extra) >= s.size()) {
            r.push_back(0xFFFD);
            break;
        }
        bool bad = false;
        for (int k = 1; k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + std::size_t(k)]);
            if ((cc & 0xC0) != 0x80) {
                bad = true;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (bad) {
            r.push_back(0xFFFD);
            // Only the lead byte is skipped, so the byte that broke the sequence is read again as
            // a possible start.
            ++i;
            continue;
        }
        i += std::size_t(extra) + 1;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            r.push_back(TChar(0xD800 + (cp >> 10)));
            r.push_back(TChar(0xDC00 + (cp & 0x3FF)));
        } else {
            r.push_back(TChar(cp));
        }
    }
    return r;
}

TUStr AsciiUpper(TUView s) {
    TUStr r(s);
    // The qualifier is needed: an unqualified name would find this namespace's own string version
    // instead of the one for single characters.
    for (TChar& c : r) c = TChar(qv::AsciiUpper(wchar_t(c)));
    return r;
}

// Compares without building the upper-case copies that AsciiUpper would allocate.
bool SameIdent(TUView a, TUView b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (qv::AsciiUpper(wchar_t(a[i])) != qv::AsciiUpper(wchar_t(b[i]))) return false;
    }
    return true;
}

namespace {

// These kinds can be read straight from u.i, which is 0 for Empty.
bool IsIntLike(const TValue& v) { return v.kind == vkInt || v.kind == vkBool || v.kind == vkEmpty; }

// A string operand of an arithmetic operator becomes a number (integer when it reads as one).
TValue Numeric(const TValue& v) {
    if (v.kind == vkStr || v.kind == vkChar) {
        TUStr s = v.AsUStr();
        int64_t i;
        // The subtype follows the size of the number, so "5" counts as a 32-bit integer and
        // "5000000000" as a 64-bit one.
        if (TryUStrToInt(s, i)) return TValue::Int(i, i >= INT32_MIN && i <= INT32_MAX ? isInt32 : isInt64);
        double d;
        if (TryUStrToFloat(s, d)) return TValue::Float(d);
        throw EScriptError(L"Could not convert variant of type (UnicodeString) into type (Double)",
                           L"EVariantTypeCastError");
    }
    if (v.kind == vkEmpty) return TValue::Int(0);
    if (v.kind == vkBool) return TValue::Int(v.u.i ? -1 : 0);
    if (v.kind == vkInt || v.kind == vkFloat) return v;
    throw EScriptError(L"Invalid variant operation", L"EVariantInvalidOpError");
}

// The result counts as 64-bit if an operand did or if it outgrew 32 bits: 2000000000 + 2000000000
// is 4000000000 and becomes Int64.
TValue IntResult(int64_t r, const TValue& a, const TValue& b) {
    uint8_t sub = (a.sub == isInt64 || b.sub == isInt64 || r < INT32_MIN || r > INT32_MAX) ? isInt64 : isInt32;
    return TValue::Int(r, sub);
}

} // namespace

TValue BinaryOp(TBinOp op, const TValue& a0, const TValue& b0) {
    const TValue& a = a0.Deref();
    const TValue& b = b0.Deref();
    // Null on either side makes the result Null whatever the operator, before any conversion could
    // raise an error.
    if (a.kind == vkNull || b.kind == vkNull) return TValue::Null();
    switch (op) {
        case boAdd:
            // Plus joins text only when both sides are text, or one is and the other is Empty. So
            // '1' + '2' is '12', while '1' + 2 falls through to arithmetic and gives 3.
            if ((a.IsString() || a.kind == vkEmpty) && (b.IsString() || b.kind == vkEmpty) &&
                (a.IsString() || b.IsString())) {
                // When a is a nonempty string, r shares its block, so AppendStr finds a second
                // owner and builds a new one. The operand keeps its text, even if both operands
                // are the same variable.
                TValue r = a.kind == vkStr ? a : TValue::Str(a.AsUStr());
                r.AppendStr(b.kind == vkStr ? b.StrView() : TUView(b.AsUStr()));
                return r;
            }
            [[fallthrough]];
        case boSub:
        case boMul: {
            TValue x = Numeric(a), y = Numeric(b);
            if (x.kind == vkInt && y.kind == vkInt) {
                // Unsigned arithmetic makes overflow wrap modulo 2^64, where signed overflow would
                // be undefined.
                uint64_t ux = uint64_t(x.u.i), uy = uint64_t(y.u.i);
                uint64_t r = op == boAdd ? ux + uy : op == boSub ? ux - uy : ux * uy;
                return IntResult(int64_t(r), x, y);
            }
            double dx = x.AsFloat(), dy = y.AsFloat();
            uint8_t sub =
                (x.kind == vkFloat && x.sub == fsDate) || (y.kind == vkFloat && y.sub == fsDate && op != boSub)
                    ? fsDate
                    : fsDouble;
            // A date plus or minus a number stays a date, but the difference of two dates is a
            // plain number of days.
            if (op == boSub && x.kind == vkFloat && x.sub == fsDate && y.kind == vkFloat && y.sub == fsDate)
                sub = fsDouble;
            return TValue::Float(op == boAdd ? dx + dy : op == boSub ? dx - dy : dx * dy, sub);
        }
        case boDiv: {
            double dx = Numeric(a).AsFloat(), dy = Numeric(b).AsFloat();
            if (dy == 0) {
                if (dx == 0 || std::isnan(dx)) throw EScriptError(L"Invalid floating point operation", L"EInvalidOp");
                throw EScriptError(L"Floating point division by zero", L"EZeroDivide");
            }
            return TValue::Float(dx / dy);
        }
        case boIntDiv:
        case boMod: {
            TValue x = Numeric(a), y = Numeric(b);
            // Float operands are rounded first: 7.5 div 2 becomes 8 div 2, which is 4.
            int64_t ix = x.kind == vkInt ? x.u.i : RoundEven(x.u.d), iy = y.kind == vkInt ? y.u.i : RoundEven(y.u.d);
            if (iy == 0) throw EScriptError(L"Division by zero", L"EDivByZero");
            // The lowest 64-bit integer divided by -1 doesn't fit and can trap the processor, so
            // -1 is handled by a wrapping negation, with remainder 0.
            if (iy == -1) return IntResult(op == boIntDiv ? int64_t(0 - uint64_t(ix)) : 0, x, y);
            return IntResult(op == boIntDiv ? ix / iy : ix % iy, x, y);
        }
        case boAnd:
        case boOr:
        case boXor:
            // Two Booleans give a Boolean; any other mix works on bits, with True as -1, so True
            // and 6 gives 6.
            if (a.kind == vkBool && b.kind == vkBool) {
                bool x = a.u.i, y = b.u.i;
                return TValue::Bool(op == boAnd ? (x && y) : op == boOr ? (x || y) : (x != y));
            }
            if (a.kind == vkSet || b.kind == vkSet)
                throw EScriptError(L"Invalid variant operation", L"EVariantInvalidOpError");
            {
                int64_t x = a.kind == vkBool ? (a.u.i ? -1 : 0) : a.AsInt();
                int64_t y = b.kind == vkBool ? (b.u.i ? -1 : 0) : b.AsInt();
                // An empty TValue stands in for operands that aren't integers, because their sub
                // means something else: fsDate has the same number as isInt64 and would wrongly
                // widen the result.
                return IntResult(op == boAnd  ? (x & y)
                                 : op == boOr ? (x | y)
                                              : (x ^ y),
                                 a.kind == vkInt ? a : TValue(), b.kind == vkInt ? b : TValue());
            }
        case boShl:
        case boShr: {
            int64_t x = a.AsInt();
            int64_t n = b.AsInt() & 63;
            // Values not marked Int64 that fit 32 bits shift as 32-bit numbers, with zeros coming
            // in from the left: -1 shr 28 is 15 and 1 shl 31 is -2147483648. The count was already
            // reduced to 0..63, and from 32 on this path gives 0.
            bool narrow = !(a.kind == vkInt && a.sub == isInt64) && x >= INT32_MIN && x <= INT32_MAX;
            if (narrow) {
                uint32_t ux = uint32_t(x);
                uint32_t r = n >= 32 ? 0 : (op == boShl ? ux << n : ux >> n);
                return TValue::Int(op == boShl ? int64_t(int32_t(r)) : int64_t(r));
            }
            uint64_t ux = uint64_t(x);
            return TValue::Int(int64_t(op == boShl ? ux << n : ux >> n), isInt64);
        }
    }
    return TValue();
}

// Keeps the subtype, so a negated date remains a date. Numeric text is converted first, and the
// lowest 64-bit integer wraps to itself.
TValue NegateValue(const TValue& a0) {
    const TValue& a = a0.Deref();
    if (a.kind == vkNull) return a;
    TValue x = Numeric(a);
    if (x.kind == vkInt) return TValue::Int(int64_t(0 - uint64_t(x.u.i)), x.sub);
    return TValue::Float(-x.u.d, x.sub);
}

TValue NotValue(const TValue& a0) {
    const TValue& a = a0.Deref();
    if (a.kind == vkBool) return TValue::Bool(!a.u.i);
    if (a.kind == vkNull) return a;
    // Integers are inverted bit by bit, so not 5 is -6, while Booleans and text are negated
    // logically.
    if (a.kind == vkInt || a.kind == vkEmpty) return TValue::Int(~a.AsInt(), a.sub);
    if (a.kind == vkStr || a.kind == vkChar) return TValue::Bool(!a.AsBool());
    throw EScriptError(L"Invalid variant operation", L"EVariantInvalidOpError");
}

int CompareValues(const TValue& a0, const TValue& b0) {
    const TValue& a = a0.Deref();
    const TValue& b = b0.Deref();
    // Two Nulls compare equal here, although the operators in BinaryOp turn any Null into a Null
    // result.
    if (a.kind == vkNull || b.kind == vkNull) return a.kind == b.kind ? 0 : 2;
    if (a.kind == vkObject || b.kind == vkObject) {
        // The other side may be an integer, so a handle can be compared with 0 to test for nil.
        uint64_t x = a.kind == vkObject ? a.u.h : uint64_t(a.AsInt()),
                 y = b.kind == vkObject ? b.u.h : uint64_t(b.AsInt());
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // Routines and sets have equality but no order: a difference gives 2, which is neither less
    // nor greater.
    if (a.kind == vkProc || b.kind == vkProc) return a.kind == b.kind && a.u.proc == b.u.proc ? 0 : 2;
    if (a.kind == vkSet || b.kind == vkSet) {
        if (a.kind != b.kind) return 2;
        return std::memcmp(a.u.set->bits, b.u.set->bits, sizeof a.u.set->bits) == 0 ? 0 : 2;
    }
    if (a.kind == vkArr || b.kind == vkArr) throw EScriptError(L"Invalid variant operation", L"EVariantInvalidOpError");
    bool as = a.IsString(), bs = b.IsString();
    if ((as && bs) || (as && b.kind == vkEmpty) || (bs && a.kind == vkEmpty)) {
        // sa and sb own converted text for as long as the views x and y point to it, so they must
        // outlive the comparison.
        TUStr sa, sb;
        TUView x, y;
        if (a.kind == vkStr)
            x = a.StrView();
        else {
            sa = a.AsUStr();
            x = sa;
        }
        if (b.kind == vkStr)
            y = b.StrView();
        else {
            sb = b.AsUStr();
            y = sb;
        }
        int c = x.compare(y);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (as || bs) {
        double d;
        TUStr s = (as ? a : b).AsUStr();
        // Text against another kind compares as numbers if the text reads as one, so '10' is
        // greater than 9. Otherwise both compare as text, with a's text kept on the left so that
        // the sign stays right.
        if (!TryUStrToFloat(s, d)) {
            TUStr o = (as ? b : a).AsUStr();
            int c = as ? s.compare(o) : o.compare(s);
            return c < 0 ? -1 : c > 0 ? 1 : 0;
        }
        double o = (as ? b : a).AsFloat();
        double x = as ? d : o, y = as ? o : d;
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // Integers are compared without going through double, which would make large neighbouring
    // values look equal. Booleans count as 0 and 1, so False sorts before True.
    if (IsIntLike(a) && IsIntLike(b)) {
        int64_t x = a.kind == vkBool ? (a.u.i ? 1 : 0) : a.u.i, y = b.kind == vkBool ? (b.u.i ? 1 : 0) : b.u.i;
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (a.kind == vkChar && b.kind == vkChar) return a.u.i < b.u.i ? -1 : a.u.i > b.u.i ? 1 : 0;
    double x = a.AsFloat(), y = b.AsFloat();
    // NaN has no order, not even with itself, so it reports 2 and EqualValues gives false.
    if (std::isnan(x) || std::isnan(y)) return 2;
    return x < y ? -1 : x > y ? 1 : 0;
}

bool EqualValues(const TValue& a, const TValue& b) { return CompareValues(a, b) == 0; }

const wchar_t* VarTypeName(const TValue& v) {
    switch (v.kind) {
        case vkEmpty:
            return L"Empty";
        case vkNull:
            return L"Null";
        case vkBool:
            return L"Boolean";
        case vkInt:
            return v.sub == isInt64 ? L"Int64" : L"Integer";
        case vkFloat:
            return v.sub == fsDate ? L"Date" : v.sub == fsCurrency ? L"Currency" : L"Double";
        case vkChar:
        case vkStr:
            return L"UnicodeString";
        case vkObject:
            return L"Object";
        case vkProc:
            return L"Routine";
        case vkArr:
            return L"Array";
        case vkSet:
            return L"Set";
        // Names the variable's type, not the reference, so a message about a var parameter reads
        // like one about the variable itself.
        case vkRef:
            return VarTypeName(*v.u.ref);
    }
    return L"Unknown";
}

int VarTypeCode(const TValue& v) {
    switch (v.kind) {
        case vkEmpty:
            return 0;
        case vkNull:
            return 1;
        case vkBool:
            return 11;
        case vkInt:
            return v.sub == isInt64 ? 20 : 3;
        case vkFloat:
            return v.sub == fsDate ? 7 : v.sub == fsCurrency ? 6 : 5;
        case vkChar:
        case vkStr:
            return 0x102;
        case vkObject:
            return 9;
        case vkArr:
            return 0x200C;
        case vkRef:
            return VarTypeCode(*v.u.ref);
        // Sets and routines share this one number, though VarTypeName tells them apart.
        default:
            return 0x10;
    }
}

} // namespace qv::fs
