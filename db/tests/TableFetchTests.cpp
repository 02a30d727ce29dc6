// Fetching result sets into the store on the real servers: every storage kind per client (a
// typed table, one row of values and one of NULLs), blocks and the move to the data file,
// streamed rows that arrive while the statement still runs, Stop keeping what came, and
// failures that fail the fetch instead of shortening it. The texts made of a result too.
#include "DbTestEnv.h"
#include "SqliteFile.h"
#include "db/DbHelpers.h"
#include "db/DbText.h"
#include "db/DbValues.h"
#include "db/MySqlNative.h"
#include "db/OdbcDBM.h"
#include "db/PgNative.h"
#include "db/TableData.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

namespace qv {

namespace {

// A cell in a form the test can compare: text as UTF-8, numbers in decimal, bytes in hex,
// date-times by their parts; "NULL" for a NULL cell.
std::string Canon(TTableData& t, int col, int row) {
    const uint8_t* w = t.FindCell(t.RowData(row), col);
    const int32_t len = TBaseTableData::CellLen(w);
    if (len < 0) return "NULL";
    const uint8_t* p = TBaseTableData::CellData(w);
    const TRawStorage st = t.cols[size_t(col)].rawStorage;
    auto hex = [&] {
        std::string s;
        char b[3];
        for (int32_t i = 0; i < len; ++i) {
            std::snprintf(b, sizeof b, "%02x", p[i]);
            s += b;
        }
        return s;
    };
    auto num = [&](auto x) {
        std::memcpy(&x, p, sizeof x);
        return std::to_string(x);
    };
    char b[64];
    switch (st) {
        case rsWCHAR:
            return EncodeUtf8(Utf16ToWide(reinterpret_cast<const char16_t*>(p), size_t(len) / 2));
        case rsCHAR:
        case rsDECIMALSTR:
        case rsINTERVALSTR:
            return std::string(reinterpret_cast<const char*>(p), size_t(len));
        case rsINT8:
            return num(int8_t());
        case rsUINT8:
            return num(uint8_t());
        case rsINT16:
            return num(int16_t());
        case rsUINT16:
            return num(uint16_t());
        case rsINT32:
            return num(int32_t());
        case rsUINT32:
            return num(uint32_t());
        case rsINT64:
            return num(int64_t());
        case rsUINT64:
            return num(uint64_t());
        case rsFLOAT: {
            float f;
            std::memcpy(&f, p, 4);
            std::snprintf(b, sizeof b, "%g", double(f));
            return b;
        }
        case rsDOUBLE: {
            double d;
            std::memcpy(&d, p, 8);
            std::snprintf(b, sizeof b, "%.15g", d);
            return b;
        }
        case rsBOOL:
        case rsBIT:
            return len == 1 ? std::to_string(int(p[0])) : "len " + std::to_string(len);
        case rsDATE:
        case rsTIME:
        case rsDATETIME:
        case rsDATETIMETZ: {
            TSQLDateTime d;
            d.ReadFromBuffer(p, size_t(len));
            std::string s;
            if (d.Has(dtpDate)) {
                std::snprintf(b, sizeof b, "%04d-%02d-%02d", d.year, d.month, d.day);
                s += b;
            }
            if (d.Has(dtpTime)) {
                std::snprintf(b, sizeof b, "%s%02d:%02d:%02d", s.empty() ? "" : " ", d.hour, d.minute, d.second);
                s += b;
            }
            if (d.Has(dtpFraction)) {
                std::snprintf(b, sizeof b, ".%09u", d.fraction);
                s += b;
            }
            if (d.Has(dtpTimeZone)) {
                std::snprintf(b, sizeof b, " %+03d:%02d", d.timezone_hour, std::abs(d.timezone_minute));
                s += b;
            }
            return s;
        }
        default:
            return hex();
    }
}

// One column of the typed table: its type in the dialect, the value inserted (SQL), the
// storage kind the fetch must choose and the cell it must store.
struct TypeCase {
    const char* type;
    std::string value;
    TRawStorage st;
    std::string cell;
};

const std::string kLong = [] {
    std::string s;
    for (int i = 0; i < 40000; ++i) s += char('a' + i % 26);
    return s;
}();

// Creates qv_fetch with one column per case, a row of the values and a row of NULLs, selects
// both, and checks every column of both rows.
void CheckTypeTable(TDBManager& m, const std::vector<TypeCase>& cases,
                    const std::function<bool(const std::wstring&)>& run = nullptr) {
    std::wstring create = L"create table qv_fetch (n int", ins = L"insert into qv_fetch values (1",
                 nulls = L"insert into qv_fetch (n) values (2)";
    for (size_t i = 0; i < cases.size(); ++i) {
        create += L", c" + std::to_wstring(i) + L" " + DecodeUtf8(cases[i].type);
        ins += L", " + DecodeUtf8(cases[i].value);
    }
    ASSERT_TRUE(m.ExecNonQuery(L"drop table if exists qv_fetch")) << EncodeUtf8(m.lastError);
    ASSERT_TRUE(m.ExecNonQuery(create + L")")) << EncodeUtf8(m.lastError);
    ASSERT_TRUE(m.ExecNonQuery(ins + L")")) << EncodeUtf8(m.lastError);
    ASSERT_TRUE(m.ExecNonQuery(nulls)) << EncodeUtf8(m.lastError);
    const std::wstring sel = L"select * from qv_fetch order by n";
    ASSERT_TRUE(run ? run(sel) : m.Execute(sel, true, false)) << EncodeUtf8(m.lastError);
    TTableData t(&m);
    ASSERT_TRUE(t.FetchAll(0)) << EncodeUtf8(m.lastError);
    EXPECT_FALSE(t.fetchFailed) << EncodeUtf8(t.fetchError);
    ASSERT_EQ(t.RowsCnt(), 2);
    ASSERT_EQ(t.ColsCnt(), int(cases.size()) + 1);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(std::string(cases[i].type) + " " + cases[i].value.substr(0, 60));
        const int c = int(i) + 1;
        EXPECT_EQ(t.cols[size_t(c)].rawStorage, cases[i].st);
        EXPECT_EQ(Canon(t, c, 0), cases[i].cell);
        EXPECT_EQ(Canon(t, c, 1), "NULL");
    }
    m.StmtClose(false);
    (void)m.ExecNonQuery(L"drop table if exists qv_fetch");
}

class PgFetch : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m.Connect(PgConnInfo())) << EncodeUtf8(m.lastError); }
    TPGNative m{dbPostgre};
};

