// The grid report: the bands it builds from a result set, how its columns fit the page, and
// the PDF read back.
#include <gtest/gtest.h>

#include <cctype>

#include "exec/results/GridReport.h"
#include "exec/results/tests/TableFixture.h"
#include "foundation/TextCodec.h"
#include "ui/report/PdfWriter.h"
#include "ui/report/tests/PdfReadBack.h"

using namespace qv;

namespace {

// Builds n rows with ids from 1 to n, so row i holds "person i". Where i divides by 3 the city is
// a default TCellText, which stands for NULL: People(3) has its only NULL city in the last row.
std::unique_ptr<TTableData> People(int n) {
    std::vector<std::vector<TCellText>> rows;
    for (int i = 1; i <= n; ++i)
        rows.push_back(
            {std::to_wstring(i), L"person " + std::to_wstring(i), i % 3 == 0 ? TCellText() : TCellText(L"Zürich")});
    return MakeTextTable({L"id", L"name", L"city"}, rows);
}

// A form feed closes each page's text, so a search for several lines in a row cannot match across
// a page break.
std::wstring AllText(const TReport& r) {
    std::wstring s;
    for (size_t p = 0; p < r.prepared.pages.size(); ++p) s += r.prepared.PageText(int(p)) + L"\f";
    return s;
}

// Each search resumes one character after the last hit, so overlapping hits count too: "aa" is
// found twice in "aaa".
int Count(const std::wstring& s, const std::wstring& what) {
    int n = 0;
    for (size_t p = s.find(what); p != std::wstring::npos; p = s.find(what, p + 1)) ++n;
    return n;
}

} // namespace

TEST(GridReport, ColumnsKeepTheirWidthsOnAWideBandAndShrinkInProportionOnANarrowOne) {
    struct Case {
        double bandWidth;
        std::vector<double> lefts, widths;
    };
    // The columns are 100 + 200 + 300 = 600 wide. On a band of 500 they shrink by 5/6: 83.3
    // becomes 83, 166.7 becomes 167 and the last is 250, which ends exactly at 500. A band of 700
    // leaves them alone, as spare width is not shared out.
    const Case cases[] = {
        {500, {0, 83, 250}, {83, 167, 250}},
        {700, {0, 100, 300}, {100, 200, 300}},
        {600.4, {0, 100, 300}, {100, 200, 300}}, // the band's width is rounded first: not less than it
    };
    auto t = People(1);
    TReportData d(t.get(), {100, 200, 300});
    TReport rep;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bandWidth);
        // Header and data bands must come out the same, or the headings would not stand over their
        // columns.
        for (TRepBandKind k : {bkColumnHeader, bkMasterData}) {
            TRepBand b;
            b.kind = k;
            b.width = c.bandWidth;
            for (int i = 0; i < 3; ++i) b.AddMemo(L"", 0, 0, 10);
            // The call changes the band's memos in place, and memo i takes the place and width of
            // column i.
            d.ReportBeforePrint(b, rep);
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(b.objects[size_t(i)].left, c.lefts[size_t(i)]) << i;
                EXPECT_EQ(b.objects[size_t(i)].width, c.widths[size_t(i)]) << i;
            }
        }
    }
}

// A value's name is the zero-based column index written as text, so "1" is the name column and "0"
// the id.
TEST(GridReport, ReadsCellsAsTextByColumnIndexAndAnswersNothingForNullsAndBadNames) {
    auto t = People(3);
    TReportData d(t.get(), {50, 50, 50});
    d.First();
    EXPECT_EQ(d.Value(L"1"), L"person 1");
    // Two steps lead from row 1 to row 3, the row whose city is NULL.
    d.Next();
    d.Next();
    EXPECT_EQ(d.Value(L"2"), L"") << "a NULL";
    // "3" is one past the last column, and "1x" shows that a leading number is not enough: the
    // whole name has to be an index.
    for (const wchar_t* bad : {L"3", L"-1", L"x", L"1x", L""}) EXPECT_EQ(d.Value(bad), L"") << EncodeUtf8(bad);
    d.Prior();
    EXPECT_EQ(d.Value(L"0"), L"2");
    // From row 2 the first step reaches row 3 and the second goes past it, where Eof is expected.
    d.Next();
    d.Next();
    EXPECT_TRUE(d.Eof());
}

