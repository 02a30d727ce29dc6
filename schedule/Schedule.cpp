#include "schedule/Schedule.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwctype>

#include <pugixml.hpp>

#include "foundation/MySysUtils.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/ConnectPref.h"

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

// In the record's bit order.
const wchar_t* const kDayNames[] = {L"Monday", L"Tuesday",  L"Wednesday", L"Thursday",
                                    L"Friday", L"Saturday", L"Sunday"};
const wchar_t* const kWeekWords[] = {L"first", L"second", L"third", L"fourth", L"last"};

// The names of the bits set in bits, joined by ", ".
std::wstring Names(int bits, const wchar_t* const* names, int count) {
    std::wstring r;
    for (int i = 0; i < count; ++i)
        if (bits & (1 << i)) r += (r.empty() ? L"" : L", ") + std::wstring(names[i]);
    return r;
}
const wchar_t* const kMonthNames[] = {L"January", L"February", L"March",     L"April",   L"May",      L"June",
                                      L"July",    L"August",   L"September", L"October", L"November", L"December"};

// The month names are needed after the table above.
std::wstring MonthsText(int months) {
    if ((months & 0xFFF) == 0 || (months & 0xFFF) == 0xFFF) return L"every month";
    return Names(months, kMonthNames, 12);
}

} // namespace

std::wstring OrdinalSuffix(int n) {
    const int last2 = (n < 0 ? -n : n) % 100;
    if (last2 >= 11 && last2 <= 13) return L"th";
    switch (last2 % 10) {
        case 1:
            return L"st";
        case 2:
            return L"nd";
        case 3:
            return L"rd";
        default:
            return L"th";
    }
}

std::wstring TSchedulePars::AsString() const {
    std::wstring t;
    switch (kind) {
        case skDaily:
            t = modifier > 1 ? L"every " + std::to_wstring(modifier) + L" days" : L"daily";
            break;
        case skWeekly: {
            const std::wstring period = modifier > 1
                                            ? L"every " + std::to_wstring(modifier) + OrdinalSuffix(modifier) + L" week"
                                            : L"every week";
            t = ((days & 0x7F) ? Names(days, kDayNames, 7) : std::wstring(L"Monday")) + L" of " + period;
            break;
        }
        case skMonthly:
            if (modifier < 0)
                t = std::wstring(kWeekWords[std::min(-modifier, 5) - 1]) + L" " +
                    (days >= 1 && days <= 7 ? kDayNames[days - 1] : L"Monday") + L" of ";
            else
                t = std::to_wstring(modifier) + OrdinalSuffix(modifier) + L" day of ";
            t += MonthsText(months);
            break;
        case skOnce: {
            const int d = startDate;
            t = Digits(d / 10000, 4) + L"-" + Digits(d / 100 % 100, 2) + L"-" + Digits(d % 100, 2);
            break;
        }
    }
    return L"At " + Digits(startTime / 100, 2) + L":" + Digits(startTime % 100, 2) + L", " + t;
}

namespace {

std::wstring HexText(const std::string& bytes) {
    static const wchar_t k[] = L"0123456789ABCDEF";
    std::wstring out;
    for (unsigned char c : bytes) out += {k[c >> 4], k[c & 15]};
    return out;
}

// The bytes of HexText; a text that is not hexadecimal gives nothing.
std::string HexBytes(const std::wstring& hex) {
    const auto v = [](wchar_t c) {
        return c >= L'0' && c <= L'9'   ? c - L'0'
               : c >= L'A' && c <= L'F' ? c - L'A' + 10
               : c >= L'a' && c <= L'f' ? c - L'a' + 10
                                        : -1;
    };
    std::string out;
    if (hex.size() % 2) return {};
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int hi = v(hex[i]), lo = v(hex[i + 1]);
        if (hi < 0 || lo < 0) return {};
        out += char(hi << 4 | lo);
    }
    return out;
}

constexpr const wchar_t* kSealedMark = L"sealed:";

} // namespace

std::wstring SealedJobSecret(const std::wstring& secret) {
    return secret.empty() ? std::wstring() : kSealedMark + HexText(EncodeStoredPassword(secret));
}

std::wstring JobSecret(const std::wstring& value) {
    const std::wstring mark = kSealedMark;
    if (value.compare(0, mark.size(), mark) != 0) return value;
    return DecodeStoredPassword(HexBytes(value.substr(mark.size())));
}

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
    if (p.kind == skDaily && (p.modifier < 1 || p.modifier > 365)) return {};
    if (p.kind == skWeekly && (p.modifier < 1 || p.modifier > 52 || (p.days & 0x7F) == 0)) return {};
    if (p.kind == skMonthly &&
        (p.modifier == 0 || p.modifier > 31 || p.modifier < -5 || (p.modifier < 0 && (p.days < 1 || p.days > 7))))
        return {};
    const std::wstring start = Digits(date / 10000, 4) + L"-" + Digits(date / 100 % 100, 2) + L"-" +
                               Digits(date % 100, 2) + L"T" + Digits(p.startTime / 100, 2) + L":" +
                               Digits(p.startTime % 100, 2) + L":00";
    std::wstring months = L"<Months>";
    for (int i = 0; i < 12; ++i)
        if (!(p.months & 0xFFF) || (p.months & (1 << i))) months += std::wstring(L"<") + kMonthNames[i] + L"/>";
    months += L"</Months>";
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
        case skMonthly:
            if (p.modifier > 0)
                sched = L"<ScheduleByMonth><DaysOfMonth><Day>" + std::to_wstring(p.modifier) + L"</Day></DaysOfMonth>" +
                        months + L"</ScheduleByMonth>";
            else
                sched = L"<ScheduleByMonthDayOfWeek><Weeks><Week>" +
                        (p.modifier == -5 ? std::wstring(L"Last") : std::to_wstring(-p.modifier)) +
                        L"</Week></Weeks><DaysOfWeek><" + kDayNames[p.days - 1] + L"/></DaysOfWeek>" + months +
                        L"</ScheduleByMonthDayOfWeek>";
            break;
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