TEST_F(PgFetch, EveryStorageKindRoundTrips) {
    ASSERT_TRUE(m.ExecNonQuery(L"set time zone interval '+05:30' hour to minute"));
    CheckTypeTable(
        m, {
               {"text", "''", rsWCHAR, ""},
               {"text", "'a\xF0\x9F\x98\x80z'", rsWCHAR, "a\xF0\x9F\x98\x80z"},
               {"text", "'" + kLong + "'", rsWCHAR, kLong},
               {"varchar(10)", "'\xC3\xA4\xC3\xB6'", rsWCHAR, "\xC3\xA4\xC3\xB6"},
               {"bytea", "'\\x00ff01'", rsBINARY, "00ff01"},
               {"bytea", "''", rsBINARY, ""},
               {"boolean", "true", rsBOOL, "1"},
               {"smallint", "-32768", rsINT16, "-32768"},
               {"integer", "-2147483648", rsINT32, "-2147483648"},
               {"bigint", "-9223372036854775808", rsINT64, "-9223372036854775808"},
               {"real", "1.5", rsFLOAT, "1.5"},
               {"double precision", "-2.25e-300", rsDOUBLE, "-2.25e-300"},
               {"numeric(38,0)", "12345678901234567890123456789012345678", rsDECIMALSTR,
                "12345678901234567890123456789012345678"},
               {"numeric(38,10)", "-1234567890123456789012345678.0123456789", rsDECIMALSTR,
                "-1234567890123456789012345678.0123456789"},
               {"date", "'2024-02-29'", rsDATE, "2024-02-29"},
               {"time(3)", "'13:14:15.5'", rsTIME, "13:14:15.500000000"},
               {"timestamp", "'2024-02-29 13:14:15.123456'", rsDATETIME, "2024-02-29 13:14:15.123456000"},
               {"timestamptz", "'2024-02-29 13:14:15.25+00'", rsDATETIMETZ, "2024-02-29 18:44:15.250000000 +05:30"},
               {"interval", "'1 year 2 mons 3 days 04:05:06.5'", rsINTERVALSTR, "1 year 2 mons 3 days 04:05:06.5"},
               // Bit strings are their digits: a number would lose leading zeros and length.
               {"bit(3)", "B'001'", rsWCHAR, "001"},
               {"varbit", "B'100000000'", rsWCHAR, "100000000"},
               {"uuid", "'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'", rsWCHAR, "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"},
               {"oid", "4000000000", rsUINT32, "4000000000"},
           });
}

