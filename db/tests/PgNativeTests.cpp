// The PostgreSQL manager against the test server (scripts/servers.sh).
#include "DbTestEnv.h"
#include "db/DbHelpers.h"
#include "db/DbText.h"
#include "db/PgClient.h"
#include "db/DbValues.h"
#include "db/PgNative.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

namespace qv {

namespace {

// Each test gets its own manager on its own server session, with the two UI hooks redirected into
// vectors so that a test can check what a user would have seen. Session settings end with the
// test, but the qv_ tables mostly stay on the server, which is why tests start with "drop table if
// exists".
class PgNative : public ::testing::Test {
protected:
    // The hooks go in before Connect, so whatever a failed connect reports lands in the vectors. A
    // fatal failure in SetUp makes gtest skip the test body, so no test runs on an unconnected
    // manager.
    void SetUp() override {
        DbUiHooks().showError = [this](const std::wstring& t, bool) { shown.push_back(t); };
        DbUiHooks().trayNotice = [this](const std::wstring& t, int) { trays.push_back(t); };
        conn = PgConnInfo();
        ASSERT_TRUE(m.Connect(conn)) << EncodeUtf8(m.lastError);
    }
    // The hooks capture this fixture, so they must be reset before it is destroyed.
    void TearDown() override { DbUiHooks() = TDbUiHooks(); }

