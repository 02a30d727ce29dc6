// A snippet's catalogue pick as the snippet engine reads it: the cache object chosen in the
// completion list turned into its name, qualified name, name parts and entries (columns or
// arguments, loaded from the catalogue when the cache has none yet), written the way the list
// writes names for the connection's database kind.
#pragma once
#include <string>

#include "aids/SnipBody.h"
#include "assist/cache/CacheRows.h"

namespace qv {

class TAssistManager;
class TSelText;
class TAPCheckBoxes;

// The pick of selObj (selStr: the text the list would have written for it). A column or other
// entry stands for the object it belongs to, with its own name as the pick's name and column
// part (level 4). With check boxes in use (checks holding items), only the checked entries.
// False when the object is not in the manager's cache.
bool SnipObjectOf(TAssistManager& am, PCacheObject selObj, const std::wstring& selStr, const TSelText& text,
                  TSnipObject& out, int& level, const TAPCheckBoxes* checks = nullptr);

} // namespace qv
