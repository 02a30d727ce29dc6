// The engine library's name follows the build's bitness, so the error report reaches the
// engine's "LogError" in 32-bit hosts too.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>

#include "foundation/Global.h"
#include "foundation/SysSeams.h"
#include "foundation/tests/win/TestEquipment.h"
#include "foundation/win/Win32Seams.h"

namespace qv {

TEST(CoreLib, TheNameIsTheFileOfTheEngineThisToolchainBuilds) {
    const std::string built = QV_ENGINE_FILE_NAME;
    EXPECT_EQ(std::wstring(CoreLibName), std::wstring(built.begin(), built.end())) << sizeof(void*) * 8 << "-bit";
}

TEST(CoreLib, TheLogErrorLookupLoadsTheEngineFromTheDataFolderAndFindsLogError) {
    ASSERT_EQ(::GetModuleHandleW(CoreLibName), nullptr) << "the test process has no engine of its own";
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / (L"qv-corelib-" + std::to_wstring(::GetCurrentProcessId()));
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(TestDll("qvlogerror.dll"), dir / CoreLibName,
                               std::filesystem::copy_options::overwrite_existing);
    // A folder without the engine finds nothing.
    EXPECT_EQ(Win32SysSeams().findLogErrorProc(dir.wstring() + L"\\missing\\"), nullptr);
    const TLogErrorProc proc = Win32SysSeams().findLogErrorProc(dir.wstring() + L"\\");
    ASSERT_NE(proc, nullptr);
    unsigned char handling = 0;
    const wchar_t* items[5] = {L"text", L"", reinterpret_cast<const wchar_t*>(&handling), L"", L""};
    EXPECT_EQ(proc(items, 4), 1004);
    EXPECT_EQ(handling, 3);
    // Once loaded, the engine is taken from the process whatever folder is asked.
    EXPECT_EQ(Win32SysSeams().findLogErrorProc(L"Z:\\nowhere-qv\\"), proc);
    ::FreeLibrary(::GetModuleHandleW(CoreLibName));
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

} // namespace qv