    // Runs the SQL and drains its rows. FetchRow gives 0 for a delivered row, and any other result
    // ends the loop, so the end of the data and a fetch error look alike here; callers check the
    // row count. EXPECT is used because ASSERT cannot be used in a function that returns a value.
    std::vector<TRawData> RawRows(const std::wstring& sql, bool noLog = true) {
        std::vector<TRawData> rows;
        EXPECT_TRUE(m.Execute(sql, noLog, false)) << EncodeUtf8(m.lastError);
        for (;;) {
            TRawData r;
            if (m.FetchRow(r) != 0) break;
            rows.push_back(r);
        }
        return rows;
    }
    // Splits a raw row into pairs of length and bytes. The length is kept apart because NULL (-1)
    // and an empty value (0) both give an empty vector.
    static std::vector<std::pair<int32_t, std::vector<uint8_t>>> Cells(const TRawData& raw) {
        std::vector<std::pair<int32_t, std::vector<uint8_t>>> out;
        size_t pos = 0;
        const uint8_t* d;
        int32_t len;
        // RawReadCell moves pos on to the next cell and returns false when the row is used up. The
        // bytes are read only for a positive length, as -1 would make a backward range.
        while (RawReadCell(raw, pos, d, len))
            out.push_back({len, len > 0 ? std::vector<uint8_t>(d, d + len) : std::vector<uint8_t>()});
        return out;
    }
    static std::string Str(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

    TDbConnInfo conn;
    // Declared before the vectors, so it is destroyed after them. That works because TearDown has
    // already unhooked the lambdas that write into them.
    TPGNative m{dbPostgre};
    std::vector<std::wstring> shown, trays;
};

TEST_F(PgNative, ConnectsWithTheForcedEncodingAndApplicationName) {
    TPGNative other(dbPostgre);
    TDbConnInfo c = conn;
    // Both added settings contradict what the manager wants for itself, so the checks below show
    // that its own values win over the user's connection string.
    c.connStr = TPGNative::BuildPgConnStr(c) + L";client_encoding=LATIN1;application_name=someone";
    ASSERT_TRUE(other.Connect(c)) << EncodeUtf8(other.lastError);
    EXPECT_EQ(ExecQueryText(other, L"show client_encoding"), L"UTF8");
    EXPECT_EQ(ExecQueryText(other, L"select current_setting('application_name')"), L"Quorvane - db_tests" +
#ifdef _WIN32
                                                                                       std::wstring(L".exe")
#else
                                                                                       std::wstring()
#endif
    );
    EXPECT_EQ(ExecQueryText(other, L"show DateStyle"), L"ISO, YMD");
    // The major version sits above the low 16 bits, so version 9 starts at 9 * 65536 = 589824.
    EXPECT_GE(other.ServerVsn >> 16, 9u);
    // The password (it holds ";", "=" and "}") came through quoting, and nothing kept it.
    EXPECT_EQ(other.stmt_txt.find(c.userPswd), std::wstring::npos);
    EXPECT_TRUE(other.dbConn.connStr.empty());
    other.Disconnect();
    EXPECT_FALSE(other.connected);
    // Disconnect drops the connection handle but leaves the server object in place, so it can
    // still be read here.
    EXPECT_EQ(other.server->conn, nullptr);
}

TEST_F(PgNative, AWrongPasswordFailsWithoutShowingIt) {
    TPGNative other(dbPostgre);
    TDbConnInfo c = conn;
    // The semicolon matters: unquoted, it would split the connection string, and the failure would
    // not be a plain authentication error for the whole password.
    c.userPswd = L"wrong;pw";
    EXPECT_FALSE(other.Connect(c));
    EXPECT_FALSE(other.connected);
    EXPECT_NE(other.lastError.find(L"password authentication failed"), std::wstring::npos)
        << EncodeUtf8(other.lastError);
    EXPECT_EQ(other.lastError.find(L"wrong;pw"), std::wstring::npos);
}

// Pins the byte layout of a cell for each kind of type: numbers in binary, numeric as single-byte
// text, other text as UTF-16, dates as packed buffers.
TEST_F(PgNative, RawCellsPerType) {
    auto rows = RawRows(
        L"select true, '\\x00ff'::bytea, ''::bytea, 'a😀'::text, null::varchar, ''::varchar, "
        L"123456789012::int8, -5::int2, 70000::int4, 1.5::float8, 12.5::numeric(10,2), "
        L"B'101'::bit(3), '2024-02-29'::date");
    ASSERT_EQ(rows.size(), 1u);
    auto c = Cells(rows[0]);
    // One cell per selected expression, NULL included, so the indexes below follow the select
    // list.
    ASSERT_EQ(c.size(), 13u);
    EXPECT_EQ(c[0].second, std::vector<uint8_t>{1});
    EXPECT_EQ(c[1].second, (std::vector<uint8_t>{0x00, 0xFF}));
    EXPECT_EQ(c[2].first, 0);
    std::u16string u = u"a\U0001F600";
    // "a" takes one UTF-16 unit and the emoji a surrogate pair, so 3 units of 2 bytes make 6.
    EXPECT_EQ(c[3].first, 6);
    EXPECT_EQ(std::memcmp(c[3].second.data(), u.data(), 6), 0);
    // A NULL varchar has length -1, while the empty varchar after it has length 0.
    EXPECT_EQ(c[4].first, -1);
    EXPECT_EQ(c[5].first, 0);
    int64_t i8;
    // The cell is a plain byte array, so numbers are copied out with memcpy instead of being read
    // through a cast pointer.
    std::memcpy(&i8, c[6].second.data(), 8);
    EXPECT_EQ(i8, 123456789012LL);
    int16_t i2;
    std::memcpy(&i2, c[7].second.data(), 2);
    EXPECT_EQ(i2, -5);
    int32_t i4;
    std::memcpy(&i4, c[8].second.data(), 4);
    EXPECT_EQ(i4, 70000);
    double f8;
    std::memcpy(&f8, c[9].second.data(), 8);
    EXPECT_EQ(f8, 1.5);
    // The declared scale of 2 pads 12.5 to "12.50". One byte per digit here, unlike the bit string
    // below.
    EXPECT_EQ(Str(c[10].second), "12.50");
    // A bit string is its digits as UTF-16 text: "101".
    EXPECT_EQ(c[11].second, (std::vector<uint8_t>{'1', 0, '0', 0, '1', 0}));
    // Dates are stored date-time buffers, not their text.
    TSQLDateTime d;
    d.ReadFromBuffer(c[12].second.data(), c[12].second.size());
    // The buffer also records which parts are present, so a pure date is not mistaken for midnight
    // of that day.
    EXPECT_TRUE(d.Has(dtpDate));
    EXPECT_FALSE(d.Has(dtpTime));
    EXPECT_EQ(d.year, 2024);
    EXPECT_EQ(d.month, 2);
    EXPECT_EQ(d.day, 29);
}

TEST_F(PgNative, MoneyAndEscapeByteaBecomeValues) {
    // Both settings fix the text form the server sends, whatever its own defaults are. They last
    // for the session, which ends with the test.
    ASSERT_TRUE(m.ExecNonQuery(L"set lc_monetary = 'C'"));
    ASSERT_TRUE(m.ExecNonQuery(L"set bytea_output = 'escape'"));
    // After C++ unescaping, the server gets a\\b\001: a doubled backslash for one backslash, and
    // an octal escape for the byte 1.
    auto rows = RawRows(L"select '1234.56'::money, '-5'::money, 'a\\\\b\\001'::bytea");
    ASSERT_EQ(rows.size(), 1u);
    auto c = Cells(rows[0]);
    EXPECT_EQ(Str(c[0].second), "1234.56"); // the server sends "$1,234.56"
    EXPECT_EQ(Str(c[1].second), "-5.00");
    EXPECT_EQ(c[2].second, (std::vector<uint8_t>{'a', '\\', 'b', 1}));
    // Other money formats the cell table meets.
    struct Case {
        const char* text;
        const char* cell;
    };
    // A comma has two roles: in "12,50 €" it is the decimal mark and becomes a point, while in
    // "-$1,000" it groups thousands and is dropped. The currency sign goes, the minus stays.
    for (const Case& k : {Case{"$1,234.56", "1234.56"}, Case{"12,50 €", "12.50"}, Case{"-$1,000", "-1000"}}) {
        SCOPED_TRACE(k.text);
        TRawData raw;
        // Calling the cell writer directly tries these formats without needing the matching
        // locales on the server.
        PgAppendCell(raw, 790, k.text, int(std::strlen(k.text)));
        // The first byte is the cell's length, so the comparison starts after it.
        EXPECT_EQ(std::string(raw.begin() + 1, raw.end()), k.cell); // a one-byte length
    }
}

TEST_F(PgNative, BlockFetchIntoDefinedBuffers) {
    ASSERT_TRUE(m.Execute(L"select g, 'r' || g from generate_series(1, 5) g", false, false));
    int32_t ints[3] = {};
    char16_t texts[3][8] = {};
    // In these records the 4 and 16 are the bytes one value may use, the next number is the
    // distance from row to row, and the last is the number of rows the array holds.
    TOdbcDefRec d1{1, SQL_C_SLONG_, ints, 4, nullptr, 4, 3};
    TOdbcDefRec d2{2, SQL_C_WCHAR_, texts, 16, nullptr, 16, 3};
    ASSERT_TRUE(m.Define(&d1));
    ASSERT_TRUE(m.Define(&d2));
    // cnt goes in as the number of rows wanted and comes back as the number delivered, so it must
    // be set again before each Fetch. Five rows in blocks of 3 give 3, then 2, then false with 0.
    uint32_t cnt = 3;
    ASSERT_TRUE(m.Fetch(cnt));
    EXPECT_EQ(cnt, 3u);
    EXPECT_EQ(ints[2], 3);
    EXPECT_EQ(std::u16string(texts[1]), u"r2");
    cnt = 3;
    ASSERT_TRUE(m.Fetch(cnt));
    EXPECT_EQ(cnt, 2u);
    // The second block starts again at index 0, so it holds 4 and 5, and ints[1] is the last row.
    EXPECT_EQ(ints[1], 5);
    cnt = 3;
    EXPECT_FALSE(m.Fetch(cnt));
    EXPECT_EQ(cnt, 0u);
}

// Texts into fixed wide buffers of 8 characters: plain, non-ASCII after an ASCII start, cut at the
// buffer's end (no room for the terminator), and empty over a buffer that held text.
TEST_F(PgNative, BlockFetchTextsFillTheirBuffersExactly) {
    ASSERT_TRUE(
        m.Execute(L"select t from (values (1, 'abc'), (2, 'abcd\u00e4\u20ac'), (3, 'abcdefghij'), (4, '')) v(k, t) "
                  L"order by k",
                  false, false));
    char16_t texts[4][9];
    // The fill makes each unwritten unit read as 0x5555, so a stray write or a missing terminator
    // shows.
    std::memset(texts, 0x55, sizeof texts);
    // Each row has 9 units (18 bytes) but only 8 (16 bytes) are offered; the ninth is there to
    // catch a write past the end.
    TOdbcDefRec d{1, SQL_C_WCHAR_, texts, 16, nullptr, 18, 4};
    ASSERT_TRUE(m.Define(&d));
    uint32_t cnt = 4;
    ASSERT_TRUE(m.Fetch(cnt));
    ASSERT_EQ(cnt, 4u);
    // The explicit length takes the terminator into the comparison, so it must really have been
    // written.
    EXPECT_EQ(std::u16string(texts[0], 4), std::u16string(u"abc\0", 4));
    EXPECT_EQ(std::u16string(texts[1], 7), std::u16string(u"abcd\u00e4\u20ac\0", 7));
    // Ten characters are cut to 8, which fill the buffer completely and leave no terminator; a
    // reader must go by the length.
    EXPECT_EQ(std::u16string(texts[2], 8), u"abcdefgh");
    EXPECT_EQ(texts[2][8], char16_t(0x5555)) << "written past the buffer";
    // An empty text still has to write its terminator, or the old content would show through.
    EXPECT_EQ(texts[3][0], 0);
}

// A statement with parameters run once goes in one send (parse, bind and run); run again, it is
// prepared, and its later runs take the values bound by number.
TEST_F(PgNative, ParametersGoInOneSendAndArePreparedWhenRunAgain) {
    ASSERT_TRUE(m.ExecNonQuery(L"drop table if exists qv_par; create table qv_par(a int2, b text, c int8)"));
    ASSERT_TRUE(m.Prepare(L"insert into qv_par values ($1, $2, $3)", false));
    auto bindRow = [&](uint8_t a, const std::u16string& b, int64_t c) {
        TOdbcBindRec r1;
        r1.ParNumber = 1;
        r1.ValueType = rsUINT8;
        r1.ParValue = &a;
        r1.BufLen = 1;
        TOdbcBindRec r2;
        r2.ParNumber = 2;
        r2.ValueType = rsWCHAR;
        r2.ParValue = (void*)b.data();
        // The length is in bytes, not characters: "y" gives 2, and x with the emoji is 3 units, so
        // 6.
        r2.BufLen = intptr_t(b.size() * 2);
        TOdbcBindRec r3;
        r3.ParNumber = 3;
        r3.ValueType = rsINT64;
        r3.ParValue = &c;
        r3.BufLen = 8;
        return m.Bind(&r1) && m.Bind(&r2) && m.Bind(&r3);
    };
    // 200 does not fit a signed byte, so it comes back as 200 only if it is handled as unsigned.
    ASSERT_TRUE(bindRow(200, u"x\U0001F600", 1));
    ASSERT_TRUE(m.Execute()) << EncodeUtf8(m.lastError);
    EXPECT_FALSE(m.stmt->prepared);
    ASSERT_TRUE(bindRow(7, u"y", 2));
    ASSERT_TRUE(m.Execute()) << EncodeUtf8(m.lastError);
    EXPECT_TRUE(m.stmt->prepared);
    // The empty text must arrive as empty and not as NULL: in SQL, joining with NULL gives NULL,
    // and the last row would not read "93".
    ASSERT_TRUE(bindRow(9, u"", 3));
    ASSERT_TRUE(m.Execute()) << EncodeUtf8(m.lastError);
    EXPECT_EQ(ExecQueryText(m, L"select a || b || c from qv_par order by c"), L"200x\U0001F6001\r\n7y2\r\n93");
    // A parameter number beyond the prepared ones is refused.
    ASSERT_TRUE(m.Prepare(L"select $1::int4 + $2::int4", false));
    int32_t v = 1;
    TOdbcBindRec r;
    r.ValueType = rsINT32;
    r.ParValue = &v;
    r.BufLen = 4;
    // The same record is bound twice with ParNumber left at its default, once for each of the two
    // parameters.
    ASSERT_TRUE(m.Bind(&r));
    ASSERT_TRUE(m.Bind(&r));
    ASSERT_TRUE(m.Execute());
    r.ParNumber = 3;
    // noLogCnt is a counter, so each increase needs its decrease. The check between them is an
    // EXPECT, because a failing ASSERT would return and leave it raised.
    ++m.noLogCnt;
    EXPECT_FALSE(m.Bind(&r));
    --m.noLogCnt;
    EXPECT_EQ(m.lastErrorShort, L"PG Native Bind: Invalid parameter number: 3");
}

// ODBC-style parameters (a C type and an SQL type) reach the server with their value: a signed
// tiny integer was once sent as a one-character text, which the server refused.
TEST_F(PgNative, OdbcStyleIntegerParametersKeepTheirValueAndSign) {
    ASSERT_TRUE(
        m.ExecNonQuery(L"drop table if exists qv_ctype; create table qv_ctype(a int2, b int2, c int4, d int8)"));
    ASSERT_TRUE(m.Prepare(L"insert into qv_ctype values ($1, $2, $3, $4)", false));
    // A fatal failure inside a helper returns only from the helper, so this wrapper is needed to
    // stop the test as well.
    ASSERT_NO_FATAL_FAILURE(ExecuteWithOdbcIntegers(m));
    // Each value needs the full width of its column: -300 does not fit one byte, -70000 not two,
    // -5000000000 not four. A cut or a lost sign would change the text.
    EXPECT_EQ(ExecQueryText(m, L"select a || ',' || b || ',' || c || ',' || d from qv_ctype"),
              L"-5,-300,-70000,-5000000000");
}

// Wide text reaches the server as NULL when it has no value or its indicator says NULL, and an
// empty text stays an empty text.
TEST_F(PgNative, WideTextParametersKeepNullApartFromEmpty) {
    const std::u16string empty, some = u"v";
    intptr_t nullInd = -1, len = 2;
    struct Case {
        const char* name;
        const void* value;
        intptr_t bufLen;
        intptr_t* ind;
        const wchar_t* expect;
    };
    // The second case has real text together with a NULL indicator, so the indicator must win over
    // the value. The first and third both have length 0 and differ only in whether there is a
    // pointer.
    const Case cases[] = {
        {"no value", nullptr, 0, nullptr, L"null"},
        {"indicator says NULL", some.data(), 2, &nullInd, L"null"},
        {"empty text", empty.data(), 0, nullptr, L"[]"},
        {"text", some.data(), 2, &len, L"[v]"},
    };
    ASSERT_TRUE(m.ExecNonQuery(L"drop table if exists qv_nul; create table qv_nul(b text)"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves only the row of the current case, so the query below returns a single value.
        ASSERT_TRUE(m.ExecNonQuery(L"delete from qv_nul"));
        ASSERT_TRUE(m.Prepare(L"insert into qv_nul values ($1)", false));
        TOdbcBindRec r;
        r.ParNumber = 1;
        r.ValueType = rsWCHAR;
        r.ParValue = const_cast<void*>(c.value);
        r.BufLen = c.bufLen;
        r.StrInd = c.ind;
        ASSERT_TRUE(m.Bind(&r));
        ASSERT_TRUE(m.Execute()) << EncodeUtf8(m.lastError);
        // Joining brackets to NULL gives NULL, which coalesce turns into the word "null", while an
        // empty text shows as "[]".
        EXPECT_EQ(ExecQueryText(m, L"select coalesce('[' || b || ']', 'null') from qv_nul"), c.expect);
    }
}

TEST_F(PgNative, ErrorsCarryStateLineAndPosition) {
    EXPECT_FALSE(m.Execute(L"SELECT\nFOO", false, false));
    EXPECT_NE(m.lastError.find(L"SQL State: 42703"), std::wstring::npos) << EncodeUtf8(m.lastError);
    // This run is not quiet, so the error must reach the user exactly once.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(m.lastError.find(L"\nError line: 1\n"), std::wstring::npos);
    // As execution messages: line and 0-based column of FOO.
    std::wstring text = L"SELECT\nFOO";
    TExecMsgArr msgs;
    m.SyntaxCheck(text.c_str(), int(text.size()), msgs);
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].errLine, 1);
    EXPECT_EQ(msgs[0].errPos, 0);
    EXPECT_EQ(msgs[0].errLen, 3); // "foo" in the message's quotes
    EXPECT_EQ(msgs[0].errType, 0);
}

TEST_F(PgNative, QuietRunsKeepTheServersMessageCodeAndPosition) {
    ASSERT_TRUE(ExecSql(m, L"DROP TABLE IF EXISTS qv_quiet_dup; CREATE TABLE qv_quiet_dup (a int)", true, nullptr, {}))
        << EncodeUtf8(m.lastError);
    struct Case {
        const wchar_t* sql;
        const wchar_t* state;
        const wchar_t* text;
        bool hasPos;
    };
    const Case cases[] = {
        {L"SELECT 1/0", L"22012", L"division by zero", false},
        {L"CREATE TABLE qv_quiet_dup (a int)", L"42P07", L"already exists", false},
        {L"SELECT qv_no_such_function(1)", L"42883", L"does not exist", true},
        {L"SELECT format('%s %s', 1)", L"22023", L"too few arguments", false},
    };
    // Each statement fails twice, once alone and once inside a script, and both ways must keep the
    // server's own text.
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.sql));
        EXPECT_FALSE(ExecSql(m, c.sql, true, nullptr, {}));
        EXPECT_NE(m.lastError.find(c.text), std::wstring::npos) << EncodeUtf8(m.lastError);
        EXPECT_EQ(m.lastSqlState, c.state);
        // This position counts from 1: "SELECT " takes 7 characters, so the function name starts
        // at 8.
        if (c.hasPos) EXPECT_EQ(m.lastErrPos, 8);
        EXPECT_TRUE(m.connected);
        // A script reports the same text for its failing statement.
        EXPECT_FALSE(ExecScript(m, std::wstring(L"SELECT 1;\n") + c.sql + L";\n", L";", {}));
        EXPECT_NE(m.lastError.find(c.text), std::wstring::npos) << EncodeUtf8(m.lastError);
    }
    EXPECT_TRUE(shown.empty()) << "quiet runs show nothing";
    EXPECT_TRUE(ExecSql(m, L"DROP TABLE qv_quiet_dup", true, nullptr, {})) << EncodeUtf8(m.lastError);
}

