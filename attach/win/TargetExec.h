// The target's running side (exec/worker/ExecTarget.h): what a job, the foreground check and the
// worker's window side ask of a target window (its range, flags and delimiter, its marks and
// indicator bar, its history), carried on the target's command host. The worker's messages to
// the window go to exec's window side (exec/worker/win/ExecWindow) with it.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "exec/worker/ExecTarget.h"

namespace qv {

class TTargetManager;
class TAssistManager;

class TTargetExec : public IExecTarget {
public:
    explicit TTargetExec(TTargetManager& t) : t_(t) {}
    HWND Wnd() override;
    int RunFlags() override;
    std::wstring BatchDelim() override;
    TEditManager* CloneEdit() override;
    int DbType() override;
    void* Trm() override { return &t_; }
    bool JobRange(int selectAll, int& firstLine, bool& isSel, std::wstring* text) override;
    void JobStarting(bool check) override;
    void PreviewTimer(bool start) override;
    void CheckStarts(bool ownMarks) override;
    TExecMsgArr& CheckMarks() override;
    void CheckEnds(bool ownMarks, const TExecMsgArr& msgs) override;
    void AddExecItem(bool extern_) override;

private:
    TTargetManager& t_;
    void* checkCursor_ = nullptr;
};

// Called by the target manager for every message of the editor window, first. True when the
// message is the worker's: the target returns res and goes no further.
bool WorkerWndProc(TTargetManager& t, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& res);
// The display's window side installed (the execution status of its target, its result panes'
// grid side); the target's command host does it once.
void InstallExecStatus();
// Queues a data preview into a result tab of t on the worker of am (dropped while a job runs);
// false when am has no connection.
// refreshPan: a result pane to fill again (looked up among the live panes before use).
bool TargetDataPreview(TTargetManager& t, TAssistManager& am, const std::wstring& stmt, const std::wstring& tabCapt,
                       const std::wstring& tabName, int preview, int curLine, int iconTyp, void* refreshPan = nullptr);
// Stops the worker of t's completion manager, when it has one (the Cancel command: synCheckOnly
// false, forced).
void StopTargetWorker(TTargetManager& t, bool synCheckOnly, bool force);
bool TargetHasWorker(TTargetManager& t);

} // namespace qv
