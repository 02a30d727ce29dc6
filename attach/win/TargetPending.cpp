// Call points of the target's members that other features own (the dispatcher, command state,
// menus, connection context and string, smart keys, auto-correct, markers). Until a feature
// defines its member, the call point here logs that the command is not available and does
// nothing. A feature that defines one removes it from this file.
#include "attach/win/TargetManager.h"
#include "foundation/LogUnit.h"

namespace {
void NotAvailable(const wchar_t* what, long long arg = 0) {
  Trace(std::wstring(what) + L"(" + std::to_wstring(arg) + L"): command not available", 2);
}
}  // namespace

INT_PTR TTargetManager::DoCmd(int cmd, INT_PTR) {
  if ((cmd & 0xFFFF) != cmdTargetActivated) NotAvailable(L"DoCmd", cmd);
  return 0;
}
void TTargetManager::PostCmd(UINT_PTR cmd, INT_PTR lPar) { ::PostMessageW(wnd, WM_COMMAND, cmd, lPar); }
void TTargetManager::ExecuteSQL(const std::wstring&) { NotAvailable(L"ExecuteSQL"); }
int TTargetManager::PopupGetState(int cmd, bool) {
  // Without the dispatcher no command can run: every command reads as disabled.
  NotAvailable(L"PopupGetState", cmd);
  return 3;
}
void TTargetManager::PopupUpdateTopMenu(bool, bool) {}
bool TTargetManager::SmartHomeEnd(WORD) { return false; }
bool TTargetManager::SmartUndo(UINT) { return false; }
void TTargetManager::AutoCorrect(WORD) {}
void TTargetManager::ShiftMarkers(void*) {}
void TTargetManager::ArmContextMenuHook(bool) {}
