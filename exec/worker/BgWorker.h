// The background worker of one connection session: one thread that runs at most one job at a
// time (a background syntax check, an execution into a display, an execution plan, a data
// preview) off the editor's window thread. It stands alone because every target of the session
// shares it, and because it is the only place where a second thread touches a connection of the
// window thread. The session keeps it (db/DbSession.h) and ends it before its connection.
//
// Threads: the Start operations, Stop, EndBgExecute, IsBgExecuting and the destructor run on the
// target window's thread; the job runs on the worker; Stop's cancel threads only cancel the
// running statement on a connection handed to them by value. The worker reaches windows only
// through SysSeams().postMessage / sendMessage, with cookies (foundation/PtrRegistry.h) for
// the objects it hands over.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "db/DbKinds.h"
#include "exec/worker/TargetRun.h"
#include "foundation/SysSeams.h"

namespace qv {

class TDBManager;
class TEditManager;
class TTableShow;
class TDbSession;

// What a job needs of an editor target beyond a run's view of it: the editor range of the job
// and the window-side reactions of a starting check. Window thread only.
class IWorkerTarget : public ITargetRun {
public:
    // The target manager the display reports to (opaque here).
    virtual void* Trm() = 0;
    // The job's range of the editor: selectAll 2 the whole text, 1 the whole text when nothing
    // is selected. False when it can't be read or is empty. firstLine: its first editor line;
    // text (when asked): the selected text when isSel, else the whole text.
    virtual bool JobRange(int selectAll, int& firstLine, bool& isSel, std::wstring* text) = 0;
    // A background check or a plan starts: the marks are refreshed; check: the indicator bar
    // enters its checking state.
    virtual void JobStarting(bool check) = 0;
    // The slow-preview timer (tmPreviewWait) started or killed on the target window.
    virtual void PreviewTimer(bool start) = 0;
};

// The arguments of a data preview.
struct TbgPreviewArgs {
    std::wstring stmText, tabCapt, tabName;
    int preview = 0, curLine = 0, iconTyp = 0;
    void* refreshPan = nullptr; // an existing result pane to fill again
};

// How a job does its work: the script runs and the execution display. Process-wide; tests
// replace members (TWorkerRunsGuard) and the defaults are the real runs.
struct TWorkerRuns {
    std::function<int(const std::wstring& text, int flags, HWND wnd, const std::wstring& batchDelim, TDBManager& dbm,
                      TExecMsgArr& errArr, TTableShow* ts, std::atomic<bool>* pBreak, int firstLine)>
        sqlText;
    // edit is owned: the run frees it.
    std::function<int(int flags, HWND wnd, TEditManager* edit, const std::wstring& batchDelim, TDBManager& dbm,
                      TExecMsgArr& errArr, TTableShow* ts, std::atomic<bool>* pBreak)>
        editText;
    // A new display reporting to the target's window; asyncMsgs: its messages reach the window
    // while the job runs.
    std::function<std::unique_ptr<TTableShow>(IWorkerTarget& trm, bool clearMsg, bool toScreen, bool asyncMsgs)>
        beginDisplay;
    std::function<bool(TTableShow& ts, TDBManager& dbm, const TbgPreviewArgs& a)> preview;
    // A plain line in the display (any thread); shows queued lines at once (window thread).
    std::function<void(TTableShow& ts, const std::wstring& line)> addLine;
    std::function<void(TTableShow& ts)> showNow;
    std::function<void(TTableShow& ts, bool showStatus)> endDisplay;
    std::function<void(TTableShow& ts)> markScript; // a preview above 8 is a script display
    std::function<void(TTableShow& ts)> markCanceled;
    // The worker thread's start and end (COM's multithreaded apartment on Windows).
    std::function<void(bool end)> threadInit;
    // One pass of the window thread's message loop while Stop waits.
    std::function<void()> processMessages;
};
TWorkerRuns& WorkerRuns();
const TWorkerRuns& DefaultWorkerRuns();

class TSyntaxThread {
public:
    TSyntaxThread();
    // Wakes the worker to leave its loop and waits for it (a running job ends first), then for
    // the cancel threads; frees displays never ended.
    ~TSyntaxThread();
    TSyntaxThread(const TSyntaxThread&) = delete;
    TSyntaxThread& operator=(const TSyntaxThread&) = delete;

