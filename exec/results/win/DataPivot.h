// The pivot view of a result set, shown in place of the grid inside its results pane: a top
// bar ("Data-grid View", help, "Report/PDF...", "Chart Visual Properties..."), the pivot grid
// and, right of a splitter, the pivot chart, both over one cube that read the result set's rows
// once. The pane owns it (hidden and shown again, freed with the pane).
#pragma once
#include <windows.h>

#include <functional>
#include <memory>

#include "exec/results/PivotData.h"
#include "ui/pivot/win/PivotGridWnd.h"
#include "ui/vcl/win/Vcl.h"

namespace qv {

class TTableData;
class TSplitterEx;

class TfrmDataPivot : public TForm {
    QV_CLASS(TfrmDataPivot, TForm)
public:
    // A borderless child of host filling it; the table is not owned.
    TfrmDataPivot(HWND host, TTableData* table);
    ~TfrmDataPivot() override;
    // Fills the host's client area again (after the host was resized).
    void FillHost();
    // "Report/PDF...": sends WM_APP_PIVOTREPORT with the pivot grid (as a cookie) to the host.
    void RequestReport();
    // "Data-grid View": hides the view.
    void ReturnToGrid();
    // Opens the product manual with the shell.
    void OpenHelp();

    TTableData* FData;
    TPanel* pnlTop = nullptr;
    TButton *btnReturn = nullptr, *spHelp = nullptr, *SpeedButton1 = nullptr, *tbEditChart = nullptr;
    TPivotGridCtrl* fcxSliceGrid = nullptr;
    TPivotChartCtrl* Chart = nullptr;
    TSplitterEx* Splitter = nullptr;
    TPivotTableSource fcxUserDataSet;
    TPivotCube fcxCube;
    std::unique_ptr<TPivotSlice> fcxSlice;
    // Replaceable for tests: the shell opening the manual.
    static void (*openManual)(const std::wstring& file);

protected:
    void CreateParams(TCreateParams& p) override;

private:
    void Layout();
    HWND host_;
    int gridWidth_ = -1; // set by the splitter
    bool laying_ = false;
};

// Creates, shows and returns the pivot view filling host.
TfrmDataPivot* CreateDataPivot(HWND host, TTableData* table);

} // namespace qv
