// Database value types: parse, format, compare and cell layouts of dates, intervals and bits.
#include "db/DbValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/MySysUtilsEx.h"

namespace qv {

namespace {

// Bits of dtType, which the tables combine to say which parts a value has. An offset such as
// -05:30 sets Z alone, while a zone given by name sets Z and N together.
constexpr TSQLDateTimeParts D = DtpBit(dtpDate), T = DtpBit(dtpTime), F = DtpBit(dtpFraction), Z = DtpBit(dtpTimeZone),
                            N = DtpBit(dtpTimeZoneName);

// A zone one hour east of UTC in winter and two in summer (April to September), so that a
// value's own date decides its offset; "now" is in January.
class DbZoneValues : public ::testing::Test {
protected:
    // The seams are shared state, so the whole set is saved before two of them are replaced.
    // Date-times count in days, hence 2.0 / 24 for two hours. The offset follows the month of the
    // UTC time passed in, so it changes at UTC midnight on 1 April and 1 October.
    void SetUp() override {
        saved_ = SysSeams();
        SysSeams().utcToLocal = [](TDateTime utc) {
            int y, m, d, h, n, s, ms;
            DecodeDateTime(utc, y, m, d, h, n, s, ms);
            return utc + ((m >= 4 && m <= 9) ? 2.0 : 1.0) / 24;
        };
        SysSeams().nowLocal = [] { return EncodeDate(2021, 1, 15) + EncodeTime(12, 0, 0, 0); };
    }
    // Runs after a failed assertion too, so the invented zone does not leak into later tests.
    void TearDown() override { SysSeams() = saved_; }
    // Sets the fields directly, without the reader. The casts narrow unchecked, so callers must
    // keep to the field ranges. With Z in `type` and the default zone arguments the value is in
    // UTC; without Z it counts as local time.
    TSQLDateTime Make(int y, int mo, int d, int h, int mi, int s, TSQLDateTimeParts type, int zh = 0, int zm = 0) {
        TSQLDateTime v;
        v.year = static_cast<int16_t>(y), v.month = static_cast<uint8_t>(mo), v.day = static_cast<uint8_t>(d);
        v.hour = static_cast<uint8_t>(h), v.minute = static_cast<uint8_t>(mi), v.second = static_cast<uint8_t>(s);
        v.timezone_hour = static_cast<int8_t>(zh), v.timezone_minute = static_cast<int8_t>(zm);
        v.dtType = type;
        return v;
    }

private:
    TSysSeams saved_{};
};

// Reduces a comparison result to -1, 0 or 1, so the tables fix its direction and not its size.
int Sign(int v) { return (v > 0) - (v < 0); }

// Each text is read, then written again in one canonical form, so compact dates, a blank for T, a
// decimal comma and Z all end up alike. The parts are checked apart from the text because the text
// cannot show them all: T10.5 sets F, yet its half hour becomes 30 minutes and no fraction is
// written. 24:00 becomes midnight of the next day and carries over the month's end, from 31
// January to 1 February.
TEST(DbDateTime, IsoReaderTable) {
    struct Case {
        const wchar_t* text;
        TSQLDateTimeParts type;
        const wchar_t* iso;
    } cases[] = {
        {L"2020-01-02", D, L"2020-01-02"},
        {L"20200102T030405", D | T, L"2020-01-02T03:04:05"},
        {L"2020-01-02 03:04:05.123", D | T | F, L"2020-01-02T03:04:05.123"},
        {L"2020-01-02T03:04:05,5Z", D | T | F | Z, L"2020-01-02T03:04:05.5+00:00"},
        {L"2020-01-02T03:04:05-05:30", D | T | Z, L"2020-01-02T03:04:05-05:30"},
        {L"2020-01-02T03:04:05 +0100", D | T | Z, L"2020-01-02T03:04:05+01:00"},
        {L"2020-01-02T24:00", D | T, L"2020-01-03T00:00:00"},
        {L"2020-01-31T24:00", D | T, L"2020-02-01T00:00:00"},
        {L"T10.5", T | F, L"T10:30:00"}, // an hour's fraction fills minutes, not `fraction`
        {L"T10:15.25", T | F, L"T10:15:15"},
        {L"T03:04:05.000000001", T | F, L"T03:04:05.000000001"},
    };
    for (const auto& c : cases) {
        // Copying wide characters one by one into a narrow string is enough for the trace, since
        // these texts are plain ASCII.
        SCOPED_TRACE(testing::Message() << std::string(c.text, c.text + wcslen(c.text)));
        const TSQLDateTime v = IsoToSQLDateTime(c.text);
        EXPECT_EQ(v.dtType, c.type);
        EXPECT_EQ(SQLDateTimeToIso(v), c.iso);
    }
    // A named zone also sets Z, and the display text then ends in the name instead of an offset.
    const TSQLDateTime named = IsoToSQLDateTime(L"2020-01-02T03:04:05 Europe/Paris");
    EXPECT_EQ(named.dtType, D | T | Z | N);
    EXPECT_EQ(named.timezone_name, "Europe/Paris");
    EXPECT_EQ(named.ToString(), L"2020-01-02 03:04:05 Europe/Paris");
}

// Positions count from 1, and a text that ends too early is reported one past its last character:
// `T03:` has four characters and fails at 5. A time without its leading T is refused at character
// 1.
TEST(DbDateTime, IsoReaderErrorsNameTheCharacter) {
    struct Case {
        const wchar_t* text;
        int pos;
    } cases[] = {
        {L"12:30", 1},        {L"2020-01-02X03", 11}, {L"2020-0a-02", 7},   {L"T03:", 5},
        {L"T03:04:05Zx", 11}, {L"T03:04:05+1", 12},   {L"T03:04:05 #", 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.text, c.text + wcslen(c.text)));
        try {
            IsoToSQLDateTime(c.text);
            // The message is checked in the handler, so without this line a wrongly accepted text
            // would pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const EDbValueError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Error reading ISO 8601 datetime at " + std::to_string(c.pos) + " character.");
        }
    }
}

// Reads each text into a value of the given storage type, checks what it shows, then reads that
// shown text again and expects the same result. The storage type and decimals steer the reading:
// with 3 decimals .5 is shown as .500, with 0 decimals .120 is dropped. The fixture is needed for
// the row without a zone, whose offset comes from the local zone.
TEST_F(DbZoneValues, DisplayTextRoundTrips) {
    struct Case {
        TRawStorage st;
        int decimals;
        const wchar_t* text;
        const wchar_t* shown;
    } cases[] = {
        {rsDATE, 0, L"2020-01-02", L"2020-01-02"},
        {rsTIME, 0, L"03:04:05", L"03:04:05"},
        {rsDATETIME, 0, L"2020-01-02 03:04", L"2020-01-02 03:04:00"},
        {rsDATETIME, 3, L"2020-01-02 03:04:05.5", L"2020-01-02 03:04:05.500"},
        {rsDATETIME, 0, L"2020-01-02 03:04:05.120", L"2020-01-02 03:04:05"}, // no fraction part asked
        {rsDATETIMETZ, 0, L"2020-01-02 03:04:05 -05:30", L"2020-01-02 03:04:05 -05:30"},
        {rsDATETIMETZ, 6, L"2020-01-02 03:04:05.25+02", L"2020-01-02 03:04:05.250000 +02:00"},
        {rsDATETIME, 0, L"2020-01-02 03:04:05 PM", L"2020-01-02 15:04:05"},
        {rsDATETIME, 0, L"2020-01-02 03:04:05 am", L"2020-01-02 03:04:05"},
        {rsDATETIME, 0, L"2020-01-02 03:04:05 EST", L"2020-01-02 03:04:05 EST"},
        // No zone in the text: the local one of that date (summer here), not today's winter one.
        {rsDATETIMETZ, 0, L"2020-07-01 12:00:00", L"2020-07-01 12:00:00 +02:00"},
        // Not display text: read as ISO.
        {rsDATETIME, 0, L"2020-01-02T03:04:05Z", L"2020-01-02 03:04:05 +00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.text, c.text + wcslen(c.text)));
        TSQLDateTime v;
        v.SetType(c.st, c.decimals);
        v.FromString(c.text);
        EXPECT_EQ(v.ToString(), c.shown);
        TSQLDateTime again;
        again.SetType(c.st, c.decimals);
        // Reading can change the parts that SetType chose: the EST row asks for a plain date-time
        // and still shows its zone. The second reader therefore starts from the parts the first
        // one ended with.
        again.dtType = v.dtType;
        again.FromString(v.ToString());
        EXPECT_EQ(again.ToString(), c.shown) << "the shown text reads back";
    }
    TSQLDateTime bad;
    bad.SetType(rsDATETIME, 0);
    // Trailing letters are not taken as a zone name in every case: EST above is accepted, `ab` is
    // refused.
    EXPECT_THROW(bad.FromString(L"2020-01-02 ab"), EDbValueError);
}

// Fields are filled by hand, so the two writers are tested without the reader. `fraction` counts
// nanoseconds. With F set and 0 decimals the digits are written without trailing zeros, 120000000
// as .12, and with 2 decimals 123456789 is cut to .12. A zero fraction writes no point at all. An
// offset of 0 hours and -30 minutes must keep its sign, which the hour alone cannot carry.
TEST(DbDateTime, FormatTable) {
    struct Case {
        TSQLDateTimeParts type;
        uint32_t fraction;
        uint8_t decimals;
        int zh, zm;
        const wchar_t* shown;
        const wchar_t* iso;
    } cases[] = {
        {D | T | Z, 0, 0, -5, -30, L"2020-01-02 03:04:05 -05:30", L"2020-01-02T03:04:05-05:30"},
        {D | T | Z, 0, 0, 0, -30, L"2020-01-02 03:04:05 -00:30", L"2020-01-02T03:04:05-00:30"},
        {D | T | F, 120000000, 0, 0, 0, L"2020-01-02 03:04:05.12", L"2020-01-02T03:04:05.12"},
        {D | T | F, 123456789, 2, 0, 0, L"2020-01-02 03:04:05.12", L"2020-01-02T03:04:05.12"},
        {D | T | F, 0, 0, 0, 0, L"2020-01-02 03:04:05", L"2020-01-02T03:04:05"},
        {D | F | Z, 5, 0, 1, 0, L"2020-01-02", L"2020-01-02"}, // fraction and zone only with a time
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.shown, c.shown + wcslen(c.shown)));
        TSQLDateTime v;
        v.year = 2020, v.month = 1, v.day = 2, v.hour = 3, v.minute = 4, v.second = 5;
        v.dtType = c.type, v.fraction = c.fraction, v.dtDecimals = c.decimals;
        v.timezone_hour = static_cast<int8_t>(c.zh), v.timezone_minute = static_cast<int8_t>(c.zm);
        EXPECT_EQ(v.ToString(), c.shown);
        EXPECT_EQ(SQLDateTimeToIso(v), c.iso);
    }
    // With neither date nor time the name stands alone, with no blank before it.
    TSQLDateTime nameOnly;
    nameOnly.dtType = N;
    nameOnly.timezone_name = "UTC";
    EXPECT_EQ(nameOnly.ToString(), L"UTC");
}

