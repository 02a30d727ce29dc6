#include "schedule/Schedule.h"

#include <cstdio>

#include "foundation/MySysUtils.h"

namespace qv {

namespace {

std::wstring XmlText(const std::wstring& s) { return XmlTextEscape(s, false); }

std::wstring Digits(int v, int width) {
    wchar_t b[16];
    std::swprintf(b, 16, L"%0*d", width, v);
    return b;
}

bool ValidDate(int d) {
    const int y = d / 10000, m = d / 100 % 100, day = d % 100;
    return y >= 1900 && y <= 9999 && m >= 1 && m <= 12 && day >= 1 && day <= 31;
}

const wchar_t* const kDayNames[] = {L"Sunday",   L"Monday", L"Tuesday", L"Wednesday",
                                    L"Thursday", L"Friday", L"Saturday"};
const wchar_t* const kMonthNames[] = {L"January", L"February", L"March",     L"April",   L"May",      L"June",
                                      L"July",    L"August",   L"September", L"October", L"November", L"December"};

} // namespace

std::wstring ScheduleJobFileText(const std::wstring& jobText, const std::wstring& optionsFile) {
    std::wstring r = jobText + L"\r\n";
    if (!optionsFile.empty()) r += L"qvs=" + optionsFile + L"\r\n";
    return r;
}

std::wstring ScheduleJobFileName(const std::wstring& scheduleDir, const std::wstring& taskName) {
    std::wstring n = taskName;
    for (wchar_t& c : n)
        if (c < 32 || std::wstring(L"\\/:*?\"<>|").find(c) != std::wstring::npos) c = L'_';
    return scheduleDir + n + L".qvc";
}

std::wstring ScheduleTaskXml(const TSchedulePars& p, const std::wstring& program, const std::wstring& jobFile,
                             int today) {
    const int date = p.startDate ? p.startDate : today;
    if (!ValidDate(date) || p.startTime < 0 || p.startTime / 100 > 23 || p.startTime % 100 > 59) return {};
    if ((p.kind == skDaily || p.kind == skWeekly) && (p.modifier < 1 || p.modifier > 365)) return {};
    if (p.kind == skWeekly && (p.days & 0x7F) == 0) return {};
    if (p.kind == skMonthly && (p.days & 0x7FFFFFFF) == 0) return {};
    const std::wstring start = Digits(date / 10000, 4) + L"-" + Digits(date / 100 % 100, 2) + L"-" +
                               Digits(date % 100, 2) + L"T" + Digits(p.startTime / 100, 2) + L":" +
                               Digits(p.startTime % 100, 2) + L":00";
    std::wstring sched;
    switch (p.kind) {
        case skOnce:
            break;
        case skDaily:
            sched = L"<ScheduleByDay><DaysInterval>" + std::to_wstring(p.modifier) + L"</DaysInterval></ScheduleByDay>";
            break;
        case skWeekly: {
            sched = L"<ScheduleByWeek><WeeksInterval>" + std::to_wstring(p.modifier) + L"</WeeksInterval><DaysOfWeek>";
            for (int i = 0; i < 7; ++i)
                if (p.days & (1 << i)) sched += std::wstring(L"<") + kDayNames[i] + L"/>";
            sched += L"</DaysOfWeek></ScheduleByWeek>";
            break;
        }
        case skMonthly: {
            sched = L"<ScheduleByMonth><DaysOfMonth>";
            for (int i = 0; i < 31; ++i)
                if (p.days & (1 << i)) sched += L"<Day>" + std::to_wstring(i + 1) + L"</Day>";
            sched += L"</DaysOfMonth><Months>";
            for (int i = 0; i < 12; ++i)
                if (!(p.months & 0xFFF) || (p.months & (1 << i))) sched += std::wstring(L"<") + kMonthNames[i] + L"/>";
            sched += L"</Months></ScheduleByMonth>";
            break;
        }
    }
    const std::wstring trigger = p.kind == skOnce ? L"TimeTrigger" : L"CalendarTrigger";
    std::wstring x =
        L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n"
        L"<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">"
        L"<RegistrationInfo><Description>" +
        XmlText(p.taskName) + L"</Description></RegistrationInfo><Triggers><" + trigger + L"><StartBoundary>" + start +
        L"</StartBoundary><Enabled>true</Enabled>" + sched + L"</" + trigger + L"></Triggers>";
    // The interactive user's own logon: the scheduler needs no stored password.
    x += L"<Principals><Principal id=\"Author\">";
    if (!p.userName.empty()) x += L"<UserId>" + XmlText(p.userName) + L"</UserId>";
    x += L"<LogonType>InteractiveToken</LogonType><RunLevel>LeastPrivilege</RunLevel></Principal></Principals>"
         L"<Settings><MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy><StartWhenAvailable>true"
         L"</StartWhenAvailable><Enabled>true</Enabled><ExecutionTimeLimit>PT72H</ExecutionTimeLimit></Settings>"
         L"<Actions Context=\"Author\"><Exec><Command>" +
         XmlText(program) + L"</Command><Arguments>" + XmlText(L"nologo \"" + jobFile + L"\"") +
         L"</Arguments></Exec></Actions></Task>";
    return x;
}

} // namespace qv
