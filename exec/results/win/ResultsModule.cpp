// The result grids' module: no commands of its own (a grid's commands are its pane's menu); at its
// start the grid panes' copy, edit and report sides.
#include "exec/results/win/GridReportWin.h"
#include "exec/results/win/TablePanCopy.h"
#include "exec/results/win/TablePanEdit.h"
#include "module/Module.h"

namespace qv {

extern const TModule ResultsModule;
const TModule ResultsModule{.name = L"result grids", .start = [](const TModuleEnv&) {
                                InstallTablePanCopy();
                                InstallTablePanEdit();
                                InstallTablePanReport();
                            }};

} // namespace qv
