// The state of a product command for one target (cs* of foundation/CmdTarget.h). One answer
// serves the product menu, the toolbars, the dispatcher (which refuses csDisabled) and the
// state query of the target window. The rules are the rows the modules registered (module/Module.h:
// ProcessCommands);
// the target manager fills the input.
#pragma once
#include <cstdint>

#include "attach/TargetTypes.h"
#include "foundation/CmdTarget.h"

namespace qv {

// checkCtx: the object under the caret may disable the command further (menus, the dispatcher).
int CommandState(const TCmdStateInput& in, uint32_t cmd, bool checkCtx);

} // namespace qv
