// The MySQL manager against the test MariaDB server (scripts/servers.sh).
#include "DbTestEnv.h"
#include "db/DbHelpers.h"
#include "db/DbText.h"
#include "db/DbValues.h"
#include "db/MySqlClient.h"
#include "db/MySqlNative.h"
#include "db/MySqlServer.h"
#include "db/tests/FakeDbTarget.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace qv {

namespace {

// Exercises the MySQL manager over a live connection: statements go out prepared or plain, results
// come back through bound buffers, raw rows or single-column reads, and the server's own answer is
// compared with what was sent. SetUp connects m before a test body starts, and error boxes and
// tray notices are captured in shown and trays instead of reaching a user. Tests that need a table
// drop and create it first, so leftovers from an earlier run do no harm. Cases that need a second
// session build further managers from conn. The type and version tables at the end are checked
// without a connection.
class MySqlNative : public ::testing::Test {
protected:
    // The hooks go in before Connect so that a message raised while connecting is recorded too. A
    // fatal failure here keeps the test body from running on an unconnected manager.
    void SetUp() override {
        DbUiHooks().showError = [this](const std::wstring& t, bool) { shown.push_back(t); };
        DbUiHooks().trayNotice = [this](const std::wstring& t, int) { trays.push_back(t); };
        conn = MyConnInfo();
        ASSERT_TRUE(m.Connect(conn)) << EncodeUtf8(m.lastError);
    }
    // The hooks outlive the fixture and their lambdas capture it, so they must be put back before
    // it is destroyed. Members are destroyed in reverse order, which means shown and trays are
    // gone before m; a message raised while m is torn down must not reach them.
    void TearDown() override { DbUiHooks() = TDbUiHooks(); }
    TDbConnInfo conn;
    TMySqlNative m{dbMySql};
    std::vector<std::wstring> shown, trays;
};

TEST_F(MySqlNative, SessionKeepsStrictModeAndSpeaksUtf8mb4) {
    std::wstring mode = ExecQueryText(m, L"select @@SESSION.sql_mode");
    EXPECT_NE(mode.find(L"STRICT_TRANS_TABLES"), std::wstring::npos) << EncodeUtf8(mode);
    EXPECT_NE(mode.find(L"ONLY_FULL_GROUP_BY"), std::wstring::npos);
    EXPECT_EQ(ExecQueryText(m, L"select @@character_set_client"), L"utf8mb4");
    // The emoji lies outside the BMP and takes four bytes in UTF-8, which a three-byte character
    // set could not carry. The round trip covers both the statement text and the result.
    EXPECT_EQ(ExecQueryText(m, L"select concat('a', '\U0001F600', 'ä')"), L"a\U0001F600ä");
    // The major version sits above the low 16 bits, so 10.x gives 10 after the shift.
    EXPECT_GE(m.ServerVsn >> 16, 10u);
    EXPECT_FALSE(m.ClientVsnText().empty());
}

TEST_F(MySqlNative, AWrongPasswordIsReportedMasked) {
    // The second manager reports through the same hooks as m, so its failure is counted in shown
    // although m itself connected without trouble.
    TMySqlNative other(dbMySql);
    TDbConnInfo c = conn;
    c.userPswd = L"bad;pw";
    EXPECT_FALSE(other.Connect(c));
    EXPECT_NE(other.lastError.find(L"Access denied"), std::wstring::npos) << EncodeUtf8(other.lastError);
    EXPECT_EQ(other.lastError.find(L"bad;pw"), std::wstring::npos);
    EXPECT_EQ(shown.size(), 1u); // a failed connect opens the message box
}

// Follows one table through both directions: row 1 is written through bound parameters, rows 2 and
// 3 as literal text, and all three are read back in blocks of two.
TEST_F(MySqlNative, PreparedParametersAndBlockFetch) {
    ASSERT_TRUE(m.ExecNonQuery(L"drop table if exists qv_t"));
    ASSERT_TRUE(m.ExecNonQuery(L"create table qv_t(id int, name varchar(20), note text)"));
    ASSERT_TRUE(m.Prepare(L"insert into qv_t values (?, ?, ?)", false));
    int32_t id = 1;
    std::u16string name = u"x\U0001F600";
    TOdbcBindRec p1;
    p1.ParNumber = 1;
    p1.ValueType = rsINT32;
    p1.ParValue = &id;
    p1.BufLen = 4;
    TOdbcBindRec p2;
    p2.ParNumber = 2;
    p2.ValueType = SQL_C_WCHAR_;
    p2.ParType = -9;
    p2.ParValue = name.data();
    // The length is in bytes, not characters: "x" plus a surrogate pair is 3 UTF-16 units, so 6
    // bytes.
    p2.BufLen = intptr_t(name.size() * 2);
    TOdbcBindRec p3;
    p3.ParNumber = 3;
    p3.ValueType = rsCHAR;
    // A parameter without a value pointer must not stop Execute. The later select leaves the note
    // column out, so what was stored for it is not checked here.
    p3.ParValue = nullptr;
    ASSERT_TRUE(m.Bind(&p1) && m.Bind(&p2) && m.Bind(&p3));
    ASSERT_TRUE(m.Execute()) << EncodeUtf8(m.lastError);
    ASSERT_TRUE(m.ExecNonQuery(L"insert into qv_t values (2, '', ''), (3, 'c', 'long')"));

    ASSERT_TRUE(m.Execute(L"select id, name from qv_t order by id", false, false));
    // The result is held whole: what is left of it sizes a reader's next block.
    EXPECT_EQ(m.RowsAhead(), 3);
    // Row-wise buffers, as the result grid binds them: every column strides by one row.
    struct TRow {
        int32_t id;
        char16_t name[8];
        intptr_t ind;
    } rows[2] = {};
    // The stride includes padding. With 8-byte pointers the row is 4 + 16 bytes, 4 of padding and
    // 8 for the indicator, 32 in all, so rows[1].name lies 32 bytes after rows[0].name. Adding up
    // the field sizes by hand would give 28 and misplace the second row.
    const uint32_t rowSize = sizeof(TRow);
    TOdbcDefRec d1{1, SQL_C_SLONG_, &rows[0].id, 4, nullptr, rowSize, 2};
    // 16 is the byte size of name[8]. The longest name needs 3 units and a terminator, so it fits.
    TOdbcDefRec d2{2, SQL_C_WCHAR_, rows[0].name, 16, &rows[0].ind, rowSize, 2};
    ASSERT_TRUE(m.Define(&d1));
    ASSERT_TRUE(m.Define(&d2));
    // The count goes in as the rows wanted and comes out as the rows delivered, so it has to be
    // set again before the next Fetch.
    uint32_t cnt = 2;
    ASSERT_TRUE(m.Fetch(cnt));
    EXPECT_EQ(m.RowsAhead(), 1);
    EXPECT_EQ(rows[0].id, 1);
    EXPECT_EQ(rows[1].id, 2);
    EXPECT_EQ(std::u16string(rows[0].name), name);
    EXPECT_EQ(std::u16string(rows[1].name), u"");
    cnt = 2;
    // A short block returns false even though it delivered a row, so a caller must look at the
    // count before treating false as "nothing read". The row lands in slot 0; slot 1 is not part
    // of this block.
    EXPECT_FALSE(m.Fetch(cnt)); // one row left of two asked for
    EXPECT_EQ(cnt, 1u);
    EXPECT_EQ(rows[0].id, 3);
    EXPECT_EQ(m.RowsAhead(), 0);
    // Rows that stream from the server are not counted ahead.
    ASSERT_TRUE(m.Execute(L"select id from qv_t", true, false));
    // -1 means the number is unknown, unlike the 0 above, which means the held result is used up.
    EXPECT_EQ(m.RowsAhead(), -1);
    m.StmtClose(false);
}

// Only some of the result's columns are defined: the rest are read for their lengths alone.
TEST_F(MySqlNative, FetchDefinesFewerColumnsThanTheResultHas) {
    // The result has undefined columns on both sides of the defined pair, so a reader that matched
    // definitions to columns by order instead of by number would put 'a' or 7 in the wrong place.
    // The second row adds a NULL in a defined column.
    ASSERT_TRUE(m.Execute(L"select 'a', 7, 'bcd', 8 union all select 'e', 9, null, 10", false, false));
    // Row-wise buffers: values and indicators advance by the row size.
    struct Row {
        int32_t num;
        char16_t text[8];
        intptr_t ind;
    } rows[2] = {};
    const uint32_t rs = sizeof(Row);
    TOdbcDefRec d2{2, SQL_C_SLONG_, &rows[0].num, 4, nullptr, rs, 2};
    TOdbcDefRec d3{3, SQL_C_WCHAR_, rows[0].text, 16, &rows[0].ind, rs, 2};
    ASSERT_TRUE(m.Define(&d2));
    ASSERT_TRUE(m.Define(&d3));
    uint32_t cnt = 2;
    ASSERT_TRUE(m.Fetch(cnt)) << EncodeUtf8(m.lastError);
    EXPECT_EQ(cnt, 2u);
    EXPECT_EQ(rows[0].num, 7);
    EXPECT_EQ(rows[1].num, 9);
    EXPECT_EQ(std::u16string(rows[0].text), u"bcd");
    // Indicators count bytes in the buffer's own format: "bcd" is 3 UTF-16 units, so 6. A NULL
    // gives -1, and the text of that row is not looked at.
    EXPECT_EQ(rows[0].ind, 6);
    EXPECT_EQ(rows[1].ind, -1);

    // A defined column the result does not have is an error, not a read past the records.
    ASSERT_TRUE(m.Execute(L"select 1", false, false));
    // Raised only around the call that is meant to fail and lowered right after it, so the count
    // is balanced for later statements. lastError is still filled, as the check below shows.
    ++m.noLogCnt;
    int32_t num = 0;
    TOdbcDefRec d5{5, SQL_C_SLONG_, &num, 4, nullptr, 4, 1};
    // Define accepts a column number beyond the result; the mismatch comes to light in Fetch,
    // which then sets the count to 0.
    ASSERT_TRUE(m.Define(&d5));
    cnt = 1;
    EXPECT_FALSE(m.Fetch(cnt));
    --m.noLogCnt;
    EXPECT_EQ(cnt, 0u);
    EXPECT_NE(m.lastError.find(L"column 5"), std::wstring::npos) << EncodeUtf8(m.lastError);
}

// A long column marked deferred reports only its length at the block fetch; FetchColumn reads it.
TEST_F(MySqlNative, DeferredColumnsAreReadWithFetchColumn) {
    ASSERT_TRUE(m.ExecNonQuery(L"drop table if exists qv_long"));
    ASSERT_TRUE(m.ExecNonQuery(L"create table qv_long(id int, body longtext)"));
    // The rows cover the three lengths that matter: a value far beyond a small buffer, NULL, and
    // an empty string.
    ASSERT_TRUE(
        m.ExecNonQuery(L"insert into qv_long values (1, concat(repeat('\u00E4', 5000), 'z')), (2, null), (3, '')"));
    ASSERT_TRUE(m.Execute(L"select id, body from qv_long order by id", false, false));
    int32_t id = 0;
    intptr_t ind = 0;
    char unused = 0;
    TOdbcDefRec d1{1, SQL_C_SLONG_, &id, 4, nullptr, 0, 1};
    // The marker stands where a buffer size would be. The pointer still leads to a real byte, so a
    // stray write would show up as a nonzero value in unused.
    TOdbcDefRec d2{2, SQL_C_CHAR_, &unused, kMySqlDeferredCol, &ind, 0, 1};
    ASSERT_TRUE(m.Define(&d1));
    ASSERT_TRUE(m.Define(&d2));
    struct Case {
        int32_t id;
        intptr_t len;
        std::string body;
    };
    std::string longBody;
    for (int i = 0; i < 5000; ++i) longBody += "\xC3\xA4";
    longBody += "z";
    // Lengths are in UTF-8 bytes: 5000 characters of 2 bytes and one "z" make 10001. NULL is -1
    // and the empty string 0.
    const Case cases[] = {{1, 10001, longBody}, {2, -1, ""}, {3, 0, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        uint32_t cnt = 1;
        ASSERT_TRUE(m.Fetch(cnt)) << EncodeUtf8(m.lastError);
        EXPECT_EQ(id, c.id);
        ASSERT_EQ(ind, c.len);
        EXPECT_EQ(unused, 0); // nothing was written into the deferred column's buffer
        // The -1 of a NULL is raised to 0 here, since converted to size_t it would ask for an
        // enormous string. NULL and empty therefore both read into a zero-sized buffer, and only
        // the reported length tells them apart.
        std::string body(size_t(std::max<intptr_t>(c.len, 0)), '\0');
        intptr_t got = 0;
        TOdbcDefRec f{2, 254, body.data(), intptr_t(body.size()), &got, 0, 1};
        ASSERT_TRUE(m.FetchColumn(&f)) << EncodeUtf8(m.lastError);
        EXPECT_EQ(got, c.len);
        EXPECT_EQ(body, c.body);
    }
    // A column the result does not have is an error.
    int32_t x = 0;
    TOdbcDefRec bad{5, 3, &x, 4, nullptr, 0, 1};
    ++m.noLogCnt;
    EXPECT_FALSE(m.FetchColumn(&bad));
    --m.noLogCnt;
}

// Date and time values go to the server and back in the client's time record.
TEST_F(MySqlNative, TimeRecordsRoundTripThroughTheServer) {
    ASSERT_TRUE(m.ExecNonQuery(L"drop table if exists qv_time"));
    // The value is stored as text on purpose: the insert shows how the server understood the bound
    // record, and the later cast back to a time type tests the reading direction separately.
    ASSERT_TRUE(m.ExecNonQuery(L"create table qv_time(k int, v varchar(40))"));
    struct Case {
        TRawStorage st;
        int fieldType;
        const wchar_t* iso;
        const wchar_t* cast;
        const wchar_t* serverText;
    };
    // iso is the client's form and serverText the server's. datetime(6) pads the fraction to six
    // digits, so .25 is stored as .250000 and must come back as .25.
    const Case cases[] = {
        {rsDATE, 10, L"2024-02-29", L"date", L"2024-02-29"},
        {rsTIME, 11, L"T13:45:10", L"time", L"13:45:10"},
        {rsDATETIME, 12, L"2024-02-29T13:45:10.25", L"datetime(6)", L"2024-02-29 13:45:10.250000"},
        {rsDATETIME, 12, L"1999-12-31T23:59:59", L"datetime", L"1999-12-31 23:59:59"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.iso));
        // A time alone is read behind a date that is then dropped.
        const bool timeOnly = c.iso[0] == L'T';
        // "T13:45:10" is parsed as "2000-01-01T13:45:10"; clearing the date bit afterwards leaves
        // a value that has only its time parts, which is what the round trip must return.
        TSQLDateTime v = IsoToSQLDateTime(timeOnly ? L"2000-01-01" + std::wstring(c.iso) : std::wstring(c.iso));
        if (timeOnly) v.dtType &= TSQLDateTimeParts(~DtpBit(dtpDate));
        TMySqlTime t;
        TMySqlNative::RawTimeFromWinTime(v, t);
        ASSERT_TRUE(m.ExecNonQuery(L"delete from qv_time"));
        ASSERT_TRUE(m.Prepare(L"insert into qv_time values (1, cast(? as " + std::wstring(c.cast) + L"))", false));
        TOdbcBindRec p;
        p.ParNumber = 1;
        p.ValueType = c.st;
        p.ParValue = &t;
        p.BufLen = sizeof t;
        // The parameter refers to the local record t, which stays in scope until Execute has run.
        ASSERT_TRUE(m.Bind(&p));
        ASSERT_TRUE(m.Execute()) << EncodeUtf8(m.lastError);
        EXPECT_EQ(ExecQueryText(m, L"select v from qv_time"), c.serverText);

        ASSERT_TRUE(m.Execute(L"select k, cast(v as " + std::wstring(c.cast) + L") from qv_time", false, false));
        int32_t k = 0;
        // Column 2 is left undefined at the block fetch and is read afterwards from the same
        // current row with FetchColumn.
        TOdbcDefRec d1{1, SQL_C_SLONG_, &k, 4, nullptr, 0, 1};
        ASSERT_TRUE(m.Define(&d1));
        uint32_t cnt = 1;
        ASSERT_TRUE(m.Fetch(cnt)) << EncodeUtf8(m.lastError);
        TMySqlTime back{};
        TOdbcDefRec f{2, int16_t(c.fieldType), &back, sizeof back, nullptr, 0, 1};
        ASSERT_TRUE(m.FetchColumn(&f)) << EncodeUtf8(m.lastError);
        EXPECT_EQ(SQLDateTimeToIso(TMySqlNative::RawTimeToWinTime(&back)), c.iso);
    }
    // A missing record gives a value with no parts set, not a zero date.
    EXPECT_EQ(TMySqlNative::RawTimeToWinTime(nullptr).dtType, 0);
}

// ODBC-style parameters (a C type and an SQL type) reach the server with their value: a signed
// tiny integer was once sent as a one-character string and stored as 0.
TEST_F(MySqlNative, OdbcStyleIntegerParametersKeepTheirValueAndSign) {
    ASSERT_TRUE(m.ExecNonQuery(L"drop table if exists qv_ctype"));
    ASSERT_TRUE(m.ExecNonQuery(L"create table qv_ctype(a tinyint, b smallint, c int, d bigint)"));
    ASSERT_TRUE(m.Prepare(L"insert into qv_ctype values (?, ?, ?, ?)", false));
    // A fatal failure inside a helper only returns from the helper, so the macro is needed to end
    // the test here as well.
    ASSERT_NO_FATAL_FAILURE(ExecuteWithOdbcIntegers(m));
    // Apart from the first, each number is too large for the next smaller type: -300 for 8 bits,
    // -70000 for 16 and -5000000000 for 32. A parameter sent too narrow would come back changed.
    EXPECT_EQ(ExecQueryText(m, L"select concat_ws(',', a, b, c, d) from qv_ctype"), L"-5,-300,-70000,-5000000000");
}

TEST_F(MySqlNative, RawRowsKeepNullApartFromEmpty) {
    ASSERT_TRUE(m.Execute(L"select null, '', 'x\U0001F600', 42", false, false));
    TRawData raw;
    // FetchRow answers 0 for a row and 1 at the end of the result, so success is not a true value
    // here.
    ASSERT_EQ(m.FetchRow(raw), 0);
    size_t pos = 0;
    const uint8_t* d;
    int32_t len;
    std::vector<std::pair<int32_t, std::string>> cells;
    // RawReadCell moves pos to the next cell and returns false once the row is used up. d points
    // at the cell's bytes, while a length of -1 (NULL) or 0 (empty) means there is nothing to
    // copy.
    while (RawReadCell(raw, pos, d, len))
        cells.push_back({len, len > 0 ? std::string((const char*)d, size_t(len)) : ""});
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0].first, -1);
    EXPECT_EQ(cells[1].first, 0);
    EXPECT_EQ(cells[2].second, "x\xF0\x9F\x98\x80");
    EXPECT_EQ(cells[3].second, "42");
    TRawData more;
    EXPECT_EQ(m.FetchRow(more), 1);
}

