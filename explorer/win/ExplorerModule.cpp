// The explorer's module: at its start, the export dialog that the result grids and the explorer's
// objects open.
#include "explorer/win/ExportDialog.h"
#include "module/Module.h"

namespace qv {

extern const TModule ExplorerModule;
const TModule ExplorerModule{.name = L"explorer", .start = [](const TModuleEnv&) { InstallExportDialog(); }};

} // namespace qv
