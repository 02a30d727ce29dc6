// Unattended runs of a command-language job: the schedule settings the user edits, the job file
// the command-line utility reads ("<task name>.qvc" in the user's schedule folder) and the
// task definition handed to the system's task scheduler. The task runs as the interactive user
// with the user's own logon: no password is asked for, kept or written anywhere.
#pragma once
#include <string>

namespace qv {

enum TScheduleKind { skOnce, skDaily, skWeekly, skMonthly };

struct TSchedulePars {
    TScheduleKind kind = skDaily;
    // daily: every N days (1-365); weekly: every N weeks (1-52); monthly: the day of the month
    // (1-31), or minus the week of the month (-1 first .. -4 fourth, -5 last) with `days` the weekday
    int modifier = 1;
    // weekly: bit 0 Monday .. bit 6 Sunday; monthly by week: the weekday, 1 Monday .. 7 Sunday
    int days = 0;
    int months = 0;      // monthly: bit 0 January .. bit 11 December (0 or all twelve: every month)
    int startDate = 0;   // yyyymmdd; 0: today
    int startTime = 900; // hhmm
    std::wstring taskName, userName, userPass, connName, outFile;
    bool connAll = true;
    // The dialog asks for the output file (outFile) in place of the connection.
    bool withOutFile = false;
    bool initialized = false;

    // The schedule as the job lists show it: "At 09:30, Monday, Friday of every 2nd week",
    // "At 06:00, last Sunday of every month", "At 23:15, 2026-12-14" (once).
    std::wstring AsString() const;
};

// "st", "nd", "rd" or "th" after n, as English writes it (1st, 11th, 22nd, 113th).
std::wstring OrdinalSuffix(int n);
// What the scheduler keeps of a task, read back from its definition (XML, as ScheduleTaskXml
// writes it or the scheduler gives it): the trigger's kind, interval, days, months and start,
// the account, and whether it is enabled. False, p untouched, when the text is no task
// definition or holds no trigger this program writes.
bool ReadTaskXml(const std::wstring& xml, TSchedulePars& p, bool& enabled);

// The job file's text: the job line, then "qvs=" and the options file when one is given.
std::wstring ScheduleJobFileText(const std::wstring& jobText, const std::wstring& optionsFile);
// The task scheduler's definition (its XML) of a task that runs program with the job file as
// its argument, starting on startDate (today when 0) at startTime and repeating as kind says.
// Every value is escaped for XML. Empty when the settings are out of range.
std::wstring ScheduleTaskXml(const TSchedulePars& p, const std::wstring& program, const std::wstring& jobFile,
                             int today);
// A job file's secret value ("smtppsw") sealed for the current user where the system offers it
// (scrambled elsewhere), as "sealed:" + hexadecimal text; JobSecret turns any job value back:
// a "sealed:" value is unsealed, any other is taken as it stands.
std::wstring SealedJobSecret(const std::wstring& secret);
std::wstring JobSecret(const std::wstring& value);

// The job file of a task: the schedule folder, the task name with characters a file name
// cannot hold replaced by '_', and ".qvc".
std::wstring ScheduleJobFileName(const std::wstring& scheduleDir, const std::wstring& taskName);

} // namespace qv
