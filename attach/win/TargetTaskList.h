// The target's side of the task list: its pane beside the editor, the items it opens (a file
// in the current target, an object's code from its connection or the editor's own), the pin,
// and the task-list commands of the target menu.
#pragma once
#include <cstdint>
#include <string>

namespace qv {

class TTargetManager;
struct TtlObject;

// Shows (makes) the editor's "Tasks and Reminders" pane; false when it could not be made.
bool TargetShowTaskList(TTargetManager& t);
// Commands 61056-61060 through the editor's pane (made when missing).
bool TargetTaskListCommand(TTargetManager& t, unsigned id);
// Whether the editor's task-list pane shows.
bool TargetTaskListShowing(const TTargetManager& t);
// The code of a stored object opened as a new document of t; the error text, empty when opened.
std::wstring TargetOpenTaskObject(TTargetManager& t, const TtlObject& o);
// Gives the scanner of this process the saved connections of the multi-connection manager,
// made now on the calling thread (the scanner program's window thread), which then prepares
// the connections the scanner thread asks for. Once per process.
void InstallTaskScannerConnections();

} // namespace qv
