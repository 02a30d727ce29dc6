// The repository browser and its windows as the user sees them, over a real Subversion
// repository and a database the test describes: the progress window's lines and its end, both
// trees with their pictures and filters, the commit window that commits the checked entries
// only, the history and compare windows, the database Undo's table question, and the window
// thread that never waits for the repository tree's lock. Each window leaves its picture.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "exec/worker/ProcessList.h"
#include "foundation/Global.h"
#include "foundation/MySysUtils.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/SysSeams.h"
#include "foundation/prefs/ConnectPref.h"
#include "foundation/prefs/PrefsRoot.h"
#include "assist/cache/AssistUnit.h"
#include "module/OptionsDialog.h"
#include "scs/ScsProject.h"
#include "scs/ScsTasks.h"
#include "scs/tests/ScsFakeDb.h"
#include "scs/tests/ScsTestKit.h"
#include "scs/win/ScsBrowserForm.h"
#include "scs/win/ScsDataObject.h"
#include "scs/win/ScsDbCommitForm.h"
#include "scs/win/ScsScheduleForm.h"
#include "scs/win/ScsSmallForms.h"
#include "scs/win/ScsProgressForm.h"
#include "scs/win/ScsRepForms.h"
#include "scs/win/ScsWin.h"
#include "tools/pngshot/PngShot.h"

namespace qv {

using namespace scstest;

namespace {

constexpr double kSec = 1.0 / 86400.0;

// The windows layer of the product with the questions answered by the test.
class TAnsweringUi final : public IScsUi {
public:
    explicit TAnsweringUi(IScsUi& w) : win(w) {}
    int Ask(const std::wstring& text, const std::wstring&, unsigned) override {
        asked.push_back(text);
        return answer;
    }
    void Info(const std::wstring& text) override { infos.push_back(text); }
    void Error(const std::wstring& text) override { errors.push_back(text); }
    void Warning(const std::wstring& text) override { infos.push_back(text); }
    bool BrowserExists() override { return win.BrowserExists(); }
    int BrowserRefresh(int flags) override { return win.BrowserRefresh(flags); }
    void BrowserStatus(const std::wstring* text, int percent) override { win.BrowserStatus(text, percent); }
    PSCSEngineEvents NewProgressWindow(const std::wstring& heading) override { return win.NewProgressWindow(heading); }
    void ShowHistoryList(const std::wstring& path, std::unique_ptr<TSCSHistoryItems> list) override {
        win.ShowHistoryList(path, std::move(list));
    }
    void ShowCompare(TSCSCompareKind kind, std::vector<TSCSCompareItem> rows) override {
        win.ShowCompare(kind, std::move(rows));
    }
    IScsWindow* NewCommitDialog() override { return win.NewCommitDialog(); }
    IScsWindow* NewLockDialog() override { return win.NewLockDialog(); }
    void ShowDBCommitList(std::vector<TFileInfoRecord> files, bool doSystem) override {
        win.ShowDBCommitList(std::move(files), doSystem);
    }
    IScsUi& win;
    int answer = scsmb::IdNo;
    std::vector<std::wstring> asked, infos, errors;
};

// Whether some pixel of the rectangle has the colour (what a row's text or a picture shows).
bool HasColour(HWND w, const RECT& r, COLORREF c) {
    TPrintedClient pc(w);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (pc.Pixel(x, y) == c) return true;
    return false;
}

RECT RowRect(TVirtualStringTree* tv, int row, int left = 0, int right = 400) {
    const int top = tv->HeaderHeight() + row * tv->FDefaultNodeHeight;
    return RECT{left, top, right, top + tv->FDefaultNodeHeight};
}

void PumpWindowsClosed() {
    PumpUntil([] { return OpenProgressWindows().empty(); }, 15000);
    PumpQueued();
}

class ScsBrowserWin : public ::testing::Test {
protected:
    void SetUp() override {
        ui = std::make_unique<TAnsweringUi>(ScsWinUi());
        SetScsUi(ui.get());
        CmdLineMode = true;
        url = MakeSvnRepo(dir.Sub(L"repo"));
        ASSERT_EQ(RunProgram({Tool(L"svn"), L"mkdir", L"-q", L"-m", L"init", url + L"/trunk"}), 0);
        pref = static_cast<TSCSProjectPref*>(prefs.AddKid());
        pref->FCaption = L"browser project";
        pref->engine = scsSVN;
        pref->URL = url;
        pref->rootPath = L"trunk";
        pref->wspDir = dir.Sub(L"ws");
        db = std::make_shared<TFakeDbState>();
        d0 = SysSeams().nowLocal() - 1;
        auto& pub = db->cat[L"appdb"][L"public"];
        pub.push_back({L"T1", otTable, d0, d0});
        pub.push_back({L"T2", otTable, d0, d0});
        pub.push_back({L"V1", otView, d0, d0});
        db->ddl[FakeKey(L"appdb", L"public", L"T1")] = L"CREATE TABLE public.\"T1\" (id int);\n";
        db->ddl[FakeKey(L"appdb", L"public", L"T2")] = L"CREATE TABLE public.\"T2\" (id int);\n";
        db->ddl[FakeKey(L"appdb", L"public", L"V1")] = L"CREATE VIEW public.\"V1\" AS SELECT 1;\n";
        prj = std::make_unique<TSCSProject>(std::make_unique<TFakeDb>(db), pref);
        // The workspace written and committed without windows, as a scheduled run would.
        prj->DBtoWS(prj->CreateDBItems(L"appdb", true, true), false, false);
        prj->WStoRP(L"appdb");
        prj->RefreshTrees(rtRepo | rtDb | rtRebuild);
        CmdLineMode = false;
    }
    void TearDown() override {
        if (SCSBrowser) SCSBrowser->Close();
        PumpQueued();
        prj.reset();
        PumpQueued();
        CmdLineMode = false;
        SetScsUi(&ui->win);
    }
    std::wstring File(const std::wstring& rel) { return prj->LocalDir() + ToLocalSeps(rel); }
    TfmSCSBrowser* OpenBrowser() {
        ShowSCSBrowser();
        EXPECT_NE(SCSBrowser, nullptr);
        EXPECT_TRUE(PumpUntil([] { return SCSBrowser && SCSBrowser->tvRepos->Model().RootNodeCount() > 0; }));
        // The way to the project root opens as its folders load.
        EXPECT_TRUE(PumpUntil([&] { return RepoNode(L"trunk/appdb/Tables") != nullptr; }, 20000));
        return SCSBrowser;
    }
    PVirtualNode RepoNode(const std::wstring& path) {
        if (!SCSBrowser) return nullptr;
        TVirtualTree& m = SCSBrowser->tvRepos->Model();
        for (PVirtualNode n = m.GetFirstCreated(); n; n = m.GetNextCreated(n))
            if (TSCSRepTreeItem* it = SCSBrowser->RepItemOfNode(n); it && EqualIdentText(it->Path(), path)) return n;
        return nullptr;
    }
    PVirtualNode DbNode(const std::wstring& path) {
        TVirtualTree& m = SCSBrowser->tvDB->Model();
        // Opens the nodes on the way, as the user would.
        PVirtualNode found = nullptr;
        std::wstring sofar;
        size_t from = 0;
        while (from <= path.size()) {
            const size_t at = path.find(L'/', from);
            sofar = path.substr(0, at);
            found = SCSBrowser->FindDBNode(sofar);
            if (!found) return nullptr;
            if (at == std::wstring::npos) break;
            m.Expand(found);
            from = at + 1;
        }
        return found;
    }
    void Select(TVirtualStringTree* tv, PVirtualNode n) {
        tv->Model().ClearSelection();
        if (n) {
            tv->Model().Select(n);
            tv->SetFocusedNode(n);
        }
        SCSBrowser->UpdateActions();
    }

