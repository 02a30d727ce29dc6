// The script extensions' module: command 61082 reloads the extensions from their sources, and
// the module's start installs the Windows layer the extension manager runs on; its stop frees
// the manager (its forms, scripts and the data file's view).
#include "extensions/ExtManager.h"
#include "extensions/win/ExtPlatform.h"
#include "foundation/CommandTable.h"
#include "foundation/LogUnit.h"
#include "module/Module.h"

namespace qv {

extern const TModule ExtensionsModule;

namespace {

intptr_t RunReload(const TCmdCall&) {
    ExtensionManager().LoadExtensions();
    Trace(L"Extensions reloaded: " + std::to_wstring(ExtensionManager().Units().size()) + L" units", 5);
    return 1;
}

// Rows: ids, owner, preparations, state, context, handler.
const TCmdRow kRows[] = {
    {cmdReloadExtensions, cmdReloadExtensions, L"extension manager", 0, nullptr, nullptr, RunReload},
};

} // namespace

const TModule ExtensionsModule{.name = L"script extensions",
                               .rows = kRows,
                               .start = [](const TModuleEnv&) { InstallExtensionsWin(); },
                               .stop = [] { FreeExtensionManager(); }};

} // namespace qv
