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
    // Each engine takes the library of its own bitness.
    const std::wstring folder = sizeof(void*) == 8 ? L"PGx64" : L"PGx86";
    EXPECT_NE(m.lastError.find(L"Z:\\nowhere-qv\\Quorvane\\data\\" + folder + L"\\libpq.dll"), std::wstring::npos)
        << m.lastError;
    EXPECT_EQ(PgAppName(), L"Quorvane - sqlhost.exe");
}

TEST(DbPaths, TheTestProgramsDataFolderHoldsTheClientLibraries) {
    // The build puts libpq where the program's own data folder points, and the program's path
    // seams answer its own module.
    const std::wstring exe = OwnExe();
    const std::wstring dir = exe.substr(0, exe.find_last_of(L"\\/") + 1);
    EXPECT_EQ(GetDataDir(), dir + L"data\\");
    EXPECT_EQ(GetExeName(), exe.substr(dir.size()));
    EXPECT_TRUE(std::filesystem::exists(GetDataDir() + PgClientSubDir + L"libpq.dll"));
    TPGNative m(dbPostgre);
    EXPECT_TRUE(m.InitClient(L"")) << m.lastError;
}

TEST(DbPaths, ALibraryOfTheOtherBitnessIsRefusedInTheLoadersWords) {
    const std::wstring lib = std::filesystem::path(QV_OTHER_BITNESS_DLL).make_preferred().wstring();
    ASSERT_TRUE(std::filesystem::exists(lib)) << "run scripts/deps.sh";
    TPGSqlClient c;
    try {
        c.Init(lib);
        FAIL() << "loaded";
    } catch (const EDbError& e) {
        EXPECT_EQ(e.message.rfind(L"Can't find " + lib + L": ", 0), 0u) << e.message;
        EXPECT_NE(e.message.find(L"(193)"), std::wstring::npos) << e.message; // ERROR_BAD_EXE_FORMAT
        EXPECT_EQ(e.message.find(L"%1"), std::wstring::npos) << e.message;
    }
    EXPECT_EQ(c.hDll, nullptr);
}

} // namespace

} // namespace qv