// Widths of 700 in total stay upright and 900 turn the page. The flag is checked before Prepare,
// so MakeGridReport itself has to choose the orientation.
TEST(GridReport, APageTooNarrowForTheColumnsTurnsToLandscape) {
    auto t = People(2);
    const auto narrow = MakeGridReport(t.get(), {200, 200, 300}, {}, nullptr);
    EXPECT_FALSE(narrow->report.pages[0]->landscape);
    const auto wide = MakeGridReport(t.get(), {300, 300, 300}, {}, nullptr);
    EXPECT_TRUE(wide->report.pages[0]->landscape);
    wide->report.Prepare();
    EXPECT_GT(wide->report.prepared.pages[0].width, wide->report.prepared.pages[0].height);
    // still wider than landscape: the columns shrink to the band
    const auto wider = MakeGridReport(t.get(), {600, 600, 600}, {}, nullptr);
    wider->report.Prepare();
    double right = 0;
    for (const TPrepObject& o : wider->report.prepared.pages[0].objects)
        if (o.frame) right = std::max(right, o.x + o.w);
    // The subtracted term comes to about 37.8, the strip kept free at the right of the page. The 1
    // added at the end leaves room for rounding.
    EXPECT_LE(right, wider->report.prepared.pages[0].width - 10 * 96 / 25.4 + 1);
}

TEST(GridReport, TheTitleAndItsHeaderLinesPrintOnPageOneOnlyAndHeadersNeedATitle) {
    auto t = People(120);
    TGridReportText txt;
    txt.title = L"Customer list";
    txt.header1 = L"Region North";
    txt.header2 = L"As of today";
    txt.footer = L"End of list";
    txt.version = L"6.1.42";
    auto gr = MakeGridReport(t.get(), {80, 200, 200}, txt, nullptr);
    gr->report.Prepare();
    const TReport& r = gr->report;
    // With more than two pages, "once in the whole report" and "once on each page" give different
    // counts, so the checks below can tell them apart.
    ASSERT_GT(r.prepared.pages.size(), 2u);
    const std::wstring p1 = r.prepared.PageText(0);
    // This fixes the order as well as the content: title, first header line, second header line,
    // then the column headings, with a line of one space after each header line.
    EXPECT_NE(p1.find(L"Customer list\nRegion North\n \nAs of today\n \nid\nname\ncity\n"), std::wstring::npos);
    const std::wstring all = AllText(r);
    EXPECT_EQ(Count(all, L"Customer list"), 1);
    EXPECT_EQ(Count(all, L"Region North"), 1);
    EXPECT_EQ(Count(all, L"id\nname\ncity\n"), int(r.prepared.pages.size()));
    EXPECT_EQ(Count(all, L"Quorvane 6.1.42"), int(r.prepared.pages.size()));
    EXPECT_EQ(Count(all, L"End of list"), 1);
    EXPECT_NE(r.prepared.PageText(int(r.prepared.pages.size()) - 1).find(L"End of list"), std::wstring::npos);
    // The newline ends the number, so "person 1" does not also count "person 12".
    for (int i = 1; i <= 120; ++i) EXPECT_EQ(Count(all, L"person " + std::to_wstring(i) + L"\n"), 1) << i;

    // Only the title is cleared. Both header lines are still set, so their absence below is due to
    // the missing title alone.
    txt.title.clear();
    auto untitled = MakeGridReport(t.get(), {80, 200, 200}, txt, nullptr);
    untitled->report.Prepare();
    const std::wstring u = AllText(untitled->report);
    EXPECT_EQ(u.find(L"Region North"), std::wstring::npos);
    EXPECT_EQ(u.find(L"As of today"), std::wstring::npos);
}

TEST(GridReport, TheGridFontIsUsedAndTheTitleIsTwoPointsLargerAndBold) {
    auto t = People(1);
    TGridReportText txt;
    txt.title = L"T";
    txt.header2 = L"H2";
    txt.header1 = L"H1";
    txt.fontName = L"Courier New";
    txt.fontSize = 9;
    auto gr = MakeGridReport(t.get(), {80, 80, 80}, txt, nullptr);
    gr->report.Prepare();
    for (const TPrepObject& o : gr->report.prepared.pages[0].objects) {
        if (o.lines.empty()) continue;
        SCOPED_TRACE(EncodeUtf8(o.lines[0]));
        EXPECT_EQ(o.font.name, L"Courier New");
        const double want = o.lines[0] == L"T" ? 11 : o.lines[0] == L"H2" ? 8 : 9;
        EXPECT_EQ(o.font.size, want);
        // Apart from the title, bold is expected exactly on the objects that have a frame.
        EXPECT_EQ(o.font.bold, o.lines[0] == L"T" || o.frame != 0);
    }
}

