/*
 * Runs THugeTextHighlighter over short SQL texts and compares its tokens, its list of constructs
 * that span lines and its style bytes with expected values. A test calls Init with a dialect
 * first, then ScanRanges for a whole text or TextChanged for an edit; the list these leave is what
 * StyleRange and GetStyleEntry rely on when asked from a line inside a comment or string. The list
 * holds offsets into the text, so an edit has to be reported before styles are read again. Two
 * tests apply random edits and take a fresh scan as the reference.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ui/synedit/HugeText.h"
#include "ui/synedit/SqlWords.h"

namespace qv {

namespace {

using TRange = THugeTextHighlighter::TRange;
using TConstruct = THugeTextHighlighter::TConstruct;

// The tokens of a one-line text as "style:text" items, blanks left out.
std::vector<std::string> Tokens(const std::string& text, TSqlDialect d) {
    THugeTextHighlighter h;
    h.Init(d);
    const TTextView v = TTextView::Of(text);
    std::vector<std::string> out;
    std::ptrdiff_t pos = 0;
    while (pos < std::ptrdiff_t(text.size())) {
        // GetStyleEntry gives the token at pos and moves end behind it; over blanks it answers
        // false but moves end too. Since pos advances only through end, an end left at pos would
        // keep this loop running forever.
        std::ptrdiff_t end = pos;
        THugeTextHighlighter::TEntry e{};
        if (h.GetStyleEntry(v, 0, pos, end, e))
            out.push_back(std::to_string(e.style) + ":" +
                          text.substr(std::size_t(e.start), std::size_t(e.end - e.start)));
        pos = end;
    }
    return out;
}

std::string S(int style, const char* text) { return std::to_string(style) + ":" + text; }

std::vector<TConstruct> Scanned(const std::string& text) {
    THugeTextHighlighter h;
    h.Init(sdTSql);
    h.ScanRanges(TStringSource(text), 0);
    return h.Ranges();
}

} // namespace

// A capital N belongs to the string after it, so N'ab' is one token, while a small n stays a name
// before 'c'. Double quotes make one name in T-SQL but three tokens in Oracle. In 1.2.3 the number
// ends before the second point, and an unclosed string runs to the end of the text.
TEST(HugeText, TokensByDialect) {
    struct TCase {
        const char* text;
        TSqlDialect dialect;
        std::vector<std::string> tokens;
    } cases[] = {
        {"N'ab' n'c'", sdTSql, {S(ssString, "N'ab'"), S(ssIdentifier, "n"), S(ssString, "'c'")}},
        {"\"a b\" x", sdTSql, {S(ssIdentifier, "\"a b\""), S(ssIdentifier, "x")}},
        {"\"ab\"", sdOracle, {S(ssSymbol, "\""), S(ssIdentifier, "ab"), S(ssSymbol, "\"")}},
        {"[my table]", sdTSql, {S(ssIdentifier, "[my table]")}},
        {"`t`", sdMySql, {S(ssIdentifier, "`t`")}},
        {"<> <= >= != =>",
         sdTSql,
         {S(ssSymbol, "<>"), S(ssSymbol, "<="), S(ssSymbol, ">="), S(ssSymbol, "!="), S(ssSymbol, "="),
          S(ssSymbol, ">")}},
        {"1.2.3", sdTSql, {S(ssNumber, "1.2"), S(ssSymbol, "."), S(ssNumber, "3")}},
        {"a-b -- c 'd",
         sdTSql,
         {S(ssIdentifier, "a"), S(ssSymbol, "-"), S(ssIdentifier, "b"), S(ssComment, "-- c 'd")}},
        {"'it\\'s' x", sdMySql, {S(ssString, "'it\\'s'"), S(ssIdentifier, "x")}},
        {"/* c */ select", sdTSql, {S(ssComment, "/* c */"), S(ssKeyword, "select")}},
        {"'open", sdTSql, {S(ssString, "'open")}},
        {"@v #t", sdTSql, {S(ssIdentifier, "@v"), S(ssIdentifier, "#t")}},
    };
    for (const TCase& c : cases) EXPECT_EQ(Tokens(c.text, c.dialect), c.tokens) << c.text;
}

