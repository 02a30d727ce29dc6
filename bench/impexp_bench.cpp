// The XML and JSON export and import against their peers in the same run: rows of a ten-column
// PostgreSQL table exported to XML and JSON against psql's \copy to CSV; orders with ten items
// each exported nested against PostgreSQL's own json_agg of the same nesting; the JSON file
// imported back against \copy FROM of the CSV; reading the files against CPython's json.load and
// xml.etree. Prints rows/s, seconds, the ratios and the peak resident size beside the file.
//   bench_impexp [rows] [orders]   (defaults 1000000 and 100000; source build/servers/env.sh)
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "datatools/DgProject.h"
#include "db/DbHelpers.h"
#include "db/PgNative.h"
#include "foundation/MyFileIO.h"
#include "foundation/TextCodec.h"
#include "impexp/ImpExpTables.h"
#include "impexp/XmlExport.h"
#include "impexp/XmlImport.h"
#include "bench/BenchEnv.h"

using namespace qv;

namespace {

// Uses the monotonic clock, so a change of the system time during a run cannot distort a result.
double Since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}
// Blocks until the shell command ends, so the time covers process start and, for psql, connecting
// as well as the work itself. A non-zero status is reported on stderr and the elapsed time is
// still returned.
double Run(const std::string& cmd) {
    const auto t0 = std::chrono::steady_clock::now();
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", cmd.c_str());
    return Since(t0);
}
// Ends the whole process on an SQL error, so each later step can rely on the tables set up before
// it.
void Exec(TDBManager& m, const std::wstring& sql) {
    if (!ExecSql(m, sql, true, nullptr, nullptr)) {
        std::fprintf(stderr, "%s: %s\n", EncodeUtf8(sql).c_str(), EncodeUtf8(m.lastError).c_str());
        std::exit(1);
    }
}
// A high-water mark for this process alone: it never falls, and child processes such as psql and
// python3 are not in it. Linux gives it in KiB, hence the division by 1024 where it is printed as
// MiB.
long PeakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

} // namespace

