// Running's rows over a fake target: F5 with a text runs that text on the session's worker and
// enters the history, a failed connection leaves why and runs nothing, the foreground check fills
// the target's own marks only without a selection, and a line-mode editor or a target without a
// session runs nothing.
#include "exec/worker/ExecCmds.h"

#include "exec/worker/tests/WorkerFixture.h"

#include "db/DbSession.h"
#include "db/tests/RecordingDbm.h"
#include "edit/MemEditCtrl.h"
#include "exec/worker/ExecTarget.h"
#include "foundation/CommandTable.h"
#include "foundation/PtrRegistry.h"

namespace qv {

namespace {

// A target with a session, an in-memory editor and a running side that records what it was asked.
struct TExecHost : TCmdHost, IExecTarget {
    TDbSession session;
    TMemEditCtrl editor{L"select 1;\nselect 2"};
    bool connects = true, hasSession = true;
    std::vector<std::wstring> log;
    TExecMsgArr marks;
    TExecMsgArr shown;

    TExecHost() {
        auto dbm = std::make_unique<TRecordingDBM>(dbPostgre);
        session.dbm = std::move(dbm);
    }
    TEditCtrl* Editor() override { return &editor; }
    TDbSession* Session() override { return hasSession ? &session : nullptr; }
    bool EnsureConnected(bool quiet) override {
        log.push_back(quiet ? L"connect:quiet" : L"connect");
        session.dbm->connected = connects;
        return connects;
    }
    void Missing(uint32_t cmd, const std::wstring& what) override { log.push_back(L"missing:" + what); }

    HWND Wnd() override { return reinterpret_cast<HWND>(uintptr_t(0x4321)); }
    int RunFlags() override { return 0; }
    std::wstring BatchDelim() override { return L"GO"; }
    TEditManager* CloneEdit() override { return nullptr; }
    int DbType() override { return dbPostgre; }
    void* Trm() override { return this; }
    bool JobRange(int, int& first, bool& sel, std::wstring* t) override {
        first = 0;
        sel = false;
        if (t) *t = editor.GetText();
        return true;
    }
    void JobStarting(bool) override {}
    void PreviewTimer(bool) override {}
    void CheckStarts(bool ownMarks) override { log.push_back(ownMarks ? L"check:own" : L"check:selection"); }
    TExecMsgArr& CheckMarks() override { return marks; }
    void CheckEnds(bool, const TExecMsgArr& msgs) override {
        log.push_back(L"check:end");
        shown = msgs;
    }
    void AddExecItem(bool extern_) override { log.push_back(extern_ ? L"history:host" : L"history"); }
};

// The runs replaced: texts recorded; noDisplays: displays counted, none made.
struct TRecordedRuns {
    TWorkerRunsGuard guard;
    std::mutex mx;
    std::vector<std::wstring> texts;
    std::atomic<int> displays{0};
    explicit TRecordedRuns(bool noDisplays = false) {
        TWorkerRuns& r = WorkerRuns();
        r.sqlText = [this](const std::wstring& text, int, HWND, const std::wstring&, TDBManager&, TExecMsgArr&,
                           TTableShow*, std::atomic<bool>*, int) {
            std::lock_guard<std::mutex> g(mx);
            texts.push_back(text);
            return 0;
        };
        if (noDisplays)
            r.beginDisplay = [this](IWorkerTarget&, bool, bool, bool) -> std::unique_ptr<TTableShow> {
                ++displays;
                return nullptr;
            };
        r.processMessages = [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); };
    }
    std::vector<std::wstring> Texts() {
        std::lock_guard<std::mutex> g(mx);
        return texts;
    }
};

// The row of id in the exec module, run as a dispatcher runs it.
struct TNoRunner : ICmdRunner {
    intptr_t DoCmd(uint32_t, intptr_t) override { return 0; }
    void DoCustomCommand(int) override {}
};
intptr_t RunRow(TExecHost& h, unsigned id, intptr_t lPar) {
    TCmdRegistry reg;
    reg.Register(ExecRows().data(), ExecRows().size());
    const TCmdRow* row = reg.Find(id);
    EXPECT_NE(row, nullptr);
    TNoRunner runner;
    return row ? row->run({h, runner, *row, id, lPar}) : -1;
}

} // namespace

