// The session monitor pane: a bar with "Show:", "Auto-refresh:", "Refresh Monitor" and "Kill
// Session" over a results grid of the server's sessions (blocked sessions pink, the monitor's
// own in silver), or the query's error in red in the grid's place. Every "Session Monitor"
// command opens another pane, each on a session of its own (explorer/SessionMonitor).
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "explorer/SessionMonitor.h"
#include "ui/vcl/win/Vcl.h"
#include "ui/win/DockablePan.h"

namespace qv {

class TTablePan;
class TAssistManager;
class TSessionErrorView;

class TfrmSessionMonitor : public TPanel {
    QV_CLASS(TfrmSessionMonitor, TPanel)
public:
    explicit TfrmSessionMonitor(HWND parent);
    ~TfrmSessionMonitor() override;
    void SetMonitor(std::unique_ptr<TSessionMonitor> m);
    // Runs the query; true when the grid shows a result (sort, selection and scroll kept as far
    // as the new result allows).
    bool RefreshMonitor();
    // Kill Session: the selected ids, asked, killed, then a refresh.
    void KillSelected();
    void UpdateKill();
    void Layout(int w, int h);
    // The raw ids of the grid's selected rows.
    std::vector<int> SelectedRawIds() const;

    TPanel* pnlTop;
    TComboBox *cbShowType, *cbRefreshType;
    TButton *btnRefresh, *btnKill;
    TPanel* pnlGrid;
    TTimer* RefreshTimer;
    TTablePan* pan = nullptr;
    std::unique_ptr<TSessionMonitor> mon;
    TSessionMonitorUi ui; // message boxes unless a test replaces them

private:
    void ApplyRefreshChoice();
    std::unique_ptr<TSessionErrorView> errorView_;
};

class TSessionMonitorPan : public TDockablePan {
public:
    using TDockablePan::TDockablePan;
    ~TSessionMonitorPan() override;
    std::wstring PaneClassName() const override { return L"TSessionMonitorPan"; }
    void OnResize() override;
    // The form and its grid go with WM_DESTROY, while their windows still exist: the grid's
    // window would otherwise be gone with the pane's before the grid is freed.
    std::intptr_t OnMessage(std::uint32_t msg, std::uintptr_t wPar, std::intptr_t lPar, bool& handled) override;
    std::unique_ptr<TfrmSessionMonitor> form;
};

// Opens a monitor pane for the editor over the manager (the options' warnings and "Connection
// failed." as the rules of TSessionMonitor::Open give them); null when none opened.
TSessionMonitorPan* ShowSessionMonitor(TAssistManager* am, HWND editorWnd);

} // namespace qv
