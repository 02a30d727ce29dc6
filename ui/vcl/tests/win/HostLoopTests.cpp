// Forms of the layer inside the test host program, living in the host's own message loop (no
// loop of ours): keys posted to them are taken by the layer's key hook, and a modal form opened
// from that loop gives its modal result.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tools/pngshot/PngShot.h"

namespace qv {

namespace {

constexpr UINT msgForms = WM_APP + 0x303;

std::wstring WinePath(const char* path) {
    std::wstring w = L"Z:";
    for (const char* p = path; *p; ++p) w += *p == '/' ? L'\\' : static_cast<wchar_t>(*p);
    return w;
}

struct THost {
    PROCESS_INFORMATION pi{};
    HWND main = nullptr;
    THost() {
        const std::wstring title = L"QvFormsHost " + std::to_wstring(::GetCurrentProcessId());
        std::wstring cmd = L"\"" + WinePath(QV_TESTHOST_EXE) + L"\" --title \"" + title + L"\" --forms \"" +
                           WinePath(QV_HOSTFORMS) + L"\"";
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        if (!::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return;
        ::WaitForInputIdle(pi.hProcess, 10000);
        PumpUntil([&] { return (main = ::FindWindowW(L"QvTestHostMain", title.c_str())) != nullptr; });
    }
    ~THost() {
        if (main) ::PostMessageW(main, WM_CLOSE, 0, 0);
        if (pi.hProcess) {
            if (::WaitForSingleObject(pi.hProcess, 5000) != WAIT_OBJECT_0) ::TerminateProcess(pi.hProcess, 1);
            ::CloseHandle(pi.hProcess);
            ::CloseHandle(pi.hThread);
        }
    }
    LRESULT Command(WPARAM c) const {
        DWORD_PTR r = 0;
        ::SendMessageTimeoutW(main, msgForms, c, 0, SMTO_ABORTIFHUNG, 5000, &r);
        return static_cast<LRESULT>(r);
    }
    HWND Focus() const {
        GUITHREADINFO gi{};
        gi.cbSize = sizeof(gi);
        ::GetGUIThreadInfo(::GetWindowThreadProcessId(main, nullptr), &gi);
        return gi.hwndFocus;
    }
};

// Waits up to three seconds for the condition.
bool WaitFor(const std::function<bool()>& cond) { return PumpUntil(cond, 3000) || cond(); }

void PostKey(HWND wnd, WORD vk) {
    ::PostMessageW(wnd, WM_KEYDOWN, vk, 1);
    ::PostMessageW(wnd, WM_KEYUP, vk, 0xC0000001);
}

std::wstring Text(HWND w) {
    wchar_t buf[64] = {};
    ::SendMessageTimeoutW(w, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(buf), SMTO_ABORTIFHUNG, 2000, nullptr);
    return buf;
}

} // namespace

TEST(HostLoopForms, KeysReachAModelessFormThroughTheHook) {
    THost host;
    ASSERT_NE(host.main, nullptr);
    HWND form = reinterpret_cast<HWND>(host.Command(1));
    ASSERT_TRUE(::IsWindow(form));
    ::SetForegroundWindow(form);
    ASSERT_TRUE(WaitFor([&] { return ::GetForegroundWindow() == form; }));
    auto focus = [&] { return host.Command(2) & 0xFF; };
    ASSERT_TRUE(WaitFor([&] { return focus() == 1; })) << focus();
    HWND first = host.Focus();

    // Tab moves to the next control by tab order; characters still reach the edit box.
    PostKey(first, VK_TAB);
    ASSERT_TRUE(WaitFor([&] { return focus() == 2; })) << focus();
    HWND second = host.Focus();
    ::PostMessageW(second, WM_CHAR, L'x', 1);
    EXPECT_TRUE(WaitFor([&] { return Text(second) == L"x"; }));

    // Enter in an edit box clicks the default button, Esc the cancel button; the edit box sees neither.
    PostKey(second, VK_RETURN);
    EXPECT_TRUE(WaitFor([&] { return (host.Command(2) >> 8 & 0xFF) == 1; })) << host.Command(2);
    PostKey(second, VK_ESCAPE);
    EXPECT_TRUE(WaitFor([&] { return (host.Command(2) >> 16 & 0xFF) == 1; })) << host.Command(2);
    EXPECT_EQ(Text(second), L"x");
    EXPECT_EQ(host.Command(2) >> 8 & 0xFF, 1);
}

TEST(HostLoopForms, AModalFormOpenedFromTheHostLoopGivesItsModalResult) {
    THost host;
    ASSERT_NE(host.main, nullptr);
    EXPECT_EQ(host.Command(4), 0);
    struct Case {
        WORD key;
        LRESULT result;
    } cases[] = {{VK_RETURN, 1 /* mrOk */}, {VK_ESCAPE, 2 /* mrCancel */}};
    for (const Case& c : cases) {
        ::PostMessageW(host.main, msgForms, 3, 0);
        HWND modal = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (modal = reinterpret_cast<HWND>(host.Command(5))) != nullptr; }));
        EXPECT_EQ(host.Command(4), -1);
        // The host's main window is disabled while the modal form shows.
        EXPECT_FALSE(::IsWindowEnabled(host.main));
        ::SetForegroundWindow(modal);
        ASSERT_TRUE(WaitFor([&] { return ::GetForegroundWindow() == modal && ::GetParent(host.Focus()) == modal; }));
        PostKey(host.Focus(), c.key);
        EXPECT_TRUE(WaitFor([&] { return host.Command(4) == c.result; })) << c.key << ": " << host.Command(4);
        EXPECT_TRUE(WaitFor([&] { return host.Command(5) == 0 && ::IsWindowEnabled(host.main); }));
    }
}

} // namespace qv
