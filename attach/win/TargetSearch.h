// The multi-server code and data search windows opened from an editor's commands.
#pragma once
#include <cstdint>

namespace qv {

class TAssistManager;

// Opens (or brings back) the code search for cmdCodeSearch, else the data search, over the
// editor's connection (am, may be null) and every saved connection; true when it is shown.
bool TargetOpenSearch(TAssistManager* am, uint32_t cmd);

} // namespace qv
