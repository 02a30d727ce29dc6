// The Test Data Generator window under Wine on a demo shop in PostgreSQL (a missing server
// fails): checked tables join the project with the catalogue's default rules, referenced ones
// first; a rule is edited in the grid; the preview, Generate with its coloured log and progress,
// Stop, and a window closed during a run (the run frees the project and touches no control);
// Save and Open with the report of missing and modified tables; Save Script; Schedule's job;
// the two source dialogs. Pictures of the grid, the run page and both dialogs are saved.
#include <windows.h>
#include <commctrl.h>
#include <richedit.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <thread>

#include "schedule/win/ScheduleWin.h"
#include "assist/cache/AssistUnit.h"
#include "datatools/ColumnRules.h"
#include "datatools/DgSource.h"
#include "datatools/LookupDialogs.h"
#include "datatools/win/DataGenForm.h"
#include "datatools/win/DgOptFrame.h"
#include "datatools/win/SelColForm.h"
#include "datatools/win/SqlCellEdit.h"
#include "exec/worker/ProcessList.h"
#include "explorer/tests/TreeServers.h"
#include "explorer/win/DbTreeImages.h"
#include "foundation/CommandTable.h"
#include "foundation/Global.h"
#include "foundation/MyFileIO.h"
#include "foundation/prefs/ConnectPref.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/prefs/ToolPrefs.h"
#include "foundation/SysSeams.h"
#include "foundation/UserFile.h"
#include "foundation/mail/tests/TestMailServer.h"
#include "module/Module.h"
#include "tools/pngshot/PngShot.h"
#include "ui/synedit/win/SynMemo.h"

