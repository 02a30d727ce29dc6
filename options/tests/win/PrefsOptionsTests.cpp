// The plain options dialog: PrefsShow opens it on the options file, edits in its property grid
// reach the file only through Apply or OK, Cancel leaves the file byte for byte, a tree that
// fails Apply's checks is not written and its offender is shown, and a damaged file cannot be
// written at all. Each page leaves a picture to look at.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/SysSeams.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/prefs/ToolPrefs.h"
#include "foundation/win/Win32Seams.h"
#include "options/PrefsWork.h"
#include "options/win/PrefsForm.h"
#include "tools/pngshot/PngShot.h"
#include "ui/vcl/win/ComCtrls.h"
#include "ui/vcl/win/PropGrid.h"
#include "ui/win/BaseForm.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

// Reads in binary mode, so line ends arrive untranslated and a comparison of two results is a
// comparison of the files' bytes. A file that cannot be opened gives an empty string.
std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream os;
    os << in.rdbuf();
    return os.str();
}

// SendMessage returns after the button's handler has run, so a step may check the outcome of the
// click on its very next line.
void Click(TWinControl* b) { ::SendMessageW(b->Handle(), BM_CLICK, 0, 0); }

// Filled by the message box replacement that SetUp installs. A step that expects a box clears the
// list afterwards, so that later checks count the new boxes alone.
std::vector<std::pair<std::wstring, std::wstring>> gBoxes; // caption, text
// Read at the moment a box is raised, so a step can change the answer between two clicks.
int gAnswer = IDOK;
// Holds one step for one showing of the dialog; empty means that nothing waits to run.
std::function<void(TfmPrefs*)> gStep;
// Runs from the dialog's own modal message loop and lets ticks pass until the form is on screen.
// The step is moved out of gStep before it is called: steps pump messages and can last longer than
// the timer's interval, and a tick arriving meanwhile must find gStep empty instead of starting
// the step again.
void CALLBACK StepTick(HWND, UINT, UINT_PTR, DWORD) {
    TfmPrefs* f = PrefsFormInstance();
    if (!f || !f->HandleAllocated() || !::IsWindowVisible(f->Handle()) || !gStep) return;
    auto step = std::move(gStep);
    gStep = nullptr;
    step(f);
}

