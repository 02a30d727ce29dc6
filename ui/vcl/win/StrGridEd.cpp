/*
 * Stores each cell's text and object pointer in two tables indexed [row][col], which have to stay
 * the size of the base grid's row and column counts; Fit brings them back to that size. Operations
 * on whole rows or columns edit both tables together, adjust the base count and the current cell
 * where needed, then refresh the lists handed out by Cols and Rows and report through
 * SelectionMoved. Painting goes through DisplayText, which formats a copy, while the in-place
 * editor reads and writes the raw text. FSyncing stops the lists and the cells from updating each
 * other in a loop.
 */
#include "ui/vcl/win/StrGridEd.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cwctype>

#include "foundation/TextRules.h"

namespace qv {

namespace {

// The text as a number: all of it, leading and trailing blanks aside.
bool AsNumber(const std::wstring& s, double& v) {
    // Only spaces are skipped by hand, and an empty or blank text is no number. " 12 " gives 12,
    // while "12 kg" fails because wcstod stops at the "k". An exponent form such as "1e3" also
    // counts, and the decimal mark is that of the C locale in force.
    const wchar_t* b = s.c_str();
    while (*b == L' ') ++b;
    if (!*b) return false;
    wchar_t* end = nullptr;
    v = std::wcstod(b, &end);
    while (end && *end == L' ') ++end;
    return end && !*end;
}

// The decimals a format such as "0.00" or "#,##0.0" asks for; -1 when it names none.
int FormatDecimals(const std::wstring& f) {
    // Only an empty format gives -1, which leaves the text as typed. "0" has no point and gives 0,
    // so the number is shown whole. After the point the count stops at the first character other
    // than 0 or #, so "0.0# kg" gives 2.
    const std::size_t dot = f.find(L'.');
    if (f.empty()) return -1;
    if (dot == std::wstring::npos) return 0;
    int n = 0;
    for (std::size_t i = dot + 1; i < f.size() && (f[i] == L'0' || f[i] == L'#'); ++i) ++n;
    return n;
}

} // namespace

QV_IMPLEMENT_CLASS(TrStringGridEd);
void TrStringGridEd::DefineProps(TClassBuilder<TrStringGridEd>& b) {
    // The counts go through the setters, so setting one as a property also resizes the cell tables
    // and refreshes the lists. The default of 1 for the fixed counts matches what the constructor
    // sets, so change the two together.
    b.Prop(L"ColCount", &TrStringGridEd::GetColCount, &TrStringGridEd::SetColCount).Default(5);
    b.Prop(L"RowCount", &TrStringGridEd::GetRowCount, &TrStringGridEd::SetRowCount).Default(5);
    b.Prop(L"FixedCols", &TrStringGridEd::GetFixedCols, &TrStringGridEd::SetFixedCols).Default(1);
    b.Prop(L"FixedRows", &TrStringGridEd::GetFixedRows, &TrStringGridEd::SetFixedRows).Default(1);
    b.Prop(L"ReadOnly", &TrStringGridEd::FReadOnly).Default(false);
    b.Prop(L"OnCanEdit", &TrStringGridEd::OnCanEdit);
    b.Prop(L"OnGetCellParams", &TrStringGridEd::OnGetCellParams);
    b.Prop(L"OnGetDataType", &TrStringGridEd::OnGetDataType);
    b.Prop(L"OnGetNumFormat", &TrStringGridEd::OnGetNumFormat);
    b.Prop(L"OnEllipsisClick", &TrStringGridEd::OnEllipsisClick);
    b.Prop(L"OnGetPickListItems", &TrStringGridEd::OnGetPickListItems);
    b.Prop(L"OnSelectionMoved", &TrStringGridEd::OnSelectionMoved);
}

TrStringGridEd::TrStringGridEd(TComponent* owner) : TDrawGrid(owner) {
    SetFixedCols(1);
    SetFixedRows(1);
    FOptions.Include(goEditing);
    // Runs last, so the tables have their full size before the first cell is touched.
    Fit();
}

TrStringGridEd::~TrStringGridEd() = default;

// New cells start empty with a null object, and cells beyond the counts are dropped from the end.
// A row or column taken out of the middle must therefore be erased from the tables before this
// runs, or the wrong data goes. The objects are plain pointers: dropping one does not delete it.
void TrStringGridEd::Fit() {
    FCells.resize(std::size_t(RowCount()));
    FObjects.resize(std::size_t(RowCount()));
    for (auto& r : FCells) r.resize(std::size_t(ColCount()));
    for (auto& r : FObjects) r.resize(std::size_t(ColCount()), nullptr);
}

void TrStringGridEd::Loaded() {
    TDrawGrid::Loaded();
    // Loading in the base may leave other counts than the constructor saw, so the tables are
    // fitted once more.
    Fit();
}

std::wstring TrStringGridEd::Cell(int col, int row) const {
    // The bounds are those of the tables, not of the grid's counts, so a read stays in range even
    // while the two differ in the middle of an operation.
    if (row < 0 || col < 0 || row >= int(FCells.size()) || col >= int(FCells[std::size_t(row)].size())) return {};
    return FCells[std::size_t(row)][std::size_t(col)];
}

void TrStringGridEd::SetCell(int col, int row, const std::wstring& text) {
    // Here the grid's counts decide, and Fit then makes sure that the tables really have the cell.
    if (row < 0 || col < 0 || row >= RowCount() || col >= ColCount()) return;
    Fit();
    FCells[std::size_t(row)][std::size_t(col)] = text;
    InvalidateCell(col, row);
    // Both lists are rebuilt on each call, so code that changes many cells writes to FCells
    // directly and syncs once at the end, as ClearEntireTable does.
    SyncLists();
}

TObject* TrStringGridEd::Object(int col, int row) const {
    if (row < 0 || col < 0 || row >= int(FObjects.size()) || col >= int(FObjects[std::size_t(row)].size()))
        return nullptr;
    return FObjects[std::size_t(row)][std::size_t(col)];
}

void TrStringGridEd::SetObject(int col, int row, TObject* obj) {
    if (row < 0 || col < 0 || row >= RowCount() || col >= ColCount()) return;
    Fit();
    FObjects[std::size_t(row)][std::size_t(col)] = obj;
}

// The lists handed out mirror the cells; a change made through one is written back.
void TrStringGridEd::SyncLists() {
    // Filling a list can fire its OnChange, whose handler writes to the cells. The flag makes that
    // handler return at once, so a half-filled list never overwrites the grid.
    if (FSyncing) return;
    FSyncing = true;
    if (FColList && FColListIndex >= 0) {
        FColList->Clear();
        for (int r = 0; r < RowCount(); ++r) FColList->Add(Cell(FColListIndex, r));
    }
    if (FRowList && FRowListIndex >= 0) {
        FRowList->Clear();
        for (int c = 0; c < ColCount(); ++c) FRowList->Add(Cell(c, FRowListIndex));
    }
    FSyncing = false;
}

// There is one column list for the whole grid, and the grid owns it. A later call with another
// column points the same list at that column, so a pointer kept from an earlier call then shows
// the new one.
TStrings* TrStringGridEd::Cols(int col) {
    if (col < 0 || col >= ColCount()) throw std::out_of_range("grid column index out of range");
    if (!FColList) {
        FColList = std::make_unique<TStringList>();
        // The handler looks up FColListIndex when it runs instead of capturing col, so it stays
        // right after the list has been pointed elsewhere.
        FColList->OnChange = [this](TObject*) {
            if (FSyncing || FColListIndex < 0) return;
            FSyncing = true;
            // Every row is written. With 5 rows and a list cut to 3 entries, rows 3 and 4 become
            // empty; entries past the last row are ignored.
            for (int r = 0; r < RowCount(); ++r)
                FCells[std::size_t(r)][std::size_t(FColListIndex)] =
                    r < FColList->Count() ? FColList->Get(r) : std::wstring();
            FSyncing = false;
            Invalidate();
            // Called after the flag is cleared, or it would do nothing. It updates the row list
            // too and brings this list back to one entry per row.
            SyncLists();
        };
    }
    FColListIndex = col;
    SyncLists();
    return FColList.get();
}

// Works as Cols does, with a single list that is pointed at the row asked for last.
TStrings* TrStringGridEd::Rows(int row) {
    if (row < 0 || row >= RowCount()) throw std::out_of_range("grid row index out of range");
    if (!FRowList) {
        FRowList = std::make_unique<TStringList>();
        FRowList->OnChange = [this](TObject*) {
            if (FSyncing || FRowListIndex < 0) return;
            FSyncing = true;
            for (int c = 0; c < ColCount(); ++c)
                FCells[std::size_t(FRowListIndex)][std::size_t(c)] =
                    c < FRowList->Count() ? FRowList->Get(c) : std::wstring();
            FSyncing = false;
            Invalidate();
            SyncLists();
        };
    }
    FRowListIndex = row;
    SyncLists();
    return FRowList.get();
}

void TrStringGridEd::SetColCount(int n) {
    TDrawGrid::SetColCount(n);
    Fit();
    // A list whose column is gone is detached: it keeps its old texts, and changes to it no longer
    // reach the cells.
    if (FColListIndex >= ColCount()) FColListIndex = -1;
    SyncLists();
}

void TrStringGridEd::SetRowCount(int n) {
    TDrawGrid::SetRowCount(n);
    Fit();
    if (FRowListIndex >= RowCount()) FRowListIndex = -1;
    SyncLists();
    SelectionMoved();
}

void TrStringGridEd::SetEditorMode(bool on) {
    if (on)
        ShowEditor(true);
    else
        HideEditor(true);
}

void TrStringGridEd::ClearEntireTable(bool includingFixedCells) {
    HideEditor(false);
    for (int r = 0; r < RowCount(); ++r)
        for (int c = 0; c < ColCount(); ++c) {
            // A cell is fixed if either its row or its column is. With one fixed row and one fixed
            // column, the cell at column 3, row 0 keeps its text unless the fixed cells are
            // included.
            if (!includingFixedCells && (r < FixedRows() || c < FixedCols())) continue;
            FCells[std::size_t(r)][std::size_t(c)].clear();
            FObjects[std::size_t(r)][std::size_t(c)] = nullptr;
        }
    Invalidate();
    SyncLists();
    SelectionMoved();
}

void TrStringGridEd::InsertRowEx(int row, bool activate) {
    HideEditor(true);
    // An index equal to RowCount is allowed and appends. A smaller one than FixedRows moves down
    // to the first data row.
    row = std::clamp(row, FixedRows(), RowCount());
    const int cur = Row();
    // The base setter is called directly because this class's own would run Fit first and add an
    // empty row at the end; the insert below would then make one row too many, and the next Fit
    // would cut off the last row's data.
    TDrawGrid::SetRowCount(RowCount() + 1);
    FCells.insert(FCells.begin() + row, std::vector<std::wstring>(std::size_t(ColCount())));
    FObjects.insert(FObjects.begin() + row, std::vector<TObject*>(std::size_t(ColCount()), nullptr));
    Fit();
    // the current row keeps its data unless the new row is made current
    if (activate)
        FRow = row;
    else if (cur >= row)
        FRow = cur + 1;
    FocusCell(Col(), FRow);
    Invalidate();
    SyncLists();
    SelectionMoved();
}

void TrStringGridEd::DeleteRowEx(int row) {
    // Fixed rows cannot be deleted, and an index outside the grid is ignored.
    if (row < FixedRows() || row >= RowCount()) return;
    HideEditor(false);
    if (RowCount() - FixedRows() <= 1) {
        // the last data row is emptied, not removed: a grid keeps a row to type into
        for (auto& c : FCells[std::size_t(row)]) c.clear();
        for (auto& o : FObjects[std::size_t(row)]) o = nullptr;
    } else {
        // The row leaves the tables before the count shrinks, so Fit finds the right size and cuts
        // nothing off the end.
        FCells.erase(FCells.begin() + row);
        FObjects.erase(FObjects.begin() + row);
        const int cur = Row();
        TDrawGrid::SetRowCount(RowCount() - 1);
        Fit();
        // With row 4 current, deleting row 2 makes row 3 current, which holds the same data. If
        // the current row itself is deleted, the next one takes its place, and the clamp steps
        // back when it was the last.
        if (cur > row) FRow = cur - 1;
        FRow = std::clamp(FRow, FixedRows(), RowCount() - 1);
    }
    Invalidate();
    SyncLists();
    SelectionMoved();
}

// The index to is where the row ends up. With A, B, C, D in rows 1 to 4, moving 1 to 3 first
// leaves B, C, D and then inserts at 3, giving B, C, A, D. Both indexes must be data rows.
void TrStringGridEd::MoveRowEx(int from, int to) {
    if (from < FixedRows() || to < FixedRows() || from >= RowCount() || to >= RowCount() || from == to) return;
    HideEditor(true);
    auto cells = std::move(FCells[std::size_t(from)]);
    auto objs = std::move(FObjects[std::size_t(from)]);
    FCells.erase(FCells.begin() + from);
    FObjects.erase(FObjects.begin() + from);
    FCells.insert(FCells.begin() + to, std::move(cells));
    FObjects.insert(FObjects.begin() + to, std::move(objs));
    if (FRow == from) FRow = to;
    Invalidate();
    SyncLists();
    SelectionMoved();
}

void TrStringGridEd::InsertColumnEx(int col, bool activate) {
    HideEditor(true);
    col = std::clamp(col, FixedCols(), ColCount());
    const int cur = Col();
    // The base setter again, for the same reason as in InsertRowEx: the tables must still have the
    // old width when the new column goes in.
    TDrawGrid::SetColCount(ColCount() + 1);
    for (auto& r : FCells) r.insert(r.begin() + col, std::wstring());
    for (auto& r : FObjects) r.insert(r.begin() + col, nullptr);
    Fit();
    if (activate)
        FCol = col;
    else if (cur >= col)
        FCol = cur + 1;
    FocusCell(FCol, Row());
    Invalidate();
    SyncLists();
    SelectionMoved();
}

void TrStringGridEd::DeleteColumnEx(int col) {
    // Unlike the last data row, which is emptied, the last data column is left untouched.
    if (col < FixedCols() || col >= ColCount() || ColCount() - FixedCols() <= 1) return;
    HideEditor(false);
    for (auto& r : FCells) r.erase(r.begin() + col);
    for (auto& r : FObjects) r.erase(r.begin() + col);
    const int cur = Col();
    TDrawGrid::SetColCount(ColCount() - 1);
    Fit();
    if (cur > col) FCol = cur - 1;
    FCol = std::clamp(FCol, FixedCols(), ColCount() - 1);
    Invalidate();
    SyncLists();
    SelectionMoved();
}

// As with rows, to is the final index, and fixed columns neither move nor give up their place.
void TrStringGridEd::MoveColumnEx(int from, int to) {
    if (from < FixedCols() || to < FixedCols() || from >= ColCount() || to >= ColCount() || from == to) return;
    for (auto& r : FCells) {
        auto v = std::move(r[std::size_t(from)]);
        r.erase(r.begin() + from);
        r.insert(r.begin() + to, std::move(v));
    }
    for (auto& r : FObjects) {
        TObject* v = r[std::size_t(from)];
        r.erase(r.begin() + from);
        r.insert(r.begin() + to, v);
    }
    MoveColumn(from, to); // the widths and the current column go with it
    SyncLists();
    SelectionMoved();
}

// Sorts a list of row indexes first and rearranges the two tables afterwards, so texts and objects
// stay together. Fixed rows keep their place, and fewer than two data rows leave nothing to do.
void TrStringGridEd::SortData(int col, bool desc, bool resetSelection) {
    if (col < 0 || col >= ColCount() || RowCount() - FixedRows() < 2) return;
    HideEditor(true);
    const std::size_t first = std::size_t(FixedRows());
    std::vector<std::size_t> order(FCells.size() - first);
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = first + i;
    // The type of the column's first data cell decides for the whole column. Every type but
    // sgdText tries a comparison by value, and a pair in which either text is no number is
    // compared as text.
    const bool numeric = DataType(col, FixedRows()) != sgdText;
    auto less = [&](std::size_t a, std::size_t b) {
        const std::wstring &x = FCells[a][std::size_t(col)], &y = FCells[b][std::size_t(col)];
        double dx = 0, dy = 0;
        if (numeric && AsNumber(x, dx) && AsNumber(y, dy)) return dx < dy;
        return CompareIdentText(x, y) < 0;
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return desc ? less(b, a) : less(a, b); });
    std::vector<std::vector<std::wstring>> cells(FCells.begin(), FCells.begin() + std::ptrdiff_t(first));
    std::vector<std::vector<TObject*>> objs(FObjects.begin(), FObjects.begin() + std::ptrdiff_t(first));
    int newRow = FRow;
    for (std::size_t i = 0; i < order.size(); ++i) {
        // With one fixed row and an order of 3, 1, 2, a current row of 3 is found at i = 0 and
        // becomes row 1.
        if (int(order[i]) == FRow) newRow = int(first + i);
        cells.push_back(std::move(FCells[order[i]]));
        objs.push_back(FObjects[order[i]]);
    }
    FCells = std::move(cells);
    FObjects = std::move(objs);
    FRow = resetSelection ? FixedRows() : newRow;
    FocusCell(Col(), FRow);
    Invalidate();
    SyncLists();
    SelectionMoved();
}

