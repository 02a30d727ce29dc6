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
        {skWeekly, 2, 0b0010001, 0, L"<WeeksInterval>2</WeeksInterval><DaysOfWeek><Monday/><Friday/></DaysOfWeek>"},
        {skMonthly, 31, 0, 1 << 11, L"<DaysOfMonth><Day>31</Day></DaysOfMonth><Months><December/></Months>"},
        {skMonthly, -5, 5, 1 | 1 << 6,
         L"<ScheduleByMonthDayOfWeek><Weeks><Week>Last</Week></Weeks><DaysOfWeek><Friday/></DaysOfWeek>"
         L"<Months><January/><July/></Months></ScheduleByMonthDayOfWeek>"},
        {skMonthly, -2, 7, 0, L"<Weeks><Week>2</Week></Weeks><DaysOfWeek><Sunday/></DaysOfWeek>"},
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
    every.modifier = 15;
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
        {skDaily, 0, 0, 0, 900},    {skDaily, 1, 0, 20261318, 900}, {skDaily, 1, 0, 0, 2400},
        {skDaily, 1, 0, 0, 960},    {skWeekly, 1, 0, 0, 900},       {skMonthly, 0, 0, 0, 900},
        {skDaily, 366, 0, 0, 900},  {skWeekly, 53, 1, 0, 900},      {skMonthly, 32, 0, 0, 900},
        {skMonthly, -2, 0, 0, 900}, {skMonthly, -6, 1, 0, 900},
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

TEST(ScheduleJob, TheScheduleReadsAsEnglishWithItsOrdinals) {
    struct Case {
        TScheduleKind kind;
        int modifier, days, months, date, time;
        const wchar_t* text;
    } cases[] = {
        {skWeekly, 2, 0b0010001, 0, 0, 930, L"At 09:30, Monday, Friday of every 2nd week"},
        {skWeekly, 1, 0, 0, 0, 930, L"At 09:30, Monday of every week"},
        {skWeekly, 11, 1 << 6, 0, 0, 5, L"At 00:05, Sunday of every 11th week"},
        {skWeekly, 23, 1 << 2, 0, 0, 5, L"At 00:05, Wednesday of every 23rd week"},
        {skDaily, 1, 0, 0, 0, 1800, L"At 18:00, daily"},
        {skDaily, 3, 0, 0, 0, 1800, L"At 18:00, every 3 days"},
        {skMonthly, -5, 7, 4095, 0, 600, L"At 06:00, last Sunday of every month"},
        {skMonthly, -1, 1, 1 | 1 << 6, 0, 600, L"At 06:00, first Monday of January, July"},
        {skMonthly, 12, 0, 0, 0, 600, L"At 06:00, 12th day of every month"},
        {skMonthly, 22, 0, 1 << 11, 0, 600, L"At 06:00, 22nd day of December"},
        {skOnce, 1, 0, 0, 20261214, 2315, L"At 23:15, 2026-12-14"},
    };
    for (const Case& c : cases) {
        TSchedulePars p;
        p.kind = c.kind;
        p.modifier = c.modifier;
        p.days = c.days;
        p.months = c.months;
        p.startDate = c.date;
        p.startTime = c.time;
        EXPECT_EQ(p.AsString(), c.text);
    }
    const std::pair<int, const wchar_t*> ordinals[] = {{1, L"st"},  {2, L"nd"},   {3, L"rd"},  {4, L"th"},
                                                       {11, L"th"}, {12, L"th"},  {13, L"th"}, {21, L"st"},
                                                       {23, L"rd"}, {111, L"th"}, {102, L"nd"}};
    for (const auto& [n, suffix] : ordinals) EXPECT_EQ(OrdinalSuffix(n), suffix) << n;
}

// What the scheduler gives back is read into the record: every kind the definition writes comes
// back the same, a definition in the scheduler's own dress (namespace, UTF-16 declaration, a
// zone after the start) too, and anything else is refused with the record left alone.
TEST(ScheduleJob, ATaskDefinitionReadsBackIntoTheRecord) {
    struct Case {
        TScheduleKind kind;
        int modifier, days, months;
    } cases[] = {
        {skOnce, 1, 0, 0},          {skDaily, 4, 0, 0},           {skWeekly, 2, 0b1010001, 0},
        {skMonthly, 15, 0, 1 << 3}, {skMonthly, -5, 5, 0b100001}, {skMonthly, -3, 2, 0},
    };
    for (const Case& c : cases) {
        TSchedulePars p;
        p.kind = c.kind;
        p.modifier = c.modifier;
        p.days = c.days;
        p.months = c.months;
        p.startDate = 20270102;
        p.startTime = 2359;
        p.userName = L"CORP\\ops";
        const std::wstring xml = ScheduleTaskXml(p, L"C:\\P\\qvcmd64.exe", L"C:\\S\\T.qvc", 20261218);
        SCOPED_TRACE(testing::PrintToString(xml));
        TSchedulePars back;
        bool enabled = false;
        ASSERT_TRUE(ReadTaskXml(xml, back, enabled));
        EXPECT_TRUE(enabled);
        EXPECT_EQ(back.kind, c.kind);
        if (c.kind != skOnce) {
            EXPECT_EQ(back.modifier, c.modifier);
        }
        EXPECT_EQ(back.days, c.days);
        EXPECT_EQ(back.months & 0xFFF, c.kind == skMonthly && !c.months ? 0xFFF : c.months);
        EXPECT_EQ(back.startDate, 20270102);
        EXPECT_EQ(back.startTime, 2359);
        EXPECT_EQ(back.userName, L"CORP\\ops");
        EXPECT_EQ(back.AsString(), [&] {
            TSchedulePars q = p;
            q.months = back.months;
            return q.AsString();
        }());
    }
    const wchar_t* scheduler =
        L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<Task version=\"1.3\" "
        L"xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\"><Triggers><CalendarTrigger>"
        L"<StartBoundary>2026-12-14T09:30:00+01:00</StartBoundary><ScheduleByWeek><WeeksInterval>x</WeeksInterval>"
        L"<DaysOfWeek><friday /><Monday/></DaysOfWeek></ScheduleByWeek></CalendarTrigger></Triggers>"
        L"<Settings><Enabled>false</Enabled></Settings></Task>";
    TSchedulePars p;
    bool enabled = true;
    ASSERT_TRUE(ReadTaskXml(scheduler, p, enabled));
    EXPECT_FALSE(enabled);
    EXPECT_EQ(p.AsString(), L"At 09:30, Monday, Friday of every week") << "a number that cannot be read counts as 1";
    for (const wchar_t* bad : {L"", L"<Task/>", L"<Task><Triggers><BootTrigger/></Triggers></Task>", L"<Task><Tri"}) {
        TSchedulePars q;
        q.taskName = L"kept";
        EXPECT_FALSE(ReadTaskXml(bad, q, enabled)) << testing::PrintToString(std::wstring(bad));
        EXPECT_EQ(q.taskName, L"kept");
    }
}

} // namespace qv
