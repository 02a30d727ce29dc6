// The outside DDL programs that cannot run here (db2look, ddlgen, a configured program), met by
// tools/ddlstandin: it fails when the password is on its command line, checks the arguments it
// gets and the password where it should arrive, and prints DDL in the vendor's layout.
#include "assist/cache/AssistDdl.h"
#include "assist/cache/DdlTools.h"
#include "assist/cache/tests/FakeDbm.h"
#include "foundation/MySysUtils.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/prefs/ToolPrefs.h"
#ifdef _WIN32
#include "assist/cache/win/DdlToolsWin.h"
#endif

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <fstream>

namespace qv {

namespace {
namespace fs = std::filesystem;

// Special to the command line and to the command interpreter, but safe inside its quotes.
const wchar_t* const kPswd = L"p\"w d&x|y";

std::wstring Exe(const std::wstring& name) { return name + fs::path(QV_DDLSTANDIN).extension().wstring(); }

void SetEnv(const char* name, const std::string& value) {
#ifdef _WIN32
    _putenv_s(name, value.empty() ? "" : value.c_str());
#else
    if (value.empty())
        unsetenv(name);
    else
        setenv(name, value.c_str(), 1);
#endif
}

class DdlTool : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef _WIN32
        InstallDdlToolsWin();
        const char* ext = ".exe";
#else
        const char* ext = "";
#endif
        // Apart from any other run of these tests on the machine.
        dir_ = fs::temp_directory_path() / ("qv_ddl_tools_" + std::to_string(std::random_device()()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::path standin = QV_DDLSTANDIN;
#ifdef _WIN32
        standin = fs::path("Z:" + standin.string());
#endif
        fs::copy_file(standin, dir_ / (std::string("db2look") + ext));
        fs::copy_file(standin, dir_ / (std::string("custom") + ext));
#ifdef _WIN32
        fs::copy_file(standin, dir_ / "ddlstandin.exe");
        std::ofstream(dir_ / "ddlgen.bat") << "@\"%~dp0ddlstandin.exe\" ddlgen %*\r\n";
#else
        fs::copy_file(standin, dir_ / "ddlgen");
#endif
        SetEnv("QV_STANDIN_FORBID", "d&x");
        SetEnv("QV_STANDIN_PSWD", EncodeUtf8(kPswd));
        SetEnv("QV_STANDIN_ERRONLY", "");
    }
    void TearDown() override {
        SetEnv("QV_STANDIN_FORBID", "");
        SetEnv("QV_STANDIN_PSWD", "");
        SetEnv("QV_STANDIN_ERRONLY", "");
        fs::remove_all(dir_);
    }

    // A manager of the kind on a stored connection, and a request down to an object of it.
    void Make(TDbType kind, const std::wstring& tool) {
        pref_.dbType = kind;
        pref_.ddlUtility = tool.empty() ? L"" : (dir_ / tool).wstring();
        am_ = std::make_unique<TAssistManager>(&pref_);
        auto dbm = std::make_unique<TFakeDbm>(kind);
        dbm->dbConn.srvName = L"db.example";
        dbm->dbConn.srvPort = 5000;
        dbm->dbConn.userName = L"scott";
        dbm->dbConn.userPswd = kPswd;
        dbm->dbConn.dbName = L"SAMPLE";
        am_->dbm = std::move(dbm);
        const wchar_t* names[4] = {L"srv", L"SAMPLE", L"APP", L"ORDERS"};
        const TObjType kinds[4] = {otServer, otDatabase, otSchema, otTable};
        for (int i = 0; i < 4; ++i) {
            raws_[i] = TCacheRaw::Zero();
            raws_[i].SetName(names[i]);
            objs_[i] = TCacheObject{&raws_[i], nullptr, {}, 0};
            objs_[i].typ = kinds[i];
            ad_.pobj[i] = &objs_[i];
        }
        ad_.dbType = kind;
    }
    void Object(const std::wstring& name, TObjType kind) {
        raws_[3].SetName(name);
        objs_[3].typ = kind;
    }

    fs::path dir_;
    TAssistPref pref_{nullptr};
    std::unique_ptr<TAssistManager> am_;
    TCacheRaw raws_[4];
    TCacheObject objs_[4];
    TAssistData ad_;
};

} // namespace

TEST_F(DdlTool, Db2lookTablesAndViewsWithThePasswordOnStandardInput) {
    Make(dbDB2, Exe(L"db2look"));
    std::wstring err;
    std::wstring ddl = am_->GetObjectDDL(ad_, &err, false, false, 0);
    EXPECT_TRUE(StartsText(L"CREATE TABLE \"APP\".\"ORDERS\"  (", ddl)) << EncodeUtf8(ddl) << EncodeUtf8(err);
    EXPECT_NE(ddl.find(L";\r\n\r\nALTER TABLE \"APP\".\"ORDERS\" ADD PRIMARY KEY (\"ID\");"), std::wstring::npos)
        << EncodeUtf8(ddl);
    EXPECT_NE(ddl.find(L"\r\n\r\nCREATE INDEX \"APP\".\"IX1\""), std::wstring::npos);
    EXPECT_EQ(ddl.find(L"COMMIT WORK"), std::wstring::npos);
    EXPECT_EQ(err, L"");

    Object(L"V_ORDERS", otView);
    ddl = am_->GetObjectDDL(ad_, &err, false, false, 0);
    EXPECT_EQ(ddl, L"CREATE VIEW \"APP\".\"V_ORDERS\" AS SELECT 1 AS ONE FROM SYSIBM.SYSDUMMY1;") << EncodeUtf8(err);
    // A kind db2look is not asked for.
    Object(L"P1", otProc);
    EXPECT_EQ(am_->GetObjectDDL(ad_, &err, false, false, 0), L"");

    // A tool that only complains: its words are the error, the text stays empty.
    Object(L"ORDERS", otTable);
    SetEnv("QV_STANDIN_ERRONLY", "1");
    EXPECT_EQ(am_->GetObjectDDL(ad_, &err, false, false, 0), L"");
    EXPECT_NE(err.find(L"DDL utility returned error: SQL1013N  The database alias name"), std::wstring::npos)
        << EncodeUtf8(err);
    EXPECT_TRUE(StartsText(L"Cannot find source code for \"APP\".\"ORDERS\".", err)) << EncodeUtf8(err);
}

TEST_F(DdlTool, DdlgenTableUpToItsGo) {
#ifdef _WIN32
    Make(dbSybASE, L"ddlgen.bat");
#else
    Make(dbSybASE, L"ddlgen");
#endif
    std::wstring err;
    std::wstring ddl = am_->GetObjectDDL(ad_, &err, false, false, 0);
    EXPECT_EQ(ddl, L"create table ORDERS (\r\n\tid int not null\r\n)\r\nlock allpages\r\n") << EncodeUtf8(err);
#ifdef _WIN32
    // The command interpreter would expand a percent sign even inside quotes: refused.
    Object(L"A%PATH%", otTable);
    EXPECT_EQ(am_->GetObjectDDL(ad_, &err, false, false, 0), L"");
    EXPECT_NE(err.find(L"cannot be passed to a batch file safely"), std::wstring::npos) << EncodeUtf8(err);
#endif
}

TEST_F(DdlTool, ConfiguredProgramGetsEightValuesAndThePasswordOffItsCommandLine) {
    Make(dbOracle, Exe(L"custom"));
    std::wstring err;
    std::wstring ddl = am_->GetObjectDDL(ad_, &err, false, false, 0);
    EXPECT_EQ(TrimStr(ddl), L"CREATE TABLE APP.ORDERS -- db.example:5000 scott SAMPLE") << EncodeUtf8(err);
    Object(L"PK", otPackage);
    EXPECT_EQ(TrimStr(am_->GetObjectDDL(ad_, &err, false, false, 0)),
              L"CREATE PACKAGE APP.PK -- db.example:5000 scott SAMPLE");
    // Kinds without a word are not asked for.
    Object(L"T1", otTrigger);
    EXPECT_EQ(am_->GetObjectDDL(ad_, &err, false, false, 0), L"");
    // A program that is not there.
    pref_.ddlUtility = (dir_ / "missing.exe").wstring();
    Object(L"ORDERS", otTable);
    EXPECT_EQ(am_->GetObjectDDL(ad_, &err, false, false, 0), L"");
    EXPECT_NE(err.find(L"Could not execute "), std::wstring::npos) << EncodeUtf8(err);
}

TEST_F(DdlTool, CopiedRequestOutlivesTheCache) {
    Make(dbDB2, L"");
    TDBObjInfo info;
    info.Fill(ad_, dbDB2, nullptr);
    raws_[3].SetName(L"CHANGED");
    ASSERT_NE(info.ad.pobj[3], nullptr);
    EXPECT_EQ(info.ad.pobj[3]->name(), L"ORDERS");
    EXPECT_EQ(info.ad.pobj[3]->OType(), otTable);
    EXPECT_EQ(info.ad.pobj[3]->subId, 0);
    EXPECT_EQ(info.ad.ctxSrv, info.ad.pobj[0]);
    EXPECT_EQ(info.ad.GetObjName(), L"\"APP\".\"ORDERS\"");
}

TEST(SchemaRules, OfTheConnectedKindAzureByItsKey) {
    TPrefsRoot r(L"");
    for (const wchar_t* c : {L"SQL Server Main", L"SQL Server Azure"}) {
        auto* s = static_cast<TSchemaComparePref*>(r.schemaCmp->AddKid());
        s->FCaption = c;
        s->dbType = dbSqlServer;
    }
    TAssistPref pref(nullptr);
    pref.dbType = dbSqlServer;
    pref.root = &r;
    TAssistManager am(&pref);
    EXPECT_EQ(am.GetSchemaRules()->Caption(), L"SQL Server Main");
    am.dbm = std::make_unique<TFakeDbm>(dbSqlServer);
    am.dbm->dbSpecType = 1;
    EXPECT_EQ(am.GetSchemaRules()->Caption(), L"SQL Server Azure");
    am.dbm = std::make_unique<TFakeDbm>(dbMySql);
    EXPECT_EQ(am.GetSchemaRules(), nullptr);
}

namespace {

struct THelperCall {
    std::wstring library, server, user, pswd, database, schema, kind, name;
};

// Records what the engine asks of the helper library and answers with the kind word.
class TRecordingLoader : public IDdlLoader {
public:
    explicit TRecordingLoader(std::vector<THelperCall>* calls, bool accept) : calls_(calls), accept_(accept) {}
    bool Connect(const std::wstring& server, const std::wstring& user, const std::wstring& pswd,
                 bool& connected) override {
        call_.server = server;
        call_.user = user;
        call_.pswd = pswd;
        connected = accept_;
        return true;
    }
    bool GetDDL(const std::wstring& database, const std::wstring& schema, const std::wstring& kind,
                const std::wstring& name, std::wstring& ddl) override {
        call_.database = database;
        call_.schema = schema;
        call_.kind = kind;
        call_.name = name;
        calls_->push_back(call_);
        ddl = L"CREATE " + kind + L" " + schema + L"." + name;
        return true;
    }
    std::wstring LastError() override { return L"refused"; }

private:
    std::vector<THelperCall>* calls_;
    bool accept_;
    THelperCall call_;
};

} // namespace

// The helper library gets the connection context's server, the login and the kind word of the
// form asked for (the plain form leaves views and routines to the DDL query); a refused login
// gives nothing.
TEST_F(DdlTool, SqlServerHelperLibraryIsAskedByKindWord) {
    std::vector<THelperCall> calls;
    std::vector<std::wstring> libraries;
    bool accept = true;
    SetDdlLoaderFactory([&](const std::wstring& path) -> std::unique_ptr<IDdlLoader> {
        libraries.push_back(path);
        return std::make_unique<TRecordingLoader>(&calls, accept);
    });
    Make(dbSqlServer, L"Quorvane.DDL.dll");
    ad_.ctxSrv = &objs_[0];
    struct Case {
        TObjType kind;
        const char* typ;
        bool accurate;
        const wchar_t* word; // null: the library is not asked
    };
    static const Case cases[] = {
        {otTable, "TA", false, L"table"},      {otTable, "TA", true, L"table"},
        {otView, "VI", false, nullptr},        {otView, "VI", true, L"view"},
        {otProc, "PR", false, nullptr},        {otProc, "PR", true, L"procedure"},
        {otFunc, "FN", true, L"function"},     {otSynonym, "SN", true, L"synonym"},
        {otObjType, "TD", false, L"datatype"}, {otObjType, "TT", true, L"tabletype"},
        {otSequence, "SO", false, L""},        {otSequence, "SO", true, nullptr},
        {otTblFunc, "TF", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.kind) << (c.accurate ? " accurate" : " plain"));
        calls.clear();
        Object(L"ORDERS", c.kind);
        raws_[3].SetTyp(c.typ);
        const std::wstring ddl = am_->GetToolDDL(ad_, c.accurate, 0);
        if (!c.word) {
            EXPECT_TRUE(calls.empty());
            EXPECT_EQ(ddl, L"");
            continue;
        }
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].kind, c.word);
        EXPECT_EQ(calls[0].server, L"srv");
        EXPECT_EQ(calls[0].user, L"scott");
        EXPECT_EQ(calls[0].pswd, kPswd);
        EXPECT_EQ(calls[0].database, L"SAMPLE");
        EXPECT_EQ(calls[0].schema, L"APP");
        EXPECT_EQ(calls[0].name, L"ORDERS");
        EXPECT_EQ(ddl, std::wstring(L"CREATE ") + c.word + L" APP.ORDERS");
    }
    // One library object for the manager's life, made from the configured path.
    ASSERT_EQ(libraries.size(), 1u);
    EXPECT_EQ(FileNameOf(libraries[0]), L"Quorvane.DDL.dll");
    // A refused login: nothing, and no DDL asked for.
    accept = false;
    am_->ddlLoader.reset();
    calls.clear();
    Object(L"ORDERS", otTable);
    EXPECT_EQ(am_->GetToolDDL(ad_, false, 0), L"");
    EXPECT_TRUE(calls.empty());
    // A library that cannot be loaded: nothing, and the next request tries again.
    SetDdlLoaderFactory([&](const std::wstring& path) -> std::unique_ptr<IDdlLoader> {
        libraries.push_back(path);
        return nullptr;
    });
    am_->ddlLoader.reset();
    EXPECT_EQ(am_->GetToolDDL(ad_, false, 0), L"");
    EXPECT_EQ(am_->GetToolDDL(ad_, false, 0), L"");
    EXPECT_EQ(libraries.size(), 4u);
