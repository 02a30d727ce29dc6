// The background worker against a recording window and scripted runs: what it posts for each
// job kind, what Stop does in each state, and the end of a display when a newer job runs.
#include "exec/worker/tests/WorkerFixture.h"

#include <algorithm>

#include "assist/EditUnit.h"
#include "db/MySqlNative.h"
#include "db/tests/RecordingDbm.h"
#include "foundation/PtrRegistry.h"
#include "foundation/ThreadApartment.h"
#include "foundation/prefs/PrefTypes.h"

namespace qv {

namespace {

TExecMessage Msg(const std::wstring& text, int line) {
    TExecMessage m;
    m.errMsg = text;
    m.errLine = line;
    return m;
}

// Scripted runs: each run waits at the gate when one is set, then adds one error message.
struct TRuns {
    TWorkerRunsGuard guard;
    TGate* gate = nullptr;
    std::atomic<int> textRuns{0}, editRuns{0};
    std::wstring lastText;
    int lastFirstLine = -1;
    std::mutex mx;
    std::vector<std::wstring> lines; // lines added to any display
    std::vector<bool> ended;         // showStatus of each ended display
    TRuns() {
        TWorkerRuns& r = WorkerRuns();
        r.sqlText = [this](const std::wstring& text, int, HWND, const std::wstring&, TDBManager&, TExecMsgArr& errs,
                           TTableShow*, std::atomic<bool>* pBreak, int firstLine) {
            ++textRuns;
            lastText = text;
            lastFirstLine = firstLine;
            if (gate) gate->Pass(pBreak);
            errs.push_back(Msg(L"bad", firstLine));
            return 7;
        };
        r.editText = [this](int, HWND, TEditManager* edit, const std::wstring&, TDBManager&, TExecMsgArr& errs,
                            TTableShow*, std::atomic<bool>* pBreak) {
            delete edit;
            ++editRuns;
            if (gate) gate->Pass(pBreak);
            errs.push_back(Msg(L"near x", 2));
            return 0;
        };
        r.addLine = [this](TTableShow&, const std::wstring& l) {
            std::lock_guard<std::mutex> g(mx);
            lines.push_back(l);
        };
        r.endDisplay = [this](TTableShow&, bool status) { ended.push_back(status); };
        r.processMessages = [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); };
    }
    std::vector<std::wstring> Lines() {
        std::lock_guard<std::mutex> g(mx);
        return lines;
    }
};

// A connection whose cancel takes a while and records which connection it reached.
class TSlowCancelDbm : public TRecordingDBM {
public:
    TSlowCancelDbm() : TRecordingDBM(dbPostgre) {}
    std::atomic<TDBManager*> cancelledOn{nullptr};
    std::atomic<int> cancels{0};
    int cancelMs = 50;
    void StmtCancel() override {
        std::this_thread::sleep_for(std::chrono::milliseconds(cancelMs));
        cancelledOn = this;
        ++cancels;
    }
};

} // namespace

TEST(BgWorker, CheckPostsDoneThenItsMessagesAsAParkedArray) {
    TFakeWindow win;
    TRuns runs;
    TFakeTarget trm;
    TRecordingDBM dbm(dbPostgre);
    TSyntaxThread w;
    w.StartBgSyntaxCheck(trm, dbm);
    EXPECT_EQ(trm.checksStarted, 1);
    const intptr_t c = win.WaitCommand(cmdSyntaxResults);
    ASSERT_TRUE(w.WaitIdle(5000));
    std::vector<intptr_t> lp;
    EXPECT_EQ(win.Commands(&lp), (std::vector<unsigned>{cmdSyntaxDone, cmdSyntaxResults}));
    EXPECT_EQ(lp[0], 0); // the run's result
    EXPECT_NE(c, intptr_t(uintptr_t(&dbm)));
    std::unique_ptr<TExecMsgArr> msgs = RedeemParked<TExecMsgArr>(TCookie(c), TPtrKind::ExecMsgArr);
    ASSERT_TRUE(msgs);
    ASSERT_EQ(msgs->size(), 1u);
    EXPECT_EQ((*msgs)[0].errMsg, L"near x");
    EXPECT_EQ(CookieObject(TCookie(c), TPtrKind::ExecMsgArr), nullptr); // redeemed once
    EXPECT_EQ(runs.editRuns, 1);
    EXPECT_EQ(w.IsBgExecuting(), 0);
    EXPECT_TRUE(w.IsBreak());
}

