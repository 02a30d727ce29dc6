#include "engine/Modules.h"

#include "attach/win/PreviewTarget.h"
#include "attach/win/SavedConnsOffer.h"
#include "attach/win/TargetList.h"

namespace qv {

// Each module is declared in its own folder's win/<Feature>Module.cpp (the target layer's in
// attach/); a new feature adds its two lines here, each with its folder as the comment (which
// also keeps the table one module a line).
extern const TModule TargetWindowsModule;
extern const TModule ResultsModule;
extern const TModule PlanModule;
extern const TModule ExportModule;
extern const TModule ExplorerModule;
extern const TModule TargetLayerModule;
extern const TModule CatalogueCmdsModule;
extern const TModule ExecModule;
extern const TModule TaskListModule;
extern const TModule BirdViewModule;
extern const TModule SpellingModule;
extern const TModule SqlRefModule;
extern const TModule SnipsModule;
extern const TModule RefactorModule;
extern const TModule SearchModule;
extern const TModule ContextSearchModule;
extern const TModule CompareModule;
extern const TModule ModelerModule;
extern const TModule ScsModule;
extern const TModule ExtensionsModule;
extern const TModule DataToolsModule;
extern const TModule ImpExpModule;
extern const TModule DocManagerModule;
extern const TModule ScheduleModule;
extern const TModule OptionsModule;
extern const TModule PendingCommandsModule;

namespace {

const TModule* const kModules[] = {
    &TargetWindowsModule,   // attach/win
    &TargetLayerModule,     // attach
    &CatalogueCmdsModule,   // assist/cache
    &ExecModule,            // exec/worker
    &ResultsModule,         // exec/results
    &PlanModule,            // exec/plan
    &ExportModule,          // exec/export
    &ExplorerModule,        // explorer
    &RefactorModule,        // refactor
    &TaskListModule,        // aids/tasklist
    &BirdViewModule,        // aids
    &SqlRefModule,          // aids
    &SnipsModule,           // aids
    &SpellingModule,        // aids/spelling
    &SearchModule,          // aids/search
    &ContextSearchModule,   // aids/coderepo
    &CompareModule,         // compare
    &ModelerModule,         // modeler
    &ScsModule,             // scs
    &ExtensionsModule,      // extensions
    &DataToolsModule,       // datatools
    &ImpExpModule,          // impexp
    &DocManagerModule,      // docmng
    &ScheduleModule,        // api/win: the scheduled jobs' list
    &OptionsModule,         // options
    &PendingCommandsModule, // attach: the owners not built yet; it gives way to any row above
};

} // namespace

TModuleTable EngineModules() { return kModules; }

TModuleEnv EngineModuleEnv() {
    return {.savedConns = &ProcessSavedConns(),
            .previewTarget = &MakePreviewTarget,
            .attachNamedTarget = &AttachNamedTarget};
}

} // namespace qv
