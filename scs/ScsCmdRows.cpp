#include <atomic>

#include "assist/cache/AssistUnit.h"
#include "assist/cache/CacheRows.h"
#include "assist/cache/CatalogueCmds.h"
#include "foundation/CommandTable.h"
#include "foundation/prefs/CmdFacts.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/prefs/TargetPref.h"
#include "foundation/prefs/ToolPrefs.h"
#include "scs/ScsCommand.h"
#include "scs/ScsProject.h"

namespace qv {

namespace {

std::atomic<uintptr_t> gCommandWindow{0};

TScsCommandHooks& Hooks() {
    static TScsCommandHooks h;
    return h;
}

int StateCompareCode(const TCmdStateInput& in, uint32_t) { return TCmdFacts::Dis(in.suspended); }

// The editor's text against what the user names next, or in the compare tool of the settings.
intptr_t RunCompareCode(const TCmdCall& c) {
    const uintptr_t wnd = c.host.Window();
    if (!wnd) return c.NotAvailable(L"code compare");
    if (!Hooks().compareCode) return c.NotAvailable(L"code compare");
    auto* root = c.host.Pref() ? dynamic_cast<TPrefsRoot*>(c.host.Pref()->root) : nullptr;
    Hooks().compareCode(wnd, root && root->scsPrj ? root->scsPrj->GetDiffTool() : std::wstring());
    return 0;
}

// The request of a command bound to the connection: its object, schema and database, else the
// connection's current database and schema.
TScsCmdContext ContextOf(TAssistManager& am, const TAssistData* ad) {
    TScsCmdContext c;
    c.request = true;
    TAssistData cur;
    if (am.InitAssistData(cur) && am.CacheGetContext(cur)) {
        c.db = cur.GetCtxDB();
        c.schema = cur.GetCtxSchema();
    }
    if (ad) {
        if (ad->pobj[1]) c.db = ad->pobj[1]->name();
        if (ad->pobj[2]) c.schema = ad->pobj[2]->name();
        if (ad->pobj[3]) {
            c.object = ad->pobj[3]->name();
            c.objKind = ad->pobj[3]->OType();
        }
    }
    return c;
}

// One command on the project: the one there is, else the one the user picks, switched to the
// caller's connection; false when there is none or the command's window is not built.
bool SCSDoCmd(TAssistManager* am, TPrefsRoot* root, TTargetPref* trm, const TScsCmdContext& ctx, uint32_t cmd,
              intptr_t lPar) {
    if (!SCSProject.load() && (!root || !Hooks().selectProject || !Hooks().selectProject(am, *root, trm))) return false;
    SwitchSCSProjectAssist(am);
    TSCSProject* prj = SCSProject.load();
    if (!prj) return false;
    if ((cmd & 0xFFFF) == cmdRepositoryBrowser) {
        if (!Hooks().openBrowser) return false;
        Hooks().openBrowser();
        return true;
    }
    TSCSCommandExecutor::Run(*prj, cmd, ctx, lPar, nullptr);
    return true;
}

TPrefsRoot* RootOf(TAssistManager& am) {
    return am.pref && am.pref->root ? dynamic_cast<TPrefsRoot*>(am.pref->root) : nullptr;
}

// The explorer's commands reach the module as object tools with the node's request.
bool OpenFromRequest(TAssistManager& am, const TObjectToolRequest& r, uint32_t cmd) {
    SCSDoCmd(&am, RootOf(am), nullptr, ContextOf(am, r.request), cmd, 0);
    return true;
}
template <uint32_t Cmd>
bool OpenCmd(TAssistManager& am, const TObjectToolRequest& r) {
    return OpenFromRequest(am, r, Cmd);
}
constexpr std::pair<int, TObjectToolOpener> kOpeners[] = {
    {cmdScsGetLatest, OpenCmd<cmdScsGetLatest>},
    {cmdScsEditWorkspace, OpenCmd<cmdScsEditWorkspace>},
    {cmdScsHistory, OpenCmd<cmdScsHistory>},
    {cmdScsPendingChanges, OpenCmd<cmdScsPendingChanges>},
    {cmdScsShowDiff, OpenCmd<cmdScsShowDiff>},
    {cmdScsMerge, OpenCmd<cmdScsMerge>},
    {cmdScsDeleteObject, OpenCmd<cmdScsDeleteObject>},
    {cmdScsDbToWorkspace, OpenCmd<cmdScsDbToWorkspace>},
    {cmdUpdateFromRepository, OpenCmd<cmdUpdateFromRepository>},
    {cmdUpdateRepository, OpenCmd<cmdUpdateRepository>},
    {cmdScheduleRepositoryUpdates, OpenCmd<cmdScheduleRepositoryUpdates>},
    {cmdScsCompareDbRepository, OpenCmd<cmdScsCompareDbRepository>},
    {cmdScsCompareDbWorkspace, OpenCmd<cmdScsCompareDbWorkspace>},
    {cmdScsCommitToDb, OpenCmd<cmdScsCommitToDb>},
};

// The editor's commands: the catalogue object at the caret, else the name selected or there.
intptr_t RunScsCommand(const TCmdCall& c) {
    IAssistHost* h = AssistHostOf(c.host);
    TAssistManager* am = h ? h->CompletionManager() : nullptr;
    TAssistTarget* at = am ? h->CompletionTarget() : nullptr;
    if (!am || !at) return c.NotAvailable(L"the completion manager");
    if (const uintptr_t w = c.host.Window()) gCommandWindow.store(w);
    TTargetPref* trm = c.host.Pref();
    TPrefsRoot* root = trm && trm->root ? dynamic_cast<TPrefsRoot*>(trm->root) : RootOf(*am);
    TScsCmdContext ctx;
    if (c.Id() != cmdRepositoryBrowser) {
        TAssistData ad;
        const bool known = am->CaretObject(*at, ad);
        ctx = ContextOf(*am, known ? &ad : nullptr);
        if (TEditCtrl* ec = c.host.Editor()) ctx.menuName = EditorObjectName(*ec);
    }
    if (!SCSDoCmd(am, root, trm, ctx, c.cmd, c.lPar) && c.Id() == cmdRepositoryBrowser && SCSProject.load())
        return c.NotAvailable(L"repository browser");
    return 0;
}

// The Source Control submenu's head: it runs nothing.
intptr_t RunNothing(const TCmdCall&) { return 0; }

constexpr TCmdRow kRows[] = {
    {cmdSourceControlMenu, cmdSourceControlMenu, L"source control", 0, StateActive, nullptr, RunNothing},
    {cmdCompareCode, cmdCompareCode, L"code compare", 0, StateCompareCode, nullptr, RunCompareCode},
    {cmdRepositoryBrowser, cmdScsCommitToDb, L"source control", 0, StateAssist, nullptr, RunScsCommand},
};

} // namespace

void SetScsCommandHooks(const TScsCommandHooks& hooks) { Hooks() = hooks; }

uintptr_t ScsCommandWindow() { return gCommandWindow.load(); }

void InstallScsOpeners(bool on) {
    for (const auto& [cmd, open] : kOpeners) SetObjectToolOpener(cmd, on ? open : nullptr);
}

std::span<const TCmdRow> ScsRows() { return kRows; }

} // namespace qv