#ifndef _WIN32
TEST(GridReport, ThePdfHoldsEveryRowBreaksPagesAndItsSubjectNamesTheReport) {
    auto t = People(90);
    TGridReportText txt;
    txt.title = L"Kunden Übersicht";
    auto gr = MakeGridReport(t.get(), {80, 200, 200}, txt, nullptr);
    gr->report.Prepare();
    const auto pdf = pdftest::TempDir("grid") / "grid.pdf";
    SaveReportPdf(gr->report, pdf.wstring());
    const std::string text = pdftest::PdfText(pdf);
    for (int i = 1; i <= 90; ++i) {
        const std::string want = "person " + std::to_string(i);
        int found = 0;
        for (size_t p = text.find(want); p != std::string::npos; p = text.find(want, p + 1))
            if (!std::isdigit(static_cast<unsigned char>(text[p + want.size()]))) ++found;
        EXPECT_EQ(found, 1) << i;
    }
    // The extracted text has one form feed for each page, which ties the PDF's page count to the
    // prepared report.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), long(gr->report.prepared.pages.size()));
    EXPECT_NE(text.find("Page 2 of "), std::string::npos);
    const std::string info = pdftest::PdfInfo(pdf);
    // The title contains a non-ASCII letter, so this also checks that it survives the way into the
    // document information.
    EXPECT_EQ(pdftest::InfoField(info, "Subject"), EncodeUtf8(L"Kunden Übersicht")) << info;
    EXPECT_EQ(pdftest::InfoField(info, "Author"), "Quorvane");
    EXPECT_EQ(info.find("Schema Comparison"), std::string::npos);
}
#endif

// ---- the pivot view's data and its report ---------------------------------------------------

#include "exec/results/PivotData.h"

// Decimals stored as text count as floats so that they can be summed, while GUIDs, binary data and
// intervals are handled as strings.
TEST(PivotData, StorageKindsMapToCubeFieldTypes) {
    struct Case {
        TRawStorage k;
        TPivotFieldType t;
    };
    const Case cases[] = {{rsINT8, pftInteger},        {rsUINT64, pftInteger}, {rsFLOAT, pftFloat},
                          {rsDECIMALSTR, pftFloat},    {rsBIT, pftBoolean},    {rsBOOL, pftBoolean},
                          {rsDATE, pftDate},           {rsTIME, pftTime},      {rsDATETIME, pftDateTime},
                          {rsDATETIMETZ, pftDateTime}, {rsGUID, pftString},    {rsWCHAR, pftString},
                          {rsBINARY, pftString},       {rsINTERVAL, pftString}};
    for (const Case& c : cases) EXPECT_EQ(CubeFieldType(c.k), c.t) << int(c.k);
}

TEST(PivotData, ACubeOverAResultSetSumsDecimalTextsAndItsReportPrintsTheGrid) {
    auto t = MakeTextTable({L"region", L"amount"},
                           {{L"North", L"1.25"}, {L"North", L"2.50"}, {L"South", TCellText()}, {L"South", L"4"}});
    // The table starts out as plain text. Giving column 1 decimal storage is what makes its cube
    // field a float; the empty TVariant keeps the NULL.
    SetTypedColumn(*t, 1, rsDECIMALSTR, {TVariant(L"1.25"), TVariant(L"2.50"), TVariant(), TVariant(L"4")});
    TPivotTableSource src(t.get());
    TPivotCube cube;
    cube.Activate(src);
    ASSERT_EQ(cube.FieldCount(), 2);
    EXPECT_EQ(cube.Field(1).type, pftFloat);
    EXPECT_EQ(cube.Field(0).name, L"region");
    TPivotSlice s(cube);
    s.rowFields = {0};
    // Both measures read field 1, so measure 0 is the sum of the amounts and measure 1 their
    // count.
    s.measures = {{1, paSum}, {1, paCount}};
    s.Build();
    EXPECT_EQ(s.ValueText(0, 0, 0), L"3.75");
    // South has two rows but a count of 1, because the NULL amount is not counted.
    EXPECT_EQ(s.ValueText(1, 0, 1), L"1");
    // Row and column -1 ask for the grand total: 3.75 for North plus 4 for South.
    EXPECT_EQ(s.ValueText(-1, -1, 0), L"7.75");
    TPivotCross cross(s);
    TGridReportText txt;
    txt.title = L"Results 1";
    // With a cross given, the report needs neither a table nor column widths.
    auto gr = MakeGridReport(nullptr, {}, txt, &cross);
    gr->report.Prepare();
    ASSERT_EQ(gr->report.prepared.pages.size(), 1u);
    const std::wstring p = gr->report.prepared.PageText(0);
    // The sum for South prints as 4.00 although its source text is "4", in line with the two
    // decimals of the other sums.
    EXPECT_NE(
        p.find(L"Results 1\nregion\nSum of amount\nCount of amount\nNorth\n3.75\n2\nSouth\n4.00\n1\nTotal\n7.75\n3\n"),
        std::wstring::npos)
        << EncodeUtf8(p);
}