// Fixes the stored bytes, so a change of layout fails here even if writing and reading still agree
// with each other. In order: the parts, the year with its low byte first (E4 07 is 2020), month,
// day, hour, minute, second, the decimals (3), four fraction bytes and two zone bytes. C0 D4 54 07
// is 0x0754D4C0, or 123000000 nanoseconds. For -03:30 both zone bytes carry the sign: FD is -3 and
// E2 is -30.
TEST(DbDateTime, CellLayout) {
    TSQLDateTime v = IsoToSQLDateTime(L"2020-01-02T03:04:05.123-03:30");
    EXPECT_EQ(v.GetStoreSize(), 15);
    std::vector<uint8_t> buf(v.GetStoreSize());
    v.SaveToBuffer(buf.data());
    const std::vector<uint8_t> expected = {D | T | F | Z, 0xE4, 0x07, 1,    2,    3,   4, 5, 3,
                                           0xC0,          0xD4, 0x54, 0x07, 0xFD, 0xE2};
    EXPECT_EQ(buf, expected);

    v.dtType |= N;
    v.timezone_name = "ABC";
    // The zone name adds its three letters and one more byte to the 15.
    EXPECT_EQ(v.GetStoreSize(), 19);
    buf.assign(v.GetStoreSize(), 0);
    v.SaveToBuffer(buf.data());
    TSQLDateTime back;
    // A leftover year that the read has to overwrite.
    back.year = 99;
    // The return value is the number of bytes the cell took up, here the whole buffer.
    EXPECT_EQ(back.ReadFromBuffer(buf.data(), buf.size()), buf.size());
    EXPECT_EQ(back.dtType, v.dtType);
    EXPECT_EQ(SQLDateTimeToIso(back), L"2020-01-02T03:04:05.123-03:30");
    EXPECT_EQ(back.timezone_name, "ABC");
    EXPECT_EQ(back.dtDecimals, 3);

    // A cell cut short must not be read past its end.
    TSQLDateTime cut;
    EXPECT_THROW(cut.ReadFromBuffer(buf.data(), buf.size() - 1), EDbValueError);
    // After the failed read no part is marked as present, so code that catches the error does not
    // find half a value.
    EXPECT_EQ(cut.dtType, 0);

    TSQLDateTime typed;
    // Decimals add the fraction part to a time but not to a date. The same object is retyped each
    // time, so this also shows that SetType replaces the earlier parts instead of adding to them.
    typed.SetType(rsTIME, 3);
    EXPECT_EQ(typed.dtType, T | F);
    typed.SetType(rsDATE, 3);
    EXPECT_EQ(typed.dtType, D);
    typed.SetType(rsDATETIMETZ, 0);
    EXPECT_EQ(typed.dtType, D | T | Z);
}

