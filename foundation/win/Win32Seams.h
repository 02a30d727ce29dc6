// Puts the Win32 versions of the system seams (foundation/SysSeams.h) in place. The
// process entry (library load, program start) calls it once, before LogInit.
#pragma once
#include "foundation/SysSeams.h"

namespace qv {

void InstallWin32Seams();
// The Win32 set itself, for tests that restore single members.
const TSysSeams& Win32SysSeams();

} // namespace qv
