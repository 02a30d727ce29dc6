/*
 * Pins the exact results of the helpers for text, numbers, hexadecimal, escaping and Unicode,
 * mostly as tables of input and expected output that a loop runs through. The tests share no data,
 * only B, which builds byte strings, so each can run alone and in any order. Within a test the
 * order can matter: the helpers that take a position or a cursor by reference move it, and the
 * next call starts where the last one stopped. EXPECT checks let the remaining rows run after a
 * failure, and SCOPED_TRACE puts the row into the failure message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/MySysUtils.h"
#include "foundation/NumberText.h"

namespace qv {

namespace {

// Byte strings with embedded control bytes, written readably.
std::string B(std::initializer_list<int> bytes) {
    std::string s;
    // Appending one by one keeps zero bytes, where a literal without a length would end at the
    // first: B({0, 'A'}) is two bytes long.
    for (int b : bytes) s += static_cast<char>(b);
    return s;
}

// A separator before every group of three digits from the right, none before the first: the
// counts of 3 and 6 digits are where an off-by-one shows.
TEST(NumberTextTest, ThousandsAreSeparatedByCommas) {
    // The fraction is rounded before the digits are grouped: 1234567.6 gives 1,234,568. A minus
    // sign counts as no digit, so -123456 has no comma straight after the sign.
    const std::pair<double, const wchar_t*> cases[] = {
        {0, L"0"},
        {7, L"7"},
        {42, L"42"},
        {999, L"999"},
        {1000, L"1,000"},
        {12345, L"12,345"},
        {123456, L"123,456"},
        {999999, L"999,999"},
        {1000000, L"1,000,000"},
        {1234567.6, L"1,234,568"},
        {-100, L"-100"},
        {-123456, L"-123,456"},
    };
    for (const auto& [v, text] : cases) EXPECT_EQ(ThousandsText(v), text) << v;
}

TEST(CaseMappingTest, FoldsAsciiAndCyrillicOnly) {
    EXPECT_EQ(UpperStr(L"abc\u00e9\u0430\u044f\u0451z"),
              L"ABC\u00e9\u0410\u042f\u0451Z"); // ё (U+0451) is outside the range
    // The two directions are not mirror images. Lowering takes U+0402 to U+0452, while raising
    // leaves U+0451 as it is, so a text that was lowered cannot always be raised back.
    EXPECT_EQ(LowerStr(L"ABC\u00c9\u0410\u042f\u0402"), L"abc\u00c9\u0430\u044f\u0452");
    EXPECT_EQ(UpCaseChar('q'), 'Q');
    EXPECT_EQ(LoCaseChar('Q'), 'q');
    // Only a small letter speaks against "upper": digits, the blank, the underscore and the
    // unfolded é are let through.
    EXPECT_TRUE(IsUpperStr(L"ABC 12_\u00e9"));
    EXPECT_FALSE(IsUpperStr(L"ABc"));
    // ProperCaseStr also lowers the rest of each word and starts a new word after "-".
    // CapitalizeWords touches first letters only, so "tWO" becomes "TWO" and not "Two". Both keep
    // the blanks between the words as they are.
    EXPECT_EQ(ProperCaseStr(L"hELLO wORLD-wide\tx"), L"Hello World-Wide\tX");
    EXPECT_EQ(CapitalizeWords(L"one  tWO\tthree"), L"One  TWO\tThree");
    EXPECT_EQ(CapitalizeWords(L""), L"");
}

TEST(ComparisonTest, EqualTextFoldsOnlyAsciiLetters) {
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        bool equal;
    };
    const Case cases[] = {
        {L"abc", L"ABC", true},
        {L"stra\u00dfe", L"STRASSE", false}, // different lengths
        {L"\u00e9", L"\u00c9", false},       // accented letters do not fold
        {L"a[", L"A{", false},               // '[' and '{' are 32 apart but no letters
        {L"", L"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " / " << c.b);
        EXPECT_EQ(EqualText(c.a, c.b), c.equal);
    }
    // One match of two is enough: "x" differs from "y" but equals "X" by ASCII case.
    EXPECT_TRUE(EqualTextEither(L"x", L"y", L"X"));
}

// Object and database names compare by the identifier rule, keywords and keys by ASCII case:
// the same pair of texts may match as names and differ as keywords.
TEST(ComparisonTest, NamesFoldNonAsciiLettersKeywordsOnlyAscii) {
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        bool asName;
        bool asKeyword;
    };
    // The row with ÷ and × guards the Latin-1 range: U+00F7 and U+00D7 are 32 apart just like é
    // and É, so a fold that subtracted 32 across the whole range would make them equal.
    const Case cases[] = {
        {L"\u00dcber", L"\u00fcber", true, false},                   // Über / über
        {L"\u00c6\u00d8\u00c5", L"\u00e6\u00f8\u00e5", true, false}, // ÆØÅ / æøå
        {L"\u041a\u043b\u0438\u0435\u043d\u0442", L"\u043a\u041b\u0418\u0415\u041d\u0422", true, false},
        {L"\u03a3\u03c9", L"\u03c3\u03a9", true, false}, // Σω / σΩ
        {L"Orders", L"ORDERS", true, true},
        {L"\u00e9", L"e", false, false}, // é is no e
        {L"a[", L"A{", false, false},
        {L"\u00f7", L"\u00d7", false, false}, // ÷ and × are no letters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.a) + " / " + EncodeUtf8(c.b));
        EXPECT_EQ(EqualIdentText(c.a, c.b), c.asName);
        // Comparing must give 0 exactly where the equality test says true. Otherwise a list sorted
        // by the one and searched by the other would lose names.
        EXPECT_EQ(CompareIdentText(c.a, c.b) == 0, c.asName);
        EXPECT_EQ(EqualText(c.a, c.b), c.asKeyword);
        EXPECT_EQ(CompareAsciiText(c.a, c.b) == 0, c.asKeyword);
        // A parameter's name follows the name rule, with or without its "@".
        EXPECT_EQ(EqualParamName(std::wstring(L"@") + c.a, c.b), c.asName);
    }
    EXPECT_TRUE(EqualParamName(L"@Id", L"id"));
    // At most one "@" is taken off: "@@id" still has one left and so differs from "id".
    EXPECT_FALSE(EqualParamName(L"@@id", L"id"));
}

// The ASCII order folds onto capitals, so "_" sorts after the letters, and a prefix first.
TEST(ComparisonTest, AsciiOrderFoldsOntoCapitals) {
    EXPECT_LT(CompareAsciiText(L"abc", L"ABD"), 0);
    // "_" is 0x5F, after "Z" (0x5A) but before "z" (0x7A). Folding onto small letters instead
    // would turn this result round, and with it the order of any list sorted this way.
    EXPECT_GT(CompareAsciiText(L"a_", L"AZ"), 0);
    EXPECT_LT(CompareAsciiText(L"ab", L"ABC"), 0);
    EXPECT_EQ(CompareAsciiText(L"", L""), 0);
    EXPECT_EQ(AsciiLowerStr(L"SeLeCT \u00c9"), L"select \u00c9");
    EXPECT_EQ(AsciiLower('Q'), 'q');
    // TextLower and TextUpper do not undo each other here: U+0402 goes down to U+0452, and U+0452
    // stays where it is when raised.
    EXPECT_EQ(TextLower(L'\u0402'), L'\u0452');
    EXPECT_EQ(TextUpper(L'\u0452'), L'\u0452'); // the locale rule the system keeps
}

TEST(ComparisonTest, IndexesOfTextAndPrefix) {
    const std::vector<std::wstring> list = {L"one", L"Two", L"three", L"two"};
    // The first match counts: "two" at index 3 would fit as well.
    EXPECT_EQ(IndexOfText(L"TWO", list), 1);
    EXPECT_EQ(IndexOfText(L"four", list), -1);
    // A start of 0 or more searches upwards from that index, a negative one downwards. From 2
    // upwards "three" is passed and index 3 fits; from 2 downwards index 1 fits. A negative start
    // beyond the end begins at the last element.
    EXPECT_EQ(IndexOfTextFrom(L"two", list, 2), 3);
    EXPECT_EQ(IndexOfTextFrom(L"two", list, -2), 1);  // downwards from 2
    EXPECT_EQ(IndexOfTextFrom(L"two", list, -99), 3); // from high
    EXPECT_EQ(IndexOfTextFrom(L"one", list, 1), -1);
    static const wchar_t* const keys[] = {L"sel", L"SELECT", L""};
    // The whole text has to match, so "sel" at index 0 is passed over.
    EXPECT_EQ(IndexOfText(L"select", keys), 1);
    // Here the list element is the prefix and the text is the longer one. "SELECT" fits too, but
    // the first fitting element wins, so the order of the list decides.
    EXPECT_EQ(IndexOfPrefix(L"Selection", keys), 0);
    // The span leaves out the third element, which is empty and would match any text.
    EXPECT_EQ(IndexOfPrefix(L"se", std::span<const wchar_t* const>(keys, 2)), -1); // text too short
    EXPECT_EQ(IndexOfPrefix(L"xyz", keys), 2);                                     // the empty element matches at once
}

TEST(ComparisonTest, StartsAndEnds) {
    // The last argument limits how many characters are compared; -1 asks for the whole first text.
    // With 2, "abX" and "ABY" agree because their third characters are not looked at.
    EXPECT_TRUE(StartsText(L"ab", L"ABC", -1));
    EXPECT_FALSE(StartsText(L"abc", L"AB", -1));
    EXPECT_TRUE(StartsText(L"abX", L"ABY", 2));
    EXPECT_TRUE(StartsText(L"ab", L"AB", 5)); // both end together: the NUL stops it
    EXPECT_TRUE(EndsText(L"file.SQL", L".sql"));
    // The third argument is the number of characters to leave off the end before comparing: 2
    // removes ";1". In the last check below, ".sql" without its last character is shorter than the
    // ending and cannot match.
    EXPECT_TRUE(EndsText(L"file.sql;1", L".SQL", 2));
    EXPECT_FALSE(EndsText(L"sql", L".sql"));
    EXPECT_FALSE(EndsText(L".sql", L".sql", 1));
}

TEST(ComparisonTest, PositionsAreOneBased) {
    // A negative start searches backwards from that position. The dots stand at 2 and 4: from 5
    // back the first is 4, from 3 back it is 2, and -99 is brought to the end of the text. Start 0
    // finds nothing, as positions begin at 1.
    EXPECT_EQ(PosChar(L"a.b.c", L'.', -5), 4);
    EXPECT_EQ(PosChar(L"a.b.c", L'.', -3), 2);
    EXPECT_EQ(PosChar(L"a.b.c", L'.', 3), 4);
    EXPECT_EQ(PosChar(L"a.b.c", L'.', 0), 0);
    EXPECT_EQ(PosChar(L"a.b.c", L'.', -99), 4);
    EXPECT_EQ(PosChar(L"abc", L'.', 1), 0);
    struct Case {
        const wchar_t* s;
        const wchar_t* sub;
        int start;
        int pos;
    };
    // The result counts from the beginning of the text, not from the start position: "BC" sought
    // from 3 in "abcabc" is at 5. An empty search text and a start past the end both give 0.
    const Case cases[] = {
        {L"Select From", L"FROM", 1, 8},
        {L"abcabc", L"BC", 3, 5},
        {L"abc", L"", 1, 0},
        {L"", L"a", 1, 0},
        {L"ab", L"abc", 1, 0},
        {L"abc", L"c", 4, 0},
        {L"\u0430\u0431", L"\u0410\u0431", 1, 0}, // only the first is upper-cased, then ASCII rules
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.s << " / " << c.sub << " @" << c.start);
        EXPECT_EQ(PosText(c.s, c.sub, c.start), c.pos);
    }
}

TEST(ComparisonTest, AbbreviationsAndCommaLists) {
    // The letters must come in the given order, case ignored. "roc" fails since no "c" follows an
    // "r" in the name. An empty abbreviation matches nothing rather than everything.
    EXPECT_TRUE(MatchesAbbrev(L"CustomerOrders", L"cor"));
    EXPECT_FALSE(MatchesAbbrev(L"CustomerOrders", L"roc"));
    EXPECT_FALSE(MatchesAbbrev(L"abc", L""));
    EXPECT_FALSE(MatchesAbbrev(L"", L"a"));
    struct Case {
        const wchar_t* item;
        const wchar_t* list;
        bool in;
    };
    // Items are compared whole, without the blanks around them and without regard to case. In
    // "ab,b" the partial hit on "ab" must not end the search before "b" is reached. An empty item
    // is not found, even between two commas.
    const Case cases[] = {
        {L"b", L"a, B ,c", true}, {L"b", L"a,bc", false},   {L"b", L"ab,b", true},
        {L"a", L"a", true},       {L"a", L"ba, ab", false}, {L"", L"a,,b", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.item << " in " << c.list);
        EXPECT_EQ(InCommaList(c.item, c.list), c.in);
    }
}

TEST(ComparisonTest, TextBetweenMovesThePosition) {
    int pos = 1;
    const std::wstring s = L"<a>1</a><a>22</a>";
    EXPECT_EQ(TextBetween(s, L"<A>", L"</a>", pos), L"1");
    // The position now stands just after the end mark: "<a>" takes 1 to 3, "1" is at 4 and "</a>"
    // takes 5 to 8. That lets the next call find the second pair.
    EXPECT_EQ(pos, 9);
    EXPECT_EQ(TextBetween(s, L"<a>", L"</a>", pos), L"22");
    EXPECT_EQ(TextBetween(s, L"<a>", L"</a>", pos), L"");
    // A search without a hit sets the position to 0, which a loop over all pairs can use as its
    // end. It has to be set again before the next search.
    EXPECT_EQ(pos, 0);
    pos = 4;
    EXPECT_EQ(TextBetween(s, L"", L"<", pos), L"1"); // no start mark: from pos
    pos = 1;
    EXPECT_EQ(TextBetween(L"x[open", L"[", L"]", pos), L"");
    // The start mark was found but the end mark was not, so the open piece is not returned. Only
    // the sign of the position is pinned here.
    EXPECT_LE(pos, 0);
    EXPECT_EQ(TextBetween1(L"key=(v)", L"(", L")"), L"v");
    EXPECT_EQ(FirstQuoted(L"say \"hi\" and \"bye\""), L"hi");
    EXPECT_EQ(FirstQuoted(L"only \" one"), L"");
    // A null pointer is accepted and reads as a text without quotes.
    EXPECT_EQ(FirstQuoted(nullptr), L"");
}

TEST(EditingTest, CuttingAndBuilding) {
    // The explicit length of 9 covers the whole literal. Control characters at both ends go
    // together with the blanks, while the blank inside the text stays.
    EXPECT_EQ(TrimStr(std::wstring(L"\x01 \tab c\r\n", 9)), L"ab c");
    EXPECT_EQ(TrimStr(std::wstring(L"\0x\0", 3)), L"x");
    // Byte forms: UTF-8 lead and continuation bytes are never blank, however char is signed.
    EXPECT_EQ(TrimStr(std::string("\x01 \t\xC3\xA9 x\xC2\xA0\r\n")), "\xC3\xA9 x\xC2\xA0");
    EXPECT_EQ(TrimStr(std::string(" \t\r\n")), "");
    // The last byte, 0xA8, is negative where char is signed, so a plain "not above the blank"
    // comparison would cut the character in two.
    std::string b = "\xE2\x80\xA8 \n";
    TrimRightVar(b);
    EXPECT_EQ(b, "\xE2\x80\xA8");
    EXPECT_TRUE(IsBlank('\t'));
    // A zero character is not blank to this function, although TrimStr above removes it from both
    // ends.
    EXPECT_FALSE(IsBlank('\0'));
    EXPECT_FALSE(IsBlank('\xA0'));
    std::wstring s = L"ab  \t";
    TrimRightVar(s);
    EXPECT_EQ(s, L"ab");
    CutLeft(s, 1);
    EXPECT_EQ(s, L"b");
    // A count beyond the length empties the text.
    CutLeft(s, 5);
    EXPECT_EQ(s, L"");
    // A limit of 0 means no limit, not an empty result.
    EXPECT_EQ(LimitStr(L"abcdef", 0), L"abcdef");
    EXPECT_EQ(LimitStr(L"abcdef", 2), L"ab");
    struct Case {
        int n;
        const wchar_t* left;
        const wchar_t* right;
    };
    // A negative count says how many characters to leave off at the other end: -2 turns "abcde"
    // into "abc" from the left and "cde" from the right. Counts beyond the length give the whole
    // text, or nothing when negative.
    const Case cases[] = {
        {2, L"ab", L"de"}, {9, L"abcde", L"abcde"}, {-2, L"abc", L"cde"}, {-9, L"", L""}, {0, L"", L""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(StrLeft(L"abcde", c.n), c.left);
        EXPECT_EQ(StrRight(L"abcde", c.n), c.right);
    }
    EXPECT_EQ(FillStr(L'-', 3), L"---");
    EXPECT_EQ(FillStr(L'-', 0), L"");
    EXPECT_EQ(EncodeUtf8(ReverseStr(L"ab\U0001F600")), EncodeUtf8(L"\U0001F600ba")); // pairs stay whole
    std::wstring layout = L"a\tb\r\nc";
    BlankOutStr(layout);
    // Tabs and line breaks survive and every other character becomes one blank, so the length and
    // the line layout are unchanged.
    EXPECT_EQ(layout, L" \t \r\n ");
    std::wstring r = L"aXbXc";
    ReplaceChar(r, L'X', L'-');
    EXPECT_EQ(r, L"a-b-c");
    std::string r8 = "a.b";
    ReplaceChar(r8, '.', ',');
    EXPECT_EQ(r8, "a,b");
    // Only ASCII letters count as identifier characters here: é is dropped along with "-" and the
    // blank.
    EXPECT_EQ(IdentCharsOnly(L"a-b_c 9\u00e9"), L"ab_c9");
    // Characters that a file name may not hold are removed, with nothing put in their place.
    EXPECT_EQ(ValidFileName(L"a\"*/:<>?\\|b.sql"), L"ab.sql");
}