    std::unique_ptr<TAnsweringUi> ui;
    TTempDir dir;
    std::wstring url;
    TSCSPrefs prefs{nullptr};
    TSCSProjectPref* pref = nullptr;
    std::shared_ptr<TFakeDbState> db;
    std::unique_ptr<TSCSProject> prj;
    TDateTime d0 = 0;
};

} // namespace

TEST_F(ScsBrowserWin, TheProgressWindowColoursItsLinesAndClosesOnlyAfterACleanRun) {
    TProcessList jobs;
    TProcessList* const before = ProcessList;
    ProcessList = &jobs;
    AutoCloseProgress = true;
    {
        auto sink = std::make_shared<TSCSProggressEvents>(L"Committing to repository");
        TfmSCSRepProgress* f = sink->Form();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(jobs.Count(), 1u); // listed among the running jobs while it works
        sink->OnProgress(0, 0, msgInfo, L"Sending   files\t now");
        sink->OnProgress(0, 0, msgOutput, L"abc");
        sink->OnProgress(0, 0, msgOutput, L"def\r\n");
        sink->OnProgress(0, 0, msgOutput, L"ghi");
        sink->OnProgress(0, 0, msgOutput, std::wstring(250, L'x'));
        sink->OnProgress(0, 4, 2, L"");
        sink->OnProgress(0, 0, msgSuccess, L"Committed revision 2.");
        ASSERT_EQ(f->Rows().size(), 6u);
        EXPECT_EQ(f->Rows()[0].colour, COLORREF(0xFF0000));
        EXPECT_EQ(f->Rows()[1].text, L"Sending files now");
        EXPECT_EQ(f->Rows()[2].text, L"abcdef");              // pieces continue their line up to a line break
        EXPECT_EQ(f->Rows()[3].text.size(), 200u);            // "ghi" filled up to 200 characters ...
        EXPECT_EQ(f->Rows()[4].text, std::wstring(53, L'x')); // ... and the rest on a row of its own
        EXPECT_EQ(f->Rows()[5].colour, COLORREF(0x008000));
        EXPECT_EQ(f->pgBar->Position(), 200);
        EXPECT_EQ(f->lblOper->Caption(), L"Committing to repository... Please wait, this may take a while.");
        PumpQueued();
        EXPECT_TRUE(SaveWindowPng(L"scs_progress.png", f->Handle()));
        // The heading in blue, the success in green, as painted.
        EXPECT_TRUE(HasColour(f->lvActions->Handle(), RowRect(f->lvActions, 0), RGB(0, 0, 255)));
        EXPECT_TRUE(HasColour(f->lvActions->Handle(), RowRect(f->lvActions, 5), RGB(0, 128, 0)));
        EXPECT_FALSE(HasColour(f->lvActions->Handle(), RowRect(f->lvActions, 1), RGB(0, 0, 255)));
        sink->OnComplete();
        EXPECT_TRUE(PumpUntil([] { return OpenProgressWindows().empty(); }));
        EXPECT_EQ(jobs.Count(), 0u);
    }
    {
        // A warning keeps the window open with "OK"; unchecking the box carries to the next one.
        auto sink = std::make_shared<TSCSProggressEvents>(L"Locking in repository");
        TfmSCSRepProgress* f = sink->Form();
        sink->OnProgress(0, 0, msgWarning, L"W160035: already locked");
        sink->OnComplete();
        ASSERT_TRUE(PumpUntil([f] { return f->Finished(); }));
        PumpQueued();
        ASSERT_EQ(OpenProgressWindows().size(), 1u);
        EXPECT_EQ(f->btnCancel->Caption(), L"OK");
        EXPECT_TRUE(SaveWindowPng(L"scs_progress_warning.png", f->Handle()));
        EXPECT_TRUE(HasColour(f->lvActions->Handle(), RowRect(f->lvActions, 1), RGB(128, 0, 0)));
        f->chbAuto->SetChecked(false);
        f->Close();
        PumpWindowsClosed();
    }
    {
        auto sink = std::make_shared<TSCSProggressEvents>(L"Next");
        EXPECT_FALSE(sink->Form()->chbAuto->Checked());
        // The running-jobs list's cancel closes the window, which stops its tasks.
        ::PostMessageW(sink->Window(), WM_APP_CANCELJOB, 0, 0);
        PumpWindowsClosed();
        EXPECT_TRUE(OpenProgressWindows().empty());
    }
    AutoCloseProgress = true;
    ProcessList = before;
}

TEST_F(ScsBrowserWin, TheBrowserShowsBothTreesWithStatesFiltersAndPictures) {
    // T1 edited in the workspace, V1 changed in the database since it was written.
    WriteText(File(L"appdb/Tables/public.T1.sql"),
              "\xEF\xBB\xBF"
              "CREATE TABLE public.\"T1\" (id int, x int);\n");
    SetFileTimesLocal(File(L"appdb/Tables/public.T1.sql"), SysSeams().nowLocal() + 5 * kSec);
    {
        std::lock_guard<std::mutex> g(db->lock);
        for (auto& r : db->cat[L"appdb"][L"public"])
            if (r.name == L"V1") r.mdate = d0 + 10 * kSec;
    }
    prj->RefreshTrees(rtRepo | rtDb | rtRebuild | rtHere);
    TfmSCSBrowser* b = OpenBrowser();
    EXPECT_EQ(b->Caption(),
              L"Repository Browser - browser project (" + ExcludeTrailingSlash(prj->WorkspaceDir()) + L")");
    EXPECT_EQ(b->gbDatabase->Caption(), L"DB Connection (fakesrv)");
    EXPECT_EQ(b->gbRepository->Caption(), L"Repository (" + url + L")");
    // The database tree: its one database open, the objects of a type folder read as it opens.
    TVirtualTree& dm = b->tvDB->Model();
    ASSERT_EQ(dm.RootNodeCount(), 1u);
    EXPECT_TRUE(dm.Expanded(dm.Child(nullptr, 0)));
    PVirtualNode t1 = DbNode(L"appdb/Tables/public.T1");
    ASSERT_NE(t1, nullptr);
    EXPECT_EQ(dm.GetText(t1, 0), L"public.T1");
    EXPECT_EQ(dm.GetText(t1, 2), L"Table");
    EXPECT_EQ(dm.GetText(t1, 3), L"appdb");
    EXPECT_EQ(dm.GetText(t1, 4), L"public");
    EXPECT_EQ(b->DBItemOfNode(t1)->lc_status, olc_modified);
    PVirtualNode v1 = DbNode(L"appdb/Views/public.V1");
    ASSERT_NE(v1, nullptr);
    EXPECT_EQ(b->DBItemOfNode(v1)->lc_status, olc_modifiedDB);
    // The repository tree down to the project's files.
    TVirtualTree& rm = b->tvRepos->Model();
    PVirtualNode tables = RepoNode(L"trunk/appdb/Tables");
    rm.Expand(tables);
    ASSERT_TRUE(PumpUntil([&] { return RepoNode(L"trunk/appdb/Tables/public.T1.sql") != nullptr; }, 20000));
    PVirtualNode rt1 = RepoNode(L"trunk/appdb/Tables/public.T1.sql");
    EXPECT_EQ(rm.GetText(rt1, 0), L"public.T1");
    EXPECT_EQ(rm.GetText(rt1, 2), L"Tables");
    EXPECT_EQ(rm.GetText(rt1, 3), L"appdb");
    EXPECT_EQ(rm.GetText(rt1, 6), L"2");
    EXPECT_EQ(b->RepItemOfNode(rt1)->lc_status, olc_modified);
    b->SetBounds(40, 40, 980, 560);
    PumpQueued();
    ASSERT_TRUE(SaveWindowPng(L"scs_browser.png", b->Handle()));
    // The table's picture and its modified mark, the view's name in maroon, as painted.
    const int t1Row = int(dm.RowOf(t1)), v1Row = int(dm.RowOf(v1));
    EXPECT_TRUE(HasColour(b->tvDB->Handle(), RowRect(b->tvDB, t1Row, 0, 80), RGB(30, 120, 200)));
    EXPECT_TRUE(HasColour(b->tvDB->Handle(), RowRect(b->tvDB, t1Row, 0, 80), RGB(220, 30, 30)));
    EXPECT_TRUE(HasColour(b->tvDB->Handle(), RowRect(b->tvDB, v1Row, 0, 120), RGB(128, 0, 0)));

    // The text filter keeps the matching objects and their folders; a folder left empty goes.
    b->edDBFilter->SetText(L"V1");
    b->FilterDBTree();
    EXPECT_TRUE(dm.IsVisible(v1));
    EXPECT_FALSE(dm.IsVisible(t1));
    EXPECT_FALSE(dm.IsVisible(t1->Parent()));
    b->edDBFilter->SetText(L"");
    b->FilterDBTree();
    EXPECT_TRUE(dm.IsVisible(t1));
    // A hidden state hides files, never folders.
    b->ignoreRepoStates = 1u << olc_modified;
    b->FilterRepoTree();
    EXPECT_FALSE(rm.IsVisible(rt1));
    EXPECT_TRUE(rm.IsVisible(RepoNode(L"trunk/appdb/Tables")));
    EXPECT_TRUE(rm.IsVisible(RepoNode(L"trunk/appdb/Tables/public.T2.sql")));
    b->ignoreRepoStates = 0;
    b->FilterRepoTree();

    // Opened again in the process, the trees come back as they were closed.
    Select(b->tvDB, v1);
    b->Close();
    PumpQueued();
    EXPECT_EQ(SCSBrowser, nullptr);
    b = OpenBrowser();
    ASSERT_TRUE(PumpUntil([&] { return RepoNode(L"trunk/appdb/Tables/public.T1.sql") != nullptr; }, 20000));
    PVirtualNode again = b->FindDBNode(L"appdb/Views/public.V1");
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(b->tvDB->Model().Selected(again));
}

// Each tree's tool bar carries its side's commands in their order, with the actions' hints and
// enabled states; "Group By Schemas" shows a type folder's objects under one node per schema in
// both trees, and a selected schema node stands for its objects; the 3-way merge needs a tool.
TEST_F(ScsBrowserWin, TheToolBarsAndTheSchemaGroupsFollowTheActions) {
    {
        std::lock_guard<std::mutex> g(db->lock);
        db->cat[L"appdb"][L"sales"].push_back({L"Orders", otTable, d0, d0});
        db->ddl[FakeKey(L"appdb", L"sales", L"Orders")] = L"CREATE TABLE sales.\"Orders\" (id int);\n";
    }
    CmdLineMode = true;
    prj->DBtoWS(prj->CreateDBItems(L"appdb", true, true), false, false);
    prj->WStoRP(L"appdb");
    prj->RefreshTrees(rtRepo | rtDb | rtRebuild | rtHere);
    CmdLineMode = false;
    TfmSCSBrowser* b = OpenBrowser();
    // The bars: 8 buttons and 4 separators on the left, 9 and 4 on the right, hints as the actions'.
    auto buttons = [](TToolBar* tb) {
        std::vector<std::wstring> v;
        for (int i = 0; i < tb->ButtonCount(); ++i)
            v.push_back(tb->Buttons(i)->FStyle == tbsSeparator ? L"-" : tb->Buttons(i)->Hint());
        return v;
    };
    EXPECT_EQ(buttons(b->tbDB), (std::vector<std::wstring>{
                                    L"Refresh Database Tree", L"Update  Workspace from Database...", L"-",
                                    L"Commit Changes to Database...", L"-", L"Update Database from Repository...",
                                    L"Update Repository from Database...", L"-", L"Compare Database to Repository...",
                                    L"Compare Database to Workspace...", L"-", L"Delete Object..."}));
    EXPECT_EQ(buttons(b->tbRepo),
              (std::vector<std::wstring>{L"Refresh Repository Tree", L"-", L"Get Latest from Repository...",
                                         L"Commit Changes to Repository...", L"-", L"Lock Items in Repository...",
                                         L"Unlock Items in Repository", L"-", L"Compare Repository to Database...",
                                         L"Compare Repository to Workspace...", L"View History...", L"-", L"Delete"}));
    EXPECT_EQ(b->ActionHint(L"Export...", false), L"Export Repository to Directory");
    // The splitter between the sides is the form's own (the base set-up swaps plain ones).
    EXPECT_EQ(b->SplitterPanes, b->FindComponent(L"SplitterPanes"));
    // The buttons stand side by side, the filter edits right of the bars.
    for (int i = 1; i < b->tbDB->ButtonCount(); ++i)
        EXPECT_EQ(b->tbDB->Buttons(i)->Left(), b->tbDB->Buttons(i - 1)->Left() + b->tbDB->Buttons(i - 1)->Width());
    EXPECT_GT(b->edDBFilter->Left(), b->tbDB->Left() + b->tbDB->Width());
    EXPECT_GT(b->edRepoFilter->Left(), b->tbRepo->Left() + b->tbRepo->Width());
    // A button is enabled by its action's rule on the selection.
    TToolButton* del = b->ActionButton(L"Delete Object...", true);
    ASSERT_NE(del, nullptr);
    Select(b->tvDB, nullptr);
    EXPECT_FALSE(del->Enabled());
    Select(b->tvDB, DbNode(L"appdb/Tables/public.T1"));
    EXPECT_TRUE(del->Enabled());
    Select(b->tvDB, nullptr);
    b->UpdateDBToolbar();
    EXPECT_FALSE(del->Enabled());

    // Grouping: offered for this kind, off at the start, then on.
    EXPECT_TRUE(b->ActionEnabled(L"Group By Schemas", true));
    EXPECT_FALSE(b->groupBySchemas);
    ASSERT_TRUE(b->RunAction(L"Group By Schemas", true));
    EXPECT_TRUE(b->groupBySchemas);
    TVirtualTree& dm = b->tvDB->Model();
    auto childTexts = [](TVirtualTree& m, PVirtualNode n) {
        std::vector<std::wstring> v;
        for (unsigned i = 0; i < m.ChildCount(n); ++i) v.push_back(m.GetText(m.Child(n, i), 0));
        return v;
    };
    PVirtualNode tables = nullptr;
    ASSERT_TRUE(PumpUntil(
        [&] {
            tables = SCSBrowser->FindDBNode(L"appdb/Tables");
            if (!tables) return false;
            dm.Expand(tables);
            return childTexts(dm, tables) == std::vector<std::wstring>{L"public", L"sales"};
        },
        20000));
    PVirtualNode pub = dm.Child(tables, 0);
    EXPECT_EQ(childTexts(dm, pub), (std::vector<std::wstring>{L"public.T1", L"public.T2"}));
    Select(b->tvDB, pub);
    IDBItemList items = b->GetSelectedDBItems(false, true);
    ASSERT_EQ(items->GetCount(), 2);
    EXPECT_EQ(items->GetItem(0)->FNodeType, nt_Object);
    // The repository's Tables folder the same way.
    TVirtualTree& rm = b->tvRepos->Model();
    PVirtualNode rtables = nullptr;
    ASSERT_TRUE(PumpUntil(
        [&] {
            rtables = RepoNode(L"trunk/appdb/Tables");
            if (!rtables) return false;
            rm.Expand(rtables);
            return childTexts(rm, rtables) == std::vector<std::wstring>{L"public", L"sales"};
        },
        20000));
    PVirtualNode rpub = rm.Child(rtables, 0);
    rm.Expand(rpub);
    EXPECT_EQ(childTexts(rm, rpub), (std::vector<std::wstring>{L"public.T1", L"public.T2"}));
    Select(b->tvRepos, rpub);
    ISCSEngineItems repoItems = b->GetSelectedRepoItems(false, true);
    ASSERT_EQ(repoItems->GetCount(), 2);
    EXPECT_EQ(repoItems->GetItem(0)->path, L"trunk/appdb/Tables/public.T1.sql");
    b->SetBounds(40, 40, 980, 560);
    PumpQueued();
    EXPECT_TRUE(SaveWindowPng(L"scs_browser_groups.png", b->Handle()));
    // Off again: the objects straight under their folder.
    ASSERT_TRUE(b->RunAction(L"Group By Schemas", true));
    ASSERT_TRUE(PumpUntil(
        [&] {
            tables = SCSBrowser->FindDBNode(L"appdb/Tables");
            if (!tables) return false;
            dm.Expand(tables);
            return childTexts(dm, tables) == std::vector<std::wstring>{L"public.T1", L"public.T2", L"sales.Orders"};
        },
        20000));

    // The 3-way merge: no tool, no merge; with one, the focused tree's one object.
    Select(b->tvDB, DbNode(L"appdb/Tables/public.T1"));
    ::SetFocus(b->tvDB->Handle());
    EXPECT_FALSE(b->ActionEnabled(L"3-way Merge...", true));
    prefs.mergePath = L"merge.exe %left %right %out";
    EXPECT_TRUE(b->ActionEnabled(L"3-way Merge...", true));
    Select(b->tvDB, DbNode(L"appdb/Tables"));
    EXPECT_FALSE(b->ActionEnabled(L"3-way Merge...", true)); // a folder
    prefs.mergePath.clear();
}

// The trees sort the children they read as a folder opens, by the sort the user picked, and the
// actions follow the focus out of a tree (the merge needs a focused tree's object).
TEST_F(ScsBrowserWin, TheTreesSortWhatTheyOpenAndTheActionsFollowTheFocusOut) {
    TfmSCSBrowser* b = OpenBrowser();
    TVirtualTree& dm = b->tvDB->Model();
    dm.SortTree(0, sdDescending);
    PVirtualNode t1 = DbNode(L"appdb/Tables/public.T1");
    ASSERT_NE(t1, nullptr);
    PVirtualNode tables = t1->Parent();
    ASSERT_EQ(dm.ChildCount(tables), 2u);
    EXPECT_EQ(dm.GetText(dm.Child(tables, 0), 0), L"public.T2");
    EXPECT_EQ(dm.GetText(dm.Child(tables, 1), 0), L"public.T1");

    std::function<TMenuItem*(TMenuItem*)> find = [&](TMenuItem* mi) -> TMenuItem* {
        if (mi->FCaption == L"3-way Merge...") return mi;
        for (int i = 0; i < mi->Count(); ++i)
            if (TMenuItem* f = find(mi->Items(i))) return f;
        return nullptr;
    };
    TMenuItem* merge = find(b->mmMain->Items());
    if (!merge) merge = find(b->pmDBMenu->Items());
    ASSERT_NE(merge, nullptr);
    prefs.mergePath = L"merge.exe %left %right %out";
    b->SetBounds(40, 40, 980, 560);
    PumpQueued();
    struct TSide {
        TVirtualStringTree* tree;
        PVirtualNode node;
        TEdit* next; // where the real click takes the focus
    };
    b->tvRepos->Model().Expand(RepoNode(L"trunk/appdb/Tables"));
    ASSERT_TRUE(PumpUntil([&] { return RepoNode(L"trunk/appdb/Tables/public.T1.sql") != nullptr; }, 20000));
    const TSide sides[] = {{b->tvDB, t1, b->edDBFilter},
                           {b->tvRepos, RepoNode(L"trunk/appdb/Tables/public.T1.sql"), b->edRepoFilter}};
    for (const TSide& s : sides) {
        ::SetForegroundWindow(b->Handle());
        ::SetFocus(s.tree->Handle());
        Select(s.tree, s.node);
        ASSERT_TRUE(merge->FEnabled) << s.tree->Name();
        POINT p{s.next->Width() / 2, s.next->Height() / 2};
        ::ClientToScreen(s.next->Handle(), &p);
        ASSERT_TRUE(MovePointerTo(p));
        ::mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
        ::mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
        PumpMessages(100);
        PumpQueued();
        ASSERT_EQ(::GetFocus(), s.next->Handle());
        EXPECT_FALSE(merge->FEnabled) << s.tree->Name();
    }
    prefs.mergePath.clear();
}

TEST_F(ScsBrowserWin, TheWindowThreadNeverWaitsForTheRepositoryTreesLock) {
    TfmSCSBrowser* b = OpenBrowser();
    TSCSRepTreeItem* tables = b->RepItemOfNode(RepoNode(L"trunk/appdb/Tables"));
    ASSERT_NE(tables, nullptr);
    std::promise<void> held, release;
    auto done = std::async(std::launch::async, [&] {
        TRepWriteLock w(*prj->repo_obj_manager);
        held.set_value();
        // A task that removes items while it holds the tree tells the browser without waiting.
        prj->NotifyItemsRemoved({tables}, false);
        release.get_future().wait();
    });
    held.get_future().wait();
    // The window's thread does not pump: the notice came back at once.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // A fill while the writer holds the tree returns at once and comes back later.
    const auto t0 = std::chrono::steady_clock::now();
    b->FillRepoTree();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(500));
    release.set_value();
    EXPECT_EQ(done.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_TRUE(PumpUntil([&] { return RepoNode(L"trunk/appdb") != nullptr; }));
    // A refresh a task asks for runs there and rebuilds the window by a message.
    std::async(std::launch::async, [&] { prj->RefreshTrees(rtRepo | rtDb); }).wait();
    EXPECT_TRUE(PumpUntil([&] { return RepoNode(L"trunk/appdb/Tables") != nullptr; }, 20000));
}

TEST_F(ScsBrowserWin, TheCommitWindowCommitsTheCheckedEntriesOnly) {
    WriteText(File(L"appdb/Tables/public.T1.sql"),
              "\xEF\xBB\xBF"
              "CREATE TABLE public.\"T1\" (id int, a int);\n");
    WriteText(File(L"appdb/Tables/public.T2.sql"),
              "\xEF\xBB\xBF"
              "CREATE TABLE public.\"T2\" (id int, b int);\n");
    TfmSCSBrowser* b = OpenBrowser();
    Select(b->tvRepos, nullptr);
    ASSERT_TRUE(b->RunAction(L"View/Commit Changes to Repository...", false));
    ASSERT_TRUE(PumpUntil([] { return OpenRepCommit() && OpenRepCommit()->rows.size() >= 2; }, 30000));
    TfmSCSRepCommit* c = OpenRepCommit();
    TVirtualTree& m = c->lvChanges->Model();
    // The modified files first, each with its folder's database; everything but T1 stays out.
    PVirtualNode t1 = nullptr, t2 = nullptr;
    for (unsigned i = 0; i < m.RootNodeCount(); ++i) {
        PVirtualNode n = m.Child(nullptr, i);
        if (m.GetText(n, 0) == L"public.T1") t1 = n;
        if (m.GetText(n, 0) == L"public.T2") t2 = n;
        EXPECT_EQ(m.CheckState(n), csCheckedNormal);
    }
    ASSERT_TRUE(t1 && t2);
    EXPECT_EQ(m.GetText(t1, 1), L"appdb");
    EXPECT_EQ(m.GetText(t1, 2), SCSStatusText(os_mod, false));
    for (unsigned i = 0; i < m.RootNodeCount(); ++i)
        if (m.Child(nullptr, i) != t1) m.SetCheckState(m.Child(nullptr, i), csUncheckedNormal);
    c->mmMessage->SetText(L"only T1");
    PumpQueued();
    // The splitter between the comments and the changes, dragged by the real mouse: the memo
    // grows with its box, the changes give way, each keeps the splitter's least size.
    auto dragSplitter = [&](int dy) {
        POINT p{c->spInfo->Width() / 2, c->spInfo->Height() / 2};
        ::ClientToScreen(c->spInfo->Handle(), &p);
        ASSERT_TRUE(MovePointerTo(p));
        ::mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
        PumpMessages(50);
        for (int i = 1; i <= 4; ++i) ASSERT_TRUE(MovePointerTo({p.x, p.y + dy * i / 4}));
        ::mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
        PumpMessages(80);
        PumpQueued();
    };
    ::SetForegroundWindow(c->Handle());
    const int comments = c->gbComments->Height(), changes = c->gbChanges->Height(), memo = c->mmMessage->Height();
    EXPECT_GE(c->spInfo->Top(), c->gbComments->Top() + comments);
    EXPECT_LT(c->spInfo->Top(), c->gbChanges->Top());
    dragSplitter(50);
    EXPECT_EQ(c->gbComments->Height(), comments + 50);
    EXPECT_EQ(c->mmMessage->Height(), memo + 50);
    EXPECT_EQ(c->gbChanges->Height(), changes - 50);
    dragSplitter(-300);
    EXPECT_EQ(c->gbComments->Height(), c->spInfo->FMinSize);
    dragSplitter(400);
    EXPECT_EQ(c->gbChanges->Height(), c->spInfo->FMinSize);
    dragSplitter(-(c->gbComments->Height() - comments - 20));
    EXPECT_EQ(c->gbComments->Height(), comments + 20);
    // The smallest window has a client area of 450 x 300.
    MINMAXINFO mm{};
    ::SendMessageW(c->Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
    RECT wr{}, cr{};
    ::GetWindowRect(c->Handle(), &wr);
    ::GetClientRect(c->Handle(), &cr);
    EXPECT_EQ(mm.ptMinTrackSize.x - ((wr.right - wr.left) - cr.right), 450);
    EXPECT_EQ(mm.ptMinTrackSize.y - ((wr.bottom - wr.top) - cr.bottom), 300);
    ASSERT_TRUE(SaveWindowPng(L"scs_repo_commit.png", c->Handle()));
    // The green mark in the status cell of a changed row.
    const int statusLeft = c->lvChanges->ColumnWidth(0) + c->lvChanges->ColumnWidth(1);
    EXPECT_TRUE(HasColour(c->lvChanges->Handle(), RowRect(c->lvChanges, int(m.RowOf(t1)), statusLeft, statusLeft + 8),
                          RGB(0, 255, 0)));
    c->Ok();
    ASSERT_TRUE(PumpUntil(
        [&] {
            std::wstring out;
            RunProgram({Tool(L"svn"), L"log", url + L"/trunk"}, &out);
            return out.find(L"only T1") != std::wstring::npos;
        },
        30000));
    PumpWindowsClosed();
    std::wstring status;
    RunProgram({Tool(L"svn"), L"status", prj->LocalDir()}, &status);
    EXPECT_EQ(status.find(L"public.T1.sql"), std::wstring::npos) << U(status);
    EXPECT_NE(status.find(L"public.T2.sql"), std::wstring::npos) << U(status);
}

TEST_F(ScsBrowserWin, HistoryAndCompareWindowsShowTheTasksResults) {
    TfmSCSBrowser* b = OpenBrowser();
    Select(b->tvRepos, nullptr);
    ASSERT_TRUE(b->RunAction(L"View History...", false));
    ASSERT_TRUE(PumpUntil([] { return OpenRepHistory() && !OpenRepHistory()->shown.empty(); }, 30000));
    TfmSCSRepViewHistory* h = OpenRepHistory();
    ASSERT_EQ(h->shown.size(), 2u);
    TVirtualTree& hm = h->lvHistory->Model();
    EXPECT_EQ(hm.GetText(hm.Child(nullptr, 0), 0), L"2"); // newest first
    EXPECT_EQ(hm.GetText(hm.Child(nullptr, 1), 3), L"init");
    h->FillHistoryFiles();
    EXPECT_EQ(h->lvFiles->Model().RootNodeCount(), 6u);
    PumpQueued();
    ASSERT_TRUE(SaveWindowPng(L"scs_history.png", h->Handle()));
    // The splitters between the revisions, the files and the comments, dragged by the real
    // mouse: the list above or the memo below takes what the files give; the files keep the
    // splitters' least size, and so does each list the user drags against.
    auto drag = [&](TSplitter* sp, int dy) {
        POINT p{sp->Width() / 2, sp->Height() / 2};
        ::ClientToScreen(sp->Handle(), &p);
        ASSERT_TRUE(MovePointerTo(p));
        ::mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
        PumpMessages(50);
        for (int i = 1; i <= 4; ++i) ASSERT_TRUE(MovePointerTo({p.x, p.y + dy * i / 4}));
        ::mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
        PumpMessages(80);
        PumpQueued();
    };
    ::SetForegroundWindow(h->Handle());
    {
        const int revs = h->lvHistory->Height(), files = h->lvFiles->Height(), memo = h->mmComments->Height();
        EXPECT_LT(h->lvHistory->Top() + revs, h->lvFiles->Top());
        EXPECT_LT(h->lvFiles->Top() + files, h->mmComments->Top());
        drag(h->spHistory, 30);
        EXPECT_EQ(h->lvHistory->Height(), revs + 30);
        EXPECT_EQ(h->lvFiles->Height(), files - 30);
        drag(h->spComments, -20);
        EXPECT_EQ(h->mmComments->Height(), memo + 20);
        EXPECT_EQ(h->lvFiles->Height(), files - 50);
        drag(h->spHistory, -400);
        EXPECT_EQ(h->lvHistory->Height(), h->spHistory->FMinSize);
        // A smaller window: the revisions and the comments keep their heights while the files
        // can give way, then give way themselves so the files keep theirs.
        h->SetClientHeight(300);
        PumpQueued();
        EXPECT_GE(h->lvFiles->Height(), h->spHistory->FMinSize);
        EXPECT_GE(h->mmComments->Height(), h->spComments->FMinSize);
        MINMAXINFO mm{};
        ::SendMessageW(h->Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
        RECT wr{}, cr{};
        ::GetWindowRect(h->Handle(), &wr);
        ::GetClientRect(h->Handle(), &cr);
        EXPECT_EQ(mm.ptMinTrackSize.x - ((wr.right - wr.left) - cr.right), 400);
        EXPECT_EQ(mm.ptMinTrackSize.y - ((wr.bottom - wr.top) - cr.bottom), 400);
        h->SetClientHeight(466);
        PumpQueued();
        // The memo ends at the panel's foot again, the files between the two splitters.
        EXPECT_EQ(h->mmComments->Top() + h->mmComments->Height(), h->pnHistory->ClientHeight());
        EXPECT_EQ(h->spComments->Top() + h->spComments->Height(), h->mmComments->Top());
        ::RedrawWindow(h->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PumpMessages(100);
        ASSERT_TRUE(SaveWindowPng(L"scs_history_split.png", h->Handle()));
    }
    // The date filter: a revision older than a year goes; one without a date always shows.
    auto list = std::make_unique<TSCSHistoryItems>();
    TSCSHistoryItem* old = list->AddItem();
    old->revision = 7;
    old->date = SysSeams().nowLocal() - 800;
    TSCSHistoryItem* undated = list->AddItem();
    undated->revision = 5;
    ShowHistoryList(L"trunk/appdb", std::move(list));
    EXPECT_EQ(h->Caption(), L"History - trunk/appdb");
    ASSERT_EQ(h->shown.size(), 1u);
    EXPECT_EQ(h->shown[0]->revision, 5);
    // Moving "From" back three years takes the old revision in, as the user's change of the picker.
    h->dtpFrom->SetDateTime(SysSeams().nowLocal() - 3 * 365);
    NMHDR change{h->dtpFrom->Handle(), UINT_PTR(::GetDlgCtrlID(h->dtpFrom->Handle())), UINT(DTN_DATETIMECHANGE)};
    ::SendMessageW(h->Handle(), WM_NOTIFY, change.idFrom, LPARAM(&change));
    EXPECT_EQ(h->shown.size(), 2u);
    h->dtpFrom->SetDateTime(SysSeams().nowLocal() - 365);
    h->FillHistory();
    ASSERT_EQ(h->shown.size(), 1u);
    h->chbShowAll->SetChecked(true);
    h->FillHistory();
    EXPECT_EQ(h->shown.size(), 2u);
    h->Close();
    PumpWindowsClosed();

    // Compare Database to Workspace after a change in the database: its window, six columns.
    {
        std::lock_guard<std::mutex> g(db->lock);
        db->ddl[FakeKey(L"appdb", L"public", L"V1")] = L"CREATE VIEW public.\"V1\" AS SELECT 2;\n";
        for (auto& r : db->cat[L"appdb"][L"public"])
            if (r.name == L"V1") r.mdate = d0 + 10 * kSec;
    }
    // The browser's refresh synchronises off the window's thread and rebuilds the tree after.
    ASSERT_TRUE(b->RunAction(L"Refresh Database Tree", true));
    ASSERT_TRUE(PumpUntil(
        [&] {
            PVirtualNode v = DbNode(L"appdb/Views/public.V1");
            return v && b->DBItemOfNode(v)->lc_status == olc_modifiedDB;
        },
        20000));
    Select(b->tvDB, DbNode(L"appdb"));
    ASSERT_TRUE(b->RunAction(L"Compare Database to Workspace...", true));
    const bool cmpShown = PumpUntil([] { return !OpenScsCompares().empty(); }, 30000);
    ASSERT_TRUE(cmpShown);
    TfmSCSCompare* cw = OpenScsCompares()[0];
    EXPECT_EQ(cw->Caption(), L"Compare Database to Workspace");
    EXPECT_EQ(cw->lvObjects->ColumnCount(), 6);
    TVirtualTree& cm = cw->lvObjects->Model();
    ASSERT_GE(cm.RootNodeCount(), 1u);
    PVirtualNode row = nullptr;
    for (unsigned i = 0; i < cm.RootNodeCount(); ++i)
        if (cm.GetText(cm.Child(nullptr, i), 0) == L"V1") row = cm.Child(nullptr, i);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(cm.GetText(row, 3), L"public");
    EXPECT_EQ(cm.GetText(row, 4), L"Modified in database");
    cw->lvObjects->SetFocusedNode(row);
    EXPECT_TRUE(cw->btnShowDiff->Enabled());
    PumpQueued();
    ASSERT_TRUE(SaveWindowPng(L"scs_compare.png", cw->Handle()));
    cw->Close();
    PumpQueued();
}

TEST_F(ScsBrowserWin, TheDatabaseUndoOfATableAsksAndDropsNothingUnasked) {
    {
        std::lock_guard<std::mutex> g(db->lock);
        for (auto& r : db->cat[L"appdb"][L"public"])
            if (r.name == L"T1") r.mdate = d0 + 10 * kSec;
    }
    prj->RefreshTrees(rtDb | rtRebuild | rtHere);
    TfmSCSBrowser* b = OpenBrowser();
    PVirtualNode t1 = DbNode(L"appdb/Tables/public.T1");
    ASSERT_NE(t1, nullptr);
    ASSERT_EQ(b->DBItemOfNode(t1)->lc_status, olc_modifiedDB);
    Select(b->tvDB, t1);
    ui->answer = scsmb::IdNo;
    ASSERT_TRUE(b->RunAction(L"Undo", true));
    ASSERT_EQ(ui->asked.size(), 1u);
    EXPECT_NE(ui->asked[0].find(L"your changes of database object public.T1?"), std::wstring::npos);
    EXPECT_NE(ui->asked[0].find(L"drop and recreate one or more existing database tables: \"public\".\"T1\""),
              std::wstring::npos)
        << U(ui->asked[0]);
    PumpQueued();
    EXPECT_TRUE(OpenProgressWindows().empty());
    {
        std::lock_guard<std::mutex> g(db->lock);
        EXPECT_TRUE(db->executed.empty());
        EXPECT_TRUE(db->scripts.empty());
    }
    // Repository Undo asks as well; No leaves the file as it is.
    WriteText(File(L"appdb/Tables/public.T2.sql"), "edited");
    prj->RefreshTrees(rtRepo);
    ASSERT_TRUE(PumpUntil(
        [&] {
            PVirtualNode n = RepoNode(L"trunk/appdb/Tables");
            if (!n) return false;
            Select(b->tvRepos, n);
            return b->ActionEnabled(L"Undo", false);
        },
        20000));
    ASSERT_TRUE(b->RunAction(L"Undo", false));
    EXPECT_EQ(ui->asked.size(), 2u);
    PumpQueued();
    EXPECT_EQ(ReadBytes(File(L"appdb/Tables/public.T2.sql")), "edited");
}

TEST_F(ScsBrowserWin, TheDatabaseCommitWarnsOfTablesAndAppliesTheCheckedRowsOnly) {
    WriteText(File(L"appdb/Tables/public.T1.sql"),
              "\xEF\xBB\xBF"
              "CREATE TABLE public.\"T1\" (id int, c int);\n");
    WriteText(File(L"appdb/Views/public.V1.sql"),
              "\xEF\xBB\xBF"
              "CREATE VIEW public.\"V1\" AS SELECT 3;\n");
    SetFileTimesLocal(File(L"appdb/Tables/public.T1.sql"), SysSeams().nowLocal() + 5 * kSec);
    SetFileTimesLocal(File(L"appdb/Views/public.V1.sql"), SysSeams().nowLocal() + 5 * kSec);
    prj->RefreshTrees(rtDb | rtRebuild | rtHere);
    TfmSCSBrowser* b = OpenBrowser();
    Select(b->tvDB, DbNode(L"appdb"));
    ASSERT_TRUE(b->RunAction(L"View/Commit Changes to Database...", true));
    TfmSCSDBCommit* d = OpenDBCommit();
    ASSERT_NE(d, nullptr);
    TVirtualTree& m = d->lvObjects->Model();
    ASSERT_EQ(m.RootNodeCount(), 2u);
    PVirtualNode t1 = m.GetText(m.Child(nullptr, 0), 0) == L"public.T1" ? m.Child(nullptr, 0) : m.Child(nullptr, 1);
    EXPECT_EQ(m.GetText(t1, 1), L"Table");
    EXPECT_EQ(m.GetText(t1, 3), L"Modified");
    PumpQueued();
    ASSERT_TRUE(SaveWindowPng(L"scs_db_commit.png", d->Handle()));
    // The existing table is named; No keeps the dialog and the choices, and runs nothing.
    ui->answer = scsmb::IdNo;
    EXPECT_FALSE(d->Ok());
    ASSERT_EQ(ui->asked.size(), 1u);
    EXPECT_NE(ui->asked[0].find(L"existing database tables: \"public\".\"T1\". This may lead to data loss."),
              std::wstring::npos)
        << U(ui->asked[0]);
    EXPECT_EQ(m.RootNodeCount(), 2u);
    EXPECT_EQ(m.CheckState(t1), csCheckedNormal);
    // Without the table: no question, and only the view goes to the database.
    m.SetCheckState(t1, csUncheckedNormal);
    EXPECT_TRUE(d->Ok());
    EXPECT_EQ(ui->asked.size(), 1u);
    d->Close();
    ASSERT_TRUE(PumpUntil(
        [&] {
            std::lock_guard<std::mutex> g(db->lock);
            return !db->scripts.empty();
        },
        20000));
    PumpWindowsClosed();
    std::lock_guard<std::mutex> g(db->lock);
    for (const std::wstring& sc : db->scripts) EXPECT_EQ(sc.find(L"T1"), std::wstring::npos) << U(sc);
    bool view = false;
    for (const std::wstring& sc : db->scripts) view = view || sc.find(L"SELECT 3") != std::wstring::npos;
    EXPECT_TRUE(view);
}

TEST_F(ScsBrowserWin, TheScheduleDialogWritesTheJobOfTheCheckedObjects) {
    TfmSCSBrowser* b = OpenBrowser();
    PVirtualNode t1 = DbNode(L"appdb/Tables/public.T1"), t2 = DbNode(L"appdb/Tables/public.T2");
    ASSERT_TRUE(t1 && t2);
    Select(b->tvDB, t1);
    b->tvDB->Model().Select(t2);
    ASSERT_TRUE(b->RunAction(L"Schedule...", true));
    TfmSCSSchedule* d = OpenSCSSchedule();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->cbOperation->ItemIndex(), 0); // "Update Database from Repository"
    TVirtualTree& m = d->itemList->Model();
    ASSERT_EQ(m.RootNodeCount(), 2u);
    EXPECT_EQ(m.GetText(m.Child(nullptr, 0), 0), L"T1");
    EXPECT_EQ(m.GetText(m.Child(nullptr, 0), 1), L"Table");
    EXPECT_EQ(m.GetText(m.Child(nullptr, 0), 2), L"public");
    // No task name, no OK; the user is the one who runs the task, with no password asked. The
    // empty name shows what it is for, and that text is never the name.
    EXPECT_FALSE(d->btnOk->Enabled());
    wchar_t cue[64] = {};
    ::SendMessageW(d->edTaskName->Handle(), EM_GETCUEBANNER, reinterpret_cast<WPARAM>(cue), 64);
    EXPECT_STREQ(cue, L"<Enter Windows Task Name Here>");
    EXPECT_EQ(d->edTaskName->GetText(), L"");
    EXPECT_FALSE(d->edUser->GetText().empty());
    d->edTaskName->SetText(L"nightly");
    d->EnableOk();
    EXPECT_TRUE(d->btnOk->Enabled());
    d->cbOperation->SetItemIndex(1);
    EXPECT_EQ(d->JobText(), L"scs=browser project\r\ndr=appdb/Tables/public.T1;appdb/Tables/public.T2\r\nam=");
    m.SetCheckState(m.Child(nullptr, 1), csUncheckedNormal);
    EXPECT_EQ(d->JobText(), L"scs=browser project\r\ndr=appdb/Tables/public.T1\r\nam=");
    PumpQueued();
    ASSERT_TRUE(SaveWindowPng(L"scs_schedule.png", d->Handle()));
    d->Close();
    PumpQueued();
}

TEST_F(ScsBrowserWin, TheConnectionsButtonOpensTheOptionsPageAndListsWhatItWroteOnce) {
    // The project's options: two connections; the options dialog stand-in edits one and adds one.
    const std::wstring file = dir.Sub(L"opts.qvs");
    TPrefsRoot root(file);
    root.assists->AddKid()->FCaption = L"PostgreSQL";
    for (auto [caption, kind] : {std::pair{L"Alpha", dbPostgre}, std::pair{L"Beta", dbSqlServer}}) {
        auto* c = static_cast<TConnectPref*>(root.conns->AddKid());
        c->FCaption = caption;
        c->dbType = kind;
    }
    ASSERT_TRUE(root.Save());
    TAssistManager am(static_cast<TAssistPref*>(root.assists->Kid(0)));
    prj->am = &am;
    struct TStandIn : IOptionsDialog {
        std::wstring file;
        std::vector<int> modes;
        bool ShowOptions(int mode) override {
            modes.push_back(mode);
            TPrefsRoot f(file);
            if (!f.Load()) return false;
            if (!f.conns->FindKid(L"Gamma")) {
                auto* c = static_cast<TConnectPref*>(f.conns->AddKid());
                c->FCaption = L"Gamma";
                c->dbType = dbMySql;
            }
            static_cast<TConnectPref*>(f.conns->FindKid(L"Beta"))->srvName = L"beta.example";
            return f.Save();
        }
    } standIn;
    standIn.file = file;
    SetOptionsDialog(&standIn);
    ShowSCSSchedule(nullptr, false);
    TfmSCSSchedule* d = OpenSCSSchedule();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->cbConn->Items()->Count(), 2);
    d->cbConn->SetItemIndex(1);
    auto items = [&] {
        std::vector<std::wstring> v;
        for (int i = 0; i < d->cbConn->Items()->Count(); ++i) v.push_back(d->cbConn->Items()->Get(i));
        return v;
    };
    for (int round = 0; round < 2; ++round) {
        ::SendMessageW(d->btnConns->Handle(), BM_CLICK, 0, 0);
        EXPECT_EQ(items(), (std::vector<std::wstring>{L"Alpha", L"Beta", L"Gamma"})) << "each once, round " << round;
        EXPECT_EQ(d->cbConn->ItemIndex(), 1) << "the chosen one kept";
    }
    EXPECT_EQ(standIn.modes, (std::vector<int>{kOptionsDbConnections, kOptionsDbConnections}));
    EXPECT_EQ(static_cast<TConnectPref*>(root.conns->FindKid(L"Beta"))->srvName, L"beta.example");
    PumpQueued();
    ASSERT_TRUE(SaveWindowPng(L"scs_schedule_conns.png", d->Handle()));
    // Without the options module there is nothing to open: said, and the list stays.
    SetOptionsDialog(nullptr);
    ::SendMessageW(d->btnConns->Handle(), BM_CLICK, 0, 0);
    ASSERT_FALSE(ui->errors.empty());
    EXPECT_EQ(ui->errors.back(), L"The options dialog could not be opened.");
    EXPECT_EQ(items().size(), 3u);
    d->Close();
    PumpQueued();
    prj->am = nullptr;
}

TEST_F(ScsBrowserWin, TheLockCreateFolderAndDeleteDialogsRunTheirTasks) {
    auto svnOut = [&](std::vector<std::wstring> args) {
        args.insert(args.begin(), Tool(L"svn"));
        std::wstring out;
        RunProgram(args, &out);
        return out;
    };
    TfmSCSBrowser* b = OpenBrowser();
    b->tvRepos->Model().Expand(RepoNode(L"trunk/appdb/Tables"));
    ASSERT_TRUE(PumpUntil([&] { return RepoNode(L"trunk/appdb/Tables/public.T1.sql") != nullptr; }, 20000));
    // Lock: the prepare task finds the lockable files, the dialog lists them checked.
    Select(b->tvRepos, RepoNode(L"trunk/appdb/Tables/public.T1.sql"));
    ASSERT_TRUE(b->RunAction(L"Lock Items in Repository...", false));
    ASSERT_TRUE(PumpUntil([] { return OpenRepLock() && !OpenRepLock()->rows.empty(); }, 30000));
    TfmSCSRepLock* l = OpenRepLock();
    TVirtualTree& lm = l->lvFiles->Model();
    ASSERT_EQ(lm.RootNodeCount(), 1u);
    EXPECT_EQ(lm.GetText(lm.Child(nullptr, 0), 0), L"T1");
    EXPECT_EQ(lm.GetText(lm.Child(nullptr, 0), 1), L"Tables");
    EXPECT_EQ(lm.GetText(lm.Child(nullptr, 0), 3), L"appdb");
    EXPECT_TRUE(l->btnOk->Enabled());
    l->mmMessage->SetText(L"editing T1");
    PumpQueued();
    ASSERT_TRUE(SaveWindowPng(L"scs_lock.png", l->Handle()));
    l->Ok();
    EXPECT_TRUE(PumpUntil(
        [&] {
            return svnOut({L"info", url + L"/trunk/appdb/Tables/public.T1.sql"}).find(L"Lock Owner") !=
                   std::wstring::npos;
        },
        30000));
    PumpWindowsClosed();

    // Create Folder: below the selected folder, with its message.
    ShowCreateFolder(L"trunk");
    TfmSCSCreateFolder* c = OpenCreateFolder();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Caption(), L"Create Folder (trunk)");
    EXPECT_FALSE(c->btnOk->Enabled());
    c->edFldName->SetText(L"scripts");
    EXPECT_TRUE(c->btnOk->Enabled());
    c->memoMsg->SetText(L"a folder");
    PumpQueued();
    ASSERT_TRUE(SaveWindowPng(L"scs_create_folder.png", c->Handle()));
    c->Ok();
    EXPECT_TRUE(PumpUntil(
        [&] {
            return svnOut({L"list", url + L"/trunk"}).find(L"scripts/") != std::wstring::npos;
        },
        30000));
    PumpWindowsClosed();

    // Delete: the checked item goes from the repository. The tree fills again after the new
    // folder (a selection made before that is gone with the nodes): the item is selected once
    // the tree shows the folder and the selection is still there after the queued messages.
    ASSERT_TRUE(PumpUntil(
        [&] {
            if (!RepoNode(L"trunk/scripts")) {
                b->tvRepos->Model().Expand(RepoNode(L"trunk"));
                return false;
            }
            PVirtualNode n = RepoNode(L"trunk/appdb/Tables/public.T2.sql");
            if (!n) {
                b->tvRepos->Model().Expand(RepoNode(L"trunk/appdb/Tables"));
                return false;
            }
            Select(b->tvRepos, n);
            PumpQueued();
            PVirtualNode again = RepoNode(L"trunk/appdb/Tables/public.T2.sql");
            return again && b->tvRepos->Model().Selected(again);
        },
        20000));
    ASSERT_TRUE(b->RunAction(L"Delete...", false));
    TfmSCSDeleteItems* d = OpenDeleteItems();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->rows.size(), 1u);
    EXPECT_EQ(d->rows[0].repPath, L"trunk/appdb/Tables/public.T2.sql");
    EXPECT_NE(d->rows[0].localPath.find(L"public.T2.sql"), std::wstring::npos);
    d->memoMsg->SetText(L"T2 goes");
    PumpQueued();
    ASSERT_TRUE(SaveWindowPng(L"scs_delete_items.png", d->Handle()));
    d->Ok();
    EXPECT_TRUE(PumpUntil(
        [&] {
            return svnOut({L"list", L"-R", url + L"/trunk"}).find(L"public.T2.sql") == std::wstring::npos;
        },
        30000));
    PumpWindowsClosed();
}

