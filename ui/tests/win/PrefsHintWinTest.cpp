// The options hint window under Wine: it comes after the hint pause, as the hint window class,
// translucent and rounded, without taking the foreground, kept on the desktop, and not shown
// again for the option already shown.
#include <windows.h>

#include <gtest/gtest.h>

#include "ui/win/PrefsHint.h"
#include "tools/pngshot/PngShot.h"

namespace qv {

namespace {

TEST(PrefsHintWin, ShowsAfterThePauseAtItsRectangle) {
    HintSettings().HintPause = 150;
    SetHintWindowClass(NewPrefsHint);
    int option = 0;
    PrefsHintData().pval = &option;
    PrefsHintData().title = L"Show keywords after";
    TForm form(nullptr);
    form.SetBounds(50, 50, 300, 200);
    auto* row = new TButton(&form);
    row->SetParent(&form);
    row->SetBounds(10, 10, 200, 25);
    row->SetHint(GetPrefsHintText(31));
    row->SetShowHint(true);
    form.Show();
    ::SetForegroundWindow(form.Handle());
    PumpQueued();
    ::SendMessageW(row->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    PumpQueued();
    EXPECT_EQ(ActiveHintWindow(), nullptr); // not before the pause
    PumpUntil([] { return ActiveHintWindow() != nullptr; });
    THintWindow* hint = ActiveHintWindow();
    ASSERT_NE(hint, nullptr);
    ASSERT_EQ(hint, ActivePrefsHint());
    HWND wnd = hint->Handle();
    EXPECT_TRUE(::IsWindowVisible(wnd));
    EXPECT_NE(::GetForegroundWindow(), wnd);
    EXPECT_FALSE(::GetWindowLongW(wnd, GWL_STYLE) & WS_BORDER);
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(::GetLayeredWindowAttributes(wnd, nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 232);
    HRGN rgn = ::CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(::GetWindowRgn(wnd, rgn), COMPLEXREGION); // the rounded corners
    ::DeleteObject(rgn);
    // Its size is what it measured, with the title's 38 extra pixels.
    RECT wr;
    ::GetWindowRect(wnd, &wr);
    const RECT want = hint->CalcHintRect(HintSettings().MaxWidth, GetPrefsHintText(31));
    EXPECT_EQ(wr.right - wr.left, want.right);
    EXPECT_EQ(wr.bottom - wr.top, want.bottom);
    PrefsHintData().title.clear();
    EXPECT_EQ(hint->CalcHintRect(HintSettings().MaxWidth, GetPrefsHintText(31)).bottom, want.bottom - 20);

    // The same option again: no new show at another place.
    hint->ActivateHintData(RECT{0, 0, 50, 50}, L"other", nullptr);
    RECT again;
    ::GetWindowRect(wnd, &again);
    EXPECT_EQ(again.left, wr.left);
    EXPECT_EQ(again.top, wr.top);

    // Kept on the desktop: a bottom below it moves up by the overhang.
    const int sh = ::GetSystemMetrics(SM_CYSCREEN);
    hint->ActivateHint(RECT{100, sh - 10, 300, sh + 30}, L"low");
    ::GetWindowRect(wnd, &again);
    EXPECT_EQ(again.top, sh - 40);
    EXPECT_EQ(again.bottom, sh);

    ::SendMessageW(row->Handle(), WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(ActiveHintWindow(), nullptr);
    EXPECT_EQ(static_cast<TPrefsHint*>(hint)->pval, nullptr); // asked before hiding
    SetHintWindowClass(nullptr);
    ClearPrefsHintData();
}

} // namespace

} // namespace qv
