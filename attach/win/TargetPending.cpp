// Call points of the target's members that other features own. Until a feature defines its
// member, its call point lives here; a feature that defines one removes it from this file.
#include "attach/win/TargetManager.h"

namespace qv {

void TTargetManager::PostCmd(UINT_PTR cmd, INT_PTR lPar) { ::PostMessageW(wnd, WM_COMMAND, cmd, lPar); }

} // namespace qv