namespace {

// The element's first child (any namespace prefix) named name, ignoring case.
pugi::xml_node Kid(pugi::xml_node n, const char* name) {
    for (pugi::xml_node k : n.children()) {
        std::string local = k.name();
        if (const size_t colon = local.find(':'); colon != std::string::npos) local = local.substr(colon + 1);
        if (EqualAsciiText(std::string_view(local), std::string_view(name))) return k;
    }
    return {};
}

// The bits of the children of n whose names are in names (ignoring case).
int NameBits(pugi::xml_node n, const wchar_t* const* names, int count) {
    int bits = 0;
    for (pugi::xml_node k : n.children())
        for (int i = 0; i < count; ++i)
            if (CompareAsciiText(DecodeUtf8(k.name()), names[i]) == 0) bits |= 1 << i;
    return bits;
}

int NumberOr1(pugi::xml_node n) {
    const std::string t = n.text().get();
    int v = 0;
    for (char c : t) {
        if (c < '0' || c > '9' || v > 100000) return 1;
        v = v * 10 + (c - '0');
    }
    return t.empty() || v == 0 ? 1 : v;
}

} // namespace

bool ReadTaskXml(const std::wstring& xml, TSchedulePars& p, bool& enabled) {
    pugi::xml_document doc;
    const std::string bytes = EncodeUtf8(xml);
    // The scheduler declares UTF-16 for a text handed over as UTF-16: parse the UTF-8 made here.
    if (!doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8)) return false;
    const pugi::xml_node task = Kid(doc, "Task");
    const pugi::xml_node triggers = Kid(task, "Triggers");
    pugi::xml_node trig;
    for (pugi::xml_node k : triggers.children())
        if (k.type() == pugi::node_element) {
            trig = k;
            break;
        }
    if (!trig) return false;
    TSchedulePars q = p;
    const std::string kind = trig.name();
    if (kind == "TimeTrigger") {
        q.kind = skOnce;
    } else if (kind == "CalendarTrigger") {
        if (pugi::xml_node d = Kid(trig, "ScheduleByDay")) {
            q.kind = skDaily;
            q.modifier = NumberOr1(Kid(d, "DaysInterval"));
        } else if (pugi::xml_node w = Kid(trig, "ScheduleByWeek")) {
            q.kind = skWeekly;
            q.modifier = NumberOr1(Kid(w, "WeeksInterval"));
            q.days = NameBits(Kid(w, "DaysOfWeek"), kDayNames, 7);
        } else if (pugi::xml_node m = Kid(trig, "ScheduleByMonth")) {
            q.kind = skMonthly;
            q.modifier = NumberOr1(Kid(Kid(m, "DaysOfMonth"), "Day"));
            q.months = NameBits(Kid(m, "Months"), kMonthNames, 12);
        } else if (pugi::xml_node m = Kid(trig, "ScheduleByMonthDayOfWeek")) {
            q.kind = skMonthly;
            const pugi::xml_node week = Kid(Kid(m, "Weeks"), "Week");
            const std::string wt = week.text().get();
            q.modifier = -(CompareAsciiText(DecodeUtf8(wt), L"Last") == 0 ? 5 : std::clamp(NumberOr1(week), 1, 4));
            const int bits = NameBits(Kid(m, "DaysOfWeek"), kDayNames, 7);
            q.days = 1;
            for (int i = 0; i < 7; ++i)
                if (bits & (1 << i)) {
                    q.days = i + 1;
                    break;
                }
            q.months = NameBits(Kid(m, "Months"), kMonthNames, 12);
        } else {
            return false;
        }
    } else {
        return false;
    }
    // "2026-12-14T09:30:00" (a zone or fraction after the seconds is not read).
    const std::string sb = Kid(trig, "StartBoundary").text().get();
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    if (std::sscanf(sb.c_str(), "%4d-%2d-%2dT%2d:%2d", &y, &mo, &d, &h, &mi) == 5) {
        q.startDate = y * 10000 + mo * 100 + d;
        q.startTime = h * 100 + mi;
    }
    if (pugi::xml_node user = Kid(Kid(Kid(task, "Principals"), "Principal"), "UserId"))
        q.userName = DecodeUtf8(user.text().get());
    const pugi::xml_node on = Kid(Kid(task, "Settings"), "Enabled");
    enabled = !on || CompareAsciiText(DecodeUtf8(on.text().get()), L"true") == 0;
    p = q;
    return true;
}

} // namespace qv
