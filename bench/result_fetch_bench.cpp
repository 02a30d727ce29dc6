// Fetching into the result-set store: one million rows of seven mixed columns from PostgreSQL,
// against psql -At writing the same rows to /dev/null and against a bare libpq loop over the
// same library in this program (the same streaming mode, every value touched); the store's
// bytes against the packed cell data; and the peak resident memory of a store of ten million
// rows, whose rows live in the data file. Time ratios are medians of five rounds' own ratios.
// Reads the server from QV_PG_* (source build/servers/env.sh first).
#include "db/DbText.h"
#include "db/PgClient.h"
#include "db/PgNative.h"
#include "db/TableData.h"
#include "foundation/TempDataFile.h"
#include "bench/BenchEnv.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sys/resource.h>
#include <string>
#include <vector>

namespace qv {

namespace {

// CPU seconds (user and system) this process spent so far: the client's own share of a fetch,
// which the server's time and the machine's load do not blur.
double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
// A figure of /proc/self/status in MB: VmHWM the peak resident set so far, VmRSS the current.
double StatusMb(const char* key) {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + std::strlen(key)) / 1024.0;
    return 0;
}
double PeakRssMb() { return StatusMb("VmHWM:"); }
// Starts the peak anew at the current resident set (Linux: clear_refs 5); false when refused.
bool ResetPeakRss() {
    std::ofstream f("/proc/self/clear_refs");
    f << "5";
    f.close();
    return bool(f);
}
std::string Query(long rows) {
    return "select g, 'name ' || g, g * 1.5::float8, (g % 1000)::numeric(10,2), "
           "timestamp '2024-01-01' + g * interval '1 second', g % 2 = 0, null::text "
           "from generate_series(1, " +
           std::to_string(rows) + ") g";
}

struct TStoreRun {
    double sec = 0, cpu = 0;
    long rows = 0;
    size_t storeBytes = 0, dataBytes = 0;
    bool spilled = false;
    // With walk: the resident figures after the fetch and after reading every cell once, and
    // what the store holds beside the rows.
    double rssFetched = 0, peakFetched = 0, rssWalked = 0, peakWalked = 0;
    size_t indexBytes = 0, displayBytes = 0, fileBytes = 0;
};

TStoreRun FetchIntoStore(TPGNative& m, const std::string& q, bool measureBytes, bool walk = false) {
    TStoreRun r;
    const double c0 = CpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    if (!m.Execute(DecodeUtf8(q), true, false)) {
        std::fprintf(stderr, "%s\n", EncodeUtf8(m.lastError).c_str());
        std::exit(1);
    }
    TTableData t(&m);
    if (!t.PrepareFetch()) std::exit(1);
    t.fetchCnt = 10000;
    while (t.Fetch() > 0) {}
    r.sec = SecondsSince(t0);
    r.cpu = CpuSeconds() - c0;
    if (t.fetchFailed) {
        std::fprintf(stderr, "fetch failed: %s\n", EncodeUtf8(t.fetchError).c_str());
        std::exit(1);
    }
    r.rows = t.RowsCnt();
    r.spilled = t.HasDataFile();
    if (measureBytes) {
        // The store's bytes: every row buffer (header, length words, cell data); the packed data:
        // the cells' bytes alone.
        for (int i = 0; i < t.RowsCnt(); ++i) {
            size_t n = 0;
            const uint8_t* row = t.RowData(i, &n);
            r.storeBytes += n;
            for (int c = 0; c < t.ColsCnt(); ++c)
                r.dataBytes += size_t(std::max(0, TBaseTableData::CellLen(t.FindCell(row, c))));
        }
    }
    if (walk) {
        r.rssFetched = StatusMb("VmRSS:");
        r.peakFetched = PeakRssMb();
        r.indexBytes = t.rawOffs.Bytes();
        r.displayBytes = t.rows.capacity() * sizeof(t.rows[0]);
        r.fileBytes = t.dataFileObj ? size_t(t.dataFileObj->Size()) : 0;
        // Every cell once, as an export or a sort reads them.
        size_t sum = 0;
        for (int i = 0; i < t.RowsCnt(); ++i) {
            const uint8_t* row = t.RowData(i);
            for (int c = 0; c < t.ColsCnt(); ++c)
                sum += size_t(std::max(0, TBaseTableData::CellLen(t.FindCell(row, c))));
        }
        r.rssWalked = StatusMb("VmRSS:");
        r.peakWalked = PeakRssMb();
        if (sum == 0) std::fprintf(stderr, "no cell data\n");
    }
    m.StmtClose(true);
    return r;
}

// The same rows through libpq itself: the same streaming mode as the store's fetch (chunks
// where the library has them, else single rows), every value's bytes read once.
double BareLibpq(TPGNative& m, const std::string& q, long& rows, size_t& sum, double& cpu) {
    auto& c = *m.client;
    auto& pq = c.pq;
    pg_conn* conn = m.server->conn;
    const double c0 = CpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    if (!pq.PQsendQuery(conn, q.c_str())) std::exit(1);
    if (c.PQsetChunkedRowsMode)
        c.PQsetChunkedRowsMode(conn, kPgChunkRows);
    else
        c.PQsetSingleRowMode(conn);
    rows = 0;
    sum = 0;
    while (pg_result* r = pq.PQgetResult(conn)) {
        const int n = pq.PQntuples(r), f = pq.PQnfields(r);
        for (int i = 0; i < n; ++i) {
            for (int k = 0; k < f; ++k) {
                const char* v = pq.PQgetvalue(r, i, k);
                const int len = pq.PQgetlength(r, i, k);
                sum += size_t(len) + (len > 0 ? size_t(static_cast<unsigned char>(v[0])) : 0);
            }
            ++rows;
        }
        pq.PQclear(r);
    }
    cpu = CpuSeconds() - c0;
    return SecondsSince(t0);
}

} // namespace

} // namespace qv

