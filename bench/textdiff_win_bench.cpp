// The "File Differences" window's first paint over two 100,000-line texts with 1 % of their
// lines changed (Windows; run under Wine with a display): from creating the window to the end
// of its first paint, the compare included (goal <= 0.5 s), beside a plain multi-line edit box
// shown with the left text alone in the same run.
// bench_textdiff_win [--lines N] [--runs N]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "scs/win/FileDiffForm.h"

using namespace qv;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

void Pump() {
    MSG m;
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&m);
        ::DispatchMessageW(&m);
    }
}

} // namespace

int main(int argc, char** argv) {
    int lines = 100000, runs = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--lines")) lines = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--runs")) runs = std::atoi(argv[i + 1]);
    }
    std::wstring a, b;
    for (int i = 0; i < lines; ++i) {
        const std::wstring l = L"select id, name from sales.orders where id = " + std::to_wstring(i) + L";\r\n";
        a += l;
        b += i % 100 == 50 ? L"select id, name from sales.orders where id = " + std::to_wstring(i) + L" and x = 1;\r\n"
                           : l;
    }
    double best = 1e9, peer = 1e9;
    for (int run = 0; run < runs; ++run) {
        const auto t0 = Clock::now();
        auto* f = new TfmSCSRepFileDiff(nullptr);
        f->Show();
        f->LayoutControls();
        f->DoCompareText(a, b, false);
        ::RedrawWindow(f->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        best = std::min(best, Ms(t0, Clock::now()));
        std::printf("  run %d: %zu rows, %zu changes\n", run + 1, f->diff.rows.size(), f->diff.changes.size());
        f->Close();
        Pump();

        const auto t1 = Clock::now();
        HWND e = ::CreateWindowExW(0, L"EDIT", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE | ES_MULTILINE | WS_VSCROLL, 0, 0,
                                   820, 520, nullptr, nullptr, nullptr, nullptr);
        ::SendMessageW(e, EM_SETLIMITTEXT, 0, 0);
        ::SetWindowTextW(e, a.c_str());
        ::RedrawWindow(e, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        peer = std::min(peer, Ms(t1, Clock::now()));
        ::DestroyWindow(e);
        Pump();
    }
    std::printf(
        "first paint of the compare of %d lines: %.1f ms (goal <= 500); an edit box with the left text: %.1f ms\n",
        lines, best, peer);
    return 0;
}
