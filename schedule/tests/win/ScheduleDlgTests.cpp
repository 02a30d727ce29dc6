// The schedule dialog runs on the small-window base, behind its guard, and Cancel leaves the
// settings as they were.
#include <gtest/gtest.h>
#include <windows.h>

#include "schedule/win/ScheduleWin.h"
#include "ui/win/SmallWnd.h"

namespace qv {

namespace {
bool gOnBase = false;
void CALLBACK CancelDialog(HWND, UINT, UINT_PTR id, DWORD) {
    HWND dlg = ::FindWindowW(kScheduleDlgClass, nullptr);
    if (!dlg) return;
    ::KillTimer(nullptr, id);
    gOnBase = TSmallWnd::Of(dlg) != nullptr;
    ::PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0);
}
} // namespace

TEST(ScheduleDialog, ItIsOnTheGuardedBaseAndCancelKeepsTheSettings) {
    TSchedulePars p;
    p.taskName = L"probe";
    p.modifier = 3;
    const TSchedulePars before = p;
    gOnBase = false;
    ::SetTimer(nullptr, 0, 50, CancelDialog);
    EXPECT_FALSE(ScheduleDlg(p, nullptr, {L"main"}));
    EXPECT_TRUE(gOnBase);
    EXPECT_EQ(p.modifier, before.modifier);
    EXPECT_EQ(::FindWindowW(kScheduleDlgClass, nullptr), nullptr) << "the dialog is gone";
}

} // namespace qv
