// The rows of the Task Manager: what runs in this process (the background work of every editor
// target, the registered long jobs, the product's tool windows that describe themselves), made
// into rows from plain records, with each cell's text and what the pane's actions may do with
// a row. Portable: the pane's window (attach/win/TaskManager) gathers the records and carries
// the decisions out.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ConnInfoText.h"
#include "foundation/prefs/PrefTypes.h" // TExecState

namespace qv {

// One listed operation. Window handles travel as uintptr_t (0 = none).
class TProcInfo {
public:
    std::wstring Name;     // the "Operation" column
    uintptr_t ID = 0;      // the editor window, the job's id or the tool window
    uintptr_t Doc = 0;     // the editor window whose document it belongs to
    uintptr_t ToolWnd = 0; // the tool window that owns it
    int32_t Cmd = 0;       // the command of its kind (also picks its icon)
    int32_t ImgIdx = 0;    // icon index + 1 in the pane's image list; 0 none
    uint32_t Start = 0;    // tick count at its start; 0 unknown
    int32_t Progress = -1; // percent; -1 unknown
    std::wstring CurAction;
    std::wstring FileName; // the document's name

    // "" (unknown or under half a second), "N sec", "nn:ss", "hh:nn:ss" or "N day(s) hh:nn:ss",
    // from the tick count now; ticks wrap after 49.7 days and the difference wraps with them.
    std::wstring Duration(uint32_t nowTick) const;
    const TConnInfo* ConnInfo() const { return FConnInfo.get(); } // nullptr: none given
    void SetConnInfo(const std::wstring& text);                   // creates the list on first use
    std::wstring ConnValue(const std::wstring& key) const;        // "" without connection information

private:
    std::unique_ptr<TConnInfo> FConnInfo;
};
using TProcList = std::vector<std::unique_ptr<TProcInfo>>;

// The list's columns in order, with their captions and default widths.
struct TTaskColumn {
    const wchar_t* caption;
    int width;
};
constexpr int kTaskColumnCount = 10;
extern const TTaskColumn kTaskColumns[kTaskColumnCount];
enum TTaskColumnIndex {
    tcOperation,
    tcDuration,
    tcDocument,
    tcProgress,
    tcCurAction,
    tcConnection,
    tcServer,
    tcDatabase,
    tcUser,
    tcSessionId
};
std::wstring TaskCellText(const TProcInfo& row, int column, uint32_t nowTick);

// The command and caption of an editor's background work; cmd 0 for estNone.
struct TExecStateTask {
    int32_t cmd;
    const wchar_t* caption;
};
TExecStateTask ExecStateTask(TExecState state);

// What the pane reads of one editor target.
struct TTaskEditor {
    uintptr_t wnd = 0;
    TExecState state = estNone;
    uint32_t start = 0;
    std::wstring docName, connInfo;
    bool hasStatus = false; // its Messages pane has a status row
    int32_t statusProgress = -1;
    std::wstring statusText;
};
// One registered long job, as the process list holds it.
struct TTaskJob {
    uintptr_t id = 0;
    int32_t cmd = 0;
    uintptr_t owner = 0;
    std::wstring name;
    uint32_t start = 0;
    int32_t progress = -1;
    std::wstring message, connInfo;
};
// A product tool window and what it says of itself (cmd 0: nothing to list).
struct TTaskTool {
    uintptr_t wnd = 0;
    int32_t cmd = 0;
    std::wstring caption, connInfo, fileName;
};
// The rows in the pane's order: editors' work, then jobs, then (when given) the tools that own
// no job. editorOf answers the target of a job's owner window, nullptr when it is none.
TProcList BuildTaskRows(const std::vector<TTaskEditor>& editors, const std::vector<TTaskJob>& jobs,
                        const std::function<const TTaskEditor*(uintptr_t wnd)>& editorOf,
                        const std::vector<TTaskTool>* tools);
// The index of the first row with the id, -1 when none (or id 0).
int FindTaskRow(const TProcList& rows, uintptr_t id);

// What the actions may do with the selected row (nullptr: none selected).
struct TTaskActions {
    bool cancel = false, showDocument = false, kill = false;
};
TTaskActions TaskActionsFor(const TProcInfo* row, bool toolWndAlive);

// Cancel: WM_COMMAND cmdCancelExecution to the editor window, or the job cancelled through the
// process list by its id.
struct TTaskCancel {
    enum TKind { tcNothing, tcEditorCommand, tcProcessList } kind = tcNothing;
    uintptr_t target = 0; // the editor window or the job's id
};
TTaskCancel DecideCancel(const TProcInfo& row);
// The question Kill Connection asks first.
std::wstring KillQuestion(const std::wstring& sessionId);

} // namespace qv
