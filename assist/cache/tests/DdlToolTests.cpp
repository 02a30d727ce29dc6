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

} // namespace qv