TEST(BgWorker, EmptyRangeStartsNothing) {
    TFakeWindow win;
    TRuns runs;
    TFakeTarget trm;
    trm.text.clear();
    TRecordingDBM dbm(dbPostgre);
    TSyntaxThread w;
    w.StartBgSyntaxCheck(trm, dbm);
    w.StartBgExecute(trm, dbm, L"");
    w.StartBgExecPlan(trm, dbm, L"");
    EXPECT_EQ(w.IsBgExecuting(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_TRUE(win.Seen().empty());
    EXPECT_EQ(runs.editRuns + runs.textRuns, 0);
}

TEST(BgWorker, ExecutionRunsTheSelectionFromItsFirstLineAndAnotherStartIsDropped) {
    TFakeWindow win;
    TRuns runs;
    TGate gate;
    runs.gate = &gate;
    TFakeTarget trm;
    trm.text = L"select 2;\nselect 3";
    trm.isSel = true;
    trm.firstLine = 4;
    TRecordingDBM dbm(dbPostgre);
    TSyntaxThread w;
    w.StartBgExecute(trm, dbm, L"");
    ASSERT_TRUE(WaitFor([&] { return gate.entered.load(); }));
    EXPECT_EQ(w.IsBgExecuting(), 1);
    TTableShow* first = w.CurrentDisplay();
    w.StartBgExecute(trm, dbm, L"select 99");
    w.StartBgSyntaxCheck(trm, dbm);
    EXPECT_EQ(w.CurrentDisplay(), first);
    gate.Open();
    const intptr_t c = win.WaitCommand(cmdEndBgExecute);
    ASSERT_TRUE(w.WaitIdle(5000));
    EXPECT_EQ(runs.textRuns, 1);
    EXPECT_EQ(runs.lastText, L"select 2;\nselect 3");
    EXPECT_EQ(runs.lastFirstLine, 4);
    EXPECT_EQ(trm.checksStarted, 0);
    // The end travels as a cookie of the display, never its address.
    EXPECT_NE(c, intptr_t(first));
    EXPECT_EQ(CookieObject(TCookie(c), TPtrKind::ExecDisplay), first);
    EXPECT_EQ(w.IsBgExecuting(), 0);
    EXPECT_EQ(w.CurrentDisplay(), first); // until the window thread ends it
    win.Clear();
    EXPECT_TRUE(w.EndBgExecute(trm, first));
    EXPECT_EQ(runs.ended, std::vector<bool>{true});
    EXPECT_EQ(w.CurrentDisplay(), nullptr);
    EXPECT_EQ(CookieObject(TCookie(c), TPtrKind::ExecDisplay), nullptr);
    auto seen = win.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].msg, WM_APP_AFTEREXECUTE);
    EXPECT_FALSE(seen[0].posted);
    EXPECT_FALSE(w.EndBgExecute(trm, first)); // a second end of the same display does nothing
}

TEST(BgWorker, EndOfAnOlderDisplayKeepsTheNewerJobsDisplay) {
    TFakeWindow win;
    TRuns runs;
    TFakeTarget trm;
    TRecordingDBM dbm(dbPostgre);
    TSyntaxThread w;
    w.StartBgExecute(trm, dbm, L"select 1");
    win.WaitCommand(cmdEndBgExecute);
    ASSERT_TRUE(w.WaitIdle(5000));
    TTableShow* a = w.CurrentDisplay();
    // Job B starts before the window thread has handled A's end.
    TGate gate;
    runs.gate = &gate;
    w.StartBgExecute(trm, dbm, L"select 2");
    ASSERT_TRUE(WaitFor([&] { return gate.entered.load(); }));
    TTableShow* b = w.CurrentDisplay();
    ASSERT_NE(a, b);
    TFakeTarget other;
    other.wnd = reinterpret_cast<HWND>(uintptr_t(0x5678));
    EXPECT_FALSE(w.EndBgExecute(other, a)); // a display of another target is not ended here
    EXPECT_TRUE(w.EndBgExecute(trm, a));
    EXPECT_EQ(w.CurrentDisplay(), b);
    EXPECT_TRUE(w.OwnsDisplay(b));
    EXPECT_FALSE(w.OwnsDisplay(a));
    EXPECT_EQ(w.IsBgExecuting(), 1);
    gate.Open();
    ASSERT_TRUE(w.WaitIdle(5000));
    EXPECT_TRUE(w.EndBgExecute(trm, b));
    EXPECT_EQ(runs.ended.size(), 2u);
    int afterExecute = 0;
    for (const TSeenMsg& m : win.Seen()) afterExecute += m.msg == WM_APP_AFTEREXECUTE;
    EXPECT_EQ(afterExecute, 2);
}

