// The command rows of the owners built today, by owner, and the registry of this process that
// the dispatcher (attach/CmdDispatch) and the command state (attach/CmdState) look up.
#pragma once
#include "foundation/CmdRegistry.h"

namespace qv {

// What a command's log line names when a part it reaches through the target is not there.
constexpr const wchar_t* kCompletionManager = L"the completion manager";

// The target layer's own commands, its menu heads, and the services it reaches through the
// target (formatting, snippets, bookmarks, the target options, the editor panes).
void RegisterTargetLayerCommands(TCmdRegistry& reg);
// The commands the completion manager answers.
void RegisterAssistCommands(TCmdRegistry& reg);
// Commands whose owners are not built yet: one table of placeholder rows, each naming what is
// not available. An owner that lands takes its rows out of it and registers them itself.
void RegisterPendingCommands(TCmdRegistry& reg);

// All of the above, once per process (a conflict throws ECmdConflict on first use).
const TCmdRegistry& TargetCommands();

} // namespace qv