TEST(HugeText, RangeScanRecordsOnlyConstructsOverLines) {
    EXPECT_EQ(Scanned("a /* x */ b 'y'\n"), std::vector<TConstruct>{});
    // Offsets count from 0 and the end is exclusive: the comment opens at 2 and its last slash is
    // at 11, so the end is 12. The flag is true for a comment, false for a string.
    EXPECT_EQ(Scanned("a /* x\n y */ b"), (std::vector<TConstruct>{{2, 12, true}}));
    EXPECT_EQ(Scanned("x N'a\nb' c"), (std::vector<TConstruct>{{2, 8, false}}));
    EXPECT_EQ(Scanned("/* open\n to the end"), std::vector<TConstruct>{});
}

// A construct left open is painted to the end of the text, also from a line inside it.
TEST(HugeText, OpenConstructRunsToTheEnd) {
    const std::string text = "select 1\n/* open\nselect 2\n";
    THugeTextHighlighter h;
    h.Init(sdTSql);
    h.ScanRanges(TStringSource(text), 0);
    EXPECT_EQ(h.OpenConstruct(), 9);
    const std::ptrdiff_t line3 = std::ptrdiff_t(text.find("select 2"));
    std::vector<uint8_t> out(text.size() - std::size_t(line3));
    h.StyleRange(TTextView::Of(text), line3, std::ptrdiff_t(text.size()), out.data());
    EXPECT_EQ(out[0], ssComment);
}

// An apostrophe in a line comment, or an escaped quote, opens nothing.
TEST(HugeText, RangeScanSkipsLineCommentsAndEscapedQuotes) {
    EXPECT_EQ(Scanned("select 1 -- don't\nselect 2\nselect 'x'\n"), std::vector<TConstruct>{});
    // The quote opens at 7. The one at 11 follows a backslash and closes nothing, though the scan
    // is set up for T-SQL; the closing quote at 18 gives the end 19.
    EXPECT_EQ(Scanned("select 'it\\'s\nfine' -- it's\nselect 3"), (std::vector<TConstruct>{{7, 19, false}}));
    EXPECT_EQ(Scanned("/* -- */\nx 'a'"), std::vector<TConstruct>{});
}

TEST(HugeText, BlockCommentOverLinesStylesEveryLineAlsoFromItsMiddle) {
    const std::string text = "select 1 /* a\nb\nc\nd */ from t\n";
    THugeTextHighlighter h;
    h.Init(sdTSql);
    h.ScanRanges(TStringSource(text), 0);
    const std::ptrdiff_t line2 = std::ptrdiff_t(text.find("b\n"));
    std::vector<uint8_t> out(text.size() - std::size_t(line2));
    h.StyleRange(TTextView::Of(text), line2, std::ptrdiff_t(text.size()), out.data());
    const std::ptrdiff_t close = std::ptrdiff_t(text.find("*/")) + 2;
    for (std::ptrdiff_t i = line2; i < close; ++i) EXPECT_EQ(out[std::size_t(i - line2)], ssComment) << i;
    EXPECT_EQ(out[std::size_t(std::ptrdiff_t(text.find("from")) - line2)], ssKeyword);
    // Asked from the middle with the painting requests: the range comes back whole.
    std::ptrdiff_t end = 0;
    THugeTextHighlighter::TEntry e{};
    // Asked at 14, the token still starts at 9, before the position given, so a caller can't take
    // e.start for the position it asked about.
    ASSERT_TRUE(h.GetStyleEntry(TTextView::Of(text), line2, line2, end, e));
    EXPECT_EQ(e.style, ssComment);
    EXPECT_EQ(e.start, 9);
    EXPECT_EQ(end, close);
    // Position 0 lies before the line start 14: there is no token, and end comes back as that line
    // start.
    EXPECT_FALSE(h.GetStyleEntry(TTextView::Of(text), line2, 0, end, e));
    EXPECT_EQ(end, line2);
}

