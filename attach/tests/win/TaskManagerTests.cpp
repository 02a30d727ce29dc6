/*
 * Drives the Task Manager pane against two real EDIT windows, each with a target manager, and a
 * process list that the tests fill by hand. Work reaches the pane in two ways: a state message to
 * an editor makes an execution row, an entry in ProcessList makes a job row. Refreshes arrive as
 * messages, so the tests pump until the rows have changed. In the other direction, Recorder sits
 * in front of the editors' window procedures and notes in gSeen the commands sent to them. Some
 * later tests use the same setup to open diagram and compare windows through an editor or
 * QvApplication.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "attach/tests/win/TestOptions.h"
#include "attach/win/AppIntf.h"
#include "attach/win/TargetList.h"
#include "attach/win/TargetManager.h"
#include "exec/worker/win/TaskManager.h"
#include "compare/data/win/DataCompareForm.h"
#include "compare/schema/win/SchemaCompareForm.h"
#include "ui/win/DrawnImages.h"
#include "edit/win/EditChoiceWin.h"
#include "foundation/CommandTable.h"
#include "foundation/Global.h"
#include "foundation/PtrRegistry.h"
#include "foundation/SysSeams.h"
#include "foundation/TextCodec.h"
#include "foundation/win/Win32Seams.h"
#include "foundation/prefs/TargetPref.h"
#include "modeler/win/DiagEditor.h"
#include "tools/pngshot/PngShot.h"
#include "ui/IniFile.h"
#include "ui/MenuIcons.h"
#include "ui/MenuPictures.h"
#include "ui/synedit/win/SharedRes.h"
#include "ui/win/MenuIconsWin.h"
#include "ui/win/BaseForm.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

// What reached an editor window as WM_COMMAND, seen before the target's own procedure; a text
// parameter is read while the call lasts, as the receiver would.
struct TSeen {
    HWND wnd;
    unsigned id;
    // Stays empty when the command came without a registered text.
    std::wstring text;
};
// Global because a window procedure has no fixture to write to. SetUp empties it, so counts start
// at zero in each test.
std::vector<TSeen> gSeen;
// Both arrays use the editor's number as index; Recorder finds the procedure to call through the
// window's place in gEdits.
WNDPROC gOldProc[2] = {};
HWND gEdits[2] = {};

// Notes a command and passes the message on unchanged, so the targets behave as they would without
// it.
LRESULT CALLBACK Recorder(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    const int i = w == gEdits[0] ? 0 : 1;
    if (msg == WM_COMMAND) {
        std::wstring text;
        // The parameter of WM_COMMAND can also be a window handle or a plain number. It is read as
        // text just when the registry knows it as a live command argument.
        if (lp && IsLivePtr(reinterpret_cast<const void*>(lp), TPtrKind::CommandArg))
            text = reinterpret_cast<const wchar_t*>(lp);
        gSeen.push_back({w, unsigned(LOWORD(wp)), text});
    }
    return ::CallWindowProcW(gOldProc[i], w, msg, wp, lp);
}

// Sets up two editors with targets, a tool window and the process list. The jobs are known to the
// list by the addresses of jobId and importId, not by their values.
class TaskManager : public testing::Test {
protected:
    fs::path forms = fs::temp_directory_path() / "qv_taskmanager_forms.ini";
    // Both targets share these settings, which belong to no options tree.
    TTargetPref pref{nullptr};
    HWND top[2] = {}, edit[2] = {}, tool = nullptr;
    TTargetManager* trm[2] = {};
    // Handed to the process list with a job; cancelling the job sets it.
    bool jobBreak = false;
    int jobId = 0, importId = 0;

    void SetUp() override {
        // The seams are installed once for the process, the rest of the setup is repeated for each
        // test.
        static bool seams = false;
        if (!seams) {
            InstallWin32Seams(); // the notifications of the process list travel through them
            seams = true;
        }
        std::error_code ec;
        // Column widths and the toolbar state are read from this file, so one left by an earlier
        // test would change the defaults that the tests expect.
        fs::remove(forms, ec);
        SetFormsIniFileName(forms.wstring());
        InstallWin32EditAdapters();
        CreateProcessListAndApp();
        // The constructor enters the new list in TargetList, which the loop below and TearDown
        // then use; that is why the result is not kept.
        new TTargetList(); // the process's list
        gSeen.clear();
        const wchar_t* names[2] = {L"orders.sql", L"report.sql"};
        for (int i = 0; i < 2; ++i) {
            top[i] = ::CreateWindowExW(0, L"STATIC", names[i], WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20 + 300 * i, 20, 280,
                                       200, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
            edit[i] = ::CreateWindowExW(0, L"EDIT", L"select 1", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 260, 160,
                                        top[i], nullptr, ::GetModuleHandleW(nullptr), nullptr);
            // The target is made before Recorder is put on the window. The other way round,
            // Recorder would sit behind the target and miss the commands that the target handles
            // itself.
            trm[i] = new TTargetManager(&pref, edit[i], ecStandard, TargetList);
            TargetList->trgList.push_back(trm[i]);
            // Set before the procedure is exchanged, since Recorder tells the editors apart by
            // this entry.
            gEdits[i] = edit[i];
            gOldProc[i] = reinterpret_cast<WNDPROC>(
                ::SetWindowLongPtrW(edit[i], GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Recorder)));
        }
        // A hidden window that stands for the tool a job was started from.
        tool = ::CreateWindowExW(0, L"STATIC", L"Export Wizard", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                 ::GetModuleHandleW(nullptr), nullptr);
    }
    void TearDown() override {
        // The pane goes first, while the jobs and targets its rows refer to still exist.
        if (TaskManagerPane()) DestroyPaneWindow(TaskManagerPane());
        if (ProcessList) {
            // Both are ended whether or not the test added them. The keys are addresses inside the
            // fixture and must not stay in the process's list after it is gone.
            ProcessList->EndProcess(&jobId);
            ProcessList->EndProcess(&importId);
        }
        // The targets' own procedures come back on top before the targets are freed, and Recorder
        // is out of the chain.
        for (int i = 0; i < 2; ++i) ::SetWindowLongPtrW(edit[i], GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gOldProc[i]));
        delete TargetList; // frees the targets
        for (HWND w : top) ::DestroyWindow(w);
        ::DestroyWindow(tool);
        SetFormsIniFileName(L"");
    }

    // A running execution in editor 0 that started seconds ago, and a job of the tool window.
    TfmRunQueries& OpenWithWork(uint32_t secondsAgo) {
        ::SendMessageW(edit[0], WM_APP_EXECSTATE, estExecute, 0);
        // Overwritten after the state message so that the execution seems to have begun earlier: 5
        // seconds puts the start 5000 ticks back. Unsigned arithmetic keeps the difference right
        // even if the tick counter has just wrapped.
        trm[0]->execStart = ::GetTickCount() - secondsAgo * 1000;
        // The connection text is split at its semicolons into the Connection, Server and Session
        // ID cells: "Stage", "db9" and "77".
        ProcessList->AddProcess(&jobId, cmdExportTo, L"Export", reinterpret_cast<uintptr_t>(tool), &jobBreak,
                                L"name=Stage;server=db9;sessionid=77");
        TTaskManagerPan* p = ShowTaskManager(edit[0]);
        EXPECT_NE(p, nullptr);
        EXPECT_NE(p->form, nullptr);
        PumpQueued();
        return *p->form;
    }
    // Asks the list view for the cell, so it checks what is displayed and not what the row object
    // holds. Text beyond 127 characters would be cut.
    std::wstring ListText(TfmRunQueries& f, int row, int column) {
        wchar_t buf[128] = {};
        LVITEMW it{};
        it.iSubItem = column;
        it.pszText = buf;
        it.cchTextMax = 128;
        ::SendMessageW(f.List(), LVM_GETITEMTEXTW, WPARAM(row), reinterpret_cast<LPARAM>(&it));
        return buf;
    }
    // Counts from the start of the test, so a second cancel makes the count 2. Each comparison
    // adds 0 or 1.
    int CountSeen(HWND w, unsigned id) {
        int n = 0;
        for (const TSeen& s : gSeen) n += s.wnd == w && s.id == id;
        return n;
    }
};

} // namespace

TEST_F(TaskManager, ListsTheRunningJobOfATargetAndOfTheProcessListWithTickingDurations) {
    TfmRunQueries& f = OpenWithWork(5);
    // Rows of the editors come before jobs of tool windows: the execution is row 0, the export row
    // 1. The other tests rely on this order when they select by number.
    ASSERT_EQ(f.Rows().size(), 2u);
    EXPECT_EQ(::SendMessageW(f.List(), LVM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(ListText(f, 0, tcOperation), L"Executing queries");
    // The cell is worked out when it is read: the seconds since the start, rounded (a loaded
    // machine may take a while to get here).
    const std::wstring first = ListText(f, 0, tcDuration);
    EXPECT_EQ(first, f.Rows()[0]->Duration(::GetTickCount())) << "as the row says now";
    EXPECT_TRUE(first == L"5 sec" || first == L"6 sec" || first == L"7 sec") << EncodeUtf8(first);
    EXPECT_EQ(ListText(f, 1, tcOperation), L"Export");
    EXPECT_EQ(ListText(f, 1, tcConnection), L"Stage");
    EXPECT_EQ(ListText(f, 1, tcServer), L"db9");
    EXPECT_EQ(ListText(f, 1, tcSessionId), L"77");
    EXPECT_EQ(f.Rows()[1]->ToolWnd, reinterpret_cast<uintptr_t>(tool));
    EXPECT_GT(f.Rows()[0]->ImgIdx, 0) << "the execute command's menu icon";
    HWND header = reinterpret_cast<HWND>(::SendMessageW(f.List(), LVM_GETHEADER, 0, 0));
    EXPECT_EQ(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), kTaskColumnCount);
    // The width without saved settings, as SetUp has removed the forms file.
    EXPECT_EQ(::SendMessageW(f.List(), LVM_GETCOLUMNWIDTH, tcDuration, 0), 60);

    // The text changes about once a second, so four seconds leave room on a busy machine.
    // PumpUntil may also end by its time limit, hence the check that follows.
    PumpUntil([&] { return ListText(f, 0, tcDuration) != first; }, 4000);
    EXPECT_NE(ListText(f, 0, tcDuration), first) << "the duration counts on while the job runs";

    // The job's progress is a process-list change: the pane refreshes by itself.
    ProcessList->UpdProcess(&jobId, 40, L"table 4 of 10");
    // No refresh is asked for here; pumping lets the change notice of UpdProcess reach the pane.
    PumpUntil([&] { return ListText(f, 1, tcProgress) == L"40 %"; });
    EXPECT_EQ(ListText(f, 1, tcProgress), L"40 %");
    EXPECT_EQ(ListText(f, 1, tcCurAction), L"table 4 of 10");
    // The execution's end leaves only the job.
    ::SendMessageW(edit[0], WM_APP_EXECSTATE, estNone, 0);
    PumpUntil([&] { return f.Rows().size() == 1; });
    EXPECT_EQ(f.Rows().size(), 1u);
}

TEST_F(TaskManager, CancelReachesTheEditorWindowOrTheJobsBreakFlag) {
    TfmRunQueries& f = OpenWithWork(1);
    f.Select(0);
    EXPECT_TRUE(f.Actions().cancel);
    f.Cancel();
    // An editor's execution is cancelled by a command to its window, and the job's flag stays
    // untouched.
    EXPECT_EQ(CountSeen(edit[0], cmdCancelExecution), 1);
    EXPECT_FALSE(jobBreak);
    f.Select(1);
    f.Cancel();
    EXPECT_TRUE(jobBreak) << "the job is cancelled through the process list";
    // Still 1, so cancelling the job sent nothing to the editor.
    EXPECT_EQ(CountSeen(edit[0], cmdCancelExecution), 1);
    // The Delete key in the list is Cancel too.
    f.Select(0);
    // Built by hand as the list view would send it to its parent for a key press, so no keyboard
    // focus is needed.
    NMLVKEYDOWN kd{};
    kd.hdr.hwndFrom = f.List();
    kd.hdr.code = LVN_KEYDOWN;
    kd.wVKey = VK_DELETE;
    ::SendMessageW(f.wnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&kd));
    EXPECT_EQ(CountSeen(edit[0], cmdCancelExecution), 2);
}

TEST_F(TaskManager, ShowDocumentActivatesTheEditorOfTheRow) {
    TfmRunQueries& f = OpenWithWork(1);
    ::SetForegroundWindow(top[1]);
    ::SetFocus(edit[1]);
    PumpQueued();
    // The other editor has to be in front first, or the check after ShowDocument would pass
    // without anything having happened.
    ASSERT_EQ(::GetForegroundWindow(), top[1]);
    f.Select(0);
    EXPECT_TRUE(f.Actions().showDocument);
    f.ShowDocument();
    PumpQueued();
    EXPECT_EQ(::GetForegroundWindow(), top[0]);
    // The focus must reach the EDIT itself and not just its top window.
    EXPECT_EQ(::GetFocus(), edit[0]);
    // A tool row brings its tool window forward while it is there.
    f.Select(1);
    EXPECT_TRUE(f.Actions().showDocument);
    ::DestroyWindow(tool);
    // Cleared so that TearDown does not pass on a handle that is already destroyed.
    tool = nullptr;
    // The row is still listed and nothing was refreshed, so Actions() must look at the window at
    // the moment it is asked.
    EXPECT_FALSE(f.Actions().showDocument) << "its tool window is gone";
}

TEST_F(TaskManager, KillConnectionAsksThenCancelsAndSendsTheSessionToTheEditor) {
    // This job belongs to an editor and brings a session id. Its break flag is null, so there is
    // none to set.
    ProcessList->AddProcess(&importId, cmdImportExcel, L"Import", reinterpret_cast<uintptr_t>(edit[1]), nullptr,
                            L"name=Sales;sessionid=4711");
    TfmRunQueries& f = OpenWithWork(1);
    // Execution, import, export. Killing needs both an editor and a session id: the execution
    // lacks the id, the export has 77 but no editor, the import has both.
    ASSERT_EQ(f.Rows().size(), 3u);
    f.Select(2); // the tool's job: no editor to kill through
    EXPECT_FALSE(f.Actions().kill);
    f.Select(0); // the editor has no session id
    EXPECT_FALSE(f.Actions().kill);
    f.Select(1); // the editor's import, with the session of its connection text
    ASSERT_TRUE(f.Actions().kill);
    EXPECT_EQ(f.Rows()[1]->Doc, reinterpret_cast<uintptr_t>(edit[1]));

    std::wstring asked;
    auto oldBox = SysSeams().msgBox;
    // The hook cannot capture, so it reaches the local string through a static pointer; the old
    // hook is put back before the string goes out of scope.
    static std::wstring* pAsked;
    static int answer;
    pAsked = &asked;
    SysSeams().msgBox = [](const std::wstring& text, const std::wstring&, unsigned) {
        *pAsked = text;
        return answer;
    };
    answer = 7; // No
    f.KillConnection();
    EXPECT_EQ(asked, L"Do you really want to kill connection with ID: 4711?");
    // Answering No must send nothing; the same question is then answered with Yes.
    EXPECT_EQ(CountSeen(edit[1], cmdKillSession), 0);
    answer = 6; // Yes
    f.KillConnection();
    SysSeams().msgBox = oldBox;
    // gSeen holds commands of both editors, so a size of 1 also rules out a cancel command next to
    // the kill.
    ASSERT_EQ(gSeen.size(), 1u) << "a job of the process list is cancelled there, not by command";
    EXPECT_EQ(gSeen[0].id, cmdKillSession);
    // Recorder copied the text during the call, so it can still be compared here.
    EXPECT_EQ(gSeen[0].text, L"4711");
}

TEST_F(TaskManager, SelectionSurvivesRefreshesWhileItsOperationRuns) {
    TfmRunQueries& f = OpenWithWork(1);
    // Row 1 is the export now. The check started in the other editor is listed before it, which
    // makes it row 2, and the selection must follow the job and not the number.
    f.Select(1);
    ::SendMessageW(edit[1], WM_APP_EXECSTATE, estSynCheck, 0); // a second editor starts a check
    PumpUntil([&] { return f.Rows().size() == 3; });
    ASSERT_EQ(f.Rows().size(), 3u);
    EXPECT_EQ(f.Rows()[1]->Name, L"Syntax check");
    EXPECT_EQ(f.Selected(), 2) << "the job moved down one row and stayed selected";
    ProcessList->EndProcess(&jobId);
    PumpUntil([&] { return f.Rows().size() == 2; });
    // The selection does not jump to a neighbour, so a Cancel pressed just then cannot hit another
    // operation.
    EXPECT_EQ(f.Selected(), -1) << "the selected job ended";
    EXPECT_FALSE(f.Actions().cancel);
}

TEST_F(TaskManager, ToolNotificationsOfFormsCountOnlyWhileAllToolsShow) {
    TfmRunQueries& f = OpenWithWork(1);
    // Set directly and not by the state message, so the new row can appear only if something makes
    // the pane read the targets again.
    trm[1]->execState = estExecPlan; // changed without telling anyone
    ::SendMessageW(f.wnd, WM_APP_TOOLNOTIFY, 5, 0);
    PumpQueued();
    // Still two rows although a third operation is set, which shows that no refresh took place.
    EXPECT_EQ(f.Rows().size(), 2u) << "a form notification is ignored without Show All Tools";
    ::SendMessageW(f.wnd, WM_COMMAND, 4 /* Show All Tools */, 0);
    EXPECT_TRUE(f.ShowAllTools());
    EXPECT_EQ(f.Rows().size(), 3u) << "toggling refreshes";
    trm[1]->execState = estNone;
    ::SendMessageW(f.wnd, WM_APP_TOOLNOTIFY, 5, 0);
    // The same notification as before now counts: the row disappears after a state change that was
    // again made silently.
    PumpUntil([&] { return f.Rows().size() == 2; });
    EXPECT_EQ(f.Rows().size(), 2u);
}

