// The execution display over results the servers fetch: a fetch that fails on the way is
// reported as an error, and a stop during a streamed fetch keeps the rows that came without
// waiting for the rest of the statement.
#include "db/DbHelpers.h"
#include "db/MySqlNative.h"
#include "db/PgNative.h"
#include "db/TableData.h"
#include "db/tests/DbTestEnv.h"
#include "foundation/TextCodec.h"
#include "exec/worker/TableShow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <vector>

namespace qv {

namespace {

class PgDisplay : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m.Connect(PgConnInfo())) << EncodeUtf8(m.lastError); }
    TPGNative m{dbPostgre};
};

class MyDisplay : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m.Connect(MyConnInfo())) << EncodeUtf8(m.lastError); }
    TMySqlNative m{dbMySql};
};

// A display host that keeps the result sets the display shows.
class TKeepTables : public ITableShowHost {
public:
    std::vector<std::unique_ptr<TTableData>> tables;
    void Begin(TTableShow&, bool) override {}
    bool SyncShow(TTableShow&) override { return false; }
    int Reconnect(TTableShow&, TDBManager&) override { return 0; }
    void EnableTimer(TTableShow&) override {}
    bool ShowMessage(TTableShow&, const TTableShowMsg&, bool) override { return false; }
    bool ShowTable(TTableShow&, TTableShowTbl& t) override {
        tables.push_back(std::move(t.td));
        return true;
    }
    void ShowLast(TTableShow&) override {}
    void End(TTableShow&, int) override {}
};

// Stop while the display fetches a streamed result (the worker's break flag set after the
// first block): the display queues what came and does not wait for the rest of the statement.
void StopDuringDisplayFetch(TDBManager& m, const std::wstring& sql) {
    static TKeepTables* host = nullptr;
    TKeepTables keep;
    host = &keep;
    TableShowHostFactory() = [](TTableShow&) -> std::unique_ptr<ITableShowHost> {
        struct TFwd : TKeepTables {
            bool ShowTable(TTableShow& ts, TTableShowTbl& t) override { return host->ShowTable(ts, t); }
        };
        return std::make_unique<TFwd>();
    };
    auto show = TTableShow::ShowBegin(nullptr, true, nullptr, true);
    std::atomic<bool> brk{false};
    int firstBlock = 0;
    show->OnRowsFetched = [&](int total) {
        if (!firstBlock) firstBlock = total;
        brk = true;
    };
    const auto t0 = std::chrono::steady_clock::now();
    show->Show(m, sql, L"", L"", 0, 0, 0, nullptr, &brk);
    const auto took = std::chrono::steady_clock::now() - t0;
    show->ShowEnd(false);
    TableShowHostFactory() = nullptr;
    // The statement would sleep a minute after its first rows.
    EXPECT_LT(took, std::chrono::seconds(30));
    ASSERT_EQ(keep.tables.size(), 1u);
    EXPECT_GT(firstBlock, 0);
    EXPECT_EQ(keep.tables[0]->RowsCnt(), firstBlock);
    EXPECT_EQ(keep.tables[0]->GetCell(0, 0), L"1");
}

} // namespace

TEST_F(PgDisplay, TheDisplayReportsAFetchThatFailedAsAnError) {
    auto show = TTableShow::ShowBegin(nullptr, true, nullptr, true);
    std::vector<TShowMsg> got;
    show->toPane = [&](const std::vector<TShowMsg>& msgs, bool) {
        got = msgs;
        return true;
    };
    EXPECT_FALSE(show->Show(m, L"select 10 / (15000 - g) from generate_series(1, 20000) g", L"", L"", 0, 3));
    show->ShowEnd(false);
    bool reported = false;
    for (const TShowMsg& g : got)
        if (g.iconId == 0 && g.errMsg.rfind(L"Fetching stopped after ", 0) == 0 &&
            g.errMsg.find(L"division by zero") != std::wstring::npos)
            reported = true;
    EXPECT_TRUE(reported);
    EXPECT_TRUE(show->isErrors);
}

TEST_F(PgDisplay, StopDuringTheDisplaysFetchKeepsTheRowsThatCame) {
    StopDuringDisplayFetch(m,
                           L"select g, repeat('x', 1000), pg_sleep(case when g = 20000 then 60 else 0 end) "
                           L"from generate_series(1, 30000) g");
    EXPECT_EQ(ExecQueryText(m, L"select 9"), L"9");
}

TEST_F(MyDisplay, StopDuringTheDisplaysFetchKeepsTheRowsThatCame) {
    StopDuringDisplayFetch(m, L"select seq, repeat('x', 1000), if(seq = 20000, sleep(60), 0) from seq_1_to_30000");
    EXPECT_EQ(ExecQueryText(m, L"select 9"), L"9");
}

} // namespace qv
