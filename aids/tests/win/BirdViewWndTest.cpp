// The bird's view pane docked beside a real EDIT control of 10,000 lines: the picture is made
// from the editor's own paints, rebuilt by scrolling the editor, matches the text's shape (line
// lengths sampled), and pressing or dragging in it scrolls the editor.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "aids/win/BirdViewPan.h"
#include "edit/EditChoice.h"
#include "edit/win/EditChoiceWin.h"
#include "foundation/LogUnit.h"
#include "foundation/SysSeams.h"
#include "foundation/win/Win32Seams.h"
#include "module/CmdHost.h"
#include "tools/pngshot/PngShot.h"
#include "ui/win/SmallWnd.h"

namespace qv {

namespace {

constexpr int kLines = 10000;
// Line i's length in characters: blocks of 25 lines of 0, 12, 24 or 36 characters.
int LenOf(int i) { return ((i / 25) % 4) * 12; }

int Asked = 0;

class BirdViewPane : public ::testing::Test {
protected:
    HWND main = nullptr, edit = nullptr;
    std::unique_ptr<TEditCtrl> ec;
    TBirdViewPan* pan = nullptr;
    TBirdViewWnd* pane = nullptr;
    int lineH = 0, charW = 0;

    void SetUp() override {
        InstallWin32Seams();
        InstallWin32EditAdapters();
        Asked = 0;
        SysSeams().msgBox = [](const std::wstring&, const std::wstring&, unsigned) {
            ++Asked;
            return mb::IdYes;
        };
        main = ::CreateWindowExW(0, L"STATIC", L"bird host", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 20, 20,
                                 760, 560, nullptr, nullptr, nullptr, nullptr);
        edit = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL, 0,
                                 0, 740, 500, main, nullptr, nullptr, nullptr);
        ::SendMessageW(edit, WM_SETFONT, WPARAM(::GetStockObject(ANSI_FIXED_FONT)), TRUE);
        ::SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
        std::wstring text;
        for (int i = 0; i < kLines; ++i) {
            text.append(size_t(LenOf(i)), L'M');
            if (i + 1 < kLines) text += L"\r\n";
        }
        ::SetWindowTextW(edit, text.c_str());
        ec.reset(CreateEditCtrl(ecStandard, edit, nullptr, false));
        ASSERT_NE(ec, nullptr);
        lineH = ec->GetLineHeight();
        HDC dc = ::GetDC(edit);
        HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(ANSI_FIXED_FONT));
        SIZE sz{};
        ::GetTextExtentPoint32W(dc, L"M", 1, &sz);
        ::SelectObject(dc, old);
        ::ReleaseDC(edit, dc);
        charW = sz.cx;
        // The editor windows every pane lookup goes through (the attachment layer's targets).
        DockTargetWindows() = [this] { return std::vector<HWND>{edit}; };
        pan = ShowBirdView(edit, ec.get());
        ASSERT_NE(pan, nullptr);
        pane = pan->View();
        ASSERT_NE(pane, nullptr);
        PumpQueued();
    }
    void TearDown() override {
        ClosePanes(IsPaneOf<TBirdViewPan>, nullptr, L"");
        PumpQueued();
        DockTargetWindows() = nullptr;
        ec.reset();
        if (main) ::DestroyWindow(main);
        SysSeams().msgBox = nullptr;
    }
    int TopLine() const { return int(::SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0)); }
    // The rightmost column of ink in the picture's rows of line i's middle (-1 none). Each page
    // is reduced in blocks from its own top, so a block may fall on the gap between two lines:
    // the row above and below count too.
    int InkEnd(int i) const {
        const TBirdPicture& p = pane->Picture();
        const int mid = (i * lineH + lineH / 2) / pane->Scale();
        int end = -1;
        for (int y = mid - 1; y <= mid + 1; ++y)
            for (int x = 0; x < p.Width(); ++x)
                if ((p.Pixel(x, y) & 0xFF) < 0xE0) end = std::max(end, x);
        return end;
    }
};

} // namespace

namespace {
// A target whose one floating pane sits over the editor.
class TFloatingPaneHost : public TCmdHost {
public:
    HWND pane = nullptr;
    int hides = 0, shows = 0;
    void ShowFloatingPanes(bool show) override {
        ++(show ? shows : hides);
        ::ShowWindow(pane, show ? SW_SHOWNA : SW_HIDE);
    }
};
} // namespace

