#include "attach/win/TargetExport.h"
#include "exec/worker/win/TaskManager.h"

#include <windows.h>

#include <memory>
#include <mutex>
#include <vector>

#include "assist/cache/AssistExport.h"
#include "assist/cache/AssistUnit.h"
#include "exec/worker/ProcessList.h"
#include "attach/win/AppIntf.h"
#include "attach/win/DdlView.h"
#include "attach/win/TargetManager.h"
#include "exec/worker/TableShow.h"
#include "foundation/CommandTable.h"
#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/prefs/TargetPref.h"

namespace qv {

namespace {

// One running export of a target; lives on the window thread from start to its end.
struct TExportJob {
    TTargetManager* t = nullptr;
    HWND wnd = nullptr;
    int cmd = 0;
    std::unique_ptr<TTableShow> ts;
    std::unique_ptr<TAssistExportThread> thread;
    bool breakFlag = false; // the process list's cancel (window thread)
    std::mutex mu;          // what the worker hands over:
    bool done = false;
    bool warn = false;
    std::wstring summary, tmpText, progText;
    int progress = -1;
};

std::vector<std::unique_ptr<TExportJob>>& Jobs() {
    static std::vector<std::unique_ptr<TExportJob>> jobs;
    return jobs;
}
UINT_PTR gTimer = 0;

// The end of a job on the window thread: the display ended, the job taken off the list, the
// script shown, the summary told.
void Finish(TExportJob& j) {
    j.thread->Wait();
    if (ProcessList) ProcessList->EndProcess(&j);
    const bool tmp = j.thread->isTmp;
    const std::wstring caption = j.thread->isDDL ? j.thread->objl : L"data of " + j.thread->objl;
    j.thread.reset(); // removes a temporary output file
    j.ts->ShowEnd(true);
    j.ts.reset();
    if (tmp && !j.tmpText.empty() && IsWindow(j.wnd))
        ShowDdlView(j.wnd, caption, j.tmpText,
                    j.t && j.t->AssistMng() && j.t->AssistMng()->dbm ? int(j.t->AssistMng()->dbm->dbType) : 0);
    if (j.warn)
        ShowWarning(j.summary);
    else
        ShowInfo(j.summary);
}

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    GuardBoundary([] { return std::wstring(L"export jobs timer"); },
                  [] {
                      auto& jobs = Jobs();
                      for (size_t i = 0; i < jobs.size();) {
                          TExportJob& j = *jobs[i];
                          if (j.breakFlag) j.thread->Cancel();
                          bool done;
                          {
                              std::lock_guard<std::mutex> g(j.mu);
                              done = j.done;
                              if (ProcessList && !done && j.progress >= 0)
                                  ProcessList->UpdProcess(&j, j.progress, j.progText);
                          }
                          if (done) {
                              std::unique_ptr<TExportJob> owned = std::move(jobs[i]);
                              jobs.erase(jobs.begin() + std::ptrdiff_t(i));
                              Finish(*owned);
                              continue;
                          }
                          ++i;
                      }
                      if (jobs.empty() && gTimer) {
                          ::KillTimer(nullptr, gTimer);
                          gTimer = 0;
                      }
                  });
}

} // namespace

int RunningTargetExports() { return int(Jobs().size()); }

bool TargetStartExport(TTargetManager& t, TAssistManager& am, int cmd, const std::wstring& objName) {
    if (!t.pref) return false;
    auto job = std::make_unique<TExportJob>();
    TExportJob* j = job.get();
    j->t = &t;
    j->wnd = t.wnd;
    j->cmd = cmd;
    TExportEvents ev;
    // Worker side: messages straight into the display's queue (it takes any thread), the rest
    // under the job's lock for the timer.
    ev.message = [j](const std::wstring& text, int kind) {
        if (j->ts) j->ts->AddMsg(-1, text, kind == 1 ? 0 : kind == 0 ? 2 : -1);
    };
    ev.progress = [j](int pct, const std::wstring& text) {
        std::lock_guard<std::mutex> g(j->mu);
        j->progress = pct;
        j->progText = text;
    };
    ev.finished = [j](const std::wstring& summary, bool warn, const std::wstring& tmpText) {
        std::lock_guard<std::mutex> g(j->mu);
        j->summary = summary;
        j->warn = warn;
        j->tmpText = tmpText;
        j->done = true;
    };
    // The display exists before the thread runs; the thread object is set right after.
    j->ts = TTableShow::ShowBegin(&t, true, t.wnd, false, L"export", L"");
    j->ts->isExport = true;
    j->ts->isScript = cmd != cmdExportTo;
    j->ts->highlight = false;
    j->ts->EnableAsyncMessages();
    std::wstring option = t.pref->exportFmt;
    j->thread = ExportScript(am, cmd, objName, otNone, false, option, ev);
    if (option != t.pref->exportFmt) {
        t.pref->exportFmt = option;
        t.SavePrefs();
    }
    if (!j->thread) {
        j->ts->ShowEnd(false);
        j->ts.reset();
        return false;
    }
    j->ts->outFile = j->thread->fileName;
    j->ts->msgPanCapt = std::wstring(j->ts->isScript ? L"Scripting" : L"Exporting") + L" to " +
                        (j->thread->isTmp ? L"..." : j->thread->fileName);
    if (ProcessList) {
        const std::wstring what = cmd == cmdScriptDdl    ? L"Scripting DDL"
                                  : cmd == cmdScriptData ? L"Scripting Data"
                                                         : L"Exporting Data";
        ProcessList->AddProcess(j, cmd == cmdScriptDdl ? cmdScriptDdl : cmdScriptData, what + L": " + j->thread->objl,
                                reinterpret_cast<uintptr_t>(t.wnd), &j->breakFlag, am.GetConnInfo(true, nullptr));
    }
    Jobs().push_back(std::move(job));
    if (!gTimer) gTimer = ::SetTimer(nullptr, 0, 250, Tick);
    // The Task Manager opens by itself with an export: the user can follow and cancel it there,
    // and goes on typing where they were.
    HWND focus = ::GetFocus(), front = ::GetForegroundWindow();
    ShowTaskManager(t.wnd);
    if (front && ::GetForegroundWindow() != front) ::SetForegroundWindow(front);
    if (focus && ::GetFocus() != focus) ::SetFocus(focus);
    return true;
}

} // namespace qv
