// The pivot view under Wine over a real PostgreSQL result: shown in place of the grid from the
// pane's command, its grid cells and chart bars sampled on the screen, the report request
// carried by a cookie that only the live view can issue, and "Data-grid View" keeping the view
// for the next time. Leaves pivot_view.png to look at.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>

#include "db/PgNative.h"
#include "db/TableData.h"
#include "db/tests/DbTestEnv.h"
#include "exec/results/win/DataPivot.h"
#include "exec/results/win/GridReportWin.h"
#include "exec/results/win/TablePan.h"
#include "foundation/PtrRegistry.h"
#include "foundation/TextCodec.h"
#include "tools/pngshot/PngShot.h"
#include "ui/pivot/PivotFieldMenu.h"
#include "ui/report/win/ReportPreview.h"
#include "ui/win/DockPan.h"

namespace qv {
namespace {

LRESULT CALLBACK PivotHostProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return ::DefWindowProcW(w, m, wp, lp); }

struct TPivotHost {
    HWND frame = nullptr;
    TPivotHost() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = PivotHostProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"QvPivotTestHost";
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        ::RegisterClassW(&wc);
        frame = ::CreateWindowExW(0, wc.lpszClassName, L"pivot", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 900, 480, nullptr,
                                  nullptr, wc.hInstance, nullptr);
        ::ShowWindow(frame, SW_SHOW);
        PumpUntil([this] { return ::IsWindowVisible(frame) != 0; });
    }
    ~TPivotHost() {
        ::DestroyWindow(frame);
        PumpQueued();
    }
};

std::unique_ptr<TTableData> SalesFromServer(TPGNative& m) {
    const wchar_t* sql =
        L"select region, product, amount, qty from (values "
        L"('North', 'tea', 10.5::float8, 1), ('North', 'tea', 4.5, 3), ('North', 'coffee', null, 2), "
        L"('South', 'coffee', 20.0, null), ('South', 'tea', 2.0, 5), (null, 'tea', 7.0, 1)) v(region, product, amount, "
        L"qty)";
    if (!m.Execute(sql, true, false)) {
        ADD_FAILURE() << EncodeUtf8(m.lastError);
        return nullptr;
    }
    auto t = std::make_unique<TTableData>(&m);
    if (!t->FetchAll(0)) ADD_FAILURE() << EncodeUtf8(m.lastError);
    return t;
}

bool Near(COLORREF a, TColor b, int tol = 8) {
    return std::abs(int(GetRValue(a)) - (b & 0xFF)) <= tol && std::abs(int(GetGValue(a)) - ((b >> 8) & 0xFF)) <= tol &&
           std::abs(int(GetBValue(a)) - ((b >> 16) & 0xFF)) <= tol;
}

// What the window paints at its client point, read from its own picture: a window another
// test left on the screen cannot stand in front of it.
COLORREF At(HWND w, int x, int y) {
    ::RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpQueued(2);
    return TPrintedClient(w).Pixel(x, y);
}

} // namespace