TEST_F(PgNative, DescribeDoesNotRunTheStatement) {
    ASSERT_TRUE(
        m.ExecNonQuery(L"drop table if exists qv_desc; create table qv_desc(n numeric(10,2), m money, x numeric, t "
                       L"timestamptz, v varchar(20))"));
    TDescArr d;
    ASSERT_TRUE(m.Describe(L"select * from qv_desc", d)) << EncodeUtf8(m.lastError);
    ASSERT_EQ(d.size(), 5u);
    EXPECT_EQ(d[0].typeName, L"numeric(10,2)");
    EXPECT_EQ(d[0].precision, 10);
    EXPECT_EQ(d[0].decimals, 2);
    EXPECT_EQ(d[1].decimals, 2);
    EXPECT_EQ(d[2].typeName, L"numeric");
    // A numeric declared without precision has no fixed scale, so 0 here does not mean whole
    // numbers.
    EXPECT_EQ(d[2].decimals, 0);
    EXPECT_EQ(d[3].rawStorage, rsDATETIMETZ);
    EXPECT_EQ(d[3].decimals, 3);
    EXPECT_EQ(d[4].rawStorage, rsWCHAR);
    EXPECT_EQ(d[0].dataSource.substr(0, 1), L"?");
    TDescArr ins;
    // False here means there is nothing to describe, not that the SQL is wrong. The count below
    // shows that the insert did not run.
    EXPECT_FALSE(m.Describe(L"insert into qv_desc(n) values (1)", ins)); // no columns
    EXPECT_EQ(ExecQueryText(m, L"select count(*) from qv_desc"), L"0");
}

