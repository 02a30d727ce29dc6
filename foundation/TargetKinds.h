// The kinds of target: which host editor a target is attached to. Low in the layers because
// the command rules of every subsystem read it (foundation/CmdTarget.h); attach/TargetTypes
// decides which kind a new target gets.
#pragma once
#include <cstdint>

namespace qv {

enum TTargetType : uint8_t {
    tmBase,
    tmDdlView,
    tmSqlPlus,
    tmDimEdit,
    tmVsEdit,
    tmVsStd,
    tmDbTools,
    tmToad,
    tmApexEdit,
    tmAccess,
    tmUltraEdit,
    tmEclipse,
    tmPBuilder,
    tmNotepadPP,
    tmWpfEdit,
    tmMySQLWB,
    tmQVScrivlet,
    tmDlgEdit,
    tmToadOracle,
    tmPgAdmin,
    tmQVExtIDE,
    tmApiEditor
};

} // namespace qv