TEST(DataPivotWin, APostgresResultShowsAsPivotGridAndChartInPlaceOfTheGrid) {
    TPGNative m(dbPostgre);
    ASSERT_TRUE(m.Connect(PgConnInfo())) << EncodeUtf8(m.lastError);
    auto t = SalesFromServer(m);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->RowsCnt(), 6);
    InstallTablePanReport();
    void* reported = nullptr;
    int reports = 0;
    TTablePanSections& sec = TablePanSections();
    const auto realReport = sec.showReport;
    sec.showReport = [&](TTablePan&, int action, void* grid) {
        EXPECT_EQ(action, 0);
        reported = grid;
        ++reports;
    };
    {
        TPivotHost host;
        TTablePan* pane = CreateTablePan(std::move(t), host.frame);
        ASSERT_TRUE(pane);
        ASSERT_TRUE(pane->CommandEnabled(gcPivot));
        pane->RunCommand(gcPivot);
        auto* view = static_cast<TfrmDataPivot*>(pane->pivotGrid);
        ASSERT_TRUE(view);
        ASSERT_TRUE(::IsWindowVisible(view->Handle()));
        // the suggested slice: product on rows, region on columns, the sum of amount
        TPivotSlice& s = *view->fcxSlice;
        ASSERT_EQ(s.RowKeyCount(), 2);
        ASSERT_EQ(s.ColKeyCount(), 3);
        EXPECT_EQ(s.ValueText(1, 1, 0), L"15.00"); // North tea: two amounts
        EXPECT_EQ(s.ValueText(-1, -1, 0), L"44.00");
        RECT vr{};
        ::GetClientRect(view->Handle(), &vr);
        EXPECT_EQ(vr.right, 900);
        PumpQueued();

        // the grid: a value cell on white, a header on the header fill, a total on its tint
        TPivotGridCtrl& g = *view->fcxSliceGrid;
        const TPivotLayout& L = g.layout;
        int valueCol = -1, valueRow = -1;
        for (int r = L.headerRows; r < L.rows && valueCol < 0; ++r)
            for (int c = L.headerCols; c < L.cols; ++c)
                if (L.Cell(c, r).kind == TPivotLayoutCell::lkValue && L.Cell(c, r).text == L"15.00") {
                    valueCol = c;
                    valueRow = r;
                }
        ASSERT_GE(valueCol, 0);
        At(g.Handle(), 1, 1);
        const TRect vc = g.painter.CellRect(valueCol, valueRow);
        ASSERT_FALSE(vc.right == 0);
        EXPECT_TRUE(Near(At(g.Handle(), vc.left + 3, vc.top + 3), clWhite, 2));
        const TRect hc = g.painter.CellRect(0, 0);
        EXPECT_TRUE(Near(At(g.Handle(), hc.left + 2, hc.top + 2), g.style.headerFill, 2));
        const TRect tc = g.painter.CellRect(L.cols - 1, L.rows - 1);
        EXPECT_TRUE(Near(At(g.Handle(), tc.left + 2, tc.top + 2), g.style.totalFill, 2));
        // text was drawn in the value cell: some dark pixel in it
        bool ink = false;
        for (int x = vc.left + 2; x < vc.right - 2 && !ink; ++x)
            for (int y = vc.top + 3; y < vc.bottom - 3 && !ink; ++y)
                ink = GetGValue(ScreenPixel(g.Handle(), x, y)) < 0x80;
        EXPECT_TRUE(ink);
        // the status area's shadow line along its top
        EXPECT_TRUE(Near(At(g.Handle(), 20, g.painter.statusRect.top - 1), g.style.shadowColor, 4));

        // the chart: inside each bar its series' colour; the back colour outside the plot
        TPivotChartCtrl& ch = *view->Chart;
        At(ch.Handle(), 1, 1);
        // The aligned layout may still be settling the chart's size: its bars are checked once
        // they were drawn for the window the chart has.
        EXPECT_TRUE(PumpUntil([&] {
            RECT cr{};
            ::GetClientRect(ch.Handle(), &cr);
            At(ch.Handle(), 1, 1);
            for (const auto& b : ch.geometry.bars)
                if (b.r.right > cr.right || b.r.bottom > cr.bottom) return false;
            return true;
        })) << "the chart's bars lie outside its window";
        ASSERT_FALSE(ch.geometry.bars.empty()) << EncodeUtf8(ch.geometry.title);
        // Each sample repaints the chart, and a paint lays its geometry out anew: the bars are
        // taken as they were laid out, not read from storage the next paint replaces.
        const std::vector<TPivotChartGeometry::TBar> bars = ch.geometry.bars;
        int sampled = 0;
        for (const auto& b : bars) {
            if (b.r.bottom - b.r.top < 6 || b.r.right - b.r.left < 4) continue;
            ++sampled;
            const int x = (b.r.left + b.r.right) / 2, y = (b.r.top + b.r.bottom) / 2;
            const COLORREF got = At(ch.Handle(), x, y);
            EXPECT_TRUE(Near(got, PivotSeriesColor(b.series), 10))
                << "series " << b.series << " at " << x << "," << y << " in bar " << b.r.left << "," << b.r.top << "-"
                << b.r.right << "," << b.r.bottom << ": got #" << std::hex << got << ", wants #"
                << PivotSeriesColor(b.series) << std::dec;
        }
        EXPECT_GE(sampled, 4) << "the four amounts each have a bar tall enough to sample";
        EXPECT_TRUE(Near(At(ch.Handle(), 3, 3), ch.backColor, 2));
        // the legend names its series: ink right of the first colour box
        ASSERT_FALSE(ch.geometry.legend.empty());
        const TRect box = ch.geometry.legend[0].first;
        bool legendInk = false;
        for (int x = box.right + 4; x < ch.geometry.legendArea.right - 2 && !legendInk; ++x)
            for (int y = box.top - 2; y < box.bottom + 3 && !legendInk; ++y)
                legendInk = GetGValue(ScreenPixel(ch.Handle(), x, y)) < 0x90;
        EXPECT_TRUE(legendInk);
        const std::wstring png = L"pivot_view.png";
        EXPECT_TRUE(SaveWindowPng(png, host.frame));

        // "Report/PDF...": the pane is asked with the live grid; a forged number finds nothing
        view->SpeedButton1->Click();
        EXPECT_EQ(reports, 1);
        EXPECT_EQ(reported, static_cast<void*>(view->fcxSliceGrid));
        const std::uint64_t rejected = RejectedPtrCount();
        ::SendMessageW(pane->Window(), WM_APP_PIVOTREPORT, reinterpret_cast<WPARAM>(view->fcxSliceGrid), 0);
        EXPECT_EQ(reports, 1);
        EXPECT_EQ(RejectedPtrCount(), rejected + 1);

        // a field command changes the slice and the chart follows
        g.RunFieldCommand(kPivotMenuBase + 0 * 16 + pfaColumns); // region off the columns
        EXPECT_EQ(s.ColKeyCount(), 1);
        At(ch.Handle(), 1, 1);
        EXPECT_EQ(ch.geometry.legend.size(), 1u);

        // "Data-grid View" hides it; the command shows the same view again
        view->btnReturn->Click();
        EXPECT_FALSE(::IsWindowVisible(view->Handle()));
        pane->RunCommand(gcPivot);
        EXPECT_EQ(pane->pivotGrid, static_cast<void*>(view));
        EXPECT_TRUE(::IsWindowVisible(view->Handle()));
        // the pane resized: the view fills it again
        pane->site->SetBounds(0, 0, 700, 400);
        pane->OnResize();
        ::GetClientRect(view->Handle(), &vr);
        EXPECT_EQ(vr.right, 700);
        DestroyPaneWindow(pane);
    }
    sec.showReport = realReport;
}

