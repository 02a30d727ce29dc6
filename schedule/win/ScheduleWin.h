// The schedule dialog and the system's task scheduler for command-language jobs.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "schedule/Schedule.h"

namespace qv {

constexpr const wchar_t* kScheduleDlgClass = L"TfmScheduleTask";
// The scheduler's folder that holds every task of the product (and only those).
constexpr const wchar_t* kScheduleTaskFolder = L"\\Quorvane";
// Control ids of the dialog (tests drive it through them).
enum : int {
    idSchedConn = 101,
    idSchedKind,
    idSchedEvery,
    idSchedDate,
    idSchedTime,
    idSchedDays,
    idSchedOutFile,
    idSchedWeek,
    idSchedWeekday,
    idSchedMonths,
    idSchedBrowse,
    idSchedOk = IDOK,
    idSchedCancel = IDCANCEL
};

// Edits p in the modal schedule dialog: the connection (every saved one, or one of
// connections; with p.withOutFile the output file instead, with "..." to choose it), how often, the first start. True on OK with valid values; a value out of range
// is said on the dialog and it stays open.
bool ScheduleDlg(TSchedulePars& p, HWND parent, const std::vector<std::wstring>& connections);
// Writes the job file (jobText, and "qvs=" with the options file when withOptions) to the
// user's schedule folder and registers the task under p.taskName in kScheduleTaskFolder,
// replacing the product's task of that name, to run the command-line utility beside the core library's data folder with it. False
// with the reason in error when the file cannot be written or the scheduler refused.
bool CreateScheduleQVC(const TSchedulePars& p, const std::wstring& jobText, bool withOptions, std::wstring& error);
// Registers (or replaces) the product's task taskName in kScheduleTaskFolder from its definition;
// false with the scheduler's reason in error.
bool CreateScheduleTask(const std::wstring& taskName, const std::wstring& xml, std::wstring& error);
// The definition (XML) of the product's registered task taskName; empty when there is none.
std::wstring RegisteredTaskXml(const std::wstring& taskName);
bool DeleteScheduleTask(const std::wstring& taskName);

// Where the product's tasks are kept: the system's task scheduler (its COM interface, folder
// kScheduleTaskFolder) while every member is empty. A test puts a store of its own in its
// place where the system's keeps less of a definition than is read back (Wine's drops the
// triggers), and empties it again.
struct TTaskStore {
    std::function<bool(const std::wstring& name, const std::wstring& xml, std::wstring& error)>
        put;                                                   // create or replace
    std::function<std::wstring(const std::wstring& name)> xml; // empty: no such task
    std::function<bool(const std::wstring& name)> remove;
    std::function<bool(const std::wstring& name, bool enabled)> enable;
};
TTaskStore& TaskStore();

} // namespace qv
