// SQL literals proven on the real servers: every value is fetched into the store, written back
// as the literal of its cell, fetched again, and must come back byte for byte: the same
// storage kind, the same cell. One table of cases per server family; each runs through the
// native client and through ODBC.
#include "DbTestEnv.h"
#include "SqliteFile.h"
#include "db/MySqlNative.h"
#include "db/OdbcDBM.h"
#include "db/PgNative.h"
#include "db/TableData.h"
#include "foundation/TextCodec.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qv {

namespace {

// One column type and the values (server expressions) stored in it.
struct TLitCase {
    const char* name;
    const wchar_t* type;
    std::vector<std::wstring> values;
};

struct TLitTarget {
    const char* name;
    TDbType db;
    TDcType dc;
    const wchar_t* driver;          // ODBC only
    std::vector<TRawStorage> kinds; // the storage kinds the client gives the cases
};

std::unique_ptr<TDBManager> Connect(const TLitTarget& t) {
    TDbConnInfo c = t.db == dbPostgre ? PgConnInfo() : t.db == dbMySql ? MyConnInfo() : TDbConnInfo();
    c.dbType = t.db;
    c.dcType = t.dc;
    std::unique_ptr<TDBManager> m;
    if (t.dc == dcPgLib)
        m = std::make_unique<TPGNative>(t.db);
    else if (t.dc == dcMySql)
        m = std::make_unique<TMySqlNative>(t.db);
    else {
        c.driver = t.driver;
        if (t.db == dbSqlite) c.dbName = SqliteTempFile("qv_literals.db");
        m = std::make_unique<TOdbcDBM>(t.db);
    }
    EXPECT_TRUE(m->Connect(c)) << EncodeUtf8(m->lastError);
    return m;
}

// The rows of a query, fetched whole into a store.
std::unique_ptr<TTableData> Query(TDBManager& m, const std::wstring& sql) {
    TDbLock lock(m);
    m.lastError.clear();
    auto t = std::make_unique<TTableData>(&m);
    EXPECT_TRUE(m.Execute(sql, true, false)) << EncodeUtf8(sql) << ": " << EncodeUtf8(m.lastError);
    EXPECT_TRUE(t->FetchAll(0)) << EncodeUtf8(sql) << ": " << EncodeUtf8(m.lastError);
    EXPECT_FALSE(t->fetchFailed) << EncodeUtf8(t->fetchError);
    m.StmtClose(false);
    return t;
}

void Exec(TDBManager& m, const std::wstring& sql) {
    EXPECT_TRUE(m.ExecNonQuery(sql)) << EncodeUtf8(sql) << ": " << EncodeUtf8(m.lastError);
}

std::string CellBytes(TBaseTableData& t, int nCol, int nRow) {
    const uint8_t* p = t.CellAt(nCol, nRow);
    const int32_t len = TBaseTableData::CellLen(p);
    return len < 0 ? std::string("<NULL>")
                   : std::string(reinterpret_cast<const char*>(TBaseTableData::CellData(p)), size_t(len));
}

// Stores every value of the case, reads them into a store, writes each cell back as its literal
// and reads the copies; returns the storage kind seen.
TRawStorage RoundTrip(TDBManager& m, TDbType db, const TLitCase& c) {
    Exec(m, L"drop table if exists qv_lit");
    Exec(m, std::wstring(L"create table qv_lit (id int, v ") + c.type + L")");
    for (size_t i = 0; i < c.values.size(); ++i)
        Exec(m, L"insert into qv_lit (id, v) values (" + std::to_wstring(i) + L", " + c.values[i] + L")");
    auto sent = Query(m, L"select v from qv_lit order by id");
    if (sent->ColsCnt() != 1 || sent->RowsCnt() != int(c.values.size())) {
        ADD_FAILURE() << "the values did not come back: " << sent->RowsCnt() << " rows";
        return rsCHAR;
    }
    for (int r = 0; r < sent->RowsCnt(); ++r) {
        const std::wstring lit = sent->GetCellScriptValue(0, r, db);
        Exec(m, L"insert into qv_lit (id, v) values (" + std::to_wstring(1000 + r) + L", " + lit + L")");
    }
    auto back = Query(m, L"select v from qv_lit where id >= 1000 order by id");
    EXPECT_EQ(back->RowsCnt(), sent->RowsCnt());
    EXPECT_EQ(back->cols[0].rawStorage, sent->cols[0].rawStorage);
    for (int r = 0; r < std::min(back->RowsCnt(), sent->RowsCnt()); ++r) {
        SCOPED_TRACE(EncodeUtf8(c.values[size_t(r)]) + " written as " + EncodeUtf8(sent->GetCellScriptValue(0, r, db)));
        EXPECT_EQ(CellBytes(*back, 0, r), CellBytes(*sent, 0, r));
        EXPECT_EQ(back->CompareCells(0, r, *sent, 0, r, 0), 0);
    }
    return sent->cols[0].rawStorage;
}

std::wstring Repeat(const std::wstring& s, int n) {
    std::wstring r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

// ---- PostgreSQL ---------------------------------------------------------------------------------

const std::vector<TLitCase>& PgCases() {
    static const std::vector<TLitCase> cases = {
        {"text",
         L"text",
         {L"'plain'", L"''", L"NULL", L"'O''Brien'", L"E'back\\\\slash \\\\'' end'", L"E'a\\nb\\tc\\rd\\fe\\bf'",
          L"E'\\x01\\x1f ctl'", L"'" + Repeat(L"long text ", 1200) + L"'", L"'\u00E9\u20AC\U0001F600 \U0001F600'",
          L"'--''; drop table qv_lit; --'"}},
        {"varchar", L"varchar(40)", {L"'x'", L"''", L"E'\\\\'"}},
        {"bytea", L"bytea", {L"'\\x'::bytea", L"'\\x00015c27ff'::bytea", L"NULL"}},
        {"smallint", L"smallint", {L"-32768", L"32767", L"NULL"}},
        {"int", L"int", {L"-2147483648", L"0"}},
        {"bigint", L"bigint", {L"-9223372036854775808", L"9223372036854775807"}},
        {"numeric 38", L"numeric(38,0)", {L"12345678901234567890123456789012345678", L"-1", L"0"}},
        {"numeric scale", L"numeric(38,10)", {L"-1234567890123456789012345678.0123456789", L"0.5"}},
        {"numeric free", L"numeric", {L"'NaN'", L"-0.000001", L"1e30"}},
        {"real", L"real", {L"1.1", L"-3.4e38", L"'NaN'"}},
        {"double",
         L"double precision",
         {L"0.1", L"0.1 + 0.2", L"-2.2250738585072014e-308", L"'Infinity'", L"'-Infinity'"}},
        {"boolean", L"boolean", {L"true", L"false", L"NULL"}},
        {"date", L"date", {L"'2020-02-29'", L"'0001-01-01'"}},
        {"time", L"time(6)", {L"'12:34:56.789012'", L"'00:00:00'"}},
        {"timestamp", L"timestamp(6)", {L"'2020-01-02 03:04:05.123456'", L"'1999-12-31 23:59:59'"}},
        {"timestamptz", L"timestamptz", {L"'2020-01-02 03:04:05.5+05:30'", L"'2020-07-01 12:00:00Z'"}},
        {"interval",
         L"interval",
         {L"'1 year 2 mons 3 days 04:05:06.5'", L"'-3 days'", L"'00:00:00.000001'", L"'-1 year -2 mons'"}},
        {"uuid", L"uuid", {L"'6b29fc40-ca47-1067-b31d-00dd010662da'"}},
        {"bit", L"bit(12)", {L"B'000000000101'", L"B'111111111111'"}},
        {"varbit", L"varbit", {L"B'0011'", L"B'11'", L"B'" + Repeat(L"1", 70) + L"'", L"B''"}},
    };
    return cases;
}

class PgLiterals : public ::testing::TestWithParam<TLitTarget> {};

TEST_P(PgLiterals, EveryValueComesBackFromItsLiteral) {
    const auto m = Connect(GetParam());
    // A zone of its own: time stamps with zone come back in it both times.
    Exec(*m, L"set TimeZone = 'Asia/Kolkata'");
    std::set<int> kinds;
    for (const TLitCase& c : PgCases()) {
        SCOPED_TRACE(c.name);
        kinds.insert(RoundTrip(*m, GetParam().db, c));
    }
    Exec(*m, L"drop table if exists qv_lit");
    for (const TRawStorage k : GetParam().kinds) EXPECT_TRUE(kinds.count(k)) << "kind " << int(k) << " not reached";
}

INSTANTIATE_TEST_SUITE_P(Clients, PgLiterals,
                         ::testing::Values(TLitTarget{"Native",
                                                      dbPostgre,
                                                      dcPgLib,
                                                      nullptr,
                                                      {rsWCHAR, rsBINARY, rsINT16, rsINT32, rsINT64, rsFLOAT, rsDOUBLE,
                                                       rsBOOL, rsDATE, rsTIME, rsDATETIME, rsDATETIMETZ, rsINTERVALSTR,
                                                       rsDECIMALSTR}},
                                           TLitTarget{"Odbc",
                                                      dbPostgre,
                                                      dcOdbc,
                                                      L"PostgreSQL Unicode",
                                                      {rsWCHAR, rsBINARY, rsINT16, rsINT32, rsINT64, rsFLOAT, rsDOUBLE,
                                                       rsDATE, rsTIME, rsDATETIME, rsGUID, rsDECIMALSTR}}),
                         [](const auto& info) { return std::string(info.param.name); });

// PostgreSQL reads plain '...' literals with standard_conforming_strings: a backslash is a
// plain character there, and a literal that escaped it would store it twice.
TEST(PgLiteralsBackslash, StandardConformingStringsKeepsTheText) {
    const auto m = Connect(TLitTarget{"Native", dbPostgre, dcPgLib, nullptr, {}});
    Exec(*m, L"set standard_conforming_strings = on");
    const wchar_t* texts[] = {L"'a\\b'", L"'c\\nd'", L"'\\'''"}; // a\b, c\nd, \'
    for (const wchar_t* text : texts) {
        auto t = Query(*m, std::wstring(L"select ") + text + L"::text, length(" + text + L")");
        ASSERT_EQ(t->RowsCnt(), 1);
        const std::wstring lit = t->GetCellScriptValue(0, 0, dbPostgre);
        auto back = Query(*m, L"select " + lit + L" = " + text + L", length(" + lit + L")");
        ASSERT_EQ(back->RowsCnt(), 1) << EncodeUtf8(lit);
        EXPECT_EQ(back->GetCell(0, 0), L"True") << EncodeUtf8(lit);
        EXPECT_EQ(back->GetCell(1, 0), t->GetCell(1, 0)) << EncodeUtf8(lit);
    }
}

// ---- MariaDB -----------------------------------------------------------------------------------

const std::vector<TLitCase>& MyCases() {
    static const std::vector<TLitCase> cases = {
        {"varchar",
         L"varchar(200) character set utf8mb4",
         {L"'plain'", L"''", L"NULL", L"'O''Brien'", L"'back\\\\slash \\\\'' end'", L"'a\\nb\\tc\\rd\\Ze\\0f'",
          L"concat('a', char(1), 'b', char(31))", L"'\u00E9\u20AC\U0001F600'", L"'--''; drop table qv_lit; --'"}},
        {"text", L"text character set utf8mb4", {L"repeat('long text ', 1200)", L"''"}},
        {"latin1", L"varchar(20) character set latin1", {L"'caf\u00E9'", L"'a\\\\b'"}},
        {"varbinary", L"varbinary(20)", {L"x''", L"x'00015C27FF'", L"NULL"}},
        {"blob", L"blob", {L"x'0102'"}},
        {"tinyint", L"tinyint", {L"-128", L"127"}},
        {"tinyint unsigned", L"tinyint unsigned", {L"255"}},
        {"smallint", L"smallint", {L"-32768"}},
        {"smallint unsigned", L"smallint unsigned", {L"65535"}},
        {"int", L"int", {L"-2147483648"}},
        {"int unsigned", L"int unsigned", {L"4294967295"}},
        {"bigint", L"bigint", {L"-9223372036854775808", L"9223372036854775807"}},
        {"bigint unsigned", L"bigint unsigned", {L"18446744073709551615"}},
        {"float", L"float", {L"1.1", L"-3.4e38"}},
        {"double", L"double", {L"0.1", L"0.1 + 0.2", L"-2.2250738585072014e-308"}},
        {"decimal 38", L"decimal(38,0)", {L"12345678901234567890123456789012345678", L"-1"}},
        {"decimal scale", L"decimal(38,10)", {L"-1234567890123456789012345678.0123456789", L"0.5"}},
        {"bit", L"bit(12)", {L"b'000000000101'", L"b'111111111111'"}},
        {"bit 1", L"bit(1)", {L"b'1'", L"b'0'"}},
        {"date", L"date", {L"'2020-02-29'", L"'1000-01-01'"}},
        {"time", L"time(6)", {L"'12:34:56.789012'", L"'00:00:00'"}},
        {"datetime", L"datetime(6)", {L"'2020-01-02 03:04:05.123456'", L"'1999-12-31 23:59:59'"}},
        {"timestamp", L"timestamp(3) null", {L"'2020-01-02 03:04:05.125'"}},
    };
    return cases;
}

class MyLiterals : public ::testing::TestWithParam<TLitTarget> {};

std::vector<TRawStorage> MyKinds() {
    return {rsWCHAR,  rsBINARY, rsINT8,   rsUINT8, rsINT16,  rsUINT16, rsINT32, rsUINT32,   rsINT64,
            rsUINT64, rsFLOAT,  rsDOUBLE, rsBIT,   rsBITSTR, rsDATE,   rsTIME,  rsDATETIME, rsDECIMALSTR};
}

TEST_P(MyLiterals, EveryValueComesBackFromItsLiteral) {
    const auto m = Connect(GetParam());
    std::set<int> kinds;
    for (const TLitCase& c : MyCases()) {
        SCOPED_TRACE(c.name);
        kinds.insert(RoundTrip(*m, GetParam().db, c));
    }
    Exec(*m, L"drop table if exists qv_lit");
    for (const TRawStorage k : GetParam().kinds) EXPECT_TRUE(kinds.count(k)) << "kind " << int(k) << " not reached";
}

INSTANTIATE_TEST_SUITE_P(Clients, MyLiterals,
                         ::testing::Values(TLitTarget{"Native", dbMySql, dcMySql, nullptr, MyKinds()},
                                           TLitTarget{"Odbc", dbMySql, dcOdbc, L"MariaDB Unicode", MyKinds()}),
                         [](const auto& info) { return std::string(info.param.name); });

// Dates and times no date-time parts hold: every row is fetched (none stops the fetch), each
// shows as the server writes it, and its literal stores the same value again.
TEST(ServerTexts, ValuesNoCellPartsHoldComeBackAsTheServerWritesThem) {
    struct TCase {
        TLitTarget target;
        TLitCase values;
        std::vector<std::wstring> shown;
    };
    const TCase cases[] = {
        {{"PostgreSQL", dbPostgre, dcPgLib, nullptr, {}},
         {"date", L"date", {L"'2020-02-29'", L"'infinity'", L"'-infinity'", L"'0044-03-15 BC'", L"'10000-01-01'"}},
         {L"2020-02-29", L"infinity", L"-infinity", L"0044-03-15 BC", L"10000-01-01"}},
        {{"PostgreSQL", dbPostgre, dcPgLib, nullptr, {}},
         {"timestamp",
          L"timestamp",
          {L"'infinity'", L"'0044-03-15 10:00:00 BC'", L"'12345-06-07 08:09:10'", L"'2020-01-02 03:04:05'"}},
         {L"infinity", L"0044-03-15 10:00:00 BC", L"12345-06-07 08:09:10", L"2020-01-02 03:04:05"}},
        {{"PostgreSQL", dbPostgre, dcPgLib, nullptr, {}},
         {"time", L"time", {L"'23:59:59'", L"'24:00:00'"}},
         {L"23:59:59", L"24:00:00"}},
        // Bit strings are their digits: "0011" and "11" are two values, a long one no number.
        {{"PostgreSQL", dbPostgre, dcPgLib, nullptr, {}},
         {"varbit", L"varbit", {L"B'0011'", L"B'11'", L"B'" + std::wstring(70, L'1') + L"'"}},
         {L"0011", L"11", std::wstring(70, L'1')}},
        {{"MariaDB", dbMySql, dcMySql, nullptr, {}},
         {"time",
          L"time",
          {L"'12:00:00'", L"timediff('2020-01-01 00:00:00', '2020-01-01 01:02:03')", L"'100:00:00'", L"'838:59:59'",
           L"'-838:59:59'", L"'24:30:00'"}},
         {L"12:00:00", L"-01:02:03", L"100:00:00", L"838:59:59", L"-838:59:59", L"24:30:00"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.target.name) + " " + c.values.name);
        const auto m = Connect(c.target);
        RoundTrip(*m, c.target.db, c.values);
        auto t = Query(*m, L"select v from qv_lit where id < 1000 order by id");
        ASSERT_EQ(t->RowsCnt(), int(c.shown.size()));
        for (int r = 0; r < t->RowsCnt(); ++r) EXPECT_EQ(t->GetCell(0, r), c.shown[size_t(r)]);
        Exec(*m, L"drop table if exists qv_lit");
    }
}

// ---- SQLite through ODBC ----------------------------------------------------------------------

TEST(SqliteLiterals, EveryValueComesBackFromItsLiteral) {
    // The SQLite driver splits surrogate pairs of statement text: its text cases stay in the BMP.
    const std::vector<TLitCase> cases = {
        {"text",
         L"text",
         {L"'plain'", L"''", L"NULL", L"'O''Brien'", L"'back\\slash'", L"'a' || char(10) || 'b' || char(9)",
          L"'\u00E9\u20AC'", L"'" + Repeat(L"long text ", 1200) + L"'", L"'--''; drop table qv_lit; --'"}},
        {"integer", L"integer", {L"-9223372036854775808", L"9223372036854775807", L"0"}},
        {"real", L"real", {L"0.1", L"0.1 + 0.2", L"-1.5e300"}},
        {"blob", L"blob", {L"x''", L"x'00015C27FF'"}},
        {"numeric", L"numeric(10,2)", {L"12.5", L"-0.25"}},
        {"date", L"date", {L"'2020-02-29'"}},
        {"timestamp", L"timestamp", {L"'2020-01-02 03:04:05.125'", L"'2020-01-02 03:04:05'"}},
    };
    const auto m = Connect(TLitTarget{"Odbc", dbSqlite, dcOdbc, L"SQLite3", {}});
    std::set<int> kinds;
    for (const TLitCase& c : cases) {
        SCOPED_TRACE(c.name);
        kinds.insert(RoundTrip(*m, dbSqlite, c));
    }
    for (const TRawStorage k : {rsWCHAR, rsBINARY, rsINT64, rsDOUBLE})
        EXPECT_TRUE(kinds.count(k)) << "kind " << int(k) << " not reached";
    Exec(*m, L"drop table if exists qv_lit");
}

// SQLite keeps any value in any column: in one without a declared type, and values that are no
// date or number in a DATE, DATETIME or NUMERIC column, each shows as it is stored, and its
// literal stores it again.
TEST(SqliteLiterals, ValuesOfAnyTypeInAnyColumnShowAsStored) {
    const auto m = Connect(TLitTarget{"Odbc", dbSqlite, dcOdbc, L"SQLite3", {}});
    Exec(*m, L"drop table if exists qv_any");
    Exec(*m, L"create table qv_any (id integer, u, d date, t datetime, n numeric)");
    Exec(*m, L"insert into qv_any values (1, 'text', 'not a date', 'soon', 'abc')");
    Exec(*m, L"insert into qv_any values (2, 42, '2020-02-29', '2020-01-02 03:04:05', 12.5)");
    Exec(*m, L"insert into qv_any values (3, 'x' || char(10) || 'y', '', 'later', '12abc')");
    auto t = Query(*m, L"select u, d, t, n from qv_any order by id");
    const std::vector<std::vector<std::wstring>> want = {{L"text", L"not a date", L"soon", L"abc"},
                                                         {L"42", L"2020-02-29", L"2020-01-02 03:04:05", L"12.5"},
                                                         {L"x\ny", L"", L"later", L"12abc"}};
    ASSERT_EQ(t->RowsCnt(), 3);
    Exec(*m, L"insert into qv_any values (4, x'41ff00', null, null, null)");
    auto blob = Query(*m, L"select u from qv_any where id = 4");
    EXPECT_EQ(blob->GetCell(0, 0), L"0x41FF00"); // a blob in it shows its bytes
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(t->GetCell(c, r), want[size_t(r)][size_t(c)]) << r << ":" << c;
    Exec(*m, L"drop table if exists qv_any");
    for (const TLitCase& c : {TLitCase{"untyped", L"", {L"'text'", L"x'00015C27FF'", L"''"}},
                              TLitCase{"date", L"date", {L"'not a date'", L"'2020-02-29'"}}}) {
        SCOPED_TRACE(c.name);
        RoundTrip(*m, dbSqlite, c);
    }
    Exec(*m, L"drop table if exists qv_lit");
}

// ---- Kinds these clients never fetch --------------------------------------------------------

// Cells of the kinds that other clients produce (8-bit text, text bytes, ODBC intervals, GUIDs,
// bits, Booleans into other types) are set in a store of no connection, written as literals
// into a column of the nearest type, read back, and compared by value with the cell.
struct TKindCase {
    const char* name;
    TRawStorage kind;
    int colLen;
    std::wstring value;     // set with SetCell
    const wchar_t* type;    // the server column
    const wchar_t* shownAs; // the fetched text when the kinds compare only as text; null: CompareCells
};

void KindRoundTrips(TDBManager& m, TDbType db, const std::vector<TKindCase>& cases) {
    for (const TKindCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTableData cell(nullptr);
        TDescRec d;
        d.colName = L"v";
        d.rawStorage = c.kind;
        d.colLen = c.colLen;
        d.isNull = true;
        cell.cols.push_back(d);
        cell.SetCell(0, cell.AddRow(), TVariant(c.value));
        const std::wstring lit = cell.GetCellScriptValue(0, 0, db);
        SCOPED_TRACE(EncodeUtf8(lit));
        Exec(m, L"drop table if exists qv_lit");
        Exec(m, std::wstring(L"create table qv_lit (v ") + c.type + L")");
        Exec(m, L"insert into qv_lit (v) values (" + lit + L")");
        auto back = Query(m, L"select v from qv_lit");
        ASSERT_EQ(back->RowsCnt(), 1);
        if (c.shownAs)
            EXPECT_EQ(back->GetCell(0, 0), c.shownAs);
        else
            EXPECT_EQ(back->CompareCells(0, 0, cell, 0, 0, 0), 0) << EncodeUtf8(back->GetCell(0, 0));
    }
    Exec(m, L"drop table if exists qv_lit");
}

TEST(PgLiteralKinds, CellsOfOtherClientsComeBackFromTheirLiterals) {
    const auto m = Connect(TLitTarget{"Native", dbPostgre, dcPgLib, nullptr, {}});
    const std::wstring ctl = std::wstring(L"a'\\b") + wchar_t(10) + wchar_t(1) + L"c";
    KindRoundTrips(*m, dbPostgre,
                   {
                       {"8-bit text", rsCHAR, 0, ctl, L"text", nullptr},
                       {"8-bit empty", rsCHAR, 0, L"", L"text", nullptr},
                       {"text bytes", rsTEXTBINARY, 0, L"0x00FF27", L"bytea", nullptr},
                       {"odbc interval", rsINTERVAL, 0, L"3 days 04:05:06", L"interval", nullptr},
                       {"day-second interval", rsINTERVALDS, 0, L"-32 01:02:03", L"interval", nullptr},
                       {"year-month interval", rsINTERVALYM, 0, L"-1-2", L"interval", nullptr},
                       {"guid", rsGUID, 0, L"{6B29FC40-CA47-1067-B31D-00DD010662DA}", L"uuid",
                        L"6b29fc40-ca47-1067-b31d-00dd010662da"},
                       {"unsigned 64", rsUINT64, 0, L"18446744073709551615", L"numeric(20)", nullptr},
                       {"bit into bit", rsBIT, 0, L"1", L"bit(1)", L"1"},
                       {"bit into boolean", rsBIT, 0, L"1", L"boolean", nullptr},
                       {"boolean", rsBOOL, 0, L"false", L"boolean", nullptr},
                       {"bits", rsBITSTR, 12, L"000000000101", L"bit(12)", L"000000000101"},
                   });
}

TEST(MyLiteralKinds, CellsOfOtherClientsComeBackFromTheirLiterals) {
    const auto m = Connect(TLitTarget{"Native", dbMySql, dcMySql, nullptr, {}});
    Exec(*m, L"set time_zone = '+00:00'"); // the instant of a zone's time shows in UTC
    const std::wstring ctl = std::wstring(L"a'\\b") + wchar_t(10) + wchar_t(1) + wchar_t(26) + wchar_t(0) + L"c";
    KindRoundTrips(
        *m, dbMySql,
        {
            {"8-bit text", rsCHAR, 0, ctl, L"varchar(40) character set utf8mb4", nullptr},
            {"text bytes", rsTEXTBINARY, 0, L"0x005C27", L"varbinary(10)", nullptr},
            {"boolean", rsBOOL, 0, L"true", L"tinyint(1)", nullptr},
            {"wide text", rsWCHAR, 0, L"\U0001F600'\\", L"varchar(10) character set utf8mb4", nullptr},
            {"guid", rsGUID, 0, L"{6B29FC40-CA47-1067-B31D-00DD010662DA}", L"char(36)",
             L"6B29FC40-CA47-1067-B31D-00DD010662DA"},
            {"date time zone", rsDATETIMETZ, 0, L"2020-01-02 03:04:05 +05:30", L"datetime", L"2020-01-01 21:34:05"},
        });
}

} // namespace

} // namespace qv
