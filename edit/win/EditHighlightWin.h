// Installs the Win32 window calls of line and rectangle highlighting (with the Win32 adapters).
#pragma once
#include "edit/EditHighlight.h"

namespace qv {

void InstallWin32Highlight();

} // namespace qv
