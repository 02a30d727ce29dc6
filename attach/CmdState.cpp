#include "attach/CmdState.h"

#include "attach/TargetCmds.h"

namespace qv {

int CommandState(const TCmdStateInput& in, uint32_t cmd, bool checkCtx) {
    return TargetCommands().State(in, cmd, checkCtx);
}

} // namespace qv
