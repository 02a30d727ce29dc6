// Owners of two Windows resources the engine keeps for long inside host processes: one hook
// (its procedure from a hook library or from the caller's code, for one thread or all) and one
// timer with a default interval that can move to another window.
#pragma once
#include <windows.h>

#include <string>

namespace qv {

class TWndHook {
public:
    // Loads hookDll and resolves hookProc; a failure is logged ("HU: LoadLibrary(...)",
    // "HU: GetProcAddress(...)") and leaves an object on which SetHook does nothing.
    TWndHook(const std::wstring& hookDll, const std::string& hookProc, int hookType);
    // A procedure the caller has: hDll nullptr for code of the calling module (thread hooks);
    // a module given here is owned and freed on destruction.
    TWndHook(HMODULE hDll, HOOKPROC hProc, int hookType);
    ~TWndHook();
    TWndHook(const TWndHook&) = delete;
    TWndHook& operator=(const TWndHook&) = delete;

    // Installs once (threadId 0: every thread of the desktop); later calls change nothing,
    // whatever thread they name. True when a hook is installed. Failures are reported, never
    // thrown: access denied silently, the exhausted global-hook limit (126) with a warning box,
    // others as "HU: SetWindowsHookEx(type,proc,module,thread)".
    bool SetHook(DWORD threadId);
    // True when a hook was removed; hook is nullptr afterwards in every case.
    bool UnHook();

    HHOOK hook = nullptr;
    HMODULE hDll = nullptr;
    HOOKPROC hProc = nullptr;
    int hType;
    void* data = nullptr; // the owner's; never read here
};

class TWndTimer {
public:
    // Nothing is started. wnd nullptr: a timer without window, which needs timerProc.
    TWndTimer(HWND wnd, UINT_PTR id, int defTime, TIMERPROC timerProc = nullptr);
    ~TWndTimer(); // Stop
    TWndTimer(const TWndTimer&) = delete;
    TWndTimer& operator=(const TWndTimer&) = delete;

    // interval ms, or defTime for 0. With a window a running timer is replaced; without one
    // every start sets a new system timer and only the last is remembered.
    void Start(int interval = 0);
    // Kills the timer when active; nothing otherwise.
    void Stop();
    // Another window stops the timer first; then reStart starts a timer that is not active.
    void SetWnd(HWND newWnd, bool reStart);

    HWND wnd;
    UINT_PTR setId = 0;
    UINT_PTR msgId;
    int defTime;
    TIMERPROC timerProc;
    bool active = false;
};

} // namespace qv
