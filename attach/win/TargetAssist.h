// The completion manager's view of a target: the editor, its connection and its share of the
// completion popup, over a target manager; and the installing of what completion offers the
// targets, through which their key handling and requests reach the manager.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "assist/cache/CacheRows.h"
#include "db/DbTarget.h"

namespace qv {

class TAssistManager;
class TAssistTarget;
class TAPCheckBoxes;
class TAssistPan;
class TSelText;
class TTargetManager;

// Runs body (a modal dialog the editor opens while the user types) with the keys already in
// this thread's queue taken out first and posted back to their windows once it returns: keys
// typed before the dialog showed belong to the editor, never to the dialog's first box.
int WithTypedKeysHeld(const std::function<int()>& body);

// The target's adapter (its assistTrm), made on first use; null when the target is being
// destroyed.
TAssistTarget* TargetAssistOf(TTargetManager& t);
// What a database manager reads and changes of t while it joins the host's connection
// (attach/win/TargetConn.cpp).
std::unique_ptr<IDbTarget> DbTargetOfTarget(TTargetManager& t);
// Command 61080: the target's database explorer brought forward or made; false without an
// assistance preference or completion manager.
bool TargetShowExplorer(TTargetManager& t);
// Installs what completion offers the targets made from now on (SetTargetCompletion).
void InstallTargetAssist();
// The process's completion popup, or null before one was opened.
TAssistPan* TargetAssistPan();
// Binds the process's completion popup (made on first use, hidden when open) to the manager
// serving t without showing it: its editor, cache, options and callbacks, an empty request of
// t and the manager's kind; the manager's popup cell points at it afterwards. Null when t has
// no editor or the popup cannot be made.
TAssistPan* BindAssistPan(TTargetManager& t, TAssistManager& am);
// Hides and frees the popup (the engine's unload).
void FreeTargetAssistPan();
// A catalogue pick through the completion list at the target's caret: the request of the forced
// key 1 (lPar: 48 tables and views, 50 procedures and functions, else the address of a TObjSet;
// 0 any kind) opens the list with its choice handed to notify (object, level, the text the list
// would write, the list's name rules, its check boxes) instead of written. With columns the
// column rows carry check boxes that only mark what the pick takes. True when the list showed
// or took its single match at once.
using TAssistPickNotify = std::function<void(PCacheObject obj, int level, const std::wstring& selStr,
                                             const TSelText& text, const TAPCheckBoxes& checks)>;
bool TargetAssistPick(TTargetManager& t, intptr_t lPar, TAssistPickNotify notify, bool columns = false);

} // namespace qv
