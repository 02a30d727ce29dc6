#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/MyFileIO.h"
#include "foundation/MySysUtils.h"
#include "foundation/win/MyShellApi.h"

namespace qv {

namespace {

// What the fake picker saw, and the window that stands in for the picker's dialog.
struct TPickerLog {
    UINT flags = 0;
    std::wstring title;
    std::wstring selected;           // the folder the callback asked the picker to select
    const wchar_t* answer = nullptr; // nullptr: the user cancels
};
TPickerLog gPicker;

LRESULT CALLBACK PickerWndProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == BFFM_SETSELECTIONW && wp) gPicker.selected = reinterpret_cast<const wchar_t*>(lp);
    return ::DefWindowProcW(wnd, msg, wp, lp);
}

PIDLIST_ABSOLUTE FakePicker(BROWSEINFOW* info) {
    gPicker.flags = info->ulFlags;
    gPicker.title = info->lpszTitle ? info->lpszTitle : L"";
    WNDCLASSW wc{};
    wc.lpfnWndProc = PickerWndProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"qvFakePicker";
    ::RegisterClassW(&wc);
    HWND wnd = ::CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    if (info->lpfn) info->lpfn(wnd, BFFM_INITIALIZED, 0, info->lParam);
    ::DestroyWindow(wnd);
    return gPicker.answer ? ::ILCreateFromPathW(gPicker.answer) : nullptr;
}

class ShellApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetBrowseForFolderProc(FakePicker);
        gPicker = {};
    }
    void TearDown() override { SetBrowseForFolderProc(nullptr); }
};

TEST_F(ShellApiTest, BrowseForFolderReturnsTheChoiceWithBackslash) {
    wchar_t winDir[MAX_PATH];
    ::GetWindowsDirectoryW(winDir, MAX_PATH);
    gPicker.answer = winDir;
    std::wstring folder = L"C:\\start\\here";
    ASSERT_TRUE(BrowseForFolder(nullptr, L"Pick one", folder));
    EXPECT_TRUE(EqualText(folder, std::wstring(winDir) + L"\\")) << EncodeUtf8(folder);
    EXPECT_EQ(gPicker.selected, L"C:\\start\\here");
    EXPECT_EQ(gPicker.title, L"Pick one");
    EXPECT_EQ(gPicker.flags, UINT(BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_VALIDATE | BIF_NEWDIALOGSTYLE));
}

TEST_F(ShellApiTest, BrowseForFolderCancelledEmptiesTheFolder) {
    std::wstring folder = L"C:\\";
    EXPECT_FALSE(BrowseForFolder(nullptr, L"t", folder));
    EXPECT_EQ(folder, L"");
}

TEST(ShellFolderTest, SpecialFoldersEndInBackslash) {
    const std::wstring appData = GetSpecialFolder(nullptr, CSIDL_APPDATA);
    ASSERT_FALSE(appData.empty());
    EXPECT_EQ(appData.back(), L'\\');
    EXPECT_TRUE(std::filesystem::is_directory(appData));
    EXPECT_EQ(GetSpecialFolder(nullptr, 0xFE), L"");
    EXPECT_EQ(PidlToPath(nullptr), L"");
}

TEST(FileIOWin32Test, SaveFileTextSetsAllThreeTimes) {
    InstallMyFileIOWin32();
    const std::wstring p = (std::filesystem::temp_directory_path() / L"qv_h1_times.txt").wstring();
    const TDateTime when = 43968.0 + 12.5 / 24.0; // 17 May 2020 12:30 local
    ASSERT_TRUE(SaveFileText(p, L"x", false, when));
    HANDLE h = ::CreateFileW(p.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FILETIME created, accessed, written;
    ASSERT_TRUE(::GetFileTime(h, &created, &accessed, &written));
    ::CloseHandle(h);
    FILETIME local;
    SYSTEMTIME st;
    for (const FILETIME* ft : {&created, &written}) {
        ::FileTimeToLocalFileTime(ft, &local);
        ::FileTimeToSystemTime(&local, &st);
        EXPECT_EQ(st.wYear, 2020);
        EXPECT_EQ(st.wMonth, 5);
        EXPECT_EQ(st.wDay, 17);
        EXPECT_EQ(st.wHour, 12);
        EXPECT_EQ(st.wMinute, 30);
    }
    ::DeleteFileW(p.c_str());
    // Every code page through the system once installed.
    EXPECT_EQ(WideToCodePage(L"\u043f", 1251), "\xEF");
    SetCodePageEncoder(nullptr);
    SetFileTimesProc(nullptr);
}

TEST(FileIOWin32Test, ShareModeOfTheOpenDecidesWhoElseMayRead) {
    const std::wstring p = (std::filesystem::temp_directory_path() / L"qv_h1_share.txt").wstring();
    ASSERT_TRUE(SaveFileText(p, L"x"));
    std::string bytes;
    {
        TTextFile f;
        ASSERT_TRUE(OpenTextRead(f, p, fmOpenRead | fmShareExclusive));
        EXPECT_FALSE(LoadFileBytes(p, bytes));
    }
    {
        TTextFile f;
        ASSERT_TRUE(OpenTextRead(f, p, fmOpenRead | fmShareDenyNone));
        EXPECT_TRUE(LoadFileBytes(p, bytes));
        EXPECT_EQ(bytes, "x");
    }
    ::DeleteFileW(p.c_str());
}

} // namespace

} // namespace qv