namespace qv {

extern const TModule DataToolsModule;

namespace {

const std::vector<std::wstring> kShop = {
    L"DROP SCHEMA IF EXISTS qvdemo CASCADE",
    L"CREATE SCHEMA qvdemo",
    L"CREATE TABLE qvdemo.categories (category_id integer PRIMARY KEY, name varchar(40) NOT NULL UNIQUE, "
    L"description text)",
    L"CREATE TABLE qvdemo.customers (customer_id integer GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "
    L"first_name varchar(30) NOT NULL, last_name varchar(30) NOT NULL, email varchar(60) UNIQUE, city varchar(40), "
    L"created_at timestamp NOT NULL)",
    L"CREATE TABLE qvdemo.products (product_id integer PRIMARY KEY, category_id integer NOT NULL REFERENCES "
    L"qvdemo.categories(category_id), sku varchar(20) NOT NULL UNIQUE, name varchar(40) NOT NULL, "
    L"unit_price numeric(10,2) NOT NULL CHECK (unit_price >= 0), in_stock integer NOT NULL)",
    L"CREATE TABLE qvdemo.orders (order_id integer PRIMARY KEY, customer_id integer NOT NULL REFERENCES "
    L"qvdemo.customers(customer_id), order_date date NOT NULL, status varchar(10) NOT NULL, ship_city varchar(40))",
    L"CREATE TABLE qvdemo.order_items (order_id integer NOT NULL REFERENCES qvdemo.orders(order_id), line_no integer "
    L"NOT NULL, product_id integer NOT NULL REFERENCES qvdemo.products(product_id), quantity integer NOT NULL CHECK "
    L"(quantity > 0), PRIMARY KEY (order_id, line_no))",
    L"INSERT INTO qvdemo.customers (first_name, last_name, email, created_at) VALUES ('Ann', 'Lee', 'ann@x', now()), "
    L"('Bob', 'Ray', 'bob@x', now())",
};

std::vector<std::wstring>& CaptureBoxes() {
    static std::vector<std::wstring> boxes;
    boxes.clear();
    SysSeams().msgBox = [](const std::wstring& text, const std::wstring& caption, unsigned) {
        boxes.push_back(caption + L": " + text);
        return IDNO;
    };
    return boxes;
}

std::wstring TempName(const char* name) { return DecodeUtf8(testing::TempDir()) + DecodeUtf8(name); }

// The shown text of the run page's log.
std::wstring LogText(TfmDataGen& f) {
    const int n = ::GetWindowTextLengthW(f.memoLog->Handle());
    std::wstring s(size_t(n) + 1, L'\0');
    s.resize(size_t(::GetWindowTextW(f.memoLog->Handle(), s.data(), n + 1)));
    return s;
}

// The colour of the log's line holding text, read from the rich edit's character format.
COLORREF LineColourOf(TfmDataGen& f, const std::wstring& text) {
    const std::wstring all = LogText(f);
    const size_t at = all.find(text);
    if (at == std::wstring::npos) return CLR_INVALID;
    // The rich edit counts a line break as one character.
    size_t breaks = 0;
    for (size_t i = 0; i < at; ++i) breaks += all[i] == L'\r' && i + 1 < all.size() && all[i + 1] == L'\n';
    const LONG pos = LONG(at - breaks);
    ::SendMessageW(f.memoLog->Handle(), EM_SETSEL, pos, pos + 1);
    CHARFORMAT2W cf{};
    cf.cbSize = sizeof cf;
    ::SendMessageW(f.memoLog->Handle(), EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    ::SendMessageW(f.memoLog->Handle(), EM_SETSEL, WPARAM(-1), 0); // no selection left in the pictures
    return cf.crTextColor;
}

struct DataGenWin : testing::Test {
    TTreeServer pg;
    TDataGenPref pref{nullptr};
    TProcessList jobs;
    TProcessList* was = ProcessList;
    decltype(TSysSeams::msgBox) oldBox = SysSeams().msgBox;
    void SetUp() override {
        ASSERT_TRUE(pg.Open(dbPostgre, pg.ConnInfo(0, "qv_dgwin"), kShop));
        SetSampleLibraryDir(DecodeUtf8(QV_DATAGEN_LIBRARY) + L"\\");
        pref.dictWords = L"alpha beta gamma delta epsilon zeta eta theta iota kappa lambda";
        jobs.tickCount = [] { return 0u; };
        ProcessList = &jobs;
    }
    void TearDown() override {
        ProcessList = was;
        SysSeams().msgBox = oldBox;
        for (TBaseForm* f : std::vector<TBaseForm*>(BaseForms()))
            if (dynamic_cast<TfmDataGen*>(f)) delete f;
        PumpQueued();
        if (pg.am) (void)pg.am->dbm->ExecNonQuery(L"DROP SCHEMA IF EXISTS qvdemo CASCADE");
        pg.Close();
        TProcessHelper::PumpMessages() = nullptr;
        SetSampleLibraryDir(L"");
    }
    TfmDataGen* Open(const std::wstring& request) {
        TfmDataGen* f = ShowDataGen(*pg.am, nullptr, &pref, request, L"", false);
        f->SetModified(false);
        PumpQueued();
        return f;
    }
    std::vector<std::wstring> Order(TfmDataGen& f) {
        std::vector<std::wstring> v;
        for (auto& t : f.FProject->Tables) v.push_back(t->objPath);
        return v;
    }
    int64_t Count(const wchar_t* table) {
        bool ok = false;
        const std::wstring n = ExecQueryText(*pg.am->dbm, std::wstring(L"SELECT COUNT(*) FROM qvdemo.") + table, &ok);
        return ok ? std::stoll(TrimStr(n)) : -1;
    }
};

int DataGenWindows() {
    return int(std::count_if(BaseForms().begin(), BaseForms().end(),
                             [](TBaseForm* b) { return dynamic_cast<TfmDataGen*>(b) != nullptr; }));
}

} // namespace

// The module plugs the window in behind the completion's command: the request's object (here
// the explorer's, resolved as the editor's caret is) opens a window with that table checked, and
// the module's stop takes the command back and closes what it opened.
TEST_F(DataGenWin, TheCommandOpensTheWindowOnTheRequestsTableUntilTheModuleStops) {
    DataToolsModule.start(TModuleEnv{});
    TAssistData ad;
    ASSERT_TRUE(pg.am->InitAssistData(ad));
    ASSERT_TRUE(pg.am->FindObject(L"qvdemo.orders", ad, 0, 2) && ad.pobj[3]);
    pg.am->ExecuteQVCommand(nullptr, cmdTestDataGenerator, ad, 0);
    PumpQueued();
    ASSERT_EQ(DataGenWindows(), 1);
    TfmDataGen* f = nullptr;
    for (TBaseForm* b : BaseForms())
        if (auto* g = dynamic_cast<TfmDataGen*>(b)) f = g;
    EXPECT_EQ(Order(*f), (std::vector<std::wstring>{L"qvdemo.orders"}));
    EXPECT_TRUE(::IsWindowVisible(f->Handle()));
    DataToolsModule.stop();
    EXPECT_EQ(DataGenWindows(), 0) << "gone at once, with no message loop after the stop";
    EXPECT_EQ(ObjectToolOpener(cmdTestDataGenerator), nullptr);
}

TEST_F(DataGenWin, CheckedTablesTakeDefaultRulesReferencedOnesFirst) {
    TfmDataGen* f = Open(L"qvdemo.orders");
    ASSERT_EQ(Order(*f), (std::vector<std::wstring>{L"qvdemo.orders"}));
    EXPECT_EQ(f->FCurTable, f->FProject->Items(0)) << "the request's table is current";
    EXPECT_TRUE(f->grdColumns->Visible());
    EXPECT_EQ(f->cntLabel->Caption(), L"1 object selected");
    f->fmSelObjs->tree->SelectObjects(L"qvdemo.customers,qvdemo.order_items", true);
    f->TreeChecksChanged();
    EXPECT_EQ(Order(*f), (std::vector<std::wstring>{L"qvdemo.customers", L"qvdemo.orders", L"qvdemo.order_items"}));
    TdgTable& customers = *f->FProject->Items(0);
    EXPECT_EQ(customers.FindColumn(L"customer_id")->genType, gtSkip) << "the identity";
    EXPECT_EQ(customers.FindColumn(L"email")->genType, gtSequence);
    TdgTable& items = *f->FProject->Items(2);
    EXPECT_EQ(items.FindColumn(L"order_id")->genType, gtForeignKey);
    EXPECT_EQ(items.FindColumn(L"order_id")->lookupCol, L"qvdemo.orders.order_id");
    EXPECT_EQ(items.uniqueKeys, (std::vector<std::vector<std::wstring>>{{L"order_id", L"line_no"}}));
    EXPECT_TRUE(f->Modified());
    // Unchecking a table takes it out again.
    f->fmSelObjs->tree->DbModel().UncheckAll();
    f->fmSelObjs->tree->SelectObjects(L"qvdemo.orders", true);
    f->TreeChecksChanged();
    EXPECT_EQ(Order(*f), (std::vector<std::wstring>{L"qvdemo.orders"}));
}

TEST_F(DataGenWin, TheGridEditsARulePreviewsAndGeneratesWithAColouredLog) {
    TfmDataGen* f = Open(L"qvdemo.orders");
    f->fmSelObjs->tree->SelectObjects(L"qvdemo.customers", true);
    f->TreeChecksChanged();
    TdgTable* orders = f->FProject->Items(1);
    f->SetCurrentTable(orders);
    orders->rowCount = 40;
    f->cbRowCount->SetCaption(L"40");
    // "status" gets a cycle of 1 to 4, typed into the grid's editors.
    const int statusRow = 1 + int(std::find_if(orders->Columns.begin(), orders->Columns.end(),
                                               [](auto& c) { return c->name == L"status"; }) -
                                  orders->Columns.begin());
    TDrawGrid& g = *f->grdColumns;
    g.SetFocus();
    ASSERT_TRUE(g.FocusCell(gcValueType, statusRow));
    ASSERT_TRUE(g.EditorShowing());
    auto* list = dynamic_cast<TComboBox*>(g.Editor());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Items()->Count(), 9) << "the nine methods";
    // The list's choice as the user makes it: the selection and its notification.
    ::SendMessageW(list->Handle(), CB_SETCURSEL, gtCycle, 0);
    ::SendMessageW(g.Handle(), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(list->Handle()), CBN_SELCHANGE),
                   LPARAM(list->Handle()));
    PumpQueued();
    TdgColumn* status = orders->FindColumn(L"status");
    EXPECT_EQ(status->genType, gtCycle);
    ASSERT_TRUE(g.FocusCell(gcMax, statusRow));
    ASSERT_TRUE(g.EditorShowing());
    g.Editor()->SetCaption(L"4");
    g.FocusCell(gcMin, statusRow); // leaving the cell commits it
    EXPECT_EQ(status->vMax, L"4");
    PumpQueued();
    EXPECT_TRUE(SaveWindowPng(L"datagen_grid.png", f->Handle()));