TEST_F(MySqlNative, StatementsThePreparedProtocolRefusesRunPlain) {
    // PREPARE and EXECUTE themselves cannot be prepared (error 1295).
    for (bool noLog : {true, false}) {
        SCOPED_TRACE(noLog);
        shown.clear();
        ASSERT_TRUE(m.Execute(L"PREPARE qv_x FROM 'select 7, null'", noLog, false)) << EncodeUtf8(m.lastError);
        EXPECT_EQ(m.execRes, 3);
        EXPECT_FALSE(m.IsReal());
        TExecMsgArr errs;
        m.GetExecMessages(errs);
        EXPECT_TRUE(errs.empty());
        EXPECT_TRUE(shown.empty());
    }
    // The name qv_x belongs to the session, so this works only on the connection that prepared it.
    ASSERT_TRUE(m.Execute(L"EXECUTE qv_x", true, false));
    EXPECT_TRUE(m.IsReal());
    TRawData raw;
    ASSERT_EQ(m.FetchRow(raw), 0);
    // A short cell is one length byte followed by its text: 1 and '7'. NULL is the marker alone.
    // As text the same row becomes "7", a tab and nothing.
    EXPECT_EQ(raw, (TRawData{1, '7', kRawCellNull}));
    EXPECT_EQ(ExecQueryText(m, L"EXECUTE qv_x"), L"7\t");
}

