// The data compare on the PostgreSQL test server: two databases compared and synchronised with
// the source's exact values (microsecond time stamps, floats, bytea, numerics, text keys in
// code-point order), the four counts against EXCEPT queries run by psql, both sides exported by
// COPY in key order and compared afterwards, the destination's triggers switched off for the
// run and on again; and SQLite against PostgreSQL across the two kinds. Native only: psql and
// sqlite3 are the judges.
#ifndef _WIN32
#include "assist/cache/tests/FactoryManager.h"
#include "compare/data/DataCompare.h"
#include "db/tests/DbTestEnv.h"
#include "db/tests/SqliteFile.h"

#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace qv {

namespace {
namespace fs = std::filesystem;

// Runs the compare and then the synchronisation against live databases, and takes the verdict from
// command line clients instead of the code under test. SetUp builds qv_dc_a as source and qv_dc_b
// as destination anew for each test. A test then connects two managers, maps the tables, lets the
// scan thread fill the row pairs, hands the same comparator to the sync thread and reads the
// result back through Psql or Copy. The database names and the SQL file are fixed, so these tests
// have to run one at a time.
std::string Env(const char* n) {
    const char* v = std::getenv(n);
    // getenv gives null for an unset variable, and a std::string must not be built from null.
    return v ? v : "";
}

// Returns what the command writes to its standard output; error messages are not part of it. The
// status is that of pclose, 0 when the command succeeded.
std::string Shell(const std::string& cmd, int* status = nullptr) {
    std::string out;
    if (std::FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        const int rc = ::pclose(p);
        if (status) *status = rc;
    }
    return out;
}

// The SQL travels in a file, so its quotes, dollar signs and line breaks need no escaping for the
// shell. The options -A and -t strip headings and padding, which is why expected results are bare
// values with a newline, such as "0\n". ON_ERROR_STOP turns a failing statement into a non-zero
// status.
std::string Psql(const std::string& db, const std::string& sql, int* status = nullptr) {
    std::string quoted;
    // Inside single quotes the shell has no escape character, so a quote in the password closes
    // the string, adds an escaped quote and opens it again.
    for (char c : Env("QV_PG_PSWD")) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    // The stream is a temporary that is flushed and closed at the end of this statement, before
    // psql opens the file.
    std::ofstream(fs::temp_directory_path() / "qv_dc_pg.sql") << sql;
    return Shell("PGPASSWORD='" + quoted + "' " + Env("QV_PG_BIN") + "/psql -X -q -A -t -v ON_ERROR_STOP=1 -h " +
                     Env("QV_PG_HOST") + " -p " + Env("QV_PG_PORT") + " -U " + Env("QV_PG_USER") + " -d " + db +
                     " -f " + (fs::temp_directory_path() / "qv_dc_pg.sql").string(),
                 status);
}

// Both databases get these tables. The columns of t hold values that a careless conversion would
// round or cut, k has a text key to test the sort order, and hits gains a row each time a trigger
// fires.
const char* kTable = R"(
CREATE TABLE t(id integer PRIMARY KEY, code text NOT NULL, ts timestamp(6), f double precision, b bytea, n numeric(20,6));
CREATE TABLE k(code text PRIMARY KEY, v integer);
CREATE TABLE hits(n integer);
)";

