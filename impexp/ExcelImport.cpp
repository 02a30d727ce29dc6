/*
 * Reads worksheets cell by cell through automation calls, collects a bind type, widths and digit
 * counts for each column, and turns these into a database type. ReadWorkbookSheets finishes a
 * table's columns and data before it calls MapSheetTable, because the mapping may replace the
 * guessed names and types with those of the target. The target's columns come from DescribeTarget,
 * which asks the database again on each call that has a path and a connection, so nothing is
 * cached between mapping, renaming and the conflict check. The table's invalid flag keeps the
 * outcome of the last mapping, and the later functions test it before they query.
 */
#include "impexp/ExcelImport.h"

#include <cmath>

#include "db/DbUnit.h"
#include "db/sql/dbUtils.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"

namespace qv {

namespace {

// Letters and digits of any script, without a table of the Unicode classes: every character
// above U+007F except the blocks of punctuation, symbols, spaces and pictographs (Latin-1's
// signs, general punctuation, currency, arrows to dingbats, CJK punctuation, private use,
// specials, and the pictographs beyond the basic plane, which UTF-16 writes as surrogates).
bool IsTitleChar(wchar_t c) {
    if (c < 0x80) return IsIdentChar(c);
    // Between U+0080 and U+00BF only the two ordinal signs and the micro sign count as letters.
    if (c < 0xC0) return c == 0xAA || c == 0xB5 || c == 0xBA;
    if (c == 0xD7 || c == 0xF7) return false;
    if (c >= 0x2000 && c <= 0x2BFF) return false;
    if (c >= 0x3000 && c <= 0x303F) return false;
    if (c >= 0xD800 && c <= 0xF8FF) return false;
    if (c >= 0xFE10 && c <= 0xFE6F) return false;
    // This range and the next leave the fullwidth digits U+FF10 to U+FF19 between them accepted.
    if (c >= 0xFF00 && c <= 0xFF0F) return false;
    if (c >= 0xFF1A && c <= 0xFF20) return false;
    // Where wchar_t has 32 bits, a character beyond the basic plane arrives as one value and is
    // refused here; with 16 bits its surrogates are refused above.
    if (c >= 0xFFF0) return false;
    return true;
}

struct TTarget {
    bool found = false;
    TDescArr cols;
};

// Without a connection or with a blank path the target counts as missing and no query runs. A
// description without columns counts as missing too, so found implies that cols is not empty.
TTarget DescribeTarget(const std::wstring& objPath, TDBManager* dbm) {
    TTarget t;
    if (!dbm || TrimStr(objPath).empty()) return t;
    TNoLog quiet(*dbm);
    t.found = dbm->Describe(L"SELECT * FROM " + DelimQualName(objPath, dbm->dbType, false), t.cols) && !t.cols.empty();
    // Closed whether or not the description succeeded, so the probe leaves no open statement
    // behind.
    dbm->StmtClose(false);
    return t;
}

// The result points into d and is valid only while that array lives unchanged; null means no
// match.
const TDescRec* FindCol(const TDescArr& d, const std::wstring& name) {
    for (const TDescRec& r : d)
        if (EqualIdentText(r.colName, name)) return &r;
    return nullptr;
}

// The bind type a value of the program's shows.
TBindType GuessOf(const TVariant& v, bool& timePart) {
    // timePart is only ever set, never cleared, so a single value with a time of day marks the
    // whole column.
    if (v.IsOrdinal()) return btInteger;
    switch (v.Kind()) {
        case vkDouble: {
            const double d = v.ToDouble();
            // A double without a fraction counts as an integer: 3.0 gives btInteger, 2.5 gives
            // btFloat.
            return d == std::trunc(d) ? btInteger : btFloat;
        }
        case vkDateTime: {
            const double d = v.ToDouble();
            // The value counts days, so a fraction is a time of day: 45000.0 is midnight, 45000.5
            // is noon.
            if (d != std::floor(d)) timePart = true;
            return btTimestamp;
        }
        case vkString:
        case vkWideString: {
            for (wchar_t ch : v.ToText())
                if (ch > 0x7F) return btStringW;
            return btString;
        }
        default:
            return btString;
    }
}

// Text is not trimmed here: a cell holding just a blank is a value and keeps its row.
bool IsEmptyValue(const TVariant& v) { return v.IsEmpty() || (v.IsString() && v.ToText().empty()); }

int IntOf(const TAutoValue& v) { return int(v.value.ToInt64()); }

// The name a column gets by itself: its title, else "Column" + its position from 1. The blank
// the cleaning leaves at the end ("Unit price (€)" gives "Unit price ") is no part of it: a
// name ending in a blank is refused by MySQL and never matches a table's column.
std::wstring OwnName(const TdgColumn& c, int index) {
    const std::wstring title = TrimStr(c.prefix);
    return title.empty() ? L"Column" + std::to_wstring(index + 1) : title;
}

} // namespace

std::wstring CleanSheetTitle(const std::wstring& title) {
    std::wstring s = title;
    for (wchar_t& ch : s)
        if (!IsTitleChar(ch)) ch = L' ';
    CompactBlanks(s, 50);
    return s;
}

std::wstring SheetColumnLetters(int index) {
    std::wstring s;
    // These letters have no zero, so 1 is taken off before each division. Index 27 starts n at 28:
    // 27 % 26 = 1 gives "B", then n = 27 / 26 = 1 gives "A" in front, for "AB".
    for (int n = index + 1; n > 0; n = (n - 1) / 26) s.insert(s.begin(), wchar_t(L'A' + (n - 1) % 26));
    return s;
}

// Title rows and blank rows are counted too, because ReadWorkbookSheets advances the progress once
// for each row it reads, kept or dropped.
int WorkbookRowCount(IAutoObject& workbook) {
    PAutoObject sheets = GetAutoObject(workbook, L"Sheets");
    const int n = IntOf(sheets->Get(L"Count"));
    int total = 0;
    for (int i = 1; i <= n; ++i) {
        PAutoObject used = GetAutoObject(*GetAutoObject(workbook, L"Sheets", {i}), L"UsedRange");
        total += IntOf(GetAutoObject(*used, L"Rows")->Get(L"Count"));
    }
    return total;
}

int ReadWorkbookSheets(IAutoObject& workbook, TdgProject& prj, TDbType dbType, TDBManager* dbm,
                       TProcessHelper& helper) {
    const int count = IntOf(GetAutoObject(workbook, L"Sheets")->Get(L"Count"));
    int added = 0;
    for (int i = 1; i <= count && !helper.Terminated(); ++i) {
        PAutoObject sheet = GetAutoObject(workbook, L"Sheets", {i});
        PAutoObject used = GetAutoObject(*sheet, L"UsedRange");
        const int rows = IntOf(GetAutoObject(*used, L"Rows")->Get(L"Count"));
        // The used range need not start at A1. For B3:D10 firstRow is 3 and firstCol is 2, and
        // cells are addressed on the sheet from there.
        const int firstRow = IntOf(used->Get(L"Row")), firstCol = IntOf(used->Get(L"Column"));
        const int cols = IntOf(GetAutoObject(*used, L"Columns")->Get(L"Count"));
        if (rows < 1 || cols < 1) continue;
        auto cell = [&](int r, int c) { return GetAutoObject(*sheet, L"Cells", {r, c})->Get(L"Value").value; };
        // A sheet without content still reports a used range of one cell, so that single cell has
        // to be looked at.
        if (rows == 1 && cols == 1 && cell(firstRow, firstCol).ToText().empty()) continue;

        const std::wstring name = sheet->Get(L"Name").value.ToText();
        auto t = std::make_unique<TdgTable>(&prj);
        t->name = name;
        t->rowCount = rows;
        t->firstrow = true;
        helper.LogMsg(L"Loading sheet \"" + name + L"\", " + std::to_wstring(rows - 1) + L" rows...", 1);
        for (int c = 0; c < cols; ++c) {
            TdgColumn& col = *t->AddColumn();
            // prefix keeps the cleaned title for good, while name may be replaced or cleared by
            // the mapping; OwnName rebuilds the name from it.
            col.prefix = CleanSheetTitle(cell(firstRow, firstCol + c).ToText());
            col.name = OwnName(col, c);
            col.genType = gtData;
            col.bindtype = btUndefined;
        }
        // The digits of the numbers seen, per column: a column of fractions is created with
        // room for its widest whole part and its longest fraction, so 2.5 stays 2.5.
        std::vector<int> wholeDigits(static_cast<size_t>(cols)), fracDigits(static_cast<size_t>(cols));
        std::vector<bool> inexact(static_cast<size_t>(cols)), subSecond(static_cast<size_t>(cols));
        t->Data.resize(size_t(rows));
        int kept = 0; // rows of Data filled: the title row and the data rows that hold a value
        for (int r = firstRow; r < firstRow + rows; ++r) {
            // Rows are written in place at index kept. A blank row does not advance it, so the
            // next row overwrites the same slot.
            std::vector<TVariant>& row = t->Data[size_t(kept)];
            row.assign(size_t(cols), TVariant());
            bool any = r == firstRow;
            for (int c = 0; c < cols; ++c) {
                TVariant v = cell(r, firstCol + c);
                // The title row is left out of the guessing, otherwise a text title would count as
                // a value of a numeric column.
                if (r > firstRow && !IsEmptyValue(v)) {
                    any = true;
                    TdgColumn& col = *t->Items(c);
                    col.SetBindType(GuessOf(v, col.timePortion));
                    const std::wstring text = v.ToText();
                    col.col_Size = std::max(col.col_Size, int(text.size()));
                    if (v.Kind() == vkDouble) {
                        const size_t dot = text.find(L'.');
                        const size_t sign = !text.empty() && text[0] == L'-' ? 1 : 0;
                        if (text.find_first_of(L"eE") != std::wstring::npos) inexact[size_t(c)] = true;
                        // "-12.345" has its dot at 3 and a sign of 1, giving 2 whole digits and 3
                        // of fraction. Together with "100" the column reaches 3 and 3, so 6 digits
                        // with 3 decimals.
                        wholeDigits[size_t(c)] = std::max(wholeDigits[size_t(c)],
                                                          int((dot == std::wstring::npos ? text.size() : dot) - sign));
                        if (dot != std::wstring::npos)
                            fracDigits[size_t(c)] = std::max(fracDigits[size_t(c)], int(text.size() - dot - 1));
                    } else if (v.Kind() == vkDateTime) {
                        const double secs = v.ToDouble() * 86400.0;
                        // Day numbers carry rounding noise, so only a distance of more than half a
                        // millisecond from a whole second counts as a fraction.
                        if (std::fabs(secs - std::round(secs)) > 5e-4) subSecond[size_t(c)] = true;
                    }
                }
                row[size_t(c)] = std::move(v);
            }
            if (any) ++kept;
            helper.IncProc(1);
            // The test uses the sheet's row number, and it comes after the row was counted, so a
            // break loses nothing already read.
            if (r % 100 == 0 && helper.NeedBreak()) break;
        }
        // Blank rows dropped; a sheet stopped midway keeps the rows read.
        t->Data.resize(size_t(kept));
        t->rowCount = kept;
        for (int c = 0; c < cols; ++c) {
            TdgColumn& col = *t->Items(c);
            if (col.bindtype == btFloat) {
                const int digits = wholeDigits[size_t(c)] + fracDigits[size_t(c)];
                // A number in exponent form does not show its digits, and more than 38 digits are
                // not declared either; both cases set size and decimals to 0 before GetColType is
                // asked.
                const bool exact = !inexact[size_t(c)] && digits <= 38;
                col.col_Size = exact ? digits : 0;
                col.dec_count = exact ? fracDigits[size_t(c)] : 0;
            }
            col.datatype = col.GetColType(dbType);
            // A date-time column of fractions of a second keeps them where the plain type drops them.
            if (col.bindtype == btTimestamp && subSecond[size_t(c)] && dbType == dbMySql) col.datatype = L"DATETIME(3)";
        }
        t->objPath = DelimName(name, dbType);
        MapSheetTable(*t, dbType, dbm);
        if (t->rowCount == 0) continue;
        prj.Tables.push_back(std::move(t));
        ++added;
    }
    return added;
}

// Can be run again whenever objPath or firstrow changes, since invalid is set anew and columns
// dropped by an earlier run can return.
void MapSheetTable(TdgTable& t, TDbType dbType, TDBManager* dbm) {
    const TTarget target = DescribeTarget(t.objPath, dbm);
    t.invalid = !target.found;
    for (int i = 0; i <= t.Last(); ++i) {
        TdgColumn& c = *t.Items(i);
        if (!target.found) {
            // A column an earlier target left out (no name, no type) comes back; the user's
            // own choices stay.
            if (c.name.empty() || c.datatype.empty()) {
                c.name = OwnName(c, i);
                c.datatype = c.GetColType(dbType);
                c.genType = gtData;
            }
            continue;
        }
        // The match uses the column's own title, not its present name, so a name the user chose is
        // replaced when the target exists. By position, columns beyond the target's last one find
        // nothing and are skipped.
        const TDescRec* r = t.firstrow ? FindCol(target.cols, OwnName(c, i))
                                       : (size_t(i) < target.cols.size() ? &target.cols[size_t(i)] : nullptr);
        if (r) {
            c.name = r->colName;
            c.datatype = r->typeName;
            c.genType = gtData;
        } else {
            c.name.clear();
            c.datatype.clear();
            c.genType = gtSkip;
        }
    }
}

// If the target lacks the name, the column keeps its type and its genType; SheetImportConflicts
// then reports it if it is to be imported.
void SetSheetColumnName(TdgTable& t, TdgColumn& c, const std::wstring& name, TDBManager* dbm) {
    c.name = name;
    if (t.invalid) return;
    const TTarget target = DescribeTarget(t.objPath, dbm);
    if (const TDescRec* r = target.found ? FindCol(target.cols, name) : nullptr) {
        c.genType = gtData;
        c.datatype = r->typeName;
    }
}

std::vector<std::wstring> TargetColumnNames(const TdgTable& t, TDBManager* dbm) {
    std::vector<std::wstring> v;
    if (t.invalid) return v;
    // Binding the loop to a member of the returned temporary keeps the whole TTarget alive until
    // the loop ends.
    for (const TDescRec& r : DescribeTarget(t.objPath, dbm).cols) v.push_back(r.colName);
    return v;
}

std::vector<std::wstring> SheetImportConflicts(const TdgProject& prj, TDBManager* dbm) {
    std::vector<std::wstring> lines;
    for (const auto& t : prj.Tables) {
        if (!t->active || t->invalid) continue;
        const TTarget target = DescribeTarget(t->objPath, dbm);
        // The target may have gone since the table was mapped; such a table adds no lines.
        if (!target.found) continue;
        for (const auto& c : t->Columns) {
            if (c->genType != gtData) continue;
            const TDescRec* r = FindCol(target.cols, c->name);
            if (!r)
                lines.push_back(L"Column " + t->objPath + L"." + c->name + L" not found");
            else if (!EqualAsciiText(r->typeName, c->datatype))
                lines.push_back(L"Column " + t->objPath + L"." + c->name + L" data type " + c->datatype +
                                L" is not equal to destination type " + r->typeName);
        }
    }
    return lines;
}

TSheetCellUse SheetCellUse(bool columnGrid, int col, bool targetExists) {
    if (!columnGrid) {
        switch (col) {
            case 0:
            case 3:
                return suToggle;
            case 2:
                return suEllipsis;
            case 4:
                return targetExists ? suToggle : suNone;
            default:
                return suNone;
        }
    }
    switch (col) {
        case 0:
            return suToggle;
        case 2:
            return targetExists ? suPickList : suText;
        case 3:
            // With an existing target the type is taken from the target's column, so it cannot be
            // edited.
            return targetExists ? suNone : suText;
        default:
            return suNone;
    }
}

} // namespace qv
