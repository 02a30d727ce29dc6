// The Task Manager: one dockable pane per process listing what runs in it (the background work
// of every attached editor, the process list's jobs and, on request, the product's tool forms)
// with Cancel, Kill Connection and Show Document. The editors come from the target layer through
// ITaskSources; the rows, their texts and what an action does are decided in exec/worker/TaskRows,
// this file only gathers the records and carries them out. Running's module opens it (61051).
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "exec/worker/TaskRows.h"
#include "ui/win/DockablePan.h"
#include "ui/win/SmallWnd.h"

namespace qv {

class TTaskManagerPan;

// What the Task Manager reads of the process beyond its process list and asks of it: the attached
// editors as records, one editor by its window (also one outside the list), a document brought
// forward, and the cancel of a process-list job. Window thread only.
class ITaskSources {
public:
    virtual std::vector<TTaskEditor> Editors() = 0;
    virtual bool EditorOf(uintptr_t wnd, TTaskEditor& out) = 0;
    virtual void ShowDocument(uintptr_t doc) = 0;
    virtual void CancelProcess(uintptr_t job) = 0;

protected:
    ~ITaskSources() = default;
};
// The sources the pane reads from now on (the target layer installs its own); nullptr: no
// editors, nothing to bring forward or cancel.
void SetTaskSources(ITaskSources* sources);

class TSharedRes;
// The command icons in the shared resources (ilCmds), registered when the form starts: image k
// is the menu icon of kind k. Registering again changes nothing.
void RegisterCommandImages(TSharedRes& res);
// The index in ilCmds of a command's menu icon, -1 when it has none.
int CommandImage(std::int32_t cmd);

// The list form inside the pane: toolbar, the virtual (owner-data) list of rows and its menu.
class TfmRunQueries : public TSmallWnd {
public:
    explicit TfmRunQueries(HWND parent);
    ~TfmRunQueries() override;

    void Refresh();
    void Cancel();
    void KillConnection();
    void ShowDocument();
    void ToggleAllTools();
    void ToggleToolbar();
    void Layout();

    const TProcList& Rows() const { return procList; }
    int Selected() const; // -1 none
    void Select(int row); // -1 clears
    HWND List() const { return tree; }
    HWND Toolbar() const { return toolbar; }
    bool ShowAllTools() const { return allTools; }
    bool ToolbarShown() const { return toolbarShown; }
    TTaskActions Actions() const;
    // The text a cell shows now (what the list paints).
    std::wstring CellText(int row, int column) const;

protected:
    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    LRESULT Notify(const NMHDR& n);
    void Popup(int x, int y);
    void CarryOut(const TTaskCancel& d);
    void UpdateActions();
    int ImageOf(int32_t cmd);
    void LoadSettings();
    void SaveSettings();

    HWND toolbar = nullptr, tree = nullptr;
    TProcList procList;
    bool allTools = false, toolbarShown = true;
    int colWidths[kTaskColumnCount] = {};
    std::wstring cellBuf;
};

class TTaskManagerPan : public TDockablePan {
public:
    using TDockablePan::TDockablePan;
    ~TTaskManagerPan() override;
    std::wstring PaneClassName() const override { return L"TTaskManagerPan"; }
    void OnResize() override;
    TfmRunQueries* form = nullptr; // owned
};

// Opens the pane (editorWnd may be null) or brings it forward; the pane or nullptr (logged)
// when it could not be made.
TTaskManagerPan* ShowTaskManager(HWND editorWnd);
// The one pane of the process, nullptr when it is closed.
TTaskManagerPan* TaskManagerPane();

// The status row of an editor's Messages pane while it executes: true with the percentage
// (-1 unknown) and the text; by default the status bar of the editor's "Messages" pane.
using TTaskStatusSource = std::function<bool(HWND editorWnd, int& progress, std::wstring& text)>;
TTaskStatusSource& TaskMessagesStatus();

// What a target does with the Task Manager's Show Document: its document, the
// editor, is brought forward (its MDI child activated, its top-level window raised) and
// focused. There is no document manager in this build to ask for the document itself.
void BringEditorForward(HWND editorWnd);

} // namespace qv
