// The report layer: bands laid out into pages, and the PDF read back with poppler's tools.
#include <gtest/gtest.h>

#include <fstream>

#include "foundation/TextCodec.h"
#include "ui/report/PdfWriter.h"
#include "ui/report/RepFonts.h"
#include "ui/report/Report.h"
#include "ui/report/tests/PdfReadBack.h"

using namespace qv;

namespace {

// Serves rows from memory. cur_ is the row index, and Value reads the field name as a column
// number, so field "1" is the second cell. Value checks neither the row nor the column range, so
// it may be called only while Eof() is false and with a number that the row has.
class TRowsDataSet : public IRepDataSet {
public:
    explicit TRowsDataSet(std::vector<std::vector<std::wstring>> rows) : rows_(std::move(rows)) {}
    void First() override { cur_ = 0; }
    void Next() override { ++cur_; }
    void Prior() override { --cur_; }
    bool Eof() override { return cur_ >= int(rows_.size()); }
    std::wstring Value(const std::wstring& field) override { return rows_[size_t(cur_)][size_t(std::stoi(field))]; }

private:
    std::vector<std::vector<std::wstring>> rows_;
    int cur_ = 0;
};

// A list report: page header with a date memo, a framed tinted column header, one row band per
// data row, a page footer with page numbers.
struct TListReport {
    // rep is handed the address of ds below, so an instance must stay where it was built: a copy's
    // report would still read the rows of the first one.
    TReport rep;
    TRowsDataSet ds;
    explicit TListReport(std::vector<std::vector<std::wstring>> rows) : ds(std::move(rows)) {
        // Fixed texts make the [Date] [Time] memo predictable, so that the layout test can search
        // for it on every page.
        rep.dateText = L"2026-12-17";
        rep.timeText = L"12:00:00";
        rep.AddDataSet(L"Data", &ds);
        TRepPage& pg = rep.AddPage();
        // Bands are reached later by position: this one is bands[0] and the column header
        // bands[1]. Adding a band in front of them would shift the indexes that the tests use.
        pg.AddBand(bkPageHeader, L"PageHeader1", 30).AddMemo(L"[Date] [Time]", 0, 0, 200).hAlign = haRight;
        TRepBand& ch = pg.AddBand(bkColumnHeader, L"ColumnHeader1");
        ch.stretch = true;
        TRepBand& md = pg.AddBand(bkMasterData, L"MasterData1");
        md.stretch = true;
        md.dataSet = L"Data";
        const wchar_t* names[] = {L"id", L"name", L"city"};
        // Header and data memos share their places: columns start at 0, 150 and 300 and are 150
        // wide, so a cell lies right below its caption.
        for (int i = 0; i < 3; ++i) {
            TRepObject& h = ch.AddMemo(names[i], 150.0 * i, 0, 150);
            h.frame = frAll;
            h.fill = RGBColor(0xE4, 0xEC, 0xF7);
            h.font.bold = true;
            // A caption that wraps makes its neighbours as tall as itself, which keeps the tinted
            // boxes and their frames level.
            h.stretchToMax = true;
            TRepObject& d = md.AddMemo(L"", 150.0 * i, 0, 150);
            // The column number as text; TRowsDataSet::Value turns it back into an index with
            // std::stoi.
            d.dataField = std::to_wstring(i);
            d.autoHeight = true;
        }
        TRepBand& pf = pg.AddBand(bkPageFooter, L"PageFooter1", 30);
        // Starts 100 units before the band's right edge and is 100 wide, so the right-aligned text
        // ends exactly at that edge.
        TRepObject& p = pf.AddMemo(L"Page [Page#] of [TotalPages#]", pf.width - 100, 10, 100);
        p.hAlign = haRight;
        // The 9 is the line's distance from the top of the footer band. The tests work out the
        // band's or the line's place from it, so changing it here means changing it there.
        TRepObject& line = pf.AddMemo(L"", 0, 9, pf.width);
        line.kind = okLine;
        line.lineColor = clSilver;
    }
};

// Builds n rows numbered from 1. The third cell is the same non-ASCII text in each of them, so its
// number of occurrences in an output equals the number of rows.
std::vector<std::vector<std::wstring>> Rows(int n) {
    std::vector<std::vector<std::wstring>> rows;
    for (int i = 1; i <= n; ++i) rows.push_back({std::to_wstring(i), L"name" + std::to_wstring(i), L"Köln Żółć Ωμέγα"});
    return rows;
}

// Counts occurrences of a text. The search goes on one character after each hit, so overlapping
// ones count too: "aa" is found twice in "aaa".
int Count(const std::string& s, const std::string& what) {
    int n = 0;
    for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
    return n;
}

} // namespace

