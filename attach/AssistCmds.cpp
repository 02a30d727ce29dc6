// The commands the completion manager answers: the target hands each to it as one typed request
// (TTargetHost), and a target without a manager logs the one "not available" line.
#include "attach/TargetCmds.h"

#include "attach/TargetHost.h"

#include "foundation/CommandTable.h"
#include "foundation/prefs/CmdFacts.h"

namespace qv {

namespace {

// The record of a command for the manager: the command value (sign-extended) and its lParam.
TCmdMsg MsgOf(const TCmdCall& c, intptr_t lPar) {
    TCmdMsg m;
    m.wPar = uintptr_t(intptr_t(int32_t(c.cmd)));
    m.lPar = lPar;
    return m;
}

intptr_t Answer(const TCmdCall& c, const std::optional<intptr_t>& r) {
    return r ? *r : c.NotAvailable(kCompletionManager);
}

// --- states ---------------------------------------------------------------------------------

int StateShowAssistance(const TCmdStateInput& in, uint32_t) { return TCmdFacts::Dis(TCmdFacts(in).A || in.ignoreUvPa); }
int StateConnect(const TCmdStateInput& in, uint32_t) {
    return TCmdFacts::Dis(TCmdFacts(in).A || (in.code == tmApiEditor && in.hostConnHandle));
}
int StateObjectDdl(const TCmdStateInput& in, uint32_t) {
    const TCmdFacts f(in);
    return TCmdFacts::Dis(in.suspended || f.noAssist || f.aKind == dbAccess);
}
int StateExecutionPlan(const TCmdStateInput& in, uint32_t) {
    const TCmdFacts f(in);
    return TCmdFacts::Dis(f.A || f.P || f.aKind == dbAccess);
}
int StateCodeGenerator(const TCmdStateInput& in, uint32_t) {
    const TCmdFacts f(in);
    return TCmdFacts::Dis(f.A || !in.hasCodeGenTemplate || !in.hasCodeGenTemplate(f.aKind));
}
int StateQualifyNames(const TCmdStateInput& in, uint32_t) {
    const TCmdFacts f(in);
    return TCmdFacts::Dis(f.R || f.P);
}
int StateExtractView(const TCmdStateInput& in, uint32_t) { return TCmdFacts::Dis(TCmdFacts(in).R || !in.hasSelection); }
int StateExtractProcedure(const TCmdStateInput& in, uint32_t) {
    const TCmdFacts f(in);
    return TCmdFacts::Dis(f.R || !in.hasSelection || f.RS);
}
// PostgreSQL and its kin have no local variables to rename.
int StateRenameVariable(const TCmdStateInput& in, uint32_t) {
    const TCmdFacts f(in);
    return TCmdFacts::Dis(f.R || f.RS || f.aKind == dbPostgre || f.aKind == dbRedshift || f.aKind == dbGreenplum);
}
int StateRenameSchema(const TCmdStateInput& in, uint32_t) {
    const TCmdFacts f(in);
    return TCmdFacts::Dis(f.R || !f.tp->rfPrefs->FindKid(L"schema rename"));
}
int StateNotRedshift(const TCmdStateInput& in, uint32_t) {
    const TCmdFacts f(in);
    return TCmdFacts::Dis(f.R || f.RS);
}

// --- the object under the caret: class in bits 0-3, the probe mark ctxProbeMark ---------------

bool CtxAnyObject(uint8_t b) { return b >= 4; }
bool CtxTableOrView(uint8_t b) { return (b & 15) == 4 || (b & 15) == 5; }
bool CtxNamedObject(uint8_t b) { return (b & 15) >= 4; }
bool CtxProbedColumn(uint8_t b) { return CtxTableOrView(b) && (b & ctxProbeMark); }
bool CtxProbedRoutine(uint8_t b) { return ((b & 15) == 6 || (b & 15) == 7) && (b & ctxProbeMark); }
bool CtxProbedTable(uint8_t b) { return (b & 15) == 4 && (b & ctxProbeMark); }

// --- handlers -------------------------------------------------------------------------------

// lParam 0 asks the list as the default trigger does (44); 1 first renews an independent
// assistant's manager; any other value is the trigger key.
intptr_t RunShowAssistance(const TCmdCall& c) {
    if (c.lPar == 1) TargetOf(c).RenewIndependentAssistant();
    TCmdMsg m;
    m.wPar = c.lPar == 0 ? 44 : uintptr_t(c.lPar);
    return Answer(c, TargetOf(c).ShowPopup(m));
}

// Check, execute, plan and the background check all enter the manager's syntax check.
intptr_t RunSynCheck(const TCmdCall& c) {
    const intptr_t r = Answer(c, TargetOf(c).SynCheck(MsgOf(c, c.lPar)));
    if (c.Id() == cmdExecute && c.lPar == 0) TargetOf(c).AddExecItem(false);
    return r;
}

intptr_t RunConnect(const TCmdCall& c) {
    TargetOf(c).StopSyntaxCheck(true);
    return Answer(c, TargetOf(c).Connect());
}

intptr_t RunRefreshCache(const TCmdCall& c) {
    if (!TargetOf(c).CacheClear()) c.NotAvailable(kCompletionManager);
    if (c.host.Kind() == tmQVScrivlet) TargetOf(c).PostConnChanged();
    return 0;
}

intptr_t RunCtxCommand(const TCmdCall& c) { return Answer(c, TargetOf(c).CtxCommand(MsgOf(c, 0))); }
intptr_t RunCommandWithArg(const TCmdCall& c) { return Answer(c, TargetOf(c).Command(MsgOf(c, c.lPar))); }
intptr_t RunCommand(const TCmdCall& c) { return Answer(c, TargetOf(c).Command(MsgOf(c, 0))); }
intptr_t RunScs(const TCmdCall& c) { return Answer(c, TargetOf(c).Scs(MsgOf(c, 0))); }

// Without a manager these go to the application interface, which is not built yet.
intptr_t RunMultiServer(const TCmdCall& c) {
    if (TargetOf(c).HasAssist()) return Answer(c, TargetOf(c).CtxMSCommand(MsgOf(c, 0)));
    return c.NotAvailable(L"application interface");
}

// wPar 0 jumps to the matching bracket, 2 selects up to it.
intptr_t RunBrackets(const TCmdCall& c) {
    TCmdMsg m;
    m.msg = cmsgJumpKey;
    m.wPar = c.Id() == cmdJumpToBracket ? 0 : 2;
    if (!TargetOf(c).HiLiBrackets(m)) c.NotAvailable(kCompletionManager);
    return 0;
}

// Cancel Code Execution: its preparation stops the worker's job (forced, also one with a display).
intptr_t RunCancelExecution(const TCmdCall&) { return 0; }

constexpr const wchar_t* kOwner = L"completion";
constexpr uint16_t kCheckPreps = prPointerArg | prNeedsText | prStopCheck | prHideList;

// Rows: ids, owner, preparations, state, context, handler.
const TCmdRow kRows[] = {
    {cmdShowAssistance, cmdShowAssistance, kOwner, prResetIdle, StateShowAssistance, nullptr, RunShowAssistance},
    {cmdCheckSyntax, cmdCheckSyntax, kOwner, kCheckPreps, StateAssistEditor, nullptr, RunSynCheck},
    {cmdConnect, cmdConnect, kOwner, prMenuAfter, StateConnect, nullptr, RunConnect},
    {cmdRefreshCache, cmdRefreshCache, kOwner, prMenuAfter, StateAssist, nullptr, RunRefreshCache},
    {cmdShowObjectDdl, cmdShowObjectDdl, kOwner, prStopCheck, StateObjectDdl, CtxAnyObject, RunCtxCommand},
    {cmdJumpToBracket, cmdJumpToBracket, kOwner, 0, StateEditor, nullptr, RunBrackets},
    {cmdShowData, cmdShowData, kOwner, prStopCheck, StateCatalogue, CtxTableOrView, RunCtxCommand},
    {cmdExecute, cmdExecute, kOwner, kCheckPreps | prCloseResults, StateAssistEditor, nullptr, RunSynCheck},
    {cmdExportTo, cmdExportTo, kOwner, prPointerArg, StateCatalogue, nullptr, RunCommandWithArg},
    {cmdScriptData, cmdScriptData, kOwner, prPointerArg, StateCatalogue, nullptr, RunCommandWithArg},
    {cmdBackgroundCheck, cmdBackgroundCheck, kOwner, prPointerArg, nullptr, nullptr, RunSynCheck},
    {cmdQualifyNames, cmdQualifyNames, kOwner, 0, StateQualifyNames, nullptr, RunCommand},
    {cmdExtractView, cmdExtractView, kOwner, 0, StateExtractView, nullptr, RunCommand},
    {cmdExtractProcedure, cmdExtractProcedure, kOwner, 0, StateExtractProcedure, nullptr, RunCommand},
    {cmdRenameVariable, cmdRenameVariable, kOwner, 0, StateRenameVariable, nullptr, RunCtxCommand},
    {cmdRename, cmdRename, kOwner, 0, StateRefactor, CtxNamedObject, RunCtxCommand},
    {cmdRenameSchema, cmdRenameSchema, kOwner, 0, StateRenameSchema, nullptr, RunCtxCommand},
    {cmdRenameColumn, cmdRenameColumn, kOwner, 0, StateRefactor, CtxProbedColumn, RunCtxCommand},
    {cmdRenameParameter, cmdRenameParameter, kOwner, 0, StateNotRedshift, CtxProbedRoutine, RunCtxCommand},
    {cmdShowDependencies, cmdShowDependencies, kOwner, 0, StateRefactor, CtxAnyObject, RunCtxCommand},
    {cmdQuickObjectSearch, cmdQuickObjectSearch, kOwner, prPointerArg, StateNotRedshift, nullptr, RunCommandWithArg},
    {cmdShowReferences, cmdShowReferences, kOwner, 0, StateRefactor, nullptr, RunCtxCommand},
    {cmdTestDataGenerator, cmdUnitTests, kOwner, prPointerArg, StateCatalogue, nullptr, RunCommandWithArg},
    {cmdExecutionPlan, cmdExecutionPlan, kOwner, kCheckPreps, StateExecutionPlan, nullptr, RunSynCheck},
    {cmdCancelExecution, cmdCancelExecution, kOwner, prStopSynThread, StateAssistEditor, nullptr, RunCancelExecution},
    {cmdLoadGenerator, cmdLoadGenerator, kOwner, prPointerArg, StateCatalogue, nullptr, RunCommandWithArg},
    {cmdAddColumn, cmdDropColumn, kOwner, 0, StateRefactor, CtxProbedTable, RunCtxCommand},
    {cmdAddParameter, cmdDropParameter, kOwner, 0, StateNotRedshift, CtxProbedRoutine, RunCtxCommand},
    {cmdDropObject, cmdDropObject, kOwner, 0, StateRefactor, CtxNamedObject, RunCtxCommand},
    {cmdRepositoryBrowser, cmdRepositoryBrowser, kOwner, 0, StateAssist, nullptr, RunScs},
    {cmdScsGetLatest, cmdScsHistory, kOwner, 0, StateAssist, nullptr, RunCtxCommand},
    {cmdScsPendingChanges, cmdScsPendingChanges, kOwner, 0, StateAssist, nullptr, RunScs},
    {cmdScriptDdl, cmdScriptDdl, kOwner, 0, StateCatalogue, nullptr, RunCtxCommand},
    {cmdCodeGenerator, cmdCodeGenerator, kOwner, prPointerArg, StateCodeGenerator, nullptr, RunCommandWithArg},
    {cmdImportExcel, cmdImportXml, kOwner, 0, StateAssist, nullptr, RunCommand},
    {cmdExportXml, cmdExportXml, kOwner, 0, StateCatalogue, nullptr, RunCommand},
    {cmdTransferData, cmdTransferData, kOwner, 0, StateActive, nullptr, RunMultiServer},
    {cmdCompareData, cmdCompareData, kOwner, 0, StateActive, nullptr, RunMultiServer},
    {cmdSelectToBracket, cmdSelectToBracket, kOwner, 0, StateEditor, nullptr, RunBrackets},
};

} // namespace

const TModule CompletionModule{.name = L"completion", .rows = kRows};

} // namespace qv
