// The colours of a text as RTF and HTML: every character kept, the reserved ones escaped.
#include "ui/synedit/StyledExport.h"

#include <gtest/gtest.h>

namespace qv {

namespace {

// Style numbers index this table, and 0 keeps the defaults. Colours are 0xBBGGRR, so 0xFF0000 must
// come out as red 0, green 0, blue 255 in RTF and as #0000FF in HTML.
TExportLook Look() {
    TExportLook look;
    look.defaults = {0x000000, 0xFFFFFF};
    look.styles.resize(3, look.defaults);
    look.styles[1] = {0xFF0000, 0xFFFFFF, true};        // a keyword: blue, bold
    look.styles[2] = {0x008000, 0xF0F0F0, false, true}; // a comment: green, italic, grey
    return look;
}

// Gives one style per byte. Each pair fills from its offset to the end of the text and later pairs
// overwrite earlier ones, so offsets must ascend: {0, 1}, {6, 0} leaves bytes 0 to 5 in style 1
// and the rest in 0.
std::vector<uint8_t> Styled(const std::string& s, std::initializer_list<std::pair<std::size_t, uint8_t>> from) {
    std::vector<uint8_t> st(s.size(), 0);
    for (auto [at, style] : from)
        for (std::size_t i = at; i < s.size(); ++i) st[i] = style;
    return st;
}

} // namespace

TEST(StyledExport, RtfKeepsEveryCharacterAndEscapesItsOwn) {
    // "select {x}\" -- Ж😀" then a new line and a tab.
    const std::string text = "select {x}\\ -- \xD0\x96\xF0\x9F\x98\x80\r\n\tz";
    // The text is 25 bytes long, so size - 4 is 21, the CR: the comment's style stops just before
    // the line end.
    const auto styles = Styled(text, {{0, 1}, {6, 0}, {12, 2}, {text.size() - 4, 0}});
    const std::string rtf = StyledRtf(text, styles, Look());
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
    EXPECT_NE(rtf.find("{\\fonttbl{\\f0\\fmodern\\fcharset0 Courier New;}}"), std::string::npos);
    EXPECT_NE(rtf.find("\\red0\\green0\\blue255;"), std::string::npos) << "blue in the table: " << rtf;
    EXPECT_NE(rtf.find("\\b select}"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find(" \\{x\\}\\\\ "), std::string::npos) << "braces and backslash escaped";
    // RTF writes these units as signed 16-bit numbers: U+1F600 is the pair D83D DE00, and 0xD83D
    // is 55357 - 65536 = -10179. The ? is the fallback for readers without Unicode support.
    EXPECT_NE(rtf.find("\\i -- \\u1046?\\u-10179?\\u-8704?"), std::string::npos) << "Ж and the emoji's two units";
    EXPECT_NE(rtf.find("\\par\n"), std::string::npos);
    EXPECT_NE(rtf.find("\\tab z}"), std::string::npos);
    EXPECT_EQ(rtf.find_first_of("\x80\xFF"), std::string::npos) << "7-bit only";
    // The braces balance: the document stays one group whatever the text held.
    int depth = 0, minDepth = 1;
    for (std::size_t i = 0; i < rtf.size(); ++i) {
        // The character after a backslash is skipped, so an escaped brace does not count as a
        // group.
        if (rtf[i] == '\\') {
            ++i;
            continue;
        }
        if (rtf[i] == '{') ++depth;
        if (rtf[i] == '}') --depth;
        // The last two positions are not sampled, because the final brace rightly brings the depth
        // to 0.
        if (i + 2 < rtf.size()) minDepth = std::min(minDepth, depth);
    }
    EXPECT_EQ(depth, 0);
    EXPECT_GE(minDepth, 1);
}

TEST(StyledExport, HtmlEscapesTheTextAndStylesItsRuns) {
    const std::string text = "select '<b>&\"' -- \xD0\x96\r\nx";
    const auto styles = Styled(text, {{0, 1}, {6, 0}, {15, 2}});
    const std::string html = StyledHtml(text, styles, Look(), L"a <doc> & more");
    EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(html.find("<title>a &lt;doc&gt; &amp; more</title>"), std::string::npos);
    EXPECT_NE(html.find(".s1 { color: #0000FF; background: #FFFFFF; font-weight: bold; }"), std::string::npos) << html;
    EXPECT_NE(html.find(".s2 { color: #008000; background: #F0F0F0; font-style: italic; }"), std::string::npos);
    EXPECT_NE(html.find("<span class=\"s1\">select</span>"), std::string::npos);
    EXPECT_NE(html.find("'&lt;b&gt;&amp;&quot;'"), std::string::npos);
    // The comment's style runs to the end of the text, so one span holds both the line break and
    // the x.
    EXPECT_NE(html.find("-- \xD0\x96\nx</span>"), std::string::npos) << "Ж kept, one line break";
    EXPECT_EQ(html.find("<b>"), std::string::npos);
}

} // namespace qv