TEST_F(BirdViewPane, FloatingPanesOverTheEditorStayOutOfThePicture) {
    // A black pane over the text's first lines, which are empty.
    HWND floating = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_BLACKRECT, 40, 2 * lineH, 200,
                                      4 * lineH, edit, nullptr, nullptr, nullptr);
    ASSERT_TRUE(floating);
    const int scale = pane->Scale();
    auto ink = [&] {
        const TBirdPicture& p = pane->Picture();
        int n = 0;
        for (int y = 2 * lineH / scale + 2; y < 6 * lineH / scale - 2 && y < p.Height(); ++y)
            for (int x = 40 / scale + 2; x < 240 / scale - 2 && x < p.Width(); ++x)
                if ((p.Pixel(x, y) & 0xFF) < 0x80) ++n;
        return n;
    };
    auto capture = [&] {
        pane->Clear();
        ::InvalidateRect(edit, nullptr, TRUE);
        ::UpdateWindow(edit); // the editor, then the pane over it, paint
        pane->Capture();      // what the editor's window shows now, the pane's pixels among it
    };
    capture();
    EXPECT_GT(ink(), 0) << "with no target to ask, the pane is in the picture";
    TFloatingPaneHost host;
    host.pane = floating;
    PublishCmdHost(uintptr_t(edit), &host);
    capture();
    EXPECT_EQ(ink(), 0) << "the target's panes are hidden while the picture is taken";
    EXPECT_GE(host.hides, 1);
    EXPECT_EQ(host.shows, host.hides);
    EXPECT_TRUE(::IsWindowVisible(floating)) << "and shown again";
    // A WPF text view: the paints the hiding and showing cause start no capture of their own.
    ec->code = ecWpfEdit;
    const int before = host.hides;
    pane->Clear();
    ::InvalidateRect(edit, nullptr, TRUE);
    ::UpdateWindow(edit);
    PumpUntil([] { return false; }, 400);
    EXPECT_EQ(host.hides, before + 1) << "one capture, 50 ms after the paint";
    EXPECT_EQ(ink(), 0);
    ec->code = ecStandard;
    WithdrawCmdHost(&host);
    ::DestroyWindow(floating);
}

TEST_F(BirdViewPane, TheRebuiltPictureHasTheShapeOfTheText) {
    ASSERT_GT(lineH, 0);
    ASSERT_GT(charW, 0);
    EXPECT_NE(TSmallWnd::Of(pane->Handle()), nullptr) << "the pane answers through the guarded small-window base";
    ASSERT_TRUE(pane->Rebuild(true));
    EXPECT_EQ(Asked, 1) << "a rebuild of more than 4000 lines asks first";
    const TBirdPicture& p = pane->Picture();
    // As high as the text (its lines and one page) at a quarter of the size.
    EXPECT_NEAR(p.Height(), (kLines - 1) * lineH / 4 + 500 / 4, 4);
    EXPECT_EQ(TopLine(), 0) << "the editor is back where it was";
    int checked = 0, wrong = 0;
    std::string first;
    for (int i = 3; i < kLines; i += 97) {
        if (i % 25 == 0 || i % 25 == 24) continue; // block borders share rows with a neighbour
        const int want = LenOf(i) ? (LenOf(i) * charW) / 4 : -1;
        const int got = InkEnd(i);
        ++checked;
        const bool ok = want < 0 ? got < 0 : got >= want - 3 && got <= want + 3;
        if (!ok && ++wrong <= 8)
            first += "line " + std::to_string(i) + ": ink to " + std::to_string(got) + ", text to " +
                     std::to_string(want) + "; ";
    }
    EXPECT_GT(checked, 80);
    EXPECT_EQ(wrong, 0) << first;
    RECT wr{};
    ::GetWindowRect(main, &wr);
    ::InvalidateRect(pane->Handle(), nullptr, FALSE);
    PumpUntil([&] { return ::GetUpdateRect(pane->Handle(), nullptr, FALSE) == FALSE; });
    EXPECT_TRUE(SaveScreenPng((std::filesystem::temp_directory_path() / "qv_birdview.png").wstring(), wr));
    // A text that is not rebuilt again: no is the answer, and the picture stays.
    SysSeams().msgBox = [](const std::wstring&, const std::wstring&, unsigned) { return mb::IdNo; };
    EXPECT_FALSE(pane->Rebuild(true));
    EXPECT_EQ(p.Height() > 0, true);
}

