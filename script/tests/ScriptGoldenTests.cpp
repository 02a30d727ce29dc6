// The golden programs: each prints what Free Pascal prints for it (X.pas.expected, written by
// scripts/fpc-golden.sh), run from source and from its IL, with the same statement trace both
// ways. Where fpc is installed (native builds), the test builds each program with it too, so
// an .expected file that no longer matches the oracle fails here.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "script/tests/ScriptTestSupport.h"

namespace qv::test {
namespace {

namespace fsys = std::filesystem;

std::vector<fsys::path> GoldenPrograms() {
    std::vector<fsys::path> r;
    for (auto& e : fsys::directory_iterator(fsys::path(QV_TEST_DATA_DIR) / "golden"))
        if (e.path().extension() == ".pas") r.push_back(e.path());
    std::sort(r.begin(), r.end());
    return r;
}

TEST(ScriptGolden, ProgramsPrintWhatFreePascalPrintsFromSourceAndFromIL) {
    auto programs = GoldenPrograms();
    ASSERT_GE(programs.size(), 10u);
    for (const fsys::path& p : programs) {
        SCOPED_TRACE(p.filename().string());
        std::wstring src = ReadTextFile(p.string());
        std::wstring expected = ReadTextFile(p.string() + ".expected");
        ASSERT_FALSE(expected.empty());
        TScriptRun a = RunScript(src, false, nullptr, true);
        ASSERT_TRUE(a.compiled) << fs::ToUtf8(fs::ToU(a.compilePos + L": " + a.compileError));
        EXPECT_EQ(a.error, L"");
        EXPECT_EQ(a.out, expected);
        if (a.out != expected) {
            std::string u = fs::ToUtf8(fs::ToU(a.out));
            if (FILE* f = std::fopen((p.string() + ".actual").c_str(), "wb")) {
                std::fwrite(u.data(), 1, u.size(), f);
                std::fclose(f);
            }
        }
        TScriptRun b = RunScript(src, true, nullptr, true);
        ASSERT_TRUE(b.compiled) << fs::ToUtf8(fs::ToU(b.compileError));
        EXPECT_EQ(b.out, expected);
        EXPECT_EQ(b.trace, a.trace);
        EXPECT_FALSE(a.trace.empty());
    }
}

#if defined(QV_FPC) && !defined(_WIN32)
TEST(ScriptGolden, ExpectedFilesAreWhatFreePascalPrintsNow) {
    fsys::path tmp = fsys::temp_directory_path() / ("qv_fpc_" + std::to_string(::getpid()));
    fsys::create_directories(tmp);
    for (const fsys::path& p : GoldenPrograms()) {
        SCOPED_TRACE(p.filename().string());
        std::string exe = (tmp / p.stem()).string();
        std::string cmd = std::string(QV_FPC) + " -Mdelphiunicode -O2 -FE" + tmp.string() + " -o" + exe + " " +
                          p.string() + " > " + exe + ".log 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << "fpc refused the program";
        ASSERT_EQ(std::system((exe + " > " + exe + ".out 2>&1").c_str()), 0);
        EXPECT_EQ(ReadTextFile(exe + ".out"), ReadTextFile(p.string() + ".expected"));
    }
    fsys::remove_all(tmp);
}
#endif

} // namespace
} // namespace qv::test
