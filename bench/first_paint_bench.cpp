// A query's first rows to its tab's first paint, end to end (Windows; run under Wine with a
// display and the test servers, build/servers/env.sh sourced): a worker thread runs the
// execution display's Show on PostgreSQL while this thread is the target window's thread,
// showing the display's queue when asked as the target does. Measured from the moment the
// first rows are in the client (the display's first progress call, after its first round of
// 16 rows) to the end of the first WM_PAINT of the result tab, and, for comparison, to the
// fetch's end. Each run's statement returns 200,000 rows.
//
// The tab paints its first rows while the display's message is being handled (the display
// calls UpdateWindow as soon as the tab is made), so the end of that WM_PAINT is caught by a
// hook on the window procedure's return; the moment the message's handler gives the thread
// back (it goes on taking the blocks that came meanwhile) is told on a line of its own.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <numeric>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "db/PgNative.h"
#include "exec/worker/TableShow.h"
#include "db/DbUnit.h"
#include "exec/results/win/TablePan.h"
#include "exec/worker/ExecProtocol.h"
#include "exec/worker/win/TableShowWin.h"
#include "foundation/PtrRegistry.h"
#include "foundation/win/Win32Seams.h"
#include "ui/win/DockablePan.h"
#include "ui/win/PanWnd.h"

using namespace qv;

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// Processor time of this (the window) thread so far, in ms. Windows counts it in clock ticks:
// the mean over the runs is told.
double ThreadCpuMs() {
    FILETIME c, e, k, u;
    if (!::GetThreadTimes(::GetCurrentThread(), &c, &e, &k, &u)) return 0;
    auto ms = [](const FILETIME& f) { return double((std::uint64_t(f.dwHighDateTime) << 32) | f.dwLowDateTime) / 1e4; };
    return ms(k) + ms(u);
}

void Report(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    const double p50 = ms[ms.size() / 2], p99 = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    std::printf("%-46s n %3zu  p50 %8.2f ms  p99 %8.2f ms  max %8.2f ms\n", what, ms.size(), p50, p99, ms.back());
}

// The target window: shows a display's queue (cmdShowResults, posted or sent) and lets new
// panes float (the bench has no editor to dock at).
LRESULT CALLBACK TargetProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_COMMAND && LOWORD(wp) == cmdShowResults) {
        if (auto* ts = static_cast<TTableShow*>(CookieObject(TCookie(lp), TPtrKind::ExecDisplay)))
            ts->ShowResults(false, false);
        return 1;
    }
    if (m == wmDockNoDock) return 1;
    return ::DefWindowProcW(w, m, wp, lp);
}

bool IsResultTab(HWND w) { return w && dynamic_cast<TTablePan*>(GetPan(w)) != nullptr; }

// The end of the first WM_PAINT a result tab handled since the run began, and the window
// thread's processor time then; sent paints (UpdateWindow) and dispatched ones alike.
Clock::time_point tabPaintedAt{};
double tabPaintedCpu = 0;
bool watchPaint = false;

LRESULT CALLBACK PaintReturnHook(int code, WPARAM wp, LPARAM lp) {
    if (code == HC_ACTION && watchPaint) {
        const auto* c = reinterpret_cast<const CWPRETSTRUCT*>(lp);
        if (c->message == WM_PAINT && IsResultTab(c->hwnd)) {
            tabPaintedAt = Clock::now();
            tabPaintedCpu = ThreadCpuMs();
            watchPaint = false;
        }
    }
    return ::CallNextHookEx(nullptr, code, wp, lp);
}

std::wstring Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::wstring(v, v + std::strlen(v)) : std::wstring();
}

// The test servers' PostgreSQL, as scripts/servers.sh describes it in env.sh.
TDbConnInfo PgServer() {
    TDbConnInfo c;
    c.dbType = dbPostgre;
    c.dcType = dcPgLib;
    c.srvName = Env("QV_PG_HOST");
    c.srvPort = std::atoi(std::getenv("QV_PG_PORT") ? std::getenv("QV_PG_PORT") : "0");
    c.userName = Env("QV_PG_USER");
    c.userPswd = Env("QV_PG_PSWD");
    c.dbName = Env("QV_PG_DB");
    return c;
}

} // namespace

