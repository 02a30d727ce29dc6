// The worker's Stop on real servers: a long statement of an execution is cancelled through the
// cancel thread (PostgreSQL's cancel request, MariaDB's KILL QUERY on a second connection), the
// job ends and the connection stays usable; a native MySQL connection gets the client's
// per-thread set-up on the worker.
#include "exec/worker/tests/WorkerFixture.h"

#include "db/DbHelpers.h"
#include "db/MySqlNative.h"
#include "db/PgNative.h"
#include "db/TableData.h"
#include "db/tests/DbTestEnv.h"

namespace qv {

namespace {

struct TServerCase {
    const char* name;
    std::function<std::unique_ptr<TDBManager>()> connect;
    const wchar_t* sleep20;
};

std::unique_ptr<TDBManager> ConnectPg() {
    auto m = std::make_unique<TPGNative>(dbPostgre);
    EXPECT_TRUE(m->Connect(PgConnInfo())) << EncodeUtf8(m->lastError);
    return m;
}
std::unique_ptr<TDBManager> ConnectMy() {
    auto m = std::make_unique<TMySqlNative>(dbMySql);
    EXPECT_TRUE(m->Connect(MyConnInfo())) << EncodeUtf8(m->lastError);
    return m;
}

const TServerCase kServers[] = {
    {"PostgreSQL", ConnectPg, L"select pg_sleep(20)"},
    {"MariaDB", ConnectMy, L"select sleep(20)"},
};

} // namespace

TEST(BgWorkerServers, StopCancelsALongStatementOfAnExecution) {
    for (const TServerCase& c : kServers) {
        SCOPED_TRACE(c.name);
        TFakeWindow win;
        TWorkerRunsGuard guard;
        std::atomic<bool> started{false}, ok{true};
        // The run executes the text and reads its rows as the display does: cancellable while it runs.
        WorkerRuns().sqlText = [&](const std::wstring& text, int, HWND, const std::wstring&, TDBManager& dbm,
                                   TExecMsgArr&, TTableShow*, std::atomic<bool>*, int) {
            TDbLock lock(dbm);
            TNoLog quiet(dbm);
            dbm.canCancel = true;
            started = true;
            ok = dbm.Execute(text, true, false);
            // A streamed result reports a cancelled statement while its rows are read.
            if (ok) {
                TTableData td(&dbm);
                ok = td.FetchAll(0) && !td.fetchFailed;
            }
            dbm.canCancel = false;
            dbm.StmtClose(false);
            return 0;
        };
        WorkerRuns().addLine = [](TTableShow&, const std::wstring&) {};
        std::unique_ptr<TDBManager> dbm = c.connect();
        ASSERT_TRUE(dbm && dbm->connected);
        TFakeTarget trm;
        TSyntaxThread w;
        w.StartBgExecute(trm, *dbm, c.sleep20);
        ASSERT_TRUE(WaitFor([&] { return started.load(); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the statement reached the server
        const auto t0 = std::chrono::steady_clock::now();
        w.Stop(false, true);
        ASSERT_TRUE(w.WaitIdle(10000));
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
        EXPECT_FALSE(ok.load()); // the statement was cancelled, not finished
        EXPECT_TRUE(dbm->connected);
        EXPECT_EQ(ExecQueryText(*dbm, L"select 3"), L"3");
        win.WaitCommand(cmdEndBgExecute);
        EXPECT_TRUE(w.EndBgExecute(trm, w.CurrentDisplay()));
    }
}

} // namespace qv
