// Date-times and intervals written as this layer writes them, read back as the servers show them.
#include "DbTestEnv.h"
#include "db/DbHelpers.h"
#include "db/DbText.h"
#include "db/DbValues.h"
#include "db/MySqlNative.h"
#include "db/PgNative.h"

#include <gtest/gtest.h>

namespace qv {

namespace {

TEST(DbValuesServer, PostgreSqlRoundTrip) {
    TPGNative m{dbPostgre};
    ASSERT_TRUE(m.Connect(PgConnInfo())) << EncodeUtf8(m.lastError);
    // A zone of its own, so that the server's text carries a half-hour offset.
    ASSERT_TRUE(m.ExecNonQuery(L"set TimeZone = 'Asia/Kolkata'"));
    for (const wchar_t* iso :
         {L"2020-01-02T03:04:05.5-05:30", L"2020-07-01T23:59:59Z", L"1999-12-31T20:00:00.000123+02:00"}) {
        SCOPED_TRACE(EncodeUtf8(iso));
        const TSQLDateTime sent = IsoToSQLDateTime(iso);
        bool ok = false;
        const std::wstring shown =
            ExecQueryText(m, L"select '" + SQLDateTimeToIso(sent) + L"'::timestamptz::text", &ok);
        ASSERT_TRUE(ok) << EncodeUtf8(m.lastError);
        TSQLDateTime back;
        // Six decimals hold the microseconds of the third case, .000123.
        back.SetType(rsDATETIMETZ, 6);
        back.FromString(shown);
        EXPECT_EQ(back.Compare(sent), 0) << EncodeUtf8(shown);
    }
    for (const wchar_t* text :
         {L"1 year 2 months 3 days 04:05:06.5", L"13 months 30 hours", L"2 weeks 90 seconds", L"3 days ago"}) {
        SCOPED_TRACE(EncodeUtf8(text));
        TSQLInterval sent, back;
        StrToInterval(sent, text);
        bool ok = false;
        const std::wstring shown = ExecQueryText(m, L"select '" + IntervalToText(sent) + L"'::interval::text", &ok);
        ASSERT_TRUE(ok) << EncodeUtf8(m.lastError);
        StrToInterval(back, shown);
        // Day counts are compared, not fields, so a sign held in one field (`3 days ago` is read
        // as day = -3) and a sign held in `negative` can still match.
        EXPECT_EQ(IntervalToFloat(back), IntervalToFloat(sent)) << EncodeUtf8(shown);
    }
}

TEST(DbValuesServer, MariaDbRoundTrip) {
    TMySqlNative m{dbMySql};
    ASSERT_TRUE(m.Connect(MyConnInfo())) << EncodeUtf8(m.lastError);
    struct Case {
        const wchar_t* iso;
        const wchar_t* cast;
        TRawStorage st;
        int decimals;
    } cases[] = {
        {L"2020-01-02T03:04:05.5", L"datetime(3)", rsDATETIME, 3},
        {L"2020-02-29", L"date", rsDATE, 0},
        {L"T12:34:56.789", L"time(3)", rsTIME, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.iso));
        const TSQLDateTime sent = IsoToSQLDateTime(c.iso);
        bool ok = false;
        std::wstring lit = SQLDateTimeToIso(sent);
        // SQLDateTimeToIso starts a time without a date with T, so this turns T12:34:56.789 into
        // the plain literal 12:34:56.789 for the cast.
        if (!lit.empty() && lit[0] == L'T') lit.erase(0, 1);
        const std::wstring shown = ExecQueryText(m, L"select cast('" + lit + L"' as " + c.cast + L")", &ok);
        ASSERT_TRUE(ok) << EncodeUtf8(m.lastError);
        TSQLDateTime back;
        // The type and decimals repeat those of the cast, so .5 shown by datetime(3) as .500 is
        // read as the same fraction.
        back.SetType(c.st, c.decimals);
        back.FromString(shown);
        EXPECT_EQ(back.Compare(sent), 0) << EncodeUtf8(shown);
    }
}

} // namespace

} // namespace qv