// Types text into the grid's cell of row as the user does: the cell's editor, then Enter.
void Type(TPropGrid* g, int row, const std::wstring& text) {
    // Model.Find gives -1 for a caption that has no row at the moment, for instance one in a
    // closed group. A failed ASSERT here leaves Type alone; the calling step goes on.
    ASSERT_GE(row, 0);
    ASSERT_TRUE(g->FocusCell(1, row));
    g->ShowEditor(true);
    ASSERT_NE(g->Editor(), nullptr);
    HWND e = g->Editor()->Handle();
    // A read-only pick list has no text to set: the entry has to be found and selected.
    // CB_SETCURSEL sends no notification, so CBN_SELCHANGE is sent to the combo's parent by hand,
    // as a user's choice would do.
    if (g->EditorStyle() == esPickListReadOnly) {
        // The start index -1 searches the whole list. A text that is not in the list gives CB_ERR,
        // which is negative and fails the next check.
        const LRESULT i = ::SendMessageW(e, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(text.c_str()));
        ASSERT_GE(i, 0) << text;
        ::SendMessageW(e, CB_SETCURSEL, WPARAM(i), 0);
        ::SendMessageW(::GetParent(e), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(e), CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(e));
    } else {
        ::SendMessageW(e, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    // Takes the place of Enter. Callers look at the model or at the Apply button right after Type
    // returns, so the edit has to be finished here.
    g->HideEditor(true);
}

// Gives each test its own directory with a fresh copy of the factory options, so that no test sees
// what another one saved.
class PrefsOptions : public testing::Test {
protected:
    // The random number keeps runs that overlap in time out of each other's directory. dir has to
    // stay declared before file, whose initializer uses it.
    fs::path dir = fs::temp_directory_path() / ("qv_prefs_opts_" + std::to_string(std::random_device{}()));
    fs::path file = dir / "Quorvane.qvs";

    void SetUp() override {
        InstallWin32Seams();
        fs::create_directories(dir);
        // The forms' ini file is pointed into the test directory too, so it goes away with that
        // directory in TearDown.
        SetFormsIniFileName((dir / "forms.ini").wstring());
        fs::copy_file(QV_FACTORY_FILE, file, fs::copy_options::overwrite_existing);
        gBoxes.clear();
        gAnswer = IDOK;
        // A real box would wait for a user and hang the test. The seam passes the text first,
        // while the record keeps the caption first.
        SysSeams().msgBox = [](const std::wstring& text, const std::wstring& caption, unsigned) {
            gBoxes.emplace_back(caption, text);
            return gAnswer;
        };
    }
    void TearDown() override {
        // If the dialog never appeared, gStep still holds a lambda that refers to locals of a Show
        // call that has returned; dropping it keeps a later tick from calling it.
        gStep = nullptr;
        SysSeams().msgBox = nullptr;
        SetFormsIniFileName(L"");
        // With an error code, remove_all reports a file it cannot delete instead of throwing out
        // of TearDown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // The plain options dialog through PrefsShow (modal here), step run while it shows.
    std::wstring targetCaption; // the target mode's target
    // True takes three things together: PrefsShow reported success, the step really ran, and no
    // form is left afterwards. Without the middle one, the checks inside a step that never started
    // would pass unnoticed.
    bool Show(std::function<void(TfmPrefs*)> step, int mode = 0) {
        TPrefsShowArgs a;
        a.fileName = file.wstring();
        a.mode = mode;
        a.targetCaption = targetCaption;
        bool ran = false;
        // Captures locals by reference, which holds because PrefsShow returns here after the
        // dialog has closed, with ran and step still alive.
        gStep = [&](TfmPrefs* f) {
            ran = true;
            step(f);
        };
        // A timer without a window ignores the id passed in and returns a new one, which KillTimer
        // needs. Its callback is called when a message loop dispatches WM_TIMER, here the loop of
        // the modal dialog.
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 40, StepTick);
        const bool shown = PrefsShow(a);
        ::KillTimer(nullptr, timer);
        PumpQueued();
        return shown && ran && PrefsFormInstance() == nullptr;
    }
};

} // namespace

TEST_F(PrefsOptions, EditsReachTheFileOnlyThroughApplyAndCancelLeavesItByteForByte) {
    const std::string before = Bytes(file);
    ASSERT_TRUE(Show([&](TfmPrefs* f) {
        EXPECT_EQ(f->CurTab(), pgCommon);
        // Nothing has been edited yet, so Apply has to start out disabled; otherwise the check
        // after the edit below would prove nothing.
        EXPECT_FALSE(f->btnApply->Enabled());
        PumpQueued();
        SaveWindowPng(L"prefs_options_common.png", f->Handle());
        Type(f->TabValues, f->TabValues->Model.Find(L"Proxy Server"), L"proxy.example");
        EXPECT_TRUE(f->btnApply->Enabled()) << "every edit enables Apply";
        // A second call only raises the open dialog, whatever it asks for.
        TPrefsShowArgs again;
        // Asks for a different page on purpose: the call comes back at once with true, while the
        // form and its current page stay as they were.
        again.mode = pmSnippets;
        EXPECT_TRUE(PrefsShow(again));
        EXPECT_EQ(PrefsFormInstance(), f);
        EXPECT_EQ(f->CurTab(), pgCommon);
        Click(f->btnCancel);
    }));
    EXPECT_EQ(Bytes(file), before);

    ASSERT_TRUE(Show([&](TfmPrefs* f) {
        Type(f->TabValues, f->TabValues->Model.Find(L"Proxy Server"), L"proxy.example");
        Type(f->TabValues, f->TabValues->Model.Find(L"Check for Updates"), L"Monthly");
        // Apply writes and leaves the dialog open. The button going grey again shows that no edit
        // is pending, so what follows is saved by OK.
        Click(f->btnApply);
        EXPECT_FALSE(f->btnApply->Enabled());
        // The page's group of the DB Options sheet, with its memo, edited before OK.
        f->SetCurTab(pgAssists);
        EXPECT_EQ(f->pageCtrl->ActivePageIndex(), 1);
        ASSERT_GT(f->TabList->ItemCount(), 1);
        // Selects the second item, the same object that is read back as Kid(1) after the dialog
        // has closed.
        f->TabList->SetItemIndex(1);
        PumpQueued();
        TPropGrid* g = f->TabValues;
        // The rows of a closed group are not found by Model.Find, so the group has to be opened
        // before the row inside it is looked up.
        g->OnOpen(g->Model.Find(L"History..."));
        Type(g, g->Model.Find(L"SQL History Items"), L"17");
        PumpQueued();
        SaveWindowPng(L"prefs_options_assist_history.png", f->Handle());
        g->OnOpen(g->Model.Find(L"Custom Assistance..."));
        EXPECT_EQ(g->Model.Find(L"SQL History Items"), -1) << "opening a group closes the other";
        ASSERT_TRUE(::IsWindowVisible(f->TabMemo->Handle()));
        ::SendMessageW(f->TabMemo->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"custom text"));
        PumpQueued();
        SaveWindowPng(L"prefs_options_assist_custom.png", f->Handle());
        Click(f->btnOK);
    }));
    // A new root loaded from disk shows what was written, not what the dialog held in memory.
    TPrefsRoot back(file.wstring());
    ASSERT_TRUE(back.Load());
    EXPECT_EQ(back.options->proxySrv, L"proxy.example");
    // The list entry "Monthly" is stored as the number 30.
    EXPECT_EQ(back.options->updtPeriod, 30);
    auto* a = static_cast<TAssistPref*>(back.assists->Kid(1));
    EXPECT_EQ(a->sqlHistCount, 17);
    EXPECT_EQ(a->custom, L"custom text");
    EXPECT_TRUE(gBoxes.empty());
}

