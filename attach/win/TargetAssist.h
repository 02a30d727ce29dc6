// The completion manager's view of a target: the editor, its connection and its share of the
// completion popup, over a target manager; and the entry points through which the target's key
// handling and callbacks reach the manager.
#pragma once
#include <windows.h>

namespace qv {

class TAssistTarget;
class TAssistPan;
class TTargetManager;

// The target's adapter (its assistTrm), made on first use; null when the target is being
// destroyed.
TAssistTarget* TargetAssistOf(TTargetManager& t);
// Points AssistCheckKeyProc and AssistCallbackProc at the completion manager.
void InstallTargetAssist();
// The process's completion popup, or null before one was opened.
TAssistPan* TargetAssistPan();
// Hides and frees the popup (the engine's unload).
void FreeTargetAssistPan();

} // namespace qv
