// The ADO.NET manager against the add-in stand-in: every slot reaches the add-in with the
// arguments the interface fixes, the add-in choice and the joins of the host's connection,
// the Management Studio warnings, and the SetConnCallback export over fixture memory with bad
// pointers.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>

#include "db/DbUnit.h"
#include "db/DbValues.h"
#include "db/TableData.h"
#include "db/win/AdoNetDBM.h"
#include "db/tests/FakeDbTarget.h"
#include "foundation/TextCodec.h"
#include "tools/adonetstandin/AdoNetStandIn.h"

namespace qv {

namespace {

using FakeAdoTarget = TFakeDbTarget;

class AdoNetTest : public ::testing::Test {
protected:
    TAdoNetStandIn addin;
    std::vector<int> createdClasses;
    std::vector<std::wstring> warnings;
    bool giveObject = true;

    void SetUp() override {
        AdoNetCreateObject() = [this](const GUID& cls, TComClient&) -> IDbManager* {
            for (int i = 0; i < 4; ++i)
                if (IsEqualGUID(cls, CLSID_AdoNetManagers[i])) createdClasses.push_back(i);
            if (!giveObject) return nullptr;
            addin.AddRef();
            return &addin;
        };
        DbUiHooks().showWarning = [this](const std::wstring& t) { warnings.push_back(t); };
        DbUiHooks().showError = [](const std::wstring&, bool) {};
    }
    void TearDown() override {
        DbUiHooks().showWarning = nullptr;
        DbUiHooks().showError = nullptr;
        delete addin.lastClone;
    }
    TDbConnInfo Conn(const std::wstring& dll) {
        TDbConnInfo c;
        c.dbType = dbSqlServer;
        c.dcType = dcAdoNet;
        c.connStr = L"Data Source=srv;User ID=sa;Password=Secret7";
        c.dll = dll;
        c.FtimeOut2 = 30;
        return c;
    }
    std::vector<std::wstring> Calls() {
        std::vector<std::wstring> c;
        c.swap(addin.calls);
        return c;
    }
};

using Calls_ = std::vector<std::wstring>;

} // namespace

TEST_F(AdoNetTest, FactoryMakesTheAdoNetManager) {
    auto dbm = CreateDBManager(dbSqlServer, dcAdoNet);
    ASSERT_NE(dynamic_cast<TAdoNetDBM*>(dbm.get()), nullptr);
    EXPECT_EQ(dbm->dcType, dcAdoNet);
}

TEST_F(AdoNetTest, ConnectSendsTheProviderPartsAndLogFlag) {
    {
        TAdoNetDBM m(dbSqlServer);
        ASSERT_TRUE(m.Connect(Conn(L"System.Data.SqlClient.SqlClientFactory, System.Data")));
        EXPECT_TRUE(m.connected);
        EXPECT_EQ(createdClasses, std::vector<int>{0});
        EXPECT_EQ(Calls(), (Calls_{L"Connect(Data Source=srv;User ID=sa;Password=Secret7|1|System.Data|"
                                   L"System.Data.SqlClient.SqlClientFactory|-1)",
                                   L"SetCommandTimeout(30)", L"GetServerVersion()"}));
        EXPECT_EQ(m.ServerVsn, (15u << 16) + 2u);
        EXPECT_EQ(m.stmt_txt.find(L"Secret7"), std::wstring::npos); // the password stays out of statement texts
        m.Disconnect();
        EXPECT_EQ(Calls(), (Calls_{L"Disconnect()", L"CloseCommand(0)"}));
    }
    {
        // No ", " in the setting: the whole text is the class; quiet: log flag 0; refused: Disconnect.
        TAdoNetDBM m(dbSqlServer);
        addin.connectOk = 0;
        TNoLog quiet(m);
        EXPECT_FALSE(m.Connect(Conn(L"Npgsql.NpgsqlFactory")));
        EXPECT_EQ(Calls(), (Calls_{L"Connect(Data Source=srv;User ID=sa;Password=Secret7|1||Npgsql.NpgsqlFactory|0)",
                                   L"Disconnect()"}));
    }
    {
        // A failing call: the error names the call, never the connection string's password.
        TAdoNetDBM m(dbSqlServer);
        addin.connectOk = 1;
        addin.fail["Connect"] = E_ACCESSDENIED;
        EXPECT_FALSE(m.Connect(Conn(L"P")));
        EXPECT_NE(m.lastError.find(L"Connect"), std::wstring::npos) << EncodeUtf8(m.lastError);
        EXPECT_EQ(m.lastError.find(L"Secret7"), std::wstring::npos);
        EXPECT_EQ(m.stmt_txt.find(L"Secret7"), std::wstring::npos);
        addin.fail.clear();
    }
    EXPECT_EQ(addin.refs, 1); // every manager released its reference
}

TEST_F(AdoNetTest, StatementSlotsForwardTheirArguments) {
    TAdoNetDBM m(dbSqlServer);
    ASSERT_TRUE(m.Connect(Conn(L"P, A")));
    Calls();

    EXPECT_TRUE(m.Prepare(L"select a from t where b = @b0", false));
    EXPECT_EQ(Calls(), (Calls_{L"CloseCommand(0)", L"Prepare(select a from t where b = @b0|30)"}));

    wchar_t value[] = L"abc";
    TOdbcBindRec b;
    b.ParNumber = 1;
    b.ValueType = SQL_C_WCHAR_;
    b.ParValue = value;
    b.BufLen = 6;
    b.ColSize = 3;
    EXPECT_TRUE(m.Bind(&b));
    b.ParNumber = 2;
    b.ParValue = nullptr;
    b.ValueType = SQL_C_SLONG_;
    EXPECT_TRUE(m.Bind(&b));
    EXPECT_EQ(Calls(), (Calls_{L"BindParam(@b0|1|ptr|6|3)",
                               L"BindParam(@b1|" + std::to_wstring(int(rsINT32) + 256) + L"|null|6|3)"}));

    // A refused bind records the add-in's messages as the error.
    addin.bindStatus = 5;
    addin.messages = {{L"Parameter @b2 has no type", 1, false}};
    b.ParNumber = 3;
    EXPECT_FALSE(m.Bind(&b));
    EXPECT_EQ(m.lastError, L"Parameter @b2 has no type");
    addin.bindStatus = 0;
    Calls();

    int cells[4];
    TOdbcDefRec d;
    d.ColNumber = 1;
    d.TargetType = SQL_C_SLONG_;
    d.TargetValue = cells;
    d.BufLen = 4;
    d.RowSize = 48;
    EXPECT_TRUE(m.Define(&d));
    d.ColNumber = 3;
    d.TargetType = SQL_C_WCHAR_;
    d.BufLen = 40;
    EXPECT_TRUE(m.Define(&d));
    EXPECT_EQ(Calls(), (Calls_{L"DefineColumn(ptr|0|48|" + std::to_wstring(int(rsINT32)) + L")",
                               L"DefineColumn(ptr|40|2|" + std::to_wstring(int(rsWCHAR)) + L")"}));

    EXPECT_TRUE(m.Execute());
    addin.fetchDelivered = 37;
    uint32_t cnt = 100;
    EXPECT_FALSE(m.Fetch(cnt)); // fewer than asked: the last block
    EXPECT_EQ(cnt, 37u);
    addin.fetchDelivered = 10;
    cnt = 10;
    EXPECT_TRUE(m.Fetch(cnt));
    EXPECT_TRUE(m.ExecuteBuf(L"--prepared--", true, 3));
    EXPECT_TRUE(m.Execute(L"update t set a = 1", false, true));
    m.StmtCancel();
    EXPECT_EQ(Calls(), (Calls_{L"Execute()", L"FetchBlock(100)", L"FetchBlock(10)", L"ExecuteText(--prepared--|3)",
                               L"ExecuteText(update t set a = 1|1)", L"CloseCommand(2)"}));

    // A failed execution on our own connection disconnects it.
    addin.executeOk = 0;
    EXPECT_FALSE(m.Execute());
    EXPECT_FALSE(m.connected);
    EXPECT_EQ(Calls(), (Calls_{L"Execute()", L"Disconnect()", L"CloseCommand(0)"}));

    // A failing HRESULT is logged under the slot's name and answered false.
    addin.fail["Prepare"] = E_FAIL;
    EXPECT_FALSE(m.Prepare(L"select 1", false));
    EXPECT_NE(m.lastError.find(L"Prepare"), std::wstring::npos) << EncodeUtf8(m.lastError);
}

TEST_F(AdoNetTest, DescribeMessagesSyntaxAndClones) {
    TAdoNetDBM m(dbOracle);
    ASSERT_TRUE(m.Connect(Conn(L"P")));
    Calls();
    addin.columns = {{L"ID", L"NUMBER", L"T", 0x0107, 22, false, 10, 0}, {L"NAME", L"VARCHAR2", L"T", 1, 40, true}};
    TDescArr desc;
    ASSERT_TRUE(m.Describe(L"select id, name from t", desc));
    EXPECT_EQ(Calls(), (Calls_{L"ExecuteText(select id, name from t|0)", L"GetColumnCount(0)", L"DescribeColumn(0)",
                               L"DescribeColumn(1)", L"CloseCommand(0)"}));
    ASSERT_EQ(desc.size(), 2u);
    EXPECT_EQ(desc[0].colName, L"ID");
    EXPECT_EQ(desc[0].rawStorage, TRawStorage(7)); // the low byte of the raw type id
    EXPECT_EQ(desc[0].precision, 10);
    EXPECT_TRUE(desc[1].isNull);
    EXPECT_EQ(desc[1].colSize, 40);

    // Oracle: ORA-06550 reports are split by line and column.
    addin.syntaxCount = 2;
    addin.messages = {{L"ORA-06550: line 3, column 7:\nPLS-00201: identifier 'X' must be declared", 0, false},
                      {L"Statement processed with warnings", 4, true}};
    TExecMsgArr errs;
    const std::wstring text = L"begin\n null;\n x;\nend;";
    EXPECT_EQ(m.SyntaxCheck(text.c_str(), static_cast<int>(text.size()), errs), 2);
    ASSERT_EQ(errs.size(), 2u);
    EXPECT_EQ(errs[0].errLine, 2);
    EXPECT_EQ(errs[0].errPos, 6);
    EXPECT_EQ(errs[1].errType, 1);
    EXPECT_EQ(errs[1].errLine, 4);
    EXPECT_EQ(m.SyntaxCheck(text.c_str(), 0, errs), 0);

    Calls();
    auto clone = m.Clone(false);
    EXPECT_TRUE(clone->connected);
    EXPECT_EQ(Calls(), Calls_{L"CloneManager()"});
    ASSERT_NE(addin.lastClone, nullptr);
    EXPECT_EQ(static_cast<TAdoNetDBM*>(clone.get())->idb, addin.lastClone);

    TAdoNetDBM bare(dbOracle);
    EXPECT_FALSE(bare.Clone(false)->connected); // no object: an unconnected clone
    EXPECT_EQ(bare.GetServerVsn(), 0u);
}

TEST_F(AdoNetTest, MissingAddinShowsThePrivilegeWarning) {
    giveObject = false;
    TAdoNetDBM m(dbSqlServer);
    EXPECT_FALSE(m.InitNet());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind(L"Unable to register ADO.NET database manager", 0), 0u);
    EXPECT_NE(warnings[0].find(L"starting db_tests.exe and tick \"Run as Administrator\" check-box."),
              std::wstring::npos)
        << EncodeUtf8(warnings[0]);
    EXPECT_FALSE(m.Connect(Conn(L"P")));
}

