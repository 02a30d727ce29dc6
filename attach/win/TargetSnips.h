// The target's side of the snippet and formatting managers: the snippet key step of the key
// handling, the snippet commands, the formatting requests, and the shared managers of the
// options nodes that the target list creates, frees and renews.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "aids/SnipBody.h"

#include "foundation/prefs/PrefTypes.h"

namespace qv {

class TTargetManager;
class TTargetList;
class TSnipsPref;
class TFormatRulesPref;

// The snippet step of OnKeyPress: the target's trigger key is pushed to the manager first.
// 0 not handled, 1 handled, 2 handled and the key handling stops; 0 without a manager.
int TargetSnipsCheckKey(TTargetManager& trm, WORD key, LPARAM lPar, bool isTyped);
// The snippet commands cmdSnippetsMenu to cmdRunSnippet of the target.
intptr_t TargetSnipsDoCmd(TTargetManager& trm, uint32_t cmd, intptr_t lPar);
// A snippet body expanded at the target's caret (InsertSnip of aids/Snips.h).
bool TargetInsertSnip(TTargetManager& trm, const std::wstring& snipBody, const TGetCustomMacro& getMacro, int action);
// Format as you type and the format command; false without a formatting manager.
bool TargetFormatCheckKey(TTargetManager& trm, WORD key, LPARAM lPar);
bool TargetFormat(TTargetManager& trm, uint32_t cmd, intptr_t lPar);

// The managers the options nodes keep in their data: created when the node is enabled and has
// none yet (kept in the list's mngList too), freed with their node's reference cleared.
void* CreateSnipsManager(TSnipsPref* group);
void* CreateFormatManager(TFormatRulesPref* rules);
void DeleteSnipsManager(TSnipsPref* group);
void DeleteFormatManager(TFormatRulesPref* rules);

} // namespace qv
