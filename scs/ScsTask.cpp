#include "scs/ScsTask.h"

#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "scs/ScsProject.h"
#include "scs/ScsUtils.h"

#include <cstdio>
#include <thread>

namespace qv {

namespace {

std::wstring Address(const void* p) {
    wchar_t buf[32];
    std::swprintf(buf, 32, L"%016llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)));
    return buf;
}

} // namespace

TSCSTask::TSCSTask(PSCSEngineEvents refEvt, int stepsCnt) : FRefEvents(std::move(refEvt)), FStepsCount(stepsCnt) {
    if (!SCSProject.load()) throw EAbort();
    FParentTask = dynamic_cast<TSCSTask*>(FRefEvents.get());
}

TSCSTask::~TSCSTask() {
    if (TSCSProject* p = SCSProject.load()) p->RemoveTask(this);
    Trace(L"End task " + ClassNameSafe() + L" at $" + Address(this), 1);
}

std::wstring TSCSTask::ClassNameSafe() const { return FClassName; }

void TSCSTask::Launch() {
    TSCSProject* prj = SCSProject.load();
    FClassName = ClassName();
    if (!prj || !prj->AddTask(this)) {
        delete this;
        throw EAbort();
    }
    Trace(L"Start task " + FClassName + L" at $" + Address(this), 1);
    try {
        BeforeStart();
    } catch (...) {
        delete this;
        throw;
    }
    FSyncRun = FRefEvents && FRefEvents->GetSync();
    if (FSyncRun) {
        // A synchronous task runs here; its exceptions reach the code that started it.
        struct TFree {
            TSCSTask* t;
            ~TFree() { delete t; }
        } free{this};
        Execute();
        return;
    }
    prj->BeginAsync();
    try {
        prj->AdoptThread(std::thread([this, prj] { // seam-check: allow unguarded-entry — every failure caught below
            try {
                Execute();
            } catch (const EAbort&) {
                FStopExec.Set();
                try {
                    if (FRefEvents) FRefEvents->OnComplete();
                } catch (...) {
                    ReportCaught(L"TSCSTask: the sink told of a stopped task's end"); // the thread still ends
                }
            } catch (const std::exception& e) {
                // An exception ends the task, never silently: the sink hears of it and of the end.
                FStopExec.Set();
                try {
                    OnTaskError(ExceptionText(e), false);
                    if (FRefEvents) FRefEvents->OnComplete();
                } catch (...) {
                    ReportCaught(L"TSCSTask: the sink told of a failed task"); // the thread still ends
                }
            } catch (...) {
                FStopExec.Set();
            }
            delete this;
            prj->AsyncDone();
        }));
    } catch (...) {
        prj->AsyncDone();
        delete this;
        throw;
    }
}

void TSCSTask::Execute() {
    struct TSignal {
        TScsEvent& e;
        ~TSignal() { e.Set(); }
    } signal{FStopExec};
    DoStart();
    if (FRefEvents) FRefEvents->OnProgress(0, FStepsCount.load(), 0, L"");
    for (int i = 1; i <= FStepsCount.load() && !Terminated(); ++i) {
        DoStep(i);
        if (FRefEvents) FRefEvents->OnProgress(0, FStepsCount.load(), i, L"");
    }
    DoFinish();
}

void TSCSTask::DoStart() {
    if (FRefEvents) FRefEvents->OnStart();
}

void TSCSTask::DoFinish() {
    if (!Terminated() && !HadError()) LogMessage(L"Completed.", msgSuccess);
    if (FRefEvents) FRefEvents->OnComplete();
}

void TSCSTask::OnProgress(int, int, int pos, const std::wstring& text) {
    if (FRefEvents && !FSuppressInfos && !text.empty()) FRefEvents->OnProgress(0, 0, pos, text);
}

void TSCSTask::LogMessage(const std::wstring& msg, int msgCode) {
    // An error line is a failure of the task: no success line follows it.
    if (msgCode == msgError) {
        FHadError.store(true);
        if (FParentTask) FParentTask->FHadError.store(true);
    }
    OnProgress(0, 0, msgCode, msg);
}

void TSCSTask::OnTaskError(const std::wstring& msg, bool isFatal) {
    FHadError.store(true);
    if (FParentTask) FParentTask->FHadError.store(true);
    if (FRefEvents && !FSuppressErrors) FRefEvents->OnError(msg, isFatal);
}

TEngineThreadBase* TSCSTask::GetExecThread() {
    std::lock_guard<std::mutex> g(FThreadLock);
    return FThread;
}

void TSCSTask::SetExecThread(TEngineThreadBase* thread) {
    {
        std::lock_guard<std::mutex> g(FThreadLock);
        FThread = thread;
    }
    if (FRefEvents) FRefEvents->SetExecThread(thread);
}

const void* TSCSTask::GetSender() {
    if (FSender) return FSender;
    return FRefEvents ? FRefEvents->GetSender() : nullptr;
}

bool TSCSTask::Terminated() const { return FTerminated.load() || (FParentTask && FParentTask->Terminated()); }

void TSCSTask::Stop(bool wait) {
    {
        std::lock_guard<std::mutex> g(FThreadLock);
        if (FThread) FThread->Terminate();
    }
    FTerminated.store(true);
    if (wait && !FSyncRun) FStopExec.Wait(60000);
}

TSCSProject& TSCSTask::Project() const {
    TSCSProject* p = SCSProject.load();
    if (!p) throw EAbort();
    return *p;
}

// ---- helpers of the families ------------------------------------------------------------

TSCSRepTreeItem* TSCSTask::FindRepItem(const std::wstring& path, TSCSRepTreeItem* start) {
    TSCSProject& prj = Project();
    if (!start) start = prj.repo_obj_manager ? prj.repo_obj_manager->Root() : nullptr;
    if (!start) return nullptr;
    if (path.empty()) return start;
    WaitForItemLoad(start);
    if (!start) return nullptr;
    const size_t slash = path.find(L'/');
    const int i = start->IndexOf(path.substr(0, slash));
    if (i < 0) return nullptr;
    TSCSRepTreeItem* c = start->Child(i);
    if (slash != std::wstring::npos && slash + 1 < path.size()) return FindRepItem(path.substr(slash + 1), c);
    return c;
}

void TSCSTask::WaitForItemLoad(TSCSRepTreeItem*& item) {
    if (!item || item->is_file || item->LoadState.load() == lsLoaded) return;
    TSCSProject& prj = Project();
    TSCSRepObjectManager& m = *prj.repo_obj_manager;
    LogMessage(L"Expanding " + item->Path(), msgInfo);
    const bool wasSuppressed = FSuppressInfos;
    FSuppressInfos = true;
    const uint32_t init = m.InitCnt();
    const std::wstring path = item->Path();
    auto lookAgain = [&] {
        if (m.InitCnt() == init) return;
        item = m.FindItemByPath(path);
    };
    m.Unlock();
    if (item->LoadState.load() == lsLoading && item->HasLoadEvent()) {
        PScsEvent evt = item->LoadEvent();
        evt->Wait(60000);
        lookAgain();
        if (!item) {
            m.Lock();
            FSuppressInfos = wasSuppressed;
            return;
        }
    }
    if (item->LoadState.load() == lsNotLoaded) item->Expand(false, this);
    lookAgain();
    m.Lock();
    FSuppressInfos = wasSuppressed;
}

ISCSEngineItems TSCSTask::CollectFiles(const TSCSEngineItems& items) {
    ISCSEngineItems res = NewEngineItems();
    TSCSProject& prj = Project();
    if (!prj.repo_obj_manager) return res;
    TRepReadLock g(*prj.repo_obj_manager);
    std::function<void(TSCSRepTreeItem*)> visit = [&](TSCSRepTreeItem* it) {
        if (!it) return;
        if (it->is_file) {
            TSCSEngineItem* e = res->AddItem();
            e->path = it->Path();
            e->name = it->name;
            e->author = it->author;
            e->date = it->date;
            e->is_locked = it->is_locked;
            e->is_file = true;
            return;
        }
        WaitForItemLoad(it);
        if (!it) return;
        for (int i = 0; i < it->Count(); ++i) visit(it->Child(i));
    };
    for (int i = 0; i < items.GetCount(); ++i) visit(FindRepItem(items.GetItem(i)->path));
    return res;
}

void TSCSTask::ReloadRepoStates() {
    TSCSProject& prj = Project();
    LogMessage(L"Loading repository states...", msgInfo);
    const bool was = FSuppressInfos;
    FSuppressInfos = true;
    TSCSEngineItems target;
    TSCSEngineItem* it = target.AddItem();
    it->path = ExcludeTrailingSlash(prj.ProjectPath());
    auto states = std::make_unique<TSCSStatusItems>();
    prj.engine->GetPendingChanges(target, this, *states, true);
    if (!Terminated()) {
        prj.SetItemStates(std::move(states));
        if (prj.repo_obj_manager) {
            TRepWriteLock w(*prj.repo_obj_manager);
            prj.ApplyItemStates(nullptr);
        }
        prj.RefreshTrees(rtRepo | rtRepaint);
    }
    FSuppressInfos = was;
}

} // namespace qv
