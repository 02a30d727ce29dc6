#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "foundation/win/MyRegistry.h"

namespace qv {

namespace {

// A scratch key under HKEY_CURRENT_USER, removed with everything below it.
class MyRegistryTest : public ::testing::Test {
protected:
    const std::wstring base = L"Software\\QuorvaneTests\\Reg" + std::to_wstring(::GetCurrentProcessId());
    void TearDown() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, base.c_str()); }
    void PutRaw(const std::wstring& name, DWORD type, const void* data, DWORD size) {
        HKEY k;
        ASSERT_EQ(
            ::RegCreateKeyExW(HKEY_CURRENT_USER, base.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), 0);
        ASSERT_EQ(::RegSetValueExW(k, name.c_str(), 0, type, static_cast<const BYTE*>(data), size), 0);
        ::RegCloseKey(k);
    }
};

TEST_F(MyRegistryTest, TypedValuesRoundTripAndFallBackToDefaults) {
    {
        TMyRegistry reg(HKEY_CURRENT_USER);
        ASSERT_FALSE(reg.OpenKey(base, false)) << "missing key without CanCreate";
        ASSERT_TRUE(reg.OpenKey(base, true));
        EXPECT_TRUE(reg.WriteString(L"s", L"text"));
        EXPECT_TRUE(reg.WriteInteger(L"i", -42));
        EXPECT_TRUE(reg.WriteString(L"empty", L""));
    } // the destructor closes the key
    const std::int64_t eight = 7;
    const std::int32_t rawFour = 0x01020304;
    const wchar_t noNul[3] = {L'a', L'b', L'c'};
    PutRaw(L"qword", REG_QWORD, &eight, 8);
    PutRaw(L"binary4", REG_BINARY, &rawFour, 4);
    PutRaw(L"noNul", REG_SZ, noNul, sizeof noNul);
    std::wstring longText(2100, L'x');
    PutRaw(L"long", REG_SZ, longText.c_str(), DWORD((longText.size() + 1) * 2));
    const unsigned char flag[1] = {2};
    PutRaw(L"flag", REG_BINARY, flag, 1);

    TMyRegistry reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKeyRead(base));
    EXPECT_EQ(reg.ReadString(L"s", L"def"), L"text");
    EXPECT_EQ(reg.ReadString(L"empty", L"def"), L"");
    EXPECT_EQ(reg.ReadString(L"noNul", L"def"), L"abc");
    EXPECT_EQ(reg.ReadString(L"long", L"def"), L"def") << "more than 4096 bytes";
    EXPECT_EQ(reg.ReadString(L"missing", L"def"), L"def");
    EXPECT_EQ(reg.ReadInteger(L"i", 0), -42);
    EXPECT_EQ(reg.ReadInteger(L"qword", 5), 5) << "8 bytes are not an integer";
    EXPECT_EQ(reg.ReadInteger(L"binary4", 5), 0x01020304) << "any 4-byte value";
    EXPECT_EQ(reg.ReadInteger(L"missing", 5), 5);
    EXPECT_TRUE(reg.ReadBool(L"flag", false));
    EXPECT_FALSE(reg.ReadBool(L"empty", true)) << "the first byte of the empty string is 0";
    EXPECT_TRUE(reg.ReadBool(L"missing", true));

    std::vector<std::wstring> names;
    std::wstring name;
    for (DWORD i = 0; reg.EnumValues(i, name); ++i) names.push_back(name);
    EXPECT_EQ(names.size(), 8u);
    reg.CloseKey();
    EXPECT_EQ(reg.GetString(base, L"s", L"d"), L"text");
    EXPECT_EQ(reg.GetString(base + L"\\nokey", L"s", L"d"), L"d");
    EXPECT_EQ(reg.GetInt(base, L"i", 1), -42);
    EXPECT_EQ(RegGetString(HKEY_CURRENT_USER, base, L"s"), L"text");
    EXPECT_TRUE(RegValueExists(HKEY_CURRENT_USER, base, L"qword"));
    EXPECT_FALSE(RegValueExists(HKEY_CURRENT_USER, base, L"nothing"));
}

TEST_F(MyRegistryTest, BatchWriterAppliesStepsAndReportsOpensAndWrites) {
    {
        TMyRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(base + L"\\Old", true));
        reg.CloseKey();
        ASSERT_TRUE(reg.OpenKey(base + L"\\Parent\\Child", true));
    }
    TMyRegistry reg(HKEY_CURRENT_USER);
    const std::vector<TMyRegVal> steps = {
        RegOpenStep(HKEY_CURRENT_USER, base + L"\\K"),
        RegStrStep(L"Name", L"value"),
        RegDeleteStep(HKEY_CURRENT_USER, base + L"\\Old"),
        RegDeleteStep(HKEY_CURRENT_USER, base + L"\\Parent"), // has a sub-key: stays, result unchanged
        RegIntStep(L"Count", 17),
    };
    EXPECT_TRUE(reg.SetArr(steps));
    EXPECT_EQ(reg.curKey, nullptr) << "closed after the last step";
    EXPECT_EQ(reg.GetString(base + L"\\K", L"Name"), L"value");
    EXPECT_EQ(reg.GetInt(base + L"\\K", L"Count", 0), 17);
    EXPECT_FALSE(reg.OpenKeyRead(base + L"\\Old"));
    EXPECT_TRUE(reg.OpenKeyRead(base + L"\\Parent"));
    reg.CloseKey();

    // A failed open skips the writes up to the next open.
    const std::vector<TMyRegVal> failing = {
        RegOpenStep(HKEY_CURRENT_USER, base + L"\\" + std::wstring(300, L'n')), // longer than a key name may be
        RegStrStep(L"Lost", L"x"),
        RegOpenStep(HKEY_CURRENT_USER, base + L"\\K"),
        RegIntStep(L"After", 1),
    };
    EXPECT_FALSE(reg.SetArr(failing));
    EXPECT_EQ(reg.GetInt(base + L"\\K", L"After", 0), 1);
    EXPECT_FALSE(RegValueExists(HKEY_CURRENT_USER, base + L"\\K", L"Lost"));
}

