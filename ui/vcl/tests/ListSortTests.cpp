#include "ui/vcl/ListSort.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qv {

namespace {
int Sign(int v) { return (v > 0) - (v < 0); }
} // namespace

// The compare by kind, including the values whose difference overflows a 32-bit integer.
TEST(CompareAsType, ByKind) {
    struct Case {
        const wchar_t *a, *b;
        int kind, sign;
    } cases[] = {
        {L"10", L"9", 1, 1},
        {L"10", L"9", 0, -1},
        {L"-2147483648", L"2147483647", 1, -1},
        {L"2147483647", L"-2147483648", 1, 1},
        {L"2147483647", L"-1", 1, 1},
        {L"-2147483648", L"1", 1, -1},
        {L"abc", L"-1", 1, 1},        // not a number counts as 0
        {L"2147483648", L"1", 1, -1}, // beyond 32 bits: not a number
        {L" 7 ", L"7", 1, 0},
        {L"1.5", L"1.25", 2, 1},
        {L"x", L"-0.5", 2, 1},
        {L"1e400", L"1", 2, -1}, // out of range is no number
        {L"abc", L"ABD", 3, -1},
        {L"Zeta", L"alpha", 0, 1},
        {L"ab", L"AB", 0, 0},
        {L"ab", L"abc", 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sign(CompareAsType(c.a, c.b, c.kind)), c.sign)
            << "'" << std::string(c.a, c.a + wcslen(c.a)) << "' vs '" << std::string(c.b, c.b + wcslen(c.b))
            << "' kind " << c.kind;
}

// Three clicks on one column: ascending, descending, then the order the list was filled in;
// another column starts ascending.
TEST(ListSort, ClickCycleAndRowOrder) {
    std::vector<TListSortRow> rows = {
        {L"b", {L"10"}, 0}, {L"a", {L"9", L"z"}, 1}, {L"c", {}, 2}, {L"B", {L"-2147483648"}, 3}};
    const std::vector<std::intptr_t> kinds = {0, 1};
    auto sorted = [&](std::intptr_t tag) {
        std::vector<TListSortRow> v = rows;
        std::stable_sort(v.begin(), v.end(), [&](const TListSortRow& x, const TListSortRow& y) {
            return CompareListRows(x, y, tag, kinds) < 0;
        });
        std::wstring s;
        for (const auto& r : v) s += r.caption;
        return s;
    };
    std::intptr_t tag = 0;
    tag = SortTagAfterClick(tag, 1);
    EXPECT_EQ(tag, 2);
    EXPECT_EQ(sorted(tag), L"Bcab"); // integers: -2^31, 0 (empty), 9, 10
    tag = SortTagAfterClick(tag, 1);
    EXPECT_EQ(tag, -2);
    EXPECT_EQ(sorted(tag), L"bacB");
    tag = SortTagAfterClick(tag, 1);
    EXPECT_EQ(tag, 0);
    EXPECT_EQ(sorted(tag), L"bacB"); // the filled order
    EXPECT_EQ(sorted(SortTagAfterClick(-2, 0)), L"abBc");
    // Column 3 lies beyond most rows' sub-items: those sort as empty texts, and no kind is
    // known for it, so it compares as text.
    EXPECT_EQ(sorted(3), L"bcBa");
    EXPECT_EQ(sorted(-3).front(), L'a');
}

} // namespace qv
