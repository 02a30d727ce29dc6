// The object tree over a warm catalogue cache of 100,000 tables in one schema and one table of
// 1,024 columns (the schema qv_tree_bench of the PostgreSQL test server, generated once and
// kept): the first 50 nodes of the folder, the whole level, the filter per keystroke and the
// wide table expanded, each as p50/p99 over repeated runs, against a plain walk over the same
// cache level in the same run. Goals: 50 nodes <= 100 ms, the level <= 1 s, a keystroke
// <= 50 ms, the wide table <= 100 ms. Needs the servers' env.sh (scripts/servers.sh).
// (SQLite is no host for this: each CREATE TABLE scans the whole schema table, so 100,000 of
// them take the better part of an hour.)
#include "assist/cache/AssistUnit.h"
#include "assist/cache/FactoryQueries.h"
#include "db/DbHelpers.h"
#include "bench/ColdFigures.h"
#include "explorer/DbTree.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

using namespace qv;
using qv::bench::LoadAverage;
using qv::bench::MinorFaults;
using Clock = std::chrono::steady_clock;

namespace {

// This thread's processor time: on a shared machine the wall clock also counts other programs.
double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

double Ms(Clock::time_point a) { return std::chrono::duration<double, std::milli>(Clock::now() - a).count(); }

struct TStats {
    std::vector<double> v;
    void Add(double x) { v.push_back(x); }
    double At(double q) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
    }
};

void Print(const char* what, TStats& s, double goal) {
    const double p50 = s.At(0.5), p99 = s.At(0.99);
    std::printf("%-34s p50 %9.2f ms  p99 %9.2f ms  goal %6.0f ms  %s\n", what, p50, p99, goal,
                p99 <= goal ? "met" : "MISSED");
}

constexpr int kTables = 100000;
constexpr int kWideColumns = 1024;

std::wstring Env(const char* n) {
    const char* v = std::getenv(n);
    return v ? DecodeUtf8(v) : std::wstring();
}

// True when the schema holds the tables (made now when it does not).
bool EnsureSchema(TDBManager& db) {
    bool ok = true;
    const std::wstring have =
        ExecQueryText(db,
                      L"SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
                      L" WHERE n.nspname = 'qv_tree_bench' AND c.relkind = 'r'",
                      &ok);
    if (TrimStr(have) == std::to_wstring(kTables + 1)) return true;
    std::printf("generating %d tables and a table of %d columns in qv_tree_bench...\n", kTables, kWideColumns);
    auto t0 = Clock::now();
    if (!db.ExecNonQuery(L"DROP SCHEMA IF EXISTS qv_tree_bench CASCADE") ||
        !db.ExecNonQuery(L"CREATE SCHEMA qv_tree_bench"))
        return false;
    // A thousand tables per transaction: one for all runs out of lock slots.
    for (int from = 1; from <= kTables; from += 1000) {
        const std::wstring gen = L"DO $$ BEGIN FOR i IN " + std::to_wstring(from) + L".." +
                                 std::to_wstring(std::min(from + 999, kTables)) +
                                 L" LOOP EXECUTE format('CREATE TABLE qv_tree_bench.t%s (id int, name text)', i);"
                                 L" END LOOP; END $$";
        if (!db.ExecNonQuery(gen)) return false;
    }
    std::wstring wide = L"CREATE TABLE qv_tree_bench.wide_one (c1 int";
    for (int i = 2; i <= kWideColumns; ++i) wide += L", c" + std::to_wstring(i) + L" text";
    wide += L")";
    if (!db.ExecNonQuery(wide)) return false;
    std::printf("generated in %.1f s\n", Ms(t0) / 1000);
    return true;
}

// The bench schema under the connection's database.
PVirtualNode FindSchema(TDbTreeModel& m) {
    PVirtualNode db = m.FindChild(nullptr, Env("QV_PG_DB"), true);
    return db ? m.FindChild(db, L"qv_tree_bench", true) : nullptr;
}

} // namespace

