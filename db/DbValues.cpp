/*
 * Converts date-times, intervals and bit strings between fields in memory, packed cells and text.
 * A date-time carries a set of part bits in dtType, and storing, comparing, printing and
 * converting all consult those bits first, so the type has to be set before values are filled in.
 * Server text that fits no calendar value is kept as it came, under the zone name bit alone.
 * Intervals hold magnitudes with one sign beside them; the text parser and the ODBC cell
 * converters fill the same fields that the printers and the comparison read.
 */
#include "db/DbValues.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/MySysUtils.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/TextRules.h"

namespace qv {

namespace {

// As "%0*lld" writes it: the sign, then the digits padded with zeros to width characters.
std::wstring Digits(long long v, int width) {
    // The longest 64-bit number takes 20 characters with its sign, so to_chars has enough room and
    // its error code needs no check.
    char buf[24];
    const char* end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    const std::size_t n = std::size_t(end - buf);
    const bool neg = v < 0;
    std::wstring out;
    out.reserve(std::max<std::size_t>(n, std::size_t(std::max(width, 0))));
    if (neg) out += L'-';
    // n counts the sign too, so the zeros go between the sign and the digits: -5 at width 4
    // becomes "-005". A number longer than width is written whole.
    if (width > 0 && n < std::size_t(width)) out.append(std::size_t(width) - n, L'0');
    for (const char* p = buf + (neg ? 1 : 0); p < end; ++p) out += wchar_t(*p);
    return out;
}

// The 9-digit fraction cut to `decimals` digits, or without trailing zeros when decimals is 0
// (for ISO text also when it is 9 or more: binding needs no padding).
std::wstring FractionDigits(uint32_t ns, int decimals, bool iso = false) {
    // The remainder keeps the number within nine digits, so the positions cut below are always
    // decimal places, even for a cell whose fraction holds a full second or more.
    std::wstring f = Digits(ns % 1000000000u, 9);
    // Digits are cut, not rounded: 129000000 with 2 decimals gives "12". Rounding could carry into
    // the seconds, which the callers have already written.
    if (decimals > 0 && decimals < 9)
        f.resize(decimals);
    else if (decimals == 0 || iso) {
        while (!f.empty() && f.back() == L'0') f.pop_back();
    }
    return f;
}

// Days since 1970-01-01 of a proleptic Gregorian date; months outside 1..12 still give a
// monotone number, so broken cells sort instead of failing.
int64_t CivilDays(int64_t y, int64_t m, int64_t d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day is the last day of its year. 1970-01-01 becomes year 1969, era 4, year of era 369, day
    // of year 306; that sums to 719468 days, and taking off 719468 leaves 0.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted by 399 first to round down;
    // that keeps yoe within 0..399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Minutes east of UTC of the local zone in force at the local time d (not today's bias:
// a July value keeps its summer offset when read in January).
int LocalOffsetAt(TDateTime d) {
    // The offset is wanted for a local time, but UtcToLocal takes UTC. The first call treats d as
    // if it were UTC to get a rough offset; the second asks again at the UTC instant that offset
    // leads to, which corrects the result close to a change of offset.
    const double guess = UtcToLocal(d) - d;
    const TDateTime utc = d - guess;
    return static_cast<int>(std::lround((UtcToLocal(utc) - utc) * 1440.0));
}

[[noreturn]] void IsoError(std::size_t pos) {
    // Positions are 0-based in the parser and 1-based in the message.
    throw EDbValueError("Error reading ISO 8601 datetime at " + std::to_string(pos + 1) + " character.");
}

} // namespace

// ---- TSQLDateTime ------------------------------------------------------------------------

void TSQLDateTime::Init() { *this = TSQLDateTime(); }

// Prepares an empty value for a column. It must run before FromDateTime or FromString, since both
// look at dtType to know which parts to fill. The old contents are lost.
void TSQLDateTime::SetType(TRawStorage rawStorage, int decimals) {
    Init();
    dtDecimals = static_cast<uint8_t>(decimals);
    switch (rawStorage) {
        case rsDATE:
            dtType = DtpBit(dtpDate);
            break;
        case rsTIME:
            dtType = DtpBit(dtpTime);
            break;
        case rsDATETIMETZ:
            dtType = DtpBit(dtpDate) | DtpBit(dtpTime) | DtpBit(dtpTimeZone);
            break;
        default:
            dtType = DtpBit(dtpDate) | DtpBit(dtpTime);
            break;
    }
    // The fraction part exists only beside a time: a plain date keeps its decimals count but gets
    // no fraction bytes in its stored form.
    if (decimals != 0 && Has(dtpTime)) dtType |= DtpBit(dtpFraction);
}

// Counts the bytes SaveToBuffer writes for the same value, so the two must change together. A date
// and time with a fraction takes 1 + 4 + 3 + 5 = 13 bytes. The name counts one length byte and at
// most 255 bytes of text.
int TSQLDateTime::GetStoreSize() const {
    int n = 1;
    if (Has(dtpDate)) n += 4;
    if (Has(dtpTime)) n += 3;
    if (Has(dtpFraction)) n += 5;
    if (Has(dtpTimeZone)) n += 2;
    if (Has(dtpTimeZoneName)) n += 1 + static_cast<int>(std::min<std::size_t>(timezone_name.size(), 255));
    return n;
}

// Writes the type byte and then only the parts it names, in the fixed order date, time, fraction,
// offset, name. ReadFromBuffer relies on that order. The buffer must have room for GetStoreSize()
// bytes; no length is passed in here.
void TSQLDateTime::SaveToBuffer(uint8_t* p) const {
    *p++ = dtType;
    if (Has(dtpDate)) {
        // Going through an unsigned type keeps the bit pattern of a negative year: -1 is stored as
        // two FF bytes, and the cast to int16_t on reading brings it back.
        const uint16_t y = static_cast<uint16_t>(year);
        *p++ = static_cast<uint8_t>(y);
        *p++ = static_cast<uint8_t>(y >> 8);
        *p++ = month;
        *p++ = day;
    }
    if (Has(dtpTime)) {
        *p++ = hour;
        *p++ = minute;
        *p++ = second;
    }
    if (Has(dtpFraction)) {
        *p++ = dtDecimals;
        // Lowest byte first whatever the byte order of the machine, so the packed form is the same
        // everywhere.
        for (int k = 0; k < 4; ++k) *p++ = static_cast<uint8_t>(fraction >> (8 * k));
    }
    if (Has(dtpTimeZone)) {
        *p++ = static_cast<uint8_t>(timezone_hour);
        *p++ = static_cast<uint8_t>(timezone_minute);
    }
    if (Has(dtpTimeZoneName)) {
        // The length is stored in one byte, so a longer name is cut to 255 bytes, the same limit
        // GetStoreSize uses.
        const std::size_t len = std::min<std::size_t>(timezone_name.size(), 255);
        *p++ = static_cast<uint8_t>(len);
        std::memcpy(p, timezone_name.data(), len);
    }
}

// Reverses SaveToBuffer and returns the number of bytes used, so a caller can find what follows
// the value. Each part is checked against avail before it is read.
std::size_t TSQLDateTime::ReadFromBuffer(const uint8_t* p, std::size_t avail) {
    Init();
    std::size_t pos = 0;
    auto need = [&](std::size_t n) {
        if (avail < pos + n) {
            // Clears the value before throwing, so a caller that catches the error never sees a
            // half-read date-time.
            Init();
            throw EDbValueError("The date-time cell is shorter than its type says.");
        }
    };
    need(1);
    const TSQLDateTimeParts t = p[pos++];
    // Has() looks at dtType, so it must be set before the parts below are tested.
    dtType = t;
    if (Has(dtpDate)) {
        need(4);
        year = static_cast<int16_t>(p[pos] | (p[pos + 1] << 8));
        month = p[pos + 2];
        day = p[pos + 3];
        pos += 4;
    }
    if (Has(dtpTime)) {
        need(3);
        hour = p[pos];
        minute = p[pos + 1];
        second = p[pos + 2];
        pos += 3;
    }
    if (Has(dtpFraction)) {
        need(5);
        dtDecimals = p[pos];
        fraction = 0;
        for (int k = 0; k < 4; ++k) fraction |= static_cast<uint32_t>(p[pos + 1 + k]) << (8 * k);
        pos += 5;
    }
    if (Has(dtpTimeZone)) {
        need(2);
        timezone_hour = static_cast<int8_t>(p[pos]);
        timezone_minute = static_cast<int8_t>(p[pos + 1]);
        pos += 2;
    }
    if (Has(dtpTimeZoneName)) {
        need(1);
        const std::size_t len = p[pos++];
        // The name's length comes from the cell itself, so it needs its own check after the length
        // byte has been read.
        need(len);
        timezone_name.assign(reinterpret_cast<const char*>(p + pos), len);
        pos += len;
    }
    return pos;
}

// Returns -1, 0 or 1. Values that hold a server's text are ranked first; all others are compared
// as instants, then by fraction, then by zone name.
int TSQLDateTime::Compare(const TSQLDateTime& other) const {
    // A server's own text: "-infinity" before every value, "infinity" after every value, other
    // texts (BC dates, long years, long times) by their text.
    if (IsText() || other.IsText()) {
        auto rank = [](const TSQLDateTime& v) {
            if (!v.IsText()) return 0;
            if (v.timezone_name == "-infinity") return -2;
            if (v.timezone_name == "infinity") return 2;
            return 1;
        };
        const int ra = rank(*this), rb = rank(other);
        // The rank decides only when an infinity is involved. Two equal infinities, or an ordinary
        // date beside some other server text, go on to the comparison of their printed forms.
        if (ra != rb && (std::abs(ra) == 2 || std::abs(rb) == 2)) return ra < rb ? -1 : 1;
        const std::wstring a = ToString(), b = other.ToString();
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    // Field by field would put 2020-01-02 00:30 +01:00 after 2020-01-01 23:45 +00:00 although it
    // is the earlier instant: compare seconds since the epoch in UTC instead.
    const bool anyZone = Has(dtpTimeZone) || other.Has(dtpTimeZone);
    // Offset to take off a value to reach UTC. When just one side has a zone, the other is read as
    // local time with the offset in force at its own date; when neither has one, both get 0 and no
    // zone lookup is made.
    auto offsetMinutes = [anyZone](const TSQLDateTime& v) -> int {
        if (v.Has(dtpTimeZone)) return v.timezone_hour * 60 + v.timezone_minute;
        if (!anyZone) return 0;
        TSQLDateTime local = v;
        // Without the zone bits ToDateTime returns the clock time as it stands, which is what
        // LocalOffsetAt expects.
        local.dtType &= static_cast<TSQLDateTimeParts>(~(DtpBit(dtpTimeZone) | DtpBit(dtpTimeZoneName)));
        const TDateTime d = local.ToDateTime();
        // A value that converts to 0, as one with a month of 0 does when its date cannot be
        // encoded, gets no offset instead of one looked up for a meaningless day.
        return d == 0 ? 0 : LocalOffsetAt(d);
    };
    auto instant = [&](const TSQLDateTime& v) -> int64_t {
        // A time without a date counts from day 0, so two times compare by their seconds alone.
        const int64_t days = v.Has(dtpDate) ? CivilDays(v.year, v.month, v.day) : 0;
        return days * 86400 + v.hour * 3600 + v.minute * 60 + v.second - int64_t(offsetMinutes(v)) * 60;
    };
    const int64_t a = instant(*this), b = instant(other);
    if (a != b) return a < b ? -1 : 1;
    // The instants are whole seconds, so the nanoseconds matter only when those are equal.
    if (fraction != other.fraction) return fraction < other.fraction ? -1 : 1;
    const int c = timezone_name.compare(other.timezone_name);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Builds a TDateTime from the parts present. If there is an offset, the result is moved to UTC and
// then to the local zone, so the clock time can differ from the one ToString shows.
TDateTime TSQLDateTime::ToDateTime() const {
    TDateTime r = 0;
    try {
        if (Has(dtpDate)) r = EncodeDate(std::abs(year), month, day);
        if (Has(dtpTime)) {
            // TDateTime parts go down to milliseconds here; the finer digits are dropped, so
            // 999999999 ns becomes 999 ms.
            const int ms = Has(dtpFraction) ? static_cast<int>(fraction / 1000000) : 0;
            r += EncodeTime(hour, minute, second, ms);
        }
        if (Has(dtpTimeZone)) {
            // Hour and minute both carry the sign, and their sum shows it even when the hour is 0:
            // -00:30 is stored as 0 and -30. For -03:30 the sign is -1, so 3.5 hours are added to
            // reach UTC.
            const int sign = timezone_hour + timezone_minute < 0 ? -1 : 1;
            r -= sign * EncodeTime(std::abs(timezone_hour), std::abs(timezone_minute), 0, 0);
            r = UtcToLocal(r);
        }
    } catch (const EDateConvertError&) {
        // seam-check: allow empty-catch — A part no calendar holds (a server's zero date) is left out: the value keeps
        // the parts converted before it, 0 when there are none.
    }
    return r;
}

// Fills only the parts already named in dtType and leaves the type itself alone. On a freshly
// cleared value with no part bits it would change nothing.
void TSQLDateTime::FromDateTime(TDateTime d) {
    int y, m, dd, h, n, s, ms;
    DecodeDateTime(d, y, m, dd, h, n, s, ms);
    if (Has(dtpDate)) {
        year = static_cast<int16_t>(y);
        month = static_cast<uint8_t>(m);
        day = static_cast<uint8_t>(dd);
    }
    if (Has(dtpTime)) {
        hour = static_cast<uint8_t>(h);
        minute = static_cast<uint8_t>(n);
        second = static_cast<uint8_t>(s);
    }
    // The source has milliseconds, so the stored nanoseconds are a multiple of 1000000.
    if (Has(dtpFraction)) fraction = static_cast<uint32_t>(ms) * 1000000u;
    if (Has(dtpTimeZone)) {
        // A time without a date has no date of its own: today's rules apply.
        const TDateTime at = Has(dtpDate) ? d : std::floor(SysSeams().nowLocal()) + (d - std::floor(d));
        const int off = LocalOffsetAt(at);
        // Division and remainder both truncate toward zero, so the two fields share one sign: -210
        // minutes gives -3 and -30. ToDateTime and ToString count on that.
        timezone_hour = static_cast<int8_t>(off / 60);
        timezone_minute = static_cast<int8_t>(off % 60);
    }
}

// Prints the parts present as "2020-01-02 10:20:30.5 +01:00". A server's text comes back
// unchanged. Compare uses this form to order server texts.
std::wstring TSQLDateTime::ToString() const {
    if (dtType == DtpBit(dtpTimeZoneName)) return DecodeUtf8(timezone_name);
    std::wstring r;
    // Small non-negative fields written in place; anything else as Digits writes it.
    auto put = [&r](long long v, int width) {
        // The buffer below holds four digits, hence the limit of 9999. A negative year goes to
        // Digits, which handles the sign.
        if (v < 0 || v > 9999) {
            r += Digits(v, width);
            return;
        }
        wchar_t b[4];
        int n = 0;
        // Digits come out lowest first, so they are collected in b and copied backwards after the
        // padding. The do loop runs at least once, so 0 still yields one digit.
        do b[n++] = wchar_t(L'0' + v % 10);
        while ((v /= 10) > 0);
        for (int k = n; k < width; ++k) r += L'0';
        while (n > 0) r += b[--n];
    };
    if (Has(dtpDate)) {
        put(year, 4);
        r += L'-';
        put(month, 2);
        r += L'-';
        put(day, 2);
    }
    if (Has(dtpTime)) {
        if (!r.empty()) r += L' ';
        put(hour, 2);
        r += L':';
        put(minute, 2);
        r += L':';
        put(second, 2);
        if (Has(dtpFraction)) {
            const std::wstring f = FractionDigits(fraction, dtDecimals);
            if (!f.empty()) r += L"." + f;
        }
        // A zone name takes the place of the numeric offset, so a value that has both prints only
        // the name.
        if (Has(dtpTimeZoneName) && !timezone_name.empty()) {
            r += L" " + DecodeUtf8(timezone_name);
        } else if (Has(dtpTimeZone)) {
            // The sign is written once from the sum, then both numbers without sign; taking it
            // from the hour alone would lose it for -00:30.
            r += timezone_hour + timezone_minute < 0 ? L" -" : L" +";
            r += Digits(std::abs(timezone_hour), 2) + L":" + Digits(std::abs(timezone_minute), 2);
        }
    }
    return r;
}

// Reads the text in the shape the current dtType asks for. Text that does not fit, such as
// "2020-01-02T10:20:30" with its T, goes to IsoToSQLDateTime; there the part bits come from the
// text, not from the column, and an EDbValueError can leave this method.
void TSQLDateTime::FromString(const std::wstring& s) {
    // Saved because Init() below resets both, and they describe the column rather than the value.
    const TSQLDateTimeParts type = dtType;
    const uint8_t decimals = dtDecimals;
    struct EFallBack {};
    try {
        const std::size_t n = s.size();
        std::size_t i = 0;
        // Finds where the plain date and time end. A "-" or a letter counts as the start of a zone
        // or am/pm only after a colon, as the dashes of the date come earlier: "2020-01-02
        // 10:20:30+02:00" stops at the "+".
        bool colon = false;
        for (; i < n; ++i) {
            const wchar_t c = s[i];
            if (c == L':')
                colon = true;
            else if (c == L'.')
                break;
            else if (colon && (c == L'+' || c == L'-' || IsAsciiLetter(c)))
                break;
        }
        // Numbers separated by sep, between minParts and maxParts of them.
        auto numbers = [](const std::wstring& t, wchar_t sep, int minParts, int maxParts, int* out) {
            int count = 0;
            std::size_t k = 0;
            while (true) {
                // A separator at the end also lands here, because the loop comes round with no
                // digit left: "10:20:" is refused.
                if (count == maxParts || k >= t.size() || !IsAsciiDigit(t[k])) throw EFallBack();
                int v = 0, len = 0;
                while (k < t.size() && IsAsciiDigit(t[k]) && len < 6) v = v * 10 + (t[k++] - L'0'), ++len;
                // A number stops after six digits, so v cannot overflow; a seventh digit is then
                // met where a separator is due and causes the fallback.
                out[count++] = v;
                if (k == t.size()) break;
                if (t[k] != sep) throw EFallBack();
                ++k;
            }
            if (count < minParts) throw EFallBack();
        };
        const std::wstring head = TrimStr(s.substr(0, i));
        int dp[3] = {0, 0, 0}, tp[3] = {0, 0, 0};
        const bool wantDate = (type & DtpBit(dtpDate)) != 0, wantTime = (type & DtpBit(dtpTime)) != 0;
        TDateTime value = 0;
        if (wantDate && wantTime) {
            const std::size_t blank = head.find(L' ');
            numbers(head.substr(0, blank), L'-', 3, 3, dp);
            // Without a blank there is only a date, and the time stays 00:00:00. Seconds may be
            // missing as well, as in "10:20".
            if (blank != std::wstring::npos) numbers(TrimStr(head.substr(blank + 1)), L':', 2, 3, tp);
            value = EncodeDate(dp[0], dp[1], dp[2]) + EncodeTime(tp[0], tp[1], tp[2], 0);
        } else if (wantTime) {
            numbers(head, L':', 2, 3, tp);
            value = EncodeTime(tp[0], tp[1], tp[2], 0);
        } else {
            numbers(head, L'-', 3, 3, dp);
            value = EncodeDate(dp[0], dp[1], dp[2]);
        }
        Init();
        // The type goes back before FromDateTime, which fills only the parts it names. If the type
        // has an offset, that call also sets the local one, and an offset in the text replaces it
        // in the loop below.
        dtType = type;
        dtDecimals = decimals;
        FromDateTime(value);
        while (i < n) {
            const wchar_t c = s[i];
            if (c == L' ') {
                ++i;
            } else if (c == L'.') {
                ++i;
                std::wstring f;
                while (i < n && IsAsciiDigit(s[i])) {
                    // Digits past the ninth are consumed but not kept, so the loop goes on after
                    // the whole fraction.
                    if (f.size() < 9) f += s[i];
                    ++i;
                }
                if (f.empty()) throw EFallBack();
                // Padding on the right turns the digits into nanoseconds: ".5" becomes 500000000.
                f.resize(9, L'0');
                fraction = static_cast<uint32_t>(std::stoul(f));
            } else if (colon && (c == L'+' || c == L'-')) {
                ++i;
                int zh = 0, zm = 0, len = 0;
                while (i < n && IsAsciiDigit(s[i]) && len < 2) zh = zh * 10 + (s[i++] - L'0'), ++len;
                if (len == 0) throw EFallBack();
                if (i < n && s[i] == L':') {
                    ++i;
                    len = 0;
                    while (i < n && IsAsciiDigit(s[i]) && len < 2) zm = zm * 10 + (s[i++] - L'0'), ++len;
                    if (len == 0) throw EFallBack();
                }
                // The sign is put on both fields, so "-03:30" is stored as -3 and -30.
                timezone_hour = static_cast<int8_t>(c == L'-' ? -zh : zh);
                timezone_minute = static_cast<int8_t>(c == L'-' ? -zm : zm);
                dtType |= DtpBit(dtpTimeZone);
            } else if (colon && IsAsciiLetter(c)) {
                const std::wstring rest = TrimStr(s.substr(i));
                const std::wstring low = LowerStr(rest);
                if (low == L"pm") {
                    if (hour < 12) hour = static_cast<uint8_t>(hour + 12);
                } else if (low != L"am") {
                    // Other words are taken as a zone name. It runs to the end of the text, so the
                    // loop ends after it.
                    timezone_name = EncodeUtf8(rest);
                    dtType |= DtpBit(dtpTimeZoneName);
                }
                break;
            } else {
                throw EFallBack();
            }
        }
    } catch (const EFallBack&) {
        *this = IsoToSQLDateTime(s);
    } catch (const EDateConvertError&) {
        *this = IsoToSQLDateTime(s);
    }
}

// Reads a date-time as a server prints it and keeps as text whatever does not fit the fields,
// instead of failing. The checks run before the parser because it would accept some of these and
// change them.
TSQLDateTime ServerDateTime(const std::wstring& text, bool timeOnly) {
    auto asText = [&] {
        TSQLDateTime t;
        // The zone name bit alone marks a value as text; ToString and SaveToBuffer then need
        // nothing but timezone_name.
        t.dtType = DtpBit(dtpTimeZoneName);
        t.timezone_name = EncodeUtf8(text.substr(0, 255));
        return t;
    };
    // An hour of two digits below 24 is a time of day; "24:00:00" would become midnight.
    auto dayHour = [](const std::wstring& s, std::size_t at) {
        return at + 2 < s.size() && IsAsciiDigit(s[at]) && IsAsciiDigit(s[at + 1]) && s[at + 2] == L':' &&
               (s[at] - L'0') * 10 + (s[at + 1] - L'0') < 24;
    };
    if (timeOnly && !dayHour(text, 0)) return asText();
    if (!timeOnly) {
        // Turns away years that do not have four digits, since "10000-01-01" has a digit at index
        // 4, and also "infinity" and "-infinity", which are shorter than ten characters.
        if (text.size() < 10 || text[4] != L'-' || text.find(L"BC") != std::wstring::npos) return asText();
        // Index 10 is the separator, so the hour starts at 11.
        if (text.size() > 10 && !dayHour(text, 11)) return asText();
    }
    try {
        // The "T" in front makes the parser read the text as a time without a date.
        return IsoToSQLDateTime(timeOnly ? L"T" + text : text);
    } catch (const EDbValueError&) {
        return asText();
    }
}

// The form that IsoToSQLDateTime reads back. Unlike ToString it puts "T" before the time, also
// when there is no date, and always writes the offset as numbers; a zone name beside it is not
// written.
std::wstring SQLDateTimeToIso(const TSQLDateTime& dt) {
    if (dt.IsText()) return DecodeUtf8(dt.timezone_name);
    std::wstring r;
    if (dt.Has(dtpDate)) r = Digits(dt.year, 4) + L"-" + Digits(dt.month, 2) + L"-" + Digits(dt.day, 2);
    if (dt.Has(dtpTime)) {
        r += L"T" + Digits(dt.hour, 2) + L":" + Digits(dt.minute, 2) + L":" + Digits(dt.second, 2);
        if (dt.Has(dtpFraction)) {
            const std::wstring f = FractionDigits(dt.fraction, dt.dtDecimals, true);
            if (!f.empty()) r += L"." + f;
        }
        if (dt.Has(dtpTimeZone)) {
            r += dt.timezone_hour + dt.timezone_minute < 0 ? L"-" : L"+";
            r += Digits(std::abs(dt.timezone_hour), 2) + L":" + Digits(std::abs(dt.timezone_minute), 2);
        }
    }
    return r;
}

// Parses ISO 8601 in its extended and basic forms and sets a part bit for each part found, so the
// text alone decides the type of the result. i is the read position shared by the lambdas, and
// IsoError reports it.
TSQLDateTime IsoToSQLDateTime(const std::wstring& s) {
    TSQLDateTime r;
    const std::size_t n = s.size();
    std::size_t i = 0;
    // Reads exactly count digits and throws at the first character that is not one. Two digits
    // give at most 99, so the casts to small types below lose nothing.
    auto digits = [&](int count) {
        int v = 0;
        for (int k = 0; k < count; ++k) {
            if (i >= n || !IsAsciiDigit(s[i])) IsoError(i);
            v = v * 10 + (s[i++] - L'0');
        }
        return v;
    };
    auto twoDigitsAhead = [&] { return i + 1 < n && IsAsciiDigit(s[i]) && IsAsciiDigit(s[i + 1]); };

    bool isDate = false;
    // Tells a date from a time by the first six characters: "2020-01" meets a dash and is a date,
    // "12:30" meets a colon and is a time. Six digits decide nothing, so the length does:
    // "20200102" is a date, "102030" a time. Empty text counts as a date and fails at its first
    // digit.
    if (n == 0 || s[0] != L'T') {
        bool decided = false;
        for (std::size_t k = 0; k < 6 && !decided; ++k) {
            if (k >= n || s[k] == L'-' || s[k] == L'T')
                isDate = decided = true;
            else if (s[k] == L',' || s[k] == L'.' || s[k] == L':')
                decided = true;
        }
        if (!decided) isDate = n > 6;
    }
    if (isDate) {
        r.dtType |= DtpBit(dtpDate);
        r.year = static_cast<int16_t>(digits(4));
        if (i < n && s[i] == L'-') ++i;
        // Month and day are optional: "2020" and "2020-05" are accepted, and what is missing keeps
        // the default of a new TSQLDateTime.
        if (i < n) {
            r.month = static_cast<uint8_t>(digits(2));
            if (i < n && s[i] == L'-') ++i;
            if (i < n) r.day = static_cast<uint8_t>(digits(2));
        }
        if (i >= n) return r;
    }
    // This separator is also required in front of a time that stands alone, which is why
    // ServerDateTime puts a "T" there.
    if (i < n && (s[i] == L' ' || s[i] == L'T' || s[i] == L't'))
        ++i;
    else
        IsoError(i);
    r.dtType |= DtpBit(dtpTime);
    int h = digits(2);
    // 24:00 is midnight at the end of the day, stored as hour 0 of the next: 2020-12-31T24:00
    // becomes 2021-01-01 00:00.
    if (h == 24) {
        h = 0;
        bool carried = false;
        if (r.Has(dtpDate)) {
            try {
                int y, m, d, hh, nn, ss, ms;
                DecodeDateTime(EncodeDate(r.year, r.month, r.day) + 1, y, m, d, hh, nn, ss, ms);
                r.year = static_cast<int16_t>(y), r.month = static_cast<uint8_t>(m), r.day = static_cast<uint8_t>(d);
                carried = true;
            } catch (const EDateConvertError&) {
                // seam-check: allow empty-catch — past the calendar's last day nothing carries: the day itself counts
                // on below.
            }
        }
        if (!carried) r.day = static_cast<uint8_t>(r.day + 1);
    }
    r.hour = static_cast<uint8_t>(h);
    // ",5" or ".5" after the hour or minute spreads over the smaller units.
    auto unitFraction = [&](int unitSeconds, bool ofHour) {
        // Steps over the comma or point. At most ten digits are read; an eleventh would be met by
        // the zone part further down and refused there.
        ++i;
        uint64_t v = 0, scale = 1;
        int count = 0;
        while (i < n && IsAsciiDigit(s[i]) && count < 10) v = v * 10 + (s[i++] - L'0'), scale *= 10, ++count;
        if (count == 0) IsoError(i);
        // Whole seconds and nanoseconds apart, so every product fits 64 bits (also on i686,
        // which has no 128-bit integers): v and scale stay below 10^10.
        const uint64_t part = static_cast<uint64_t>(unitSeconds) * v;
        // "T10,123" gives 3600 * 123 = 442800; divided by 1000 that is 442 whole seconds, or 7 min
        // 22 s. The rest of 800 becomes 800000000 ns.
        const uint64_t whole = part / scale;
        if (ofHour) r.minute = static_cast<uint8_t>(whole / 60);
        r.second = static_cast<uint8_t>(ofHour ? whole % 60 : whole);
        r.fraction = static_cast<uint32_t>(part % scale * 1000000000u / scale);
        r.dtDecimals = 9;
        r.dtType |= DtpBit(dtpFraction);
    };
    // Once a fraction has filled the smaller units, a second one must not follow; the flag skips
    // the seconds' fraction below.
    bool unitsDone = false;
    if (i < n && (s[i] == L',' || s[i] == L'.')) {
        unitFraction(3600, true);
        unitsDone = true;
    } else {
        const bool sep = i < n && s[i] == L':';
        if (sep) ++i;
        // The colons are optional, as in "T102030", but one that is present must be followed by
        // two digits. Without two digits ahead the text may go straight to its zone, as in
        // "T10+02".
        if (twoDigitsAhead()) {
            r.minute = static_cast<uint8_t>(digits(2));
            if (i < n && (s[i] == L',' || s[i] == L'.')) {
                unitFraction(60, false);
                unitsDone = true;
            } else {
                const bool sep2 = i < n && s[i] == L':';
                if (sep2) ++i;
                if (twoDigitsAhead()) {
                    r.second = static_cast<uint8_t>(digits(2));
                } else if (sep2) {
                    IsoError(i);
                }
            }
        } else if (sep) {
            IsoError(i);
        }
    }
    if (!unitsDone && i < n && (s[i] == L',' || s[i] == L'.')) {
        ++i;
        std::wstring f;
        while (i < n && IsAsciiDigit(s[i])) {
            if (f.size() < 9) f += s[i];
            ++i;
        }
        if (f.empty()) IsoError(i);
        // Taken before the padding, so the value remembers how many digits the text had, up to 9:
        // "30.120" prints with three decimals again.
        r.dtDecimals = static_cast<uint8_t>(f.size());
        f.resize(9, L'0');
        r.fraction = static_cast<uint32_t>(std::stoul(f));
        r.dtType |= DtpBit(dtpFraction);
    }
    // Text left after the time can only be a zone, so the part bit is set before its form is
    // known.
    if (i >= n) return r;
    r.dtType |= DtpBit(dtpTimeZone);
    if (s[i] == L' ') ++i;
    if (i >= n) IsoError(i);
    if (s[i] == L'Z') {
        // Z means UTC; the offset stays 0 and nothing may follow.
        if (++i < n) IsoError(i);
    } else if (s[i] == L'+' || s[i] == L'-') {
        const bool neg = s[i++] == L'-';
        // Accepts "+02", "+0230" and "+02:30"; minutes are read only if text is left.
        int zh = digits(2), zm = 0;
        if (i < n && s[i] == L':') ++i;
        if (i < n) zm = digits(2);
        if (i < n) IsoError(i);
        r.timezone_hour = static_cast<int8_t>(neg ? -zh : zh);
        r.timezone_minute = static_cast<int8_t>(neg ? -zm : zm);
    } else if (IsAsciiLetter(s[i])) {
        r.timezone_name = EncodeUtf8(s.substr(i));
        r.dtType |= DtpBit(dtpTimeZoneName);
    } else {
        IsoError(i);
    }
    return r;
}

// ---- TSQLInterval ------------------------------------------------------------------------

void ClearInterval(TSQLInterval& iv) { iv = TSQLInterval(); }

// Packs an interval into one number of days, using 372 for a year and 32 for a month, so it is no
// true duration. 1 year 2 months 3 days gives 372 + 64 + 3 = 439. FloatToInterval unpacks it with
// the same factors, which holds while months and days together stay below 372.
double IntervalToFloat(const TSQLInterval& iv) {
    double r = iv.year * 372.0 + iv.month * 32.0 + iv.day +
               EncodeTime(iv.hour, iv.minute, iv.second, static_cast<int>(iv.fraction / 1000000));
    return iv.negative ? -r : r;
}

void FloatToInterval(TSQLInterval& iv, double d) {
    ClearInterval(iv);
    iv.negative = d < 0;
    const double mag = std::fabs(d);
    int64_t days = static_cast<int64_t>(std::floor(mag));
    // Rounding to milliseconds removes the noise of the floating point fraction, but it can reach
    // a full day: 1.9999999999 rounds to 86400000 ms, which the next line turns into day 2.
    int64_t ms = std::llround((mag - static_cast<double>(days)) * 86400000.0);
    if (ms >= 86400000) ++days, ms -= 86400000;
    // Undoes the packing: 439 / 372 = 1 year with 67 left, 67 / 32 = 2 months, and 3 days remain.
    iv.year = static_cast<int32_t>(days / 372);
    iv.month = static_cast<int32_t>(days % 372 / 32);
    iv.day = static_cast<int32_t>(days % 372 % 32);
    iv.hour = static_cast<int32_t>(ms / 3600000);
    iv.minute = static_cast<int32_t>(ms / 60000 % 60);
    iv.second = static_cast<int32_t>(ms / 1000 % 60);
    iv.fraction = static_cast<uint32_t>(ms % 1000) * 1000000u;
}

// Writes magnitudes only; the sign is the caller's task. Two is the least width, so 100 hours
// print as "100:00:00".
std::wstring IntervalTimeText(const TSQLInterval& iv) {
    std::wstring r =
        Digits(std::abs(iv.hour), 2) + L":" + Digits(std::abs(iv.minute), 2) + L":" + Digits(std::abs(iv.second), 2);
    if (iv.fraction != 0) r += L"." + FractionDigits(iv.fraction, 0);
    return r;
}

// Parts that are zero are left out, so an empty interval gives an empty text. One "-" in front
// stands for the whole interval.
std::wstring IntervalToText(const TSQLInterval& iv) {
    std::wstring r;
    auto add = [&r](int32_t v, const wchar_t* noun) {
        if (v == 0) return;
        if (!r.empty()) r += L' ';
        r += CountNoun(v, noun);
    };
    add(iv.year, L"year");
    add(iv.month, L"month");
    add(iv.day, L"day");
    if (iv.hour || iv.minute || iv.second || iv.fraction) {
        if (!r.empty()) r += L' ';
        r += IntervalTimeText(iv);
    }
    return iv.negative ? L"-" + r : r;
}

// Style 1 prints years and months as "1-2" and leaves out the rest. Style 2 prints days and time,
// counting 360 days to a year and 30 to a month: 1 year 2 months 3 days becomes 423 days. Other
// styles give the text with nouns.
std::wstring IntervalToStr(const TSQLInterval& iv, int style) {
    const std::wstring sign = iv.negative ? L"-" : L"";
    if (style == 1) return sign + std::to_wstring(iv.year) + L"-" + std::to_wstring(iv.month);
    if (style == 2) {
        // Computed in 64 bits, because years times 360 can exceed the 32-bit range.
        const int64_t days = int64_t(iv.year) * 360 + int64_t(iv.month) * 30 + iv.day;
        return sign + std::to_wstring(days) + L" " + IntervalTimeText(iv);
    }
    return IntervalToText(iv);
}

namespace {

// Units that interval text can name. Some have no field in TSQLInterval; AddToUnit folds weeks
// into days, the units above a year into years, and those below a second into the fraction.
enum TIvUnit {
    ivMicro,
    ivMilli,
    ivSecond,
    ivMinute,
    ivHour,
    ivDay,
    ivWeek,
    ivMonth,
    ivYear,
    ivDecade,
    ivCentury,
    ivMillennium
};

// Adds a number to its field and passes larger amounts up through itself: 90 minutes become 1 hour
// 30, 14 months 1 year 2. It adds rather than assigns, so "1 week 2 days" gives 9 days. Days are
// not passed on to months, whose length varies.
void AddToUnit(TSQLInterval& iv, TIvUnit unit, uint64_t v) {
    switch (unit) {
        case ivMicro:
            if (v > 1000) AddToUnit(iv, ivMilli, v / 1000), v %= 1000;
            iv.fraction += static_cast<uint32_t>(v * 1000);
            break;
        case ivMilli:
            if (v > 1000) AddToUnit(iv, ivSecond, v / 1000), v %= 1000;
            iv.fraction += static_cast<uint32_t>(v * 1000000);
            break;
        case ivSecond:
            if (v > 60) AddToUnit(iv, ivMinute, v / 60), v %= 60;
            iv.second += static_cast<int32_t>(v);
            break;
        case ivMinute:
            if (v > 60) AddToUnit(iv, ivHour, v / 60), v %= 60;
            iv.minute += static_cast<int32_t>(v);
            break;
        case ivHour:
            if (v > 24) AddToUnit(iv, ivDay, v / 24), v %= 24;
            iv.hour += static_cast<int32_t>(v);
            break;
        case ivDay:
            iv.day += static_cast<int32_t>(v);
            break;
        case ivWeek:
            iv.day += static_cast<int32_t>(v * 7);
            break;
        case ivMonth:
            if (v > 12) AddToUnit(iv, ivYear, v / 12), v %= 12;
            iv.month += static_cast<int32_t>(v);
            break;
        case ivYear:
            iv.year += static_cast<int32_t>(v);
            break;
        case ivDecade:
            iv.year += static_cast<int32_t>(v * 10);
            break;
        case ivCentury:
            iv.year += static_cast<int32_t>(v * 100);
            break;
        case ivMillennium:
            iv.year += static_cast<int32_t>(v * 1000);
            break;
    }
}

} // namespace

// Reads ISO durations ("P1Y2M3DT4H"), SQL forms ("1-2", "3 04:05:06") and words ("1 year 2 mons").
// A number is held until what follows shows its unit. In "3 04:05:06" the blank moves 3 to
// previous, the first colon makes it days and 04 hours, the second makes 05 minutes, and the end
// of text makes 06 seconds. iv is cleared first, so after an error it may hold the parts read so
// far.
void StrToInterval(TSQLInterval& iv, const std::wstring& s) {
    ClearInterval(iv);
    const std::size_t n = s.size();
    std::size_t i = 0;
    auto fail = [&s](std::size_t pos) -> void {
        throw EDbValueError("Interval parsing error at \"" + EncodeUtf8(s.substr(std::min(pos, s.size()))) + "\"");
    };
    struct TNum {
        // has tells a number 0 from no number at all. pending is the number being read; previous
        // is one closed by a blank and still without a unit.
        bool has = false, neg = false;
        uint64_t v = 0;
    } pending, previous;
    // What came before the number that is being placed.
    enum { bNothing, bDash1, bDash2, bUnit, bColon1, bColon2 } before = bNothing;
    int dashes = 0, colons = 0;
    // A leading P allows "T" as the start of the time part and turns off the word "ago".
    const bool iso = n > 0 && (s[0] == L'P' || s[0] == L'p');
    bool isoTime = false;
    if (n > 0 && (s[0] == L'@' || s[0] == L'P' || s[0] == L'p')) ++i;

    auto add = [&](const TNum& num, TIvUnit unit) {
        // The sign is kept once for the whole interval, while the field receives the magnitude.
        if (num.neg) iv.negative = true;
        AddToUnit(iv, unit, num.v);
    };
    // A number whose unit comes from what preceded it: at the end, or before a ":".
    auto placeByContext = [&](const TNum& num) {
        // The last separator tells the unit: after "1-" comes a month, after "1-2-" a day, after
        // "04:" minutes, after "04:05:" seconds. A number with nothing before it is seconds.
        switch (before) {
            case bNothing:
                add(num, ivSecond);
                break;
            case bDash1:
                add(num, ivMonth);
                break;
            case bDash2:
            case bUnit:
                add(num, ivDay);
                break;
            case bColon1:
                add(num, ivMinute);
                break;
            case bColon2:
                add(num, ivSecond);
                break;
        }
    };
    // Places a number left of a blank once a clock time follows: 2 in "1-2 04:05" is months, 3 in
    // "3 04:05" is days. After a colon such a number has no meaning, and the text is refused.
    auto previousBeforeColon = [&](std::size_t pos) {
        if (!previous.has) return;
        if (before == bColon1 || before == bColon2) fail(pos);
        add(previous, before == bDash1 ? ivMonth : ivDay);
        previous = TNum();
    };

    while (i < n) {
        const wchar_t c = s[i];
        if (IsAsciiDigit(c)) {
            if (!pending.has) pending = TNum{true, false, 0};
            // Tested before the multiplication, so v stays far below the 64-bit limit however many
            // digits the text has.
            if (pending.v > UINT32_MAX) fail(i);
            pending.v = pending.v * 10 + (c - L'0');
            ++i;
        } else if (c == L' ') {
            if (pending.has) {
                // Two numbers in a row without a unit between them: one of them would be lost.
                if (previous.has) fail(i);
                previous = pending;
                pending = TNum();
            }
            ++i;
        } else if (c == L'+') {
            if (pending.has || i + 1 >= n || !IsAsciiDigit(s[i + 1])) fail(i);
            pending = TNum{true, false, 0};
            ++i;
        } else if (c == L'-') {
            // Directly after a number, "-" separates years, months and days; otherwise it is the
            // sign of the next number and must touch its first digit. So "1-2" is 1 year 2 months,
            // while "1 -2" starts a negative number.
            if (pending.has) {
                if (dashes >= 2) fail(i);
                add(pending, dashes == 0 ? ivYear : ivMonth);
                pending = TNum();
                before = ++dashes == 1 ? bDash1 : bDash2;
            } else {
                if (i + 1 >= n || !IsAsciiDigit(s[i + 1])) fail(i);
                pending = TNum{true, true, 0};
            }
            ++i;
        } else if (c == L'.') {
            if (!pending.has) fail(i);
            previousBeforeColon(i);
            add(pending, ivSecond);
            pending = TNum();
            ++i;
            std::wstring f;
            while (i < n && IsAsciiDigit(s[i]) && f.size() < 9) f += s[i++];
            if (!f.empty()) {
                f.resize(9, L'0');
                iv.fraction += static_cast<uint32_t>(std::stoul(f));
            }
            return;
        } else if (c == L':') {
            // Two colons at most: the number before the first is hours, before the second minutes,
            // and the one after the last is placed by context.
            if (!pending.has || colons >= 2) fail(i);
            previousBeforeColon(i);
            add(pending, colons == 0 ? ivHour : ivMinute);
            pending = TNum();
            before = ++colons == 1 ? bColon1 : bColon2;
            ++i;
        } else if ((c == L'a' || c == L'A') && !iso) {
            if (LowerStr(s.substr(i)) != L"ago") fail(i);
            if (pending.has && previous.has) fail(i);
            if (pending.has)
                placeByContext(pending);
            else if (previous.has)
                placeByContext(previous);
            for (int32_t* f : {&iv.year, &iv.month, &iv.day, &iv.hour, &iv.minute, &iv.second}) *f = -*f;
            return;
        } else if (c == L'T' && iso) {
            if (pending.has) {
                // Serves the form "P0001-02-03T04:05:06", where the day has no letter and ends at
                // the T. A bare number before T is refused unless two dashes or a unit came before
                // it.
                if (before != bDash2 && before != bUnit) fail(i);
                add(pending, ivDay);
                pending = TNum();
            }
            isoTime = true;
            ++i;
        } else if (std::wstring(L"CDHMSWYcdhmswy").find(c) != std::wstring::npos) {
            // A unit needs exactly one number: "3days" has it in pending, "3 days" in previous.
            // With none or two the text is refused.
            if (pending.has == previous.has) fail(i);
            std::size_t end = i;
            while (end < n && IsAsciiLetter(s[end])) ++end;
            // In "3DT4H" the letters read as one word "DT"; the T is given back so that the loop
            // sees it as the start of the time part.
            if (end - i > 1 && (s[end - 1] == L'T' || s[end - 1] == L't')) --end;
            std::wstring word = LowerStr(s.substr(i, end - i));
            const TNum num = pending.has ? pending : previous;
            pending = previous = TNum();
            if (word.size() == 1) {
                switch (word[0]) {
                    case L'd':
                        add(num, ivDay);
                        break;
                    case L'h':
                        add(num, ivHour);
                        break;
                    case L'm':
                        // A lone M is a month before the T and a minute after it: "P1M" against
                        // "PT1M".
                        add(num, isoTime ? ivMinute : ivMonth);
                        break;
                    case L's':
                        add(num, ivSecond);
                        break;
                    case L'w':
                        add(num, ivWeek);
                        break;
                    case L'y':
                        add(num, ivYear);
                        break;
                    default:
                        fail(i);
                }
            } else {
                static const struct {
                    const wchar_t* name;
                    TIvUnit unit;
                } kUnits[] = {{L"microsecond", ivMicro}, {L"millisecond", ivMilli}, {L"second", ivSecond},
                              {L"minute", ivMinute},     {L"hour", ivHour},         {L"day", ivDay},
                              {L"week", ivWeek},         {L"month", ivMonth},       {L"year", ivYear},
                              {L"decade", ivDecade},     {L"century", ivCentury},   {L"millennium", ivMillennium}};
                // Compares only the shorter length, so "mon" matches month and "days" matches day.
                // The first match wins, which makes the order of kUnits matter: "mil" is a
                // millisecond, not a millennium. Returns -1 if nothing fits.
                auto match = [](const std::wstring& w) -> int {
                    for (int k = 0; k < 12; ++k) {
                        const std::wstring name = kUnits[k].name;
                        const std::size_t len = std::min(w.size(), name.size());
                        if (w.compare(0, len, name, 0, len) == 0) return k;
                    }
                    return -1;
                };
                int k = match(word);
                // Plural abbreviations as servers print them ("2 mons", "5 secs", "3 mins").
                if (k < 0 && word.size() >= 4 && word.back() == L's') k = match(word.substr(0, word.size() - 1));
                // A word that names no unit would drop its number without a trace.
                if (k < 0) fail(i);
                add(num, kUnits[k].unit);
            }
            before = bUnit;
            i = end;
        } else {
            fail(i);
        }
    }
    // Two numbers still waiting at the end cannot both be placed by context, so the text is
    // refused rather than losing one.
    if (pending.has && previous.has) fail(n);
    if (pending.has)
        placeByContext(pending);
    else if (previous.has)
        placeByContext(previous);
}

void MonthsToInterval(TSQLInterval& iv, int32_t months) {
    ClearInterval(iv);
    iv.negative = months < 0;
    // Negated in 64 bits, since the smallest 32-bit number has no positive counterpart in 32 bits.
    // -14 gives a negative interval of 1 year 2 months.
    const int64_t m = months < 0 ? -int64_t(months) : months;
    iv.year = static_cast<int32_t>(m / 12);
    iv.month = static_cast<int32_t>(m % 12);
}

// Compares field by field from years down and converts nothing between units, so 1 day is greater
// than 24 hours.
int CompareIntervals(const TSQLInterval& a, const TSQLInterval& b) {
    if (a.negative != b.negative) return a.negative ? -1 : 1;
    // The fraction is unsigned and the other fields are signed; 64 bits hold both without changing
    // a value.
    const int64_t fa[] = {a.year, a.month, a.day, a.hour, a.minute, a.second, a.fraction};
    const int64_t fb[] = {b.year, b.month, b.day, b.hour, b.minute, b.second, b.fraction};
    for (int k = 0; k < 7; ++k) {
        if (fa[k] == fb[k]) continue;
        const int bySize = fa[k] < fb[k] ? -1 : 1;
        // The larger magnitude is the smaller value below zero: -5 days < -3 days.
        return a.negative ? -bySize : bySize;
    }
    return 0;
}

namespace {

// Per ODBC interval type 1..13: first and last TSQLInterval field (year 0 ... fraction 6).
struct TIvMap {
    int first, last;
};
// Entry 0 only fills the index, as both converters return before using it. Type 9 is {2, 4}, day
// to minute.
constexpr TIvMap kIvMap[14] = {{-1, -1}, {0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5},
                               {0, 1},   {2, 3}, {2, 4}, {2, 6}, {3, 4}, {3, 6}, {4, 6}};

// Cell field of a TSQLInterval field: year-month types use f0, f1; day-time types f0..f4.
// The cell is packed, so its fields are read and written by name, never through a pointer
// (which would be misaligned).
uint32_t GetCellField(const TOdbcInterval& c, int field) {
    // Day-time fields are shifted down by two so that days land in f0: field 2 reads f0, field 6,
    // the fraction, reads f4. Year and month stay at f0 and f1.
    switch (field <= 1 ? field : field - 2) {
        case 0:
            return c.f0;
        case 1:
            return c.f1;
        case 2:
            return c.f2;
        case 3:
            return c.f3;
        default:
            return c.f4;
    }
}

// Must use the same mapping as GetCellField, or cells written here would be read back with their
// fields exchanged.
void SetCellField(TOdbcInterval& c, int field, uint32_t v) {
    switch (field <= 1 ? field : field - 2) {
        case 0:
            c.f0 = v;
            break;
        case 1:
            c.f1 = v;
            break;
        case 2:
            c.f2 = v;
            break;
        case 3:
            c.f3 = v;
            break;
        default:
            c.f4 = v;
            break;
    }
}

// Valid for fields 0 to 5 only. Field 6 is the unsigned fraction, which callers handle themselves.
// The pointer leads into iv and lives no longer than it.
int32_t* IvField(TSQLInterval& iv, int field) {
    int32_t* f[] = {&iv.year, &iv.month, &iv.day, &iv.hour, &iv.minute, &iv.second};
    return f[field];
}

} // namespace

// Reads only the fields that the cell's type covers; the others stay 0 after the clearing. A type
// outside 1..13 yields an empty interval.
void OdbcToInterval(TSQLInterval& iv, const TOdbcInterval& cell) {
    ClearInterval(iv);
    if (cell.interval_type < 1 || cell.interval_type > 13) return;
    iv.negative = cell.interval_sign != 0;
    TOdbcInterval c = cell;
    const TIvMap m = kIvMap[cell.interval_type];
    for (int k = m.first; k <= m.last; ++k) {
        const uint32_t v = GetCellField(c, k);
        if (k == 6)
            iv.fraction = v;
        else
            *IvField(iv, k) = static_cast<int32_t>(v);
    }
}

// Works with the type already in the cell; 0 asks for the narrowest type to be picked from the
// fields in use. With a given type, only its fields are written and the others stay 0. An interval
// of zeros with type 0 keeps type 0 and a zeroed cell.
void IntervalToOdbc(const TSQLInterval& iv, TOdbcInterval& cell) {
    cell.interval_sign = 0;
    cell.f0 = cell.f1 = cell.f2 = cell.f3 = cell.f4 = 0;
    if (cell.interval_type == 0) {
        if (iv.year)
            cell.interval_type = iv.month ? 7 : 1;
        else if (iv.month)
            cell.interval_type = 2;
        else {
            // The span from the largest to the smallest day-time unit in use; a fraction counts
            // as seconds once a larger unit is there.
            const bool used[4] = {iv.day != 0, iv.hour != 0, iv.minute != 0, iv.second != 0};
            // hi becomes the first unit in use and lo the last; units between them count as
            // covered even when they are 0.
            int hi = -1, lo = -1;
            for (int k = 0; k < 4; ++k)
                if (used[k]) (hi < 0 ? hi = k : 0), lo = k;
            if (hi >= 0 && iv.fraction) lo = 3;
            // The row is the largest unit, the column the smallest. 1 day 5 minutes has hi 0 and
            // lo 2, which gives type 9. lo is never less than hi, so the zeros below the diagonal
            // are not reached.
            static constexpr uint8_t kType[4][4] = {{3, 8, 9, 10}, {0, 4, 11, 12}, {0, 0, 5, 13}, {0, 0, 0, 6}};
            if (hi >= 0) cell.interval_type = kType[hi][lo];
        }
    }
    if (cell.interval_type < 1 || cell.interval_type > 13) return;
    cell.interval_sign = iv.negative ? 1 : 0;
    TSQLInterval src = iv;
    const TIvMap m = kIvMap[cell.interval_type];
    for (int k = m.first; k <= m.last; ++k) {
        // Widened before the sign is dropped, so the smallest 32-bit value can be negated too. The
        // cell keeps magnitudes, with the sign in interval_sign.
        const int64_t v = k == 6 ? int64_t(src.fraction) : int64_t(*IvField(src, k));
        SetCellField(cell, k, static_cast<uint32_t>(v < 0 ? -v : v));
    }
}

// ---- Bit strings -------------------------------------------------------------------------

std::wstring BitsToStr(const uint8_t* data, int byteLen, int bitCount) {
    // Starts with all zeros and sets only the ones. The cell's last byte holds the lowest bits and
    // the text's last character is bit 0, so both are walked from the end: bytes 01 02 with 10
    // bits give "0100000010".
    std::wstring r(bitCount > 0 ? bitCount : 0, L'0');
    for (int k = 0; k < bitCount; ++k) {
        const int byte = byteLen - 1 - k / 8;
        if (byte < 0) break; // more bits asked than the cell holds: those read as 0
        if ((data[byte] >> (k % 8)) & 1) r[bitCount - 1 - k] = L'1';
    }
    return r;
}

// The reverse of BitsToStr: "101" in two bytes gives 00 05. A character other than '1' counts as
// 0.
void StrToBits(const std::string& s, uint8_t* dest, int byteCount, int maxBits) {
    if (byteCount > 0) std::memset(dest, 0, byteCount);
    const int len = static_cast<int>(s.size());
    // If the text is longer than maxBits, its rightmost characters are kept and the leading ones
    // dropped.
    const int take = std::min(len, maxBits);
    for (int k = 0; k < take; ++k) {
        if (s[len - 1 - k] != '1') continue;
        // Checked only for a '1', so leading zeros beyond the column's size do no harm and are
        // accepted.
        if (k >= byteCount * 8) throw EDbValueError("The bit string has more bits than its column holds.");
        dest[byteCount - 1 - k / 8] |= static_cast<uint8_t>(1u << (k % 8));
    }
}

// Reads the bytes highest first: 01 02 gives 258. No more than the first eight are used, and a
// shorter value is not sign-extended, so a single FF gives 255. With n of 0 or less the result is
// 0.
int64_t BytesToInt64(const uint8_t* data, int n) {
    uint64_t v = 0;
    for (int k = 0; k < std::min(n, 8); ++k) v = (v << 8) | data[k];
    return static_cast<int64_t>(v);
}

} // namespace qv
