/*
 * Keeps the list of sort keys and reorders a result's display rows by it. GridSorting updates
 * sortCols together with the sort mark of each column; GridSort reads the keys into memory, sorts
 * an index list and then applies it through SwapRows.
 */
#include "exec/results/GridSort.h"

#include <algorithm>
#include <numeric>

#include "foundation/TextRules.h"

namespace qv {

int CompareGridValues(const TGridSortValue& a, const TGridSortValue& b) {
    const bool an = a.kind == TGridSortValue::svNumber, bn = b.kind == TGridSortValue::svNumber;
    if (an && bn) return a.num < b.num ? -1 : a.num > b.num ? 1 : 0;
    if (an) return 1;
    if (bn) return -1;
    // Wide and 8-bit texts alike: the one locale-independent case fold of names and texts.
    const int c = CompareIdentText(a.text, b.text);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

bool GridSorting(std::vector<TTableCol>& cols, std::vector<TPoint>& sortCols, int colId, int sortId, bool multi) {
    if (sortId > 2 || sortId < 0) sortId = 0;
    if (colId < 1 || colId >= int(cols.size())) return false;
    if (multi) {
        auto it = std::find_if(sortCols.begin(), sortCols.end(), [&](const TPoint& p) { return p.x == colId; });
        if (it == sortCols.end()) {
            if (sortId == 0) return false;
            sortCols.push_back({colId, sortId});
        } else if (sortId == 0)
            sortCols.erase(it);
        else
            it->y = sortId;
        cols[size_t(colId)].sort = std::uint8_t(sortId);
        return true;
    }
    // Index 0 is left alone: column ids start at 1, as the range check above demands.
    for (size_t i = 1; i < cols.size(); ++i) cols[i].sort = int(i) == colId ? std::uint8_t(sortId) : 0;
    sortCols.clear();
    if (sortId != 0) sortCols.push_back({colId, sortId});
    return true;
}

void GridSort(IGridSortRows& rows, const std::vector<TPoint>& sortCols) {
    const int n = rows.RowCount();
    if (n < 2) return;
    // Without sort columns there is still one key per row, its raw id, which brings back the fetch
    // order.
    const size_t nk = std::max<size_t>(1, sortCols.size());
    // Every key value is read once, row by row: the order a store reads fastest.
    std::vector<TGridSortValue> keys(static_cast<size_t>(n) * nk);
    for (int r = 0; r < n; ++r) {
        if (sortCols.empty()) {
            TGridSortValue& v = keys[size_t(r)];
            v.kind = TGridSortValue::svNumber;
            v.num = rows.RawId(r);
            continue;
        }
        for (size_t k = 0; k < nk; ++k) keys[size_t(r) * nk + k] = rows.Value(sortCols[k].x, r);
    }
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        for (size_t k = 0; k < nk; ++k) {
            int c = CompareGridValues(keys[size_t(a) * nk + k], keys[size_t(b) * nk + k]);
            // Negating is enough for descending order, since the result is -1, 0 or 1; ties stay 0
            // and keep their order.
            if (!sortCols.empty() && sortCols[k].y == 2) c = -c;
            if (c) return c < 0;
        }
        return false;
    });
    // Display row i takes the row now at order[i]: follow where each row went, one swap a place.
    std::vector<int> at(static_cast<size_t>(n)), pos(static_cast<size_t>(n));
    std::iota(at.begin(), at.end(), 0);
    std::iota(pos.begin(), pos.end(), 0);
    for (int i = 0; i < n; ++i) {
        // at[i] is the original row now at place i, pos the reverse; both must follow each swap.
        // With order {2, 0, 1}, place 0 swaps with 2, then original row 0 is found at 2 and
        // swapped into place 1, after which row 1 already sits at place 2.
        const int want = order[size_t(i)], j = pos[size_t(want)];
        if (j == i) continue;
        rows.SwapRows(i, j);
        const int moved = at[size_t(i)];
        std::swap(at[size_t(i)], at[size_t(j)]);
        pos[size_t(want)] = i;
        pos[size_t(moved)] = j;
    }
}

} // namespace qv
