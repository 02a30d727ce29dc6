// The export's module: the Import/Export submenu's head and, at its start, the writer of the export
// thread's rows.
#include "exec/export/ExportOutput.h"
#include "foundation/CommandTable.h"
#include "foundation/prefs/CmdFacts.h"
#include "module/Module.h"

namespace qv {

namespace {

intptr_t RunNothing(const TCmdCall&) { return 0; }
const TCmdRow kRows[] = {
    {cmdImportExportMenu, cmdImportExportMenu, L"export", 0, StateActive, nullptr, RunNothing},
};

} // namespace

extern const TModule ExportModule;
const TModule ExportModule{.name = L"export", .rows = kRows, .start = [](const TModuleEnv&) { InstallExportOutput(); }};

} // namespace qv