TEST_F(PgFetch, BlocksCountAndTheDataFileTakesOverAt16MiB) {
    // FetchAll with a limit stores that many rows; without one all of them, in blocks of 200.
    ASSERT_TRUE(m.Execute(L"select g from generate_series(1, 120) g", true, false));
    TTableData a(&m);
    ASSERT_TRUE(a.FetchAll(50));
    EXPECT_EQ(a.RowsCnt(), 50);
    ASSERT_TRUE(m.Execute(L"select g from generate_series(1, 120) g", true, false));
    TTableData b(&m);
    ASSERT_TRUE(b.FetchAll(0));
    EXPECT_EQ(b.RowsCnt(), 120);
    EXPECT_EQ(Canon(b, 0, 119), "120");
    EXPECT_FALSE(b.HasDataFile());

    // Rows of 200,000 bytes (100,000 UTF-16 units): 80 stay in memory (16,000,000 bytes), the
    // next block passes 16 MiB and moves every row to the file, the one after goes straight in.
    ASSERT_TRUE(m.Execute(L"select g, repeat(chr(64 + g % 26), 100000) from generate_series(0, 99) g", true, false));
    TTableData t(&m);
    ASSERT_TRUE(t.PrepareFetch());
    t.fetchCnt = 80;
    EXPECT_EQ(t.Fetch(), 80);
    EXPECT_FALSE(t.HasDataFile());
    t.fetchCnt = 10;
    EXPECT_EQ(t.Fetch(), 10);
    EXPECT_TRUE(t.HasDataFile());
    EXPECT_TRUE(t.raw.empty());
    EXPECT_EQ(t.Fetch(), 10);
    EXPECT_EQ(t.Fetch(), 0);
    EXPECT_FALSE(t.fetchFailed) << EncodeUtf8(t.fetchError);
    ASSERT_EQ(t.RowsCnt(), 100);
    for (int r : {0, 79, 80, 89, 90, 99}) {
        SCOPED_TRACE(r);
        int32_t header;
        std::memcpy(&header, t.RowData(r), 4);
        EXPECT_EQ(header, r);
        EXPECT_EQ(Canon(t, 0, r), std::to_string(r));
        EXPECT_EQ(Canon(t, 1, r), std::string(100000, char(64 + r % 26)));
    }
}

TEST_F(PgFetch, AnErrorInTheMiddleOfAStreamedResultFailsTheFetchAndKeepsTheRows) {
    ASSERT_TRUE(m.Execute(L"select 10 / (5000 - g) from generate_series(1, 10000) g", true, false));
    TTableData t(&m);
    ASSERT_TRUE(t.FetchAll(0));
    EXPECT_TRUE(t.fetchFailed);
    EXPECT_NE(t.fetchError.find(L"division by zero"), std::wstring::npos) << EncodeUtf8(t.fetchError);
    EXPECT_GT(t.RowsCnt(), 0);
    EXPECT_LT(t.RowsCnt(), 5000);
    // The session goes on.
    EXPECT_TRUE(m.connected);
    EXPECT_EQ(ExecQueryText(m, L"select 7"), L"7");
}

