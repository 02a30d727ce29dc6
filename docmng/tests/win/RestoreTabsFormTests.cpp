// The Restore Tabs dialog over a list of documents: what it shows, what a pick and an unchecked
// document do to the entries, and that Cancel restores nothing.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "docmng/DocManager.h"
#include "docmng/win/RestoreTabsForm.h"
#include "docmng/win/SaveDocumentsForm.h"
#include "foundation/win/Win32Seams.h"
#include "tools/pngshot/PngShot.h"
#include "ui/vcl/win/ComCtrls.h"
#include "ui/vcl/win/StdCtrls.h"

namespace qv {

namespace {

namespace fs = std::filesystem;

// Drives modal dialogs from inside their own message loops. A test stores a callback in a global,
// starts a 50 ms thread timer and calls the blocking Show function, whose loop then dispatches the
// timer procedure. Once the dialog is visible, that procedure stops its timer and runs the
// callback, which works the controls and ends the dialog with a modal result. The entries come
// from real files and revisions in a temp folder named with the process id, and the Select All
// test uses the form directly without showing it.
std::function<void(TfmDocRestore&)> gDrive;
void CALLBACK DriveDialog(HWND, UINT, UINT_PTR id, DWORD) {
    TfmDocRestore* f = OpenRestoreTabs();
    // The first ticks can come before the dialog exists or is shown; the timer is left running
    // then, so the next tick tries again.
    if (!f || !f->HandleAllocated() || !::IsWindowVisible(f->Handle())) return;
    ::KillTimer(nullptr, id);
    // Runs after the timer is stopped, because a callback that pumps messages would otherwise be
    // entered again by the next tick.
    gDrive(*f);
}

// A saved file with two revisions, a never-saved document with one, and a third saved file.
std::vector<std::unique_ptr<TDocFileInfo>> Documents(const fs::path& dir) {
    fs::create_directories(dir / "History");
    std::ofstream(dir / "orders.sql") << "select 1";
    std::ofstream(dir / "report.sql") << "select 2";
    const std::wstring hist = (dir / "History").wstring() + L"\\", orders = (dir / "orders.sql").wstring();
    // tm counts years from 1900 and months from 0, so 124, 0, 31 is 31 January 2024.
    std::tm t{};
    t.tm_year = 124, t.tm_mon = 0, t.tm_mday = 31, t.tm_hour = 14, t.tm_min = 25;
    WriteRevisionFile(hist + RevisionFileName(RevisionPrefix(orders), t, 40, 1, L".sql"), L"one");
    // A minute later and numbered 2, so that "two" is the newer revision of orders.sql and sorts
    // ahead of "one".
    t.tm_min = 26;
    WriteRevisionFile(hist + RevisionFileName(RevisionPrefix(orders), t, 40, 2, L".sql"), L"two");
    // This name has a revision but no file on disk, which is the state of a document never saved.
    WriteRevisionFile(hist + RevisionFileName(RevisionPrefix(L"~00AB.sql"), t, 40, 1, L".sql"), L"new");
    std::vector<std::unique_ptr<TDocFileInfo>> list;
    for (const std::wstring& f : {orders, std::wstring(L"~00AB.sql"), (dir / "report.sql").wstring()}) {
        auto d = std::make_unique<TDocFileInfo>(f);
        d->dispName = IsNewFile(f) ? L"SQLQuery1.sql" : DocNamePart(f);
        d->FindRevisions(hist);
        // selectId 0 stands for the saved file and 1 for the newest revision, so report.sql,
        // without revisions, starts at 0 and the other two at 1.
        d->selectId = d->revisions.empty() ? 0 : 1;
        list.push_back(std::move(d));
    }
    return list;
}

std::function<void(TfmDocSave&)> gDriveSave;
void CALLBACK DriveSave(HWND, UINT, UINT_PTR id, DWORD) {
    TfmDocSave* f = OpenSaveDocuments();
    if (!f || !f->HandleAllocated() || !::IsWindowVisible(f->Handle())) return;
    ::KillTimer(nullptr, id);
    gDriveSave(*f);
}

} // namespace

TEST(RestoreTabsForm, ShowsEachDocumentWithItsTextAndTakesThePicks) {
    InstallWin32Seams();
    const fs::path dir = fs::temp_directory_path() / ("qv_rtabs_" + std::to_string(::GetCurrentProcessId()));
    auto list = Documents(dir);
    ASSERT_EQ(list[0]->revisions.size(), 2u);
    std::wstring prompt;
    gDrive = [&](TfmDocRestore& f) {
        ASSERT_EQ(f.lvDocs->ItemCount(), 3);
        EXPECT_EQ(f.lvDocs->Items(1)->Caption, L"SQLQuery1.sql");
        EXPECT_EQ(f.lvDocs->Items(1)->SubItems->Get(1), L"(never saved)");
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(f.Checked(i)) << i;
        // The first document: its saved file, then its revisions, newest first.
        f.lvDocs->SetItemIndex(0);
        // Lets the queued messages of the selection change run before cbText is read.
        PumpQueued();
        ASSERT_EQ(f.cbText->Items()->Count(), 3);
        EXPECT_EQ(f.cbText->Items()->Get(0), L"Saved file");
        // The box starts at the entry's selectId: 0 is the file, 1 is "two", 2 is "one".
        EXPECT_EQ(f.cbText->ItemIndex(), 1);
        PumpMessages(300);
        SaveWindowPng(L"docmng-restore-tabs.png", f.Handle());
        f.cbText->SetItemIndex(2); // the older revision
        // Setting the index from code does not raise the change event, so the handler is called as
        // a user's pick would call it.
        if (f.cbText->OnChange) f.cbText->OnChange(f.cbText);
        f.SetChecked(2, false);
        prompt = f.lblPrompt->Caption();
        f.SetModalResult(mrOk);
    };
    ::SetTimer(nullptr, 0, 50, DriveDialog);
    ASSERT_TRUE(ShowRestoreTabs(list, kRestorePromptAbnormal));
    EXPECT_NE(prompt.find(L"abnormally terminated.\nDo you want"), std::wstring::npos);
    EXPECT_EQ(list[0]->selectId, 2);
    EXPECT_EQ(list[1]->selectId, 1);
    // An unchecked row comes back as -1, whatever was picked for it before.
    EXPECT_EQ(list[2]->selectId, -1);
    // Cancel: nothing is restored.
    gDrive = [](TfmDocRestore& f) { f.SetModalResult(mrCancel); };
    ::SetTimer(nullptr, 0, 50, DriveDialog);
    EXPECT_FALSE(ShowRestoreTabs(list, kRestorePromptNormal));
    std::error_code ec;
    fs::remove_all(dir, ec);
}

TEST(RestoreTabsForm, SelectAllChecksWhatCanBeRestoredFromItsFileElseItsNewestRevision) {
    InstallWin32Seams();
    const fs::path dir = fs::temp_directory_path() / ("qv_rtabs_all_" + std::to_string(::GetCurrentProcessId()));
    auto list = Documents(dir);
    // A document whose file is gone and that has no revisions: nothing to restore it from.
    list.push_back(std::make_unique<TDocFileInfo>((dir / "gone.sql").wstring()));
    list.back()->dispName = L"gone.sql";
    // Set away from the default so that the later 0 proves Select All replaced the pick and did
    // not just keep it.
    list[0]->selectId = 2; // the older revision picked
    auto* f = new TfmDocRestore(nullptr);
    f->SetDocuments(list, kRestorePromptNormal);
    // Clears every check first, so that the checks seen afterwards can only come from Select All.
    f->DeselectAll1Click();
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(f->Checked(i)) << i;
    f->SelectAll1Click();
    EXPECT_TRUE(f->Checked(0));
    EXPECT_TRUE(f->Checked(1));
    EXPECT_TRUE(f->Checked(2));
    EXPECT_FALSE(f->Checked(3));
    // The entries are compared after this call, which carries the form's checks into selectId.
    f->TakeChecks();
    EXPECT_EQ(list[0]->selectId, 0); // its file again
    EXPECT_EQ(list[1]->selectId, 1); // never saved: its newest revision
    EXPECT_EQ(list[2]->selectId, 0);
    EXPECT_EQ(list[3]->selectId, -1);
    EXPECT_EQ(f->lvDocs->Items(0)->SubItems->Get(0), L"Saved file");
    delete f;
    std::error_code ec;
    fs::remove_all(dir, ec);
}

TEST(SaveDocumentsForm, YesIsOnlyForCheckedDocumentsAndCancelLeavesThemAll) {
    InstallWin32Seams();
    const fs::path dir = fs::temp_directory_path() / ("qv_dsave_" + std::to_string(::GetCurrentProcessId()));
    auto list = Documents(dir);
    for (auto& d : list) d->selectId = 0;
    // Both start at the opposite of the expected value, so a callback that never ran fails the
    // test.
    bool yesWithAll = false, yesWithNone = true;
    TfmDocSave* seen = nullptr;
    gDriveSave = [&](TfmDocSave& f) {
        seen = &f;
        ASSERT_EQ(f.lvDocs->ItemCount(), 3);
        yesWithAll = f.btnYes->Enabled();
        PumpMessages(300);
        SaveWindowPng(L"docmng-save-documents.png", f.Handle());
        f.DeselectAll1Click();
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(f.Checked(i)) << i;
        // Read while nothing is checked, when Yes must be disabled; Select All below enables it
        // again.
        yesWithNone = f.btnYes->Enabled();
        f.SelectAll1Click(); // the never-saved one too
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(f.Checked(i)) << i;
        EXPECT_TRUE(f.btnYes->Enabled());
        f.SetModalResult(mrCancel);
    };
    ::SetTimer(nullptr, 0, 50, DriveSave);
    EXPECT_EQ(ShowSaveDocuments(nullptr, list), 0);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(yesWithAll);
    EXPECT_FALSE(yesWithNone);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

} // namespace qv
