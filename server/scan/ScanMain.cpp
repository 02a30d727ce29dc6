// qvscan.exe: the task-list scanner program. A hidden window that the task-list panes find by
// its class and title; every request it accepts goes to the engine's UpdateTaskList, which runs
// the scanner thread in this process and ends the program when the last pane is gone.
#include <windows.h>

#include <objbase.h>

#include <string>

#include "aids/tasklist/win/TaskChannel.h"
#include "foundation/Errors.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/win/CrashHook.h"
#include "foundation/win/MySysUtilsWin.h"
#include "foundation/win/Subclass.h"
#include "foundation/win/Win32Seams.h"

namespace qv {
namespace {

using TUpdateTaskList = void(WINAPI*)(intptr_t command, intptr_t argument);

class TScanManager : public TSubclass {
public:
    explicit TScanManager(HWND w) : TSubclass(w) {
        TraceTitled(L"Scan", L"Create");
        ErrHandling = ehNormal;
        ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    }
    ~TScanManager() override {
        ::CoUninitialize();
        TraceTitled(L"Scan", L"Destroy");
        SetSubclassed(false);
    }

    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_COPYDATA) {
            const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            if (!cds || cds->dwData != WM_APP_UPDATETASKLIST) return TSubclass::WndProc(msg, wParam, lParam);
            TScanRequest req;
            std::wstring why;
            if (!AcceptScannerRequest(*cds, req, why)) {
                TraceTitled(L"Scan", L"Refused request: " + why);
                return 0;
            }
            return Update(intptr_t(req.command), intptr_t(req.argument));
        }
        // The scanner thread's own request to end once no pane is left. Anyone may post it, so
        // it only ends a scanner that has no pane to serve.
        if (msg == WM_APP_UPDATETASKLIST) return intptr_t(wParam) == -1 ? Update(-3, 0) : 0;
        return TSubclass::WndProc(msg, wParam, lParam);
    }

private:
    LRESULT Update(intptr_t command, intptr_t argument) {
        if (!update_)
            update_ = reinterpret_cast<TUpdateTaskList>(GetDllProc(CoreLibName, GetDataDir(), "UpdateTaskList"));
        if (!update_) {
            ShowLastError(L"Server: UpdTaskList", false);
            return 0;
        }
        update_(command, argument);
        return 1;
    }
    TUpdateTaskList update_ = nullptr;
};

} // namespace
} // namespace qv

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    using namespace qv;
    InstallWin32Seams();
    InstallCrashHook();
    LogInit();
    if (!PublishScannerKey()) {
        ShowLastError(L"Scan: the request key cannot be published", false);
        return 1;
    }
    HWND w = ::CreateWindowExW(0, kScannerClass, kScannerTitle, WS_POPUP | WS_DISABLED, 0, 0, 0, 0, nullptr, nullptr,
                               ::GetModuleHandleW(nullptr), nullptr);
    if (!w) {
        ShowLastError(L"Scan: CreateWindow", false);
        return 1;
    }
    {
        TScanManager manager(w);
        MSG m;
        while (::GetMessageW(&m, nullptr, 0, 0) > 0) {
            ::TranslateMessage(&m);
            ::DispatchMessageW(&m);
        }
    }
    ::DestroyWindow(w);
    TraceTitled(L"Scan", L"Exit");
    return 0;
}
