#include "db/SheetOutput.h"

#include <cmath>
#include <vector>

#include "db/TableData.h"
#include "foundation/Errors.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"

namespace qv {

namespace {

// Rows handed to the sheet in one block write: one late-bound call per block instead of one
// per cell keeps a million rows within seconds; the break flag is seen between blocks.
constexpr int kBlockRows = 256;
// The largest integer a double (the program's only number) holds exactly: 2^53.
constexpr int64_t kExactInt = int64_t(1) << 53;
// Digits a spreadsheet number keeps.
constexpr int kSheetDigits = 15;

// A text as the sheet must keep it: the leading apostrophe makes the program store what
// follows as text (its prefix character, not part of the value), so "=cmd|..." is never a
// formula, "00123" never 123 and "1-2" never a date.
TVariant SheetText(std::wstring_view s) {
    if (s.empty()) return TVariant();
    std::wstring t;
    t.reserve(s.size() + 1);
    t += L'\'';
    t += s;
    return TVariant(std::move(t));
}

// The text of a value (wide text as it is stored, without a copy).
template <class F>
TVariant SheetTextOf(const TVariant& v, F&& asText) {
    if (const std::wstring* w = v.AsWideString()) return asText(*w);
    return asText(v.ToText());
}

// Significant digits of a decimal's text ("-0012.3400" has 4).
int SignificantDigits(std::wstring_view s) {
    int first = -1, last = -1, n = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char ch = s[i];
        if (ch == 'e' || ch == 'E') break;
        if (ch < '0' || ch > '9') continue;
        if (ch != '0') {
            if (first < 0) first = n;
            last = n;
        }
        ++n;
    }
    return first < 0 ? 1 : last - first + 1;
}

PAutoObject Cell(IAutoObject& sheet, int row, int col) { return GetAutoObject(sheet, L"Cells", {row, col}); }

PAutoObject Range(IAutoObject& sheet, int r1, int c1, int r2, int c2) {
    return GetAutoObject(sheet, L"Range", {Cell(sheet, r1, c1), Cell(sheet, r2, c2)});
}

// Hands values over to the sheet, which may move them out (values is left empty, its memory
// kept for the next block).
void PutRow(IAutoObject& sheet, int row, int cols, std::vector<TVariant>& values, int rows = 1) {
    Range(sheet, row, 1, row + rows - 1, cols)->PutBlock(L"Value", rows, cols, values);
    values.clear();
}

// One formatting step: an automation error ends the step, logged, and the next one runs.
template <class Body>
void Step(const wchar_t* what, Body&& body) noexcept {
    try {
        body();
    } catch (...) {
        ReportCaught(std::wstring(L"FormatExcelSheet: ") + what);
    }
}

} // namespace

TVariant SheetCellValue(TBaseTableData& td, int nCol, int nRow) {
    if (td.CellIsNull(nCol, nRow)) return TVariant();
    const TRawStorage kind = td.cols[std::size_t(nCol)].rawStorage;
    if (kind == rsDECIMALSTR) {
        const TVariant text = td.GetCellValue(nCol, nRow, true);
        const TVariant v = td.GetCellValue(nCol, nRow, false);
        const std::wstring* wide = text.AsWideString();
        const int digits = wide ? SignificantDigits(*wide) : SignificantDigits(text.ToText());
        if (v.IsEmpty() || digits > kSheetDigits) return SheetTextOf(text, SheetText);
        return v;
    }
    TVariant v = td.GetCellValue(nCol, nRow, false);
    switch (v.Kind()) {
        case vkEmpty:
            return v;
        case vkString:
        case vkWideString:
            return SheetTextOf(v, SheetText);
        case vkInt64: {
            // Compared as integers: 2^53 + 1 rounds to 2^53 as a double.
            const int64_t i = v.ToInt64();
            if (i > kExactInt || i < -kExactInt) return SheetText(v.ToText());
            return v;
        }
        case vkUInt64:
            if (v.ToText().size() > 15 && std::stoull(EncodeUtf8(v.ToText())) > uint64_t(kExactInt))
                return SheetText(v.ToText());
            return v;
        case vkDouble:
            if (!std::isfinite(v.ToDouble())) return SheetText(v.ToText());
            return v;
        default:
            return v;
    }
}

