// Servers dying mid-work: a throw-away PostgreSQL and MariaDB pair of our own (on ports found
// free, in the build tree, started by scripts/servers.sh) is killed during a long query or
// fetch and inside an open transaction, or stopped so that it no longer answers. Each call ends within its limit with the lost
// connection reported, nothing hangs, and once the server is back the manager reconnects.
// Natively only: the test drives the servers' processes.
#ifndef _WIN32
#include "DbTestEnv.h"
#include "DyingServers.h"
#include "db/DbHelpers.h"
#include "db/MySqlNative.h"
#include "db/PgNative.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace qv {

namespace {
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const TDyingPair kPair{std::string(QV_BUILD_DIR) + "/dying"};

TDbConnInfo Dying(TDbConnInfo c, const char* portVar) {
    c.srvPort = kPair.Port(portVar);
    return c;
}

class DyingServer : public ::testing::Test {
protected:
    static void TearDownTestSuite() { kPair.Stop(); }
    void SetUp() override {
        ASSERT_TRUE(kPair.Start()) << "see " << kPair.StartLog();
        DbUiHooks().showError = [this](const std::wstring& t, bool) { shown.push_back(t); };
        DbUiHooks().trayNotice = [this](const std::wstring& t, int) { trays.push_back(t); };
    }
    void TearDown() override { DbUiHooks() = TDbUiHooks(); }

    // Runs work (which returns whether it succeeded) while the server is killed after delay;
    // the work (the user's own statements, not quiet probes) must fail, end within the limit
    // and leave the manager disconnected with the lost connection told once.
    void KillDuring(TDBManager& m, const char* which, std::chrono::milliseconds delay,
                    const std::function<bool()>& work) {
        std::future<bool> killed = std::async(std::launch::async, [&] {
            std::this_thread::sleep_for(delay);
            return kPair.Kill(which);
        });
        const auto t0 = Clock::now();
        const bool ok = work();
        const auto took = Clock::now() - t0;
        std::printf("work ended %lld ms after it began\n",
                    (long long)std::chrono::duration_cast<std::chrono::milliseconds>(took).count());
        ASSERT_TRUE(killed.get());
        EXPECT_FALSE(ok) << "the work succeeded although the server died";
        EXPECT_LT(took, 30s);
        EXPECT_FALSE(m.connected);
        EXPECT_FALSE(m.lastError.empty());
        EXPECT_EQ(trays, std::vector<std::wstring>{kLostConnection});
        // With the server down a call fails at once, it does not wait for it.
        const auto t1 = Clock::now();
        EXPECT_FALSE(m.Execute(L"select 1", true, false));
        EXPECT_LT(Clock::now() - t1, 30s);
        ASSERT_TRUE(kPair.Start());
        EXPECT_TRUE(m.Reconnect()) << EncodeUtf8(m.lastError);
        EXPECT_TRUE(m.connected);
    }
    // A manager of the pair's MariaDB ("my") or PostgreSQL, and the connection to it.
    static std::unique_ptr<TDBManager> Manager(bool my) {
        if (my) return std::make_unique<TMySqlNative>(dbMySql);
        return std::make_unique<TPGNative>(dbPostgre);
    }
    static TDbConnInfo PairConn(bool my) {
        return my ? Dying(MyConnInfo(), "QV_MY_PORT") : Dying(PgConnInfo(), "QV_PG_PORT");
    }
    // Executes sql and fetches every row; false on the first failure.
    static bool RunAndFetch(TDBManager& m, const std::wstring& sql) {
        if (!m.Execute(sql, false, false)) return false;
        for (;;) {
            TRawData r;
            const int rc = m.FetchRow(r);
            if (rc != 0) return rc > 0 && m.connected && m.lastError.empty();
        }
    }
    std::vector<std::wstring> shown, trays;
};

} // namespace

TEST_F(DyingServer, PostgreSqlKilledDuringALongQueryAndFetch) {
    TPGNative m(dbPostgre);
    ASSERT_TRUE(m.Connect(Dying(PgConnInfo(), "QV_PG_PORT"))) << EncodeUtf8(m.lastError);
    KillDuring(m, "pg", 700ms,
               [&] { return RunAndFetch(m, L"select g, repeat('x', 200) from generate_series(1, 30000000) g"); });
    EXPECT_EQ(ExecQueryText(m, L"select 2"), L"2");
}

TEST_F(DyingServer, PostgreSqlKilledInsideAnOpenTransactionKeepsNothingOfIt) {
    TPGNative m(dbPostgre);
    ASSERT_TRUE(m.Connect(Dying(PgConnInfo(), "QV_PG_PORT"))) << EncodeUtf8(m.lastError);
    ASSERT_TRUE(m.Execute(L"drop table if exists qv_dying; create table qv_dying(i int)", true, false));
    ASSERT_TRUE(m.Execute(L"begin", true, false));
    ASSERT_TRUE(m.Execute(L"insert into qv_dying values (1)", true, false));
    KillDuring(m, "pg", 300ms,
               [&] { return m.Execute(L"select pg_sleep(20)", false, false) && m.Execute(L"commit", false, false); });
    EXPECT_EQ(ExecQueryText(m, L"select count(*) from qv_dying"), L"0");
}

