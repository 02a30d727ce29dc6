// What running asks of an attached editor's target beyond a job's view of it (IWorkerTarget):
// the target's own syntax marks and indicator bar around the foreground check, the entry of an
// execution into the target's history, and what the Auto Check choices and the indicator bar's
// switch change on the target. The target layer implements it on the command host of
// each target (module/CmdHost.h), so the execution rows find it on the host they run for
// (ExecTargetOf); a test's host implements what its test needs. Window thread only.
#pragma once
#include "exec/worker/BgWorker.h"
#include "module/CmdHost.h"

namespace qv {

class IExecTarget : public IWorkerTarget {
public:
    // The foreground check of the editor starts (the wait cursor); ownMarks: it checks the whole
    // text into the target's own marks, and the indicator bar enters its checking state.
    virtual void CheckStarts(bool ownMarks) = 0;
    // The target's own syntax marks, which the indicator bar and the editor's marks show.
    virtual TExecMsgArr& CheckMarks() = 0;
    // The foreground check ended with msgs: ownMarks restarts the idle count, ends the bar's
    // checking state and shows the marks; then the messages are shown (a box says the check is
    // complete when there are none) and the cursor is back.
    virtual void CheckEnds(bool ownMarks, const TExecMsgArr& msgs) = 0;
    // An execution of the editor's own text (extern_ false) or the host's (true) enters the
    // target's execution history.
    virtual void AddExecItem(bool extern_) = 0;
    // The target's own switch of the automatic check (set when a server proved too slow for it).
    virtual void SetAutoCheckOff(bool off) = 0;
    // The idle seconds the automatic check waits for count from 0 again.
    virtual void RestartIdleCount() = 0;
    // The indicator bar shown (while the target's options have it on) or hidden.
    virtual void ShowIndicatorBar(bool show) = 0;
    // The indicator bar made when missing and laid out again over the target's marks, shown.
    virtual void RefreshIndicatorBar() = 0;
};

// The running side of host's target; nullptr when the target has none (a tool, a test's host).
inline IExecTarget* ExecTargetOf(TCmdHost& host) { return dynamic_cast<IExecTarget*>(&host); }

} // namespace qv