    f->Preview();
    EXPECT_TRUE(f->pnlPreview->Visible());
    EXPECT_EQ(orders->Data.size(), 40u);
    EXPECT_NE(f->tabPan, nullptr);
    PumpQueued();
    EXPECT_TRUE(SaveWindowPng(L"datagen_preview.png", f->Handle()));

    int pumps = 0;
    TProcessHelper::PumpMessages() = [&] {
        PumpDataToolMessages();
        ++pumps;
    };
    ASSERT_TRUE(f->Generate());
    EXPECT_GT(pumps, 0);
    EXPECT_TRUE(f->pnlRun->Visible());
    EXPECT_EQ(f->pbProgress->Position(), 1000);
    EXPECT_EQ(Count(L"customers"), 1002);
    EXPECT_EQ(Count(L"orders"), 40);
    EXPECT_EQ(ExecQueryText(*pg.am->dbm, L"SELECT MIN(status) || '-' || MAX(status) FROM qvdemo.orders"), L"1-4");
    const std::wstring log = LogText(*f);
    EXPECT_NE(log.find(L"Starting data generation process..."), std::wstring::npos) << EncodeUtf8(log);
    EXPECT_NE(log.find(L"Data generation process completed."), std::wstring::npos);
    EXPECT_EQ(LineColourOf(*f, L"Random seed:"), RGB(0, 0, 0));
    EXPECT_EQ(LineColourOf(*f, L"40 records inserted."), RGB(0, 0, 255));
    PumpQueued();
    EXPECT_TRUE(SaveWindowPng(L"datagen_run.png", f->Handle()));
    f->btnBack->Click();
    EXPECT_TRUE(f->pcMain->Visible());
    EXPECT_TRUE(f->pnlPreview->Visible()) << "the preview made before the run stays";
}

