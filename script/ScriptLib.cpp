// The engine's own library in the global unit: the base classes (TObject, the exception
// classes, TPersistent, TComponent, TStrings and TStringList, the streams), the run-time
// functions of text, numbers, dates and Variants, Format and FormatFloat, the dialog
// constants and functions, and Write/WriteLn's output. Texts of numbers follow the run-time
// library of the dialect: 15 significant digits, halves rounded away from zero in decimal.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>

#include "foundation/LogUnit.h"
#include "foundation/TextRules.h"
#include "foundation/MyFileIO.h"
#include "foundation/SysSeams.h"
#include "script/Script.h"
#include "script/ScriptModule.h"
#include "script/ScriptObjects.h"
#include "script/ScriptStreams.h"
#include "script/ScriptTypes.h"
#include "script/ScriptVM.h"
#include "ui/rtti/Classes.h"

namespace qv {

using namespace fs;

namespace {

// Built on the first call and shared by the whole process, so there is one output for all scripts,
// not one per script.
TfsOutput& Output() {
    static TfsOutput out;
    return out;
}

} // namespace

// Replaces the output for all scripts at once. Passing an empty TfsOutput brings back the log,
// since fsWriteOut tests it before the call.
void fsSetOutput(TfsOutput out) { Output() = std::move(out); }

void fsWriteOut(const TUStr& text) {
    if (Output())
        Output()(text);
    else
        Trace(L"Script: " + FromU(text), 5);
}

// Returned by reference so that the host can put its own functions in. The script functions
// MessageDlg and ShowMessage look here at each call and cope with an entry that isn't set.
TfsDialogs& fsDialogs() {
    static TfsDialogs d;
    return d;
}

// ------------------------------------------------------------------------------------------
// numbers as text

namespace {

// The decimal digits of |d| rounded to sig significant digits: digits and the exponent of the
// first one (d = 0.d1d2... x 10^(exp+1)).
void Digits(double d, int sig, std::string& digits, int& exp) {
    char buf[64];
    // The C library does the rounding and writes one digit before the point and sig - 1 after it.
    // The sign is dropped by fabs, so callers add it themselves. For 1234.5 and sig 6 the text is
    // "1.23450e+03", which gives the digits "123450" and exp 3.
    std::snprintf(buf, sizeof buf, "%.*e", sig - 1, std::fabs(d));
    digits.clear();
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits += *p;
    exp = std::atoi(p + 1);
}

// Fixed text of d with dec decimals: the value is first taken to 15 significant digits, then
// rounded in decimal with halves away from zero, as the run-time library does.
std::string FixedText(double d, int dec, bool thousands = false) {
    // NaN and the infinities have no digits to work on, so they leave before Digits is called.
    if (std::isnan(d)) return "Nan";
    if (std::isinf(d)) return d > 0 ? "+Inf" : "-Inf";
    if (dec < 0) dec = 0;
    // Between 0 and 30 decimals are produced; a request outside that range is pulled to its nearer
    // end.
    if (dec > 30) dec = 30;
    // Only a first guess at the sign: it is dropped again at the end when rounding leaves nothing
    // but zeros.
    bool neg = std::signbit(d) && d != 0;
    std::string dg;
    int exp;
    // Taking 15 digits first hides the binary error. 1.005 is stored slightly too small, but its
    // 15 digits are 100500000000000; with dec 2 three digits are kept, the next is 5, and the
    // result is 1.01.
    Digits(d, 15, dg, exp);
    // Zero has no first significant digit, so it is set to one digit "0" with exponent 0 and then
    // padded like other values.
    if (d == 0) {
        dg = "0";
        exp = 0;
    }
    // integer part digits: exp+1 (may be <= 0)
    int keep = exp + 1 + dec; // digits kept
    std::string all = dg;
    // The value is too small to reach even the rounding digit: 0.0001 with dec 2 has exp -4 and
    // keep -1, so the result is plain zeros. With keep 0, as for 0.005, the first digit still
    // decides, and the code below handles it.
    if (keep < 0) {
        all = "0";
        exp = 0;
        keep = 1 + dec;
        all.assign(std::size_t(keep), '0');
        neg = false;
    } else {
        // Places beyond the 15 digits are filled with zeros, so 1e20 gets its full length but no
        // invented digits.
        if (int(all.size()) < keep) all.append(std::size_t(keep - int(all.size())), '0');
        bool roundUp = int(all.size()) > keep && all[std::size_t(keep)] >= '5';
        all.resize(std::size_t(keep));
        if (roundUp) {
            int i = keep - 1;
            // The carry runs left through the nines. If it passes the first digit, a 1 is put in
            // front and the exponent grows: 9.99 with dec 1 keeps "99", turns into "100" with exp
            // 1 and comes out as 10.0. With keep 0 the loop doesn't run and the new 1 is the whole
            // result, so 0.005 gives 0.01.
            for (; i >= 0; --i) {
                if (all[std::size_t(i)] == '9')
                    all[std::size_t(i)] = '0';
                else {
                    ++all[std::size_t(i)];
                    break;
                }
            }
            if (i < 0) {
                all.insert(all.begin(), '1');
                ++exp;
            }
        }
        // Nothing was kept and nothing rounded up, as for 0.004 with dec 2; one digit is needed
        // for the split below.
        if (all.empty()) all = "0";
    }
    // The place of the decimal point within the digits. Zero or less means the number starts after
    // the point, and the missing zeros go in front: 0.05 has the digit "5" and intLen -1, so the
    // fraction is "05".
    int intLen = exp + 1;
    std::string ip, fp;
    if (intLen <= 0) {
        ip = "0";
        fp = std::string(std::size_t(-intLen), '0') + all;
    } else {
        ip = all.substr(0, std::size_t(intLen));
        fp = all.substr(std::size_t(intLen));
    }
    fp.resize(std::size_t(dec), '0');
    if (thousands) {
        std::string g;
        int cnt = 0;
        // Counted from the right; the test i > 0 avoids a comma before the first digit, so 123456
        // becomes 123,456 and not ,123,456.
        for (int i = int(ip.size()) - 1; i >= 0; --i) {
            g.insert(g.begin(), ip[std::size_t(i)]);
            if (++cnt % 3 == 0 && i > 0) g.insert(g.begin(), ',');
        }
        ip = g;
    }
    // A value that rounds to zero loses its minus: -0.001 with dec 2 is 0.00.
    bool allZero = std::all_of(ip.begin(), ip.end(), [](char c) { return c == '0' || c == ','; }) &&
                   std::all_of(fp.begin(), fp.end(), [](char c) { return c == '0'; });
    std::string r = (neg && !allZero ? "-" : "") + ip;
    if (dec > 0) r += "." + fp;
    return r;
}

// Scientific text with sig significant digits and an exponent of at least expDigits digits.
std::string SciText(double d, int sig, int expDigits, bool plusSign) {
    if (std::isnan(d)) return "Nan";
    if (std::isinf(d)) return d > 0 ? "+Inf" : "-Inf";
    if (sig < 1) sig = 1;
    // The mantissa has between 1 and 20 digits, so the text stays well inside the buffer.
    if (sig > 20) sig = 20;
    char buf[80];
    std::snprintf(buf, sizeof buf, "%.*E", sig - 1, d);
    std::string s = buf;
    std::size_t e = s.find('E');
    std::string mant = s.substr(0, e);
    // The exponent is read back as a number and padded afresh, because the C library chooses its
    // own digit count: 1234.5 with sig 5 and expDigits 3 is first 1.2345E+03 and then 1.2345E+003.
    // A minus is shown in both modes, a plus only on request.
    int ex = std::atoi(s.c_str() + e + 1);
    std::string es = std::to_string(std::abs(ex));
    while (int(es.size()) < expDigits) es.insert(es.begin(), '0');
    return mant + "E" + (ex < 0 ? "-" : plusSign ? "+" : "") + es;
}

} // namespace

// The text of one Write argument. With decimals of zero or more it is fixed-point, otherwise
// scientific; width is a minimum, filled with blanks on the left, and a longer fixed-point text
// isn't cut.
std::wstring fsFormatFloatField(double d, int width, int decimals) {
    std::string s;
    if (decimals >= 0)
        s = FixedText(d, decimals);
    else {
        // the default of Write: sign place, 17 significant digits, three-digit exponent
        s = SciText(d, 17, 3, true);
        // A blank takes the place of the minus, so positive and negative numbers have the same
        // length.
        if (!std::signbit(d)) s = " " + s;
        if (width > 0) {
            // a width shortens the mantissa (at least two digits)
            int sig = std::max(2, width - 8 + 1);
            // Eight places go to the sign, the first digit, the point and the five of "E+ddd"; the
            // rest are decimals. Width 12 gives sig 5 and " 1.2345E+003", exactly 12 characters.
            // From 17 digits on, the default text already in s is kept and only padded.
            if (sig < 17) {
                s = SciText(d, sig, 3, true);
                if (!std::signbit(d)) s = " " + s;
            }
        }
    }
    if (width > 0 && int(s.size()) < width) s.insert(0, std::size_t(width - int(s.size())), ' ');
    return FromU(Utf8ToU(s));
}

namespace {

TUStr U(const std::string& s) { return Utf8ToU(s); }

// Format('%d %s', [..]) of the run-time library.
TUStr FormatText(TUView fmt, const TValue& argsV) {
    std::vector<TValue> args;
    // An array supplies the arguments one by one; a single value that isn't an array counts as one
    // argument, and an empty value as none.
    const TValue& av = argsV.Deref();
    if (av.kind == vkArr)
        args = av.u.a->items;
    else if (av.kind != vkEmpty)
        args.push_back(av);
    TUStr out;
    std::size_t argi = 0;
    // Throws on every path, so the code after a call of bad() may rely on the condition it tested.
    // The return type is only there for form.
    auto bad = [&]() -> TUStr {
        throw EScriptError(L"Format '" + FromU(fmt) + L"' invalid or incompatible with argument", L"EConvertError");
    };
    // Arguments are used up from left to right through argi. Running out of them is a format
    // error; arguments left over at the end are ignored.
    auto next = [&]() -> const TValue& {
        if (argi >= args.size()) bad();
        return args[argi++].Deref();
    };
    for (std::size_t i = 0; i < fmt.size(); ++i) {
        TChar c = fmt[i];
        if (c != '%') {
            out += c;
            continue;
        }
        ++i;
        if (i >= fmt.size()) bad();
        if (fmt[i] == '%') {
            out += u'%';
            continue;
        }
        // [index:][-][width][.prec]type
        std::size_t save = i;
        int num = -1;
        auto readNum = [&]() -> int {
            if (i < fmt.size() && fmt[i] == '*') {
                ++i;
                return int(next().AsInt());
            }
            // Returns -1 when there is no number, which keeps a missing width or precision apart
            // from a written 0.
            if (i >= fmt.size() || fmt[i] < '0' || fmt[i] > '9') return -1;
            int v = 0;
            while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') {
                v = v * 10 + (fmt[i] - '0');
                // The limit keeps v from overflowing and a format text from asking for enormous
                // padding.
                if (v > 100000) bad();
                ++i;
            }
            return v;
        };
        num = readNum();
        // A leading number can be an argument index or a width, and only the colon tells them
        // apart. For "%8d" the 8 is read, no colon follows, i goes back to save, and the same
        // digits are read again as the width.
        if (i < fmt.size() && fmt[i] == ':') {
            // The index also sets where the following specifiers continue: '%1:s %s' with a, b, c
            // gives "b c". A missing number before the colon counts as 0.
            argi = std::size_t(std::max(0, num));
            ++i;
        } else {
            i = save;
        }
        bool left = false;
        if (i < fmt.size() && fmt[i] == '-') {
            left = true;
            ++i;
        }
        int width = readNum();
        int prec = -1;
        if (i < fmt.size() && fmt[i] == '.') {
            ++i;
            prec = readNum();
            // A point without a number means precision 0, so '%.f' shows no decimals.
            if (prec < 0) prec = 0;
        }
        if (i >= fmt.size()) bad();
        TChar t = fmt[i];
        t = TChar(qv::AsciiLower(wchar_t(t)));
        TUStr piece;
        const TValue& a = next();
        switch (t) {
            case 'd':
            case 'u': {
                // Floats are refused here rather than rounded; Booleans pass as numbers.
                if (a.kind != vkInt && a.kind != vkBool) bad();
                int64_t v = a.AsInt();
                bool neg = v < 0 && t == 'd';
                // The magnitude is formed in unsigned arithmetic, so the smallest Int64, which has
                // no positive partner, still prints correctly.
                uint64_t mag = neg ? uint64_t(0) - uint64_t(v) : uint64_t(v);
                // A negative number under %u shows its low 32 bits: -1 becomes 4294967295.
                if (t == 'u' && v < 0) mag = uint64_t(uint32_t(v));
                std::string digits = std::to_string(mag);
                // Precision is a minimum number of digits and doesn't count the sign: '%.5d' of
                // -42 is -00042.
                if (prec > 0 && int(digits.size()) < prec)
                    digits.insert(0, std::size_t(prec - int(digits.size())), '0');
                piece = U((neg ? "-" : "") + digits);
                break;
            }
            case 'x': {
                if (a.kind != vkInt) bad();
                char buf[32];
                int64_t v = a.u.i;
                // A value that fits in 32 bits and isn't marked isInt64 is cut to 32 bits, so an
                // ordinary -1 prints as FFFFFFFF and an Int64 -1 as sixteen F's. Booleans were
                // refused above, unlike under %d.
                std::snprintf(
                    buf, sizeof buf, "%llX",
                    (unsigned long long)(a.sub == isInt64 || v < INT32_MIN || v > UINT32_MAX ? uint64_t(v)
                                                                                             : uint64_t(uint32_t(v))));
                std::string h = buf;
                if (prec > 0 && int(h.size()) < prec) h.insert(0, std::size_t(prec - int(h.size())), '0');
                piece = U(h);
                break;
            }
            case 'f':
            case 'n': {
                if (!a.IsNumeric()) bad();
                // Two decimals unless a precision is given; 'n' differs from 'f' only in the
                // thousands commas.
                piece = U(FixedText(a.AsFloat(), prec < 0 ? 2 : prec, t == 'n'));
                break;
            }
            case 'e': {
                if (!a.IsNumeric()) bad();
                // Here the precision counts all digits of the mantissa, not the decimals: '%.3e'
                // of 1234.5 shows two places after the point.
                piece = U(SciText(a.AsFloat(), prec < 0 ? 17 : std::max(1, prec), 3, true));
                break;
            }
            case 'g': {
                if (!a.IsNumeric()) bad();
                double d = a.AsFloat();
                // Without a precision, or with 15 and more, the text is the same as that of
                // FloatToStr; only a shorter one goes through the C library.
                if (prec < 0 || prec >= 15) {
                    piece = FloatToUStr(d);
                } else {
                    char buf[64];
                    std::snprintf(buf, sizeof buf, "%.*G", prec < 1 ? 1 : prec, d);
                    piece = U(buf);
                }
                break;
            }
            case 's': {
                piece = a.AsUStr();
                // For texts the precision is a maximum: '%.3s' of 'abcdef' gives 'abc'. It counts
                // UTF-16 units.
                if (prec >= 0 && int(piece.size()) > prec) piece.resize(std::size_t(prec));
                break;
            }
            default:
                bad();
        }
        // The width is a minimum and is applied after the type's own precision, so a longer piece
        // stays whole.
        if (width > 0 && int(piece.size()) < width) {
            if (left)
                piece.append(std::size_t(width - int(piece.size())), u' ');
            else
                piece.insert(0, std::size_t(width - int(piece.size())), u' ');
        }
        out += piece;
    }
    return out;
}

// FormatFloat: sections "pos;neg;zero", placeholders 0 and #, one '.', ',' grouping, E+00.
TUStr FormatFloatText(TUView mask, double d) {
    // Splits the mask at semicolons outside quotes. The quote marks stay in the sections because
    // the passes below need them to tell literal text from placeholders.
    std::vector<TUStr> sections(1);
    bool inQuote = false;
    TChar quote = 0;
    for (TChar c : mask) {
        if (inQuote) {
            if (c == quote) inQuote = false;
            sections.back() += c;
            continue;
        }
        if (c == '"' || c == '\'') {
            inQuote = true;
            quote = c;
            sections.back() += c;
            continue;
        }
        if (c == ';') {
            sections.emplace_back();
            continue;
        }
        sections.back() += c;
    }
    TUStr sec = sections[0];
    bool useAbs = false;
    // The negative section brings its own sign marks, so the number is shown without a minus:
    // '0.00;(0.00)' turns -1.5 into (1.50). If the second section is missing or empty, the first
    // one is used and the minus stays.
    if (d < 0 && sections.size() > 1 && !sections[1].empty()) {
        sec = sections[1];
        useAbs = true;
    } else if (d == 0 && sections.size() > 2 && !sections[2].empty()) {
        sec = sections[2];
    }
    // An empty mask means the general format, the same text as FloatToStr.
    if (sec.empty()) return FloatToUStr(d);
    // analyse the placeholders
    int intZeros = 0, intDigits = 0, decZeros = 0, decDigits = 0;
    bool hasDot = false, group = false, sci = false;
    int expZeros = 0;
    bool expPlus = false;
    std::size_t firstPh = TUStr::npos, lastPh = 0;
    // Finds the stretch from the first to the last placeholder. The number goes there, and what
    // stands outside it is copied as literal text at the end. Quoted text is skipped, so a 0 or #
    // inside quotes isn't a placeholder.
    for (std::size_t i = 0; i < sec.size(); ++i) {
        TChar c = sec[i];
        if (c == '"' || c == '\'') {
            TChar q = c;
            for (++i; i < sec.size() && sec[i] != q; ++i) {}
            continue;
        }
        // An E starts an exponent only when a sign follows it; otherwise it is ordinary text. The
        // zeros after the sign give the minimum number of exponent digits.
        if ((c == 'E' || c == 'e') && i + 1 < sec.size() && (sec[i + 1] == '+' || sec[i + 1] == '-')) {
            sci = true;
            expPlus = sec[i + 1] == '+';
            std::size_t k = i + 2;
            while (k < sec.size() && sec[k] == '0') {
                ++expZeros;
                ++k;
            }
            lastPh = i;
            // i is left on the last character of the exponent, because the loop adds one itself.
            i = k - 1;
            continue;
        }
        if (c == '0' || c == '#') {
            if (firstPh == TUStr::npos) firstPh = i;
            lastPh = i;
            if (hasDot)
                ++(c == '0' ? decZeros : decDigits);
            else
                (c == '0' ? intZeros : intDigits)++;
            if (hasDot && c == '#') {}
        } else if (c == '.' && !hasDot) {
            hasDot = true;
            if (firstPh == TUStr::npos) firstPh = i;
            lastPh = i;
        } else if (c == ',') {
            group = true;
        }
    }
    // '#' after the dot count as optional decimals
    int decTotal = 0;
    {
        bool afterDot = false;
        for (std::size_t i = 0; i < sec.size(); ++i) {
            TChar c = sec[i];
            if (c == '"' || c == '\'') {
                TChar q = c;
                for (++i; i < sec.size() && sec[i] != q; ++i) {}
                continue;
            }
            if (sci && (c == 'E' || c == 'e')) break;
            if (c == '.')
                afterDot = true;
            else if (afterDot && (c == '0' || c == '#'))
                ++decTotal;
        }
    }
    // decTotal is the largest number of decimals shown and decZeros the smallest. The mask 0.0##
    // has 3 and 1, so 1.2345 gives 1.235 and 1.5 stays 1.5.
    decZeros = 0;
    {
        bool afterDot = false;
        for (TChar c : sec) {
            if (sci && (c == 'E' || c == 'e')) break;
            if (c == '.')
                afterDot = true;
            else if (afterDot && c == '0')
                ++decZeros;
        }
    }
    double v = useAbs ? std::fabs(d) : d;
    std::string body;
    if (sci) {
        // The integer placeholders say how many digits stand before the point, at least one, and
        // the exponent is lowered to match. '00.0E+00' with 1234.5 takes three digits, 123, puts
        // two of them in front and lowers exp from 3 to 2: 12.3E+02.
        int sig = std::max(1, intZeros + intDigits) + decTotal;
        std::string dg;
        int exp;
        Digits(v, std::min(sig, 18), dg, exp);
        int intCount = std::max(1, intZeros + intDigits);
        exp -= intCount - 1;
        std::string ip = dg.substr(0, std::size_t(intCount)), fp = dg.substr(std::size_t(intCount));
        while (int(fp.size()) > decZeros && !fp.empty() && fp.back() == '0') fp.pop_back();
        std::string es = std::to_string(std::abs(exp));
        while (int(es.size()) < expZeros) es.insert(es.begin(), '0');
        body = ip + (fp.empty() ? "" : "." + fp) + "E" + (exp < 0 ? "-" : expPlus ? "+" : "") + es;
        // Digits works without the sign, so it has to be added here; in the other branch FixedText
        // does it.
        if (std::signbit(v) && v != 0) body = "-" + body;
    } else {
        body = FixedText(v, decTotal, group);
        // trim optional decimals
        std::size_t dot = body.find('.');
        // FixedText wrote decTotal decimals; zeros beyond decZeros are optional and go. If none is
        // left, the point goes too: 0.## shows 2 as "2".
        if (dot != std::string::npos) {
            std::size_t minEnd = dot + 1 + std::size_t(decZeros);
            while (body.size() > minEnd && body.back() == '0') body.pop_back();
            if (body.back() == '.') body.pop_back();
        }
        // integer zeros: pad; no integer placeholder "0" and the integer part 0: drop it
        std::size_t dot2 = body.find('.');
        std::size_t intEnd = dot2 == std::string::npos ? body.size() : dot2;
        // The sign is set aside so that padding zeros land between it and the digits: 000 shows -7
        // as -007.
        std::size_t signLen = body[0] == '-' ? 1 : 0;
        std::string ip = body.substr(signLen, intEnd - signLen);
        std::string digitsOnly;
        for (char ch : ip)
            if (ch != ',') digitsOnly += ch;
        // Without a 0 before the point in the mask, a zero integer part isn't shown: #.## gives .5
        // for 0.5.
        if (intZeros == 0 && digitsOnly == "0") ip.clear();
        // The digits are counted without the commas, so grouping doesn't shorten the padding.
        while (int(digitsOnly.size()) < intZeros) {
            digitsOnly.insert(digitsOnly.begin(), '0');
            ip.insert(ip.begin(), '0');
        }
        body = body.substr(0, signLen) + ip + body.substr(intEnd);
        // The mask # drops the lone zero of the value 0 and would leave nothing, so a 0 is put
        // back.
        if (body == "-" || body.empty()) body = "0";
    }
    // put literals before and after the placeholders back
    TUStr prefix, suffix;
    // Quote marks are removed here while the text between them is kept; commas before the number
    // belong to the grouping and are left out.
    for (std::size_t i = 0; i < sec.size() && i < (firstPh == TUStr::npos ? sec.size() : firstPh); ++i)
        if (sec[i] != '"' && sec[i] != '\'' && sec[i] != ',') prefix += sec[i];
    if (firstPh != TUStr::npos) {
        std::size_t after = lastPh + 1;
        if (sci) {
            // lastPh is at the E, so the step passes the E and its sign, and the loop then passes
            // the exponent zeros. Without this they would appear again as literal text.
            after = lastPh + 2;
            while (after < sec.size() && sec[after] == '0') ++after;
        }
        for (std::size_t i = after; i < sec.size(); ++i)
            if (sec[i] != '"' && sec[i] != '\'') suffix += sec[i];
    }
    return prefix + U(body) + suffix;
}

// ------------------------------------------------------------------------------------------
// dates

constexpr double kUnixEpochDays = 25569.0;

// Turns a day number into a calendar date by counting years from 1 March, which puts the leap day
// at the end of the year. Eras are blocks of 400 years with 146097 days each. For 25569, z is
// 719468, era 4, doy 306 and mp 10, which gives 1 January 1970.
void DecodeDateDays(double days, int& y, int& m, int& d) {
    // floor, not a cast, so that the time of day on dates before day 0 doesn't push the result to
    // the next day.
    int64_t z = int64_t(std::floor(days)) - 25569 + 719468;
    // Integer division rounds towards zero; the shift for negative z makes it round down, so doe
    // stays between 0 and 146096.
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t yy = yoe + era * 400;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the year that began the March before, so one is added for
    // them.
    y = int(yy + (m <= 2 ? 1 : 0));
}

// The inverse of DecodeDateDays. Dates outside the years 1 to 9999 and days the month doesn't have
// are refused with a conversion error, so 29 February passes only in a leap year. 1 January 2000
// gives 36526.
double EncodeDateDays(int y, int m, int d) {
    if (m < 1 || m > 12 || d < 1 || d > 31 || y < 1 || y > 9999) ThrowConvert(L"Invalid argument to date encode");
    static const int mdays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > mdays[m - 1] + (m == 2 && leap ? 1 : 0)) ThrowConvert(L"Invalid argument to date encode");
    int64_t yy = m <= 2 ? y - 1 : y;
    int64_t era = (yy >= 0 ? yy : yy - 399) / 400;
    int64_t yoe = yy - era * 400;
    // Days before the month, counted from March: the formula gives 0 for March, 31 for April and
    // 61 for May. January and February come out as months 10 and 11 of the year before, hence yy
    // above.
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    int64_t days = era * 146097 + doe - 719468;
    return double(days) + kUnixEpochDays;
}