using namespace qv;

int main(int argc, char** argv) {
    TDbConnInfo c;
    c.dbType = dbPostgre;
    c.dcType = dcPgLib;
    c.srvName = DecodeUtf8(BenchEnv("QV_PG_HOST"));
    c.srvPort = std::atoi(BenchEnv("QV_PG_PORT").c_str());
    c.userName = DecodeUtf8(BenchEnv("QV_PG_USER"));
    c.userPswd = DecodeUtf8(BenchEnv("QV_PG_PSWD"));
    c.dbName = DecodeUtf8(BenchEnv("QV_PG_DB"));
    TPGNative m(dbPostgre);
    if (!m.Connect(c)) {
        std::fprintf(stderr, "connect failed: %s\n", EncodeUtf8(m.lastError).c_str());
        return 1;
    }
    // "--store-only": one fetch of the million rows into the store and nothing else, to run the
    // store's path alone under a profiler (valgrind --tool=callgrind counts its instructions).
    if (argc > 1 && std::strcmp(argv[1], "--store-only") == 0) {
        const TStoreRun r = FetchIntoStore(m, Query(argc > 2 ? std::atol(argv[2]) : 1000000), false);
        std::printf("store fetch: %ld rows in %.2f s, client CPU %.2f s\n", r.rows, r.sec, r.cpu);
        return 0;
    }
    const long bigRows = argc > 1 ? std::atol(argv[1]) : 10000000;
    const std::string q = Query(1000000);
    const std::string psql = "PGPASSWORD='" + BenchEnv("QV_PG_PSWD") + "' '" + BenchEnv("QV_PG_BIN") +
                             "/psql' -X -q -At -h " + BenchEnv("QV_PG_HOST") + " -p " + BenchEnv("QV_PG_PORT") +
                             " -U " + BenchEnv("QV_PG_USER") + " -d " + BenchEnv("QV_PG_DB") + " -c \"" + q +
                             "\" > /dev/null";

    // A round runs the store and the bare loop back to back, in turns first (the one that goes
    // second meets the server's caches warmer), then psql. The ratios are taken per round and
    // their median reported: two fetches a second apart see about the same load, where the
    // medians of separate series can come from different moments of a shared machine. One
    // round beforehand warms the server and the client's pages and is not counted.
    constexpr int kRounds = 5;
    std::vector<double> store, bare, ps, storeCpu, bareCpu, toBare, toPsql, cpuToBare;
    TStoreRun first;
    long bareRows = 0;
    size_t sum = 0;
    for (int run = -1; run < kRounds; ++run) {
        TStoreRun r;
        double bareSec = 0, cpu = 0;
        if (run % 2 == 0) {
            r = FetchIntoStore(m, q, run == 0);
            bareSec = BareLibpq(m, q, bareRows, sum, cpu);
        } else {
            bareSec = BareLibpq(m, q, bareRows, sum, cpu);
            r = FetchIntoStore(m, q, false);
        }
        const auto t0 = std::chrono::steady_clock::now();
        if (std::system(psql.c_str()) != 0) {
            std::fprintf(stderr, "psql failed\n");
            return 1;
        }
        const double psqlSec = SecondsSince(t0);
        if (run < 0) continue;
        if (run == 0) first = r;
        store.push_back(r.sec);
        storeCpu.push_back(r.cpu);
        bare.push_back(bareSec);
        bareCpu.push_back(cpu);
        ps.push_back(psqlSec);
        toBare.push_back(r.sec / bareSec);
        toPsql.push_back(r.sec / psqlSec);
        cpuToBare.push_back(r.cpu / cpu);
        std::printf("round %d: store %.2f s (CPU %.2f s), bare libpq %.2f s (CPU %.2f s), psql %.2f s\n", run + 1,
                    r.sec, r.cpu, bareSec, cpu, psqlSec);
    }
    const double s = Median(store), b = Median(bare), p = Median(ps);
    std::printf("store fetch    : %ld rows x 7 columns in %.2f s = %.0f rows/s (data file: %s)\n", first.rows, s,
                double(first.rows) / s, first.spilled ? "yes" : "no");
    std::printf("bare libpq loop: %ld rows in %.2f s = %.0f rows/s (%s mode)\n", bareRows, b, double(bareRows) / b,
                m.client->PQsetChunkedRowsMode ? "chunked" : "single-row");
    std::printf("psql -At       : 1000000 rows in %.2f s\n", p);
    std::printf(
        "client CPU     : store fetch %.2f s, bare libpq loop %.2f s (ratio per round, median %.2f; the wall"
        " clock follows the server, the CPU time this client's own work)\n",
        Median(storeCpu), Median(bareCpu), Median(cpuToBare));
    std::printf(
        "ratio store/psql time: %.2f (goal <= 1.00); store/bare libpq time: %.2f (goal <= 1.10); medians of"
        " %d rounds' ratios, the worst %.2f and %.2f\n",
        Median(toPsql), Median(toBare), kRounds, *std::max_element(toPsql.begin(), toPsql.end()),
        *std::max_element(toBare.begin(), toBare.end()));
    std::printf("store bytes %.1f MB, packed cell data %.1f MB: ratio %.2f (goal <= 1.30)\n", first.storeBytes / 1e6,
                first.dataBytes / 1e6, double(first.storeBytes) / double(first.dataBytes));

    // The peak of the big store alone: counted anew from what the process holds now.
    const double before = PeakRssMb();
    const bool reset = ResetPeakRss();
    const double base = StatusMb("VmRSS:");
    TStoreRun big = FetchIntoStore(m, Query(bigRows), false, true);
    std::printf(
        "%ld rows: fetched in %.1f s, peak resident %.0f MB (goal <= 300 MB; data file: %s; peak before: %.0f MB,"
        " %s at %.0f MB resident)\n",
        big.rows, big.sec, big.peakFetched, big.spilled ? "yes" : "no", before,
        reset ? "peak counted anew" : "peak NOT reset", base);
    std::printf(
        "  after the fetch: resident %.0f MB = row index %.0f MB + display rows %.0f MB + the rest"
        " (libraries, client buffers); data file %.0f MB on disk\n",
        big.rssFetched, big.indexBytes / 1048576.0, big.displayBytes / 1048576.0, big.fileBytes / 1048576.0);
    std::printf(
        "  after reading every cell once: resident %.0f MB, peak %.0f MB (mapped pages beyond the latest"
        " windows released)\n",
        big.rssWalked, big.peakWalked);
    return first.rows == 1000000 && big.rows == bigRows ? 0 : 1;
}
