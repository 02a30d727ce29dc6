/*
 * Carries out edits on a result table and records how to take them back. Changes go through
 * SetCellChecked, AddEditRow and DeleteEditRows, which add entries to a shared TEditList; UndoLast
 * takes entries off its end, and IsCellModified reads the list to mark cells. Entries name rows by
 * raw id, so they survive a change of display order but must be renumbered when an added row
 * leaves the store. Pasting has two steps: PlanPaste splits the text and chooses the kind,
 * ApplyPaste writes it as a whole or not at all. Grid coordinates are 1-based here, store
 * coordinates 0-based.
 */
#include "exec/results/TableEdit.h"

#include "foundation/Errors.h"
#include "foundation/MySysUtils.h"
#include "foundation/Errors.h"

#include <algorithm>
#include <cstring>

namespace qv {

namespace {

bool Digit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool Hex(wchar_t c) { return Digit(c) || (c >= L'A' && c <= L'F') || (c >= L'a' && c <= L'f'); }

// The grid rectangle limited to the store's cells (1-based, inclusive).
TRect ClampToData(const TTableData& tbl, TRect r) {
    // A rectangle wholly outside the data comes back with right below left or bottom below top, so
    // the callers' loops do nothing. With 5 rows, rows 4 to 9 become 4 to 5.
    r = NormRect(r);
    r.left = std::max(r.left, 1);
    r.top = std::max(r.top, 1);
    r.right = std::min(r.right, tbl.ColsCnt());
    r.bottom = std::min(r.bottom, tbl.RowsCnt());
    return r;
}

std::wstring WhatText(const std::exception& e) { return ExceptionText(e); }

// Splits text into lines at line feeds (a carriage return before one is dropped) and each line
// into fields at tabs; one line break at the very end ends the last line. A field that starts
// with a double quote and has its closing one is enclosed, as spreadsheets write it: tabs and
// line breaks inside it are its own, a doubled quote is one.
std::vector<std::vector<std::wstring>> SplitTable(const std::wstring& text) {
    // Starting with one row means that even an empty text yields a row with one empty field.
    std::vector<std::vector<std::wstring>> rows(1);
    std::wstring field;
    bool fieldStart = true;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (fieldStart && c == L'"') {
            std::wstring inner;
            size_t j = i + 1;
            bool closed = false;
            for (; j < text.size(); ++j) {
                if (text[j] != L'"') {
                    inner += text[j];
                } else if (j + 1 < text.size() && text[j + 1] == L'"') {
                    inner += L'"';
                    ++j;
                } else {
                    closed = true;
                    break;
                }
            }
            // The quotes count as enclosing when a separator or the end follows the closing one.
            // "a"b fails this and is read again character by character, quotes included.
            const bool ends = closed && (j + 1 >= text.size() || text[j + 1] == L'\t' || text[j + 1] == L'\n' ||
                                         text[j + 1] == L'\r');
            if (ends) {
                field = std::move(inner);
                // i now stands on the closing quote, and the loop's increment moves it to the
                // separator, which stores the field.
                i = j;
                fieldStart = false;
                continue;
            }
        }
        fieldStart = c == L'\t' || c == L'\n';
        if (c == L'\t') {
            rows.back().push_back(field);
            field.clear();
        } else if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') {
            continue;
        } else if (c == L'\n') {
            rows.back().push_back(field);
            field.clear();
            rows.emplace_back();
        } else if (c != L'\r') {
            field += c;
        }
    }
    // The last field has no separator after it. A text still ending in a line feed therefore gets
    // a further row with one empty field.
    rows.back().push_back(field);
    return rows;
}

void DropEntriesOf(TEditList& edits, int rawId) {
    // Null entries go as well, so RemapAfterAddedDelete can follow the pointers that remain.
    edits.erase(std::remove_if(edits.begin(), edits.end(), [&](const auto& e) { return !e || e->rowId == rawId; }),
                edits.end());
}

// An added row left the store: its entries go, the later added rows' entries follow their
// new raw ids.
void RemapAfterAddedDelete(TEditList& edits, int rawId) {
    // The row's own entries must go first: its id is about to pass to a later row, and they would
    // then point at the wrong one.
    DropEntriesOf(edits, rawId);
    for (auto& e : edits) e->rowId = TBaseTableData::RawIdAfterAddedDelete(e->rowId, rawId);
}

} // namespace

