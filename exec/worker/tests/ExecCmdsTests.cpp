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
#include "foundation/prefs/AssistPref.h"
#include "foundation/prefs/TargetPref.h"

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
    TTargetPref pref{nullptr};
    TAssistPref assist{nullptr};
    bool hasAssist = true;
    TTargetPref* Pref() override { return &pref; }
    TAssistPref* AssistOptions() override { return hasAssist ? &assist : nullptr; }
    void SavePrefs() override { log.push_back(L"save"); }
    void Invalidate() override { log.push_back(L"repaint"); }
    void SetAutoCheckOff(bool off) override { log.push_back(off ? L"switch:off" : L"switch:on"); }
    void RestartIdleCount() override { log.push_back(L"idle:0"); }
    void ShowIndicatorBar(bool show) override { log.push_back(show ? L"bar:show" : L"bar:hide"); }
    void RefreshIndicatorBar() override { log.push_back(L"bar:refresh"); }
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
intptr_t RunRow(TExecHost& h, uint32_t cmd, intptr_t lPar) {
    TCmdRegistry reg;
    reg.Register(ExecRows().data(), ExecRows().size());
    const TCmdRow* row = reg.Find(cmd & 0xFFFF);
    EXPECT_NE(row, nullptr);
    TNoRunner runner;
    return row ? row->run({h, runner, *row, cmd, lPar}) : -1;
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

// Auto Check's choices: Off (1) switches the target's own switch on again, hides the bar and
// clears the marks; a number of seconds restarts the idle count; 6 toggles the performance
// analysis; the head (0) or a target without completion options changes nothing.
TEST(ExecCmds, AutoCheckChoicesSetTheIdleSecondsAndOffHidesTheBarAndClearsTheMarks) {
    struct Case {
        unsigned par;
        int synCheck, paFlags;
        std::vector<std::wstring> log;
    };
    const Case cases[] = {
        {1, 0, 0, {L"switch:on", L"bar:hide", L"repaint", L"save"}},
        {4, 7, 0, {L"switch:on", L"idle:0", L"save"}},
        {5, 9, 0, {L"switch:on", L"idle:0", L"save"}},
        {6, 5, 1, {L"save"}},
        {0, 5, 0, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.par);
        TExecHost h;
        h.assist.synCheck = 5;
        h.marks.emplace_back();
        RunRow(h, CmdValue(cmdAutoCheck, k.par), 0);
        EXPECT_EQ(h.assist.synCheck, k.synCheck);
        EXPECT_EQ(h.assist.paFlags, k.paFlags);
        EXPECT_EQ(h.marks.empty(), k.synCheck == 0);
        EXPECT_EQ(h.log, k.log);
    }
    TExecHost bare;
    bare.hasAssist = false;
    bare.marks.emplace_back();
    RunRow(bare, CmdValue(cmdAutoCheck, 1), 0);
    EXPECT_TRUE(bare.log.empty());
    EXPECT_EQ(bare.marks.size(), 1u);
}

// The indicator bar's switch: on lays the bar out again over the marks and shows it; off hides it.
TEST(ExecCmds, TheIndicatorBarSwitchIsSavedAndShowsOrHidesTheBar) {
    TExecHost h;
    h.pref.synBar = false;
    RunRow(h, cmdIndicatorBar, 0);
    EXPECT_TRUE(h.pref.synBar);
    EXPECT_EQ(h.log, (std::vector<std::wstring>{L"bar:refresh", L"bar:show", L"save"}));
    h.log.clear();
    RunRow(h, cmdIndicatorBar, 0);
    EXPECT_FALSE(h.pref.synBar);
    EXPECT_EQ(h.log, (std::vector<std::wstring>{L"bar:hide", L"save"}));
}

} // namespace qv
