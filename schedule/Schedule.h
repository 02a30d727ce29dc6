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
    int modifier = 1;    // every modifier days (daily) or weeks (weekly)
    int days = 0;        // weekly: bit 0 Sunday .. bit 6 Saturday; monthly: bit 0 day 1 .. bit 30 day 31
    int months = 0;      // monthly: bit 0 January .. bit 11 December (none: every month)
    int startDate = 0;   // yyyymmdd; 0: today
    int startTime = 900; // hhmm
    std::wstring taskName, userName, userPass, connName, outFile;
    bool connAll = true;
    // The dialog asks for the output file (outFile) in place of the connection.
    bool withOutFile = false;
    bool initialized = false;
};

// The job file's text: the job line, then "qvs=" and the options file when one is given.
std::wstring ScheduleJobFileText(const std::wstring& jobText, const std::wstring& optionsFile);
// The task scheduler's definition (its XML) of a task that runs program with the job file as
// its argument, starting on startDate (today when 0) at startTime and repeating as kind says.
// Every value is escaped for XML. Empty when the settings are out of range.
std::wstring ScheduleTaskXml(const TSchedulePars& p, const std::wstring& program, const std::wstring& jobFile,
                             int today);
// The job file of a task: the schedule folder, the task name with characters a file name
// cannot hold replaced by '_', and ".qvc".
std::wstring ScheduleJobFileName(const std::wstring& scheduleDir, const std::wstring& taskName);

} // namespace qv
