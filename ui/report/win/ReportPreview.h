// The report's windows: the preview (pages drawn with GDI, zoom, page navigation, print and
// PDF export from its tool bar), printing through the Windows printer API and the PDF file
// chosen by the user. The seams let tests answer the file dialog and the shell.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "ui/report/Report.h"
#include "ui/vcl/win/Vcl.h"

namespace qv {

class TReportPageView;

class TfrmReportPreview : public TForm {
    QV_CLASS(TfrmReportPreview, TForm)
public:
    // The report is prepared already and outlives the window.
    TfrmReportPreview(TComponent* owner, TReport& report);
    TReport& Report() { return rep_; }
    int PageIndex() const { return page_; }
    int PageCount() const { return int(rep_.prepared.pages.size()); }
    void SetPage(int index); // clamped
    double Zoom() const { return zoom_; }
    void SetZoom(double zoom); // 0.25 .. 4
    void Print();
    void ExportPdf();

    TPanel* pnlTool = nullptr;
    TButton *btnFirst = nullptr, *btnPrior = nullptr, *btnNext = nullptr, *btnLast = nullptr;
    TButton *btnZoomOut = nullptr, *btnZoomIn = nullptr, *btnPrint = nullptr, *btnPdf = nullptr, *btnClose = nullptr;
    TLabel* lblPage = nullptr;
    TReportPageView* view = nullptr;

private:
    void UpdateState();
    TReport& rep_;
    int page_ = 0;
    double zoom_ = 1.0;
};

// Draws the preview's current page (a grey desk around a white page with a shadow).
class TReportPageView : public TCustomControl {
    QV_CLASS(TReportPageView, TCustomControl)
public:
    explicit TReportPageView(TComponent* owner) : TCustomControl(owner) {}
    TfrmReportPreview* preview = nullptr;
    int scrollY = 0;
    // Where the page's top-left corner is drawn now.
    POINT PageOrigin();
    void WndProc(TMessage& m) override;

protected:
    void Paint(HDC dc, const RECT& client) override;
};

struct TReportWinSeams {
    // The PDF file to write; empty: the user cancelled. Default: the save dialog.
    std::function<std::wstring(HWND owner, const std::wstring& proposal)> askPdfName;
    // Opens a written file. Default: the shell's open verb.
    std::function<void(const std::wstring& file)> openFile;
    // The printer's device context (deleted by the caller); null: cancelled or no printer.
    // Default: the print dialog.
    std::function<HDC(HWND owner)> askPrinter;
};
TReportWinSeams& ReportWinSeams();

// Shows the prepared report modally; onShow adjusts the window before it appears.
void ShowReportPreview(TReport& report, const std::function<void(TfrmReportPreview&)>& onShow);
// Prints the prepared report (the printer dialog first); false when cancelled or no printer.
// Throws std::runtime_error when the printer fails.
bool PrintReport(TReport& report, HWND owner);
// Draws every page of the prepared report on a printer device context as one document.
void PrintReportTo(TReport& report, HDC printer);
// Asks for the file, writes the PDF and opens it; false when cancelled. Throws on a write error.
bool ExportReportPdf(TReport& report, HWND owner);

} // namespace qv
