// The execution display on the real servers: what each statement queues for the Messages pane.
#include "DbTestEnv.h"
#include "db/MySqlNative.h"
#include "db/PgNative.h"
#include "db/TableShow.h"

#include <gtest/gtest.h>

namespace qv {

namespace {

void RunShowChecks(TDBManager& m) {
    ASSERT_TRUE(m.ExecNonQuery(L"drop table if exists qv_show")) << EncodeUtf8(m.lastError);
    ASSERT_TRUE(m.ExecNonQuery(L"create table qv_show(id int)")) << EncodeUtf8(m.lastError);
    TExecMsgArr before; // the notices of the set-up are not the display's
    m.GetExecMessages(before);
    TTableShow show;
    std::vector<TTableShow::TShowMsg> got;
    bool cleared = false;
    show.toPane = [&](const std::vector<TTableShow::TShowMsg>& msgs, bool clear) {
        got = msgs;
        cleared = clear;
        return true;
    };
    show.ShowBegin(true);
    EXPECT_TRUE(show.Show(m, L"insert into qv_show values (1), (2), (3)", L"", 4));
    EXPECT_TRUE(show.Show(m, L"select id from qv_show where id > 1", L"", 7));
    EXPECT_TRUE(show.LastShowSuc);
    EXPECT_FALSE(show.Show(m, L"select nope from qv_show", L"", 9));
    EXPECT_FALSE(show.LastShowSuc);
    EXPECT_EQ(show.rowsCnt, 2);
    show.ShowEnd(true);
    EXPECT_TRUE(cleared);
    std::string all;
    for (const auto& g : got)
        all += std::to_string(g.line) + " " + std::to_string(g.icon) + " " + EncodeUtf8(g.text) + "\n";
    ASSERT_EQ(got.size(), 4u) << all;
    EXPECT_EQ(got[0].line, 4);
    EXPECT_EQ(got[0].text, L"3 rows affected.");
    EXPECT_EQ(got[1].line, 7);
    EXPECT_EQ(got[1].text, L"2 rows fetched.");
    EXPECT_EQ(got[1].icon, 2);
    EXPECT_EQ(got[2].line, 9);
    EXPECT_EQ(got[2].icon, 0);
    EXPECT_NE(got[2].text.find(L"nope"), std::wstring::npos) << EncodeUtf8(got[2].text);
    EXPECT_EQ(got[3].line, -1);
    EXPECT_EQ(got[3].text.rfind(L"Total rows fetched: 2, time: ", 0), 0u) << EncodeUtf8(got[3].text);
    // A cancelled run executes nothing more.
    show.ShowBegin(false);
    show.isCanceled = true;
    EXPECT_FALSE(show.Show(m, L"insert into qv_show values (4)", L"", 0));
    EXPECT_TRUE(show.msgs.empty());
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
