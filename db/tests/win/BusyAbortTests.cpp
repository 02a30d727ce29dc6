// A busy connection given up inside a window procedure: the user sees the busy warning once,
// and the boundary guard ends the message quietly (no log entry, no crash report, no box).
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "db/tests/RecordingDbm.h"
#include "foundation/LogUnit.h"
#include "foundation/SysSeams.h"
#include "foundation/win/CrashHook.h"
#include "foundation/win/Subclass.h"

namespace qv {

namespace {

constexpr UINT WM_RUNQUERY = WM_APP + 7;

std::vector<std::string>& LogLines() {
    static std::vector<std::string> lines;
    return lines;
}

// A key handler that needs the connection.
struct TQueryOnKey : TSubclass {
    TDBManager& dbm;
    TQueryOnKey(HWND w, TDBManager& m) : TSubclass(w, false), dbm(m) { SetSubclassed(true); }
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_RUNQUERY) {
            TDbLock lock(dbm);
            return 1;
        }
        return TSubclass::WndProc(msg, wParam, lParam);
    }
};

TEST(BusyAbort, InsideAWindowProcedureShowsOnlyTheBusyWarning) {
    const TSysSeams saved = SysSeams();
    SysSeams().bugReportHeader = GetBugReportHeader;
    SysSeams().appendToFile = [](const std::wstring&, const std::string& bytes) {
        LogLines().push_back(bytes);
        return true;
    };
    int boxes = 0;
    static int* boxCount = &boxes;
    SysSeams().msgBox = [](const std::wstring&, const std::wstring&, unsigned) {
        ++*boxCount;
        return 1;
    };
    const int savedExc = ExcCount;
    ExcCount = 0;

    HookRecorder rec;
    TRecordingDBM m(dbPostgre);
    m.lockLimitMs = 100;
    DbUiHooks().isMainThread = [] { return true; };
    std::atomic<bool> held{false}, release{false};
    std::thread worker([&] {
        m.Lock();
        held = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        m.Unlock();
    });
    while (!held) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    HWND wnd = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(wnd, nullptr);
    {
        TQueryOnKey sub(wnd, m);
        EXPECT_EQ(::SendMessageW(wnd, WM_RUNQUERY, 0, 0), 0);
    }
    ::DestroyWindow(wnd);
    release = true;
    worker.join();

    EXPECT_EQ(rec.warnings, std::vector<std::wstring>{kBusyConnection});
    EXPECT_TRUE(LogLines().empty()) << LogLines().front();
    EXPECT_EQ(boxes, 0);
    EXPECT_EQ(ExcCount, 0) << "a silent abort never counts toward the exception threshold";
    ExcCount = savedExc;
    SysSeams() = saved;
}

} // namespace

} // namespace qv
