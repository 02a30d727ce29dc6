/*
 * Turns a grid selection, or the whole table, into delimited, padded, INSERT, XML or JSON text,
 * and into summary figures. A selection is a list of rectangles in 1-based cells, while the store
 * is read with 0-based indexes, hence the many subtractions of one. SelToStr takes its layout from
 * the separator and leaves out cells between the rectangles; SaveToXML writes their bounding box.
 * Both send text to the export writer row by row. The file functions create a writer, run one of
 * the two over all rows and commit last. SelectionStats reads the same rectangles and shares the
 * value-to-text code with XML and JSON.
 */
#include "exec/results/TableSel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>

#include "db/DbValues.h"
#include "db/ExportFormat.h"
#include "db/ExportWriter.h"
#include "db/TableData.h"
#include "db/sql/dbUtils.h"
#include "foundation/MySysUtils.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/TextRules.h"
#include "foundation/Variant.h"

namespace qv {

namespace {

// ---- what the writer asks of the store's columns
const std::wstring& ColName(TTableData& tbl, int c) { return tbl.cols[std::size_t(c)].colName; }
TRawStorage ColStorage(TTableData& tbl, int c) { return tbl.cols[std::size_t(c)].rawStorage; }

// Rectangles are stored as they were dragged, so tests and unions sort the corners first: {5, 7,
// 2, 3} becomes {2, 3, 5, 7}.
TRect Ordered(const TRect& r) {
    return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

const std::wstring kCRLF = L"\r\n";

} // namespace

// ---- the selection

void TTableSel::SetSel(const TRect& r) { arr.assign(1, r); }

// The current rectangle is the last one; earlier ones stay untouched, so a drag can grow one part
// of a multiple selection.
void TTableSel::SetCurSel(const TRect& r) {
    if (arr.empty())
        arr.push_back(r);
    else
        arr.back() = r;
}

// With nothing selected all four sides are -1, which is no grid cell.
TRect TTableSel::GetCurSel() const { return arr.empty() ? TRect{-1, -1, -1, -1} : arr.back(); }

void TTableSel::AddCurSel(const TRect& r) { arr.push_back(r); }

void TTableSel::DelSel() { arr.clear(); }

// Corners are compared for being unequal, so their order does not matter. Two rectangles count as
// a range even when each is a single cell.
bool TTableSel::IsRange() const {
    return arr.size() > 1 || (arr.size() == 1 && (arr[0].left != arr[0].right || arr[0].top != arr[0].bottom));
}

// Both edges belong to a rectangle, and overlapping rectangles do no harm since one hit is enough.
bool TTableSel::IsPointInSel(int x, int y) const {
    return std::any_of(arr.begin(), arr.end(), [&](const TRect& a) {
        const TRect r = Ordered(a);
        return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
    });
}

// Tells whether some rectangle touches the column, not whether a given cell is selected. With the
// single cells (1, 1) and (3, 3) selected, column 1 and row 3 are both touched, yet cell (1, 3) is
// not in the selection; IsPointInSel must decide that.
bool TTableSel::IsXInSel(int x) const {
    return std::any_of(arr.begin(), arr.end(), [&](const TRect& a) {
        const TRect r = Ordered(a);
        return x >= r.left && x <= r.right;
    });
}

bool TTableSel::IsYInSel(int y) const {
    return std::any_of(arr.begin(), arr.end(), [&](const TRect& a) {
        const TRect r = Ordered(a);
        return y >= r.top && y <= r.bottom;
    });
}

TRect TTableSel::GetRange() const {
    if (arr.empty()) return {};
    // The box starts from a real rectangle, not from zeros, which would pull its left and top to
    // 0.
    TRect b = Ordered(arr[0]);
    for (const TRect& a : arr) {
        const TRect r = Ordered(a);
        b = {std::min(b.left, r.left), std::min(b.top, r.top), std::max(b.right, r.right),
             std::max(b.bottom, r.bottom)};
    }
    return b;
}

// ---- delimited, column-formatted and script text

namespace {

// A bracket is closed by its partner; another character, such as a quote, closes itself.
wchar_t ClosingOf(wchar_t open) {
    switch (open) {
        case L'(':
            return L')';
        case L'[':
            return L']';
        case L'{':
            return L'}';
        default:
            return open;
    }
}

// These dialects get SET NOCOUNT, PRINT and GO in scripts instead of COMMIT.
bool CountsRowsInBatches(TDbType t) { return t == dbSqlServer || t == dbSybASE || t == dbSybASA; }

// Text that follows a batch of INSERT rows. n is the running total, not the size of the batch:
// with batchRows 100 the third call says 300.
std::wstring BatchEnd(TDbType t, const TExportFormat& f, int n) {
    const std::wstring rows = std::to_wstring(n);
    std::wstring s;
    if (t == dbOracle) {
        if (f.insertBatchDel) s += L"COMMIT;\r\n";
        if (f.addProgress) s += L"BEGIN DBMS_OUTPUT.PUT_LINE('Inserted " + rows + L" rows'); END;\r\n";
    } else if (CountsRowsInBatches(t)) {
        // PRINT goes before GO so that it is sent with the batch it reports on; the other dialects
        // commit first and report afterwards.
        if (f.addProgress) s += L"PRINT 'Inserted " + rows + L" rows'\r\n";
        if (f.insertBatchDel) s += L"GO\r\n";
    } else {
        if (f.insertBatchDel) s += L"COMMIT;\r\n";
        if (f.addProgress) s += L"-- Inserted " + rows + L" rows\r\n";
    }
    return s;
}

// The text length of a cell for column widths: NULL as 4, the rest as its text.
std::size_t CellWidth(TTableData& tbl, int c, int r) { return tbl.CellIsNull(c, r) ? 4 : tbl.GetCell(c, r).size(); }

} // namespace

// Writes the range as text and returns 1 when a header line was written, otherwise 0. The
// separator chooses the layout: a comma gives CSV, a blank gives columns of fixed width, a tab
// gives spreadsheet text; asScript gives INSERT statements. The member cols is refilled by each
// call and holds the widths of the blank-separated layout. A negative dstDB means the table's own
// dialect.
std::uint8_t TTableSel::SelToStr(IExportWriter& exp, TTableData& tbl, const TExportFormat* fmt, wchar_t separ,
                                 bool isAll, bool asScript, bool withHeader, bool beautifyCode, bool splitRows,
                                 int dstDB, int fromRow) {
    const int colsCnt = tbl.ColsCnt(), rowsCnt = tbl.RowsCnt();
    const TDbType db = dstDB < 0 ? tbl.dbType : TDbType(dstDB);
    // Range, in 1-based cells.
    TRect rg;
    if (isAll) {
        // fromRow is 0-based, so 500 skips the first 500 rows and starts at grid row 501.
        rg = {1, std::max(fromRow, 0) + 1, colsCnt, rowsCnt};
    } else {
        rg = GetRange();
        // Clamping drops the row-number column and the header, which a selection may include, and
        // cells past the table's end.
        rg.left = std::max(rg.left, 1);
        rg.top = std::max(rg.top, 1);
        rg.right = std::min(rg.right, colsCnt);
        rg.bottom = std::min(rg.bottom, rowsCnt);
        // One rectangle over every column (of several) or every row (of several) is "all".
        if (arr.size() == 1) {
            // Here isAll only permits the header and skips the cell tests; rg keeps its bounds, so
            // whole rows 3 to 5 still write three rows.
            const TRect o = Ordered(arr[0]);
            if ((colsCnt > 1 && o.left <= 1 && o.right >= colsCnt) ||
                (rowsCnt > 1 && o.top <= 1 && o.bottom >= rowsCnt))
                isAll = true;
        }
    }
    // Leaving before the first write means an empty range produces no header and no script frame.
    if (rg.right < rg.left || rg.bottom < rg.top) return 0;
    const bool csv = separ == L',' && !asScript;
    std::wstring sep(1, separ);
    if (csv && fmt && fmt->valueSep) sep.assign(1, fmt->valueSep);
    const bool columnar = separ == L' ';
    const bool tabbed = separ == L'\t' && !asScript;
    // Beautifying has no effect on tab-separated text, whose values are quoted by tabQuoted
    // instead.
    const bool pad = beautifyCode && separ != L'\t';
    // Zero means that values are not enclosed; a zero valueDel in the format has that effect on
    // CSV too.
    const wchar_t quote = csv ? (fmt ? fmt->valueDel : L'"') : wchar_t(0);
    const std::wstring nullText = fmt ? fmt->nullVlaue : std::wstring();

    // Rows that lie between rectangles are left out: rectangles on rows 1 to 2 and 6 to 7 write
    // four lines, not seven.
    auto rowIncluded = [&](int r) { return isAll || r == rg.top || r == rg.bottom || IsYInSel(r); };
    auto cellIncluded = [&](int c, int r) { return isAll || IsPointInSel(c, r); };

    cols.clear();
    if (columnar) {
        for (int c = rg.left; c <= rg.right; ++c) {
            // A column is as wide as its name or its longest included value: "id" over "7" and
            // "1200" gives 4. This needs a full pass over the range before anything is written.
            std::size_t w = ColName(tbl, c - 1).size();
            for (int r = rg.top; r <= rg.bottom; ++r)
                if (rowIncluded(r)) w = std::max(w, CellWidth(tbl, c - 1, r - 1));
            cols.push_back(std::int32_t(w));
        }
    }
    // A value as written: enclosed for CSV (the closing character doubled inside, so the
    // value reads back whole whatever the delimiter), set to its column's width or freed of
    // line breaks when beautifying.
    auto formatted = [&](std::wstring s, int c, bool isNull = false) {
        if (quote != 0 && !isNull) {
            // With [ as the delimiter the value a]b becomes [a]]b]; only the closing character is
            // doubled.
            const wchar_t close = ClosingOf(quote);
            std::wstring q(1, quote);
            for (wchar_t ch : s) {
                q += ch;
                if (ch == close) q += ch;
            }
            s = q + close;
        }
        if (pad) {
            if (columnar) {
                const std::size_t w = std::size_t(cols[std::size_t(c - rg.left)]);
                // This cuts as well as pads, so a NULL text longer than the column's width loses
                // its end and the columns stay aligned.
                s.resize(w, L' ');
            }
            // Inside CSV quotes a line break is part of the value.
            if (quote == 0)
                for (wchar_t& ch : s)
                    if (ch == L'\r' || ch == L'\n') ch = L' ';
        }
        return s;
    };
    // Tab-separated text as spreadsheets read it: a value holding a tab or a line break, or
    // starting with a double quote, is enclosed in double quotes, those inside doubled.
    auto tabQuoted = [](std::wstring& line, std::size_t at) {
        // A quote in the middle is harmless, so a"b stays as it is, while a value starting with a
        // quote, such as "x, becomes """x".
        if (line.find_first_of(L"\t\r\n", at) == std::wstring::npos && (at >= line.size() || line[at] != L'"')) return;
        std::wstring q(1, L'"');
        for (std::size_t i = at; i < line.size(); ++i) {
            q += line[i];
            if (line[i] == L'"') q += L'"';
        }
        line.replace(at, std::wstring::npos, q + L'"');
    };

    std::wstring head;
    if (asScript) {
        // The part up to VALUES( is the same for every row, so it is built once. The format's
        // valueSep is not used in scripts; the lists take the separator passed in.
        head = L"INSERT INTO " + DelimQualName(tbl.tblName, db, false) + L"(";
        for (int c = rg.left; c <= rg.right; ++c)
            head += (c > rg.left ? sep : L"") + DelimName(ColName(tbl, c - 1), db);
        head += L")\r\nVALUES(";
    }
    std::uint8_t headerWritten = 0;
    // A partial selection gets no header even when withHeader is set.
    if (!asScript && isAll && withHeader) {
        headerWritten = 1;
        std::wstring line;
        for (int c = rg.left; c <= rg.right; ++c) line += (c > rg.left ? sep : L"") + formatted(ColName(tbl, c - 1), c);
        exp.WriteWideStr(line + kCRLF);
        if (columnar) {
            line.clear();
            for (int c = rg.left; c <= rg.right; ++c)
                line += (c > rg.left ? std::wstring(1, separ) : L"") +
                        std::wstring(std::size_t(cols[std::size_t(c - rg.left)]), L'-');
            exp.WriteWideStr(line + kCRLF);
        }
    }
    // The test for batchRows > 0 also protects the remainder below from a division by zero, and
    // the test of fmt its dereference.
    const bool batches = fmt && asScript && fmt->batchRows > 0 && (fmt->insertBatchDel || fmt->addProgress);
    if (batches && CountsRowsInBatches(db)) exp.WriteWideStr(L"SET NOCOUNT ON\r\nGO\r\n");
    // A cell's text appended as formatted gives it, without a string of its own (no padding).
    // NULL is its text outside the quotes, so that a CSV reader tells it from an empty value.
    auto appendCell = [&](std::wstring& line, int c, const std::uint8_t* cell) {
        // start is where the cell begins and at is its first character after the opening quote.
        // The quote is written before NULL is known, so a NULL cell is cut back to start.
        const std::size_t start = line.size();
        const std::size_t at = line.size() + (quote != 0 ? 1 : 0);
        if (quote != 0) line += quote;
        if (!tbl.AppendCellAt(c - 1, cell, line)) {
            line.resize(start);
            line += nullText;
            return;
        }
        if (tabbed) tabQuoted(line, start);
        if (quote == 0) return;
        const wchar_t close = ClosingOf(quote);
        // The value is rebuilt only if it contains the closing character; otherwise it stays where
        // the store appended it.
        if (line.find(close, at) != std::wstring::npos) {
            std::wstring q;
            for (std::size_t i = at; i < line.size(); ++i) {
                q += line[i];
                if (line[i] == close) q += close;
            }
            line.replace(at, std::wstring::npos, q);
        }
        line += close;
    };
    int written = 0;
    bool first = true;
    std::wstring line;
    for (int r = rg.top; r <= rg.bottom; ++r) {
        if (!rowIncluded(r)) continue;
        // A later row begins with the line break instead of ending with one, so the last data row
        // has no break after it. Script rows end with their own.
        line.clear();
        if (asScript)
            line = head;
        else if (!first)
            line = splitRows ? kCRLF : sep; // rows on one line still keep their cells apart
        first = false;
        // The plain path walks the row's cells once, a step a column, from the first cell it
        // writes (a row none of whose cells is chosen is never read).
        const std::uint8_t* cell = nullptr;
        int cellCol = 0; // the column of cell
        // Columns must be asked for in rising order, since NextCell only moves forward. If columns
        // 2 and 5 of a row are selected, column 2 is located by CellAt and column 5 is reached in
        // three steps.
        auto cellOf = [&](int c) {
            if (!cell)
                cell = tbl.CellAt(c - 1, r - 1);
            else
                for (; cellCol < c; ++cellCol) cell = TTableData::NextCell(cell);
            cellCol = c;
            return cell;
        };
        for (int c = rg.left; c <= rg.right; ++c) {
            // The separator is written for unselected cells too, so that values stay under their
            // columns.
            if (c > rg.left) line += sep;
            const bool in = cellIncluded(c, r);
            if (asScript) {
                // A script row names every column of the range: a cell outside the selection
                // goes in as NULL rather than as nothing, which would be no statement at all.
                line += in ? tbl.GetCellScriptValue(c - 1, r - 1, db) : L"NULL";
            } else if (in && !pad) {
                appendCell(line, c, cellOf(c));
            } else if (in) {
                const bool isNull = tbl.CellIsNull(c - 1, r - 1);
                line += formatted(isNull ? nullText : tbl.GetCell(c - 1, r - 1), c, isNull);
            } else if (pad && columnar) {
                // A gap is filled with blanks of the column's width; without them the cells to its
                // right would shift left.
                line += std::wstring(std::size_t(cols[std::size_t(c - rg.left)]), L' ');
            }
        }
        if (asScript) line += L");\r\n";
        exp.WriteWideStr(line);
        ++written;
        // The count is of rows written, not of grid rows, so skipped rows do not shorten a batch.
        if (batches && written % fmt->batchRows == 0) exp.WriteWideStr(BatchEnd(db, *fmt, written));
    }
    if (batches) {
        // Closes the rows after the last full batch: 250 rows with batchRows 100 end batches at
        // 100, 200 and 250.
        exp.WriteWideStr(BatchEnd(db, *fmt, written));
        if (CountsRowsInBatches(db)) exp.WriteWideStr(L"SET NOCOUNT OFF\r\nGO\r\n");
    }
    return headerWritten;
}

std::uint8_t TTableSel::CopyText(IExportWriter& exp, TTableData& tbl, const TExportFormat* fmt) {
    // Passes isAll as false, so SelToStr itself decides whether the selection spans enough for the
    // header asked for here.
    return SelToStr(exp, tbl, fmt, L'\t', false, false, true, false, true, -1, 0);
}

// ---- XML and JSON

std::vector<std::wstring> XmlColumnNames(const std::vector<std::wstring>& colNames) {
    std::vector<std::wstring> names;
    std::set<std::wstring> taken;
    for (std::size_t i = 0; i < colNames.size(); ++i) {
        std::wstring n = IdentCharsOnly(colNames[i]);
        // The number is the column's 0-based index, so a nameless first column becomes Column0.
        if (n.empty()) n = L"Column" + std::to_wstring(i);
        // XML names begin with a letter or "_", and those beginning with "xml" are reserved.
        if ((n[0] >= L'0' && n[0] <= L'9') || StartsAsciiText(n, L"xml")) n = L"_" + n;
        std::wstring u = n;
        // The suffix is tried until the name is free, because a real column may already hold it:
        // a, a, a_2 gives a, a_2, a_2_2.
        for (int k = 2; taken.count(u); ++k) u = n + L"_" + std::to_wstring(k);
        taken.insert(u);
        names.push_back(u);
    }
    return names;
}

namespace {

bool IsIntervalStorage(TRawStorage s) { return s == rsINTERVAL || s == rsINTERVALYM || s == rsINTERVALDS; }

// The value of a cell for XML, JSON and the statistics' repeats: an interval as its text (its
// value is a day count, which is no date).
TVariant CellVariant(TTableData& tbl, int c, int r) {
    return tbl.GetCellValue(c, r, IsIntervalStorage(tbl.cols[std::size_t(c)].rawStorage));
}

// The value of a cell as text for XML and JSON: numbers in SQL form whatever the locale,
// date-times by the settings' patterns (no date part for a pure time, no time for a date).
std::wstring ValueText(const TVariant& v, TRawStorage storage, const TExportFormat* fmt) {
    if (v.IsEmpty()) return L"";
    if (v.Kind() == vkDateTime) {
        const double dt = v.ToDouble();
        const std::wstring dateFmt = fmt && !fmt->dateFmt.empty() ? fmt->dateFmt : L"yyyy-MM-dd";
        const std::wstring timeFmt = fmt && !fmt->timeFmt.empty() ? fmt->timeFmt : L"HH:mm:ss";
        std::wstring s;
        // The whole part of the value is its day and the fraction its time. 0.5 in a date-time
        // column is written as 12:00:00 alone, but a date column keeps its date even for day 0.
        if (std::floor(dt) != 0 || storage == rsDATE) s = FormatDateTimeText(dt, dateFmt);
        if (storage != rsDATE) s += (s.empty() ? L"" : L" ") + FormatDateTimeText(dt, timeFmt);
        return s;
    }
    // A float in its own digits, not those of the double it was widened to.
    if (storage == rsFLOAT && v.Kind() == vkDouble) return SqlFloatText(float(v.ToDouble()));
    return v.ToText();
}

std::wstring JsonValue(const TVariant& v, TRawStorage storage, const TExportFormat* fmt, bool ascii) {
    if (v.IsEmpty()) return L"null";
    if (v.Kind() == vkBool) return v.ToInt64() ? L"true" : L"false";
    if (v.IsNumeric() && v.Kind() != vkDateTime) {
        // JSON has no form for infinity or NaN, so such a value falls through and is written as a
        // quoted string. Date-times are kept out above for the same treatment.
        if (v.IsOrdinal() || std::isfinite(v.ToDouble())) return ValueText(v, storage, fmt);
    }
    const std::wstring s = ValueText(v, storage, fmt);
    return ascii ? JsonQuoteAscii(s) : JsonQuote(s);
}

} // namespace

// Writes the bounding box of the selection, or the whole table, with one element or object per
// row. Cells between separate rectangles are included, unlike in SelToStr.
void TTableSel::SaveToXML(IExportWriter& exp, TTableData& tbl, const TExportFormat* fmt, bool isJSON, bool isAll,
                          bool withDeclaration) {
    const int colsCnt = tbl.ColsCnt(), rowsCnt = tbl.RowsCnt();
    TRect rg; // 0-based
    if (isAll) {
        rg = {0, 0, colsCnt - 1, rowsCnt - 1};
    } else {
        rg = GetRange();
        // Moves the range to 0-based store indexes and cuts it to the table; a range that ends up
        // empty leaves just the outer frame.
        rg = {std::max(rg.left - 1, 0), std::max(rg.top - 1, 0), std::min(rg.right - 1, colsCnt - 1),
              std::min(rg.bottom - 1, rowsCnt - 1)};
    }
    std::vector<std::wstring> all;
    // Names are made from all columns, not just the chosen ones, so a column has the same name
    // whatever range is written.
    for (int c = 0; c < colsCnt; ++c) all.push_back(ColName(tbl, c));
    const std::vector<std::wstring> names = XmlColumnNames(all);
    // An 8-bit writer gets only ASCII, so its bytes are UTF-8 whatever its code page; a Unicode
    // writer gets the text itself and the declaration names what it writes.
    const bool wide = exp.IsUnicode();
    const auto* writer = dynamic_cast<const TExportWriter*>(&exp);
    // The writer's own code page takes precedence; the format's is used only for another kind of
    // writer.
    const std::uint32_t cp = writer ? std::uint32_t(writer->CodePage()) : fmt ? fmt->codePage : 0;
    const bool utf16 = wide && (cp == 1200 || cp == 1201);
    if (isJSON) {
        exp.WriteWideStr(L"{\"data\":[" + kCRLF);
    } else if (withDeclaration) {
        exp.WriteWideStr(std::wstring(L"<?xml version=\"1.0\" encoding=\"") + (utf16 ? L"UTF-16" : L"UTF-8") +
                         L"\"?><data>" + kCRLF);
    } else {
        exp.WriteWideStr(L"<data>" + kCRLF);
    }
    for (int r = rg.top; r <= rg.bottom; ++r) {
        std::wstring out = isJSON ? L"\t{" + kCRLF : L"\t<row>" + kCRLF;
        for (int c = rg.left; c <= rg.right; ++c) {
            const TVariant v = CellVariant(tbl, c, r);
            const TRawStorage st = ColStorage(tbl, c);
            const std::wstring& n = names[std::size_t(c)];
            if (isJSON) {
                // The last column and the last row take no comma, because JSON does not allow one
                // before a closing bracket.
                out += L"\t\t\"" + n + L"\": " + JsonValue(v, st, fmt, !wide) + (c < rg.right ? L"," : L"") + kCRLF;
            } else {
                out += L"\t\t<" + n + L">" + XmlTextEscape(ValueText(v, st, fmt), !wide) + L"</" + n + L">" + kCRLF;
            }
        }
        out += isJSON ? std::wstring(L"\t}") + (r < rg.bottom ? L"," : L"") + kCRLF : L"\t</row>" + kCRLF;
        exp.WriteWideStr(out);
    }
    exp.WriteWideStr(isJSON ? L"]}" : L"</data>");
}

// ---- statistics of the selected range

namespace {

// Decides how the figures are displayed and whether a sum is given.
enum TStatKind { skNumber, skDate, skTime, skDateTime, skInterval };

TStatKind StatKindOf(TRawStorage s) {
    switch (s) {
        case rsDATE:
            return skDate;
        case rsTIME:
            return skTime;
        case rsDATETIME:
        case rsDATETIMETZ:
            return skDateTime;
        case rsINTERVAL:
        case rsINTERVALYM:
        case rsINTERVALDS:
            return skInterval;
        default:
            // Text columns land here too; ParseNumber later decides value by value whether they
            // count.
            return skNumber;
    }
}

// A number in the C locale's fixed form with the given decimals.
std::wstring Fixed(double v, int decimals) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    // A number too long for the buffer is shown as a question mark.
    if (res.ec != std::errc()) return L"?";
    std::wstring w(buf, res.ptr);
    // A small negative value can round to zero: -0.001 with two decimals gives -0.00, shown as
    // 0.00. The three strings match the decimals 0, 2 and 4 that SelectionStats uses.
    if (w == L"-0" || w == L"-0.00" || w == L"-0.0000") w.erase(0, 1);
    return w;
}

bool ParseNumber(const std::wstring& s, double& v) {
    const std::wstring t = TrimStr(s);
    if (t.empty()) return false;
    const std::string a(t.begin(), t.end());
    // Wider characters were cut to one byte in the copy and could pass for digits, so they are
    // refused before parsing.
    if (std::any_of(t.begin(), t.end(), [](wchar_t c) { return c > 127; })) return false;
    auto res = std::from_chars(a.data(), a.data() + a.size(), v);
    // The whole text must be consumed: "12" counts, "12 pcs" does not.
    return res.ec == std::errc() && res.ptr == a.data() + a.size();
}

// Takes a length in days and keeps sign and whole days apart from the clock time: 1.5 gives 1
// 12:00:00 and -0.25 gives -06:00:00.
std::wstring TimeText(double days) {
    const double whole = std::floor(std::fabs(days));
    std::wstring s = days < 0 ? L"-" : L"";
    if (whole >= 1) s += Fixed(whole, 0) + L" ";
    return s + FormatDateTimeText(std::fabs(days) - whole, L"HH:mm:ss");
}

} // namespace

// Collects the touched rows and columns, walks their selected cells once, then formats the
// figures. NULL and repeat counts cover all selected cells; the sum, average, minimum and maximum
// cover only finite values that can be read as numbers.
std::wstring TTableSel::SelectionStats(TTableData& tbl) const {
    if (arr.empty()) return L"";
    const TRect b = GetRange();
    const int colsCnt = tbl.ColsCnt(), rowsCnt = tbl.RowsCnt();
    std::vector<int> rows, columns;
    for (int r = std::max(b.top, 1); r <= std::min(b.bottom, rowsCnt); ++r)
        if (IsYInSel(r)) rows.push_back(r);
    for (int c = std::max(b.left, 1); c <= std::min(b.right, colsCnt); ++c)
        if (IsXInSel(c)) columns.push_back(c);
    std::wstring text =
        CountNoun(std::int64_t(rows.size()), L"row") + L", " + CountNoun(std::int64_t(columns.size()), L"column");
    bool sameKind = !columns.empty();
    const TStatKind kind = columns.empty() ? skNumber : StatKindOf(ColStorage(tbl, columns[0] - 1));
    // Columns of different kinds cannot be added up, so a mixed selection shows only the unique,
    // duplicate and NULL counts.
    for (int c : columns) sameKind = sameKind && StatKindOf(ColStorage(tbl, c - 1)) == kind;

    std::map<std::wstring, int> seen; // case-sensitive, counting repeats
    std::int64_t nulls = 0, count = 0;
    double sum = 0, mn = 0, mx = 0;
    for (int r : rows) {
        for (int c : columns) {
            if (!IsPointInSel(c, r)) continue;
            if (tbl.CellIsNull(c - 1, r - 1)) {
                ++nulls;
                continue;
            }
            const TVariant v = tbl.GetCellValue(c - 1, r - 1, false);
            // Repeats are compared by displayed text, with intervals as text, while v keeps an
            // interval as a day count for the arithmetic.
            ++seen[ValueText(CellVariant(tbl, c - 1, r - 1), ColStorage(tbl, c - 1), nullptr)];
            if (!sameKind) continue;
            double d = 0;
            if (v.Kind() == vkBool)
                d = v.ToInt64() ? 1 : 0;
            else if (v.IsNumeric() || v.Kind() == vkDateTime)
                d = v.ToDouble();
            else if (!ParseNumber(v.ToText(), d))
                continue;
            // One infinity or NaN would spoil the sum and the average, so it is left out of the
            // count as well.
            if (!std::isfinite(d)) continue;
            sum += d;
            // The first value sets both limits; starting from 0 would give a wrong minimum for
            // all-positive data.
            mn = count ? std::min(mn, d) : d;
            mx = count ? std::max(mx, d) : d;
            ++count;
        }
    }
    std::int64_t unique = 0, dup = 0;
    // Distinct values are counted, not cells: a, a, a, b gives one unique and one duplicate.
    for (const auto& [t, n] : seen) (n == 1 ? unique : dup) += 1;

    struct TLine {
        const wchar_t* label;
        std::wstring value;
    };
    std::vector<TLine> numbers;
    if (count > 0) {
        const double avg = sum / double(count);
        std::function<std::wstring(double)> show;
        if (kind == skNumber) {
            // The smallest non-zero size among the figures sets the decimals for all of them. 150
            // and 250 give m = 150 and no decimals; 5 and 250 give m = 5 and two; a value of 0.005
            // brings four.
            double m = std::fabs(mx);
            if (std::fabs(mn) > 0 && std::fabs(mn) < m) m = std::fabs(mn);
            if (std::fabs(avg) > 0 && std::fabs(avg) < m) m = std::fabs(avg);
            if (std::fabs(sum) > 0 && std::fabs(sum) < m) m = std::fabs(sum);
            const int decimals = m > 0 && m <= 0.01 ? 4 : m < 100 ? 2 : 0;
            show = [decimals](double v) { return Fixed(v, decimals); };
        } else if (kind == skDate) {
            show = [](double v) { return FormatDateTimeText(v, L"yyyy-MM-dd"); };
        } else if (kind == skTime) {
            show = TimeText;
        } else if (kind == skDateTime) {
            show = [](double v) { return FormatDateTimeText(v, L"yyyy-MM-dd HH:mm:ss"); };
        } else {
            show = [](double v) {
                TSQLInterval iv;
                FloatToInterval(iv, v);
                return IntervalToText(iv);
            };
        }
        numbers.push_back({L"Count:     ", std::to_wstring(count)});
        // A sum of calendar dates has no meaning, so date and date-time columns go without.
        if (kind == skNumber || kind == skTime || kind == skInterval) numbers.push_back({L"Sum:       ", show(sum)});
        numbers.push_back({L"Average:   ", show(avg)});
        numbers.push_back({L"Min:       ", show(mn)});
        numbers.push_back({L"Max:       ", show(mx)});
    }
    std::vector<TLine> counts = {{L"Unique:    ", std::to_wstring(unique)},
                                 {L"Duplicate: ", std::to_wstring(dup)},
                                 {L"NULL:      ", std::to_wstring(nulls)}};
    if (kind == skNumber || count == 0) {
        // Both blocks share one width, so numbers are right-aligned across the blank line between
        // them.
        std::size_t w = 0;
        for (const TLine& l : numbers) w = std::max(w, l.value.size());
        for (const TLine& l : counts) w = std::max(w, l.value.size());
        for (TLine& l : numbers) l.value.insert(0, w - l.value.size(), L' ');
        for (TLine& l : counts) l.value.insert(0, w - l.value.size(), L' ');
    }
    if (!numbers.empty()) {
        text += kCRLF;
        for (const TLine& l : numbers) text += kCRLF + l.label + l.value;
    }
    text += kCRLF;
    for (const TLine& l : counts) text += kCRLF + l.label + l.value;
    return text;
}

// The result selects SelToStr's layout, so txt gives tabbed text, tbl fixed columns, and any other
// extension CSV. The leading dot is optional.
wchar_t SeparatorOfExt(const std::wstring& ext) {
    std::wstring e = ext;
    if (!e.empty() && e[0] == L'.') e.erase(0, 1);
    if (EqualAsciiText(e, L"txt")) return L'\t';
    if (EqualAsciiText(e, L"tbl")) return L' ';
    return L',';
}

// fmt 1 is tabbed text, 2 is XML, 4 is JSON, and 0 and 3 are comma-separated. Other values are
// refused before a writer is made.
bool SaveTableData(TTableData& tbl, const std::wstring& fileName, int fmt, const TExportFormat& expFmt) {
    if (fmt < 0 || fmt > 4) return false;
    PExportWriter w = MakeExportWriter(fileName, int(expFmt.codePage));
    TTableSel sel;
    if (fmt == 2 || fmt == 4)
        sel.SaveToXML(*w, tbl, &expFmt, fmt == 4, true);
    else
        sel.SelToStr(*w, tbl, &expFmt, fmt == 1 ? L'\t' : L',', true, false, true, false, true, -1, 0);
    // Reached only if all rows were written; an exception on the way skips it.
    w->Commit();
    return true;
}

namespace {
std::wstring ExtOf(const std::wstring& fileName) {
    // Searching for path separators as well keeps a dot in a folder name from counting:
    // C:\a.b\file has no extension.
    const std::size_t dot = fileName.find_last_of(L"./\\");
    return dot == std::wstring::npos || fileName[dot] != L'.' ? std::wstring() : fileName.substr(dot + 1);
}
} // namespace

TSaveFileKind SaveFileKindOf(const std::wstring& fileName) {
    const std::wstring ext = ExtOf(fileName);
    if (EqualAsciiText(ext, L"xls") || EqualAsciiText(ext, L"xlsx")) return sfkWorkbook;
    if (EqualAsciiText(ext, L"xml")) return sfkXml;
    if (EqualAsciiText(ext, L"json")) return sfkJson;
    return sfkText;
}

void SaveTableToFile(TTableData& tbl, const std::wstring& fileName, const TExportFormat& expFmt) {
    PExportWriter w = MakeExportWriter(fileName, int(expFmt.codePage));
    TTableSel sel;
    const TSaveFileKind kind = SaveFileKindOf(fileName);
    if (kind == sfkXml || kind == sfkJson)
        sel.SaveToXML(*w, tbl, &expFmt, kind == sfkJson, true);
    else
        sel.SelToStr(*w, tbl, &expFmt, SeparatorOfExt(ExtOf(fileName)), true, false, true, true, true, -1, 0);
    w->Commit();
}

} // namespace qv
