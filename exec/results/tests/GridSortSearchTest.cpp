/*
 * Checks sorting and searching of a result grid without a real grid or database. The sort tests
 * run over a fake row source that keeps the fetched rows fixed and lets the sorter swap only an
 * index, so the resulting order can be read as a list of raw ids. That source also counts reads
 * and swaps, which lets one test put a limit on the sorter's work. The search tests walk a small
 * table of texts through a match callback and compare the visited cells, in order, as one string.
 * Sort columns count from 1, since column 0 is the row header; search scopes and callbacks count
 * from 0, but the cells found are reported from 1.
 */
#include <gtest/gtest.h>

#include <optional>

#include "exec/results/GridSearch.h"
#include "exec/results/GridSort.h"

namespace qv {
namespace {

// A result of fetched rows behind an index: sorting may only swap the index.
struct TFakeRows : IGridSortRows {
    struct Row {
        int raw;
        std::vector<std::optional<double>> nums;        // per column; nullopt: use text
        std::vector<std::optional<std::wstring>> texts; // nullopt with no number: NULL
    };
    std::vector<Row> data;
    std::vector<int> index; // display row -> raw id
    // Counters that the sorter raises through SwapRows and Value. A test that checks them has to
    // do so before it reads values itself.
    int swaps = 0, reads = 0;
    int RowCount() override { return int(index.size()); }
    // The row is a display row and goes through the index, so the answer changes after a swap. The
    // column counts from 1, hence the col - 1. A cell with neither number nor text gives the
    // default value, which is how a NULL looks to the sorter.
    TGridSortValue Value(int col, int row) override {
        ++reads;
        const Row& r = data[size_t(index[size_t(row)])];
        TGridSortValue v;
        if (r.nums[size_t(col - 1)]) {
            v.kind = TGridSortValue::svNumber;
            v.num = *r.nums[size_t(col - 1)];
        } else if (r.texts[size_t(col - 1)])
            v.text = *r.texts[size_t(col - 1)];
        return v;
    }
    // The raw id is the fetch position and moves with its row, so the fetch order can be found
    // again after any number of swaps.
    int RawId(int row) override { return index[size_t(row)]; }
    void SwapRows(int a, int b) override {
        ++swaps;
        std::swap(index[size_t(a)], index[size_t(b)]);
    }
    // The number goes to column 1 and the text to column 2, never both to one column. A row added
    // without a number therefore has a NULL in column 1 even if it has a text.
    void Add(std::optional<double> n, std::optional<std::wstring> t) {
        data.push_back({int(data.size()), {n, std::nullopt}, {std::nullopt, t}});
        index.push_back(int(index.size()));
    }
    std::vector<int> Order() const { return index; }
};

TEST(GridSort, ValuesCompareNumbersByValueTextsWithoutCaseAndNumbersAboveTexts) {
    auto num = [](double d) {
        TGridSortValue v;
        v.kind = TGridSortValue::svNumber;
        v.num = d;
        return v;
    };
    auto txt = [](const wchar_t* s) {
        TGridSortValue v;
        v.text = s;
        return v;
    };
    EXPECT_LT(CompareGridValues(num(9), num(10)), 0);      // not "10" < "9"
    EXPECT_GT(CompareGridValues(num(-1), txt(L"zzz")), 0); // a number is greater than any text
    EXPECT_LT(CompareGridValues(txt(L"zzz"), num(-1)), 0);
    EXPECT_EQ(CompareGridValues(txt(L"abc"), txt(L"ABC")), 0);
    EXPECT_LT(CompareGridValues(txt(L""), txt(L"a")), 0); // NULL reads as empty text
}

TEST(GridSort, SortingCyclesAndAddsKeysWithCtrl) {
    std::vector<TTableCol> cols(4);
    std::vector<TPoint> keys;
    // The sort mark clicked three times: ascending, descending, none.
    for (int expected : {1, 2, 0}) {
        // The next state is worked out from the present one: 0 gives 1, 1 gives 2, and 2 would
        // give 3, which is above 2 and so becomes 0.
        EXPECT_TRUE(GridSorting(cols, keys, 2, cols[2].sort + 1 > 2 ? 0 : cols[2].sort + 1, false));
        EXPECT_EQ(cols[2].sort, expected);
        EXPECT_EQ(keys.size(), expected ? 1u : 0u);
    }
    EXPECT_TRUE(GridSorting(cols, keys, 1, 1, false));
    EXPECT_TRUE(GridSorting(cols, keys, 3, 2, true)); // Ctrl: a second key
    ASSERT_EQ(keys.size(), 2u);
    // A key is a point with the column in x and the direction in y, where 1 is ascending and 2
    // descending.
    EXPECT_EQ(keys[1], (TPoint{3, 2}));
    EXPECT_EQ(cols[1].sort, 1);
    EXPECT_TRUE(GridSorting(cols, keys, 1, 2, true)); // changes the direction in place
    EXPECT_EQ(keys[0], (TPoint{1, 2}));
    EXPECT_TRUE(GridSorting(cols, keys, 1, 0, true)); // removes the first key
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].x, 3);
    // The result tells whether anything changed, so removing a key that is not there answers
    // false.
    EXPECT_FALSE(GridSorting(cols, keys, 2, 0, true)); // not sorted: nothing to remove
    // Without Ctrl the call replaces the whole key list, so this removes the key on column 3 too,
    // and that column's sort mark must go with it.
    EXPECT_TRUE(GridSorting(cols, keys, 2, 7, false)); // above 2 counts as 0
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(cols[3].sort, 0);
    // Column 0 is the row header; an index at or past the column count names no column.
    for (int bad : {0, -1, int(cols.size()), int(cols.size()) + 1}) {
        EXPECT_FALSE(GridSorting(cols, keys, bad, 1, false)) << bad;
        EXPECT_FALSE(GridSorting(cols, keys, bad, 1, true)) << bad;
    }
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(GridSorting(cols, keys, int(cols.size()) - 1, 1, false)) << "the last column sorts";
}