// One statement object per session, reused between texts; a plain query's rows are held by it,
// and the rows a statement touched are those of its own last run, prepared or plain.
TEST_F(MySqlNative, TheStatementObjectIsReusedAndAnswersForItsLastRun) {
    ASSERT_TRUE(m.ExecNonQuery(L"drop table if exists qv_s"));
    ASSERT_TRUE(m.ExecNonQuery(L"create table qv_s(id int)"));
    ASSERT_TRUE(m.Prepare(L"select 1", false));
    // Kept only to compare addresses; m.stmt remains the owner.
    const TMySqlStmt* first = m.stmt.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mysql, m.Conn());
    ASSERT_TRUE(m.Execute(L"insert into qv_s values (1), (2), (3)", false, false));
    EXPECT_EQ(m.stmt.get(), first) << "reused after a close";
    EXPECT_EQ(m.execRes, 1);
    EXPECT_EQ(m.RowsAffected(), 3);
    // A quiet run goes plain: its count is the connection's, not the prepared statement's.
    ASSERT_TRUE(m.Execute(L"delete from qv_s where id = 1", true, false));
    EXPECT_EQ(m.execRes, 3);
    EXPECT_FALSE(m.IsReal()) << "no rows, no result held";
    EXPECT_EQ(m.RowsAffected(), 1);

    // Two rows remain, since three were inserted and one deleted. This call holds the plain result
    // whole, so the number ahead is known.
    ASSERT_TRUE(m.ExecuteReal(L"select id from qv_s order by id", false));
    ASSERT_TRUE(m.IsReal());
    EXPECT_EQ(m.stmt.get(), first);
    EXPECT_EQ(m.RowsAhead(), 2);
    // The statement's own Fetch returns true at the end of the rows, the opposite sense of the
    // manager's Fetch.
    EXPECT_FALSE(m.stmt->Fetch());
    EXPECT_FALSE(m.stmt->Fetch());
    EXPECT_TRUE(m.stmt->Fetch()) << "the end after the last of two rows";
    // A prepared run after the plain one describes its own columns again.
    ASSERT_TRUE(m.Prepare(L"select id, id + 1 as nx from qv_s", false));
    // Preparing a new text lets go of the plain result held before; otherwise the columns
    // described next could be those of the old query.
    EXPECT_FALSE(m.IsReal());
    TDescArr d;
    ASSERT_TRUE(m.DescribeCols(d, 0, 0, nullptr));
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[1].colName, L"nx");
    // With true the statement object itself is dropped. Disconnect must then cope with having no
    // statement.
    m.StmtClose(true);
    EXPECT_EQ(m.stmt, nullptr);
    m.Disconnect();
    EXPECT_EQ(m.stmt, nullptr);
}