TEST_F(TaskManager, ColumnWidthsAndTheToolbarAreRememberedPerUser) {
    {
        // The inner block ends the use of f, whose form is destroyed with the pane.
        TfmRunQueries& f = OpenWithWork(1);
        EXPECT_TRUE(f.ToolbarShown());
        ::SendMessageW(f.List(), LVM_SETCOLUMNWIDTH, tcOperation, 210);
        ::SendMessageW(f.wnd, WM_COMMAND, 5 /* Show Toolbar */, 0);
        EXPECT_FALSE(::IsWindowVisible(f.Toolbar()));
        // Closing the pane is what writes the settings read back below.
        DestroyPaneWindow(TaskManagerPane());
        PumpQueued();
    }
    EXPECT_EQ(TaskManagerPane(), nullptr);
    TIniFile ini(forms.wstring());
    // The keys carry the column's number. Column9 was not touched and is still there with its
    // width of 65; the default of 0 would show a missing key.
    EXPECT_EQ(ini.ReadInteger(L"TfmRunQueries", L"Column0", 0), 210);
    EXPECT_EQ(ini.ReadInteger(L"TfmRunQueries", L"Column9", 0), 65);
    // The default is true, so false can only come from the file.
    EXPECT_FALSE(ini.ReadBool(L"TfmRunQueries", L"showToolbar", true));
    // Opened without an editor, so the remembered state does not depend on one.
    TfmRunQueries& again = *ShowTaskManager(nullptr)->form;
    EXPECT_EQ(::SendMessageW(again.List(), LVM_GETCOLUMNWIDTH, tcOperation, 0), 210);
    EXPECT_FALSE(again.ToolbarShown());
}