TEST_F(PrefsOptions, DuplicatesIgnoringCaseStopApplyWithTheOffenderShown) {
    {
        TPrefsRoot root(file.wstring());
        ASSERT_TRUE(root.Load());
        // The captions are set straight on the objects, and Save accepts the pair. The check for
        // duplicates belongs to the dialog's Apply and OK, so the file can hold such a pair when
        // the dialog opens.
        root.assists->Kid(2)->FCaption = L"SAME";
        root.assists->Kid(4)->FCaption = L"same";
        ASSERT_TRUE(root.Save());
    }
    const std::string before = Bytes(file);
    ASSERT_TRUE(Show([&](TfmPrefs* f) {
        // The edit is made on the page the dialog opens with, so the move to the assistance page
        // checked below comes from the failed check and not from the edit.
        Type(f->TabValues, f->TabValues->Model.Find(L"Proxy Port"), L"8080");
        // OK goes through the same check as Apply, and on failure the dialog stays open with the
        // edit still pending, which is why Apply is still enabled below.
        Click(f->btnOK);
        ASSERT_EQ(gBoxes.size(), 1u);
        EXPECT_EQ(gBoxes[0].first, L"Warning");
        EXPECT_EQ(
            gBoxes[0].second,
            L"Duplicate assistance found in the settings. Changes cannot be saved until this issue is corrected.");
        EXPECT_EQ(f->CurTab(), pgAssists);
        EXPECT_EQ(f->TabList->ItemIndex(), 4) << "the later one of the pair";
        EXPECT_TRUE(f->btnApply->Enabled());
        // Boxes raised from here on are answered No. The port edit is still pending, and closing
        // must drop it for the file to compare equal.
        gAnswer = IDNO;
        f->Close();
    }));
    EXPECT_EQ(Bytes(file), before);
}

TEST_F(PrefsOptions, ADamagedFileOpensWithAWarningAndNothingCanBeWritten) {
    std::string text = Bytes(file);
    // Cuts the file 200 characters after the start of the section's name: were the name at 5000,
    // the text would end at 5200.
    text.resize(text.find("[snips]") + 200);
    { std::ofstream(file, std::ios::binary | std::ios::trunc) << text; }
    // Taken after the cut, so the comparison at the end is with the damaged content: the dialog
    // must neither repair nor rewrite it.
    const std::string before = Bytes(file);
    ASSERT_TRUE(Show([&](TfmPrefs* f) {
        PumpQueued();
        ASSERT_FALSE(gBoxes.empty());
        EXPECT_NE(gBoxes.back().second.find(L"no change can be saved"), std::wstring::npos);
        // The grid still takes the edit. In an intact file the same kind of edit enables Apply, so
        // the disabled buttons below are due to the damage.
        Type(f->TabValues, f->TabValues->Model.Find(L"Proxy Server"), L"x");
        EXPECT_FALSE(f->btnApply->Enabled());
        EXPECT_FALSE(f->btnOK->Enabled());
        Click(f->btnCancel);
    }));
    EXPECT_EQ(Bytes(file), before);
}