// A space counts as content, and a row outside the grid counts as empty because Cell returns an
// empty text for it.
bool TrStringGridEd::RowEmpty(int row) const {
    for (int c = FixedCols(); c < ColCount(); ++c)
        if (!Cell(c, row).empty()) return false;
    return true;
}

TrStringGridEdDataType TrStringGridEd::DataType(int col, int row) {
    TrStringGridEdDataType t = sgdText;
    if (OnGetDataType) OnGetDataType(this, col, row, t);
    return t;
}

// Only the returned copy is formatted; the cell keeps what was typed. Fixed cells and texts that
// are no number come back unchanged.
std::wstring TrStringGridEd::DisplayText(int col, int row) {
    std::wstring text = Cell(col, row);
    if (col < FixedCols() || row < FixedRows()) return text;
    const TrStringGridEdDataType t = DataType(col, row);
    double v = 0;
    if ((t == sgdNumber || t == sgdInteger) && AsNumber(text, v)) {
        // An integer starts from "0", so "2.7" shows as "3" when no handler changes the format. A
        // number starts from an empty format and shows as typed until a handler names one; with
        // "0.00", "3.14159" shows as "3.14".
        std::wstring format = t == sgdInteger ? L"0" : L"";
        if (OnGetNumFormat) OnGetNumFormat(this, col, row, format);
        const int decimals = FormatDecimals(format);
        if (decimals >= 0) {
            wchar_t buf[64];
            std::swprintf(buf, 64, L"%.*f", std::min(decimals, 15), v);
            text = buf;
        }
    }
    return text;
}

