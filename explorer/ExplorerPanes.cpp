/*
 * Supplies the two command rows for the explorer's panes, whose handlers look up the explorer's
 * side of the host, show the pane through it and answer 1 or 0, or report the row's owner as not
 * available when there is no such side.
 */
#include "explorer/ExplorerPanes.h"

#include "foundation/CommandTable.h"
#include "foundation/prefs/CmdFacts.h"

namespace qv {

namespace {

// A history count of zero or less disables the command.
int StateSqlHistory(const TCmdStateInput& in, uint32_t) {
    return TCmdFacts::Dis(TCmdFacts(in).A || in.assist->sqlHistCount <= 0);
}

intptr_t RunDatabaseExplorer(const TCmdCall& c) {
    IExplorerTarget* x = ExplorerSideOf(c.host);
    return x ? (x->ShowDBExplorer() ? 1 : 0) : c.NotAvailable(c.row.owner);
}

intptr_t RunSqlHistory(const TCmdCall& c) {
    IExplorerTarget* x = ExplorerSideOf(c.host);
    return x ? (x->ShowExecHistory() ? 1 : 0) : c.NotAvailable(c.row.owner);
}

// Rows: ids, owner, preparations, state, context, handler.
const TCmdRow kRows[] = {
    {cmdSqlHistory, cmdSqlHistory, L"SQL history pane", 0, StateSqlHistory, nullptr, RunSqlHistory},
    {cmdDatabaseExplorer, cmdDatabaseExplorer, L"database explorer", 0, StateActive, nullptr, RunDatabaseExplorer},
};

} // namespace

std::span<const TCmdRow> ExplorerPaneRows() { return kRows; }

} // namespace qv