TEST(ReportLayout, RowsFlowOverPagesBelowRepeatedHeadersAndAboveTheFooter) {
    TListReport r(Rows(100));
    r.rep.Prepare();
    const auto& pages = r.rep.prepared.pages;
    // With three pages or more there is one that is neither first nor last, so the checks below
    // also cover a page in the middle.
    ASSERT_GT(pages.size(), 2u);
    int rows = 0;
    for (size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p);
        const std::wstring t = r.rep.prepared.PageText(int(p));
        EXPECT_NE(t.find(L"id\nname\ncity\n"), std::wstring::npos); // the column header on every page
        EXPECT_NE(t.find(L"Page " + std::to_wstring(p + 1) + L" of " + std::to_wstring(pages.size())),
                  std::wstring::npos);
        EXPECT_NE(t.find(L"2026-12-17 12:00:00"), std::wstring::npos);
        double footerTop = 0, lowestRow = 0;
        for (const TPrepObject& o : pages[p].objects) {
            // The footer's rule is the sole line object of this report; taking off its offset of 9
            // gives the top of the footer band.
            if (o.kind == okLine)
                footerTop = o.y - 9;
            else if (!o.lines.empty() && o.lines[0].rfind(L"name", 0) == 0 && o.lines[0] != L"name") {
                // A data row is known by its second cell, "name1" to "name100". The column
                // header's plain "name" is ruled out by the condition, or each page would add one
                // to the count.
                ++rows;
                lowestRow = std::max(lowestRow, o.y + o.h);
            }
        }
        // Positions are sums of floating point heights, hence the slack of 0.01.
        EXPECT_LE(lowestRow, footerTop + 0.01);
    }
    // Rows are counted over all pages, so one dropped or printed twice at a page break changes the
    // total.
    EXPECT_EQ(rows, 100);
}

TEST(ReportLayout, LongTextsGrowTheirRowAndTheHeaderMemosTakeTheTallest) {
    // The run of 40 letters has no space to break at and the words after it do, so the cell
    // exercises both ways of wrapping.
    TListReport r({{L"1", std::wstring(40, L'w') + L" tail words that wrap", L"x"}, {L"2", L"short", L"y"}});
    // bands[1] is the column header and objects[1] its "name" memo, by the order in which
    // TListReport adds them. The text is changed before Prepare, which lays out what it finds
    // then.
    r.rep.pages[0]->bands[1]->objects[1].text = L"a header that needs two lines at this width";
    r.rep.Prepare();
    const auto& objs = r.rep.prepared.pages[0].objects;
    const TPrepObject* hdrId = nullptr;
    const TPrepObject* hdrName = nullptr;
    const TPrepObject* longCell = nullptr;
    const TPrepObject* shortRowId = nullptr;
    // The pointers go into the prepared page's object list, so they hold only as long as the
    // report is not prepared again.
    for (const TPrepObject& o : objs) {
        if (o.lines.empty()) continue;
        if (o.lines[0] == L"id") hdrId = &o;
        if (o.lines[0].rfind(L"a header", 0) == 0) hdrName = &o;
        if (o.lines[0].rfind(L"www", 0) == 0) longCell = &o;
        if (o.lines[0] == L"2") shortRowId = &o;
    }
    // Stops here if one of the four was not found, since the checks below dereference them all.
    ASSERT_TRUE(hdrId && hdrName && longCell && shortRowId);
    EXPECT_EQ(hdrId->h, hdrName->h) << "stretched to the tallest memo";
    EXPECT_GT(longCell->lines.size(), 1u);
    EXPECT_GT(longCell->h, 20);
    EXPECT_GE(shortRowId->y, longCell->y + longCell->h - 0.01) << "the next row starts below the grown one";
    // Each wrapped line has to fit the memo's 150 units less 4, that is 146, and this includes the
    // pieces of the unbroken run.
    for (const std::wstring& l : longCell->lines)
        EXPECT_LE(RepTextWidth(longCell->font, l), 150 - 4 + 0.01) << EncodeUtf8(l);
}

