// The line token scanners over plain text, without an editor: the token found either way and
// its place in the framed line the caller read.
#include "db/sql/SqlLineTokens.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

namespace qv {

namespace {

// A line framed as the scanners read it: CR LF, the text, LF, NUL.
struct TFrame {
    std::wstring buf;
    explicit TFrame(const std::wstring& text) : buf(L"\r\n" + text + L"\n") { buf.push_back(0); }
    TFramedLine Line() const { return {buf.data(), int(buf.size()), int(buf.size()) - 4}; }
    // The token's text and its span as offsets into the text.
    std::wstring Text(const TLineToken& t) const { return buf.substr(size_t(t.textAt), size_t(t.textLen)); }
};

} // namespace

TEST(SqlLineTokens, TokensEitherWayOverPlainText) {
    struct Case {
        const wchar_t* text;
        int at; // offset in the text
        bool left;
        int delim;
        const wchar_t* token;
        int start, span; // offsets in the text
    };
    static const Case cases[] = {
        {L"select a.[b c] from t", 14, true, 2, L"b c", 9, 5},  {L"select a.[b c] from t", 9, false, 1, L"b c", 9, 5},
        {L"select a.[b c] from t", 14, true, 0, L"]", 13, 1},   {L"where x >= 1.5e+3", 10, true, 0, L">=", 8, 2},
        {L"where x >= 1.5e+3", 11, false, 0, L"1.5e+3", 11, 6}, {L"  lbl: goto", 0, false, 0, L"lbl:", 2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.text, c.text + std::wcslen(c.text)) << " at " << c.at);
        TFrame f(c.text);
        TLineToken t;
        const bool ok = c.left ? SqlTokenLeft(f.Line(), c.at + 2, c.delim, IsSeparStd, t)
                               : SqlTokenRight(f.Line(), c.at + 2, c.delim, IsSeparStd, false, t);
        ASSERT_TRUE(ok);
        EXPECT_EQ(f.Text(t), c.token);
        EXPECT_EQ(t.start - 2, c.start);
        EXPECT_EQ(t.span, c.span);
    }
}

TEST(SqlLineTokens, APlaceOutsideTheFrameFindsNothing) {
    TFrame f(L"abc");
    TLineToken t;
    for (int idx : {-1, 8, 100}) {
        SCOPED_TRACE(idx);
        EXPECT_FALSE(SqlTokenLeft(f.Line(), idx, 0, IsSeparStd, t));
        EXPECT_FALSE(SqlTokenRight(f.Line(), idx, 0, IsSeparStd, false, t));
    }
}

TEST(SqlLineTokens, CommentBlankingKeepsLiteralsAndTheFrame) {
    struct Case {
        const wchar_t* text;
        bool leftScan;
        const wchar_t* blanked;
    };
    static const Case cases[] = {
        {L"a -- b 'c", false, L"a --   'c"},
        {L"x '--' -- y", true, L"x '--' --  "},
        {L"x '--' -- y", false, L"x '--' -- y"},
        {L"p /* -- */ q -- r", true, L"p /* -- */ q --  "},
        // A quoted name holding "--" is a name, in either form, and a comment after it still is one.
        {L"select \"a--b\", c from t", false, L"select \"a--b\", c from t"},
        {L"select \"a--b\", c from t", true, L"select \"a--b\", c from t"},
        {L"select [x--y], `p--q` -- z", false, L"select [x--y], `p--q` --  "},
        {L"select [x--y], `p--q` -- z", true, L"select [x--y], `p--q` --  "},
        {L"select \"a\"\"--b\" -- z", true, L"select \"a\"\"--b\" --  "},
        {L"x ' \"' -- y", true, L"x ' \"' --  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::wcslen(c.text)));
        TFrame f(c.text);
        SqlHideLineComments(f.buf.data(), int(std::wcslen(c.text)), c.leftScan, false);
        EXPECT_EQ(f.buf.substr(2, std::wcslen(c.text)), c.blanked);
        EXPECT_EQ(f.buf.substr(0, 2), L"\r\n");
    }
}

} // namespace qv
