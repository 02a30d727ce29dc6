// A result set written into a worksheet of the spreadsheet program and the sheet formatted to
// read like a report, through the program's automation object (foundation/AutoObject: late
// bound, by name). Here because the store, the execution display (exec/worker/TableShow) and the export
// thread (assist/cache/AssistExport) all write sheets; the grid's files use it from
// exec/results. Layout of a sheet: row 1 the column names, rows 2 .. rows + 1 the values.
// Runs on the thread that created the application object; never opens a window itself.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "foundation/AutoObject.h"

namespace qv {

class TBaseTableData;

// The application's ProgID, and the automation error it raises for data beyond its limits
// (too many rows or columns, a text too long for a cell).
constexpr wchar_t kSheetProgId[] = L"Excel.Application";
constexpr std::uint32_t kSheetLimitsError = 0x800A03ECu;

// The value cell (nCol, nRow) of the store (display row, 0-based) takes in a sheet: numbers,
// dates and Booleans typed, NULL empty. Text always stays text: it gets the leading apostrophe
// that keeps the program from reading it as a formula (= + - @), a number or a date. Integers
// and decimals a double cannot hold exactly go as their text, so no digit is lost.
TVariant SheetCellValue(TBaseTableData& td, int nCol, int nRow);
// The store's side of a sheet (the Part's TTableData.SaveToExcel): with fromRow 0 row 1 gets
// the column names first; the display rows follow from sheet row fromRow + 2, a block of rows
// per call to the sheet. Stops between blocks when *pBreak is set. Returns the rows written.
// Automation errors pass to the caller (kSheetLimitsError: "exceeds the limits").
int SaveToExcel(TBaseTableData& td, IAutoObject& sheet, int fromRow = 0, const std::atomic<bool>* pBreak = nullptr);
// Formats a sheet SaveToExcel filled (rowCount data rows, colCount columns): captions, the
// table format, a bold tinted header and, with rows, thin borders, the frozen header row, the
// auto filter and banded rows by a conditional format. Never fails: a sheet that cannot be
// formatted keeps its data (each error is logged).
void FormatExcelSheet(IAutoObject& sheet, int rowCount, int colCount) noexcept;
// The caption form of a column name: first_name -> "first name", FirstName -> "First Name",
// ORDER_ID -> "ORDER ID".
std::wstring SplitCaption(const std::wstring& s);

// The application and its workbooks, as the grid's Save As and Open in Excel and the export
// thread drive them. Every member but Quit passes automation errors on as EAutoError.
class TSheetApp {
public:
    // Starts the application (kSheetProgId through CreateAutoObject); EAutoError when none.
    TSheetApp();
    explicit TSheetApp(PAutoObject app) : app(std::move(app)) {}
    // The major number of "Version" ("16.0" gives 16); 0 when it cannot be read.
    int MajorVersion();
    // Workbooks.Add(-4167): a new workbook holding one worksheet.
    PAutoObject AddWorkbook();
    // Sheets(index) of a workbook, 1-based; a new sheet after its last one.
    static PAutoObject Sheet(IAutoObject& book, int index);
    static PAutoObject AddSheet(IAutoObject& book);
    // Names a sheet; false (nothing thrown) when the program refuses the name.
    static bool NameSheet(IAutoObject& sheet, const std::wstring& name);
    // Saves a copy of the workbook under fileName (the workbook stays open and unsaved).
    static void SaveCopyAs(IAutoObject& book, const std::wstring& fileName);
    // Closes the workbook without saving it.
    static void CloseWorkbook(IAutoObject& book);
    void SetVisible(bool visible);
    // Tells the application to quit; never throws (a failure is logged).
    void Quit() noexcept;
    PAutoObject app;
};

// The file a workbook is saved under for the application's major version: from version 12 on
// the program writes workbooks of the xlsx kind, so "x.xls" becomes "x.xlsx"; other names stay.
std::wstring WorkbookFileName(const std::wstring& fileName, int majorVersion);
// A sheet name the program accepts: at most 31 characters, none of * / : ? [ \ ], not empty.
bool IsValidSheetName(const std::wstring& name);

} // namespace qv