// ---- dragging and dropping ----

namespace {

// A node's label in screen coordinates (dy from the middle of its row), brought into view.
POINT NodePoint(TVirtualStringTree* tv, PVirtualNode n, int dy = 0) {
    tv->ScrollIntoView(n); // the model's first row moves at once: no pumping, n stays valid
    const int row = int(tv->Model().RowOf(n) - tv->Model().TopRow());
    POINT p{int(n->Level() + 1) * tv->FIndent + tv->FImageWidth + 12,
            tv->HeaderHeight() + row * tv->FDefaultNodeHeight + tv->FDefaultNodeHeight / 2 + dy};
    ::ClientToScreen(tv->Handle(), &p);
    return p;
}

// The left button pressed at from, moved to to in steps and let go, while the drag's loop runs
// here (it starts at the first move past the press).
void MouseDrag(POINT from, POINT to) {
    ASSERT_TRUE(MovePointerTo(from));
    ::mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    PumpMessages(60);
    std::atomic<bool> done{false};
    std::thread mover([from, to, &done] {
        for (int i = 1; i <= 8; ++i) {
            ::Sleep(100);
            ::SetCursorPos(from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8);
        }
        ::Sleep(150);
        ::SetCursorPos(to.x + 1, to.y);
        ::Sleep(250);
        ::mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
        done.store(true);
    });
    EXPECT_TRUE(PumpUntil([&] { return done.load(); }, 15000));
    mover.join();
    PumpQueued();
}

// The data dropped onto a tree's node through its drop target, as another program's drag gives
// it: enter, over and the drop offering a copy. The effect the tree chose (none: refused).
DWORD DropOnNode(TVirtualStringTree* tv, IDataObject* data, PVirtualNode n, int dy = 0) {
    const POINT p = NodePoint(tv, n, dy);
    IDropTarget* t = tv->OleDropTarget();
    if (!t) return DROPEFFECT_NONE;
    DWORD e = DROPEFFECT_COPY;
    t->DragEnter(data, MK_LBUTTON, POINTL{p.x, p.y}, &e);
    if (e == DROPEFFECT_NONE) {
        t->DragLeave();
        return e;
    }
    e = DROPEFFECT_COPY;
    t->DragOver(MK_LBUTTON, POINTL{p.x, p.y}, &e);
    if (e == DROPEFFECT_NONE) {
        t->DragLeave();
        return e;
    }
    e = DROPEFFECT_COPY;
    t->Drop(data, 0, POINTL{p.x, p.y}, &e);
    PumpQueued();
    return e;
}

std::wstring TextOf(IDataObject* data, CLIPFORMAT format, HRESULT& hr) {
    FORMATETC f{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM m{};
    hr = data->GetData(&f, &m);
    if (hr != S_OK) return L"";
    std::wstring r;
    if (const void* p = ::GlobalLock(m.hGlobal)) {
        if (format == CF_UNICODETEXT)
            r = static_cast<const wchar_t*>(p);
        else
            r = W(static_cast<const char*>(p));
        ::GlobalUnlock(m.hGlobal);
    }
    ::ReleaseStgMedium(&m);
    return r;
}

} // namespace

// A table dragged with the mouse from the database tree onto its folder of the repository tree
// is committed from the database at once, without the commit window; onto another folder the
// drop is refused and nothing runs.
TEST_F(ScsBrowserWin, AnObjectDraggedOntoItsRepositoryFolderIsCommittedFromTheDatabase) {
    {
        std::lock_guard<std::mutex> g(db->lock);
        db->ddl[FakeKey(L"appdb", L"public", L"T1")] = L"CREATE TABLE public.\"T1\" (id int, dragged int);\n";
        for (auto& r : db->cat[L"appdb"][L"public"])
            if (r.name == L"T1") r.mdate = d0 + 10 * kSec;
    }
    prj->RefreshTrees(rtDb | rtRebuild | rtHere);
    TfmSCSBrowser* b = OpenBrowser();
    b->SetBounds(40, 40, 980, 560);
    ::SetForegroundWindow(b->Handle());
    PumpQueued();
    PVirtualNode t1 = DbNode(L"appdb/Tables/public.T1");
    PVirtualNode views = RepoNode(L"trunk/appdb/Views"), tables = RepoNode(L"trunk/appdb/Tables");
    ASSERT_TRUE(t1 && views && tables);
    auto svnCat = [&] {
        std::wstring out;
        RunProgram({Tool(L"svn"), L"cat", url + L"/trunk/appdb/Tables/public.T1.sql"}, &out);
        return out;
    };
    Select(b->tvDB, t1);
    MouseDrag(NodePoint(b->tvDB, t1), NodePoint(b->tvRepos, views));
    PumpMessages(300);
    EXPECT_TRUE(OpenProgressWindows().empty());
    EXPECT_EQ(svnCat().find(L"dragged"), std::wstring::npos);

    Select(b->tvDB, t1);
    MouseDrag(NodePoint(b->tvDB, t1), NodePoint(b->tvRepos, tables));
    EXPECT_TRUE(PumpUntil([&] { return svnCat().find(L"dragged") != std::wstring::npos; }, 30000)) << U(svnCat());
    EXPECT_EQ(OpenRepCommit(), nullptr);
    PumpWindowsClosed();
}

// Drops within a tree and from outside copy ".sql" files into the workspace folder of a type
// folder and commit nothing; the other tree's items go only onto their own folder.
TEST_F(ScsBrowserWin, DropsWithinATreeAndFromTheShellCopyScriptsIntoTheWorkspace) {
    {
        std::lock_guard<std::mutex> g(db->lock);
        db->cat[L"salesdb"][L"public"].push_back({L"S1", otTable, d0, d0});
        db->ddl[FakeKey(L"salesdb", L"public", L"S1")] = L"CREATE TABLE public.\"S1\" (id int);\n";
    }
    CmdLineMode = true;
    prj->RefreshTrees(rtDb | rtRebuild | rtHere);
    prj->DBtoWS(prj->CreateDBItems(L"salesdb", true, true), false, false);
    prj->WStoRP(L"salesdb");
    prj->RefreshTrees(rtRepo | rtDb | rtRebuild | rtHere);
    CmdLineMode = false;
    TfmSCSBrowser* b = OpenBrowser();
    b->SetBounds(40, 40, 980, 560);
    // The workspace watcher reports the files the set-up wrote; the trees are rebuilt then.
    PumpMessages(1500);
    auto svnStatus = [&] {
        std::wstring out;
        RunProgram({Tool(L"svn"), L"status", ExcludeTrailingSlash(prj->LocalDir())}, &out);
        return out;
    };
    const std::wstring revBefore = [&] {
        std::wstring out;
        RunProgram({Tool(L"svn"), L"info", L"--show-item", L"revision", url}, &out);
        return out;
    }();

    // A table onto the other database's "Tables": its script goes there; onto "Views" nothing.
    // (Nodes are looked up as they are used: the trees are rebuilt as the workspace watcher
    // reports the files written above.)
    ASSERT_TRUE(DbNode(L"appdb/Tables/public.T1") && DbNode(L"salesdb/Tables") && DbNode(L"appdb/Views"));
    // A database opened shows its type folders before they are opened.
    EXPECT_TRUE(b->tvDB->Model().IsVisible(DbNode(L"salesdb/Tables")));
    Select(b->tvDB, DbNode(L"appdb/Tables/public.T1"));
    IDataObject* data = b->tvCreateDataObject(*b->tvDB);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(DropOnNode(b->tvDB, data, DbNode(L"appdb/Views")), DWORD(DROPEFFECT_NONE));
    EXPECT_EQ(DropOnNode(b->tvDB, data, DbNode(L"appdb/Tables")), DWORD(DROPEFFECT_NONE)); // its own folder
    {
        // While the drag is over the folder, its row carries the drop mark.
        PVirtualNode salesTables = DbNode(L"salesdb/Tables");
        const POINT p = NodePoint(b->tvDB, salesTables);
        DWORD e = DROPEFFECT_COPY;
        b->tvDB->OleDropTarget()->DragEnter(data, MK_LBUTTON, POINTL{p.x, p.y}, &e);
        EXPECT_EQ(e, DWORD(DROPEFFECT_COPY));
        EXPECT_EQ(b->tvDB->DropTargetNode(), salesTables);
        ::UpdateWindow(b->tvDB->Handle());
        PumpQueued();
        ASSERT_TRUE(SaveWindowPng(L"scs_browser_drop.png", b->Handle()));
        POINT c = p;
        ::ScreenToClient(b->tvDB->Handle(), &c);
        const int top = b->tvDB->HeaderHeight() + int(b->tvDB->Model().RowOf(salesTables) - b->tvDB->Model().TopRow()) *
                                                      b->tvDB->FDefaultNodeHeight;
        EXPECT_TRUE(HasColour(b->tvDB->Handle(), RECT{c.x, top, c.x + 40, top + 1}, ::GetSysColor(COLOR_HIGHLIGHT)));
        b->tvDB->OleDropTarget()->DragLeave();
        EXPECT_EQ(b->tvDB->DropTargetNode(), nullptr);
    }
    EXPECT_EQ(DropOnNode(b->tvDB, data, DbNode(L"salesdb/Tables")), DWORD(DROPEFFECT_COPY));
    EXPECT_EQ(ReadText(File(L"salesdb/Tables/public.T1.sql")), ReadText(File(L"appdb/Tables/public.T1.sql")));
    // The same object onto the repository tree: only its own folder takes it.
    EXPECT_EQ(DropOnNode(b->tvRepos, data, RepoNode(L"trunk/salesdb/Tables")), DWORD(DROPEFFECT_NONE));
    data->Release();
    EXPECT_EQ(DragSource.load(), uint8_t(dfOutside));

    // A repository file onto the other database's "Tables" folder: copied, not committed.
    ASSERT_NE(RepoNode(L"trunk/salesdb/Tables"), nullptr);
    b->tvRepos->Model().Expand(RepoNode(L"trunk/appdb/Tables"));
    ASSERT_TRUE(PumpUntil([&] { return RepoNode(L"trunk/appdb/Tables/public.T2.sql") != nullptr; }, 20000));
    Select(b->tvRepos, RepoNode(L"trunk/appdb/Tables/public.T2.sql"));
    data = b->tvCreateDataObject(*b->tvRepos);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(DragSource.load(), uint8_t(dfRepoTree));
    EXPECT_EQ(DropOnNode(b->tvRepos, data, RepoNode(L"trunk/appdb/Tables")), DWORD(DROPEFFECT_NONE));
    EXPECT_EQ(DropOnNode(b->tvRepos, data, RepoNode(L"trunk/appdb/Views")), DWORD(DROPEFFECT_NONE));
    EXPECT_EQ(DropOnNode(b->tvRepos, data, RepoNode(L"trunk/salesdb/Tables")), DWORD(DROPEFFECT_COPY));
    data->Release();
    EXPECT_TRUE(IsFile(File(L"salesdb/Tables/public.T2.sql")));

    // Files from the shell onto a type folder of either tree: the ".sql" ones, in any case.
    const std::wstring in = dir.Sub(L"in");
    WriteText(in + L"\\notes.txt", "not a script");
    WriteText(in + L"\\NEWVIEW.SQL", "CREATE VIEW public.\"NEWVIEW\" AS SELECT 4;\n");
    WriteText(in + L"\\dbside.sql", "CREATE VIEW public.\"DBSIDE\" AS SELECT 5;\n");
    TOleDataObject* shell =
        NewBlockDataObject(CF_HDROP, MakeFileDropBlock({in + L"\\notes.txt", in + L"\\NEWVIEW.SQL"}));
    EXPECT_EQ(DropOnNode(b->tvRepos, shell, RepoNode(L"trunk/appdb/Views")), DWORD(DROPEFFECT_COPY));
    EXPECT_EQ(DropOnNode(b->tvRepos, shell, RepoNode(L"trunk/appdb")), DWORD(DROPEFFECT_NONE)); // no type folder
    shell->Release();
    EXPECT_TRUE(IsFile(File(L"appdb/Views/NEWVIEW.SQL")));
    EXPECT_FALSE(IsFile(File(L"appdb/Views/notes.txt")));
    shell = NewBlockDataObject(CF_HDROP, MakeFileDropBlock({in + L"\\dbside.sql"}));
    EXPECT_EQ(DropOnNode(b->tvDB, shell, DbNode(L"appdb/Views")), DWORD(DROPEFFECT_COPY));
    shell->Release();
    EXPECT_TRUE(IsFile(File(L"appdb/Views/dbside.sql")));
    // Text alone is no drop.
    TOleDataObject* text = NewBlockDataObject(CF_UNICODETEXT, MakeTextBlock(L"select 1;", true));
    EXPECT_EQ(DropOnNode(b->tvRepos, text, RepoNode(L"trunk/appdb/Views")), DWORD(DROPEFFECT_NONE));
    text->Release();

    // A folder that cannot be made: the error, nothing copied.
    WriteText(File(L"blocked"), "a file where the folder would go");
    shell = NewBlockDataObject(CF_HDROP, MakeFileDropBlock({in + L"\\dbside.sql"}));
    b->tvAcceptFiles(File(L"blocked\\Views"), shell);
    shell->Release();
    ASSERT_FALSE(ui->errors.empty());
    EXPECT_EQ(ui->errors.back(), L"Failed to create directory " + File(L"blocked\\Views"));

    // Nothing was committed: the new files are only in the workspace.
    std::wstring revAfter;
    RunProgram({Tool(L"svn"), L"info", L"--show-item", L"revision", url}, &revAfter);
    EXPECT_EQ(revAfter, revBefore);
    EXPECT_NE(svnStatus().find(L"NEWVIEW.SQL"), std::wstring::npos) << U(svnStatus());
}

// Dragged out to another program, objects hand over their workspace files as a list and as
// text; a missing file is fetched from the database first, and a fetch that fails gives no
// data rather than a list naming a missing file or "-- Failed to open" text.
TEST_F(ScsBrowserWin, ADragOutHandsOverWorkspaceFilesFetchedFirst) {
    TfmSCSBrowser* b = OpenBrowser();
    const std::wstring t1 = File(L"appdb/Tables/public.T1.sql"), t2 = File(L"appdb/Tables/public.T2.sql");
    ASSERT_TRUE(DeleteFileForce(t2));
    PVirtualNode n1 = DbNode(L"appdb/Tables/public.T1"), n2 = DbNode(L"appdb/Tables/public.T2");
    ASSERT_TRUE(n1 && n2);
    Select(b->tvDB, n1);
    b->tvDB->Model().Select(n2);
    IDataObject* data = b->tvCreateDataObject(*b->tvDB);
    ASSERT_NE(data, nullptr);
    std::vector<std::wstring> files;
    ASSERT_TRUE(DroppedFiles(data, files));
    EXPECT_EQ(files, (std::vector<std::wstring>{t1, t2}));
    EXPECT_TRUE(IsFile(t2)); // fetched before the list was handed out
    HRESULT hr = E_FAIL;
    const std::wstring text = TextOf(data, CF_UNICODETEXT, hr);
    EXPECT_EQ(hr, S_OK);
    EXPECT_NE(text.find(L"-- " + t2 + L"\r\n\r\nCREATE TABLE public.\"T2\""), std::wstring::npos) << U(text);
    EXPECT_NE(text.find(L"-- " + t1), std::wstring::npos);
    EXPECT_EQ(text.find(L"Failed to open"), std::wstring::npos);
    EXPECT_EQ(TextOf(data, CF_TEXT, hr), text); // the ANSI copy of the same text
    data->Release();
    PumpWindowsClosed();

    // A type folder hands over every script below its workspace folder. (The fetch refreshed
    // the trees: nodes are looked up again.)
    Select(b->tvDB, DbNode(L"appdb/Tables"));
    data = b->tvCreateDataObject(*b->tvDB);
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(DroppedFiles(data, files));
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::wstring>{t1, t2}));
    data->Release();

    // The database cannot give the object's code: the drag hands out nothing.
    ASSERT_TRUE(DeleteFileForce(t2));
    {
        std::lock_guard<std::mutex> g(db->lock);
        db->ddl.erase(FakeKey(L"appdb", L"public", L"T2"));
    }
    Select(b->tvDB, DbNode(L"appdb/Tables/public.T2"));
    data = b->tvCreateDataObject(*b->tvDB);
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(DroppedFiles(data, files));
    EXPECT_TRUE(TextOf(data, CF_UNICODETEXT, hr).empty());
    EXPECT_EQ(hr, E_FAIL);
    data->Release();
    // The failed fetch's window stays with its error; the test closes it.
    PumpUntil([] { return !OpenProgressWindows().empty() && OpenProgressWindows().front()->Finished(); }, 20000);
    for (TfmSCSRepProgress* w : OpenProgressWindows()) w->Close();
    PumpWindowsClosed();
}

