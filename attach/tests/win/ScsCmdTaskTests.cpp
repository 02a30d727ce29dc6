// The command-language job "scs=" over saved connections to the PostgreSQL test server
// (scripts/servers.sh) and a Subversion repository the test makes with Debian's client (through
// tools/unixclient): the codes of a missing project, a missing connection and one that does not
// connect, and the command-line utility running a job file to its end without a question.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "assist/cache/AssistUnit.h"
#include "assist/cache/DdlTools.h"
#include "attach/tests/win/TestOptions.h"
#include "attach/win/MultiConnManager.h"
#include "attach/win/ScsCmdTask.h"
#include "attach/win/TargetAssist.h"
#include "attach/win/TargetList.h"
#include "db/tests/DbTestEnv.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/ToolPrefs.h"
#include "foundation/win/Win32Seams.h"
#include "scs/ScsProject.h"
#include "scs/ScsUtils.h"
#include "scs/win/ScsWin.h"
#include "tools/pngshot/PngShot.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// A program with its arguments, its exit code; standard output and error together in out.
int RunProgram(const std::vector<std::wstring>& argv, std::string* out = nullptr, int timeoutMs = 120000) {
    TToolCommand t;
    t.program = argv[0];
    t.args.assign(argv.begin() + 1, argv.end());
    t.timeoutMs = timeoutMs;
    const TToolResult r = RunToolCommand(t);
    if (out) *out = r.outBytes + r.errBytes;
    return r.code;
}

class ScsCmdTask : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("qv_scscmdtask_" + std::to_string(::GetCurrentProcessId()));
    fs::path file = dir / "Quorvane.qvs";
    fs::path bin = dir / "bin";
    std::wstring url, db;
    std::vector<std::wstring> out, err;
    TCmdOutput sink{[this](const std::wstring& s) { out.push_back(s); },
                    [this](const std::wstring& s) { err.push_back(s); }};

    std::wstring Svn() const { return (bin / "svn.exe").wstring(); }

    void SetUp() override {
        InstallWin32Seams();
        InstallScsWin();           // the program runner too
        DeleteTree(dir.wstring()); // a repository's files are read-only
        fs::create_directories(bin);
        for (const char* exe : {"svn.exe", "svnadmin.exe"}) fs::copy_file(WinPath(QV_UNIXCLIENT), bin / exe);
        ASSERT_EQ(RunProgram({(bin / "svnadmin.exe").wstring(), L"create", (dir / "repo").wstring()}), 0);
        url = L"file:///" + (dir / "repo").generic_wstring();
        ASSERT_EQ(RunProgram({Svn(), L"mkdir", L"-q", L"-m", L"init", url + L"/trunk"}), 0);

        const TDbConnInfo s = PgConnInfo();
        db = s.dbName;
        auto pg = [&](TConnectPref& c) {
            c.FCaption = L"Pg scs";
            c.dbType = dbPostgre;
            c.dcType = s.dcType;
            c.srvName = s.srvName;
            c.srvPort = std::to_wstring(s.srvPort);
            c.dbName = s.dbName;
            c.userName = s.userName;
            c.userPswd = s.userPswd;
        };
        ASSERT_TRUE(WriteTestOptions(file, L"attach_tests.exe", pg, dbPostgre));
        {
            TPrefsRoot root(file.wstring());
            ASSERT_TRUE(root.Load());
            auto* bad = static_cast<TConnectPref*>(root.conns->AddKid());
            pg(*bad);
            bad->FCaption = L"Pg bad";
            bad->srvPort = L"1"; // nothing listens there
            root.scsPrj->svnPath = Svn();
            auto add = [&](const wchar_t* caption, const std::wstring& repo) {
                auto* p = static_cast<TSCSProjectPref*>(root.scsPrj->AddKid());
                p->FCaption = caption;
                p->engine = scsSVN;
                p->URL = repo;
                p->rootPath = L"trunk";
                p->wspDir = (dir / (std::wstring(caption) + L" ws")).wstring();
            };
            add(L"Nightly", url);
            add(L"Broken", L"file:///" + (dir / "no such repo").generic_wstring());
            ASSERT_TRUE(root.Save());
        }
        PrefsFileOverride = file.wstring();
        SetLogFileName((dir / "log.txt").wstring());
        delete TargetList;
        TargetList = nullptr;
        // A manager an earlier test made (a module asking for the saved connections) holds the
        // connections of that test's options file.
        FreeMultiConnManager();
        InstallTargetAssist();
        TMultiConnManager* mc = MultiConnManager();
        TAssistManager* am = mc->GetConn(mc->FindConnection(L"Pg scs"));
        ASSERT_TRUE(am && am->dbm && am->dbm->connected) << "run scripts/servers.sh start";
        for (const wchar_t* sql : {L"DROP SCHEMA IF EXISTS zq_scsjob CASCADE", L"CREATE SCHEMA zq_scsjob",
                                   L"CREATE VIEW zq_scsjob.v_job AS SELECT 42 AS answer"})
            ASSERT_TRUE(am->dbm->ExecNonQuery(sql)) << EncodeUtf8(sql);
    }
    void TearDown() override {
        FreeSCSProject();
        FreeMultiConnManager();
        delete TargetList;
        TargetList = nullptr;
        PrefsFileOverride.clear();
        DeleteTree(dir.wstring());
    }
    // qvcmd64 with a job file of these lines (and the options file); its exit code and output.
    int RunJob(const std::wstring& lines, std::string* printed) {
        const fs::path job = dir / "job.qvc";
        {
            std::ofstream f(job, std::ios::binary);
            f << "\xEF\xBB\xBF" << EncodeUtf8(lines + L"\r\nqvs=" + file.wstring() + L"\r\n");
        }
        return RunProgram({WinPath(QV_CMD_EXE), L"nologo", job.wstring()}, printed, 180000);
    }
};