TEST_F(PrefsOptions, TheConnectionsModeEditsStoredConnectionsAndGroupsBehindNoTabs) {
    {
        TPrefsRoot root(file.wstring());
        ASSERT_TRUE(root.Load());
        for (const wchar_t* name : {L"Orders", L"Billing"}) {
            auto* c = static_cast<TConnectPref*>(root.conns->AddKid());
            c->FCaption = name;
            c->dbType = dbSqlServer;
            c->srvName = L"sql1";
            c->userPswd = L"s3cret";
            // Stored as one string with semicolons between the settings. The memo shows the same
            // value with one setting to a line, so the two parts here become two lines.
            c->custVals = L"App=Quorvane;WSID=desk7";
        }
        root.connGrs->AddKid()->FCaption = L"Nightly";
        ASSERT_TRUE(root.Save());
    }
    ASSERT_TRUE(Show(
        [&](TfmPrefs* f) {
            EXPECT_EQ(f->pageCtrl, nullptr) << "no tabs in this mode";
            EXPECT_EQ(f->CurTab(), pgConns);
            EXPECT_EQ(f->TabList->Top(), 2) << "the list takes the category bar's place";
            ASSERT_EQ(f->TabList->ItemCount(), 2);
            TPropGrid* g = f->TabValues;
            // Rows are addressed by number in this test because their captions depend on the kind
            // of connection: row 3 is "Server Name" now and "TNS Name" once the kind is Oracle.
            EXPECT_EQ(g->Model.rows[3].key, L"Server Name");
            EXPECT_EQ(g->Model.Text(3), L"sql1");
            EXPECT_TRUE(g->Model.Shown(13)) << "SQL Server encrypts";
            g->OnOpen(g->Model.Find(L"Custom Settings..."));
            PumpQueued();
            ASSERT_TRUE(::IsWindowVisible(f->TabMemo->Handle()));
            EXPECT_EQ(f->TabMemo->GetText(), L"App=Quorvane\r\nWSID=desk7");
            ::SendMessageW(f->TabMemo->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"App=Quorvane\r\nc=3;4"));
            // Row 9 is the timeout that is read back through TimeOut1 after the save.
            Type(g, 9, L"33");
            PumpQueued();
            SaveWindowPng(L"prefs_options_conns.png", f->Handle());
            // Another kind: the captions follow at once.
            Type(g, 0, L"Oracle");
            PumpQueued();
            EXPECT_EQ(g->Model.rows[3].key, L"TNS Name");
            EXPECT_EQ(g->Model.rows[6].key, L"Connect As");
            EXPECT_FALSE(g->Model.Shown(13));
            // The second connection renamed to the first one's name in other letters.
            f->TabList->SetItemIndex(1);
            PumpQueued();
            EXPECT_EQ(g->Model.Text(3), L"sql1");
            // Set directly on the dialog's working copy, which goes round the Rename button and
            // its own refusal of a taken name. This way the duplicate gets as far as Apply's
            // check.
            f->Work()->Prefs().conns->Kid(1)->FCaption = L"orders";
            Click(f->btnApply);
            ASSERT_EQ(gBoxes.size(), 1u);
            EXPECT_NE(gBoxes[0].second.find(L"Duplicate connection"), std::wstring::npos) << gBoxes[0].second;
            EXPECT_EQ(f->TabList->ItemIndex(), 1);
            gBoxes.clear();
            // With the name restored the check passes, so OK can save the edits made to the first
            // connection before the failed Apply.
            f->Work()->Prefs().conns->Kid(1)->FCaption = L"Billing";
            Click(f->btnOK);
        },
        pmDbOptions));
    TPrefsRoot back(file.wstring());
    ASSERT_TRUE(back.Load());
    auto* c = static_cast<TConnectPref*>(back.conns->FindKid(L"Orders"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->dbType, dbOracle);
    EXPECT_EQ(c->TimeOut1(), 33);
    // The memo's lines are joined again with semicolons. The value "3;4" contains one itself, so
    // it is written in braces, as {3;4}, to remain one setting.
    EXPECT_EQ(c->custVals, L"App=Quorvane;c={3;4}");
    // The password was never touched in the dialog; it has to come through loading, a change of
    // kind and saving unchanged.
    EXPECT_EQ(c->userPswd, L"s3cret");
    EXPECT_TRUE(gBoxes.empty());

    // The plain dialog: the groups' page, its connections in place.
    ASSERT_TRUE(Show([&](TfmPrefs* f) {
        f->SetCurTab(pgConnGroups);
        PumpQueued();
        EXPECT_EQ(f->pageCtrl->ActivePageIndex(), 1);
        // A failed EXPECT does not stop the step, so the size is tested again before the fourth
        // button is indexed.
        EXPECT_EQ(f->categButtons.size(), 4u);
        if (f->categButtons.size() == 4) EXPECT_EQ(f->categButtons[3]->Caption(), L"DB Connection Groups");
        TPropGrid* g = f->TabValues;
        EXPECT_NE(g->Model.Text(g->Model.Find(L"Output Directory")).find(L"Quorvane\\Script Output"),
                  std::wstring::npos);
        g->OnOpen(g->Model.Find(L"Connections..."));
        PumpQueued();
        // The opened group has a row for a connection under that connection's caption, and "Yes"
        // in it makes the connection a member.
        const int billing = g->Model.Find(L"Billing");
        ASSERT_GE(billing, 0);
        Type(g, billing, L"Yes");
        Type(g, g->Model.Find(L"Parallel Execution"), L"Yes");
        PumpQueued();
        SaveWindowPng(L"prefs_options_conn_groups.png", f->Handle());
        Click(f->btnOK);
    }));
    TPrefsRoot again(file.wstring());
    ASSERT_TRUE(again.Load());
    auto* gr = static_cast<TConnectGrPref*>(again.connGrs->Kid(0));
    EXPECT_TRUE(gr->parallel);
    EXPECT_TRUE(gr->GetAssoc(again.conns->FindKid(L"Billing")));
    // Orders was left alone, so this shows that choosing Billing did not bring in its neighbour.
    EXPECT_FALSE(gr->GetAssoc(again.conns->FindKid(L"Orders")));
}

