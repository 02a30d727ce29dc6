#include "attach/TargetCmds.h"

#include "aids/SqlRefCmds.h"
#include "assist/cache/CatalogueCmds.h"
#include "attach/TargetHost.h"

#include "foundation/CommandTable.h"
#include "foundation/prefs/CmdFacts.h"

namespace qv {

namespace {

// The answer of a service of the target, or the one "not available" answer naming the row's owner.
intptr_t Answer(const TCmdCall& c, const std::optional<intptr_t>& r) { return r ? *r : c.NotAvailable(c.row.owner); }

intptr_t RunNothing(const TCmdCall&) { return 0; }

// --- states ---------------------------------------------------------------------------------

int StateSuspend(const TCmdStateInput& in, uint32_t) { return in.suspended ? csAlternate : csEnabled; }
int StateStatActive(const TCmdStateInput& in, uint32_t) {
    return in.pref && in.pref->statist.active ? csChecked : csEnabled;
}
int StateStatLines(const TCmdStateInput& in, uint32_t) { return TCmdFacts::Dis(!in.pref || !in.pref->statist.active); }
int StateBookmarks(const TCmdStateInput& in, uint32_t cmd) {
    const bool none = (cmd & 0xFFFF) == cmdClearBookmarks && in.bookmarkCount == 0;
    return TCmdFacts::Dis(in.suspended || TCmdFacts(in).P || none);
}
// --- handlers -------------------------------------------------------------------------------

intptr_t RunTargetOptions(const TCmdCall& c) { return Answer(c, TargetOf(c).ShowTargetOptions()); }

intptr_t RunSuspend(const TCmdCall& c) {
    if (TargetOf(c).ResumeThisTarget()) {
        // The target connects again; no manager: nothing to connect.
        if (IAssistHost* a = AssistHostOf(c.host)) a->Connect(false);
    } else {
        TargetOf(c).ToggleAllSuspended();
    }
    TargetOf(c).Invalidate();
    return 0;
}

intptr_t RunFillTargetMenu(const TCmdCall& c) {
    TargetOf(c).InsertProductMenu(c.lPar);
    return 0;
}

// lParam 1 closes the editor's dock panes, anything else its pane tabs.
intptr_t RunClosePanes(const TCmdCall& c) {
    if (ISqlRefTarget* r = SqlRefTargetOf(c.host)) r->HideSqlRefPanes();
    TCmdMsg m;
    m.msg = cmsgClosePanes;
    m.wPar = uintptr_t(intptr_t(int32_t(c.cmd)));
    IAssistHost* a = AssistHostOf(c.host);
    if (!a || !a->ShowPopup(m)) c.NotAvailable(kCompletionManager);
    const bool tabs = c.lPar != 1;
    if (!TargetOf(c).ClosePanes(tabs)) c.NotAvailable(tabs ? L"editor pane tabs" : L"editor dock panes");
    return 0;
}

intptr_t RunStatActive(const TCmdCall& c) {
    TTargetPref* tp = c.host.Pref();
    if (!tp) return 0;
    tp->statist.active = !tp->statist.active;
    TargetOf(c).SavePrefs();
    return 0;
}

intptr_t RunStatReset(const TCmdCall& c) {
    TTargetPref* tp = c.host.Pref();
    if (!tp) return 0;
    tp->statist.typedUser = tp->statist.typedQV = tp->statist.totalUser = tp->statist.totalQV = 0;
    tp->statist.totalMin = 0;
    TargetOf(c).SavePrefs();
    return 0;
}

intptr_t RunSelectStatement(const TCmdCall& c) { return TargetOf(c).SelectStmt() ? 1 : 0; }

// Bits 16-23 the pin number, bits 24-31 the action: 0 asks (1 pinned), 1 pins, 2 unpins.
intptr_t RunPanePin(const TCmdCall& c) {
    TTargetPref* tp = c.host.Pref();
    const int pin = int((c.cmd >> 16) & 0xFF), action = int(c.cmd >> 24);
    if (!tp) return 0;
    if (action != 0) {
        tp->SetPin(pin, action == 1);
        return 0;
    }
    return tp->GetPin(pin) ? 1 : 0;
}

intptr_t RunPaneStates(const TCmdCall& c) {
    int bits = 0;
    if (!TargetOf(c).PanesState(bits)) c.NotAvailable(L"the pane layer");
    return bits;
}

intptr_t RunBookmarks(const TCmdCall& c) { return Answer(c, TargetOf(c).Bookmarks(c.cmd, c.lPar)); }
intptr_t RunComment(const TCmdCall& c) { return Answer(c, TargetOf(c).Comment(c.Id())); }

intptr_t RunCustomCommand(const TCmdCall& c) {
    c.runner.DoCustomCommand(int(c.Par()));
    return 0;
}

// Rows: ids, owner, preparations, state, context, handler.
constexpr const wchar_t* kTarget = L"the target";
const TCmdRow kRows[] = {
    {cmdTargetOptions, cmdTargetOptions, L"target options dialog", 0, StateActive, nullptr, RunTargetOptions},
    {cmdSuspend, cmdSuspend, kTarget, prMenuAfter, StateSuspend, nullptr, RunSuspend},
    {cmdOptionsClosed, cmdOptionsClosed, kTarget, prMenuAfter, nullptr, nullptr, RunNothing},
    {cmdFillTargetMenu, cmdFillTargetMenu, kTarget, 0, nullptr, nullptr, RunFillTargetMenu},
    {cmdClosePanes, cmdClosePanes, L"editor panes", 0, nullptr, nullptr, RunClosePanes},
    {cmdStatisticsMenu, cmdStatisticsMenu, kTarget, 0, nullptr, nullptr, RunNothing},
    {cmdStatisticsActive, cmdStatisticsActive, kTarget, prMenuAfter, StateStatActive, nullptr, RunStatActive},
    {cmdStatisticsReset, cmdStatisticsReset, kTarget, prMenuAfter, StateStatLines, nullptr, RunStatReset},
    {cmdStatisticsReset + 1, cmdStatTypingSpeedTotal, kTarget, 0, StateStatLines, nullptr, RunNothing},
    {cmdSelectStatement, cmdSelectStatement, kTarget, 0, StateEditor, nullptr, RunSelectStatement},
    {cmdPanePin, cmdPanePin, kTarget, 0, nullptr, nullptr, RunPanePin},
    {cmdPaneStates, cmdPaneStates, kTarget, 0, nullptr, nullptr, RunPaneStates},
    {cmdBookmarksMenu, cmdFreeBookmarkId, L"bookmarks", 0, StateBookmarks, nullptr, RunBookmarks},
    {cmdCommentMenu, cmdCommentMenu, L"comment commands", prEditText, StateEditor, nullptr, RunNothing},
    {cmdCommentLines, cmdUncomment, L"comment commands", prEditText, StateEditor, nullptr, RunComment},
    {cmdCustomCommand, cmdCustomCommand, kTarget, 0, nullptr, nullptr, RunCustomCommand},
};

} // namespace

const TModule TargetLayerModule{.name = L"target layer", .rows = kRows};

} // namespace qv
