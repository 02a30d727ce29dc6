// The explorer's panes of a target: its Database Explorer and the History pane of its
// executions, each shown (made when missing) through what the explorer asks of the target
// (IExplorerTarget), which the target layer implements on its command host. The rows are portable;
// the explorer's module (explorer/win/ExplorerModule) registers them.
#pragma once
#include <span>

#include "module/CmdRegistry.h"

namespace qv {

class IExplorerTarget {
public:
    virtual ~IExplorerTarget() = default;
    // The target's Database Explorer pane shown; false: it could not be (no connection to show).
    virtual bool ShowDBExplorer() = 0;
    // The target's History pane shown; false: it could not be made.
    virtual bool ShowExecHistory() = 0;
};

// The explorer's side of host's target; nullptr when the target has none (a tool, a test's host).
inline IExplorerTarget* ExplorerSideOf(TCmdHost& host) { return dynamic_cast<IExplorerTarget*>(&host); }

// "Database Explorer" (61080) and "SQL History" (61036, enabled while the connection's
// completion options keep a history): 1 when the pane shows, 0 when it could not be; a target
// without the explorer's side names the pane as not available.
std::span<const TCmdRow> ExplorerPaneRows();

} // namespace qv
