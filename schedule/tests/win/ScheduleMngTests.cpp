// The job manager against Wine's task scheduler: the jobs of the schedule folder with their
// tasks' triggers, a grey box for a job whose task is gone, enabling and disabling, a new
// schedule that makes a lost task again, renaming in place and deleting.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "foundation/Global.h"
#include "foundation/TextCodec.h"
#include "schedule/win/ScheduleMng.h"
#include "schedule/win/ScheduleWin.h"
#include "tools/pngshot/PngShot.h"

namespace qv {

namespace {

namespace fs = std::filesystem;

// Reads one cell; text past 511 characters is cut off, which the texts compared here stay well
// below.
std::wstring ItemText(HWND list, int i, int col) {
    wchar_t b[512] = L"";
    ListView_GetItemText(list, i, col, b, 512);
    return b;
}

// Finds a row by its exact name in column 0, or gives -1. The tests look a row up again after a
// change, because sorting, renaming and deleting can move rows.
int RowOf(HWND list, const std::wstring& name) {
    for (int i = 0; i < ListView_GetItemCount(list); ++i)
        if (ItemText(list, i, 0) == name) return i;
    return -1;
}

void Select(HWND list, int i) {
    // Item -1 stands for every row, so the old selection is cleared before the one row is selected
    // and focused.
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
    ListView_SetItemState(list, i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

bool Enabled(HWND w, int id) { return ::IsWindowEnabled(::GetDlgItem(w, id)) != FALSE; }

// Presses OK on the schedule dialog once it shows (from another thread: the dialog's loop runs here).
std::thread PressOkOnScheduleDialog() {
    // The caller must join the thread. It looks for a visible dialog up to 200 times, 50 ms apart,
    // so after about 10 seconds it gives up and ends without pressing anything.
    return std::thread([] {
        HWND dlg = nullptr;
        for (int i = 0; i < 200 && !((dlg = ::FindWindowW(kScheduleDlgClass, nullptr)) && ::IsWindowVisible(dlg)); ++i)
            ::Sleep(50);
        // Posted, not sent, so this thread does not wait for the work that OK starts on the
        // dialog's thread.
        if (dlg) ::PostMessageW(dlg, WM_COMMAND, IDOK, 0);
    });
}

// A scheduler that keeps every definition whole (Wine's drops the triggers of what it is given).
struct TWholeStore {
    // Task name to its whole XML. The four hooks below capture this object, so it must stay where
    // it is until the destructor takes them out again.
    std::map<std::wstring, std::wstring> tasks;
    TWholeStore() {
        // Storing under a name already present replaces the XML, and storing never fails, so the
        // error text stays untouched.
        TaskStore().put = [this](const std::wstring& n, const std::wstring& x, std::wstring&) {
            tasks[n] = x;
            return true;
        };
        // An unknown name gives an empty string, which the tests read as "not registered".
        TaskStore().xml = [this](const std::wstring& n) {
            const auto it = tasks.find(n);
            return it == tasks.end() ? std::wstring() : it->second;
        };
        TaskStore().remove = [this](const std::wstring& n) { return tasks.erase(n) > 0; };
        TaskStore().enable = [this](const std::wstring& n, bool on) {
            const auto it = tasks.find(n);
            if (it == tasks.end()) return false;
            std::wstring& x = it->second;
            // The search starts at <Settings> so that an <Enabled> belonging to a trigger before
            // it is not the one changed. A search that starts from npos finds nothing, so one
            // check after all three is enough.
            const size_t s = x.find(L"<Settings>"), b = x.find(L"<Enabled>", s), e = x.find(L"</Enabled>", b);
            if (s == std::wstring::npos || b == std::wstring::npos || e == std::wstring::npos) return false;
            // "<Enabled>" has 9 characters: found at 100, its value starts at 109, and only the
            // text up to the closing tag is replaced.
            x.replace(b + 9, e - b - 9, on ? L"true" : L"false");
            return true;
        };
    }
    // Empties the hooks, so none is left pointing at a store that no longer exists.
    ~TWholeStore() { TaskStore() = {}; }
};

// Cleans up through its destructor, so the jobs and the window also go when an ASSERT leaves the
// test early. Declared after the store, it is destroyed before it, while the hooks still work.
struct TJobs {
    std::vector<std::wstring> names;
    ~TJobs() {
        for (const std::wstring& n : names) {
            DeleteScheduleTask(n);
            std::error_code ec;
            // The error code keeps a file that is already gone, as after a rename or a delete,
            // from throwing in a destructor.
            fs::remove(fs::path(ScheduleJobFileName(GetScheduleDir(), n)), ec);
        }
        if (TfmScheduleMng* m = TfmScheduleMng::Current()) ::DestroyWindow(m->Handle());
    }
};

} // namespace

TEST(ScheduleManager, ListsEnablesReschedulesRenamesAndDeletesJobs) {
    TWholeStore store;
    TJobs jobs;
    // The name that comes out of the rename is listed too, so its task and file are cleaned up
    // like the others.
    jobs.names = {L"qvmng Nightly", L"qvmng Lost", L"qvmng Month end", L"qvmng Renamed"};
    for (const std::wstring& n : jobs.names) DeleteScheduleTask(n);
    // One job file is written by hand below, and an ofstream does not make missing folders.
    fs::create_directories(fs::path(GetScheduleDir()));
    std::wstring error;
    TSchedulePars weekly;
    weekly.taskName = L"qvmng Nightly";
    weekly.kind = skWeekly;
    // With the days below this must read "every 2nd week". The days are bits with Monday as bit 0,
    // so Monday and Friday give 1 + 16 = 17.
    weekly.modifier = 2;
    weekly.days = 1 | 1 << 4; // Monday, Friday
    // Hours times 100 plus minutes: 930 is shown as 09:30, and 2300 below as 23:00.
    weekly.startTime = 930;
    ASSERT_TRUE(CreateScheduleQVC(weekly, L"ex=C:\\jobs\\nightly.sql\r\nconn=\"Pg\";My\r\noutf=2", false, error))
        << EncodeUtf8(error);
    TSchedulePars monthly;
    monthly.taskName = L"qvmng Month end";
    monthly.kind = skMonthly;
    // A negative modifier picks a week of the month and -5 means the last one; days is then one
    // weekday number and no bit set, 5 for Friday.
    monthly.modifier = -5;
    monthly.days = 5; // the last Friday
    monthly.startTime = 2300;
    ASSERT_TRUE(CreateScheduleQVC(monthly, L"fts", false, error)) << EncodeUtf8(error);
    {
        // A job whose task was deleted outside the program.
        std::ofstream f(fs::path(ScheduleJobFileName(GetScheduleDir(), L"qvmng Lost")), std::ios::binary);
        // The byte order mark is a literal of its own because the "d" that follows is a hex digit
        // and would be read as part of the last \x escape.
        f << "\xEF\xBB\xBF"
          << "dg=C:\\p\\orders.datagen\r\nconn=Pg\r\n";
    }

    bool asked = false;
    TScheduleMngHost host;
    host.connections = [] { return std::vector<std::wstring>{L"Pg", L"My"}; };
    host.confirm = [&](HWND, const std::wstring& q) {
        // True only when the question has exactly these words, so the check after the delete
        // covers both that it was asked and how.
        asked = q == L"Do you really want to delete selected task?";
        return true;
    };
    std::vector<std::wstring> errors;
    // Collects the messages in place of a message box, which would stop the test until someone
    // closed it.
    host.error = [&](HWND, const std::wstring& e) { errors.push_back(e); };
    const HWND w = TfmScheduleMng::Execute(host);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(TfmScheduleMng::Execute(host), w) << "one window per process";
    const HWND list = ::GetDlgItem(w, idMngList);
    PumpQueued();

    EXPECT_FALSE(Enabled(w, idMngSchedule) || Enabled(w, idMngDelete) || Enabled(w, idMngEdit)) << "nothing selected";
    // Found by name, since the rows are sorted and the folder may hold other jobs as well.
    const int nightly = RowOf(list, L"qvmng Nightly"), lost = RowOf(list, L"qvmng Lost"),
              month = RowOf(list, L"qvmng Month end");
    ASSERT_GE(nightly, 0);
    ASSERT_GE(lost, 0);
    ASSERT_GE(month, 0);
    EXPECT_EQ(ItemText(list, nightly, 1), L"Execute SQL");
    EXPECT_EQ(ItemText(list, nightly, 2), L"At 09:30, Monday, Friday of every 2nd week");
    EXPECT_EQ(ItemText(list, nightly, 3), L"\"Pg\";My");
    EXPECT_EQ(ItemText(list, nightly, 5), L"C:\\jobs\\nightly.sql");
    EXPECT_EQ(ItemText(list, month, 2), L"At 23:00, last Friday of every month");
    // The job text "fts" names no connection, and the column says so in words.
    EXPECT_EQ(ItemText(list, month, 3), L"All connections");
    EXPECT_EQ(ItemText(list, lost, 1), L"Test Data Generator");
    EXPECT_EQ(ItemText(list, lost, 2), L"") << "no task: no trigger";
    EXPECT_EQ(ItemText(list, lost, 4), L"C:\\p\\orders.datagen");
    EXPECT_TRUE(ListView_GetCheckState(list, nightly));
    EXPECT_FALSE(ListView_GetCheckState(list, lost));

    // The lost job's box is grey, the others' are not.
    ::SetForegroundWindow(w);
    ::UpdateWindow(list);
    PumpQueued();
    RECT r{};
    // The grey square covers r.left + 3 to r.left + 15, so the pixel at r.left + 9 in the middle
    // of the row lies inside it.
    ListView_GetItemRect(list, lost, &r, LVIR_BOUNDS);
    const int cy = (r.top + r.bottom) / 2;
    EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(list, r.left + 9, cy) == RGB(0xC0, 0xC0, 0xC0); }));
    ListView_GetItemRect(list, nightly, &r, LVIR_BOUNDS);
    EXPECT_NE(ScreenPixel(list, r.left + 9, (r.top + r.bottom) / 2), RGB(0xC0, 0xC0, 0xC0));
    SaveWindowPng(L"schedule_manager.png", w);

