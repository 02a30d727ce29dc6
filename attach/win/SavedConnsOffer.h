// The multi-connection manager's saved connections as the modules see them (module/SavedConns.h),
// and the scanner thread's catalogues (InstallTaskScannerConnections).
#pragma once
#include "module/SavedConns.h"

namespace qv {

// The process's saved connections; the manager itself is made on first use, on the calling
// thread, which then owns it.
ISavedConns& ProcessSavedConns();
// Gives the scanner of this process the saved connections of the multi-connection manager,
// made now on the calling thread (the scanner program's window thread), which then prepares
// the connections the scanner thread asks for. Once per process.
void InstallTaskScannerConnections();

} // namespace qv
