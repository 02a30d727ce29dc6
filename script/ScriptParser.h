// The parser of the script language: a program (an optional "program" line, "uses", the
// declarations and the main block ending in "end."), or one routine heading as the host
// registers functions with ("function Copy(S: string; Index, Count: Integer): string").
// Throws ECompileFailure with the position of the first error.
#pragma once
#include "script/ScriptAst.h"

namespace qv::fs {

// unitIndex is stamped into every position (0 for the script's own text).
TProgram ParseProgram(TUView source, int unitIndex = 0);
// A heading "procedure Name(params)" or "function Name(params): Type", with or without the
// trailing ';'. Default values must be constants.
std::unique_ptr<TRoutineDecl> ParseHeading(TUView text);

} // namespace qv::fs