TEST_F(TaskManager, TheCommandOpensOnePaneAndBringsItBack) {
    ::SendMessageW(edit[0], WM_COMMAND, cmdTaskManager, 0);
    TTaskManagerPan* p = TaskManagerPane();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Caption(), L"Task Manager");
    // Escape in the list hides the list; the command shows it again in the same pane.
    NMLVKEYDOWN kd{};
    kd.hdr.hwndFrom = p->form->List();
    kd.hdr.code = LVN_KEYDOWN;
    kd.wVKey = VK_ESCAPE;
    ::SendMessageW(p->form->wnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&kd));
    // The form's window is hidden, but the pane object stays, and that is why the command below
    // can return to the same one.
    EXPECT_FALSE(::IsWindowVisible(p->form->wnd));
    QvApplication->ExecCommand(cmdTaskManager);
    EXPECT_EQ(TaskManagerPane(), p);
    EXPECT_TRUE(::IsWindowVisible(p->form->wnd));
}

TEST_F(TaskManager, DatabaseModelingFromAnEditorOrTheApplicationOpensADiagramEditor) {
    // Picks the diagram editors out of the open forms by type. It returns a list of its own, so
    // closing them in the loop below does not disturb the iteration.
    auto editors = [] {
        std::vector<TfmDiagramEditor*> v;
        for (TBaseForm* f : BaseForms())
            if (auto* e = dynamic_cast<TfmDiagramEditor*>(f)) v.push_back(e);
        return v;
    };
    // Compared as a difference, so windows left open elsewhere in the process do not matter.
    const std::size_t before = editors().size();
    ::SendMessageW(edit[0], WM_COMMAND, cmdDatabaseModel, 0);
    ASSERT_EQ(editors().size(), before + 1) << "through the target's dispatcher and the modeler's module";
    QvApplication->ExecCommand(cmdDatabaseModel);
    ASSERT_EQ(editors().size(), before + 2) << "through the application interface, without a target";
    for (TfmDiagramEditor* e : editors()) {
        EXPECT_TRUE(::IsWindowVisible(e->Handle()));
        EXPECT_EQ(e->GetToolInfo().cmd, int(cmdDatabaseModel)) << "the Task Manager lists it as the modeler's";
        e->noPrompt = true;
        e->Close();
    }
    // The count is taken after pumping, so that a form freed by a queued message is gone as well.
    PumpQueued();
    EXPECT_EQ(editors().size(), before);
}

