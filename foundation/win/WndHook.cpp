// Hooks and timers. Failures are reported through the log and never raised: the objects live
// inside host processes and must stay usable for their destruction.
#include "foundation/win/WndHook.h"

#include <cwchar>

#include "foundation/LogUnit.h"

namespace qv {

namespace {

std::wstring HexW(std::uintptr_t v) {
    wchar_t buf[24];
    std::swprintf(buf, 24, L"%llX", static_cast<unsigned long long>(v));
    return buf;
}

std::wstring Widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

} // namespace

TWndHook::TWndHook(const std::wstring& hookDll, const std::string& hookProc, int hookType) : hType(hookType) {
    hDll = ::LoadLibraryW(hookDll.c_str());
    if (!hDll) {
        ShowLastError(L"HU: LoadLibrary(" + hookDll + L")", false, ::GetLastError());
        return;
    }
    hProc = reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(::GetProcAddress(hDll, hookProc.c_str())));
    if (!hProc) ShowLastError(L"HU: GetProcAddress(" + Widen(hookProc) + L")", false, ::GetLastError());
}

TWndHook::TWndHook(HMODULE hDll_, HOOKPROC hProc_, int hookType) : hDll(hDll_), hProc(hProc_), hType(hookType) {}

TWndHook::~TWndHook() {
    UnHook();
    if (hDll) ::FreeLibrary(hDll);
}

bool TWndHook::SetHook(DWORD threadId) {
    if (!hProc) return false;
    if (!hook) hook = ::SetWindowsHookExW(hType, hProc, hDll, threadId);
    if (hook) return true;
    const DWORD err = ::GetLastError();
    if (err == ERROR_ACCESS_DENIED) return false;
    if (err == ERROR_MOD_NOT_FOUND) {
        ShowWarning(
            L"Windows limit has been reached for the number of global hooks Quorvane could use for "
            L"attaching to registered target editors.\r\n"
            L"Unfortunatelly Windows will not reset the usage counter until Quorvane is fully restarted.\r\n"
            L"Please close *ALL* registered target editors and restart Quorvane.");
        return false;
    }
    ShowLastError(L"HU: SetWindowsHookEx(" + HexW(static_cast<unsigned>(hType)) + L"," +
                      HexW(reinterpret_cast<std::uintptr_t>(hProc)) + L"," +
                      HexW(reinterpret_cast<std::uintptr_t>(hDll)) + L"," + HexW(threadId) + L")",
                  false, err);
    return false;
}

bool TWndHook::UnHook() {
    bool ok = false;
    if (hook) ok = ::UnhookWindowsHookEx(hook) != FALSE;
    hook = nullptr;
    return ok;
}

TWndTimer::TWndTimer(HWND wnd_, UINT_PTR id, int defTime_, TIMERPROC timerProc_)
    : wnd(wnd_), msgId(id), defTime(defTime_), timerProc(timerProc_) {}

TWndTimer::~TWndTimer() { Stop(); }

void TWndTimer::Start(int interval) {
    setId = ::SetTimer(wnd, msgId, static_cast<UINT>(interval != 0 ? interval : defTime), timerProc);
    active = setId != 0;
}

void TWndTimer::Stop() {
    if (!active) return;
    active = false;
    ::KillTimer(wnd, wnd ? msgId : setId);
}

void TWndTimer::SetWnd(HWND newWnd, bool reStart) {
    if (newWnd != wnd) {
        Stop();
        wnd = newWnd;
    }
    if (reStart && !active) Start(0);
}

} // namespace qv
