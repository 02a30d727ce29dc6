// The execution display on the real servers: what each statement queues for the Messages pane.
#include "db/tests/DbTestEnv.h"
#include "db/MySqlNative.h"
#include "db/PgNative.h"
#include "exec/worker/TableShow.h"

#include <gtest/gtest.h>

namespace qv {

namespace {

// Lists each message as line, icon and text. The count and prefix checks print it on failure,
// since a wrong count alone would not tell which message is extra or absent.
std::string Dump(const std::vector<TShowMsg>& got) {
    std::string all;
    for (const auto& g : got)
        all += std::to_string(g.errLine) + " " + std::to_string(g.iconId) + " " + EncodeUtf8(g.errMsg) + "\n";
    return all;
}

// Runs one insert, one select and one failing select through a single display and checks the
// counters, then the queued messages. An ASSERT that fails here leaves only this function and
// skips the final drop, so the table is also dropped at the start.
void RunShowChecks(TDBManager& m) {
    ASSERT_TRUE(m.ExecNonQuery(L"drop table if exists qv_show")) << EncodeUtf8(m.lastError);
    ASSERT_TRUE(m.ExecNonQuery(L"create table qv_show(id int)")) << EncodeUtf8(m.lastError);
    TExecMsgArr before; // the notices of the set-up are not the display's
    // Reading the messages takes the set-up's notices out of the way; otherwise they could turn up
    // among the five counted below.
    m.GetExecMessages(before);
    auto show = TTableShow::ShowBegin(nullptr, true, nullptr, true);
    std::vector<TShowMsg> got;
    bool cleared = false;
    // Each call replaces the earlier copy, so the checks after ShowEnd see the last list handed
    // over. Both locals are captured by reference and must stay alive until then.
    show->toPane = [&](const std::vector<TShowMsg>& msgs, bool clear) {
        got = msgs;
        cleared = clear;
        return true;
    };
    EXPECT_TRUE(show->Show(m, L"insert into qv_show values (1), (2), (3)", L"", L"", 0, 4));
    EXPECT_TRUE(show->Show(m, L"select id from qv_show where id > 1", L"", L"", 0, 7));
    EXPECT_TRUE(show->LastShowSuc);
    EXPECT_FALSE(show->Show(m, L"select nope from qv_show", L"", L"", 0, 9));
    EXPECT_FALSE(show->LastShowSuc);
    // Only fetched rows count here: the 3 inserted ones are left out. The failed statement still
    // counts among the 3 statements, but adds no table.
    EXPECT_EQ(show->rowsCnt, 2);
    EXPECT_EQ(show->stmtCnt, 3);
    EXPECT_EQ(show->tblsCnt, 1);
    show->ShowEnd(true);
    EXPECT_TRUE(cleared);
    // One message for the insert, two for the select, one for the error and one closing line. The
    // ASSERT guards the indexing that follows.
    ASSERT_EQ(got.size(), 5u) << Dump(got);
    EXPECT_EQ(got[0].errLine, 4);
    EXPECT_EQ(got[0].errMsg, L"3 rows affected.");
    EXPECT_EQ(got[1].errLine, 7);
    // rfind with position 0 tests for a prefix; what follows the bracket is left unchecked.
    EXPECT_EQ(got[1].errMsg.rfind(L"2 rows fetched (", 0), 0u) << Dump(got);
    EXPECT_EQ(got[1].iconId, 2);
    EXPECT_EQ(got[2].errMsg, L"2 rows fetched.");
    // Kind 3 is the kind the Messages pane gives no row, so the select shows there once although
    // it queues two messages.
    EXPECT_EQ(got[2].iconId, 3);
    EXPECT_EQ(got[3].errLine, 9);
    EXPECT_EQ(got[3].iconId, 0);
    EXPECT_NE(got[3].errMsg.find(L"nope"), std::wstring::npos) << EncodeUtf8(got[3].errMsg);
    // The closing line belongs to no statement, so its line is -1.
    EXPECT_EQ(got[4].errLine, -1);
    EXPECT_EQ(got[4].errMsg.rfind(L"The command(s) completed with errors (", 0), 0u) << Dump(got);
    (void)m.ExecNonQuery(L"drop table if exists qv_show");
}

TEST(TableShow, PostgreSql) {
    TPGNative m{dbPostgre};
    ASSERT_TRUE(m.Connect(PgConnInfo())) << EncodeUtf8(m.lastError);
    RunShowChecks(m);
}

TEST(TableShow, MariaDb) {
    TMySqlNative m{dbMySql};
    ASSERT_TRUE(m.Connect(MyConnInfo())) << EncodeUtf8(m.lastError);
    RunShowChecks(m);
}

} // namespace

} // namespace qv

namespace qv {
namespace {

TEST(TableShow, PreviewStatementsAreLimitedByKind) {
    struct Case {
        TDbType type;
        const wchar_t *in, *out;
    };
    // Only a plain "select * from" is limited; a column list or an EXEC comes back unchanged, as
    // does any statement for dbAccess and dbSybASA here. The limit goes where the server's syntax
    // wants it: TOP 100 right after the first word, the others at the end. The statement's own
    // letter case is kept.
    const Case cases[] = {
        {dbPostgre, L"SELECT * FROM emp", L"SELECT * FROM emp LIMIT 100"},
        {dbPostgre, L"select * from emp", L"select * from emp LIMIT 100"},
        {dbSqlServer, L"SELECT * FROM emp", L"SELECT TOP 100 * FROM emp"},
        {dbSybASE, L"select * from [my t]", L"select TOP 100 * from [my t]"},
        {dbAccess, L"SELECT * FROM emp", L"SELECT * FROM emp"},
        {dbSybASA, L"SELECT * FROM emp", L"SELECT * FROM emp"},
        {dbDB2, L"SELECT * FROM emp", L"SELECT * FROM emp FETCH FIRST 100 ROWS ONLY"},
        {dbOracle, L"SELECT * FROM emp", L"SELECT * FROM emp WHERE rownum <= 100"},
        // A filtered or ordered statement is limited as a subquery: appending would break it.
        {dbOracle, L"SELECT * FROM emp WHERE id > 3 ORDER BY 1",
         L"SELECT * FROM (SELECT * FROM emp WHERE id > 3 ORDER BY 1) WHERE rownum <= 100"},
        {dbPostgre, L"SELECT id FROM emp", L"SELECT id FROM emp"},
        {dbSqlServer, L"EXEC sp_who", L"EXEC sp_who"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.in));
        EXPECT_EQ(PreviewLimited(c.in, c.type), c.out);
    }
}

} // namespace
} // namespace qv