TEditStyle TrStringGridEd::StyleOf(int col, int row) {
    // FReadOnly only sets the starting answer. The handler has the last word and may open a cell
    // of a read-only grid or close one of an editable grid.
    bool can = !FReadOnly;
    if (OnCanEdit) OnCanEdit(this, col, row, can);
    if (!can) return esNone;
    return TDrawGrid::StyleOf(col, row);
}

void TrStringGridEd::GetEditText(int col, int row, std::wstring& text) {
    // The editor gets the raw text, not the painted one, so editing does not lose decimals that
    // the format hides.
    text = Cell(col, row);
    TDrawGrid::GetEditText(col, row, text);
}

void TrStringGridEd::SetEditText(int col, int row, const std::wstring& value) {
    SetCell(col, row, value);
    TDrawGrid::SetEditText(col, row, value);
    SelectionMoved(); // a row that was empty may not be now
}

void TrStringGridEd::GetPickList(int col, int row, std::vector<std::wstring>& items) {
    TDrawGrid::GetPickList(col, row, items);
    if (!OnGetPickListItems) return;
    TStringList list;
    for (const auto& s : items) list.Add(s);
    // The handler may fill the list it is given, point to one of its own, or set null to keep the
    // base's items. The entries are copied out and the list is not deleted here, so a handler's
    // own list stays its own.
    TStringList* given = &list;
    OnGetPickListItems(this, col, row, given);
    if (!given) return;
    items.clear();
    for (int i = 0; i < given->Count(); ++i) items.push_back(given->Get(i));
}

