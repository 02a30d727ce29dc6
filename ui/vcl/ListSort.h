// Sorting a list view by a clicked column: the compare by kind of value, the state cycle of a
// column click and the compare of two rows. No Win32 here; win/ListViewSubClass applies it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// Kind 1: the integer values of both texts (0 when a text is not a 32-bit integer) compared;
// kind 2: the floating-point values (0 when not a number) compared; any other kind: the texts
// compared ignoring ASCII case. Negative, 0 or positive; never overflows.
int CompareAsType(const std::wstring& a, const std::wstring& b, std::intptr_t kind);

// A list view's sort state: 0 unsorted (the order it was filled in), +n ascending by column
// n - 1, -n descending. A click on the column of the current sort cycles ascending ->
// descending -> unsorted; a click on another column sorts it ascending.
std::intptr_t SortTagAfterClick(std::intptr_t tag, int columnIndex);

// One row as the sort sees it: its caption, its sub-items and its position in the filled order.
struct TListSortRow {
    std::wstring caption;
    std::vector<std::wstring> subItems;
    int savedPos = 0;
};

// The text a sort by column n - 1 (n >= 1) reads: the caption for n = 1, else sub-item n - 2,
// empty when the row has fewer sub-items.
const std::wstring& SortText(const TListSortRow& row, std::intptr_t n);

// The compare of two rows under tag: with 0 their saved positions; else the texts of column
// |tag| - 1 by that column's kind (columnKinds[|tag| - 1], text for a column beyond the list),
// negated for a descending sort.
int CompareListRows(const TListSortRow& a, const TListSortRow& b, std::intptr_t tag,
                    const std::vector<std::intptr_t>& columnKinds);

} // namespace qv
