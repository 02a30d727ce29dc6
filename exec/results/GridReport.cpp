/*
 * Lays out a results grid, or a pivot cross view, as a one-page report template and supplies its
 * rows while it prints. MakeGridReport adds the bands in order and, when there is a table,
 * registers a TReportData as data set "Data", whose cursor and Value calls then deliver the cell
 * texts. The memos start with the grid's own column widths; ReportBeforePrint, hooked into the
 * report, places them again against the real band width. Report and data set share one
 * TGridReport, because the hook keeps pointers into both.
 */
#include "exec/results/GridReport.h"

#include <cmath>

#include "db/TableData.h"

namespace qv {

TReportData::TReportData(TBaseTableData* data, std::vector<int> widths) : FData(data), FColumns(std::move(widths)) {
    // The sum reads FColumns because the parameter has already been moved from.
    for (int w : FColumns) FDataWidth += w;
}

bool TReportData::Eof() { return !FData || FCurRow >= FData->RowsCnt(); }

// Field names are column indexes in decimal, so "3" reads column 3. "3x" parses as 3 but uses one
// of two characters and is rejected; a name without digits makes stoi throw and ends at -1 too.
std::wstring TReportData::Value(const std::wstring& field) {
    int col = -1;
    try {
        size_t used = 0;
        col = std::stoi(field, &used);
        if (used != field.size()) col = -1;
    } catch (const std::exception&) {
        col = -1;
    }
    // The row is checked at both ends: Prior can step to -1 and Next past the last row.
    if (!FData || col < 0 || col >= FData->ColsCnt() || FCurRow < 0 || FCurRow >= FData->RowsCnt()) return {};
    const TVariant v = FData->GetCellValue(col, FCurRow, true);
    return v.IsEmpty() ? std::wstring() : v.ToText();
}

void TReportData::ReportBeforePrint(TRepBand& band, const TReport& report) const {
    if (band.name == L"title") {
        band.visible = report.PreparedPages() == 1;
        return;
    }
    if (band.kind != bkColumnHeader && band.kind != bkMasterData) return;
    const double bandWidth = std::round(band.width);
    double left = 0;
    for (size_t i = 0; i < band.objects.size() && i < FColumns.size(); ++i) {
        TRepObject& o = band.objects[i];
        o.left = left;
        // Widths 100 and 300 total 400: in a band of 200 they become 50 and 150, in a band of 500
        // they stay as they are. left adds up the rounded widths, so neighbouring columns meet
        // without gaps.
        o.width = FDataWidth < bandWidth ? FColumns[i] : std::round(double(FColumns[i]) * bandWidth / FDataWidth);
        left += o.width;
    }
}

std::unique_ptr<TGridReport> MakeGridReport(TBaseTableData* table, const std::vector<int>& widths,
                                            const TGridReportText& text, IRepCross* cross) {
    auto gr = std::make_unique<TGridReport>();
    TReport& rep = gr->report;
    rep.title = text.title;
    rep.author = L"Quorvane";
    rep.subject = text.title.empty() ? std::wstring(L"Data report") : text.title;
    if (table) {
        gr->data = std::make_unique<TReportData>(table, widths);
        rep.AddDataSet(L"Data", gr->data.get());
        TReportData* d = gr->data.get();
        // The handler outlives this function. d and rep stay valid because both objects belong to
        // the heap-allocated gr, so the report must not be moved out of it.
        rep.onBeforePrint = [d, &rep](TRepBand& b) { d->ReportBeforePrint(b, rep); };
    }
    TRepFont base;
    if (!text.fontName.empty()) {
        base.name = text.fontName;
        // A size counts just together with a font name; without a name the report's default font
        // stays whole.
        if (text.fontSize > 0) base.size = text.fontSize;
    }
    auto memo = [&](TRepBand& b, const std::wstring& s, double left, double width) -> TRepObject& {
        TRepObject& o = b.AddMemo(s, left, 0, width, 20);
        o.vAlign = vaCenter;
        o.font = base;
        return o;
    };
    auto band = [](TRepBand& b) -> TRepBand& {
        b.height = 20;
        b.stretch = true;
        return b;
    };

    TRepPage& page = rep.AddPage();
    if (table) {
        // How wide the page prints, measured on a band laid out by the page as it is.
        TRepBand& probe = page.AddBand(bkReportTitle, L"ReportTitle1");
        page.Arrange();
        // A table exactly as wide as the band stays portrait; one unit more turns the page. The
        // probe band is removed again and the page arranged anew before W is read, so the
        // positions below fit the final orientation.
        if (std::lround(probe.width) < gr->data->FDataWidth) page.landscape = true;
        page.RemoveBand(&probe);
        page.Arrange();
    }
    const double W = page.PrintableWidth();

    TRepBand& ph = page.AddBand(bkPageHeader, L"PageHeader1", 30);
    memo(ph, L"[Date] [Time]", W - 200, 200).hAlign = haRight;
    if (!text.title.empty()) {
        TRepBand& t = band(ph.AddChild(L"title"));
        TRepObject& o = memo(t, text.title, 0, W);
        o.hAlign = haCenter;
        o.font.bold = true;
        o.font.size += 2;
        o.autoHeight = true;
        o.gapY = 10;
        o.expressions = false;
        // Each header becomes a child of the band before it, giving title, header1, header2. With
        // header1 empty, header2 hangs directly on the title; with no title neither is printed.
        TRepBand* last = &t;
        if (!text.header1.empty()) {
            last = &band(last->AddChild(L"header1"));
            // The added line holding one space leaves a gap below the header text.
            TRepObject& h = memo(*last, text.header1 + L"\r\n ", 0, W);
            h.autoHeight = true;
            h.expressions = false;
        }
        if (!text.header2.empty()) {
            last = &band(last->AddChild(L"header2"));
            TRepObject& h = memo(*last, text.header2 + L"\r\n ", 0, W);
            h.autoHeight = true;
            h.font.size -= 1;
            h.expressions = false;
        }
    }
    if (cross) {
        TRepBand& md = band(page.AddBand(bkMasterData, L"MasterData1"));
        TRepObject& o = memo(md, L"", 0, W);
        o.kind = okCross;
        o.name = L"fcxpCrossView1";
        o.cross = cross;
        o.autoCellSize = true;
    } else if (table) {
        TRepBand& ch = band(page.AddBand(bkColumnHeader, L"ColumnHeader1"));
        TRepBand& md = band(page.AddBand(bkMasterData, L"MasterData1"));
        md.dataSet = L"Data";
        double left = 0;
        for (size_t i = 0; i < widths.size(); ++i) {
            // A width beyond the last column gets an empty caption, and Value answers its index
            // with empty text as well.
            const std::wstring name = int(i) < table->ColsCnt() ? table->cols[i].colName : std::wstring();
            TRepObject& h = memo(ch, name, left, widths[i]);
            h.expressions = false;
            h.frame = frAll;
            h.font.bold = true;
            h.stretchToMax = true;
            h.fill = RGBColor(0xEE, 0xF2, 0xF8);
            TRepObject& d = memo(md, L"", left, widths[i]);
            d.dataSet = L"Data";
            // This is the index that TReportData::Value parses back into a column.
            d.dataField = std::to_wstring(i);
            d.autoHeight = true;
            left += widths[i];
        }
        if (!text.footer.empty()) {
            TRepBand& f = page.AddBand(bkFooter, L"Footer1", 30);
            memo(f, text.footer, 0, W).expressions = false;
        }
    }
    TRepBand& pf = page.AddBand(bkPageFooter, L"PageFooter1", 30);
    TRepObject& pn = memo(pf, L"Page [Page#] of [TotalPages#]", W - 100, 100);
    pn.top = 10;
    pn.hAlign = haRight;
    TRepObject& ver = memo(pf, L"Quorvane " + text.version, 0, 200);
    ver.top = 10;
    ver.expressions = false;
    TRepObject& line = pf.AddMemo(L"", 0, 9, W, 0);
    line.kind = okLine;
    line.lineColor = clSilver;
    return gr;
}

} // namespace qv
