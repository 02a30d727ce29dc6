#include <gtest/gtest.h>

#include "foundation/tests/SeamsGuard.h"
#include "foundation/win/MySysUtilsWin.h"
#include "foundation/win/Win32Seams.h"

namespace qv {

namespace {

TEST(MySysUtilsWinTest, HotKeyTextUsesTheLayoutsKeyNames) {
    TSeamsGuard guard;
    InstallWin32Seams();
    EXPECT_EQ(HotKeyToText(0x274), L"Ctrl+" + VKeyName(VK_F5));
    EXPECT_FALSE(VKeyName(VK_F5).empty());
    EXPECT_EQ(HotKeyToText(0x211), L"Ctrl+");
}

TEST(MySysUtilsWinTest, DevicePathsBecomeDosPaths) {
    std::wstring p = L"\\Device\\LanmanRedirector\\server\\share\\f.mdb";
    DevicePathToDos(p);
    EXPECT_EQ(p, L"\\\\server\\share\\f.mdb");
    wchar_t device[256] = L"";
    ASSERT_TRUE(::QueryDosDeviceW(L"C:", device, 255));
    p = std::wstring(device) + L"\\dir\\x.dll";
    DevicePathToDos(p);
    EXPECT_EQ(p, L"C:\\dir\\x.dll");
    p = std::wstring(device) + L"9\\dir\\x.dll";
    DevicePathToDos(p);
    EXPECT_EQ(p, std::wstring(device) + L"9\\dir\\x.dll") << "another device whose name only starts the same";
}

TEST(MySysUtilsWinTest, WindowTextClassAndStyle) {
    HWND w =
        ::CreateWindowExW(0, L"STATIC", L"Caption text", WS_POPUP, 10, 20, 30, 40, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(GetWndText(w), L"Caption text");
    EXPECT_EQ(GetWndText(w, 7), L"Caption");
    EXPECT_EQ(WndClassName(w), L"Static");
    EXPECT_FALSE(HasWndStyle(w, WS_BORDER));
    AddWndStyle(w, WS_BORDER);
    EXPECT_TRUE(HasWndStyle(w, WS_BORDER | WS_POPUP));
    TRect b = GetWndBounds(w);
    RECT cr = GetClientRectOf(w);
    EXPECT_EQ(b.right, cr.right) << "width of a window without parent";
    RECT s = ClientRectToScreen(w);
    EXPECT_EQ(s.right - s.left + 1, cr.right - cr.left);
    EXPECT_EQ(FindCaptionWnd(w), w);
    EXPECT_EQ(RootWnd(w), w);
    ::DestroyWindow(w);
    EXPECT_EQ(GetWndText(w), L"");
}

TEST(MySysUtilsWinTest, ModulesFilesAndVersions) {
    std::uint32_t low = 0;
    EXPECT_NE(GetFileVer(L"C:\\windows\\system32\\kernel32.dll", low), 0u);
    const std::wstring tmp = GetTempFile(L"qv");
    ASSERT_FALSE(tmp.empty());
    EXPECT_TRUE(IsFile(tmp));
    EXPECT_EQ(GetFileVer(tmp.c_str(), low), 0u);
    EXPECT_EQ(low, 0u);
    ::DeleteFileW(tmp.c_str());
    EXPECT_EQ(GetTempDir().back(), L'\\');
    EXPECT_EQ(ModuleFileNameOf(L"no-such-module.dll"), L"");
    EXPECT_EQ(ModuleFileNameOf(nullptr), ModuleFileName(nullptr));
    EXPECT_EQ(GetFileName(ModuleFileName(nullptr)), L"foundation_tests.exe");
    EXPECT_NE(GetDllProc(L"kernel32.dll", L"", "GetTickCount"), nullptr);
    EXPECT_EQ(GetDllProc(L"kernel32.dll", L"", "NoSuchRoutine"), nullptr);
    EXPECT_TRUE(IsWinXP());
}

TEST(MySysUtilsWinTest, ValuesOverWin32Types) {
    const GUID g = {0x00021401, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    EXPECT_EQ(GuidToText(g), L"{00021401-0000-0000-C000-000000000046}");
    EXPECT_EQ(ColorBrightness(RGB(255, 255, 255)), 255);
    EXPECT_EQ(ColorBrightness(RGB(0, 0, 0)), 0);
    EXPECT_EQ(ColorBrightness(RGB(255, 0, 0)), 125); // sqrt(0.241) * 255 = 125.18
    SYSTEMTIME st{2015, 3, 0, 4, 10, 20, 30, 0};
    EXPECT_EQ(SysTimeToText(&st, L"yyyy-MM-dd", L"HH:mm:ss"), L"2015-03-04 10:20:30");
    EXPECT_EQ(SysTimeToText(&st, L"yyyy", L""), L"2015");
    EXPECT_EQ(SysTimeToText(&st, L"", L"HH"), L"10");
    EXPECT_FALSE(GetDomainUserName().empty());
}

} // namespace

} // namespace qv