// Offsets are applied before comparing, for times without a date too: T22:30 at -01:00 is 23:30
// UTC and so comes after T23:00 UTC. Zone names are not turned into offsets here: 03:00 CET is the
// later instant, yet it sorts before 03:00 EET, in line with the order of the names.
TEST_F(DbZoneValues, CompareUsesUtcInstants) {
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        int sign;
    } cases[] = {
        // The day of the first is later, its instant earlier (23:30 UTC against 23:45 UTC).
        {L"2020-01-02T00:30:00+01:00", L"2020-01-01T23:45:00Z", -1},
        {L"2020-01-01T23:59:00-02:00", L"2020-01-02T00:30:00Z", 1},
        {L"2020-01-02T03:00:00+02:00", L"2020-01-02T01:00:00Z", 0},
        {L"2020-01-02T03:00:00-05:30", L"2020-01-02T08:29:59Z", 1},
        {L"2019-12-31T23:00:00", L"2020-01-01T00:00:00", -1},
        {L"2020-01-02T03:00:00.5", L"2020-01-02T03:00:00.25", 1},
        {L"2020-01-02T03:00:00 CET", L"2020-01-02T03:00:00 EET", -1},
        {L"0044-03-15", L"2020-01-01", -1},
        {L"T23:00:00+00:00", L"T22:30:00-01:00", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.a, c.a + wcslen(c.a)) << " vs "
                                        << std::string(c.b, c.b + wcslen(c.b)));
        const TSQLDateTime a = IsoToSQLDateTime(c.a), b = IsoToSQLDateTime(c.b);
        EXPECT_EQ(Sign(a.Compare(b)), c.sign);
        // Swapping the operands must flip the sign, which sorting relies on.
        EXPECT_EQ(Sign(b.Compare(a)), -c.sign);
    }
}

