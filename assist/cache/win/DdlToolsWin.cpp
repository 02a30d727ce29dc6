/*
 * Runs the external DDL programs on Windows, finds the installed ones and wraps the COM helper
 * library. Nothing here is reachable until InstallDdlToolsWin hands the functions to the shared
 * side as hooks. A run turns a TToolCommand into a command line, an environment block and a
 * working folder, and brings the exit code and output back in a TToolResult. The programs are
 * found through the registry and the data folder. The COM helper is no process: its library is
 * loaded into this one and stays loaded as long as the wrapper object lives.
 */
#include "assist/cache/win/DdlToolsWin.h"

#include "assist/cache/AssistDdl.h"
#include "assist/cache/DdlTools.h"
#include "assist/cache/win/DdlLoaderCom.h"
#include "foundation/Global.h"
#include "foundation/MySysUtils.h"
#include "foundation/win/ComClient.h"
#include "foundation/win/ConsoleProc.h"
#include "foundation/win/MyRegistry.h"
#include "foundation/win/MyShellApi.h"

#include <windows.h>

#include <filesystem>
#include <vector>

namespace qv {

namespace {

// Gives the path back unchanged when the call fails or the result does not fit, in which case the
// system returns the length it needs instead of the length written.
std::wstring FullPath(const std::wstring& p) {
    wchar_t buf[MAX_PATH * 4];
    DWORD n = ::GetFullPathNameW(p.c_str(), DWORD(std::size(buf)), buf, nullptr);
    return n && n < std::size(buf) ? std::wstring(buf, n) : p;
}

// The 8.3 form, used for the batch file name after "cmd /c". The given path comes back when the
// call fails, for instance because the file does not exist.
std::wstring ShortPath(const std::wstring& p) {
    wchar_t buf[MAX_PATH * 4];
    DWORD n = ::GetShortPathNameW(p.c_str(), buf, DWORD(std::size(buf)));
    return n && n < std::size(buf) ? std::wstring(buf, n) : p;
}

// The process's environment after the given entries, as one block.
std::vector<wchar_t> EnvBlock(const std::vector<std::wstring>& first) {
    // Each entry ends with a zero and the block with one more, which is the layout the system
    // expects of an environment block.
    std::vector<wchar_t> b;
    for (const auto& e : first) {
        b.insert(b.end(), e.begin(), e.end());
        b.push_back(0);
    }
    // Steps from string to string, copying each with its zero, until the empty string that ends
    // the system's block.
    if (wchar_t* env = ::GetEnvironmentStringsW()) {
        for (const wchar_t* p = env; *p; p += wcslen(p) + 1) b.insert(b.end(), p, p + wcslen(p) + 1);
        ::FreeEnvironmentStringsW(env);
    }
    b.push_back(0);
    return b;
}

TToolResult RunWin(const TToolCommand& cmd) {
    TToolResult r;
    // A name without a folder or drive is left for the system to search. FullPath would tie it to
    // the current folder.
    const bool bare = cmd.searchPath && cmd.program.find_first_of(L"\\/:") == std::wstring::npos;
    const std::wstring full = bare ? cmd.program : FullPath(cmd.program);
    std::wstring ext = LowerStr(std::filesystem::path(full).extension().wstring());
    std::wstring line;
    // A name without an extension is a program (the system looks for name.exe): a missing one
    // is not started, instead of a command interpreter that starts and fails.
    if (ext == L".exe" || ext == L".com" || ext.empty()) {
        line = QuoteCmdArg(full);
    } else {
        // A batch file runs in the command interpreter, which reads % and ! even inside quotes.
        for (const auto& a : cmd.args)
            if (!CmdInterpreterSafe(a)) {
                r.err = L"The value " + a + L" cannot be passed to a batch file safely.";
                return r;
            }
        line = L"cmd /c " + ShortPath(full);
    }
    for (const auto& a : cmd.args) line += L" " + QuoteCmdArg(a);
    // Without a folder from the caller, the program runs in its own folder. A bare name has none
    // to offer, so dir stays empty.
    std::wstring dir = cmd.curDir.empty() && !bare ? std::filesystem::path(full).parent_path().wstring() : cmd.curDir;
    // A working folder that is not there (yet) is left to the caller's, as the POSIX runner does:
    // the program would not start at all.
    const DWORD dirAttr = dir.empty() ? 0 : ::GetFileAttributesW(dir.c_str());
    // An empty dir arrives here with attributes 0 and is cleared as well, so the call below gets a
    // null pointer, not an empty string.
    if (dirAttr == INVALID_FILE_ATTRIBUTES || !(dirAttr & FILE_ATTRIBUTE_DIRECTORY)) dir.clear();
    std::vector<wchar_t> env = EnvBlock(cmd.env);
    r.code =
        ExecConsoleProcess(line, cmd.timeoutMs > 0 ? DWORD(cmd.timeoutMs) : INFINITE, &r.out, &r.err, cmd.onOutput,
                           reinterpret_cast<HANDLE>(cmd.hBreak), dir.empty() ? nullptr : dir.c_str(), cmd.consoleMode,
                           env.data(), cmd.hasInput ? &cmd.input : nullptr, &r.outBytes, &r.errBytes);
    // Callers see one code for a run that gave no usable exit code.
    if (r.code == ecpWaitFailed) r.code = kToolNotStarted;
    return r;
}

// Packs the major version into the high and the minor into the low 16 bits, so versions compare as
// plain numbers: 16.2 becomes 16 * 65536 + 2 = 1048578. Zero means that no version could be read.
uint32_t FileVersion(const std::wstring& path) {
    DWORD dummy = 0;
    DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &dummy);
    if (!size) return 0;
    std::vector<uint8_t> buf(size);
    if (!::GetFileVersionInfoW(path.c_str(), 0, size, buf.data())) return 0;
    VS_FIXEDFILEINFO* fi = nullptr;
    UINT len = 0;
    if (!::VerQueryValueW(buf.data(), L"\\", reinterpret_cast<void**>(&fi), &len) || !fi) return 0;
    return (HIWORD(fi->dwFileVersionMS) << 16) + LOWORD(fi->dwFileVersionMS);
}

// Collects candidate paths first, from the registered installations and from the data folder with
// its subfolders, and then keeps those with a readable version. A path without a file there drops
// out at that point.
std::vector<TPgDumpEntry> ListWin() {
    std::vector<std::wstring> paths;
    TMyRegistry reg(HKEY_LOCAL_MACHINE);
    const std::wstring root = L"SOFTWARE\\PostgreSQL\\Installations";
    if (reg.OpenKeyRead(root)) {
        std::vector<std::wstring> keys;
        std::wstring k;
        for (DWORD i = 0; reg.EnumKeys(i, k); ++i) keys.push_back(k);
        reg.CloseKey();
        for (const auto& key : keys) {
            std::wstring base = reg.GetString(root + L"\\" + key, L"Base Directory");
            if (!base.empty()) paths.push_back(base + L"\\bin\\pg_dump.exe");
        }
    }
    const std::wstring pg = GetDataDir() + L"PGx64\\";
    paths.push_back(pg + L"pg_dump.exe");
    std::error_code ec;
    // The error code overload gives an empty range when the folder does not exist, where the other
    // one would throw.
    for (const auto& d : std::filesystem::directory_iterator(pg, ec))
        if (d.is_directory(ec)) paths.push_back(d.path().wstring() + L"\\pg_dump.exe");
    std::vector<TPgDumpEntry> list;
    for (const auto& p : paths)
        if (uint32_t v = FileVersion(p)) list.push_back({p, v});
    return list;
}

// The DB2 value is used as ending in a backslash, the Sybase value as having none. Only the SQL
// Server library is checked to exist; an empty result means not found or no tool for this
// database.
std::wstring LocateWin(TDbType dbType) {
    if (dbType == dbDB2) {
        std::wstring d = RegGetString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\IBM\\DB2", L"DB2 Path Name");
        return d.empty() ? d : d + L"BIN\\db2look.exe";
    }
    if (dbType == dbSybASE) {
        std::wstring d = RegGetString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\SYBASE\\SQLSERVER", L"RootDir");
        return d.empty() ? d : d + L"\\ASEP\\bin\\ddlgen.bat";
    }
    if (dbType == dbSqlServer) {
        const std::wstring p = GetDataDir() + L"Quorvane.DDL.dll";
        std::error_code ec;
        return std::filesystem::is_regular_file(p, ec) ? p : std::wstring();
    }
    return {};
}

// The helper library's object. The library stays loaded while the object lives: its code is
// the object's.
class TDdlLoaderWin : public IDdlLoader {
public:
    TDdlLoaderWin(HMODULE lib, TComPtr<IDDLLoader> obj) : lib_(lib), obj_(std::move(obj)) {}
    ~TDdlLoaderWin() override {
        // The object must be released by hand before the library goes: members are destroyed after
        // this body, and releasing then would call code that is no longer loaded.
        obj_.Reset();
        ::FreeLibrary(lib_);
    }
    // The result tells whether the call itself worked, and connected whether the server accepted
    // the login. A refused login therefore returns true with connected false.
    bool Connect(const std::wstring& server, const std::wstring& user, const std::wstring& pswd,
                 bool& connected) override {
        VARIANT_BOOL ok = VARIANT_FALSE;
        const TBstr s(server), u(user), p(pswd);
        connected = false;
        if (FAILED(obj_->Connect(s, u, p, &ok))) return false;
        connected = ok != VARIANT_FALSE;
        return true;
    }
    bool GetDDL(const std::wstring& database, const std::wstring& schema, const std::wstring& kind,
                const std::wstring& name, std::wstring& ddl) override {
        const TBstr d(database), s(schema), k(kind), n(name);
        TBstr out;
        if (FAILED(obj_->GetDDL(d, s, k, n, out.Out()))) return false;
        ddl = out.Str();
        return true;
    }
    std::wstring LastError() override {
        TBstr out;
        return SUCCEEDED(obj_->GetLastError(out.Out())) ? out.Str() : std::wstring();
    }

private:
    HMODULE lib_;
    TComPtr<IDDLLoader> obj_;
};

std::unique_ptr<IDdlLoader> LoadDdlLoader(const std::wstring& path) {
    // With this flag the library's own dependencies are searched from its folder, which requires
    // path to be absolute.
    HMODULE lib = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!lib) return nullptr;
    using TGetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, LPVOID*);
    auto get = reinterpret_cast<TGetClassObject>(reinterpret_cast<void*>(::GetProcAddress(lib, "DllGetClassObject")));
    TComPtr<IClassFactory> factory;
    TComPtr<IDDLLoader> obj;
    if (!get || FAILED(get(kClsidDdlLoader, IID_IClassFactory, reinterpret_cast<void**>(factory.Out()))) ||
        FAILED(factory->CreateInstance(nullptr, kIidDdlLoader, reinterpret_cast<void**>(obj.Out())))) {
        // The factory's code lies in the library too, so it is released before the library is
        // freed. At this point obj holds nothing.
        factory.Reset();
        ::FreeLibrary(lib);
        return nullptr;
    }
    factory.Reset();
    // The wrapper takes over both the object and the library handle and frees them in its
    // destructor.
    return std::make_unique<TDdlLoaderWin>(lib, std::move(obj));
}

} // namespace

void InstallDdlToolsWin() {
    SetToolRunner(RunWin);
    SetPgDumpLister(ListWin);
    SetToolLocator(LocateWin);
    SetDdlLoaderFactory(LoadDdlLoader);
    DdlOpenUrl = ShellOpenHidden;
}

} // namespace qv