TEST(EditingTest, ReplaceAllNeverSearchesTheReplacement) {
    struct Case {
        const wchar_t* s;
        const wchar_t* find;
        const wchar_t* repl;
        const wchar_t* result;
    };
    // "a" to "aa" would never end if the inserted text were searched again. The search minds case,
    // so "xAx" is unchanged, and an empty search text changes nothing.
    const Case cases[] = {
        {L"aaa", L"a", L"aa", L"aaaaaa"}, {L"abab", L"ab", L"b", L"bb"}, {L"xAx", L"a", L"b", L"xAx"},
        {L"abc", L"", L"z", L"abc"},      {L"abc", L"b", L"", L"ac"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.s << " " << c.find << "->" << c.repl);
        std::wstring s = c.s;
        ReplaceAllStr(s, c.find, c.repl);
        EXPECT_EQ(s, c.result);
    }
    std::wstring s = L"abcdef";
    // The position is 1-based: three characters from 2 are "bcd". A position past the end leaves
    // the text alone, and a count that reaches past the end is cut to what is there.
    ReplaceAt(s, 2, 3, L"X");
    EXPECT_EQ(s, L"aXef");
    ReplaceAt(s, 9, 1, L"Y");
    EXPECT_EQ(s, L"aXef");
    ReplaceAt(s, 4, 10, L"!");
    EXPECT_EQ(s, L"aXe!");
}

