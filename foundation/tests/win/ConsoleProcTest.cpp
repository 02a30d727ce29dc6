#include "foundation/win/ConsoleProc.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "TestEquipment.h"
#include "tools/pngshot/PngShot.h"

namespace qv {

namespace {

std::wstring Child(const std::wstring& args) { return L"\"" + ConsoleChildExe() + L"\" " + args; }

struct TStopwatch {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    long long Ms() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    }
};

TEST(ExecConsoleProcess, CollectsOutputErrorsAndExitCodeAndFeedsTheCallback) {
    std::wstring out, err, seen;
    std::mutex lock;
    int rc =
        ExecConsoleProcess(Child(L"out hello err oops lines 3 0 exit 3"), 5000, &out, &err, [&](const std::wstring& s) {
            std::lock_guard<std::mutex> g(lock);
            seen += s;
        });
    EXPECT_EQ(rc, 3);
    EXPECT_EQ(out, L"hello\r\nline 1\r\nline 2\r\nline 3\r\n");
    EXPECT_EQ(err, L"oops\r\n");
    EXPECT_EQ(seen, out);

    EXPECT_EQ(ExecConsoleProcess(Child(L"out x exit 2"), 5000, nullptr, nullptr), 2) << "runs without any reader";
}

TEST(ExecConsoleProcess, OutputNobodyReadsNeverBlocksTheProgram) {
    // Far more than a pipe buffer on the handles nobody asked for.
    std::wstring out;
    EXPECT_EQ(ExecConsoleProcess(Child(L"bigout 300000 bigerr 300000 exit 4"), 3000, nullptr, nullptr), 4);
    EXPECT_EQ(ExecConsoleProcess(Child(L"bigerr 300000 out done exit 5"), 3000, &out, nullptr), 5);
    EXPECT_EQ(out, L"done\r\n");
}

TEST(ExecConsoleProcess, RunsInTheGivenFolderWithTheGivenEnvironment) {
    wchar_t tmp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, tmp);
    std::wstring dir = tmp;
    if (!dir.empty() && dir.back() == L'\\') dir.pop_back();
    const wchar_t env[] = L"QV_PROBE=seen here\0SystemRoot=C:\\windows\0\0";
    std::wstring out;
    EXPECT_EQ(ExecConsoleProcess(Child(L"env QV_PROBE cwd"), 5000, &out, nullptr, {}, nullptr, dir.c_str(), 1, env), 0);
    EXPECT_EQ(out, L"seen here\r\n" + dir + L"\r\n");
}

TEST(ExecConsoleProcess, ProgramThatCannotStartGivesMinusOne) {
    std::wstring out = L"stale";
    EXPECT_EQ(ExecConsoleProcess(L"Z:\\no\\such\\program.exe", 1000, &out, nullptr), ecpNotStarted);
    EXPECT_EQ(out, L"stale");
}

TEST(ExecConsoleProcess, TimeoutMeasuresSilenceNotTheWholeRun) {
    std::wstring out;
    TStopwatch talkative;
    // Margins are wide: under Wine on a loaded two-core machine a start alone can take a second.
    EXPECT_EQ(ExecConsoleProcess(Child(L"lines 5 700"), 3000, &out, nullptr), 0);
    EXPECT_EQ(out.find(L"line 5"), out.size() - 8) << "a talkative run longer than the timeout ends normally";
    EXPECT_GE(talkative.Ms(), 2800);

    // Silence counts from the start too, and under emulation a start alone can outlast 600 ms:
    // the wait before the first line grows with the run's wait scale.
    const DWORD scale = TestWaitScale();
    TStopwatch silent;
    EXPECT_EQ(
        ExecConsoleProcess(Child(L"out a sleep 60000 out b"), 600 * scale, &out, nullptr, {}, nullptr, nullptr, 1),
        ecpSilent);
    EXPECT_LT(silent.Ms(), 50000) << "the hung program was terminated before its minute of sleep ended";
    EXPECT_EQ(out, L"a\r\n");
}