class DcPg : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* db : {"qv_dc_a", "qv_dc_b"}) {
            // PostgreSQL refuses CREATE DATABASE inside a transaction block; psql runs the
            // statements of a file one by one, so the pair works here. It also refuses to drop a
            // database in use, so an earlier test must have closed its connections.
            Psql(Env("QV_PG_DB"), std::string("DROP DATABASE IF EXISTS ") + db + "; CREATE DATABASE " + db + ";");
            int status = 0;
            Psql(db, kTable, &status);
            // Catches a failed drop as well: the old database would still hold t, and creating it
            // again would fail.
            ASSERT_EQ(status, 0) << db;
        }
        int status = 0;
        // Row 5 gets a float that needs 17 significant digits and bytes with a zero among them, so
        // it differs from the destination's row 5.
        Psql("qv_dc_a", R"(
INSERT INTO t SELECT i, 'c' || i, timestamp '2024-05-06 07:08:09.123456' + i * interval '1.000001 second',
  i / 7.0, decode(md5(i::text), 'hex'), i * 1.000001 FROM generate_series(1, 3000) i;
UPDATE t SET f = 0.30000000000000004, b = '\x00ff00'::bytea WHERE id = 5;
INSERT INTO k VALUES ('a', 1), ('B', 2), ('Z', 3), ('é', 4), ('ab', 5), ('Ä', 6);
)",
             &status);
        ASSERT_EQ(status, 0);
        // Of ids 1 to 3000 the destination lacks the 30 multiples of 97 and has two of its own.
        // The multiples of 101, 103 and 89 are changed, 29 + 29 + 33 rows with no overlap, which
        // with row 5 makes 92 differing and 2878 equal. The trigger is created last, so that this
        // preparation leaves hits empty.
        Psql("qv_dc_b", R"(
INSERT INTO t SELECT i, 'c' || i, timestamp '2024-05-06 07:08:09.123456' + i * interval '1.000001 second',
  i / 7.0, decode(md5(i::text), 'hex'), i * 1.000001 FROM generate_series(1, 3000) i WHERE i % 97 <> 0;
INSERT INTO t VALUES (5001, 'own', NULL, NULL, NULL, NULL), (5002, 'own', NULL, NULL, NULL, NULL);
UPDATE t SET ts = ts + interval '1 microsecond' WHERE id % 101 = 0;
UPDATE t SET f = f + 1e-12 WHERE id % 103 = 0;
UPDATE t SET code = 'other' WHERE id % 89 = 0;
INSERT INTO k VALUES ('a', 1), ('B', 20), ('é', 4), ('b', 6);
CREATE FUNCTION hit() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN INSERT INTO hits VALUES (1); RETURN NEW; END $$;
CREATE TRIGGER t_hit BEFORE INSERT OR UPDATE OR DELETE ON t FOR EACH ROW EXECUTE FUNCTION hit();
)",
             &status);
        ASSERT_EQ(status, 0);
    }
    // matched, different, source-only, destination-only by EXCEPT queries, the source copied
    // into the destination database first.
    std::array<int, 4> Oracle(const std::string& table, const std::string& key) {
        int status = 0;
        // LIKE without options copies the columns and their types but not the primary key, which
        // these counting queries do not need.
        Psql("qv_dc_b", "DROP SCHEMA IF EXISTS srccopy CASCADE; CREATE SCHEMA srccopy; CREATE TABLE srccopy." + table +
                            " (LIKE public." + table + ");");
        // One PostgreSQL query cannot read two databases, so the source rows are piped from one
        // psql into another before they are compared.
        Shell("cd /tmp; PGPASSWORD='" + Env("QV_PG_PSWD") + "' " + Env("QV_PG_BIN") + "/psql -X -q -h " +
                  Env("QV_PG_HOST") + " -p " + Env("QV_PG_PORT") + " -U " + Env("QV_PG_USER") +
                  " -d qv_dc_a -c 'COPY " + table + " TO STDOUT' | PGPASSWORD='" + Env("QV_PG_PSWD") + "' " +
                  Env("QV_PG_BIN") + "/psql -X -q -h " + Env("QV_PG_HOST") + " -p " + Env("QV_PG_PORT") + " -U " +
                  Env("QV_PG_USER") + " -d qv_dc_b -c 'COPY srccopy." + table + " FROM STDIN'",
              &status);
        EXPECT_EQ(status, 0);
        auto n = [&](const std::string& q) { return std::stoi(Psql("qv_dc_b", q)); };
        const std::string s = "srccopy." + table, d = "public." + table;
        const int both = n("SELECT count(*) FROM " + s + " WHERE " + key + " IN (SELECT " + key + " FROM " + d + ")");
        // INTERSECT compares whole rows and treats two nulls as equal, which a join with = would
        // not do.
        const int equal = n("SELECT count(*) FROM (SELECT * FROM " + s + " INTERSECT SELECT * FROM " + d + ") x");
        const int so =
            n("SELECT count(*) FROM (SELECT " + key + " FROM " + s + " EXCEPT SELECT " + key + " FROM " + d + ") x");
        const int dO =
            n("SELECT count(*) FROM (SELECT " + key + " FROM " + d + " EXCEPT SELECT " + key + " FROM " + s + ") x");
        // The key is unique, so the keys found on both sides minus the rows equal in full are the
        // differing rows.
        return {equal, both - equal, so, dO};
    }
    // Sorting by code makes two exports comparable line by line whatever the databases' default
    // collation. COLLATE applies to text only, so an integer key has to be passed as id::text.
    static std::string Copy(const std::string& db, const std::string& table, const std::string& key) {
        return Psql(db, "COPY (SELECT * FROM " + table + " ORDER BY " + key + " COLLATE \"C\") TO STDOUT;");
    }
    std::vector<std::wstring> log;
    // The callback holds a pointer to the fixture and appends to its one log, so the messages of
    // the scan and the sync thread of a test follow each other there.
    TDcSink Sink() {
        return {[this](const std::wstring& t, int) { log.push_back(t); }, nullptr};
    }
    std::string Log() const {
        std::string s;
        for (const auto& l : log) s += EncodeUtf8(l) + "\n";
        return s;
    }
    // Looks a pair up by its source table. Destination-only pairs have no Src, hence the null
    // check; null is returned when nothing matches.
    TCmdTableMap* Pair(TDataComparator& cmp, const std::wstring& name) {
        for (auto& m : cmp.items)
            if (m->Src && m->Src->Name == name) return m.get();
        return nullptr;
    }
};

