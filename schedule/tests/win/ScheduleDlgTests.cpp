// The schedule dialog runs on the small-window base, behind its guard, and Cancel leaves the
// settings as they were.
#include <gtest/gtest.h>
#include <windows.h>

#include "foundation/TextCodec.h"
#include "schedule/win/ScheduleWin.h"
#include "tools/pngshot/PngShot.h"
#include "ui/win/SmallWnd.h"

#include <filesystem>
#include <random>
#include <thread>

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
// The dialog's reason for refusing a value: its text label that reads as a sentence.
BOOL CALLBACK TakeRefusal(HWND c, LPARAM l) {
    wchar_t t[256] = L"";
    ::GetWindowTextW(c, t, 256);
    if (::GetDlgCtrlID(c) == -1 && std::wstring(t).find(L".") != std::wstring::npos)
        *reinterpret_cast<std::wstring*>(l) = t;
    return TRUE;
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

// A monthly schedule by week and weekday shows in the dialog's fields and comes back the same
// through OK; the day of the month in place of the week, and a weekly schedule's days, Monday 1.
TEST(ScheduleDialog, MonthlyByWeekdayAndWeeklyDaysGoThroughTheFields) {
    struct Case {
        int kindIndex; // Once, Daily, Weekly, Monthly
        const wchar_t *days, *months;
        int week, weekday;
        TScheduleKind kind;
        int modifier, gotDays, gotMonths;
    } cases[] = {
        {3, L"", L"1,7", 5, 4, skMonthly, -5, 5, 1 | 1 << 6}, // the last Friday of January and July
        {3, L"15", L"", 0, 0, skMonthly, 15, 0, 0},           // the 15th of every month
        {2, L"1,5", L"", 0, 0, skWeekly, 2, 1 | 1 << 4, 0},   // Monday and Friday
    };
    for (const Case& c : cases) {
        TSchedulePars p;
        p.taskName = L"probe";
        p.kind = skMonthly;
        p.modifier = -5;
        p.days = 5;
        p.months = 1 | 1 << 6;
        std::wstring shownMonths, refused;
        LRESULT shownWeek = -1, shownWeekday = -1;
        std::thread user([&] {
            HWND dlg = nullptr;
            for (int i = 0; i < 200 && !((dlg = ::FindWindowW(kScheduleDlgClass, nullptr)) && ::IsWindowVisible(dlg));
                 ++i)
                ::Sleep(50);
            if (!dlg) return;
            wchar_t t[64] = L"";
            ::GetWindowTextW(::GetDlgItem(dlg, idSchedMonths), t, 64);
            shownMonths = t;
            shownWeek = ::SendMessageW(::GetDlgItem(dlg, idSchedWeek), CB_GETCURSEL, 0, 0);
            shownWeekday = ::SendMessageW(::GetDlgItem(dlg, idSchedWeekday), CB_GETCURSEL, 0, 0);
            if (c.kindIndex == 3 && c.week == 5) SaveWindowPng(L"schedule_dialog_monthly.png", dlg);
            ::SendMessageW(::GetDlgItem(dlg, idSchedKind), CB_SETCURSEL, c.kindIndex, 0);
            ::SendMessageW(::GetDlgItem(dlg, idSchedEvery), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"2"));
            ::SendMessageW(::GetDlgItem(dlg, idSchedDays), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.days));
            ::SendMessageW(::GetDlgItem(dlg, idSchedMonths), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.months));
            ::SendMessageW(::GetDlgItem(dlg, idSchedWeek), CB_SETCURSEL, c.week, 0);
            ::SendMessageW(::GetDlgItem(dlg, idSchedWeekday), CB_SETCURSEL, c.weekday, 0);
            ::PostMessageW(dlg, WM_COMMAND, IDOK, 0);
            // A value the dialog refuses keeps it open with its reason: read it, then cancel.
            for (int i = 0; i < 60 && ::IsWindow(dlg); ++i) ::Sleep(50);
            if (::IsWindow(dlg)) {
                ::EnumChildWindows(dlg, &TakeRefusal, reinterpret_cast<LPARAM>(&refused));
                ::PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0);
            }
        });
        const bool ok = ScheduleDlg(p, nullptr, {L"main"});
        user.join();
        SCOPED_TRACE(c.kindIndex * 100 + c.week);
        EXPECT_EQ(shownMonths, L"1,7");
        EXPECT_EQ(shownWeek, 5);
        EXPECT_EQ(shownWeekday, 4);
        ASSERT_TRUE(ok) << EncodeUtf8(refused);
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_EQ(p.modifier, c.modifier);
        EXPECT_EQ(p.days, c.gotDays);
        EXPECT_EQ(p.months & 0xFFF, c.gotMonths);
    }
}

// A job that writes a file asks for it in place of the connection; "..." chooses it in the save
// dialog, which adds the extension of its XML filter.
TEST(ScheduleDialog, TheOutputFileIsChosenInTheSaveDialog) {
    TSchedulePars p;
    p.taskName = L"probe";
    p.withOutFile = true;
    const std::wstring base =
        (std::filesystem::temp_directory_path() / (L"qv-dc-result-" + std::to_wstring(std::random_device{}())))
            .wstring();
    std::wstring title, shown;
    std::thread user([&] {
        HWND dlg = nullptr;
        for (int i = 0; i < 200 && !((dlg = ::FindWindowW(kScheduleDlgClass, nullptr)) && ::IsWindowVisible(dlg)); ++i)
            ::Sleep(50);
        if (!dlg) return;
        ::PostMessageW(dlg, WM_COMMAND, idSchedBrowse, 0);
        HWND save = nullptr;
        for (int i = 0; i < 200 && !(save = ::FindWindowW(L"#32770", L"Save Data Compare Results")); ++i) ::Sleep(50);
        if (save) {
            wchar_t t[128] = L"";
            ::GetWindowTextW(save, t, 128);
            title = t;
            HWND name = ::GetDlgItem(save, 0x47C); // the file name box (cmb13), else edt1
            if (!name) name = ::GetDlgItem(save, 0x480);
            ::SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(base.c_str()));
            ::PostMessageW(save, WM_COMMAND, IDOK, 0);
            for (int i = 0; i < 200 && ::IsWindow(save); ++i) ::Sleep(50);
        }
        wchar_t t[1024] = L"";
        ::GetWindowTextW(::GetDlgItem(dlg, idSchedOutFile), t, 1024);
        shown = t;
        ::RedrawWindow(dlg, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        ::Sleep(150);
        SaveWindowPng(L"schedule_dialog_outfile.png", dlg);
        ::PostMessageW(dlg, WM_COMMAND, IDOK, 0);
        for (int i = 0; i < 60 && ::IsWindow(dlg); ++i) ::Sleep(50);
        if (::IsWindow(dlg)) ::PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0);
    });
    const bool ok = ScheduleDlg(p, nullptr, {});
    user.join();
    EXPECT_EQ(title, L"Save Data Compare Results");
    EXPECT_EQ(shown, base + L".xml");
    EXPECT_TRUE(ok);
    EXPECT_EQ(p.outFile, base + L".xml");
}

} // namespace qv
