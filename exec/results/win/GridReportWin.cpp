/*
 * Turns a result set or a pivot grid into a report and prints it, writes it as PDF or previews it.
 * ShowGridReport serves callers that hand in a table or a pivot grid with the texts; PaneReport
 * collects the same input from a pane. Both fill a TGridReportText, build the report with
 * MakeGridReport, call Prepare and only then pick the output by action. InstallTablePanReport puts
 * PaneReport and the pivot functions into the shared TablePanSections, through which the panes
 * reach them.
 */
#include "exec/results/win/GridReportWin.h"

#include "db/TableData.h"
#include "exec/results/GridReport.h"
#include "exec/results/GridTarget.h"
#include "exec/results/PivotData.h"
#include "exec/results/win/DataPivot.h"
#include "exec/results/win/TablePan.h"
#include "foundation/Global.h"
#include "foundation/win/ModuleClasses.h"
#include "foundation/win/MySysUtilsWin.h"
#include "ui/pivot/win/PivotGridWnd.h"
#include "ui/report/win/ReportPreview.h"
#include "ui/win/PanWnd.h"

namespace qv {

void TReportEventHandler::ReportPreview(TfrmReportPreview& preview) {
    // Our preview has no designer or outline buttons to hide; it takes the product's icon.
    if (HICON icon = ::LoadIconW(ThisModule(), IconLarge)) {
        ::SendMessageW(preview.Handle(), WM_SETICON, ICON_BIG, LPARAM(icon));
        ::SendMessageW(preview.Handle(), WM_SETICON, ICON_SMALL, LPARAM(icon));
    }
}

// A pivot grid takes precedence: when sliceGrid is given, the report gets a null table even if the
// caller passed one.
void ShowGridReport(TTableData* table, const std::vector<int>& widths, const std::wstring& title,
                    const std::wstring& header1, const std::wstring& header2, const std::wstring& footer, int action,
                    TPivotGridCtrl* sliceGrid) {
    TGridReportText text;
    text.title = title;
    text.header1 = header1;
    text.header2 = header2;
    text.footer = footer;
    text.version = ModuleVerStr(ThisModule());
    std::unique_ptr<TPivotCross> cross;
    // Declared before the report, so it is destroyed after it; MakeGridReport receives only a raw
    // pointer to it.
    if (sliceGrid && sliceGrid->slice) cross = std::make_unique<TPivotCross>(*sliceGrid->slice);
    // Freed on every path, an exception of the printer or the file included.
    const std::unique_ptr<TGridReport> gr = MakeGridReport(sliceGrid ? nullptr : table, widths, text, cross.get());
    gr->report.Prepare();
    HWND owner = ::GetActiveWindow();
    if (action == 1)
        PrintReport(gr->report, owner);
    else if (action == 2)
        ExportReportPdf(gr->report, owner);
    else
        ShowReportPreview(gr->report, &TReportEventHandler::ReportPreview);
}

namespace {

// The grid font of the options, when the pane has a target.
void ApplyGridFont(TTablePan& pane, TGridReportText& text) {
    // Without a target the font fields of text keep their defaults.
    if (!pane.Target()) return;
    text.fontName = pane.Target()->GridFontName();
    text.fontSize = pane.Target()->GridFontSize();
}

void PaneReport(TTablePan& pane, int action, void* pivotGrid) {
    if (auto* grid = static_cast<TPivotGridCtrl*>(pivotGrid)) {
        // A pivot view's report: no table, the tab's caption as title, always previewed.
        TGridReportText text;
        text.title = pane.Caption();
        ApplyGridFont(pane, text);
        text.version = ModuleVerStr(ThisModule());
        TPivotCross cross(*grid->slice);
        const auto gr = MakeGridReport(nullptr, {}, text, &cross);
        gr->report.Prepare();
        ShowReportPreview(gr->report, &TReportEventHandler::ReportPreview);
        return;
    }
    // A pane without a result has nothing to report, so the command ends silently.
    if (!pane.Table()) return;
    std::vector<int> widths;
    // Starts at 1 because entry 0 is the row-number column, which the report leaves out: four
    // entries in tblCols give three widths.
    for (size_t i = 1; i < pane.tblCols.size(); ++i) widths.push_back(pane.tblCols[i].width);
    TGridReportText text;
    // The pane's own report title wins; the caption steps in only when that title is empty and the
    // caption is not.
    text.title = !pane.repTitle.empty() || pane.Caption().empty() ? pane.repTitle : pane.Caption();
    text.header1 = pane.repHeader1;
    text.header2 = pane.repHeader2;
    text.footer = pane.repFooter;
    ApplyGridFont(pane, text);
    text.version = ModuleVerStr(ThisModule());
    const auto gr = MakeGridReport(pane.Table(), widths, text, nullptr);
    gr->report.Prepare();
    HWND owner = PanWindow(&pane);
    if (action == 1)
        PrintReport(gr->report, owner);
    else if (action == 2)
        ExportReportPdf(gr->report, owner);
    else
        ShowReportPreview(gr->report, &TReportEventHandler::ReportPreview);
}

} // namespace

// The view is made once per pane and kept in pane.pivotGrid; later calls only fit it to its host
// again and show it.
void ShowPanePivot(TTablePan& pane) {
    if (!pane.Table()) return;
    if (auto* view = static_cast<TfrmDataPivot*>(pane.pivotGrid)) {
        view->FillHost();
        view->Show();
        return;
    }
    pane.pivotGrid = CreateDataPivot(PanWindow(&pane), pane.Table());
}

void InstallTablePanReport() {
    TTablePanSections& s = TablePanSections();
    s.showReport = PaneReport;
    s.showPivot = ShowPanePivot;
    s.placePivot = [](TTablePan& p) {
        if (auto* v = static_cast<TfrmDataPivot*>(p.pivotGrid)) v->FillHost();
    };
    // The pane's destructor calls this entry while the pane is still whole. Clearing the pointer
    // afterwards lets ShowPanePivot build a new view and keeps a second call harmless, since
    // deleting null does nothing.
    s.freePivot = [](TTablePan& p) {
        delete static_cast<TfrmDataPivot*>(p.pivotGrid);
        p.pivotGrid = nullptr;
    };
}

} // namespace qv
