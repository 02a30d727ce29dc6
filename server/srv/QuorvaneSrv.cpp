// The resident server program: one per user session. A second start hands its notice to the
// running server (an information balloon) and ends.
#include <windows.h>

#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/win/MySysUtilsWin.h"
#include "foundation/win/Win32Seams.h"
#include "foundation/win/WndHook.h"
#include "server/SrvCmdLine.h"
#include "server/win/CheckInstall.h"
#include "server/win/SrvManager.h"

using namespace qv;

namespace {

// Starts cmdLine and brings the hook library into its main thread alone.
void Launch(std::wstring cmdLine) {
    STARTUPINFOW si{sizeof(si)};
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(nullptr, cmdLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        ShowLastError(L"ParseCmdLine", true);
        return;
    }
    ::WaitForInputIdle(pi.hProcess, 60000);
    {
        TWndHook hook(ServerHookDll(), "CbtHookProc", WH_CBT);
        wchar_t name[64];
        swprintf(name, 64, L"Quorvane /launch:%08X", static_cast<unsigned>(pi.dwThreadId));
        HANDLE ev = ::CreateEventW(nullptr, TRUE, FALSE, name);
        hook.SetHook(pi.dwThreadId);
        if (ev) {
            ::WaitForSingleObject(ev, 5000);
            ::CloseHandle(ev);
        }
    }
    ::CloseHandle(pi.hProcess);
    ::CloseHandle(pi.hThread);
}

void Run() {
    const TSrvCmdLine cmd = ParseSrvCmdLine(::GetCommandLineW());
    switch (cmd.action) {
        case TSrvAction::Help:
            ShowInfo(SrvUsageText(IsWinVista()));
            return;
        case TSrvAction::Launch:
            Launch(cmd.value);
            return;
        case TSrvAction::Merge:
            TSrvManager::MergeOptions(cmd.value);
            return;
        case TSrvAction::Install:
            CheckInstallation(1);
            return;
        case TSrvAction::Run:
            break;
    }
    if (HANDLE running = ::OpenMutexW(SYNCHRONIZE, FALSE, ServerMutexName)) {
        ::CloseHandle(running);
        if (HWND srv = ::FindWindowW(SrvWndClass, SrvWndTitle)) {
            DWORD_PTR r = 0;
            ::SendMessageTimeoutW(srv, WM_SETTEXT, 2, reinterpret_cast<LPARAM>(L"Quorvane is already running."),
                                  SMTO_NORMAL, 5000, &r);
        }
        return;
    }
    if (!CheckInstallation(0)) return;
    HANDLE mutex = ::CreateMutexW(nullptr, TRUE, ServerMutexName);
    if (!mutex || ::GetLastError() == ERROR_ALREADY_EXISTS) {
        if (mutex) ::CloseHandle(mutex);
        return;
    }
    {
        TSrvOptions opts;
        opts.showVersion = cmd.showVersion;
        TSrvManager srv(opts);
        MSG m;
        while (::GetMessageW(&m, nullptr, 0, 0) > 0) {
            ::TranslateMessage(&m);
            ::DispatchMessageW(&m);
        }
    }
    ::ReleaseMutex(mutex);
    ::CloseHandle(mutex);
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    ::SetErrorMode(0);
    InstallWin32Seams();
    LogInit(true);
    Run();
    TraceTitled(L"Server", L"Exit");
    return 0;
}