// Same order as the array from Oracle, so the two can be compared directly.
std::array<int, 4> Counts(const TCmdTableMap& m) {
    const auto& h = m.DataMapHolder;
    return {h.MatchCount(), h.DiffCount(), h.SrcCount(), h.DstCount()};
}

TDbConnInfo PgDb(const wchar_t* db) {
    TDbConnInfo c = PgConnInfo();
    c.dbName = db;
    return c;
}

} // namespace

TEST_F(DcPg, TwoDatabasesAgreeWithExceptAndAreEqualAfterTheStatements) {
    // The counts have to be taken before the run, since synchronising changes the destination they
    // are computed from.
    const auto tOracle = Oracle("t", "id"), kOracle = Oracle("k", "code");
    Psql("qv_dc_b", "DROP SCHEMA srccopy CASCADE;");
    {
        TFactoryManager a, b;
        ASSERT_TRUE(a.Connect(dbPostgre, PgDb(L"qv_dc_a")));
        ASSERT_TRUE(b.Connect(dbPostgre, PgDb(L"qv_dc_b")));
        TComparatorParams p;
        // The empty table name takes in the whole schema, so t and k are compared in one run. The
        // parameters hold plain pointers to the managers' objects, so the managers are declared
        // first and outlive the comparator.
        p.Src = {a.am.get(), L"A", L"qv_dc_a", L"public", L""};
        p.Dst = {b.am.get(), L"B", L"qv_dc_b", L"public", L""};
        TDataComparator cmp;
        // Without this, each row written to t would fire t_hit and leave a row in hits.
        cmp.CompareOptions.DisableTriggers = true;
        cmp.DoMapObjects(p);
        ASSERT_NE(Pair(cmp, L"t"), nullptr) << cmp.Count();
        std::atomic<bool> stop{false};
        {
            TSpeedupScanThread c(Sink(), &stop);
            c.Init(cmp);
            c.Execute();
        }
        ASSERT_TRUE(Pair(cmp, L"t")->IsCompared) << Log();
        EXPECT_EQ(Counts(*Pair(cmp, L"t")), tOracle) << Log();
        EXPECT_EQ(Counts(*Pair(cmp, L"k")), kOracle) << Log();
        // Two empty results would agree too; this makes sure that the data really contains
        // differences, 92 of them as prepared in SetUp.
        EXPECT_GT(tOracle[1], 50);
        TSyncDataThread s(Sink(), &stop);
        EXPECT_GT(s.Init(cmp, L""), 0);
        s.Execute();
        EXPECT_EQ(s.failedTables, 0) << Log();
    }
    EXPECT_EQ(Copy("qv_dc_b", "t", "id::text"), Copy("qv_dc_a", "t", "id::text"));
    EXPECT_EQ(Copy("qv_dc_b", "k", "code"), Copy("qv_dc_a", "k", "code"));
    // Copy has already shown both sides equal; this pins the values themselves, in case the source
    // row was not what the test means it to be.
    EXPECT_EQ(Psql("qv_dc_b", "SELECT f::text || ' ' || encode(b, 'hex') FROM t WHERE id = 5;"),
              "0.30000000000000004 00ff00\n");
    // The trigger did not fire and is on again.
    EXPECT_EQ(Psql("qv_dc_b", "SELECT count(*) FROM hits;"), "0\n");
    // The catalog marks a trigger that fires normally with O and a disabled one with D.
    EXPECT_EQ(Psql("qv_dc_b", "SELECT tgenabled FROM pg_trigger WHERE tgname = 't_hit';"), "O\n");
}

