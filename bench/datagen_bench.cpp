// Test data against its peers, in one run (bench/datagen_peers.sh installs the peers):
//   generate  values per second of generation alone (ranged integers, words, dates, library
//             values) against @faker-js/faker making the same kinds in Node.js;
//   insert    1,000,000 rows into a 12-table schema with foreign keys (a two-column one, a
//             self-reference, a junction table keyed by two), checks and unique keys, from the
//             default rules of the catalogue plus the ranges its checks need, error policy 1:
//             rows per second against COPY (PostgreSQL) and LOAD DATA (MariaDB) of the same rows
//             written as CSV;
//   transfer  1,000,000 rows PostgreSQL -> MariaDB against a psql \copy | mariadb LOAD DATA
//             pipe, and the peak resident memory of the transfer.
// Usage: bench_datagen [--faker DIR] [--part generate|insert|transfer]... (source build/servers/env.sh)
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assist/cache/AssistUnit.h"
#include "assist/cache/CachePrefs.h"
#include "assist/cache/FactoryQueries.h"
#include "datatools/ColumnRules.h"
#include "datatools/DataGenRules.h"
#include "datatools/DgProject.h"
#include "datatools/DgSource.h"
#include "db/DbHelpers.h"
#include "db/sql/dbUtils.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextCodec.h"
#include "bench/BenchEnv.h"

