// The SQL reference's module: its two commands on an attached editor (aids/SqlRefCmds) and the pane
// bits of the contents and the code structure.
#include "aids/SqlRefCmds.h"

namespace qv {

extern const TModule SqlRefModule;
const TModule SqlRefModule{.name = L"SQL reference", .rows = SqlRefRows(), .paneStates = SqlRefPaneStates};

} // namespace qv
