// The Windows side of plan requests: connections through the host's .NET add-in run a plan
// statement in the add-in's own SQL Server plan forms. Installed once at load by the engine.
#pragma once

namespace qv {

// Sets PlanAdoNetExecute (exec/plan/PlanFetch.h) to the .NET manager's ExecuteBuf.
void InstallPlanFetchWin();

} // namespace qv
