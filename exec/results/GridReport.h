// The report of a results grid, built band by band on the report layer: the rows of a result
// set in columns of the grid's widths (shrunk to the page when wider, the page turned to
// landscape when they do not fit portrait), or a pivot grid as a cross view. The report's PDF
// subject names the report (its title), never a fixed text. Printing, preview and the PDF
// file are the window side's (win/GridReportWin).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ui/report/Report.h"

namespace qv {

class TBaseTableData;

// The report's data source "Data" over a result set (not owned): one field per column, named by
// its 0-based index in decimal, read as text.
class TReportData : public IRepDataSet {
public:
    TReportData(TBaseTableData* data, std::vector<int> widths);
    void First() override { FCurRow = 0; }
    void Next() override { ++FCurRow; }
    void Prior() override { --FCurRow; }
    bool Eof() override;
    std::wstring Value(const std::wstring& field) override; // empty for NULL or an unknown field
    // The report's before-print handler: the "title" band (with its children) only on page 1;
    // column-header and master-data memos placed by FColumns, shrunk in proportion when
    // FDataWidth is not less than the band's width.
    void ReportBeforePrint(TRepBand& band, const TReport& report) const;

    TBaseTableData* FData;
    int FCurRow = 0;
    std::vector<int> FColumns;
    int FDataWidth = 0;
};

struct TGridReportText {
    std::wstring title, header1, header2, footer;
    std::wstring fontName; // the options' grid font; empty: the report's own
    int fontSize = 0;
    std::wstring version; // the core library's major.minor.build
};

// A report with what it reads: freed together.
struct TGridReport {
    TReport report;
    std::unique_ptr<TReportData> data;
};

// Builds the report of table (with widths) or, without a table, of cross (not owned).
std::unique_ptr<TGridReport> MakeGridReport(TBaseTableData* table, const std::vector<int>& widths,
                                            const TGridReportText& text, IRepCross* cross);

} // namespace qv