// The constant cell edits its value in a syntax memo with the connection's SQL highlighting:
// what is typed is the rule at once, Esc puts the cell's text back, and the value is inserted.
TEST_F(DataGenWin, TheConstantCellIsAnSqlEditor) {
    TfmDataGen* f = Open(L"qvdemo.customers");
    TdgTable* t = f->FProject->Items(0);
    f->SetCurrentTable(t);
    t->rowCount = 3;
    f->cbRowCount->SetCaption(L"3");
    TdgColumn* city = t->FindColumn(L"city");
    ASSERT_NE(city, nullptr);
    city->genType = gtConst;
    const int row =
        1 + int(std::find_if(t->Columns.begin(), t->Columns.end(), [&](auto& c) { return c.get() == city; }) -
                t->Columns.begin());
    TDrawGrid& g = *f->grdColumns;
    g.Invalidate();
    g.SetFocus();
    ASSERT_TRUE(g.FocusCell(gcConst, row));
    ASSERT_TRUE(g.EditorShowing());
    auto* ed = dynamic_cast<TSqlCellEdit*>(g.Editor());
    ASSERT_NE(ed, nullptr) << "not the plain edit";
    EXPECT_EQ(::SendMessageW(ed->Handle(), WM_QV_MEMOPROBE, 0, 0), 1) << "a syntax memo";
    RECT cell = g.CellRect(gcConst, row), er;
    ::GetWindowRect(ed->Handle(), &er);
    EXPECT_LE(er.bottom - er.top, cell.bottom - cell.top + 2) << "one line's height, no scroll bars";

    // Typed as the user does: every character a change of the rule.
    for (wchar_t ch : std::wstring(L"Oslo 42")) ::SendMessageW(ed->Handle(), WM_CHAR, ch, 0);
    PumpQueued();
    EXPECT_EQ(city->vConst, L"Oslo 42");
    EXPECT_EQ(ed->GetText(), L"Oslo 42");
    // The number is drawn in a colour of its own: the text shows more than one ink.
    PumpQueued();
    EXPECT_TRUE(SaveWindowPng(L"datagen_constcell.png", f->Handle()));
    std::set<COLORREF> inks;
    ::GetClientRect(ed->Handle(), &er);
    for (int x = 0; x < std::min<int>(er.right, 120); ++x)
        for (int y = 2; y < er.bottom - 2; ++y) {
            const COLORREF c = ScreenPixel(ed->Handle(), x, y);
            if (c != RGB(255, 255, 255)) inks.insert(c);
        }
    EXPECT_GE(inks.size(), 2u);

    // Esc: the text the cell began with comes back, and so does the rule.
    ASSERT_TRUE(g.FocusCell(gcValueType, row));
    ASSERT_TRUE(g.FocusCell(gcConst, row));
    ed = dynamic_cast<TSqlCellEdit*>(g.Editor());
    ASSERT_NE(ed, nullptr);
    EXPECT_EQ(ed->GetText(), L"Oslo 42");
    ::SendMessageW(ed->Handle(), WM_CHAR, L'x', 0);
    PumpQueued();
    EXPECT_EQ(city->vConst, L"Oslo 42x");
    EXPECT_TRUE(ed->DialogKey(VK_ESCAPE, {}));
    PumpQueued();
    EXPECT_EQ(city->vConst, L"Oslo 42");

    ASSERT_TRUE(f->Generate());
    EXPECT_EQ(ExecQueryText(*pg.am->dbm, L"SELECT COUNT(*) FROM qvdemo.customers WHERE city = 'Oslo 42'"), L"3");
}

