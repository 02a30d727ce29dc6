// The multi-server code and data search windows opened from an editor's commands.
#pragma once
#include <windows.h>

#include <cstdint>

namespace qv {

class TAssistManager;
class TAssistTarget;
struct TAssistData;
struct TDbTreeContext;

// Opens (or brings back) the code search for cmdCodeSearch, else the data search, over the
// editor's connection (am, may be null) and every saved connection, its connection menu
// working on the saved ones; true when it is shown. With the editor's completion target (at)
// the tree opens at the editor's context: the object at the caret, else its database and
// schema.
bool TargetOpenSearch(TAssistManager* am, HWND editor, uint32_t cmd, TAssistTarget* at = nullptr);
// The same at the request's object (the explorer's selection, a hint's object): its database,
// schema and object selected, on the saved connection of its server when am is not one.
bool TargetOpenSearchFor(TAssistManager& am, HWND editor, uint32_t cmd, TAssistData& ad);
// The same at a context (nullptr: none).
bool TargetOpenSearchAt(TAssistManager* am, HWND editor, uint32_t cmd, const TDbTreeContext* ctx);

} // namespace qv