TEST(BgWorker, StopInEachState) {
    // Idle: the break flag is set, nothing is sent.
    {
        TFakeWindow win;
        TRuns runs;
        TSyntaxThread w;
        w.Stop(false, true);
        EXPECT_TRUE(win.Seen().empty());
    }
    // An execution: a check-only stop leaves it; a full stop breaks it, says so in the display
    // and tells the window the cancelling state.
    {
        TFakeWindow win;
        TRuns runs;
        TGate gate;
        runs.gate = &gate;
        TFakeTarget trm;
        TSlowCancelDbm dbm;
        dbm.canCancel = true;
        TSyntaxThread w;
        w.StartBgExecute(trm, dbm, L"select pg_sleep(10)");
        ASSERT_TRUE(WaitFor([&] { return gate.entered.load(); }));
        w.Stop(true, true);
        EXPECT_FALSE(w.IsBreak());
        w.Stop(false, true);
        EXPECT_TRUE(w.IsBreak());
        EXPECT_EQ(dbm.cancels, 1); // waited for within 1000 ms
        EXPECT_EQ(runs.Lines(), std::vector<std::wstring>{L"Canceling active queries. Please wait..."});
        bool cancelState = false;
        for (const TSeenMsg& m : win.Seen())
            cancelState = cancelState || (m.msg == WM_APP_EXECSTATE && m.wPar == estCancel && !m.posted);
        EXPECT_TRUE(cancelState);
        ASSERT_TRUE(w.WaitIdle(5000)); // the run saw the break flag
        win.WaitCommand(cmdEndBgExecute);
        EXPECT_EQ(win.Commands(), std::vector<unsigned>{cmdEndBgExecute});
    }
    // A check: Stop sends cmdSyntaxDone 1; the worker's own done follows, but no results.
    {
        TFakeWindow win;
        TRuns runs;
        TGate gate;
        runs.gate = &gate;
        TFakeTarget trm;
        TRecordingDBM dbm(dbPostgre);
        TSyntaxThread w;
        w.StartBgSyntaxCheck(trm, dbm);
        ASSERT_TRUE(WaitFor([&] { return gate.entered.load(); }));
        w.Stop(true, false);
        ASSERT_TRUE(w.WaitIdle(5000));
        // Stop's done (1) and the worker's (0) are recorded in the order the calls came, which
        // the fake cannot fix: on a window the sent one is handled at once, the posted one later.
        std::vector<intptr_t> lp;
        EXPECT_EQ(win.Commands(&lp), (std::vector<unsigned>{cmdSyntaxDone, cmdSyntaxDone}));
        std::sort(lp.begin(), lp.end());
        EXPECT_EQ(lp, (std::vector<intptr_t>{0, 1}));
    }
}

TEST(BgWorker, TheCancelThreadHasItsConnectionAfterStopReturned) {
    TFakeWindow win;
    TRuns runs;
    TGate gate;
    runs.gate = &gate;
    TFakeTarget trm;
    TSlowCancelDbm dbm;
    dbm.cancelMs = 100;
    TSyntaxThread w;
    w.StartBgSyntaxCheck(trm, dbm);
    ASSERT_TRUE(WaitFor([&] { return gate.entered.load(); }));
    w.Stop(true, false); // typing: not forced, returns at once
    EXPECT_EQ(dbm.cancels, 0);
    ASSERT_TRUE(WaitFor([&] { return dbm.cancels.load() == 1; }));
    EXPECT_EQ(dbm.cancelledOn.load(), &dbm);
    ASSERT_TRUE(w.WaitIdle(5000));
}

