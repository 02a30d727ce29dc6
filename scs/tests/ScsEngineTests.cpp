// The engine framework: the runner's idle time-out and break, the checks of a run, the batching of
// items into command lines, the path mapping.
#include "foundation/MySysUtils.h"
#include "scs/ScsEngine.h"
#include "scs/ScsTree.h"
#include "scs/tests/ScsTestKit.h"

#include <chrono>
#include <thread>

namespace qv {

using namespace scstest;

namespace {

// Keeps the outcome of a run in public members, so a test can count the reports and read the last
// one once Run has returned.
class TTestWorker final : public TEngineThreadBase {
public:
    using TEngineThreadBase::TEngineThreadBase;
    int reported = 0;
    std::wstring lastReport;

protected:
    void LogCommand(const TScsCmd& cmd) override { FLastCmd = cmd.Text(); }
    bool CheckResult() override {
        // A terminated run leaves before the count is raised, which is why the break test can
        // expect no report at all.
        if (Terminated()) return false;
        // An exit code of 0 is not enough: a run marked as failed is reported too.
        if (FExitCode == 0 && !FFailed) return true;
        ++reported;
        // Overwritten by each reported failure, so a worker with several commands keeps the text
        // of the last one.
        lastReport = FOutput;
        return false;
    }
};

// Answers the engine interface with fixed values and starts no client, so the tests below reach
// the batching and path mapping of the base class alone.
class TTestEngine final : public TSCSEngineBase {
public:
    TTestEngine() : TSCSEngineBase(nullptr) {}
    TSCSEngineType EngineType() const override { return scsSVN; }
    // The "url/" prefix marks the paths that went through this mapping. Batching in mode 2 shows
    // it on each item, mode 3 on none.
    std::wstring RepPathArg(const std::wstring& p) override { return L"url/" + p; }
    void ConnectEngine(const std::wstring&, const std::wstring&) override {}
    bool IsVersioned(const std::wstring&) override { return true; }
    bool ListItems(const std::wstring&, bool, ISCSEngineEvents*, TSCSEngineItems&) override { return false; }
    bool Checkout(const TSCSEngineItem&, bool, ISCSEngineEvents*) override { return false; }
    bool GetLatest(const TSCSEngineItem&, bool, ISCSEngineEvents*) override { return false; }
    bool DownloadFirstFoundItem(TSCSEngineItems&, ISCSEngineEvents*) override { return false; }
    bool Lock(TSCSEngineItems&, const std::wstring&, ISCSEngineEvents*) override { return false; }
    bool Unlock(TSCSEngineItems&, ISCSEngineEvents*) override { return false; }
    bool LoadHistory(const std::wstring&, ISCSEngineEvents*, TSCSHistoryItems&) override { return false; }
    bool GetPendingChanges(TSCSEngineItems&, ISCSEngineEvents*, TSCSStatusItems&, bool) override { return false; }
    bool GetFileRevision(const std::wstring&, const std::wstring&, const std::wstring&, ISCSEngineEvents*) override {
        return false;
    }
    bool Add(TSCSEngineItems&, ISCSEngineEvents*) override { return false; }
    bool Delete(TSCSEngineItems&, const std::wstring&, ISCSEngineEvents*) override { return false; }
    bool Commit(TSCSEngineItems&, const std::wstring&, ISCSEngineEvents*) override { return false; }
    bool CreateFolder(const std::wstring&, const std::wstring&, ISCSEngineEvents*) override { return false; }
    bool Cleanup(const std::wstring&, ISCSEngineEvents*) override { return false; }
    bool Revert(TSCSEngineItems&, ISCSEngineEvents*) override { return false; }
    bool RunCommand(const std::vector<std::wstring>&, ISCSEngineEvents*) override { return false; }
    bool ExportFolder(const std::wstring&, const std::wstring&, ISCSEngineEvents*) override { return false; }
};

// The script stays one argument after "-c", so its semicolons, loops and redirections are read by
// the shell and not by the runner.
TScsCmd Sh(const std::wstring& script) {
    TScsCmd c;
    c.args = {Tool(L"sh"), L"-c", script};
    return c;
}

// ScsRunTimes gives access to limits shared by all runs. The copy is put back when the scope ends,
// also after a failed assertion, so a short limit does not reach the next test.
struct TTimesGuard {
    TScsRunTimes saved = ScsRunTimes();
    ~TTimesGuard() { ScsRunTimes() = saved; }
};

} // namespace

TEST(ScsRunner, IdleTimeOutCountsOnlySilence) {
    // Must stand before the limits are changed, or it would save and restore the 600 ms.
    TTimesGuard g;
    // The test's thread owns the windows on Windows: both limits.
    ScsRunTimes().otherMs = ScsRunTimes().uiThreadMs = 600;
    // Prints every 150 ms for well over the time-out: never cut off.
    {
        TRecordSink sink;
        // Ten pauses of 150 ms make about 1.5 s, more than twice the 600 ms limit, while each
        // silence is a quarter of it. The check asks for "tick10", the last line printed, so a run
        // cut short cannot pass.
        TTestWorker w(&sink, Sh(L"for i in 1 2 3 4 5 6 7 8 9 10; do echo tick$i; sleep 0.15; done"), L"tick10");
        w.Run();
        EXPECT_TRUE(w.Success()) << w.Output();
        EXPECT_TRUE(sink.HasLine(L"tick3", msgOutput));
    }
    // Silent for longer: stopped, with the time-out's text.
    {
        // One line, then 5 s of silence: the limit falls due about 0.6 s after "one". The bound of
        // 4 s below lies between the two, so the run ended by the time-out and not because the
        // script was through.
        TTestWorker w(nullptr, Sh(L"echo one; sleep 5; echo late"), L"");
        const auto t0 = std::chrono::steady_clock::now();
        w.Run();
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(4));
        // Differs from the 259 of a terminated run, so the two ways of being stopped can be told
        // apart.
        EXPECT_EQ(w.ExitCode(), 258u);
        // Compared as a whole: the "one" printed before the silence is not part of the report. The
        // script given to Sh does not matter here, since only the tool's name is taken from the
        // command.
        EXPECT_EQ(w.lastReport, L"Timeout waiting for " + GetToolName(Sh(L"").Text()) + L" utility.");
    }
}

