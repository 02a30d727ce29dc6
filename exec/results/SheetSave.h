// The grid's workbook files: Save As with a workbook extension and Open in Excel, carried out
// over the spreadsheet program's automation object (db/SheetOutput). Portable: the window side
// (win/TablePanCopy) only chooses the file and shows the message this unit gives.
#pragma once
#include <string>

#include "db/SheetOutput.h"

namespace qv {

class TBaseTableData;

// The program refused the result's rows (its limits error while they were written).
class ESheetLimits : public EAutoError {
public:
    using EAutoError::EAutoError;
};

// What a workbook output does: 0 saves and quits the program, 1 opens the result in the
// program without saving (Open in Excel), 2 saves and leaves the program open.
enum TWorkbookAction { waSave = 0, waOpen = 1, waSaveShow = 2 };

// The report lines an embedding feature sets on the pane; with a title the sheet gets three
// rows above the result (title, two header lines) and a footer row below it.
struct TWorkbookTitles {
    std::wstring title, header1, header2, footer;
};

// The sheet's name: the tab caption of a single-table result when the program accepts it
// (IsValidSheetName), else "Data".
std::wstring WorkbookSheetName(const std::wstring& caption, bool singleTbl);

// Writes the whole result into a new workbook of app (one sheet named sheetName), formats it,
// adds the titles, then saves a copy under fileName (named for the program's version, see
// WorkbookFileName) and closes or shows as action says. Returns the file written ("" for
// waOpen). Automation errors pass on (EAutoError; ESheetLimits when the program's limits
// error came while the rows were written); on an error of waSave the program is told
// to quit, so no hidden program stays behind.
std::wstring SaveTableToWorkbook(TSheetApp& app, TBaseTableData& td, const std::wstring& fileName,
                                 TWorkbookAction action, const std::wstring& sheetName, const TWorkbookTitles& titles);

// What the user is told of a failed workbook output: "Data to be saved exceeds Excel's
// limits." for ESheetLimits, else "Export to Excel workbook failed.\r\nError: "
// and the error's text.
std::wstring WorkbookErrorText(const EAutoError& e);

} // namespace qv
