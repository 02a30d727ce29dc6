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

#include "aids/tasklist/TaskListModel.h"
#include "foundation/CommandTable.h"
#include "ui/win/DockablePan.h"

namespace qv {

class TVirtualStringTree;

// The pane's own popup commands beside the task-list commands of the command table.
constexpr int cmdTaskOpen = 2, cmdTaskPin = 241;
// The window property that marks a pane window the scanner may register.
constexpr const wchar_t* kTaskListPanProp = L"qv.TaskListPan";

// Finds the scanner's window and sends it the command (3 s at most); when there is none and
// start is allowed, starts program (the installation folder's "qvscan.exe" by default) and
// tries again for up to waitMs. True when the window was found.
bool SendToTaskListScanner(intptr_t command, intptr_t argument, bool start, HWND sender,
                           const std::wstring& program = {}, DWORD waitMs = 60000);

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

class TTaskListPan : public TDockablePan {
public:
    using TDockablePan::TDockablePan;
    ~TTaskListPan() override;
    std::wstring PaneClassName() const override { return L"TTaskListPan"; }
    void OnResize() override;
    void OnTimer(std::uint32_t id) override;
    bool isPinned() override { return host_.isPinned && host_.isPinned(); }
    std::intptr_t OnMessage(std::uint32_t msg, std::uintptr_t wPar, std::intptr_t lPar, bool& handled) override;

    // Makes the controls, loads the tree and registers with the scanner (once).
    void Setup(TTaskListHost host);
    // The popup's and the target's task-list commands.
    void DoCmd(int id);
    // Reloads when the store file or the filter changed (force: always).
    void FillTree(bool force = false);
    void SetFilter(const std::wstring& text);
    // Opens the selected item (exactly one item node selected).
    void OpenSelected();

    const std::vector<TtlObject>& Objects() const { return list_; }
    TVirtualStringTree* Tree() const { return tree_.get(); }
    const std::wstring& StatusText() const { return statusText_; }
    bool StatusShown() const { return status_ && ::IsWindowVisible(status_); }
    bool Registered() const { return srv_init_; }
    // What the popup enables now: "Open", "Update", "Stop Update".
    struct TMenuState {
        bool open, update, stop;
    };
    TMenuState MenuState() const;
    // The pending go-to: the window it was posted to (nullptr: none yet or given up).
    HWND GotoTarget() const { return gotoTarget_; }
    POINT GotoPos() const { return scrollpos_; }

private:
    void Layout();
    void ShowStatus(const std::wstring& text);
    const TtlItem* SelectedItem(const TtlObject** owner) const;
    void GoToItem(const TtlItem& item);
    void PopupAt(int x, int y);

    TTaskListHost host_;
    std::unique_ptr<TVirtualStringTree> tree_;
    HWND filter_ = nullptr, update_ = nullptr, pin_ = nullptr, status_ = nullptr;
    std::vector<TtlObject> list_;
    std::wstring prevFilter_, statusText_;
    FILETIME fileTime_{};
    bool loaded_ = false, srv_init_ = false, anym_ = false;
    POINT scrollpos_{};
    int fndTrgTry_ = 0;
    HWND gotoTarget_ = nullptr;
};

// The editor's task-list pane brought forward, or made (docked at the editor's bottom).
TTaskListPan* ShowTaskListPan(HWND editorWnd, TTaskListHost host);
TTaskListPan* GetTaskListPan(HWND editorWnd);

} // namespace qv
