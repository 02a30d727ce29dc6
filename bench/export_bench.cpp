// CSV export: one million rows of ten mixed columns written by the export thread's writer of
// rows (the grid's CSV writer through a UTF-8 file writer), MB/s of the file written, p50/p99
// of five runs. The rows come from PostgreSQL into the result-set store, as an export reads
// them: the store is filled only by fetching, and the fetch is timed apart (its own goal is
// bench_result_fetch's), so the figure is the writer's. Reads the server from QV_PG_* (source
// build/servers/env.sh first).
#include "db/ExportFormat.h"
#include "db/ExportWriter.h"
#include "db/PgNative.h"
#include "db/TableData.h"
#include "exec/export/ExportOutput.h"
#include "foundation/MySysUtils.h"
#include "bench/BenchEnv.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace qv {
namespace {

const char* kQuery =
    "select g, 'name ' || g, 'text with \"quotes\", commas ' || (g % 97), g * 1.5::float8, "
    "(g % 1000)::numeric(10,2), date '2024-01-01' + (g % 365), "
    "timestamp '2024-01-01' + g * interval '1 second', g % 2 = 0, "
    "case when g % 10 = 0 then null else g % 7 end, md5(g::text) from generate_series(1, 1000000) g";

} // namespace
} // namespace qv

using namespace qv;

int main() {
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
        std::fprintf(stderr, "connect: %s\n", EncodeUtf8(m.lastError).c_str());
        return 1;
    }
    auto t0 = std::chrono::steady_clock::now();
    if (!m.Execute(DecodeUtf8(kQuery), true, false)) {
        std::fprintf(stderr, "%s\n", EncodeUtf8(m.lastError).c_str());
        return 1;
    }
    TTableData t(&m);
    if (!t.PrepareFetch()) return 1;
    t.fetchCnt = 10000;
    while (t.Fetch() > 0) {}
    const double fetchSec = SecondsSince(t0);
    if (t.fetchFailed || t.RowsCnt() != 1000000) {
        std::fprintf(stderr, "fetch failed (%d rows)\n", t.RowsCnt());
        return 1;
    }
    TExportFormat fmt;
    fmt.incHeader = true;
    fmt.codePage = 65001;
    const std::filesystem::path out = std::filesystem::temp_directory_path() / "qv_export_bench.csv";
    std::vector<double> mbs;
    double bytes = 0;
    for (int run = 0; run < 5; ++run) {
        t0 = std::chrono::steady_clock::now();
        {
            PExportWriter w = MakeExportWriter(out.wstring(), 65001);
            WriteExportRows(*w, t, fmt, false, false);
            w->Commit();
        }
        const double sec = SecondsSince(t0);
        bytes = double(std::filesystem::file_size(out));
        mbs.push_back(bytes / 1e6 / sec);
        std::printf("run %d: %.2f s, %.1f MB/s\n", run + 1, sec, mbs.back());
    }
    std::filesystem::remove(out);
    // Where the time goes: the store's cells as text alone, no writer.
    t0 = std::chrono::steady_clock::now();
    size_t chars = 0;
    for (int r = 0; r < t.RowsCnt(); ++r)
        for (int col = 0; col < t.ColsCnt(); ++col) chars += t.CellIsNull(col, r) ? 0 : t.GetCell(col, r).size();
    const double cellSec = SecondsSince(t0);
    std::printf("the cells as text alone (GetCell): %.2f s for %zu characters\n", cellSec, chars);
    std::sort(mbs.begin(), mbs.end());
    std::printf("rows 1000000 x 10 columns, file %.1f MB, fetch into the store %.2f s\n", bytes / 1e6, fetchSec);
    // p50 of the throughput; p99 of five runs is the slowest.
    std::printf("CSV write: p50 %.1f MB/s, p99 %.1f MB/s (goal >= 100 MB/s)\n", mbs[mbs.size() / 2], mbs.front());
    return 0;
}
