// The kinds of target: what sort of host editor a target manager serves. The ordinals are
// stored nowhere but follow the order every table of the attach layer is written in.
#pragma once
#include <cstdint>

enum TTargetType : uint8_t {
  tmBase, tmDdlView, tmSqlPlus, tmDimEdit, tmVsEdit, tmVsStd, tmDbTools, tmToad, tmApexEdit, tmAccess,
  tmUltraEdit, tmEclipse, tmPBuilder, tmNotepadPP, tmWpfEdit, tmMySQLWB, tmQVScrivlet, tmDlgEdit,
  tmToadOracle, tmPgAdmin, tmQVExtIDE, tmApiEditor
};

// Targets whose menus and toolbars go through the host bars object of the .NET add-ins.
constexpr bool IsHostBarsTarget(TTargetType t) {
  return t == tmVsEdit || t == tmVsStd || t == tmToad || t == tmApexEdit || t == tmAccess || t == tmWpfEdit ||
         t == tmMySQLWB;
}
