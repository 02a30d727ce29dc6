// The explorer's module: a target's Database Explorer and History panes (explorer/ExplorerPanes),
// the session monitor of its connection and the kill of its own session, and at its start the
// export dialog that the result grids and the explorer's objects open.
#include <iterator>
#include <vector>

#include "assist/cache/AssistUnit.h"
#include "assist/cache/SessionId.h"
#include "explorer/ExplorerPanes.h"
#include "explorer/win/ExportDialog.h"
#include "explorer/win/SessionMonitorPan.h"
#include "foundation/CommandTable.h"
#include "foundation/LogUnit.h"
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

// Only the session of the target's own connection, as its completion manager recorded it for the
// connection as it is now: after a disconnect or a new connection the old number may be another
// user's session. The lParam text (a session id the caller saw) is not consulted, so no caller
// can name another one.
intptr_t RunKillSession(const TCmdCall& c) {
    if (!c.host.Session()) return c.NotAvailable(c.row.owner);
    TAssistManager* am = TAssistManager::OfSession(c.host.Session());
    if (!am || !am->dbm || !am->dbm->connected || CurrentSessID(*am).empty()) return 0;
    const std::wstring id = am->sessID;
    if (!am->dbm->KillSession(id)) {
        std::wstring text = L"Failed to kill session " + id;
        if (!am->dbm->lastError.empty()) text += L"\r\nError: " + am->dbm->lastError;
        ShowError(text);
        return 0;
    }
    // The killed connection is closed on our side too, unless a job still holds it: that job
    // fails on the dead session and the connection is closed when it is next used.
    if (!am->dbm->IsLocked()) am->DbDisconnect();
    return 1;
}

// Rows: ids, owner, preparations, state, context, handler.
const TCmdRow kSessionRows[] = {
    {cmdKillSession, cmdKillSession, L"session kill", prPointerArg, nullptr, nullptr, RunKillSession},
    {cmdSessionMonitor, cmdSessionMonitor, L"session monitor", 0, StateActive, nullptr, RunSessionMonitor},
};

// The panes' rows and the session's, as one table (the panes' are constant before any of this runs).
const std::vector<TCmdRow> kRows = [] {
    std::vector<TCmdRow> rows(ExplorerPaneRows().begin(), ExplorerPaneRows().end());
    rows.insert(rows.end(), std::begin(kSessionRows), std::end(kSessionRows));
    return rows;
}();

} // namespace

extern const TModule ExplorerModule;
const TModule ExplorerModule{
    .name = L"explorer", .rows = kRows, .start = [](const TModuleEnv&) { InstallExportDialog(); }};

} // namespace qv
