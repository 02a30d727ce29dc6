// The engine's one module table (module/Module.h): every feature module of the product, in the
// order their rows are registered and their starts run (stops run in reverse).
#pragma once
#include "module/Module.h"

namespace qv {

TModuleTable EngineModules();
// What the engine hands every module at its start: the process's saved connections (those of the
// multi-connection manager, which is made on first use).
TModuleEnv EngineModuleEnv();

} // namespace qv