bool EditorCharAllowed(TRawStorage st, wchar_t ch, wchar_t decimalSep) {
    if (ch < 32) return true; // Backspace and the control keys edit, they type nothing
    // This filters single characters, not whole values: "1-2" can be typed into an integer cell
    // and is left for CheckCell to judge.
    switch (st) {
        case rsUINT8:
        case rsUINT16:
        case rsUINT32:
        case rsUINT64:
            return Digit(ch);
        case rsINT8:
        case rsINT16:
        case rsINT32:
        case rsINT64:
            return Digit(ch) || ch == L'+' || ch == L'-';
        case rsDECIMALSTR:
            return Digit(ch) || ch == L'+' || ch == L'-' || ch == L'.' || ch == decimalSep;
        case rsFLOAT:
        case rsDOUBLE:
            return Digit(ch) || ch == L'+' || ch == L'-' || ch == L'.' || ch == L'E' || ch == L'e';
        case rsBIT:
        case rsBITSTR:
            return ch == L'0' || ch == L'1';
        case rsBINARY:
            return Hex(ch) || ch == L'X' || ch == L'x';
        case rsGUID:
            return Hex(ch) || ch == L'-' || ch == L'{' || ch == L'}';
        default:
            return true;
    }
}

bool EditorKeyGoesToPane(unsigned vk) {
    // Enter, Esc, Up, Down, F3
    return vk == 0x0D || vk == 0x1B || vk == 0x26 || vk == 0x28 || vk == 0x72;
}

std::wstring EditRefusedText(const std::wstring& tblName, bool memTbl) {
    if (memTbl) return L"This result is held only in memory and cannot be edited.";
    if (tblName.empty()) return L"Only a result that comes from one table can be edited.";
    return L"The data of " + tblName +
           L" cannot be edited here: the table has no primary or unique key whose columns are all in the "
           L"result, so the rows to change could not be told apart.";
}

TRect NormRect(const TRect& r) {
    return TRect{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                 std::max(r.top, r.bottom)};
}

TPastePlan PlanPaste(std::wstring text, bool headerLine, const std::vector<TRect>& sel) {
    TPastePlan plan;
    if (headerLine) {
        const size_t lf = text.find(L'\n');
        // A header line without a line feed is the entire text, so nothing remains.
        text.erase(0, lf == std::wstring::npos ? text.size() : lf + 1);
    }
    if (!text.empty() && text.back() == L'\n') {
        // One line break is dropped: "a\n\n" still gives two rows, the second one empty.
        text.pop_back();
        if (!text.empty() && text.back() == L'\r') text.pop_back();
    }
    if (text.empty() && headerLine) return plan; // the header alone: no rows to paste
    auto table = SplitTable(text);
    // The first line alone sets the width that is compared with the selection.
    const int tabs = int(table[0].size()) - 1;
    const int lfs = int(table.size()) - 1;
    // A single value fills the selection. Empty text without a header line also ends here, as one
    // empty field, and so empties the selected cells.
    if (tabs == 0 && lfs == 0) {
        if (sel.empty()) return plan;
        plan.kind = TPasteKind::pkFill;
        plan.rows = {{table[0][0]}};
        return plan;
    }
    if (!headerLine && sel.size() == 1) {
        const TRect r = NormRect(sel[0]);
        // Differences are compared, not counts: three fields in two lines give tabs 2 and lfs 1,
        // which fits columns 2 to 4 of rows 5 to 6.
        if (r.right - r.left == tabs && r.bottom - r.top == lfs) {
            plan.kind = TPasteKind::pkOverwrite;
            plan.target = r;
            // Lines longer than the first are cut as well, so no field lands right of the
            // selection.
            for (auto& row : table) row.resize(size_t(tabs + 1)); // missing fields are empty
            plan.rows = std::move(table);
            return plan;
        }
    }
    plan.kind = TPasteKind::pkAppend;
    plan.rows = std::move(table);
    return plan;
}

std::wstring RefusedValueText(const TVariant& value, const std::wstring& colName, const std::wstring& why) {
    return L"Cannot assign value \"" + value.ToText() + L"\" to column \"" + colName + L"\"\n" + why;
}

