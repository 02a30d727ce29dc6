#include <gtest/gtest.h>

#include "schedule/Schedule.h"

namespace qv {

TEST(ScheduleJob, TheTaskDefinitionCarriesTheTriggerOfEachKind) {
    struct Case {
        TScheduleKind kind;
        int modifier, days, months;
        const wchar_t* part;
    } cases[] = {
        {skOnce, 1, 0, 0,
         L"<TimeTrigger><StartBoundary>2026-12-18T09:05:00</StartBoundary><Enabled>true</Enabled></TimeTrigger>"},
        {skDaily, 3, 0, 0, L"<ScheduleByDay><DaysInterval>3</DaysInterval></ScheduleByDay>"},
        {skWeekly, 2, 0b0100010, 0, L"<WeeksInterval>2</WeeksInterval><DaysOfWeek><Monday/><Friday/></DaysOfWeek>"},
        {skMonthly, 1, 1 | (1 << 30), 1 << 11,
         L"<DaysOfMonth><Day>1</Day><Day>31</Day></DaysOfMonth><Months><December/></Months>"},
    };
    for (const Case& c : cases) {
        TSchedulePars p;
        p.kind = c.kind;
        p.modifier = c.modifier;
        p.days = c.days;
        p.months = c.months;
        p.startTime = 905;
        p.taskName = L"T";
        const std::wstring x = ScheduleTaskXml(p, L"C:\\P\\qvcmd64.exe", L"C:\\S\\T.qvc", 20261218);
        SCOPED_TRACE(testing::PrintToString(x));
        EXPECT_NE(x.find(c.part), std::wstring::npos);
        EXPECT_NE(x.find(L"<StartBoundary>2026-12-18T09:05:00</StartBoundary>"), std::wstring::npos);
        EXPECT_NE(
            x.find(L"<Command>C:\\P\\qvcmd64.exe</Command><Arguments>nologo &quot;C:\\S\\T.qvc&quot;</Arguments>"),
            std::wstring::npos);
    }
    TSchedulePars every;
    every.kind = skMonthly;
    every.days = 1 << 14;
    const std::wstring x = ScheduleTaskXml(every, L"p", L"j", 20261218);
    EXPECT_NE(x.find(L"<January/><February/>"), std::wstring::npos) << "no month given: every month";
    EXPECT_NE(x.find(L"<December/></Months>"), std::wstring::npos);
}

TEST(ScheduleJob, NamesAreEscapedNoPasswordIsWrittenAndBadSettingsGiveNoTask) {
    TSchedulePars p;
    p.taskName = L"R&D <nightly>";
    p.userName = L"CORP\\o'neil";
    p.userPass = L"s3cret";
    const std::wstring x = ScheduleTaskXml(p, L"C:\\A&B\\qvcmd64.exe", L"C:\\S\\R&D.qvc", 20261218);
    EXPECT_NE(x.find(L"<Description>R&amp;D &lt;nightly&gt;</Description>"), std::wstring::npos)
        << testing::PrintToString(x);
    EXPECT_NE(x.find(L"<UserId>CORP\\o'neil</UserId><LogonType>InteractiveToken</LogonType>"), std::wstring::npos);
    EXPECT_NE(x.find(L"<Command>C:\\A&amp;B\\qvcmd64.exe</Command>"), std::wstring::npos);
    EXPECT_EQ(x.find(L"s3cret"), std::wstring::npos);
    EXPECT_EQ(x.find(L"Password"), std::wstring::npos);

    struct Bad {
        TScheduleKind kind;
        int modifier, days, date, time;
    } bad[] = {
        {skDaily, 0, 0, 0, 900},  {skDaily, 1, 0, 20261318, 900}, {skDaily, 1, 0, 0, 2400},  {skDaily, 1, 0, 0, 960},
        {skWeekly, 1, 0, 0, 900}, {skMonthly, 1, 0, 0, 900},      {skDaily, 366, 0, 0, 900},
    };
    for (const Bad& b : bad) {
        TSchedulePars q;
        q.kind = b.kind;
        q.modifier = b.modifier;
        q.days = b.days;
        q.startDate = b.date;
        q.startTime = b.time;
        EXPECT_EQ(ScheduleTaskXml(q, L"p", L"j", 20261218), L"")
            << b.kind << " " << b.modifier << " " << b.date << " " << b.time;
    }
}

} // namespace qv
