// The options model's catalogue types as the cache reads them, plus two small helpers.
#pragma once
#include "foundation/prefs/AssistPref.h"
#include "foundation/prefs/PrefTypes.h"

namespace qv {

constexpr int kQueryKinds = kAssistQueries; // qtDatabases .. qtSchObjects: the kinds the options name
constexpr TObjSet ObjBit(TObjType t) { return TObjSet(1) << unsigned(t); }

} // namespace qv