// The fixture's clock stands in January, so code that took today's offset would place 12:00 in
// July at 11:00 UTC and fail the first check.
TEST_F(DbZoneValues, ZoneBiasIsTakenAtTheValuesOwnDate) {
    // 12:00 local in July is 10:00 UTC here, in January 11:00 UTC.
    const TSQLDateTime julyUtc = Make(2020, 7, 1, 10, 0, 0, D | T | Z);
    EXPECT_EQ(Make(2020, 7, 1, 12, 0, 0, D | T).Compare(julyUtc), 0);
    const TSQLDateTime janUtc = Make(2020, 1, 1, 11, 0, 0, D | T | Z);
    EXPECT_EQ(Make(2020, 1, 1, 12, 0, 0, D | T).Compare(janUtc), 0);

    TSQLDateTime v;
    v.SetType(rsDATETIMETZ, 0);
    // FromDateTime takes a local time and adds the offset valid on that date, leaving the clock
    // time as it was.
    v.FromDateTime(EncodeDate(2020, 7, 1) + EncodeTime(12, 0, 0, 0));
    EXPECT_EQ(v.ToString(), L"2020-07-01 12:00:00 +02:00");
    v.SetType(rsDATETIMETZ, 0);
    v.FromDateTime(EncodeDate(2020, 12, 1) + EncodeTime(12, 0, 0, 0));
    EXPECT_EQ(v.ToString(), L"2020-12-01 12:00:00 +01:00");

    // To local time: 03:00 at -05:30 is 08:30 UTC, 10:30 local in summer.
    const TDateTime local = IsoToSQLDateTime(L"2020-07-01T03:00:00-05:30").ToDateTime();
    // The tolerance of 1e-9 day is about 0.09 milliseconds; hours as fractions of a day are not
    // exact in a double, so strict equality could fail.
    EXPECT_NEAR(local, EncodeDate(2020, 7, 1) + EncodeTime(10, 30, 0, 0), 1e-9);
}