TEST(ReportLayout, BeforePrintSeesThePreparedPagesAndMayHideABandWithItsChildren) {
    TListReport r(Rows(100));
    TRepBand& hdr = *r.rep.pages[0]->bands[0];
    // The bands are nested, header1 inside title inside the page header. The handler below names
    // title alone, so the missing "Sub line" on later pages shows that hiding a band takes its
    // children along.
    TRepBand& title = hdr.AddChild(L"title");
    title.AddMemo(L"Big Title", 0, 0, 300);
    title.AddChild(L"header1").AddMemo(L"Sub line", 0, 0, 300);
    r.rep.onBeforePrint = [&](TRepBand& b) {
        // visible is set both ways on each call, as the same band object serves all pages.
        // PreparedPages() is 1 while the first page is being laid out, so the title shows there
        // and is switched off from the second page on.
        if (b.name == L"title") b.visible = r.rep.PreparedPages() == 1;
    };
    r.rep.Prepare();
    // Without a second page the loop below would check nothing.
    ASSERT_GT(r.rep.prepared.pages.size(), 1u);
    EXPECT_NE(r.rep.prepared.PageText(0).find(L"Big Title\nSub line"), std::wstring::npos);
    for (size_t p = 1; p < r.rep.prepared.pages.size(); ++p) {
        EXPECT_EQ(r.rep.prepared.PageText(int(p)).find(L"Big Title"), std::wstring::npos);
        EXPECT_EQ(r.rep.prepared.PageText(int(p)).find(L"Sub line"), std::wstring::npos);
    }
}

TEST(ReportLayout, LandscapeWidensTheBandsAndExpressionsCanBeOff) {
    TReport rep;
    TRepPage& pg = rep.AddPage();
    TRepBand& b = pg.AddBand(bkMasterData, L"m");
    // A copy of the number, because b refers to the band itself and its width changes with
    // Arrange().
    const double portrait = b.width;
    pg.landscape = true;
    // Recomputes the band widths for the turned page; b already exists and got its width while the
    // page was upright.
    pg.Arrange();
    // A4 less a 10 mm margin on each side, at 96 units per inch: 190 mm give about 718.1 units
    // upright, and 277 mm about 1046.9 in landscape.
    EXPECT_NEAR(portrait, (210 - 20) * 96 / 25.4, 0.01);
    EXPECT_NEAR(b.width, (297 - 20) * 96 / 25.4, 0.01);
    b.AddMemo(L"[Page#]", 0, 0, 100).expressions = false;
    b.AddMemo(L"[Page#]", 100, 0, 100);
    rep.Prepare();
    // With expressions off the memo keeps its text as written, while its neighbour prints the page
    // number. Each appears once, as a data band without a data set is printed a single time.
    EXPECT_EQ(rep.prepared.PageText(0), L"[Page#]\n1\n");
    EXPECT_GT(rep.prepared.pages[0].width, rep.prepared.pages[0].height);
}

#ifndef _WIN32

