// The source-control module: at the engine's load the Windows services of source control are
// installed on the loading thread (the host's windows' thread: the synchronisation window the
// workers run through, change notification, the clients' places, the credential store); at its
// unload the project of the process ends (its watcher and tasks joined) before those services go.
// The editor's and the explorer's source-control commands (61015 to 61029) stay with their
// present rows until the windows they open exist; the command-line "scs=" job is the engine's
// (engine/EngineMain.cpp).
#include "module/Module.h"
#include "scs/ScsProject.h"
#include "scs/win/ScsWin.h"

namespace qv {

extern const TModule ScsModule;

const TModule ScsModule{.name = L"source control",
                        .start = [](const TModuleEnv&) { InstallScsWin(); },
                        .stop =
                            [] {
                                FreeSCSProject();
                                FreeScsWin();
                            }};

} // namespace qv
