// The command rows the attach tests dispatch to: the target layer's own modules natively, the
// engine's whole module table under Windows (the targets of the Windows tests run every feature).
#include <gtest/gtest.h>

#include "aids/SnipCmds.h"
#include "aids/SqlRefCmds.h"
#include "aids/spelling/SpellCmds.h"
#include "assist/cache/CatalogueCmds.h"
#include "attach/TargetCmds.h"
#include "exec/worker/ExecCmds.h"
#include "explorer/ExplorerPanes.h"
#include "scs/ScsCommand.h"
#include "refactor/FormatCmds.h"
#ifdef _WIN32
#include "attach/win/TargetManager.h"
#include "engine/Modules.h"
#endif

namespace qv {

namespace {

struct TModulesStarted : ::testing::Environment {
    void SetUp() override {
#ifdef _WIN32
        StartModules(EngineModules(), EngineModuleEnv());
        // A target of these tests has completion only where its test installs it.
        SetTargetCompletion(nullptr);
#else
        static const TModule execRows{.name = L"execution", .rows = ExecRows()};
        static const TModule scsRows{.name = L"source control", .rows = ScsRows()};
        static const TModule spellRows{.name = L"spelling", .rows = SpellRows()};
        static const TModule sqlRefRows{.name = L"SQL reference", .rows = SqlRefRows()};
        static const TModule formatRows{.name = L"refactoring", .rows = FormatRows()};
        static const TModule snipRows{.name = L"snippets", .rows = SnipRows()};
        static const TModule explorerRows{.name = L"explorer", .rows = ExplorerPaneRows()};
        static const TModule* const attachModules[] = {
            &TargetLayerModule, &CatalogueCmdsModule, &execRows, &scsRows,      &spellRows,
            &sqlRefRows,        &formatRows,          &snipRows, &explorerRows, &PendingCommandsModule};
        StartModules(attachModules);
#endif
    }
};

[[maybe_unused]] ::testing::Environment* const started = ::testing::AddGlobalTestEnvironment(new TModulesStarted);

} // namespace

} // namespace qv