int SaveToExcel(TBaseTableData& td, IAutoObject& sheet, int fromRow, const std::atomic<bool>* pBreak) {
    const int cols = td.ColsCnt();
    if (cols == 0) return 0;
    std::vector<TVariant> values;
    if (fromRow == 0) {
        values.reserve(std::size_t(cols));
        for (const TDescRec& c : td.cols) values.push_back(SheetText(c.colName));
        PutRow(sheet, 1, cols, values);
    }
    const int rows = td.RowsCnt();
    int r = 0;
    while (r < rows) {
        if (pBreak && pBreak->load()) break;
        const int n = std::min(kBlockRows, rows - r);
        values.clear();
        values.reserve(std::size_t(n) * std::size_t(cols));
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < cols; ++c) values.push_back(SheetCellValue(td, c, r + i));
        PutRow(sheet, fromRow + r + 2, cols, values, n);
        r += n;
    }
    return r;
}

void FormatExcelSheet(IAutoObject& sheet, int rowCount, int colCount) noexcept {
    if (colCount <= 0) return;
    Step(L"captions", [&] {
        for (int c = 1; c <= colCount; ++c) {
            const PAutoObject cell = Cell(sheet, 1, c);
            const std::wstring text = cell->Get(L"Value").value.ToText();
            cell->Put(L"Value", {}, SheetText(SplitCaption(text)));
        }
    });
    Step(L"AutoFormat", [&] { Range(sheet, 1, 1, rowCount + 1, colCount)->Call(L"AutoFormat"); });
    Step(L"header", [&] {
        const PAutoObject head = Range(sheet, 1, 1, 1, colCount);
        GetAutoObject(*head, L"Font")->Put(L"Bold", {}, true);
        const PAutoObject interior = GetAutoObject(*head, L"Interior");
        interior->Put(L"ColorIndex", {}, 37);
        interior->Put(L"Pattern", {}, 1); // solid
    });
    if (rowCount <= 0) return;
    Step(L"borders", [&] {
        const PAutoObject all = Range(sheet, 1, 1, rowCount + 1, colCount);
        // 7 left, 8 top, 9 bottom, 10 right edge, 11 inside vertical, 12 inside horizontal.
        for (int b = 7; b <= 12; ++b) {
            const PAutoObject border = GetAutoObject(*all, L"Borders", {b});
            border->Put(L"LineStyle", {}, 1); // continuous
            border->Put(L"Weight", {}, 2);    // thin
            border->Put(L"ColorIndex", {}, 15);
        }
    });
    Step(L"FreezePanes", [&] {
        GetAutoObject(sheet, L"rows", {2})->Call(L"Select");
        const PAutoObject app = GetAutoObject(sheet, L"Application");
        GetAutoObject(*app, L"ActiveWindow")->Put(L"FreezePanes", {}, true);
    });
    Step(L"AutoFilter", [&] { Range(sheet, 2, 1, 2, 1)->Call(L"AutoFilter"); });
    std::wstring local;
    Step(L"FormulaLocal", [&] {
        // The banding formula in the program's own language and separators: written in the
        // neutral form, read back localised, and the scratch cell below the data cleared.
        const PAutoObject scratch = Cell(sheet, rowCount + 2, 1);
        scratch->Put(L"Formula", {}, L"=MOD(ROW(),2)=0");
        local = scratch->Get(L"FormulaLocal").value.ToText();
        scratch->Call(L"ClearContents");
    });
    if (local.empty()) local = L"=MOD(ROW(),2)=0";
    Step(L"FormatConditions", [&] {
        Range(sheet, 2, 1, rowCount + 1, colCount)->Call(L"Select");
        const PAutoObject app = GetAutoObject(sheet, L"Application");
        const PAutoObject sel = GetAutoObject(*app, L"Selection");
        const PAutoObject conds = GetAutoObject(*sel, L"FormatConditions");
        // Add(Type 2 = expression, Operator left out, Formula1).
        TAutoValue added = conds->Call(L"Add", {2, TAutoValue::Missing(), local});
        if (!added.object) throw EAutoError(0x80004002u, "FormatConditions.Add gave no condition.");
        const PAutoObject interior = GetAutoObject(*added.object, L"Interior");
        interior->Put(L"ColorIndex", {}, 34);
        interior->Put(L"Pattern", {}, 1);
    });
    Step(L"Select", [&] { Cell(sheet, 2, 1)->Call(L"Select"); });
}

