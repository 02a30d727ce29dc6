// Scripts run statement by statement on the real servers.
#include "DbTestEnv.h"
#include "db/DbHelpers.h"
#include "db/DbText.h"
#include "db/MySqlNative.h"
#include "db/PgNative.h"
#include "db/sql/ScriptSplit.h"
#include "foundation/tests/TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace qv {

namespace {

// The steps share the table qv_s: the first script leaves two rows in it, the failing script adds
// a third, and the closing count reads all three. Dropping the table first lets the checks run
// again on a database where an earlier run left it behind.
void RunScriptChecks(TDBManager& m) {
    int tables = 0;
    std::wstring cells;
    // Only the first column of each result is collected, so the ordered ids 1 and 2 come out as
    // "1,2,". The counter shows that the drop, create and insert statements hand over no result of
    // their own.
    auto onResult = [&](std::unique_ptr<TTableData>& t) {
        ++tables;
        for (int r = 0; r < t->RowsCnt(); ++r) cells += t->GetCell(0, r) + L",";
        return false;
    };
    // Fatal, because the later checks need the table and its two rows. The value 'a;b' holds the
    // delimiter inside a string, so a wrong split would break the insert.
    ASSERT_TRUE(ExecScript(m,
                           L"drop table if exists qv_s;\ncreate table qv_s(id int, t varchar(10));\n"
                           L"insert into qv_s values (1, 'a;b');\ninsert into qv_s values (2, 'c');\n"
                           L"select id from qv_s order by id;",
                           L";", onResult))
        << EncodeUtf8(m.lastError);
    EXPECT_EQ(tables, 1);
    EXPECT_EQ(cells, L"1,2,");
    EXPECT_TRUE(m.lastError.empty());
    // Every statement runs; the failures' errors are joined and the script fails.
    EXPECT_FALSE(
        ExecScript(m, L"select * from qv_missing_1;\ninsert into qv_s values (3, 'd');\nselect * from qv_missing_2",
                   L";", nullptr));
    EXPECT_NE(m.lastError.find(L"qv_missing_1"), std::wstring::npos) << EncodeUtf8(m.lastError);
    EXPECT_NE(m.lastError.find(L"\r\n"), std::wstring::npos);
    EXPECT_NE(m.lastError.find(L"qv_missing_2"), std::wstring::npos) << EncodeUtf8(m.lastError);
    bool ok = false;
    // The count is 3 only if the insert between the two failing selects ran: 2 rows from before
    // plus 1.
    EXPECT_EQ(ExecQueryText(m, L"select count(*) from qv_s", &ok), L"3");
    EXPECT_TRUE(ok);
}

std::wstring Fixture(const char* name) { return ReadFileUtf8(std::string(QV_TEST_DATA_DIR) + "/split/" + name); }

// A fixture script splits into as many statements as the server's own client sends, and every
// one of them runs; last holds what its final query returns.
void RunFixture(TDBManager& m, const char* name, size_t stmts, const std::wstring& last) {
    SCOPED_TRACE(name);
    const std::wstring script = Fixture(name);
    ASSERT_FALSE(script.empty());
    EXPECT_EQ(SplitSqlScript(script, m.dbType, L";").size(), stmts);
    std::wstring cell;
    auto onResult = [&](std::unique_ptr<TTableData>& t) {
        // Each result with rows overwrites the cell, so after the script it holds the first cell
        // of the last non-empty result.
        if (t->RowsCnt() > 0) cell = t->GetCell(0, 0);
        return false;
    };
    EXPECT_TRUE(ExecScript(m, script, L";", onResult)) << EncodeUtf8(m.lastError);
    EXPECT_EQ(cell, last);
}

// A literal beyond any 16-bit length, holding the delimiter and a statement, is stored whole.
void RunLongLiteral(TDBManager& m) {
    std::wstring text(70000, L'x');
    // The inserted text is exactly 40 characters long, so it replaces 40 x's and the literal keeps
    // its 70000 characters. It starts at 66000, past 65535, where a 16-bit offset would already
    // have wrapped.
    text.replace(66000, 40, L"; drop table qv_split; select 1; -- end ");
    // The script empties qv_split but does not create it, so the table must exist already; both
    // callers run their fixture first.
    const std::wstring script = L"delete from qv_split;\ninsert into qv_split values (7, '" + text +
                                L"');\n"
                                L"select length(t) from qv_split where id = 7;";
    std::wstring cell;
    auto onResult = [&](std::unique_ptr<TTableData>& t) {
        if (t->RowsCnt() > 0) cell = t->GetCell(0, 0);
        return false;
    };
    EXPECT_TRUE(ExecScript(m, script, L";", onResult)) << EncodeUtf8(m.lastError).substr(0, 300);
    EXPECT_EQ(cell, L"70000");
}

TEST(DbScript, PostgreSqlBodiesCommentsAndEscapes) {
    TPGNative m{dbPostgre};
    ASSERT_TRUE(m.Connect(PgConnInfo())) << EncodeUtf8(m.lastError);
    RunFixture(m, "pg_bodies.sql", 16, L"9");
    RunLongLiteral(m);
}

TEST(DbScript, MariaDbDelimiterAndComments) {
    TMySqlNative m{dbMySql};
    ASSERT_TRUE(m.Connect(MyConnInfo())) << EncodeUtf8(m.lastError);
    RunFixture(m, "my_delimiter.sql", 8, L"4");
    RunLongLiteral(m);
}

TEST(DbScript, PostgreSql) {
    TPGNative m{dbPostgre};
    ASSERT_TRUE(m.Connect(PgConnInfo())) << EncodeUtf8(m.lastError);
    RunScriptChecks(m);
}

TEST(DbScript, MariaDb) {
    TMySqlNative m{dbMySql};
    ASSERT_TRUE(m.Connect(MyConnInfo())) << EncodeUtf8(m.lastError);
    RunScriptChecks(m);
}

} // namespace

} // namespace qv
