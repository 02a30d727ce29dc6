// The report preview under Wine: the page painted at its zoom (a header's tint and frame
// sampled on the screen), page navigation, and the PDF written through the file seam and
// opened. Leaves report_preview.png to look at.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstdio>

#include "tools/pngshot/PngShot.h"
#include "ui/report/win/ReportPreview.h"

namespace qv {
namespace {

// Makes up its rows instead of storing them: field "a" in the first row reads "a of row 1". Any
// field name works, and the row number is cur_ plus one.
class TCountDataSet : public IRepDataSet {
public:
    explicit TCountDataSet(int n) : n_(n) {}
    void First() override { cur_ = 0; }
    void Next() override { ++cur_; }
    void Prior() override { --cur_; }
    bool Eof() override { return cur_ >= n_; }
    std::wstring Value(const std::wstring& f) override { return f + L" of row " + std::to_wstring(cur_ + 1); }

private:
    int n_, cur_ = 0;
};

// The three channels differ by more than the tolerance of the checks, so swapped red and blue
// would be noticed.
constexpr TColor kTint = RGBColor(0xC8, 0xDC, 0xF0);

// Builds two columns of 200 units under a tinted, framed header and prepares the report at the
// end, since both the preview and the export work on prepared pages.
void BuildList(TReport& rep, TCountDataSet& ds) {
    rep.AddDataSet(L"Data", &ds);
    TRepPage& pg = rep.AddPage();
    TRepBand& ch = pg.AddBand(bkColumnHeader, L"ch", 30);
    TRepBand& md = pg.AddBand(bkMasterData, L"md");
    md.dataSet = L"Data";
    for (int i = 0; i < 2; ++i) {
        TRepObject& h = ch.AddMemo(i ? L"second" : L"first", 200.0 * i, 0, 200, 30);
        h.fill = kTint;
        h.frame = frAll;
        h.font.bold = true;
        md.AddMemo(L"", 200.0 * i, 0, 200).dataField = i ? L"b" : L"a";
    }
    pg.AddBand(bkPageFooter, L"pf", 30).AddMemo(L"Page [Page#] of [TotalPages#]", 0, 5, 200);
    rep.Prepare();
}

// Repaints at once, children included, before sampling; otherwise the screen could still show the
// previous zoom or page.
COLORREF At(HWND w, int x, int y) {
    ::RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpQueued(2);
    return ScreenPixel(w, x, y);
}

// Compares channel by channel. A TColor is unpacked here with red in its lowest byte, then green,
// then blue.
bool Near(COLORREF a, TColor b, int tol) {
    return std::abs(int(GetRValue(a)) - (b & 0xFF)) <= tol && std::abs(int(GetGValue(a)) - ((b >> 8) & 0xFF)) <= tol &&
           std::abs(int(GetBValue(a)) - ((b >> 16) & 0xFF)) <= tol;
}

} // namespace

TEST(ReportPreviewWin, PagesAreDrawnAtTheirZoomAndThePdfIsWrittenAndOpened) {
    TReport rep;
    rep.title = L"Preview test";
    TCountDataSet ds(80);
    BuildList(rep, ds);
    // The labels and button states below are written for exactly two pages, so another count ends
    // the test here.
    ASSERT_EQ(rep.prepared.pages.size(), 2u);
    TfrmReportPreview f(nullptr, rep);
    f.Show();
    PumpQueued();
    EXPECT_EQ(f.lblPage->Caption(), L"Page 1 of 2");
    EXPECT_FALSE(f.btnPrior->Enabled());
    f.SetZoom(1.0);
    HWND v = f.view->Handle();
    At(v, 1, 1);
    const POINT o = f.view->PageOrigin();
    // Pixels per millimetre at zoom 1, about 3.78. The 10 mm margin puts the header memo about 38
    // pixels from the page's corner.
    const double mm = 96 / 25.4;
    // inside the header memo: its tint; its left edge: the frame; beside the page: the desk
    EXPECT_TRUE(Near(At(v, o.x + int(10 * mm) + 150, o.y + int(10 * mm) + 15), kTint, 3));
    COLORREF edge = At(v, o.x + int(std::lround(10 * mm)), o.y + int(10 * mm) + 15);
    EXPECT_LT(GetGValue(edge), 0x60);
    // PageOrigin leaves at least 10 pixels of desk on the left, so 5 pixels beside the page is
    // never outside the view.
    EXPECT_TRUE(Near(At(v, o.x - 5, o.y + 100), RGBColor(0xA0, 0xA0, 0xA0), 3));
    // zoomed out, the same memo lies nearer the origin
    f.SetZoom(0.5);
    const POINT o2 = f.view->PageOrigin();
    // The same spot at half the zoom: the margin is halved, 150 becomes 75 and 15 becomes 7.
    EXPECT_TRUE(Near(At(v, o2.x + int(10 * mm * 0.5) + 75, o2.y + int(10 * mm * 0.5) + 7), kTint, 3));
    EXPECT_TRUE(SaveWindowPng(L"report_preview.png", f.Handle()));
    f.btnNext->Click();
    EXPECT_EQ(f.PageIndex(), 1);
    EXPECT_EQ(f.lblPage->Caption(), L"Page 2 of 2");
    EXPECT_FALSE(f.btnNext->Enabled());
    f.btnFirst->Click();
    EXPECT_EQ(f.PageIndex(), 0);

    wchar_t tmp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, tmp);
    const std::wstring file = std::wstring(tmp) + L"qv_preview_test.pdf";
    ::DeleteFileW(file.c_str());
    std::wstring proposed, opened;
    TReportWinSeams& seams = ReportWinSeams();
    // The seams are shared by the whole process, so a copy is kept to put back.
    const TReportWinSeams saved = seams;
    seams.askPdfName = [&](HWND, const std::wstring& p) {
        proposed = p;
        return file;
    };
    seams.openFile = [&](const std::wstring& fn) { opened = fn; };
    f.btnPdf->Click();
    // Put back before any check can leave the test, because the two lambdas refer to its local
    // variables.
    seams = saved;
    EXPECT_EQ(proposed, L"Preview test.pdf");
    EXPECT_EQ(opened, file);
    FILE* pf = _wfopen(file.c_str(), L"rb");
    ASSERT_TRUE(pf);
    // Eight zeroed bytes of which five are read, so the text is always terminated for the
    // comparison.
    char head[8] = {};
    std::fread(head, 1, 5, pf);
    std::fclose(pf);
    EXPECT_STREQ(head, "%PDF-");
    ::DeleteFileW(file.c_str());
}

TEST(ReportPreviewWin, ACancelledFileDialogWritesNothing) {
    TReport rep;
    TCountDataSet ds(1);
    BuildList(rep, ds);
    TReportWinSeams& seams = ReportWinSeams();
    const TReportWinSeams saved = seams;
    bool opened = false;
    // An empty name is the answer of a cancelled dialog; the export must return false and not
    // reach openFile.
    seams.askPdfName = [](HWND, const std::wstring&) { return std::wstring(); };
    seams.openFile = [&](const std::wstring&) { opened = true; };
    EXPECT_FALSE(ExportReportPdf(rep, nullptr));
    // A null device context stands for a cancelled printer dialog, and PrintReport must return
    // before it draws.
    seams.askPrinter = [](HWND) -> HDC { return nullptr; };
    EXPECT_FALSE(PrintReport(rep, nullptr));
    seams = saved;
    EXPECT_FALSE(opened);
}

} // namespace qv