TEST_F(DcPg, ALimitedCompareNeverSynchronisesBeyondTheShorterStream) {
    TFactoryManager a, b;
    ASSERT_TRUE(a.Connect(dbPostgre, PgDb(L"qv_dc_a")));
    ASSERT_TRUE(b.Connect(dbPostgre, PgDb(L"qv_dc_b")));
    // The source then delivers ids 1 to 1000, while the destination, lacking ten ids in that
    // range, reads on to 1010 for its thousand rows.
    a.pref.compareLimit = b.pref.compareLimit = 1000;
    TComparatorParams p;
    p.Src = {a.am.get(), L"A", L"qv_dc_a", L"public", L"t"};
    p.Dst = {b.am.get(), L"B", L"qv_dc_b", L"public", L"t"};
    TDataComparator cmp;
    cmp.CompareOptions.IgnorMatching = true;
    cmp.DoMapObjects(p);
    ASSERT_EQ(cmp.Count(), 1);
    std::atomic<bool> stop{false};
    TSpeedupScanThread c(Sink(), &stop);
    c.Init(cmp);
    c.Execute();
    TCmdTableMap& m = *cmp.items[0];
    ASSERT_TRUE(m.IsCompared) << Log();
    // The destination's 1000th row lies past the source's (it lacks id 97 ...): source ids after
    // it are not one-sided.
    const int lastDst = std::stoi(EncodeUtf8(m.DstTable->GetCell(0, m.DstTable->RowsCnt() - 1)));
    // Destination-only pairs have no source row and are passed over; column 0 of both result
    // tables is id.
    for (const TCmdDataMap& d : m.DataMapHolder.items)
        if (d.SrcRow >= 0) {
            EXPECT_LE(std::stoi(EncodeUtf8(m.SrcTable->GetCell(0, d.SrcRow))), lastDst);
        }
    EXPECT_EQ(m.DataMapHolder.SrcCount(), 10); // 97, 194 ... 970
    // Ids 1001 to 1010 were read from the destination only, because the source stopped at its
    // limit. Counting them as destination-only would have the synchronisation delete rows that the
    // source does hold.
    EXPECT_EQ(m.DataMapHolder.DstCount(), 0);
}

