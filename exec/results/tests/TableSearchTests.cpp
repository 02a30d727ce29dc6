#include <gtest/gtest.h>

#include "exec/results/TableSearch.h"
#include "foundation/TextCodec.h"

namespace qv {
namespace {

TEST(TableSearchTest, MatchesByTextCaseWholeCellAndExpression) {
    struct Case {
        const wchar_t* text;
        bool regExpr, caseSense, wholeCell;
        const wchar_t* cell;
        bool match;
        int pos, len;
    };
    static const Case cases[] = {
        {L"10", false, false, true, L"10", true, 1, 2},
        {L"10", false, false, true, L"100", false, 0, 0},
        {L"1.*", true, false, true, L"100", true, 1, 3},
        {L"abc", false, false, false, L"xABCx", true, 2, 3},
        {L"abc", false, true, false, L"xABCx", false, 0, 0},
        {L"\u00e9t\u00e9", false, false, false, L"L'\u00c9T\u00c9", true, 3, 3}, // beyond ASCII
        {L"b+", true, false, false, L"aBBc", true, 2, 2},
        {L"b+", true, true, false, L"aBBc", false, 0, 0},
        {L"x*", true, false, false, L"abxx", true, 3, 2}, // the first match that is not empty
        {L"x*", true, false, true, L"", false, 0, 0},     // an empty match never counts
        {L"", false, false, false, L"abc", false, 0, 0},
        {L"a.c", false, false, false, L"abc", false, 0, 0}, // plain text has no wildcards
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(std::wstring(c.text) + L" in " + c.cell));
        TTableSearch s;
        s.text = c.text;
        s.regExpr = c.regExpr;
        s.caseSense = c.caseSense;
        s.wholeCell = c.wholeCell;
        int pos = -1, len = -1;
        EXPECT_EQ(s.Search(c.cell, pos, len), c.match);
        if (c.match) {
            EXPECT_EQ(pos, c.pos);
            EXPECT_EQ(len, c.len);
        }
    }
}

TEST(TableSearchTest, ChangedCriteriaRebuildTheExpressionAndABadOneIsAnError) {
    TTableSearch s;
    s.regExpr = true;
    s.text = L"a+";
    int pos = 0, len = 0;
    ASSERT_TRUE(s.Search(L"xaa", pos, len));
    s.text = L"x$";
    EXPECT_FALSE(s.Search(L"xaa", pos, len));
    s.caseSense = true;
    s.text = L"A";
    EXPECT_FALSE(s.Search(L"xaa", pos, len));
    s.text = L"(unclosed";
    EXPECT_THROW(s.Search(L"xaa", pos, len), ETableSearchPattern);
    s.text = L"a";
    EXPECT_TRUE(s.Search(L"xaa", pos, len)); // a good expression after a bad one works again
}

// A long cell under an alternation repeated over every character: the engine does not recurse
// per character (std::regex's did, and overflowed the stack), and positions count the text's
// characters also beyond the Basic Multilingual Plane.
TEST(TableSearchTest, ALongCellIsSearchedWithoutExhaustingTheStack) {
    TTableSearch s;
    s.regExpr = true;
    s.text = L"(x|y)+z";
    const std::wstring cell = L"\U0001F600 " + std::wstring(400000, L'x') + L"z";
    int pos = 0, len = 0;
    ASSERT_TRUE(s.Search(cell, pos, len));
    const int lead = int(std::wstring(L"\U0001F600 ").size());
    EXPECT_EQ(pos, lead + 1);
    EXPECT_EQ(len, 400001);
}

TEST(TableSearchTest, ConfirmKeepsAShortHistoryMostRecentFirst) {
    TTableSearch s;
    for (int i = 0; i < 25; ++i) s.Confirm({L"t" + std::to_wstring(i)});
    ASSERT_EQ(s.hist.size(), TTableSearch::kHistMax);
    EXPECT_EQ(s.hist.front(), L"t24");
    EXPECT_EQ(s.hist.back(), L"t5");
    TSearchInTableValues v;
    v.text = L"T10"; // already there in another case: moved, not added
    v.regExpr = v.searchBack = v.entireTbl = true;
    s.Confirm(v);
    EXPECT_EQ(s.hist.size(), TTableSearch::kHistMax);
    EXPECT_EQ(s.hist.front(), L"T10");
    EXPECT_EQ(std::count_if(s.hist.begin(), s.hist.end(), [](const std::wstring& h) { return h == L"t10"; }), 0);
    EXPECT_EQ(s.text, L"T10");
    EXPECT_TRUE(s.regExpr && s.searchBack && s.entireTbl);
    EXPECT_FALSE(s.caseSense || s.wholeCell || s.selRange);
    EXPECT_EQ(&TableSearch(), &TableSearch()); // one object for the process
}

} // namespace
} // namespace qv
