/*
 * Schedules the unattended repository refresh from settings that live in one static object for the
 * whole process. Each call resets the password, task name and connection choice, lets the dialog
 * edit the rest in place, and then creates the task from the result.
 */
#include "aids/coderepo/win/RepoSchedule.h"

#include "schedule/win/ScheduleWin.h"
#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/win/MySysUtilsWin.h"

namespace qv {

namespace {

// Failure is only logged: the dialog still opens, with the names gathered so far.
std::vector<std::wstring> SavedConnections() {
    std::vector<std::wstring> r;
    try {
        auto root = LoadPrefsRoot();
        if (root && root->Load() && root->conns)
            for (int i = 0; i < root->conns->Count(); ++i) r.push_back(root->conns->Kid(i)->Caption());
    } catch (const std::exception& e) {
        TraceTitled(L"CodeRepo", L"schedule: saved connections: " + ExceptionText(e));
    }
    return r;
}

} // namespace

TSchedulePars& CodeRepoSchedulePars() {
    static TSchedulePars p;
    return p;
}

// connAll wins over a name; with it off, connName "Prod" gives "fts=Prod".
std::wstring CodeRepoScheduleJob(const TSchedulePars& p) {
    return p.connAll || p.connName.empty() ? L"fts" : L"fts=" + p.connName;
}

bool ScheduleCodeRepositoryUpdate(HWND parent) {
    TSchedulePars& p = CodeRepoSchedulePars();
    p.userPass.clear();
    p.taskName = kRepoScheduleTask;
    p.connAll = true;
    if (!p.initialized) {
        p.userName = GetDomainUserName();
        p.kind = skDaily;
        p.modifier = 1;
        p.startTime = 900;
        p.initialized = true;
    }
    if (!ScheduleDlg(p, parent, SavedConnections())) return false;
    std::wstring error;
    // The job text is built after the dialog, because the dialog may change the connection.
    if (!CreateScheduleQVC(p, CodeRepoScheduleJob(p), true, error)) {
        ShowError(error);
        return false;
    }
    return true;
}

} // namespace qv