namespace qv {

namespace {

// The key has to include the colon. For a line such as "VmRSS: 65536 kB", atof skips the blanks,
// stops at the unit and the division gives 64. A key that is not found gives 0.
double StatusMb(const char* key) {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + std::strlen(key)) / 1024.0;
    return 0;
}

// On Linux, writing 5 to clear_refs sets the peak resident size (VmHWM) back to the current size.
// Without it, the peak read after the transfer could come from a benchmark that ran earlier in the
// same process.
void ResetPeak() {
    std::ofstream f("/proc/self/clear_refs");
    f << "5";
}

TDbConnInfo Conn(TDbType db) {
    TDbConnInfo c;
    // The prefix picks the group of environment variables, for example QV_PG_HOST or QV_MY_HOST.
    // Any type other than dbPostgre takes the second group and the dcMySql connection.
    const std::string p = db == dbPostgre ? "QV_PG_" : "QV_MY_";
    c.dbType = db;
    c.dcType = db == dbPostgre ? dcPgLib : dcMySql;
    c.srvName = DecodeUtf8(BenchEnv((p + "HOST").c_str()));
    c.srvPort = std::atoi(BenchEnv((p + "PORT").c_str()).c_str());
    c.userName = DecodeUtf8(BenchEnv((p + "USER").c_str()));
    c.userPswd = DecodeUtf8(BenchEnv((p + "PSWD").c_str()));
    c.dbName = DecodeUtf8(BenchEnv((p + "DB").c_str()));
    return c;
}

// The manager keeps pointers to pref and view, so the object must not move after Connect. am is
// declared last and is thus destroyed before the members it refers to.
struct TManager {
    std::vector<std::unique_ptr<TQueryPref>> queries;
    std::vector<TQueryPref*> view;
    TAssistPref pref{nullptr};
    std::unique_ptr<TAssistManager> am;
    bool Connect(TDbType db) {
        std::wstring err;
        if (!LoadFactoryQueries(QV_QUERY_DIR, queries, err)) {
            std::fprintf(stderr, "%s\n", EncodeUtf8(err).c_str());
            return false;
        }
        // The type is set before pref goes to BindFactoryQueries and to the manager, so both see
        // the right server.
        pref.dbType = db;
        BindFactoryQueries(pref, queries, view);
        am = std::make_unique<TAssistManager>(&pref);
        am->queryList = &view;
        if (am->DbConnect(Conn(db))) return true;
        // dbm may still be null after a failed connect, so it is tested before its error text is
        // read.
        std::fprintf(stderr, "connect: %s\n", EncodeUtf8(am->dbm ? am->dbm->lastError : L"").c_str());
        return false;
    }
};

// A failed statement is printed with the server's message and the benchmark goes on; callers get
// no result to test.
void Exec(TDBManager& m, const std::wstring& sql) {
    if (!ExecSql(m, sql, true, nullptr, nullptr))
        std::fprintf(stderr, "%s: %s\n", EncodeUtf8(sql).c_str(), EncodeUtf8(m.lastError).c_str());
}

// A table's rows as LOAD DATA reads them: tab-separated, \\N for NULL, tabs, line breaks and
// backslashes escaped.
void DumpTsv(TDBManager& m, const std::wstring& table, const std::string& file) {
    auto td = ExecQueryTable(m, L"SELECT * FROM " + table, 0);
    // The file is created before the result is tested, so a failed query leaves an empty file and
    // LOAD DATA still finds one for each table.
    std::ofstream out(file, std::ios::binary);
    if (!td) return;
    for (int r = 0; r < td->RowsCnt(); ++r) {
        std::string line;
        for (int c = 0; c < td->ColsCnt(); ++c) {
            if (c) line += '\t';
            if (td->CellIsNull(c, r)) {
                // A null is written as an unescaped \N. A cell that holds those two characters as
                // text has its backslash doubled below, so the two stay distinct.
                line += "\\N";
                continue;
            }
            // Working byte by byte is correct in UTF-8, because the bytes of a longer sequence are
            // never equal to a tab, line feed or backslash. A tab becomes a backslash and t, a
            // line feed a backslash and n, and a backslash is doubled.
            for (char ch : EncodeUtf8(td->GetCell(c, r))) {
                if (ch == '\t' || ch == '\n' || ch == '\\') line += '\\';
                line += ch == '\t' ? 't' : ch == '\n' ? 'n' : ch;
            }
        }
        out << line << '\n';
    }
}

int Run(const std::string& cmd) {
    const int r = std::system(cmd.c_str());
    if (r != 0) std::fprintf(stderr, "failed (%d): %s\n", r, cmd.c_str());
    return r;
}

// ---- generation alone -----------------------------------------------------------------------

void BenchGenerate(const std::string& fakerDir) {
    constexpr int kRows = 1000000;
    TdgProject p;
    p.dictWords = DefaultDictionary(1);
    // The fixed seed goes with StartRandom below, so that runs can be compared with one another.
    p.SetOption(L"seed", L"1");
    TdgTable& t = *p.AddTable();
    t.objPath = L"bench.values";
    t.rowCount = kRows;
    // The lambda returns the column so that a caller can set the one property that its kind needs
    // in addition, such as randText or lookupCol.
    auto col = [&](const wchar_t* name, const wchar_t* type, TGeneratorType gt, const wchar_t* mn, const wchar_t* mx) {
        TdgColumn& c = *t.AddColumn();
        c.name = name;
        c.SetType(type, dbPostgre);
        c.genType = gt;
        c.vMin = mn;
        c.vMax = mx;
        return &c;
    };
    col(L"n", L"int", gtRandom, L"1", L"1000000");
    col(L"w", L"varchar(30)", gtRandom, L"5", L"20")->randText = rtWords;
    col(L"d", L"date", gtRandom, L"2020-01-01", L"2024-12-31");
    col(L"c", L"varchar(60)", gtLibraryData, L"", L"")->lookupCol = L"countries.name";
    p.Validate(dbPostgre);
    p.StartRandom(true);
    const auto t0 = std::chrono::steady_clock::now();
    // Rows are produced between BeginGenerate and EndGenerate, and the loop is bounded by the
    // count that BeginGenerate returns, not by the count asked for.
    const int64_t rows = t.BeginGenerate(dbPostgre, kRows);
    size_t sink = 0;
    for (int64_t first = 0; first < rows; first += TdgProject::kBlockRows) {
        // The last block is cut to what remains: if a block held 300,000 rows, the fourth call
        // would ask for 100,000.
        t.GenerateRows(dbPostgre, first, std::min<int64_t>(TdgProject::kBlockRows, rows - first));
        // Adding up the size of each block makes use of the generated data and gives the row count
        // printed below.
        sink += t.Data.size();
    }
    t.EndGenerate();
    // Each row has four columns, so 1,000,000 rows count as 4,000,000 values. EndGenerate is
    // inside the measured time.
    const double ours = double(rows) * 4 / SecondsSince(t0);
    std::printf("generate: ours %.0f values/s (%zu rows of 4 kinds)\n", ours, sink);
    if (fakerDir.empty()) return;
    const std::string script = fakerDir + "/gen.mjs";
    {
        // The stream lives in a block of its own, so the file is flushed and closed before node
        // reads it.
        std::ofstream js(script);
        // The script makes the same four kinds of value and times its own loop, so starting node
        // and importing the library are not counted. It prints a single number, the values per
        // second, which is read back through the pipe.
        js << "import { faker } from '" << fakerDir << "/node_modules/@faker-js/faker/dist/esm/index.mjs';\n"
           << "faker.seed(1);\n"
           << "const countries = Array.from({length: 250}, () => faker.location.country());\n"
           << "const from = new Date('2020-01-01'), to = new Date('2024-12-31');\n"
           << "const n = " << kRows << "; let sink = 0;\n"
           << "const t0 = process.hrtime.bigint();\n"
           << "for (let i = 0; i < n; ++i) {\n"
           << "  const a = faker.number.int({min: 1, max: 1000000});\n"
           << "  const w = faker.lorem.words({min: 1, max: 3});\n"
           << "  const d = faker.date.between({from, to});\n"
           << "  const c = faker.helpers.arrayElement(countries);\n"
           << "  sink += a + w.length + d.getDate() + c.length;\n"
           << "}\n"
           << "const s = Number(process.hrtime.bigint() - t0) / 1e9;\n"
           << "console.log((n * 4 / s).toFixed(0));\n";
    }
    FILE* f = popen(("node " + script).c_str(), "r");
    char buf[64] = {};
    // If node cannot run or prints nothing, the rate is taken as 0 and the report shows a ratio of
    // 0 instead of dividing by it.
    const bool read = f && std::fgets(buf, sizeof buf, f);
    if (f) pclose(f);
    const double faker = read ? std::atof(buf) : 0;
    std::printf("generate: faker %.0f values/s; ours / faker = %.2f (goal >= 3)\n", faker,
                faker > 0 ? ours / faker : 0.0);
}

// ---- one million rows into twelve tables ------------------------------------------------------

struct TBenchTable {
    const wchar_t* name;
    int rows;
    // These definitions serve both servers, so they must keep to types and checks that both
    // accept. A $ before a table name marks where CreateSchema puts the schema.
    const wchar_t* pgCols;
    // Each entry is a column name with its lowest and highest value, as text.
    std::vector<std::pair<const wchar_t*, std::pair<const wchar_t*, const wchar_t*>>> ranges; // the checks' needs
};

// Parents come before the tables that refer to them, and the other functions depend on it:
// creating and loading go forwards, dropping and emptying go backwards. The row counts add up to
// exactly 1,000,000. They also have to fit the keys: shipments needs 100,000 different orders out
// of 200,000, and stock needs 100,000 pairs out of 50 x 20,000.
std::vector<TBenchTable> Schema() {
    return {
        {L"regions", 10, L"id int PRIMARY KEY, name varchar(40) UNIQUE", {}},
        {L"countries",
         200,
         L"id int PRIMARY KEY, region_id int NOT NULL REFERENCES $regions(id), code char(3) UNIQUE, "
         L"name varchar(60) NOT NULL",
         {}},
        {L"customers",
         100000,
         L"id int PRIMARY KEY, country_id int NOT NULL REFERENCES $countries(id), email varchar(60) UNIQUE, "
         L"name varchar(40), created date, credit numeric(10,2) CHECK (credit >= 0)",
         {}},
        {L"categories", 1000, L"id int PRIMARY KEY, parent_id int REFERENCES $categories(id), name varchar(40)", {}},
        {L"products",
         20000,
         L"id int PRIMARY KEY, category_id int NOT NULL REFERENCES $categories(id), sku varchar(20) UNIQUE, "
         L"name varchar(40), price numeric(10,2) CHECK (price > 0), stock int CHECK (stock >= 0)",
         {}},
        {L"warehouses",
         50,
         L"id int PRIMARY KEY, country_id int NOT NULL REFERENCES $countries(id), name varchar(40)",
         {}},
        {L"stock",
         100000,
         L"warehouse_id int REFERENCES $warehouses(id), product_id int REFERENCES $products(id), qty int CHECK (qty >= "
         L"0), "
         L"PRIMARY KEY (warehouse_id, product_id)",
         {}},
        {L"orders",
         200000,
         L"id int PRIMARY KEY, customer_id int NOT NULL REFERENCES $customers(id), ordered date, "
         L"status smallint CHECK (status BETWEEN 1 AND 4)",
         {{L"status", {L"1", L"4"}}}},
        {L"order_lines",
         400000,
         L"order_id int REFERENCES $orders(id), line_no int, product_id int NOT NULL REFERENCES $products(id), "
         L"qty int CHECK (qty > 0), PRIMARY KEY (order_id, line_no)",
         {{L"qty", {L"1", L"100"}}}},
        {L"shipments",
         100000,
         L"id int PRIMARY KEY, order_id int NOT NULL UNIQUE REFERENCES $orders(id), shipped date",
         {}},
        {L"price_history",
         50000,
         L"product_id int REFERENCES $products(id), seq int, price numeric(10,2) CHECK (price > 0), "
         L"PRIMARY KEY (product_id, seq)",
         {}},
        {L"returns",
         28740,
         L"id int PRIMARY KEY, order_id int NOT NULL, line_no int NOT NULL, reason varchar(40), "
         L"FOREIGN KEY (order_id, line_no) REFERENCES $order_lines(order_id, line_no)",
         {}},
    };
}

std::wstring Q(TDbType db, const std::wstring& schema, const std::wstring& t) {
    return DelimName(schema, db) + L"." + DelimName(t, db);
}

void CreateSchema(TDBManager& m, const std::wstring& schema) {
    const TDbType db = m.dbType;
    const auto tables = Schema();
    // The tables go in reverse order because a table cannot be dropped while another one still
    // refers to it. The results are ignored.
    for (auto it = tables.rbegin(); it != tables.rend(); ++it)
        (void)ExecSql(m, L"DROP TABLE IF EXISTS " + Q(db, schema, it->name), true, nullptr, nullptr);
    // Only PostgreSQL gets a schema of its own; for MariaDB the name is that of the database
    // already connected to.
    if (db == dbPostgre) Exec(m, L"CREATE SCHEMA IF NOT EXISTS " + DelimName(schema, db));
    for (auto& t : tables) {
        // The definition is copied because the replacement changes the string in place. In
        // "REFERENCES $regions(id)" the $ becomes the delimited schema name and a dot.
        std::wstring cols = t.pgCols;
        ReplaceAllStr(cols, L"$", DelimName(schema, db) + L".");
        Exec(m, L"CREATE TABLE " + Q(db, schema, t.name) + L" (" + cols + L")");
    }
}

// The project of the schema from the catalogue's default rules plus the checks' ranges.
std::unique_ptr<TdgProject> SchemaProject(TAssistManager& am, const std::wstring& schema) {
    // The rules are read from the live catalogue, so CreateSchema must have run on this connection
    // first.
    auto p = std::make_unique<TdgProject>();
    p->dictWords = DefaultDictionary(20);
    p->SetOption(L"seed", L"3");
    p->errProcType = 1;
    p->commitRows = 10000;
    p->insKind = ikValuesBatch;
    p->maxSQLSize = 1024;
    for (auto& bt : Schema()) {
        // The project is passed in while it is being filled, and tables are added in Schema order,
        // so the parents of a table are already in it when its rules are read. Missing rules end
        // the program with code 3, since a partial schema would make the rates meaningless.
        auto t = ReadTableRules(am, schema + L"." + bt.name, *p, nullptr);
        if (!t) {
            std::fprintf(stderr, "no rules for %ls\n", bt.name);
            std::exit(3);
        }
        t->objPath = schema + L"." + bt.name;
        t->rowCount = bt.rows;
        for (auto& [col, range] : bt.ranges) {
            // Each name in ranges has to be a column of its table. For orders, status is limited
            // to 1 to 4, which is what its CHECK demands; other columns keep the rules that were
            // read.
            TdgColumn* c = t->FindColumn(col);
            c->vMin = range.first;
            c->vMax = range.second;
        }
        p->Tables.push_back(std::move(t));
    }
    return p;
}

// The rows are counted in the database, so the rate rests on what was really stored. A table whose
// count fails adds 0.
int64_t Total(TDBManager& m, const std::wstring& schema) {
    int64_t n = 0;
    for (auto& t : Schema()) {
        bool ok = false;
        const std::wstring v = ExecQueryText(m, L"SELECT COUNT(*) FROM " + Q(m.dbType, schema, t.name), &ok);
        n += ok ? std::stoll(TrimStr(v)) : 0;
    }
    return n;
}

void BenchInsert(TDbType db) {
    const char* kind = db == dbPostgre ? "PostgreSQL" : "MariaDB";
    TManager mg;
    if (!mg.Connect(db)) return;
    TDBManager& m = *mg.am->dbm;
    // PostgreSQL uses a fixed schema name, which the \copy commands below repeat literally; the
    // two must be changed together.
    const std::wstring schema = db == dbPostgre ? L"qvdg_bench" : DecodeUtf8(BenchEnv("QV_MY_DB"));
    CreateSchema(m, schema);
    auto p = SchemaProject(*mg.am, schema);
    p->Validate(db);
    int errors = 0;
    TdgProject::TRunArgs a;
    a.logProc = [&](const std::wstring& msg, int type) {
        // Only the low four bits of type are compared, so 18 counts as 2 just as 2 does. The
        // counter moves for these messages alone, and the first five are printed.
        if ((type & 15) == 2 && errors++ < 5) std::fprintf(stderr, "  %s\n", EncodeUtf8(msg).c_str());
    };
    const auto t0 = std::chrono::steady_clock::now();
    p->Generate(m, a);
    const double sec = SecondsSince(t0);
    // Counting comes after the clock has been read, so it does not slow the measured rate. Refused
    // rows are left out of it.
    const int64_t rows = Total(m, schema);
    std::printf("insert %s: ours %.0f rows/s (%lld rows in %.1f s, refused %lld, errors %d)\n", kind,
                double(rows) / sec, (long long)rows, sec, (long long)p->stats.failed, errors);
    // The peer: the same rows as CSV, loaded by the server's own bulk command.
    const std::string dir = "/tmp/qvdg_bench_csv";
    std::filesystem::create_directories(dir);
    const auto tables = Schema();
    std::string dump, load;
    if (db == dbPostgre) {
        const std::string psql = BenchEnv("QV_PG_BIN") + "/psql -q -h " + BenchEnv("QV_PG_HOST") + " -p " +
                                 BenchEnv("QV_PG_PORT") + " -U " + BenchEnv("QV_PG_USER") + " -d " +
                                 BenchEnv("QV_PG_DB");
        // psql takes the password from the environment, which avoids a prompt and keeps it out of
        // the command line.
        setenv("PGPASSWORD", BenchEnv("QV_PG_PSWD").c_str(), 1);
        // A backslash command must stand alone in its -c, so each table gets one of its own. The
        // export has to finish before the tables are emptied, because the generated rows are its
        // only source.
        for (auto& t : tables)
            dump += " -c \"\\copy qvdg_bench." + EncodeUtf8(t.name) + " to '" + dir + "/" + EncodeUtf8(t.name) +
                    ".csv' csv\"";
        Run(psql + dump);
        // PostgreSQL refuses to truncate a table that a foreign key refers to unless CASCADE is
        // given.
        for (auto it = tables.rbegin(); it != tables.rend(); ++it)
            Exec(m, L"TRUNCATE TABLE " + Q(db, schema, it->name) + L" CASCADE");
        // Loading goes parents first, so each foreign key finds its row.
        for (auto& t : tables)
            load += " -c \"\\copy qvdg_bench." + EncodeUtf8(t.name) + " from '" + dir + "/" + EncodeUtf8(t.name) +
                    ".csv' csv\"";
        const auto t1 = std::chrono::steady_clock::now();
        // -1 puts all the \copy commands into one transaction. The time includes starting psql and
        // connecting.
        Run(psql + " -1" + load);
        const double copy = double(rows) / SecondsSince(t1);
        std::printf("insert %s: COPY %.0f rows/s; ours / COPY = %.2f (goal >= 0.5)\n", kind, copy,
                    double(rows) / sec / copy);
    } else {
        // The client must allow local files for LOAD DATA LOCAL, and tcp makes it use the given
        // port even when the host is localhost.
        const std::string my = "mariadb --protocol=tcp --local-infile=1 -h " + BenchEnv("QV_MY_HOST") + " -P " +
                               BenchEnv("QV_MY_PORT") + " -u " + BenchEnv("QV_MY_USER") + " " + BenchEnv("QV_MY_DB");
        setenv("MYSQL_PWD", BenchEnv("QV_MY_PSWD").c_str(), 1);
        // These files use the format that LOAD DATA expects without further options, so the
        // statements below name no separators.
        for (auto& t : tables) DumpTsv(m, Q(db, schema, t.name), dir + "/" + EncodeUtf8(t.name) + ".tsv");
        // A self-reference cannot be deleted row by row in one statement: emptied without the checks.
        Exec(m, L"SET FOREIGN_KEY_CHECKS=0");
        // The key checks were switched off for this session just above, because InnoDB refuses to
        // truncate a table that a foreign key refers to.
        for (auto it = tables.rbegin(); it != tables.rend(); ++it)
            Exec(m, L"TRUNCATE TABLE " + Q(db, schema, it->name));
        Exec(m, L"SET FOREIGN_KEY_CHECKS=1");
        // The client opens its own session, and there the checks are on, so the peer also pays for
        // testing the foreign keys. The tables follow in parent-first order.
        std::string sql = "SET foreign_key_checks=1;";
        for (auto& t : tables) {
            const std::string name = EncodeUtf8(t.name);
            // The table name needs no database in front of it, since the client's command line
            // already selects one.
            sql += "LOAD DATA LOCAL INFILE '" + dir + "/" + name + ".tsv' INTO TABLE " + name + ";";
        }
        const auto t1 = std::chrono::steady_clock::now();
        Run(my + " -e \"" + sql + "\"");
        const double loadRate = double(rows) / SecondsSince(t1);
        std::printf("insert %s: LOAD DATA %.0f rows/s; ours / LOAD DATA = %.2f (goal >= 0.5)\n", kind, loadRate,
                    double(rows) / sec / loadRate);
    }
}

// ---- transfer ---------------------------------------------------------------------------------

void BenchTransfer() {
    constexpr int kRows = 1000000;
    // Both connections stay open for the whole function: pg is the source and my the destination.
    TManager pg, my;
    if (!pg.Connect(dbPostgre) || !my.Connect(dbMySql)) return;
    Exec(*pg.am->dbm, L"DROP TABLE IF EXISTS public.qvdg_tsrc");
    // The rows follow from g alone. For g = 1500 they hold 'name 1500', the time 00:25:00 on the
    // first day and x = 500.00.
    Exec(*pg.am->dbm,
         L"CREATE TABLE public.qvdg_tsrc AS SELECT g AS n, 'name ' || g AS t, timestamp '2024-01-01' + "
         L"g * interval '1 second' AS d, (g % 1000)::numeric(10,2) AS x FROM generate_series(1, " +
             std::to_wstring(kRows) + L") g");
    Exec(*my.am->dbm, L"DROP TABLE IF EXISTS qvdg_tdst");
    TdgProject p;
    p.createTbls = 2;
    p.errProcType = 1;
    p.commitRows = 10000;
    p.insKind = ikValuesBatch;
    p.maxSQLSize = 1024;
    TdgTable& t = *p.AddTable();
    // objPath names the table to read and name the one to write, each in its own server's form.
    t.objPath = L"public.qvdg_tsrc";
    t.name = DecodeUtf8(BenchEnv("QV_MY_DB")) + L".qvdg_tdst";
    t.rowCount = kRows;
    // Each entry gives the column name, its PostgreSQL type and the MariaDB type it is to have.
    // The source type goes through SetType, the other one directly into dst_type.
    for (auto [n, st, dt] :
         {std::tuple{L"n", L"integer", L"int"}, std::tuple{L"t", L"text", L"varchar(40)"},
          std::tuple{L"d", L"timestamp", L"datetime"}, std::tuple{L"x", L"numeric(10,2)", L"decimal(10,2)"}}) {
        TdgColumn& c = *t.AddColumn();
        c.name = c.dst_column = n;
        c.SetType(st, dbPostgre);
        c.dst_type = dt;
        c.genType = gtData;
    }
    // The destination was dropped above, so this check runs against a server without the table,
    // before the clock starts.
    p.CheckTablesExist(*my.am->dbm, false);
    const double before = StatusMb("VmRSS:");
    // The peak is reset after the resident size has been read and just before the run. The peak
    // therefore includes the memory already in use at the start, which is why both numbers are
    // printed.
    ResetPeak();
    const auto t0 = std::chrono::steady_clock::now();
    p.MoveData(*pg.am->dbm, *my.am->dbm, {});
    const double sec = SecondsSince(t0);
    // The peak is read before the count query, which could otherwise raise it.
    const double peak = StatusMb("VmHWM:");
    bool ok = false;
    // The stored count is printed for checking only; the rate is based on kRows.
    const std::wstring got = ExecQueryText(*my.am->dbm, L"SELECT COUNT(*) FROM qvdg_tdst", &ok);
    std::printf("transfer: ours %.0f rows/s (%ls rows), resident %.0f MB at the start, peak %.0f MB (goal <= 64)\n",
                double(kRows) / sec, TrimStr(got).c_str(), before, peak);
    // The table is emptied, not dropped, so the pipe loads into the same definition as the
    // transfer did.
    Exec(*my.am->dbm, L"TRUNCATE TABLE qvdg_tdst");
    const std::string psql = BenchEnv("QV_PG_BIN") + "/psql -q -h " + BenchEnv("QV_PG_HOST") + " -p " +
                             BenchEnv("QV_PG_PORT") + " -U " + BenchEnv("QV_PG_USER") + " -d " + BenchEnv("QV_PG_DB");
    const std::string mariadb = "mariadb --protocol=tcp --local-infile=1 -h " + BenchEnv("QV_MY_HOST") + " -P " +
                                BenchEnv("QV_MY_PORT") + " -u " + BenchEnv("QV_MY_USER") + " " + BenchEnv("QV_MY_DB");
    setenv("PGPASSWORD", BenchEnv("QV_PG_PSWD").c_str(), 1);
    setenv("MYSQL_PWD", BenchEnv("QV_MY_PSWD").c_str(), 1);
    const auto t1 = std::chrono::steady_clock::now();
    // The default text format of \copy uses tabs, \N and backslash escapes, just as LOAD DATA
    // reads them, so no file or conversion is needed between the two. The shell returns the status
    // of the last command in a pipe, so Run reports a failure of mariadb but not one of psql
    // alone.
    Run(psql + " -c \"\\copy public.qvdg_tsrc to stdout\" | " + mariadb +
        " -e \"LOAD DATA LOCAL INFILE '/dev/stdin' INTO TABLE qvdg_tdst\"");
    const double pipe = double(kRows) / SecondsSince(t1);
    std::printf("transfer: pipe %.0f rows/s; ours / pipe = %.2f (goal >= 0.4)\n", pipe, double(kRows) / sec / pipe);
    Exec(*my.am->dbm, L"DROP TABLE IF EXISTS qvdg_tdst");
    Exec(*pg.am->dbm, L"DROP TABLE IF EXISTS public.qvdg_tsrc");
}

} // namespace

} // namespace qv

int main(int argc, char** argv) {
    using namespace qv;
    std::string faker;
    std::vector<std::string> parts;
    // A flag without a value after it is ignored, as is any other argument. --part may be
    // repeated, and the parts run in the order given.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--faker" && i + 1 < argc)
            faker = argv[++i];
        else if (a == "--part" && i + 1 < argc)
            parts.push_back(argv[++i]);
    }
    if (parts.empty()) parts = {"generate", "insert", "transfer"};
    // The library directory is set before any part runs, because generated columns can take their
    // values from it, as countries.name does.
    SetSampleLibraryDir(DecodeUtf8(QV_DATAGEN_LIBRARY) + L"/");
    for (auto& part : parts) {
        if (part == "generate") BenchGenerate(faker);
        if (part == "insert") {
            BenchInsert(dbPostgre);
            BenchInsert(dbMySql);
        }
        if (part == "transfer") BenchTransfer();
    }
    return 0;
}
