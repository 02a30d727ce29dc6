/*
 * Checks the fold depth that each line of a SQL text starts with. Depths lexes the whole text
 * first, because SqlFoldDelta takes the styles along with the bytes and must not count words or
 * brackets in strings, comments and quoted names. It then adds up the change of each line and
 * hands the open-comment flag on to the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/synedit/SqlFold.h"
#include "ui/synedit/SqlLexer.h"
#include "ui/synedit/TextModel.h"

namespace qv {

namespace {

// The fold depth at each line's start, as the memo's lexer sets it.
std::vector<int> Depths(const std::string& sql, TSqlDialect d = sdTSql) {
    const TTextModel doc(sql);
    std::vector<uint8_t> styles;
    TSqlLexer(d).Lex(doc, 0, doc.ByteLength(), styles);
    std::vector<int> out;
    int depth = 0;
    bool comment = false;
    for (int line = 0; line < doc.LineCount(); ++line) {
        // The depth is stored before the line's own change, so a begin on the first line shows
        // from the second on: 0, 1.
        out.push_back(depth);
        const std::ptrdiff_t b0 = doc.LineStartByte(line), b1 = doc.LineStartByte(line + 1);
        bool after = false;
        // An end with nothing open would take the depth to -1; it stays 0, so that a later begin
        // still gives 1.
        depth = std::max(0, depth + SqlFoldDelta(doc.Bytes(b0, b1 - b0), styles.data() + b0, comment, after));
        comment = after;
    }
    return out;
}

} // namespace

TEST(SqlFold, BlocksBracketsAndLongCommentsFoldWordsInStringsDoNot) {
    struct Case {
        const char* sql;
        std::vector<int> depths;
    };
    const Case cases[] = {
        {"begin\n  select 1\nend\nselect 2", {0, 1, 1, 0}},
        {"select (\n  1,\n  2)\nfrom t", {0, 1, 1, 0}},
        {"select case\n when 1 then 2\n end x\nfrom t", {0, 1, 1, 0}},
        {"/* one\n two\n three */ select 1\nselect 2", {0, 1, 1, 0}},
        {"/* one line */ begin\nend", {0, 1}},
        {"select 'begin (' -- begin (\nfrom t", {0, 0}},
        {"select \"a(\" from t\nx", {0, 0}}, // a bracket inside a quoted name
        {"select [b(] from t\nx", {0, 0}},
        {"begin begin\nend end\nx", {0, 2, 0}},
        {"end\nend\nbegin\nx", {0, 0, 0, 1}}, // never below the top
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(Depths(c.sql), c.depths);
    }
}

} // namespace qv
