// The multi-server searches on the PostgreSQL test server (source build/servers/env.sh):
// - code search for a text in 10,000 routines of their own schema, the whole scan worker run
//   (code read, occurrences found), against grep -ril over the same code dumped to one file a
//   routine in the same run (goal: within 2x);
// - data search for a value in every text column of 100 tables of 100,000 rows, one scan per
//   table on the server, against the same WHERE counted by the server alone. The tables are
//   made with generate_series and dropped after.
// p50/p99 over runs; the load average is printed first.
#include "aids/search/CodeSearch.h"
#include "aids/search/DataSearch.h"
#include "assist/cache/AssistUnit.h"
#include "bench/PgBenchSchema.h"
#include "db/DbHelpers.h"
#include "foundation/TextCodec.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

using namespace qv;

namespace {

// Counts what a scan reports. The counters are atomic so that calls from a worker thread can't
// lose an update.
struct TCountSink : IScanSink {
    std::atomic<int> hits{0}, objs{0};
    // Adds at most one hit per object however many occurrences it holds, so hits is a number of
    // objects. A call without an object changes nothing.
    void ScanProgress(TScanObject* obj, int count) override {
        if (obj) {
            ++objs;
            if (count > 0) ++hits;
        }
    }
    void ScanMessage(TScanObject*, const std::wstring&, int) override {}
    void ScanError(const std::wstring& text) override {
        std::fprintf(stderr, "scan error: %s\n", EncodeUtf8(text).c_str());
    }
};

// The end point is the moment of the call, so call it straight after the work being timed.
double Ms(std::chrono::steady_clock::time_point a) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
}

struct TStat {
    double p50, p99;
};
// Takes the vector by value, so the caller's order survives the sort. It must not be empty, as
// both indexes need an element. Seven runs give indexes 3 and 6, three runs give 1 and 2: with so
// few values p99 is simply the slowest run.
TStat Stats(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v[std::min(v.size() - 1, v.size() * 99 / 100)]};
}

// Prints the server's error on failure and leaves it to the caller whether to stop: the steps that
// build the data do, the final drops go on.
bool Exec(TDBManager& db, const std::wstring& sql) {
    if (db.ExecNonQuery(sql)) return true;
    std::fprintf(stderr, "%s\n", EncodeUtf8(db.lastError).c_str());
    return false;
}

} // namespace