TEST(ReportPdf, EveryRowNonAsciiTextPageBreaksAndTheDocumentInformationReadBack) {
    // Far more distinct characters beyond ASCII than one font resource holds.
    std::vector<std::vector<std::wstring>> rows = Rows(60);
    // Collects 64 + 25 + 120 = 209 different characters.
    std::wstring many;
    for (wchar_t c = 0x410; c < 0x410 + 64; ++c) many += c;    // Cyrillic
    for (wchar_t c = 0x3B1; c < 0x3B1 + 25; ++c) many += c;    // Greek
    for (wchar_t c = 0x4E00; c < 0x4E00 + 120; ++c) many += c; // CJK
    // Cut into eights they fill 27 rows, the last holding a single character. Each piece is
    // searched for as one string later, so it has to stay short enough not to wrap in its cell.
    for (size_t i = 0; i < many.size(); i += 8) rows.push_back({L"x", many.substr(i, 8), L"€ “quoted” — ü"});
    TListReport r(rows);
    r.rep.title = L"Orders Überblick";
    r.rep.subject = L"Report: Orders Überblick";
    r.rep.author = L"Quorvane";
    r.rep.Prepare();
    const auto dir = pdftest::TempDir("text");
    const auto pdf = dir / "list.pdf";
    SaveReportPdf(r.rep, pdf.wstring());
    const std::string text = pdftest::PdfText(pdf);
    const size_t pages = r.rep.prepared.pages.size();
    ASSERT_GT(pages, 1u);
    // The extracted text closes each page with a form feed, so their number is the number of
    // pages.
    EXPECT_EQ(Count(text, "\f"), int(pages)) << text.substr(0, 500);
    // The blanks on both sides keep "name1" from also matching "name10" to "name19".
    for (int i = 1; i <= 60; ++i) EXPECT_EQ(Count(text, " name" + std::to_string(i) + " "), 1) << i;
    // Only the 60 rows made by Rows() carry this text; the rows added for the character pieces
    // have another third cell.
    EXPECT_EQ(Count(text, EncodeUtf8(L"Köln Żółć Ωμέγα")), 60);
    for (size_t i = 0; i < many.size(); i += 8)
        EXPECT_NE(text.find(EncodeUtf8(many.substr(i, 8))), std::string::npos) << i;
    EXPECT_NE(text.find(EncodeUtf8(L"€ “quoted” — ü")), std::string::npos);
    EXPECT_NE(text.find("Page 1 of " + std::to_string(pages)), std::string::npos);
    // the second page starts with its header again
    const size_t ff = text.find('\f');
    // After the first form feed the first "name" is the column caption; skipping its 4 letters
    // finds the first data row's. "id" has to come before that one.
    EXPECT_LT(text.find("id", ff), text.find("name", text.find("name", ff) + 4));
    const std::string info = pdftest::PdfInfo(pdf);
    EXPECT_EQ(pdftest::InfoField(info, "Subject"), EncodeUtf8(L"Report: Orders Überblick")) << info;
    EXPECT_EQ(pdftest::InfoField(info, "Title"), EncodeUtf8(L"Orders Überblick"));
    EXPECT_EQ(pdftest::InfoField(info, "Pages"), std::to_string(pages));
    // content streams are compressed
    std::ifstream f(pdf, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // The raw bytes name the compression filter, and a cell's text must not be readable in them.
    EXPECT_NE(bytes.find("/FlateDecode"), std::string::npos);
    EXPECT_EQ(bytes.find("name17"), std::string::npos);
}

TEST(ReportPdf, HeaderTintAndFrameLinesArePaintedWhereTheLayoutPutThem) {
    TListReport r(Rows(3));
    r.rep.Prepare();
    const auto dir = pdftest::TempDir("pixels");
    const auto pdf = dir / "list.pdf";
    SaveReportPdf(r.rep, pdf.wstring());
    // At 96 dpi one report unit is one pixel, so layout coordinates can be used on the raster as
    // they are.
    const pdftest::TRaster px = pdftest::RenderPage(pdf, 1, 96);
    ASSERT_GT(px.w, 700);
    const TPrepObject* hdr = nullptr;
    // "city" occurs in the column header alone, as the data cells below it hold another text.
    for (const TPrepObject& o : r.rep.prepared.pages[0].objects)
        if (!o.lines.empty() && o.lines[0] == L"city") hdr = &o;
    ASSERT_TRUE(hdr);
    // inside the memo, right of its text: the tint; on its left edge and its bottom: a dark line
    const int midY = int(hdr->y + hdr->h / 2), x = int(hdr->x + hdr->w - 10);
    EXPECT_TRUE(pdftest::Near(px.Pixel(x, midY), 0xE4ECF7u, 3)) << std::hex << px.Pixel(x, midY);
    EXPECT_LT(pdftest::Darkest(px, int(hdr->x), midY), 0x80u);
    EXPECT_LT(pdftest::Darkest(px, x, int(hdr->y + hdr->h)), 0x80u);
    // the page footer's silver line, and white paper elsewhere
    const double lineY = r.rep.prepared.pages[0].height - 10 * 96 / 25.4 - 30 + 9;
    const unsigned silver = pdftest::Darkest(px, 300, int(lineY));
    // Silver is 0xC0 in each channel. The range leaves room for a line that falls between two
    // pixel rows and comes out lighter.
    EXPECT_TRUE(silver < 0xF0 && silver > 0x90) << std::hex << silver;
    // Three rows end far above this point, so the paper there must be blank.
    EXPECT_EQ(px.Pixel(300, int(lineY) - 40), 0xFFFFFFu);
}

TEST(ReportPdf, APictureIsOnePageOfItsSizeShowingItsPixels) {
    // 60 x 40: the left half red, the right half blue, a green band over rows 28 to 31.
    const int w = 60, h = 40;
    // Three bytes per pixel, top row first, all black; the loop then raises one channel of each
    // pixel to full.
    std::string rgb(size_t(w) * h * 3, '\0');
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Pixel (1, 1) starts at byte (1 * 60 + 1) * 3 = 183.
            char* px = &rgb[(size_t(y) * w + x) * 3];
            if (y >= 28 && y < 32)
                px[1] = char(0xFF);
            else if (x < w / 2)
                px[0] = char(0xFF);
            else
                px[2] = char(0xFF);
        }
    const auto dir = pdftest::TempDir("image");
    const auto pdf = dir / "picture.pdf";
    {
        // The block ends the stream's life, so the file is flushed and closed before the tools
        // read it.
        std::ofstream f(pdf, std::ios::binary);
        f << ImageToPdf(w, h, rgb, {L"References", L"", L"Diagram"});
    }
    const std::string info = pdftest::PdfInfo(pdf);
    EXPECT_EQ(pdftest::InfoField(info, "Pages"), "1") << info;
    EXPECT_EQ(pdftest::InfoField(info, "Title"), "References");
    // 60 pixels at 96 per inch are 60 * 72 / 96 = 45 points, and 40 pixels are 30.
    EXPECT_NE(pdftest::InfoField(info, "Page size").find("45 x 30 pts"), std::string::npos) << info;
    // At 96 dpi a point of the page is one pixel of the picture again.
    const pdftest::TRaster px = pdftest::RenderPage(pdf, 1, 96);
    ASSERT_EQ(px.w, w);
    ASSERT_EQ(px.h, h);
    EXPECT_TRUE(pdftest::Near(px.Pixel(5, 5), 0xFF0000u, 8)) << std::hex << px.Pixel(5, 5);
    EXPECT_TRUE(pdftest::Near(px.Pixel(55, 35), 0x0000FFu, 8)) << std::hex << px.Pixel(55, 35);
    // The green band lies off the middle on purpose of direction: in a picture turned upside down
    // it would cover rows 8 to 11, and this point would be red.
    EXPECT_TRUE(pdftest::Near(px.Pixel(10, 30), 0x00FF00u, 8)) << std::hex << px.Pixel(10, 30);
    // Three bytes less is one pixel short, which must be refused, not read past the end.
    EXPECT_THROW(ImageToPdf(w, h, rgb.substr(3), {}), std::invalid_argument);
    // A zero width is refused although the empty buffer has the matching size of 0 bytes.
    EXPECT_THROW(ImageToPdf(0, h, "", {}), std::invalid_argument);
}

#endif