TEST(DataPivotWin, ThePivotReportIsAPreviewTitledByTheTabCaption) {
    TPGNative m(dbPostgre);
    ASSERT_TRUE(m.Connect(PgConnInfo())) << EncodeUtf8(m.lastError);
    auto t = SalesFromServer(m);
    ASSERT_TRUE(t);
    InstallTablePanReport();
    TPivotHost host;
    TTablePan* pane = CreateTablePan(std::move(t), host.frame);
    ASSERT_TRUE(pane);
    pane->SetCaption(L"Sales by region");
    pane->repTitle = L"not the pivot's";
    ShowPanePivot(*pane);
    auto* view = static_cast<TfrmDataPivot*>(pane->pivotGrid);
    ASSERT_TRUE(view);
    std::wstring page;
    int pages = 0;
    const int shot = ModalShot(
        L"pivot_report.png", [] { return ModalForm() ? ModalForm()->Handle() : HWND(nullptr); },
        [&](HWND) {
            if (auto* f = dynamic_cast<TfrmReportPreview*>(ModalForm())) {
                pages = f->PageCount();
                page = f->Report().prepared.PageText(0);
            }
        },
        [](HWND w) { ::PostMessageW(w, WM_CLOSE, 0, 0); }, [&] { view->SpeedButton1->Click(); });
    EXPECT_EQ(shot, 0);
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(page.find(L"Sales by region\n"), page.find(L"Sales by region")) << EncodeUtf8(page);
    EXPECT_NE(page.find(L"Sales by region\nregion\n(null)\nNorth\nSouth\nTotal\n"), std::wstring::npos)
        << EncodeUtf8(page);
    EXPECT_NE(page.find(L"tea\n7.00\n15.00\n2.00\n24.00\n"), std::wstring::npos);
    EXPECT_EQ(page.find(L"not the pivot's"), std::wstring::npos);
    DestroyPaneWindow(pane);
}