TUStr DateText(double dt, bool date, bool time) {
    int y, m, d;
    DecodeDateDays(dt, y, m, d);
    double frac = dt - std::floor(dt);
    int64_t secs = int64_t(std::llround(frac * 86400.0));
    // Rounding can reach a full day in the last half second. The date is already fixed by then, so
    // the time is held at 23:59:59 instead of showing hour 24.
    if (secs >= 86400) secs = 86399;
    char buf[64];
    std::string r;
    // The layout is the one ParseDateTime reads, so text written here for a date, with or without
    // a time, can be read back.
    if (date) {
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
        r = buf;
    }
    if (time) {
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", int(secs / 3600), int(secs / 60 % 60), int(secs % 60));
        if (!r.empty()) r += " ";
        r += buf;
    }
    return U(r);
}

// FormatDateTime of yyyy, yy, mm, m, dd, d, hh, h, nn, n, ss, s, zzz, am/pm not supported.
TUStr FormatDateTimeText(TUView fmt, double dt) {
    int y, mo, d;
    DecodeDateDays(dt, y, mo, d);
    double frac = dt - std::floor(dt);
    int64_t ms = int64_t(std::llround(frac * 86400000.0));
    // As in DateText, the last fraction of a millisecond isn't allowed to round up to a 24th hour.
    if (ms >= 86400000) ms = 86399999;
    int h = int(ms / 3600000), mi = int(ms / 60000 % 60), s = int(ms / 1000 % 60), z = int(ms % 1000);
    TUStr out;
    auto num = [&](int v, int w) {
        std::string t = std::to_string(v);
        while (int(t.size()) < w) t.insert(t.begin(), '0');
        out += U(t);
    };
    // Remembers that the last field was an hour, because M stands for both month and minute: in
    // 'hh:mm' it gives minutes, in 'yyyy-mm-dd' the month.
    bool lastHour = false;
    for (std::size_t i = 0; i < fmt.size();) {
        TUStr rest(fmt.substr(i));
        TUStr up = AsciiUpper(rest);
        // Letters are matched without regard to case, and in the chain below the longer form of a
        // letter is tested first, since "YYYY" also starts with "YY".
        auto starts = [&](const char16_t* p) { return up.rfind(p, 0) == 0; };
        if (rest[0] == '"' || rest[0] == '\'') {
            TChar q = rest[0];
            // Quoted text is copied as it stands, without its quotes. If the closing quote is
            // missing, the rest of the format is literal; i then passes the end and the loop
            // stops.
            std::size_t k = 1;
            while (k < rest.size() && rest[k] != q) out += rest[k++];
            i += k + 1;
            continue;
        }
        if (starts(u"YYYY")) {
            num(y, 4);
            i += 4;
        } else if (starts(u"YY")) {
            num(y % 100, 2);
            i += 2;
        } else if (starts(u"MM")) {
            if (lastHour)
                num(mi, 2);
            else
                num(mo, 2);
            i += 2;
            lastHour = false;
            continue;
        } else if (starts(u"M")) {
            if (lastHour)
                num(mi, 1);
            else
                num(mo, 1);
            i += 1;
            lastHour = false;
            continue;
        } else if (starts(u"DD")) {
            num(d, 2);
            i += 2;
        } else if (starts(u"D")) {
            num(d, 1);
            i += 1;
        } else if (starts(u"HH")) {
            num(h, 2);
            i += 2;
            lastHour = true;
            continue;
        } else if (starts(u"H")) {
            num(h, 1);
            i += 1;
            lastHour = true;
            continue;
        } else if (starts(u"NN")) {
            num(mi, 2);
            i += 2;
        } else if (starts(u"N")) {
            num(mi, 1);
            i += 1;
        } else if (starts(u"SS")) {
            num(s, 2);
            i += 2;
        } else if (starts(u"S")) {
            num(s, 1);
            i += 1;
        } else if (starts(u"ZZZ")) {
            num(z, 3);
            i += 3;
        } else if (starts(u"Z")) {
            num(z, 1);
            i += 1;
        } else {
            out += rest[0];
            i += 1;
        }
        // Blanks and colons may stand between the hour and the minutes; other fields or characters
        // handled here end the link. The hour branches skip this line with continue, or they would
        // clear their own mark.
        if (!(rest[0] == ' ' || rest[0] == ':')) lastHour = false;
    }
    return out;
}