// The application interface opens the compare windows without an editor, through the compare's
// own commands: the data compare comes on the saved connections, nothing chosen for the user.
TEST_F(TaskManager, TheApplicationOpensTheCompareWindowsWithoutATarget) {
    const std::size_t data = OpenDataCompares().size(), schema = OpenSchemaCompares().size();
    QvApplication->ExecCommand(cmdCompareData);
    ASSERT_EQ(OpenDataCompares().size(), data + 1);
    EXPECT_EQ(OpenDataCompares().back()->Caption(), L"Data Compare");
    EXPECT_FALSE(OpenDataCompares().back()->host.ctx) << "no editor, so no context";
    // The schema compares need the options' rule sets: without options they say so and open nothing.
    QvApplication->ExecCommand(cmdCompareSchema);
    QvApplication->ExecCommand(cmdCompareJobs);
    // Neither command may have opened a window, since the target list has no options yet.
    EXPECT_EQ(OpenSchemaCompares().size(), schema);
    // With the process's options but no target's, both open on the rule sets of those options.
    TargetList->prefs = std::make_unique<TPrefsRoot>(FactoryFile().wstring());
    ASSERT_TRUE(TargetList->prefs->Load());
    while (TargetList->prefs->targets->Count() > 0) TargetList->prefs->targets->Kid(0)->Delete();
    // The factory options bring targets with them; they are removed one by one from the front so
    // that just the general rule sets remain.
    ASSERT_TRUE(TargetList->TargetPrefs().empty());
    QvApplication->ExecCommand(cmdCompareSchema);
    QvApplication->ExecCommand(cmdCompareJobs);
    ASSERT_EQ(OpenSchemaCompares().size(), schema + 2);
    // The job compare was opened last, so it is at the back.
    EXPECT_EQ(OpenSchemaCompares().back()->Caption(), L"Job Compare");
    EXPECT_FALSE(OpenSchemaCompares().back()->host.ruleSets.empty());
    TargetList->prefs.reset();
    // Goes over a copy, because deleting a form can change the list that BaseForms() returns.
    for (TBaseForm* f : std::vector<TBaseForm*>(BaseForms()))
        if (dynamic_cast<TfmDataCompare*>(f) || dynamic_cast<TfmSchemaCompare*>(f)) delete f;
    PumpQueued();
    EXPECT_EQ(OpenDataCompares().size(), data);
}