// col is 1-based, and its two special values become the entry's markers: 0 is stored as -1 for a
// deleted row, -1 as -2 for an added one. It must run while the row is still displayed and the
// cell holds its old value, since it reads both.
void PushUndo(TTableData& tbl, TEditList& edits, int col, int row) {
    auto e = std::make_unique<TTblEditUndo>();
    e->rowId = tbl.RawIdOfRow(row - 1);
    e->colId = col - 1;
    if (col > 0) {
        try {
            // The text form keeps decimals and long numbers exact; SetCell reads it back.
            const TRawStorage st = tbl.cols[size_t(col - 1)].rawStorage;
            e->value = tbl.GetCellValue(col - 1, row - 1, st == rsDECIMALSTR);
        } catch (const std::exception&) {
            e->value = TVariant(); // an unreadable cell undoes to NULL
        }
    }
    edits.push_back(std::move(e));
}

bool SetCellChecked(TTableData& tbl, TEditList& edits, int col, int row, const TVariant& value, std::wstring* error) {
    const size_t mark = edits.size();
    try {
        // Checked before an undo entry is made; SetCell can still throw after that, so the handler
        // below cuts the list back to its mark.
        tbl.CheckCell(col - 1, row - 1, value);
        PushUndo(tbl, edits, col, row);
        tbl.SetCell(col - 1, row - 1, value);
        return true;
    } catch (const std::exception& e) {
        // The min keeps resize from growing the list, which would add null entries.
        edits.resize(std::min(mark, edits.size())); // the cell is unchanged: no entry for it
        if (error) {
            const std::wstring name = col >= 1 && col <= tbl.ColsCnt() ? tbl.cols[size_t(col - 1)].colName : L"";
            *error = RefusedValueText(value, name, WhatText(e));
        }
        return false;
    }
}

int AddEditRow(TTableData& tbl, TEditList& edits) {
    const int row = tbl.AddRow();
    // The entry needs the new row's raw id, so the row is added first.
    PushUndo(tbl, edits, -1, row + 1);
    return row;
}

void DeleteEditRows(TTableData& tbl, TEditList& edits, const TRect& rect) {
    const TRect r = ClampToData(tbl, rect);
    // From the bottom up, so a deletion does not shift the rows still to be deleted.
    for (int y = r.bottom; y >= r.top; --y) {
        const int rawId = tbl.RawIdOfRow(y - 1);
        // Deleting an added row leaves no undo entry and takes its earlier ones along; a fetched
        // row gets an entry and can be brought back.
        if (tbl.IsAddedRawId(rawId)) {
            tbl.DeleteRow(y - 1, false);
            RemapAfterAddedDelete(edits, rawId);
        } else {
            PushUndo(tbl, edits, 0, y);
            tbl.DeleteRow(y - 1, false);
        }
    }
}

bool SetNullCells(TTableData& tbl, TEditList& edits, const std::vector<TRect>& sel, bool* skipped,
                  std::wstring* error) {
    if (skipped) *skipped = false;
    for (const TRect& s : sel) {
        const TRect r = ClampToData(tbl, s);
        // A refusal ends the whole call, but cells already set to NULL stay so and keep their undo
        // entries.
        for (int x = r.right; x >= r.left; --x) {
            if (!tbl.cols[size_t(x - 1)].isNull) {
                if (skipped && r.bottom >= r.top) *skipped = true;
                continue;
            }
            for (int y = r.bottom; y >= r.top; --y)
                if (!SetCellChecked(tbl, edits, x, y, TVariant(), error)) return false;
        }
    }
    return true;
}