TEST_F(MySqlNative, ErrorsCarryTheCodeAndVersions) {
    EXPECT_FALSE(m.Execute(L"selec 1", false, false));
    EXPECT_NE(m.lastError.find(L"Error (1064)"), std::wstring::npos) << EncodeUtf8(m.lastError);
    EXPECT_NE(m.lastError.find(L"\nClient: "), std::wstring::npos);
    EXPECT_NE(m.lastError.find(L"\nServer: "), std::wstring::npos);
    TExecMsgArr errs;
    std::wstring bad = L"select * fro qv_t";
    m.SyntaxCheck(bad.c_str(), int(bad.size()), errs);
    ASSERT_EQ(errs.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this demands the exact
    // prefix, spacing included.
    EXPECT_EQ(errs[0].errMsg.rfind(L"Code 1064,    ", 0), 0u) << EncodeUtf8(errs[0].errMsg);
}

TEST_F(MySqlNative, QuietRunsKeepTheServersMessageAndCode) {
    struct Case {
        const wchar_t* sql;
        int code;
        const wchar_t* text;
    };
    const Case cases[] = {
        {L"SELECT * FROM qv_no_such_table", 1146, L"doesn't exist"},
        {L"SELECT qv_no_such_function(1)", 1305, L"does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.sql));
        // The run is quiet, yet the message and the numeric code must still be left on the manager
        // for the caller to read.
        EXPECT_FALSE(ExecSql(m, c.sql, true, nullptr, {}));
        EXPECT_NE(m.lastError.find(c.text), std::wstring::npos) << EncodeUtf8(m.lastError);
        EXPECT_EQ(m.lastErrCode, c.code);
    }
}

TEST_F(MySqlNative, DescribePreparesOnly) {
    ASSERT_TRUE(m.ExecNonQuery(L"drop table if exists qv_d"));
    ASSERT_TRUE(
        m.ExecNonQuery(L"create table qv_d(a decimal(10,2) not null, b bit(1), c bit(8), d varchar(20), e longtext)"));
    TDescArr d;
    ASSERT_TRUE(m.Describe(L"select * from qv_d", d)) << EncodeUtf8(m.lastError);
    ASSERT_EQ(d.size(), 5u);
    EXPECT_EQ(d[0].typeName, L"DECIMAL(10,2)");
    EXPECT_EQ(d[0].precision, 10);
    EXPECT_EQ(d[0].rawStorage, rsDECIMALSTR);
    EXPECT_FALSE(d[0].isNull);
    // The width decides the storage: bit(1) is a single bit value, bit(8) a bit string.
    EXPECT_EQ(d[1].rawStorage, rsBIT);
    EXPECT_EQ(d[2].rawStorage, rsBITSTR);
    EXPECT_EQ(d[3].rawStorage, rsWCHAR);
    EXPECT_EQ(d[4].colKind, 1);
    EXPECT_EQ(d[4].rawSize, 4000);
    EXPECT_EQ(d[3].dataSource, L"qvtest.qv_d.d");
    TDescArr none;
    // The insert is valid, as the other columns accept NULL, so running it would have added a row.
    // The count of 0 below proves that it was not run.
    EXPECT_FALSE(m.Describe(L"insert into qv_d(a) values (1)", none));
    EXPECT_EQ(ExecQueryText(m, L"select count(*) from qv_d"), L"0");
}

TEST_F(MySqlNative, CancelRunsKillQueryOnASecondConnection) {
    // StmtCancel is called from another thread because this one is blocked in Execute. The 300 ms
    // pause gives the query time to start, since a cancel sent earlier would find nothing to stop.
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        m.StmtCancel();
    });
    auto t0 = std::chrono::steady_clock::now();
    // The result is not checked; what counts is how soon the call returns.
    m.Execute(L"select sleep(20)", true, false);
    // The thread must be joined before it goes out of scope, as destroying a joinable std::thread
    // ends the program.
    canceller.join();
    // Without the cancel the query would take 20 seconds, so a limit of 10 separates the two
    // outcomes with room for a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
    EXPECT_TRUE(m.connected);
    EXPECT_EQ(ExecQueryText(m, L"select 5"), L"5");
}

