// The source-control module: at the engine's load the Windows services of source control are
// installed on the loading thread (the host's windows' thread: the synchronisation window the
// workers run through, change notification, the clients' places, the credential store, the
// text compare every feature reaches); at its unload the project of the process ends (its
// watcher and tasks joined) before those services go. "Compare Code..." (60951) opens the text
// compare on the editor. The repository browser and the editor's source-control commands (61015
// to 61029) stay with their present rows until their windows exist; the command-line "scs=" job
// is the engine's (engine/EngineMain.cpp).
#include "foundation/CommandTable.h"
#include "foundation/prefs/CmdFacts.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/prefs/TargetPref.h"
#include "foundation/prefs/ToolPrefs.h"
#include "module/Module.h"
#include "scs/ScsProject.h"
#include "scs/win/FileDiffForm.h"
#include "scs/win/ScsWin.h"

namespace qv {

extern const TModule ScsModule;

namespace {

int StateCompareCode(const TCmdStateInput& in, uint32_t) { return TCmdFacts::Dis(in.suspended); }

// The editor's text against what the user names next, or in the compare tool of the settings.
intptr_t RunCompareCode(const TCmdCall& c) {
    const uintptr_t wnd = c.host.Window();
    if (!wnd) return c.NotAvailable(L"code compare");
    auto* root = c.host.Pref() ? dynamic_cast<TPrefsRoot*>(c.host.Pref()->root) : nullptr;
    ShowFileDiff(wnd, 0, root && root->scsPrj ? root->scsPrj->GetDiffTool() : std::wstring());
    return 0;
}

const TCmdRow kRows[] = {
    {cmdCompareCode, cmdCompareCode, L"code compare", 0, StateCompareCode, nullptr, RunCompareCode},
};

} // namespace

const TModule ScsModule{.name = L"source control",
                        .rows = kRows,
                        .start = [](const TModuleEnv&) { InstallScsWin(); },
                        .stop =
                            [] {
                                FreeSCSProject();
                                FreeScsWin();
                            }};

} // namespace qv
