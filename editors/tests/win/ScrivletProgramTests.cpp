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

// A damaged file of the user's beside the editor's settings: the program starts, tells the user
// once which file it is and where its copy went, and a crash or an exit that changed nothing
// leaves the file byte for byte what it was (what was read before the damage is not written over
// it). The document index, the state of every host's tabs, records this run's tabs at a normal
// exit: a whole index then, the damaged one still in its copy.
TEST(TabbedEditorProgram, ADamagedFileIsToldOnceKeptAsideAndLeftAsItWas) {
    qv::InstallWin32Seams();
    struct Case {
        const char* name;
        const wchar_t* file;
        std::string damaged;
        bool exitRecords; // a normal exit writes the file anew
    };
    const Case cases[] = {
        {"the text processor's rule file", L"Scrivlet.mrt",
         "<advtextprocessor><group displayname=\"kept\"><rule find=\"a\"", false},
        {"the document index cut inside a document", L"qvDocMng.xml",
         "<?xml version=\"1.0\"?>\n<apps><app name=\"Other\" savekind=\"0\"><document name=\"a.sql\" fi", true},
        {"the document index zeroed", L"qvDocMng.xml", std::string(64, '\0'), true},
    };
    auto bytesOf = [](const fs::path& f) {
        std::ifstream in(f, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = fs::path(qv::GetUserVerDir()) / c.file, bad = file.wstring() + L".bad";
        const fs::path saved = file.wstring() + L".saved";
        std::error_code ec;
        fs::remove(saved, ec);
        if (fs::exists(file)) fs::rename(file, saved);
        fs::remove(bad, ec);
        struct TRestore { // the user's own file comes back, whatever the test's end
            fs::path file, bad, saved;
            ~TRestore() {
                std::error_code e;
                fs::remove(file, e);
                fs::remove(bad, e);
                if (fs::exists(saved)) fs::rename(saved, file, e);
            }
        } restore{file, bad, saved};
        std::ofstream(file, std::ios::binary) << c.damaged;
        // Runs the program until its window is up, the user told once; a crash or a normal exit.
        auto run = [&](bool crash) {
            TProgram p;
            ASSERT_TRUE(p.Start(BuildDir() / "Scrivlet64.exe"));
            HWND box = nullptr;
            ASSERT_TRUE(qv::PumpUntil(
                [&] { return (box = TopWindowOf(p.pi.dwProcessId, nullptr, L"Quorvane - Warning")) != nullptr; },
                30000))
                << "the user is told";
            const std::wstring text = qv::test::ChildTexts(box);
            EXPECT_NE(text.find(file.wstring() + L" is damaged"), std::wstring::npos)
                << std::string(text.begin(), text.end());
            EXPECT_NE(text.find(bad.wstring()), std::wstring::npos);
            ::PostMessageW(box, WM_COMMAND, IDOK, 0);
            HWND main = nullptr;
            ASSERT_TRUE(qv::PumpUntil(
                [&] { return (main = TopWindowOf(p.pi.dwProcessId, L"TSyntEditMain", nullptr)) != nullptr; }, 30000))
                << "the program starts";
            qv::PumpMessages(1500);
            EXPECT_EQ(TopWindowOf(p.pi.dwProcessId, nullptr, L"Quorvane - Warning"), nullptr) << "told once";
            if (crash) {
                ::TerminateProcess(p.pi.hProcess, 3);
                p.WaitExit(10000);
                return;
            }
            ::PostMessageW(main, WM_CLOSE, 0, 0);
            EXPECT_EQ(p.WaitExit(30000), 0u);
        };
        run(true);
        EXPECT_EQ(bytesOf(file), c.damaged) << "the file is as it was after a crash";
        EXPECT_EQ(bytesOf(bad), c.damaged) << "the copy beside it";
        run(false);
        EXPECT_EQ(bytesOf(bad), c.damaged) << "the copy is kept";
        if (!c.exitRecords) {
            EXPECT_EQ(bytesOf(file), c.damaged) << "the file is as it was after the exit";
        } else {
            const std::string now = bytesOf(file);
            EXPECT_NE(now.find("<app name=\"Scrivlet64\" savekind=\"0\""), std::string::npos) << now;
        }
    }
}

#endif // _WIN64