TEST_F(AdoNetTest, InterceptChoosesTheAddinAndJoins) {
    struct {
        TAdoHost host;
        int aseKind, cls;
    } rows[] = {
        {TAdoHost::Other, 0, 0}, {TAdoHost::VisualStudio, 0, 1}, {TAdoHost::Actipro, 0, 2}, {TAdoHost::Actipro, 4, 3}};
    for (const auto& r : rows) {
        createdClasses.clear();
        FakeAdoTarget t;
        t.host = r.host;
        t.aseKind = r.aseKind;
        t.handle = 77;
        addin.joinFlags = 1;
        TAdoNetDBM m(dbSqlServer);
        EXPECT_TRUE(m.Intercept(&t, false));
        EXPECT_EQ(createdClasses, std::vector<int>{r.cls});
        EXPECT_TRUE(m.connected);
        EXPECT_TRUE(m.intercepted);
        EXPECT_EQ(m.defTimeOut, 25);
        EXPECT_EQ(Calls(), (Calls_{L"JoinHost(wnd|77|0)", L"SetCommandTimeout(25)", L"GetServerVersion()"}));
        m.Disconnect(); // a joined connection is the host's: never closed here
        EXPECT_EQ(Calls(), Calls_{L"CloseCommand(0)"});
    }
    {
        // Once the object exists the add-in stays; no handle: null; noConnect passed as 1.
        FakeAdoTarget t;
        addin.joinFlags = 0;
        TAdoNetDBM m(dbSqlServer);
        EXPECT_FALSE(m.Intercept(&t, true));
        t.host = TAdoHost::VisualStudio;
        createdClasses.clear();
        EXPECT_FALSE(m.Intercept(&t, true));
        EXPECT_TRUE(createdClasses.empty());
        EXPECT_EQ(Calls(), (Calls_{L"JoinHost(wnd|null|1)", L"JoinHost(wnd|null|1)"}));
        t.suspended = true;
        EXPECT_FALSE(m.Intercept(&t, false));
        EXPECT_TRUE(Calls().empty()); // a suspended target is not asked
    }
    {
        // Our own connection in Visual Studio whose host now shows a database context.
        FakeAdoTarget t;
        t.host = TAdoHost::VisualStudio;
        t.storedDisabled = true;
        t.dbContext = 1;
        TAdoNetDBM m(dbSqlServer);
        ASSERT_TRUE(m.Connect(Conn(L"P")));
        Calls();
        EXPECT_FALSE(m.Intercept(&t, false));
        EXPECT_FALSE(m.connected);
        EXPECT_EQ(Calls(), (Calls_{L"Disconnect()", L"CloseCommand(0)"}));
    }
    EXPECT_TRUE(warnings.empty());
}