// The statement's state as another session sees it.
std::wstring StateOf(TDBManager& other, const std::wstring& pid) {
    return ExecQueryText(other, L"select state from pg_stat_activity where pid = " + pid);
}

TEST_F(PgFetch, FirstRowsArriveWhileTheStatementRunsAndStopKeepsThem) {
    const std::wstring pid = ExecQueryText(m, L"select pg_backend_pid()");
    TPGNative other(dbPostgre);
    ASSERT_TRUE(other.Connect(PgConnInfo()));
    // Rows of 1,000 bytes leave the server's buffer long before row 300, which sleeps.
    ASSERT_TRUE(
        m.Execute(L"select g, repeat('x', 1000), pg_sleep(case when g = 300 then 60 else 0 end) "
                  L"from generate_series(1, 400) g",
                  true, false));
    TTableData t(&m);
    ASSERT_TRUE(t.PrepareFetch());
    t.fetchCnt = 100;
    EXPECT_EQ(t.Fetch(), 100);
    EXPECT_EQ(StateOf(other, pid), L"active");
    // Stop: the server stops, the rows that came stay, and the fetch says it did not end.
    m.StmtCancel();
    t.fetchCnt = 1000;
    while (t.Fetch() > 0) {}
    EXPECT_TRUE(t.fetchFailed);
    EXPECT_NE(t.fetchError.find(L"57014"), std::wstring::npos) << EncodeUtf8(t.fetchError);
    EXPECT_GE(t.RowsCnt(), 100);
    EXPECT_LT(t.RowsCnt(), 300);
    EXPECT_EQ(Canon(t, 0, 99), "100");
    EXPECT_EQ(ExecQueryText(m, L"select 8"), L"8");
}

TEST_F(PgFetch, SimpleSelectsNameTheirTableInParts) {
    struct Case {
        const wchar_t* sql;
        bool simple;
        const wchar_t* table;
        std::vector<std::wstring> parts;
    };
    const Case cases[] = {
        {L"select a, b.c, * from s.t where x = 1", true, L"s.t", {L"s", L"t"}},
        {L"select a from t as x", true, L"t", {L"t"}},
        {L"select * from \"my.schema\".\"T\" order by 1", true, L"my.schema.T", {L"my.schema", L"T"}},
        {L"select a as x from t", false, L"", {}},
        {L"select 'a' from t", false, L"", {}},
        {L"select count(*) from t", false, L"", {}},
        {L"select a from t join u on 1 = 1", false, L"", {}},
        {L"select a from t x", false, L"", {}},
        {L"select a into b from t", false, L"", {}},
        {L"update t set a = 1", false, L"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.sql));
        TTableData t(&m);
        t.stmText = c.sql;
        EXPECT_EQ(t.IsStmtSimple(), c.simple);
        EXPECT_EQ(t.tblName, c.table);
        EXPECT_EQ(t.tblNameParts, c.parts);
    }
}

TEST_F(PgFetch, ResultTexts) {
    ASSERT_TRUE(m.Execute(L"select n as \"N\", n || '!' as \"B\" from (values ('1'), ('22')) v(n)", true, false));
    TTableData t(&m);
    ASSERT_TRUE(t.FetchAll(0));
    EXPECT_EQ(t.GetQueryText(), L"select\n    N,\n    B");
    t.cols.pop_back();
    EXPECT_EQ(t.GetAsTable(true, true), L"+--+\r\n|N |\r\n+--+\r\n|1 |\r\n|22|\r\n+--+\r\n");
    EXPECT_EQ(t.GetAsTable(false, false), L"1  \r\n22 \r\n");
    t.tblName = L"s.t";
    t.cols[0].isNull = false;
    EXPECT_EQ(t.MakeSQLCreate(dbPostgre), L"CREATE TABLE \"s\".\"t\" (\r\n\t\"N\" text NOT NULL\r\n)");
    t.cols[0].isNull = true;
    EXPECT_EQ(t.MakeSQLCreate(dbOracle), L"CREATE TABLE \"s\".\"t\" (\r\n\t\"N\" NCLOB\r\n)");
}

class MyFetch : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { ASSERT_TRUE(m.Connect(MyConnInfo())) << EncodeUtf8(m.lastError); }
    // Executes sql as a prepared statement (its rows held by the client), or as the plain query
    // of a quiet execution (GetParam()), whose rows stream.
    bool Run(const std::wstring& sql) {
        return GetParam() ? m.Execute(sql, true, false) : m.Prepare(sql, false) && m.Execute();
    }
    TMySqlNative m{dbMySql};
};