TEST(EditingTest, BuffersAndCursors) {
    // The filler makes a missing terminator show, since the rest of the buffer holds no zero.
    wchar_t buf[8] = {L'#', L'#', L'#', L'#', L'#', L'#', L'#', L'#'};
    // The limit does not count the terminator: 3 characters take 4 places in the buffer, so its
    // size must be at least the limit plus one.
    StrToBuf(buf, L"abcdef", 3);
    EXPECT_EQ(std::wstring(buf), L"abc");
    StrToBuf(buf, L"xy", -1);
    EXPECT_EQ(std::wstring(buf), L"xy");
    EXPECT_EQ(BufToAnsiStr("abc", 2), "ab");
    EXPECT_EQ(BufToAnsiStr("abc", 0), "");
    // A negative length gives an empty text here, unlike StrToBuf, where -1 copies everything.
    EXPECT_EQ(BufToWideStr(L"abc", -1), L"");
    // Only the first three characters, "a\nb", are searched, so the second line feed is not
    // counted.
    EXPECT_EQ(CountLF(L"a\nb\nc", 3), 1);
    EXPECT_EQ(LineCount(L""), 0);
    // The count is the line feeds plus one, so a line feed at the end opens one more, empty line.
    // Only the empty text has no line at all.
    EXPECT_EQ(LineCount(L"a\nb\n"), 3);

    // CR LF, a lone CR and a lone LF each end one line. After "a" the cursor must be past both
    // characters of the pair, or an extra empty line would follow. The last line ends at the
    // terminator, which the cursor does not pass.
    const wchar_t* cur = L"a\r\nb\rc\n\nd";
    EXPECT_EQ(ReadLineW(cur), L"a");
    EXPECT_EQ(*cur, L'b');
    EXPECT_EQ(ReadLineW(cur), L"b");
    EXPECT_EQ(ReadLineW(cur), L"c");
    EXPECT_EQ(ReadLineW(cur), L"");
    EXPECT_EQ(ReadLineW(cur), L"d");
    EXPECT_EQ(*cur, 0);

    const wchar_t* tok = L"  a b ;\t c;;\u0100;x";
    // The flag asks for trimming: the blanks around "a b" go and the one inside stays. The
    // delimiter itself is consumed, so ";;" gives an empty token on the third call.
    EXPECT_EQ(NextToken(tok, ";", true), L"a b");
    EXPECT_EQ(NextToken(tok, ";", true), L"c");
    EXPECT_EQ(NextToken(tok, ";", false), L"");
    EXPECT_EQ(NextToken(tok, "\x01;", false), L"\u0100"); // above 255: never a delimiter
    EXPECT_EQ(NextToken(tok, ";", false), L"x");
    EXPECT_EQ(*tok, 0);
    const wchar_t* blankDelim = L" a b";
    EXPECT_EQ(NextToken(blankDelim, " ", true), L""); // a blank delimiter is not trimmed away
}

