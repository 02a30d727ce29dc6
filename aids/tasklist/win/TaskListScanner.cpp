// The scanner thread and the export's commands. The window thread (the scanner program's
// message loop) runs the commands; the thread runs the passes. Between them: the one scanner
// instance and the client list, both under gState's lock, and the manual-scan request with its
// event.
#include "aids/tasklist/win/TaskListScanner.h"

#include <objbase.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

#include "aids/tasklist/TaskObjScan.h"
#include "aids/tasklist/TaskScan.h"
#include "aids/tasklist/TaskStore.h"
#include "aids/tasklist/win/TaskChannel.h"
#include "foundation/Errors.h"
#include "foundation/LogUnit.h"

namespace qv {

namespace {

constexpr size_t kMaxWatched = 62; // 64 wait handles less the stop and manual-scan events

class TTaskListScanner;

struct TState {
    std::mutex lock;
    TTaskListScanner* scanner = nullptr;
    std::vector<HWND> clients;
    std::wstring dir; // empty: TaskDir()
    TScannerExit exitProc = [] { ::PostQuitMessage(0); };
    TTaskConnections conns; // none: no database pass
};
TState& State() {
    static TState s;
    return s;
}
std::wstring ScanDir() {
    std::lock_guard<std::mutex> g(State().lock);
    return State().dir.empty() ? TaskDir() : State().dir;
}
TTaskConnections ScanConnections() {
    std::lock_guard<std::mutex> g(State().lock);
    return State().conns;
}
bool ClientsEmpty() {
    std::lock_guard<std::mutex> g(State().lock);
    return State().clients.empty();
}

std::wstring IndexFile(const std::wstring& dir, const wchar_t* name) { return dir + name; }

class TTaskListScanner {
public:
    explicit TTaskListScanner(uint32_t scanFlags) : dir_(ScanDir()), FManualScans(scanFlags) {
        FMutex = ::CreateMutexW(nullptr, FALSE, kScannerBusyMutex);
        FTermEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        FManualEvt = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        FFileIdx.Load(IndexFile(dir_, kFileIndexFile));
        FObjIdx.Load(IndexFile(dir_, kObjIndexFile));
        thread_ = ::CreateThread(nullptr, 0, &TTaskListScanner::Entry, this, 0, nullptr);
    }
    ~TTaskListScanner() {
        if (thread_) ::CloseHandle(thread_);
        for (HANDLE h : {FMutex, FTermEvent, FManualEvt})
            if (h) ::CloseHandle(h);
        GuardBoundary([] { return std::wstring(L"TTaskListScanner: save the indexes"); },
                      [&] {
                          if (FFileIdxModified) FFileIdx.Save(IndexFile(dir_, kFileIndexFile));
                          if (FObjIdxModified) FObjIdx.Save(IndexFile(dir_, kObjIndexFile));
                      });
    }
    TTaskListScanner(const TTaskListScanner&) = delete;
    TTaskListScanner& operator=(const TTaskListScanner&) = delete;