TEST_F(MySqlNative, LostConnectionIsDetected) {
    // The id is read while the session is alive, because the killer needs it and a lost session
    // can no longer be asked.
    std::wstring id = IntToW(long(m.ConnectionId()));
    TMySqlNative killer(dbMySql);
    ASSERT_TRUE(killer.Connect(conn));
    ASSERT_TRUE(killer.KillSession(id)) << EncodeUtf8(killer.lastError);
    // The loss is noticed by the next statement, which fails, marks the manager as disconnected
    // and raises exactly one tray notice.
    EXPECT_FALSE(m.Execute(L"select 1", false, false));
    EXPECT_FALSE(m.connected);
    EXPECT_EQ(trays, std::vector<std::wstring>{kLostConnection});
    EXPECT_TRUE(m.Reconnect());
    EXPECT_EQ(ExecQueryText(m, L"select 3"), L"3");
}

TEST_F(MySqlNative, CloneUsesTheCurrentDatabase) {
    // The database is changed by a statement, not through conn, so a clone that merely reused the
    // original connection data would end up in the wrong one.
    ASSERT_TRUE(m.ExecNonQuery(L"use qvtest2"));
    EXPECT_EQ(m.GetContextDb(), L"qvtest2");
    auto c = m.Clone(false);
    ASSERT_TRUE(c->connected);
    EXPECT_EQ(c->GetContextDb(), L"qvtest2");
}