TEST_F(AdoNetTest, RefusedJoinInManagementStudio) {
    FakeAdoTarget t;
    t.ssms = true;
    t.host = TAdoHost::VisualStudio;
    t.caption = L"Object Explorer";
    addin.joinFlags = 2;
    TAdoNetDBM m(dbSqlServer);
    // No query window yet: false without a word, and the target keeps working.
    EXPECT_FALSE(m.Intercept(&t, false));
    EXPECT_TRUE(warnings.empty());
    EXPECT_FALSE(t.suspended);

    // A query window: suspended and told, with the code in decimal; a second refusal while the
    // box is open says nothing.
    t.caption = L"SQLQuery1.SQL - srv.master (sa (52))";
    FakeAdoTarget other = t;
    TAdoNetDBM m2(dbSqlServer);
    DbUiHooks().showWarning = [&](const std::wstring& text) {
        warnings.push_back(text);
        EXPECT_FALSE(m2.Intercept(&other, false));
    };
    EXPECT_FALSE(m.Intercept(&t, false));
    EXPECT_TRUE(t.suspended);
    EXPECT_TRUE(other.suspended);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], AdoJoinWarning(L"SSMS", 2));
    EXPECT_NE(warnings[0].find(L"(Result code = 2)"), std::wstring::npos);

    // noConnect: no warning at all.
    FakeAdoTarget quiet = other;
    quiet.suspended = false;
    EXPECT_FALSE(m2.Intercept(&quiet, true));
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_FALSE(quiet.suspended);
}

