// Call points of the target's members that other features own (the dispatcher, command state,
// menus, connection context and string, smart keys, auto-correct, markers). Until a feature
// defines its member, the call point here logs that the command is not available and does
// nothing. A feature that defines one removes it from this file.
#include "attach/win/TargetManager.h"
#include "foundation/LogUnit.h"

namespace qv {

namespace {
void NotAvailable(const wchar_t* what, long long arg = 0) {
    Trace(std::wstring(what) + L"(" + std::to_wstring(arg) + L"): command not available", 2);
}
} // namespace

void TTargetManager::PostCmd(UINT_PTR cmd, INT_PTR lPar) { ::PostMessageW(wnd, WM_COMMAND, cmd, lPar); }

} // namespace qv