TEST(BlankTest, CompactsRunsOfBlanks) {
    std::wstring s = L"   a\t\nb  ";
    CompactBlanks(s);
    // The run at the start goes entirely, while the one at the end shrinks to a single blank.
    EXPECT_EQ(s, L"a b ");
    std::wstring cut = L"one   two three";
    // The limit applies to the compacted text, and the dots come on top of it: 7 characters and
    // "..." make 10. A text of exactly 7 below gets no dots, since nothing was cut.
    CompactBlanks(cut, 7, true);
    EXPECT_EQ(cut, L"one two...");
    std::wstring exact = L"one two";
    CompactBlanks(exact, 7, true);
    EXPECT_EQ(exact, L"one two");
    EXPECT_EQ(CompactedBlanks(L"\x01x\x1f\x20y"), L"x y");

    wchar_t text[] = L"  a  b";
    wchar_t dest[16];
    wchar_t* src = text;
    // The buffer form keeps one blank for a run at the start, unlike the string form above. It
    // returns the number of characters written, and a limit of 0 means none.
    EXPECT_EQ(CompactBlanksBuf(src, dest, 0, false), 4);
    EXPECT_EQ(std::wstring(dest), L" a b");
    // The call before moved the source pointer, so it is set back to the start.
    src = text;
    EXPECT_EQ(CompactBlanksBuf(src, dest, 2, true), 2);
    EXPECT_EQ(*src, L' '); // left on the first character not consumed
    wchar_t* none = nullptr;
    EXPECT_EQ(CompactBlanksBuf(none, dest, 0, false), 0);
}

