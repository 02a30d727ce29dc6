// Fetch speed of the PostgreSQL manager: one million rows of mixed types, read as raw grid rows
// and as blocks into buffers, against psql writing the same rows to /dev/null in the same run.
// Reads the server from QV_PG_* (source build/servers/env.sh first).
#include "db/DbText.h"
#include "db/PgNative.h"
#include "bench/BenchEnv.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace qv {

namespace {
const char* const kQuery =
    "select g, 'name ' || g, g * 1.5::float8, (g % 1000)::numeric(10,2), "
    "timestamp '2024-01-01' + g * interval '1 second', g % 2 = 0, null::text "
    "from generate_series(1, 1000000) g";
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
        std::fprintf(stderr, "connect failed: %s\n", EncodeUtf8(m.lastError).c_str());
        return 1;
    }
    const std::wstring q = DecodeUtf8(kQuery);

    // Raw rows, as the result grid reads them (single-row mode: the no-log execution).
    auto t0 = std::chrono::steady_clock::now();
    if (!m.Execute(q, true, false)) {
        std::fprintf(stderr, "%s\n", EncodeUtf8(m.lastError).c_str());
        return 1;
    }
    long rawRows = 0;
    size_t bytes = 0;
    TRawData raw;
    while (true) {
        raw.clear();
        if (m.FetchRow(raw) != 0) break;
        bytes += raw.size();
        ++rawRows;
    }
    double rawSec = SecondsSince(t0);
    m.StmtClose(true);

    // Blocks of 200 rows into wide-text buffers, as the catalogue loader reads them.
    t0 = std::chrono::steady_clock::now();
    if (!m.Execute(q, false, false)) return 1;
    const int cols = 7, rowsPer = 200, cellChars = 64;
    std::vector<char16_t> buf(size_t(rowsPer) * cols * cellChars);
    for (int col = 0; col < cols; ++col) {
        TOdbcDefRec d{uint16_t(col + 1), SQL_C_WCHAR_, buf.data() + col * cellChars,
                      cellChars * 2,     nullptr,      uint32_t(cols * cellChars * 2),
                      uint32_t(rowsPer)};
        m.Define(&d);
    }
    long blockRows = 0;
    for (;;) {
        uint32_t cnt = rowsPer;
        if (!m.Fetch(cnt)) break;
        blockRows += long(cnt);
    }
    double blockSec = SecondsSince(t0);
    m.StmtClose(true);

    // psql, unaligned, to /dev/null.
    std::string cmd = "PGPASSWORD='" + BenchEnv("QV_PG_PSWD") + "' '" + BenchEnv("QV_PG_BIN") + "/psql' -X -q -At -h " +
                      BenchEnv("QV_PG_HOST") + " -p " + BenchEnv("QV_PG_PORT") + " -U " + BenchEnv("QV_PG_USER") +
                      " -d " + BenchEnv("QV_PG_DB") + " -c \"" + kQuery + "\" > /dev/null";
    t0 = std::chrono::steady_clock::now();
    int rc = std::system(cmd.c_str());
    double psqlSec = SecondsSince(t0);
    if (rc != 0) {
        std::fprintf(stderr, "psql failed (%d)\n", rc);
        return 1;
    }

    std::printf("raw grid rows : %ld rows in %.2f s = %.0f rows/s (%.1f MB of cells)\n", rawRows, rawSec,
                rawRows / rawSec, bytes / 1e6);
    std::printf("block fetch   : %ld rows in %.2f s = %.0f rows/s\n", blockRows, blockSec, blockRows / blockSec);
    std::printf("psql >/dev/null: 1000000 rows in %.2f s = %.0f rows/s\n", psqlSec, 1e6 / psqlSec);
    std::printf("ratio layer/psql: raw %.2f, block %.2f\n", (rawRows / rawSec) / (1e6 / psqlSec),
                (blockRows / blockSec) / (1e6 / psqlSec));
    return rawRows == 1000000 && blockRows == 1000000 ? 0 : 1;
}