TEST_F(PgNative, SyntaxCheckPreparesOnly) {
    ASSERT_TRUE(m.ExecNonQuery(L"drop table if exists qv_syn; create table qv_syn(a int)"));
    TExecMsgArr errs;
    std::wstring bad = L"selec 1";
    m.SyntaxCheck(bad.c_str(), int(bad.size()), errs);
    ASSERT_EQ(errs.size(), 1u);
    EXPECT_EQ(errs[0].errType, 0);
    errs.clear();
    // A valid insert is used because running it by mistake would leave a row, which the count at
    // the end would find.
    std::wstring good = L"insert into qv_syn values (1)";
    m.SyntaxCheck(good.c_str(), int(good.size()), errs);
    EXPECT_TRUE(errs.empty());
    EXPECT_EQ(ExecQueryText(m, L"select count(*) from qv_syn"), L"0");
}

TEST_F(PgNative, SingleRowModeAndMultipleResults) {
    // The noLog flag passed as true is what this test ties to single-row mode.
    auto rows = RawRows(L"select g from generate_series(1, 3) g", true);
    EXPECT_TRUE(m.stmt->singleRow);
    EXPECT_EQ(rows.size(), 3u);
    TExecMsgArr msgs;
    std::vector<std::wstring> texts;
    // The callback gets one table per result, and returning false still lets the second result
    // come.
    ASSERT_TRUE(ExecSql(m, L"select 1 as a; select 'two' as b", true, &msgs, [&](std::unique_ptr<TTableData>& t) {
        for (int r = 0; r < t->RowsCnt(); ++r) texts.push_back(t->GetCell(0, r));
        return false;
    })) << EncodeUtf8(m.lastError);
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"1", L"two"}));
    // Block fetch in single-row mode walks from row result to row result.
    ASSERT_TRUE(m.Execute(L"select g from generate_series(1, 5) g", true, false));
    auto t = OpenResultTable(m);
    ASSERT_TRUE(t);
    // Two rows per block for 5 rows makes FetchAll go through blocks of 2, 2 and 1.
    t->fetchCnt = 2;
    ASSERT_TRUE(t->FetchAll(0));
    EXPECT_EQ(t->RowsCnt(), 5);
}

