// The command dispatcher of a target: every product command (menus, toolbars, hot keys, the
// resident server, the application interface) ends in DoCmd, which looks the command up in the
// registry of the modules (module/Module.h: ProcessCommands), checks its state, does the
// preparations its row names and runs its owner's handler. A command whose owner is not built logs "not available" and does nothing.
#pragma once
#include <cstdint>
#include <string>

#include "attach/TargetHost.h"

namespace qv {

class TCmdDispatcher : public ICmdRunner {
public:
    // The registry of this process (ProcessCommands()).
    explicit TCmdDispatcher(TTargetHost& host);
    TCmdDispatcher(const TCmdRegistry& registry, TTargetHost& host) : reg(registry), h(host) {}
    // A pointer parameter (prPointerArg) is taken only when this process handed it out and it
    // is still live (foundation/PtrRegistry, kind CommandArg); anything else is ignored and
    // logged, whoever sent it. Callers in this process grant their pointer for the call.
    intptr_t DoCmd(uint32_t cmd, intptr_t lPar) override;
    void DoCustomCommand(int index) override;
    intptr_t ExecuteSQL(const std::wstring& sql);

private:
    const TCmdRegistry& reg;
    TTargetHost& h;
};

} // namespace qv