// The host's live handle, as the target passes it: the manager runs on the host's session (its
// variables are the host's), never closes it, and lets it go when the target has none.
TEST_F(MySqlNative, TheHostsHandleIsAdoptedAndLeftOpen) {
    // A user variable exists only within its session, so reading it through the adopting manager
    // proves that both share one connection.
    ASSERT_TRUE(m.ExecNonQuery(L"set @qv_host = 41"));
    TFakeDbTarget t;
    t.handle = reinterpret_cast<uintptr_t>(m.Conn());
    TMySqlNative a(dbMySql);
    ASSERT_TRUE(a.Intercept(&t, false)) << EncodeUtf8(a.lastError);
    EXPECT_TRUE(a.connected && a.intercepted);
    EXPECT_EQ(a.ConnectionId(), m.ConnectionId());
    EXPECT_EQ(ExecQueryText(a, L"select @qv_host + 1"), L"42");
    EXPECT_NE(a.GetServerVsn(), 0u);
    // The host hands over another handle: the statement is made anew on it.
    {
        // This manager closes its connection at the end of the block, so a must be moved back to
        // the first handle before then; otherwise it would be left on a closed one.
        TMySqlNative other(dbMySql);
        ASSERT_TRUE(other.Connect(conn)) << EncodeUtf8(other.lastError);
        ASSERT_TRUE(a.Prepare(L"select 1", false));
        EXPECT_EQ(a.stmt->mysql, m.Conn());
        t.handle = reinterpret_cast<uintptr_t>(other.Conn());
        ASSERT_TRUE(a.Intercept(&t, false));
        EXPECT_EQ(a.stmt, nullptr);
        EXPECT_EQ(a.ConnectionId(), other.ConnectionId());
        ASSERT_TRUE(a.Prepare(L"select 1", false));
        EXPECT_EQ(a.stmt->mysql, other.Conn());
        t.handle = reinterpret_cast<uintptr_t>(m.Conn());
        ASSERT_TRUE(a.Intercept(&t, false));
    }
    a.Disconnect();
    EXPECT_FALSE(a.connected || a.intercepted);
    EXPECT_EQ(ExecQueryText(m, L"select @qv_host"), L"41") << "the host's session lives on";

    ASSERT_TRUE(a.Intercept(&t, false));
    t.handle = 0;
    EXPECT_FALSE(a.Intercept(&t, false));
    EXPECT_FALSE(a.connected || a.intercepted);
    EXPECT_EQ(ExecQueryText(m, L"select @qv_host"), L"41");

    // A handle that does not answer (never connected) is not adopted.
    st_mysql* dead = m.client->my.mysql_init(nullptr);
    ASSERT_NE(dead, nullptr);
    t.handle = reinterpret_cast<uintptr_t>(dead);
    EXPECT_FALSE(a.Intercept(&t, false));
    EXPECT_FALSE(a.connected || a.intercepted);
    m.client->my.mysql_close(dead);

    // Its own connection afterwards, and the host's handle is still the host's.
    ASSERT_TRUE(a.Connect(conn)) << EncodeUtf8(a.lastError);
    EXPECT_NE(a.ConnectionId(), m.ConnectionId());
    a.Disconnect();
    EXPECT_EQ(ExecQueryText(m, L"select @qv_host"), L"41");
}

