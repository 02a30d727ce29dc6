// Servers dying during catalogue loading: a throw-away PostgreSQL and MariaDB pair (the test
// ports + 200, in the build tree) is killed while a level of many objects arrives. The load
// ends with the lost connection, the cache keeps no half level (the parent stays unloaded and
// no row arrays are left behind), and once the server is back the same level loads whole.
// Natively only: the test drives the servers' processes.
#ifndef _WIN32
#include "assist/cache/FactoryQueries.h"
#include "assist/cache/tests/FactoryManager.h"
#include "assist/cache/tests/LoadLevels.h"
#include "db/DbUnit.h"
#include "db/tests/DbTestEnv.h"
#include "db/tests/DyingServers.h"
#include "foundation/MySysUtils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace qv {

namespace {
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const TDyingPair kPair{std::string(QV_BUILD_DIR) + "/dying-load"};

struct TKind {
    const char* label;
    const char* which; // the pair's server: "pg" or "my"
    TDbType dbType;
    TDbConnInfo (*conn)();
    const char* portVar;
    const wchar_t* schema; // where the objects level is asked
    // The objects of the level: n rows, arriving slowly enough to be cut off.
    std::wstring (*objects)(int n);
};

std::wstring PgObjects(int n) {
    // The large level waits two seconds first, so the kill lands inside it (as on MariaDB).
    const std::wstring wait = n > 100000 ? L" CROSS JOIN (SELECT pg_sleep(2)) w" : L"";
    return L"SELECT 'o' || g, 'TA', g FROM generate_series(1, " + std::to_wstring(n) + L") g" + wait +
           L" WHERE :SCHEMA_ID IS NOT NULL";
}
std::wstring MyObjects(int n) {
    // The sequence engine's tables are numbered up to a fixed bound: two of them give n rows.
    // The client takes the whole result inside the execute, which an idle server ends in well
    // under the time of the kill: the large level waits two seconds first (a one-row derived
    // table that is never merged), so the kill lands inside it however fast the machine is.
    const int a = n >= 1000 ? 1000 : n, b = n >= 1000 ? n / 1000 : 1;
    const std::wstring wait = n > 100000 ? L", (SELECT SLEEP(2) AS s LIMIT 1) w" : L"";
    return L"SELECT CONCAT('o', x.seq * 10000 + y.seq), 'TA', x.seq * 10000 + y.seq FROM seq_1_to_" +
           std::to_wstring(a) + L" x, seq_1_to_" + std::to_wstring(b) + L" y" + wait;
}

const TKind kKinds[] = {
    {"PostgreSQL", "pg", dbPostgre, PgConnInfo, "QV_PG_PORT", L"public", PgObjects},
    {"MariaDB", "my", dbMySql, MyConnInfo, "QV_MY_PORT", nullptr, MyObjects},
};

class DyingLoad : public ::testing::TestWithParam<int> {
protected:
    static void TearDownTestSuite() { kPair.Stop(); }
    void SetUp() override {
        ASSERT_TRUE(kPair.Start()) << "see " << kPair.StartLog();
        DbUiHooks().showError = [](const std::wstring&, bool) {};
        DbUiHooks().trayNotice = [this](const std::wstring& t, int) { trays.push_back(t); };
    }
    void TearDown() override { DbUiHooks() = TDbUiHooks(); }
    std::vector<std::wstring> trays;
};

} // namespace

TEST_P(DyingLoad, ServerKilledWhileALevelArrivesLeavesNoHalfLevelAndLoadsItAfterwards) {
    const TKind& k = kKinds[GetParam()];
    TDbConnInfo c = k.conn();
    c.srvPort = kPair.Port(k.portVar);

    TQueryPref q(nullptr);
    q.FCaption = L"many";
    q.queryText = k.objects(4000000);
    TAssistPref p(nullptr);
    std::vector<std::unique_ptr<TQueryPref>> queries;
    std::vector<TQueryPref*> view;
    ASSERT_TRUE(LoadFactoryQueriesFor(p, k.dbType, queries, view));
    p.query[qtObjects] = &q;
    // The manager picks each level's query from the list by caption and server version.
    view.push_back(&q);
    TAssistManager am(&p);
    am.queryList = &view;
    ASSERT_TRUE(Connected(am, c)) << k.label;
    am.cache->Clear(true);

    TAssistData ad;
    TArr dbs = LoadLevel(am, ad, qtDatabases);
    ASSERT_NE(dbs, nullptr) << EncodeUtf8(am.dbm->lastError);
    ad.pobj[1] = k.schema ? FindIn(dbs, c.dbName, otDatabase) : (*dbs).data();
    ASSERT_NE(ad.pobj[1], nullptr);
    TArr sch = LoadLevel(am, ad, qtSchemas);
    ASSERT_NE(sch, nullptr) << EncodeUtf8(am.dbm->lastError);
    ad.pobj[2] = FindIn(sch, k.schema ? std::wstring(k.schema) : c.dbName, otSchema);
    ASSERT_NE(ad.pobj[2], nullptr);
    const size_t raws = am.cache->raw.size();
    const size_t arrays = am.cache->obj.size();

    std::future<bool> killed = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(700ms);
        return kPair.Kill(k.which);
    });
    const auto t0 = Clock::now();
    const int got = LoadLevel(am, ad, qtObjects).id;
    const auto took = Clock::now() - t0;
    ASSERT_TRUE(killed.get());
    EXPECT_EQ(got, 0) << "a level loaded although the server died";
    EXPECT_LT(took, 30s);
    EXPECT_FALSE(am.dbm->connected);
    EXPECT_EQ(trays, std::vector<std::wstring>{kLostConnection});
    // No half level: the schema is still unloaded and nothing of the cut-off rows stays.
    EXPECT_EQ(ad.pobj[2]->subId, 0);
    EXPECT_EQ(am.cache->raw.size(), raws);
    EXPECT_EQ(am.cache->obj.size(), arrays);

    // With the server back, the same request loads the level whole.
    ASSERT_TRUE(kPair.Start());
    ASSERT_TRUE(am.dbm->Reconnect()) << EncodeUtf8(am.dbm->lastError);
    q.queryText = k.objects(3000);
    TArr objs = LoadLevel(am, ad, qtObjects);
    ASSERT_NE(objs, nullptr) << EncodeUtf8(am.dbm->lastError);
    EXPECT_EQ(objs->size(), 3000u);
    EXPECT_EQ(ad.pobj[2]->subId, objs.id);
}

INSTANTIATE_TEST_SUITE_P(Servers, DyingLoad, ::testing::Values(0, 1),
                         [](const auto& info) { return std::string(kKinds[info.param].label); });

} // namespace qv

#endif
