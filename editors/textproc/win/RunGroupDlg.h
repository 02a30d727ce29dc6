// The Search menu's dialog that chooses a rule group of the text processor and runs it over the
// current document: every group by name with its category, the selected group's notes below,
// and Run (also a double click) for a group that can run on the memo now; a group that needs a
// selection the memo does not have says so and cannot be run.
#pragma once
#include <windows.h>

#include "editors/textproc/MultiReplace.h"

namespace qv {

// The index of the group the user chose to run on memo, -1 when cancelled.
int ChooseRuleGroup(const TMultiReplace& mr, HWND memo);

} // namespace qv