int main() {
    TDbConnInfo conn;
    conn.dbType = dbPostgre;
    conn.dcType = dcPgLib;
    conn.srvName = Env("QV_PG_HOST");
    conn.srvPort = std::atoi(EncodeUtf8(Env("QV_PG_PORT")).c_str());
    conn.userName = Env("QV_PG_USER");
    conn.userPswd = Env("QV_PG_PSWD");
    conn.dbName = Env("QV_PG_DB");
    if (conn.srvName.empty()) {
        std::fprintf(stderr, "source build/servers/env.sh first\n");
        return 2;
    }
    std::vector<std::unique_ptr<TQueryPref>> queries;
    std::vector<TQueryPref*> view;
    std::wstring err;
    if (!LoadFactoryQueries(QV_QUERY_DIR, queries, err)) {
        std::fprintf(stderr, "%s\n", EncodeUtf8(err).c_str());
        return 2;
    }
    TAssistPref pref(nullptr);
    pref.dbType = dbPostgre;
    BindFactoryQueries(pref, queries, view);
    TAssistManager am(&pref);
    am.queryList = &view;
    if (!am.DbConnect(conn)) {
        std::fprintf(stderr, "connect: %s\n", EncodeUtf8(am.dbm->lastError).c_str());
        return 2;
    }
    if (!EnsureSchema(*am.dbm)) {
        std::fprintf(stderr, "%s\n", EncodeUtf8(am.dbm->lastError).c_str());
        return 2;
    }
    am.cache->Clear(true);

    TVirtualTree tree;
    TDbTreeModel model(tree);
    model.SetOptions(DtoBit(dtoFolders));
    // Warm the cache: the levels the runs below read.
    auto tCold = Clock::now();
    model.Init(&am, dtkDBExplorer);
    PVirtualNode sch = FindSchema(model);
    if (!sch) {
        std::fprintf(stderr, "no schema: %s\n", EncodeUtf8(model.lastError).c_str());
        return 2;
    }
    for (PVirtualNode p = sch; p; p = p->Parent()) tree.Expand(p);
    PVirtualNode wide = model.FindChild(sch, L"wide_one", false);
    if (!wide || !tree.Expand(wide)) {
        std::fprintf(stderr, "no wide_one table\n");
        return 2;
    }
    std::printf("cold: root, schema and the wide table's columns from the server in %.1f ms\n", Ms(tCold));

    // The peer in the same run: a plain walk over the cached level's names.
    TStats walk, first50, level, keystroke, wideOpen;
    std::size_t tables = 0;
    for (int run = 0; run < 20; ++run) {
        auto t = Clock::now();
        TAssistData ad;
        am.FindObjContext(ad, model.NodeData(sch)->obj, true);
        ad.qType = qtObjects;
        const int id = am.CacheGetData(ad);
        std::size_t n = 0;
        for (auto& o : am.cache->obj[static_cast<std::size_t>(id)]) n += o.name().size() > 0;
        walk.Add(Ms(t));
        tables = n;
    }
    TStats refill;
    unsigned wideColumns = 0;
    double coldWall = 0, coldCpu = 0;
    long coldFaults = 0;
    for (int run = 0; run < 50; ++run) {
        // A tree opened over the warm cache, its folder opened and the first 50 rows shown.
        TVirtualTree t;
        TDbTreeModel m(t);
        m.SetOptions(DtoBit(dtoFolders));
        const double c0 = ThreadCpuMs();
        const long f0 = MinorFaults();
        auto t0 = Clock::now();
        m.Init(&am, dtkDBExplorer);
        PVirtualNode s = FindSchema(m);
        for (PVirtualNode p = s; p; p = p->Parent()) t.Expand(p);
        PVirtualNode folder = t.Child(s, 0);
        t.Expand(folder);
        const std::int64_t row = t.RowOf(folder);
        for (int i = 1; i <= 50; ++i)
            if (PVirtualNode n = t.NodeAtRow(row + i)) t.GetText(n);
        first50.Add(Ms(t0));
        if (run == 0) {
            coldWall = Ms(t0);
            coldCpu = ThreadCpuMs() - c0;
            coldFaults = MinorFaults() - f0;
        }
        // Every node of the level.
        for (unsigned i = 0, n = t.ChildCount(folder); i < n; ++i) t.GetText(t.Child(folder, i));
        level.Add(Ms(t0));
        // Typing "t1234", then taking it back.
        const std::wstring key = L"t1234";
        for (std::size_t k = 1; k <= key.size() * 2; ++k) {
            const std::size_t len = k <= key.size() ? k : key.size() * 2 - k;
            auto tk = Clock::now();
            m.SetFilter(key.substr(0, len));
            keystroke.Add(Ms(tk));
        }
        m.SetFilter(L"");
        PVirtualNode w = m.FindChild(s, L"wide_one", false);
        auto tw = Clock::now();
        t.Expand(w);
        PVirtualNode cols = t.Child(w, 0);
        t.Expand(cols);
        wideColumns = t.ChildCount(cols);
        for (unsigned i = 0; i < wideColumns; ++i) t.GetText(t.Child(cols, i));
        wideOpen.Add(Ms(tw));
        // A refill after a cache reload keeps the open folder of 100,000 nodes.
        auto tr = Clock::now();
        m.Rebuild();
        refill.Add(Ms(tr));
    }
    std::printf("%zu objects in the schema level, %u columns in the wide table\n", tables, wideColumns);
    std::printf("%-34s p50 %9.2f ms  p99 %9.2f ms\n", "peer: plain walk over the level", walk.At(0.5), walk.At(0.99));
    std::printf(
        "cold: the first tree's first 50 nodes: wall %.2f ms, thread CPU %.2f ms, %ld page faults "
        "(goal <= 100 ms); load average %.2f\n",
        coldWall, coldCpu, coldFaults, LoadAverage());
    Print("first 50 nodes of the folder", first50, 100);
    Print("whole level (100,000 nodes)", level, 1000);
    Print("filter per keystroke", keystroke, 50);
    Print("1,024-column table expanded", wideOpen, 100);
    std::printf("%-34s p50 %9.2f ms  p99 %9.2f ms\n", "refill keeping the open folder", refill.At(0.5),
                refill.At(0.99));
    return 0;
}
