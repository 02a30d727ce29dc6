// The multi-server code and data search windows opened from an editor's commands.
#pragma once
#include <windows.h>

#include <cstdint>

namespace qv {

class TAssistManager;
class TAssistTarget;

// Opens (or brings back) the code search for cmdCodeSearch, else the data search, over the
// editor's connection (am, may be null) and every saved connection, its connection menu
// working on the saved ones; true when it is shown. With the editor's completion target (at)
// the tree opens at the editor's context: the object at the caret, else its database and
// schema.
bool TargetOpenSearch(TAssistManager* am, HWND editor, uint32_t cmd, TAssistTarget* at = nullptr);

} // namespace qv
