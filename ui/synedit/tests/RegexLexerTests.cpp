// The search box's pattern colouring: each case a pattern and its styles, one letter per byte
// (t text, e escape, c class, g group, q quantifier, a anchor or dot, | alternation, x error).
#include <gtest/gtest.h>

#include "ui/synedit/RegexLexer.h"

namespace qv {
namespace {

std::string Letters(std::string_view pattern) {
    static const char kLetter[rxStyleCount + 1] = "tecgqa|x";
    std::string out;
    for (std::uint8_t s : RegexStyles(pattern)) out += kLetter[s];
    return out;
}

TEST(RegexLexer, TemplatesMarkTheirReferences) {
    static const char kLetter[rxStyleCount + 1] = "tecgqa|x";
    const std::pair<const char*, const char*> cases[] = {
        {"a$1b", "tggt"}, {"${12}x", "gggggt"}, {"${name}", "ggggggg"}, {"$&", "gg"},
        {"$$1", "eet"},   {"$", "x"},           {"$ x", "xtt"},         {"${ab", "xxxx"},
        {"${}", "xxt"},   {"\\$1", "tgg"},      {"\xC3\xA4$2", "ttgg"},
    };
    for (const auto& [tmpl, styles] : cases) {
        SCOPED_TRACE(tmpl);
        std::string out;
        for (std::uint8_t st : TemplateStyles(tmpl)) out += kLetter[st];
        EXPECT_EQ(out, styles);
    }
}

TEST(RegexLexer, EachPartOfAPatternGetsItsStyle) {
    struct Case {
        const char* pattern;
        const char* styles;
    };
    const Case cases[] = {
        {"abc", "ttt"},
        {"a[0-9]+", "tcccccq"},
        {"^\\d{2,4}$", "aeeqqqqqa"},
        {"(ab|cd)*?", "gtt|ttgqq"},
        {"(?:x)", "gggtg"},
        {"(?i)abc", "ggggttt"},
        {"[]a]b", "cccct"},
        {"[^\\]x]", "cccccc"},
        {"[[:alpha:]]", "ccccccccccc"},
        {"\\x41\\.", "eeeeee"},
        {"a.b", "tat"},
        {"a{b", "ttt"},     // a brace that quantifies nothing is a character
        {"a{2}?", "tqqqq"}, // lazy
        {"*a", "xt"},       // a quantifier at the start
        {"a|+", "t|x"},     // or after an alternation
        {"(ab", "xtt"},     // a group never closed
        {"ab)", "ttx"},     // a close without an open
        {"[ab", "xxx"},     // a class never closed
        {"\\", "e"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(Letters(c.pattern), c.styles);
    }
}

TEST(RegexLexer, CharactersBeyondAsciiArePlainTextByteForByte) {
    // "ä+" and "\ä": the two bytes of the letter take one style, the escape covers both.
    EXPECT_EQ(Letters("\xC3\xA4+"), "ttq");
    EXPECT_EQ(Letters("\\\xC3\xA4x"), "eeet");
}

} // namespace
} // namespace qv
