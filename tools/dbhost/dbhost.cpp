// The host program of the interception tests. Each command line runs one scenario and exits 0
// when everything held, else 1 with the reasons on stderr:
//   oci                 sessions through the imported "oraclient9.dll"
//   odbc                a call on a connection handle through "sqlsvc.dll"'s ordinal import
//   access FILE WANT    FILE held open; HostAccessDbPath must answer WANT ("-" for empty)
//   qajoin              a SQL Server manager joins the editor's connection of "sqlqry.dll"
//   accessdb FILE1 FILE2  an Access manager follows the file the host has open (as msaccess.exe)
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "db/DbClient.h"
#include "db/DbHelpers.h"
#include "db/OdbcClient.h"
#include "db/OdbcDBM.h"
#include "db/OdbcServer.h"
#include "db/tests/FakeDbTarget.h"
#include "db/win/DbIntercept.h"

namespace qv {

extern "C" {
__declspec(dllimport) int32_t __cdecl OCISessionBegin(void* svc, void* err, void* usr, uint32_t cred, uint32_t mode);
__declspec(dllimport) int32_t __cdecl OCISessionEnd(void* svc, void* err, void* usr, uint32_t mode);
__declspec(dllimport) int __cdecl StubCallCount(void);
}
using TSetEditor = void(__cdecl*)(HWND parent, void* hdbc, int state);
using TCalls = int(__cdecl*)(int which);

namespace {

int failures = 0;
void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "FAILED: %s\n", what);
        ++failures;
    }
}

void RunOci() {
    int a = 0, b = 0, c = 0;
    Check(InterceptedOciContext() == nullptr, "no context before any session");
    Check(StartOracleIntercepts(), "the beginning of a session is intercepted");
    Check(DbIntercept(diSessionBegin).libName == "oraclient9.dll", "patched for the version 9 library");
    Check(DbIntercept(diSessionEnd).Enabled(), "the end of a session is intercepted");
    Check(OCISessionBegin(&a, nullptr, nullptr, 1, 7) == 7, "begin's arguments and result pass through");
    Check(InterceptedOciContext() == &a && DbHostOciContext() == &a, "the first session's context is kept");
    Check(OCISessionBegin(&b, nullptr, nullptr, 1, 0) == 0, "second begin");
    Check(InterceptedOciContext() == &a, "a second session leaves the first one's context");
    Check(OCISessionEnd(&b, nullptr, nullptr, 0) == 0, "second end");
    Check(InterceptedOciContext() == &a, "ending the second session leaves the context");
    Check(OCISessionEnd(nullptr, nullptr, nullptr, 0) == -2, "end's errors pass through");
    Check(OCISessionEnd(&a, nullptr, nullptr, 0) == 0, "first end");
    Check(InterceptedOciContext() == nullptr, "ending the first session clears the context");
    Check(OCISessionBegin(&a, nullptr, nullptr, 1, 0) == 0 && InterceptedOciContext() == &a, "taken again");
    const int before = StubCallCount();
    FreeDbIntercepts();
    void* slot = nullptr;
    void* now = FindImportSlot(::GetCurrentProcess(), ::GetModuleHandleW(nullptr), "oraclient9.dll", "OCISessionBegin",
                               nullptr, &slot);
    void* real = reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"oraclient9.dll"), "OCISessionBegin"));
    Check(slot && now == real, "the host's slot holds the real function again");
    Check(OCISessionBegin(&c, nullptr, nullptr, 1, 0) == 0, "the real function after the release");
    Check(StubCallCount() == before + 1, "the real function is reached");
    Check(InterceptedOciContext() == nullptr, "no context after the release");
}

using TAlloc = int16_t(WINAPI*)(int16_t type, void* in, void** out);
using TGetAttr = int16_t(WINAPI*)(void* h, intptr_t attr, void* value, intptr_t len, void* outLen);
using TSetEnv = int16_t(WINAPI*)(void* h, intptr_t attr, void* value, intptr_t len);
using TRunCall = int16_t(__cdecl*)(void* hdbc, void* value);