TEST_F(DcPg, SqliteAgainstPostgreSqlAcrossTheKinds) {
    // A program starts in the "C" locale; this takes the character handling from the environment,
    // for a test whose keys include é and Ä.
    std::setlocale(LC_CTYPE, "");
    const fs::path dir = fs::path(testing::TempDir()) / "qv_dc_pgsl";
    // A file left by an earlier run would already contain k and make CREATE TABLE fail.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string file = (dir / "s.db").string();
    int status = 0;
    Shell("sqlite3 '" + file +
              "' \"CREATE TABLE k(code TEXT PRIMARY KEY, v INTEGER) WITHOUT ROWID; INSERT INTO k VALUES ('a', 1), "
              "('B', 2), ('Z', 3), ('é', 4), ('ab', 5), ('Ä', 6), ('zz', 7);\"",
          &status);
    ASSERT_EQ(status, 0);
    {
        TFactoryManager s, b;
        ASSERT_TRUE(s.Connect(dbSqlite, SqliteFileConnInfo(file)));
        ASSERT_TRUE(b.Connect(dbPostgre, PgDb(L"qv_dc_b")));
        TComparatorParams p;
        // A SQLite file has no database name to give, so that part stays empty and main serves as
        // the schema.
        p.Src = {s.am.get(), L"S", L"", L"main", L"k"};
        p.Dst = {b.am.get(), L"B", L"qv_dc_b", L"public", L"k"};
        TDataComparator cmp;
        cmp.CompareOptions.IgnorMatching = true;
        cmp.DoMapObjects(p);
        ASSERT_EQ(cmp.Count(), 1);
        std::atomic<bool> stop{false};
        TSpeedupScanThread c(Sink(), &stop);
        c.Init(cmp);
        c.Execute();
        TCmdTableMap& m = *cmp.items[0];
        ASSERT_TRUE(m.IsCompared) << Log();
        // a equal; B 2/20 differs; Z, ab, Ä, zz source only; b destination only; é equal.
        EXPECT_EQ(Counts(m), (std::array<int, 4>{2, 1, 4, 1})) << Log();
        TSyncDataThread sy(Sink(), &stop);
        // One update for B, four inserts and one delete for b make six rows.
        EXPECT_EQ(sy.Init(cmp, L""), 6);
        sy.Execute();
        EXPECT_EQ(sy.failedTables, 0) << Log();
    }
    // The compiler puts a real tab between the quotes, the separator COPY uses, and BINARY orders
    // UTF-8 text as the "C" collation does, so the two outputs can be compared as they stand.
    const std::string fromSqlite =
        Shell("sqlite3 -separator '\t' '" + file + "' \"SELECT code, v FROM k ORDER BY code COLLATE BINARY\"");
    EXPECT_EQ(Copy("qv_dc_b", "k", "code"), fromSqlite);
}

TEST_F(DcPg, TriggersComeBackOnAfterAFailedStatementAndTheOtherRowsAreWritten) {
    Psql("qv_dc_a",
         "CREATE TABLE c(id integer PRIMARY KEY, v integer); INSERT INTO c VALUES (1, 1), (2, 500), (3, 3);");
    // The source's 500 for id 2 breaks this CHECK, so exactly one of the three updates must fail.
    // The function hit comes from SetUp.
    Psql("qv_dc_b",
         "CREATE TABLE c(id integer PRIMARY KEY, v integer CHECK (v < 100)); INSERT INTO c VALUES (1, 9), "
         "(2, 2), (3, 9); CREATE TRIGGER c_hit BEFORE UPDATE ON c FOR EACH ROW EXECUTE FUNCTION hit();");
    TFactoryManager a, b;
    ASSERT_TRUE(a.Connect(dbPostgre, PgDb(L"qv_dc_a")));
    ASSERT_TRUE(b.Connect(dbPostgre, PgDb(L"qv_dc_b")));
    TComparatorParams p;
    p.Src = {a.am.get(), L"A", L"qv_dc_a", L"public", L"c"};
    p.Dst = {b.am.get(), L"B", L"qv_dc_b", L"public", L"c"};
    TDataComparator cmp;
    cmp.CompareOptions.IgnorMatching = true;
    cmp.CompareOptions.DisableTriggers = true;
    cmp.DoMapObjects(p);
    ASSERT_EQ(cmp.Count(), 1);
    std::atomic<bool> stop{false};
    {
        TSpeedupScanThread c(Sink(), &stop);
        c.Init(cmp);
        c.Execute();
    }
    ASSERT_EQ(cmp.items[0]->DataMapHolder.DiffCount(), 3) << Log();
    TSyncDataThread s(Sink(), &stop);
    EXPECT_EQ(s.Init(cmp, L""), 3);
    s.Execute();
    // The failure is counted per table: one rejected row marks c as failed although its other two
    // rows are written.
    EXPECT_EQ(s.failedTables, 1) << Log();
    // Row 2 keeps its old value, and row 3, which follows it in key order, has its new one: the
    // run goes on past the failed statement.
    EXPECT_EQ(Psql("qv_dc_b", "SELECT string_agg(id || '=' || v, ' ' ORDER BY id) FROM c;"), "1=1 2=2 3=3\n");
    EXPECT_EQ(Psql("qv_dc_b", "SELECT count(*) FROM hits;"), "0\n");
    // The triggers have to be switched on again on the failing path too, not just after a clean
    // run.
    EXPECT_EQ(Psql("qv_dc_b", "SELECT tgenabled FROM pg_trigger WHERE tgname = 'c_hit';"), "O\n");
}

