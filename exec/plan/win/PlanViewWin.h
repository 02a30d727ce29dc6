// The execution plan pane "Execution Plan": a tree grid of the plans of one run on our virtual
// tree, one row per plan node with its icon and the columns of its database kind, the costliest
// nodes highlighted, levels, Show XML / Show Text, saving as XML ("explan" or the server's own)
// and the user's custom commands. What it shows and does is decided in exec/plan/PlanView; this
// only carries it out. Window thread only.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "exec/plan/PlanView.h"
#include "ui/vtv/win/VirtualTreeView.h"
#include "ui/win/DockableDataPan.h"

namespace qv {

class TExplainPlanPan;
class TTableData;

class TExplainPlanView : public TMyVirtualStringTree {
public:
    TExplainPlanView(TComponent* owner, TDbType dbType);
    ~TExplainPlanView() override;
    TPlanViewData& Plans() { return data_; }
    // One more plan of the run (txt, or the plan rows td), shown fully expanded.
    void LoadPlan(const std::wstring& txt, TTableData* td);
    // The plans replaced by those of a saved "explan" file; false with error when it is none.
    bool LoadSavedPlan(const std::wstring& fileName, std::wstring& error);
    // A popup menu item: 1-9 highlighted column, 11-19 level, 101 expand all, 102 collapse all,
    // 103 Show XML, 104 Show Text.
    void PlanMenuClick(int tag);
    // The header marker follows the highlighted column.
    void UpdateHltMenu();
    // The plan node of a tree node (nullptr for none).
    TepNode* GetNode(PVirtualNode node);
    // Shows the popup menu at the screen point and runs the chosen item.
    void ShowPopup(int x, int y);
    // Makes the window inside the pane's window.
    void PlaceIn(HWND parent, int width, int height);
    TExplainPlanPan* pane = nullptr;

private:
    void Rebuild();
    TPlanViewData data_;
    HIMAGELIST hdrImages_ = nullptr;
};

class TExplainPlanPan : public TDockableDataPan {
public:
    using TDockableDataPan::TDockableDataPan;
    ~TExplainPlanPan() override;
    std::wstring PaneClassName() const override { return L"TExplainPlanPan"; }
    // Formats 0 (the pane's own) and 2 (XML); false for every other, nothing written.
    bool SaveData(const std::wstring& fileName, int format) override;
    int GetToolType() override { return 2; }
    void OnResize() override;
    TExplainPlanView* View() const { return view_.get(); }
    void SetView(std::unique_ptr<TExplainPlanView> view);

private:
    std::unique_ptr<TExplainPlanView> view_;
};

// A new plan pane docked at the editor window (default dock 51), or nullptr for Access,
// which has no plans, and when no pane could be made (logged).
TExplainPlanPan* CreatePlanPane(TDbType dbType, HWND editorWnd);
// The live plan view of a window, nullptr when the window is no plan view (or is gone).
TExplainPlanView* PlanViewOfWindow(HWND wnd);
// Where Show XML / Show Text open their plain-text pane (the attachment layer sets it; unset:
// logged and nothing opens).
std::function<void(HWND editorWnd, const TPlanTextPane& pane)>& PlanTextViewer();

} // namespace qv
