// Runs a command-line program hidden, in a console of its own, with its standard handles on
// pipes: the single way the engine runs source-control clients, scheduled command lines and
// other console tools and reads what they print.
#pragma once
#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace qv {

// Called with each block of text a program prints, on the reader's thread.
using TGetStrProc = std::function<void(const std::wstring&)>;

// Results of ExecConsoleProcess besides the program's exit code.
constexpr int ecpNotStarted = -1;   // the program could not be started
constexpr int ecpWaitFailed = -2;   // waiting for the program failed; it was terminated
constexpr int ecpSilent = 258;      // no output for a whole timeout (mode 0: it still runs)
constexpr int ecpAborted = 259;     // abortEvent was signalled; the program was terminated
constexpr DWORD ecpKillCode = 1223; // the exit code given to a program that is terminated

// Runs cmdLine and waits while it prints something at least every timeout ms (INFINITE
// allowed). At a silent timeout, mode 0 returns and leaves it running, mode 2 shows its console
// and keeps waiting, modes 1 and 3 terminate it (3 also keeps its console hidden throughout).
// output/errors receive what it wrote (ANSI code page) when given; an output nobody wants goes to
// the null device, so that the program never blocks on it. input, when given, is written
// to its standard input on a thread of its own, followed by byte 26, and the pipe closed.
// Only this program inherits the pipes. Never throws for a program that fails; returns its exit
// code or one of the ecp* values.
// rawOutput/rawErrors, when given, receive the bytes as the program wrote them (for programs
// whose output is not in the ANSI code page: UTF-8 clients).
int ExecConsoleProcess(const std::wstring& cmdLine, DWORD timeout, std::wstring* output, std::wstring* errors,
                       const TGetStrProc& lineProc = {}, HANDLE abortEvent = nullptr, const wchar_t* curDir = nullptr,
                       int mode = 1, const wchar_t* environment = nullptr, const std::string* input = nullptr,
                       std::string* rawOutput = nullptr, std::string* rawErrors = nullptr);

// Reads one pipe to its end on a thread of its own, keeping every byte.
class TStoReadPipeThread {
public:
    // Takes ownership of pipe and starts reading at once.
    TStoReadPipeThread(HANDLE pipe, TGetStrProc proc);
    // Waits for the pipe to end unless the reader was abandoned.
    ~TStoReadPipeThread();
    TStoReadPipeThread(const TStoReadPipeThread&) = delete;
    TStoReadPipeThread& operator=(const TStoReadPipeThread&) = delete;

    // Everything read so far, decoded from the ANSI code page; and as it was read.
    std::wstring Content() const;
    std::string RawContent() const;
    // Bytes read since the last call, and the counter reset in the same step.
    int TakeReadCount() noexcept;
    // Waits up to ms for the end of the pipe; false when it has not ended.
    bool WaitEnd(DWORD ms) const;
    // Stops calling proc (waiting for a call in progress) and lets the thread end on its own
    // when the pipe does; the object can then be freed at once.
    void Abandon();

private:
    struct TState;
    std::shared_ptr<TState> FState;
    std::thread FThread;
};

// Hides the console windows of one process every 10 ms until stopped.
class THideConsoleThread {
public:
    explicit THideConsoleThread(DWORD processId);
    ~THideConsoleThread(); // stops and waits for the thread (at most one period)
    THideConsoleThread(const THideConsoleThread&) = delete;
    THideConsoleThread& operator=(const THideConsoleThread&) = delete;

private:
    DWORD FProcess;
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

// The window belongs to the process and its class is exactly "ConsoleWindowClass".
bool IsConsoleOf(HWND wnd, DWORD processId);
// Enumeration callbacks, lParam the process id: show (and bring up) or hide the first console
// window of that process, then stop the enumeration.
BOOL CALLBACK ShowConsoleEnum(HWND wnd, LPARAM processId);
BOOL CALLBACK HideConsoleEnum(HWND wnd, LPARAM processId);

} // namespace qv