TEST(ExecCmds, ExecuteWithATextRunsItOnTheSessionsWorkerAndOnlyTheEditorsTextEntersTheHistory) {
    TFakeWindow win;
    TRecordedRuns runs;
    TExecHost h;
    static const wchar_t sql[] = L"select 5";
    TPtrGrant grant(sql, TPtrKind::CommandArg);
    RunRow(h, cmdExecute, reinterpret_cast<intptr_t>(sql));
    ASSERT_TRUE(WaitFor([&] { return !runs.Texts().empty(); }));
    EXPECT_EQ(runs.Texts().front(), L"select 5");
    EXPECT_EQ(h.log, std::vector<std::wstring>{L"connect"}); // a given text is no history item
    ASSERT_TRUE(SyntaxThreadOf(&h.session)->WaitIdle(5000));
    h.log.clear();
    RunRow(h, cmdExecute, 0);
    EXPECT_EQ(h.log, (std::vector<std::wstring>{L"connect", L"history"}));
    ASSERT_TRUE(SyntaxThreadOf(&h.session)->WaitIdle(5000));
}

TEST(ExecCmds, WithoutAWorkingConnectionNothingRunsAndTheMessagesPaneSaysWhy) {
    TFakeWindow win;
    TRecordedRuns runs(true);
    TExecHost h;
    h.connects = false;
    h.session.dbm->connectError = L"password authentication failed";
    EXPECT_EQ(NotConnectedText(h.session.dbm.get()),
              L"Nothing was run: there is no working connection (password authentication failed).");
    EXPECT_EQ(NotConnectedText(nullptr), L"Nothing was run: there is no working connection.");
    EXPECT_TRUE(RunExecJob(h, cmdExecute, 0));
    EXPECT_TRUE(RunExecJob(h, cmdExecutionPlan, 0));
    EXPECT_EQ(runs.displays, 2); // one display each, ending with why
    EXPECT_TRUE(RunExecJob(h, cmdCheckSyntax, 0));
    EXPECT_EQ(runs.displays, 2); // a check only tells nothing
    EXPECT_EQ(SyntaxThreadOf(&h.session), nullptr);
    EXPECT_TRUE(runs.Texts().empty());
}

TEST(ExecCmds, TheIdleCheckConnectsQuietlyAndTheForegroundCheckFillsOwnMarksOnlyWithoutASelection) {
    TFakeWindow win;
    TRecordedRuns runs;
    TExecHost h;
    RunExecJob(h, cmdBackgroundCheck, 0);
    EXPECT_EQ(h.log.front(), L"connect:quiet");
    ASSERT_TRUE(SyntaxThreadOf(&h.session)->WaitIdle(5000));
    h.log.clear();
    RunExecJob(h, cmdCheckSyntax, 0);
    EXPECT_EQ(h.log, (std::vector<std::wstring>{L"connect", L"check:own", L"check:end"}));
    TEditPos sel{0, 0, 8, 0};
    h.editor.SetCurSel(&sel);
    h.log.clear();
    RunExecJob(h, cmdCheckSyntax, 0);
    EXPECT_EQ(h.log, (std::vector<std::wstring>{L"connect", L"check:selection", L"check:end"}));
}

TEST(ExecCmds, ALineModeEditorRunsNothingAndATargetWithoutASessionIsNotAvailable) {
    TFakeWindow win;
    TRecordedRuns runs;
    TExecHost h;
    h.editor.code = ecLinear;
    EXPECT_TRUE(RunExecJob(h, cmdExecute, 0));
    EXPECT_TRUE(h.log.empty()); // not even a connection
    h.editor.code = ecNone;
    h.hasSession = false;
    EXPECT_FALSE(RunExecJob(h, cmdExecute, 0));
    RunRow(h, cmdCheckSyntax, 0);
    EXPECT_EQ(h.log, std::vector<std::wstring>{L"missing:the completion manager"});
}

} // namespace qv
