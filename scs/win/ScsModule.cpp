// The source-control module: at the engine's load the Windows services of source control are
// installed on the loading thread (the host's windows' thread: the synchronisation window the
// workers run through, change notification, the clients' places, the credential store, the
// text compare every feature reaches), with the connection dialog and the text compare as the
// hooks of its command rows (scs/ScsCommand.h); at its unload the project of the process ends
// (its watcher and tasks joined) before those services go. The command-line "scs=" job is the
// engine's (engine/EngineMain.cpp).
#include "module/Module.h"
#include "scs/ScsCommand.h"
#include "scs/ScsProject.h"
#include "scs/win/ScsBrowserForm.h"
#include "scs/win/ScsConnectForm.h"
#include "scs/win/FileDiffForm.h"
#include "scs/win/ScsWin.h"

namespace qv {

extern const TModule ScsModule;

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
        },
    .stop =
        [] {
            SetScsCommandHooks({});
            InstallScsOpeners(false);
            FreeSCSProject();
            FreeScsWin();
        }};

} // namespace qv