// The Connection cell of a row that names its database kind shows the kind's picture before the
// connection's name.
TEST_F(TaskManager, TheConnectionColumnShowsThePictureOfTheDatabaseKind) {
    // The database kind travels as the number of its enum value in the connection text. The export
    // below has none and serves as the counterexample.
    ProcessList->AddProcess(&importId, cmdImportExcel, L"Import", reinterpret_cast<uintptr_t>(tool), &jobBreak,
                            L"dbtype=" + std::to_wstring(int(dbPostgre)) + L";name=Stage");
    ProcessList->AddProcess(&jobId, cmdExportTo, L"Export", reinterpret_cast<uintptr_t>(tool), &jobBreak,
                            L"name=Other");
    TTaskManagerPan* p = ShowTaskManager(edit[0]);
    ASSERT_TRUE(p && p->form);
    PumpQueued();
    TfmRunQueries& f = *p->form;
    // Both jobs belong to the same tool window, so the rows are looked up by name and not by an
    // assumed order.
    int row = -1, other = -1;
    for (size_t i = 0; i < f.Rows().size(); ++i) {
        if (f.Rows()[i]->Name == L"Import") row = int(i);
        if (f.Rows()[i]->Name == L"Export") other = int(i);
    }
    ASSERT_GE(row, 0);
    ASSERT_GE(other, 0);
    EXPECT_EQ(ListText(f, row, tcConnection), L"Stage");
    RECT r{};
    // LVM_GETSUBITEMRECT takes its input in the rectangle it fills: top holds the column, left the
    // part wanted. Afterwards r is the cell's place in the list.
    r.top = tcConnection;
    r.left = LVIR_LABEL;
    ASSERT_TRUE(::SendMessageW(f.List(), LVM_GETSUBITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&r)));
    // The cell drawn into a picture of its own through the list's custom-draw notice.
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    // Made from the screen's device context, because a new memory context is monochrome. It
    // reaches to the cell's right and bottom edge so that the list's coordinates can be used
    // unchanged; the minimum of 1 avoids an empty bitmap.
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, std::max<int>(r.right, 1), std::max<int>(r.bottom, 1));
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(dc, bmp);
    NMLVCUSTOMDRAW cd{};
    cd.nmcd.hdr.hwndFrom = f.List();
    cd.nmcd.hdr.code = UINT(NM_CUSTOMDRAW);
    cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
    cd.nmcd.dwItemSpec = DWORD_PTR(row);
    cd.nmcd.hdc = dc;
    cd.iSubItem = tcConnection;
    // CDRF_SKIPDEFAULT tells the list view that the form has drawn the cell itself.
    EXPECT_EQ(::SendMessageW(f.wnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&cd)), CDRF_SKIPDEFAULT);
    const COLORREF kind = DbTypeColour(dbPostgre);
    // Counts pixels near the kind's colour in the first 20 columns of the cell. A channel may
    // differ by less than 40, so 100 accepts 61 to 139, which lets blended edges count too.
    int ink = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.left + 20; ++x) {
            const COLORREF c = ::GetPixel(dc, x, y);
            ink += std::abs(int(GetRValue(c)) - int(GetRValue(kind))) < 40 &&
                   std::abs(int(GetGValue(c)) - int(GetGValue(kind))) < 40 &&
                   std::abs(int(GetBValue(c)) - int(GetBValue(kind))) < 40;
        }
    ::SelectObject(dc, old);
    ::DeleteObject(bmp);
    ::DeleteDC(dc);
    EXPECT_GT(ink, 10) << "the database kind's picture";
    // A row without the kind is drawn by the list itself.
    cd.nmcd.dwItemSpec = DWORD_PTR(other);
    EXPECT_EQ(::SendMessageW(f.wnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&cd)), CDRF_DODEFAULT);
}

