// The ODBC manager through the driver manager against the PostgreSQL, MariaDB and SQLite
// drivers (scripts/servers.sh), and diagnostics of kinds without a server from recordings.
#include "DbTestEnv.h"
#include "SqliteFile.h"
#include "db/DbHelpers.h"
#include "db/DbText.h"
#include "db/OdbcClient.h"
#include "db/OdbcDBM.h"
#include "db/OdbcServer.h"
#include "db/HostAccess.h"
#include "db/tests/FakeDbTarget.h"
#include "db/DbValues.h"
#include "foundation/prefs/PrefTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <cstdio>
#include <fstream>
#include <thread>

namespace qv {

namespace {

struct OdbcTarget {
    const char* name;
    TDbType type;
    const wchar_t* driver;
};

TDbConnInfo OdbcConn(const OdbcTarget& t) {
    TDbConnInfo c = t.type == dbPostgre ? PgConnInfo() : t.type == dbMySql ? MyConnInfo() : TDbConnInfo();
    c.dbType = t.type;
    c.dcType = dcOdbc;
    c.driver = t.driver;
    if (t.type == dbSqlite) c.dbName = SqliteTempFile("qv_odbc_test.db");
    return c;
}

class Odbc : public ::testing::TestWithParam<OdbcTarget> {
protected:
    void SetUp() override {
        DbUiHooks().showError = [this](const std::wstring& t, bool) { shown.push_back(t); };
        m = std::make_unique<TOdbcDBM>(GetParam().type);
        ASSERT_TRUE(m->Connect(OdbcConn(GetParam()))) << EncodeUtf8(m->lastError);
    }
    void TearDown() override { DbUiHooks() = TDbUiHooks(); }
    std::unique_ptr<TOdbcDBM> m;
    std::vector<std::wstring> shown;
};

TEST_P(Odbc, ExecuteFetchDescribeRoundTrip) {
    // The password has ";", "=" and "}": it reached the driver through braces.
    ASSERT_TRUE(m->ExecNonQuery(L"drop table if exists qv_o"));
    ASSERT_TRUE(m->ExecNonQuery(L"create table qv_o(id int, name varchar(20), amount decimal(10,2))"));
    // The SQLite driver splits surrogate pairs of statement text; it gets a BMP character.
    const std::wstring word = GetParam().type == dbSqlite ? L"a\u00E4" : L"a\U0001F600";
    ASSERT_TRUE(m->ExecNonQuery(L"insert into qv_o values (1, '" + word + L"', 12.50)")) << EncodeUtf8(m->lastError);
    ASSERT_TRUE(m->ExecNonQuery(L"insert into qv_o values (2, null, null)")) << EncodeUtf8(m->lastError);
    bool ok = false;
    std::wstring text = ExecQueryText(*m, L"select id, name, amount from qv_o order by id", &ok);
    EXPECT_TRUE(ok) << EncodeUtf8(m->lastError);
    EXPECT_EQ(text, L"1\t" + word + (GetParam().type == dbSqlite ? L"\t12.5" : L"\t12.50") + L"\r\n2\t\t");
    auto t = ExecQueryTable(*m, L"select name from qv_o order by id", 0);
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->CellIsNull(0, 0));
    EXPECT_TRUE(t->CellIsNull(0, 1));
    TDescArr d;
    ASSERT_TRUE(m->Describe(L"select id, name, amount from qv_o", d)) << EncodeUtf8(m->lastError);
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[1].colName, L"name");
    if (GetParam().type != dbSqlite) {
        EXPECT_EQ(d[2].rawStorage, rsDECIMALSTR);
    }
}

