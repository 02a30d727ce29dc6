// One source-control operation: a thread with a fixed number of numbered steps that reports its
// progress, log lines, completion and errors to a sink, relays the engine's events, and is listed
// in the project so that a closing window or the project's end can stop it.
//
// Tasks are started with StartTask<T>(...), never freed by their caller: a task whose sink is
// synchronous (another task, or any sink of a command-line run) runs to its end inside the call,
// in the calling thread; any other runs on a thread of its own, which the project joins before it
// goes. Every task ends with OnComplete to its sink, also after an exception (which reaches the
// sink as an error), and logs "Completed." only when nothing failed.
#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/Errors.h"
#include "scs/ScsEngine.h"
#include "scs/ScsTree.h"

namespace qv {

class TSCSProject;

class TSCSTask : public ISCSEngineEvents {
public:
    ~TSCSTask() override;
    TSCSTask(const TSCSTask&) = delete;
    TSCSTask& operator=(const TSCSTask&) = delete;

    // ---- the sink the engines and nested tasks report to ----
    void OnStart() override {}
    void OnProgress(int min, int max, int pos, const std::wstring& text) override;
    void OnComplete() override {}
    void OnError(const std::wstring& msg, bool isFatal) override { OnTaskError(msg, isFatal); }
    TEngineThreadBase* GetExecThread() override;
    void SetExecThread(TEngineThreadBase* thread) override;
    bool GetSync() override { return true; }
    const void* GetSender() override;

    // A log line with a message code; passed on only while infos are not suppressed.
    void LogMessage(const std::wstring& msg, int msgCode);
    // Ends the running client, marks the task stopped and, with wait, waits (at most 60 s) for a
    // task that runs on a thread of its own.
    virtual void Stop(bool wait);
    bool Terminated() const;
    // An error reached the task (the success line is then left out).
    bool HadError() const { return FHadError.load(); }
    // The class name of traces.
    virtual std::wstring ClassName() const = 0;

    template <class T, class... A>
    friend void StartTask(A&&... args);

protected:
    // stepsCnt: the number of steps (descendants may change FStepsCount, also between steps).
    TSCSTask(PSCSEngineEvents refEvt, int stepsCnt);

    virtual void DoStep(int step) = 0;
    virtual void DoStart();
    virtual void DoFinish();
    // Engine and nested tasks' errors: passed on unless suppressed.
    virtual void OnTaskError(const std::wstring& msg, bool isFatal);
    // Runs after the descendant's constructor, before the task starts (the step count may grow).
    virtual void BeforeStart() {}

    // ---- helpers of the families ----
    // The repository item at a "/"-separated path below start (the root when nullptr), loading
    // folders on the way; the caller holds the tree's read lock.
    TSCSRepTreeItem* FindRepItem(const std::wstring& path, TSCSRepTreeItem* start = nullptr);
    // Makes sure a folder's children are loaded; may replace item (nullptr when the tree was
    // rebuilt and it is gone). The caller holds the read lock, released while waiting.
    void WaitForItemLoad(TSCSRepTreeItem*& item);
    // Every repository file at or below the items' paths.
    ISCSEngineItems CollectFiles(const TSCSEngineItems& items);
    // The pending-change states of the whole project, reloaded into the project.
    void ReloadRepoStates();
    TSCSProject& Project() const;
    bool IsSynchronous() const { return FSyncRun; }

    PSCSEngineEvents FRefEvents;
    const void* FSender = nullptr;
    bool FSuppressErrors = false;
    bool FSuppressInfos = false;
    std::atomic<int> FStepsCount;

private:
    void Launch();
    void Execute();
    std::wstring ClassNameSafe() const;
    std::wstring FClassName; // ClassName, kept for the destructor's trace
    std::mutex FThreadLock;
    TEngineThreadBase* FThread = nullptr;
    TScsEvent FStopExec;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FHadError{false};
    bool FSyncRun = false;
    TSCSTask* FParentTask = nullptr;
};

// The sink of a nested task: the parent itself, which outlives the child.
inline PSCSEngineEvents AsSink(TSCSTask* parent) {
    return PSCSEngineEvents(static_cast<ISCSEngineEvents*>(parent), [](ISCSEngineEvents*) {});
}

// Constructs a task and starts it: runs it to its end here when its sink is synchronous, else on
// a thread of its own. Without a project nothing is made (the silent abort).
template <class T, class... A>
void StartTask(A&&... args) {
    T* t = new T(std::forward<A>(args)...);
    t->Launch();
}

} // namespace qv