std::wstring SplitCaption(const std::wstring& s) {
    std::wstring out = s;
    // From the last character to the first, so inserted blanks never shift what is still to
    // be visited.
    for (std::size_t i = out.size(); i-- > 0;) {
        const wchar_t ch = out[i];
        if (ch == L'_') {
            out[i] = L' ';
        } else if (i > 0 && ch != LoCaseChar(ch)) {
            const wchar_t prev = out[i - 1];
            if (prev != UpCaseChar(prev)) out.insert(i, 1, L' ');
        }
    }
    return out;
}

TSheetApp::TSheetApp() : app(CreateAutoObject(kSheetProgId)) {}

int TSheetApp::MajorVersion() {
    try {
        const std::wstring v = app->Get(L"Version").value.ToText();
        int major = 0;
        for (wchar_t ch : v) {
            if (ch < L'0' || ch > L'9') break;
            major = major * 10 + (ch - L'0');
            if (major > 1000) break;
        }
        return major;
    } catch (const EAutoError&) {
        return 0;
    }
}

PAutoObject TSheetApp::AddWorkbook() {
    TAutoValue book = GetAutoObject(*app, L"Workbooks")->Call(L"Add", {-4167});
    if (!book.object) throw EAutoError(0x80004002u, "Workbooks.Add gave no workbook.");
    return book.object;
}

PAutoObject TSheetApp::Sheet(IAutoObject& book, int index) { return GetAutoObject(book, L"Sheets", {index}); }

PAutoObject TSheetApp::AddSheet(IAutoObject& book) {
    const PAutoObject sheets = GetAutoObject(book, L"Sheets");
    const int count = int(sheets->Get(L"Count").value.ToInt64());
    const PAutoObject last = GetAutoObject(*sheets, L"Item", {count});
    TAutoValue added = sheets->Call(L"Add", {TAutoValue::Missing(), last});
    if (!added.object) throw EAutoError(0x80004002u, "Sheets.Add gave no sheet.");
    return added.object;
}

bool TSheetApp::NameSheet(IAutoObject& sheet, const std::wstring& name) {
    try {
        sheet.Put(L"Name", {}, name);
        return true;
    } catch (const EAutoError&) {
        return false;
    }
}

void TSheetApp::SaveCopyAs(IAutoObject& book, const std::wstring& fileName) { book.Call(L"SaveCopyAs", {fileName}); }

void TSheetApp::CloseWorkbook(IAutoObject& book) { book.Call(L"Close", {false}); }

void TSheetApp::SetVisible(bool visible) { app->Put(L"Visible", {}, visible); }

void TSheetApp::Quit() noexcept {
    try {
        if (app) app->Call(L"Quit");
    } catch (...) {
        ReportCaught(L"TSheetApp::Quit");
    }
}

std::wstring WorkbookFileName(const std::wstring& fileName, int majorVersion) {
    const std::size_t dot = fileName.find_last_of(L"./\\");
    if (majorVersion > 11 && dot != std::wstring::npos && fileName[dot] == L'.' &&
        EqualAsciiText(fileName.substr(dot + 1), L"xls"))
        return fileName + L'x';
    return fileName;
}

bool IsValidSheetName(const std::wstring& name) {
    return !name.empty() && name.size() <= 31 && name.find_first_of(L"*/:?[\\]") == std::wstring::npos;
}

} // namespace qv
