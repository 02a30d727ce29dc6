// Console processes. Pipes are read and written on threads of their own while the caller
// waits for the program, so that neither side can block the other on a full pipe buffer.
#include "foundation/win/ConsoleProc.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "foundation/Errors.h"

namespace qv {

namespace {

struct THandle {
    HANDLE h = nullptr;
    THandle() = default;
    explicit THandle(HANDLE v) : h(v) {}
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    ~THandle() { Reset(); }
    void Reset(HANDLE v = nullptr) {
        if (h && h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
        h = v;
    }
    HANDLE Release() {
        HANDLE v = h;
        h = nullptr;
        return v;
    }
};

std::wstring AnsiToWide(const std::string& s) {
    if (s.empty()) return {};
    int n = ::MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

// Serialises the creation of child processes with inherited handles among the runs of this
// process, so that no run's child can inherit another run's pipe ends.
std::mutex& CreateLock() {
    static std::mutex m;
    return m;
}

// Writes the input and byte 26 to the program's standard input, then closes the pipe: ends
// when all is written or the program stops reading (broken pipe).
struct TInputWriter {
    struct TState {
        THandle pipe;
        std::string data;
        THandle done{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    };
    std::shared_ptr<TState> state = std::make_shared<TState>();
    std::thread thread;

    TInputWriter(HANDLE pipe, std::string data) {
        state->pipe.Reset(pipe);
        state->data = std::move(data);
        state->data.push_back('\x1A');
        thread = std::thread([s = state] {
            GuardBoundary([] { return std::wstring(L"TInputWriter"); },
                          [&] {
                              const char* p = s->data.data();
                              std::size_t left = s->data.size();
                              DWORD done = 0;
                              while (left > 0 &&
                                     ::WriteFile(s->pipe.h, p, static_cast<DWORD>(std::min<std::size_t>(left, 65536)),
                                                 &done, nullptr) &&
                                     done > 0) {
                                  p += done;
                                  left -= done;
                              }
                          });
            s->pipe.Reset();
            ::SetEvent(s->done.h);
        });
    }
    // Waits briefly for the end when the program ended (a descendant may still hold the pipe);
    // otherwise lets the thread finish on its own.
    void Finish(bool wait) {
        if (wait && ::WaitForSingleObject(state->done.h, 2000) == WAIT_OBJECT_0)
            thread.join();
        else
            thread.detach();
    }
};

} // namespace

// ---- TStoReadPipeThread -----------------------------------------------------------------

struct TStoReadPipeThread::TState {
    THandle pipe;
    mutable std::mutex lock; // guards content and proc
    std::string content;
    TGetStrProc proc;
    std::atomic<int> readCnt{0};
    THandle done{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

TStoReadPipeThread::TStoReadPipeThread(HANDLE pipe, TGetStrProc proc) : FState(std::make_shared<TState>()) {
    FState->pipe.Reset(pipe);
    FState->proc = std::move(proc);
    FThread = std::thread([s = FState] {
        GuardBoundary([] { return std::wstring(L"TStoReadPipeThread"); },
                      [&] {
                          char buf[256];
                          std::string pending; // a lead byte of a double-byte character cut off by the block end
                          DWORD got = 0;
                          while (::ReadFile(s->pipe.h, buf, sizeof(buf), &got, nullptr) && got > 0) {
                              std::lock_guard<std::mutex> guard(s->lock);
                              s->content.append(buf, got);
                              s->readCnt.fetch_add(static_cast<int>(got));
                              if (s->proc) {
                                  std::string block = pending + std::string(buf, got);
                                  pending.clear();
                                  std::size_t i = 0;
                                  while (i < block.size()) i += ::IsDBCSLeadByte(static_cast<BYTE>(block[i])) ? 2 : 1;
                                  if (i > block.size()) {
                                      pending = block.substr(block.size() - 1);
                                      block.pop_back();
                                  }
                                  // A failing callback must not stop the reading, or the program
                                  // blocks: it is reported and the reading goes on.
                                  GuardBoundary([] { return std::wstring(L"TStoReadPipeThread: the output callback"); },
                                                [&] {
                                                    if (!block.empty()) s->proc(AnsiToWide(block));
                                                });
                              }
                          }
                      });
        ::SetEvent(s->done.h);
    });
}

TStoReadPipeThread::~TStoReadPipeThread() {
    if (FThread.joinable()) FThread.join();
}

std::wstring TStoReadPipeThread::Content() const {
    std::lock_guard<std::mutex> guard(FState->lock);
    return AnsiToWide(FState->content);
}

int TStoReadPipeThread::TakeReadCount() noexcept { return FState->readCnt.exchange(0); }

bool TStoReadPipeThread::WaitEnd(DWORD ms) const { return ::WaitForSingleObject(FState->done.h, ms) == WAIT_OBJECT_0; }

void TStoReadPipeThread::Abandon() {
    {
        std::lock_guard<std::mutex> guard(FState->lock);
        FState->proc = nullptr;
    }
    if (FThread.joinable()) FThread.detach();
}

// ---- Console windows ----------------------------------------------------------------------

bool IsConsoleOf(HWND wnd, DWORD processId) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(wnd, &pid);
    if (pid != processId) return false;
    wchar_t cls[32] = {};
    ::GetClassNameW(wnd, cls, 32);
    return std::wstring(cls) == L"ConsoleWindowClass";
}

BOOL CALLBACK ShowConsoleEnum(HWND wnd, LPARAM processId) {
    if (!IsConsoleOf(wnd, static_cast<DWORD>(processId))) return TRUE;
    if (!::IsWindowVisible(wnd)) {
        ::ShowWindow(wnd, SW_SHOW);
        ::BringWindowToTop(wnd);
        ::SetForegroundWindow(wnd);
    }
    return FALSE;
}

BOOL CALLBACK HideConsoleEnum(HWND wnd, LPARAM processId) {
    if (!IsConsoleOf(wnd, static_cast<DWORD>(processId))) return TRUE;
    if (::IsWindowVisible(wnd)) ::ShowWindow(wnd, SW_HIDE);
    return FALSE;
}

THideConsoleThread::THideConsoleThread(DWORD processId) : FProcess(processId) {
    FThread = std::thread([this] {
        GuardBoundary([] { return std::wstring(L"THideConsoleThread"); },
                      [this] {
                          while (!FStop.load()) {
                              ::EnumWindows(HideConsoleEnum, static_cast<LPARAM>(FProcess));
                              ::Sleep(10);
                          }
                      });
    });
}

THideConsoleThread::~THideConsoleThread() {
    FStop.store(true);
    if (FThread.joinable()) FThread.join();
}

// ---- ExecConsoleProcess -------------------------------------------------------------------

namespace {

// A pipe whose parent end stays private and whose child end is an inheritable duplicate.
bool MakePipe(THandle& parentEnd, THandle& childEnd, bool childReads) {
    HANDLE r = nullptr, w = nullptr;
    if (!::CreatePipe(&r, &w, nullptr, 0)) return false;
    THandle rh(r), wh(w);
    HANDLE child = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), childReads ? r : w, ::GetCurrentProcess(), &child, 0, TRUE,
                           DUPLICATE_SAME_ACCESS))
        return false;
    childEnd.Reset(child);
    parentEnd.Reset(childReads ? wh.Release() : rh.Release());
    return true;
}

// An inheritable handle on the null device, for an output that nobody reads: a pipe without
// reader would stop the program once it filled the pipe's buffer.
bool MakeNullSink(THandle& childEnd) {
    HANDLE h =
        ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    THandle nul(h);
    HANDLE child = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), h, ::GetCurrentProcess(), &child, 0, TRUE, DUPLICATE_SAME_ACCESS))
        return false;
    childEnd.Reset(child);
    return true;
}