// The Project Options page's "Send Report": what the user sets there goes into the project and
// its file, and a run the user starts mails its report through the test mail server.
TEST_F(DataGenWin, TheProjectOptionsMailTheRunsReport) {
    testmail::TTestMailServer srv;
    if (!srv.Ready()) return;
    TfmDataGen* f = Open(L"qvdemo.customers");
    f->SetCurrentTable(f->FProject->Items(0));
    f->FProject->Items(0)->rowCount = 25;
    f->cbRowCount->SetCaption(L"25");
    f->pcMain->SetActivePage(f->tsOptions);
    EXPECT_FALSE(f->cbSendMode->Enabled()) << "no report asked for yet";
    f->chbSendReport->Click();
    EXPECT_TRUE(f->cbSendMode->Enabled());
    EXPECT_TRUE(f->Modified());
    f->cbSendMode->SetItemIndex(0); // "Always"
    const TMailServer plain = srv.Server(testmail::tpPlain, mtsAuto, false);
    f->frmEmail->edMailFrom->SetCaption(L"generator@example.test");
    f->frmEmail->edMailTo->SetCaption(L"qa@example.test");
    f->frmEmail->edHost->SetCaption(plain.host);
    f->frmEmail->edPort->SetCaption(std::to_wstring(plain.port));
    PumpQueued();
    EXPECT_TRUE(SaveWindowPng(L"datagen_options.png", f->Handle()));

    const std::string marker = testmail::Marker("dgwin");
    const std::wstring file = TempName(("qv_dgmail_" + marker + ".datagen").c_str());
    ASSERT_TRUE(f->SaveProject(file));
    EXPECT_EQ(f->FProject->mailMode, 1);
    EXPECT_EQ(f->FProject->smtpPort, plain.port);
    ASSERT_TRUE(f->Generate());
    EXPECT_EQ(Count(L"customers"), 27) << "the two demo rows and the 25 made";
    const auto filed = srv.Filed(marker);
    ASSERT_EQ(filed.size(), 1u);
    EXPECT_NE(filed[0].eml.find("Status: success"), std::string::npos);
    EXPECT_NE(filed[0].eml.find("25 records inserted."), std::string::npos) << "the run's lines";
    EXPECT_NE(LogText(*f).find(L"Report sent to qa@example.test."), std::wstring::npos);

    // Opened again, the page shows what was saved, and nothing counts as a change.
    TfmDataGen* g = ShowDataGen(*pg.am, nullptr, &pref, L"", file, false);
    PumpQueued();
    EXPECT_TRUE(g->chbSendReport->Checked());
    EXPECT_EQ(g->cbSendMode->ItemIndex(), 0);
    EXPECT_EQ(g->frmEmail->edPort->GetText(), std::to_wstring(plain.port));
    EXPECT_EQ(g->frmEmail->edMailTo->GetText(), L"qa@example.test");
    EXPECT_FALSE(g->Modified());
    std::filesystem::remove(std::filesystem::path(file));
}

TEST_F(DataGenWin, StopEndsARunAndClosingTheWindowLeavesTheProjectToIt) {
    TfmDataGen* f = Open(L"qvdemo.customers");
    f->FProject->Items(0)->rowCount = 20000;
    f->cbRowCount->SetCaption(L"20000");
    int pumps = 0;
    TProcessHelper::PumpMessages() = [&] {
        PumpDataToolMessages();
        if (++pumps == 500) f->btnGenCancel->Click();
    };
    ASSERT_TRUE(f->Generate());
    const std::wstring log = LogText(*f);
    EXPECT_NE(log.find(L"Stopping... Please wait."), std::wstring::npos) << EncodeUtf8(log);
    EXPECT_NE(log.find(L"Operation canceled by user."), std::wstring::npos);
    EXPECT_EQ(LineColourOf(*f, L"Operation canceled by user."), RGB(128, 0, 128));
    EXPECT_LT(Count(L"customers"), 20002);

    // The window closes while the run goes on: the run ends at its next step and frees the project.
    CaptureBoxes();
    pumps = 0;
    TfmDataGen* live = f;
    TProcessHelper::PumpMessages() = [&] {
        PumpDataToolMessages();
        if (++pumps == 300 && live) {
            live->SetModified(false);
            live->Close();
            live = nullptr;
        }
    };
    EXPECT_FALSE(f->Generate()) << "the window went during the run";
    PumpQueued();
    EXPECT_EQ(DataGenWindows(), 0);
    EXPECT_EQ(jobs.Count(), 0u) << "the run's entry ended with it";
}

