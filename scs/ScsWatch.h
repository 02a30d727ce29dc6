// The workspace change watcher: one thread per project that waits for changes below the
// workspace folder and, a second after the first of a burst, calls the project's refresh once.
// Its end is joined (Terminate), so the project it calls never goes while it runs.
#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "scs/ScsPlatform.h"

namespace qv {

class TMyShellChangeThread {
public:
    // onChange runs on the watcher's thread; its exceptions are swallowed.
    explicit TMyShellChangeThread(std::function<void()> onChange, int delayMs = 1000);
    ~TMyShellChangeThread();
    TMyShellChangeThread(const TMyShellChangeThread&) = delete;
    TMyShellChangeThread& operator=(const TMyShellChangeThread&) = delete;

    // Watches another folder from the next wait on.
    void SetDirectory(const std::wstring& dir);
    void Start();
    // Wakes the thread and waits for its end.
    void Terminate();
    // The thread ended on its own (the folder could not be watched).
    bool Ended() const { return FEnded.load(); }

private:
    void Execute();
    std::mutex CS;
    std::wstring FDirectory;
    bool FWaitChanged = false;
    std::unique_ptr<IDirNotifier> FWaitHandle;
    std::function<void()> FOnChange;
    int FDelayMs;
    std::atomic<bool> FTerminated{false}, FEnded{false};
    std::thread FThread;
};

} // namespace qv