void RunOdbc() {
    TDBIntercept& k = DbIntercept(diOdbcCall);
    Check(!k.Init({}, "Ord: 132"), "no sqlsvc.dll loaded: nothing to patch");
    HMODULE svc = ::LoadLibraryW(L"sqlsvc.dll");
    HMODULE odbc = ::LoadLibraryW(L"odbc32.dll");
    Check(svc && odbc, "sqlsvc.dll and odbc32.dll load");
    if (!svc || !odbc) return;
    auto alloc = reinterpret_cast<TAlloc>(reinterpret_cast<void*>(::GetProcAddress(odbc, "SQLAllocHandle")));
    auto setEnv = reinterpret_cast<TSetEnv>(reinterpret_cast<void*>(::GetProcAddress(odbc, "SQLSetEnvAttr")));
    auto getAttr = reinterpret_cast<TGetAttr>(reinterpret_cast<void*>(::GetProcAddress(odbc, "SQLGetConnectAttrW")));
    auto run = reinterpret_cast<TRunCall>(reinterpret_cast<void*>(::GetProcAddress(svc, "SqlsvcRunCall")));
    void *env = nullptr, *dbc = nullptr, *dbc2 = nullptr;
    alloc(1, nullptr, &env);
    setEnv(env, 200, reinterpret_cast<void*>(intptr_t(3)), 0); // ODBC 3
    alloc(2, env, &dbc);
    alloc(2, env, &dbc2);
    Check(env && dbc && dbc2 && run && getAttr, "ODBC handles and entries");
    if (!dbc || !dbc2 || !run || !getAttr) return;
    uint32_t v1 = 0, v2 = 0;
    const int16_t direct = getAttr(dbc, 103, &v1, 0, nullptr);
    Check(k.Init({}, "Ord: 132"), "the ordinal import of sqlsvc.dll is found");
    Check(k.libName == "odbc32.dll", "patched for odbc32.dll");
    k.SetEnabled(true);
    k.hCtx = nullptr;
    Check(run(dbc, &v2) == direct, "the return code passes through");
    Check(v1 == v2, "the arguments pass through");
    Check(k.hCtx.load() == dbc, "the connection handle is recorded");
    run(dbc2, &v2);
    Check(k.hCtx.load() == dbc, "the first handle stays until cleared");
    k.SetEnabled(false);
    k.hCtx = nullptr;
    run(dbc2, &v2);
    Check(k.hCtx.load() == nullptr, "a disabled interceptor records nothing");
}