TEST_P(Odbc, DescribedColumnsAreReadAsTheirCType) {
    // A bigint beyond 32 bits and a date: read through the described C type, not the SQL type
    // (SQL bigint -5 is no C type; C -25 is).
    const bool lite = GetParam().type == dbSqlite;
    ASSERT_TRUE(m->ExecNonQuery(L"drop table if exists qv_ct"));
    ASSERT_TRUE(m->ExecNonQuery(L"create table qv_ct(big bigint, d date, r real)")) << EncodeUtf8(m->lastError);
    ASSERT_TRUE(m->ExecNonQuery(L"insert into qv_ct values (1099511627781, '1999-12-31', 1.5)"))
        << EncodeUtf8(m->lastError);
    ASSERT_TRUE(m->Execute(L"select big, d, r from qv_ct", false, false)) << EncodeUtf8(m->lastError);
    TDescArr d;
    ASSERT_TRUE(m->DescribeCols(d, 0, 0, nullptr));
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].rawTypeId, -25);
    EXPECT_EQ(d[0].rawStorage, rsINT64);
    if (!lite) {
        EXPECT_EQ(d[1].rawTypeId, 91);
        EXPECT_EQ(d[1].rawStorage, rsDATE);
    }
    uint32_t cnt = 1;
    ASSERT_TRUE(m->Fetch(cnt));
    TRawData raw;
    ASSERT_EQ(m->GetColumnData(1, d[0], raw), 0) << EncodeUtf8(m->lastError);
    size_t pos = 0;
    const uint8_t* p = nullptr;
    int32_t len = 0;
    ASSERT_TRUE(RawReadCell(raw, pos, p, len));
    ASSERT_EQ(len, 8);
    int64_t v = 0;
    std::memcpy(&v, p, 8);
    EXPECT_EQ(v, 1099511627781LL);
    m->StmtClose(true);
}

// The connection dialog's lists come from the driver manager through the entry table: the
// drivers the test machine registers are there, each in the form the dialog offers.
TEST(OdbcLists, TheDriverManagerListsItsDriversAndSources) {
    std::vector<std::wstring> drivers, sources, none;
    ReadOdbcLists(2, drivers);
#ifndef _WIN32
    // unixODBC lists the drivers of the test servers' odbcinst.ini; Wine's odbc32 lists those
    // of its registry, which a fresh prefix may not hold.
    EXPECT_NE(std::find(drivers.begin(), drivers.end(), L"Driver={SQLite3}"), drivers.end());
#endif
    for (const std::wstring& d : drivers) {
        SCOPED_TRACE(EncodeUtf8(d));
        EXPECT_EQ(d.rfind(L"Driver={", 0), 0u);
        EXPECT_EQ(d.back(), L'}');
    }
    ReadOdbcLists(1, sources);
    for (const std::wstring& s : sources) EXPECT_EQ(s.rfind(L"DSN=", 0), 0u) << EncodeUtf8(s);
    ReadOdbcLists(0, none);
    EXPECT_TRUE(none.empty());
}

TEST(OdbcTypes, SqlTypesMapToCTypesAndStorages) {
    struct Case {
        int sqlType;
        bool uns;
        int size;
        int cType;
        TRawStorage st;
    };
    const Case cases[] = {
        {4, false, 4, -16, rsINT32},        {4, true, 4, -18, rsUINT32},
        {5, true, 2, -17, rsUINT16},        {-6, false, 1, -26, rsINT8},
        {-5, true, 8, -27, rsUINT64},       {-5, false, 8, -25, rsINT64},
        {6, false, 8, 8, rsDOUBLE},         {7, false, 4, 7, rsFLOAT},
        {9, false, 6, 91, rsDATE},          {9, false, 16, 93, rsDATETIME},
        {11, false, 16, 93, rsDATETIME},    {10, false, 6, 92, rsTIME},
        {-154, false, 12, 16384, rsTIME},   {-155, false, 20, 16385, rsDATETIMETZ},
        {-152, false, 0, -8, rsWCHAR},      {-10, false, 0, -8, rsWCHAR},
        {-98, false, 0, -2, rsBINARY},      {-4, false, 0, -2, rsBINARY},
        {-81, false, 4, -81, rsINTERVAL},   {-83, false, 4, -83, rsINTERVALDS},
        {-92, false, 4, -92, rsINTERVALDS}, {-11, false, 16, -11, rsGUID},
        {-7, false, 1, -7, rsBIT},          {12, false, 20, 1, rsCHAR},
        {2, false, 10, 1, rsCHAR},          {-1, false, 0, 1, rsCHAR},
        {16, false, 1, 1, rsCHAR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sqlType);
        const int ct = TOdbcDBM::SqlTypeToRawId(c.sqlType, c.uns, c.size);
        EXPECT_EQ(ct, c.cType);
        EXPECT_EQ(TOdbcDBM::RawIdToStorageId(ct), c.st);
    }
    EXPECT_EQ(TOdbcDBM::RawIdToStorageId(-93), rsTEXTBINARY);
}