TEST_F(PrefsOptions, TheDataGeneratorAndSourceControlSheetsEditTheirObjects) {
    {
        TPrefsRoot root(file.wstring());
        ASSERT_TRUE(root.Load());
        // A project and a generator are added just when the factory file has none, so that both
        // pages have an object to show.
        if (root.scsPrj->Count() == 0) root.scsPrj->AddKid()->FCaption = L"Main";
        if (root.dataGenPref->Count() == 0) root.dataGenPref->AddKid()->FCaption = L"Emails";
        ASSERT_TRUE(root.Save());
    }
    ASSERT_TRUE(Show([&](TfmPrefs* f) {
        // Replaces the file dialog, which would wait for a user. Returning true means that a file
        // was chosen, and its path then replaces "Other..." in the cell.
        f->chooseFile = [](std::wstring& file) {
            file = L"C:\\Tools\\meld.exe";
            return true;
        };
        f->SetCurTab(pgScsSettings);
        PumpQueued();
        EXPECT_EQ(f->pageCtrl->ActivePageIndex(), 3);
        EXPECT_FALSE(f->TabList->Visible()) << "one object, no list";
        TPropGrid* g = f->TabValues;
        Type(g, g->Model.Find(L"External Merge Tool"), L"Other...");
        PumpQueued();
        EXPECT_EQ(g->Model.Text(g->Model.Find(L"External Merge Tool")), L"C:\\Tools\\meld.exe");
        PumpQueued();
        SaveWindowPng(L"prefs_options_scs_settings.png", f->Handle());
        f->SetCurTab(pgScsProjects);
        PumpQueued();
        Type(g, g->Model.Find(L"Password"), L"hidden1");
        Type(g, g->Model.Find(L"User Name"), L"ann");
        PumpQueued();
        SaveWindowPng(L"prefs_options_scs_projects.png", f->Handle());
        // The name column fits the page's longest caption, within three fifths of the grid.
        EXPECT_GT(g->KeyWidth(), 230);
        // The limit is worked out in whole numbers, multiplying first: a grid 500 wide allows 500
        // * 3 / 5 = 300.
        EXPECT_LE(g->KeyWidth(), g->Width() * 3 / 5);
        f->SetCurTab(pgQueries);
        PumpQueued();
        ASSERT_GT(f->TabList->ItemCount(), 3);
        f->TabList->SetItemIndex(3);
        PumpQueued();
        ASSERT_TRUE(::IsWindowVisible(f->TabMemo->Handle())) << "the query text below the rows";
        // Selecting another item leaves every list caption its own.
        EXPECT_EQ(f->TabList->Items(3)->Caption, f->Work()->Prefs().queries->Kid(3)->Caption());
        EXPECT_EQ(f->TabList->Items(0)->Caption, f->Work()->Prefs().queries->Kid(0)->Caption());
        SaveWindowPng(L"prefs_options_queries.png", f->Handle());
        f->SetCurTab(pgDataDict);
        PumpQueued();
        ::SendMessageW(f->TabMemo->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"alpha\r\nbeta"));
        PumpQueued();
        SaveWindowPng(L"prefs_options_data_dictionary.png", f->Handle());
        Click(f->btnOK);
    }));
    TPrefsRoot back(file.wstring());
    ASSERT_TRUE(back.Load());
    // A program picked through "Other..." is saved as its path together with merge type 0.
    EXPECT_EQ(back.scsPrj->mergeType, 0);
    EXPECT_EQ(back.scsPrj->mergePath, L"C:\\Tools\\meld.exe");
    auto* p = static_cast<TSCSProjectPref*>(back.scsPrj->Kid(0));
    EXPECT_EQ(p->login, L"ann");
    EXPECT_EQ(p->password, L"hidden1");
    EXPECT_EQ(back.dataGenPref->dictWords, L"alpha\r\nbeta");
}