TEST_F(AdoNetTest, ProvidersForTheDialog) {
    addin.providers = L"System.Data.SqlClient.SqlClientFactory\r\nSystem.Data.Odbc.OdbcFactory";
    TAdoNetDBM m(dbSqlServer);
    EXPECT_EQ(m.Providers(L"System.Data"),
              (std::vector<std::wstring>{L"System.Data.SqlClient.SqlClientFactory, System.Data",
                                         L"System.Data.Odbc.OdbcFactory, System.Data"}));
    EXPECT_EQ(Calls(), Calls_{L"GetProviders(System.Data)"});
}

// The export over real memory: bad tables, entries and result cells answer "not found".
TEST(AdoNetCallback, ScansOnlyReadableMemory) {
    UINT_PTR found = 5;
    // Before the .NET data library is loaded nothing is looked at.
    EXPECT_EQ(SetConnCallback(0x10, &found, 1, 3), 0);
    EXPECT_EQ(found, 5u);

    // A library of that name: a copy of the host program's stand-in library, which this process
    // has not loaded under its own name.
    const std::filesystem::path dir = std::filesystem::path(QV_DBHOST_EXE).parent_path();
    const std::filesystem::path lib = std::filesystem::temp_directory_path() / "qv_adonet" / "System.Data.ni.dll";
    std::filesystem::create_directories(lib.parent_path());
    std::filesystem::copy_file(dir / "oraclient9.dll", lib, std::filesystem::copy_options::overwrite_existing);
    HMODULE mod = ::LoadLibraryW(lib.c_str());
    ASSERT_NE(mod, nullptr);
    ASSERT_EQ(::GetModuleHandleW(L"System.Data.ni.dll"), mod);
    const auto base = reinterpret_cast<uintptr_t>(mod);

    // Two pages: the table ends at the first page's end, the second is not committed.
    auto* page = static_cast<uint8_t*>(::VirtualAlloc(nullptr, 0x2000, MEM_RESERVE, PAGE_NOACCESS));
    ASSERT_NE(page, nullptr);
    ASSERT_NE(::VirtualAlloc(page, 0x1000, MEM_COMMIT, PAGE_READWRITE), nullptr);
    auto* gone = static_cast<uint8_t*>(::VirtualAlloc(nullptr, 0x1000, MEM_COMMIT, PAGE_READWRITE));
    ASSERT_TRUE(::VirtualFree(gone, 0, MEM_RELEASE));
    static uintptr_t notOurs[1], ours[1];
    notOurs[0] = base + 0x1000000;
    ours[0] = base + 0x40;
    auto* table = reinterpret_cast<uintptr_t*>(page + 0x1000) - 6;
    table[0] = 0;
    table[1] = 0x2000;                                     // below 64 KiB
    table[2] = reinterpret_cast<uintptr_t>(gone);          // freed memory
    table[3] = reinterpret_cast<uintptr_t>(page + 0x1800); // not committed
    table[4] = reinterpret_cast<uintptr_t>(notOurs);
    table[5] = reinterpret_cast<uintptr_t>(ours);
    const auto t = reinterpret_cast<UINT_PTR>(table);

    found = 0;
    EXPECT_EQ(SetConnCallback(t, &found, 1, 5), 5);
    EXPECT_EQ(found, reinterpret_cast<UINT_PTR>(ours));
    found = 9;
    EXPECT_EQ(SetConnCallback(t, &found, 1, 4), 0); // none of the bad or foreign entries
    EXPECT_EQ(found, 9u);
    EXPECT_EQ(SetConnCallback(t, &found, 6, 50), 0); // past the table's page: unreadable, skipped
    EXPECT_EQ(found, 9u);
    EXPECT_EQ(SetConnCallback(reinterpret_cast<UINT_PTR>(gone), &found, 1, 8), 0);
    EXPECT_EQ(SetConnCallback(t, reinterpret_cast<UINT_PTR*>(gone), 1, 5), 0); // a result cell that cannot be written
    EXPECT_EQ(SetConnCallback(t, nullptr, 1, 5), 0);
    EXPECT_EQ(SetConnCallback(t, &found, 0, 5), 0);
    EXPECT_EQ(found, t);
    ::VirtualFree(page, 0, MEM_RELEASE);
    ::FreeLibrary(mod);
}

} // namespace qv

