// The data compare against its peers in the same run: two SQLite files of 1,000,000 rows of six
// columns (1 % changed, 0.5 % only on each side) compared by us and by sqldiff, with our
// resident memory against the two files' size; PostgreSQL against PostgreSQL and SQLite against
// PostgreSQL, 1,000,000 rows, against reading both sides alone (COPY ... TO STDOUT through psql,
// sqlite3); synchronising 20,000 differing rows into PostgreSQL against psql running our script
// (as UTF-8); and the script writer's speed. Reads the server from QV_PG_* (source
// build/servers/env.sh first); native only.
#include "assist/cache/AssistUnit.h"
#include "compare/data/DataCompare.h"
#include "db/DbUnit.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/AssistPref.h"
#include "bench/BenchEnv.h"

#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace qv {
namespace {
namespace fs = std::filesystem;

// Seconds of a shell command; its output thrown away.
double Timed(const std::string& cmd) {
    // The time includes starting the shell and the program. A failing command is reported on
    // stderr, but its time is still returned, so a printed ratio counts only if no such message
    // came before it.
    const auto t0 = std::chrono::steady_clock::now();
    if (std::system((cmd + " > /dev/null").c_str()) != 0) std::fprintf(stderr, "failed: %s\n", cmd.c_str());
    return SecondsSince(t0);
}
std::string Psql(const std::string& db) {
    // The string ends after the database name so that callers can append -c or -f options. -X
    // ignores the user's psqlrc, and ON_ERROR_STOP makes psql return a failure code when a script
    // file has an error, which Timed needs in order to notice it.
    return "PGPASSWORD='" + BenchEnv("QV_PG_PSWD") + "' " + BenchEnv("QV_PG_BIN") +
           "/psql -X -q -v ON_ERROR_STOP=1 -h " + BenchEnv("QV_PG_HOST") + " -p " + BenchEnv("QV_PG_PORT") + " -U " +
           BenchEnv("QV_PG_USER") + " -d " + db;
}
long RssMb() {
    // On Linux ru_maxrss is the peak in kilobytes, not the present size. It never falls during the
    // process, so it has to be read straight after the compare it is meant to describe.
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

// The manager is built with a pointer to pref, so a TSide must stay at its address once opened. am
// is declared after pref and is therefore destroyed first.
struct TSide {
    TAssistPref pref{nullptr};
    std::unique_ptr<TAssistManager> am;
    bool Open(const TDbConnInfo& c) {
        pref.dbType = c.dbType;
        am = std::make_unique<TAssistManager>(&pref);
        return am->DbConnect(c);
    }
};

// The six columns of the benchmark table, made by hand: no catalogue is read.
std::unique_ptr<TCmdTable> Table(const std::wstring& schema) {
    // The names, order and types have to match the CREATE TABLE statements in main, since nothing
    // here checks them against the database. The row count is right for the changed copy too: it
    // loses 5,000 rows and gains 5,000.
    auto t = std::make_unique<TCmdTable>();
    t->Name = L"bt";
    t->Schema = schema;
    t->RowCount = 1000000;
    const std::pair<const wchar_t*, TObjType> cols[] = {{L"id", odtNum}, {L"a", odtStr}, {L"b", odtNum},
                                                        {L"c", odtNum},  {L"d", odtStr}, {L"e", odtStr}};
    for (const auto& [n, type] : cols) {
        auto c = std::make_unique<TCmdColumn>();
        c->name = n;
        c->colType = type;
        c->dataType = type == odtNum ? L"integer" : L"text";
        c->isKey = c->name == L"id";
        // The size is taken before the column is added, so positions count from 0.
        c->position = int32_t(t->Columns.size());
        t->Columns.push_back(std::move(c));
    }
    return t;
}

// Compares (and with sync, synchronises or scripts) bt of the two sides; seconds of the compare.
double Compare(TSide& s, TSide& d, const std::wstring& ss, const std::wstring& ds, int* diffs = nullptr,
               const std::wstring& script = L"", double* syncSec = nullptr, bool sync = false) {
    // The comparator is new on each call and only borrows the two managers. Both item lists must
    // be filled before MapTables, and the code below reads the single pair as items[0].
    TDataComparator cmp;
    cmp.Src.am = s.am.get();
    cmp.Dst.am = d.am.get();
    cmp.Src.items.push_back(Table(ss));
    cmp.Dst.items.push_back(Table(ds));
    cmp.MapTables();
    // Nothing here sets stop, so both the compare and the synchronising run to their end.
    std::atomic<bool> stop{false};
    const auto t0 = std::chrono::steady_clock::now();
    {
        TSpeedupScanThread t({}, &stop);
        t.Init(cmp);
        t.Execute();
    }
    // The clock is read after the block has closed, so the destruction of the scan object is part
    // of the measured time.
    const double sec = SecondsSince(t0);
    const TCmdDataMapHolder& h = cmp.items[0]->DataMapHolder;
    // The total adds rows that differ and rows found only in the source or only in the
    // destination. A failed compare is reported below but still returns its time and its counts.
    if (diffs) *diffs = h.DiffCount() + h.SrcCount() + h.DstCount();
    if (cmp.items[0]->IsCorrupted)
        std::fprintf(stderr, "compare failed: %s\n", EncodeUtf8(cmp.items[0]->failure).c_str());
    // The synchronising works on the results just held in cmp, so it must follow the compare in
    // the same call. Its time goes to syncSec alone and is not part of the returned seconds. main
    // passes a file path to get a script and an empty string to change the database.
    if (sync) {
        const auto t1 = std::chrono::steady_clock::now();
        TSyncDataThread y({}, &stop);
        y.Init(cmp, script);
        y.Execute();
        if (syncSec) *syncSec = SecondsSince(t1);
    }
    return sec;
}

} // namespace
} // namespace qv

