#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "foundation/Errors.h"
#include "foundation/Global.h"
#include "foundation/TextCodec.h"
#include "foundation/tests/SeamsGuard.h"

namespace qv {

namespace {

std::wstring gExe, gModule, gAppData;
bool gIsLibrary = true;
std::vector<std::wstring> gCreated;

class GlobalTest : public ::testing::Test {
protected:
    void SetUp() override {
        gExe = L"C:\\Host\\host.exe";
        gModule = L"C:\\Program Files\\Quorvane\\data\\QuorvanePrefs64.dll";
        gAppData = L"C:\\Users\\u\\AppData\\Roaming";
        gIsLibrary = true;
        gCreated.clear();
        TSysSeams& s = SysSeams();
        s.exePath = [] { return gExe; };
        s.modulePath = [] { return gModule; };
        s.moduleIsLibrary = [] { return gIsLibrary; };
        s.moduleVersion = [] { return std::wstring(L"9.0.1234"); };
        s.appDataDir = [] { return gAppData; };
        s.userHomeDir = [] { return std::wstring(L"C:\\Users\\u"); };
        s.forceDirs = [](const std::wstring& p) {
            gCreated.push_back(p);
            return true;
        };
    }
    TSeamsGuard guard_;
};

TEST_F(GlobalTest, FoldersInHookedAndApiMode) {
    struct Case {
        const char* name;
        const wchar_t* exe;
        bool attached, cmdLine;
        const wchar_t* userVer;
        const wchar_t* app;
    };
    const wchar_t* data = L"C:\\Program Files\\Quorvane\\data\\";
    const wchar_t* roaming = L"C:\\Users\\u\\AppData\\Roaming\\Quorvane\\9.0\\";
    const Case cases[] = {
        {"hooked", L"C:\\Host\\host.exe", false, false, roaming, L"C:\\Program Files\\Quorvane\\"},
        {"api mode in a host", L"C:\\Host\\host.exe", true, false, data, data},
        {"api mode, command line", L"C:\\Host\\host.exe", true, true, data, L"C:\\Program Files\\Quorvane\\"},
        {"api mode in the editor", L"C:\\Q\\SCRIVLET64.EXE", true, false, roaming, L"C:\\Program Files\\Quorvane\\"},
        {"api mode in the command-line utility", L"C:\\Q\\qvcmd.exe", true, false, roaming, data},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetFolderCaches();
        gExe = c.exe;
        AttachedMode = c.attached;
        CmdLineMode = c.cmdLine;
        EXPECT_EQ(GetDataDir(), data);
        EXPECT_EQ(GetUserVerDir(), c.userVer);
        EXPECT_EQ(GetAppDir(), c.app);
        EXPECT_EQ(GetIniFile(), std::wstring(c.userVer) + L"Quorvane.ini");
    }
}

TEST_F(GlobalTest, UserFoldersAreCreatedAndCached) {
    EXPECT_EQ(GetScheduleDir(), L"C:\\Users\\u\\AppData\\Roaming\\Quorvane\\Schedule\\");
    EXPECT_EQ(GetBackupDir(), L"C:\\Users\\u\\AppData\\Roaming\\Quorvane\\Backup\\");
    EXPECT_EQ(GetCodeRepoDir(), L"C:\\Users\\u\\AppData\\Roaming\\Quorvane\\CodeRepo\\");
    GetScheduleDir();
    EXPECT_EQ(gCreated, (std::vector<std::wstring>{L"C:\\Users\\u\\AppData\\Roaming\\Quorvane\\Schedule",
                                                   L"C:\\Users\\u\\AppData\\Roaming\\Quorvane\\Backup",
                                                   L"C:\\Users\\u\\AppData\\Roaming\\Quorvane\\CodeRepo"}));
}

TEST_F(GlobalTest, VersionFolderIsComputedAgainAfterSwitchingToApiMode) {
    EXPECT_EQ(GetUserVerDir(), L"C:\\Users\\u\\AppData\\Roaming\\Quorvane\\9.0\\");
    AttachedMode = true;
    EXPECT_EQ(GetUserVerDir(), L"C:\\Users\\u\\AppData\\Roaming\\Quorvane\\9.0\\") << "cached";
    ResetUserVerDirCache();
    EXPECT_EQ(GetUserVerDir(), L"C:\\Program Files\\Quorvane\\data\\");
}

TEST_F(GlobalTest, TheCodeRepositoryStaysInTheUsersFolderInApiMode) {
    AttachedMode = true;
    EXPECT_EQ(GetUserVerDir(), L"C:\\Program Files\\Quorvane\\data\\");
    EXPECT_EQ(GetCodeRepoDir(), L"C:\\Users\\u\\AppData\\Roaming\\Quorvane\\CodeRepo\\");
}

TEST_F(GlobalTest, WithoutAppDataTheUserFolderIsAbsoluteNotRelative) {
    gAppData = L"";
    EXPECT_EQ(GetUserVerDir(), L"C:\\Users\\u\\Quorvane\\9.0\\");
    ASSERT_EQ(gCreated.size(), 1u);
    EXPECT_EQ(gCreated[0], L"C:\\Users\\u\\Quorvane\\9.0");
}

TEST_F(GlobalTest, ProgramsKeepTheirDataInTheDataSubFolder) {
    gIsLibrary = false;
    gModule = L"C:\\Q\\Scrivlet64.exe";
    EXPECT_EQ(GetDataDir(), L"C:\\Q\\data\\");
    gExe = gModule;
    EXPECT_TRUE(IsEditorExe());
    EXPECT_FALSE(IsExtIdeExe());
    EXPECT_EQ(GetAppDir(), L"C:\\Q\\");
    EXPECT_EQ(GetShortVer(), L"9.0");
}

std::vector<std::pair<HWND, std::uintptr_t>> gNotified;

TEST_F(GlobalTest, NotifyWndsReachesEveryWindowAndReturnsTheFirstAnswer) {
    gNotified.clear();
    SysSeams().sendMessage = [](HWND w, unsigned msg, std::uintptr_t wp, std::intptr_t) -> std::intptr_t {
        EXPECT_EQ(msg, WM_APP_TOOLNOTIFY);
        gNotified.emplace_back(w, wp);
        return reinterpret_cast<std::intptr_t>(w) == 1 ? 0 : reinterpret_cast<std::intptr_t>(w);
    };
    HWND a = reinterpret_cast<HWND>(1), b = reinterpret_cast<HWND>(2), c = reinterpret_cast<HWND>(3);
    AddNotifyWnd(a);
    AddNotifyWnd(b);
    AddNotifyWnd(c);
    AddNotifyWnd(b);
    EXPECT_EQ(NotifyWnds(1, nullptr), 2);
    EXPECT_EQ(gNotified.size(), 4u);
    RemoveNotifyWnd(b);
    gNotified.clear();
    EXPECT_EQ(NotifyWnds(4, nullptr), 3);
    ASSERT_EQ(gNotified.size(), 2u);
    EXPECT_EQ(gNotified[0].first, a);
    EXPECT_EQ(gNotified[1].first, c);
    RemoveNotifyWnd(a);
    RemoveNotifyWnd(c);
    EXPECT_EQ(NotifyWnds(1, nullptr), 0);
}

} // namespace

// An exception's text is read as UTF-8 when it is well-formed UTF-8 (our own exceptions), else
// in the ANSI code page (library and system messages), never byte by byte.
TEST(ExceptionTextTest, Utf8WhenWellFormedElseAnsi) {
    TSeamsGuard guard;
    SysSeams().ansiToWide = [](const std::string& s) {
        std::wstring w = L"ansi:";
        for (char c : s) w += wchar_t(static_cast<unsigned char>(c)); // Latin-1 stands in for the code page
        return w;
    };
    EXPECT_EQ(ExceptionText(std::runtime_error("\xC3\x9C"
                                               "ber \xE2\x82\xAC")),
              L"\u00dcber \u20ac");
    EXPECT_EQ(ExceptionText(std::runtime_error("plain")), L"plain");
    EXPECT_EQ(ExceptionText(std::runtime_error("\xDC"
                                               "ber")),
              L"ansi:\u00dcber");
    EXPECT_EQ(ExceptionText(EAbort()), L"Operation aborted");
}

// A 32-bit build must name the 32-bit engine and hook ("QuorvanePrefs.dll", "Quorvane.dll"),
// never the 64-bit files a 32-bit process cannot load.
TEST(CoreLib, TheEngineAndHookLibraryNamesFollowThePointerSize) {
    const bool is64 = sizeof(void*) == 8;
    EXPECT_EQ(std::wstring(CoreLibName), is64 ? L"QuorvanePrefs64.dll" : L"QuorvanePrefs.dll");
    EXPECT_EQ(std::wstring(HookLibName), is64 ? L"Quorvane64.dll" : L"Quorvane.dll");
    for (const std::wstring name : {CoreLibName, HookLibName})
        EXPECT_EQ(name.find(L"64") != std::wstring::npos, is64)
            << EncodeUtf8(name) << " in a " << sizeof(void*) * 8 << "-bit build";
}

} // namespace qv