// Reads a date, a date with a time, or a time alone. Returns false without setting out when the
// text is neither.
bool ParseDateTime(TUView s, double& out) {
    std::string a = ToUtf8(s);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
    int n = std::sscanf(a.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &se);
    // sscanf returns how many numbers it read, so three are enough for a date and the missing time
    // parts stay 0.
    if (n >= 3) {
        try {
            // EncodeDateDays throws for a date that doesn't exist; here that turns into a plain
            // false, and the caller words its own error.
            out = EncodeDateDays(y, mo, d) + (h * 3600 + mi * 60 + se) / 86400.0;
        } catch (...) {
            return false;
        }
        return true;
    }
    n = std::sscanf(a.c_str(), "%d:%d:%d", &h, &mi, &se);
    // A time alone needs hours and minutes: 12:30 gives 45000 seconds, or 0.5208 of a day.
    if (n >= 2) {
        out = (h * 3600 + mi * 60 + se) / 86400.0;
        return true;
    }
    return false;
}

// ------------------------------------------------------------------------------------------

TfsItem& Fn(TfsScript& g, const wchar_t* decl, TfsHandler h, const wchar_t* cat = L"") {
    return g.AddMethod(decl, std::move(h), cat);
}

TValue S(TUView s) { return TValue::Str(s); }
TValue S(const std::wstring& s) { return TValue::Str(s); }

// Follows a reference first, so the text is that of the variable's value when the argument was
// passed by reference.
TUStr ArgU(TfsCall& c, int i) { return c.Arg(i).Deref().AsUStr(); }

// Removes blanks and also control characters, as everything up to the blank counts. A text of
// nothing else becomes empty: b reaches e and the second loop has nothing to do.
TUStr TrimU(TUView s, bool l, bool r) {
    std::size_t b = 0, e = s.size();
    if (l)
        while (b < e && s[b] <= ' ') ++b;
    if (r)
        while (e > b && s[e - 1] <= ' ') --e;
    return TUStr(s.substr(b, e - b));
}

// Each code unit is replaced by exactly one other, so the length and all positions stay the same.
// ReplaceU depends on that.
TUStr UpperU(TUView s) {
    // letters of the Basic Latin, Latin-1 and Cyrillic blocks
    TUStr r(s);
    for (TChar& c : r) {
        if (c >= 'a' && c <= 'z')
            c = TChar(c - 32); // seam-check: allow case-fold — AnsiUpperCase's own rule (Latin-1, Cyrillic)
        else if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
            c = TChar(c - 32);
        else if (c >= 0x430 && c <= 0x44F)
            c = TChar(c - 32);
        else if (c >= 0x450 && c <= 0x45F)
            c = TChar(c - 80);
    }
    return r;
}
// The mirror of UpperU with the same blocks and distances. 0xD7, the multiplication sign, lies
// among the Latin-1 capitals but isn't a letter, as 0xF7 isn't in UpperU.
TUStr LowerU(TUView s) {
    TUStr r(s);
    for (TChar& c : r) {
        if (c >= 'A' && c <= 'Z')
            c = TChar(c + 32); // seam-check: allow case-fold — AnsiLowerCase's own rule (Latin-1, Cyrillic)
        else if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
            c = TChar(c + 32);
        else if (c >= 0x410 && c <= 0x42F)
            c = TChar(c + 32);
        else if (c >= 0x400 && c <= 0x40F)
            c = TChar(c + 80);
    }
    return r;
}

// Compares after AsciiUpper on both sides. Only the sign of the result has a meaning; script
// functions that return it cut it down to -1, 0 or 1 first.
int CompareTextU(TUView a, TUView b) {
    TUStr x = AsciiUpper(a), y = AsciiUpper(b);
    int c = x.compare(y);
    return c;
}

TUStr ReplaceU(TUView s, TUView from, TUView to, bool all, bool ignoreCase) {
    // An empty pattern is found at every place without moving pos on, so the loop below would not
    // end.
    if (from.empty()) return TUStr(s);
    // The search runs in a folded copy, while the output is cut from s itself. So text outside the
    // matches keeps its case, and the positions agree because folding doesn't change the length.
    TUStr hay = ignoreCase ? UpperU(s) : TUStr(s);
    TUStr needle = ignoreCase ? UpperU(from) : TUStr(from);
    TUStr out;
    std::size_t pos = 0;
    for (;;) {
        std::size_t f = hay.find(needle, pos);
        if (f == TUStr::npos) break;
        out.append(s.substr(pos, f - pos));
        out.append(to);
        // Goes on behind the match in the source, so inserted text isn't searched again: replacing
        // a by aa in aba gives aabaa.
        pos = f + needle.size();
        if (!all) break;
    }
    out.append(s.substr(pos));
    return out;
}

// A string list with the sorted flag of the run-time library's TStringList.
class TfsStringList : public TStringList {
public:
    // These settings exist only in this class. Lists made by a script's TStringList.Create have
    // them; a host's own list doesn't, so the handlers below test the type before using them.
    bool sorted = false;
    bool caseSensitive = false;
    int dupes = 0; // dupIgnore 0, dupAccept 1, dupError 2