using namespace qv;

int main() {
    std::setlocale(LC_CTYPE, "");
    const fs::path dir = fs::temp_directory_path() / "qv_bench_datacmp";
    // Files left by an earlier run have to go first, because CREATE TABLE would fail on a database
    // that already has bt.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string a = (dir / "a.db").string(), b = (dir / "b.db").string();
    // The statements stand between double quotes in the shell command, so the SQL may use single
    // quotes only. The text ends with a semicolon, which lets the second database append its
    // changes.
    const char* make =
        "CREATE TABLE bt(id INTEGER PRIMARY KEY, a TEXT, b INTEGER, c INTEGER, d TEXT, e TEXT);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) "
        "INSERT INTO bt SELECT i, 'name ' || i, i * 3, i % 1000, 'd' || (i % 77), printf('%08d', i) FROM n;";
    std::system(("sqlite3 '" + a + "' \"" + make + "\"").c_str());
    // Of 1,000,000 rows, 10,000 get a negated b (id 7, 107, ...), 5,000 are deleted (id 3, 203,
    // ...) and 5,000 are copied under new keys (id 5 becomes 2000005). That makes 20,000
    // differences. Adding 2,000,000 keeps the new keys clear of the old ones.
    std::system(("sqlite3 '" + b + "' \"" + make +
                 "UPDATE bt SET b = -b WHERE id % 100 = 7; DELETE FROM bt WHERE id % 200 = 3;"
                 "INSERT INTO bt SELECT id + 2000000, a, b, c, d, e FROM bt WHERE id % 200 = 5;\"")
                    .c_str());
    const double peer = Timed("sqldiff --table bt '" + a + "' '" + b + "'");
    TSide s, d;
    TDbConnInfo ca, cb;
    ca.dbType = cb.dbType = dbSqlite;
    ca.dcType = cb.dcType = dcOdbc;
    ca.driver = cb.driver = L"SQLite3";
    ca.dbName = DecodeUtf8(a);
    cb.dbName = DecodeUtf8(b);
    if (!s.Open(ca) || !d.Open(cb)) {
        std::fprintf(stderr, "cannot open the SQLite files (ODBCSYSINI from build/servers/env.sh)\n");
        return 1;
    }
    int diffs = 0;
    const double ours = Compare(s, d, L"", L"", &diffs);
    // Dividing by 1048576 gives the same unit as RssMb, so the two can be compared directly.
    const double files = double(fs::file_size(a) + fs::file_size(b)) / 1048576.0;
    std::printf(
        "SQLite 1,000,000 x 6, %d differing rows: ours %.2f s, sqldiff %.2f s (%.2fx); resident %ld MB "
        "against the two files' %.0f MB (%.2fx)\n",
        diffs, ours, peer, ours / peer, RssMb(), files, RssMb() / files);

    // PostgreSQL: the same tables in two databases.
    const std::string pgMake =
        "DROP TABLE IF EXISTS bt; CREATE TABLE bt(id integer PRIMARY KEY, a text, b integer, c integer, d text, e "
        "text); INSERT INTO bt SELECT i, 'name ' || i, i * 3, i % 1000, 'd' || (i % 77), lpad(i::text, 8, '0') FROM "
        "generate_series(1, 1000000) i;";
    // DROP and CREATE DATABASE cannot run inside a transaction block, and psql sends the
    // statements of one -c together. Each therefore has its own -c.
    for (const char* db : {"qv_bdc_a", "qv_bdc_b"})
        std::system(
            (Psql(BenchEnv("QV_PG_DB")) + " -c 'DROP DATABASE IF EXISTS " + db + "' -c 'CREATE DATABASE " + db + "'")
                .c_str());
    std::system((Psql("qv_bdc_a") + " -c \"" + pgMake + "\"").c_str());
    std::system((Psql("qv_bdc_b") + " -c \"" + pgMake +
                 " UPDATE bt SET b = -b WHERE id % 100 = 7; DELETE FROM bt WHERE id % 200 = 3; INSERT INTO bt SELECT "
                 "id + 2000000, a, b, c, d, e FROM bt WHERE id % 200 = 5;\"")
                    .c_str());
    TDbConnInfo pa;
    pa.dbType = dbPostgre;
    pa.dcType = dcPgLib;
    pa.srvName = DecodeUtf8(BenchEnv("QV_PG_HOST"));
    pa.srvPort = std::atoi(BenchEnv("QV_PG_PORT").c_str());
    pa.userName = DecodeUtf8(BenchEnv("QV_PG_USER"));
    pa.userPswd = DecodeUtf8(BenchEnv("QV_PG_PSWD"));
    // The copy is taken before dbName is set, so the two connections share all settings except the
    // database.
    TDbConnInfo pb = pa;
    pa.dbName = L"qv_bdc_a";
    pb.dbName = L"qv_bdc_b";
    TSide ps, pd;
    if (!ps.Open(pa) || !pd.Open(pb)) {
        std::fprintf(stderr, "cannot connect to PostgreSQL\n");
        return 1;
    }
    // The two COPY commands run one after the other and their times are added. They only read, so
    // the ratio shows what comparing costs on top of reading.
    const double readA = Timed(Psql("qv_bdc_a") + " -c 'COPY bt TO STDOUT'");
    const double readB = Timed(Psql("qv_bdc_b") + " -c 'COPY bt TO STDOUT'");
    const double readS = Timed("sqlite3 '" + a + "' 'SELECT * FROM bt'");
    const double pgpg = Compare(ps, pd, L"public", L"public", &diffs);
    std::printf("PostgreSQL-PostgreSQL 1,000,000 rows, %d differing: ours %.2f s, COPY of both sides %.2f s (%.2fx)\n",
                diffs, pgpg, readA + readB, pgpg / (readA + readB));
    // The SQLite source and the changed PostgreSQL copy were filled by matching formulas, so the
    // same 20,000 differences are expected here.
    const double slpg = Compare(s, pd, L"", L"public", &diffs);
    std::printf("SQLite-PostgreSQL 1,000,000 rows, %d differing: ours %.2f s, sqlite3 + COPY %.2f s (%.2fx)\n", diffs,
                slpg, readS + readB, slpg / (readS + readB));

    // Synchronising 20,000 differing rows: the destination gets 20,000 changed values first.
    std::system((Psql("qv_bdc_b") + " -c \"" + pgMake + " UPDATE bt SET b = -b WHERE id % 50 = 7;\"").c_str());
    const std::wstring script = DecodeUtf8((dir / "sync.sql").string());
    double scriptSec = 0;
    // This call writes the script file that the next steps measure, convert and run. The 20,000
    // rows come from id % 50 = 7 over 1,000,000 ids.
    Compare(ps, pd, L"public", L"public", &diffs, script, &scriptSec, true);
    const double mb = double(fs::file_size(dir / "sync.sql")) / 1048576.0;
    std::printf("Script of %d rows: %.1f MB in %.2f s (%.0f MB/s)\n", diffs, mb, scriptSec, mb / scriptSec);
    // The script is read as UTF-16 and rewritten as UTF-8 for psql. The conversion is done outside
    // the timed command.
    std::system(
        ("iconv -f UTF-16 -t UTF-8 '" + (dir / "sync.sql").string() + "' > '" + (dir / "sync8.sql").string() + "'")
            .c_str());
    const double psqlRun = Timed(Psql("qv_bdc_b") + " -f '" + (dir / "sync8.sql").string() + "'");
    // Running the script has made the two tables equal again, so the same rows are negated once
    // more. Our own synchronising then starts from the same 20,000 differences as psql did.
    std::system((Psql("qv_bdc_b") + " -c \"UPDATE bt SET b = -b WHERE id % 50 = 7;\"").c_str());
    double syncSec = 0;
    Compare(ps, pd, L"public", L"public", &diffs, L"", &syncSec, true);
    int left = 0;
    // A new compare after the synchronising counts what is left; 0 means that each difference was
    // applied.
    Compare(ps, pd, L"public", L"public", &left);
    std::printf(
        "Synchronising %d rows into PostgreSQL: ours %.2f s, psql running our script %.2f s (%.2fx); %d rows "
        "differ afterwards\n",
        diffs, syncSec, psqlRun, syncSec / psqlRun, left);
    // PostgreSQL refuses to drop a database that has open sessions, so both managers are released
    // before the DROP commands.
    ps.am.reset();
    pd.am.reset();
    for (const char* db : {"qv_bdc_a", "qv_bdc_b"})
        std::system((Psql(BenchEnv("QV_PG_DB")) + " -c 'DROP DATABASE IF EXISTS " + db + "'").c_str());
    fs::remove_all(dir);
    return 0;
}