// A bad part does not raise an error: 30 February gives 0, and hour 25 on a valid date gives that
// date at midnight. One value is reused, so each step repairs the part that stopped the step
// before.
TEST(DbDateTime, ToDateTimeStopsAtTheFirstInvalidPart) {
    TSQLDateTime v;
    v.dtType = D | T;
    v.year = 2020, v.month = 2, v.day = 30;
    EXPECT_EQ(v.ToDateTime(), 0);
    v.day = 29, v.hour = 25;
    EXPECT_EQ(v.ToDateTime(), EncodeDate(2020, 2, 29));
    // 500000000 nanoseconds are the 500 milliseconds expected below.
    v.hour = 6, v.dtType |= F, v.fraction = 500000000;
    EXPECT_NEAR(v.ToDateTime(), EncodeDate(2020, 2, 29) + EncodeTime(6, 0, 0, 500), 1e-9);
}

// ---- Intervals ---------------------------------------------------------------------------

struct IvFields {
    // The expected values list the fields in this order: sign, years, months, days, hours,
    // minutes, seconds, nanoseconds. `neg` applies to the interval as a whole, so the other fields
    // normally hold magnitudes.
    bool neg;
    int y, mo, d, h, mi, s;
    uint32_t f;
};

// Copies the fields as given and carries nothing over, so a test can build 45 days or 25 hours.
TSQLInterval Iv(const IvFields& e) {
    TSQLInterval iv;
    iv.negative = e.neg, iv.year = e.y, iv.month = e.mo, iv.day = e.d, iv.hour = e.h, iv.minute = e.mi, iv.second = e.s,
    iv.fraction = e.f;
    return iv;
}

// Stricter than CompareIntervals, as it also checks how an amount is spread over the fields and
// where its sign is kept.
void ExpectIv(const TSQLInterval& iv, const IvFields& e) {
    EXPECT_EQ(iv.negative, e.neg);
    EXPECT_EQ(iv.year, e.y);
    EXPECT_EQ(iv.month, e.mo);
    EXPECT_EQ(iv.day, e.d);
    EXPECT_EQ(iv.hour, e.h);
    EXPECT_EQ(iv.minute, e.mi);
    EXPECT_EQ(iv.second, e.s);
    EXPECT_EQ(iv.fraction, e.f);
}

