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
#include "foundation/SehReport.h"
#include "foundation/win/CrashHook.h"
#include "foundation/win/MySysUtilsWin.h"
#include "foundation/win/Subclass.h"
#include "foundation/win/Win32Seams.h"

namespace qv {
namespace {

// The processor state of the last exception raised on this thread while a request ran: a
// vectored handler takes it as the exception passes and lets the handling go on as before.
thread_local TCpuState gCaught;
thread_local bool gHaveCaught = false;

LONG CALLBACK CaptureState(EXCEPTION_POINTERS* ep) {
    if (!ep || !ep->ContextRecord) return EXCEPTION_CONTINUE_SEARCH;
    const CONTEXT& c = *ep->ContextRecord;
    TCpuState s;
#if defined(_WIN64)
    s.bits = 64;
    s.ax = c.Rax, s.cx = c.Rcx, s.dx = c.Rdx, s.bx = c.Rbx, s.sp = c.Rsp, s.bp = c.Rbp, s.si = c.Rsi, s.di = c.Rdi;
    s.ip = c.Rip;
#else
    s.ax = c.Eax, s.cx = c.Ecx, s.dx = c.Edx, s.bx = c.Ebx, s.sp = c.Esp, s.bp = c.Ebp, s.si = c.Esi, s.di = c.Edi;
    s.ip = c.Eip;
#endif
    s.flags = c.EFlags;
    gCaught = s;
    gHaveCaught = true;
    return EXCEPTION_CONTINUE_SEARCH;
}

// Memory of this process read without faulting: an address that cannot be read is refused.
bool ReadOwnWord(uint64_t address, uint64_t& word, int bits) {
    word = 0;
    SIZE_T got = 0;
    const SIZE_T size = bits == 64 ? 8 : 4;
    return ::ReadProcessMemory(::GetCurrentProcess(), reinterpret_cast<LPCVOID>(uintptr_t(address)), &word, size,
                               &got) &&
           got == size;
}

using TUpdateTaskList = void(WINAPI*)(intptr_t command, intptr_t argument);

class TScanManager : public TSubclass {
public:
    explicit TScanManager(HWND w) : TSubclass(w) {
        TraceTitled(L"Scan", L"Create");
        ErrHandling = ehNormal;
        excPass = true; // WndProc reports its failures itself, with the processor's state
        ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    }
    ~TScanManager() override {
        ::CoUninitialize();
        TraceTitled(L"Scan", L"Destroy");
        SetSubclassed(false);
    }

    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        gHaveCaught = false;
        PVOID handler = ::AddVectoredExceptionHandler(1, CaptureState);
        struct TRemove {
            PVOID h;
            ~TRemove() {
                if (h) ::RemoveVectoredExceptionHandler(h);
            }
        } remove{handler};
        try {
            return Handle(msg, wParam, lParam);
        } catch (const EAbort&) {
            return 0; // the silent abort ends the request
        } catch (const std::exception& e) {
            return Report(msg, wParam, lParam, ExceptionText(e));
        } catch (...) {
            return Report(msg, wParam, lParam, L"Unknown exception");
        }
    }

private:
    // The exception's text, then what the processor held when it was raised, to the log.
    LRESULT Report(UINT msg, WPARAM wParam, LPARAM lParam, std::wstring text) {
        const int bits = sizeof(void*) == 8 ? 64 : 32;
        text += GetSehReport(gHaveCaught ? &gCaught : nullptr,
                             uint64_t(reinterpret_cast<uintptr_t>(::GetModuleHandleW(nullptr))),
                             [bits](uint64_t a, uint64_t& w) { return ReadOwnWord(a, w, bits); });
        ShowException(L"SubclassWndProc(" + std::to_wstring(msg) + L"," +
                          std::to_wstring(static_cast<INT_PTR>(wParam)) + L"," +
                          std::to_wstring(static_cast<INT_PTR>(lParam)) + L")",
                      text, false);
        return 0;
    }

    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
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