TEST_F(DcPg, MariaDbAgainstPostgreSqlAcrossTheKinds) {
    TFactoryManager my, b;
    ASSERT_TRUE(my.Connect(dbMySql, MyConnInfo()));
    // This server keeps its tables between runs, so the old dc_k is dropped first. The key's
    // collation ignores case, unlike the "C" order used on the PostgreSQL side.
    ASSERT_TRUE(Executed(*my.am, std::vector<std::wstring>{
                                     L"DROP TABLE IF EXISTS dc_k",
                                     L"CREATE TABLE dc_k(code varchar(20) CHARACTER SET utf8mb4 COLLATE "
                                     L"utf8mb4_general_ci PRIMARY KEY, v integer, ts datetime(6), f double)",
                                     L"INSERT INTO dc_k VALUES ('a', 1, '2024-01-02 03:04:05.123456', 0.5), ('B', 2, "
                                     L"NULL, 0.30000000000000004), ('Z', 3, NULL, NULL), ('é', 4, NULL, NULL), "
                                     L"('ab', 5, NULL, NULL), ('€', 6, NULL, NULL)"}));
    Psql("qv_dc_b",
         "CREATE TABLE dc_k(code text PRIMARY KEY, v integer, ts timestamp(6), f double precision); INSERT "
         "INTO dc_k VALUES ('a', 1, '2024-01-02 03:04:05.123456', 0.5), ('B', 20, NULL, NULL), ('é', 4, "
         "NULL, NULL), ('b', 6, NULL, NULL);");
    ASSERT_TRUE(b.Connect(dbPostgre, PgDb(L"qv_dc_b")));
    TComparatorParams p;
    const std::wstring myDb = MyConnInfo().dbName;
    // In MariaDB a database and a schema are the same thing, so its name goes into the schema part
    // and the database part stays empty.
    p.Src = {my.am.get(), L"M", L"", myDb, L"dc_k"};
    p.Dst = {b.am.get(), L"B", L"qv_dc_b", L"public", L"dc_k"};
    TDataComparator cmp;
    cmp.CompareOptions.IgnorMatching = true;
    cmp.DoMapObjects(p);
    ASSERT_EQ(cmp.Count(), 1);
    ASSERT_EQ(cmp.items[0]->MapState(), mapLike) << cmp.Src.Count() << " " << cmp.Dst.Count();
    std::atomic<bool> stop{false};
    {
        TSpeedupScanThread c(Sink(), &stop);
        c.Init(cmp);
        c.Execute();
    }
    TCmdTableMap& m = *cmp.items[0];
    ASSERT_TRUE(m.IsCompared) << Log();
    // The case-insensitive collation of MariaDB does not decide the order: 'B' < 'Z' < 'a' < 'ab'.
    EXPECT_EQ(Counts(m), (std::array<int, 4>{2, 1, 3, 1})) << Log();
    TSyncDataThread sy(Sink(), &stop);
    // One update for B, three inserts for Z, ab and €, and one delete for b.
    EXPECT_EQ(sy.Init(cmp, L""), 5);
    sy.Execute();
    EXPECT_EQ(sy.failedTables, 0) << Log();
    // The float of B must arrive with all its digits, and a null, shown as a dash, must stay null.
    // The row b is gone.
    EXPECT_EQ(Psql("qv_dc_b",
                   "SELECT code || ' ' || v || ' ' || coalesce(f::text, '-') FROM dc_k ORDER BY code COLLATE "
                   "\"C\";"),
              "B 2 0.30000000000000004\nZ 3 -\na 1 0.5\nab 5 -\n\u00e9 4 -\n\u20ac 6 -\n");
}

} // namespace qv
#endif
