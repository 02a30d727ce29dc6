// The snippets' module: the snippet commands of an attached editor (aids/SnipCmds).
#include "aids/SnipCmds.h"

namespace qv {

extern const TModule SnipsModule;
const TModule SnipsModule{.name = L"snippets", .rows = SnipRows()};

} // namespace qv