TEST_F(PgNative, NoticesAndNotifications) {
    TExecMsgArr msgs;
    // LISTEN must come before NOTIFY, as the server delivers only to sessions already listening.
    // The session then notifies itself.
    ASSERT_TRUE(m.ExecNonQuery(L"LISTEN jobs"));
    ASSERT_TRUE(m.Execute(L"do $$ begin raise notice 'hello'; raise warning 'careful'; end $$", false, false));
    ASSERT_TRUE(m.ExecNonQuery(L"NOTIFY jobs, 'done'"));
    // Collects the messages of both earlier calls in order of arrival, so the notices of the first
    // are still there after the second.
    m.GetExecMessages(msgs);
    std::vector<std::wstring> texts;
    for (auto& e : msgs) texts.push_back(IntToW(e.errType) + L" " + e.errMsg);
    ASSERT_EQ(msgs.size(), 3u) << EncodeUtf8(texts.empty() ? L"" : texts[0]);
    // Searching backward from position 0 can match only at the start, so this checks a prefix and
    // leaves the context text open.
    EXPECT_EQ(texts[0].rfind(L"1 NOTICE: hello;\r\nContext: ", 0), 0u) << EncodeUtf8(texts[0]);
    EXPECT_EQ(texts[1].rfind(L"1 WARNING: careful;", 0), 0u);
    std::wstring pid = ExecQueryText(m, L"select pg_backend_pid()");
    EXPECT_EQ(texts[2], L"2 ASYNC NOTIFY of 'jobs' received from backend PID " + pid + L": done");
}

