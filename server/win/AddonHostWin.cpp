#include "server/win/AddonHostWin.h"

#include <shellapi.h>
#include <shlobj.h>

#include "foundation/LogUnit.h"
#include "foundation/Global.h"
#include "foundation/win/ComClient.h"
#include "foundation/win/MyRegistry.h"
#include "server/InstallRules.h"

namespace qv {

namespace {
std::wstring Folder(int csidl) {
    wchar_t buf[MAX_PATH] = {};
    if (FAILED(::SHGetFolderPathW(nullptr, csidl, nullptr, 0, buf))) return {};
    std::wstring f = buf;
    if (!f.empty() && f.back() != L'\\') f += L'\\';
    return f;
}
} // namespace

TAddonHostWin::TAddonHostWin(std::wstring dataDir, std::wstring appDir)
    : dataDir_(std::move(dataDir)), appDir_(std::move(appDir)) {}

TAddonHostWin::~TAddonHostWin() { CloseHive(); }

HKEY TAddonHostWin::Open(TAddonRoot root, const std::wstring& key, bool write) {
    HKEY base = root == arCurrentUser ? HKEY_CURRENT_USER : root == arHive ? hive_ : HKEY_LOCAL_MACHINE;
    if (!base) return nullptr;
    REGSAM sam = write ? KEY_READ | KEY_WRITE : KEY_READ;
    if (root == arLocalMachine) sam |= KEY_WOW64_32KEY;
    if (root == arMachine64) sam |= KEY_WOW64_64KEY;
    HKEY k = nullptr;
    const LONG rc = write ? ::RegCreateKeyExW(base, key.c_str(), 0, nullptr, 0, sam, nullptr, &k, nullptr)
                          : ::RegOpenKeyExW(base, key.c_str(), 0, sam, &k);
    return rc == ERROR_SUCCESS ? k : nullptr;
}

bool TAddonHostWin::ReadString(TAddonRoot root, const std::wstring& key, const std::wstring& name, std::wstring& out) {
    HKEY k = Open(root, key, false);
    if (!k) return false;
    wchar_t buf[2048] = {};
    DWORD size = sizeof(buf) - sizeof(wchar_t), type = 0;
    const bool ok =
        ::RegQueryValueExW(k, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ);
    ::RegCloseKey(k);
    if (ok) out = buf;
    return ok;
}

bool TAddonHostWin::ReadInt(TAddonRoot root, const std::wstring& key, const std::wstring& name, int32_t& out) {
    HKEY k = Open(root, key, false);
    if (!k) return false;
    DWORD v = 0, size = sizeof(v), type = 0;
    const bool ok =
        ::RegQueryValueExW(k, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&v), &size) == ERROR_SUCCESS &&
        size == sizeof(v);
    ::RegCloseKey(k);
    if (ok) out = static_cast<int32_t>(v);
    return ok;
}