TEST(BgWorker, ForcedStopOfACheckThatWillNotEndWarnsAndLeavesTheCancelToFinish) {
    TFakeWindow win;
    TRuns runs;
    SysSeams().msgBox = [](const std::wstring& t, const std::wstring&, unsigned) {
        static_cast<void>(t);
        return 1;
    };
    TGate gate;
    TFakeTarget trm;
    TSlowCancelDbm dbm;
    dbm.cancelMs = 1500;
    // The run ignores the break flag, as a server that cannot stop a check.
    WorkerRuns().editText = [&](int, HWND, TEditManager* e, const std::wstring&, TDBManager&, TExecMsgArr&, TTableShow*,
                                std::atomic<bool>*) {
        delete e;
        gate.Pass(nullptr);
        return 0;
    };
    int pumps = 0;
    WorkerRuns().processMessages = [&] { ++pumps; };
    TSyntaxThread w;
    w.StartBgSyntaxCheck(trm, dbm);
    ASSERT_TRUE(WaitFor([&] { return gate.entered.load(); }));
    const auto t0 = std::chrono::steady_clock::now();
    w.Stop(true, true);
    const auto waited = std::chrono::steady_clock::now() - t0;
    EXPECT_GE(waited, std::chrono::milliseconds(3000));
    EXPECT_LT(waited, std::chrono::milliseconds(7000));
    EXPECT_GT(pumps, 10);      // the window's messages were processed while it waited
    EXPECT_EQ(dbm.cancels, 1); // the cancel ended within its 1000 ms wait
    std::vector<intptr_t> lp;
    EXPECT_EQ(win.Commands(&lp), std::vector<unsigned>{cmdSyntaxDone});
    gate.Open();
    ASSERT_TRUE(w.WaitIdle(5000));
    EXPECT_EQ(win.Commands(), (std::vector<unsigned>{cmdSyntaxDone, cmdSyntaxDone})); // no results
}

TEST(BgWorker, ASlowCheckPostsTooSlow) {
    TFakeWindow win;
    TRuns runs;
    static std::atomic<uint32_t> now{1000};
    SysSeams().tickCount = [] { return now.load(); };
    WorkerRuns().editText = [](int, HWND, TEditManager* e, const std::wstring&, TDBManager&, TExecMsgArr&, TTableShow*,
                               std::atomic<bool>*) {
        delete e;
        now += TSyntaxThread::kSlowCheckMs + 1;
        return 0;
    };
    TFakeTarget trm;
    TRecordingDBM dbm(dbPostgre);
    TSyntaxThread w;
    w.StartBgSyntaxCheck(trm, dbm);
    win.WaitCommand(cmdSyntaxTooSlow);
    ASSERT_TRUE(w.WaitIdle(5000));
    std::vector<intptr_t> lp;
    EXPECT_EQ(win.Commands(&lp), (std::vector<unsigned>{cmdSyntaxDone, cmdSyntaxResults, cmdSyntaxTooSlow}));
    DropCookie(TCookie(lp[1]));
}

TEST(BgWorker, PreviewPostsItsStatesAndTheWaitLineOnlyAfterTheTimer) {
    TFakeWindow win;
    TRuns runs;
    TGate gate;
    std::wstring ranStmt;
    WorkerRuns().preview = [&](TTableShow&, TDBManager&, const TbgPreviewArgs& a) {
        ranStmt = a.stmText;
        gate.Pass(nullptr);
        return true;
    };
    TFakeTarget trm;
    TRecordingDBM dbm(dbPostgre);
    TSyntaxThread w;
    TbgPreviewArgs a;
    a.stmText = L"select * from t";
    w.StartBgDataPreview(trm, dbm, a);
    EXPECT_EQ(trm.timerStarts, 1);
    ASSERT_TRUE(WaitFor([&] { return gate.entered.load(); }));
    EXPECT_TRUE(w.PreviewWaitFired());
    gate.Open();
    const intptr_t c = win.WaitCommand(cmdEndBgExecute);
    ASSERT_TRUE(w.WaitIdle(5000));
    EXPECT_EQ(ranStmt, a.stmText);
    EXPECT_EQ(runs.Lines(),
              (std::vector<std::wstring>{
                  L"", L"Executing data-preview query... please wait or close this tab to cancel execution.",
                  L"Operation completed"}));
    std::vector<uintptr_t> states;
    for (const TSeenMsg& m : win.Seen())
        if (m.msg == WM_APP_EXECSTATE) states.push_back(m.wPar);
    EXPECT_EQ(states, (std::vector<uintptr_t>{estDataPreview, estNone}));
    EXPECT_TRUE(w.EndBgExecute(trm, static_cast<TTableShow*>(CookieObject(TCookie(c), TPtrKind::ExecDisplay))));
    EXPECT_EQ(trm.timerKills, 1);
    EXPECT_EQ(runs.ended, std::vector<bool>{false}); // a preview ends without the final status
    EXPECT_FALSE(w.PreviewWaitFired());              // nothing runs now
}