    // Unchecking disables the task in the scheduler; checking the lost job changes nothing.
    ListView_SetCheckState(list, nightly, FALSE);
    PumpQueued();
    {
        TSchedulePars back;
        bool enabled = true;
        // Read back from the stored XML and not from the list, which shows that the click reached
        // the scheduler.
        ASSERT_TRUE(ReadTaskXml(RegisteredTaskXml(L"qvmng Nightly"), back, enabled));
        EXPECT_FALSE(enabled);
    }
    ListView_SetCheckState(list, lost, TRUE);
    PumpQueued();
    // The click did set the check mark; the window took it off again because there is no task to
    // enable.
    EXPECT_FALSE(ListView_GetCheckState(list, RowOf(list, L"qvmng Lost")));

    // "Schedule" on the lost job makes its task again.
    Select(list, RowOf(list, L"qvmng Lost"));
    EXPECT_TRUE(Enabled(w, idMngSchedule) && Enabled(w, idMngDelete) && Enabled(w, idMngEdit));
    {
        // The helper must be running before the message is sent: SendMessage returns only after
        // the dialog has closed.
        std::thread ok = PressOkOnScheduleDialog();
        ::SendMessageW(w, WM_COMMAND, idMngSchedule, 0);
        ok.join();
    }
    PumpQueued();
    EXPECT_NE(RegisteredTaskXml(L"qvmng Lost"), L"") << EncodeUtf8(errors.empty() ? L"" : errors[0]);
    // The job file held no trigger, so this is what the dialog's untouched fields give.
    EXPECT_EQ(ItemText(list, RowOf(list, L"qvmng Lost"), 2), L"At 09:00, daily");
    EXPECT_TRUE(ListView_GetCheckState(list, RowOf(list, L"qvmng Lost")));

