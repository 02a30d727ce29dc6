// The command-language refresh of the code repository ("ukn", "fts") over saved connections to
// the PostgreSQL test server (scripts/servers.sh): what it indexes and what it prints, and the
// codes of a connection that is missing or does not connect. A missing server fails.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <initializer_list>
#include <iterator>
#include <thread>

#include "aids/coderepo/RepoSearch.h"
#include "aids/coderepo/win/RepoSchedule.h"
#include "api/CmdLine.h"
#include "schedule/win/ScheduleWin.h"
#include "tools/pngshot/PngShot.h"

#include "aids/coderepo/CodeRepo.h"
#include "assist/cache/AssistUnit.h"
#include "attach/tests/win/TestOptions.h"
#include "attach/win/CodeRepoTask.h"
#include "attach/win/MultiConnManager.h"
#include "attach/win/TargetAssist.h"
#include "attach/win/TargetList.h"
#include "db/DbUnit.h"
#include "db/tests/DbTestEnv.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/SysSeams.h"
#include "foundation/TextCodec.h"
#include "foundation/win/Win32Seams.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Every test starts from its own options file with two saved connections, one that cannot connect
// and one to the test server, and from an empty repository in the same folder. The code under test
// reaches both through globals that SetUp points at this folder, so the fixture has to replace
// them before a test and let them go after it.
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
            // The root lives only inside this block: it loads the file just written, adds the
            // connections and saves, and is gone before PrefsFileOverride names that file to the
            // code under test.
            TPrefsRoot root(file.wstring());
            ASSERT_TRUE(root.Load());
            const TDbConnInfo s = PgConnInfo();
            // The two connections differ only in caption and port, so a failure of the bad one
            // comes from its port and not from a wrong user or database.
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
        // The list is global and outlives a test. It is deleted and set to null here so that no
        // list made before the override is used with the new options file.
        delete TargetList;
        TargetList = nullptr;
        InstallTargetAssist();
        CloseCodeRepository();
        ASSERT_EQ(LoadSqliteLibrary(DecodeUtf8(QV_SQLITE_ENGINE)), 0);
        // The folder was emptied above, so this database starts with no objects. The tests rely on
        // that when they expect a count of exactly 0 or 1.
        ASSERT_TRUE(OpenCodeRepositoryAt(DecodeUtf8(QV_SQLITE_ENGINE), (dir / "qvCodeRepo.db").wstring(), false));
    }
    void TearDown() override {
        FreeMultiConnManager();
        CloseCodeRepository();
        delete TargetList;
        TargetList = nullptr;
        PrefsFileOverride.clear();
    }
    // Compares the whole line, so a line that only contains the text does not count.
    bool Printed(const std::wstring& line) const { return std::find(out.begin(), out.end(), line) != out.end(); }
    // The saved connection to the test server, connected, with a schema of one function made
    // anew by the statements.
    TAssistManager* RepoWithSchema(std::initializer_list<const wchar_t*> statements) {
        TMultiConnManager* mc = MultiConnManager();
        TAssistManager* am = mc->GetConn(mc->FindConnection(L"Pg repo"));
        if (!am || !am->dbm || !am->dbm->connected) {
            ADD_FAILURE() << "run scripts/servers.sh start";
            return nullptr;
        }
        // The statements run in the order given and stop at the first failure. Callers put the
        // DROP first, so a schema left by a broken-off run does not make the CREATE fail.
        for (const wchar_t* sql : statements)
            if (!am->dbm->ExecNonQuery(sql)) {
                ADD_FAILURE() << EncodeUtf8(sql);
                return nullptr;
            }
        return am;
    }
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
    // The line repeats the caption as the caller typed it, "pg REPO", although the saved one is
    // "Pg repo". A run over every connection prints the saved caption instead.
    EXPECT_EQ(out[0], L"Update FTS code repository for connection pg REPO");
    EXPECT_TRUE(Printed(L"Starting code retrieval process..."));
    EXPECT_NE(out.back().find(L"in FTS code repository."), std::wstring::npos) << EncodeUtf8(out.back());
    // The name is stored as a dotted path with the schema and function in quotes, and % spans the
    // part between the leading number and the schema. LIKE also takes each _ as any one character.
    EXPECT_EQ(CodeRepository()->GetTableValue("SELECT count(*) FROM QV_CODE_DUMP WHERE OBJNAME LIKE ?",
                                              {"7.%.\"zq_cmdrepo\".10.\"zq_cmd_total\""}),
              1);
    am->dbm->ExecNonQuery(L"DROP SCHEMA IF EXISTS zq_cmdrepo CASCADE");
}

TEST_F(CodeRepoTask, AMissingOrUnreachableConnectionGivesItsCodeAndTheOthersStillRun) {
    // An unknown caption is answered before the first progress line, so nothing reaches the
    // output.
    EXPECT_EQ(UpdateCodeRepoFromCmdLine(L"No such connection", sink), 12);
    EXPECT_TRUE(out.empty());
    // Every saved connection: the bad one is reported, the good one still refreshed.
    EXPECT_EQ(UpdateCodeRepoFromCmdLine(L"", sink), 13);
    // Nothing clears err between the two calls, so this equality also shows that the unknown
    // caption wrote no error line. The good connection's refresh does not turn the 13 back into 0.
    EXPECT_EQ(err, (std::vector<std::wstring>{L"Connection Pg bad failed."}));
    EXPECT_TRUE(Printed(L"Update FTS code repository for connection Pg repo"));
}