TEST_F(MyRegistryTest, EnumKeysAndDeleteValue) {
    TMyRegistry reg(HKEY_CURRENT_USER);
    for (const wchar_t* sub : {L"\\A", L"\\B"}) {
        ASSERT_TRUE(reg.OpenKey(base + sub, true));
        reg.CloseKey();
    }
    ASSERT_TRUE(reg.OpenKey(base, false));
    std::vector<std::wstring> keys;
    std::wstring name;
    for (DWORD i = 0; reg.EnumKeys(i, name); ++i) keys.push_back(name);
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"A", L"B"}));
    ASSERT_TRUE(reg.WriteInteger(L"v", 1));
    EXPECT_TRUE(reg.DeleteValue(L"v"));
    EXPECT_FALSE(reg.DeleteValue(L"v"));
    EXPECT_TRUE(reg.DeleteKey(HKEY_CURRENT_USER, base + L"\\A"));
}

bool EnablePrivilege(const wchar_t* name) {
    HANDLE token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return false;
    TOKEN_PRIVILEGES tp{};
    tp.PrivilegeCount = 1;
    tp.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    bool ok = ::LookupPrivilegeValueW(nullptr, name, &tp.Privileges[0].Luid) &&
              ::AdjustTokenPrivileges(token, FALSE, &tp, 0, nullptr, nullptr) && ::GetLastError() == ERROR_SUCCESS;
    ::CloseHandle(token);
    return ok;
}

TEST_F(MyRegistryTest, SavedHiveFileReadsBackThroughTheWrapper) {
    ASSERT_TRUE(EnablePrivilege(SE_BACKUP_NAME));
    ASSERT_TRUE(EnablePrivilege(SE_RESTORE_NAME));
    {
        TMyRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(base + L"\\Hive", true));
        ASSERT_TRUE(reg.WriteString(L"S", L"saved"));
        ASSERT_TRUE(reg.WriteInteger(L"N", 99));
    }
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / (L"qvsaved" + std::to_wstring(::GetCurrentProcessId()) + L".dat");
    std::filesystem::remove(file);
    HKEY src;
    ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, (base + L"\\Hive").c_str(), 0, KEY_READ, &src), 0);
    LONG saved = ::RegSaveKeyW(src, file.wstring().c_str(), nullptr);
    ::RegCloseKey(src);
    ASSERT_EQ(saved, 0);
    const std::wstring mount = L"QvHive" + std::to_wstring(::GetCurrentProcessId());
    ASSERT_EQ(::RegLoadKeyW(HKEY_USERS, mount.c_str(), file.wstring().c_str()), 0);
    {
        TMyRegistry reg(HKEY_USERS);
        EXPECT_EQ(reg.GetString(mount, L"S"), L"saved");
        EXPECT_EQ(reg.GetInt(mount, L"N", 0), 99);
    }
    ::RegUnLoadKeyW(HKEY_USERS, mount.c_str());
    std::error_code ec;
    std::filesystem::remove(file, ec);
}

TEST_F(MyRegistryTest, PrivateHiveLoadsItsKeys) {
    EXPECT_EQ(RegLoadAppKeyFrom(L"user32.dll", L"C:\\nothing.dat"), nullptr) << "a system without the routine";
    EXPECT_EQ(RegLoadAppKey(L"C:\\no\\such\\hive.dat"), nullptr);

    const std::filesystem::path hive =
        std::filesystem::temp_directory_path() / (L"qvhive" + std::to_wstring(::GetCurrentProcessId()) + L".dat");
    std::filesystem::remove(hive);
    HKEY key = RegLoadAppKey(hive.wstring());
    if (!key) {
        // The handle was refused as no usable key: this system only stubs the routine.
        GTEST_SKIP() << "RegLoadAppKeyW cannot load a private hive on this system";
    }
    {
        TMyRegistry reg(key);
        ASSERT_TRUE(reg.OpenKey(L"ApplicationPrivate\\QV", true));
        EXPECT_TRUE(reg.WriteString(L"Where", L"hive"));
    }
    TMyRegistry reg(key);
    EXPECT_EQ(reg.GetString(L"ApplicationPrivate\\QV", L"Where"), L"hive");
    EXPECT_FALSE(RegValueExists(HKEY_CURRENT_USER, L"ApplicationPrivate\\QV", L"Where")) << "not in the user's hive";
    ::RegCloseKey(key);
    std::error_code ec;
    std::filesystem::remove(hive, ec);
}

} // namespace

} // namespace qv
