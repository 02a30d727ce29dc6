/*
 * Shows a prepared report page by page in a window and sends the same prepared pages to a printer
 * or into a PDF file. The form holds the page index and the zoom; the view reads both through its
 * preview pointer each time it paints and keeps just the scroll offset itself. Tool bar buttons go
 * through SetPage and SetZoom, which clamp their value and let UpdateState refresh the label, the
 * buttons and the view. Printing and export first ask for their target through the replaceable
 * functions of ReportWinSeams, and a null or empty answer ends them without output. Nothing here
 * prepares the report, so that has to be done beforehand.
 */
#include "ui/report/win/ReportPreview.h"

#include <commdlg.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <stdexcept>

#include "foundation/Errors.h"
#include "foundation/win/LogUnitWin.h"
#include "ui/report/PdfWriter.h"
#include "ui/report/ReportPaint.h"
#include "ui/vcl/win/Dialogs.h"
#include "ui/win/GdiCanvas.h"

namespace qv {

namespace {

std::wstring DialogPdfName(HWND owner, const std::wstring& proposal) {
    wchar_t buf[MAX_PATH] = {};
    // buf carries the proposal in and the chosen path out. A longer proposal is cut to MAX_PATH -
    // 1 characters and still terminated.
    lstrcpynW(buf, proposal.c_str(), MAX_PATH);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    // Pairs of label and pattern, each ended by a null; the literal's own terminator adds the
    // second null that closes the list.
    ofn.lpstrFilter = L"PDF files (*.pdf)\0*.pdf\0All files (*.*)\0*.*\0";
    ofn.lpstrFile = buf;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrDefExt = L"pdf";
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    // Zero means cancelled or failed; both come back as an empty name.
    return ::GetSaveFileNameW(&ofn) ? std::wstring(buf) : std::wstring();
}

HDC DialogPrinter(HWND owner) {
    PRINTDLGW pd{};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = owner;
    // The dialog creates the device context itself. Selection and page range are greyed out, as
    // PrintReportTo prints all pages.
    pd.Flags = PD_RETURNDC | PD_NOSELECTION | PD_NOPAGENUMS;
    if (!::PrintDlgW(&pd)) return nullptr;
    // The dialog allocates these two blocks and leaves them to its caller; the device context does
    // not need them any longer.
    if (pd.hDevMode) ::GlobalFree(pd.hDevMode);
    if (pd.hDevNames) ::GlobalFree(pd.hDevNames);
    return pd.hDC;
}

std::wstring ProposedName(const TReport& r) {
    std::wstring n = r.title.empty() ? std::wstring(L"report") : r.title;
    // Replaces the characters that Windows forbids in file names: the title "Sales: A/B" gives
    // "Sales_ A_B.pdf".
    for (wchar_t& c : n)
        if (std::wcschr(L"\\/:*?\"<>|", c)) c = L'_';
    return n + L".pdf";
}

} // namespace

TReportWinSeams& ReportWinSeams() {
    // Built on the first call and then shared. The initializers follow the order of the struct's
    // fields: PDF name, open file, printer.
    static TReportWinSeams s{DialogPdfName, [](const std::wstring& f) { ShellExec(nullptr, f, L""); }, DialogPrinter};
    return s;
}

// ---- the preview ------------------------------------------------------------------------------

QV_IMPLEMENT_CLASS(TfrmReportPreview);
void TfrmReportPreview::DefineProps(TClassBuilder<TfrmReportPreview>&) {}
QV_IMPLEMENT_CLASS(TReportPageView);
void TReportPageView::DefineProps(TClassBuilder<TReportPageView>&) {}

TfrmReportPreview::TfrmReportPreview(TComponent* owner, TReport& report) : TForm(owner), rep_(report) {
    SetName(L"frmReportPreview");
    SetCaption(L"Preview");
    SetBorderStyle(bsSizeable);
    SetPosition(poScreenCenter);
    HandleNeeded();
    SetClientWidth(900);
    SetClientHeight(700);
    pnlTool = NewControl<TPanel>(this, this, L"pnlTool", 0, 0, 900, 32);
    pnlTool->FBevelOuter = bvNone;
    pnlTool->FShowCaption = false;
    pnlTool->SetAlign(alTop);
    int x = 4;
    // Places a button at x and moves x on by its width plus 4, so the order of the calls is the
    // order on the tool bar: the first stands at 4, the second at 38.
    auto button = [&](const wchar_t* name, const wchar_t* caption, int w, std::function<void()> run) {
        auto* b = NewControl<TButton>(this, pnlTool, name, x, 4, w, 24, caption);
        // run is copied into the handler, as clicks come after the constructor's locals are gone.
        b->OnClick = [run](TObject*) { run(); };
        x += w + 4;
        return b;
    };
    btnFirst = button(L"btnFirst", L"|<", 30, [this] { SetPage(0); });
    btnPrior = button(L"btnPrior", L"<", 30, [this] { SetPage(page_ - 1); });
    lblPage = NewControl<TLabel>(this, pnlTool, L"lblPage", x, 9, 110, 16);
    x += 114;
    btnNext = button(L"btnNext", L">", 30, [this] { SetPage(page_ + 1); });
    btnLast = button(L"btnLast", L">|", 30, [this] { SetPage(PageCount() - 1); });
    x += 12;
    btnZoomOut = button(L"btnZoomOut", L"-", 30, [this] { SetZoom(zoom_ / 1.25); });
    btnZoomIn = button(L"btnZoomIn", L"+", 30, [this] { SetZoom(zoom_ * 1.25); });
    x += 12;
    btnPrint = button(L"btnPrint", L"Print...", 70, [this] { Print(); });
    btnPdf = button(L"btnPdf", L"PDF...", 70, [this] { ExportPdf(); });
    btnClose = button(L"btnClose", L"Close", 70, [this] { Close(); });
    btnClose->FCancel = true;
    view = NewControl<TReportPageView>(this, this, L"view", 0, 32, 900, 668);
    view->preview = this;
    view->SetAlign(alClient);
    // the page's width fills the window at first
    if (PageCount() > 0) zoom_ = std::clamp((900.0 - 40) / rep_.prepared.pages[0].width, 0.25, 1.0);
    UpdateState();
}

void TfrmReportPreview::UpdateState() {
    // Pages count from 0 inside and from 1 on the label; a report without pages reads "Page 0 of
    // 0" and has all four navigation buttons disabled.
    lblPage->SetCaption(L"Page " + std::to_wstring(PageCount() ? page_ + 1 : 0) + L" of " +
                        std::to_wstring(PageCount()));
    btnFirst->SetEnabled(page_ > 0);
    btnPrior->SetEnabled(page_ > 0);
    btnNext->SetEnabled(page_ + 1 < PageCount());
    btnLast->SetEnabled(page_ + 1 < PageCount());
    if (view) view->Invalidate();
}

void TfrmReportPreview::SetPage(int index) {
    // The inner max keeps the upper bound at 0 for an empty report, since std::clamp needs a range
    // that is not reversed.
    page_ = std::clamp(index, 0, std::max(0, PageCount() - 1));
    // A new page starts at its top, wherever the last one was scrolled to.
    if (view) view->scrollY = 0;
    UpdateState();
}

void TfrmReportPreview::SetZoom(double zoom) {
    zoom_ = std::clamp(zoom, 0.25, 4.0);
    UpdateState();
}

void TfrmReportPreview::Print() {
    // Errors end here as a message instead of leaving the click handler. A cancelled dialog
    // returns false and stays silent; ExportPdf works the same way.
    try {
        PrintReport(rep_, Handle());
    } catch (const std::exception& e) {
        ShowMessage(ExceptionText(e));
    }
}

void TfrmReportPreview::ExportPdf() {
    try {
        ExportReportPdf(rep_, Handle());
    } catch (const std::exception& e) {
        ShowMessage(ExceptionText(e));
    }
}

POINT TReportPageView::PageOrigin() {
    const int w = ClientWidth();
    const TPrepPage* pg =
        preview && preview->PageCount() ? &preview->Report().prepared.pages[size_t(preview->PageIndex())] : nullptr;
    const int pw = pg ? int(std::lround(pg->width * preview->Zoom())) : 0;
    // Centres the page but never closer than 10 pixels to the left edge: in a client width of 900
    // a page of 794 starts at 53, one of 1000 at 10. Scrolling moves the top upwards, also to
    // negative values.
    return {std::max(10, (w - pw) / 2), 10 - scrollY};
}

void TReportPageView::Paint(HDC dc, const RECT& client) {
    TGdiCanvas cv;
    cv.SetDC(dc);
    cv.brushColor = RGBColor(0xA0, 0xA0, 0xA0);
    // The whole client area is filled before the early return, so the desk is there without a page
    // too. It also makes up for the erasing that WndProc suppresses.
    cv.FillRect({client.left, client.top, client.right, client.bottom});
    if (!preview || preview->PageCount() == 0) return;
    const TPrepPage& pg = preview->Report().prepared.pages[size_t(preview->PageIndex())];
    const POINT o = PageOrigin();
    const double z = preview->Zoom();
    cv.brushColor = RGBColor(0x60, 0x60, 0x60);
    // The shadow is a full page shifted by 4 pixels. The page is painted over it next, which
    // leaves a strip on the right and at the bottom.
    cv.FillRect({o.x + 4, o.y + 4, o.x + 4 + int(pg.width * z), o.y + 4 + int(pg.height * z)});
    PaintReportPage(cv, pg, z, o.x, o.y);
}

void TReportPageView::WndProc(TMessage& m) {
    if (m.Msg == WM_MOUSEWHEEL && preview && preview->PageCount()) {
        const int delta = GET_WHEEL_DELTA_WPARAM(m.WParam);
        const double h = preview->Report().prepared.pages[size_t(preview->PageIndex())].height * preview->Zoom();
        // One wheel notch is 120, so it moves 60 pixels. The limit counts 10 pixels of desk above
        // and below the page: 1122 high in a view of 668 scrolls up to 1122 + 20 - 668 = 474, and
        // a page that fits does not scroll.
        scrollY = std::clamp(scrollY - delta / 2, 0, std::max(0, int(h) + 20 - ClientHeight()));
        Invalidate();
        m.Result = 0;
        return;
    }
    if (m.Msg == WM_ERASEBKGND) {
        // Reports the background as erased, because Paint covers everything and erasing first
        // would flicker.
        m.Result = 1;
        return;
    }
    TCustomControl::WndProc(m);
}

void ShowReportPreview(TReport& report, const std::function<void(TfrmReportPreview&)>& onShow) {
    TfrmReportPreview f(nullptr, report);
    // Runs while the window exists but before the modal loop, which returns only when the window
    // is closed.
    if (onShow) onShow(f);
    f.ShowModal();
}

// ---- printing and the PDF file ----------------------------------------------------------------

void PrintReportTo(TReport& report, HDC printer) {
    DOCINFOW di{};
    di.cbSize = sizeof di;
    // A named variable, because di keeps just a pointer into it until StartDocW is called.
    const std::wstring name = report.title.empty() ? std::wstring(L"Report") : report.title;
    di.lpszDocName = name.c_str();
    // No document is open yet when this throws, so there is nothing to abort.
    if (::StartDocW(printer, &di) <= 0) throw std::runtime_error("The printer refused the document.");
    const int dpiX = ::GetDeviceCaps(printer, LOGPIXELSX), dpiY = ::GetDeviceCaps(printer, LOGPIXELSY);
    // A printer context has its origin at the corner of the printable area. The offset to the
    // paper's corner is taken off below, so that margins count from the paper's edge.
    const int offX = ::GetDeviceCaps(printer, PHYSICALOFFSETX), offY = ::GetDeviceCaps(printer, PHYSICALOFFSETY);
    HDC screen = ::GetDC(nullptr);
    const int screenDpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    bool ok = true;
    for (const TPrepPage& pg : report.prepared.pages) {
        if (::StartPage(printer) <= 0) {
            ok = false;
            break;
        }
        // Logical units of the screen's resolution, where report units and the canvas's fonts
        // (sized for the screen) both live; the page starts at the paper's corner.
        ::SetMapMode(printer, MM_ANISOTROPIC);
        ::SetWindowExtEx(printer, screenDpi, screenDpi, nullptr);
        ::SetViewportExtEx(printer, dpiX, dpiY, nullptr);
        ::SetViewportOrgEx(printer, -offX, -offY, nullptr);
        TGdiCanvas cv;
        cv.SetDC(printer);
        // Report units are 96 to the inch and are scaled to the screen's resolution here; the
        // mapping then turns that into printer dots. With a 120 dpi screen and a 600 dpi printer,
        // 96 units become 120 logical units and then 600 dots, one inch.
        PaintReportPage(cv, pg, double(screenDpi) / 96.0, 0, 0);
        if (::EndPage(printer) <= 0) {
            ok = false;
            break;
        }
    }
    // A failed page breaks the loop, and the job is then discarded rather than ended. The
    // exception waits until this is done.
    if (ok)
        ::EndDoc(printer);
    else
        ::AbortDoc(printer);
    if (!ok) throw std::runtime_error("Printing the report failed.");
}

bool PrintReport(TReport& report, HWND owner) {
    // Without a function set this counts as cancelled. The returned context belongs to this method
    // from here on.
    HDC dc = ReportWinSeams().askPrinter ? ReportWinSeams().askPrinter(owner) : nullptr;
    if (!dc) return false;
    try {
        PrintReportTo(report, dc);
    } catch (...) {
        ::DeleteDC(dc);
        // The context is deleted on this path as well, and the caller still gets the first
        // exception.
        throw;
    }
    ::DeleteDC(dc);
    return true;
}

bool ExportReportPdf(TReport& report, HWND owner) {
    const std::wstring file = ReportWinSeams().askPdfName(owner, ProposedName(report));
    if (file.empty()) return false;
    // Throws when writing fails, so openFile below never gets a file that was not finished.
    SaveReportPdf(report, file);
    // An unset openFile is allowed: the file is then written but not opened.
    if (ReportWinSeams().openFile) ReportWinSeams().openFile(file);
    return true;
}

} // namespace qv
