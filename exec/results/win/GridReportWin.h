// The report and the pivot view of results grids carried out: ShowGridReport prints, writes the
// PDF or previews the report of a result set or of a pivot grid; the installer fills the grid's
// report and pivot entries (TablePanSections), as the engine does at load.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace qv {

class TTableData;
class TPivotGridCtrl;
class TfrmReportPreview;
class TTablePan;

// Action 1 prints, 2 writes the PDF (the file asked for, then opened), anything else previews.
// With a table the report lists its rows in columns of widths; with sliceGrid instead it shows
// that grid. Errors of printing or the file reach the caller as exceptions, after the report
// was freed.
void ShowGridReport(TTableData* table, const std::vector<int>& widths, const std::wstring& title,
                    const std::wstring& header1, const std::wstring& header2, const std::wstring& footer, int action,
                    TPivotGridCtrl* sliceGrid);

// The preview handler: the product's icon on the window.
struct TReportEventHandler {
    static void ReportPreview(TfrmReportPreview& preview);
};

// The pane's pivot view: made on first use (filling the pane), shown again after.
void ShowPanePivot(TTablePan& pane);
void InstallTablePanReport();

} // namespace qv
