// The code-structure pane's rules: row captions and hints, the refresh rule, hidden kinds and the
// saved tool state.

#include "aids/SqlRefIdx.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Passes plain strings and numbers to the pane's helper functions, with no pane or editor behind
// them. The last test carries one hide string and one filter from step to step, so the order of
// its calls matters.
TEST(SqlRefIdx, RowCaptionsAndHints) {
    struct Case {
        std::wstring text, caption, hint;
    } cases[] = {
        {L"SELECT a,\t\tb  FROM t", L"SELECT a, b FROM t", L"SELECT a,        b  FROM t"},
        {L"else begin x := 1", L"else", L"else"},
        {L"elsewhere", L"elsewhere", L"elsewhere"},
        {std::wstring(80, L'x'), std::wstring(60, L'x') + L"...", std::wstring(60, L'x') + L"... (more)"},
        {std::wstring(60, L'y'), std::wstring(60, L'y'), std::wstring(60, L'y')},
    };
    // The caption shrinks a run of blanks and tabs to one blank, while the hint turns each tab
    // into four. Both cut after 60 characters, so 80 are shortened and exactly 60 are not. A
    // leading "else" stands alone only as a whole word.
    for (const Case& c : cases) {
        std::wstring caption, hint;
        IdxRowText(c.text, caption, hint);
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(hint, c.hint);
    }
    EXPECT_TRUE(IdxTakesNextLine(L"SELECT"));
    EXPECT_TRUE(IdxTakesNextLine(L"alter"));
    EXPECT_FALSE(IdxTakesNextLine(L"SELECT *"));
}

TEST(SqlRefIdx, EditsRefreshUpToAThousandLinesAndF5Always) {
    EXPECT_TRUE(IdxRefreshDue(1000, 999, false));
    EXPECT_FALSE(IdxRefreshDue(1200, 1199, false)) << "typing in a long document does not refresh";
    // The forced refresh passes although the document is over the limit and its line count is
    // unchanged.
    EXPECT_TRUE(IdxRefreshDue(1200, 1200, true));
    EXPECT_FALSE(IdxRefreshDue(40, 40, false)) << "the line count did not change";
}

TEST(SqlRefIdx, HiddenKindsAndToolState) {
    std::wstring hide, filter;
    IdxToggleKw(hide, TSqlKwType::kwSelect);
    EXPECT_TRUE(IdxKwHidden(hide, TSqlKwType::kwSelect));
    EXPECT_FALSE(IdxKwHidden(hide, TSqlKwType::kwInsert));
    EXPECT_EQ(IdxToolState(hide, L"orders"), L"A orders");
    IdxToggleKw(hide, TSqlKwType::kwWith);
    // The hidden kinds come first, then a blank, then the filter; the blank stays even when the
    // filter is empty.
    EXPECT_EQ(IdxToolState(hide, L""), L"Am ");
    IdxToggleKw(hide, TSqlKwType::kwSelect);
    EXPECT_EQ(hide, std::wstring(1, wchar_t(TSqlKwType::kwWith)));

    IdxSetToolState(L"A orders", hide, filter);
    EXPECT_TRUE(IdxKwHidden(hide, TSqlKwType::kwSelect));
    EXPECT_EQ(filter, L"orders");
    // Only the first blank separates, so the filter keeps its own. The "@" has code 64 and is
    // dropped, which leaves "A".
    IdxSetToolState(L"A@ x y", hide, filter);
    EXPECT_EQ(hide.size(), 1u) << "characters of code 64 or less are dropped";
    EXPECT_EQ(filter, L"x y");
    // One kind is still hidden at this point, so the empty result shows that the old value is
    // replaced.
    IdxSetToolState(L"orders", hide, filter);
    EXPECT_TRUE(hide.empty());
    EXPECT_EQ(filter, L"orders") << "no blank: all filter";
}

} // namespace
} // namespace qv