TEST_F(PgNative, CancelFromAnotherThread) {
    std::thread canceller([&] {
        // Gives the main thread time to get into the long query, since there must be a running
        // statement to cancel.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        m.StmtCancel();
    });
    auto t0 = std::chrono::steady_clock::now();
    ++m.noLogCnt;
    bool ok = m.Execute(L"select pg_sleep(20)", false, false);
    --m.noLogCnt;
    // Joined before any ASSERT could leave the test, because destroying a thread that is still
    // joinable ends the whole program.
    canceller.join();
    EXPECT_FALSE(ok);
    // Well below the 20 seconds of the sleep, so the statement cannot have run to its end.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
    EXPECT_NE(m.lastError.find(L"57014"), std::wstring::npos) << EncodeUtf8(m.lastError);
    EXPECT_TRUE(m.connected);
    // A cancel ends only the statement; the same session must still answer.
    EXPECT_EQ(ExecQueryText(m, L"select 1"), L"1");
}

TEST_F(PgNative, LostConnectionIsDetected) {
    std::wstring pid = ExecQueryText(m, L"select pg_backend_pid()");
    // A second session has to end the first one, so that the loss comes from outside and m learns
    // of it only on its next use.
    TPGNative killer(dbPostgre);
    ASSERT_TRUE(killer.Connect(conn));
    ASSERT_TRUE(killer.KillSession(pid)) << EncodeUtf8(killer.lastError);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(m.Execute(L"select 1", false, false));
    EXPECT_FALSE(m.connected);
    // Comparing the whole vector also checks that the loss is announced once and not repeated.
    EXPECT_EQ(trays, std::vector<std::wstring>{kLostConnection});
    EXPECT_TRUE(m.Reconnect());
    EXPECT_EQ(ExecQueryText(m, L"select 2"), L"2");
}

