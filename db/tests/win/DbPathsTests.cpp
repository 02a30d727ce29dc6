// Where the database layer looks for its client libraries: the data folder of the module that
// holds the code (the engine's own folder inside a host program), never the host executable's.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "db/PgClient.h"
#include "db/PgNative.h"
#include "foundation/Global.h"
#include "foundation/tests/SeamsGuard.h"

namespace qv {

namespace {

std::wstring OwnExe() {
    wchar_t buf[MAX_PATH] = {};
    const DWORD n = ::GetModuleFileNameW(nullptr, buf, MAX_PATH);
    return std::wstring(buf, n);
}

TEST(DbPaths, LibpqIsLookedForInTheModulesDataFolderAndTheAppNameIsTheHosts) {
    TSeamsGuard guard;
    SysSeams().exePath = [] { return std::wstring(L"C:\\Hosts\\sqlhost.exe"); };
    SysSeams().modulePath = [] { return std::wstring(L"Z:\\nowhere-qv\\Quorvane\\data\\QuorvanePrefs64.dll"); };
    SysSeams().moduleIsLibrary = [] { return true; };
    ResetFolderCaches();
    TPGNative m(dbPostgre);
    EXPECT_FALSE(m.InitClient(L""));
    EXPECT_NE(m.lastError.find(L"Z:\\nowhere-qv\\Quorvane\\data\\PGx64\\libpq.dll"), std::wstring::npos) << m.lastError;
    EXPECT_EQ(PgAppName(), L"Quorvane - sqlhost.exe");
}

TEST(DbPaths, TheTestProgramsDataFolderHoldsTheClientLibraries) {
    // The build puts libpq where the program's own data folder points, and the program's path
    // seams answer its own module.
    const std::wstring exe = OwnExe();
    const std::wstring dir = exe.substr(0, exe.find_last_of(L"\\/") + 1);
    EXPECT_EQ(GetDataDir(), dir + L"data\\");
    EXPECT_EQ(GetExeName(), exe.substr(dir.size()));
    if (sizeof(void*) == 8) EXPECT_TRUE(std::filesystem::exists(GetDataDir() + L"PGx64\\libpq.dll"));
    TPGNative m(dbPostgre);
    if (sizeof(void*) == 8) EXPECT_TRUE(m.InitClient(L"")) << m.lastError;
}

} // namespace

} // namespace qv