TEST(GridSort, NullsFirstAscendingAndOriginalRestoresTheFetchOrder) {
    TFakeRows r;
    r.Add(3, L"c");
    r.Add(std::nullopt, std::nullopt);
    r.Add(1, L"a");
    r.Add(2, L"b");
    GridSort(r, {{1, 1}});
    // The values by raw id are 3, NULL, 1, 2, so ascending order is NULL (1), 1 (2), 2 (3), 3 (0).
    // Descending is the exact reverse, with the NULL last.
    EXPECT_EQ(r.Order(), (std::vector<int>{1, 2, 3, 0}));
    GridSort(r, {{1, 2}});
    EXPECT_EQ(r.Order(), (std::vector<int>{0, 3, 2, 1}));
    GridSort(r, {}); // Original
    EXPECT_EQ(r.Order(), (std::vector<int>{0, 1, 2, 3}));
}

TEST(GridSort, TwoKeysOrderByTheFirstThenTheSecondDescendingWhateverTheFetchOrder) {
    const std::vector<std::pair<double, const wchar_t*>> rows = {{2, L"b"}, {1, L"a"}, {2, L"d"},
                                                                 {1, L"c"}, {2, L"a"}, {1, L"B"}};
    // Every rotation of the fetch order gives the same result.
    for (size_t rot = 0; rot < rows.size(); ++rot) {
        SCOPED_TRACE(rot);
        TFakeRows r;
        for (size_t i = 0; i < rows.size(); ++i) {
            const auto& p = rows[(i + rot) % rows.size()];
            // Raw ids are given out anew after the rotation, so they match this round's fetch
            // order and not the order of the list above.
            r.data.push_back({int(i), {p.first, std::nullopt}, {std::nullopt, std::wstring(p.second)}});
            r.index.push_back(int(i));
        }
        GridSort(r, {{1, 1}, {2, 2}});
        std::wstring got;
        for (int row = 0; row < r.RowCount(); ++row) {
            got += std::to_wstring(int(r.Value(1, row).num)) + r.Value(2, row).text + L" ";
        }
        // "B" stands between "c" and "a" because case is ignored; by character code it would come
        // last in a descending order.
        EXPECT_EQ(got, L"1c 1B 1a 2d 2b 2a ");
    }
}

TEST(GridSort, ReadsEachKeyOnceAndSwapsAtMostOncePerRow) {
    TFakeRows r;
    // 7919 and 5000 share no factor, so the products modulo 5000 give each value from 0 to 4999
    // once, in a scattered order.
    for (int i = 0; i < 5000; ++i) r.Add((i * 7919) % 5000, std::nullopt);
    GridSort(r, {{1, 1}});
    // One read for each row means that the keys are fetched once up front and not during
    // comparisons. The loop below reads values too, so this check must come first.
    EXPECT_EQ(r.reads, 5000);
    // Any order of n rows can be reached with at most n - 1 swaps, here 4999.
    EXPECT_LT(r.swaps, 5000);
    for (int i = 1; i < r.RowCount(); ++i) ASSERT_LE(r.Value(1, i - 1).num, r.Value(1, i).num);
}

