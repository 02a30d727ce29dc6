// Running's module: its rows (exec/worker/ExecCmds) and, at its start, the execution display's
// window side (its panes, the Messages pane's rows).
#include "exec/worker/ExecCmds.h"
#include "exec/worker/win/TableShowWin.h"

namespace qv {

const TModule ExecModule{
    .name = L"execution", .rows = ExecRows(), .start = [](const TModuleEnv&) { InstallExecDisplayWin(); }};

} // namespace qv
