#include "exec/worker/BgWorker.h"

#include <algorithm>
#include <chrono>

#include "assist/EditUnit.h"
#include "db/DbSession.h"
#include "db/DbUnit.h"
#include "db/MySqlNative.h"
#include "exec/worker/TableShow.h"
#include "exec/worker/ExecProtocol.h"
#include "exec/worker/ScriptRun.h"
#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/PtrRegistry.h"
#include "foundation/ThreadApartment.h"
#include "foundation/prefs/PrefTypes.h"

namespace qv {

namespace {

void FreeEdit(TEditManager* e) { delete e; }

bool Post(HWND wnd, unsigned msg, uintptr_t wPar, intptr_t lPar) {
    return wnd && SysSeams().postMessage(wnd, msg, wPar, lPar);
}
intptr_t Send(HWND wnd, unsigned msg, uintptr_t wPar, intptr_t lPar) {
    return wnd ? SysSeams().sendMessage(wnd, msg, wPar, lPar) : 0;
}

// The client library's per-thread set-up of a native MySQL connection: made before the first
// call of a thread and ended when the thread leaves.
TMySqlNative* NativeMySql(TDBManager* dbm) { return dynamic_cast<TMySqlNative*>(dbm); }

TWorkerRuns MakeDefaultRuns() {
    TWorkerRuns r;
    r.sqlText = [](const std::wstring& text, int flags, HWND wnd, const std::wstring& delim, TDBManager& dbm,
                   TExecMsgArr& errs, TTableShow* ts, std::atomic<bool>* pBreak,
                   int firstLine) { return ExecuteSqlText(text, flags, wnd, delim, dbm, errs, ts, pBreak, firstLine); };
    r.editText = [](int flags, HWND wnd, TEditManager* edit, const std::wstring& delim, TDBManager& dbm,
                    TExecMsgArr& errs, TTableShow* ts, std::atomic<bool>* pBreak) {
        return ExecuteEditText(flags, wnd, edit, delim, dbm, errs, nullptr, ts, pBreak);
    };
    r.beginDisplay = [](IWorkerTarget& trm, bool clearMsg, bool toScreen, bool asyncMsgs) {
        std::unique_ptr<TTableShow> ts = TTableShow::ShowBegin(trm.Trm(), clearMsg, trm.Wnd(), toScreen);
        if (ts && asyncMsgs) ts->EnableAsyncMessages();
        return ts;
    };
    r.preview = [](TTableShow& ts, TDBManager& dbm, const TbgPreviewArgs& a) {
        return ts.Show(dbm, a.stmText, a.tabCapt, a.tabName, a.preview, a.curLine, a.iconTyp, a.refreshPan, nullptr,
                       nullptr, -1);
    };
    r.addLine = [](TTableShow& ts, const std::wstring& line) { ts.AddMsg(-1, line, -1); };
    r.showNow = [](TTableShow& ts) { ts.ShowResults(false, false); };
    r.endDisplay = [](TTableShow& ts, bool showStatus) { ts.ShowEnd(showStatus); };
    r.markScript = [](TTableShow& ts) { ts.isScript = true; };
    r.markCanceled = [](TTableShow& ts) { ts.isCanceled = true; };
    r.threadInit = [](bool end) { ThreadApartment()(end); };
    r.processMessages = [] {
        if (DbUiHooks().processMessages)
            DbUiHooks().processMessages();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    return r;
}

} // namespace

TWorkerRuns& WorkerRuns() {
    static TWorkerRuns runs = MakeDefaultRuns();
    return runs;
}
const TWorkerRuns& DefaultWorkerRuns() {
    static const TWorkerRuns runs = MakeDefaultRuns();
    return runs;
}

// A display made by a Start operation: owned here until the window thread ends it.
struct TSyntaxThread::TDisplay {
    std::unique_ptr<TTableShow> ts;
    HWND wnd = nullptr;      // the target window it reports to
    bool finalStatus = true; // an execution's display ends with its final status line
    bool preview = false;
};

// A cancel thread: it gets the connection by value and only cancels its running statement. One
// that has not returned within a wait is left to finish and joined later, never killed.
struct TSyntaxThread::TCancel {
    std::thread th;
    std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
};

TSyntaxThread::TSyntaxThread() {
    {
        std::lock_guard<std::mutex> g(mx_);
        job_.edit = {nullptr, &FreeEdit};
    }
    thread_ = std::thread([this] {
        GuardBoundary([] { return std::wstring(L"SyntaxCheckThread"); }, [this] { Loop(); });
        loopDone_ = true;
    });
}

TSyntaxThread::~TSyntaxThread() {
    {
        std::lock_guard<std::mutex> g(mx_);
        ending_ = true;
    }
    // A running job stops at its next statement; until the worker has left, the window thread
    // keeps answering what the job sends it (editor lines, shows), or both would wait forever.
    bgBreak_ = true;
    cv_.notify_all();
    while (!loopDone_.load()) WorkerRuns().processMessages();
    if (thread_.joinable()) thread_.join();
    ReapCancels(true);
    for (auto& d : displays_) DropCookiesOf(d->ts.get());
}

bool TSyntaxThread::Idle() const { return !bgEvent_; }

int TSyntaxThread::IsBgExecuting() const {
    std::lock_guard<std::mutex> g(mx_);
    if (!bgTrmWnd_) return 0;
    return bgExecTs_ ? 1 : 2;
}

TTableShow* TSyntaxThread::CurrentDisplay() const {
    std::lock_guard<std::mutex> g(mx_);
    return bgExecTs_;
}

bool TSyntaxThread::OwnsDisplay(const TTableShow* ts) const {
    return ts && std::any_of(displays_.begin(), displays_.end(), [&](auto& d) { return d->ts.get() == ts; });
}

bool TSyntaxThread::WaitIdle(int ms) const {
    std::unique_lock<std::mutex> g(mx_);
    return cv_.wait_for(g, std::chrono::milliseconds(ms), [&] { return !bgEvent_; });
}

bool TSyntaxThread::WaitExecEvent(int ms) const {
    std::unique_lock<std::mutex> g(mx_);
    return cv_.wait_for(g, std::chrono::milliseconds(ms), [&] { return execEvent_ || !bgEvent_; });
}

bool TSyntaxThread::Prepare(IWorkerTarget& trm, TDBManager& dbm, int selectAll, TJob& job, std::wstring* text) {
    {
        std::lock_guard<std::mutex> g(mx_);
        if (!Idle()) return false;
    }
    bool isSel = false;
    int firstLine = 0;
    if (!trm.JobRange(selectAll, firstLine, isSel, text)) return false;
    job.dbm = &dbm;
    job.wnd = trm.Wnd();
    job.flags = trm.RunFlags();
    job.edit = {trm.CloneEdit(), &FreeEdit};
    job.batchDelim = trm.BatchDelim();
    job.firstLine = firstLine;
    job.preview = false;
    return job.wnd != nullptr;
}

TTableShow* TSyntaxThread::NewDisplay(IWorkerTarget& trm, bool clearMsg, bool toScreen, bool asyncMsgs,
                                      bool finalStatus) {
    auto d = std::make_unique<TDisplay>();
    d->ts = WorkerRuns().beginDisplay(trm, clearMsg, toScreen, asyncMsgs);
    if (!d->ts) return nullptr;
    d->finalStatus = finalStatus;
    d->wnd = trm.Wnd();
    TTableShow* ts = d->ts.get();
    displays_.push_back(std::move(d));
    return ts;
}

void TSyntaxThread::Queue(TJob&& job) {
    ReapCancels(false);
    {
        std::lock_guard<std::mutex> g(mx_);
        bgDbm_ = job.dbm;
        bgTrmWnd_ = job.wnd;
        bgExecTs_ = job.ts;
        bgPreview_ = job.preview;
        previewWaitShown_ = false;
        bgBreak_ = false;
        job_ = std::move(job);
        bgEvent_ = true;
        execEvent_ = false;
    }
    cv_.notify_all();
}

void TSyntaxThread::StartBgSyntaxCheck(IWorkerTarget& trm, TDBManager& dbm) {
    TJob job;
    if (!Prepare(trm, dbm, 2, job, nullptr)) return;
    trm.JobStarting(true);
    Queue(std::move(job));
}

void TSyntaxThread::StartBgExecute(IWorkerTarget& trm, TDBManager& dbm, const std::wstring& sql) {
    TJob job;
    std::wstring text;
    if (!Prepare(trm, dbm, 1, job, sql.empty() ? &text : nullptr)) return;
    job.sql = sql.empty() ? text : sql;
    if (job.sql.empty()) return;
    job.ts = NewDisplay(trm, true, true, true, true);
    if (!job.ts) return;
    Queue(std::move(job));
}

void TSyntaxThread::StartBgExecPlan(IWorkerTarget& trm, TDBManager& dbm, const std::wstring& sql) {
    TJob job;
    if (!Prepare(trm, dbm, 1, job, nullptr)) return;
    job.flags |= 2;
    job.sql = sql; // empty: the job runs over the editor clone's range
    job.ts = NewDisplay(trm, true, true, false, false);
    if (!job.ts) return;
    trm.JobStarting(false);
    Queue(std::move(job));
}

void TSyntaxThread::StartBgDataPreview(IWorkerTarget& trm, TDBManager& dbm, const TbgPreviewArgs& args) {
    {
        std::lock_guard<std::mutex> g(mx_);
        if (!Idle()) return;
    }
    TJob job;
    job.edit = {nullptr, &FreeEdit};
    job.dbm = &dbm;
    job.wnd = trm.Wnd();
    if (!job.wnd) return;
    job.args = args;
    job.ts = NewDisplay(trm, false, args.preview < 9, false, false);
    if (!job.ts) return;
    displays_.back()->preview = true;
    if (args.preview > 8) {
        WorkerRuns().markScript(*job.ts);
        job.args.preview = 0;
    }
    job.preview = true;
    Queue(std::move(job));
    trm.PreviewTimer(true);
}

void TSyntaxThread::Loop() {
    WorkerRuns().threadInit(false);
    for (;;) {
        TJob job;
        {
            std::unique_lock<std::mutex> g(mx_);
            cv_.wait(g, [&] { return bgEvent_ || ending_; });
            if (ending_ || !bgTrmWnd_) break;
            job = std::move(job_);
            job_.edit = {nullptr, &FreeEdit};
            execEvent_ = false;
        }
        if (TMySqlNative* my = NativeMySql(job.dbm); my && !mySqlInit_) {
            my->ThreadInit(false);
            mySqlInit_ = my;
        }
        const bool report = (job.flags & 16) != 0;
        // An exception of a job is reported under the worker's name and the worker goes on: a
        // thread of ours in a host program never takes the host down.
        GuardBoundary(
            [report] { return std::wstring(report ? L"SyntaxCheckThread" : L"SyntaxCheckThread (background job)"); },
            [&] { RunJob(job); });
        HWND endWnd = nullptr;
        TTableShow* ts = nullptr;
        {
            std::lock_guard<std::mutex> g(mx_);
            execEvent_ = true;
            endWnd = job.wnd;
            bgTrmWnd_ = nullptr;
            bgBreak_ = true;
            ts = job.ts;
            bgEvent_ = false;
        }
        cv_.notify_all();
        if (ts) {
            const TCookie c = IssueCookie(ts, TPtrKind::ExecDisplay);
            if (!Post(endWnd, kWmCommand, cmdEndBgExecute, intptr_t(c))) DropCookie(c);
        }
    }
    if (mySqlInit_) {
        GuardBoundary([] { return std::wstring(L"SyntaxCheckThread: MySQL thread end"); },
                      [&] { static_cast<TMySqlNative*>(mySqlInit_)->ThreadInit(true); });
    }
    WorkerRuns().threadInit(true);
}

void TSyntaxThread::RunJob(TJob& job) {
    if (bgBreak_ || !job.dbm) return;
    TWorkerRuns& runs = WorkerRuns();
    if (job.preview) {
        Post(job.wnd, WM_APP_EXECSTATE, estDataPreview, 0);
        if (job.ts && runs.preview) runs.preview(*job.ts, *job.dbm, job.args);
        if (job.ts && previewWaitShown_) runs.addLine(*job.ts, L"Operation completed");
        Post(job.wnd, WM_APP_EXECSTATE, estNone, 0);
        return;
    }
    const uint32_t start = SysSeams().tickCount();
    auto msgs = std::make_unique<TExecMsgArr>();
    int result = 0;
    if (!job.sql.empty()) {
        if (runs.sqlText)
            result = runs.sqlText(job.sql, job.flags, job.wnd, job.batchDelim, *job.dbm, *msgs, job.ts, &bgBreak_,
                                  job.firstLine);
        job.edit.reset();
    } else if (runs.editText) {
        result =
            runs.editText(job.flags, job.wnd, job.edit.release(), job.batchDelim, *job.dbm, *msgs, job.ts, &bgBreak_);
    }
    if (job.ts) return;
    Post(job.wnd, kWmCommand, cmdSyntaxDone, result);
    if (!bgBreak_) {
        const TCookie c = ParkCookie(std::move(msgs), TPtrKind::ExecMsgArr);
        if (!Post(job.wnd, kWmCommand, cmdSyntaxResults, intptr_t(c))) DropCookie(c);
    }
    if (SysSeams().tickCount() - start > kSlowCheckMs) Post(job.wnd, kWmCommand, cmdSyntaxTooSlow, 0);
}

void TSyntaxThread::StartCancel(TDBManager* dbm) {
    auto c = std::make_unique<TCancel>();
    std::shared_ptr<std::atomic<bool>> done = c->done;
    c->th = std::thread([dbm, done] {
        GuardBoundary([] { return std::wstring(L"SyntaxCheckThread: cancel"); },
                      [&] {
                          TMySqlNative* my = NativeMySql(dbm);
                          if (my) my->ThreadInit(false);
                          dbm->StmtCancel();
                          if (my) my->ThreadInit(true);
                      });
        done->store(true);
    });
    cancels_.push_back(std::move(c));
}

bool TSyntaxThread::WaitCancel(int ms) {
    if (cancels_.empty()) return true;
    TCancel& c = *cancels_.back();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!c.done->load() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (!c.done->load()) {
        Trace(L"SyntaxCheckThread: the cancel thread has not returned; it is left to finish", 1);
        return false;
    }
    ReapCancels(false);
    return true;
}

void TSyntaxThread::ReapCancels(bool all) {
    for (auto it = cancels_.begin(); it != cancels_.end();) {
        if (all || (*it)->done->load()) {
            if ((*it)->th.joinable()) (*it)->th.join();
            it = cancels_.erase(it);
        } else {
            ++it;
        }
    }
}

void TSyntaxThread::Stop(bool synCheckOnly, bool force) {
    if (bgBreak_) return;
    TDBManager* dbm = nullptr;
    HWND wnd = nullptr;
    TTableShow* ts = nullptr;
    bool running = false;
    {
        std::lock_guard<std::mutex> g(mx_);
        ts = bgExecTs_;
        if (ts && synCheckOnly) return;
        dbm = bgDbm_;
        wnd = bgTrmWnd_;
        running = bgEvent_ && bgTrmWnd_;
        bgBreak_ = true;
        bgDbm_ = nullptr;
    }
    ReapCancels(false);
    if (ts) {
        if (dbm && dbm->canCancel && running) {
            StartCancel(dbm);
            WaitCancel(kCancelWaitMs);
        }
        WorkerRuns().addLine(*ts, L"Canceling active queries. Please wait...");
        Send(wnd, WM_APP_EXECSTATE, estCancel, 0);
        return;
    }
    if (dbm && running && cancels_.empty()) {
        StartCancel(dbm);
        if (force) {
            const auto t0 = std::chrono::steady_clock::now();
            bool done = false;
            while (!(done = WaitExecEvent(100)) &&
                   std::chrono::steady_clock::now() - t0 < std::chrono::milliseconds(kForcedStopMs))
                WorkerRuns().processMessages();
            if (!done)
                ShowWarning(
                    L"The database server is unable to stop the syntax check now.\r\nPlease wait for the "
                    L"operation to complete or open a new tab.");
            WaitCancel(kCancelWaitMs);
        }
    }
    Send(wnd, kWmCommand, cmdSyntaxDone, 1);
}

bool TSyntaxThread::EndBgExecute(IWorkerTarget& trm, TTableShow* ts) {
    auto it = std::find_if(displays_.begin(), displays_.end(), [&](auto& d) { return d->ts.get() == ts; });
    if (!ts || it == displays_.end() || (*it)->wnd != trm.Wnd()) return false;
    std::unique_ptr<TDisplay> d = std::move(*it);
    displays_.erase(it);
    bool current = false;
    {
        std::lock_guard<std::mutex> g(mx_);
        // The worker may already run a newer job: only the current display is forgotten.
        if (bgExecTs_ == ts) {
            current = true;
            bgExecTs_ = nullptr;
        }
    }
    if (d->preview && current) {
        trm.PreviewTimer(false);
        previewWaitShown_ = false;
    }
    const bool status = d->finalStatus && !d->preview;
    GuardBoundary([] { return std::wstring(L"EndBgExecute: ShowEnd"); },
                  [&] { WorkerRuns().endDisplay(*d->ts, status); });
    DropCookiesOf(d->ts.get());
    d.reset();
    if (!cancels_.empty()) WaitCancel(kEndCancelWaitMs);
    Send(trm.Wnd(), WM_APP_AFTEREXECUTE, 0, 0);
    return true;
}

bool TSyntaxThread::PreviewWaitFired() {
    TTableShow* ts = nullptr;
    {
        std::lock_guard<std::mutex> g(mx_);
        if (!bgPreview_ || !bgTrmWnd_ || !bgExecTs_) return false;
        ts = bgExecTs_;
    }
    previewWaitShown_ = true;
    WorkerRuns().addLine(*ts, L"");
    WorkerRuns().addLine(*ts, L"Executing data-preview query... please wait or close this tab to cancel execution.");
    WorkerRuns().showNow(*ts);
    return true;
}

namespace {

// The session's part that holds its worker; busy while a job with a display runs.
struct TWorkerPart final : TSessionPart {
    TSyntaxThread worker;
    bool Busy() const override { return worker.IsBgExecuting() == 1; }
};
const char kWorkerPart = 0; // the part's key

} // namespace

TSyntaxThread* GetSyntaxThread(TDbSession& session) {
    std::unique_ptr<TSessionPart>& p = session.Part(&kWorkerPart);
    if (!p) p = std::make_unique<TWorkerPart>();
    return &static_cast<TWorkerPart&>(*p).worker;
}

TSyntaxThread* SyntaxThreadOf(const TDbSession* session) {
    auto* p = session ? static_cast<const TWorkerPart*>(session->FindPart(&kWorkerPart)) : nullptr;
    return p ? const_cast<TSyntaxThread*>(&p->worker) : nullptr;
}

} // namespace qv
