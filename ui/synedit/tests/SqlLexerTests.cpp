/*
 * Checks the style bytes TSqlLexer gives to SQL texts, the statements found from them, the
 * delimiter in force at a line and the dialect chosen for a database kind. Sample files are lexed
 * whole and turned into readable text for comparison with a stored form. The same files are then
 * lexed line by line and after edits, where the styles must equal those of the whole run. An edit
 * has to change the document and the style array alike, then call Invalidate, then Lex.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include "ui/synedit/SqlLexer.h"
#include "ui/synedit/TextModel.h"
#include "foundation/tests/TestFiles.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

// Keeps just the low byte of each character, so it suits names in plain ASCII and would garble
// others.
std::string Narrow(const wchar_t* w) {
    std::string s;
    for (; *w; ++w) s.push_back(char(*w));
    return s;
}

// The styled form: each source line, then its tokens as Style{text} (blanks left out), then
// the statements as line:column ranges.
std::string Styled(const TTextModel& doc, const std::vector<uint8_t>& styles, TSqlDialect d) {
    std::string out;
    const std::string& s = doc.Text();
    for (int line = 0; line < doc.LineCount(); ++line) {
        const std::ptrdiff_t b0 = doc.LineStartByte(line), b1 = doc.LineStartByte(line + 1);
        std::string text(doc.Bytes(b0, b1 - b0));
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        out += text + "\n ";
        for (std::ptrdiff_t i = b0; i < b1;) {
            const uint8_t st = styles[std::size_t(i)];
            // Neighbouring tokens of one style merge into a single run, since just the style bytes
            // are compared.
            std::ptrdiff_t j = i + 1;
            while (j < b1 && styles[std::size_t(j)] == st) ++j;
            std::string run = s.substr(std::size_t(i), std::size_t(j - i));
            while (!run.empty() && (run.back() == '\n' || run.back() == '\r')) run.pop_back();
            if (st != ssDefault && !run.empty()) out += " " + Narrow(SqlStyleName(st)) + "{" + run + "}";
            i = j;
        }
        out += "\n";
    }
    // Lines and columns count from 1, and columns count bytes, so a letter of two bytes takes two
    // columns.
    auto where = [&](std::ptrdiff_t p) {
        const int l = doc.LineFromByte(p);
        return std::to_string(l + 1) + ":" + std::to_string(p - doc.LineStartByte(l) + 1);
    };
    out += "statements:\n";
    for (const TSqlStatement& st : TSqlLexer::Statements(d, doc, styles))
        out += " " + where(st.start) + "-" + where(st.end) + "\n";
    return out;
}

struct TGolden {
    const char* file;
    TSqlDialect dialect;
};
const TGolden kGoldens[] = {
    {"tsql.sql", sdTSql},     {"mysql.sql", sdMySql},   {"db2.sql", sdDB2},       {"postgres.sql", sdPostgreSQL},
    {"oracle.sql", sdOracle}, {"access.sql", sdAccess}, {"sqlite.sql", sdSQLite},
};

} // namespace

// Each x.sql beside x.sql.expected, lexed whole; a mismatch writes x.sql.actual.
TEST(SqlLexer, GoldenFiles) {
    for (const TGolden& g : kGoldens) {
        SCOPED_TRACE(g.file);
        const fs::path in = fs::path(QV_TEST_DATA_DIR) / g.file;
        const TTextModel doc(ReadFileBytes(in));
        ASSERT_GT(doc.ByteLength(), 0);
        std::vector<uint8_t> styles;
        TSqlLexer lexer(g.dialect);
        lexer.Lex(doc, 0, doc.ByteLength(), styles);
        const std::string actual = Styled(doc, styles, g.dialect);
        fs::path expected = in;
        expected += ".expected";
        fs::path act = in;
        act += ".actual";
        // On a match, an .actual file left by an earlier mismatch is removed; a missing one is no
        // error for remove.
        if (ReadFileBytes(expected) != actual) {
            std::ofstream(act, std::ios::binary) << actual;
            ADD_FAILURE() << "styled form differs: see " << act;
        } else {
            fs::remove(act);
        }
    }
}

// The same files lexed one line at a time, and re-lexed after edits from the middle, give the
// styles of the whole run: the state carried at line starts is complete.
TEST(SqlLexer, LineByLineAndAfterEditsMatchWholeRun) {
    for (const TGolden& g : kGoldens) {
        SCOPED_TRACE(g.file);
        const std::string text = ReadFileBytes(fs::path(QV_TEST_DATA_DIR) / g.file);
        TTextModel doc(text);
        std::vector<uint8_t> whole, pieces;
        TSqlLexer(g.dialect).Lex(doc, 0, doc.ByteLength(), whole);

        // One lexer takes the lines in order while pieces grows with them. What a line needs from
        // those before it, such as a comment still open, must come from the state kept by the
        // earlier calls.
        TSqlLexer byLine(g.dialect);
        for (int line = 0; line < doc.LineCount(); ++line)
            byLine.Lex(doc, doc.LineStartByte(line), doc.LineStartByte(line + 1), pieces);
        EXPECT_EQ(pieces, whole);

        // Delete a line in the middle, lex from there, put it back and lex again.
        TSqlLexer edited(g.dialect);
        std::vector<uint8_t> st;
        edited.Lex(doc, 0, doc.ByteLength(), st);
        const int mid = doc.LineCount() / 2;
        const std::ptrdiff_t b0 = doc.LineStartByte(mid), b1 = doc.LineStartByte(mid + 1);
        const std::string removed(doc.Bytes(b0, b1 - b0));
        doc.Delete(b0, b1 - b0);
        // There is one style byte per text byte, so st has to lose the same range as the document,
        // or the styles behind b0 would be shifted.
        st.erase(st.begin() + b0, st.begin() + b1);
        edited.Invalidate(mid);
        // The range is empty, as the line is gone, but st must then match a fresh run to the end:
        // Lex has to restyle beyond the range where the deletion changes what follows, for
        // instance when the line opened a comment.
        edited.Lex(doc, b0, b0, st);
        std::vector<uint8_t> fresh;
        TSqlLexer(g.dialect).Lex(doc, 0, doc.ByteLength(), fresh);
        EXPECT_EQ(st, fresh) << "after deleting line " << mid + 1;
        doc.Insert(b0, removed);
        // Placeholder styles bring st back to the length of the text; lexing this range replaces
        // them.
        st.insert(st.begin() + b0, removed.size(), ssDefault);
        edited.Invalidate(mid);
        edited.Lex(doc, b0, b0 + std::ptrdiff_t(removed.size()), st);
        EXPECT_EQ(st, whole) << "after putting line " << mid + 1 << " back";
    }
}

TEST(SqlLexer, DelimiterDirectivesChangeWhatEndsAStatement) {
    struct Case {
        TSqlDialect d;
        const char* text;
        int line;
        const char* delim;
    };
    const Case cases[] = {
        {sdMySql, "select 1;\nDELIMITER $$\nselect 2;\nselect 3$$\n", 2, "$$"},
        {sdMySql, "DELIMITER $$\nx$$\ndelimiter ;\nselect 1;\n", 3, ";"},
        {sdDB2, "--#SET TERMINATOR !!\nselect 1 from t!!\n", 1, "!!"},
        {sdDB2, "-- #SET TERMINATOR !!\nselect 1;\n", 1, ";"}, // not the directive
        {sdTSql, "DELIMITER $$\nselect 1\n", 1, ";"},          // T-SQL has no such directive
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TTextModel doc(c.text);
        std::vector<uint8_t> st;
        TSqlLexer lexer(c.d);
        lexer.Lex(doc, 0, doc.ByteLength(), st);
        EXPECT_EQ(lexer.DelimiterAt(c.line), c.delim);
    }
}

// Three database kinds share the PostgreSQL dialect. The count of kinds and -1 stand for values
// that are no kind: the call answers false and d isn't looked at.
TEST(SqlLexer, DialectPerDatabaseKind) {
    struct Case {
        int db;
        bool has;
        TSqlDialect d;
    };
    const Case cases[] = {
        {dbOracle, true, sdOracle},
        {dbSqlServer, true, sdTSql},
        {dbMySql, true, sdMySql},
        {dbDB2, true, sdDB2},
        {dbSybASE, true, sdSybASE},
        {dbSybASA, true, sdSybASA},
        {dbAccess, true, sdAccess},
        {dbPostgre, true, sdPostgreSQL},
        {dbRedshift, true, sdPostgreSQL},
        {dbGreenplum, true, sdPostgreSQL},
        {dbSqlite, true, sdSQLite},
        {dbNetezza, true, sdNetezza},
        {dbTeradata, true, sdTeradata},
        {kDbTypeCount, false, sdTSql},
        {-1, false, sdTSql},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.db);
        TSqlDialect d = sdTSql;
        EXPECT_EQ(SqlDialectFor(c.db, d), c.has);
        if (c.has) EXPECT_EQ(d, c.d);
    }
    EXPECT_FALSE(SqlDialectInfo(sdAccess).hasDelimiterStyle);
    EXPECT_EQ(SqlDialectInfo(sdPostgreSQL).tag, 7);
}

} // namespace qv
