#include "exec/worker/ExecCmds.h"

#include "db/DbSession.h"
#include "db/MySqlNative.h"
#include "edit/EditCtrl.h"
#include "exec/worker/BgWorker.h"
#include "exec/worker/ExecTarget.h"
#include "exec/worker/ScriptRun.h"
#include "exec/worker/TableShow.h"
#include "foundation/CommandTable.h"
#include "foundation/LogUnit.h"
#include "foundation/prefs/AssistPref.h"
#include "foundation/prefs/CmdFacts.h"
#include "foundation/prefs/TargetPref.h"

namespace qv {

namespace {

constexpr const wchar_t* kOwner = L"execution";
// What a target without a session names in the one "not available" line: its session comes with
// its completion manager, and the log has always named that.
constexpr const wchar_t* kNoSession = L"the completion manager";
constexpr uint16_t kCheckPreps = prPointerArg | prNeedsText | prStopCheck | prHideList;

int StateExecutionPlan(const TCmdStateInput& in, uint32_t) {
    const TCmdFacts f(in);
    return TCmdFacts::Dis(f.A || f.P || f.aKind == dbAccess);
}

// The job on the session's worker, or the foreground check on this thread.
void StartJob(IExecTarget& x, TEditCtrl& ec, TDbSession& s, unsigned cmd, intptr_t lPar) {
    TDBManager& dbm = *s.dbm;
    switch (cmd) {
        case cmdBackgroundCheck:
            GetSyntaxThread(s)->StartBgSyntaxCheck(x, dbm);
            return;
        case cmdExecute: {
            const auto* text = reinterpret_cast<const wchar_t*>(lPar);
            GetSyntaxThread(s)->StartBgExecute(x, dbm, text ? std::wstring(text) : std::wstring());
            return;
        }
        case cmdExecutionPlan:
            GetSyntaxThread(s)->StartBgExecPlan(x, dbm, L"");
            return;
        default:
            break;
    }
    // A selection is checked on its own; the whole text goes into the target's own marks.
    const bool ownMarks = !ec.IsSelRange();
    TExecMsgArr local;
    TExecMsgArr& msgs = ownMarks ? x.CheckMarks() : local;
    x.CheckStarts(ownMarks);
    RunSyntaxCheck(x, dbm, msgs, nullptr, nullptr, nullptr);
    x.CheckEnds(ownMarks, msgs);
}

intptr_t RunJob(const TCmdCall& c) {
    const unsigned id = c.Id();
    const intptr_t r = RunExecJob(c.host, id, c.lPar) ? 0 : c.NotAvailable(kNoSession);
    if (id == cmdExecute && c.lPar == 0)
        if (IExecTarget* x = ExecTargetOf(c.host)) x->AddExecItem(false);
    return r;
}

// The Execute and Syntax submenus' heads: they run nothing.
intptr_t RunNothing(const TCmdCall&) { return 0; }

// Cancel Code Execution: its preparation stops the worker's job (forced, also one with a display).
intptr_t RunCancelExecution(const TCmdCall&) { return 0; }

// The statement at the caret is selected, then executed.
intptr_t RunExecuteStatement(const TCmdCall& c) {
    c.runner.DoCmd(cmdSelectStatement, c.lPar);
    return c.runner.DoCmd(cmdExecute, c.lPar);
}

// Auto Check: the submenu head is always enabled; choices 1-5 (Off, 3, 5, 7, 9 s) are checked
// by the idle seconds, choice 1 also while the target's own switch is off; choice 6 (query
// performance analysis) follows bit 0 of the options' flags.
constexpr int kIdleChoices[5] = {0, 3, 5, 7, 9};
int StateAutoCheck(const TCmdStateInput& in, uint32_t cmd) {
    const unsigned par = cmd >> 16;
    if (par == 0) return csEnabled;
    if (par <= 5) {
        bool current = par == 1 && in.synOff;
        if (!in.synOff) current = in.assist && in.assist->synCheck == kIdleChoices[par - 1];
        return current ? csChecked : csEnabled;
    }
    if (TCmdFacts(in).noAssist) return csDisabled;
    return (in.assist->paFlags & 1) ? csChecked : csEnabled;
}
int StateIndicatorBar(const TCmdStateInput& in, uint32_t) { return in.pref && in.pref->synBar ? csChecked : csEnabled; }

// A choice of Auto Check switches the target's own switch on again and sets the idle seconds
// (Off also hides the bar and clears the marks), or toggles the performance analysis; the
// options are saved. Nothing without the target's completion options or a running side.
intptr_t RunAutoCheck(const TCmdCall& c) {
    const unsigned par = c.Par();
    TAssistPref* ap = c.host.AssistOptions();
    IExecTarget* x = ExecTargetOf(c.host);
    if (par == 0 || !ap || !x) return 0;
    if (par >= 6) {
        ap->paFlags ^= 1;
    } else {
        x->SetAutoCheckOff(false);
        ap->synCheck = kIdleChoices[par - 1];
        if (ap->synCheck == 0) {
            x->ShowIndicatorBar(false);
            x->CheckMarks().clear();
            c.host.Invalidate();
        } else {
            x->RestartIdleCount();
        }
    }
    c.host.SavePrefs();
    return 0;
}

// The indicator bar switched in the target's options (saved), shown or hidden at once.
intptr_t RunIndicatorBar(const TCmdCall& c) {
    TTargetPref* tp = c.host.Pref();
    IExecTarget* x = ExecTargetOf(c.host);
    if (!tp || !x) return 0;
    tp->synBar = !tp->synBar;
    if (tp->synBar) x->RefreshIndicatorBar();
    x->ShowIndicatorBar(tp->synBar);
    c.host.SavePrefs();
    return 0;
}

// Rows: ids, owner, preparations, state, context, handler.
const TCmdRow kRows[] = {
    {cmdExecuteMenu, cmdExecuteMenu, kOwner, 0, StateActive, nullptr, RunNothing},
    {cmdSyntaxMenu, cmdSyntaxMenu, kOwner, 0, StateAssistEditor, nullptr, RunNothing},
    {cmdAutoCheck, cmdAutoCheck, kOwner, prMenuAfter, StateAutoCheck, nullptr, RunAutoCheck},
    {cmdIndicatorBar, cmdIndicatorBar, kOwner, prMenuAfter, StateIndicatorBar, nullptr, RunIndicatorBar},
    {cmdCheckSyntax, cmdCheckSyntax, kOwner, kCheckPreps, StateAssistEditor, nullptr, RunJob},
    {cmdExecute, cmdExecute, kOwner, kCheckPreps | prCloseResults, StateAssistEditor, nullptr, RunJob},
    {cmdBackgroundCheck, cmdBackgroundCheck, kOwner, prPointerArg, nullptr, nullptr, RunJob},
    {cmdExecutionPlan, cmdExecutionPlan, kOwner, kCheckPreps, StateExecutionPlan, nullptr, RunJob},
    {cmdCancelExecution, cmdCancelExecution, kOwner, prStopSynThread, StateAssistEditor, nullptr, RunCancelExecution},
    {cmdExecuteStatement, cmdExecuteStatement, kOwner, prPointerArg, StateAssist, nullptr, RunExecuteStatement},
};

} // namespace

std::span<const TCmdRow> ExecRows() { return kRows; }

std::wstring NotConnectedText(const TDBManager* dbm) {
    std::wstring why;
    if (dbm && !dbm->connectError.empty())
        why = dbm->connectError;
    else if (dbm && dbm->canceled)
        why = L"the connection dialog was cancelled";
    else if (dbm)
        why = dbm->lastErrorShort;
    return L"Nothing was run: there is no working connection" + (why.empty() ? L"." : L" (" + why + L").");
}

void ShowNotRun(IWorkerTarget& trm, const std::wstring& why) {
    if (std::unique_ptr<TTableShow> ts = WorkerRuns().beginDisplay(trm, true, true, false))
        ts->EndNotRun(why);
    else
        Trace(why, 1);
}

bool RunExecJob(TCmdHost& host, unsigned cmd, intptr_t lPar) {
    IExecTarget* x = ExecTargetOf(host);
    if (!x || !host.Session()) return false;
    TEditCtrl* ec = host.Editor();
    if (!ec || ec->code == ecLinear) return true;
    if (cmd == cmdBackgroundCheck) {
        // Silently: the idle check never brings up the connection dialog.
        host.EnsureConnected(true);
        TDbSession* s = host.Session();
        auto* my = s ? dynamic_cast<TMySqlNative*>(s->dbm.get()) : nullptr;
        if (my && my->connected && !my->CanSyntaxCheck()) {
            if (TAssistPref* ap = host.AssistOptions()) ap->synCheck = 0;
            return true;
        }
    } else {
        const bool connected = host.EnsureConnected(false);
        TDbSession* s = host.Session();
        if (!connected || !s || !s->dbm || !(s->dbm->connected || s->dbm->intercepted)) {
            // Nothing runs without a working connection, and the Messages pane says so.
            if (cmd == cmdExecute || cmd == cmdExecutionPlan)
                ShowNotRun(*x, NotConnectedText(s ? s->dbm.get() : nullptr));
            return true;
        }
    }
    // Connecting may have given the target another session: the one it has now runs the job.
    TDbSession* s = host.Session();
    if (!s || !s->dbm) return true;
    StartJob(*x, *ec, *s, cmd, lPar);
    return true;
}

bool StartDataPreview(IWorkerTarget& trm, TDbSession& session, const TbgPreviewArgs& args) {
    if (!session.dbm) return false;
    GetSyntaxThread(session)->StartBgDataPreview(trm, *session.dbm, args);
    return true;
}

} // namespace qv