TEST(BlankTest, FixLineBreaksPairsLoneBreaks) {
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    };
    // A lone CR or LF becomes CR LF, except for a LF as the very first character and a CR as the
    // very last, which stay alone. Existing pairs are not doubled, and two lone breaks in a row
    // become two pairs.
    const Case cases[] = {
        {L"a\nb\r", L"a\r\nb\r"}, {L"\na", L"\na"},           {L"a\rb", L"a\r\nb"},
        {L"a\r\nb", L"a\r\nb"},   {L"a\n\nb", L"a\r\n\r\nb"}, {L"a\r\rb", L"a\r\n\r\nb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.in));
        std::wstring s = c.in;
        FixLineBreaks(s);
        EXPECT_EQ(s, c.out);
    }
}

TEST(HexTest, DigitsAndIntegers) {
    std::uint8_t b = 99;
    EXPECT_TRUE(TryHexDigit('f', b));
    EXPECT_EQ(b, 15);
    EXPECT_FALSE(TryHexDigit('g', b));
    // A character that is no digit gives 0, the same as the digit 0. Only TryHexDigit can tell
    // them apart.
    EXPECT_EQ(HexDigitVal('G'), 0);
    // Only the low four bits count: 0xAB gives the digit for 0xB.
    EXPECT_EQ(NibbleToHex(0xAB), 'B');
    // Characters that are no digits are skipped here, while HexToIntW below stops at the first one
    // and returns its default only if no digit came before it.
    EXPECT_EQ(HexStrToInt("ff-FF"), 0xFFFF);
    // Eight digits fill all 32 bits, so the result wraps to a negative number.
    EXPECT_EQ(HexStrToInt("FFFFFFFF"), -1);
    EXPECT_EQ(HexToIntW(L"1aZ", -1), 0x1A);
    EXPECT_EQ(HexToIntW(L"z", -1), -1);
    const std::uint8_t data[] = {0x01, 0xAB, 0xF0};
    wchar_t buf[16];
    wchar_t* cur = buf;
    // Writes two digits for each byte and a terminator, and leaves the cursor on that terminator
    // so that more can be appended. The buffer needs 7 places for 3 bytes.
    BinToHexBuf(cur, data, 3, false);
    EXPECT_EQ(std::wstring(buf), L"01ABF0");
    EXPECT_EQ(cur, buf + 6);
    cur = buf;
    // The flag reverses the order of the bytes, not of the two digits within each byte.
    BinToHexBuf(cur, data, 3, true);
    EXPECT_EQ(std::wstring(buf), L"F0AB01");
    cur = buf;
    BinToHexBuf(cur, nullptr, 3, false);
    EXPECT_EQ(std::wstring(buf), L"");
    // The length counts bytes, not digits: 3 reads six digits. The result is 64 bits wide, so
    // FFFFFFFF stays positive here.
    EXPECT_EQ(HexBufToInt(L"00ff7F", 3), 0xFF7F);
    EXPECT_EQ(HexBufToInt(L"FFFFFFFF", 4), 0xFFFFFFFFLL);
    EXPECT_EQ(HexBufToInt(L"12", 0), 0);
}

