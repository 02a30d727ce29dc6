// The test host program that attach tests use: its windows exist with the classes they promise.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "TestEquipment.h"
#include "tools/pngshot/PngShot.h"

namespace qv {

namespace {

std::wstring ClassOf(HWND wnd) {
    wchar_t cls[64] = {};
    ::GetClassNameW(wnd, cls, 64);
    return cls;
}

TEST(TestHost, ShowsAnEditARichEditAndAnMdiClientWithADocumentAndClosesCleanly) {
    const std::wstring title = L"QvTestHost " + std::to_wstring(::GetCurrentProcessId());
    std::wstring cmd = L"\"" + TestHostExe() + L"\" --title \"" + title + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    ::WaitForInputIdle(pi.hProcess, 10000);
    HWND main = nullptr;
    PumpUntil([&] { return (main = ::FindWindowW(L"QvTestHostMain", title.c_str())) != nullptr; });
    ASSERT_NE(main, nullptr);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(main, &pid);
    EXPECT_EQ(pid, pi.dwProcessId);

    HWND edit = ::GetDlgItem(main, 101), rich = ::GetDlgItem(main, 102), mdi = ::GetDlgItem(main, 103);
    ASSERT_TRUE(edit && rich && mdi);
    EXPECT_EQ(_wcsicmp(ClassOf(edit).c_str(), L"Edit"), 0) << ClassOf(edit).c_str();
    const std::wstring richCls = ClassOf(rich);
    EXPECT_TRUE(_wcsicmp(richCls.c_str(), L"RICHEDIT50W") == 0 || _wcsicmp(richCls.c_str(), L"RichEdit20W") == 0);
    EXPECT_EQ(_wcsicmp(ClassOf(mdi).c_str(), L"MDIClient"), 0);
    HWND doc = ::FindWindowExW(mdi, nullptr, L"QvTestHostDoc", L"Document1");
    EXPECT_NE(doc, nullptr);
    wchar_t text[64] = {};
    ::SendMessageW(edit, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, L"select 1 from dual");

    ::PostMessageW(main, WM_CLOSE, 0, 0);
    ASSERT_EQ(::WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
    DWORD code = 1;
    ::GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 0u);
    ::CloseHandle(pi.hProcess);
    ::CloseHandle(pi.hThread);
}

} // namespace

} // namespace qv
