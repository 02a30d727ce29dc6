// The target layer's modules (module/Module.h): its own commands, menu heads and the services it
// reaches through the target (formatting, snippets, bookmarks, the target options, the editor
// panes); the commands the completion manager answers; and the one table of commands whose owners
// are not built yet, which gives way to any module that registers them.
#pragma once
#include "module/Module.h"

namespace qv {

// What a command's log line names when a part it reaches through the target is not there.
constexpr const wchar_t* kCompletionManager = L"the completion manager";

extern const TModule TargetLayerModule;
extern const TModule CompletionModule;
extern const TModule PendingCommandsModule;

} // namespace qv