TEST_F(ScsCmdTask, AMissingProjectOrConnectionGivesItsCode) {
    struct Case {
        const wchar_t* text;
        int code;
        const wchar_t* says;
    } cases[] = {
        {L"scs=No such project", 20, L"Source control project No such project not found."},
        {L"scs=Nightly\nconn=No such connection", 12, L"Connection No such connection not found."},
        {L"scs=Nightly\nconn=Pg bad", 13, L"Connection Pg bad failed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.text));
        out.clear();
        err.clear();
        EXPECT_EQ(ScsJobFromCmdLine(TCmdText(c.text), sink), c.code);
        EXPECT_EQ(err, std::vector<std::wstring>{c.says});
    }
}

// The utility runs the job's lines, database to workspace and on to the repository, prints
// the steps and ends with 0; a project whose repository is missing ends non-zero, without a
// question (the run would wait for an answer and time out).
TEST_F(ScsCmdTask, TheUtilityRunsAJobToTheRepositoryAndFailsWithoutAQuestion) {
    const std::wstring view = db + L"/Views/zq_scsjob.v_job";
    std::string printed;
    EXPECT_EQ(RunJob(L"scs=Nightly\r\nconn=Pg scs\r\ndr=" + view, &printed), 0) << printed;
    EXPECT_NE(printed.find("Source control project Nightly"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Completed."), std::string::npos) << printed;
    EXPECT_EQ(printed.find("Completed with errors."), std::string::npos) << printed;
    std::string list;
    ASSERT_EQ(RunProgram({Svn(), L"list", L"-R", url + L"/trunk"}, &list), 0);
    EXPECT_NE(list.find("zq_scsjob.v_job.sql"), std::string::npos) << list;

    printed.clear();
    const int rc = RunJob(L"scs=Broken\r\nconn=Pg scs\r\ndw=" + view, &printed);
    EXPECT_NE(rc, 0) << printed;
    EXPECT_NE(rc, kToolTimeout) << "the run waited: " << printed;
    EXPECT_NE(printed.find("no such repo"), std::string::npos) << printed;
}

} // namespace
} // namespace qv