namespace {

// tools/dropstandin in a process of its own: the other program of a drag.
struct TDropStandin {
    PROCESS_INFORMATION pi{};
    explicit TDropStandin(const std::wstring& args) {
        std::wstring cmd = L"\"" + WinPath(QV_DROPSTANDIN) + L"\" " + args;
        STARTUPINFOW si{sizeof(si)};
        EXPECT_TRUE(::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    }
    // Its exit code once it ended (pumping meanwhile); -1 when it still runs.
    int Wait(DWORD ms) {
        if (!pi.hProcess) return -1;
        if (!PumpUntil([&] { return ::WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0; }, ms)) return -1;
        DWORD code = 0;
        ::GetExitCodeProcess(pi.hProcess, &code);
        return int(code);
    }
    ~TDropStandin() {
        if (!pi.hProcess) return;
        if (::WaitForSingleObject(pi.hProcess, 0) != WAIT_OBJECT_0) ::TerminateProcess(pi.hProcess, 9);
        ::CloseHandle(pi.hProcess);
        ::CloseHandle(pi.hThread);
    }
};

} // namespace

// Another program is the partner: an object dragged out of the database tree arrives there as
// its workspace file and its text, and files dragged from there land in a type folder.
TEST_F(ScsBrowserWin, DragsReachAnotherProgramAndComeFromOne) {
    TfmSCSBrowser* b = OpenBrowser();
    b->SetBounds(40, 40, 700, 520);
    ::SetForegroundWindow(b->Handle());
    PumpQueued();
    PVirtualNode t1 = DbNode(L"appdb/Tables/public.T1");
    ASSERT_NE(t1, nullptr);
    const std::wstring out = dir.Sub(L"dropped.txt");
    {
        TDropStandin target(L"target 780 120 200 200 \"" + out + L"\"");
        ASSERT_TRUE(PumpUntil([&] { return IsFile(out + L".ready"); }, 20000));
        Select(b->tvDB, t1);
        MouseDrag(NodePoint(b->tvDB, t1), POINT{860, 200});
        EXPECT_EQ(target.Wait(20000), 0);
    }
    const std::wstring got = ReadText(out);
    const std::wstring file = File(L"appdb/Tables/public.T1.sql");
    EXPECT_NE(got.find(L"formats: HDROP UNICODETEXT TEXT\n"), std::wstring::npos) << U(got);
    EXPECT_NE(got.find(L"file: " + file + L"\n"), std::wstring::npos) << U(got);
    EXPECT_NE(got.find(L"text:\n-- " + file + L"\r\n\r\nCREATE TABLE public.\"T1\""), std::wstring::npos) << U(got);

    const std::wstring in = dir.Sub(L"in");
    WriteText(in + L"\\FROMAPP.sql", "CREATE VIEW public.\"FROMAPP\" AS SELECT 6;\n");
    PVirtualNode views = RepoNode(L"trunk/appdb/Views");
    ASSERT_NE(views, nullptr);
    {
        TDropStandin source(L"source 780 120 200 200 \"" + in + L"\\FROMAPP.sql\"");
        PumpMessages(1500);
        MouseDrag(POINT{860, 200}, NodePoint(b->tvRepos, views));
        EXPECT_EQ(source.Wait(20000), 0);
    }
    EXPECT_TRUE(PumpUntil([&] { return IsFile(File(L"appdb/Views/FROMAPP.sql")); }, 10000));
}

// The database commit dialog's rows move by dragging: onto another row they take its place,
// below the last row they go to the end; what OK applies follows.
TEST_F(ScsBrowserWin, TheDatabaseCommitRowsMoveByDragging) {
    for (const wchar_t* f :
         {L"appdb/Tables/public.T1.sql", L"appdb/Tables/public.T2.sql", L"appdb/Views/public.V1.sql"}) {
        WriteText(File(f), "\xEF\xBB\xBF-- edited\n");
        SetFileTimesLocal(File(f), SysSeams().nowLocal() + 5 * kSec);
    }
    prj->RefreshTrees(rtDb | rtRebuild | rtHere);
    TfmSCSBrowser* b = OpenBrowser();
    Select(b->tvDB, DbNode(L"appdb"));
    ASSERT_TRUE(b->RunAction(L"View/Commit Changes to Database...", true));
    TfmSCSDBCommit* d = OpenDBCommit();
    ASSERT_NE(d, nullptr);
    TVirtualTree& m = d->lvObjects->Model();
    ASSERT_EQ(m.RootNodeCount(), 3u);
    auto names = [&] {
        std::vector<std::wstring> v;
        for (unsigned i = 0; i < m.RootNodeCount(); ++i) v.push_back(m.GetText(m.Child(nullptr, i), 0));
        return v;
    };
    const std::vector<std::wstring> before = names();
    HWND w = d->lvObjects->Handle();
    auto rowY = [&](int row) { return d->lvObjects->HeaderHeight() + row * d->lvObjects->FDefaultNodeHeight + 8; };
    auto drag = [&](int fromRow, int toY) {
        ::PostMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, rowY(fromRow)));
        ::PostMessageW(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(62, rowY(fromRow) + 8));
        ::PostMessageW(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(62, toY));
        ::PostMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(62, toY));
        PumpQueued();
    };
    drag(0, rowY(2));
    EXPECT_EQ(names(), (std::vector<std::wstring>{before[1], before[0], before[2]}));
    drag(0, rowY(6));
    EXPECT_EQ(names(), (std::vector<std::wstring>{before[0], before[2], before[1]}));
    EXPECT_EQ(m.GetText(m.GetFirstSelected(), 0), before[1]);
    ASSERT_EQ(d->rows.size(), 3u);
    EXPECT_EQ(DecodeFileName(d->files_info[d->rows[2]].name), before[1]);
    d->Close();
    PumpQueued();
}

} // namespace qv
