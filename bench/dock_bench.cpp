// Docking: how long the host's own resize takes when dock panes follow it. A stand-in host
// frame whose layout puts its editor over the whole client area on every resize is resized
// back and forth; p50/p99 of the resize with a bottom, a left and a right dock pane at the
// editor, against the same frame with nothing docked in the same run, and the time a dock
// pane takes to dock and to hide (Windows; run under Wine with a display).
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ui/Docking.h"
#include "ui/IniFile.h"
#include "ui/win/DockPan.h"
#include "ui/win/DockablePan.h"

namespace qv {

namespace {

using Clock = std::chrono::steady_clock;

class TBenchPane : public TDockablePan {
public:
    using TDockablePan::TDockablePan;
    std::wstring PaneClassName() const override { return L"TBenchPane"; }
};

LRESULT CALLBACK HostProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_SIZE)
        if (HWND ed = ::GetDlgItem(w, 101)) ::MoveWindow(ed, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
    return ::DefWindowProcW(w, m, wp, lp);
}

void Pump() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

void Report(const char* what, std::vector<double> us) {
    std::sort(us.begin(), us.end());
    const double p50 = us[us.size() / 2], p99 = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    std::printf("%-44s n %5zu  p50 %8.1f us  p99 %8.1f us\n", what, us.size(), p50, p99);
}

template <class F>
std::vector<double> Times(int n, F f) {
    std::vector<double> us;
    for (int i = 0; i < n; ++i) {
        const auto t0 = Clock::now();
        f(i);
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    return us;
}

// The frame resized between two sizes, painted after each step as the user would see it.
std::vector<double> Resizes(HWND frame, int n) {
    return Times(n, [&](int i) {
        ::SetWindowPos(frame, nullptr, 0, 0, i % 2 ? 900 : 760, i % 2 ? 640 : 560, SWP_NOMOVE | SWP_NOZORDER);
        ::RedrawWindow(frame, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        Pump();
    });
}

} // namespace

} // namespace qv

using namespace qv;

int main() {
    const std::filesystem::path ini = std::filesystem::temp_directory_path() / "qv_dock_bench.ini";
    std::filesystem::remove(ini);
    SetPaneFormsIniFileName(ini.wstring());
    DockGlobals().stateLocked = true;

    WNDCLASSW wc{};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QvDockBenchHost";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    ::RegisterClassW(&wc);
    HWND frame = ::CreateWindowExW(0, wc.lpszClassName, L"dock bench", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 760,
                                   560, nullptr, nullptr, wc.hInstance, nullptr);
    RECT c{};
    ::GetClientRect(frame, &c);
    HWND editor = ::CreateWindowExW(0, L"EDIT", L"select * from emp", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0,
                                    c.right, c.bottom, frame, reinterpret_cast<HMENU>(101), nullptr, nullptr);
    ::ShowWindow(frame, SW_SHOWNOACTIVATE);
    Pump();

    constexpr int n = 400;
    const std::vector<double> bare = Resizes(frame, n);

    std::vector<double> dockTimes, hideTimes;
    TBenchPane* panes[3] = {};
    const std::int32_t codes[3] = {dcEdBottom, dcEdLeft, dcEdRight};
    for (int i = 0; i < 3; ++i)
        dockTimes.push_back(Times(1, [&](int) {
            panes[i] = TDockablePan::CreateNew<TBenchPane>(L"Results " + std::to_wstring(i), L"", nullptr, editor, 1, 0,
                                                           codes[i]);
            Pump();
        })[0]);
    const std::vector<double> docked = Resizes(frame, n);
    TDockPan* bottom = FindDockPan(editor, dcEdBottom);
    const std::vector<double> toggles = Times(200, [&](int i) {
        bottom->Show(i % 2 != 0);
        Pump();
    });

    std::printf("host frame resize, 760 x 560 <-> 900 x 640, editor filling the client area\n");
    Report("resize, nothing docked", bare);
    Report("resize, bottom + left + right dock panes", docked);
    Report("dock a new pane (bottom, left, right)", dockTimes);
    Report("hide / show the bottom dock pane", toggles);
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("ratio resize p50 docked/bare %.2f\n", median(docked) / median(bare));

    CloseDockPans(editor, false);
    ::DestroyWindow(frame);
    SetPaneFormsIniFileName({});
    std::filesystem::remove(ini);
    (void)panes;
    return 0;
}