TEST_F(DyingServer, MariaDbKilledDuringALongQueryAndFetch) {
    TMySqlNative m(dbMySql);
    ASSERT_TRUE(m.Connect(Dying(MyConnInfo(), "QV_MY_PORT"))) << EncodeUtf8(m.lastError);
    KillDuring(m, "my", 700ms, [&] {
        return RunAndFetch(m, L"select a.seq, repeat('x', 200) from seq_1_to_10000 a, seq_1_to_3000 b");
    });
    EXPECT_EQ(ExecQueryText(m, L"select 3"), L"3");
}

TEST_F(DyingServer, MariaDbKilledInsideAnOpenTransactionKeepsNothingOfIt) {
    TMySqlNative m(dbMySql);
    ASSERT_TRUE(m.Connect(Dying(MyConnInfo(), "QV_MY_PORT"))) << EncodeUtf8(m.lastError);
    ASSERT_TRUE(m.Execute(L"drop table if exists qv_dying", true, false));
    ASSERT_TRUE(m.Execute(L"create table qv_dying(i int) engine=InnoDB", true, false));
    ASSERT_TRUE(m.Execute(L"start transaction", true, false));
    ASSERT_TRUE(m.Execute(L"insert into qv_dying values (1)", true, false));
    KillDuring(m, "my", 300ms,
               [&] { return m.Execute(L"select sleep(20)", false, false) && m.Execute(L"commit", false, false); });
    EXPECT_EQ(ExecQueryText(m, L"select count(*) from qv_dying"), L"0");
}

// A call made with errors silenced (the catalogue's record counts, the context probes) that
// finds the server gone: MariaDB only marks the lost connection for the caller, who reconnects
// or reports it, and stays connected; the PostgreSQL client drops the session and tells the
// tray at once, silenced or not. Either way nothing is shown and the next connect works.
TEST_F(DyingServer, QuietCallFindingTheServerGone) {
    struct TCase {
        const char* which;
        bool stillConnected;
    };
    for (const TCase& k : {TCase{"my", true}, TCase{"pg", false}}) {
        SCOPED_TRACE(k.which);
        const bool my = std::string(k.which) == "my";
        ASSERT_TRUE(kPair.Start()) << "see " << kPair.StartLog();
        std::unique_ptr<TDBManager> m = Manager(my);
        ASSERT_TRUE(m->Connect(PairConn(my))) << EncodeUtf8(m->lastError);
        shown.clear();
        trays.clear();
        ASSERT_TRUE(kPair.Kill(k.which));
        EXPECT_EQ(ExecQueryTable(*m, L"select 1", 0), nullptr);
        EXPECT_FALSE(m->lastError.empty());
        EXPECT_EQ(m->lostConnection, my);
        EXPECT_EQ(m->connected, k.stillConnected);
        EXPECT_EQ(trays.size(), my ? 0u : 1u);
        EXPECT_TRUE(shown.empty());
        if (my) {
            // The next call that reports its errors finds the lost connection and says so once.
            EXPECT_FALSE(m->Execute(L"select 1", false, false));
            EXPECT_FALSE(m->connected);
            EXPECT_EQ(trays, std::vector<std::wstring>{kLostConnection});
            EXPECT_TRUE(shown.empty());
        }
        ASSERT_TRUE(kPair.Start());
        EXPECT_TRUE(m->Reconnect()) << EncodeUtf8(m->lastError);
        EXPECT_EQ(ExecQueryText(*m, L"select 4"), L"4");
    }
}

// A server that stops answering (its processes stopped, as a paused machine's are) with the
// connection open: with a command time-out the statement ends at it, the session is reported lost
// and closed, and once the server answers again the manager reconnects. Without the limit the
// clients' own waits never end.
TEST_F(DyingServer, StatementToAServerThatStopsAnsweringEndsAtTheCommandTimeOut) {
    for (const char* which : {"pg", "my"}) {
        SCOPED_TRACE(which);
        const bool my = std::string(which) == "my";
        ASSERT_TRUE(kPair.Start()) << "see " << kPair.StartLog();
        std::unique_ptr<TDBManager> m = Manager(my);
        TDbConnInfo c = PairConn(my);
        c.FtimeOut2 = 2;
        ASSERT_TRUE(m->Connect(c)) << EncodeUtf8(m->lastError);
        // PostgreSQL answers through the session's own process.
        const pid_t backend = my ? 0 : pid_t(std::stol(ExecQueryText(*m, L"select pg_backend_pid()")));
        trays.clear();
        ASSERT_TRUE(my ? kPair.Pause(which, true) : kPair.Pause(which, true, {backend}));
        std::future<bool> ran = std::async(std::launch::async, [&] { return m->Execute(L"select 1", false, false); });
        const bool ended = ran.wait_for(20s) == std::future_status::ready;
        ASSERT_TRUE(my ? kPair.Pause(which, false) : kPair.Pause(which, false, {backend}));
        ASSERT_TRUE(ended) << "the statement waited past its command time-out";
        EXPECT_FALSE(ran.get());
        EXPECT_FALSE(m->connected);
        EXPECT_FALSE(m->lastError.empty());
        EXPECT_EQ(trays, std::vector<std::wstring>{kLostConnection});
        EXPECT_TRUE(m->Reconnect()) << EncodeUtf8(m->lastError);
        EXPECT_EQ(ExecQueryText(*m, L"select 5"), L"5");
    }
}

} // namespace qv

#endif
