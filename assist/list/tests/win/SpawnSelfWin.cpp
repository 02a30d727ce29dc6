// Children of the test executable through CreateProcessW of its own module file.
#include <windows.h>

#include "../SpawnSelf.h"
#include "foundation/SysSeams.h"
#include "foundation/win/Win32Seams.h"

namespace qv {

namespace {
std::wstring Widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }
} // namespace

std::vector<int> RunSelfChildren(int count, const std::string& gtestFilter, const std::string& role,
                                 const std::string& dir, int timeoutSec) {
    wchar_t exe[MAX_PATH * 2];
    ::GetModuleFileNameW(nullptr, exe, MAX_PATH * 2);
    std::vector<HANDLE> procs(count, nullptr);
    std::vector<int> codes(count, -1);
    ::SetEnvironmentVariableW(L"QV_CHILD_ROLE", Widen(role).c_str());
    ::SetEnvironmentVariableW(L"QV_CHILD_DIR", Widen(dir).c_str());
    for (int i = 0; i < count; ++i) {
        ::SetEnvironmentVariableW(L"QV_CHILD_INDEX", std::to_wstring(i).c_str());
        std::wstring cmd = L"\"" + std::wstring(exe) + L"\" --gtest_filter=" + Widen(gtestFilter) +
                           L" --gtest_also_run_disabled_tests";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        if (::CreateProcessW(exe, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
            ::CloseHandle(pi.hThread);
            procs[i] = pi.hProcess;
        }
    }
    for (const wchar_t* name : {L"QV_CHILD_ROLE", L"QV_CHILD_DIR", L"QV_CHILD_INDEX"})
        ::SetEnvironmentVariableW(name, nullptr);
    const ULONGLONG deadline = ::GetTickCount64() + ULONGLONG(timeoutSec) * 1000;
    for (int i = 0; i < count; ++i) {
        if (!procs[i]) continue;
        ULONGLONG now = ::GetTickCount64();
        DWORD wait = now < deadline ? DWORD(deadline - now) : 0;
        if (::WaitForSingleObject(procs[i], wait) == WAIT_OBJECT_0) {
            DWORD code = 0;
            ::GetExitCodeProcess(procs[i], &code);
            codes[i] = int(code);
        } else {
            ::TerminateProcess(procs[i], 99);
        }
        ::CloseHandle(procs[i]);
    }
    return codes;
}

void UseSystemSeamsInChild() { SysSeams() = Win32SysSeams(); }

} // namespace qv
