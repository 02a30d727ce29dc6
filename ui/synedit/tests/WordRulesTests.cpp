/*
 * Checks that a quote or bracket at just one end of a word is trimmed from its range, and which
 * characters count as part of a word.
 */
#include "ui/synedit/WordRules.h"

#include <gtest/gtest.h>

namespace qv {

TEST(WordRules, AQuoteOnOneSideOnlyIsLeftOut) {
    struct Case {
        const char* word;
        std::size_t s, e; // the range left
    } cases[] = {
        {"[name]", 0, 6}, {"\"name\"", 0, 6}, {"`name`", 0, 6}, {"[name", 1, 5},   {"name]", 0, 4},
        {"\"name", 1, 5}, {"name`", 0, 4},    {"name", 0, 4},   {"[name\"", 0, 6}, {"\"", 0, 1},
    };
    for (const Case& c : cases) {
        const std::string w = c.word;
        std::size_t s = 0, e = w.size();
        // The range is adjusted in place: "[name" starts as 0 to 5 and becomes 1 to 5. Quotes at
        // both ends stay even when they differ, and so does a lone quote, which is its own first
        // and last character.
        TrimLoneQuote(w.front(), w.back(), s, e);
        EXPECT_EQ(s, c.s) << w;
        EXPECT_EQ(e, c.e) << w;
    }
    const std::string chars = MemoWordChars("[]");
    for (char c : std::string("azAZ09_[]")) EXPECT_NE(chars.find(c), std::string::npos) << c;
    EXPECT_EQ(chars.find('"'), std::string::npos);
}

} // namespace qv