TEST_F(TaskManager, TheCommandIconsAreTheProcesssOneListWhichOutlivesTheForm) {
    // Kept outside the block, because the handle is examined again after the form is gone.
    HIMAGELIST list = nullptr;
    {
        TfmRunQueries& f = OpenWithWork(1);
        list = reinterpret_cast<HIMAGELIST>(::SendMessageW(f.List(), LVM_GETIMAGELIST, LVSIL_SMALL, 0));
        ASSERT_NE(list, nullptr);
        // The same handle, not a copy with equal pictures.
        EXPECT_EQ(list, SharedRes().ilCmds.Handle());
        EXPECT_EQ(ImageList_GetImageCount(list), kCmdsOwnFirst + kCmdsOwnCount)
            << "one picture per icon kind, then the list's own";
        // The execute row shows its command's menu icon, at the icon kind's index.
        const TProcInfo& row = *f.Rows()[0];
        const int image = CommandImage(row.Cmd);
        ASSERT_GE(image, 0);
        // ImgIdx is one above the picture's index: picture 7 would give 8. By the same sum the -1
        // of a command without an icon gives 0.
        EXPECT_EQ(row.ImgIdx, image + 1);
        const int row0 = FindMenuCmd(uint32_t(row.Cmd));
        ASSERT_GE(row0, 0);
        EXPECT_EQ(image, MenuIconKindOf(MenuCmdItems[row0].imageName));
        int cx = 0, cy = 0;
        ImageList_GetIconSize(list, &cx, &cy);
        EXPECT_EQ(cx, 16);
        EXPECT_EQ(cy, 14) << "the menu icons' own height";
        HBITMAP icon = GetMenuBitmap(image, 1);
        BITMAP b{};
        ::GetObjectW(icon, sizeof(b), &b);
        EXPECT_EQ(b.bmHeight, 14);
        // Draws the picture once from the image list and once straight from the menu bitmap, and
        // compares the two pixel by pixel.
        const std::vector<COLORREF> listed =
            PaintedPixels([&](HDC dc, const RECT&) { ImageList_Draw(list, image, dc, 0, 0, ILD_NORMAL); });
        const std::vector<COLORREF> drawn = PaintedPixels([&](HDC dc, const RECT&) {
            HDC src = ::CreateCompatibleDC(dc);
            HGDIOBJ old = ::SelectObject(src, icon);
            // The icon is cut to the 16 by 14 cell and a narrower one is centred: a width of 12
            // starts at column 2.
            const int w = std::min<int>(b.bmWidth, 16), h = std::min<int>(b.bmHeight, 14);
            ::BitBlt(dc, (16 - w) / 2, 0, w, h, src, 0, 0, SRCCOPY);
            ::SelectObject(src, old);
            ::DeleteDC(src);
        });
        EXPECT_EQ(listed, drawn);
        EXPECT_EQ(CommandImage(0x7FFFFFF0), -1) << "a command outside the menu table has no icon";
        ::RedrawWindow(f.wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        EXPECT_TRUE(SaveWindowPng((fs::temp_directory_path() / "qv-task-manager-icons.png").wstring(), f.wnd));
        DestroyPaneWindow(TaskManagerPane());
        PumpQueued();
    }
    // A list view destroys its image lists along with itself unless it has the LVS_SHAREIMAGELISTS
    // style, so losing that style would show here.
    EXPECT_EQ(ImageList_GetImageCount(list), kCmdsOwnFirst + kCmdsOwnCount)
        << "the list view leaves the shared list alone";
    TfmRunQueries& again = *ShowTaskManager(nullptr)->form;
    // A new pane must be given the same handle and not build a second list.
    EXPECT_EQ(reinterpret_cast<HIMAGELIST>(::SendMessageW(again.List(), LVM_GETIMAGELIST, LVSIL_SMALL, 0)), list);
}

} // namespace qv
