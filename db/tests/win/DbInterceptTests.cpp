// The interception of a host's connection, run inside the host program of tools/dbhost: its
// own imports are patched there, as the engine patches a real host's.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>

#include "db/win/DbIntercept.h"

namespace qv {

namespace {

namespace fs = std::filesystem;

DWORD RunHost(const fs::path& exe, const std::wstring& args) {
    std::wstring cmd = L"\"" + exe.wstring() + L"\" " + args;
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, exe.parent_path().c_str(), &si,
                          &pi))
        return 1000 + ::GetLastError();
    ::WaitForSingleObject(pi.hProcess, 60000);
    DWORD rc = 999;
    ::GetExitCodeProcess(pi.hProcess, &rc);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return rc;
}

// A folder with the host program copied in as "msaccess.exe" (with the library it imports).
fs::path AccessHostDir(const char* tag) {
    wchar_t tmp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, tmp);
    wchar_t longTmp[MAX_PATH];
    ::GetLongPathNameW(tmp, longTmp, MAX_PATH);
    const fs::path dir = fs::path(longTmp) / (tag + std::to_string(::GetCurrentProcessId()));
    fs::create_directories(dir);
    const fs::path host = fs::path(QV_DBHOST_EXE).parent_path();
    fs::copy_file(QV_DBHOST_EXE, dir / "msaccess.exe", fs::copy_options::overwrite_existing);
    fs::copy_file(host / "oraclient9.dll", dir / "oraclient9.dll", fs::copy_options::overwrite_existing);
    return dir;
}

} // namespace

TEST(DbIntercept, OracleSessionsOfTheHostAreFollowedAndReleased) { EXPECT_EQ(RunHost(QV_DBHOST_EXE, L"oci"), 0u); }

// The host's own log-on through the stand-in client library it imports: the manager adopts the
// session, runs on it, never logs on or off itself, and lets it go when the host logs off.
TEST(DbIntercept, AnOracleManagerAdoptsTheSessionTheHostBegan) { EXPECT_EQ(RunHost(QV_OCIHOST_EXE, L""), 0u); }

TEST(DbIntercept, QueryAnalyzerConnectionHandleIsRecordedThroughTheOrdinalImport) {
    EXPECT_EQ(RunHost(QV_DBHOST_EXE, L"odbc"), 0u);
}

// MS Query Analyzer's editor connection: joined while alive, restored by the host when it can,
// and the user told when it cannot (the host's libraries are the stand-ins of tools/dbhost).
TEST(DbIntercept, SqlServerManagerJoinsTheQueryAnalyzerEditorsConnection) {
    EXPECT_EQ(RunHost(QV_DBHOST_EXE, L"qajoin"), 0u);
}

TEST(DbIntercept, AccessManagerFollowsTheFileTheHostHasOpen) {
    const fs::path dir = AccessHostDir("qv_accessdb_");
    const fs::path a = dir / "Sales.accdb", b = dir / "Stock.mdb";
    std::ofstream(a) << "not really a database";
    std::ofstream(b) << "not really a database";
    EXPECT_EQ(RunHost(dir / "msaccess.exe", L"accessdb \"" + a.wstring() + L"\" \"" + b.wstring() + L"\""), 0u);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

TEST(DbIntercept, OciLibraryChoiceFollowsTheLoadedLibraries) {
    struct {
        std::vector<std::string> loaded;
        const char* want;
    } cases[] = {{{"oraclient9.dll"}, "oraclient9.dll"},
                 {{"oraclient10.dll", "oci.dll"}, "oci.dll"},
                 {{"oraclient8.dll", "oraclient10.dll"}, "oraclient10.dll"},
                 {{"oraclient11.dll"}, ""},
                 {{}, ""}};
    for (const auto& c : cases) {
        auto loaded = [&](const char* n) { return std::find(c.loaded.begin(), c.loaded.end(), n) != c.loaded.end(); };
        EXPECT_EQ(ChooseOciLibrary(loaded), c.want);
    }
    // Without any OCI library in this process nothing is patched.
    if (!::GetModuleHandleA("oci.dll") && !::GetModuleHandleA("oraclient9.dll")) {
        TDBIntercept k(diSessionBegin);
        EXPECT_FALSE(k.Init({}, "OCISessionBegin"));
        EXPECT_FALSE(k.Enabled());
    }
}

TEST(DbIntercept, AccessHostFindsItsOpenDatabaseFile) {
    const fs::path dir = AccessHostDir("qv_access_");
    const fs::path db = dir / "Sales.accdb";
    std::ofstream(db) << "not really a database";
    const std::wstring dbq = L"\"" + db.wstring() + L"\"";

    EXPECT_EQ(RunHost(dir / "msaccess.exe", L"access " + dbq + L" " + dbq), 0u);
    EXPECT_EQ(RunHost(dir / "msaccess.exe", L"access - -"), 0u);     // no database open
    EXPECT_EQ(RunHost(QV_DBHOST_EXE, L"access " + dbq + L" -"), 0u); // not an Access host
    std::error_code ec;
    fs::remove_all(dir, ec);
}

} // namespace qv