TEST_P(MyFetch, EveryStorageKindRoundTrips) {
    std::vector<TypeCase> cases = {
        {"varchar(10)", "''", rsWCHAR, ""},
        {"varchar(10) character set utf8mb4", "'a\xF0\x9F\x98\x80z'", rsWCHAR, "a\xF0\x9F\x98\x80z"},
        {"varchar(10) character set latin1", "'\xC3\xA4\xC3\xB6'", rsWCHAR, "\xC3\xA4\xC3\xB6"},
        {"mediumtext", "'" + kLong + "'", rsWCHAR, kLong},
        {"varbinary(10)", "x'00ff01'", rsBINARY, "00ff01"},
        {"blob", "x''", rsBINARY, ""},
        {"tinyint", "-128", rsINT8, "-128"},
        {"tinyint unsigned", "255", rsUINT8, "255"},
        {"smallint", "-32768", rsINT16, "-32768"},
        {"int", "-2147483648", rsINT32, "-2147483648"},
        {"int unsigned", "4294967295", rsUINT32, "4294967295"},
        {"bigint", "-9223372036854775808", rsINT64, "-9223372036854775808"},
        {"bigint unsigned", "18446744073709551615", rsUINT64, "18446744073709551615"},
        {"float", "1.5", rsFLOAT, "1.5"},
        {"double", "-2.25e-300", rsDOUBLE, "-2.25e-300"},
        {"decimal(38,10)", "-1234567890123456789012345678.0123456789", rsDECIMALSTR,
         "-1234567890123456789012345678.0123456789"},
        {"date", "'2024-02-29'", rsDATE, "2024-02-29"},
        {"time(3)", "'13:14:15.5'", rsTIME, "13:14:15.500000000"},
        {"datetime(6)", "'2024-02-29 13:14:15.123456'", rsDATETIME, "2024-02-29 13:14:15.123456000"},
        {"bit(3)", "b'101'", rsBITSTR, "05"},
        {"bit(1)", "b'1'", rsBIT, "1"},
    };
    CheckTypeTable(m, cases, [this](const std::wstring& sql) { return Run(sql); });
}

INSTANTIATE_TEST_SUITE_P(Protocols, MyFetch, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "PlainQuery" : "Prepared"; });

// Quiet executions (the display's): a plain query whose rows stream.
class MyStream : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m.Connect(MyConnInfo())) << EncodeUtf8(m.lastError); }
    TMySqlNative m{dbMySql};
};

TEST_F(MyStream, FirstRowsArriveWhileTheStatementRunsAndStopKeepsThem) {
    TMySqlNative other(dbMySql);
    ASSERT_TRUE(other.Connect(MyConnInfo()));
    const std::wstring id = std::to_wstring(m.ConnectionId());
    ASSERT_TRUE(m.Execute(L"select seq, repeat('x', 1000), if(seq = 300, sleep(60), 0) from seq_1_to_400", true, false))
        << EncodeUtf8(m.lastError);
    TTableData t(&m);
    ASSERT_TRUE(t.PrepareFetch());
    t.fetchCnt = 100;
    EXPECT_EQ(t.Fetch(), 100);
    EXPECT_EQ(ExecQueryText(other, L"select command <> 'Sleep' from information_schema.processlist where id = " + id),
              L"1");
    m.StmtCancel();
    t.fetchCnt = 1000;
    while (t.Fetch() > 0) {}
    EXPECT_GE(t.RowsCnt(), 100);
    EXPECT_LT(t.RowsCnt(), 400);
    EXPECT_EQ(Canon(t, 0, 99), "100");
    // The streamed statement is gone: the connection takes the next one.
    m.StmtClose(false);
    EXPECT_EQ(ExecQueryText(m, L"select 8"), L"8");
}

