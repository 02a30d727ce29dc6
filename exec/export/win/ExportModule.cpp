// The export's module: at its start, the writer of the export thread's rows.
#include "exec/export/ExportOutput.h"
#include "module/Module.h"

namespace qv {

extern const TModule ExportModule;
const TModule ExportModule{.name = L"export", .start = [](const TModuleEnv&) { InstallExportOutput(); }};

} // namespace qv
