// An editor program started as a user starts it, for the tests of both editors' programs under
// Wine: its process, its top-level windows and the texts of a message box.
#pragma once
#include <windows.h>

#include <filesystem>
#include <string>

#include "tools/pngshot/PngShot.h"

namespace qv::test {

struct TProgram {
    PROCESS_INFORMATION pi{};
    bool Start(const std::filesystem::path& exe) {
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        std::wstring cmd = L"\"" + exe.wstring() + L"\"";
        return ::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, exe.parent_path().c_str(),
                                &si, &pi) != 0;
    }
    bool Alive() const { return pi.hProcess && ::WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT; }
    // The exit code once it ended within ms; 999 while it runs.
    DWORD WaitExit(DWORD ms) {
        DWORD code = 999;
        if (!qv::PumpUntil([&] { return !Alive(); }, ms)) return code;
        ::GetExitCodeProcess(pi.hProcess, &code);
        return code;
    }
    TProgram() = default;
    TProgram(const TProgram&) = delete;
    TProgram& operator=(const TProgram&) = delete;
    ~TProgram() {
        if (!pi.hProcess) return;
        if (Alive()) ::TerminateProcess(pi.hProcess, 997);
        ::CloseHandle(pi.hProcess);
        ::CloseHandle(pi.hThread);
    }
};

struct TFindTopWindow {
    DWORD pid;
    const wchar_t *cls, *title;
    HWND found;
};

// Window enumeration callbacks are of the system's calling convention (stdcall on 32-bit
// Windows), which a lambda does not convert to.
inline BOOL CALLBACK FindTopWindowProc(HWND w, LPARAM l) {
    auto* f = reinterpret_cast<TFindTopWindow*>(l);
    DWORD p = 0;
    ::GetWindowThreadProcessId(w, &p);
    wchar_t c[64] = {}, t[128] = {};
    ::GetClassNameW(w, c, 64);
    ::GetWindowTextW(w, t, 128);
    if (p == f->pid && ::IsWindowVisible(w) && (!f->cls || _wcsicmp(c, f->cls) == 0) &&
        (!f->title || wcscmp(t, f->title) == 0)) {
        f->found = w;
        return FALSE;
    }
    return TRUE;
}

// A visible top-level window of the process, of the class (any: nullptr) with the title (any).
inline HWND TopWindowOf(DWORD pid, const wchar_t* cls, const wchar_t* title) {
    TFindTopWindow f{pid, cls, title, nullptr};
    ::EnumWindows(&FindTopWindowProc, reinterpret_cast<LPARAM>(&f));
    return f.found;
}

inline BOOL CALLBACK AddChildTextProc(HWND c, LPARAM l) {
    wchar_t t[1024] = {};
    ::GetWindowTextW(c, t, 1024);
    *reinterpret_cast<std::wstring*>(l) += std::wstring(t) + L"\n";
    return TRUE;
}

// The texts of a window's children, a line each (a message box's message among them).
inline std::wstring ChildTexts(HWND w) {
    std::wstring text;
    ::EnumChildWindows(w, &AddChildTextProc, reinterpret_cast<LPARAM>(&text));
    return text;
}

} // namespace qv::test