// The memo styles through windows of its buffer: one that begins inside a construct styles it
// by the kind the scan recorded, also where a pending scan stands inside it.
TEST(HugeText, AWindowFromInsideAConstructStylesItByItsKind) {
    struct TCase {
        const char* text;
        std::ptrdiff_t limit; // of the first scan
        int want;             // the style of the line "b"
    };
    const TCase cases[] = {
        {"select 1\n/* a\nb\nc */ select 2\n", PTRDIFF_MAX, ssComment},
        {"x = N'a\nb\nc' from t\n", PTRDIFF_MAX, ssString},
        {"select 1\n/* open\nb\nmore\n", PTRDIFF_MAX, ssComment},
        {"x = 'open\nb\nmore\n", PTRDIFF_MAX, ssString},
        {"select 1\n/* pending\nb\nmore\nlines */ select 2\n", 24, ssComment}, // the scan stops in "more"
        {"x = 'pending\nb\nmore\nlines' from t\n", 17, ssString},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = c.text;
        THugeTextHighlighter h;
        h.Init(sdTSql);
        h.TextChanged(TStringSource(text), 0, std::ptrdiff_t(text.size()), c.limit);
        // KnownTo stays below the text size while a scan is pending and equals it once the scan
        // has finished, even if a construct was left open.
        EXPECT_EQ(h.KnownTo(std::ptrdiff_t(text.size())) < std::ptrdiff_t(text.size()), c.limit != PTRDIFF_MAX);
        const std::ptrdiff_t from = std::ptrdiff_t(text.find("\nb\n")) + 1;
        // The window holds the text from this line on, without the opening mark, so the style can
        // come just from what the scan recorded. Its second field is the offset in the whole text,
        // and StyleRange takes whole-text offsets too.
        const TTextView window{text.data() + from, from, std::ptrdiff_t(text.size()) - from};
        uint8_t out[2] = {};
        h.StyleRange(window, from, from + 2, out);
        EXPECT_EQ(out[0], c.want);
        EXPECT_EQ(out[1], c.want);
    }
    // A scan that stops inside a construct on its first line leaves that line to the tokenizer.
    const std::string text = "select 1\n/* one */ select 2\n";
    // Offset 14 is the last letter of "one", on the line where the comment opens at 9. The window
    // starts at 9 and so shows both marks; painting on to the end, as for a pending construct,
    // would colour select 2 as a comment.
    THugeTextHighlighter h;
    h.Init(sdTSql);
    h.TextChanged(TStringSource(text), 0, std::ptrdiff_t(text.size()), 14); // stops in "/* one"
    ASSERT_EQ(h.KnownTo(std::ptrdiff_t(text.size())), 14);
    std::vector<uint8_t> out(text.size() - 9);
    h.StyleRange(TTextView{text.data() + 9, 9, std::ptrdiff_t(text.size()) - 9}, 9, std::ptrdiff_t(text.size()),
                 out.data());
    EXPECT_EQ(out[0], ssComment);
    EXPECT_EQ(out[text.find("select 2") - 9], ssKeyword);
}

