// The macro editor of the Macros menu's New/Edit: the named macros on the left, the steps of the
// selected one beside them, its name below. Add Last keeps the last recording under the name
// typed; Rename, Delete, Move Up and Move Down work on the selected macro, Delete Step on the
// selected step. It edits a copy: only OK gives the edits back. An edit that is refused (an
// empty or taken name, nothing recorded) says why in the line above the buttons.
#pragma once
#include <string>
#include <vector>

#include "editors/textproc/Macros.h"

namespace qv {

class TForm;

// True when the user confirmed with OK; only then does named take the edits.
bool ExecuteMacroEditor(std::vector<TMacro>& named, const TMacro& last);

// The editor without showing it (the caller owns the form), and the copy it edits.
TForm* CreateMacroEditor(const std::vector<TMacro>& named, const TMacro& last);
const std::vector<TMacro>& MacroEditorMacros(TForm* editor);

// What one recorded step does, as the editor lists it: "Type \"abc\"", "Line end", "Left
// (extend)" ...; a message without a name of its own reads "Command " + its number.
std::wstring MacroStepText(const TMacroStep& step);

} // namespace qv