// The hex UTF-16 form the PDF's document information writes a text in.
std::string PdfHex(const std::wstring& s) {
    std::string out = "<FEFF";
    char b[8];
    for (wchar_t c : s) {
        std::snprintf(b, sizeof b, "%04X", unsigned(c));
        out += b;
    }
    return out + ">";
}

TEST(DataPivotWin, TheGridReportTakesTheTabCaptionUnlessATitleIsSetAndWritesThePdf) {
    TPGNative m(dbPostgre);
    ASSERT_TRUE(m.Connect(PgConnInfo())) << EncodeUtf8(m.lastError);
    auto t = SalesFromServer(m);
    ASSERT_TRUE(t);
    InstallTablePanReport();
    TPivotHost host;
    TTablePan* pane = CreateTablePan(std::move(t), host.frame);
    ASSERT_TRUE(pane);
    pane->SetCaption(L"Orders tab");
    wchar_t tmp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, tmp);
    const std::wstring file = std::wstring(tmp) + L"qv_grid_report.pdf";
    TReportWinSeams& seams = ReportWinSeams();
    const TReportWinSeams saved = seams;
    std::wstring proposed;
    int opened = 0;
    seams.askPdfName = [&](HWND, const std::wstring& p) {
        proposed = p;
        return file;
    };
    seams.openFile = [&](const std::wstring&) { ++opened; };
    auto bytes = [&] {
        std::string b;
        if (FILE* f = _wfopen(file.c_str(), L"rb")) {
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) b.append(buf, n);
            std::fclose(f);
        }
        ::DeleteFileW(file.c_str());
        return b;
    };
    pane->ShowReport(2);
    std::string pdf = bytes();
    EXPECT_EQ(proposed, L"Orders tab.pdf");
    EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
    EXPECT_NE(pdf.find("/Subject " + PdfHex(L"Orders tab")), std::string::npos);
    pane->repTitle = L"Quarterly";
    pane->ShowReport(2);
    pdf = bytes();
    EXPECT_NE(pdf.find("/Title " + PdfHex(L"Quarterly")), std::string::npos);
    EXPECT_EQ(pdf.find(PdfHex(L"Orders tab")), std::string::npos);
    EXPECT_EQ(opened, 2);
    seams = saved;
    DestroyPaneWindow(pane);
}

TEST(DataPivotWin, AChartWithNothingToShowSaysSo) {
    auto t = std::make_unique<TTableData>(nullptr);
    TPivotHost host;
    InstallTablePanReport();
    TTablePan* pane = CreateTablePan(std::move(t), host.frame);
    ASSERT_TRUE(pane);
    ShowPanePivot(*pane);
    auto* view = static_cast<TfrmDataPivot*>(pane->pivotGrid);
    ASSERT_TRUE(view);
    At(view->Chart->Handle(), 1, 1);
    EXPECT_EQ(view->Chart->geometry.title, kChartNotCorrect);
    DestroyPaneWindow(pane);
}

} // namespace qv
