// The target layer's modules (module/Module.h): its own commands and menu heads (suspend, the
// target options, the product menu, the panes and their pins, statistics, bookmarks, comments,
// custom commands), and the one table of commands whose owners are not built yet, which gives way
// to any module that registers them.
#pragma once
#include "module/Module.h"

namespace qv {

// What a command's log line names when a part it reaches through the target is not there.
constexpr const wchar_t* kCompletionManager = L"the completion manager";

extern const TModule TargetLayerModule;
extern const TModule PendingCommandsModule;

} // namespace qv