    int Compare(const std::wstring& a, const std::wstring& b) const {
        return caseSensitive ? a.compare(b) : CompareTextU(ToU(a), ToU(b));
    }
    // Sorts a copy and fills the list anew. The sort is stable, so lines that differ only in case
    // keep their order when case is ignored.
    void SortAll() {
        std::vector<std::wstring> items;
        for (int i = 0; i < Count(); ++i) items.push_back(Get(i));
        std::stable_sort(items.begin(), items.end(),
                         [&](const std::wstring& a, const std::wstring& b) { return Compare(a, b) < 0; });
        Clear();
        for (auto& s : items) Insert(Count(), s);
    }
    // A binary search for the first line that isn't less than s. It needs a list already in the
    // order of Compare. An equal line is handled by dupes: 0 returns its index and adds nothing, 2
    // throws, and 1 inserts the new line before it.
    int AddSorted(const std::wstring& s) {
        int lo = 0, hi = Count();
        while (lo < hi) {
            int mid = (lo + hi) / 2;
            if (Compare(Get(mid), s) < 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo < Count() && Compare(Get(lo), s) == 0) {
            if (dupes == 0) return lo;
            if (dupes == 2) throw EScriptError(L"String list does not allow duplicates", L"EStringListError");
        }
        Insert(lo, s);
        return lo;
    }
};

// The cast gives null for a missing object as well as for one of another class, so both end in the
// same script error.
TStrings* AsStrings(TfsCall& c) {
    auto* s = dynamic_cast<TStrings*>(c.instance);
    if (!s) throw EScriptError(L"Invalid class typecast", L"EInvalidCast");
    return s;
}

// Takes the index as 64 bits, so a huge number from the script is refused and not cut down to a
// small valid one.
int CheckIndex(TStrings* s, int64_t i) {
    if (i < 0 || i >= s->Count())
        throw EScriptError(L"List index out of bounds (" + std::to_wstring(i) + L")", L"EStringListError");
    return int(i);
}

// The part before the first '='; a line without one has an empty name.
std::wstring NameOf(const std::wstring& line) {
    std::size_t eq = line.find(L'=');
    return eq == std::wstring::npos ? std::wstring() : line.substr(0, eq);
}

std::wstring CommaTextOf(TStrings* s) {
    std::wstring r;
    for (int i = 0; i < s->Count(); ++i) {
        std::wstring item = s->Get(i);
        // Quotes are needed where the bare text would be read back differently: for an empty line
        // and for blanks, commas and quotes. Inner quotes are doubled, so the lines a, b c and d"e
        // become a,"b c","d""e".
        bool quote = item.empty() || item.find_first_of(L" ,\"") != std::wstring::npos;
        if (i) r += L',';
        if (quote) {
            r += L'"';
            for (wchar_t ch : item) {
                if (ch == L'"') r += L'"';
                r += ch;
            }
            r += L'"';
        } else {
            r += item;
        }
    }
    return r;
}

// Replaces the whole list. Two commas in a row give an empty line, while a comma at the very end
// adds none.
void SetCommaText(TStrings* s, const std::wstring& t) {
    s->Clear();
    std::size_t i = 0;
    while (i < t.size()) {
        while (i < t.size() && t[i] == L' ') ++i;
        if (i >= t.size()) break;
        std::wstring item;
        if (t[i] == L'"') {
            ++i;
            while (i < t.size()) {
                if (t[i] == L'"') {
                    // A doubled quote inside quotes is one quote of the text; a single one closes
                    // the item, and what follows up to the next comma is passed over.
                    if (i + 1 < t.size() && t[i + 1] == L'"') {
                        item += L'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += t[i++];
            }
            while (i < t.size() && t[i] != L',') ++i;
        } else {
            while (i < t.size() && t[i] != L',' && t[i] != L' ') item += t[i++];
            while (i < t.size() && t[i] != L',') ++i;
        }
        s->Add(item);
        if (i < t.size() && t[i] == L',') ++i;
    }
}

TStream* AsStream(TfsCall& c) {
    auto* s = dynamic_cast<TStream*>(c.instance);
    if (!s) throw EScriptError(L"Invalid class typecast", L"EInvalidCast");
    return s;
}

} // namespace

void RegisterXmlClasses(TfsScript& g); // ScriptXml.cpp

// Fills the script g with the library. Each function is a declaration in the script language
// together with its handler, and the handler reads its arguments by position. So a change in the
// order of parameters must be made in both. Ancestor classes are added before the classes derived
// from them.
void RegisterStandardLibrary(TfsScript& g) {
    // ---- base classes
    TfsClassVariable* obj = g.AddClass(L"TObject", L"");
    obj->AddConstructor(L"constructor Create", [](TfsCall& c) -> TValue {
        // The class named in the script decides what is built: its native factory if it has one,
        // with components made without an owner, and otherwise a plain TObject that just carries
        // the script class.
        if (c.classVar && c.classVar->NativeClass()) {
            const TClassInfo* ci = c.classVar->NativeClass();
            if (ci->createPersistent) return fsObjectValue(ci->createPersistent(), c.classVar);
            if (ci->createComponent) return fsObjectValue(ci->createComponent(nullptr), c.classVar);
        }
        return fsObjectValue(new TObject, c.classVar);
    });
    // Free: objects the script made (or components, which leave their owner); others, such as
    // the lines of a memo, belong to the host and are refused
    auto freeObj = [](TfsScript* script, TObject* o) {
        // Freeing nil does nothing, so a script may call it without a test.
        if (!o) return;
        TfsScript* owner = nullptr;
        // An object may have been adopted by the calling script or by one of its parents, so the
        // search goes up the chain and stops at the first that owns it.
        for (TfsScript* s = script; s; s = s->Parent())
            if (s->Owns(o)) {
                owner = s;
                break;
            }
        if (!owner && !dynamic_cast<TComponent*>(o))
            throw EScriptError(L"The object is not one the script may free", L"EInvalidPointer");
        // The order counts: the owning script gives the object up and the object is forgotten
        // while it still exists, and only then is it deleted. Otherwise the script would still
        // hold an object that is gone.
        if (owner) owner->ReleaseAdopted(o);
        fsForgetObject(o);
        delete o;
    };
    obj->AddMethod(L"procedure Free", [freeObj](TfsCall& c) -> TValue {
        freeObj(c.script, c.instance);
        return TValue();
    });
    Fn(g, L"procedure FreeAndNil(var Obj: TObject)", [freeObj](TfsCall& c) -> TValue {
        TObject* o = fsObject(c.Arg(0));
        // The variable is set to nil before the object is freed, so it is nil even if the freeing
        // is refused with an error. The pointer had to be read first.
        c.SetArg(0, TValue::Object(0));
        freeObj(c.script, o);
        return TValue();
    });
    // Exceptions are asked first, because many script classes share one native type and the object
    // itself holds the name. Next come persistent objects with their native name, then the class
    // noted for the script value.
    obj->AddMethod(L"function ClassName: string", [](TfsCall& c) -> TValue {
        if (auto* e = dynamic_cast<TfsException*>(c.instance)) return S(e->ClassName);
        if (auto* p = dynamic_cast<TPersistent*>(c.instance)) return S(p->ClassName());
        TfsClassVariable* cls = fsObjectClass(c.self);
        return S(cls ? cls->Name() : std::wstring(L"TObject"));
    });

    TfsClassVariable* exc = g.AddClass(L"Exception", L"TObject");
    fsBindNative(typeid(TfsException), L"Exception");
    // One native type serves all exception classes; the name of the class being created is stored
    // in the object, and ClassName reads it from there.
    auto excCtor = [](TfsCall& c) -> TValue {
        auto* e = new TfsException;
        e->Message = c.StrArg(0);
        e->ClassName = c.classVar ? c.classVar->Name() : L"Exception";
        return fsObjectValue(e, c.classVar);
    };
    exc->AddConstructor(L"constructor Create(const Msg: string)", excCtor);
    exc->AddConstructor(L"constructor CreateFmt(const Msg: string; const Args: array of const)",
                        [](TfsCall& c) -> TValue {
                            auto* e = new TfsException;
                            e->Message = FromU(FormatText(ArgU(c, 0), c.Arg(1)));
                            e->ClassName = c.classVar ? c.classVar->Name() : L"Exception";
                            return fsObjectValue(e, c.classVar);
                        });
    exc->AddProperty(
        L"Message", L"string",
        [](TfsCall& c) -> TValue {
            auto* e = dynamic_cast<TfsException*>(c.instance);
            return e ? S(e->Message) : S(std::wstring());
        },
        [](TfsCall& c) -> TValue {
            if (auto* e = dynamic_cast<TfsException*>(c.instance)) e->Message = c.StrArg(0);
            return TValue();
        });
    // Class and ancestor. In the table an ancestor stands before the classes that use it, as
    // EListError does before EStringListError, so its name is already registered when it is
    // needed; new rows should keep to that.
    const wchar_t* const kExceptions[][2] = {
        {L"EAbort", L"Exception"},
        {L"EConvertError", L"Exception"},
        {L"EIntError", L"Exception"},
        {L"EDivByZero", L"EIntError"},
        {L"ERangeError", L"EIntError"},
        {L"EIntOverflow", L"EIntError"},
        {L"EMathError", L"Exception"},
        {L"EZeroDivide", L"EMathError"},
        {L"EInvalidOp", L"EMathError"},
        {L"EOverflow", L"EMathError"},
        {L"EUnderflow", L"EMathError"},
        {L"EInvalidCast", L"Exception"},
        {L"EVariantError", L"Exception"},
        {L"EVariantTypeCastError", L"EVariantError"},
        {L"EVariantInvalidOpError", L"EVariantError"},
        {L"EOutOfMemory", L"Exception"},
        {L"EStackOverflow", L"Exception"},
        {L"EAccessViolation", L"Exception"},
        {L"EInvalidPointer", L"Exception"},
        {L"EListError", L"Exception"},
        {L"EStringListError", L"EListError"},
        {L"EScriptError", L"Exception"},
        {L"EInOutError", L"Exception"},
        {L"EStreamError", L"Exception"},
        {L"EFOpenError", L"EStreamError"},
        {L"EFCreateError", L"EStreamError"},
        {L"EReadError", L"EStreamError"},
        {L"EWriteError", L"EStreamError"},
        {L"EXMLError", L"Exception"},
    };
    for (auto& e : kExceptions) g.AddClass(e[0], e[1]);

    TfsClassVariable* pers = g.AddClass(L"TPersistent", L"TObject", &TPersistent::StaticClass());
    pers->AddMethod(L"procedure Assign(Source: TPersistent)", [](TfsCall& c) -> TValue {
        auto* dst = dynamic_cast<TPersistent*>(c.instance);
        auto* src = dynamic_cast<TPersistent*>(fsObject(c.Arg(0)));
        // Either side may be nil or of another class; both cases are refused before anything is
        // copied.
        if (!dst || !src) throw EScriptError(L"Invalid class typecast", L"EInvalidCast");
        dst->Assign(*src);
        return TValue();
    });

    TfsClassVariable* comp = g.AddClass(L"TComponent", L"TPersistent", &TComponent::StaticClass());
    comp->AddConstructor(L"constructor Create(AOwner: TComponent)", [](TfsCall& c) -> TValue {
        auto* owner = dynamic_cast<TComponent*>(fsObject(c.Arg(0)));
        const TClassInfo* ci = c.classVar ? c.classVar->NativeClass() : nullptr;
        // A class without a native one of its own borrows that of its nearest ancestor.
        for (TfsClassVariable* k = c.classVar; !ci && k; k = k->Ancestor()) ci = k->NativeClass();
        // Having a native class isn't enough: without a factory for components the class can't be
        // created from a script.
        if (!ci || !ci->createComponent)
            throw EScriptError(L"Cannot create an object of class " + (c.classVar ? c.classVar->Name() : L"?"));
        return fsObjectValue(ci->createComponent(owner));
    });
    comp->AddProperty(
        L"Name", L"string", [](TfsCall& c) -> TValue { return S(dynamic_cast<TComponent*>(c.instance)->Name()); },
        [](TfsCall& c) -> TValue {
            // A name that the component refuses comes as EReflectError; it is passed on as
            // EScriptError, the error type used by the handlers here.
            try {
                dynamic_cast<TComponent*>(c.instance)->SetName(c.StrArg(0));
            } catch (const EReflectError& e) {
                throw EScriptError(e.Message());
            }
            return TValue();
        });
    comp->AddProperty(
        L"Tag", L"Integer",
        [](TfsCall& c) -> TValue {
            // Marked as Int64 because the tag is as wide as a pointer and may not fit in 32 bits.
            return TValue::Int(int64_t(dynamic_cast<TComponent*>(c.instance)->Tag()), isInt64);
        },
        [](TfsCall& c) -> TValue {
            dynamic_cast<TComponent*>(c.instance)->SetTag(std::intptr_t(c.IntArg(0)));
            return TValue();
        });
    comp->AddProperty(L"Owner", L"TComponent", [](TfsCall& c) -> TValue {
        return fsObjectValue(dynamic_cast<TComponent*>(c.instance)->Owner());
    });

    // ---- string lists
    TfsClassVariable* strs = g.AddClass(L"TStrings", L"TPersistent", &TStrings::StaticClass());
    strs->AddMethod(L"function Add(const S: string): Integer", [](TfsCall& c) -> TValue {
        TStrings* s = AsStrings(c);
        // A sorted list chooses the place itself, and the result is that place, or the index of
        // the existing line when duplicates are ignored.
        if (auto* sl = dynamic_cast<TfsStringList*>(s); sl && sl->sorted)
            return TValue::Int(sl->AddSorted(c.StrArg(0)));
        return TValue::Int(s->Add(c.StrArg(0)));
    });
    strs->AddMethod(L"procedure Insert(Index: Integer; const S: string)", [](TfsCall& c) -> TValue {
        TStrings* s = AsStrings(c);
        int64_t i = c.IntArg(0);
        // Unlike in CheckIndex, an index equal to Count is allowed; it means the end of the list.
        if (i < 0 || i > s->Count())
            throw EScriptError(L"List index out of bounds (" + std::to_wstring(i) + L")", L"EStringListError");
        s->Insert(int(i), c.StrArg(1));
        return TValue();
    });
    strs->AddMethod(L"procedure Delete(Index: Integer)", [](TfsCall& c) -> TValue {
        TStrings* s = AsStrings(c);
        s->Delete(CheckIndex(s, c.IntArg(0)));
        return TValue();
    });
    strs->AddMethod(L"procedure Clear", [](TfsCall& c) -> TValue {
        AsStrings(c)->Clear();
        return TValue();
    });
    strs->AddMethod(L"function IndexOf(const S: string): Integer",
                    [](TfsCall& c) -> TValue { return TValue::Int(AsStrings(c)->IndexOf(c.StrArg(0))); });
    strs->AddMethod(L"function IndexOfName(const Name: string): Integer", [](TfsCall& c) -> TValue {
        TStrings* s = AsStrings(c);
        std::wstring n = c.StrArg(0);
        for (int i = 0; i < s->Count(); ++i)
            if (CompareTextU(ToU(NameOf(s->Get(i))), ToU(n)) == 0) return TValue::Int(i);
        return TValue::Int(-1);
    });
    strs->AddMethod(L"procedure Exchange(Index1, Index2: Integer)", [](TfsCall& c) -> TValue {
        TStrings* s = AsStrings(c);
        // Both indices are checked before the first change, so an error leaves the list as it was.
        // The first line is copied because the next step overwrites it.
        int a = CheckIndex(s, c.IntArg(0)), b = CheckIndex(s, c.IntArg(1));
        std::wstring x = s->Get(a);
        s->Put(a, s->Get(b));
        s->Put(b, x);
        return TValue();
    });
    strs->AddMethod(L"procedure Move(CurIndex, NewIndex: Integer)", [](TfsCall& c) -> TValue {
        TStrings* s = AsStrings(c);
        // NewIndex is the place in the finished list: moving 0 to 2 in a, b, c first leaves b, c
        // and then gives b, c, a. Since it was below the old Count, it is still a valid place to
        // insert after the deletion.
        int a = CheckIndex(s, c.IntArg(0)), b = CheckIndex(s, c.IntArg(1));
        std::wstring x = s->Get(a);
        s->Delete(a);
        s->Insert(b, x);
        return TValue();
    });
    // Accepted so that scripts which bracket their changes with these calls run; there is nothing
    // to do in either.
    strs->AddMethod(L"procedure BeginUpdate", [](TfsCall&) -> TValue { return TValue(); });
    strs->AddMethod(L"procedure EndUpdate", [](TfsCall&) -> TValue { return TValue(); });
    strs->AddMethod(L"procedure LoadFromFile(const FileName: string)", [](TfsCall& c) -> TValue {
        std::wstring text;
        // The file is read completely before the list is touched, so a failure leaves the old
        // lines in place.
        if (!LoadFileText(c.StrArg(0), text))
            throw EScriptError(L"Cannot open file \"" + c.StrArg(0) + L"\"", L"EFOpenError");
        AsStrings(c)->SetText(text);
        return TValue();
    });
    strs->AddMethod(L"procedure SaveToFile(const FileName: string)", [](TfsCall& c) -> TValue {
        std::string u = ToUtf8(ToU(AsStrings(c)->Text()));
        // Written as UTF-8 with the byte order mark EF BB BF in front.
        if (!SaveFileBytes(c.StrArg(0), "\xEF\xBB\xBF" + u))
            throw EScriptError(L"Cannot create file \"" + c.StrArg(0) + L"\"", L"EFCreateError");
        return TValue();
    });
    strs->AddProperty(L"Count", L"Integer", [](TfsCall& c) -> TValue { return TValue::Int(AsStrings(c)->Count()); });
    strs->AddProperty(
        L"Text", L"string", [](TfsCall& c) -> TValue { return S(AsStrings(c)->Text()); },
        [](TfsCall& c) -> TValue {
            AsStrings(c)->SetText(c.StrArg(0));
            // New text arrives in its own order, so a sorted list has to be put in order again or
            // the binary searches would go wrong.
            if (auto* sl = dynamic_cast<TfsStringList*>(AsStrings(c)); sl && sl->sorted) sl->SortAll();
            return TValue();
        });
    strs->AddProperty(
        L"CommaText", L"string", [](TfsCall& c) -> TValue { return S(CommaTextOf(AsStrings(c))); },
        [](TfsCall& c) -> TValue {
            SetCommaText(AsStrings(c), c.StrArg(0));
            return TValue();
        });
    strs->AddDefaultProperty(L"Strings", L"Integer", L"string", [](TfsCall& c) -> TValue {
        TStrings* s = AsStrings(c);
        int i = CheckIndex(s, c.IntArg(0));
        // One handler serves reading and writing; the name it was called by tells which. For
        // writing, the new text is the second argument, after the index.
        if (c.name == L"STRINGS.SET") {
            s->Put(i, c.StrArg(1));
            return TValue();
        }
        return S(s->Get(i));
    });
    strs->AddIndexProperty(
        L"Names", L"Integer", L"string",
        [](TfsCall& c) -> TValue {
            TStrings* s = AsStrings(c);
            return S(NameOf(s->Get(CheckIndex(s, c.IntArg(0)))));
        },
        true);
    strs->AddIndexProperty(
        L"ValueFromIndex", L"Integer", L"string",
        [](TfsCall& c) -> TValue {
            TStrings* s = AsStrings(c);
            std::wstring line = s->Get(CheckIndex(s, c.IntArg(0)));
            // Divides at the first '=', so the value may hold more of them: a=b=c has the value
            // b=c.
            std::size_t eq = line.find(L'=');
            return S(eq == std::wstring::npos ? std::wstring() : line.substr(eq + 1));
        },
        true);
    strs->AddIndexProperty(L"Values", L"string", L"string", [](TfsCall& c) -> TValue {
        TStrings* s = AsStrings(c);
        std::wstring n = c.StrArg(0);
        int at = -1;
        // The first line with the name counts; later ones with the same name are neither read nor
        // changed.
        for (int i = 0; i < s->Count(); ++i)
            if (CompareTextU(ToU(NameOf(s->Get(i))), ToU(n)) == 0) {
                at = i;
                break;
            }
        if (c.name == L"VALUES.SET") {
            std::wstring v = c.StrArg(1);
            // Assigning an empty text removes the line, and does nothing if the name isn't there.
            // Otherwise the line is replaced or a new one added, with the name spelled as the
            // caller wrote it.
            if (v.empty()) {
                if (at >= 0) s->Delete(at);
            } else if (at >= 0) {
                s->Put(at, n + L"=" + v);
            } else {
                s->Add(n + L"=" + v);
            }
            return TValue();
        }
        // A missing name reads as an empty text, not as an error.
        if (at < 0) return S(std::wstring());
        std::wstring line = s->Get(at);
        return S(line.substr(line.find(L'=') + 1));
    });

    TfsClassVariable* sl = g.AddClass(L"TStringList", L"TStrings", &TStringList::StaticClass());
    sl->AddConstructor(L"constructor Create",
                       [](TfsCall& c) -> TValue { return fsObjectValue(new TfsStringList, c.classVar); });
    sl->AddMethod(L"procedure Sort", [](TfsCall& c) -> TValue {
        // For a list made by the host, the lines are sorted without regard to ASCII case and
        // written back in place, which leaves the number of lines unchanged.
        if (auto* s = dynamic_cast<TfsStringList*>(c.instance))
            s->SortAll();
        else {
            TStrings* st = AsStrings(c);
            std::vector<std::wstring> items;
            for (int i = 0; i < st->Count(); ++i) items.push_back(st->Get(i));
            std::stable_sort(items.begin(), items.end(), [](const std::wstring& a, const std::wstring& b) {
                return CompareTextU(ToU(a), ToU(b)) < 0;
            });
            for (int i = 0; i < st->Count(); ++i) st->Put(i, items[std::size_t(i)]);
        }
        return TValue();
    });
    // Works by halving, so the list must already be in the order of the same comparison. Index is
    // set in both cases: to the first equal line, or to the place where the text would have to be
    // inserted.
    sl->AddMethod(L"function Find(const S: string; var Index: Integer): Boolean", [](TfsCall& c) -> TValue {
        auto* s = dynamic_cast<TfsStringList*>(c.instance);
        TStrings* st = AsStrings(c);
        std::wstring x = c.StrArg(0);
        int lo = 0, hi = st->Count();
        auto cmp = [&](const std::wstring& a, const std::wstring& b) {
            return s ? s->Compare(a, b) : CompareTextU(ToU(a), ToU(b));
        };
        while (lo < hi) {
            int mid = (lo + hi) / 2;
            if (cmp(st->Get(mid), x) < 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        c.SetArg(1, TValue::Int(lo));
        return TValue::Bool(lo < st->Count() && cmp(st->Get(lo), x) == 0);
    });
    sl->AddProperty(
        L"Sorted", L"Boolean",
        [](TfsCall& c) -> TValue {
            auto* s = dynamic_cast<TfsStringList*>(c.instance);
            return TValue::Bool(s && s->sorted);
        },
        [](TfsCall& c) -> TValue {
            if (auto* s = dynamic_cast<TfsStringList*>(c.instance)) {
                s->sorted = c.BoolArg(0);
                // Sorting at once gives AddSorted the ordered list it relies on. Switching the
                // property off leaves the lines in their present order.
                if (s->sorted) s->SortAll();
            }
            return TValue();
        });
    sl->AddProperty(
        L"CaseSensitive", L"Boolean",
        [](TfsCall& c) -> TValue {
            // A list without these settings reads as False, and writing to it is ignored; Sorted
            // and Duplicates behave alike.
            auto* s = dynamic_cast<TfsStringList*>(c.instance);
            return TValue::Bool(s && s->caseSensitive);
        },
        [](TfsCall& c) -> TValue {
            if (auto* s = dynamic_cast<TfsStringList*>(c.instance)) s->caseSensitive = c.BoolArg(0);
            return TValue();
        });
    sl->AddProperty(
        L"Duplicates", L"TDuplicates",
        [](TfsCall& c) -> TValue {
            auto* s = dynamic_cast<TfsStringList*>(c.instance);
            return TValue::Int(s ? s->dupes : 0);
        },
        [](TfsCall& c) -> TValue {
            if (auto* s = dynamic_cast<TfsStringList*>(c.instance)) s->dupes = int(c.IntArg(0));
            return TValue();
        });
    // The order of the names gives their values 0, 1 and 2, which AddSorted compares with dupes.
    g.AddEnum(L"TDuplicates", L"dupIgnore, dupAccept, dupError");

    // ---- streams
    TfsClassVariable* st = g.AddClass(L"TStream", L"TObject");
    // Ties native stream types to script class names; two of them, the memory stream and its
    // read-only relative TReadMemStream, go under the same name.
    fsBindNative(typeid(TMemoryStream), L"TMemoryStream");
    fsBindNative(typeid(TReadMemStream), L"TMemoryStream");
    fsBindNative(typeid(TFileStream), L"TFileStream");
    fsBindNative(typeid(TStringStream), L"TStringStream");
    st->AddProperty(
        L"Position", L"Int64", [](TfsCall& c) -> TValue { return TValue::Int(AsStream(c)->Position(), isInt64); },
        [](TfsCall& c) -> TValue {
            AsStream(c)->SetPosition(c.IntArg(0));
            return TValue();
        });
    st->AddProperty(
        L"Size", L"Int64", [](TfsCall& c) -> TValue { return TValue::Int(AsStream(c)->Size(), isInt64); },
        [](TfsCall& c) -> TValue {
            AsStream(c)->SetSize(c.IntArg(0));
            return TValue();
        });
    st->AddMethod(L"function Seek(Offset: Int64; Origin: Word): Int64", [](TfsCall& c) -> TValue {
        // Origin is limited to 0 to 2 before the cast, so no number from a script becomes an
        // undefined TOrigin. The values are those of the soFrom constants below.
        return TValue::Int(AsStream(c)->Seek(c.IntArg(0), TStream::TOrigin(std::clamp<int64_t>(c.IntArg(1), 0, 2))),
                           isInt64);
    });
    st->AddMethod(L"function CopyFrom(Source: TStream; Count: Int64): Int64", [](TfsCall& c) -> TValue {
        auto* src = dynamic_cast<TStream*>(fsObject(c.Arg(0)));
        if (!src) throw EScriptError(L"Invalid class typecast", L"EInvalidCast");
        return TValue::Int(AsStream(c)->CopyFrom(*src, c.IntArg(1)), isInt64);
    });
    TfsClassVariable* ms = g.AddClass(L"TMemoryStream", L"TStream");
    ms->AddConstructor(L"constructor Create",
                       [](TfsCall& c) -> TValue { return fsObjectValue(new TMemoryStream, c.classVar); });
    ms->AddMethod(L"procedure Clear", [](TfsCall& c) -> TValue {
        if (auto* m = dynamic_cast<TMemoryStream*>(c.instance)) m->Clear();
        return TValue();
    });
    ms->AddMethod(L"procedure LoadFromFile(const FileName: string)", [](TfsCall& c) -> TValue {
        auto* m = dynamic_cast<TMemoryStream*>(c.instance);
        // A stream of another class and a file that can't be read end in the same script error.
        if (!m || !m->LoadFromFile(c.StrArg(0)))
            throw EScriptError(L"Cannot open file \"" + c.StrArg(0) + L"\"", L"EFOpenError");
        return TValue();
    });
    ms->AddMethod(L"procedure SaveToFile(const FileName: string)", [](TfsCall& c) -> TValue {
        auto* m = dynamic_cast<TMemoryStream*>(c.instance);
        if (!m || !m->SaveToFile(c.StrArg(0)))
            throw EScriptError(L"Cannot create file \"" + c.StrArg(0) + L"\"", L"EFCreateError");
        return TValue();
    });
    TfsClassVariable* fsc = g.AddClass(L"TFileStream", L"TStream");
    fsc->AddConstructor(L"constructor Create(const FileName: string; Mode: Word)", [](TfsCall& c) -> TValue {
        return fsObjectValue(new TFileStream(c.StrArg(0), unsigned(c.IntArg(1))), c.classVar);
    });
    TfsClassVariable* ss = g.AddClass(L"TStringStream", L"TMemoryStream");
    ss->AddConstructor(L"constructor Create(const AString: string)",
                       [](TfsCall& c) -> TValue { return fsObjectValue(new TStringStream(c.StrArg(0)), c.classVar); });
    ss->AddProperty(L"DataString", L"string", [](TfsCall& c) -> TValue {
        auto* s = dynamic_cast<TStringStream*>(c.instance);
        return S(s ? s->DataString() : std::wstring());
    });
    g.AddConst(L"fmCreate", L"Integer", TValue::Int(0xFF00));
    g.AddConst(L"fmOpenRead", L"Integer", TValue::Int(0));
    g.AddConst(L"fmOpenWrite", L"Integer", TValue::Int(1));
    g.AddConst(L"fmOpenReadWrite", L"Integer", TValue::Int(2));
    // A bit apart from the open modes 0 to 2, so a script can combine it with one of them:
    // fmOpenWrite or fmShareDenyNone is $41.
    g.AddConst(L"fmShareDenyNone", L"Integer", TValue::Int(0x40));
    g.AddConst(L"soFromBeginning", L"Integer", TValue::Int(0));
    g.AddConst(L"soFromCurrent", L"Integer", TValue::Int(1));
    g.AddConst(L"soFromEnd", L"Integer", TValue::Int(2));

    // At this point the base classes, the string lists and the streams are all registered.
    RegisterXmlClasses(g);

    // ---- constants
    g.AddConst(L"MaxInt", L"Integer", TValue::Int(INT32_MAX));
    g.AddConst(L"MaxLongint", L"Integer", TValue::Int(INT32_MAX));
    g.AddConst(L"Null", L"Variant", TValue::Null());
    g.AddConst(L"Unassigned", L"Variant", TValue());
    g.AddConst(L"CRLF", L"string", TValue::Str(L"\r\n"));
    // Names and codes as text; std::stoi turns the codes into numbers when they are registered, so
    // the second column must hold digits.
    const wchar_t* const kVarTypes[][2] = {
        {L"varEmpty", L"0"},  {L"varNull", L"1"},     {L"varSmallint", L"2"},  {L"varInteger", L"3"},
        {L"varSingle", L"4"}, {L"varDouble", L"5"},   {L"varCurrency", L"6"},  {L"varDate", L"7"},
        {L"varOleStr", L"8"}, {L"varBoolean", L"11"}, {L"varVariant", L"12"},  {L"varByte", L"17"},
        {L"varInt64", L"20"}, {L"varString", L"256"}, {L"varUString", L"258"}, {L"varArray", L"8192"}};
    for (auto& v : kVarTypes) g.AddConst(v[0], L"Integer", TValue::Int(std::stoi(v[1])));
    // The order of the names fixes their bits: rfReplaceAll is bit 0 and rfIgnoreCase bit 1.
    // StringReplace tests exactly these, so the order must not change.
    g.AddEnum(L"TReplaceFlag", L"rfReplaceAll, rfIgnoreCase");
    g.AddEnumSet(L"TReplaceFlags", L"rfReplaceAll, rfIgnoreCase");
    // the dialog module
    g.AddEnum(L"TMsgDlgType", L"mtWarning, mtError, mtInformation, mtConfirmation, mtCustom");
    g.AddEnum(
        L"TMsgDlgBtn",
        L"mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose");
    g.AddEnumSet(
        L"TMsgDlgButtons",
        L"mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose");
    // Builds a set value from element numbers, which are the positions in the list of names above:
    // 0 and 1 are mbYes and mbNo, 3 is mbCancel. Only the first of the four words is filled, so
    // the numbers must stay below 64.
    auto bits = [](std::initializer_list<int> b) {
        uint64_t w[4] = {0, 0, 0, 0};
        for (int x : b) w[0] |= uint64_t(1) << x;
        return SetValue(w);
    };
    g.AddConst(L"mbYesNo", L"TMsgDlgButtons", bits({0, 1}));
    g.AddConst(L"mbYesNoCancel", L"TMsgDlgButtons", bits({0, 1, 3}));
    g.AddConst(L"mbOKCancel", L"TMsgDlgButtons", bits({2, 3}));
    g.AddConst(L"mbAbortRetryIgnore", L"TMsgDlgButtons", bits({4, 5, 6}));
    const wchar_t* const kResults[] = {L"mrNone", L"mrOk", L"mrCancel", L"mrAbort",   L"mrRetry",   L"mrIgnore",
                                       L"mrYes",  L"mrNo", L"mrAll",    L"mrNoToAll", L"mrYesToAll"};
    // The position in the table is the value: mrNone is 0, mrOk 1 and mrYesToAll 10. The bound
    // must match the number of names.
    for (int i = 0; i < 11; ++i) g.AddConst(kResults[i], L"Integer", TValue::Int(i));
    g.AddConst(L"mrClose", L"Integer", TValue::Int(11));
    Fn(
        g,
        L"function MessageDlg(const Msg: string; DlgType: TMsgDlgType; Buttons: TMsgDlgButtons; HelpCtx: Longint): "
        L"Integer",
        [](TfsCall& c) -> TValue {
            const TValue& b = c.Arg(2).Deref();
            // The buttons may come as a set or as a plain number with the same bits. Twelve
            // buttons fit easily in the 32 bits handed to the host.
            uint32_t btn = b.kind == vkSet ? uint32_t(b.u.set->bits[0]) : uint32_t(b.AsInt());
            auto& d = fsDialogs();
            // If the host has set no dialog, the answer is 1, the value of mrOk, so the script
            // goes on without waiting.
            return TValue::Int(d.messageDlg ? d.messageDlg(c.StrArg(0), int(c.IntArg(1)), btn, int(c.IntArg(3))) : 1);
        },
        L"ctOther");
    Fn(
        g, L"procedure ShowMessage(const Msg: string)",
        [](TfsCall& c) -> TValue {
            auto& d = fsDialogs();
            // Without a dialog from the host the message is dropped silently.
            if (d.showMessage) d.showMessage(c.StrArg(0));
            return TValue();
        },
        L"ctOther");

    // ---- conversions
    Fn(
        g, L"function IntToStr(I: Int64): string", [](TfsCall& c) -> TValue { return S(IntToUStr(c.IntArg(0))); },
        L"ctConv");
    Fn(
        g, L"function IntToHex(Value: Int64; Digits: Integer): string",
        [](TfsCall& c) -> TValue {
            char buf[32];
            int64_t v = c.IntArg(0);
            // Negative numbers within the 32-bit range print as 32-bit ones: IntToHex(-1, 4) is
            // FFFFFFFF. Lower ones show all sixteen digits. Digits is a minimum, so nothing is
            // cut.
            std::snprintf(buf, sizeof buf, "%llX",
                          (unsigned long long)(v < 0 && v >= INT32_MIN ? uint64_t(uint32_t(v)) : uint64_t(v)));
            std::string h = buf;
            int w = int(c.IntArg(1));
            if (int(h.size()) < w) h.insert(0, std::size_t(w - int(h.size())), '0');
            return S(U(h));
        },
        L"ctConv");
    // Shared by StrToInt and StrToInt64. The size of the number and not the function decides the
    // type of the result: '3000000000' comes back as an Int64 from both.
    auto strToInt = [](TfsCall& c) -> TValue {
        int64_t v;
        TUStr s = ArgU(c, 0);
        if (!TryUStrToInt(s, v)) ThrowConvert(L"'" + FromU(s) + L"' is not a valid integer value");
        return TValue::Int(v, v >= INT32_MIN && v <= INT32_MAX ? isInt32 : isInt64);
    };
    Fn(g, L"function StrToInt(const S: string): Integer", strToInt, L"ctConv");
    Fn(g, L"function StrToInt64(const S: string): Int64", strToInt, L"ctConv");
    Fn(
        g, L"function FloatToStr(Value: Extended): string",
        [](TfsCall& c) -> TValue { return S(FloatToUStr(c.FloatArg(0))); }, L"ctConv");
    Fn(
        g, L"function StrToFloat(const S: string): Extended",
        [](TfsCall& c) -> TValue {
            double d;
            TUStr s = ArgU(c, 0);
            if (!TryUStrToFloat(s, d)) ThrowConvert(L"'" + FromU(s) + L"' is not a valid floating point value");
            return TValue::Float(d);
        },
        L"ctConv");
    Fn(
        g, L"function BoolToStr(B: Boolean; UseBoolStrs: Boolean = False): string",
        [](TfsCall& c) -> TValue {
            bool b = c.BoolArg(0);
            // Words only on request; by default True is '-1' and False is '0'.
            if (c.BoolArg(1)) return S(std::wstring(b ? L"True" : L"False"));
            return S(std::wstring(b ? L"-1" : L"0"));
        },
        L"ctConv");
    Fn(
        g, L"function StrToBool(const S: string): Boolean",
        [](TfsCall& c) -> TValue { return TValue::Bool(c.Arg(0).Deref().AsBool()); }, L"ctConv");
    Fn(
        g, L"function VarToStr(const V: Variant): string",
        [](TfsCall& c) -> TValue {
            const TValue& v = c.Arg(0).Deref();
            // Null becomes an empty text here and doesn't reach the general conversion.
            if (v.kind == vkNull) return S(TUView());
            return S(v.AsUStr());
        },
        L"ctConv");
    Fn(
        g, L"function VarType(const V: Variant): Integer",
        [](TfsCall& c) -> TValue { return TValue::Int(VarTypeCode(c.Arg(0))); }, L"ctConv");
    Fn(
        g, L"function ValidInt(cInt: string): Boolean",
        [](TfsCall& c) -> TValue {
            int64_t v;
            // Uses the same test as StrToInt, so True means that StrToInt will accept the text.
            // ValidFloat stands in the same relation to StrToFloat.
            return TValue::Bool(TryUStrToInt(ArgU(c, 0), v));
        },
        L"ctConv");
    Fn(
        g, L"function ValidFloat(cFlt: string): Boolean",
        [](TfsCall& c) -> TValue {
            double d;
            return TValue::Bool(TryUStrToFloat(ArgU(c, 0), d));
        },
        L"ctConv");
    Fn(
        g, L"function Format(const Fmt: string; const Args: array of const): string",
        [](TfsCall& c) -> TValue { return S(FormatText(ArgU(c, 0), c.Arg(1))); }, L"ctFormat");
    Fn(
        g, L"function FormatFloat(const Format: string; Value: Extended): string",
        [](TfsCall& c) -> TValue { return S(FormatFloatText(ArgU(c, 0), c.FloatArg(1))); }, L"ctFormat");
    Fn(
        g, L"function FloatToStrF(Value: Extended; Format: Integer; Precision, Digits: Integer): string",
        [](TfsCall& c) -> TValue {
            // ffGeneral 0, ffExponent 1, ffFixed 2, ffNumber 3
            double v = c.FloatArg(0);
            // Precision matters only for the exponent format, where Digits is the least number of
            // exponent digits. For the fixed and number formats Digits is the number of decimals.
            // Other codes give the text of FloatToStr.
            int fmt = int(c.IntArg(1)), digits = int(c.IntArg(3));
            if (fmt == 2) return S(U(FixedText(v, digits)));
            if (fmt == 3) return S(U(FixedText(v, digits, true)));
            if (fmt == 1) return S(U(SciText(v, int(c.IntArg(2)), digits, true)));
            return S(FloatToUStr(v));
        },
        L"ctFormat");
    g.AddConst(L"ffGeneral", L"Integer", TValue::Int(0));
    g.AddConst(L"ffExponent", L"Integer", TValue::Int(1));
    g.AddConst(L"ffFixed", L"Integer", TValue::Int(2));
    g.AddConst(L"ffNumber", L"Integer", TValue::Int(3));

    // ---- strings
    Fn(
        g, L"function Pos(const SubStr, S: string): Integer",
        [](TfsCall& c) -> TValue {
            TUStr sub = ArgU(c, 0), s = ArgU(c, 1);
            // find would report an empty SubStr at the start, which would read as 1; here it
            // counts as not found. Positions are 1-based, so 0 is free to mean "not there".
            if (sub.empty()) return TValue::Int(0);
            std::size_t f = s.find(sub);
            return TValue::Int(f == TUStr::npos ? 0 : int64_t(f) + 1);
        },
        L"ctString");
    Fn(
        g, L"function PosEx(const SubStr, S: string; Offset: Integer = 1): Integer",
        [](TfsCall& c) -> TValue {
            TUStr sub = ArgU(c, 0), s = ArgU(c, 1);
            int64_t off = c.IntArg(2);
            // Offset is 1-based and has to lie within the text. The result counts from the start
            // of S, not from Offset: PosEx('a', 'banana', 3) is 4.
            if (sub.empty() || off < 1 || off > int64_t(s.size())) return TValue::Int(0);
            std::size_t f = s.find(sub, std::size_t(off - 1));
            return TValue::Int(f == TUStr::npos ? 0 : int64_t(f) + 1);
        },
        L"ctString");
    // Uses AsciiUpper, while AnsiUpperCase below goes through UpperU and so changes Latin-1 and
    // Cyrillic letters as well.
    Fn(
        g, L"function UpperCase(const S: string): string",
        [](TfsCall& c) -> TValue { return S(AsciiUpper(ArgU(c, 0))); }, L"ctString");
    Fn(
        g, L"function LowerCase(const S: string): string",
        [](TfsCall& c) -> TValue {
            TUStr s = ArgU(c, 0);
            for (TChar& ch : s) ch = TChar(qv::AsciiLower(wchar_t(ch)));
            return S(s);
        },
        L"ctString");
    Fn(
        g, L"function AnsiUpperCase(const S: string): string",
        [](TfsCall& c) -> TValue { return S(UpperU(ArgU(c, 0))); }, L"ctString");
    Fn(
        g, L"function AnsiLowerCase(const S: string): string",
        [](TfsCall& c) -> TValue { return S(LowerU(ArgU(c, 0))); }, L"ctString");
    Fn(
        g, L"function Trim(const S: string): string",
        [](TfsCall& c) -> TValue { return S(TrimU(ArgU(c, 0), true, true)); }, L"ctString");
    Fn(
        g, L"function TrimLeft(const S: string): string",
        [](TfsCall& c) -> TValue { return S(TrimU(ArgU(c, 0), true, false)); }, L"ctString");
    Fn(
        g, L"function TrimRight(const S: string): string",
        [](TfsCall& c) -> TValue { return S(TrimU(ArgU(c, 0), false, true)); }, L"ctString");
    Fn(
        g, L"function StringReplace(const S, OldPattern, NewPattern: string; Flags: TReplaceFlags): string",
        [](TfsCall& c) -> TValue {
            const TValue& f = c.Arg(3).Deref();
            // The flags may be a set or a number; bit 0 asks for all places and bit 1 for ignoring
            // case.
            uint64_t bitsv = f.kind == vkSet ? f.u.set->bits[0] : uint64_t(f.AsInt());
            return S(ReplaceU(ArgU(c, 0), ArgU(c, 1), ArgU(c, 2), bitsv & 1, bitsv & 2));
        },
        L"ctString");
    Fn(
        g, L"function QuotedStr(const S: string): string",
        [](TfsCall& c) -> TValue {
            TUStr s = ArgU(c, 0), r = u"'";
            for (TChar ch : s) {
                // Inner quotes are doubled, the way the lexer reads them: it's becomes 'it''s'.
                if (ch == '\'') r += u'\'';
                r += ch;
            }
            return S(r + u"'");
        },
        L"ctString");
    Fn(
        g, L"function CompareText(const S1, S2: string): Integer",
        [](TfsCall& c) -> TValue {
            int r = CompareTextU(ArgU(c, 0), ArgU(c, 1));
            // compare may return any positive or negative number; scripts get exactly -1, 0 or 1.
            return TValue::Int(r < 0 ? -1 : r > 0 ? 1 : 0);
        },
        L"ctString");
    Fn(
        g, L"function CompareStr(const S1, S2: string): Integer",
        [](TfsCall& c) -> TValue {
            int r = ArgU(c, 0).compare(ArgU(c, 1));
            return TValue::Int(r < 0 ? -1 : r > 0 ? 1 : 0);
        },
        L"ctString");
    Fn(
        g, L"function SameText(const S1, S2: string): Boolean",
        [](TfsCall& c) -> TValue { return TValue::Bool(CompareTextU(ArgU(c, 0), ArgU(c, 1)) == 0); }, L"ctString");
    Fn(
        g, L"function AnsiCompareText(const S1, S2: string): Integer",
        [](TfsCall& c) -> TValue {
            // Folds with UpperU, so unlike CompareText it also ignores the case of Latin-1 and
            // Cyrillic letters. The order is that of the character codes, not of a language.
            int r = UpperU(ArgU(c, 0)).compare(UpperU(ArgU(c, 1)));
            return TValue::Int(r < 0 ? -1 : r > 0 ? 1 : 0);
        },
        L"ctString");
    Fn(
        g, L"function StringOfChar(Ch: Char; Count: Integer): string",
        [](TfsCall& c) -> TValue {
            int64_t n = c.IntArg(1);
            // A negative count gives an empty text. The upper limit is 67108864 characters; beyond
            // it the script gets an error it can handle, before any memory is asked for.
            if (n < 0) n = 0;
            if (n > 64 * 1024 * 1024) throw EScriptError(L"Out of memory", L"EOutOfMemory");
            return S(TUStr(std::size_t(n), c.Arg(0).Deref().AsChar()));
        },
        L"ctString");
    Fn(
        g, L"function DupeString(const S: string; Count: Integer): string",
        [](TfsCall& c) -> TValue {
            TUStr s = ArgU(c, 0), r;
            int64_t n = c.IntArg(1);
            if (n > 0 && s.size() * std::size_t(n) > 64 * 1024 * 1024)
                throw EScriptError(L"Out of memory", L"EOutOfMemory");
            for (int64_t i = 0; i < n; ++i) r += s;
            return S(r);
        },
        L"ctString");
    Fn(
        g, L"function LeftStr(const S: string; Count: Integer): string",
        [](TfsCall& c) -> TValue {
            TUStr s = ArgU(c, 0);
            // The count is limited to the length, so a negative one gives an empty text and one
            // that is too large the whole text. RightStr does the same from the other end.
            int64_t n = std::clamp<int64_t>(c.IntArg(1), 0, int64_t(s.size()));
            return S(TUView(s).substr(0, std::size_t(n)));
        },
        L"ctString");
    Fn(
        g, L"function RightStr(const S: string; Count: Integer): string",
        [](TfsCall& c) -> TValue {
            TUStr s = ArgU(c, 0);
            int64_t n = std::clamp<int64_t>(c.IntArg(1), 0, int64_t(s.size()));
            return S(TUView(s).substr(s.size() - std::size_t(n)));
        },
        L"ctString");
    Fn(
        g, L"function ReverseString(const S: string): string",
        [](TfsCall& c) -> TValue {
            TUStr s = ArgU(c, 0);
            std::reverse(s.begin(), s.end());
            return S(s);
        },
        L"ctString");

    // ---- numbers
    Fn(
        g, L"function Abs(const V: Variant): Variant",
        [](TfsCall& c) -> TValue {
            const TValue& v = c.Arg(0).Deref();
            // Negated as unsigned, because the smallest Int64 has no positive partner and a signed
            // negation of it is undefined; it comes back unchanged. Integers stay integers, other
            // values become floats.
            if (v.kind == vkInt) return TValue::Int(v.u.i < 0 ? int64_t(0 - uint64_t(v.u.i)) : v.u.i, v.sub);
            return TValue::Float(std::fabs(v.AsFloat()));
        },
        L"ctMath");
    Fn(
        g, L"function Sqr(const V: Variant): Variant",
        [](TfsCall& c) -> TValue {
            const TValue& v = c.Arg(0).Deref();
            if (v.kind == vkInt) {
                uint64_t x = uint64_t(v.u.i);
                // Multiplied as unsigned, so an overflow wraps instead of being undefined. A
                // result outside 32 bits is marked as Int64: 50000 gives 2500000000.
                int64_t r = int64_t(x * x);
                return TValue::Int(r, r < INT32_MIN || r > INT32_MAX ? uint8_t(isInt64) : v.sub);
            }
            double d = v.AsFloat();
            return TValue::Float(d * d);
        },
        L"ctMath");
    // Registers a function of one number. The handler keeps its own copy of the pointer f, and the
    // lambdas passed below convert to one because they capture nothing.
    auto math1 = [&](const wchar_t* decl, double (*f)(double)) {
        Fn(
            g, decl, [f](TfsCall& c) -> TValue { return TValue::Float(f(c.FloatArg(0))); }, L"ctMath");
    };
    math1(L"function Sqrt(X: Extended): Extended", [](double x) {
        // Raised as a script error, since std::sqrt would quietly return NaN. Ln and Log10 do the
        // same and also refuse zero.
        if (x < 0) throw EScriptError(L"Invalid floating point operation", L"EInvalidOp");
        return std::sqrt(x);
    });
    math1(L"function Sin(X: Extended): Extended", [](double x) { return std::sin(x); });
    math1(L"function Cos(X: Extended): Extended", [](double x) { return std::cos(x); });
    math1(L"function Tan(X: Extended): Extended", [](double x) { return std::tan(x); });
    math1(L"function ArcTan(X: Extended): Extended", [](double x) { return std::atan(x); });
    math1(L"function Exp(X: Extended): Extended", [](double x) { return std::exp(x); });
    math1(L"function Ln(X: Extended): Extended", [](double x) {
        if (x <= 0) throw EScriptError(L"Invalid floating point operation", L"EInvalidOp");
        return std::log(x);
    });
    math1(L"function Log10(X: Extended): Extended", [](double x) {
        if (x <= 0) throw EScriptError(L"Invalid floating point operation", L"EInvalidOp");
        return std::log10(x);
    });
    math1(L"function Int(X: Extended): Extended", [](double x) { return std::trunc(x); });
    // Whole and fractional part keep the sign of X: -2.75 splits into -2 and -0.75. Int returns a
    // float, so it also works for values too large for an integer.
    math1(L"function Frac(X: Extended): Extended", [](double x) { return x - std::trunc(x); });
    Fn(
        g, L"function Power(Base, Exponent: Extended): Extended",
        [](TfsCall& c) -> TValue { return TValue::Float(std::pow(c.FloatArg(0), c.FloatArg(1))); }, L"ctMath");
    Fn(
        g, L"function Round(X: Extended): Int64",
        [](TfsCall& c) -> TValue {
            int64_t r = RoundEven(c.FloatArg(0));
            // The declaration says Int64, but a result that fits in 32 bits is marked as a 32-bit
            // integer, as in Trunc.
            return TValue::Int(r, r < INT32_MIN || r > INT32_MAX ? isInt64 : isInt32);
        },
        L"ctMath");
    Fn(
        g, L"function Trunc(X: Extended): Int64",
        [](TfsCall& c) -> TValue {
            double d = std::trunc(c.FloatArg(0));
            // Written as "not less than" so that NaN, for which every comparison is false, is
            // refused too. The bound is 2 to the power 63; converting a value outside the range of
            // int64_t would be undefined.
            if (!(std::fabs(d) < 9.2233720368547758e18))
                throw EScriptError(L"Invalid floating point operation", L"EInvalidOp");
            int64_t r = int64_t(d);
            return TValue::Int(r, r < INT32_MIN || r > INT32_MAX ? isInt64 : isInt32);
        },
        L"ctMath");
    Fn(
        g, L"function Ceil(X: Extended): Integer",
        [](TfsCall& c) -> TValue { return TValue::Int(int64_t(std::ceil(c.FloatArg(0)))); }, L"ctMath");
    Fn(
        g, L"function Floor(X: Extended): Integer",
        [](TfsCall& c) -> TValue { return TValue::Int(int64_t(std::floor(c.FloatArg(0)))); }, L"ctMath");
    Fn(
        g, L"function Pi: Extended", [](TfsCall&) -> TValue { return TValue::Float(3.14159265358979323846); },
        L"ctMath");
    Fn(
        g, L"function Min(const A, B: Variant): Variant",
        [](TfsCall& c) -> TValue {
            // Returns the chosen argument itself with its own type: Min(2, 2.5) is the integer 2.
            // When both are equal the first is taken, in Max as well.
            return CompareValues(c.Arg(0), c.Arg(1)) <= 0 ? c.Arg(0).Deref() : c.Arg(1).Deref();
        },
        L"ctMath");
    Fn(
        g, L"function Max(const A, B: Variant): Variant",
        [](TfsCall& c) -> TValue {
            return CompareValues(c.Arg(0), c.Arg(1)) >= 0 ? c.Arg(0).Deref() : c.Arg(1).Deref();
        },
        L"ctMath");
    Fn(
        g, L"function Random(Range: Integer = 0): Variant",
        [](TfsCall& c) -> TValue {
            // One generator for all scripts, seeded on the first call.
            static std::mt19937_64 rng(std::random_device{}());
            int64_t n = c.IntArg(0);
            if (n > 0) return TValue::Int(int64_t(rng() % uint64_t(n)));
            // Without a range, the upper 53 bits divided by 2 to the power 53 give a float from 0
            // up to but not including 1. With a range n the result above is an integer from 0 to n
            // - 1.
            return TValue::Float(double(rng() >> 11) / 9007199254740992.0);
        },
        L"ctMath");
    // Nothing to do, as the generator seeds itself; the name is there for scripts that call it.
    Fn(
        g, L"procedure Randomize", [](TfsCall&) -> TValue { return TValue(); }, L"ctMath");
    // sorts a dynamic array in place, numbers by value and texts by their characters
    Fn(
        g, L"procedure SortArray(var A: Variant)",
        [](TfsCall& c) -> TValue {
            TValue& v = c.args[0];
            if (v.kind != vkArr) return TValue();
            // Arrays are shared by count. If another value holds this one too, the variable first
            // gets its own copy, so the other keeps its order.
            if (v.u.a->rc > 1) v = CopyArray(v);
            std::vector<TValue>& items = v.u.a->items;
            // With nothing but integers the numbers are compared directly. A mixed array goes
            // through CompareValues with a stable sort, so equal values keep their order.
            bool ints = std::all_of(items.begin(), items.end(), [](const TValue& x) { return x.kind == vkInt; });
            if (ints)
                std::sort(items.begin(), items.end(), [](const TValue& a, const TValue& b) { return a.u.i < b.u.i; });
            else
                std::stable_sort(items.begin(), items.end(),
                                 [](const TValue& a, const TValue& b) { return CompareValues(a, b) < 0; });
            return TValue();
        },
        L"ctOther");

    // ---- dates
    Fn(
        g, L"function Now: TDateTime", [](TfsCall&) -> TValue { return TValue::Float(SysSeams().nowLocal(), fsDate); },
        L"ctDate");
    // The whole days of the same clock that Now reads; Time returns the rest, the fraction of the
    // day.
    Fn(
        g, L"function Date: TDateTime",
        [](TfsCall&) -> TValue { return TValue::Float(std::floor(SysSeams().nowLocal()), fsDate); }, L"ctDate");
    Fn(
        g, L"function Time: TDateTime",
        [](TfsCall&) -> TValue {
            double n = SysSeams().nowLocal();
            return TValue::Float(n - std::floor(n), fsDate);
        },
        L"ctDate");
    Fn(
        g, L"function EncodeDate(Year, Month, Day: Word): TDateTime",
        [](TfsCall& c) -> TValue {
            return TValue::Float(EncodeDateDays(int(c.IntArg(0)), int(c.IntArg(1)), int(c.IntArg(2))), fsDate);
        },
        L"ctDate");
    Fn(
        g, L"function EncodeTime(Hour, Min, Sec, MSec: Word): TDateTime",
        [](TfsCall& c) -> TValue {
            // The parts are added up in milliseconds and divided by those of a day, so 12:00 gives
            // 0.5. The factors are doubles, so the sum is not an integer calculation.
            return TValue::Float(
                (c.IntArg(0) * 3600000.0 + c.IntArg(1) * 60000.0 + c.IntArg(2) * 1000.0 + c.IntArg(3)) / 86400000.0,
                fsDate);
        },
        L"ctDate");
    Fn(
        g, L"procedure DecodeDate(const Date: TDateTime; var Year, Month, Day: Word)",
        [](TfsCall& c) -> TValue {
            int y, m, d;
            DecodeDateDays(c.FloatArg(0), y, m, d);
            c.SetArg(1, TValue::Int(y));
            c.SetArg(2, TValue::Int(m));
            c.SetArg(3, TValue::Int(d));
            return TValue();
        },
        L"ctDate");
    Fn(
        g, L"procedure DecodeTime(const Time: TDateTime; var Hour, Min, Sec, MSec: Word)",
        [](TfsCall& c) -> TValue {
            double t = c.FloatArg(0);
            // Rounded to whole milliseconds, because a time such as 10:00 has no exact binary
            // fraction and cutting off could show 9:59:59.999.
            int64_t ms = int64_t(std::llround((t - std::floor(t)) * 86400000.0));
            c.SetArg(1, TValue::Int(ms / 3600000));
            c.SetArg(2, TValue::Int(ms / 60000 % 60));
            c.SetArg(3, TValue::Int(ms / 1000 % 60));
            c.SetArg(4, TValue::Int(ms % 1000));
            return TValue();
        },
        L"ctDate");
    Fn(
        g, L"function DateToStr(const D: TDateTime): string",
        [](TfsCall& c) -> TValue { return S(DateText(c.FloatArg(0), true, false)); }, L"ctDate");
    Fn(
        g, L"function TimeToStr(const T: TDateTime): string",
        [](TfsCall& c) -> TValue { return S(DateText(c.FloatArg(0), false, true)); }, L"ctDate");
    Fn(
        g, L"function DateTimeToStr(const D: TDateTime): string",
        [](TfsCall& c) -> TValue { return S(DateText(c.FloatArg(0), true, true)); }, L"ctDate");
    Fn(
        g, L"function StrToDate(const S: string): TDateTime",
        [](TfsCall& c) -> TValue {
            double d;
            if (!ParseDateTime(ArgU(c, 0), d)) ThrowConvert(L"'" + c.StrArg(0) + L"' is not a valid date");
            // ParseDateTime also accepts a time after the date; floor removes it.
            return TValue::Float(std::floor(d), fsDate);
        },
        L"ctDate");
    Fn(
        g, L"function StrToDateTime(const S: string): TDateTime",
        [](TfsCall& c) -> TValue {
            double d;
            if (!ParseDateTime(ArgU(c, 0), d)) ThrowConvert(L"'" + c.StrArg(0) + L"' is not a valid date and time");
            return TValue::Float(d, fsDate);
        },
        L"ctDate");
    Fn(
        g, L"function FormatDateTime(const Format: string; DateTime: TDateTime): string",
        [](TfsCall& c) -> TValue { return S(FormatDateTimeText(ArgU(c, 0), c.FloatArg(1))); }, L"ctDate");
    // A day is 1.0, so adding whole days leaves the time of day as it was. Negative numbers go
    // back.
    Fn(
        g, L"function IncDay(const AValue: TDateTime; ANumberOfDays: Integer = 1): TDateTime",
        [](TfsCall& c) -> TValue { return TValue::Float(c.FloatArg(0) + double(c.IntArg(1)), fsDate); }, L"ctDate");
    Fn(
        g, L"function GetTickCount: Cardinal",
        [](TfsCall&) -> TValue { return TValue::Int(int64_t(SysSeams().tickCount()), isInt64); }, L"ctDate");

    // ---- Variant arrays
    Fn(
        g, L"function VarArrayCreate(const Bounds: array of Integer; VarType: Integer): Variant",
        [](TfsCall& c) -> TValue {
            const TValue& b = c.Arg(0).Deref();
            // The bounds come in pairs of low and high, one pair per dimension: [0, 4, 1, 3] is 5
            // by 3. An odd or empty list is refused, and so are more than 16 numbers, that is,
            // more than eight dimensions.
            if (b.kind != vkArr || b.u.a->items.size() % 2 != 0 || b.u.a->items.empty() || b.u.a->items.size() > 16)
                throw EScriptError(L"Invalid Variant array bounds", L"EVariantError");
            std::vector<int32_t> lo, hi;
            for (std::size_t i = 0; i < b.u.a->items.size(); i += 2) {
                lo.push_back(int32_t(b.u.a->items[i].AsInt()));
                hi.push_back(int32_t(b.u.a->items[i + 1].AsInt()));
            }
            return ArrayValue(NewArray(TArrRep::akVariant, lo, hi, TValue(), cvVariant));
        },
        L"ctOther");
    Fn(
        g, L"function VarArrayOf(const Values: array of Variant): Variant",
        [](TfsCall& c) -> TValue {
            const TValue& b = c.Arg(0).Deref();
            // The result is numbered from 0 to n - 1. A value that isn't an array counts as no
            // elements, which gives the bounds 0 and -1, an empty array.
            std::size_t n = b.kind == vkArr ? b.u.a->items.size() : 0;
            TArrRep* a = NewArray(TArrRep::akVariant, {0}, {int32_t(n) - 1}, TValue(), cvVariant);
            for (std::size_t i = 0; i < n; ++i) a->items[i] = b.u.a->items[i];
            return ArrayValue(a);
        },
        L"ctOther");
}

} // namespace qv
