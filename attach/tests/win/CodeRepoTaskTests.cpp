// The command-language refresh of the code repository ("ukn", "fts") over saved connections to
// the PostgreSQL test server (scripts/servers.sh): what it indexes and what it prints, and the
// codes of a connection that is missing or does not connect. A missing server fails.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>

#include "aids/coderepo/CodeRepo.h"
#include "assist/cache/AssistUnit.h"
#include "attach/tests/win/TestOptions.h"
#include "attach/win/CodeRepoTask.h"
#include "attach/win/MultiConnManager.h"
#include "attach/win/TargetAssist.h"
#include "attach/win/TargetList.h"
#include "db/DbUnit.h"
#include "db/tests/DbTestEnv.h"
#include "foundation/LogUnit.h"
#include "foundation/SysSeams.h"
#include "foundation/TextCodec.h"
#include "foundation/win/Win32Seams.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

class CodeRepoTask : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("qv_coderepotask_" + std::to_string(::GetCurrentProcessId()));
    fs::path file = dir / "Quorvane.qvs";
    std::vector<std::wstring> out, err;
    TCmdOutput sink{[this](const std::wstring& s) { out.push_back(s); },
                    [this](const std::wstring& s) { err.push_back(s); }};

    void SetUp() override {
        InstallWin32Seams();
        fs::remove_all(dir);
        fs::create_directories(dir);
        ASSERT_TRUE(WriteTestOptions(file, L"attach_tests.exe", nullptr, dbPostgre));
        {
            TPrefsRoot root(file.wstring());
            ASSERT_TRUE(root.Load());
            const TDbConnInfo s = PgConnInfo();
            auto add = [&](const wchar_t* caption, const std::wstring& port) {
                auto* c = static_cast<TConnectPref*>(root.conns->AddKid());
                c->dbType = dbPostgre;
                c->dcType = s.dcType;
                c->srvName = s.srvName;
                c->srvPort = port;
                c->dbName = s.dbName;
                c->userName = s.userName;
                c->userPswd = s.userPswd;
                c->FCaption = caption;
            };
            add(L"Pg bad", L"1"); // nothing listens there
            add(L"Pg repo", std::to_wstring(s.srvPort));
            ASSERT_TRUE(root.Save());
        }
        PrefsFileOverride = file.wstring();
        SetLogFileName((dir / "log.txt").wstring());
        delete TargetList;
        TargetList = nullptr;
        InstallTargetAssist();
        CloseCodeRepository();
        ASSERT_EQ(LoadSqliteLibrary(DecodeUtf8(QV_SQLITE_ENGINE)), 0);
        ASSERT_TRUE(OpenCodeRepositoryAt(DecodeUtf8(QV_SQLITE_ENGINE), (dir / "qvCodeRepo.db").wstring(), false));
    }
    void TearDown() override {
        FreeMultiConnManager();
        CloseCodeRepository();
        delete TargetList;
        TargetList = nullptr;
        PrefsFileOverride.clear();
    }
    bool Printed(const std::wstring& line) const { return std::find(out.begin(), out.end(), line) != out.end(); }
};

TEST_F(CodeRepoTask, OneConnectionIsIndexedWithItsProgressOnStandardOutput) {
    TMultiConnManager* mc = MultiConnManager();
    TAssistManager* am = mc->GetConn(mc->FindConnection(L"Pg repo"));
    ASSERT_TRUE(am && am->dbm && am->dbm->connected) << "run scripts/servers.sh start";
    for (const wchar_t* sql : {L"DROP SCHEMA IF EXISTS zq_cmdrepo CASCADE", L"CREATE SCHEMA zq_cmdrepo",
                               L"CREATE FUNCTION zq_cmdrepo.zq_cmd_total() RETURNS int LANGUAGE sql AS 'select 42'"})
        ASSERT_TRUE(am->dbm->ExecNonQuery(sql)) << EncodeUtf8(sql);

    EXPECT_EQ(UpdateCodeRepoFromCmdLine(L"pg REPO", sink), 0) << "the caption, ignoring case";
    EXPECT_TRUE(err.empty());
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0], L"Update FTS code repository for connection pg REPO");
    EXPECT_TRUE(Printed(L"Starting code retrieval process..."));
    EXPECT_NE(out.back().find(L"in FTS code repository."), std::wstring::npos) << EncodeUtf8(out.back());
    EXPECT_EQ(CodeRepository()->GetTableValue("SELECT count(*) FROM QV_CODE_DUMP WHERE OBJNAME LIKE ?",
                                               {"7.%.\"zq_cmdrepo\".10.\"zq_cmd_total\""}),
              1);
    am->dbm->ExecNonQuery(L"DROP SCHEMA IF EXISTS zq_cmdrepo CASCADE");
}

TEST_F(CodeRepoTask, AMissingOrUnreachableConnectionGivesItsCodeAndTheOthersStillRun) {
    EXPECT_EQ(UpdateCodeRepoFromCmdLine(L"No such connection", sink), 12);
    EXPECT_TRUE(out.empty());
    // Every saved connection: the bad one is reported, the good one still refreshed.
    EXPECT_EQ(UpdateCodeRepoFromCmdLine(L"", sink), 13);
    EXPECT_EQ(err, (std::vector<std::wstring>{L"Connection Pg bad failed."}));
    EXPECT_TRUE(Printed(L"Update FTS code repository for connection Pg repo"));
}

} // namespace
} // namespace qv
