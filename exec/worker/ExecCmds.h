// Running's module: the commands that run the editor's SQL (Check Syntax, Execute, Execution
// Plan, the idle check, Cancel Code Execution, Execute Current Statement). Each connects its
// target's session through the command host and hands the job to the session's worker over the
// target's running side (exec/worker/ExecTarget.h); completion has no part in it. The rows and
// their rules are portable; the module itself (the rows and its start) and the window side of a
// running job are Win32 (exec/worker/win/ExecModule, ExecWindow).
#pragma once
#include <string>

#include "module/Module.h"

namespace qv {

class IExecTarget;
class IWorkerTarget;
class TDBManager;
class TDbSession;
struct TbgPreviewArgs;

extern const TModule ExecModule; // exec/worker/win/ExecModule.cpp
// The module's command rows.
std::span<const TCmdRow> ExecRows();

// A job of cmd on host's target, as its row runs it: cmdBackgroundCheck (the idle check: connects
// quietly, and switches itself off for a MySQL server that cannot check), cmdExecute (lPar its
// text, 0: the editor's), cmdExecutionPlan, or cmdCheckSyntax (the foreground check, on this
// thread). Nothing for a line-mode editor. An execution or plan that finds no working connection
// leaves why in the Messages pane and runs nothing. False when the target has no running side or
// no session (nothing was tried).
bool RunExecJob(TCmdHost& host, unsigned cmd, intptr_t lPar);
// What a run that found no working connection tells: "Nothing was run: ..." with the
// connection's failure (the client's reason, or the cancelled dialog); dbm may be nullptr.
std::wstring NotConnectedText(const TDBManager* dbm);
// The Messages pane of trm's target shows why as its one error, and nothing runs.
void ShowNotRun(IWorkerTarget& trm, const std::wstring& why);
// A data preview queued into a result tab on the session's worker (dropped while a job runs);
// false when the session has no connection.
bool StartDataPreview(IWorkerTarget& trm, TDbSession& session, const TbgPreviewArgs& args);

} // namespace qv