namespace qv {

namespace {
std::vector<BYTE> Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const BYTE*>(p);
    return std::vector<BYTE>(b, b + n);
}
std::string CellOf(TTableData& t, int col, int row) {
    const uint8_t* w = TBaseTableData::FindCell(t.RowData(row), col);
    const int32_t len = TBaseTableData::CellLen(w);
    return len < 0 ? std::string("NULL")
                   : std::string(reinterpret_cast<const char*>(TBaseTableData::CellData(w)), size_t(len));
}
} // namespace

TEST_F(AdoNetTest, TheStoreFetchesRowsThroughTheSink) {
    TAdoNetDBM m(dbSqlServer);
    ASSERT_TRUE(m.Connect(Conn(L"P")));
    addin.columns = {{L"ID", L"int", L"T", int(rsINT32), 4, false},
                     {L"NAME", L"nvarchar", L"T", int(rsWCHAR), 40, true}};
    const int32_t seven = 7, eight = 8, nine = 9;
    const std::u16string ab = u"a\U0001F600";
    addin.rows = {{Bytes(&seven, 4), Bytes(ab.data(), ab.size() * 2)},
                  {Bytes(&eight, 4), std::nullopt},
                  {Bytes(&nine, 4), std::vector<BYTE>{}}};
    ASSERT_TRUE(m.Execute(L"select id, name from t", true, false));
    TTableData t(&m);
    ASSERT_TRUE(t.FetchAll(0));
    EXPECT_FALSE(t.fetchFailed) << EncodeUtf8(t.fetchError);
    ASSERT_EQ(t.RowsCnt(), 3);
    EXPECT_EQ(CellOf(t, 0, 0), std::string(reinterpret_cast<const char*>(&seven), 4));
    EXPECT_EQ(CellOf(t, 1, 0), std::string(reinterpret_cast<const char*>(ab.data()), ab.size() * 2));
    EXPECT_EQ(CellOf(t, 1, 1), "NULL");
    EXPECT_EQ(CellOf(t, 1, 2), "");
    // The sink answered each column's storage kind.
    EXPECT_EQ(addin.kinds, (std::vector<int>{int(rsINT32), int(rsWCHAR), int(rsINT32), int(rsINT32)}));

    // A row of fewer cells than columns is no row: the fetch fails, the rows before it stay.
    addin.rows = {{Bytes(&seven, 4), Bytes(ab.data(), 2)}, {Bytes(&eight, 4)}, {Bytes(&nine, 4), std::nullopt}};
    addin.nextRow = 0;
    ASSERT_TRUE(m.Execute(L"select id, name from t", true, false));
    TTableData short_(&m);
    ASSERT_TRUE(short_.FetchAll(0));
    EXPECT_TRUE(short_.fetchFailed);
    EXPECT_NE(short_.fetchError.find(L"1 cells for a row of 2 columns"), std::wstring::npos)
        << EncodeUtf8(short_.fetchError);
    EXPECT_EQ(short_.RowsCnt(), 1);

    // The add-in's own failure fails the fetch too, it is never the end of the rows.
    addin.nextRow = 0;
    addin.fail["FetchRows"] = E_FAIL;
    ASSERT_TRUE(m.Execute(L"select id, name from t", true, false));
    TTableData failed(&m);
    ASSERT_TRUE(failed.FetchAll(0));
    EXPECT_TRUE(failed.fetchFailed);
    EXPECT_EQ(failed.RowsCnt(), 0);
}