TEST_F(BirdViewPane, EditorPaintsAreCapturedWhereTheyShowAndTheFrameFollows) {
    pane->Clear();
    ::SendMessageW(edit, EM_LINESCROLL, 0, 6000);
    ::UpdateWindow(edit);
    PumpQueued();
    const TBirdFrame& f = pane->Frame();
    EXPECT_NEAR(f.y, 6000 * lineH / 4, 2);
    EXPECT_NEAR(f.h, 500 / 4, 2);
    const int stripe = f.y / std::max(1, pane->Picture().Height() / std::max(1, pane->Picture().StripeCount()));
    EXPECT_GE(pane->Picture().StripeCount(), 1);
    (void)stripe;
    // The captured page carries the shape of its lines; the rest of the picture is blank.
    for (int i : {6003, 6020, 6030, 6040}) {
        const int want = LenOf(i) ? (LenOf(i) * charW) / 4 : -1;
        const int got = InkEnd(i);
        if (want < 0)
            EXPECT_LT(got, 0) << i;
        else
            EXPECT_NEAR(got, want, 3) << i;
    }
    EXPECT_LT(InkEnd(1030), 0) << "a page never shown is blank";
    // Auto scroll keeps the frame in the pane.
    RECT cr{};
    ::GetClientRect(pane->Handle(), &cr);
    EXPECT_GE(f.y, pane->Offset());
    EXPECT_LE(f.y + f.h, pane->Offset() + cr.bottom);
}

TEST_F(BirdViewPane, PressingAndDraggingScrollTheEditor) {
    ASSERT_TRUE(pane->Rebuild(true));
    const TBirdFrame f0 = pane->Frame();
    auto at = [&](int picY) {
        return MAKELPARAM(TBirdViewWnd::kPicX + 10, picY - pane->Offset() + TBirdViewWnd::kPicY);
    };
    // Drag the frame down by 60 picture rows: the editor follows by about 60 * 4 / lineH lines.
    const int grab = f0.y + f0.h / 2;
    ::SendMessageW(pane->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at(grab));
    EXPECT_EQ(TopLine(), 0) << "a press inside the frame scrolls nothing";
    for (int d = 10; d <= 60; d += 10) ::SendMessageW(pane->Handle(), WM_MOUSEMOVE, MK_LBUTTON, at(grab + d));
    ::SendMessageW(pane->Handle(), WM_LBUTTONUP, 0, at(grab + 60));
    PumpQueued();
    const int want = 60 * 4 / lineH;
    EXPECT_NEAR(TopLine(), want, 2);
    EXPECT_NEAR(pane->Frame().y, f0.y + 60, 4) << "the capture after the scroll moved the frame";
    // A press far below the frame puts that place in the editor's middle.
    const int y = pane->Picture().Height() / 2;
    ::SendMessageW(pane->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at(y));
    ::SendMessageW(pane->Handle(), WM_LBUTTONUP, 0, at(y));
    PumpQueued();
    const int linePer = 500 / lineH + 1;
    const int mid = TopLine() + linePer / 2;
    EXPECT_NEAR(mid, kLines / 2 + linePer / 2, linePer);
}

// A WPF text view paints in layers: its picture is taken 50 ms after its paint. In a dim
// editor a press below the frame goes a page further down.
TEST_F(BirdViewPane, TheEditorsKindTimesTheCaptureAndMovesAPress) {
    ec->code = ecWpfEdit;
    pane->Clear();
    ::InvalidateRect(edit, nullptr, TRUE);
    ::UpdateWindow(edit);
    EXPECT_EQ(pane->Picture().Height(), 0) << "not at the paint";
    PumpUntil([&] { return pane->Picture().Height() > 0; });
    EXPECT_GT(pane->Picture().Height(), 0) << "but on the timer";

    const TRect client = ec->ClientRect();
    const int linePer = (client.bottom - client.top) / lineH + 1;
    auto pressAtMiddle = [&](TEditCode code) {
        ec->code = code;
        ::SendMessageW(edit, EM_LINESCROLL, 0, -TopLine());
        ::UpdateWindow(edit);
        pane->Capture();
        const int y = pane->Picture().Height() / 2;
        const LPARAM at = MAKELPARAM(TBirdViewWnd::kPicX + 10, y - pane->Offset() + TBirdViewWnd::kPicY);
        ::SendMessageW(pane->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        ::SendMessageW(pane->Handle(), WM_LBUTTONUP, 0, at);
        PumpQueued();
        return TopLine();
    };
    ASSERT_TRUE(pane->Rebuild(true));
    const int plain = pressAtMiddle(ecStandard);
    EXPECT_GT(plain, 0);
    EXPECT_EQ(pressAtMiddle(ecDimEdit), plain + linePer);
    ec->code = ecStandard;
}

} // namespace qv
