// A source server killed while its rows are fetched: the table pair fails (corrupted, with the
// client's error in the log), nothing of it is reported one-sided and nothing is synchronised.
// The throw-away server pair of db/tests; natively only.
#ifndef _WIN32
#include "assist/cache/tests/FactoryManager.h"
#include "compare/data/DataCompare.h"
#include "db/tests/DbTestEnv.h"
#include "db/tests/DyingServers.h"

#include <gtest/gtest.h>

#include <future>

namespace qv {

namespace {
using namespace std::chrono_literals;

const TDyingPair kPair{std::string(QV_BUILD_DIR) + "/dying-dc"};

} // namespace

TEST(DcDyingServer, ASourceKilledMidFetchFailsTheTableAndNothingIsSynchronised) {
    ASSERT_TRUE(kPair.Start()) << "see " << kPair.StartLog();
    TDbConnInfo sc = PgConnInfo();
    sc.srvPort = kPair.Port("QV_PG_PORT");
    TFactoryManager s, d;
    ASSERT_TRUE(s.Connect(dbPostgre, sc));
    ASSERT_TRUE(
        Executed(*s.am, std::vector<std::wstring>{L"DROP TABLE IF EXISTS dc_big",
                                                  L"CREATE TABLE dc_big AS SELECT i AS id, md5(i::text) AS v FROM "
                                                  L"generate_series(1, 3000000) i",
                                                  L"ALTER TABLE dc_big ADD PRIMARY KEY (id)"}));
    ASSERT_TRUE(d.Connect(dbPostgre, PgConnInfo()));
    ASSERT_TRUE(Executed(*d.am, std::vector<std::wstring>{L"DROP TABLE IF EXISTS dc_big",
                                                          L"CREATE TABLE dc_big (id integer PRIMARY KEY, v text)",
                                                          L"INSERT INTO dc_big VALUES (1, 'x'), (5000000, 'y')"}));
    TComparatorParams p;
    p.Src = {s.am.get(), L"S", sc.dbName, L"public", L"dc_big"};
    p.Dst = {d.am.get(), L"D", PgConnInfo().dbName, L"public", L"dc_big"};
    TDataComparator cmp;
    cmp.CompareOptions.IgnorMatching = true;
    cmp.DoMapObjects(p);
    ASSERT_EQ(cmp.Count(), 1);
    ASSERT_EQ(cmp.items[0]->MapState(), mapLike);
    std::vector<std::wstring> log;
    std::atomic<bool> stop{false};
    TSpeedupScanThread c({[&](const std::wstring& t, int) { log.push_back(t); }, nullptr}, &stop);
    c.Init(cmp);
    // Killed while the three million rows stream in.
    std::future<bool> killed = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(600ms);
        return kPair.Kill("pg");
    });
    c.Execute();
    ASSERT_TRUE(killed.get());
    std::string text;
    for (const auto& l : log) text += EncodeUtf8(l) + "\n";
    TCmdTableMap& m = *cmp.items[0];
    EXPECT_TRUE(m.IsCorrupted) << text;
    EXPECT_FALSE(m.IsCompared);
    EXPECT_FALSE(m.IsToSync);
    EXPECT_EQ(m.DataMapHolder.Count(), 0) << text;
    EXPECT_NE(text.find("failed. See details in the log file"), std::string::npos) << text;
    // The kill came while the rows streamed: the statement had run, some rows had arrived.
    EXPECT_NE(text.find("Retrieving data from source table"), std::string::npos) << text;
    EXPECT_NE(text.find("Retrieved "), std::string::npos) << text;
    TSyncDataThread y({}, &stop);
    EXPECT_EQ(y.Init(cmp, L""), 0);
    kPair.Stop();
}

} // namespace qv
#endif