// A bulk insert hands each row's bound values to the add-in in its buffer call: texts, numbers,
// dates and NULLs arrive as the store holds them, each row prepared again after its command
// was closed; an error message of the add-in fails the row even when the call itself returned.
TEST_F(AdoNetTest, BulkInsertHandsEachRowToTheBufferCall) {
    TAdoNetDBM m(dbSqlServer);
    ASSERT_TRUE(m.Connect(Conn(L"P")));
    addin.columns = {{L"ID", L"int", L"T", int(rsINT32), 4, false},
                     {L"NAME", L"nvarchar", L"T", int(rsWCHAR), 40, true},
                     {L"AMOUNT", L"float", L"T", int(rsDOUBLE), 8, true},
                     {L"BORN", L"datetime2", L"T", int(rsDATETIME), 27, true}};
    auto dateBytes = [](const wchar_t* text) {
        TSQLDateTime d;
        d.SetType(rsDATETIME, 7);
        d.FromString(text);
        std::vector<BYTE> b(size_t(d.GetStoreSize()));
        d.SaveToBuffer(b.data());
        return b;
    };
    const int32_t one = 1, two = 2, three = 3;
    const double amount = 12.5, negative = -0.25;
    const std::u16string ann = u"Ann \U0001F600";
    const auto born1 = dateBytes(L"2024-03-01 10:20:30.5"), born3 = dateBytes(L"1999-12-31 23:59:58");
    addin.rows = {{Bytes(&one, 4), Bytes(ann.data(), ann.size() * 2), Bytes(&amount, 8), born1},
                  {Bytes(&two, 4), std::nullopt, std::nullopt, std::nullopt},
                  {Bytes(&three, 4), std::vector<BYTE>{}, Bytes(&negative, 8), born3}};
    ASSERT_TRUE(m.Execute(L"select * from t", true, false));
    TTableData t(&m);
    ASSERT_TRUE(t.FetchAll(0));
    ASSERT_EQ(t.RowsCnt(), 3);
    t.tblName = L"T";
    Calls();
    std::vector<std::wstring> log;
    auto logMsg = [&](const std::wstring& s, int) { log.push_back(s); };
    EXPECT_EQ(t.ExecInsertDML(m, 0, 1, logMsg, nullptr, ikBind, 0), 3);
    EXPECT_EQ(log, (std::vector<std::wstring>{L"3 records inserted."}));

    ASSERT_EQ(addin.buffers.size(), 3u);
    using Cell = std::optional<std::vector<BYTE>>;
    const std::vector<std::vector<Cell>> want = {
        {Bytes(&one, 4), Bytes(ann.data(), ann.size() * 2), Bytes(&amount, 8), born1},
        {Bytes(&two, 4), std::nullopt, std::nullopt, std::nullopt},
        {Bytes(&three, 4), std::vector<BYTE>{}, Bytes(&negative, 8), born3}};
    for (size_t r = 0; r < 3; ++r) {
        SCOPED_TRACE("row " + std::to_string(r + 1));
        const auto& got = addin.buffers[r];
        ASSERT_EQ(got.size(), 4u);
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(got[k].name, L"@b" + std::to_wstring(k));
            EXPECT_EQ(got[k].bytes, want[r][k]) << "column " << k;
            EXPECT_EQ(got[k].kind >= 256, !want[r][k].has_value()) << "column " << k;
        }
    }
    const std::wstring head = L"Prepare(INSERT INTO [T] ([ID],[NAME],[AMOUNT],[BORN]) VALUES (@b0,@b1,@b2,@b3)|30)";
    EXPECT_EQ(addin.CallsOf(L"Prepare"), (Calls_{head, head, head}));
    EXPECT_EQ(addin.CallsOf(L"ExecuteText"),
              (Calls_{L"ExecuteText(BEGIN TRANSACTION|1)", L"ExecuteText(--prepared--|3)",
                      L"ExecuteText(--prepared--|3)", L"ExecuteText(--prepared--|3)", L"ExecuteText(COMMIT|1)"}));

    // The add-in reports the row's failure as a message: the row failed, the run stops (1).
    addin.buffers.clear();
    addin.messages = {{L"Cannot insert the value NULL into column 'NAME'", 1, false}};
    addin.messagesFor = L"--prepared--";
    log.clear();
    EXPECT_EQ(t.ExecInsertDML(m, 0, 1, logMsg, nullptr, ikBind, 0), 0);
    EXPECT_EQ(addin.buffers.size(), 1u);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), L"Error inserting record 1. Cannot insert the value NULL into column 'NAME'");
}

} // namespace qv