int main() {
    double la[3] = {0, 0, 0};
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        // A first figure of -1 marks a load average that couldn't be parsed; if the file can't be
        // opened, all three stay 0.
        if (std::fscanf(f, "%lf %lf %lf", &la[0], &la[1], &la[2]) != 3) la[0] = -1;
        std::fclose(f);
    }
    std::printf("load average: %.2f %.2f %.2f\n", la[0], la[1], la[2]);
    TDbConnInfo conn;
    if (!PgBenchConn(conn)) return 1;
    std::unique_ptr<TDBManager> db = CreateDBManager(dbPostgre, conn.dcType);
    if (!db->Connect(conn)) {
        std::fprintf(stderr, "%s\n", EncodeUtf8(db->lastError).c_str());
        return 1;
    }

    // ---- Code search ----
    const int kRoutines = 10000;
    // An interrupted run can leave the schema behind, so it is dropped first; CASCADE takes the
    // routines in it along.
    if (!Exec(*db, L"DROP SCHEMA IF EXISTS qv_bench_cs CASCADE") || !Exec(*db, L"CREATE SCHEMA qv_bench_cs")) return 1;
    // Each DO block makes 1,000 routines, from 1 to 1000 up to 9001 to 10000, so kRoutines has to
    // be a multiple of 1,000. Every hundredth routine carries the needle, 100 in all. The body is
    // quoted with $b$ because $$ already delimits the DO block around it.
    for (int from = 1; from <= kRoutines; from += 1000)
        if (!Exec(*db, L"DO $$ BEGIN FOR i IN " + std::to_wstring(from) + L".." + std::to_wstring(from + 999) +
                           L" LOOP EXECUTE format('CREATE FUNCTION qv_bench_cs.r%s(a int) RETURNS int LANGUAGE plpgsql "
                           L"AS $b$ DECLARE total int := 0; BEGIN /* %s */ FOR k IN 1..a LOOP total := total + k * %s; "
                           L"END LOOP; RETURN total; END $b$', i, CASE WHEN i % 100 = 0 THEN 'needle' ELSE 'plain "
                           L"routine' END, i); END LOOP; END $$"))
            return 1;
    // The same code dumped to files, for grep.
    const auto dir = std::filesystem::temp_directory_path() / "qv_search_bench";
    // Files from an earlier run would be searched by grep too, so the folder starts empty.
    // Removing a folder that doesn't exist is no error.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        // pg_get_functiondef returns the whole CREATE statement, not just the body.
        auto t = ExecQueryTable(*db,
                                L"SELECT p.proname, pg_get_functiondef(p.oid) FROM pg_proc p JOIN pg_namespace n ON "
                                L"n.oid = p.pronamespace WHERE n.nspname = 'qv_bench_cs'",
                                0);
        if (!t) return 1;
        for (int r = 0; r < t->RowsCnt(); ++r) {
            // One file a routine, named after it; the names are unique, so no file overwrites
            // another. Binary mode writes the UTF-8 bytes as they are, and the temporary stream
            // closes the file at the end of the statement.
            std::ofstream(dir / (EncodeUtf8(t->GetCell(0, r)) + ".sql"), std::ios::binary)
                << EncodeUtf8(t->GetCell(1, r));
        }
    }
    TAssistPref pref(nullptr);
    TAssistManager am(&pref);
    // The connection now belongs to am and db is null, so everything below goes through am.dbm.
    am.dbm = std::move(db);
    // Owns the scan objects. The threads get raw pointers, so this vector has to outlive them; it
    // is reused by every run.
    std::vector<std::unique_ptr<TCodeScanObject>> objs;
    for (int i = 1; i <= kRoutines; ++i) {
        auto o = std::make_unique<TCodeScanObject>();
        o->am = &am;
        o->dbType = dbPostgre;
        o->connCaption = L"bench";
        o->database = conn.dbName;
        o->schema = L"qv_bench_cs";
        // r1 to r10000, the names the DO blocks created.
        o->name = L"r" + std::to_wstring(i);
        o->type = otFunc;
        objs.push_back(std::move(o));
    }
    const std::string grepCmd = "grep -ril needle " + dir.string() + " > /dev/null";
    std::vector<double> ours, grep;
    int hits = 0;
    for (int run = 0; run < 7; ++run) {
        auto t0 = std::chrono::steady_clock::now();
        // grep exits with 0 only if it found a match, so this also reports a dump without the
        // needle. The time includes starting the shell and grep.
        if (std::system(grepCmd.c_str()) != 0) std::fprintf(stderr, "grep failed\n");
        grep.push_back(Ms(t0));
        // A new sink and stop flag for each run, declared outside the inner block so that they
        // outlive the thread object using them.
        TCountSink sink;
        std::atomic<bool> brk{false};
        t0 = std::chrono::steady_clock::now();
        {
            TCodeScanThread th(sink, L"needle", false, &brk);
            for (auto& o : objs) th.Add(o.get());
            th.Start();
        }
        // Read after the block has closed, so whatever the thread object does in its destructor is
        // part of the time.
        ours.push_back(Ms(t0));
        // Each run overwrites the last; 100 is the number to expect from the routines created
        // above.
        hits = sink.hits;
    }
    const TStat so = Stats(ours), sg = Stats(grep);
    std::printf(
        "code search, %d routines, %d with hits: p50 %.1f ms p99 %.1f ms; grep -ril over the dump p50 %.1f ms "
        "p99 %.1f ms; ratio %.2f (goal <= 2)\n",
        kRoutines, hits, so.p50, so.p99, sg.p50, sg.p99, so.p50 / sg.p50);
    std::filesystem::remove_all(dir);
    // Only the schema goes here; the connection stays open for the data search.
    Exec(*am.dbm, L"DROP SCHEMA qv_bench_cs CASCADE");

    // ---- Data search ----
    const int kTables = 100, kRows = 100000;
    TDBManager& d = *am.dbm;
    if (!Exec(d, L"DROP SCHEMA IF EXISTS qv_bench_ds CASCADE") || !Exec(d, L"CREATE SCHEMA qv_bench_ds")) return 1;
    auto tg = std::chrono::steady_clock::now();
    // The needle is in the rows where g % 25000 is 7, which are 7, 25007, 50007 and 75007: 4 a
    // table, 400 in all. It can't turn up elsewhere, since md5 gives only hex digits and the other
    // texts are fixed words and numbers.
    for (int t = 1; t <= kTables; ++t) {
        const std::wstring n = L"qv_bench_ds.t" + std::to_wstring(t);
        if (!Exec(d, L"CREATE TABLE " + n +
                         L" (id int PRIMARY KEY, name text, city varchar(40), note text, amount int)") ||
            !Exec(d, L"INSERT INTO " + n +
                         L" SELECT g, 'name ' || g, 'city ' || (g % 500), CASE WHEN g % 25000 = 7 "
                         L"THEN 'a needle here' ELSE 'note ' || md5(g::text) END, g FROM "
                         L"generate_series(1, " +
                         std::to_wstring(kRows) + L") g"))
            return 1;
    }
    // Gives the planner statistics for the tables just filled, before any query on them is timed.
    Exec(d, L"ANALYZE");
    std::printf("generated %d tables of %d rows in %.1f s\n", kTables, kRows, Ms(tg) / 1000);
    TDataSearchOptions o;
    o.value = L"needle";
    // Only text columns are searched, so id and amount stay out, while name, city and note are in.
    o.colTypes = ObjBit(odtStr);
    o.fetchLimit = 0;
    std::unique_ptr<TRegExpr> re;
    std::wstring err;
    PrepareDataSearch(o, re, err);
    std::vector<std::unique_ptr<TDataScanObj>> tables;
    // Has to match the CREATE TABLE above in names and types; int4 is PostgreSQL's own name for
    // int. The last flag is true for id alone, the primary key.
    const std::vector<TDataColumn> cols = {{L"id", L"int4", odtNum, true},
                                           {L"name", L"text", odtStr, false},
                                           {L"city", L"varchar", odtStr, false},
                                           {L"note", L"text", odtStr, false},
                                           {L"amount", L"int4", odtNum, false}};
    for (int t = 1; t <= kTables; ++t) {
        auto s = std::make_unique<TDataScanObj>();
        s->am = &am;
        s->dbType = dbPostgre;
        s->connCaption = L"bench";
        s->database = conn.dbName;
        s->schema = L"qv_bench_ds";
        s->name = L"t" + std::to_wstring(t);
        // Called once the object has its connection, schema and name. The one column list serves
        // all the tables, as they are made alike.
        SetupDataScanObj(*s, cols, o);
        tables.push_back(std::move(s));
    }
    std::vector<double> runs, server;
    int rows = 0;
    for (int run = 0; run < 3; ++run) {
        TCountSink sink;
        std::atomic<bool> brk{false};
        auto t0 = std::chrono::steady_clock::now();
        {
            TDataScanThread th(sink, o, &brk);
            for (auto& s : tables) th.Add(s.get());
            th.Start();
        }
        runs.push_back(Ms(t0));
        // Reset in each run, so the printed count is that of the last run and not a sum over
        // three.
        rows = 0;
        for (auto& s : tables) rows += s->hits;
        t0 = std::chrono::steady_clock::now();
        // Uses the condition held by the scan object itself, so both sides test the same thing.
        // The counts run one after another on the same connection, and each sends back a single
        // row, which keeps the transfer of found rows out of the server's figure.
        for (auto& s : tables) ExecQueryText(d, L"SELECT count(*) FROM " + s->objName() + L" WHERE " + s->condition);
        server.push_back(Ms(t0));
    }
    const TStat sr = Stats(runs), ss = Stats(server);
    std::printf(
        "data search, %d tables x %d rows, every text column, one scan a table, %d rows found: p50 %.0f ms "
        "p99 %.0f ms (%.1f ms a table); the server counting the same WHERE p50 %.0f ms; ratio %.2f\n",
        kTables, kRows, rows, sr.p50, sr.p99, sr.p50 / kTables, ss.p50, sr.p50 / ss.p50);
    tables.clear();
    Exec(d, L"DROP SCHEMA qv_bench_ds CASCADE");
    return 0;
}
