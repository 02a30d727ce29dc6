/*
 * Groups the rows of a cube by the members on both axes and keeps running aggregates for each
 * combination and its totals. Build does this in two passes, first finding and ranking the
 * combinations, then adding the values. Value looks a cell up by row and column rank, ValueText
 * formats it, and Layout assembles these texts with headers into a table. The results belong to
 * the fields and measures present at Build, so a change to those lists calls for another Build
 * before reading. SuggestSlice only fills the lists.
 */
#include "ui/pivot/PivotSlice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace qv {

const wchar_t* PivotAggName(TPivotAgg a) {
    switch (a) {
        case paCount:
            return L"Count";
        case paAverage:
            return L"Average";
        case paMin:
            return L"Min";
        case paMax:
            return L"Max";
        default:
            return L"Sum";
    }
}

// NULLs leave the cell untouched, and values that are not numbers raise count alone, so a text
// field can be counted but yields no sum.
void TPivotAggCell::Add(bool isValue, bool isNumber, double v) {
    if (!isValue) return;
    ++count;
    if (!isNumber) return;
    // The first number sets both bounds; comparing with the initial 0 instead would give 0 as the
    // minimum of 4.5 and 10.5.
    if (numbers == 0 || v < min) min = v;
    if (numbers == 0 || v > max) max = v;
    sum += v;
    ++numbers;
}

bool TPivotAggCell::Value(TPivotAgg a, double& out) const {
    switch (a) {
        case paCount:
            // A count has a value even at 0, so a cell whose rows are all NULL reads 0 here while
            // its sum has no value.
            out = double(count);
            return true;
        case paSum:
            out = sum;
            return numbers > 0;
        case paAverage:
            out = numbers ? sum / double(numbers) : 0;
            return numbers > 0;
        case paMin:
            out = min;
            return numbers > 0;
        case paMax:
            out = max;
            return numbers > 0;
    }
    return false;
}

namespace {

// Adding 1 turns the total index -1 into 0, so totals and ordinary cells never share a key: (-1,
// -1) gives 0, and (0, -1) gives 1 in the upper half and 0 in the lower.
std::uint64_t CellKey(int r, int c) { return (std::uint64_t(std::uint32_t(r + 1)) << 32) | std::uint32_t(c + 1); }

std::wstring FormatNumber(double v, bool integral) {
    wchar_t b[64];
    // The field type alone does not drop the decimals; the value must be whole and below 1e15 in
    // size too. So 12 becomes 12 when integral is set, and 7.5 becomes 7.50.
    if (integral && std::fabs(v) < 1e15 && v == std::floor(v))
        std::swprintf(b, 64, L"%.0f", v);
    else
        std::swprintf(b, 64, L"%.2f", v);
    return b;
}

// Combination ids in first-seen order, sorted afterwards by member indices.
struct TKeyIndex {
    std::map<std::vector<std::int32_t>, int> ids;
    std::vector<std::vector<std::int32_t>> keys;
    int Id(const std::vector<std::int32_t>& k) {
        // The new id is the number of keys so far; emplace ignores it when the combination is
        // already known, and the old id is returned.
        auto [it, added] = ids.emplace(k, int(keys.size()));
        if (added) keys.push_back(k);
        return it->second;
    }
};

} // namespace