TEST(HexTest, OptionValueCodingsRoundTrip) {
    struct Case {
        std::string plain;
        std::string encoded;
    };
    // In the short coding a line feed is written as 11 and a carriage return as 14; the last byte
    // is 2 if something was replaced and 3 if not. "a\r\nb" thus becomes a, 14, 11, b, 2.
    const Case cases[] = {
        {"x\ny", B({'x', 11, 'y', 2})},
        {"xy", B({'x', 'y', 3})},
        {"a\r\nb", B({'a', 14, 11, 'b', 2})},
        {"", ""},
        // Bytes 11 and 14 would come back as line breaks: the hexadecimal coding instead.
        {B({'a', 11, '\n'}), "610B0A"},
        {B({14}), "0E"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(HexEncodeStr(c.plain));
        EXPECT_EQ(DaEncodeStr(c.plain), c.encoded);
        // One decoder reads both codings, so the round trip must hold whichever of them the
        // encoder chose.
        EXPECT_EQ(HexDecodeStr(DaEncodeStr(c.plain)), c.plain);
    }
    EXPECT_EQ(HexDecodeStr("41424"), "AB"); // odd digit ignored
    // A pair with a bad digit gives one zero byte, and decoding goes on with the next pair: "4G"
    // is 0 and "41" is "A".
    EXPECT_EQ(HexDecodeStr("4G41"), B({0, 'A'}));
    EXPECT_EQ(HexEncodeStr(B({0, 0xFF, 'a'})), "00FF61");
    EXPECT_EQ(HexDecodeStr(B({'a', 11, 14, 3})), B({'a', 11, 14})); // marker 3 replaced nothing
    EXPECT_TRUE(StrIsTrue(L"1"));
    EXPECT_TRUE(StrIsTrue(L"yes"));
    EXPECT_FALSE(StrIsTrue(L"0abc"));
    EXPECT_FALSE(StrIsTrue(L""));
    EXPECT_EQ(BoolToStr01(true), L"1");
}

TEST(NumberTest, ScanningLeavesTheCursorAfterTheDigits) {
    const char* p = "-42x";
    // The second argument is returned when no digits are found. The cursor stops on the first
    // character that is no digit.
    EXPECT_EQ(ScanIntA(p, 7), -42);
    EXPECT_EQ(*p, 'x');
    p = "-x";
    EXPECT_EQ(ScanIntA(p, 7), 7);
    EXPECT_EQ(*p, 'x'); // the sign is consumed even without digits
    p = "9000000000";
    EXPECT_EQ(ScanInt64A(p, 0), 9000000000LL);
    const char* nil = nullptr;
    EXPECT_EQ(ScanIntA(nil, 5), 5);
    const wchar_t* w = L"123 ";
    EXPECT_EQ(ScanUIntW(w, 0), 123u);
    EXPECT_EQ(*w, L' ');
    // The cursor still stands on the blank, which is not skipped, so the default comes back.
    EXPECT_EQ(ScanUIntW(w, 77), 77u);
    // The count is an upper limit on the digits read, here the year out of a packed date.
    EXPECT_EQ(DigitsToInt(L"20240131", 4, -1), 2024);
    EXPECT_EQ(DigitsToInt(L"x1", 4, -1), -1);
}

TEST(NumberTest, FixedPointTruncatesAndVersionsPack) {
    struct Case {
        double v;
        int digits;
        const wchar_t* text;
    };
    // Digits are cut off towards zero: 1.999 gives 1.99 and -2.25 gives -2.2. The double nearest
    // 0.3 lies slightly below it, so cutting its exact value would give 0.2. 1e20 does not fit a
    // 64-bit integer.
    const Case cases[] = {
        {1.999, 2, L"1.99"}, {1.05, 2, L"1.05"}, {1.5, 2, L"1.50"},   {0.3, 1, L"0.3"},
        {12.7, 0, L"12"},    {0, 3, L"0.000"},   {-2.25, 1, L"-2.2"}, {1e20, 1, L"100000000000000000000.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(FloatToFixed(c.v, c.digits), c.text);
    }
    // The major number fills the high 16 bits and the minor one the low 16, so "9.2" is 9 * 65536
    // + 2 = 589826 and versions compare as plain numbers. On the way back a minor number of 0 is
    // left out, and 0 as a whole gives an empty text.
    EXPECT_EQ(StrToVer(L"9.2"), (9u << 16) + 2);
    EXPECT_EQ(StrToVer(L"10"), 10u << 16);
    EXPECT_EQ(VerToStr((9u << 16) + 2), L"9.2");
    EXPECT_EQ(VerToStr(10u << 16), L"10");
    EXPECT_EQ(VerToStr(0), L"");
}

TEST(EscapeTest, XmlForms) {
    EXPECT_EQ(XmlEscapeUtf8(L"<a href=\"x\">&\u00e9</a>"), "&lt;a href=&quot;x&quot;&gt;&amp;\xC3\xA9&lt;/a&gt;");
    // The ASCII form writes decimal references for what lies above 127: é is 233 and the euro sign
    // 8364. The UTF-8 form above keeps such characters as bytes.
    EXPECT_EQ(XmlEscapeAscii(L"a<\u00e9>&\"\u20ac"), L"a&lt;&#233;&gt;&amp;&quot;&#8364;");
    // A character beyond the 16-bit range is one reference, not one per surrogate half.
    EXPECT_EQ(XmlEscapeAscii(L"x\U0001F600y"), L"x&#128512;y");
    // The same pair held as two units (as UTF-16 text always holds it), and a lone half.
    const std::wstring pair = {L'x', wchar_t(0xD83D), wchar_t(0xDE00), wchar_t(0xDE00)};
    // The halves join as 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, which is 128512. The second
    // 0xDE00 has no partner and becomes U+FFFD, 65533.
    EXPECT_EQ(XmlEscapeAscii(pair), L"x&#128512;&#65533;");
}

TEST(EscapeTest, JsonQuoteEscapesEveryControlCharacter) {
    EXPECT_EQ(JsonQuote(L"a/b\\c\"d"), L"\"a\\/b\\\\c\\\"d\"");
    EXPECT_EQ(JsonQuote(L"\b\t\n\f\r"), L"\"\\b\\t\\n\\f\\r\"");
    // The length of 3 keeps the zero character in the input; it is escaped like other control
    // characters and does not end the text.
    EXPECT_EQ(JsonQuote(std::wstring(L"\x01\x1f\0", 3)), L"\"\\u0001\\u001F\\u0000\"");
    EXPECT_EQ(JsonQuote(L"\u00e9\x7f"), L"\"\u00e9\x7f\"");
    EXPECT_EQ(JsonQuote(L""), L"\"\"");
}

TEST(EscapeTest, XmlTextKeepsOnlyWhatXml10Accepts) {
    // Tab and LF stay, CR becomes a reference, every other control and the non-characters go.
    const std::wstring in = {L'a',   L'\t',  L'\n',     L'\r',           1,   0x1F, L'<',
                             0xFFFE, 0xFFFF, L'\u00e9', wchar_t(0xD800), L'z'};
    // A lone surrogate is dropped here, whereas XmlEscapeAscii turns it into a reference to
    // U+FFFD. The flag of the next check adds references for characters above 127.
    EXPECT_EQ(XmlTextEscape(in, false), L"a\t\n&#13;&lt;\u00e9z");
    EXPECT_EQ(XmlTextEscape(in, true), L"a\t\n&#13;&lt;&#233;z");
    EXPECT_EQ(XmlTextEscape(L"x\U0001F600\"&", true), L"x&#128512;&quot;&amp;");
}

TEST(EscapeTest, JsonQuoteAsciiEscapesEverythingAbove127) {
    EXPECT_EQ(JsonQuoteAscii(L"\u00e9/\x01"), L"\"\\u00E9\\/\\u0001\"");
    EXPECT_EQ(JsonQuoteAscii(L"\U0001F600"), L"\"\\uD83D\\uDE00\"");
    EXPECT_EQ(JsonQuoteAscii(std::wstring{wchar_t(0xDC00)}), L"\"\\uFFFD\"");
}

TEST(EscapeTest, PercentAndCodePages) {
    // Stricter than the usual URL rule: "-", "." and "~" are encoded as well, and "_" is kept.
    EXPECT_EQ(PercentEncodeA("a b-c.d~_Z9"), "a%20b%2Dc%2Ed%7E_Z9");
    EXPECT_EQ(PercentEncodeA(B({0xE9})), "%E9");
    EXPECT_EQ(PercentEncode(L"x y"), L"x%20y");
    EXPECT_EQ(WideToCodePage(L"a\u00e9\u20ac", 65001), "a\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(WideToCodePage(L"a\u00e9\u20ac", 1252), "a\xE9\x80");
    // Code page 20127 is ASCII and has no é. Only the first byte is checked, so whatever stands
    // for é is left open.
    EXPECT_EQ(WideToCodePage(L"a\u00e9", 20127).substr(0, 1), "a");
    char16_t units[] = {0x0041, 0x1234, 0};
    SwapBytesW(units);
    EXPECT_EQ(units[0], 0x4100);
    EXPECT_EQ(units[1], 0x3412);
}

TEST(Utf8Test, ConvertsWholeCharactersAndMarksBadBytes) {
    const std::wstring text = L"a\u00e9\u20ac\U0001F600";
    EXPECT_EQ(EncodeUtf8(text), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(DecodeUtf8(EncodeUtf8(text)), text);
    EXPECT_TRUE(IsUtf8Valid(EncodeUtf8(text)));
    struct Case {
        std::string bytes;
    };
    // In turn: a lead byte without its followers, an overlong "/", a surrogate (U+D800), a value
    // above U+10FFFF (U+110000) and a euro sign cut short.
    const Case bad[] = {{"\xE9"}, {"\xC0\xAF"}, {"\xED\xA0\x80"}, {"\xF4\x90\x80\x80"}, {"\xE2\x82"}};
    for (const Case& c : bad) {
        SCOPED_TRACE(HexEncodeStr(c.bytes));
        EXPECT_FALSE(IsUtf8Valid(c.bytes));
        // Only the first mark is checked, not how many marks a bad sequence gives.
        EXPECT_EQ(DecodeUtf8("x" + c.bytes).substr(0, 2), L"x\uFFFD");
        // After and inside runs of ASCII of every length about the eight bytes read at once.
        for (std::size_t n = 0; n < 18; ++n) {
            // With n = 0 the text ends right after the bad bytes, so a cut sequence is also met at
            // the very end. The valid é in the next check shows that the offset alone is no cause
            // for refusal.
            EXPECT_FALSE(IsUtf8Valid(std::string(n, 'a') + c.bytes + std::string(n, 'b'))) << n;
            EXPECT_TRUE(IsUtf8Valid(std::string(n, 'a') + "\xC3\xA9" + std::string(n, 'b'))) << n;
        }
    }
}

// The UTF-16 paths the editor uses (straight into a buffer, the unit count, back to UTF-8)
// decode exactly as the wide path does, bad bytes and cut sequences included.
TEST(Utf8Test, Utf16PathsAgreeWithTheWidePath) {
    // Besides the bad kinds above, these hold overlong forms of three and four bytes (E0 9F BF, F0
    // 8F BF BF) and the highest valid values, U+FFFF and U+10FFFF.
    const std::string inputs[] = {
        "plain",
        "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
        "\xE9x",
        "\xC0\xAFx",
        "\xE0\x9F\xBF",
        "\xED\xA0\x80",
        "\xF4\x90\x80\x80",
        "\xF0\x8F\xBF\xBF",
        "\xE2\x82",
        "\xF0\x9F\x98",
        "\xEF\xBF\xBF\xF4\x8F\xBF\xBF",
        "",
    };
    for (const std::string& s : inputs) {
        SCOPED_TRACE(HexEncodeStr(s));
        const std::u16string viaWide = WideToUtf16(DecodeUtf8(s));
        EXPECT_EQ(Utf8ToUtf16(s), viaWide);
        EXPECT_EQ(Utf8Utf16Len(s), viaWide.size());
        // One unit per byte is enough, as a four-byte character gives only two units. The extra
        // place keeps the buffer from being empty for the empty input.
        std::u16string buf(s.size() + 1, u'#');
        EXPECT_EQ(Utf8ToUtf16(s, buf.data()), viaWide.size());
        EXPECT_EQ(buf.substr(0, viaWide.size()), viaWide);
        // The comparison is with the decoded and re-encoded text rather than with the input, since
        // bad bytes have become U+FFFD by then.
        EXPECT_EQ(EncodeUtf8(std::u16string_view(viaWide)), EncodeUtf8(DecodeUtf8(s)));
    }
    // The literal is split because the "b" would otherwise be read as one more digit of the \x
    // escape.
    EXPECT_EQ(EncodeUtf8(std::u16string_view(u"a\xD800"
                                             u"b\xDC00")),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
    // Back to wide text from units at an odd address, pairs and lone surrogates kept.
    const std::u16string units =
        u"a\xD800"
        u"b\xDC00"
        u"\U0001F600\u00E9";
    // One byte in front shifts the units to an odd address, where code that needs two-byte
    // alignment may fail.
    std::string odd(1, 'x');
    odd.append(reinterpret_cast<const char*>(units.data()), units.size() * 2);
    const std::wstring wide = Utf16ToWide(reinterpret_cast<const char16_t*>(odd.data() + 1), units.size());
    // Lone surrogates pass through the wide text unchanged; only the encoding to UTF-8 below
    // replaces them with U+FFFD.
    EXPECT_EQ(WideToUtf16(wide), units);
    EXPECT_EQ(EncodeUtf8(wide),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD"
              "\xF0\x9F\x98\x80\xC3\xA9");
}

TEST(PluralTest, EnglishPlurals) {
    struct Case {
        const wchar_t* noun;
        const wchar_t* plural;
    };
    // The ending depends on the last letters: "x" and "ch" take "es", "city" changes to "ies",
    // while "day" and a single "y" just add "s". Added letters are small even after capitals, as
    // in "BRUSHes", and an empty noun stays empty.
    const Case cases[] = {
        {L"box", L"boxes"},       {L"city", L"cities"}, {L"day", L"days"},
        {L"guy", L"guies"},       {L"leaf", L"leaves"}, {L"knife", L"knives"},
        {L"table", L"tables"},    {L"bus", L"buses"},   {L"BRUSH", L"BRUSHes"},
        {L"church", L"churches"}, {L"", L""},           {L"y", L"ys"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.noun));
        EXPECT_EQ(PluralOf(c.noun), c.plural);
    }
    EXPECT_EQ(CountNoun(3, L"day"), L"3 days");
    EXPECT_EQ(CountNoun(1, L"day"), L"1 day");
    // Only a count of 1 takes the singular, so zero has the plural.
    EXPECT_EQ(CountNoun(0, L"entry"), L"0 entries");
}

} // namespace

} // namespace qv
