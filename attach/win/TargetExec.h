// The worker's half of a target window: what the background worker, the script runs and the
// execution display ask of the target's window thread (editor lines, showing a display's queue,
// the end of a job, may a result pane close, a reconnect), the target's side of the worker's jobs
// (its range, flags and delimiter) and the completion manager's syntax-check entry as the target
// carries it out.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

namespace qv {

class TTargetManager;
class TAssistManager;
class IWorkerTarget;

// Called by the target manager for every message of the editor window, first. True when the
// message is the worker's: the target returns res and goes no further.
bool WorkerWndProc(TTargetManager& t, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& res);
// The completion manager's syntax-check entry on t, once connected (TAssistTarget::WorkerJob):
// the idle check, an execution (lPar its text, 0: the editor's), a plan, or the foreground check.
void TargetWorkerJob(TTargetManager& t, TAssistManager& am, unsigned cmd, intptr_t lPar);
// An execution or plan that found no working connection (TAssistTarget::NotRun): t's Messages
// pane shows why as its one error, and nothing runs.
void TargetNotRun(TTargetManager& t, const std::wstring& why);
// Queues a data preview into a result tab of t on the worker of am (dropped while a job runs);
// false when am has no connection.
// refreshPan: a result pane to fill again (looked up among the live panes before use).
bool TargetDataPreview(TTargetManager& t, TAssistManager& am, const std::wstring& stmt, const std::wstring& tabCapt,
                       const std::wstring& tabName, int preview, int curLine, int iconTyp, void* refreshPan = nullptr);
// Stops the worker of t's completion manager, when it has one (the Cancel command: synCheckOnly
// false, forced).
void StopTargetWorker(TTargetManager& t, bool synCheckOnly, bool force);
bool TargetHasWorker(TTargetManager& t);

// The question asked after a lost connection came back in the middle of a script; the answers
// of cmdReconnect: 2 reconnected and go on, 1 reconnected and stop, 0 not reconnected.
extern const wchar_t* const kReconnectQuestion;
int ReconnectAnswer(bool reconnected, bool goOn);

} // namespace qv