void TPivotSlice::Build() {
    rowKeys_.clear();
    colKeys_.clear();
    cellIndex_.clear();
    cells_.clear();
    // The old results are already gone here, so a slice over an inactive cube has no keys and no
    // values.
    if (!cube_.Active()) return;
    const size_t nm = measures.size();
    TKeyIndex rk, ck;
    std::vector<std::int32_t> key;
    std::vector<std::pair<int, int>> rowCells(size_t(cube_.RowCount()));
    // The keys first (their order gives the ids), then the cells.
    for (int row = 0; row < cube_.RowCount(); ++row) {
        key.clear();
        for (int f : rowFields) key.push_back(cube_.MemberOf(f, row));
        const int r = rk.Id(key);
        key.clear();
        for (int f : colFields) key.push_back(cube_.MemberOf(f, row));
        rowCells[size_t(row)] = {r, ck.Id(key)};
    }
    // map's order is the sorted order: renumber
    std::vector<int> rRank(rk.keys.size()), cRank(ck.keys.size());
    int i = 0;
    for (auto& [k, id] : rk.ids) {
        rRank[size_t(id)] = i++;
        rowKeys_.push_back(k);
    }
    i = 0;
    for (auto& [k, id] : ck.ids) {
        cRank[size_t(id)] = i++;
        colKeys_.push_back(k);
    }
    // Indices, not pointers: adding a cell may move the others.
    auto cellsOf = [&](int r, int c) -> size_t {
        auto [it, added] = cellIndex_.emplace(CellKey(r, c), cells_.size());
        // Each combination owns nm neighbouring cells, one per measure, and the index points at
        // the first of them.
        if (added) cells_.resize(cells_.size() + nm);
        return it->second;
    };
    constexpr size_t kNone = size_t(-1);
    // Without column fields each row combination has a single column, which already is its total,
    // so no second cell is kept; likewise for rows. Cell makes up for this when it is asked for
    // -1.
    const bool rowTotals = !colFields.empty(), colTotals = !rowFields.empty();
    for (int row = 0; row < cube_.RowCount(); ++row) {
        const int r = rRank[size_t(rowCells[size_t(row)].first)], c = cRank[size_t(rowCells[size_t(row)].second)];
        // A row feeds up to four blocks: its own, its row total, its column total and the grand
        // total. Totals are thus built from the values themselves, which keeps averages, minimums
        // and maximums right.
        const size_t targets[4] = {cellsOf(r, c), rowTotals ? cellsOf(r, -1) : kNone,
                                   colTotals ? cellsOf(-1, c) : kNone,
                                   rowTotals && colTotals ? cellsOf(-1, -1) : kNone};
        for (size_t m = 0; m < nm; ++m) {
            const int f = measures[m].field;
            double v = 0;
            const bool isValue = !cube_.Member(f, cube_.MemberOf(f, row)).IsEmpty();
            const bool isNumber = cube_.Number(f, row, v);
            for (size_t t : targets)
                if (t != kNone) cells_[t + m].Add(isValue, isNumber, v);
        }
    }
}

const TPivotAggCell* TPivotSlice::Cell(int r, int c) const {
    // An axis without fields has one combination, which is its own total.
    if (r == -1 && rowFields.empty()) r = 0;
    if (c == -1 && colFields.empty()) c = 0;
    auto it = cellIndex_.find(CellKey(r, c));
    // Points at the first cell of the block, to be indexed by measure, and is good until the next
    // Build. Null means that no cube row has this combination.
    return it == cellIndex_.end() ? nullptr : &cells_[it->second];
}

bool TPivotSlice::Value(int r, int c, int m, double& v) const {
    // With no measures every m is refused here, before Cell could take the address of an element
    // of the empty cells_.
    if (m < 0 || m >= int(measures.size())) return false;
    const TPivotAggCell* cell = Cell(r, c);
    return cell && cell[m].Value(measures[size_t(m)].agg, v);
}

std::wstring TPivotSlice::ValueText(int r, int c, int m) const {
    double v = 0;
    if (!Value(r, c, m, v)) return {};
    const TPivotMeasure& ms = measures[size_t(m)];
    // A count is always whole and an average never treated so; sum, minimum and maximum follow the
    // type of their field.
    const bool integral = ms.agg == paCount || (ms.agg != paAverage && cube_.Field(ms.field).type == pftInteger);
    return FormatNumber(v, integral);
}

std::wstring TPivotSlice::MeasureCaption(int m) const {
    const TPivotMeasure& ms = measures[size_t(m)];
    return std::wstring(PivotAggName(ms.agg)) + L" of " + cube_.Field(ms.field).name;
}

namespace {
std::wstring JoinKey(const TPivotCube& cube, const std::vector<int>& fields, const std::vector<std::int32_t>& key) {
    std::wstring s;
    for (size_t i = 0; i < key.size(); ++i) s += (i ? L" / " : L"") + cube.MemberText(fields[i], key[i]);
    return s;
}
} // namespace

std::wstring TPivotSlice::RowKeyText(int k) const { return JoinKey(cube_, rowFields, RowKey(k)); }
std::wstring TPivotSlice::ColKeyText(int k) const { return JoinKey(cube_, colFields, ColKey(k)); }

