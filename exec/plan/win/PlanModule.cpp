// The execution plans' module: at its start, the plan fetch's window side (the add-in's own SQL
// Server plan forms).
#include "exec/plan/win/PlanFetchWin.h"
#include "module/Module.h"

namespace qv {

extern const TModule PlanModule;
const TModule PlanModule{.name = L"execution plans", .start = [](const TModuleEnv&) { InstallPlanFetchWin(); }};

} // namespace qv
