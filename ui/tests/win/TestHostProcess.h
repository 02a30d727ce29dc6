// The test host program as a separate process, for tests that check the foreground and the
// focus of another program's editor.
#pragma once
#include <windows.h>

#include <string>
#include "tools/pngshot/PngShot.h"

namespace qv {

struct TTestHostProcess {
    PROCESS_INFORMATION pi{};
    HWND main = nullptr, edit = nullptr;
    // extraArgs: more of the host's options (the engine and its target, for instance).
    explicit TTestHostProcess(const std::wstring& tag, const std::wstring& extraArgs = {}) {
        std::wstring exe = L"Z:";
        for (char c : std::string(QV_TESTHOST_EXE)) exe += c == '/' ? L'\\' : static_cast<wchar_t>(c);
        const std::wstring title = tag + L" " + std::to_wstring(::GetCurrentProcessId());
        std::wstring cmd = L"\"" + exe + L"\" --title \"" + title + L"\"";
        if (!extraArgs.empty()) cmd += L" " + extraArgs;
        STARTUPINFOW si{sizeof(si)};
        if (!::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return;
        ::WaitForInputIdle(pi.hProcess, 10000);
        PumpUntil([&] { return (main = ::FindWindowW(L"QvTestHostMain", title.c_str())) != nullptr; });
        edit = main ? ::GetDlgItem(main, 101) : nullptr;
    }
    ~TTestHostProcess() {
        if (main) ::PostMessageW(main, WM_CLOSE, 0, 0);
        if (pi.hProcess) {
            if (::WaitForSingleObject(pi.hProcess, 5000) != WAIT_OBJECT_0) ::TerminateProcess(pi.hProcess, 1);
            ::CloseHandle(pi.hProcess);
            ::CloseHandle(pi.hThread);
        }
    }
    HWND Focus() const {
        GUITHREADINFO gi{sizeof(gi)};
        ::GetGUIThreadInfo(::GetWindowThreadProcessId(main, nullptr), &gi);
        return gi.hwndFocus;
    }
    // The user clicks into the editor, so it has the focus and its program the foreground.
    void ClickEditor() {
        ::SetForegroundWindow(main);
        ::PostMessageW(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        ::PostMessageW(edit, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        PumpUntil([this] { return ::GetForegroundWindow() == main && Focus() == edit; });
    }
};

} // namespace qv