// A 4 x 3 table of cell texts for the search order.
struct TSearchFixture {
    // The outer list holds rows, so a cell is cells[row][column], the reverse of the callback's
    // argument order.
    std::vector<std::vector<std::wstring>> cells = {
        {L"x", L"a", L"x", L"b"},
        {L"c", L"x", L"d", L"e"},
        {L"x", L"f", L"g", L"x"},
    };
    // The callback keeps a pointer to this fixture, which must outlive it. Only a cell whose whole
    // text is "x" matches.
    TGridMatchFn Match() {
        return [this](int c, int r, int& pos, int& len) {
            const std::wstring& t = cells[size_t(r)][size_t(c)];
            if (t != L"x") return false;
            pos = 1;
            len = 1;
            return true;
        };
    }
};

// Writes each found cell as (column,row), both counted from 1: the "x" at the top left is (1,1).
std::wstring Cells(const std::vector<TRect>& v) {
    std::wstring s;
    for (const TRect& r : v) s += L"(" + std::to_wstring(r.left) + L"," + std::to_wstring(r.top) + L")";
    return s;
}

TEST(GridSearch, CellsAreVisitedRowByRowFromTheStartInEitherDirection) {
    TSearchFixture f;
    TGridSearchScope s;
    // The scope includes both of its corners, so this covers columns 0 to 3 and rows 0 to 2, the
    // whole table.
    s.scope = {0, 0, 3, 2};
    s.findAll = true;
    s.fromEntire = true;
    EXPECT_EQ(Cells(GridSearchCells(s, f.Match())), L"(1,1)(3,1)(2,2)(1,3)(4,3)");
    s.backward = true;
    EXPECT_EQ(Cells(GridSearchCells(s, f.Match())), L"(4,3)(1,3)(2,2)(3,1)(1,1)");
    // Again from the last match (2,2 1-based = 1,1 0-based), which is skipped.
    s = {};
    s.scope = {0, 0, 3, 2};
    s.start = {1, 1};
    // Without findAll the search ends at the first hit. Going forward, the rest of the middle row
    // has none, so the next is (1,3); going backward it is (3,1) in the row above.
    s.skipStart = true;
    EXPECT_EQ(Cells(GridSearchCells(s, f.Match())), L"(1,3)");
    s.backward = true;
    EXPECT_EQ(Cells(GridSearchCells(s, f.Match())), L"(3,1)");
    // The first row is searched from the start column only.
    s = {};
    s.scope = {0, 0, 3, 2};
    s.start = {1, 0};
    s.findAll = true;
    // The "x" at (1,1) lies left of the start and is not found, nor does the search wrap round to
    // it. Later rows are searched in full, which is why (1,3) is there.
    EXPECT_EQ(Cells(GridSearchCells(s, f.Match())), L"(3,1)(2,2)(1,3)(4,3)");
}

TEST(GridSearch, TheScopeAndTheSelectionLimitTheCells) {
    TSearchFixture f;
    TGridSearchScope s;
    s.scope = {1, 1, 3, 2};
    s.fromEntire = s.findAll = true;
    // The limits apply to both directions: (1,3) lies in a permitted row but in column 0, outside
    // the scope.
    EXPECT_EQ(Cells(GridSearchCells(s, f.Match())), L"(2,2)(4,3)");
    // The filter narrows the scope further and gets rows counted from 0, so 2 is the last row.
    const TGridCellFilter onlyLastRow = [](int, int r) { return r == 2; };
    EXPECT_EQ(Cells(GridSearchCells(s, f.Match(), onlyLastRow)), L"(4,3)");
    s.scope = {2, 0, 2, 0};
    EXPECT_EQ(Cells(GridSearchCells(s, f.Match())), L"(3,1)");
    EXPECT_EQ(GridSearchNotFound(L"q", true, true), L"No more cells with text \"q\" found in selected range.");
    EXPECT_EQ(GridSearchNotFound(L"q", false, false), L"No cells with text \"q\" found.");
}

} // namespace
} // namespace qv
