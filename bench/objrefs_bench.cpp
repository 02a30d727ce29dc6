// References and sessions on the PostgreSQL test server. References: what uses the root of a
// tree of 10,000 tables joined by foreign keys (fan-out 10, the schema qv_refs_bench, generated
// once and kept), found by the factory "(referenced by)" template into the explorer's objects,
// its result tree and the diagram's layout, warm, p50/p99 over runs; beside it the same model
// work over the fetched rows alone (the ratio is the share the server's query takes). Goal:
// <= 2 s. Sessions: a session-monitor refresh with as many extra sessions as the server's
// max_connections leaves room for, at most 200 (the test server allows 300), p50/p99 against
// the bare query through the same connection. Goal: <= 200 ms. Needs the servers' env.sh.
#include "assist/cache/AssistUnit.h"
#include "assist/cache/FactoryQueries.h"
#include "db/DbHelpers.h"
#include "explorer/ObjRefs.h"
#include "explorer/SessionMonitor.h"
#include "foundation/MySysUtils.h"
#include "ui/diagram/LayeredLayout.h"

#include "PgBenchSchema.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace qv;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kTables = 10000;

// p50 and p99 of ms over runs of body.
void Measure(const char* what, int runs, double goal, const std::function<void()>& body, double* p50Out = nullptr) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        body();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    const double p50 = ms[ms.size() / 2], p99 = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    if (p50Out) *p50Out = p50;
    std::printf("%-46s p50 %9.2f ms  p99 %9.2f ms", what, p50, p99);
    if (goal > 0) std::printf("  goal %5.0f ms  %s", goal, p99 <= goal ? "met" : "MISSED");
    std::printf("\n");
}

bool EnsureSchema(TDBManager& db) {
    bool ok = true;
    const std::wstring have =
        ExecQueryText(db,
                      L"SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
                      L" WHERE n.nspname = 'qv_refs_bench' AND c.relkind = 'r'",
                      &ok);
    if (TrimStr(have) == std::to_wstring(kTables)) return true;
    std::printf("generating %d tables joined by foreign keys in qv_refs_bench...\n", kTables);
    if (!db.ExecNonQuery(L"DROP SCHEMA IF EXISTS qv_refs_bench CASCADE") ||
        !db.ExecNonQuery(L"CREATE SCHEMA qv_refs_bench"))
        return false;
    // A thousand tables per transaction: one for all runs out of lock slots.
    for (int from = 1; from <= kTables; from += 1000) {
        const std::wstring gen =
            L"DO $$ BEGIN FOR i IN " + std::to_wstring(from) + L".." + std::to_wstring(std::min(from + 999, kTables)) +
            L" LOOP IF i = 1 THEN EXECUTE 'CREATE TABLE qv_refs_bench.t1 (id int PRIMARY KEY)'; ELSE EXECUTE "
            L"format('CREATE TABLE qv_refs_bench.t%s (id int PRIMARY KEY, up int REFERENCES qv_refs_bench.t%s(id))', "
            L"i, greatest(1, i / 10)); END IF; END LOOP; END $$";
        if (!db.ExecNonQuery(gen)) {
            std::fprintf(stderr, "%s\n", EncodeUtf8(db.lastError).c_str());
            return false;
        }
    }
    return true;
}

size_t CountNodes(const TRefNode& n) {
    size_t c = 1;
    for (const auto& k : n.kids) c += CountNodes(*k);
    return c;
}

} // namespace

