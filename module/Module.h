// What one feature module is: the one way a feature plugs into the product.
//
// A feature folder declares one module, in its own win/<Feature>Module.cpp, as a constant
// TModule with designated initializers (fields may be added at the end, never reordered):
//
//     extern const TModule TaskListModule;
//     const TModule TaskListModule{.name = L"task list", .rows = kRows, .paneStates = PaneStates};
//
// and the engine's one module table (engine/Modules.cpp) names it, as Lexilla's catalogue names
// each lexer's LexerModule. The engine loops over that table and nothing else:
//   - at its load, StartModules registers every module's command rows in the process's registry
//     (ProcessCommands), in table order, then calls each module's start;
//   - at its unload, StopModules calls each module's stop in reverse order.
// The contract of a module:
//   - rows: the commands it owns (module/CmdRegistry.h: ids, preparations, state rule, handler).
//     An id has one owner; a second owner is an ECmdConflict at the engine's load, which the
//     module table's test reports. A pending module (pending = true: the table of commands whose
//     owners are not built yet) gives way: a module that registers an id a pending row holds
//     takes it, and the pending row keeps only the ids nobody else owns. So a new module just
//     registers its rows; deleting the pending lines it took is tidiness, not a must.
//   - handlers reach the target only through TCmdHost (module/CmdHost.h) and the module's own
//     per-target state: StateOf<T>(host, module) makes a T(host) on first use in the target's
//     slot of the module; it ends with the target (newest state first). T derives from
//     TModuleState; one module uses one T.
//   - start and stop run once on the engine's loading thread (start: after every module's rows
//     are registered); either may be empty. A failure is logged and swallowed by the engine's
//     boundary guard, and the next module still starts or stops. start receives the process's
//     services (TModuleEnv: the saved connections), which stay valid until the module's stop;
//     a module keeps what it needs of them.
//   - paneStates: the module's bits of the pane-state query (cmdPaneStates: ps* of
//     foundation/CommandTable.h) for a target; empty: none.
// Portable: a module's handlers and rules are tested natively where they need no Win32.
#pragma once
#include <cstddef>
#include <memory>
#include <span>

#include "module/CmdHost.h"
#include "module/CmdRegistry.h"
#include "module/PreviewTarget.h"
#include "module/SavedConns.h"

namespace qv {

// What the process offers every module at its start.
struct TModuleEnv {
    ISavedConns* savedConns = nullptr; // nullptr: the process has none (a test, a tool)
    // The private target of a preview editor (module/PreviewTarget.h); nullptr: none.
    TPreviewTargetMaker previewTarget = nullptr;
    // Attaches an editor window of the product's own forms as the process's target of that name
    // (its options chosen by the name); true when the window is attached, also already. nullptr:
    // the process has no target list.
    bool (*attachNamedTarget)(uintptr_t editorWnd, const wchar_t* targetName) = nullptr;
};

struct TModule {
    const wchar_t* name = L"";
    std::span<const TCmdRow> rows;
    void (*start)(const TModuleEnv& env) = nullptr;
    void (*stop)() = nullptr;
    int (*paneStates)(TCmdHost& host) = nullptr;
    bool pending = false; // placeholder rows that give way to any other module's rows
};

// Module m's state of the host's target, made as T(host) on first use.
template <class T>
T& StateOf(TCmdHost& host, const TModule& m) {
    std::unique_ptr<TModuleState>& slot = host.Slot(m);
    if (!slot) slot = std::make_unique<T>(host);
    return static_cast<T&>(*slot);
}
// The state when the module made one for this target; nullptr otherwise.
template <class T>
T* FindStateOf(TCmdHost& host, const TModule& m) {
    return static_cast<T*>(host.Slot(m).get());
}

using TModuleTable = std::span<const TModule* const>;

// The registry the dispatchers of this process look commands up in.
TCmdRegistry& ProcessCommands();
// Registers every module's rows into reg (pending modules' rows last, giving way), without
// starting anything; throws ECmdConflict when two modules own one id.
void RegisterModules(TModuleTable table, TCmdRegistry& reg);
// The engine's load: RegisterModules into ProcessCommands, then each start in table order.
void StartModules(TModuleTable table, const TModuleEnv& env = {});
// The engine's unload: each stop in reverse table order.
void StopModules(TModuleTable table);
// The bits every module of the started table answers for the pane-state query of host.
int ModulePaneStates(TCmdHost& host);

} // namespace qv
