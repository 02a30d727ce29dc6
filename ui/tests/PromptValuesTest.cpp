// The value prompt's list split and default item.
#include "ui/PromptValues.h"

#include <gtest/gtest.h>

namespace qv {

// Quotes protect blanks and semicolons, and a doubled quote inside them stands for one. An empty
// place beside a semicolon counts as an item, so "a;" gives two, while empty text gives none.
TEST(PromptValues, DelimitedTextSplit) {
    struct Case {
        std::wstring text;
        std::vector<std::wstring> want;
    };
    const Case cases[] = {
        {L"a;b;c", {L"a", L"b", L"c"}},
        {L"Alpha;Beta;Gamma", {L"Alpha", L"Beta", L"Gamma"}},
        {L"one two;three", {L"one", L"two", L"three"}}, // blanks separate too
        {L"\"one two\";\"x;y\";\"say \"\"hi\"\"\"", {L"one two", L"x;y", L"say \"hi\""}},
        {L"  a ; b  ", {L"a", L"b"}},
        {L"a;;b", {L"a", L"", L"b"}},
        {L"a;", {L"a", L""}},
        {L"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitDelimitedText(c.text), c.want) << std::string(c.text.begin(), c.text.end());
}

// Null, text that is no number and a number too large for int give 0. The result is not limited to
// a list: 7 and -1 pass through.
TEST(PromptValues, DefaultIndex) {
    EXPECT_EQ(PromptDefaultIndex(nullptr), 0);
    EXPECT_EQ(PromptDefaultIndex(L"1"), 1);
    EXPECT_EQ(PromptDefaultIndex(L"x"), 0);
    EXPECT_EQ(PromptDefaultIndex(L"7"), 7);
    EXPECT_EQ(PromptDefaultIndex(L"-1"), -1);
    EXPECT_EQ(PromptDefaultIndex(L"99999999999"), 0);
}

} // namespace qv