TEST(OdbcTypes, StoragesBindAsCTypesAndParametersAsSqlTypes) {
    struct Case {
        TRawStorage st;
        int cType;
        int sqlType;
    };
    const Case cases[] = {
        {rsWCHAR, -8, -9},        {rsCHAR, 1, 12},    {rsDECIMALSTR, 1, 12}, {rsBINARY, -2, -2},
        {rsTEXTBINARY, 1, 12},    {rsUINT8, -28, -6}, {rsINT16, -15, 5},     {rsUINT16, -17, 5},
        {rsINTERVALYM, -16, 4},   {rsUINT32, -18, 4}, {rsINT64, -25, -5},    {rsUINT64, -27, -5},
        {rsFLOAT, 7, 7},          {rsDOUBLE, 8, 8},   {rsBITSTR, -7, -7},    {rsBOOL, -7, -7},
        {rsDATE, 91, 91},         {rsTIME, 92, 92},   {rsDATETIME, 93, 93},  {rsDATETIMETZ, 16385, -2},
        {rsINTERVALDS, -89, -89}, {rsGUID, -11, -11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.st));
        EXPECT_EQ(TOdbcDBM::RawIdFromStorageId(c.st), c.cType);
        EXPECT_EQ(TOdbcDBM::RawIdToTypeId(c.cType), c.sqlType);
    }
}

TEST_P(Odbc, SyntaxCheckPreparesWithoutRunning) {
    ASSERT_TRUE(m->ExecNonQuery(L"drop table if exists qv_s"));
    ASSERT_TRUE(m->ExecNonQuery(L"create table qv_s(a int)"));
    TExecMsgArr errs;
    std::wstring good = L"insert into qv_s values (1)";
    m->SyntaxCheck(good.c_str(), int(good.size()), errs);
    EXPECT_EQ(ExecQueryText(*m, L"select count(*) from qv_s"), L"0");
    // Only drivers that prepare on the server see a syntax error without running the text; the
    // MariaDB and SQLite drivers defer the prepare and report nothing here.
    if (GetParam().type != dbPostgre) return;
    std::wstring bad = L"selec * fro qv_s";
    errs.clear();
    EXPECT_GE(m->SyntaxCheck(bad.c_str(), int(bad.size()), errs), 1);
    ASSERT_FALSE(errs.empty());
    EXPECT_EQ(errs[0].errType, 0);
    EXPECT_EQ(errs[0].errMsg.find(L"[unixODBC]"), std::wstring::npos) << EncodeUtf8(errs[0].errMsg);
}

TEST_P(Odbc, ErrorsAreReportedWithState) {
    EXPECT_FALSE(m->Execute(L"select * from qv_no_such_table", false, false));
    EXPECT_NE(m->lastError.find(L"\nSQL State: "), std::wstring::npos) << EncodeUtf8(m->lastError);
    EXPECT_EQ(shown.size(), 1u);
}

// A connection made again replaces the session in the list rather than adding one;
// disconnecting deletes it, and the next connection lists one again, on which statements are made.
TEST_P(Odbc, TheSessionListHoldsTheCurrentSessionOnly) {
    ASSERT_EQ(m->server->sess.count(), 1);
    ASSERT_TRUE(m->Connect(OdbcConn(GetParam()))) << EncodeUtf8(m->lastError);
    ASSERT_EQ(m->server->sess.count(), 1);
    EXPECT_EQ(m->server->sess[0], m->server->ses);
    m->Disconnect();
    EXPECT_EQ(m->server->sess.count(), 0);
    EXPECT_EQ(m->server->ses, nullptr);
    EXPECT_EQ(m->stmt, nullptr);
    EXPECT_FALSE(m->Prepare(L"select 1", false)) << "no session, no statement";
    ASSERT_TRUE(m->Connect(OdbcConn(GetParam()))) << EncodeUtf8(m->lastError);
    ASSERT_EQ(m->server->sess.count(), 1);
    ASSERT_TRUE(m->Prepare(L"select 1", false));
    EXPECT_EQ(m->stmt->hSes, m->server->ses->hSes);
    EXPECT_EQ(ExecQueryText(*m, L"select 1"), L"1");
}