TPivotLayout TPivotSlice::Layout() const {
    TPivotLayout L;
    // Without measures one blank column per combination remains, so the table keeps its shape.
    const int nm = std::max(1, int(measures.size()));
    const int nCol = ColKeyCount() + (colFields.empty() ? 0 : 1); // + the total column
    const int nRow = RowKeyCount() + (rowFields.empty() ? 0 : 1);
    L.headerCols = std::max(1, int(rowFields.size()));
    // One row per column field and a last one for the measure captions. Row field names share that
    // last row, so they never overwrite the column field names above it.
    L.headerRows = int(colFields.size()) + 1;
    L.cols = L.headerCols + nCol * nm;
    L.rows = L.headerRows + nRow;
    L.cells.resize(size_t(L.cols) * size_t(L.rows));
    auto at = [&](int c, int r) -> TPivotLayoutCell& { return L.cells[size_t(r) * size_t(L.cols) + size_t(c)]; };
    for (int r = 0; r < L.headerRows; ++r)
        for (int c = 0; c < L.headerCols; ++c) at(c, r).kind = TPivotLayoutCell::lkCorner;
    // Column field names beside their header rows, row field names above the row headers.
    for (size_t i = 0; i < colFields.size(); ++i) at(L.headerCols - 1, int(i)).text = cube_.Field(colFields[i]).name;
    for (size_t i = 0; i < rowFields.size(); ++i) at(int(i), L.headerRows - 1).text = cube_.Field(rowFields[i]).name;
    // The headers below need at least one measure to caption, so the table ends here with its
    // field names and blank cells.
    if (measures.empty()) return L;
    for (int k = 0; k < nCol; ++k) {
        // Can be true only if there are column fields, since nCol has no extra block otherwise.
        const bool total = k == ColKeyCount();
        for (size_t f = 0; f < colFields.size(); ++f) {
            TPivotLayoutCell& h = at(L.headerCols + k * nm, int(f));
            h.kind = total ? TPivotLayoutCell::lkTotalHeader : TPivotLayoutCell::lkColHeader;
            if (total) {
                if (f == 0) h.text = L"Total";
            } else if (k == 0 || ColKey(k - 1)[f] != ColKey(k)[f] ||
                       (f > 0 && ColKey(k - 1)[f - 1] != ColKey(k)[f - 1])) {
                h.text = cube_.MemberText(colFields[f], ColKey(k)[f]);
            }
            // The other measure columns of the block take the kind but no text, so the member is
            // written once above them.
            for (int m = 1; m < nm; ++m) at(L.headerCols + k * nm + m, int(f)).kind = h.kind;
        }
        for (int m = 0; m < nm; ++m) {
            TPivotLayoutCell& h = at(L.headerCols + k * nm + m, L.headerRows - 1);
            h.kind = total ? TPivotLayoutCell::lkTotalHeader : TPivotLayoutCell::lkColHeader;
            h.text = MeasureCaption(m);
        }
    }
    for (int j = 0; j < nRow; ++j) {
        const bool totalRow = j == RowKeyCount();
        const int r = L.headerRows + j;
        // Runs once even without row fields, so that the single header column gets its kind; its
        // text stays blank.
        for (size_t f = 0; f < std::max<size_t>(rowFields.size(), 1); ++f) {
            TPivotLayoutCell& h = at(int(f), r);
            h.kind = totalRow ? TPivotLayoutCell::lkTotalHeader : TPivotLayoutCell::lkRowHeader;
            if (rowFields.empty()) continue;
            if (totalRow) {
                if (f == 0) h.text = L"Total";
            } else if (j == 0 || RowKey(j - 1)[f] != RowKey(j)[f] ||
                       (f > 0 && RowKey(j - 1)[f - 1] != RowKey(j)[f - 1])) {
                h.text = cube_.MemberText(rowFields[f], RowKey(j)[f]);
            }
        }
        for (int k = 0; k < nCol; ++k)
            for (int m = 0; m < nm; ++m) {
                const bool totalCol = k == ColKeyCount();
                TPivotLayoutCell& v = at(L.headerCols + k * nm + m, r);
                v.kind = totalRow || totalCol ? TPivotLayoutCell::lkTotal : TPivotLayoutCell::lkValue;
                v.right = true;
                // The table's last row and column are asked for as -1, the total index of Value.
                v.text = ValueText(totalRow ? -1 : j, totalCol ? -1 : k, m);
            }
    }
    return L;
}

void SuggestSlice(TPivotSlice& s) {
    const TPivotCube& c = s.Cube();
    s.rowFields.clear();
    s.colFields.clear();
    s.measures.clear();
    if (c.FieldCount() == 0) return;
    std::vector<int> dims;
    for (int f = 0; f < c.FieldCount(); ++f)
        if (!c.IsNumeric(f) && c.MemberCount(f) >= 2) dims.push_back(f);
    // Stable, so fields with equally many members keep the cube's order and the suggestion does
    // not vary.
    std::stable_sort(dims.begin(), dims.end(), [&](int a, int b) { return c.MemberCount(a) < c.MemberCount(b); });
    if (!dims.empty()) s.rowFields.push_back(dims[0]);
    if (dims.size() > 1) s.colFields.push_back(dims[1]);
    for (int f = 0; f < c.FieldCount(); ++f)
        if (c.IsNumeric(f)) {
            s.measures.push_back({f, paSum});
            break;
        }
    if (s.measures.empty()) s.measures.push_back({0, paCount});
}

} // namespace qv