// A statement, with parameters or without, after the server ended the idle session: its error
// says why, not only "Error (1): ".
TEST_F(PgNative, APreparedStatementOnAnEndedSessionSaysWhy) {
    ASSERT_TRUE(m.ExecNonQuery(L"set idle_session_timeout = 100"));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    // Prepare and Bind still succeed although the server has ended the session; the loss shows
    // only when Execute runs.
    ASSERT_TRUE(m.Prepare(L"select $1::int4 + 1", false));
    int32_t v = 1;
    TOdbcBindRec r;
    r.ParNumber = 1;
    r.ValueType = rsINT32;
    r.ParValue = &v;
    r.BufLen = 4;
    ASSERT_TRUE(m.Bind(&r));
    ++m.noLogCnt;
    EXPECT_FALSE(m.Execute());
    --m.noLogCnt;
    EXPECT_FALSE(m.connected);
    const size_t colon = m.lastError.rfind(L": ");
    ASSERT_NE(colon, std::wstring::npos) << EncodeUtf8(m.lastError);
    // The ": " itself takes 2 characters, so a longer text means that at least one character of
    // reason follows.
    EXPECT_GT(m.lastError.size(), colon + 2) << "no reason after: " << EncodeUtf8(m.lastError);
    EXPECT_NE(m.lastError.find(L"idle"), std::wstring::npos) << EncodeUtf8(m.lastError);
    ASSERT_TRUE(m.Reconnect());
    // Reconnect opens a new session, which does not have the earlier setting, so it is made again
    // for the run without parameters.
    ASSERT_TRUE(m.ExecNonQuery(L"set idle_session_timeout = 100"));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ++m.noLogCnt;
    EXPECT_FALSE(m.Execute(L"select 1", false, false));
    --m.noLogCnt;
    EXPECT_NE(m.lastError.find(L"idle-session timeout"), std::wstring::npos) << EncodeUtf8(m.lastError);
}

