// Painted pane of 10,000 rows: time per frame of a full repaint and of a one-line scroll,
// against the system list box holding the same rows in the same run (Windows only).
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "ui/Pan.h"
#include "ui/win/PanWnd.h"

namespace qv {

namespace {

// One line of text as a pane node. The node owns its string, because painting hands out a bare
// pointer into it.
struct TRow : TPanNode {
    std::wstring text;
    TRow(std::uint32_t c, TPNGroup* p, TPNData d, std::wstring t) : TPanNode(c, p, d), text(std::move(t)) {
        // The row height follows the pane's character height plus 2, so a larger font gives fewer
        // visible rows and cheaper frames.
        Resize(380, pan->charSize.y + 2);
    }
    // Only fills in what to draw and leaves the drawing to the base class. The text is passed by
    // pointer and length, so it must stay unchanged until the base call returns.
    void _Paint(TPaintData& pd) override {
        pd.pntType = ptTxtRect;
        pd.pntData = text.c_str();
        pd.size = static_cast<std::int32_t>(text.size());
        pd.offsH = 4;
        TPanNode::_Paint(pd);
    }
};

using Clock = std::chrono::steady_clock;

// Sorts the caller's samples in place, and main relies on that when it reads the medians for the
// ratios. Needs at least one sample.
void Report(const char* what, std::vector<double>& us) {
    std::sort(us.begin(), us.end());
    // With 300 samples p50 is element 150 and p99 element 297; with 1000 they are 500 and 990.
    const double p50 = us[us.size() / 2], p99 = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    std::printf("%-34s frames %5zu  p50 %8.1f us  p99 %8.1f us\n", what, us.size(), p50, p99);
}

// Times each call on its own. The callback must finish its painting before it returns, or the cost
// falls outside the sample.
template <class F>
std::vector<double> Frames(int n, F frame) {
    std::vector<double> us;
    for (int i = 0; i < n; ++i) {
        const auto t0 = Clock::now();
        frame(i);
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    return us;
}

} // namespace

} // namespace qv

using namespace qv;

int main() {
    HWND parent = ::CreateWindowExW(0, L"STATIC", L"bench", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 440, 640,
                                    nullptr, nullptr, nullptr, nullptr);
    ::ShowWindow(parent, SW_SHOWNOACTIVATE);
    TPan* pan = TPanWnd::Create<TPan>(parent, 1, 0);
    HWND pw = PanWindow(pan);
    pan->Resize(400, 600);
    for (int i = 0; i < 10000; ++i)
        pan->root->AddKid<TRow>(0, PNDataInt(i), L"Row " + std::to_wstring(i) + L"  EMPLOYEES.LAST_NAME");
    pan->AddScrollBars(0, 0, 0, true);
    pan->Refresh(false);
    pan->Show(true);
    ::UpdateWindow(pw);

    // LBS_NOINTEGRALHEIGHT keeps the box at the full 600 pixels instead of shrinking it to whole
    // rows, so both windows cover the same area.
    HWND lb = ::CreateWindowExW(0, L"LISTBOX", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, 0, 0,
                                400, 600, parent, nullptr, nullptr, nullptr);
    ::SendMessageW(lb, WM_SETREDRAW, FALSE, 0);
    for (int i = 0; i < 10000; ++i)
        ::SendMessageW(lb, LB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>((L"Row " + std::to_wstring(i) + L"  EMPLOYEES.LAST_NAME").c_str()));
    ::SendMessageW(lb, WM_SETREDRAW, TRUE, 0);
    ::ShowWindow(lb, SW_HIDE);

    // InvalidateRect only marks the area; UpdateWindow sends WM_PAINT at once, which puts the
    // painting inside the timed call.
    auto repaint = Frames(300, [&](int) {
        ::InvalidateRect(pw, nullptr, FALSE);
        ::UpdateWindow(pw);
    });
    // 500 steps down, then 500 up: far from the end of 10,000 rows, so no step is spent against
    // the bottom.
    auto scroll = Frames(1000, [&](int i) {
        pan->SetScroll(i < 500 ? stDown : stUp, i < 500 ? 1.0f : -1.0f);
        ::UpdateWindow(pw);
    });
    // Even frames turn the wheel down and odd ones up, starting with down because the pane is at
    // its top.
    auto wheel = Frames(300, [&](int i) {
        ::SendMessageW(pw, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(i % 2 ? WHEEL_DELTA : -WHEEL_DELTA)), 0);
        ::UpdateWindow(pw);
    });
    // Both windows occupy the same place in the parent, so just one is shown while it is measured.
    pan->Hide();
    ::ShowWindow(lb, SW_SHOWNA);
    auto lbRepaint = Frames(300, [&](int) {
        ::InvalidateRect(lb, nullptr, FALSE);
        ::UpdateWindow(lb);
    });
    auto lbScroll = Frames(1000, [&](int i) {
        ::SendMessageW(lb, WM_VSCROLL, i < 500 ? SB_LINEDOWN : SB_LINEUP, 0);
        ::UpdateWindow(lb);
    });
    std::printf("pane of 10,000 rows, 400 x 600\n");
    Report("pane repaint", repaint);
    Report("pane scroll one line", scroll);
    Report("pane wheel notch (3 lines)", wheel);
    Report("system list box repaint", lbRepaint);
    Report("system list box scroll one line", lbScroll);
    // Valid only after the Report calls above, which sorted these vectors; the middle element is
    // then the median.
    std::printf("ratio repaint p50 pane/list box %.2f, scroll %.2f\n",
                repaint[repaint.size() / 2] / lbRepaint[lbRepaint.size() / 2],
                scroll[scroll.size() / 2] / lbScroll[lbScroll.size() / 2]);
    TPanWnd::Free(pan);
    ::DestroyWindow(parent);
    return 0;
}
