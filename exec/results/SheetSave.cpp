/*
 * Writes a result into a new workbook through the spreadsheet program's automation object, then
 * saves it, shows it or both. SaveTableToWorkbook runs the steps in a fixed order: fill the sheet,
 * format it, insert the title rows, and finish as the action asks. TitleRow writes one merged
 * line, and WorkbookErrorText turns a caught error into the user's message.
 */
#include "exec/results/SheetSave.h"

#include <algorithm>

#include "db/TableData.h"
#include "foundation/Errors.h"

namespace qv {

namespace {

PAutoObject Cell(IAutoObject& s, int r, int c) { return GetAutoObject(s, L"Cells", {r, c}); }
PAutoObject Range(IAutoObject& s, int r1, int c1, int r2, int c2) {
    return GetAutoObject(s, L"Range", {Cell(s, r1, c1), Cell(s, r2, c2)});
}

// An empty text counts as one line, "a\r\nb" as two.
int LineCount(const std::wstring& s) { return int(std::count(s.begin(), s.end(), L'\n')) + 1; }

// One title row: the text merged across the result's columns, in its font and height.
void TitleRow(IAutoObject& sheet, int row, int cols, const std::wstring& text, bool bold, int sizeDelta,
              double lineHeight, int vAlign) {
    const PAutoObject r = Range(sheet, row, 1, row, cols);
    if (cols > 1) r->Call(L"Merge");
    // A text, never a formula (the apostrophe, as for the cells).
    Cell(sheet, row, 1)->Put(L"Value", {}, text.empty() ? TVariant() : TVariant(L'\'' + text));
    const PAutoObject font = GetAutoObject(*r, L"Font");
    font->Put(L"Bold", {}, bold);
    if (sizeDelta != 0) {
        const TVariant size = font->Get(L"Size").value;
        // When the program reports no size, 11 is taken as the base, so a delta of -2 gives 9.
        font->Put(L"Size", {}, (size.IsEmpty() ? 11.0 : size.ToDouble()) + sizeDelta);
    }
    // A two-line header at 15 per line makes a row 30 high; 0 leaves the height alone.
    if (lineHeight > 0) r->Put(L"RowHeight", {}, lineHeight * LineCount(text));
    if (vAlign != 0) r->Put(L"VerticalAlignment", {}, vAlign);
}

} // namespace

std::wstring WorkbookSheetName(const std::wstring& caption, bool singleTbl) {
    return singleTbl && IsValidSheetName(caption) ? caption : L"Data";
}

std::wstring SaveTableToWorkbook(TSheetApp& app, TBaseTableData& td, const std::wstring& fileName,
                                 TWorkbookAction action, const std::wstring& sheetName, const TWorkbookTitles& titles) {
    try {
        const PAutoObject book = app.AddWorkbook();
        const PAutoObject sheet = TSheetApp::Sheet(*book, 1);
        TSheetApp::NameSheet(*sheet, sheetName);
        int rows = 0;
        try {
            rows = SaveToExcel(td, *sheet);
        } catch (const EAutoError& e) {
            // The inner try covers just the writing of rows, so the same code raised by a later
            // step is not reported as a limits error.
            if (e.code == kSheetLimitsError) throw ESheetLimits(e.code, e.what());
            throw;
        }
        const int cols = td.ColsCnt();
        // Formatting comes before the title rows are inserted, while the result still starts at
        // the top of the sheet.
        FormatExcelSheet(*sheet, rows, cols);
        if (!titles.title.empty() && cols > 0) {
            // Three rows above the header (xlUp shifts the sheet down), the footer below.
            GetAutoObject(*Range(*sheet, 1, 1, 3, 1), L"EntireRow")->Call(L"Insert");
            TitleRow(*sheet, 1, cols, titles.title, true, 0, 0, 0);
            Range(*sheet, 1, 1, 1, cols)->Put(L"HorizontalAlignment", {}, -4108); // centred
            TitleRow(*sheet, 2, cols, titles.header1, false, 0, 15, -4160);       // top
            TitleRow(*sheet, 3, cols, titles.header2, false, -2, 12, -4160);
            // The 5 includes the three inserted rows: with rows at 10 the footer goes to row 15.
            TitleRow(*sheet, rows + 5, cols, titles.footer, false, -2, 0, 0);
        }
        if (action == waOpen) {
            app.SetVisible(true);
            return {};
        }
        const std::wstring file = WorkbookFileName(fileName, app.MajorVersion());
        TSheetApp::SaveCopyAs(*book, file);
        if (action == waSaveShow) {
            app.SetVisible(true);
        } else {
            TSheetApp::CloseWorkbook(*book);
            app.Quit();
        }
        return file;
    } catch (...) {
        // The other actions leave the program running after an error.
        if (action == waSave) app.Quit();
        throw;
    }
}

std::wstring WorkbookErrorText(const EAutoError& e) {
    // The cast sees the derived type because the error arrives by reference; a copy as EAutoError
    // would lose it.
    if (dynamic_cast<const ESheetLimits*>(&e)) return L"Data to be saved exceeds Excel's limits.";
    return L"Export to Excel workbook failed.\r\nError: " + ExceptionText(e);
}

} // namespace qv