// What the scheduler starts: the command-line utility with the task's job file, which runs
// an "fts" job as the utility's core library does.
int RunScheduledJob(const std::wstring& jobFile, const TCmdOutput& o, std::wstring* jobText) {
    // Binary mode keeps each \r\n as it is in the file, since the caller compares the job text
    // with its line ends.
    std::ifstream f(jobFile.c_str(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // The file must begin with the UTF-8 byte order mark, which is then cut off. A file that is
    // missing or empty gives no bytes and so also ends here with -2.
    if (bytes.rfind("\xEF\xBB\xBF", 0) != 0) return -2;
    *jobText = DecodeUtf8(bytes.substr(3));
    const TCmdText cmd(*jobText);
    if (cmd.Task() != 15) return -3;
    // Only the main value, here the caption, is passed on. Were it lost, the empty caption would
    // refresh every connection and the bad one would give 13, so a 0 shows that the caption
    // arrived.
    return UpdateCodeRepoFromCmdLine(cmd.MainValue(), o);
}

// The repository's objects whose code holds word, as the context search finds them.
std::vector<std::wstring> SearchRepo(const std::wstring& word) {
    // Declared before the search thread object, so it is destroyed after it: the callback holds it
    // by reference. A promise takes one value and throws on a second, so this counts on one answer
    // for each search.
    std::promise<std::vector<std::wstring>> found;
    TSQLSearchThread th(CodeRepositoryFile(), [&](const std::wstring&, TFoundList& list) {
        std::vector<std::wstring> names;
        for (auto& o : list) names.push_back(o->schName + L"." + o->objName);
        found.set_value(names);
        return true;
    });
    th.Search(word);
    auto f = found.get_future();
    // An answer that came before get_future is kept by the promise and not lost. After 20 seconds
    // without one, the marker text is returned, which matches no expected list, so a silent search
    // is not taken for an empty result.
    if (f.wait_for(std::chrono::seconds(20)) != std::future_status::ready) return {L"(no answer)"};
    return f.get();
}

TEST_F(CodeRepoTask, AScheduledUpdateRunsFindsTheChangedObjectAndTheNextSearchSeesIt) {
    TAssistManager* am =
        RepoWithSchema({L"DROP SCHEMA IF EXISTS zq_sched CASCADE", L"CREATE SCHEMA zq_sched",
                        L"CREATE FUNCTION zq_sched.zq_sched_fn() RETURNS int LANGUAGE sql AS 'select 1'"});
    ASSERT_TRUE(am);
    ASSERT_EQ(UpdateCodeRepoFromCmdLine(L"Pg repo", sink), 0);
    // The word is not in the first version of the function, so a later hit can come only from the
    // changed one.
    ASSERT_EQ(SearchRepo(L"zqschedmark"), std::vector<std::wstring>{});

    // The user schedules it: a bad interval is said on the dialog, which stays; then one
    // connection, every 2 days.
    DeleteScheduleTask(kRepoScheduleTask);
    std::wstring badMessage;
    bool stayed = false;
    // ScheduleCodeRepositoryUpdate does not return until the dialog is done, so a second thread
    // plays the user and must be started first. It looks for the window up to 200 times, 50 ms
    // apart, about 10 seconds in all.
    std::thread user([&] {
        HWND dlg = nullptr;
        // Shown once its controls are made.
        for (int i = 0; i < 200 && !((dlg = ::FindWindowW(kScheduleDlgClass, nullptr)) && ::IsWindowVisible(dlg)); ++i)
            ::Sleep(50);
        if (!dlg) return;
        HWND every = ::GetDlgItem(dlg, idSchedEvery);
        ::SendMessageW(every, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"0"));
        ::SendMessageW(dlg, WM_COMMAND, IDOK, 0);
        // SendMessage returns only after the dialog has handled OK, so the window can be checked
        // at once: with the interval 0 it must still be there.
        stayed = ::IsWindow(dlg) && ::IsWindowVisible(dlg);
        wchar_t msg[200] = L"";
        // Static texts share one control id, seen as 0xFFFF or -1, so the id alone does not single
        // out the message. The word "interval" in the text does.
        for (HWND c = ::GetWindow(dlg, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
            if (::GetDlgCtrlID(c) == 0xFFFF || ::GetDlgCtrlID(c) == -1) {
                ::GetWindowTextW(c, msg, 200);
                if (std::wstring(msg).find(L"interval") != std::wstring::npos) badMessage = msg;
            }
        ::SendMessageW(every, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"2"));
        ::SendMessageW(::GetDlgItem(dlg, idSchedConn), CB_SELECTSTRING, WPARAM(-1),
                       reinterpret_cast<LPARAM>(L"Pg repo"));
        ::Sleep(700); // the dialog's thread paints what changed
        // The picture is for a person to look at and no check reads it. It has to be taken before
        // the OK below, which closes the dialog.
        SaveWindowPng((fs::temp_directory_path() / "qv_coderepo_schedule.png").wstring(), dlg);
        ::SendMessageW(dlg, WM_COMMAND, IDOK, 0);
    });
    const bool scheduled = ScheduleCodeRepositoryUpdate(nullptr);
    // The user thread writes stayed and badMessage without a lock, so they may be read only after
    // this join.
    user.join();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(badMessage, L"The interval must be a whole number from 1 to 365.");
    ASSERT_TRUE(scheduled);
    EXPECT_FALSE(CodeRepoSchedulePars().connAll);
    EXPECT_EQ(CodeRepoSchedulePars().modifier, 2);

    // Wine's scheduler keeps the task by its name but not its triggers and actions (what the
    // definition holds is checked natively): the job file is the one the task's command names.
    EXPECT_NE(RegisteredTaskXml(kRepoScheduleTask).find(L"<Description>FTS Code Repository Update</Description>"),
              std::wstring::npos);

    // The object changes; the scheduled run finds it, and the next search sees it.
    ASSERT_TRUE(am->dbm->ExecNonQuery(
        L"CREATE OR REPLACE FUNCTION zq_sched.zq_sched_fn() RETURNS int LANGUAGE sql AS 'select 1 as zqschedmark'"));
    // The first refresh left its lines here, and the check below must see only those of the
    // scheduled run.
    out.clear();
    std::wstring job;
    EXPECT_EQ(RunScheduledJob(ScheduleJobFileName(GetScheduleDir(), kRepoScheduleTask), sink, &job), 0);
    // The job names the connection and the options file. RunScheduledJob does not pass the second
    // line on: in this process the options file comes from PrefsFileOverride.
    EXPECT_EQ(job, L"fts=Pg repo\r\nqvs=" + file.wstring() + L"\r\n");
    EXPECT_TRUE(std::any_of(out.begin(), out.end(), [](const std::wstring& l) {
        return l.rfind(L"Updating object ", 0) == 0 && l.find(L".\"zq_sched\".\"zq_sched_fn\"") != std::wstring::npos;
    })) << "found as changed, not added again";
    // Exactly one entry: the new code took the place of the old under the same object.
    EXPECT_EQ(SearchRepo(L"zqschedmark"), std::vector<std::wstring>{L"zq_sched.zq_sched_fn"});

    EXPECT_TRUE(DeleteScheduleTask(kRepoScheduleTask));
    EXPECT_EQ(RegisteredTaskXml(kRepoScheduleTask), L"");
    fs::remove(ScheduleJobFileName(GetScheduleDir(), kRepoScheduleTask));
    am->dbm->ExecNonQuery(L"DROP SCHEMA IF EXISTS zq_sched CASCADE");
}

TEST_F(CodeRepoTask, ASecondUpdateWhileOneRunsDoesNotStart) {
    TAssistManager* am =
        RepoWithSchema({L"DROP SCHEMA IF EXISTS zq_once CASCADE", L"CREATE SCHEMA zq_once",
                        L"CREATE FUNCTION zq_once.zq_once_fn() RETURNS int LANGUAGE sql AS 'select 7'"});
    ASSERT_TRUE(am);
    const auto indexed = [] {
        return CodeRepository()->GetTableValue("SELECT count(*) FROM QV_CODE_DUMP WHERE OBJNAME LIKE ?",
                                               {"7.%.\"zq_once\".10.\"zq_once_fn\""});
    };
    // A refresh holds the user's update lock (here on another thread; an editor's or another
    // scheduled run's process alike).
    std::promise<void> held, release;
    // Two promises set the order: held tells the test that the lock is taken, and release tells
    // the thread to let it go. The lock ends with the lambda's scope.
    std::thread running([&] {
        const TRepoUpdateLock lock;
        held.set_value();
        release.get_future().wait();
    });
    held.get_future().wait();
    EXPECT_FALSE(TRepoUpdateLock().Held());
    // A refresh that finds the lock taken is no failure: it answers 0 and prints one line, without
    // even the usual progress line.
    EXPECT_EQ(UpdateCodeRepoFromCmdLine(L"Pg repo", sink), 0);
    EXPECT_EQ(out, std::vector<std::wstring>{kRepoAlreadyUpdating});
    EXPECT_EQ(indexed(), 0) << "nothing refreshed beside the running one";
    release.set_value();
    // The release alone does not mean that the lock is free. Once the thread has ended, its lock
    // object is gone and the next refresh can start.
    running.join();

    out.clear();
    EXPECT_EQ(UpdateCodeRepoFromCmdLine(L"Pg repo", sink), 0);
    EXPECT_EQ(indexed(), 1);
    EXPECT_TRUE(TRepoUpdateLock().Held()) << "a finished refresh lets the lock go";
    am->dbm->ExecNonQuery(L"DROP SCHEMA IF EXISTS zq_once CASCADE");
}

} // namespace
} // namespace qv
