/*
 * Checks the plain editor's window-free rules with fixed inputs: launch lines, titles, gutter
 * widths, search patterns and file encodings. Latin1 and ToLatin1 are passed in as the ANSI code
 * page, so the encoding results do not depend on the system's own.
 */
#include <gtest/gtest.h>

#include "editors/plain/PlainRules.h"

namespace qv {

namespace {

std::wstring Latin1(const std::string& b) {
    std::wstring w;
    for (char c : b) w += wchar_t(static_cast<unsigned char>(c));
    return w;
}
std::string ToLatin1(const std::wstring& s, bool& lossy) {
    std::string out;
    lossy = false;
    for (wchar_t c : s) {
        lossy |= unsigned(c) > 0xFF;
        out += char(c);
    }
    return out;
}

} // namespace

TEST(PlainLaunch, ArgumentAndLaunchLines) {
    const TPlainLaunch none = ParsePlainLaunch({}, L"");
    EXPECT_FALSE(none.hasArgument);
    EXPECT_EQ(none.parent, 0u);
    EXPECT_EQ(none.command, -1);
    EXPECT_FALSE(none.immediate);
    EXPECT_EQ(none.targetName, L"Quorvane Code Editor (Standard)");

    const TPlainLaunch file = ParsePlainLaunch({L"C:\\x\\a.sql"}, L"");
    EXPECT_TRUE(file.hasArgument);
    EXPECT_EQ(file.parent, 0u);
    EXPECT_EQ(file.file, L"C:\\x\\a.sql");
    EXPECT_EQ(ParsePlainLaunch({L"1234"}, L"").parent, 1234u);

    // Names and the mode value match in any case, while the target name keeps its own.
    const TPlainLaunch imm = ParsePlainLaunch({}, L"Command=60922\r\nMODE=IMMEDIATE\r\ntargetname=Host X\r\n");
    EXPECT_TRUE(imm.immediate);
    EXPECT_EQ(imm.command, 60922);
    EXPECT_EQ(imm.targetName, L"Host X (Standard)");
    EXPECT_FALSE(ParsePlainLaunch({}, L"mode=normal\ncommand=x").immediate);
    // 12a is refused as a whole and not read as 12.
    EXPECT_EQ(ParsePlainLaunch({}, L"mode=immediate\ncommand=12a").command, -1);
}

TEST(PlainTitle, ConnectionAndFile) {
    EXPECT_EQ(PlainEditorTitle(L"Ed", L"", L""), L"Ed - Untitled");
    EXPECT_EQ(PlainEditorTitle(L"Ed", L"server=db1;username=sa", L"a.sql"), L"Ed - [db1 / sa] - a.sql");
    EXPECT_EQ(PlainEditorTitle(L"Ed", L"server=db1", L"a.sql"), L"Ed - [db1] - a.sql");
    EXPECT_EQ(PlainEditorTitle(L"Ed", L"username=sa", L"a.sql"), L"Ed - a.sql");
}

TEST(PlainGutter, DigitsOfTheLineCount) {
    EXPECT_EQ(PlainGutterWidth(0, 6), 16);
    EXPECT_EQ(PlainGutterWidth(9, 6), 16);
    EXPECT_EQ(PlainGutterWidth(10, 6), 22);
    EXPECT_EQ(PlainGutterWidth(1000, 6), 34);
}

TEST(PlainSearch, OptionsAndPatterns) {
    TPlainSearchChoice c;
    c.matchCase = c.replace = c.all = c.selectedOnly = true;
    const TPlainSearchOptions o = PlainSearchOptions(c);
    // soEntireScope comes from the default of fromHome, which the test leaves on.
    EXPECT_EQ(o, soMatchCase | soReplace | soReplaceAll | soSelectedOnly | soEntireScope);
    EXPECT_EQ(PlainFindNextOptions(o), soMatchCase | soReplace | soReplaceAll);
    c.replace = false;
    // all is still set here, and must have no effect without replace.
    EXPECT_EQ(PlainSearchOptions(c) & (soReplace | soReplaceAll), 0);
    bool rx = false;
    EXPECT_EQ(PlainSearchPattern(L"a.b", 0, rx), L"a.b");
    EXPECT_FALSE(rx);
    // Three blanks of two kinds become one class, and the dot is escaped because the literal is
    // now a regular expression.
    EXPECT_EQ(PlainSearchPattern(L"a  \tb.", soSpaceCompress, rx), L"a[ \\t]+b\\.");
    EXPECT_TRUE(rx);
    EXPECT_EQ(PlainSearchPattern(L"ab", soIgnoreNonSpacing, rx), L"a\\p{Mn}*b\\p{Mn}*");
}

// A file is written back in the encoding it was read in; ANSI that cannot hold the text refuses.
TEST(PlainFileEncoding, RoundTripsInTheDetectedEncoding) {
    // Where the letter a follows a hex escape the literal is split, or the escape would take the a
    // as a further digit. The UTF-16 texts give their length, 6, since a zero byte would otherwise
    // end them.
    struct TCase {
        std::string bytes;
        TTextEncoding enc;
    } cases[] = {
        {"select 1", teAnsi},
        {"caf\xE9", teAnsi},
        {"caf\xC3\xA9", teUtf8},
        {"\xEF\xBB\xBF"
         "a",
         teUtf8Bom},
        {std::string("\xFF\xFE"
                     "a\0\xE9\0",
                     6),
         teUtf16LE},
        {std::string("\xFE\xFF\0a\0\xE9", 6), teUtf16BE},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(DetectTextEncoding(c.bytes), c.enc) << c.bytes;
        const std::wstring text = DecodeText(c.bytes, c.enc, Latin1);
        std::string back;
        ASSERT_TRUE(EncodeText(text, c.enc, ToLatin1, back));
        EXPECT_EQ(back, c.bytes);
    }
    // The round trip would also hold if both ways went byte by byte, so the decoded text itself is
    // compared: C3 A9 is one character.
    EXPECT_EQ(DecodeText("caf\xC3\xA9", teUtf8, Latin1), L"caf\x00E9");
    std::string out = "kept";
    // A character above FF sets lossy, and out must keep what it held.
    EXPECT_FALSE(EncodeText(L"\x540D", teAnsi, ToLatin1, out));
    EXPECT_EQ(out, "kept");
}

} // namespace qv