TEST(ScsRunner, TerminateKillsTheClientAndReportsNothing) {
    TRecordSink sink;
    TTestWorker w(&sink, Sh(L"sleep 30"), L"");
    // Run blocks the calling thread until the client is gone, so the break has to come from
    // another one. The 300 ms give the client time to start.
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        w.Terminate();
    });
    const auto t0 = std::chrono::steady_clock::now();
    w.Run();
    // The thread holds a reference to the worker and must have ended before the worker goes out of
    // scope.
    stopper.join();
    // Far below the 30 s the script would sleep, so the client was really ended and not waited
    // for.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
    EXPECT_TRUE(w.Terminated());
    EXPECT_EQ(w.ExitCode(), 259u);
    EXPECT_EQ(w.reported, 0);
    EXPECT_EQ(sink.completed.load(), 0);
}

TEST(ScsRunner, ChecksOfARun) {
    struct Case {
        const wchar_t* script;
        // Text the output must contain. With a leading "~" it must not be there: "~not found"
        // fails "path not found" and passes "Committed revision 3.". Empty text asks for nothing,
        // leaving the exit code and standard error to decide.
        const wchar_t* check;
        bool success;
    };
    const Case cases[] = {
        {L"echo At revision 7.", L"revision", true},
        {L"echo Updated.", L"revision", false},
        {L"echo path not found", L"~not found", false},
        {L"echo Committed revision 3.", L"~not found", true},
        {L"exit 3", L"", false},
        // Text on standard error fails a run that exited with 0 (a warning line first).
        {L"echo warn 1>&2", L"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U(c.script));
        TRecordSink sink;
        TTestWorker w(&sink, Sh(c.script), c.check);
        w.Run();
        EXPECT_EQ(w.Success(), c.success) << w.Output();
        // Completion follows the exit code; a failed check is the operation's result only.
        EXPECT_EQ(sink.completed.load(), w.ExitCode() == 0 ? 1 : 0);
    }
    TRecordSink sink;
    TTestWorker w(&sink, Sh(L"echo warn 1>&2"), L"");
    w.Run();
    // Stops the test here if no line arrived, because front() of an empty list is undefined.
    ASSERT_FALSE(sink.lines.empty());
    EXPECT_EQ(sink.lines.front().first, msgWarning);
    // The line on standard error is part of the output as well; trimming removes the line end that
    // echo adds.
    EXPECT_EQ(TrimStr(w.Output()), L"warn");
}

TEST(ScsRunner, AFailedCommandDoesNotStopTheOthers) {
    TTempDir dir;
    std::vector<TScsCmd> cmds{Sh(L"exit 1"), Sh(L"echo a > ran2"), Sh(L"echo b > ran3")};
    TTestWorker w(nullptr, cmds, L"");
    // The scripts write to bare file names, so the folder has to be set before Run for the files
    // to land in the temporary directory.
    w.FCurDir = dir.path;
    w.Run();
    // The last two commands exit with 0, but the failure of the first stays the result of the
    // whole run.
    EXPECT_FALSE(w.Success());
    EXPECT_TRUE(IsFile(dir.Sub(L"ran2")));
    EXPECT_TRUE(IsFile(dir.Sub(L"ran3")));
    // A program that cannot start gives -1 and its text.
    TScsCmd bad;
    bad.args = {L"/nonexistent/svn.exe", L"info"};
    TTestWorker missing(nullptr, bad, L"");
    missing.Run();
    EXPECT_EQ(int(missing.ExitCode()), -1);
    // The text names the program in upper case with its path and without the argument "info".
    EXPECT_EQ(missing.lastReport,
              L"Could not execute /NONEXISTENT/SVN.EXE utility. Check SCS Settings in Quorvane options.");
}

TEST(ScsEngineBase, ItemsAreBatchedUnderTheCommandLineLimit) {
    TTestEngine e;
    e.exe = L"C:\\Program Files\\Subversion\\bin\\svn.exe";
    e.wsp_dir = L"/ws/";
    e.add_pars = {L"--non-interactive", L"--username", L"me"};
    TSCSEngineItems items;
    // Each path has about 35 characters, 39 with the "url/" prefix, so a thousand items come to
    // roughly 39,000 characters and need several commands.
    for (int i = 0; i < 1000; ++i) {
        TSCSEngineItem* it = items.AddItem();
        it->path = L"db1/Tables/dbo.table number " + std::to_wstring(i) + L".sql";
        it->is_file = true;
    }
    std::vector<TScsCmd> cmds;
    // Every command repeats the leading arguments, takes as many items as fit and ends with the
    // engine's switches.
    e.BuildItemCommands(items, cmds, {L"commit", L"-m", L"a \"message\" ending C:\\"}, 2);
    ASSERT_GT(cmds.size(), 2u);
    int next = 0;
    for (const TScsCmd& c : cmds) {
        // The blanks in the program path and item names, and the quotes and closing backslash of
        // the message, call for quoting. Hence both the counted length and the size of the
        // finished text are held to the limit.
        EXPECT_LT(c.Length(), TSCSEngineBase::kCmdLimit);
        EXPECT_LT(c.Text().size(), TSCSEngineBase::kCmdLimit);
        // Four leading arguments (program, "commit", "-m", message), at least one item and three
        // switches make eight. The items therefore start at index 4 and end three before the last.
        ASSERT_GE(c.args.size(), 8u);
        EXPECT_EQ(c.args[0], e.exe);
        EXPECT_EQ(c.args[3], L"a \"message\" ending C:\\");
        // Every item once, in order, and the engine's switches last.
        for (size_t a = 4; a + 3 < c.args.size(); ++a)
            EXPECT_EQ(c.args[a], L"url/db1/Tables/dbo.table number " + std::to_wstring(next++) + L".sql");
        EXPECT_EQ(c.args.back(), L"me");
    }
    // The counter runs on from one command to the next, so 1000 means that no item was lost or
    // repeated between batches.
    EXPECT_EQ(next, 1000);
    // Mode 3 names a folder with its contents; workspace paths become relative.
    TSCSEngineItems two;
    two.AddItem()->path = L"db1/Tables";
    TSCSEngineItem* f = two.AddItem();
    f->path = L"db1/Tables/a.sql";
    f->is_file = true;
    cmds.clear();
    e.BuildItemCommands(two, cmds, {L"status"}, 3);
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].args, (std::vector<std::wstring>{e.exe, L"status", ToLocalSeps(L"db1/Tables"),
                                                       ToLocalSeps(L"db1/Tables/*"), ToLocalSeps(L"db1/Tables/a.sql"),
                                                       L"--non-interactive", L"--username", L"me"}));
    // Without this the command of the previous call would still be in the list.
    cmds.clear();
    // An empty item list gives no command at all, not a bare "add" followed by the switches.
    e.BuildItemCommands(TSCSEngineItems(), cmds, {L"add"}, 0);
    EXPECT_TRUE(cmds.empty());
}

