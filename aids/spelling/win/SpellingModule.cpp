// Spelling's module: the spelling commands of an attached editor (aids/spelling/SpellCmds) and the
// pane bit of real-time checking.
#include "aids/spelling/SpellCmds.h"

namespace qv {

extern const TModule SpellingModule;
const TModule SpellingModule{.name = L"spelling", .rows = SpellRows(), .paneStates = SpellPaneStates};

} // namespace qv
