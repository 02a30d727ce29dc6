// The explorer's module: the session monitor of a target's connection, and at its start the export
// dialog that the result grids and the explorer's objects open.
#include "assist/cache/AssistUnit.h"
#include "explorer/win/ExportDialog.h"
#include "explorer/win/SessionMonitorPan.h"
#include "foundation/CommandTable.h"
#include "foundation/prefs/CmdFacts.h"
#include "module/Module.h"

namespace qv {

namespace {

// A new session monitor pane of the target's connection, connected first.
intptr_t RunSessionMonitor(const TCmdCall& c) {
    if (!c.host.Session()) return c.NotAvailable(c.row.owner);
    if (!c.host.EnsureConnected(false)) return 0;
    TAssistManager* am = TAssistManager::OfSession(c.host.Session());
    return am && ShowSessionMonitor(am, HWND(c.host.Window())) ? 1 : 0;
}

// Rows: ids, owner, preparations, state, context, handler.
const TCmdRow kRows[] = {
    {cmdSessionMonitor, cmdSessionMonitor, L"session monitor", 0, StateActive, nullptr, RunSessionMonitor},
};

} // namespace

extern const TModule ExplorerModule;
const TModule ExplorerModule{
    .name = L"explorer", .rows = kRows, .start = [](const TModuleEnv&) { InstallExportDialog(); }};

} // namespace qv