int main() {
    TDbConnInfo conn;
    if (!PgBenchConn(conn)) return 2;
    std::vector<std::unique_ptr<TQueryPref>> queries;
    std::vector<TQueryPref*> view;
    std::vector<TFactoryTemplate> templates;
    std::wstring err;
    if (!LoadFactoryQueries(QV_QUERY_DIR, queries, err) || !LoadFactoryTemplates(QV_QUERY_DIR, templates, err)) {
        std::fprintf(stderr, "%s\n", EncodeUtf8(err).c_str());
        return 2;
    }
    TAssistPref pref(nullptr);
    pref.dbType = dbPostgre;
    BindFactoryQueries(pref, queries, view);
    TAssistManager am(&pref);
    am.queryList = &view;
    if (!am.DbConnect(conn) || !EnsureSchema(*am.dbm)) {
        std::fprintf(stderr, "no connection or schema: %s\n", EncodeUtf8(am.dbm ? am.dbm->lastError : L"").c_str());
        return 2;
    }
    std::wstring body;
    for (const auto& t : templates)
        if (t.dbType == dbPostgre && t.caption == kReferencedByTemplate) body = t.body;

    std::vector<TRefRow> rows; // the last run's rows, for the model-only figure
    size_t objects = 0, nodes = 0;
    auto scanOnce = [&] {
        TObjRefScan s;
        s.am = &am;
        s.templateName = kReferencedByTemplate;
        s.templateBody = body;
        s.ui.showError = [](const std::wstring& t, bool) { std::fprintf(stderr, "%s\n", EncodeUtf8(t).c_str()); };
        std::vector<std::unique_ptr<TRefNode>> roots;
        s.ui.addResult = [&](TObjData& o) { roots.push_back(BuildRefTree(o)); };
        s.ScanReferences({{conn.dbName + L".qv_refs_bench.t1", nullptr}});
        objects = s.Cache.Count();
        nodes = roots.empty() ? 0 : CountNodes(*roots[0]);
        std::vector<TLayoutBox> boxes(nodes, TLayoutBox{120, 20});
        std::vector<TLayoutLink> links;
        for (size_t i = 1; i < nodes; ++i) links.push_back({int(i / 10), int(i)});
        (void)LayOut(boxes, links);
    };
    scanOnce(); // warm the server's catalogue and the client
    double whole = 0, model = 0;
    Measure("references of 10,000 objects, query to layout", 5, 2000, scanOnce, &whole);
    std::printf("  objects %zu, tree nodes %zu\n", objects, nodes);
    // The model alone: the rows read back into objects, the tree and the layout.
    {
        TObjRefScan s;
        for (int i = 2; i <= kTables; ++i) {
            TRefRow r;
            r.level = i < 10 ? 1 : i < 100 ? 2 : i < 1000 ? 3 : 4;
            r.referencingDb = r.db = conn.dbName;
            r.referencingSch = r.sch = L"qv_refs_bench";
            r.referencingObj = L"t" + std::to_wstring(std::max(1, i / 10));
            r.obj = L"t" + std::to_wstring(i);
            r.type = L"TA";
            rows.push_back(r);
        }
    }
    Measure(
        "  of which the model (rows to layout)", 5, 0,
        [&] {
            TObjRefScan s;
            TObjData& root = s.Cache.GetObject(L"", conn.dbName, L"qv_refs_bench", L"t1");
            s.BuildReferences(rows, root, 1);
            auto tree = BuildRefTree(root);
            const size_t n = CountNodes(*tree);
            std::vector<TLayoutBox> boxes(n, TLayoutBox{120, 20});
            std::vector<TLayoutLink> links;
            for (size_t i = 1; i < n; ++i) links.push_back({int(i / 10), int(i)});
            (void)LayOut(boxes, links);
        },
        &model);
    if (whole > 0) std::printf("  model / whole: %.2f\n", model / whole);

    // Sessions.
    bool ok = true;
    const int maxConn = std::atoi(EncodeUtf8(ExecQueryText(*am.dbm, L"SHOW max_connections", &ok)).c_str());
    const int extra = std::min(200, std::max(0, maxConn - 10));
    std::vector<std::unique_ptr<TDBManager>> sessions;
    for (int i = 0; i < extra; ++i) {
        auto c = am.dbm->Clone(true);
        if (!c || !c->connected) break;
        sessions.push_back(std::move(c));
    }
    std::wstring warning, error;
    auto mon = TSessionMonitor::Open(am, warning, error);
    if (!mon) {
        std::fprintf(stderr, "%s%s\n", EncodeUtf8(warning).c_str(), EncodeUtf8(error).c_str());
        return 1;
    }
    int listed = 0;
    mon->RefreshMonitor();
    char what[96];
    std::snprintf(what, sizeof what, "session monitor refresh, %zu extra sessions", sessions.size());
    double refresh = 0, bare = 0;
    Measure(
        what, 20, 200,
        [&] {
            mon->RefreshMonitor();
            listed = mon->result ? mon->result->RowsCnt() : 0;
        },
        &refresh);
    std::printf("  rows listed %d (asked for 200; max_connections %d)\n", listed, maxConn);
    const std::wstring q = SessionQueryText(mon->query, 0);
    Measure(
        "  bare query through the same connection", 20, 0, [&] { (void)ExecQueryTable(*mon->am->dbm, q, 0); }, &bare);
    if (bare > 0) std::printf("  monitor / bare query: %.2f\n", refresh / bare);
    return 0;
}
