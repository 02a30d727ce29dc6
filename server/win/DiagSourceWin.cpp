#include "server/win/DiagSourceWin.h"

#include <windows.h>
#include <shlobj.h>

#include <filesystem>

#include "foundation/Errors.h"
#include "foundation/win/ComClient.h"
#include "foundation/win/MySysUtilsWin.h"
#include "server/win/SrvManager.h"

namespace qv {

namespace {
HKEY RootKey(TDiagRoot r) {
    return r == drClassesRoot ? HKEY_CLASSES_ROOT : r == drLocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}
HKEY OpenKey(TDiagRoot r, const std::wstring& key) {
    HKEY k = nullptr;
    if (::RegOpenKeyExW(RootKey(r), key.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &k) != ERROR_SUCCESS) return nullptr;
    return k;
}
std::wstring Folder(int csidl) {
    wchar_t buf[MAX_PATH] = {};
    if (FAILED(::SHGetFolderPathW(nullptr, csidl, nullptr, 0, buf))) return {};
    std::wstring f = buf;
    if (!f.empty() && f.back() != L'\\') f += L'\\';
    return f;
}
} // namespace

TDiagSourceWin::~TDiagSourceWin() {
    if (comStarted_) ::CoUninitialize();
}

bool TDiagSourceWin::FileVersion(const std::wstring& path, uint32_t& hi, uint32_t& lo) {
    if (!FileExists(path)) return false;
    lo = 0;
    hi = GetFileVer(path.c_str(), lo);
    return true;
}

bool TDiagSourceWin::FileExists(const std::wstring& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

bool TDiagSourceWin::RegString(TDiagRoot root, const std::wstring& key, const std::wstring& value, std::wstring& out) {
    HKEY k = OpenKey(root, key);
    if (!k) return false;
    wchar_t buf[2048] = {};
    DWORD size = sizeof(buf) - sizeof(wchar_t), type = 0;
    const bool ok =
        ::RegQueryValueExW(k, value.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ);
    ::RegCloseKey(k);
    if (ok) out = buf;
    return ok;
}

bool TDiagSourceWin::RegDword(TDiagRoot root, const std::wstring& key, const std::wstring& value, uint32_t& out) {
    HKEY k = OpenKey(root, key);
    if (!k) return false;
    DWORD v = 0, size = sizeof(v), type = 0;
    const bool ok =
        ::RegQueryValueExW(k, value.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&v), &size) == ERROR_SUCCESS &&
        type == REG_DWORD;
    ::RegCloseKey(k);
    if (ok) out = v;
    return ok;
}

bool TDiagSourceWin::RegValueNames(TDiagRoot root, const std::wstring& key, std::vector<std::wstring>& names) {
    HKEY k = OpenKey(root, key);
    if (!k) return false;
    wchar_t name[1024];
    for (DWORD i = 0;; ++i) {
        DWORD n = 1024;
        if (::RegEnumValueW(k, i, name, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name, n);
    }
    ::RegCloseKey(k);
    return true;
}

bool TDiagSourceWin::Elevated() {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID admins = nullptr;
    BOOL member = FALSE;
    if (::AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                   &admins)) {
        if (!::CheckTokenMembership(nullptr, admins, &member)) member = FALSE;
        ::FreeSid(admins);
    }
    return member != FALSE;
}

bool TDiagSourceWin::Is64BitWindows() { return qv::Is64BitWindows(); }

std::wstring TDiagSourceWin::CurrentDir() {
    wchar_t buf[MAX_PATH * 2] = {};
    ::GetCurrentDirectoryW(MAX_PATH * 2, buf);
    return buf;
}

std::wstring TDiagSourceWin::AppData() { return Folder(CSIDL_APPDATA); }
std::wstring TDiagSourceWin::CommonAppData() { return Folder(CSIDL_COMMON_APPDATA); }
std::wstring TDiagSourceWin::LocalAppData() { return Folder(CSIDL_LOCAL_APPDATA); }

bool TDiagSourceWin::ComInit() {
    if (!comStarted_) comStarted_ = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    return comStarted_;
}

uint32_t TDiagSourceWin::CreateComClass(const std::wstring& assembly, const std::wstring& progId,
                                        const std::wstring& clsId, int kind, bool& registered, std::wstring& problem) {
    CLSID clsid{};
    registered =
        ::CLSIDFromString(clsId.c_str(), &clsid) == S_OK && IsNetComServerRegistered(assembly, progId, clsid, kind);
    if (!registered) return 0;
    try {
        IDispatch* d = nullptr;
        const HRESULT hr = ::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IDispatch,
                                              reinterpret_cast<void**>(&d));
        if (SUCCEEDED(hr)) {
            d->Release();
            return 0;
        }
        wchar_t hex[16];
        swprintf(hex, 16, L"%08X", static_cast<unsigned>(hr));
        problem = std::wstring(L"Error = 0x") + hex;
        wchar_t* msg = nullptr;
        if (::FormatMessageW(
                FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                static_cast<DWORD>(hr), 0, reinterpret_cast<LPWSTR>(&msg), 0, nullptr) &&
            msg) {
            std::wstring m = msg;
            ::LocalFree(msg);
            while (!m.empty() && (m.back() == L'\n' || m.back() == L'\r')) m.pop_back();
            problem += L": " + m;
        }
        return static_cast<uint32_t>(hr);
    } catch (const std::exception& e) {
        problem = L"Exception: " + ExceptionText(e);
        return 0x80004005u;
    }
}

} // namespace qv
