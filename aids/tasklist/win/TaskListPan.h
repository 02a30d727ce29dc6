// The "Tasks and Reminders" pane beside an editor: the task store as a tree (a node per file
// or database object, its tasks and bookmarks below), reloaded when the store file or the
// filter changes; a header with the filter, the Update button (blinking while a scan runs) and
// the pin; a status line with the scanner's texts. It talks to the scanner program only through
// SendToTaskListScanner, registering its window for the status texts.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "aids/SqlRefToc.h"
#include "aids/tasklist/TaskListModel.h"
#include "foundation/CommandTable.h"
#include "ui/win/DockablePan.h"

namespace qv {

class TVirtualStringTree;
class TFilterPanNode;
class ISavedConns;
class TCmdHost;

// The pane's own popup commands beside the task-list commands of the command table.
constexpr int cmdTaskOpen = 2, cmdTaskPin = 241;
// The window property that marks a pane window the scanner may register.
constexpr const wchar_t* kTaskListPanProp = L"qv.TaskListPan";

// Finds the scanner's window and sends it the command (3 s at most); when there is none and
// start is allowed, starts program (the installation folder's "qvscan.exe" by default) and
// tries again for up to waitMs. True when the window was found.
bool SendToTaskListScanner(intptr_t command, intptr_t argument, bool start, HWND sender,
                           const std::wstring& program = {}, DWORD waitMs = 60000);

// The header's Update button: the refresh glyph, lit while anym is set (it blinks while the
// scanner runs).
class TbtnRefresh : public TPNSimple {
public:
    using TPNSimple::TPNSimple;
    void _Paint(TPaintData& pd) override;
    bool anym = false;
};

// What the pane needs of its editor's target (the attachment layer fills it).
struct TTaskListHost {
    // Opens the file in the current target; false (reported) when it could not.
    std::function<bool(const std::wstring& path)> openFile;
    // Opens the object's code as a new document; the error text, empty when it opened.
    std::function<std::wstring(const TtlObject& object)> openObject;
    // Whether the window is an attached editor (it carries the target's subclass).
    std::function<bool(HWND)> isAttachedEditor;
    std::function<void()> showOptions; // empty: the options dialog over storeDir
    std::function<bool()> isPinned;
    std::function<void(bool)> setPinned;
    std::wstring scannerProgram; // empty: the installation folder's "qvscan.exe"
    std::wstring storeDir;       // empty: the per-user folder
};

// The task-list commands 61056-61060 (options, update, stop, clear, refresh) for the target's
// dispatcher and the pane's popup: delivered to the scanner program (started when needed) from
// sender's window. False for another id.
bool TaskListDoCmd(int id, HWND sender, const TTaskListHost& host);

// Opens a stored database object's code as a new document of host: read through the saved
// connection named by the object's server when it has the object, else through the editor's own
// connection. The error text ("Editor is not connected to database." and the others), empty
// when it opened.
std::wstring OpenTaskObject(TCmdHost& host, const TtlObject& o, ISavedConns* savedConns);

class TTaskListPan : public TDockablePan {
public:
    using TDockablePan::TDockablePan;
    ~TTaskListPan() override;
    std::wstring PaneClassName() const override { return L"TTaskListPan"; }
    void OnResize() override;
    void OnTimer(std::uint32_t id) override;
    void MouseUp(TMouseData& md) override;
    void PopupOnClick(int mId) override;
    std::wstring HintText() const override;
    bool isPinned() override { return host_.isPinned && host_.isPinned(); }
    std::intptr_t OnMessage(std::uint32_t msg, std::uintptr_t wPar, std::intptr_t lPar, bool& handled) override;

    // Makes the controls, loads the tree and registers with the scanner (once).
    void Setup(TTaskListHost host);
    // The popup's commands: open, pin and the task-list commands (TaskListDoCmd).
    void DoCmd(int id);
    // Reloads when the store file or the filter changed (force: always).
    void FillTree(bool force = false);
    void SetFilter(const std::wstring& text);
    // Opens the selected item (exactly one item node selected).
    void OpenTaskItem();

    const std::vector<TtlObject>& Objects() const { return list_; }
    TVirtualStringTree* Tree() const { return tree_.get(); }
    const std::wstring& StatusText() const { return statusText_; }
    bool StatusShown() const { return status_ && ::IsWindowVisible(status_); }
    bool Registered() const { return srv_init; }
    TbtnRefresh* UpdateButton() const { return btnRefresh; }
    TFilterPanNode* FilterNode() const { return fltNode; }
    // What the popup enables now: "Open", "Update", "Stop Update".
    struct TMenuState {
        bool open, update, stop;
    };
    TMenuState MenuState() const;
    // The pending go-to: the window it was posted to (nullptr: none yet or given up).
    HWND GotoTarget() const { return gotoTarget_; }
    POINT GotoPos() const { return scrollpos; }

private:
    void Layout();
    void ShowStatus(const std::wstring& text);
    const TtlItem* SelectedItem(const TtlObject** owner) const;
    void GoToItem(const TtlItem& item);
    void PopupAt(int x, int y);

    TTaskListHost host_;
    POINT scrollpos{}; // x the column, y the line of a pending go-to
    TPNGroup* grUp = nullptr;
    FILETIME fileTime_{};
    TbtnRefresh* btnRefresh = nullptr;
    TPNSimple* btnPin_ = nullptr;
    std::unique_ptr<TVirtualStringTree> tree_;
    std::vector<TtlObject> list_;
    std::wstring prevFilter;
    bool srv_init = false;
    HWND status_ = nullptr;
    int fndTrgTry = 0;
    TFilterPanNode* fltNode = nullptr;
    std::wstring statusText_;
    bool loaded_ = false;
    HWND gotoTarget_ = nullptr;
};

// The editor's task-list pane brought forward, or made (docked at the editor's bottom).
TTaskListPan* ShowTaskListPan(HWND editorWnd, TTaskListHost host);
TTaskListPan* GetTaskListPan(HWND editorWnd);

} // namespace qv
