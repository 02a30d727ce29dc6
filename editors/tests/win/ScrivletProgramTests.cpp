// The tabbed editor as a program under Wine: the installation self-check at its start and the
// exception hook that takes over what nothing handles.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/win/Win32Seams.h"
#include "editors/tests/win/ProgramRun.h"
#include "tools/pngshot/PngShot.h"

// The program is built for 64 bits only (beside the 64-bit data folder).
#ifdef _WIN64

namespace {

namespace fs = std::filesystem;
using qv::test::TopWindowOf;
using qv::test::TProgram;

fs::path BuildDir() {
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    return fs::path(self).parent_path().parent_path(); // build/win64/editors/editors_tests.exe
}

} // namespace

// A data folder whose libraries are not of the program's version fails the check: the user is
// told which file, and the program ends before any window of its own.
TEST(TabbedEditorProgram, AFailedInstallationCheckEndsItBeforeAnyWindow) {
    const fs::path dir = fs::temp_directory_path() / ("qv_selfcheck_" + std::to_string(::GetCurrentProcessId()));
    fs::create_directories(dir / "data");
    fs::copy_file(BuildDir() / "Scrivlet64.exe", dir / "Scrivlet64.exe", fs::copy_options::overwrite_existing);
    TProgram p;
    ASSERT_TRUE(p.Start(dir / "Scrivlet64.exe"));
    HWND box = nullptr;
    ASSERT_TRUE(qv::PumpUntil(
        [&] { return (box = TopWindowOf(p.pi.dwProcessId, nullptr, L"Quorvane - Error")) != nullptr; }, 30000));
    const std::wstring text = qv::test::ChildTexts(box);
    EXPECT_NE(text.find(L"Quorvane self-integrity check failed!"), std::wstring::npos);
    EXPECT_NE(text.find(L"Wrong version of"), std::wstring::npos);
    EXPECT_NE(text.find(L"Quorvane64.dll"), std::wstring::npos);
    EXPECT_EQ(TopWindowOf(p.pi.dwProcessId, L"TSyntEditMain", nullptr), nullptr);
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(p.WaitExit(15000), 1u);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// In a whole installation the check passes and the editor's window opens; a crash on one of
// its threads is then taken by the exception hook (the editor's own, and the engine's once the
// engine is loaded): written to the log with its report, and the process ends with the crash's
// code, without a crash dialog waiting for the user.
TEST(TabbedEditorProgram, APassedCheckOpensTheWindowAndACrashIsLoggedWithoutADialog) {
    qv::InstallWin32Seams();
    const fs::path log = qv::LogFileName(); // the user's log, which the editor writes too
    std::error_code ec;
    const std::uintmax_t before = fs::exists(log, ec) ? fs::file_size(log, ec) : 0;
    TProgram p;
    ASSERT_TRUE(p.Start(BuildDir() / "Scrivlet64.exe"));
    ASSERT_TRUE(
        qv::PumpUntil([&] { return TopWindowOf(p.pi.dwProcessId, L"TSyntEditMain", nullptr) != nullptr; }, 30000))
        << "the check passed and the window opened";
    qv::PumpMessages(500);
    HANDLE t = ::CreateRemoteThread(p.pi.hProcess, nullptr, 0,
                                    reinterpret_cast<LPTHREAD_START_ROUTINE>(std::uintptr_t(16)), nullptr, 0, nullptr);
    ASSERT_TRUE(t) << "the editor ended on its own: " << p.WaitExit(0);
    ::CloseHandle(t);
    EXPECT_EQ(p.WaitExit(30000), DWORD(EXCEPTION_ACCESS_VIOLATION));
    std::ifstream in(log, std::ios::binary);
    in.seekg(std::streamoff(before));
    const std::string added(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(added.find("Exception: Unhandled"), std::string::npos) << added;
    EXPECT_NE(added.find("exception class"), std::string::npos);
}

// A damaged rule file of the text processor beside the editor's settings: the program starts,
// tells the user once which file it is and where its copy went, and at its exit the file is byte
// for byte what it was (the groups read before the damage are not written over it).
TEST(TabbedEditorProgram, ADamagedRuleFileIsToldOnceKeptAsideAndLeftAsItWas) {
    qv::InstallWin32Seams();
    const fs::path mrt = fs::path(qv::GetUserVerDir()) / "Scrivlet.mrt", bad = mrt.wstring() + L".bad";
    const fs::path saved = mrt.wstring() + L".saved";
    std::error_code ec;
    fs::remove(saved, ec);
    if (fs::exists(mrt)) fs::rename(mrt, saved);
    fs::remove(bad, ec);
    struct TRestore { // the user's own rule file comes back, whatever the test's end
        fs::path mrt, bad, saved;
        ~TRestore() {
            std::error_code e;
            fs::remove(mrt, e);
            fs::remove(bad, e);
            if (fs::exists(saved)) fs::rename(saved, mrt, e);
        }
    } restore{mrt, bad, saved};
    const std::string damaged = "<advtextprocessor><group displayname=\"kept\"><rule find=\"a\"";
    std::ofstream(mrt, std::ios::binary) << damaged;
    {
        TProgram p;
        ASSERT_TRUE(p.Start(BuildDir() / "Scrivlet64.exe"));
        HWND box = nullptr;
        ASSERT_TRUE(qv::PumpUntil(
            [&] { return (box = TopWindowOf(p.pi.dwProcessId, nullptr, L"Quorvane - Warning")) != nullptr; }, 30000))
            << "the user is told";
        const std::wstring text = qv::test::ChildTexts(box);
        EXPECT_NE(text.find(mrt.wstring() + L" is damaged"), std::wstring::npos)
            << std::string(text.begin(), text.end());
        EXPECT_NE(text.find(bad.wstring()), std::wstring::npos);
        ::PostMessageW(box, WM_COMMAND, IDOK, 0);
        HWND main = nullptr;
        ASSERT_TRUE(qv::PumpUntil(
            [&] { return (main = TopWindowOf(p.pi.dwProcessId, L"TSyntEditMain", nullptr)) != nullptr; }, 30000))
            << "the program starts";
        qv::PumpMessages(500);
        EXPECT_EQ(TopWindowOf(p.pi.dwProcessId, nullptr, L"Quorvane - Warning"), nullptr) << "told once";
        ::PostMessageW(main, WM_CLOSE, 0, 0);
        EXPECT_EQ(p.WaitExit(30000), 0u);
    }
    auto bytesOf = [](const fs::path& f) {
        std::ifstream in(f, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(bytesOf(mrt), damaged) << "the file is as it was";
    EXPECT_EQ(bytesOf(bad), damaged) << "the copy beside it";
}

#endif // _WIN64