TEST(ScsEngineBase, PathMapping) {
    TTestEngine e;
    e.wsp_dir = ToLocalSeps(L"/home/u/WS/");
    // The workspace prefix is matched without regard to case ("WS" against "ws"); what remains
    // comes back with forward slashes.
    EXPECT_EQ(e.LocalToRepPath(ToLocalSeps(L"/home/u/ws/db1/Tables")), L"db1/Tables");
    // A path outside the workspace gives an empty string and no error.
    EXPECT_EQ(e.LocalToRepPath(ToLocalSeps(L"/elsewhere/db1")), L"");
    EXPECT_EQ(e.RepToLocalPath(L"db1/Tables"), ToLocalSeps(L"/home/u/WS/db1/Tables"));
    // The closing slash is dropped, and the result is quoted and followed by a blank, ready to be
    // appended to a command line.
    EXPECT_EQ(e.GetItemLocalPath(L"db1/", true), L"\"" + ToLocalSeps(L"/home/u/WS/db1") + L"\" ");
}

TEST(ScsTree, FindByPathAndTheReentrantLock) {
    TSCSRepObjectManager m;
    m.projectPath = L"";
    m.Init(true); // no project: nothing is listed
    TSCSRepTreeItem* root = m.Root();
    root->is_prj_root = true;
    // Creates the folders on the way, "db1" and "Tables", as the searches below show.
    root->AddItemRecursive(L"db1/Tables/dbo.T1.sql", true);
    EXPECT_EQ(root->FindByPath(L"", false, nullptr), root);
    // The search ignores case and a closing slash, and the item found keeps the name it was stored
    // with.
    auto* tables = root->FindByPath(L"DB1/tables/", false, nullptr);
    ASSERT_NE(tables, nullptr);
    EXPECT_EQ(tables->name, L"Tables");
    EXPECT_EQ(root->FindByPath(L"db1/Views", false, nullptr), nullptr);
    // A writer may read and write again; a reader may become the writer.
    m.BeginWrite();
    m.Lock();
    EXPECT_EQ(m.FindItemByPath(L"db1/Tables/dbo.T1.sql")->name, L"dbo.T1.sql");
    m.BeginWrite();
    m.EndWrite();
    m.Unlock();
    m.EndWrite();
    // This thread is the only reader when it asks to write. A lock that waited for all readers to
    // leave would wait for its own here.
    m.Lock();
    m.BeginWrite();
    m.EndWrite();
    m.Unlock();
    // Every begin above has its end, so a depth counted wrongly in one of the nestings would show
    // here.
    EXPECT_FALSE(m.IsLocked());
}

} // namespace qv