TEST_F(DataGenWin, OpeningAProjectReportsMissingAndModifiedTablesAndScriptsAndSchedules) {
    TfmDataGen* f = Open(L"qvdemo.orders");
    f->fmSelObjs->tree->SelectObjects(L"qvdemo.categories,qvdemo.products", true);
    f->TreeChecksChanged();
    const std::wstring file = TempName("qv_dgwin.datagen");
    ASSERT_TRUE(f->SaveProject(file));
    EXPECT_FALSE(f->Modified());
    EXPECT_NE(f->Caption().find(L"qv_dgwin"), std::wstring::npos);

    const std::wstring script = TempName("qv_dgwin.sql");
    ASSERT_TRUE(f->SaveScript(script));
    std::wstring text;
    ASSERT_TRUE(LoadFileText(script, text));
    EXPECT_NE(text.find(L"INSERT INTO \"qvdemo\".\"categories\""), std::wstring::npos);

    // A project of another tool leaves the window's project as it was.
    auto& boxes = CaptureBoxes();
    TdgProject other;
    other.AddTable()->objPath = L"x.y";
    const std::wstring transfer = TempName("qv_dgwin.transdata");
    other.SaveToFile(transfer, L"Transfer Data");
    f->LoadProject(transfer);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(L"The chosen file is Transfer Data project file"), std::wstring::npos);
    EXPECT_EQ(f->FProject->Tables.size(), 3u);

    // The first window stays open while the catalogue is cleared under it: its tree refills
    // before it paints again instead of reading the freed rows.
    ASSERT_TRUE(pg.am->dbm->ExecNonQuery(L"DROP TABLE qvdemo.order_items"));
    ASSERT_TRUE(pg.am->dbm->ExecNonQuery(L"DROP TABLE qvdemo.orders"));
    ASSERT_TRUE(pg.am->dbm->ExecNonQuery(L"ALTER TABLE qvdemo.products ADD COLUMN note text"));
    pg.am->cache->Clear(true);
    ASSERT_TRUE(f->fmSelObjs->tree->DbModel().CacheChanged());
    ::RedrawWindow(f->fmSelObjs->tree->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_FALSE(f->fmSelObjs->tree->DbModel().CacheChanged());
    boxes.clear();
    TfmDataGen* g = ShowDataGen(*pg.am, nullptr, &pref, L"", file, false);
    PumpQueued();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0],
              L"Project Error: \"qvdemo.orders\" table could not be found.\r\n\r\n\"qvdemo.products\" table has "
              L"been modified.");
    EXPECT_TRUE(g->Modified());
    EXPECT_TRUE(g->fmSelObjs->tree->DbModel().HasErrorObjects());

    // Schedule: the saved project's job, its dialog answered OK by a user thread.
    g->SetModified(false);
    std::thread user([&] {
        HWND dlg = nullptr;
        for (int i = 0; i < 200 && !((dlg = ::FindWindowW(kScheduleDlgClass, nullptr)) && ::IsWindowVisible(dlg)); ++i)
            ::Sleep(50);
        if (dlg) ::PostMessageW(dlg, WM_COMMAND, IDOK, 0);
    });
    g->Schedule();
    user.join();
    std::string job;
    ASSERT_TRUE(LoadFileBytes(ScheduleJobFileName(GetScheduleDir(), L"qv_dgwin"), job));
    EXPECT_NE(job.find("dg=" + EncodeUtf8(file)), std::string::npos) << job;
    EXPECT_NE(job.find("conn="), std::string::npos);
    DeleteScheduleTask(L"qv_dgwin");
    for (auto& n : {file, script, transfer}) std::filesystem::remove(std::filesystem::path(n));
}

// A program with its command line, as the scheduler starts a task's action: its exit code.
int RunAction(const std::wstring& program, const std::wstring& args, DWORD timeoutMs = 240000) {
    std::wstring line = L"\"" + program + L"\" " + args;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                          &si, &pi))
        return -1;
    DWORD code = 259;
    if (::WaitForSingleObject(pi.hProcess, timeoutMs) == WAIT_OBJECT_0)
        ::GetExitCodeProcess(pi.hProcess, &code);
    else
        ::TerminateProcess(pi.hProcess, 1);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return int(code);
}