TEST(BgWorker, AFastPreviewShowsNoWaitLine) {
    TFakeWindow win;
    TRuns runs;
    WorkerRuns().preview = [](TTableShow&, TDBManager&, const TbgPreviewArgs&) { return true; };
    TFakeTarget trm;
    TRecordingDBM dbm(dbPostgre);
    TSyntaxThread w;
    w.StartBgDataPreview(trm, dbm, TbgPreviewArgs{});
    win.WaitCommand(cmdEndBgExecute);
    ASSERT_TRUE(w.WaitIdle(5000));
    EXPECT_TRUE(runs.Lines().empty());
}

TEST(BgWorker, DestroyingTheWorkerDuringAJobStopsItAndWaits) {
    TFakeWindow win;
    TRuns runs;
    TGate gate;
    runs.gate = &gate;
    TFakeTarget trm;
    TRecordingDBM dbm(dbPostgre);
    auto w = std::make_unique<TSyntaxThread>();
    w->StartBgExecute(trm, dbm, L"select 1");
    ASSERT_TRUE(WaitFor([&] { return gate.entered.load(); }));
    w.reset(); // the run sees the break flag; the display never ended is freed with the worker
    EXPECT_EQ(runs.textRuns, 1);
}

// The automatic check is switched off for servers that crash on syntax checks.
// The worker's thread enters the system's thread apartment (COM's multithreaded one on Windows)
// before its first job and leaves it when it ends, on that same thread.
namespace {
std::mutex gApartmentMx;
std::vector<std::pair<std::thread::id, bool>> gApartment;
void RecordApartment(bool end) {
    std::lock_guard<std::mutex> g(gApartmentMx);
    gApartment.emplace_back(std::this_thread::get_id(), end);
}
} // namespace

TEST(BgWorker, TheThreadEntersItsApartmentBeforeItsJobsAndLeavesItAtItsEnd) {
    const TThreadApartment saved = ThreadApartment();
    ThreadApartment() = RecordApartment;
    gApartment.clear();
    {
        TFakeWindow win;
        TRuns runs;
        TFakeTarget trm;
        TRecordingDBM dbm(dbPostgre);
        TSyntaxThread w;
        w.StartBgExecute(trm, dbm, L"select 1");
        ASSERT_TRUE(WaitFor([&] { return runs.textRuns.load() > 0; }));
        ASSERT_TRUE(w.WaitIdle(5000));
        std::lock_guard<std::mutex> g(gApartmentMx);
        ASSERT_EQ(gApartment.size(), 1u);
        EXPECT_FALSE(gApartment[0].second);
        EXPECT_NE(gApartment[0].first, std::this_thread::get_id());
    }
    ThreadApartment() = saved;
    ASSERT_EQ(gApartment.size(), 2u) << "left when the worker ended";
    EXPECT_TRUE(gApartment[1].second);
    EXPECT_EQ(gApartment[1].first, gApartment[0].first);
}

TEST(BgWorker, MySqlServersUpTo5_0_36TakeNoChecks) {
    struct Case {
        unsigned long v;
        bool can;
    };
    for (const Case& c :
         {Case{50036, false}, Case{50037, true}, Case{40100, false}, Case{101118, true}, Case{0, true}}) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(MySqlServerCanCheck(c.v), c.can);
    }
}

} // namespace qv