TEST(ExecConsoleProcess, ModesAtASilentTimeout) {
    struct Case {
        int mode;
        const wchar_t* args;
        int rc;
        long long maxMs;
    };
    const Case cases[] = {
        {0, L"sleep 12000", ecpSilent, 8000}, // returns, the program keeps running
        {1, L"sleep 12000", ecpSilent, 8000}, // terminated
        {2, L"sleep 900 exit 7", 7, 8000},    // console shown, waiting goes on
        {3, L"sleep 12000", ecpSilent, 8000}, // hidden console, terminated
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        TStopwatch sw;
        std::wstring out;
        EXPECT_EQ(ExecConsoleProcess(Child(c.args), 300, &out, nullptr, {}, nullptr, nullptr, c.mode), c.rc);
        EXPECT_LT(sw.Ms(), c.maxMs);
    }
}

TEST(ExecConsoleProcess, InputIsWrittenWithByte26AndNeverDeadlocksWithLargeOutput) {
    std::wstring out;
    const std::string abc = "abc";
    EXPECT_EQ(ExecConsoleProcess(Child(L"stdin"), 5000, &out, nullptr, {}, nullptr, nullptr, 1, nullptr, &abc), 0);
    EXPECT_EQ(out, L"stdin: 61 62 63 1A\r\n");

    // Both directions well beyond the pipe buffers: the program writes all its output before
    // it reads anything.
    const std::string big(300000, 'i');
    EXPECT_EQ(ExecConsoleProcess(Child(L"bigout 300000 countin"), 10000, &out, nullptr, {}, nullptr, nullptr, 1,
                                 nullptr, &big),
              0);
    EXPECT_EQ(out.size(), 300000u + std::wstring(L"in=300001\r\n").size());
    EXPECT_EQ(out.substr(300000), L"in=300001\r\n");
}

TEST(ExecConsoleProcess, AbortEventEndsTheProgramAndAFailingWaitIsNotSuccess) {
    HANDLE abort = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread signaller([abort] {
        ::Sleep(300);
        ::SetEvent(abort);
    });
    TStopwatch sw;
    EXPECT_EQ(ExecConsoleProcess(Child(L"sleep 20000"), INFINITE, nullptr, nullptr, {}, abort), ecpAborted);
    EXPECT_LT(sw.Ms(), 10000);
    signaller.join();
    ::CloseHandle(abort);

    HANDLE bogus = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(0x7FF0));
    TStopwatch failed;
    EXPECT_EQ(ExecConsoleProcess(Child(L"sleep 20000"), INFINITE, nullptr, nullptr, {}, bogus), ecpWaitFailed);
    EXPECT_LT(failed.Ms(), 10000) << "the program was ended, not waited for";
}

TEST(ExecConsoleProcess, ConcurrentRunsDoNotInheritEachOthersPipes) {
    // A run whose input pipe leaked into a neighbour's child would wait for that child to end
    // before its own child saw the end of its input.
    std::atomic<bool> stop{false};
    std::vector<std::thread> neighbours;
    for (int i = 0; i < 3; ++i)
        neighbours.emplace_back([&] {
            while (!stop) ExecConsoleProcess(Child(L"sleep 3000"), INFINITE, nullptr, nullptr);
        });
    const std::string input = "q";
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        std::wstring out;
        TStopwatch sw;
        EXPECT_EQ(ExecConsoleProcess(Child(L"stdin"), 10000, &out, nullptr, {}, nullptr, nullptr, 1, nullptr, &input),
                  0);
        EXPECT_EQ(out, L"stdin: 71 1A\r\n");
        EXPECT_LT(sw.Ms(), 7000) << "a leaked pipe holds the run until its 10 s timeout";
    }
    stop = true;
    for (auto& t : neighbours) t.join();
}

} // namespace

} // namespace qv
