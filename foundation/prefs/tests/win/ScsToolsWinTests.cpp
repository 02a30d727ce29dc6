// The compare-tool detection against the real registry of the test prefix: a Beyond Compare
// registration under the current user, in a folder with blanks, removed again afterwards.
#include "foundation/prefs/ToolPrefs.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>

namespace qv {

namespace {
const wchar_t* const kKey = L"Software\\Scooter Software\\Beyond Compare 3";

struct TFakeBeyondCompare {
    std::filesystem::path exe;
    bool created = false;
    TFakeBeyondCompare() {
        auto dir = std::filesystem::temp_directory_path() / L"qv prefs tools" / L"Beyond Compare 3";
        std::filesystem::create_directories(dir);
        exe = dir / L"BCompare.exe";
        std::ofstream(exe) << "x";
        HKEY k = nullptr;
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr) ==
            ERROR_SUCCESS) {
            std::wstring v = exe.wstring();
            ::RegSetValueExW(k, L"ExePath", 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                             static_cast<DWORD>((v.size() + 1) * sizeof(wchar_t)));
            ::RegCloseKey(k);
            created = true;
        }
        ResetCompareTools();
    }
    ~TFakeBeyondCompare() {
        ::RegDeleteKeyW(HKEY_CURRENT_USER, kKey);
        ResetCompareTools();
        std::error_code ec;
        std::filesystem::remove_all(exe.parent_path().parent_path(), ec);
    }
};
} // namespace

TEST(ScsToolsWin, BeyondCompareInAFolderWithBlanksIsQuoted) {
    TFakeBeyondCompare fake;
    ASSERT_TRUE(fake.created);
    ASSERT_TRUE(IsCompareToolFound(1));
    TSCSPrefs s(nullptr);
    s.cmpType = 1;
    const std::wstring line = s.GetDiffTool();
    EXPECT_EQ(line, L"\"" + fake.exe.wstring() + L"\" %left %right /lefttitle=%ltitle /righttitle=%rtitle");
    s.mergeType = 1;
    EXPECT_NE(s.GetMergeTool().find(L"/savetarget=%out"), std::wstring::npos);
    const std::wstring cmd = FillToolCommand(line, L"C:\\a b\\l.sql", L"r.sql", L"", L"Left rev", L"Right");
    EXPECT_NE(cmd.find(L"\"C:\\a b\\l.sql\" \"r.sql\" /lefttitle=\"Left rev\""), std::wstring::npos);
}

} // namespace qv