void TrStringGridEd::EditButtonClick() {
    TDrawGrid::EditButtonClick();
    if (OnEllipsisClick) OnEllipsisClick(this, Col(), Row());
}

void TrStringGridEd::CellMoved() { SelectionMoved(); }

void TrStringGridEd::SelectionMoved() {
    if (OnSelectionMoved) OnSelectionMoved(this);
}

void TrStringGridEd::DefaultDrawCell(HDC dc, int col, int row, const RECT& r, TGridDrawState st) {
    const bool fixed = st.Contains(gdFixed);
    TColor bg = fixed ? clBtnFace : FColor;
    bool highlight = !fixed && st.Contains(gdSelected) && Focused();
    TFont font;
    // The handler gets a copy of the font, so what it changes applies to this cell only.
    font.Assign(*Font());
    if (OnGetCellParams) OnGetCellParams(this, col, row, &font, bg, highlight);
    // Comes after the handler, so a highlighted cell loses any background the handler chose. To
    // show its own colour on a selected cell, the handler must also turn the highlight off.
    if (highlight) bg = clHighlight;
    HBRUSH b = ::CreateSolidBrush(ColorToRGB(bg));
    ::FillRect(dc, &r, b);
    ::DeleteObject(b);
    if (fixed) {
        RECT e = r;
        ::DrawEdge(dc, &e, BDR_RAISEDINNER, BF_RECT);
    }
    const std::wstring text = DisplayText(col, row);
    if (text.empty()) return;
    // The old font goes back into the device context at the end, because the one selected here
    // belongs to a local object.
    HGDIOBJ old = ::SelectObject(dc, font.Handle());
    ::SetTextColor(dc, ColorToRGB(highlight ? TColor(clSystemColor | COLOR_HIGHLIGHTTEXT) : font.FColor));
    RECT t{r.left + 3, r.top, r.right - 3, r.bottom};
    const TrStringGridEdDataType type = fixed ? sgdText : DataType(col, row);
    const UINT align = type == sgdNumber || type == sgdInteger ? DT_RIGHT : DT_LEFT;
    ::DrawTextW(dc, text.c_str(), int(text.size()), &t, align | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    ::SelectObject(dc, old);
}

} // namespace qv
