// qv_crashchild LOGFILE KIND: logs to LOGFILE and dies unhandled of KIND:
//   av      an access violation on a thread of its own
//   cpp     an uncaught C++ exception
//   printer an exception of class EPrinter
// Error handling is silent, so that no message box waits for an answer.
#include <windows.h>
#include <shellapi.h>

#include <stdexcept>
#include <string>

#include "foundation/LogUnit.h"
#include "foundation/win/CrashHook.h"
#include "foundation/win/Win32Seams.h"

namespace qv {

struct EPrinter : std::runtime_error {
    using std::runtime_error::runtime_error;
};

namespace {
DWORD WINAPI CrashThread(void*) {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
    return 0;
}
} // namespace

} // namespace qv

using namespace qv;

int main() {
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (!argv || argc < 3) return 2;
    InstallWin32Seams();
    SetLogFileName(argv[1]);
    ErrHandling = ehSilent;
    InstallCrashHook();
    const std::wstring kind = argv[2];
    if (kind == L"av") {
        HANDLE t = ::CreateThread(nullptr, 0, CrashThread, nullptr, 0, nullptr);
        ::WaitForSingleObject(t, INFINITE);
    } else if (kind == L"cpp") {
        throw std::runtime_error("boom from the crash child");
    } else if (kind == L"printer") {
        throw EPrinter("printer is out of paper");
    }
    return 0;
}