bool TAddonHostWin::ValueExists(TAddonRoot root, const std::wstring& key, const std::wstring& name) {
    HKEY k = Open(root, key, false);
    if (!k) return false;
    const bool ok = ::RegQueryValueExW(k, name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    ::RegCloseKey(k);
    return ok;
}

bool TAddonHostWin::ValueNames(TAddonRoot root, const std::wstring& key, std::vector<std::wstring>& names) {
    HKEY k = Open(root, key, false);
    if (!k) return false;
    names.clear();
    for (DWORD i = 0;; ++i) {
        wchar_t buf[16384];
        DWORD len = 16384;
        if (::RegEnumValueW(k, i, buf, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(buf, len);
    }
    ::RegCloseKey(k);
    return true;
}

bool TAddonHostWin::WriteString(TAddonRoot root, const std::wstring& key, const std::wstring& name,
                                const std::wstring& value) {
    HKEY k = Open(root, key, true);
    if (!k) return false;
    const bool ok = ::RegSetValueExW(k, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                     DWORD((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    ::RegCloseKey(k);
    return ok;
}

bool TAddonHostWin::WriteInt(TAddonRoot root, const std::wstring& key, const std::wstring& name, int32_t value) {
    HKEY k = Open(root, key, true);
    if (!k) return false;
    const DWORD v = static_cast<DWORD>(value);
    const bool ok =
        ::RegSetValueExW(k, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof(v)) == ERROR_SUCCESS;
    ::RegCloseKey(k);
    return ok;
}

void TAddonHostWin::DeleteValue(TAddonRoot root, const std::wstring& key, const std::wstring& name) {
    HKEY base = root == arCurrentUser ? HKEY_CURRENT_USER : root == arHive ? hive_ : HKEY_LOCAL_MACHINE;
    if (!base) return;
    REGSAM sam = KEY_SET_VALUE;
    if (root == arLocalMachine) sam |= KEY_WOW64_32KEY;
    if (root == arMachine64) sam |= KEY_WOW64_64KEY;
    HKEY k = nullptr;
    if (::RegOpenKeyExW(base, key.c_str(), 0, sam, &k) != ERROR_SUCCESS) return;
    ::RegDeleteValueW(k, name.c_str());
    ::RegCloseKey(k);
}

bool TAddonHostWin::LoadHive(const std::wstring& file) {
    CloseHive();
    hive_ = RegLoadAppKey(file);
    return hive_ != nullptr;
}

void TAddonHostWin::CloseHive() {
    if (hive_) ::RegCloseKey(hive_);
    hive_ = nullptr;
}

std::wstring TAddonHostWin::AppData() { return Folder(CSIDL_APPDATA); }
std::wstring TAddonHostWin::LocalAppData() { return Folder(CSIDL_LOCAL_APPDATA); }
std::wstring TAddonHostWin::Documents() { return Folder(CSIDL_PERSONAL); }

bool TAddonHostWin::ComClassRegistered(const std::wstring& path, const std::wstring& progId) {
    for (const TComClassRow& row : CheckedComClasses()) {
        if (progId != row.progId) continue;
        CLSID clsid{};
        if (::CLSIDFromString(row.clsId, &clsid) == S_OK && IsNetComServerRegistered(path, progId, clsid, row.kind))
            return true;
    }
    return false;
}

bool TAddonHostWin::InstalledForAllUsers() {
    if (allUsers_ < 0) {
        std::wstring v;
        allUsers_ = ReadString(arLocalMachine, ProductRegKey, RegAllUsers, v) && v == L"1";
    }
    return allUsers_ == 1;
}

bool TAddonHostWin::RunRegUtility(const std::wstring& parameters, const std::wstring& caption) {
    const std::wstring exe = appDir_ + L"qvreg.exe";
    SHELLEXECUTEINFOW sei{};
    sei.cbSize = sizeof(sei);
    sei.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    sei.lpFile = exe.c_str();
    sei.lpParameters = parameters.c_str();
    sei.nShow = SW_HIDE;
    if (!::ShellExecuteExW(&sei)) {
        ShowLastError(caption, false);
        return false;
    }
    if (sei.hProcess) {
        ::WaitForSingleObject(sei.hProcess, 10000);
        ::CloseHandle(sei.hProcess);
    }
    return true;
}

void TAddonHostWin::Warning(const std::wstring& text) { ShowWarning(text); }

void RegisterAddonFromOptions(IAddonHost& host, bool vs) {
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    RegisterAddons(host, vs ? (kAddonVs | kAddonVs << 16) : (kAddonSsms | kAddonSsms << 16), false);
    if (SUCCEEDED(com)) ::CoUninitialize();
    const std::wstring x = vs ? L"VS" : L"SSMS";
    if (IsAddinEnabled(host, vs))
        ShowInfo(L"Quorvane add-on for " + x + L" has been successfully registered.\nRestart your " + x +
                 L" application to allow changes to take affect.");
    else
        ShowError(L"Cannot register Quorvane add-on for " + x + L".");
}

} // namespace qv