    void ManualScan(uint32_t flags) {
        if (flags == 0) return;
        FManualScans = flags;
        ::SetEvent(FManualEvt);
    }
    // Stops the thread, waiting at most 30 s for it.
    // The wait lets messages sent to this thread through: the database pass may be asking it
    // to prepare a connection, and would otherwise hold the stop for the whole 30 s.
    void Terminate() {
        terminated_ = true;
        ::SetEvent(FTermEvent);
        if (!thread_) return;
        const DWORD until = ::GetTickCount() + 30000;
        for (;;) {
            const DWORD now = ::GetTickCount();
            const DWORD left = int32_t(until - now) > 0 ? until - now : 0;
            const DWORD w = ::MsgWaitForMultipleObjects(1, &thread_, FALSE, left, QS_SENDMESSAGE);
            if (w != WAIT_OBJECT_0 + 1) break;
            MSG msg;
            ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
    }
    bool Ended() const { return !thread_ || ::WaitForSingleObject(thread_, 0) == WAIT_OBJECT_0; }

private:
    static DWORD WINAPI Entry(void* self) {
        GuardBoundary([] { return std::wstring(L"task list scanner"); },
                      [self] { static_cast<TTaskListScanner*>(self)->Execute(); });
        return 0;
    }
    bool Terminated() const { return terminated_; }
    void Execute();
    bool FilePass(TScanSettings& s);
    bool ObjectPass(TScanSettings& s);

    std::wstring dir_;
    HANDLE FMutex = nullptr, FTermEvent = nullptr, FManualEvt = nullptr, thread_ = nullptr;
    std::atomic<uint32_t> FManualScans;
    TFileIndex FFileIdx, FObjIdx;
    bool FFileIdxModified = false, FObjIdxModified = false;
    uint32_t FScanCounter = 0;
    std::atomic<bool> terminated_{false};
};

bool TTaskListScanner::FilePass(TScanSettings& s) {
    TraceTitled(L"Scan Thread", L"Begin scan files");
    TTaskFilePass pass(s, FFileIdx, dir_, NotifyScanClients, [this] { return Terminated(); });
    const bool done = pass.Run();
    if (pass.IndexModified()) FFileIdxModified = true;
    TraceTitled(L"Scan Thread", L"End scan files");
    return done;
}

bool TTaskListScanner::ObjectPass(TScanSettings& s) {
    ++FScanCounter;
    TraceTitled(L"Scan Thread", L"Begin objects scan");
    TTaskObjPass pass(
        s, FObjIdx, dir_, ScanConnections(), FScanCounter, NotifyScanClients, [this] { return Terminated(); },
        TaskNowStamp());
    const bool done = pass.Run();
    if (pass.IndexModified()) FObjIdxModified = true;
    // A failure is told to the panes and the log; the pass then removed nothing.
    for (const std::wstring& e : pass.Errors()) {
        TraceTitled(L"Scan Thread", L"Objects scan: " + e);
        NotifyScanClients(L"Error: " + e);
    }
    TraceTitled(L"Scan Thread", done ? L"End objects scan" : L"Objects scan aborted");
    return done;
}

void TTaskListScanner::Execute() {
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    GuardBoundary(
        [] { return std::wstring(L"TTaskListScanner.Execute"); },
        [&] {
            DWORD lastFileScan = (FManualScans & 1) ? 0 : ::GetTickCount();
            DWORD lastObjScan = (FManualScans & 2) ? 0 : ::GetTickCount();
            bool filesDue = lastFileScan == 0;
            TraceTitled(L"Scan Thread", L"Begin thread execute");
            while (!Terminated()) {
                TScanSettings s;
                HANDLE first[2] = {FMutex, FTermEvent};
                const DWORD got = ::WaitForMultipleObjects(2, first, FALSE, INFINITE);
                if (got != WAIT_OBJECT_0 && got != WAIT_ABANDONED_0) break;
                std::vector<HANDLE> wait = {FTermEvent, FManualEvt};
                try {
                    ReadScanSettings(s, dir_);
                    const DWORD now = ::GetTickCount();
                    const bool passNow = !Terminated() && filesDue && now - lastFileScan >= DWORD(s.fileDelay) * 1000u;
                    // The folders are watched from before the pass: a file written while
                    // it runs, or between its end and the wait, wakes the thread again
                    // rather than waiting unseen for the next change.
                    if (passNow || !filesDue)
                        for (size_t i = 0; i < s.folders.size() && i < kMaxWatched; ++i) {
                            HANDLE n = ::FindFirstChangeNotificationW(
                                s.folders[i].c_str(), TRUE,
                                FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                                    FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_LAST_WRITE);
                            if (n != INVALID_HANDLE_VALUE) wait.push_back(n);
                        }
                    if (passNow) {
                        FilePass(s);
                        FManualScans &= ~1u;
                        filesDue = false;
                        lastFileScan = ::GetTickCount();
                    }
                    if (!s.entries.empty() && !Terminated() &&
                        ::GetTickCount() - lastObjScan >= DWORD(s.objDelay) * 1000u) {
                        ObjectPass(s);
                        FManualScans &= ~2u;
                        lastObjScan = ::GetTickCount();
                    }
                } catch (...) {
                    ::ReleaseMutex(FMutex);
                    for (size_t i = 2; i < wait.size(); ++i) ::FindCloseChangeNotification(wait[i]);
                    throw;
                }
                ::ReleaseMutex(FMutex);
                auto closeWatches = [&] {
                    for (size_t i = 2; i < wait.size(); ++i) ::FindCloseChangeNotification(wait[i]);
                };
                if (ClientsEmpty()) {
                    TraceTitled(L"Scan Thread", L"Send quit message");
                    if (HWND w = ::FindWindowW(kScannerClass, kScannerTitle))
                        ::PostMessageW(w, WM_APP_UPDATETASKLIST, WPARAM(-1), 0);
                    closeWatches();
                    break;
                }
                const DWORD now = ::GetTickCount();
                int64_t timeout = int64_t(s.objDelay) * 1000 - (lastObjScan ? int64_t(now - lastObjScan) : 0);
                if (s.entries.empty()) timeout = INFINITE;
                if (filesDue)
                    timeout = std::min<int64_t>(
                        timeout, int64_t(s.fileDelay) * 1000 - (lastFileScan ? int64_t(now - lastFileScan) : 0));
                const DWORD w = ::WaitForMultipleObjects(
                    DWORD(wait.size()), wait.data(), FALSE,
                    timeout >= int64_t(INFINITE) ? INFINITE : DWORD(std::max<int64_t>(timeout, 0)));
                if (w == WAIT_OBJECT_0) {
                    closeWatches();
                    break;
                }
                if (w == WAIT_OBJECT_0 + 1) {
                    const uint32_t m = FManualScans;
                    if (m & 1) {
                        lastFileScan = 0;
                        filesDue = true;
                    }
                    if (m & 2) lastObjScan = 0;
                    ::ResetEvent(FManualEvt);
                } else if (w >= WAIT_OBJECT_0 + 2 && w < WAIT_OBJECT_0 + wait.size()) {
                    filesDue = true;
                }
                closeWatches();
            }
            TraceTitled(L"Scan Thread", L"End thread execute");
        });
    ::CoUninitialize();
}

// Forgets the instance and stops it; the object is freed here once its thread has ended.
void StopScanner() {
    TTaskListScanner* s;
    {
        std::lock_guard<std::mutex> g(State().lock);
        s = State().scanner;
        State().scanner = nullptr;
    }
    if (!s) return;
    s->Terminate();
    if (s->Ended()) delete s;
    // A thread that did not end within the wait keeps its object: freeing it under a running
    // thread would be worse than the leak.
}

void Scan(uint32_t flags) {
    TTaskListScanner* s;
    {
        std::lock_guard<std::mutex> g(State().lock);
        s = State().scanner;
    }
    if (s && s->Ended()) { // a thread that ended on its own (its lock wait failed)
        StopScanner();
        s = nullptr;
    }
    if (s) {
        s->ManualScan(flags);
        return;
    }
    auto* created = new TTaskListScanner(flags);
    std::lock_guard<std::mutex> g(State().lock);
    State().scanner = created;
}

bool AutoUpdateOn() {
    TTaskStore store(TTaskStore::tmRead, ScanDir());
    const pugi::xml_attribute a = store.Root().child("settings").attribute("autoupdate");
    return !a || AttrText(store.Root().child("settings"), "autoupdate") == L"1";
}

} // namespace

void SetScannerExit(TScannerExit exitProc) {
    std::lock_guard<std::mutex> g(State().lock);
    State().exitProc = exitProc ? exitProc : [] { ::PostQuitMessage(0); };
}

void SetTaskScannerConnections(TTaskConnections conns) {
    std::lock_guard<std::mutex> g(State().lock);
    State().conns = std::move(conns);
}

void SetTaskScannerDir(const std::wstring& dir) {
    std::lock_guard<std::mutex> g(State().lock);
    State().dir = dir;
}

std::vector<HWND> TaskListClients() {
    std::lock_guard<std::mutex> g(State().lock);
    return State().clients;
}

bool TaskScannerRunning() {
    std::lock_guard<std::mutex> g(State().lock);
    return State().scanner && !State().scanner->Ended();
}

void TaskListCommand(intptr_t command, intptr_t argument) {
    TraceTitled(L"UpdateTaskListInternal",
                L"wpar = " + std::to_wstring(command) + L", lpar = " + std::to_wstring(argument));
    switch (command) {
        case 0:
            Scan(uint32_t(argument));
            break;
        case 1: {
            bool first;
            {
                std::lock_guard<std::mutex> g(State().lock);
                first = State().clients.empty();
                State().clients.push_back(HWND(argument));
            }
            if (first && AutoUpdateOn()) TaskListCommand(0, 3);
            break;
        }
        case 2: {
            bool empty;
            {
                std::lock_guard<std::mutex> g(State().lock);
                auto& c = State().clients;
                c.erase(std::remove(c.begin(), c.end(), HWND(argument)), c.end());
                empty = c.empty();
            }
            if (empty) TaskListCommand(-1, 0);
            break;
        }
        case 3:
            TaskListCommand(-2, 0);
            ClearTaskStore(ScanDir());
            if (argument > 0) TaskListCommand(0, argument);
            break;
        case -2:
            StopScanner();
            break;
        case -1: {
            StopScanner();
            TScannerExit exitProc;
            {
                std::lock_guard<std::mutex> g(State().lock);
                exitProc = State().exitProc;
            }
            exitProc();
            break;
        }
        case -3:
            if (ClientsEmpty()) TaskListCommand(-1, 0);
            break;
        default:
            break;
    }
}

void NotifyScanClients(const std::wstring& text) {
    // The text goes as copied data, not as a global atom: an atom holds at most 255
    // characters, and "Scanning file " with a long path would fail to arrive.
    const std::vector<HWND> clients = TaskListClients();
    COPYDATASTRUCT cds{WM_APP_TASKLISTSTATUS, DWORD((text.size() + 1) * sizeof(wchar_t)),
                       const_cast<wchar_t*>(text.c_str())};
    HWND self = ::FindWindowW(kScannerClass, kScannerTitle);
    for (HWND w : clients) {
        DWORD_PTR r = 0;
        ::SendMessageTimeoutW(w, WM_COPYDATA, WPARAM(self), LPARAM(&cds), SMTO_ABORTIFHUNG, 5000, &r);
    }
}

bool IsScannerBusy() {
    HANDLE m = ::OpenMutexW(SYNCHRONIZE, FALSE, kScannerBusyMutex);
    if (!m) return false;
    const DWORD w = ::WaitForSingleObject(m, 0);
    const bool busy = !(w == WAIT_OBJECT_0 || w == WAIT_ABANDONED);
    if (!busy) ::ReleaseMutex(m);
    ::CloseHandle(m);
    return busy;
}

} // namespace qv
