#include "engine/Modules.h"

namespace qv {

// Each module is declared in its own folder's win/<Feature>Module.cpp (the target layer's in
// attach/); a new feature adds its two lines here, each with its folder as the comment (which
// also keeps the table one module a line).
extern const TModule TargetLayerModule;
extern const TModule CompletionModule;
extern const TModule TaskListModule;
extern const TModule BirdViewModule;
extern const TModule CompareModule;
extern const TModule PendingCommandsModule;

namespace {

const TModule* const kModules[] = {
    &TargetLayerModule,     // attach
    &CompletionModule,      // attach (the completion manager's rows, until assist registers them)
    &TaskListModule,        // aids/tasklist
    &BirdViewModule,        // aids
    &CompareModule,         // compare
    &PendingCommandsModule, // attach: the owners not built yet; it gives way to any row above
};

} // namespace

TModuleTable EngineModules() { return kModules; }

} // namespace qv
