// The spreadsheet stand-in's automation objects: exactly the members the engine calls, late
// bound by name (ignoring case) over the workbooks of SheetModel. Portable, so the engine's
// writing and formatting are tested natively against the same objects that the COM server
// (win/SheetServer) hands to the engine under Wine.
//
// Members, by object (what the grid's files, Open in Excel, the execution display and the
// export thread call):
//   Application  Workbooks, ActiveWindow, Selection, Visible, Version ("16.0"), Quit
//   Workbooks    Add(template), Open(file) (an .xlsx or .csv, SheetRead), Count, Item(i)
//   Workbook     Sheets / Worksheets [(i)], SaveCopyAs(file) (writes the .xlsx), Close(save),
//                Name
//   Sheets       Item(i), Count, Add(before, after)
//   Worksheet    Cells(r, c), Range(cell, cell), rows / Rows(i), Application, Name, UsedRange,
//                Activate
//   Range        Value (also a block of values), Formula, FormulaLocal, ClearContents, Select,
//                AutoFormat, AutoFilter, Font, Interior, Borders(i), FormatConditions, Insert,
//                EntireRow, Merge, RowHeight, HorizontalAlignment, VerticalAlignment, Row,
//                Column, Rows / Columns (their Count)
//   Font         Bold, Size            Interior  ColorIndex, Pattern
//   Border       LineStyle, Weight, ColorIndex
//   Window       FreezePanes           FormatConditions  Add(type, operator, formula1), Count
//   FormatCondition  Interior
// Any other member fails with DISP_E_MEMBERNOTFOUND. Typed text is read as the program reads
// it: "'x" is the text x, "=x" a formula, number and date texts become numbers and dates.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/AutoObject.h"
#include "tools/sheetstandin/SheetModel.h"

namespace qv {

struct TStandInOptions {
    // A member (any object) that fails: on its nth call (1-based; 0 every call) with code.
    struct TFail {
        std::wstring member;
        int nth = 0;
        std::uint32_t code = 0x800A03ECu;
    };
    std::vector<TFail> fails;
    int maxRows = kSheetMaxRows; // rows beyond are refused as the program refuses its limits
    std::wstring showDir;        // Visible = true writes each open workbook here (shown-N.xlsx)
    // From QV_SHEETSTANDIN_FAIL ("Member[#n][=0xCODE];..."), QV_SHEETSTANDIN_MAXROWS and
    // QV_SHEETSTANDIN_SHOWDIR.
    static TStandInOptions FromEnvironment();
};

// A new application object of the stand-in.
PAutoObject MakeSheetStandIn(const TStandInOptions& opts);

} // namespace qv
