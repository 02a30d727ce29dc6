// The background worker on the real servers: 10,000 small statements of one script run through
// the worker, its script run and execution display, against psql running the same script with
// -f in the same run (statements per second and the ratio); and the time from Stop to control
// back (the job ended and the worker idle) while a long statement runs on PostgreSQL and on
// MariaDB, p50 and p99. Reads the servers from QV_PG_* and QV_MY_* (source build/servers/env.sh).
#include "db/DbHelpers.h"
#include "db/DbText.h"
#include "db/MySqlNative.h"
#include "db/PgNative.h"
#include "exec/worker/TableShow.h"
#include "exec/worker/BgWorker.h"
#include "bench/BenchEnv.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>
#include <string>
#include <thread>
#include <vector>

namespace qv {

namespace {

double Ms(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// An editor target with no window: the display keeps its messages, nothing is posted.
class TBenchTarget : public IWorkerTarget {
public:
    std::wstring text;
    HWND Wnd() override { return reinterpret_cast<HWND>(uintptr_t(1)); }
    int RunFlags() override { return 0; }
    std::wstring BatchDelim() override { return L""; }
    TEditManager* CloneEdit() override { return nullptr; }
    int DbType() override { return 0; }
    void* Trm() override { return nullptr; }
    bool JobRange(int, int& first, bool& sel, std::wstring* t) override {
        first = 0;
        sel = false;
        if (t) *t = text;
        return !text.empty();
    }
    void JobStarting(bool) override {}
    void PreviewTimer(bool) override {}
};

TDbConnInfo PgConn() {
    TDbConnInfo c;
    c.dbType = dbPostgre;
    c.dcType = dcPgLib;
    c.srvName = DecodeUtf8(BenchEnv("QV_PG_HOST"));
    c.srvPort = std::atoi(BenchEnv("QV_PG_PORT").c_str());
    c.userName = DecodeUtf8(BenchEnv("QV_PG_USER"));
    c.userPswd = DecodeUtf8(BenchEnv("QV_PG_PSWD"));
    c.dbName = DecodeUtf8(BenchEnv("QV_PG_DB"));
    return c;
}
TDbConnInfo MyConn() {
    TDbConnInfo c;
    c.dbType = dbMySql;
    c.dcType = dcMySql;
    c.srvName = DecodeUtf8(BenchEnv("QV_MY_HOST"));
    c.srvPort = std::atoi(BenchEnv("QV_MY_PORT").c_str());
    c.userName = DecodeUtf8(BenchEnv("QV_MY_USER"));
    c.userPswd = DecodeUtf8(BenchEnv("QV_MY_PSWD"));
    c.dbName = DecodeUtf8(BenchEnv("QV_MY_DB"));
    return c;
}

double Pct(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// Runs text on the worker to its end; false when it did not end within the limit.
bool RunToEnd(TSyntaxThread& w, TBenchTarget& trm, TDBManager& dbm, int limitMs) {
    w.StartBgExecute(trm, dbm, L"");
    const bool idle = w.WaitIdle(limitMs);
    if (TTableShow* ts = w.CurrentDisplay()) w.EndBgExecute(trm, ts);
    return idle;
}

// Stop to control back, n times, on a statement that would sleep for 10 seconds.
void StopTimes(const char* name, TDBManager& dbm, const std::wstring& sleep10, int n) {
    TSyntaxThread w;
    TBenchTarget trm;
    trm.text = sleep10;
    std::vector<double> stopMs, backMs;
    for (int i = 0; i < n; ++i) {
        w.StartBgExecute(trm, dbm, L"");
        std::this_thread::sleep_for(std::chrono::milliseconds(150)); // the statement reaches the server
        const auto t0 = std::chrono::steady_clock::now();
        w.Stop(false, true);
        stopMs.push_back(Ms(t0));
        if (!w.WaitIdle(10000)) {
            std::fprintf(stderr, "%s: the job did not end after Stop\n", name);
            std::exit(1);
        }
        backMs.push_back(Ms(t0));
        if (TTableShow* ts = w.CurrentDisplay()) w.EndBgExecute(trm, ts);
    }
    std::printf(
        "%-10s Stop returns: p50 %.1f ms, p99 %.1f ms; control back (job ended): p50 %.1f ms, p99 %.1f ms "
        "(%d stops)\n",
        name, Pct(stopMs, 0.5), Pct(stopMs, 0.99), Pct(backMs, 0.5), Pct(backMs, 0.99), n);
}

} // namespace

} // namespace qv

using namespace qv;

int main() {
    constexpr int kStatements = 10000;
    TPGNative pg(dbPostgre);
    if (!pg.Connect(PgConn())) {
        std::fprintf(stderr, "connect failed: %s\n", EncodeUtf8(pg.lastError).c_str());
        return 1;
    }
    // The script: a table, then small inserts and queries, one a line.
    std::wstring script = L"DROP TABLE IF EXISTS qv_bench_w;\nCREATE TABLE qv_bench_w (id INT, name TEXT);\n";
    for (int i = 2; i < kStatements; ++i)
        script +=
            i % 2 ? L"SELECT id FROM qv_bench_w WHERE id = " + std::to_wstring(i - 1) + L";\n"
                  : L"INSERT INTO qv_bench_w VALUES (" + std::to_wstring(i) + L", 'n" + std::to_wstring(i) + L"');\n";
    const std::string file = "/tmp/qv_exec_worker_bench_" + std::to_string(::getpid()) + ".sql";
    std::ofstream(file, std::ios::binary) << EncodeUtf8(script);

    TSyntaxThread w;
    TBenchTarget trm;
    trm.text = script;
    auto t0 = std::chrono::steady_clock::now();
    if (!RunToEnd(w, trm, pg, 600000)) {
        std::fprintf(stderr, "the worker's run did not end\n");
        return 1;
    }
    const double workerMs = Ms(t0);
    const std::wstring rows = ExecQueryText(pg, L"SELECT count(*) FROM qv_bench_w");

    const std::string cmd = "PGPASSWORD='" + BenchEnv("QV_PG_PSWD") + "' '" + BenchEnv("QV_PG_BIN") +
                            "/psql' -X -q -h " + BenchEnv("QV_PG_HOST") + " -p " + BenchEnv("QV_PG_PORT") + " -U " +
                            BenchEnv("QV_PG_USER") + " -d " + BenchEnv("QV_PG_DB") + " -f " + file + " > /dev/null";
    t0 = std::chrono::steady_clock::now();
    const int rc = std::system(cmd.c_str());
    const double psqlMs = Ms(t0);
    std::remove(file.c_str());
    if (rc != 0) {
        std::fprintf(stderr, "psql failed (%d)\n", rc);
        return 1;
    }
    const double workerRate = kStatements / (workerMs / 1000), psqlRate = kStatements / (psqlMs / 1000);
    std::printf("worker    : %d statements in %.2f s = %.0f statements/s (%s rows inserted)\n", kStatements,
                workerMs / 1000, workerRate, EncodeUtf8(rows).c_str());
    std::printf("psql -f   : %d statements in %.2f s = %.0f statements/s\n", kStatements, psqlMs / 1000, psqlRate);
    std::printf("ratio worker/psql: %.2f (goal >= 0.90)\n", workerRate / psqlRate);

    StopTimes("PostgreSQL", pg, L"SELECT pg_sleep(10)", 100);
    TMySqlNative my(dbMySql);
    if (!my.Connect(MyConn())) {
        std::fprintf(stderr, "connect failed: %s\n", EncodeUtf8(my.lastError).c_str());
        return 1;
    }
    StopTimes("MariaDB", my, L"SELECT SLEEP(10)", 50);
    (void)pg.ExecNonQuery(L"DROP TABLE IF EXISTS qv_bench_w");
    return 0;
}
