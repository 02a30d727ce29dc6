// The window side of a running job: what the background worker, the script runs and the
// execution display ask of the target's window thread (editor lines, showing a display's queue,
// the end of a job, may a result pane close, a plan's pane, a COPY's questions, a reconnect),
// answered over the target's running side (exec/worker/ExecTarget.h) and its session. The target
// layer hands every message of an editor window here first.
#pragma once
#include <windows.h>

#include <string>

#include "db/DbKinds.h"

namespace qv {

class IExecTarget;
class TDbSession;

// True when the message is the worker's: the target returns res and goes no further. session:
// the target's (nullptr: none, so no worker).
bool ExecWndProc(IExecTarget& x, TDbSession* session, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& res);
// A foreground check's messages shown in the target window's "Syntax Check" pane; none: a box
// says the check is complete.
void ShowCheckResult(HWND targetWnd, const TExecMsgArr& msgs);

// The question asked after a lost connection came back in the middle of a script; the answers
// of cmdReconnect: 2 reconnected and go on, 1 reconnected and stop, 0 not reconnected.
extern const wchar_t* const kReconnectQuestion;
int ReconnectAnswer(bool reconnected, bool goOn);

} // namespace qv
