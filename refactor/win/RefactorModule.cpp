// Refactoring's module: the formatting commands and the Refactoring submenu's head
// (refactor/FormatCmds).
#include "refactor/FormatCmds.h"

namespace qv {

extern const TModule RefactorModule;
const TModule RefactorModule{.name = L"refactoring", .rows = FormatRows()};

} // namespace qv
