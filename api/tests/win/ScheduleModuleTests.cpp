// "Scheduled Tasks..." from an editor's target: the job list opens (once), and its "Edit" opens
// a script job's file in that target's editor.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <filesystem>
#include <fstream>

#include "foundation/CommandTable.h"
#include "foundation/Global.h"
#include "module/Module.h"
#include "schedule/win/ScheduleMng.h"
#include "schedule/win/ScheduleWin.h"
#include "tools/pngshot/PngShot.h"

namespace qv {

// A const object at namespace scope is private to its source file by default, so extern is needed
// to reach the definition elsewhere.
extern const TModule ScheduleModule;

namespace {

namespace fs = std::filesystem;

// An editor target published under the handle of a plain STATIC window that is never shown.
struct TEditorHost : TCmdHost {
    HWND wnd =
        ::CreateWindowExW(0, L"STATIC", L"editor", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    std::vector<std::wstring> opened;
    // The body runs after the member initialisers, so the window already exists when it is
    // published.
    TEditorHost() { PublishCmdHost(uintptr_t(wnd), this); }
    ~TEditorHost() override {
        // Withdrawn first, so that the host cannot be looked up once its window is gone.
        WithdrawCmdHost(this);
        ::DestroyWindow(wnd);
    }
    uintptr_t Window() override { return uintptr_t(wnd); }
    bool OpenDocument(const TOpenDoc& doc) override {
        opened.push_back(doc.path);
        return true;
    }
};

struct TNoRunner : ICmdRunner {
    intptr_t DoCmd(uint32_t, intptr_t) override { return 0; }
    void DoCustomCommand(int) override {}
};

// Gives the index of the first row whose first column equals name, or -1. At most 255 characters
// are read, so a longer name never matches.
int RowOf(HWND list, const std::wstring& name) {
    for (int i = 0; i < ListView_GetItemCount(list); ++i) {
        wchar_t b[256] = L"";
        ListView_GetItemText(list, i, 0, b, 256);
        if (name == b) return i;
    }
    return -1;
}

} // namespace

TEST(ScheduleModule, ScheduledTasksOpensTheListWhoseEditOpensAScriptJob) {
    // The process id keeps runs at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("qv_schedmod" + std::to_string(::GetCurrentProcessId()));
    fs::create_directories(dir);
    const fs::path script = dir / "nightly.sql";
    std::ofstream(script) << "select 1;";
    fs::create_directories(fs::path(GetScheduleDir()));
    const fs::path job = fs::path(ScheduleJobFileName(GetScheduleDir(), L"qvmod Script"));
    // Binary mode keeps each line end as \r\n; text mode would write \r\r\n.
    std::ofstream(job, std::ios::binary) << "ex=" << script.string() << "\r\nconn=Pg\r\n";

    ScheduleModule.start({});
    TEditorHost host;
    TNoRunner runner;
    const TCmdRow& row = ScheduleModule.rows[0];
    ASSERT_EQ(row.first, cmdScheduledTasks);
    EXPECT_EQ(row.run({host, runner, row, cmdScheduledTasks, 0}), 1);
    TfmScheduleMng* m = TfmScheduleMng::Current();
    ASSERT_NE(m, nullptr);
    // Kept apart from the form, because after stop() only the bare handle can be asked whether the
    // window still exists.
    const HWND w = m->Handle();
    EXPECT_EQ(row.run({host, runner, row, cmdScheduledTasks, 0}), 1);
    EXPECT_EQ(TfmScheduleMng::Current(), m) << "the open list comes to the front";
    const HWND list = ::GetDlgItem(w, idMngList);
    const int at = RowOf(list, L"qvmod Script");
    ASSERT_GE(at, 0);
    // "Edit" works on the selected row. The command is then sent, not posted, so its effect can be
    // checked on the next line.
    ListView_SetItemState(list, at, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ::SendMessageW(w, WM_COMMAND, idMngEdit, 0);
    ASSERT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(fs::path(host.opened[0]), script);

    ScheduleModule.stop();
    EXPECT_EQ(TfmScheduleMng::Current(), nullptr) << "the list goes with the module";
    EXPECT_FALSE(::IsWindow(w));
    // The job file lies in the schedule folder, outside dir, and needs its own removal.
    fs::remove(job);
    fs::remove_all(dir);
}

} // namespace qv
