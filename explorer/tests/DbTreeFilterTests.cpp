// The filter's name-matching methods and the best-match order, as plain rules.
#include "explorer/DbTreeFilter.h"

#include "foundation/TextCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace qv {

// Checks the name filter and its ranking as pure functions of a name, a key and a method number,
// with no tree or connection. DbTreeMatchesFilter decides whether a name passes, and
// DbTreeBestMatchGrade gives passing names their order, lower grades first.
TEST(DbTreeFilter, EachMethodMatchesItsOwnWay) {
    struct Case {
        const wchar_t* name;
        const wchar_t* key;
        // A plain int, so unknown methods can be tried: 7 lets every name through, even for the
        // key zz, just as an empty key does.
        int style;
        bool match;
    } cases[] = {
        {L"Orders", L"ord", dfsStartsWith, true},   {L"old_orders", L"ord", dfsStartsWith, false},
        {L"old_orders", L"ORD", dfsContains, true}, {L"old_orders", L"ord", dfsContainsBest, true},
        {L"o_r_d", L"ord", dfsContains, false},     {L"o_r_d", L"ord", dfsAbbrev, true},
        {L"o_r_d", L"ord", dfsAbbrevBest, true},    {L"dro", L"ord", dfsAbbrev, false},
        {L"anything", L"", dfsStartsWith, true},    {L"anything", L"zz", 7, true},
        {L"Or", L"ord", dfsStartsWith, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DbTreeMatchesFilter(c.name, c.key, c.style), c.match)
            << EncodeUtf8(c.name) << " ~ " << EncodeUtf8(c.key) << " method " << c.style;
    EXPECT_STREQ(DbTreeFilterCaption(dfsAbbrevBest), L"Name Contains Characters from Key String, Order by Best Match");
    EXPECT_STREQ(DbTreeFilterCaption(9), L"");
}

TEST(DbTreeFilter, BestMatchPutsWholeHitsFirstAndAbbreviationsLast) {
    struct Case {
        const wchar_t* name;
        // For the key ord, 1 is a whole word at the start, 2 a whole word later, 3 the start of a
        // later word, 4 inside a word, and 5 a name without the key, whether abbreviation or no
        // match.
        int grade;
    } cases[] = {
        {L"ord_items", 1}, {L"old_ord", 2}, {L"old_ord_x", 2}, {L"old ord", 2},
        {L"old_order", 3}, {L"coord", 4},   {L"o_r_d", 5},     {L"nothing", 5},
    };
    for (const auto& c : cases) EXPECT_EQ(DbTreeBestMatchGrade(c.name, L"ORD"), c.grade) << EncodeUtf8(c.name);
    // Under method 4 an abbreviation match must not come before a name holding the key itself.
    std::vector<std::wstring> names{L"o_r_d", L"coord", L"ord"};
    // The input runs from worst to best, so the sort must reverse it.
    std::stable_sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
        return DbTreeBestMatchGrade(a, L"ord") < DbTreeBestMatchGrade(b, L"ord");
    });
    EXPECT_EQ(names, (std::vector<std::wstring>{L"ord", L"coord", L"o_r_d"}));
}

} // namespace qv