TEST_F(PgNative, CopyOutAsksForAFileAndNeverOverwritesSilently) {
    ASSERT_TRUE(
        m.ExecNonQuery(L"drop table if exists qv_copy; create table qv_copy as select g from generate_series(1, 4) g"));
    std::string path = testing::TempDir() + "qv_copy_out.txt";
    // A file left by an earlier run would be refused as existing, so it is removed first.
    std::remove(path.c_str());
    ASSERT_TRUE(m.Execute(L"copy qv_copy to stdout", false, false));
    std::wstring data;
    // The copy takes two calls: with no data, CopyState asks for a file; called again with the
    // file name in data, it writes the rows and hands data back empty, or filled with an error
    // text.
    EXPECT_EQ(m.CopyState(data), pgcsNeedOutFile);
    data = DecodeUtf8(path);
    EXPECT_EQ(m.CopyState(data), pgcsNone);
    EXPECT_TRUE(data.empty()) << EncodeUtf8(data);
    EXPECT_EQ(m.AffectedRows(), 4);
    std::ifstream f(path);
    std::string all((std::istreambuf_iterator<char>(f)), {});
    EXPECT_EQ(all, "1\n2\n3\n4\n");
    // Again into the same file: refused with a message, the file stays.
    ASSERT_TRUE(m.Execute(L"copy (select 9) to stdout", false, false));
    data.clear();
    // No question this time: the manager still holds the file name of the first copy, so one call
    // goes straight to the refusal.
    EXPECT_EQ(m.CopyState(data), pgcsNone);
    EXPECT_NE(data.find(L"already exists"), std::wstring::npos);
    // -1 keeps a refused copy apart from one that wrote 0 rows.
    EXPECT_EQ(m.AffectedRows(), -1);
    std::ifstream g(path);
    std::string again((std::istreambuf_iterator<char>(g)), {});
    EXPECT_EQ(again, all);
    // A file that cannot be opened is an error, not a row count.
    m.stdoutFile = DecodeUtf8(testing::TempDir() + "no-such-dir/x.txt");
    ASSERT_TRUE(m.Execute(L"copy (select 9) to stdout", false, false));
    data.clear();
    // Execute itself succeeds for a copy; the failure to open the file comes out only here, as
    // text in data.
    m.CopyState(data, true);
    EXPECT_NE(data.find(L"does not exist"), std::wstring::npos) << EncodeUtf8(data);
    EXPECT_NE(data.find(L"no-such-dir"), std::wstring::npos) << "the message names the file";
    EXPECT_EQ(m.AffectedRows(), -1); // an error, never a count
    std::remove(path.c_str());
}

TEST_F(PgNative, CopyInSendsData) {
    ASSERT_TRUE(m.ExecNonQuery(L"drop table if exists qv_cin; create table qv_cin(a int, b text)"));
    ASSERT_TRUE(m.Execute(L"copy qv_cin from stdin", false, false));
    std::wstring data;
    // The same two steps as for copying out, but the second call carries the rows themselves: tabs
    // between columns, a line feed after each row.
    EXPECT_EQ(m.CopyState(data), pgcsCopyInData);
    data = L"1\tä\n2\t\U0001F600\n";
    EXPECT_EQ(m.CopyState(data), pgcsNone);
    EXPECT_EQ(ExecQueryText(m, L"select string_agg(a || b, ',' order by a) from qv_cin"), L"1ä,2\U0001F600");
}

TEST_F(PgNative, CloneHasItsOwnSession) {
    auto c = m.Clone(false);
    ASSERT_TRUE(c->connected) << EncodeUtf8(c->lastError);
    // Different backend process IDs prove two sessions, so the clone does not share the connection
    // of m.
    EXPECT_NE(ExecQueryText(*c, L"select pg_backend_pid()"), ExecQueryText(m, L"select pg_backend_pid()"));
}

TEST_F(PgNative, FactoryReplacesTheManagerAndKeepsTheSilence) {
    // Starts with the wrong type on purpose. ConnectDBManager takes the pointer by reference and
    // replaces the object, so a raw pointer kept from before the call would dangle.
    std::unique_ptr<TDBManager> dbm = std::make_unique<TPGNative>(dbRedshift);
    dbm->noLogCnt = 2;
    ASSERT_TRUE(ConnectDBManager(dbm, conn));
    EXPECT_EQ(dbm->dbType, dbPostgre);
    // The count has to move to the new object, or a caller that had silenced the old one would
    // suddenly see messages.
    EXPECT_EQ(dbm->noLogCnt, 2);
    EXPECT_TRUE(dbm->connected);
}

} // namespace

} // namespace qv
