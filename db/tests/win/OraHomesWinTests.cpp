// The Oracle homes read from registry fixtures written for the test (Wine's own registry).
#include "db/OraHomes.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace qv {

namespace {

void SetStr(HKEY k, const wchar_t* name, const wchar_t* v) {
    RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(v), DWORD((wcslen(v) + 1) * sizeof(wchar_t)));
}

HKEY Create(HKEY parent, const wchar_t* name) {
    HKEY k = nullptr;
    EXPECT_EQ(RegCreateKeyExW(parent, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
    return k;
}

TEST(OciHomesRegistry, HomesAndTheDefaultHomeFolder) {
    HKEY probe = nullptr;
    ASSERT_NE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Oracle", 0, KEY_READ, &probe), ERROR_SUCCESS)
        << "an Oracle key already exists in this prefix";
    SetEnvironmentVariableW(L"TNS_ADMIN", nullptr);
    HKEY ora = Create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Oracle");
    HKEY all = Create(ora, L"ALL_HOMES");
    SetStr(all, L"DEFAULT_HOME", L"OraClient11");
    HKEY a = Create(ora, L"KEY_OraClient11");
    SetStr(a, L"ORACLE_HOME_NAME", L"OraClient11");
    SetStr(a, L"ORACLE_HOME", L"C:\\oracle\\client11");
    HKEY b = Create(ora, L"KEY_NoPath");
    SetStr(b, L"ORACLE_HOME_NAME", L"NoPath");
    HKEY c = Create(ora, L"KEY_OraDb19");
    SetStr(c, L"ORACLE_HOME_NAME", L"OraDb19");
    SetStr(c, L"ORACLE_HOME", L"C:\\oracle\\db19\\");
    for (HKEY k : {all, a, b, c}) RegCloseKey(k);

    TOciHomes h;
    GetOciHomes(h);
    ASSERT_EQ(h.size(), 3u);
    EXPECT_EQ(h[0].name, L"OraClient11");
    EXPECT_EQ(h[0].path, L"C:\\oracle\\client11\\network\\admin\\");
    EXPECT_EQ(h[0].code, 2);
    EXPECT_EQ(h[1].name, L"OraClient11");
    EXPECT_EQ(h[2].path, L"C:\\oracle\\db19\\");

    SetEnvironmentVariableW(L"TNS_ADMIN", L"D:\\tns");
    GetOciHomes(h);
    EXPECT_EQ(h[0].path, L"D:\\tns\\");
    EXPECT_EQ(h[0].code, 1);
    SetEnvironmentVariableW(L"TNS_ADMIN", nullptr);

    RegCloseKey(ora);
    EXPECT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Oracle"), ERROR_SUCCESS);
}

} // namespace

} // namespace qv