#ifdef _WIN32
    InstallDdlToolsWin();
#else
    SetDdlLoaderFactory({});
#endif
}

#ifdef _WIN32
// The library itself, a COM object loaded from its path without registration (the stand-in of
// tools/ddlhelper checks the server, the user and the password it is given).
TEST_F(DdlTool, SqlServerHelperLibraryThroughCom) {
    fs::path helper = QV_DDLHELPER;
    helper = fs::path("Z:" + helper.string());
    fs::copy_file(helper, dir_ / "Quorvane.DDL.dll");
    SetEnv("QV_STANDIN_SERVER", "srv");
    SetEnv("QV_STANDIN_USER", "scott");
    Make(dbSqlServer, L"Quorvane.DDL.dll");
    ad_.ctxSrv = &objs_[0];
    std::wstring err;
    EXPECT_EQ(am_->GetObjectDDL(ad_, &err, false, false, 0),
              L"SET ANSI_NULLS ON\r\nCREATE TABLE [APP].[ORDERS](\r\n\t[id] [int] NOT NULL,\r\n\t[name] "
              L"[nvarchar](40) NULL\r\n) ON [PRIMARY]")
        << EncodeUtf8(err);
    Object(L"AMOUNT", otObjType);
    raws_[3].SetTyp("TD");
    EXPECT_EQ(am_->GetToolDDL(ad_, false, 0), L"CREATE TYPE [APP].[AMOUNT] FROM [nvarchar](20) NULL");
    // The server refuses another password: nothing comes back.
    SetEnv("QV_STANDIN_PSWD", "other");
    am_->ddlLoader.reset();
    EXPECT_EQ(am_->GetToolDDL(ad_, false, 0), L"");
    SetEnv("QV_STANDIN_SERVER", "");
    SetEnv("QV_STANDIN_USER", "");
    am_.reset(); // the library is freed with its object, so its folder can go
}
#endif

} // namespace qv