// The version the client reports, replaced in the next case; in the client's own convention.
unsigned long fakeVersion;
TMySqlClient::ulong_t QV_MYSQL_API FakeServerVersion(st_mysql*) { return fakeVersion; }
const char* QV_MYSQL_API FakeServerInfo(st_mysql*) { return fakeVersion == 50036 ? "5.0.36-log" : "5.0.37"; }

// A server known to crash on syntax checks (its version as the client reports it is replaced
// here: no such server runs) is refused with the warning naming its version; the next one is not.
TEST_F(MySqlNative, ServersThatCrashOnSyntaxChecksAreRefusedWithAWarning) {
    std::vector<std::wstring> warnings;
    DbUiHooks().showWarning = [&](const std::wstring& t) { warnings.push_back(t); };
    // A reference, so the assignments below change the entries the manager calls. The real ones
    // are saved first and restored before Disconnect.
    auto& my = m.client->my;
    const auto realVersion = my.mysql_get_server_version;
    const auto realInfo = my.mysql_get_server_info;
    my.mysql_get_server_version = FakeServerVersion;
    my.mysql_get_server_info = FakeServerInfo;
    // The neighbouring version comes first, while the warning list is still empty, so the single
    // warning counted later can only stem from 50036.
    fakeVersion = 50037;
    EXPECT_TRUE(m.CanSyntaxCheck());
    EXPECT_TRUE(warnings.empty());
    fakeVersion = 50036;
    EXPECT_FALSE(m.CanSyntaxCheck());
    my.mysql_get_server_version = realVersion;
    my.mysql_get_server_info = realInfo;
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0],
              L"You are connected to MySQL server version 5.0.36-log."
              L"\nThis MySQL server version has a critical bug that can cause MySQL server to crash "
              L"while performing SQL syntax checks."
              L"\nTo avoid this, Quorvane's real-time automatic syntax checking features will be "
              L"disabled.");
    m.Disconnect();
    EXPECT_TRUE(m.CanSyntaxCheck()) << "not connected: nothing to refuse";
}