// "Schedule...": the job the dialog writes, run by the command-line utility with the task's own
// arguments, fills the table on the real server and ends with 0.
// A damaged project opened in a window with a project of its own: the user is told which file and
// where its copy went, the window keeps its project and its file, and the damaged file is byte
// for byte as it was after the window saves and closes.
TEST_F(DataGenWin, ADamagedProjectIsToldLeavesTheWindowsProjectAndIsNeverWrittenOver) {
    TfmDataGen* f = Open(L"qvdemo.orders");
    const std::wstring own = TempName("qv_dgown.datagen"), file = TempName("qv_dgdamaged.datagen");
    const std::wstring bad = file + L".bad";
    ASSERT_TRUE(f->SaveProject(own));
    std::string whole;
    ASSERT_TRUE(LoadFileBytes(own, whole));
    const size_t tables = f->FProject->Tables.size();
    ASSERT_GT(tables, 0u);
    const std::pair<const char*, std::string> cases[] = {
        {"cut in the middle", whole.substr(0, whole.size() / 2)},
        {"zeroed", std::string(whole.size(), '\0')},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        std::filesystem::remove(std::filesystem::path(bad));
        ASSERT_TRUE(WriteUserFile(file, bytes).empty());
        auto& boxes = CaptureBoxes();
        f->LoadProject(file);
        PumpQueued();
        ASSERT_EQ(boxes.size(), 1u) << "told once";
        EXPECT_NE(boxes[0].find(L"The project file \"" + file + L"\" is damaged"), std::wstring::npos)
            << EncodeUtf8(boxes[0]);
        EXPECT_NE(boxes[0].find(bad), std::wstring::npos) << EncodeUtf8(boxes[0]);
        EXPECT_EQ(f->FProject->Tables.size(), tables) << "the window's project stays";
        EXPECT_EQ(f->Caption().find(L"qv_dgdamaged"), std::wstring::npos);
        EXPECT_NE(f->Caption().find(L"qv_dgown"), std::wstring::npos);
        ASSERT_TRUE(f->SaveProject(f->FProject->fileName));
        std::string now, kept;
        ASSERT_TRUE(LoadFileBytes(file, now));
        ASSERT_TRUE(LoadFileBytes(bad, kept));
        EXPECT_TRUE(now == bytes) << "the file is as it was";
        EXPECT_TRUE(kept == bytes) << "the copy beside it";
    }
    f->SetModified(false);
    f->Close();
    PumpQueued();
    std::string now;
    ASSERT_TRUE(LoadFileBytes(file, now));
    EXPECT_TRUE(now == cases[1].second) << "nor written at the close";
    for (const std::wstring& n : {own, file, bad}) std::filesystem::remove(std::filesystem::path(n));
}

TEST_F(DataGenWin, AScheduledGenerationRunsThroughTheUtilityAsItsTaskWould) {
    // An options file whose saved connection is the one the window's job names.
    const std::filesystem::path options = std::filesystem::path(testing::TempDir()) / "qv_dgsched.qvs";
    // The window's connection is a saved one, as the user's editor's would be.
    pg.am->dbm->hasConn = true;
    const std::wstring connName = pg.am->GetConnName();
    ASSERT_FALSE(connName.empty());
    {
        TPrefsRoot root(DecodeUtf8(QV_FACTORY_FILE));
        ASSERT_TRUE(root.Load());
        const TDbConnInfo s = PgConnInfo();
        auto* c = static_cast<TConnectPref*>(root.conns->AddKid());
        c->FCaption = connName;
        c->dbType = dbPostgre;
        c->dcType = s.dcType;
        c->srvName = s.srvName;
        c->srvPort = std::to_wstring(s.srvPort);
        c->dbName = s.dbName;
        c->userName = s.userName;
        c->userPswd = s.userPswd;
        root.raw_file = options.wstring();
        ASSERT_TRUE(root.Save());
    }
    const std::wstring wasOverride = PrefsFileOverride;
    PrefsFileOverride = options.wstring();
    struct TPut {
        std::wstring was;
        ~TPut() { PrefsFileOverride = was; }
    } put{wasOverride};

    TfmDataGen* f = Open(L"qvdemo.customers");
    f->SetCurrentTable(f->FProject->Items(0));
    f->FProject->Items(0)->rowCount = 30;
    f->cbRowCount->SetCaption(L"30");
    const std::wstring file = TempName("qv_dgsched.datagen");
    ASSERT_TRUE(f->SaveProject(file));
    std::thread user([&] {
        HWND dlg = nullptr;
        for (int i = 0; i < 200 && !((dlg = ::FindWindowW(kScheduleDlgClass, nullptr)) && ::IsWindowVisible(dlg)); ++i)
            ::Sleep(50);
        if (dlg) ::PostMessageW(dlg, WM_COMMAND, IDOK, 0);
    });
    f->Schedule();
    user.join();
    // Wine's scheduler keeps the task but not its action (an empty Exec): the action the task
    // is given, the utility with "nologo" and the job file, is run here as the task would run it.
    EXPECT_NE(RegisteredTaskXml(L"qv_dgsched").find(L"qv_dgsched"), std::wstring::npos) << "the task is registered";
    const std::wstring job = ScheduleJobFileName(GetScheduleDir(), L"qv_dgsched");
    std::string jobText;
    ASSERT_TRUE(LoadFileBytes(job, jobText));
    EXPECT_NE(jobText.find("dg=" + EncodeUtf8(file)), std::string::npos) << jobText;
    EXPECT_NE(jobText.find("conn=" + EncodeUtf8(connName)), std::string::npos) << jobText;
    const std::wstring args = L"nologo \"" + job + L"\"";
    const int before = int(Count(L"customers"));
    EXPECT_EQ(RunAction(WinPath(QV_CMD_EXE), args), 0) << EncodeUtf8(args);
    EXPECT_EQ(Count(L"customers"), before + 30);
    DeleteScheduleTask(L"qv_dgsched");
    for (const std::wstring& n : {file, job}) std::filesystem::remove(std::filesystem::path(n));
    std::filesystem::remove(options);
}