TUndoResult UndoLast(TTableData& tbl, TEditList& edits) {
    TUndoResult res;
    if (edits.empty()) return res;
    TTblEditUndo& e = *edits.back();
    const int rawId = e.rowId;
    if (e.colId == -1) {
        // A deleted row comes back at the end of the display rows.
        TRawData* copy = tbl.PendingRaw(rawId);
        int32_t h = 0;
        if (!copy || copy->size() < 4) return res;
        // The first four bytes hold the raw id, complemented while the row is deleted: row 5 reads
        // as -6, and ~(-6) is 5 again. A value of 0 or more means the row is not marked deleted,
        // so nothing is changed and the entry stays.
        std::memcpy(&h, copy->data(), 4);
        if (h >= 0) return res;
        h = ~h;
        std::memcpy(copy->data(), &h, 4);
        tbl.rows.push_back(rawId);
        edits.pop_back();
        res = {true, true, 1, tbl.RowsCnt()};
        return res;
    }
    const int row = tbl.RowForRawId(rawId);
    if (row < 0) return res; // not displayed: the entry stays
    if (e.colId == -2) {
        tbl.DeleteRow(row, false);
        RemapAfterAddedDelete(edits, rawId); // the entry itself goes with the row's others
        // After the last row goes, the position moves to the new last row, or to 0 when none is
        // left.
        res = {true, true, 1, std::min(row + 1, tbl.RowsCnt())};
        return res;
    }
    // Both are copied first, because pop_back destroys the entry that e refers to.
    const int col = e.colId;
    const TVariant value = e.value;
    edits.pop_back();
    // SetCell is called directly: SetCellChecked would record the undo as a new edit.
    tbl.SetCell(col, row, value);
    res = {true, false, col + 1, row + 1};
    return res;
}

bool IsCellModified(const TTableData& tbl, const TEditList& edits, int x, int y) {
    if (x <= 0 || y <= 0 || y > tbl.RowsCnt()) return false;
    const int rawId = tbl.RawIdOfRow(y - 1);
    // A negative colId marks every cell of its row; otherwise colId 2 marks x = 3.
    for (auto it = edits.rbegin(); it != edits.rend(); ++it)
        if ((*it)->rowId == rawId && ((*it)->colId < 0 || (*it)->colId + 1 == x)) return true;
    return false;
}

bool ApplyPaste(TTableData& tbl, TEditList& edits, const TPastePlan& plan, const std::vector<TRect>& sel,
                TPoint* refusedCell, std::wstring* error) {
    if (plan.kind == TPasteKind::pkNothing) return true;
    // Each way out below must end this update: EndUpdate(false) after a refused value,
    // EndUpdate(true) at the end.
    tbl.BeginUpdate();
    const size_t mark = edits.size();
    auto value = [&](int col, const std::wstring& text) {
        if (!text.empty()) return TVariant(text);
        // Empty text becomes NULL where the column allows it, otherwise an empty string that still
        // has to pass CheckCell.
        return tbl.cols[size_t(col - 1)].isNull ? TVariant() : TVariant(std::wstring());
    };
    auto put = [&](int col, int row, const std::wstring& text) {
        if (SetCellChecked(tbl, edits, col, row, value(col, text), error)) return true;
        // The first refused value undoes the whole paste: rows, cells and entries.
        tbl.EndUpdate(false);
        // Cutting back to the mark is enough, because a paste deletes no rows and so the list has
        // only grown since.
        edits.resize(mark);
        if (refusedCell) *refusedCell = TPoint{col, row};
        return false;
    };
    switch (plan.kind) {
        case TPasteKind::pkOverwrite:
            for (size_t i = 0; i < plan.rows.size(); ++i)
                for (size_t j = 0; j < plan.rows[i].size(); ++j) {
                    const int col = plan.target.left + int(j), row = plan.target.top + int(i);
                    // Target cells outside the data are passed over, not treated as refused.
                    if (col > tbl.ColsCnt() || row > tbl.RowsCnt() || col < 1 || row < 1) continue;
                    if (!put(col, row, plan.rows[i][j])) return false;
                }
            break;
        case TPasteKind::pkAppend:
            for (const auto& fields : plan.rows) {
                const int row = AddEditRow(tbl, edits) + 1;
                // Fields beyond the last column are dropped; columns without a field keep what
                // AddRow gave them.
                for (size_t j = 0; j < fields.size() && int(j) < tbl.ColsCnt(); ++j)
                    if (!put(int(j) + 1, row, fields[j])) return false;
            }
            break;
        case TPasteKind::pkFill:
            for (const TRect& s : sel) {
                const TRect r = ClampToData(tbl, s);
                for (int y = r.top; y <= r.bottom; ++y)
                    for (int x = r.left; x <= r.right; ++x)
                        if (!put(x, y, plan.rows[0][0])) return false;
            }
            break;
        default:
            break;
    }
    tbl.EndUpdate(true);
    return true;
}

} // namespace qv