// A unit carries into the next one when it exceeds the full count, not when it reaches it: 60
// seconds stay 60 while 90 become 1:30, and 24 hours stay 24 while 30 become 1 day 6 hours. A bare
// number means seconds, `1-2` years and months, and `3 4:05` days and a time. `ago` makes the day
// field itself negative, whereas -3 days after a year sets `negative` for the whole interval. The
// row with 178956970 years and 8 months comes to -2147483648 months, the lowest 32-bit value.
TEST(DbInterval, ParseTable) {
    struct Case {
        const wchar_t* text;
        IvFields e;
    } cases[] = {
        {L"1 day 02:03:04.5", {false, 0, 0, 1, 2, 3, 4, 500000000}},
        {L"90 seconds", {false, 0, 0, 0, 0, 1, 30, 0}},
        {L"60 seconds", {false, 0, 0, 0, 0, 0, 60, 0}},
        {L"30 hours", {false, 0, 0, 1, 6, 0, 0, 0}},
        {L"24 hours", {false, 0, 0, 0, 24, 0, 0, 0}},
        {L"13 months", {false, 1, 1, 0, 0, 0, 0, 0}},
        {L"1500 milliseconds", {false, 0, 0, 0, 0, 0, 1, 500000000}},
        {L"2500 microseconds", {false, 0, 0, 0, 0, 0, 0, 2500000}},
        {L"P1Y2M3DT4H5M6S", {false, 1, 2, 3, 4, 5, 6, 0}},
        {L"PT5M", {false, 0, 0, 0, 0, 5, 0, 0}},
        {L"P0001-02-03T04:05:06", {false, 1, 2, 3, 4, 5, 6, 0}},
        {L"1-2", {false, 1, 2, 0, 0, 0, 0, 0}},
        {L"-1-2", {true, 1, 2, 0, 0, 0, 0, 0}},
        {L"42", {false, 0, 0, 0, 0, 0, 42, 0}},
        {L"2 weeks", {false, 0, 0, 14, 0, 0, 0, 0}},
        {L"3 days ago", {false, 0, 0, -3, 0, 0, 0, 0}},
        {L"@ 1 year 2 mons 3 days 04:05:06", {false, 1, 2, 3, 4, 5, 6, 0}}, // PostgreSQL output
        {L"1 year 2 mons -3 days +04:05:06", {true, 1, 2, 3, 4, 5, 6, 0}},
        {L"-178956970 years -8 mons", {true, 178956970, 8, 0, 0, 0, 0, 0}},
        {L"3 4:05", {false, 0, 0, 3, 4, 5, 0, 0}},
        {L"02:03", {false, 0, 0, 0, 2, 3, 0, 0}},
        {L"2 decades 1 century", {false, 120, 0, 0, 0, 0, 0, 0}},
        {L"5 secs 3 mins", {false, 0, 0, 0, 0, 3, 5, 0}},
        {L"", {false, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << std::string(c.text, c.text + wcslen(c.text)) << '"');
        TSQLInterval iv;
        iv.day = 77; // parsing starts from a cleared interval
        StrToInterval(iv, c.text);
        ExpectIv(iv, c.e);
    }
}

// The message quotes the text from the point where parsing stopped, including a leading blank if
// it stopped before one. `ago` counts only at the very end, a sign must touch its number, and a
// number cannot start with the point.
TEST(DbInterval, ParseErrorsQuoteTheRest) {
    struct Case {
        const wchar_t* text;
        const char* rest;
    } cases[] = {
        {L"3 days ago now", "ago now"},
        {L"1 fortnight", "fortnight"}, // an unknown unit would lose its number
        {L"1 dozen", "dozen"},
        {L"1 c", "c"},
        {L"days", "days"},
        {L"1 2 days", " days"},
        {L"1-2 3 4:05:06", " 4:05:06"},
        {L"1:2:3:4", ":4"},
        {L"1-2-3-4", "-4"},
        {L".5", ".5"},
        {L"1 day T2H", "T2H"},
        {L"+ 1", "+ 1"},
        {L"1 # 2", "# 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.text, c.text + wcslen(c.text)));
        TSQLInterval iv;
        try {
            StrToInterval(iv, c.text);
            ADD_FAILURE() << "no error";
        } catch (const EDbValueError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Interval parsing error at \"") + c.rest + "\"");
        }
    }
}

