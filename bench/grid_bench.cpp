// Results grid: time per frame of scrolling a result of one million rows (one line, a page, a
// wheel notch, Ctrl+End / Ctrl+Home, thumb drags), and the time from a result's first block of
// rows in hand to the grid's first paint (Windows; run under Wine with a display). Beside the
// wall clock each line tells the window thread's processor time a frame. The results
// are filled in memory; a fetch streams its first block into the same store.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "exec/results/tests/GridFixture.h"
#include "exec/results/win/TablePan.h"
#include "ui/win/PanWnd.h"

using namespace qv;

namespace {

using Clock = std::chrono::steady_clock;

// Processor time of this (the window) thread so far, in ms: what a frame cost this process,
// which other programs' load on the machine does not lengthen. Windows counts it in clock
// ticks, so only the mean over many frames is told.
double ThreadCpuMs() {
    FILETIME c, e, k, u;
    if (!::GetThreadTimes(::GetCurrentThread(), &c, &e, &k, &u)) return 0;
    auto ms = [](const FILETIME& f) { return double((std::uint64_t(f.dwHighDateTime) << 32) | f.dwLowDateTime) / 1e4; };
    return ms(k) + ms(u);
}

struct TFrames {
    std::vector<double> ms;
    double cpuMs = 0; // the thread's processor time over all frames
};

void Report(const char* what, TFrames& f) {
    std::vector<double>& ms = f.ms;
    std::sort(ms.begin(), ms.end());
    const double p50 = ms[ms.size() / 2], p99 = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    std::printf("%-40s n %5zu  p50 %7.2f ms  p99 %7.2f ms  thread CPU %6.2f ms a frame\n", what, ms.size(), p50, p99,
                f.cpuMs / double(ms.size()));
}

template <class F>
TFrames Frames(int n, F frame) {
    TFrames f;
    const double c0 = ThreadCpuMs();
    for (int i = 0; i < n; ++i) {
        const auto t0 = Clock::now();
        frame(i);
        f.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    f.cpuMs = ThreadCpuMs() - c0;
    return f;
}

std::unique_ptr<TTableData> Result(int rows) {
    auto t = std::make_unique<TTableData>(nullptr);
    GridAddCol(*t, L"id", rsINT32, L"int4", false);
    GridAddCol(*t, L"name", rsWCHAR, L"varchar(40)", false);
    GridAddCol(*t, L"amount", rsDOUBLE, L"float8", true);
    GridAddCol(*t, L"note", rsWCHAR, L"text", true);
    GridAddCol(*t, L"created", rsDATETIME, L"timestamp", true);
    for (int i = 0; i < rows; ++i)
        GridAddRow(*t, {TVariant(std::int32_t(i + 1)), TVariant(L"customer " + std::to_wstring(i % 977)),
                        i % 11 ? TVariant(i * 1.25) : TVariant(),
                        i % 3 ? TVariant(std::wstring(L"a note of some length")) : TVariant(),
                        TVariant::DateTime(40000.0 + i / 1000.0)});
    return t;
}

void Key(HWND w, WPARAM vk, bool ctrl) {
    BYTE ks[256] = {};
    ::GetKeyboardState(ks);
    ks[VK_CONTROL] = ctrl ? 0x80 : 0;
    ::SetKeyboardState(ks);
    ::SendMessageW(w, WM_KEYDOWN, vk, 0);
    ks[VK_CONTROL] = 0;
    ::SetKeyboardState(ks);
}

} // namespace

int main() {
    HWND parent = ::CreateWindowExW(0, L"STATIC", L"bench", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0,
                                    960, 680, nullptr, nullptr, nullptr, nullptr);
    // First block to first paint: a result of 200 rows (the fetch's first block) bound and shown.
    TFrames first;
    for (int i = 0; i < 30; ++i) {
        auto block = Result(200);
        const double c0 = ThreadCpuMs();
        const auto t0 = Clock::now();
        TTablePan* p = CreateTablePan(std::move(block), parent);
        ::UpdateWindow(PanWindow(p));
        first.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        first.cpuMs += ThreadCpuMs() - c0;
        TPanWnd::Free(p);
    }

    const auto f0 = Clock::now();
    auto big = Result(1000000);
    const double fillMs = std::chrono::duration<double, std::milli>(Clock::now() - f0).count();
    TTablePan* p = CreateTablePan(std::move(big), parent);
    HWND w = PanWindow(p);
    ::UpdateWindow(w);
    auto repaint = Frames(300, [&](int) {
        ::InvalidateRect(w, nullptr, FALSE);
        ::UpdateWindow(w);
    });
    p->OnDrawCell = [](TPanNode*, TPaintCanvas&, const wchar_t*, bool, int, int, bool& d) { d = false; };
    auto noText = Frames(300, [&](int) {
        ::InvalidateRect(w, nullptr, FALSE);
        ::UpdateWindow(w);
    });
    p->OnDrawCell = nullptr;
    auto rebind = Frames(1000, [&](int i) { p->SetData(i * 997); });
    auto line = Frames(1000, [&](int i) {
        p->SetScroll(i < 500 ? stDown : stUp, i < 500 ? 1.0f : -1.0f);
        ::UpdateWindow(w);
    });
    auto page = Frames(400, [&](int i) {
        Key(w, i < 200 ? VK_NEXT : VK_PRIOR, false);
        ::UpdateWindow(w);
    });
    auto wheel = Frames(400, [&](int i) {
        ::SendMessageW(w, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(i % 2 ? WHEEL_DELTA : -WHEEL_DELTA)), 0);
        ::UpdateWindow(w);
    });
    auto ends = Frames(200, [&](int i) {
        Key(w, i % 2 ? VK_HOME : VK_END, true);
        ::UpdateWindow(w);
    });
    std::mt19937 rnd(7);
    auto thumb = Frames(400, [&](int) {
        p->SetScroll(stScrollV, std::uniform_real_distribution<float>(0, 1)(rnd));
        ::UpdateWindow(w);
    });
    std::printf("results grid, 960 x 680, %d row nodes, 5 columns\n", p->RowNodes());
    Report("first block (200 rows) to first paint", first);
    std::printf("%-40s %.0f ms (filling the store, not the grid)\n", "1,000,000 rows filled in memory", fillMs);
    Report("1M rows: repaint in place", repaint);
    Report("1M rows: repaint, cells without text", noText);
    Report("1M rows: rebind to another row (no paint)", rebind);
    Report("1M rows: scroll one line", line);
    Report("1M rows: Page Down / Page Up", page);
    Report("1M rows: wheel notch", wheel);
    Report("1M rows: Ctrl+End / Ctrl+Home", ends);
    Report("1M rows: thumb drag to a random place", thumb);
    TPanWnd::Free(p);
    ::DestroyWindow(parent);
    return 0;
}