    // Each drops the request while a job is queued or running, or when the range is empty.
    void StartBgSyntaxCheck(IWorkerTarget& trm, TDBManager& dbm);
    void StartBgExecute(IWorkerTarget& trm, TDBManager& dbm, const std::wstring& sql);
    void StartBgExecPlan(IWorkerTarget& trm, TDBManager& dbm, const std::wstring& sql);
    void StartBgDataPreview(IWorkerTarget& trm, TDBManager& dbm, const TbgPreviewArgs& args);
    // Cancels the current job: synCheckOnly leaves jobs with a display alone; force waits (with
    // the window's messages processed) for a check to end.
    void Stop(bool synCheckOnly, bool force);
    // The window thread's end of a job with a display (cmdEndBgExecute): ends and frees ts when it
    // is one of this worker's displays; only the current one is forgotten as current. False
    // (nothing done) for any other display.
    bool EndBgExecute(IWorkerTarget& trm, TTableShow* ts);
    // 0 idle; 1 a job with a display; 2 a syntax check.
    int IsBgExecuting() const;
    // The break flag: set while idle and while a job is being cancelled.
    bool IsBreak() const { return bgBreak_.load(); }
    // The display of the current (or just ended, not yet ended on the window thread) job.
    TTableShow* CurrentDisplay() const;
    bool OwnsDisplay(const TTableShow* ts) const;
    // tmPreviewWait fired: a running preview with a display shows its wait line. True when shown.
    bool PreviewWaitFired();
    // Blocks until the worker is idle (tests and benches), at most ms; true when idle.
    bool WaitIdle(int ms) const;

    // A background check longer than this posts cmdSyntaxTooSlow.
    static constexpr uint32_t kSlowCheckMs = 10000;
    static constexpr int kCancelWaitMs = 1000, kEndCancelWaitMs = 500, kForcedStopMs = 3000;

private:
    struct TJob {
        TDBManager* dbm = nullptr;
        HWND wnd = nullptr;
        TTableShow* ts = nullptr;
        std::unique_ptr<TEditManager, void (*)(TEditManager*)> edit{nullptr, nullptr};
        int flags = 0, firstLine = 0;
        std::wstring batchDelim, sql;
        bool preview = false;
        TbgPreviewArgs args;
    };
    struct TDisplay;
    struct TCancel;

    bool Idle() const; // under mx_
    bool Prepare(IWorkerTarget& trm, TDBManager& dbm, int selectAll, TJob& job, std::wstring* text);
    void Queue(TJob&& job);
    TTableShow* NewDisplay(IWorkerTarget& trm, bool clearMsg, bool toScreen, bool asyncMsgs, bool finalStatus);
    void Loop();
    void RunJob(TJob& job);
    void StartCancel(TDBManager* dbm);
    bool WaitCancel(int ms);
    void ReapCancels(bool all);
    bool WaitExecEvent(int ms) const;

    mutable std::mutex mx_;
    mutable std::condition_variable cv_;
    bool bgEvent_ = false;   // a job is queued or running
    bool execEvent_ = false; // the taken job is done
    bool ending_ = false;
    HWND bgTrmWnd_ = nullptr;
    TDBManager* bgDbm_ = nullptr;
    TTableShow* bgExecTs_ = nullptr;
    bool bgPreview_ = false;
    TJob job_;
    std::atomic<bool> bgBreak_{true};
    std::atomic<bool> previewWaitShown_{false};
    std::vector<std::unique_ptr<TDisplay>> displays_; // window thread
    std::vector<std::unique_ptr<TCancel>> cancels_;   // window thread
    TDBManager* mySqlInit_ = nullptr;                 // worker thread
    std::atomic<bool> loopDone_{false};
    std::thread thread_;
};

// The worker of a session, made on first use and kept by it.
TSyntaxThread* GetSyntaxThread(TDbSession& session);
// The session's worker when it has one already (for callers that only stop or ask); nullptr for
// none or no session.
TSyntaxThread* SyntaxThreadOf(const TDbSession* session);

} // namespace qv