    // Renaming in place: the new task and file first, then the old ones go.
    const int at = RowOf(list, L"qvmng Nightly");
    ::SetFocus(list);
    // The typed name holds a slash, which the window strips: "qvmng Re/named" has to arrive as
    // "qvmng Renamed" in the row, the task and the file name.
    HWND edit = ListView_EditLabel(list, at);
    ASSERT_NE(edit, nullptr);
    ::SetWindowTextW(edit, L"qvmng Re/named");
    ::SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
    // The row gets its new name from a message the window posts to itself, so the queue has to run
    // before the list is read.
    PumpQueued();
    EXPECT_GE(RowOf(list, L"qvmng Renamed"), 0);
    EXPECT_NE(RegisteredTaskXml(L"qvmng Renamed"), L"");
    EXPECT_EQ(RegisteredTaskXml(L"qvmng Nightly"), L"");
    EXPECT_TRUE(fs::exists(fs::path(ScheduleJobFileName(GetScheduleDir(), L"qvmng Renamed"))));
    EXPECT_FALSE(fs::exists(fs::path(ScheduleJobFileName(GetScheduleDir(), L"qvmng Nightly"))));

    // Delete asks, then removes task and file.
    Select(list, RowOf(list, L"qvmng Month end"));
    ::SendMessageW(w, WM_COMMAND, idMngDelete, 0);
    EXPECT_TRUE(asked);
    EXPECT_EQ(RowOf(list, L"qvmng Month end"), -1);
    EXPECT_EQ(RegisteredTaskXml(L"qvmng Month end"), L"");
    EXPECT_FALSE(fs::exists(fs::path(ScheduleJobFileName(GetScheduleDir(), L"qvmng Month end"))));
    // None of the steps above may have reported an error, even where the list looked right.
    EXPECT_TRUE(errors.empty()) << EncodeUtf8(errors.empty() ? L"" : errors[0]);
}

} // namespace qv