void RunAccess(const wchar_t* file, const wchar_t* want) {
    HANDLE h = INVALID_HANDLE_VALUE;
    if (std::wstring(file) != L"-") {
        h = ::CreateFileW(file, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        Check(h != INVALID_HANDLE_VALUE, "the database file opens");
    }
    const std::wstring got = HostAccessDbPath();
    const std::wstring expect = std::wstring(want) == L"-" ? L"" : want;
    if (_wcsicmp(got.c_str(), expect.c_str()) != 0) {
        std::fprintf(stderr, "HostAccessDbPath: got \"%ls\", want \"%ls\"\n", got.c_str(), expect.c_str());
        ++failures;
    }
    if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
}

// The host's own ODBC connection: an in-memory SQLite database with a temporary table that only
// this connection sees.
struct THostOdbc {
    TOdbcClient client;
    std::unique_ptr<TOdbcServer> server;
    bool Open() {
        client.Init(kOdbcLib);
        server = std::make_unique<TOdbcServer>(client);
        server->Connect(L"DRIVER={SQLite3};Database=:memory:;");
        TOdbcStmt st(*server->ses);
        st.ExecDirect(u"create temp table qv_editor(v int)");
        st.Close();
        st.ExecDirect(u"insert into qv_editor values (5)");
        return true;
    }
    void* Handle() { return server->ses->hSes; }
};

void RunQaJoin() {
    HMODULE qry = ::LoadLibraryW(L"sqlqry.dll");
    Check(qry && ::GetModuleHandleW(L"sqlsvc.dll"), "sqlqry.dll and sqlsvc.dll load");
    if (!qry) return;
    auto setEditor = reinterpret_cast<TSetEditor>(reinterpret_cast<void*>(::GetProcAddress(qry, "SqlqrySetEditor")));
    auto calls = reinterpret_cast<TCalls>(reinterpret_cast<void*>(::GetProcAddress(qry, "SqlqryCalls")));
    THostOdbc host;
    try {
        host.Open();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "host connection: %s\n", e.what());
        ++failures;
        return;
    }
    HWND frame = ::CreateWindowExW(0, L"STATIC", L"Query", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                   nullptr, nullptr);
    HWND editor = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD, 0, 0, 100, 50, frame, nullptr, nullptr, nullptr);
    std::vector<std::wstring> warnings;
    DbUiHooks().showWarning = [&](const std::wstring& t) { warnings.push_back(t); };
    DbUiHooks().showError = [&](const std::wstring& t, bool) { warnings.push_back(L"error: " + t); };
    TFakeDbTarget t;
    t.kind = tmDimEdit;
    t.window = editor;
    TMsSqlDBM m(dbSqlServer);

    setEditor(frame, host.Handle(), 1);
    Check(m.Intercept(&t, false), "the editor's live connection is joined");
    Check(t.handle == reinterpret_cast<uintptr_t>(host.Handle()), "the recorded handle becomes the target's");
    Check(m.connected && m.intercepted, "connected through the host");
    Check(ExecQueryText(m, L"select v from qv_editor") == L"5", "statements run on the editor's connection");
    Check(!DbIntercept(diOdbcCall).Enabled(), "the interceptor is off again");
    Check(calls(1) == 0, "a live connection is not restored");

    m.Disconnect();
    t.handle = 0;
    setEditor(frame, host.Handle(), 2);
    Check(m.Intercept(&t, false), "a dropped connection is restored and joined");
    Check(calls(1) == 1, "restored once");
    Check(ExecQueryText(m, L"select v from qv_editor") == L"5", "the restored connection is the editor's");
    Check(warnings.empty(), "no warning while the host can restore its connection");

    m.Disconnect();
    t.handle = 0;
    setEditor(frame, host.Handle(), 0);
    Check(!m.Intercept(&t, false), "a connection the host cannot restore is not joined");
    Check(!m.connected && !m.intercepted && t.handle == 0, "nothing adopted");
    Check(warnings.size() == 1 && warnings[0] == L"MS Query Analyzer can't restore own connection.",
          "the user is told the host cannot restore its connection");

    // Another host's editor: the Query Analyzer calls are not made.
    TFakeDbTarget other;
    other.window = editor;
    setEditor(frame, host.Handle(), 1);
    Check(!m.Intercept(&other, false) && calls(0) == 0, "only the Query Analyzer editor asks its host");
    Check(!m.connected, "unconnected");
    DbUiHooks() = TDbUiHooks();
    ::DestroyWindow(frame);
}

void RunAccessDb(const wchar_t* file1, const wchar_t* file2) {
    std::vector<std::wstring> told;
    DbUiHooks().showError = [&](const std::wstring& t, bool) { told.push_back(t); };
    TFakeDbTarget t;
    t.kind = tmAccess;
    TOdbcDBM m(dbAccess);
    HANDLE h =
        ::CreateFileW(file1, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    Check(h != INVALID_HANDLE_VALUE, "the first file opens");
    m.Intercept(&t, false);
    Check(t.cacheClears == 1, "the host's file is new: the completion cache is cleared");
    Check(_wcsicmp(m.FMdbPath.c_str(), file1) == 0, "the manager follows the host's file");
    // No Access driver here: the connection fails quietly and the target stays unconnected.
    Check(!m.connected, "without an Access driver there is no connection");
    m.Intercept(&t, false);
    Check(t.cacheClears == 1, "the same file again keeps the cache");
    ::CloseHandle(h);
    h = ::CreateFileW(file2, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    m.Intercept(&t, false);
    Check(t.cacheClears == 2, "another file clears the cache again");
    Check(_wcsicmp(m.FMdbPath.c_str(), file2) == 0, "and is the one connected to");
    ::CloseHandle(h);
    Check(told.empty(), "a file the machine cannot open is not reported as an error");
    DbUiHooks() = TDbUiHooks();
}

} // namespace

} // namespace qv

using namespace qv;

int wmain(int argc, wchar_t** argv) {
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"oci")
        RunOci();
    else if (mode == L"odbc")
        RunOdbc();
    else if (mode == L"access" && argc > 3)
        RunAccess(argv[2], argv[3]);
    else if (mode == L"qajoin")
        RunQaJoin();
    else if (mode == L"accessdb" && argc > 3)
        RunAccessDb(argv[2], argv[3]);
    else
        Check(false, "unknown scenario");
    return failures ? 1 : 0;
}