// After any run of edits the kept list equals a fresh scan of the new text, and outside the
// edited lines and the span it reports every character keeps the style it had.
TEST(HugeText, EditsKeepTheListAsAFreshScanWouldHaveIt) {
    const char* pieces[] = {"select ", "/*", "*/", "'", "\n", "-- don't ", "x", "N'", "\\'", "a;\n"};
    const auto styles = [](const THugeTextHighlighter& h, const std::string& text) {
        std::vector<uint8_t> out(text.size());
        h.StyleRange(TTextView::Of(text), 0, std::ptrdiff_t(text.size()), out.data());
        return out;
    };
    std::mt19937 rng(7);
    for (int round = 0; round < 40; ++round) {
        std::string text;
        for (int i = 0; i < 60; ++i) text += pieces[rng() % std::size(pieces)];
        THugeTextHighlighter h;
        h.Init(sdMySql);
        h.TextChanged(TStringSource(text), 0, std::ptrdiff_t(text.size()));
        for (int edit = 0; edit < 30; ++edit) {
            const std::string was = text;
            const std::vector<uint8_t> old = styles(h, text);
            const std::vector<TConstruct> oldRanges = h.Ranges();
            const std::size_t pos = rng() % (text.size() + 1);
            std::ptrdiff_t delta = 0;
            // At the end of the text there is nothing to erase, so the edit becomes an insertion.
            // Otherwise 1 to 6 bytes go, cut to what is left.
            if (rng() % 2 && pos < text.size()) {
                const std::size_t n = std::min<std::size_t>(1 + rng() % 6, text.size() - pos);
                text.erase(pos, n);
                delta = -std::ptrdiff_t(n);
            } else {
                const std::string ins = pieces[rng() % std::size(pieces)];
                text.insert(pos, ins);
                delta = std::ptrdiff_t(ins.size());
            }
            // The call gets the text as it is after the edit, with a negative delta for erased
            // bytes. The span it returns is in offsets of this new text.
            const TRange span = h.TextChanged(TStringSource(text), std::ptrdiff_t(pos), delta);
            // The highlighter uses MySQL while Scanned uses T-SQL, so the comparison also needs
            // both dialects to record the same constructs for these pieces.
            ASSERT_EQ(h.Ranges(), Scanned(text))
                << "edit at " << pos << " by " << delta << ": [" << was << "] -> [" << text << "]";
            const std::vector<uint8_t> now = styles(h, text);
            const std::size_t newEnd = pos + std::size_t(std::max<std::ptrdiff_t>(delta, 0));
            // l0 and l1 enclose the edited lines, the closing line break included. The test for 0
            // keeps pos - 1 from wrapping around; when rfind finds nothing, npos + 1 gives 0, and
            // min cuts a missing break to the text size.
            const std::size_t l0 = pos == 0 ? 0 : text.rfind('\n', pos - 1) + 1;
            const std::size_t l1 = std::min(text.find('\n', newEnd), text.size());
            for (std::size_t p = 0; p < text.size(); ++p) {
                if ((p >= l0 && p <= l1) || (std::ptrdiff_t(p) >= span.start && std::ptrdiff_t(p) < span.end)) continue;
                // Bytes before the edit keep their offset, later ones moved by delta: after 3
                // bytes go in at 10, the byte now at 15 is compared with the old one at 12.
                const std::size_t o = p < pos ? p : std::size_t(std::ptrdiff_t(p) - delta);
                std::string rs;
                for (auto r : oldRanges) rs += std::to_string(r.start) + "-" + std::to_string(r.end) + " ";
                rs += "| ";
                for (auto r : h.Ranges()) rs += std::to_string(r.start) + "-" + std::to_string(r.end) + " ";
                rs += "| span " + std::to_string(span.start) + "-" + std::to_string(span.end);
                ASSERT_EQ(now[p], old[o]) << rs << " at " << p << ", edit at " << pos << " by " << delta << ": [" << was
                                          << "] -> [" << text << "]";
            }
        }
    }
}