bool StartProcess(std::wstring cmd, const wchar_t* curDir, const wchar_t* environment, HANDLE in, HANDLE out,
                  HANDLE err, PROCESS_INFORMATION& pi) {
    STARTUPINFOEXW six{};
    six.StartupInfo.cb = sizeof(six);
    six.StartupInfo.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
    six.StartupInfo.wShowWindow = SW_HIDE;
    six.StartupInfo.hStdInput = in;
    six.StartupInfo.hStdOutput = out;
    six.StartupInfo.hStdError = err;
    DWORD flags = CREATE_UNICODE_ENVIRONMENT | CREATE_NEW_CONSOLE;

    // Only the child's own ends go to the child, even if other code of the host process
    // creates inheritable handles meanwhile.
    HANDLE list[3];
    DWORD n = 0;
    for (HANDLE h : {in, out, err})
        if (h) list[n++] = h;
    std::vector<char> attrBuf;
    LPPROC_THREAD_ATTRIBUTE_LIST attrs = nullptr;
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    attrBuf.resize(size);
    attrs = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attrBuf.data());
    bool haveList = size > 0 && ::InitializeProcThreadAttributeList(attrs, 1, 0, &size);
    if (haveList && ::UpdateProcThreadAttribute(attrs, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, list, n * sizeof(HANDLE),
                                                nullptr, nullptr)) {
        six.lpAttributeList = attrs;
    }
    std::vector<wchar_t> cmdBuf(cmd.begin(), cmd.end());
    cmdBuf.push_back(L'\0');
    BOOL ok = ::CreateProcessW(nullptr, cmdBuf.data(), nullptr, nullptr, TRUE,
                               flags | (six.lpAttributeList ? EXTENDED_STARTUPINFO_PRESENT : 0),
                               const_cast<wchar_t*>(environment), curDir, &six.StartupInfo, &pi);
    if (!ok && six.lpAttributeList && ::GetLastError() == ERROR_INVALID_PARAMETER) {
        // A system without handle lists: the creation lock alone keeps other runs out.
        six.StartupInfo.cb = sizeof(STARTUPINFOW);
        ok = ::CreateProcessW(nullptr, cmdBuf.data(), nullptr, nullptr, TRUE, flags, const_cast<wchar_t*>(environment),
                              curDir, &six.StartupInfo, &pi);
    }
    if (haveList) ::DeleteProcThreadAttributeList(attrs);
    return ok != FALSE;
}

} // namespace