// Mode 0 of IntervalToStr gives the same words as IntervalToText, mode 1 years and months, mode 2
// days and a time. Mode 2 counts 360 days to a year and 30 to a month: 2 years 3 months 1 day are
// 720 + 90 + 1 = 811. A minus is written once, at the front, and covers everything after it.
TEST(DbInterval, TextsTable) {
    struct Case {
        IvFields iv;
        const wchar_t* text;
        const wchar_t* ym;
        const wchar_t* days;
    } cases[] = {
        {{false, 1, 0, 2, 3, 0, 0, 0}, L"1 year 2 days 03:00:00", L"1-0", L"362 03:00:00"},
        {{false, 0, 0, 0, 0, 0, 0, 0}, L"", L"0-0", L"0 00:00:00"},
        {{true, 2, 3, 1, 0, 0, 0, 0}, L"-2 years 3 months 1 day", L"-2-3", L"-811 00:00:00"},
        {{false, 0, 0, 0, 1, 2, 3, 450000000}, L"01:02:03.45", L"0-0", L"0 01:02:03.45"},
        {{false, 0, 0, 0, 0, 0, 0, 1}, L"00:00:00.000000001", L"0-0", L"0 00:00:00.000000001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.text, c.text + wcslen(c.text)));
        const TSQLInterval iv = Iv(c.iv);
        EXPECT_EQ(IntervalToText(iv), c.text);
        EXPECT_EQ(IntervalToStr(iv, 0), c.text);
        EXPECT_EQ(IntervalToStr(iv, 1), c.ym);
        EXPECT_EQ(IntervalToStr(iv, 2), c.days);
        // The zero interval is written as an empty text, so it has no words to read back.
        if (*c.text) {
            TSQLInterval back;
            StrToInterval(back, c.text);
            EXPECT_EQ(CompareIntervals(back, iv), 0) << "the words read back";
        }
    }
}

// The larger unit decides first: one month ranks above 40 days, so the fields are not added up
// into days. Between two negative intervals the order of the magnitudes is reversed.
TEST(DbInterval, CompareTable) {
    struct Case {
        IvFields a, b;
        int sign;
    } cases[] = {
        {{false, 0, 0, 5, 0, 0, 0, 0}, {false, 0, 0, 3, 0, 0, 0, 0}, 1},
        {{false, 0, 1, 0, 0, 0, 0, 0}, {false, 0, 0, 40, 0, 0, 0, 0}, 1},
        {{false, 0, 0, 0, 0, 0, 1, 2}, {false, 0, 0, 0, 0, 0, 1, 1}, 1},
        {{true, 0, 0, 1, 0, 0, 0, 0}, {false, 0, 0, 0, 0, 0, 1, 0}, -1},
        {{true, 0, 0, 5, 0, 0, 0, 0}, {true, 0, 0, 3, 0, 0, 0, 0}, -1}, // -5 days < -3 days
        {{true, 0, 0, 3, 4, 0, 0, 0}, {true, 0, 0, 3, 4, 0, 0, 0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "days " << c.a.d << " vs " << c.b.d);
        EXPECT_EQ(Sign(CompareIntervals(Iv(c.a), Iv(c.b))), c.sign);
        EXPECT_EQ(Sign(CompareIntervals(Iv(c.b), Iv(c.a))), -c.sign);
    }
}

TEST(DbInterval, NumberAndMonths) {
    // As a number the year counts 372 days and each month 32, unlike the 360 and 30 of the day
    // text. Going back, 439 days hold one 372, the remaining 67 hold two 32s, and 3 days are left.
    const TSQLInterval iv = Iv({true, 1, 2, 3, 4, 5, 6, 7000000});
    const double d = IntervalToFloat(iv);
    EXPECT_NEAR(d, -(372 + 64 + 3 + EncodeTime(4, 5, 6, 7)), 1e-9);
    TSQLInterval back;
    FloatToInterval(back, d);
    // Near 439 neighbouring doubles lie about 5 nanoseconds apart, so getting exactly 7000000 back
    // depends on rounding the fraction.
    ExpectIv(back, {true, 1, 2, 3, 4, 5, 6, 7000000});
    // The time has to be a valid time of day; 25 hours are refused, not carried into a day.
    EXPECT_THROW(IntervalToFloat(Iv({false, 0, 0, 0, 25, 0, 0, 0})), EDateConvertError);

    TSQLInterval m;
    // 27 months are 2 years and 3 months, with the minus kept in `negative`.
    MonthsToInterval(m, -27);
    ExpectIv(m, {true, 2, 3, 0, 0, 0, 0, 0});
}

// Given a cell without a type, IntervalToOdbc picks the narrowest ODBC interval type that spans
// the fields in use: 1 day and 3 minutes need day to minute (9), with a zero hour between them.
// Year and month types use f0 and f1; day and time types use f0 to f4 for day, hour, minute,
// second and fraction.
TEST(DbInterval, OdbcCells) {
    struct Case {
        IvFields iv;
        uint8_t type;
        uint32_t f[5];
    } cases[] = {
        {{false, 0, 0, 45, 0, 0, 0, 0}, 3, {45, 0, 0, 0, 0}}, {{true, 2, 0, 0, 0, 0, 0, 0}, 1, {2, 0, 0, 0, 0}},
        {{false, 2, 3, 0, 0, 0, 0, 0}, 7, {2, 3, 0, 0, 0}},   {{false, 0, 3, 0, 0, 0, 0, 0}, 2, {0, 3, 0, 0, 0}},
        {{false, 0, 0, 1, 2, 0, 0, 0}, 8, {1, 2, 0, 0, 0}},   {{false, 0, 0, 1, 0, 3, 0, 0}, 9, {1, 0, 3, 0, 0}},
        {{false, 0, 0, 1, 0, 0, 4, 5}, 10, {1, 0, 0, 4, 5}},  {{false, 0, 0, 0, 2, 3, 0, 0}, 11, {0, 2, 3, 0, 0}},
        {{false, 0, 0, 0, 2, 0, 0, 9}, 12, {0, 2, 0, 0, 9}},  {{true, 0, 0, 0, 0, 3, 4, 0}, 13, {0, 0, 3, 4, 0}},
        {{false, 0, 0, 0, 0, 0, 4, 0}, 6, {0, 0, 0, 4, 0}},   {{false, 0, 0, 0, 0, 5, 0, 0}, 5, {0, 0, 5, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int(c.type));
        const TSQLInterval iv = Iv(c.iv);
        TOdbcInterval cell;
        // A leftover value: rows without years or days expect 0 here, so the conversion must also
        // write the fields it does not need.
        cell.f0 = 99;
        IntervalToOdbc(iv, cell);
        EXPECT_EQ(int(cell.interval_type), int(c.type));
        // The cell's fields are unsigned, so the sign travels separately, 1 for negative.
        EXPECT_EQ(int(cell.interval_sign), c.iv.neg ? 1 : 0);
        const uint32_t got[5] = {cell.f0, cell.f1, cell.f2, cell.f3, cell.f4};
        EXPECT_EQ(std::vector<uint32_t>(got, got + 5), std::vector<uint32_t>(c.f, c.f + 5));
        ExpectIv(iv, c.iv); // the caller's value is not rewritten (45 days stay 45 days)
        TSQLInterval back;
        OdbcToInterval(back, cell);
        EXPECT_EQ(CompareIntervals(back, iv), 0);
    }
    // A fixed type stores only its fields.
    TOdbcInterval hourOnly;
    // Type 4 is hours, set beforehand so that the conversion keeps it. Of 1 day 02:03 just the 2
    // is stored: the day is dropped and not turned into 24 more hours.
    hourOnly.interval_type = 4;
    IntervalToOdbc(Iv({false, 0, 0, 1, 2, 3, 0, 0}), hourOnly);
    EXPECT_EQ(uint32_t(hourOnly.f1), 2u);
    EXPECT_EQ(hourOnly.f0 + hourOnly.f2, 0u);
    TSQLInterval none;
    // An earlier value that reading a cell without a type has to clear.
    none.day = 5;
    OdbcToInterval(none, TOdbcInterval());
    ExpectIv(none, {false, 0, 0, 0, 0, 0, 0, 0});
}

// Bytes run from the most significant to the least, and a bit count selects the lowest bits: 01 80
// is 0000000110000000, of which ten bits give 0110000000.
TEST(DbBits, StringsAndIntegers) {
    const uint8_t five = 0x05;
    EXPECT_EQ(BitsToStr(&five, 1, 4), L"0101");
    const uint8_t two[] = {0x01, 0x80};
    EXPECT_EQ(BitsToStr(two, 2, 10), L"0110000000");
    EXPECT_EQ(BitsToStr(two, 2, 16), L"0000000110000000");

    // Filled with ones to show that StrToBits clears the bits its text does not reach. The text is
    // right-aligned: eleven digits are padded to sixteen, giving 05 80.
    uint8_t out[2] = {0xFF, 0xFF};
    StrToBits("10110000000", out, 2, 16);
    EXPECT_EQ(out[0], 0x05);
    EXPECT_EQ(out[1], 0x80);
    StrToBits("111", out, 2, 2); // only the last maxBits characters count
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0x03);
    // Nine bits do not fit into one byte, so the call throws instead of writing past the buffer.
    EXPECT_THROW(StrToBits("100000000", out, 1, 9), EDbValueError);

    const uint8_t eight[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Of nine bytes the first eight count and the last is ignored. Fewer than eight are
    // right-aligned, so three bytes give 0x010203.
    EXPECT_EQ(BytesToInt64(eight, 9), 0x0102030405060708LL);
    EXPECT_EQ(BytesToInt64(eight, 3), 0x010203LL);
    const uint8_t high[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE};
    // Eight full bytes fill the sign bit as well, so FF...FE reads as -2.
    EXPECT_EQ(BytesToInt64(high, 8), -2);
}

} // namespace

} // namespace qv
