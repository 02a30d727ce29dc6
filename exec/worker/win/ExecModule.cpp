// Running's module: its rows (exec/worker/ExecCmds) with the Task Manager's, and, at its start,
// the execution display's window side (its panes, the Messages pane's rows).
#include <windows.h>

#include <iterator>
#include <vector>

#include "exec/worker/ExecCmds.h"
#include "exec/worker/win/TableShowWin.h"
#include "exec/worker/win/TaskManager.h"
#include "foundation/CommandTable.h"
#include "foundation/prefs/CmdFacts.h"

namespace qv {

namespace {

// The Task Manager pane opened at the target's editor (or brought forward).
intptr_t RunTaskManager(const TCmdCall& c) {
    const uintptr_t wnd = c.host.Window();
    if (!wnd) return c.NotAvailable(c.row.owner);
    ShowTaskManager(reinterpret_cast<HWND>(wnd));
    return 0;
}

const TCmdRow kTaskRows[] = {
    {cmdTaskManager, cmdTaskManager, L"task manager pane", 0, StateActive, nullptr, RunTaskManager},
};

// The portable rows and the Task Manager's, as one table (the portable ones are constant before
// any of this runs).
const std::vector<TCmdRow> kRows = [] {
    std::vector<TCmdRow> rows(ExecRows().begin(), ExecRows().end());
    rows.insert(rows.end(), std::begin(kTaskRows), std::end(kTaskRows));
    return rows;
}();

} // namespace

const TModule ExecModule{
    .name = L"execution", .rows = kRows, .start = [](const TModuleEnv&) { InstallExecDisplayWin(); }};

} // namespace qv
