// The compiler: a script's text (and the units its "uses" clause takes in as text) checked
// against the names of its chain and turned into a module of routines.
#pragma once
#include <memory>

#include "script/Script.h"
#include "script/ScriptModule.h"

namespace qv::fs {

// Compiles script.Lines. Throws ECompileFailure (message, position, unit name).
std::unique_ptr<TModule> CompileScript(TfsScript& script);

// The unit names the engine knows itself ("SysUtils", "Classes", ...): a "uses" of them takes
// nothing in.
bool IsBuiltinUnit(TUView name);

} // namespace qv::fs