int ExecConsoleProcess(const std::wstring& cmdLine, DWORD timeout, std::wstring* output, std::wstring* errors,
                       const TGetStrProc& lineProc, HANDLE abortEvent, const wchar_t* curDir, int mode,
                       const wchar_t* environment, const std::string* input) {
    THandle outRead, outChild, errRead, errChild, inWrite, inChild;
    PROCESS_INFORMATION pi{};
    {
        std::lock_guard<std::mutex> guard(CreateLock());
        const bool readOut = lineProc || output, readErr = errors != nullptr;
        if (!(readOut ? MakePipe(outRead, outChild, false) : MakeNullSink(outChild)) ||
            !(readErr ? MakePipe(errRead, errChild, false) : MakeNullSink(errChild)) ||
            (input && !MakePipe(inWrite, inChild, true)))
            return ecpNotStarted;
        if (!StartProcess(cmdLine, curDir, environment, inChild.h, outChild.h, errChild.h, pi)) return ecpNotStarted;
        // The child holds its own copies now; ours would keep the pipes from ever ending.
        outChild.Reset();
        errChild.Reset();
        inChild.Reset();
    }
    THandle process(pi.hProcess), thread(pi.hThread);

    std::unique_ptr<THideConsoleThread> hider;
    if (mode == 3) hider = std::make_unique<THideConsoleThread>(pi.dwProcessId);
    std::unique_ptr<TStoReadPipeThread> outReader, errReader;
    if (lineProc || output) outReader = std::make_unique<TStoReadPipeThread>(outRead.Release(), lineProc);
    if (errors) errReader = std::make_unique<TStoReadPipeThread>(errRead.Release(), TGetStrProc{});
    std::unique_ptr<TInputWriter> writer;
    if (input) writer = std::make_unique<TInputWriter>(inWrite.Release(), *input);

    int result = 0;
    bool kill = false;
    HANDLE waits[2] = {process.h, abortEvent};
    const DWORD waitCount = abortEvent ? 2 : 1;
    for (;;) {
        DWORD w = ::WaitForMultipleObjects(waitCount, waits, FALSE, timeout);
        if (w == WAIT_OBJECT_0) {
            DWORD code = 0;
            ::GetExitCodeProcess(process.h, &code);
            result = static_cast<int>(code);
            break;
        }
        if (w == WAIT_OBJECT_0 + 1) {
            result = ecpAborted;
            kill = true;
            break;
        }
        if (w == WAIT_TIMEOUT) {
            // Both counters are reset each time, so that the next interval starts from zero.
            int outCnt = outReader ? outReader->TakeReadCount() : 0;
            int errCnt = errReader ? errReader->TakeReadCount() : 0;
            if (outCnt > 0 || errCnt > 0) continue;
            result = ecpSilent;
            if (mode == 0) break;
            if (mode == 2) {
                ::EnumWindows(ShowConsoleEnum, static_cast<LPARAM>(pi.dwProcessId));
                continue;
            }
            kill = true;
            break;
        }
        // The wait itself failed: nothing tells how the program is doing, so it is ended
        // rather than left behind, and the caller learns of the failure.
        result = ecpWaitFailed;
        kill = true;
        break;
    }
    if (kill) {
        ::TerminateProcess(process.h, ecpKillCode);
        ::WaitForSingleObject(process.h, 5000);
    }
    const bool ended = ::WaitForSingleObject(process.h, 0) == WAIT_OBJECT_0;

    // A program that ended normally closed its end: read to the end. A terminated one may have
    // left a descendant holding the pipe, so its readers get a short grace period; with mode 0
    // the program still runs and the readers are left to end with it.
    for (auto* reader : {outReader.get(), errReader.get()}) {
        if (!reader) continue;
        const DWORD grace = !ended ? 0 : kill ? 2000 : INFINITE;
        if (!reader->WaitEnd(grace)) reader->Abandon();
    }
    if (output) *output = outReader ? outReader->Content() : std::wstring();
    if (errors) *errors = errReader ? errReader->Content() : std::wstring();
    if (writer) writer->Finish(ended && !kill);
    return result;
}

} // namespace qv