TEST_F(MyStream, AStatementWhileRowsStreamFindsTheConnectionInStep) {
    ASSERT_TRUE(m.Execute(L"select seq from seq_1_to_5000", true, false));
    TTableData t(&m);
    ASSERT_TRUE(t.PrepareFetch());
    t.fetchCnt = 10;
    EXPECT_EQ(t.Fetch(), 10);
    // A helper on the same connection in the middle of the stream: the stream is closed first.
    EXPECT_EQ(ExecQueryText(m, L"select 5"), L"5");
    EXPECT_TRUE(m.lastError.empty()) << EncodeUtf8(m.lastError);
}

struct OdbcFetchTarget {
    const char* name;
    TDbType type;
    const wchar_t* driver;
};

class OdbcFetch : public ::testing::TestWithParam<OdbcFetchTarget> {
protected:
    void SetUp() override {
        const auto& p = GetParam();
        TDbConnInfo c = p.type == dbPostgre ? PgConnInfo() : p.type == dbMySql ? MyConnInfo() : TDbConnInfo();
        c.dbType = p.type;
        c.dcType = dcOdbc;
        c.driver = p.driver;
        if (p.type == dbSqlite) c.dbName = SqliteTempFile("qv_fetch_odbc.db");
        m = std::make_unique<TOdbcDBM>(p.type);
        ASSERT_TRUE(m->Connect(c)) << EncodeUtf8(m->lastError);
    }
    std::unique_ptr<TOdbcDBM> m;
};

TEST_P(OdbcFetch, ValuesRoundTrip) {
    const TDbType k = GetParam().type;
    const bool pg = k == dbPostgre, my = k == dbMySql;
    std::vector<TypeCase> cases = {
        {"varchar(10)", "''", rsWCHAR, ""},
        {pg   ? "text"
         : my ? "mediumtext"
              : "text",
         "'" + kLong + "'", rsWCHAR, kLong},
        {"integer", "-2147483648", k == dbSqlite ? rsINT64 : rsINT32, "-2147483648"},
        {"bigint", "-9223372036854775808", rsINT64, "-9223372036854775808"},
        {pg   ? "double precision"
         : my ? "double"
              : "double",
         "-2.25", rsDOUBLE, "-2.25"},
        {pg   ? "timestamp(3)"
         : my ? "datetime(3)"
              : "timestamp",
         // SQLite keeps a time stamp as the text it was given.
         "'2024-02-29 13:14:15.250'", k == dbSqlite ? rsWCHAR : rsDATETIME,
         k == dbSqlite ? "2024-02-29 13:14:15.250" : "2024-02-29 13:14:15.250000000"},
    };
    if (pg || my) {
        cases.push_back({"varchar(10)", "'a\xF0\x9F\x98\x80z'", rsWCHAR, "a\xF0\x9F\x98\x80z"});
        cases.push_back({"decimal(38,10)", "-1234567890123456789012345678.0123456789", rsDECIMALSTR,
                         "-1234567890123456789012345678.0123456789"});
        cases.push_back({pg ? "bytea" : "varbinary(10)", pg ? "'\\x00ff01'" : "x'00ff01'", rsBINARY, "00ff01"});
        cases.push_back({"date", "'2024-02-29'", rsDATE, "2024-02-29"});
    }
    CheckTypeTable(*m, cases);
}

INSTANTIATE_TEST_SUITE_P(Drivers, OdbcFetch,
                         ::testing::Values(OdbcFetchTarget{"PostgreSQL", dbPostgre, L"PostgreSQL Unicode"},
                                           OdbcFetchTarget{"MariaDB", dbMySql, L"MariaDB Unicode"},
                                           OdbcFetchTarget{"SQLite", dbSqlite, L"SQLite3"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

} // namespace qv
