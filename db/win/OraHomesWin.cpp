// The Oracle homes as the registry and the environment describe them.
#include "db/OraHomes.h"

#include <windows.h>

namespace qv {

namespace {
std::optional<std::wstring> ReadStr(HKEY key, const wchar_t* name) {
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
    std::wstring v(size / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(v.data()), &size) != ERROR_SUCCESS)
        return std::nullopt;
    v.resize(wcsnlen(v.c_str(), size / sizeof(wchar_t)));
    return v;
}
} // namespace

TOciHomeSource ReadOciHomeSource() {
    TOciHomeSource s;
    wchar_t buf[261] = {};
    DWORD n = GetEnvironmentVariableW(L"TNS_ADMIN", buf, 261);
    if (n > 0 && n <= 260) s.tnsAdmin.assign(buf, n);
    HKEY ora = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Oracle", 0, KEY_READ, &ora) != ERROR_SUCCESS) return s;
    s.oracleKeyOpens = true;
    HKEY all = nullptr;
    if (RegOpenKeyExW(ora, L"ALL_HOMES", 0, KEY_READ, &all) == ERROR_SUCCESS) {
        s.defaultHome = ReadStr(all, L"DEFAULT_HOME");
        RegCloseKey(all);
    }
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD len = 256;
        if (RegEnumKeyExW(ora, i, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        TOciHomeKey k;
        HKEY sub = nullptr;
        k.opens = RegOpenKeyExW(ora, name, 0, KEY_READ, &sub) == ERROR_SUCCESS;
        if (k.opens) {
            k.homeName = ReadStr(sub, L"ORACLE_HOME_NAME");
            k.homePath = ReadStr(sub, L"ORACLE_HOME");
            RegCloseKey(sub);
        }
        s.keys.push_back(k);
    }
    RegCloseKey(ora);
    return s;
}

} // namespace qv
