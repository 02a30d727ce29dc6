// The Tab Manager: one dockable pane per process listing the documents open in the host (name,
// folder, connection, the start of the text), with Activate, Save, Revisions, Show SQL History
// and Close. The rows are positions in the host's list (docmng/TabRows.h), asked again on every
// paint and rebuilt by a one-second timer when the host's count changes. Command 61052 and the
// application interface open it.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>

#include "attach/win/TargetManager.h"
#include "docmng/TabRows.h"
#include "ui/win/DockablePan.h"
#include "ui/win/SmallWnd.h"

namespace qv {

class TfrmTabManager final : public TSmallWnd {
public:
    explicit TfrmTabManager(HWND parent);
    ~TfrmTabManager() override;

    void RefreshList();
    void UpdateCommands();
    // What the timer does each second (while the list is visible).
    void Timer1Timer();
    TDocItemPtr NodeDocument(int row = -1) const;
    std::wstring CellText(int row, int column) const;
    int CellImage(int row, int column) const;

    // The commands on the selected row's document.
    void tbActivateClick();
    void tbSaveClick();
    void tbRevisionsClick();
    void actCloseExecute();
    void actExecHistExecute();
    void HeaderClick(int column);
    void Select(int row);
    void Layout();

    TTabRows* Rows() const { return rows_.get(); }
    HWND List() const { return tree; }
    HWND Toolbar() const { return ToolBar1; }
    bool Enabled(UINT command) const;
    // The Close question's answer in tests (none: the message box).
    std::function<TCloseAnswer(const std::wstring&)> askClose;

    enum : UINT { actActivate = 1, actSave, actRevisions, actExecHist, actClose };
    // Runs a command on the selected row's document (nothing when it is disabled).
    void Run(UINT id);

protected:
    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    LRESULT Notify(const NMHDR& n);
    void Popup(int x, int y);
    void ShowSortArrow();
    IDocTab* TabOf(const TDocItemPtr& doc) const;

    HWND ToolBar1 = nullptr, tree = nullptr;
    HIMAGELIST ImageList = nullptr, toolImages_ = nullptr;
    HFONT bold_ = nullptr;
    std::unique_ptr<TTabRows> rows_;
    mutable std::wstring cellBuf_;
};

class TTabManagerPane final : public TDockablePan {
public:
    using TDockablePan::TDockablePan;
    ~TTabManagerPane() override;
    std::wstring PaneClassName() const override { return L"TTabManagerPane"; }
    void OnResize() override;
    TfrmTabManager* Frame() const { return form; }
    TfrmTabManager* form = nullptr; // owned
};

// Opens the pane at editorWnd (null: none) or brings it forward; when it is docked at another
// editor it moves there instead. nullptr (logged) when it could not be made.
TTabManagerPane* ShowTabManager(HWND editorWnd);
// The one pane of the process, nullptr when it is closed.
TTabManagerPane* TabManagerPane();

} // namespace qv
