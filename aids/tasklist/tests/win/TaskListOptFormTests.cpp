// The options dialog over a store: what it shows, what OK writes, and the change bits.
#include <gtest/gtest.h>
#include <windows.h>

#include "../TaskFixture.h"
#include "aids/tasklist/win/TaskListOptForm.h"
#include "foundation/win/Win32Seams.h"
#include "tools/pngshot/PngShot.h"
#include "ui/vcl/win/ComCtrls.h"

namespace qv {

namespace {
std::function<void(TfmTaskListOpt&)> gDrive;
void CALLBACK DriveDialog(HWND, UINT, UINT_PTR id, DWORD) {
    TfmTaskListOpt* f = OpenTaskListOptions();
    if (!f || !f->HandleAllocated() || !::IsWindowVisible(f->Handle())) return;
    ::KillTimer(nullptr, id);
    gDrive(*f);
}
} // namespace

using TaskListOptForm = TTaskDirFixture;

TEST_F(TaskListOptForm, ShowsTheStoredSettingsAndWritesWhatOkTakes) {
    InstallWin32Seams();
    const std::wstring src = Folder("src");
    TTaskListOptions o;
    o.autoUpdate = true;
    o.filter = L"*.sql";
    o.folders = {src};
    o.entries = {L"\"pg\".\"shop\".\"public\""};
    o.Save(dir);
    unsigned flagBefore = 99;
    gDrive = [&](TfmTaskListOpt& f) {
        EXPECT_EQ(f.edFileFlt->GetText(), L"*.sql");
        EXPECT_TRUE(f.chbAutoUpdate->Checked());
        ASSERT_EQ(f.lvFolders->ItemCount(), 1);
        EXPECT_EQ(f.lvSchemas->Items(0)->ImageIndex, 3);
        flagBefore = f.changeFlag;
        PumpMessages(300);
        SaveWindowPng(L"tasklist-options.png", f.Handle());
        f.edDBDelay->SetText(L"60"); // a delay alone is no change to rescan
        f.lvSchemas->SetItemIndex(0);
        f.DelItems(f.lvSchemas, 2);
        f.SetModalResult(mrOk);
    };
    ::SetTimer(nullptr, 0, 50, DriveDialog);
    EXPECT_TRUE(ShowTaskListOptions(dir, nullptr));
    EXPECT_EQ(flagBefore, 0u);
    TTaskListOptions back;
    back.Load(dir);
    EXPECT_EQ(back.dbDelay, L"60");
    EXPECT_TRUE(back.entries.empty());
    EXPECT_EQ(back.folders, std::vector<std::wstring>{src});
}

} // namespace qv
