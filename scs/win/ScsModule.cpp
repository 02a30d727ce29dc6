// The source-control module: at the engine's load the Windows services of source control are
// installed on the loading thread (the host's windows' thread: the synchronisation window the
// workers run through, change notification, the clients' places, the credential store, the
// text compare every feature reaches), with the connection dialog and the text compare as the
// hooks of its command rows (scs/ScsCommand.h); at its unload the project of the process ends
// (its watcher and tasks joined) before those services go. The command-line "scs=" job is the
// engine's (engine/EngineMain.cpp). The object trees ask it for their objects' states.
#include "assist/cache/AssistUnit.h"
#include "explorer/DbTree.h"
#include "foundation/prefs/PrefsRoot.h"
#include "module/Module.h"
#include "module/Workspace.h"
#include "scs/ScsCommand.h"
#include "scs/ScsProject.h"
#include "scs/win/ScsBrowserForm.h"
#include "scs/win/ScsConnectForm.h"
#include "scs/win/FileDiffForm.h"
#include "scs/win/ScsWin.h"

namespace qv {

extern const TModule ScsModule;

namespace {

// A tree's project: the one open (switched to the tree's connection when the user asks), else
// with ask the one the connection dialog makes.
bool TreeProject(TAssistManager* am, bool ask) {
    if (TSCSProject* p = SCSProject.load()) {
        if (p->am == am) return true;
        if (!ask) return false;
        SwitchSCSProjectAssist(am);
        return true;
    }
    auto* root = ask && am && am->pref ? dynamic_cast<TPrefsRoot*>(am->pref->root) : nullptr;
    return root && SelectSCSProject(am, *root, nullptr);
}

TDbTreeScsStatus TreeStatus(TAssistManager* am, const TDbTreeScsKey& k) {
    TSCSProject* p = SCSProject.load();
    if (!p || p->am != am) return dssNone;
    switch (ScsObjectStatus(*p, k.db, k.kind, k.schema, k.name)) {
        case olc_modified:
            return dssModified;
        case olc_new:
            return dssNew;
        case olc_modifiedDB:
            return dssModifiedDB;
        case olc_delDB:
            return dssDelDB;
        case olc_delWS:
            return dssDelWS;
        case olc_conflict:
            return dssConflict;
        default:
            return dssNone;
    }
}

// Refactorings write what they changed back to the workspace of the project on their connection.
class TScsWorkspaceSync : public IWorkspaceSync {
public:
    bool ProjectOn(const TDbSession* session) override {
        TSCSProject* p = SCSProject.load();
        return p && p->am && session && &p->am->session == session;
    }
    int UpdateObjects(const std::vector<TWorkspaceObject>& objects) override {
        TSCSProject* p = SCSProject.load();
        return p ? UpdateWorkspaceObjects(*p, objects) : 0;
    }
};
TScsWorkspaceSync gWorkspaceSync;

} // namespace

const TModule ScsModule{
    .name = L"source control",
    .rows = ScsRows(),
    .start =
        [](const TModuleEnv&) {
            InstallScsWin();
            InstallScsOpeners(true);
            SetScsCommandHooks(
                {.selectProject = SelectSCSProject,
                 .compareCode = [](uintptr_t wnd, const std::wstring& tool) { ShowFileDiff(wnd, 0, tool); },
                 .openBrowser = ShowSCSBrowser});
            SetDbTreeScsHooks({.selectProject = TreeProject, .status = TreeStatus});
            SetWorkspaceSync(&gWorkspaceSync);
        },
    .stop =
        [] {
            SetWorkspaceSync(nullptr);
            SetDbTreeScsHooks({});
            SetScsCommandHooks({});
            InstallScsOpeners(false);
            FreeSCSProject();
            FreeScsWin();
        }};

} // namespace qv