int main() {
    InstallWin32Seams();
    InstallExecDisplayWin();
    WNDCLASSW wc{};
    wc.lpfnWndProc = TargetProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QvFirstPaintTarget";
    ::RegisterClassW(&wc);
    HWND target = ::CreateWindowExW(0, wc.lpszClassName, L"target", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900, 600,
                                    nullptr, nullptr, wc.hInstance, nullptr);
    TPGNative m{dbPostgre};
    if (!m.Connect(PgServer())) {
        std::fprintf(stderr, "no PostgreSQL server (source build/servers/env.sh): %ls\n", m.lastError.c_str());
        return 1;
    }
    const wchar_t* sql = L"select g, repeat('x', 40) as t, g * 1.5 as f from generate_series(1, 200000) g";
    HHOOK hook = ::SetWindowsHookExW(WH_CALLWNDPROCRET, PaintReturnHook, nullptr, ::GetCurrentThreadId());
    if (!hook) {
        std::fprintf(stderr, "the paint hook could not be set\n");
        return 1;
    }
    std::vector<double> firstPaint, firstTab, threadFree, wholeFetch, paintCpu;
    for (int run = 0; run < 10; ++run) {
        tabPaintedAt = {};
        watchPaint = true;
        auto show = TTableShow::ShowBegin(nullptr, true, target, true);
        std::atomic<int64_t> firstRowsAt{0};
        show->OnRowsFetched = [&](int) {
            int64_t none = 0;
            firstRowsAt.compare_exchange_strong(none, Clock::now().time_since_epoch().count());
        };
        std::atomic<bool> done{false};
        Clock::time_point doneAt{};
        std::thread worker([&] {
            show->Show(m, sql, L"bench", L"", 0, 0);
            doneAt = Clock::now();
            done = true;
            ::PostMessageW(target, WM_NULL, 0, 0);
        });
        // tabAt: the message that made the tab has been handled and the thread is free again.
        Clock::time_point painted{}, tabAt{};
        // The window thread's processor time from its first message after the first rows (it
        // waited for messages until then) to the end of the first paint.
        double cpuFrom = -1, cpuTo = -1;
        MSG msg;
        while (!done || ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!::GetMessageW(&msg, nullptr, 0, 0)) break;
            if (cpuFrom < 0 && firstRowsAt.load() != 0) cpuFrom = ThreadCpuMs();
            const bool tabPaint = msg.message == WM_PAINT && IsResultTab(msg.hwnd);
            ::DispatchMessageW(&msg);
            if (tabAt == Clock::time_point{} && show->firstTab) tabAt = Clock::now();
            // Painted: a WM_PAINT of the tab went through, or the tab painted itself while a
            // message was handled (it is visible and has nothing left to paint).
            if (painted == Clock::time_point{} && tabPaintedAt != Clock::time_point{}) {
                painted = tabPaintedAt;
                cpuTo = tabPaintedCpu;
            } else if (painted == Clock::time_point{} &&
                       (tabPaint || (show->firstTab && ::IsWindowVisible(show->firstTab) &&
                                     !::GetUpdateRect(show->firstTab, nullptr, FALSE)))) {
                painted = Clock::now(); // painted without a WM_PAINT the hook saw
                cpuTo = ThreadCpuMs();
            }
        }
        worker.join();
        show->ShowEnd(false);
        const Clock::time_point first{Clock::duration(firstRowsAt.load())};
        if (painted != Clock::time_point{} && firstRowsAt.load() != 0) {
            firstPaint.push_back(Ms(first, painted));
            firstTab.push_back(Ms(first, tabAt));
            wholeFetch.push_back(Ms(first, doneAt));
            paintCpu.push_back(cpuFrom >= 0 && cpuTo >= cpuFrom ? cpuTo - cpuFrom : 0);
            std::printf("run %d: first paint %.1f ms, thread free %.1f ms, fetch ended %.1f ms\n", run,
                        firstPaint.back(), firstTab.back(), wholeFetch.back());
            std::fflush(stdout);
        }
        ClosePanes(IsPaneOf<TTablePan>, target, L"");
        show.reset();
        MSG drain;
        while (::PeekMessageW(&drain, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&drain);
    }
    if (firstPaint.empty()) {
        std::fprintf(stderr, "no tab was painted\n");
        return 1;
    }
    std::printf("PostgreSQL, 200,000 rows x 3 columns, result tab 900 x 600\n");
    Report("first rows in the client -> tab's first paint", firstPaint);
    Report("first rows -> that message handled, thread free", firstTab);
    Report("first rows in the client -> fetch ended", wholeFetch);
    std::printf("window thread's processor time, first rows to first paint: %.1f ms a run (mean of %zu)\n",
                std::accumulate(paintCpu.begin(), paintCpu.end(), 0.0) / double(paintCpu.size()), paintCpu.size());
    ::UnhookWindowsHookEx(hook);
    return 0;
}
