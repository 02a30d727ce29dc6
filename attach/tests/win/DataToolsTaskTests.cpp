// The command-language verbs "dg", "td", "xmlexp" and "xmlimp" over saved connections to the PostgreSQL test server
// (scripts/servers.sh): a test-data project run by a scheduled job's text answers 0 only when
// every row went in, and a connection that is missing or does not connect gives its code before
// any project is read. A missing server fails.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>

#include "api/CmdLine.h"
#include "attach/tests/win/TestOptions.h"
#include "attach/win/DataToolsTask.h"
#include "attach/win/MultiConnManager.h"
#include "attach/win/TargetAssist.h"
#include "attach/win/TargetList.h"
#include "datatools/DataGenRules.h"
#include "datatools/DgProject.h"
#include "db/DbHelpers.h"
#include "db/DbUnit.h"
#include "db/tests/DbTestEnv.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextCodec.h"
#include "foundation/win/Win32Seams.h"
#include "impexp/ImpExpTables.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

class DataToolsTask : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("qv_datatoolstask_" + std::to_string(::GetCurrentProcessId()));
    fs::path file = dir / "Quorvane.qvs";
    std::vector<std::wstring> out, err;
    TCmdOutput sink{[this](const std::wstring& s) { out.push_back(s); },
                    [this](const std::wstring& s) { err.push_back(s); }};
    std::unique_ptr<TDBManager> pg;

    void SetUp() override {
        InstallWin32Seams();
        fs::remove_all(dir);
        fs::create_directories(dir);
        ASSERT_TRUE(WriteTestOptions(file, L"attach_tests.exe", nullptr, dbPostgre));
        const TDbConnInfo s = PgConnInfo();
        {
            TPrefsRoot root(file.wstring());
            ASSERT_TRUE(root.Load());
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
            add(L"Pg data", std::to_wstring(s.srvPort));
            ASSERT_TRUE(root.Save());
        }
        PrefsFileOverride = file.wstring();
        SetLogFileName((dir / "log.txt").wstring());
        delete TargetList;
        TargetList = nullptr;
        InstallTargetAssist();
        pg = CreateDBManager(s.dbType, s.dcType);
        ASSERT_TRUE(pg->Connect(s)) << "run scripts/servers.sh start: " << EncodeUtf8(pg->lastError);
        (void)pg->ExecNonQuery(L"DROP TABLE IF EXISTS public.qvdg_cmd");
        ASSERT_TRUE(pg->ExecNonQuery(L"CREATE TABLE public.qvdg_cmd (n bigint CHECK (n <> 7))"));
    }
    void TearDown() override {
        if (pg) (void)pg->ExecNonQuery(L"DROP TABLE IF EXISTS public.qvdg_cmd");
        FreeMultiConnManager();
        delete TargetList;
        TargetList = nullptr;
        PrefsFileOverride.clear();
        fs::remove_all(dir);
    }
    // A project filling qvdg_cmd with the sequence 1..rows.
    std::wstring Project(int rows) {
        TdgProject p;
        TdgTable& t = *p.AddTable();
        t.objPath = L"public.qvdg_cmd";
        t.rowCount = rows;
        t.truncate = true;
        TdgColumn& c = *t.AddColumn();
        c.name = L"n";
        c.SetType(L"bigint", dbPostgre);
        c.genType = gtSequence;
        c.vMin = L"1";
        const std::wstring name = (dir / ("rows" + std::to_string(rows) + ".datagen")).wstring();
        p.SaveToFile(name, L"Test Data Generator");
        return name;
    }
    int Run(const std::wstring& text) { return RunDataToolFromCmdLine(TCmdText(text), sink); }
    std::wstring Count() { return TrimStr(ExecQueryText(*pg, L"SELECT COUNT(*) FROM public.qvdg_cmd")); }
};

} // namespace

// The job text the generator's Schedule writes runs as it stands: the connection by its caption
// ignoring case, 0 only when every row went in.
TEST_F(DataToolsTask, AScheduledGenerationAnswersZeroOnlyWhenEveryRowWentIn) {
    EXPECT_EQ(Run(DataGenJobText(Project(5), L"pg DATA")), 0) << EncodeUtf8(err.empty() ? L"" : err[0]);
    EXPECT_EQ(Count(), L"5");
    err.clear();
    EXPECT_EQ(Run(DataGenJobText(Project(10), L"Pg data")), 22) << "row 7 breaks the check";
    EXPECT_EQ(Count(), L"9");
    EXPECT_FALSE(err.empty());
}

TEST_F(DataToolsTask, AMissingOrUnreachableConnectionAnswersBeforeTheProjectIsRead) {
    const std::wstring missing = (dir / "no_such.datagen").wstring();
    EXPECT_EQ(Run(DataGenJobText(missing, L"No such connection")), 12);
    EXPECT_EQ(Run(DataGenJobText(missing, L"Pg bad")), 13);
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err[0], L"Connection Pg bad failed.");
    EXPECT_EQ(Run(L"td=" + missing + L"\r\nsrcconn=Pg data\r\ndstconn=No such connection"), 12);
    EXPECT_EQ(Run(DataGenJobText(missing, L"Pg data")), 20) << "connected, then the project cannot be read";
    EXPECT_EQ(Count(), L"0");
}

// A JSON export job and the import job of its file, as scheduled jobs write them
// ("project-file;data-file" and the connection): the rows come back, and a job without its data
// file is refused before it connects.
TEST_F(DataToolsTask, XmlExportAndImportJobsRunTheirProjectsOnTheNamedConnection) {
    ASSERT_EQ(Run(DataGenJobText(Project(5), L"Pg data")), 0);
    (void)pg->ExecNonQuery(L"DROP TABLE IF EXISTS public.qvdg_back");
    ASSERT_TRUE(pg->ExecNonQuery(L"CREATE TABLE public.qvdg_back (n bigint)"));
    TdgProject exp, imp;
    TdgTable* src = AddDescribedTable(exp, *pg, L"public.qvdg_cmd");
    TdgTable* dst = AddDescribedTable(imp, *pg, L"public.qvdg_back");
    ASSERT_TRUE(src && dst);
    dst->name = src->name;
    const std::wstring expFile = (dir / "rows.xmlexp").wstring(), impFile = (dir / "rows.xmlimp").wstring(),
                       data = (dir / "rows.json").wstring();
    exp.SaveToFile(expFile, L"XML Export");
    imp.SaveToFile(impFile, L"XML Import");
    EXPECT_EQ(Run(L"xmlexp=" + expFile + L";" + data + L"\r\nconn=Pg data"), 0)
        << EncodeUtf8(err.empty() ? L"" : err[0]);
    EXPECT_EQ(Run(L"xmlimp=" + impFile + L";" + data + L"\r\nconn=Pg data"), 0)
        << EncodeUtf8(err.empty() ? L"" : err[0]);
    EXPECT_EQ(TrimStr(ExecQueryText(*pg, L"SELECT string_agg(n::text, ',' ORDER BY n) FROM public.qvdg_back")),
              L"1,2,3,4,5");
    EXPECT_EQ(Run(L"xmlimp=" + impFile + L"\r\nconn=Pg data"), 20);
    (void)pg->ExecNonQuery(L"DROP TABLE IF EXISTS public.qvdg_back");
}

} // namespace qv