// With a limit the scan of an edit stops early and reads on in steps; edits that come
// meanwhile, before or after where it stands, still end in the list a fresh scan gives.
TEST(HugeText, PendingScansEndAsAFreshScan) {
    const char* pieces[] = {"select ", "/*", "*/", "'", "\n", "-- don't ", "x", "N'", "\\'", "a;\n"};
    std::mt19937 rng(5);
    for (int round = 0; round < 60; ++round) {
        std::string text;
        for (int i = 0; i < 80; ++i) text += pieces[rng() % std::size(pieces)];
        THugeTextHighlighter h;
        h.Init(sdTSql);
        h.TextChanged(TStringSource(text), 0, std::ptrdiff_t(text.size()), 40);
        for (int edit = 0; edit < 20; ++edit) {
            const std::size_t pos = rng() % (text.size() + 1);
            const std::string ins = pieces[rng() % std::size(pieces)];
            std::ptrdiff_t delta = std::ptrdiff_t(ins.size());
            if (rng() % 2 && pos + 3 <= text.size()) {
                text.erase(pos, 3);
                delta = -3;
            } else {
                text.insert(pos, ins);
            }
            // The limit may be 0 and the step below it small, so the scan can lag behind several
            // edits, which then fall on either side of where it stands.
            h.TextChanged(TStringSource(text), std::ptrdiff_t(pos), delta, std::ptrdiff_t(rng() % 60));
            h.ContinueScan(TStringSource(text), std::ptrdiff_t(rng() % 30));
            EXPECT_LE(h.KnownTo(std::ptrdiff_t(text.size())), std::ptrdiff_t(text.size()));
        }
        // ContinueScan answers true once nothing is pending. The list is compared just after that,
        // as a pending scan has not yet read the whole text.
        while (!h.ContinueScan(TStringSource(text), 7)) {}
        ASSERT_EQ(h.Ranges(), Scanned(text)) << text;
        EXPECT_EQ(h.KnownTo(std::ptrdiff_t(text.size())), std::ptrdiff_t(text.size()));
    }
}

TEST(HugeText, EditAfterAMultiLineStringKeepsIt) {
    std::string text = "x = 'a\nb';\nselect 1\n";
    THugeTextHighlighter h;
    h.Init(sdTSql);
    h.TextChanged(TStringSource(text), 0, std::ptrdiff_t(text.size()));
    ASSERT_EQ(h.Ranges(), (std::vector<TConstruct>{{4, 9, false}}));
    text.insert(text.size() - 1, " from t");
    // The text already holds the 7 inserted bytes, so the position is 27 - 8 = 19, where the final
    // line break stood before.
    h.TextChanged(TStringSource(text), std::ptrdiff_t(text.size()) - 8, 7);
    EXPECT_EQ(h.Ranges(), (std::vector<TConstruct>{{4, 9, false}}));
    std::vector<uint8_t> out(text.size());
    h.StyleRange(TTextView::Of(text), 0, std::ptrdiff_t(text.size()), out.data());
    EXPECT_EQ(out[text.find("select")], ssKeyword);
    EXPECT_EQ(out[text.find("from")], ssKeyword);
}

// After both calls the database kind and the treatment of brackets follow the last Init: Oracle
// gives the bracket a token of its own, where T-SQL takes [x] as one name.
TEST(HugeText, SecondInitAddsTheWordsOfTheFirst) {
    THugeTextHighlighter h;
    h.Init(sdMySql);
    h.Init(sdOracle);
    EXPECT_EQ(h.DbType(), int(dbOracle));
    const std::string text = "[x]";
    std::ptrdiff_t end = 0;
    THugeTextHighlighter::TEntry e{};
    ASSERT_TRUE(h.GetStyleEntry(TTextView::Of(text), 0, 0, end, e));
    EXPECT_EQ(e.style, ssSymbol); // Oracle has no bracket names
}

TEST(HugeText, AWordStyledBeforeASecondInitTakesTheNewWords) {
    THugeTextHighlighter h;
    h.Init(sdMySql);
    const std::string text = "varchar2 x";
    std::vector<uint8_t> styles(text.size());
    h.StyleRange(TTextView::Of(text), 0, std::ptrdiff_t(text.size()), styles.data());
    EXPECT_EQ(styles[0], ssIdentifier);
    // One highlighter styles the same word before and after, so a style remembered from the MySQL
    // words must not outlive this call.
    h.Init(sdOracle);
    h.StyleRange(TTextView::Of(text), 0, std::ptrdiff_t(text.size()), styles.data());
    EXPECT_EQ(styles[0], SqlWordStyle(sdOracle, "VARCHAR2"));
    EXPECT_NE(styles[0], ssIdentifier);
}

} // namespace qv
