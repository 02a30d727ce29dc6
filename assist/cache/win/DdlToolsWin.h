// The Windows side of the DDL extraction programs: runs them hidden through the console-process
// runner, lists the installed pg_dump programs with their file versions, and finds db2look and
// ddlgen where their installers registered them.
#pragma once

namespace qv {

// Installs the runner, the pg_dump lister and the tool locator (once, at engine start).
void InstallDdlToolsWin();

} // namespace qv