INSTANTIATE_TEST_SUITE_P(Drivers, Odbc,
                         ::testing::Values(OdbcTarget{"PostgreSQL", dbPostgre, L"PostgreSQL Unicode"},
                                           OdbcTarget{"MariaDB", dbMySql, L"MariaDB Unicode"},
                                           OdbcTarget{"SQLite", dbSqlite, L"SQLite3"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The driver writes the file the test names in its temporary folder, not a file of that
// name somewhere else (under Wine, the Windows name read as a Unix one in the working folder).
TEST(OdbcSqlite, TheDatabaseFileIsWhereTheTestNamedIt) {
    const std::string file = testing::TempDir() + "qv_odbc_where.db";
    std::remove(file.c_str());
    TOdbcDBM m(dbSqlite);
    ASSERT_TRUE(m.Connect(SqliteFileConnInfo(file))) << EncodeUtf8(m.lastError);
    ASSERT_TRUE(m.ExecNonQuery(L"create table qv_where(i int)")) << EncodeUtf8(m.lastError);
    m.Disconnect();
    EXPECT_TRUE(std::filesystem::exists(file)) << file;
    std::remove(file.c_str());
}

// A SQLite file that another connection holds locked: a statement waits for the lock no longer
// than the command time-out (the driver's own busy wait is 100 s), and fails with the lock's
// error.
TEST(OdbcSqlite, AStatementWaitsForAnotherConnectionsLockOnlyTheCommandTimeOut) {
    DbUiHooks().showError = [](const std::wstring&, bool) {};
    TDbConnInfo c = OdbcConn({"SQLite", dbSqlite, L"SQLite3"});
    c.dbName = SqliteTempFile("qv_odbc_locked.db");
    TOdbcDBM holder(dbSqlite), waiter(dbSqlite);
    ASSERT_TRUE(holder.Connect(c)) << EncodeUtf8(holder.lastError);
    ASSERT_TRUE(holder.ExecNonQuery(L"create table if not exists qv_lock(i int)")) << EncodeUtf8(holder.lastError);
    c.FtimeOut2 = 1;
    ASSERT_TRUE(waiter.Connect(c)) << EncodeUtf8(waiter.lastError);
    ASSERT_TRUE(holder.ExecNonQuery(L"begin exclusive")) << EncodeUtf8(holder.lastError);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(waiter.ExecNonQuery(L"insert into qv_lock values (1)"));
    const auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_GE(took, std::chrono::milliseconds(900));
    EXPECT_LT(took, std::chrono::seconds(10)) << "the lock was waited for past the command time-out";
    EXPECT_NE(waiter.lastError.find(L"locked"), std::wstring::npos) << EncodeUtf8(waiter.lastError);
    EXPECT_TRUE(holder.ExecNonQuery(L"rollback"));
    DbUiHooks() = TDbUiHooks();
}

// The host's own connection handle, as the target passes it: the manager works on that very
// connection (a temporary table is seen only there), never ends it, and follows the host when
// it hands over another handle or none.
TEST(OdbcHostHandle, TheManagerWorksOnTheHostsConnectionAndLeavesItOpen) {
    DbUiHooks().showError = [](const std::wstring&, bool) {};
    TDbConnInfo c = OdbcConn({"SQLite", dbSqlite, L"SQLite3"});
    TOdbcDBM host(dbSqlite), host2(dbSqlite);
    ASSERT_TRUE(host.Connect(c) && host2.Connect(c)) << EncodeUtf8(host.lastError);
    ASSERT_TRUE(host.ExecNonQuery(L"create temp table qv_host_only(v int)"));
    ASSERT_TRUE(host.ExecNonQuery(L"insert into qv_host_only values (7)"));
    ASSERT_TRUE(host2.ExecNonQuery(L"create temp table qv_host_only(v int)"));
    ASSERT_TRUE(host2.ExecNonQuery(L"insert into qv_host_only values (8)"));

    TFakeDbTarget t;
    t.timeout = 30;
    t.handle = reinterpret_cast<uintptr_t>(host.server->ses->hSes);
    TOdbcDBM m(dbSqlite);
    EXPECT_FALSE(m.Intercept(nullptr, false)) << "no target, nothing to adopt";
    ASSERT_TRUE(m.Intercept(&t, false)) << EncodeUtf8(m.lastError);
    EXPECT_TRUE(m.connected && m.intercepted);
    ASSERT_EQ(m.server->sess.count(), 1);
    EXPECT_EQ(m.server->sess[0], m.server->ses);
    EXPECT_TRUE(m.server->ses->is_inter);
    EXPECT_EQ(m.server->timeQuery, 31) << "the target's command time-out";
    EXPECT_EQ(ExecQueryText(m, L"select v from qv_host_only"), L"7");
    ASSERT_TRUE(m.Prepare(L"select v from qv_host_only", false));

    // The host works on another connection now: the prepared statement is made anew on it.
    t.handle = reinterpret_cast<uintptr_t>(host2.server->ses->hSes);
    ASSERT_TRUE(m.Intercept(&t, false));
    EXPECT_EQ(m.server->sess.count(), 1) << "the adopted session takes the new handle";
    ASSERT_TRUE(m.Prepare(L"select v from qv_host_only", false));
    EXPECT_EQ(m.stmt->hSes, host2.server->ses->hSes);
    EXPECT_EQ(ExecQueryText(m, L"select v from qv_host_only"), L"8");

    m.Disconnect();
    EXPECT_FALSE(m.connected || m.intercepted);
    EXPECT_EQ(m.server->sess.count(), 0);
    EXPECT_EQ(m.server->ses, nullptr);
    EXPECT_TRUE(host2.IsConnected()) << "an adopted handle is never disconnected";
    EXPECT_EQ(ExecQueryText(host2, L"select v from qv_host_only"), L"8");

    // The target lets its handle go: so does the manager.
    ASSERT_TRUE(m.Intercept(&t, false));
    t.handle = 0;
    EXPECT_FALSE(m.Intercept(&t, false));
    EXPECT_FALSE(m.connected || m.intercepted);
    EXPECT_EQ(ExecQueryText(host, L"select v from qv_host_only"), L"7");
    // An own connection after the adopted one: the host's handle stays the host's.
    ASSERT_TRUE(m.Connect(c)) << EncodeUtf8(m.lastError);
    EXPECT_FALSE(m.intercepted);
    ASSERT_EQ(m.server->sess.count(), 1) << "the adopted session was deleted for the own one";
    EXPECT_FALSE(m.server->ses->is_inter);
    EXPECT_EQ(ExecQueryText(m, L"select count(*) from sqlite_temp_master"), L"0");
    EXPECT_TRUE(host.IsConnected());
    DbUiHooks() = TDbUiHooks();
}

TEST(OdbcHostHandle, AccessFilesAreConnectedToWithTheirNameQuoted) {
    struct Case {
        const wchar_t* path;
        bool accdb;
        const wchar_t* want;
    };
    const Case cases[] = {
        {L"C:\\db\\Sales.accdb", true, L"DRIVER={Microsoft Access Driver (*.mdb, *.accdb)};DBQ=C:\\db\\Sales.accdb;"},
        {L"C:\\db\\Old.mdb", false, L"DRIVER={Microsoft Access Driver (*.mdb)};DBQ=C:\\db\\Old.mdb;"},
        // A name cannot add attributes of its own to the connection.
        {L"C:\\x;UID=admin.mdb", false, L"DRIVER={Microsoft Access Driver (*.mdb)};DBQ={C:\\x;UID=admin.mdb};"},
        {L"C:\\a}b.mdb", false, L"DRIVER={Microsoft Access Driver (*.mdb)};DBQ={C:\\a}}b.mdb};"},
    };
    for (const Case& c : cases) EXPECT_EQ(AccessConnStr(c.path, c.accdb), c.want);
    EXPECT_EQ(ConnStrValue(AccessConnStr(L"C:\\x;UID=admin.mdb", false), L"DBQ"), L"C:\\x;UID=admin.mdb");
    EXPECT_EQ(ConnStrValue(AccessConnStr(L"C:\\x;UID=admin.mdb", false), L"UID"), L"");
}

// The chunked reader and the catalogue functions, through the PostgreSQL and SQLite drivers.
class OdbcLong : public Odbc {
protected:
    // One cell of the current row read as text, nullopt for NULL.
    std::optional<std::u16string> Text(int col, TRawStorage st = rsWCHAR) {
        TDescRec d;
        d.rawStorage = st;
        TRawData raw;
        EXPECT_EQ(m->GetColumnData(col, d, raw), 0) << EncodeUtf8(m->lastError);
        size_t pos = 0;
        const uint8_t* p = nullptr;
        int32_t len = 0;
        EXPECT_TRUE(RawReadCell(raw, pos, p, len));
        EXPECT_EQ(pos, raw.size());
        if (len < 0) return std::nullopt;
        if (st == rsWCHAR) { // cell data need not be aligned for char16_t
            std::u16string w(size_t(len) / 2, u'\0');
            if (!w.empty()) std::memcpy(w.data(), p, w.size() * 2);
            return w;
        }
        return std::u16string(p, p + len); // bytes, one per unit
    }
    std::vector<std::wstring> Column(int col) {
        std::vector<std::wstring> out;
        for (;;) {
            uint32_t cnt = 1;
            if (!m->Fetch(cnt)) break;
            auto t = Text(col);
            out.push_back(t ? Utf16ToWide(t->data(), t->size()) : L"(null)");
        }
        return out;
    }
    bool Sqlite() const { return GetParam().type == dbSqlite; }
};

TEST_P(OdbcLong, LongValuesAreReadInChunks) {
    // 5001 characters are 10002 bytes of UTF-16: two full chunks and a part; 5000 bytes of binary
    // are one full chunk and a part.
    const std::wstring sql =
        Sqlite() ? L"select replace(hex(zeroblob(5000)), '00', '\u00E4') || 'z', null, '', "
                   L"cast(replace(hex(zeroblob(2500)), '00', 'ab') as blob), 'q'"
        : GetParam().type == dbMySql
            ? L"select concat(repeat('\u00E4', 5000), 'z'), null, '', unhex(repeat('6162', 2500)), 'q'"
            : L"select repeat('\u00E4', 5000) || 'z', null::text, ''::text, convert_to(repeat('ab', 2500), 'UTF8'), "
              L"'q'";
    ASSERT_TRUE(m->Execute(sql, false, false)) << EncodeUtf8(m->lastError);
    uint32_t cnt = 1;
    ASSERT_TRUE(m->Fetch(cnt));
    auto longText = Text(1);
    ASSERT_TRUE(longText);
    EXPECT_EQ(longText->size(), 5001u);
    EXPECT_EQ(*longText, std::u16string(5000, u'\u00E4') + u"z");
    EXPECT_FALSE(Text(2));
    auto empty = Text(3);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    std::u16string ab;
    for (int i = 0; i < 2500; ++i) ab += u"ab";
    EXPECT_EQ(Text(4, rsBINARY), ab);
    EXPECT_EQ(Text(5), u"q");
    // Cells append behind what the buffer holds already.
    TRawData raw{1, 2, 3};
    TDescRec d;
    EXPECT_EQ(m->GetColumnData(5, d, raw), 0); // read before: the driver has no more data
    ASSERT_EQ(raw.size(), 4u);                 // a NULL cell of one byte
    EXPECT_EQ(raw[0], 1);
    EXPECT_EQ(RawCellLen(raw.data() + 3), -1);
    // Without a statement nothing is read.
    m->StmtClose(true);
    TRawData none;
    EXPECT_EQ(m->GetColumnData(1, d, none), 1);
}

TEST_P(OdbcLong, TimestampsAreStoredInTheirRawForm) {
    const std::wstring sql =
        Sqlite() ? L"select '2024-02-29 13:45:10'" : L"select timestamp '2024-02-29 13:45:10.25', date '1999-12-31'";
    ASSERT_TRUE(m->Execute(sql, false, false)) << EncodeUtf8(m->lastError);
    uint32_t cnt = 1;
    ASSERT_TRUE(m->Fetch(cnt));
    struct Case {
        int col;
        TRawStorage st;
        const wchar_t* iso;
    };
    std::vector<Case> cases = {{1, rsDATETIME, Sqlite() ? L"2024-02-29T13:45:10" : L"2024-02-29T13:45:10.25"}};
    if (!Sqlite()) cases.push_back({2, rsDATE, L"1999-12-31"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.col);
        TDescRec d;
        d.rawStorage = c.st;
        TRawData raw;
        ASSERT_EQ(m->GetColumnData(c.col, d, raw), 0) << EncodeUtf8(m->lastError);
        size_t pos = 0;
        const uint8_t* p = nullptr;
        int32_t len = 0;
        ASSERT_TRUE(RawReadCell(raw, pos, p, len));
        TSQLDateTime v;
        EXPECT_EQ(v.ReadFromBuffer(p, size_t(len)), size_t(len));
        EXPECT_EQ(SQLDateTimeToIso(v), c.iso);
    }
}

TEST_P(OdbcLong, CatalogueFunctions) {
    ASSERT_TRUE(m->ExecNonQuery(L"drop table if exists qv_cc"));
    ASSERT_TRUE(m->ExecNonQuery(L"drop table if exists qv_cp"));
    ASSERT_TRUE(m->ExecNonQuery(L"create table qv_cp(id int primary key)"));
    ASSERT_TRUE(m->ExecNonQuery(L"create table qv_cc(id int, p int references qv_cp(id))"));
    ASSERT_TRUE(m->CatalogQuery(qtObjects, nullptr, nullptr, L"qv_cp", nullptr)) << EncodeUtf8(m->lastError);
    EXPECT_EQ(Column(3), std::vector<std::wstring>{L"qv_cp"});
    ASSERT_TRUE(m->CatalogQuery(qtColumns, nullptr, nullptr, L"qv_cc", nullptr)) << EncodeUtf8(m->lastError);
    EXPECT_EQ(Column(4), (std::vector<std::wstring>{L"id", L"p"}));
    // The table's own keys name the referred table; the keys referring to a table name their own.
    ASSERT_TRUE(m->CatalogQuery(qtJoins, nullptr, nullptr, L"qv_cc", L" ")) << EncodeUtf8(m->lastError);
    EXPECT_EQ(Column(3), std::vector<std::wstring>{L"qv_cp"});
    ASSERT_TRUE(m->CatalogQuery(qtJoins, nullptr, nullptr, L"qv_cp", nullptr)) << EncodeUtf8(m->lastError);
    EXPECT_EQ(Column(7), std::vector<std::wstring>{L"qv_cc"});
    EXPECT_FALSE(m->CatalogQuery(qtDDL, nullptr, nullptr, L"qv_cp", nullptr));
}

INSTANTIATE_TEST_SUITE_P(Drivers, OdbcLong,
                         ::testing::Values(OdbcTarget{"PostgreSQL", dbPostgre, L"PostgreSQL Unicode"},
                                           OdbcTarget{"MariaDB", dbMySql, L"MariaDB Unicode"},
                                           OdbcTarget{"SQLite", dbSqlite, L"SQLite3"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OdbcTimes, DriverStructuresRoundTrip) {
    TSQLDateTime v = IsoToSQLDateTime(L"2024-02-29T13:45:10.123456789+05:30");
    struct Case {
        TRawStorage st;
        int size;
        const wchar_t* iso;
    };
    const Case cases[] = {
        {rsDATE, 6, L"2024-02-29"},
        {rsTIME, 6, L"T13:45:10"},
        {rsTIME, 12, L"T13:45:10.123456789"},
        {rsDATETIME, 12, L"2024-02-29T13:45:10"},
        {rsDATETIME, 16, L"2024-02-29T13:45:10.123456789"},
        {rsDATETIMETZ, 20, L"2024-02-29T13:45:10.123456789+05:30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.iso));
        uint8_t buf[20];
        std::memset(buf, 0xCC, sizeof buf);
        TOdbcDBM::RawTimeFromWinTime(v, buf, c.st, c.size);
        EXPECT_EQ(SQLDateTimeToIso(TOdbcDBM::RawTimeToWinTime(buf, c.st, c.size)), c.iso);
    }
    EXPECT_EQ(TOdbcDBM::RawTimeToWinTime(nullptr, rsDATE, 6).dtType, 0);
}

TEST(OdbcMariaDB, MultipleResultsAndRowCounts) {
    TOdbcDBM m(dbMySql);
    ASSERT_TRUE(m.Connect(OdbcConn({"", dbMySql, L"MariaDB Unicode"}))) << EncodeUtf8(m.lastError);
    ASSERT_TRUE(m.ExecNonQuery(L"drop procedure if exists qv_two"));
    ASSERT_TRUE(m.ExecNonQuery(L"create procedure qv_two() begin select 1 as a; select 'b' as b; end"));
    std::vector<std::wstring> got;
    TExecMsgArr msgs;
    EXPECT_TRUE(ExecSql(m, L"call qv_two()", true, &msgs, [&](std::unique_ptr<TTableData>& t) {
        got.push_back(t->GetCell(0, 0));
        return false;
    })) << EncodeUtf8(m.lastError);
    EXPECT_EQ(got, (std::vector<std::wstring>{L"1", L"b"}));
}

TEST(OdbcDiagnostics, RecordedTextsOfKindsWithoutAServer) {
    std::ifstream f(std::string(QV_TEST_DATA_DIR) + "/recorded_odbc_diagnostics.tsv");
    ASSERT_TRUE(f) << "recorded_odbc_diagnostics.tsv missing";
    auto unescape = [](std::string s) {
        std::string r;
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
                r += '\n';
                ++i;
            } else if (s[i] == '\\' && s.compare(i, 4, "\\x01") == 0) {
                r += '\x01';
                i += 3;
            } else
                r += s[i];
        }
        return r;
    };
    std::string line;
    int cases = 0;
    while (std::getline(f, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> col;
        size_t p = 0, q;
        while ((q = line.find('\t', p)) != std::string::npos) {
            col.push_back(line.substr(p, q - p));
            p = q + 1;
        }
        col.push_back(line.substr(p));
        ASSERT_EQ(col.size(), 7u) << line;
        SCOPED_TRACE(line);
        TDbType t = col[0] == "DB2" ? dbDB2 : col[0] == "SybASE" ? dbSybASE : dbNetezza;
        std::wstring text = DecodeUtf8(unescape(col[2]));
        EOdbcError e(nullptr, text, std::stoi(col[1]));
        DecodeOdbcDiag(int(t) + 1, e);
        EXPECT_EQ(e.isWarning, std::stoi(col[3]));
        EXPECT_EQ(e.errLine, std::stoi(col[4]));
        EXPECT_EQ(e.errPos, std::stoi(col[5]));
        EXPECT_EQ(e.message, col[6] == "=" ? text : DecodeUtf8(unescape(col[6])));
        ++cases;
    }
    EXPECT_EQ(cases, 7);
}

TEST(OdbcClientCheck, RaiseLevelsAndHandleErrors) {
    TOdbcClient c;
    c.disp = &TOdbcClient::table[odExecute];
    c.raiseLvl = -1;
    EXPECT_EQ(c.CheckRes(-2), -2);
    EXPECT_EQ(c.CheckRes(-1), -1);
    c.raiseLvl = 0;
    EXPECT_EQ(c.CheckRes(1), 1);
    EXPECT_EQ(c.CheckRes(100), 100);
    try {
        c.CheckRes(-2);
        FAIL();
    } catch (const EDbError& e) {
        EXPECT_EQ(e.message, L"SQL_INVALID_HANDLE");
    }
    try {
        c.CheckRes(99);
        FAIL();
    } catch (const EDbError& e) {
        EXPECT_EQ(e.message, L"SQL_NEED_DATA");
    }
}

// An answer that is no ODBC result code is a failure, never a success: Wine's odbc32 answers 5 to
// every call when the system has no driver manager, and each statement then "succeeded".
TEST(OdbcClientCheck, AnAnswerThatIsNoOdbcResultIsAFailure) {
    TOdbcClient c;
    c.disp = &TOdbcClient::table[odExecDirect];
    try {
        c.CheckRes(5);
        FAIL() << "5 passed as a success";
    } catch (const EDbError& e) {
        EXPECT_EQ(e.message, L"SQLExecDirectW answered 5, which is no ODBC result");
    }
    // The first environment handle: the driver manager itself cannot be used.
    c.disp = &TOdbcClient::table[odAlloc];
    c.lastAllocType = SQL_HANDLE_ENV_;
    try {
        c.CheckRes(5);
        FAIL() << "5 passed as a success";
    } catch (const EDbError& e) {
        EXPECT_EQ(e.message.rfind(L"The ODBC driver manager cannot be used: SQLAllocHandle answered 5", 0), 0u)
            << EncodeUtf8(e.message);
    }
    c.raiseLvl = -1; // the caller checks the raw answer itself
    EXPECT_EQ(c.CheckRes(5), 5);
}

} // namespace

} // namespace qv
