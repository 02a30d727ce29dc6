// The export commands of a target (Export to..., Script Table/View Data..., Script Object
// DDL...): the export dialog, then the export thread, whose messages go to the target's
// Messages pane through an execution display in export mode, whose progress is a process-list
// job the Task Manager can cancel, and whose end shows the summary and, for a code pane, the
// script. The thread's end is taken on the window thread by a timer, never by the thread.
#pragma once
#include <string>

namespace qv {

class TAssistManager;
class TTargetManager;

// Runs the dialog for cmd preselecting objName and starts the export; false when nothing
// started (cancelled, nothing chosen, or the output folder could not be made).
bool TargetStartExport(TTargetManager& t, TAssistManager& am, int cmd, const std::wstring& objName);
// Export jobs still running (tests wait for 0).
int RunningTargetExports();

} // namespace qv