TEST_F(PrefsOptions, TheListButtonsAddRenameCopyMoveAndDeleteConnections) {
    {
        TPrefsRoot root(file.wstring());
        ASSERT_TRUE(root.Load());
        for (const wchar_t* name : {L"Orders", L"Billing"}) root.conns->AddKid()->FCaption = name;
        ASSERT_TRUE(root.Save());
    }
    // Lives outside the step because the step fills it and the comparison with the saved file
    // comes after the dialog has closed.
    std::vector<std::wstring> names;
    ASSERT_TRUE(Show(
        [&](TfmPrefs* f) {
            std::wstring answer;
            // The hook is installed once and refers to answer, so each later click on Rename gets
            // whatever answer holds at that time.
            f->askCaption = [&](std::wstring& c) {
                c = answer;
                return true;
            };
            auto captions = [&] {
                std::vector<std::wstring> v;
                for (int i = 0; i < f->TabList->ItemCount(); ++i) v.push_back(f->TabList->Items(i)->Caption);
                return v;
            };
            EXPECT_FALSE(f->sbUp->Enabled()) << "the first item cannot move up";
            // A new connection goes to the end and is selected: two are there already, so its
            // index is 2.
            Click(f->sbNew);
            EXPECT_EQ(f->TabList->ItemIndex(), 2);
            EXPECT_EQ(f->TabValues->Model.Text(0), L"Oracle") << "the new connection is shown";
            EXPECT_EQ(f->sbNew->Hint(), L"Add new connection");
            // A name another connection has, in other letters, is refused with the reason.
            answer = L"ORDERS";
            Click(f->sbRename);
            ASSERT_EQ(gBoxes.size(), 1u);
            EXPECT_NE(gBoxes[0].second.find(L"A connection with the name you specified already exists"),
                      std::wstring::npos);
            gBoxes.clear();
            answer = L"Reports";
            Click(f->sbRename);
            // The list was Orders, Billing, Reports. Moving up swaps the last two, and the
            // selection follows the moved item from index 2 to 1.
            Click(f->sbUp);
            EXPECT_EQ(captions(), (std::vector<std::wstring>{L"Orders", L"Reports", L"Billing"}));
            EXPECT_EQ(f->TabList->ItemIndex(), 1);
            Click(f->sbCopy);
            EXPECT_EQ(captions().back(), L"Reports (Copy)");
            // Del asks first; No keeps the item.
            gAnswer = IDNO;
            ::SendMessageW(f->TabList->Handle(), WM_KEYDOWN, VK_DELETE, 0);
            PumpQueued();
            ASSERT_EQ(gBoxes.size(), 1u);
            EXPECT_EQ(gBoxes[0].second, L"Delete \"Reports (Copy)\"?");
            EXPECT_EQ(captions().size(), 4u);
            // Emptied before the button deletes below. The list must still be empty at the end of
            // the test, so the Delete button, unlike the Del key, raises no box.
            gBoxes.clear();
            gAnswer = IDOK;
            f->TabList->SetItemIndex(0);
            PumpQueued();
            // Removes Orders from the four items, and index 0 then stands for Reports, the item
            // that moved into its place.
            Click(f->sbDel);
            EXPECT_EQ(f->TabList->ItemIndex(), 0);
            PumpQueued();
            SaveWindowPng(L"prefs_options_conns_list.png", f->Handle());
            names = captions();
            Click(f->btnOK);
        },
        pmDbOptions));
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Reports", L"Billing", L"Reports (Copy)"}));
    TPrefsRoot back(file.wstring());
    ASSERT_TRUE(back.Load());
    std::vector<std::wstring> saved;
    for (int i = 0; i < back.conns->Count(); ++i) saved.push_back(back.conns->Kid(i)->Caption());
    EXPECT_EQ(saved, names);
    EXPECT_TRUE(gBoxes.empty());
}

