// The job manager ("Scheduled Tasks"): a modeless window, one per process, that lists every job
// file of the user's schedule folder with the state of its task in the scheduler. Its check box
// enables or disables the task; a job whose task is gone shows a grey box and no trigger.
// "Schedule" sets a new schedule (and creates a lost task again), the name is renamed in place
// (the new task is made before the old one goes), "Delete" removes task and file, "Edit" opens
// the job's tool. Tasks run with the user's own logon: no password is asked for or kept.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "schedule/ScheduleJobs.h"

namespace qv {

constexpr const wchar_t* kScheduleMngClass = L"TfmScheduleMng";
enum : int { idMngList = 201, idMngSchedule, idMngDelete, idMngEdit, idMngClose };

// What the window asks of the product.
struct TScheduleMngHost {
    std::function<std::vector<std::wstring>()> connections; // saved connections' captions, for the schedule dialog
    std::function<bool(const TScheduleObj& job)> edit;      // opens the job's tool; false: it cannot
    // A Yes/No question and an error; empty: message boxes over the window.
    std::function<bool(HWND owner, const std::wstring& question)> confirm;
    std::function<void(HWND owner, const std::wstring& error)> error;
};

class TfmScheduleMng {
public:
    // Brings the open window to the front, or makes it (on the calling thread) and shows it.
    static HWND Execute(const TScheduleMngHost& host);
    // The open window's object, null when none.
    static TfmScheduleMng* Current();
    // The jobs in the list's order.
    std::vector<const TScheduleObj*> Jobs() const;
    HWND Handle() const;
    virtual ~TfmScheduleMng() = default;

protected:
    TfmScheduleMng() = default;
};

// Enables or disables the product's registered task; false when there is none or it refused.
bool SetRegisteredTaskEnabled(const std::wstring& taskName, bool enabled);

} // namespace qv
