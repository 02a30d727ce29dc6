// The scheduled, unattended refresh of the code repository: the task "FTS Code Repository
// Update" runs the command-line utility's "fts" job (every saved connection, or one).
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "schedule/Schedule.h"

namespace qv {

constexpr const wchar_t* kRepoScheduleTask = L"FTS Code Repository Update";

// The settings of the last scheduling in this process (kept for the life of the process).
TSchedulePars& CodeRepoSchedulePars();
// "fts", or "fts=" and the connection when the settings name one.
std::wstring CodeRepoScheduleJob(const TSchedulePars& p);
// Lets the user edit the schedule, then makes (or replaces) the task and its job file. False
// when the user cancelled or the task could not be made (the reason is shown as an error).
bool ScheduleCodeRepositoryUpdate(HWND parent);

} // namespace qv
