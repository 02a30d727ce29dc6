// The installation self-check that the resident server runs at its start (mode 0: asks once
// before repairing) and for "/install" (mode 1: repairs without asking). False stops the
// program; the check has told the user why.
#pragma once

namespace qv {

bool CheckInstallation(int mode);

} // namespace qv
