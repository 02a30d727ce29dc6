// The options dialog over a store: what it shows, what OK writes, and the change bits.
#include <gtest/gtest.h>
#include <windows.h>

#include "../TaskFixture.h"
#include "aids/tasklist/win/TaskListOptForm.h"
#include "explorer/tests/TreeServers.h"
#include "explorer/win/SelectDialogs.h"
#include "foundation/win/Win32Seams.h"
#include "tools/pngshot/PngShot.h"
#include "ui/vcl/win/ComCtrls.h"

namespace qv {

namespace {
// Drives modal dialogs from inside their own message loops. Showing a dialog blocks the test, so
// each test first stores a script in a global function and starts a timer; the timer's callback
// waits until the dialog is visible and then runs the script on it. The script ends by setting the
// modal result, which lets the blocked call return, after which the saved options are loaded and
// compared. The select dialog opens from within the first script and therefore has a script and a
// callback of its own.
std::function<void(TfmTaskListOpt&)> gDrive;
// While the form is not yet visible the callback just returns, and the timer tries again 50 ms
// later. The timer is killed before the script runs, because the script pumps messages and would
// otherwise be entered a second time.
void CALLBACK DriveDialog(HWND, UINT, UINT_PTR id, DWORD) {
    TfmTaskListOpt* f = OpenTaskListOptions();
    if (!f || !f->HandleAllocated() || !::IsWindowVisible(f->Handle())) return;
    ::KillTimer(nullptr, id);
    gDrive(*f);
}
std::function<void(TfmSelMultiConnObjs&)> gDriveSel;
// Works like DriveDialog, for the dialog opened on top of the options form.
void CALLBACK DriveSelect(HWND, UINT, UINT_PTR id, DWORD) {
    TfmSelMultiConnObjs* f = OpenSelMultiConnObjsDialog();
    if (!f || !f->HandleAllocated() || !::IsWindowVisible(f->Handle())) return;
    ::KillTimer(nullptr, id);
    gDriveSel(*f);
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
    // A start value other than the expected 0, so the check after the dialog also proves that the
    // script ran.
    unsigned flagBefore = 99;
    gDrive = [&](TfmTaskListOpt& f) {
        EXPECT_EQ(f.edFileFlt->GetText(), L"*.sql");
        EXPECT_TRUE(f.chbAutoUpdate->Checked());
        ASSERT_EQ(f.lvFolders->ItemCount(), 1);
        EXPECT_EQ(f.lvSchemas->Items(0)->ImageIndex, 3);
        flagBefore = f.changeFlag;
        // Lets the window paint before the picture is taken.
        PumpMessages(300);
        SaveWindowPng(L"tasklist-options.png", f.Handle());
        f.edDBDelay->SetText(L"60"); // a delay alone is no change to rescan
        f.lvSchemas->SetItemIndex(0);
        f.DelItems(f.lvSchemas, 2);
        f.SetModalResult(mrOk);
    };
    ::SetTimer(nullptr, 0, 50, DriveDialog);
    // Returns only after the script has set mrOk, so everything the script captured by reference
    // is still alive while it runs.
    EXPECT_TRUE(ShowTaskListOptions(dir, nullptr));
    EXPECT_EQ(flagBefore, 0u);
    TTaskListOptions back;
    // Loads from disk into a new object: the entry deleted in the list is gone, the new delay is
    // saved and the untouched folder is still there.
    back.Load(dir);
    EXPECT_EQ(back.dbDelay, L"60");
    EXPECT_TRUE(back.entries.empty());
    EXPECT_EQ(back.folders, std::vector<std::wstring>{src});
}

// "Add new schema" over PostgreSQL and a SQLite file: the editor's schema comes checked, the
// checks become entries as the scanner reads them, and a second dialog never opens.
TEST_F(TaskListOptForm, AddNewSchemaTurnsTheChecksIntoScanEntries) {
    InstallWin32Seams();
    MovePointerTo({0, 0});
    TTreeServer pg, lite;
    // Drops the schema first, so leftovers of a broken run do not make the CREATE fail.
    ASSERT_TRUE(pg.Open(dbPostgre, pg.ConnInfo(0, "qv_tlopt"),
                        {L"DROP SCHEMA IF EXISTS zq_tlopt CASCADE", L"CREATE SCHEMA zq_tlopt",
                         L"CREATE FUNCTION zq_tlopt.f() RETURNS int LANGUAGE sql AS 'select 1'",
                         L"CREATE VIEW zq_tlopt.v AS SELECT 1 AS a"}));
    ASSERT_TRUE(lite.Open(dbSqlite, lite.ConnInfo(2, "qv_tlopt"), {L"CREATE VIEW v_lite AS SELECT 1 AS a"}));
    TTreeServer my;
    ASSERT_TRUE(my.Open(dbMySql, my.ConnInfo(1, "qv_tlopt"), {}));
    const std::wstring pgDb = pg.am->dbm->dbConn.dbName, myDb = my.am->dbm->dbConn.dbName;
    // The choice hands out raw pointers to the three connections, so the servers must stay open
    // until the dialogs are done. The context points at connection 0, pg, and names the schema to
    // be selected at the start.
    SetTaskListObjectChoice([&] {
        TTaskObjChoice c;
        c.conns = {{L"pg", pg.am.get(), 0}, {L"lite", lite.am.get(), 1}, {L"my", my.am.get(), 2}};
        c.ctxConn = 0;
        c.ctx = TDbTreeContext{pgDb, L"zq_tlopt", L"", otNone};
        return c;
    });
    bool nested = false;
    gDriveSel = [&](TfmSelMultiConnObjs& d) {
        TDbTreeModel& m = d.Tree->tree->DbModel();
        // Only views and the routine types are offered, so tables do not appear.
        EXPECT_EQ(d.Tree->ObjTypes(), ObjBit(otView) | ObjBit(otProc) | ObjBit(otFunc) | ObjBit(otTblFunc));
        // the context's schema is the selected node; check it and the whole SQLite file
        PVirtualNode sch = m.Tree().GetFirstSelected();
        ASSERT_NE(sch, nullptr);
        EXPECT_EQ(m.NodeName(sch), L"zq_tlopt");
        RECT client{};
        ::GetClientRect(d.Tree->tree->Handle(), &client);
        // Row distance from the top of the view. The check adds 2 rows, one for the node's own
        // height and one for the header: with a row height of 20 and shown = 3, at least 100
        // pixels are needed.
        const int64_t shown = m.Tree().RowOf(sch) - m.Tree().TopRow(), h = d.Tree->tree->FDefaultNodeHeight;
        EXPECT_TRUE(shown >= 0 && (shown + 2) * h <= client.bottom)
            << "the context's schema is in view, below the header: row " << shown;
        m.Tree().SetCheckState(sch, csCheckedNormal);
        // The top-level nodes follow the order of the connections given above, so index 1 is the
        // SQLite file and 2 is MariaDB.
        PVirtualNode liteConn = m.Tree().Child(nullptr, 1);
        ASSERT_NE(liteConn, nullptr);
        m.Tree().SetCheckState(liteConn, csCheckedNormal);
        m.Tree().Expand(liteConn);
        // a server without databases: its schema's entry gets "Database" as the middle part
        PVirtualNode myConn = m.Tree().Child(nullptr, 2);
        ASSERT_NE(myConn, nullptr);
        m.Tree().Expand(myConn);
        PVirtualNode mySch = m.FindChild(myConn, myDb, true);
        ASSERT_NE(mySch, nullptr);
        m.Tree().SetCheckState(mySch, csCheckedNormal);
        // a second press of the button while this one is open does nothing
        OpenTaskListOptions()->sbNewSch->Click();
        // The dialog on record must still be this one; a different pointer would mean the click
        // opened another.
        nested = OpenSelMultiConnObjsDialog() != &d;
        ::RedrawWindow(d.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PumpMessages(300);
        EXPECT_TRUE(SaveWindowPng(L"tasklist-select-objects.png", d.Handle()));
        d.SetModalResult(mrOk);
    };
    std::vector<std::wstring> entries;
    unsigned flag = 0;
    gDrive = [&](TfmTaskListOpt& f) {
        ::SetTimer(nullptr, 0, 50, DriveSelect);
        // The click blocks until the select dialog closes, which is why its timer is started
        // before. By the next line the list already holds the new entries.
        f.sbNewSch->Click();
        for (int i = 0; i < f.lvSchemas->ItemCount(); ++i) entries.push_back(f.lvSchemas->Items(i)->Caption);
        flag = f.changeFlag;
        f.SetModalResult(mrOk);
    };
    ::SetTimer(nullptr, 0, 50, DriveDialog);
    EXPECT_TRUE(ShowTaskListOptions(dir, nullptr));
    // The callback refers to locals of this test, so it must be removed before they go out of
    // scope.
    SetTaskListObjectChoice({});
    EXPECT_FALSE(nested);
    // At least one entry for each of the three connections; SQLite may give more, and the checks
    // below allow for it by taking the first and last entries as fixed.
    ASSERT_GE(entries.size(), 3u) << ::testing::PrintToString(entries);
    EXPECT_EQ(entries[0], L"\"pg\".\"" + pgDb + L"\".\"zq_tlopt\"");
    // the SQLite file lists its database and schema; every entry of it is a whole database
    for (size_t i = 1; i + 1 < entries.size(); ++i)
        EXPECT_EQ(entries[i].rfind(L"\"lite\".\"", 0), 0u) << EncodeUtf8(entries[i]);
    EXPECT_EQ(entries.back(), L"\"my\".\"Database\".\"" + myDb + L"\"");
    EXPECT_EQ(flag, 2u);
    TTaskListOptions back;
    back.Load(dir);
    // What was saved equals the captions shown in the list, in the same order.
    EXPECT_EQ(back.entries, entries);
    (void)pg.am->dbm->ExecNonQuery(L"DROP SCHEMA IF EXISTS zq_tlopt CASCADE");
    // Closed last, as the schema is dropped through this same connection.
    pg.Close();
    lite.Close();
    my.Close();
}

} // namespace qv
