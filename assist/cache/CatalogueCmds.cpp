#include "assist/cache/CatalogueCmds.h"

#include "assist/cache/AssistUnit.h"
#include "foundation/CommandTable.h"
#include "foundation/prefs/CmdFacts.h"
#include "foundation/prefs/TargetPref.h"

namespace qv {

namespace {

// What a target without a manager names in the one "not available" line.
constexpr const wchar_t* kCompletionManager = L"the completion manager";

// --- states ---------------------------------------------------------------------------------

int StateObjectDdl(const TCmdStateInput& in, uint32_t) {
    const TCmdFacts f(in);
    return TCmdFacts::Dis(in.suspended || f.noAssist || f.aKind == dbAccess);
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

int StateShowAssistance(const TCmdStateInput& in, uint32_t) { return TCmdFacts::Dis(TCmdFacts(in).A || in.ignoreUvPa); }
int StateConnect(const TCmdStateInput& in, uint32_t) {
    return TCmdFacts::Dis(TCmdFacts(in).A || (in.code == tmApiEditor && in.hostConnHandle));
}

// --- the object under the caret: class in bits 0-3, the probe mark ctxProbeMark ---------------

bool CtxAnyObject(uint8_t b) { return b >= 4; }
bool CtxTableOrView(uint8_t b) { return (b & 15) == 4 || (b & 15) == 5; }
bool CtxNamedObject(uint8_t b) { return (b & 15) >= 4; }
bool CtxProbedColumn(uint8_t b) { return CtxTableOrView(b) && (b & ctxProbeMark); }
bool CtxProbedRoutine(uint8_t b) { return ((b & 15) == 6 || (b & 15) == 7) && (b & ctxProbeMark); }
bool CtxProbedTable(uint8_t b) { return (b & 15) == 4 && (b & ctxProbeMark); }

// --- handlers -------------------------------------------------------------------------------

// The command value as the manager reads it (sign-extended).
uintptr_t CmdOf(const TCmdCall& c) { return uintptr_t(intptr_t(int32_t(c.cmd))); }

// The manager and its view of the call's target; false (and the "not available" line) for none.
bool Completion(const TCmdCall& c, TAssistManager*& am, TAssistTarget*& at) {
    IAssistHost* h = AssistHostOf(c.host);
    am = h ? h->CompletionManager() : nullptr;
    at = am ? h->CompletionTarget() : nullptr;
    if (am && at) return true;
    c.NotAvailable(kCompletionManager);
    return false;
}

intptr_t RunCtxCommand(const TCmdCall& c) {
    TAssistManager* am;
    TAssistTarget* at;
    if (Completion(c, am, at)) am->CtxCommand(*at, CmdOf(c));
    return 0;
}
intptr_t RunCommandWithArg(const TCmdCall& c) {
    TAssistManager* am;
    TAssistTarget* at;
    if (Completion(c, am, at)) am->Command(*at, CmdOf(c), c.lPar);
    return 0;
}
intptr_t RunCommand(const TCmdCall& c) {
    TAssistManager* am;
    TAssistTarget* at;
    if (Completion(c, am, at)) am->Command(*at, CmdOf(c), 0);
    return 0;
}

// The answer of the target's completion side, or the one "not available" line.
intptr_t Answer(const TCmdCall& c, const std::optional<intptr_t>& r) {
    return r ? *r : c.NotAvailable(kCompletionManager);
}

// lParam 0 asks the list as the default trigger does (44); any other value is the trigger key.
intptr_t RunShowAssistance(const TCmdCall& c) {
    IAssistHost* h = AssistHostOf(c.host);
    TCmdMsg m;
    m.wPar = c.lPar == 0 ? 44 : uintptr_t(c.lPar);
    return Answer(c, h ? h->ShowPopup(m) : std::nullopt);
}

intptr_t RunConnect(const TCmdCall& c) {
    IAssistHost* h = AssistHostOf(c.host);
    return Answer(c, h ? h->Connect(true) : std::nullopt);
}

// The product's own editor also hears that its connection changed, with or without a manager.
intptr_t RunRefreshCache(const TCmdCall& c) {
    IAssistHost* h = AssistHostOf(c.host);
    if (!h || !h->CacheClear()) c.NotAvailable(kCompletionManager);
    if (h && c.host.Kind() == tmQVScrivlet) h->PostConnChanged();
    return 0;
}

// wPar 0 jumps to the matching bracket, 2 selects up to it.
intptr_t RunBrackets(const TCmdCall& c) {
    IAssistHost* h = AssistHostOf(c.host);
    TCmdMsg m;
    m.msg = cmsgJumpKey;
    m.wPar = c.Id() == cmdJumpToBracket ? 0 : 2;
    if (!h || !h->HiLiBrackets(m)) c.NotAvailable(kCompletionManager);
    return 0;
}

constexpr const wchar_t* kOwner = L"completion";

// Rows: ids, owner, preparations, state, context, handler.
const TCmdRow kRows[] = {
    {cmdShowAssistance, cmdShowAssistance, kOwner, prResetIdle, StateShowAssistance, nullptr, RunShowAssistance},
    {cmdConnect, cmdConnect, kOwner, prMenuAfter, StateConnect, nullptr, RunConnect},
    {cmdRefreshCache, cmdRefreshCache, kOwner, prMenuAfter, StateAssist, nullptr, RunRefreshCache},
    {cmdJumpToBracket, cmdJumpToBracket, kOwner, 0, StateEditor, nullptr, RunBrackets},
    {cmdSelectToBracket, cmdSelectToBracket, kOwner, 0, StateEditor, nullptr, RunBrackets},
    {cmdShowObjectDdl, cmdShowObjectDdl, kOwner, prStopCheck, StateObjectDdl, CtxAnyObject, RunCtxCommand},
    {cmdShowData, cmdShowData, kOwner, prStopCheck, StateCatalogue, CtxTableOrView, RunCtxCommand},
    {cmdExportTo, cmdExportTo, kOwner, prPointerArg, StateCatalogue, nullptr, RunCommandWithArg},
    {cmdScriptData, cmdScriptData, kOwner, prPointerArg, StateCatalogue, nullptr, RunCommandWithArg},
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
    {cmdLoadGenerator, cmdLoadGenerator, kOwner, prPointerArg, StateCatalogue, nullptr, RunCommandWithArg},
    {cmdAddColumn, cmdDropColumn, kOwner, 0, StateRefactor, CtxProbedTable, RunCtxCommand},
    {cmdAddParameter, cmdDropParameter, kOwner, 0, StateNotRedshift, CtxProbedRoutine, RunCtxCommand},
    {cmdDropObject, cmdDropObject, kOwner, 0, StateRefactor, CtxNamedObject, RunCtxCommand},
    {cmdScriptDdl, cmdScriptDdl, kOwner, 0, StateCatalogue, nullptr, RunCtxCommand},
    {cmdCodeGenerator, cmdCodeGenerator, kOwner, prPointerArg, StateCodeGenerator, nullptr, RunCommandWithArg},
    {cmdImportExcel, cmdImportXml, kOwner, 0, StateAssist, nullptr, RunCommand},
    {cmdExportXml, cmdTransferData, kOwner, 0, StateCatalogue, nullptr, RunCommand},
};

} // namespace

const TModule CatalogueCmdsModule{.name = L"completion", .rows = kRows};

} // namespace qv