TEST_F(PrefsOptions, TheTargetsPageChoosesAColourThroughTheColourDialog) {
    std::wstring target;
    ASSERT_TRUE(Show([&](TfmPrefs* f) {
        int asked = 0;
        // Takes the place of the colour dialog and counts its calls, so that one choice in the
        // grid can be shown to ask exactly once.
        f->chooseColour = [&](int32_t& c) {
            ++asked;
            c = 0x00C0FF;
            return true;
        };
        ASSERT_EQ(f->categButtons.size(), 2u);
        Click(f->categButtons[0]);
        PumpQueued();
        EXPECT_EQ(f->CurTab(), pgTargets);
        ASSERT_GT(f->TabList->ItemCount(), 0);
        // Remembered by name, so that the object checked in the saved file is the one edited here,
        // whichever target was selected.
        target = f->TabList->Items(f->TabList->ItemIndex())->Caption;
        TPropGrid* g = f->TabValues;
        g->OnOpen(g->Model.Find(L"Options..."));
        PumpQueued();
        const int row = g->Model.Find(L"Highlight Matching Names");
        ASSERT_GE(row, 0);
        Type(g, row, L"Yes (Select Color...)");
        PumpQueued();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(g->Model.Text(row), L"0x00C0FF");
        SaveWindowPng(L"prefs_options_targets.png", f->Handle());
        // A key pressed on a hot-key cell is that command's key.
        g->OnOpen(g->Model.Find(L"Hot Keys..."));
        PumpQueued();
        const int key = g->Model.Find(L"Check SQL Syntax");
        ASSERT_GE(key, 0);
        // The cell is focused but no editor is opened: the key goes to the grid itself, which
        // records it as the command's key. Type would enter text instead.
        ASSERT_TRUE(g->FocusCell(1, key));
        ::SetFocus(g->Handle());
        ::SendMessageW(g->Handle(), WM_KEYDOWN, VK_F6, 0);
        PumpQueued();
        EXPECT_EQ(g->Model.Text(key), L"F6");
        SaveWindowPng(L"prefs_options_target_keys.png", f->Handle());
        Click(f->btnOK);
    }));
    TPrefsRoot back(file.wstring());
    ASSERT_TRUE(back.Load());
    auto* t = static_cast<TTargetPref*>(back.targets->FindKid(target));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->hiliNames, 0x00C0FF);
    // Entry 10 is the one behind the "Check SQL Syntax" row.
    EXPECT_EQ(t->keys.key[10], VK_F6);
}

TEST_F(PrefsOptions, TheTargetModeOpensOnThatTargetOrTheFirstOne) {
    struct Case {
        const wchar_t* caption;
        const wchar_t* shown; // empty: the first target
    };
    // The last case differs from an existing target in the first letter's case alone and still
    // falls back to the first target: this lookup is exact, unlike the check for duplicate names.
    for (const Case& k : {Case{L"Toad", L"Toad"}, Case{L"No Such Editor", L""}, Case{L"toad", L""}}) {
        // Handed to the dialog by Show, so it has to be set before each call.
        targetCaption = k.caption;
        ASSERT_TRUE(Show(
            [&](TfmPrefs* f) {
                EXPECT_EQ(f->CurTab(), pgTargets);
                const std::wstring want = *k.shown ? k.shown : f->Work()->Prefs().targets->Kid(0)->Caption();
                EXPECT_EQ(f->TabList->ItemIndex(), f->Work()->Prefs().targets->FindKidIndex(want)) << k.caption;
                Click(f->btnCancel);
            },
            pmTarget));
    }
}

} // namespace qv