TEST(MySqlTypes, NamesLayoutsAndVersions) {
    EXPECT_EQ(MySqlTypeName(253, false, true), L"VARBINARY");
    EXPECT_EQ(MySqlTypeName(3, true, false), L"INT UNSIGNED");
    // The unsigned flag adds a suffix to the integer type but not to this one.
    EXPECT_EQ(MySqlTypeName(5, true, false), L"DOUBLE");
    EXPECT_EQ(MySqlTypeName(245, false, false), L"<unknown>");
    EXPECT_EQ(MySqlVersionText(50730), L"5.7.30");
    EXPECT_EQ(MySqlVersionText(80021), L"8.0.21");
    // The number is major * 10000 + minor * 100 + patch: 10.11.6 gives 100000 + 1100 + 6 = 101106.
    // Leading zeros do not matter, a "5.5.5-" prefix is skipped in favour of the version behind
    // it, and a missing patch counts as 0. Text without a version gives 0, as does a minor of 123,
    // which does not fit its two digits.
    const std::pair<const wchar_t*, unsigned long> texts[] = {{L"10.11.6-MariaDB-0+deb12u1", 101106},
                                                              {L"10.11.000006-MariaDB", 101106},
                                                              {L"5.5.5-10.3.39-MariaDB", 100339},
                                                              {L"8.0.21", 80021},
                                                              {L"5.7", 50700},
                                                              {L"MariaDB", 0},
                                                              {L"", 0},
                                                              {L"10.123.1", 0}};
    for (const auto& [text, v] : texts) EXPECT_EQ(MySqlVersionOfText(text), v) << EncodeUtf8(text);
    // The sizes are tested on both sides of each boundary: 88 up to 49999, 96 from 50000 to 50129,
    // and 104 from 50130.
    EXPECT_EQ(MySqlBindLayout(49999, TMySqlAbi::Win64).size, 88);
    EXPECT_EQ(MySqlBindLayout(50000, TMySqlAbi::Win64).size, 96);
    EXPECT_EQ(MySqlBindLayout(50129, TMySqlAbi::Win64).size, 96);
    EXPECT_EQ(MySqlBindLayout(50130, TMySqlAbi::Win64).size, 104);
    // A 32-bit client is only known in the newest layout: an older one is refused, not guessed.
    EXPECT_TRUE(MySqlBindLayoutKnown(49999, TMySqlAbi::Win64));
    EXPECT_FALSE(MySqlBindLayoutKnown(50129, TMySqlAbi::Win32));
    EXPECT_TRUE(MySqlBindLayoutKnown(50130, TMySqlAbi::Win32));
    EXPECT_EQ(MySqlRawSize(12, 19), 36);
    EXPECT_EQ(MySqlRawId(246), 254);
}

} // namespace

} // namespace qv
