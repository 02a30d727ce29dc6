/*
 * Watches one directory on a thread of its own and calls the given function once a burst of
 * changes has settled. SetDirectory comes before Start, and later calls make the running thread
 * reopen on the new folder. CS guards the directory, the change flag and the notifier pointer;
 * Wake ends a blocked Wait so that a new folder or Terminate is noticed.
 */
#include "scs/ScsWatch.h"

#include <chrono>

#include "foundation/Errors.h"
#include "scs/ScsTree.h"

namespace qv {

TMyShellChangeThread::TMyShellChangeThread(std::function<void()> onChange, int delayMs)
    : FWaitHandle(ScsPlatform().makeDirNotifier()), FOnChange(std::move(onChange)), FDelayMs(delayMs) {}

TMyShellChangeThread::~TMyShellChangeThread() { Terminate(); }

void TMyShellChangeThread::SetDirectory(const std::wstring& dir) {
    {
        std::lock_guard<std::mutex> g(CS);
        FDirectory = dir;
        FWaitChanged = true;
        // Under the lock: the thread may be making a new notifier.
        if (FWaitHandle) FWaitHandle->Wake();
    }
}

void TMyShellChangeThread::Start() {
    if (FThread.joinable()) return;
    FThread = std::thread(
        [this] { GuardBoundary([] { return std::wstring(L"TMyShellChangeThread"); }, [this] { Execute(); }); });
}

void TMyShellChangeThread::Terminate() {
    // Set before Wake, so the woken thread finds the flag. Nothing here resets it, so a terminated
    // watch cannot be started again.
    FTerminated.store(true);
    {
        std::lock_guard<std::mutex> g(CS);
        if (FWaitHandle) FWaitHandle->Wake();
    }
    // Called from the change handler this is the watch thread itself, and joining itself would
    // fail.
    if (!FThread.joinable() || FThread.get_id() == std::this_thread::get_id()) return;
    // A refresh under way may be waiting for the windows' thread, which may be this one.
    if (ScsWaitServes())
        while (!FEnded.load()) ScsServeWhileWaiting();
    FThread.join();
}

void TMyShellChangeThread::Execute() {
    auto open = [this] {
        std::lock_guard<std::mutex> g(CS);
        FWaitChanged = false;
        FWaitHandle = ScsPlatform().makeDirNotifier();
        return FWaitHandle && FWaitHandle->Open(FDirectory);
    };
    if (!FWaitHandle || !open()) {
        FEnded.store(true);
        return;
    }
    while (!FTerminated.load()) {
        IDirNotifier* n;
        {
            std::lock_guard<std::mutex> g(CS);
            // The pointer may be used outside the lock because only this thread replaces the
            // notifier, in open().
            n = FWaitHandle.get();
        }
        const int w = n->Wait();
        if (w < 0 || FTerminated.load()) break;
        if (w == 1) {
            // A burst of changes gives one refresh: wait, then swallow what arrived meanwhile.
            for (int slept = 0; slept < FDelayMs && !FTerminated.load(); slept += 20)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (FTerminated.load()) break;
            while (n->Pending()) {}
            try {
                if (FOnChange) FOnChange();
            } catch (...) {
                ReportCaught(L"TMyShellChangeThread: a change handled"); // the watch goes on
            }
            // Drops notices that came in while the handler ran, so a handler that touches the
            // folder does not trigger itself.
            while (n->Pending()) {}
        }
        bool reopen;
        {
            std::lock_guard<std::mutex> g(CS);
            reopen = FWaitChanged;
        }
        if (reopen && !open()) break;
    }
    // Terminate polls this flag while it serves waiting calls, so it must be set on leaving the
    // loop.
    FEnded.store(true);
}

} // namespace qv