int main(int argc, char** argv) {
    const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
    const long orders = argc > 2 ? std::atol(argv[2]) : 100000;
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
    // Ends in -c, so each caller appends one double-quoted shell argument holding the \copy
    // command, with file paths in single quotes inside it.
    const std::string psql = BenchEnv("QV_PG_BIN") + "/psql -q -h " + BenchEnv("QV_PG_HOST") + " -p " +
                             BenchEnv("QV_PG_PORT") + " -U " + BenchEnv("QV_PG_USER") + " " + BenchEnv("QV_PG_DB") +
                             " -c ";
    // psql takes the password from this variable, and child processes inherit it, so it must be
    // set before the first Run.
    setenv("PGPASSWORD", BenchEnv("QV_PG_PSWD").c_str(), 1);
    const std::string dir = std::filesystem::temp_directory_path().string() + "/qv_impexp_bench";
    std::filesystem::create_directories(dir);
    const std::wstring n = std::to_wstring(rows);
    // Clears tables left by a run that ended early; the CREATE statements below would fail on
    // existing names.
    Exec(m, L"DROP TABLE IF EXISTS qv_b_rows, qv_b_back, qv_b_items, qv_b_orders");
    // For g = 1001 the row has f 1501.5, amount 1.00 (1001 % 1000), flag false and grp 0, since
    // 1001 is 7 * 143. The last column is NULL in every row.
    Exec(m,
         L"CREATE TABLE qv_b_rows AS SELECT g AS id, 'name ' || g AS name, g * 1.5 AS f, (g % 1000)::numeric(10,2) "
         L"AS amount, timestamp '2024-01-01' + g * interval '1 second' AS ts, g % 2 = 0 AS flag, md5(g::text) AS h, "
         L"g % 7 AS grp, 'x' AS c, NULL::text AS nothing FROM generate_series(1, " +
             n + L") g");
    Exec(m, L"CREATE TABLE qv_b_back (LIKE qv_b_rows)");
    Exec(m, L"CREATE TABLE qv_b_orders AS SELECT g AS id, 'customer ' || g AS customer FROM generate_series(1, " +
                std::to_wstring(orders) + L") g");
    Exec(m,
         L"CREATE TABLE qv_b_items AS SELECT o.id AS order_id, k AS line, 'sku-' || k AS sku FROM qv_b_orders o, "
         L"generate_series(1, 10) k");
    // Both nested exports look items up by order_id; without the index each order could cost a
    // scan of the whole table.
    Exec(m, L"CREATE INDEX ON qv_b_items (order_id)");
    Exec(m, L"ANALYZE");

    // Flat: psql's CSV against the XML and JSON export.
    const double csv = Run(psql + "\"\\copy (SELECT * FROM qv_b_rows) TO '" + dir + "/rows.csv' CSV\"");
    double sec[2];
    // Pass 0 writes XML and pass 1 JSON; only the file extension differs between the calls. The
    // clock starts after the table is described, so that step is not timed.
    for (int k = 0; k < 2; ++k) {
        TdgProject p;
        TdgTable* t = AddDescribedTable(p, m, L"qv_b_rows");
        t->rowCount = int(rows);
        const std::wstring file = DecodeUtf8(dir) + (k ? L"/rows.json" : L"/rows.xml");
        const auto t0 = std::chrono::steady_clock::now();
        if (ExportDataToXML(m, p, file, {}) != xeDone) return 1;
        sec[k] = Since(t0);
    }
    // The ratios are peer time over own time, so higher is better: 2 s for CSV and 4 s for XML
    // print 0.50x.
    std::printf(
        "export %ld rows x 10: psql \\copy CSV %.0f rows/s; XML %.0f rows/s (%.2fx); JSON %.0f rows/s (%.2fx)\n", rows,
        rows / csv, rows / sec[0], csv / sec[0], rows / sec[1], csv / sec[1]);

    // Nested: orders with their items against json_agg of the same nesting.
    const double agg =
        Run(psql +
            "\"\\copy (SELECT json_agg(json_build_object('id', o.id, 'customer', o.customer, 'item', (SELECT "
            "json_agg(json_build_object('order_id', i.order_id, 'line', i.line, 'sku', i.sku)) FROM qv_b_items "
            "i WHERE i.order_id = o.id))) FROM qv_b_orders o) TO '" +
            dir + "/agg.json'\"");
    {
        TdgProject p;
        TdgTable* o = AddDescribedTable(p, m, L"qv_b_orders");
        TdgTable* i = AddDescribedTable(p, m, L"qv_b_items");
        o->name = L"shop/order";
        o->rowCount = int(orders);
        i->name = L"shop/order/item";
        i->rowCount = 10;
        // Ties the items to their parent order, the same link as i.order_id = o.id in the json_agg
        // query.
        i->condition = L"order_id = qv_b_orders.id";
        const auto t0 = std::chrono::steady_clock::now();
        if (ExportDataToXML(m, p, DecodeUtf8(dir) + L"/nested.json", {}) != xeDone) return 1;
        const double s = Since(t0);
        // Here the ratio is own time over the peer's, so lower is better.
        std::printf("nested %ld orders x 10 items: json_agg %.2f s; JSON export %.2f s (%.2fx the peer's time)\n",
                    orders, agg, s, s / agg);
    }

    // Import: the JSON file back against \copy FROM of the CSV.
    const double copyIn = Run(psql + "\"\\copy qv_b_back FROM '" + dir + "/rows.csv' CSV\"");
    // Removes the rows \copy just loaded, so both imports start from an empty table.
    Exec(m, L"TRUNCATE qv_b_back");
    {
        TdgProject p;
        p.insKind = ikValuesBatch; // multi-row INSERTs, as the options frame offers them
        TdgTable* t = AddDescribedTable(p, m, L"qv_b_back");
        TdgProject src;
        // The file was exported under the name that describing qv_b_rows gives, so the target
        // table takes that name while its rows go to qv_b_back. The project src serves only to
        // obtain it.
        t->name = AddDescribedTable(src, m, L"qv_b_rows")->name;
        const long before = PeakKb();
        const auto t0 = std::chrono::steady_clock::now();
        std::string bytes;
        LoadFileBytes(DecodeUtf8(dir) + L"/rows.json", bytes);
        ImportDataNodes(&m, p, bytes, true, nullptr, false, nullptr);
        // Covers loading the file and parsing it into the project. The total below runs from the
        // same start, so it includes this part plus the database insert.
        const double parse = Since(t0);
        TdgProject::TRunArgs a;
        p.Import(m, a);
        const double s = Since(t0);
        const double mb = double(bytes.size()) / 1048576.0;
        std::printf(
            "import %ld rows: \\copy FROM %.0f rows/s; JSON import %.0f rows/s (%.2fx); reading %.2f s; peak "
            "resident %.0f MiB (before %.0f) for a %.0f MiB file\n",
            rows, rows / copyIn, rows / s, copyIn / s, parse, PeakKb() / 1024.0, before / 1024.0, mb);
        // Reading alone against CPython.
        const double py = Run("python3 -c \"import json; json.load(open('" + dir + "/rows.json', encoding='utf-8'))\"");
        // Like the json.load time, this includes starting the interpreter and importing the
        // module.
        const double pyx = Run("python3 -c \"import xml.etree.ElementTree as E; E.parse('" + dir + "/rows.xml')\"");
        // A fresh project keeps the rows read from JSON out of the XML reading.
        TdgProject q;
        TdgTable* x = AddDescribedTable(q, m, L"qv_b_back");
        x->name = t->name;
        const auto t1 = std::chrono::steady_clock::now();
        std::string xb;
        LoadFileBytes(DecodeUtf8(dir) + L"/rows.xml", xb);
        // Reading only: no connection is passed and Import is not called on this project.
        ImportDataNodes(nullptr, q, xb, false, nullptr, false, nullptr);
        const double xs = Since(t1);
        std::printf(
            "reading: JSON %.2f s against json.load %.2f s (%.2fx); XML %.2f s against xml.etree %.2f s "
            "(%.2fx)\n",
            parse, py, parse / py, xs, pyx, xs / pyx);
    }
    Exec(m, L"DROP TABLE IF EXISTS qv_b_rows, qv_b_back, qv_b_items, qv_b_orders");
    std::filesystem::remove_all(dir);
    return 0;
}