TEST_F(DataGenWin, TheSourceDialogsBrowseTheCatalogueAndTheLibrary) {
    // Paths start at schemas where the server has one database, else at databases.
    bool ok = false;
    const std::wstring dbs = TrimStr(
        ExecQueryText(*pg.am->dbm, L"SELECT COUNT(*) FROM pg_database WHERE datallowconn AND NOT datistemplate", &ok));
    const std::wstring chosen =
        (dbs == L"1" ? L"" : DecodeUtf8(std::getenv("QV_PG_DB")) + L".") + L"qvdemo.customers.city";
    ASSERT_TRUE(ok);
    std::wstring result;
    int tablePictured = 0;
    const int lookupShot = ModalShot(
        L"datagen_lookup.png", [] { return ::FindWindowW(nullptr, L"Select Lookup Column"); },
        [](HWND w) {
            if (auto* f = dynamic_cast<TfmSelColumn*>(TWinControl::FindControl(w))) f->SetPreview(true);
        },
        [&tablePictured](HWND w) {
            auto* f = dynamic_cast<TfmSelColumn*>(TWinControl::FindControl(w));
            if (!f) return;
            // The table's picture stands left of its name as the user sees it.
            TTreeNode* sel = f->TV->Selected();
            if (TTreeNode* table = sel ? sel->Parent() : nullptr) {
                RECT r{};
                *reinterpret_cast<HTREEITEM*>(&r) = table->ItemId();
                if (::SendMessageW(f->TV->Handle(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)))
                    for (int y = r.top; y < r.bottom; ++y)
                        for (int x = std::max(0L, r.left - 19); x < r.left - 2; ++x)
                            if (ScreenPixel(f->TV->Handle(), x, y) != RGB(0xFF, 0xFF, 0xFF)) ++tablePictured;
            }
            f->btnOk->Click();
        },
        [&] {
            auto* f = new TfmSelColumn(nullptr);
            f->Fill(*pg.am, chosen);
            TTreeNode* sel = f->TV->Selected();
            EXPECT_NE(sel, nullptr);
            if (sel) {
                EXPECT_EQ(f->NodePath(sel), chosen);
                ASSERT_NE(sel->Parent(), nullptr);
                EXPECT_EQ(sel->Parent()->ImageIndex, DbTreeKindImage(otTable)) << "tables show the explorer's picture";
                EXPECT_GE(sel->ImageIndex, 0) << "so do columns";
            }
            EXPECT_TRUE(f->btnOk->Enabled());
            if (f->ShowModal() == mrOk) result = f->colName;
            delete f;
        });
    EXPECT_EQ(lookupShot, 0);
    EXPECT_GT(tablePictured, 20) << "the table's picture is drawn left of its name";
    EXPECT_EQ(result, chosen) << "OK takes the selected column";
    EXPECT_EQ(LookupColumnState().preview, true) << "remembered for the next opening";

    std::wstring lib = L"countries.name";
    const int libShot = ModalShot(
        L"datagen_library.png", [] { return ::FindWindowW(nullptr, L"Select Library Data Column"); }, nullptr,
        [](HWND w) {
            if (auto* f = dynamic_cast<TfmSelLibData*>(TWinControl::FindControl(w))) f->btnCancel->Click();
        },
        [&] {
            auto* f = new TfmSelLibData(nullptr);
            f->Fill(lib);
            EXPECT_GT(f->rows.size(), 200u) << "the countries' rows";
            EXPECT_EQ(f->grdData->ColCount(), 6) << "the number and five columns";
            EXPECT_EQ(f->grdData->Col(), 4) << "the chosen column, \"name\", is current";
            f->ShowModal();
            delete f;
        });
    EXPECT_EQ(libShot, 0);
    std::wstring unchanged = L"countries.name";
    // Browsing only: a single button, and the value stays whatever is chosen.
    const int browseShot = ModalShot(
        L"datagen_library_browse.png", [] { return ::FindWindowW(nullptr, L"Select Library Data Column"); },
        [](HWND w) {
            auto* f = dynamic_cast<TfmSelLibData*>(TWinControl::FindControl(w));
            ASSERT_NE(f, nullptr);
            EXPECT_FALSE(f->btnOk->Visible());
            EXPECT_EQ(f->btnCancel->Caption(), L"OK");
        },
        [](HWND w) {
            if (auto* f = dynamic_cast<TfmSelLibData*>(TWinControl::FindControl(w))) f->btnCancel->Click();
        },
        [&] { EXPECT_FALSE(SelectLibDataColumn(unchanged, true)); });
    EXPECT_EQ(browseShot, 0);
    EXPECT_EQ(unchanged, L"countries.name");
}

} // namespace qv
