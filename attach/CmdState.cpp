#include "attach/CmdState.h"

#include "module/Module.h"

namespace qv {

int CommandState(const TCmdStateInput& in, uint32_t cmd, bool checkCtx) {
    return ProcessCommands().State(in, cmd, checkCtx);
}

} // namespace qv
