// The commands the completion manager answers through the target's own completion side (the list,
// the connection, the cache, brackets, source control and the multi-server commands): the target
// hands each to it as one typed request (TTargetHost), and a target without a manager logs the one
// "not available" line. Its commands on the catalogue's objects are completion's own module
// (assist/cache/CatalogueCmds).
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
// --- handlers -------------------------------------------------------------------------------

// lParam 0 asks the list as the default trigger does (44); 1 first renews an independent
// assistant's manager; any other value is the trigger key.
intptr_t RunShowAssistance(const TCmdCall& c) {
    if (c.lPar == 1) TargetOf(c).RenewIndependentAssistant();
    TCmdMsg m;
    m.wPar = c.lPar == 0 ? 44 : uintptr_t(c.lPar);
    return Answer(c, TargetOf(c).ShowPopup(m));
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

constexpr const wchar_t* kOwner = L"completion";

// Rows: ids, owner, preparations, state, context, handler.
const TCmdRow kRows[] = {
    {cmdShowAssistance, cmdShowAssistance, kOwner, prResetIdle, StateShowAssistance, nullptr, RunShowAssistance},
    {cmdConnect, cmdConnect, kOwner, prMenuAfter, StateConnect, nullptr, RunConnect},
    {cmdRefreshCache, cmdRefreshCache, kOwner, prMenuAfter, StateAssist, nullptr, RunRefreshCache},
    {cmdJumpToBracket, cmdJumpToBracket, kOwner, 0, StateEditor, nullptr, RunBrackets},
    {cmdRepositoryBrowser, cmdRepositoryBrowser, kOwner, 0, StateAssist, nullptr, RunScs},
    {cmdScsPendingChanges, cmdScsPendingChanges, kOwner, 0, StateAssist, nullptr, RunScs},
    {cmdTransferData, cmdTransferData, kOwner, 0, StateActive, nullptr, RunMultiServer},
    {cmdSelectToBracket, cmdSelectToBracket, kOwner, 0, StateEditor, nullptr, RunBrackets},
};

} // namespace

const TModule CompletionModule{.name = L"completion", .rows = kRows};

} // namespace qv
