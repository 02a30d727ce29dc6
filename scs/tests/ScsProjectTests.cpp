// A project over a Subversion repository and a database the test describes: the workspace
// layout, the metadata, the states a refresh gives, commits of a selection, compares, and the
// project's end while its tasks and watcher run.
#include "foundation/Global.h"
#include "foundation/MySysUtils.h"
#include "foundation/SysSeams.h"
#include "scs/ScsMeta.h"
#include "scs/ScsPlatform.h"
#include "scs/ScsProject.h"
#include "scs/ScsTasks.h"
#include "scs/tests/ScsFakeDb.h"
#include "scs/tests/ScsTestKit.h"

#include <chrono>
#include <thread>

namespace qv {

using namespace scstest;

namespace {

constexpr double kSec = 1.0 / 86400.0;

class ScsProjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        CmdLineMode = true;
        url = MakeSvnRepo(dir.Sub(L"repo"));
        ASSERT_EQ(RunProgram({Tool(L"svn"), L"mkdir", L"-q", L"-m", L"init", url + L"/trunk"}), 0);
        pref = static_cast<TSCSProjectPref*>(prefs.AddKid());
        pref->FCaption = L"test project";
        pref->engine = scsSVN;
        pref->URL = url;
        pref->rootPath = L"trunk";
        pref->wspDir = dir.Sub(L"ws");
        db = std::make_shared<TFakeDbState>();
        d0 = SysSeams().nowLocal() - 1;
        auto& pub = db->cat[L"appdb"][L"public"];
        pub.push_back({L"T1", otTable, d0, d0});
        pub.push_back({L"T:2", otTable, d0, d0});
        pub.push_back({L"V1", otView, d0, d0});
        pub.push_back({L"Dup", otFunc, d0, d0});
        pub.push_back({L"Dup", otFunc, d0, d0});
        db->cat[L"appdb"][L"s?x"].push_back({L"F1", otFunc, d0, d0});
        db->ddl[FakeKey(L"appdb", L"public", L"T1")] =
            L"CREATE TABLE public.\"T1\" (id int, name text /* \u00e4\u00f6 */);\n";
        db->ddl[FakeKey(L"appdb", L"public", L"T:2")] = L"CREATE TABLE public.\"T:2\" (x int);\n";
        db->ddl[FakeKey(L"appdb", L"public", L"V1")] = L"CREATE VIEW public.\"V1\" AS SELECT 1;\n";
        db->ddl[FakeKey(L"appdb", L"s?x", L"F1")] = L"CREATE FUNCTION \"s?x\".\"F1\"() RETURNS int AS 'select 1';\n";
    }
    void TearDown() override {
        prj.reset();
        CmdLineMode = false;
    }
    void Open() { prj = std::make_unique<TSCSProject>(std::make_unique<TFakeDb>(db), pref); }
    void WriteAll() { prj->DBtoWS(prj->CreateDBItems(L"appdb", true, true), false, false); }
    TSCSDBTreeItem* Item(const std::wstring& path) { return prj->GetDBItem(path); }
    std::wstring File(const std::wstring& rel) { return prj->LocalDir() + ToLocalSeps(rel); }
    void Refresh() { prj->RefreshTrees(rtRepo | rtDb); }
    void Rebuild() { prj->RefreshTrees(rtDb | rtRebuild); }
    std::wstring Svn(const std::vector<std::wstring>& args) {
        std::vector<std::wstring> a{Tool(L"svn")};
        a.insert(a.end(), args.begin(), args.end());
        std::wstring out;
        RunProgram(a, &out);
        return out;
    }

    TUiGuard ui;
    TTempDir dir;
    std::wstring url;
    TSCSPrefs prefs{nullptr};
    TSCSProjectPref* pref = nullptr;
    std::shared_ptr<TFakeDbState> db;
    std::unique_ptr<TSCSProject> prj;
    TDateTime d0 = 0;
};

} // namespace

TEST_F(ScsProjectTest, DatabaseToWorkspaceWritesTheLayoutAndItsMetadata) {
    Open();
    EXPECT_EQ(SCSProject.load(), prj.get());
    EXPECT_EQ(prj->LocalDir(), IncludeTrailingDelim(dir.Sub(L"ws")) + L"trunk" + kPathDelim);
    WriteAll();
    const std::wstring t1 = File(L"appdb/Tables/public.T1.sql");
    ASSERT_TRUE(IsFile(t1));
    const std::string bytes = ReadBytes(t1);
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(DecodeUtf8(bytes.substr(3)), db->ddl[FakeKey(L"appdb", L"public", L"T1")]);
    EXPECT_TRUE(IsFile(File(L"appdb/Tables/public.T%3A2.sql")));
    EXPECT_TRUE(IsFile(File(L"appdb/Views/public.V1.sql")));
    EXPECT_TRUE(IsFile(File(L"appdb/Functions/s%3Fx.F1.sql")));
    // An object the catalogue lists twice is none of the tree's.
    EXPECT_FALSE(IsFile(File(L"appdb/Functions/public.Dup.sql")));
    EXPECT_EQ(Item(L"appdb/Functions/public.Dup"), nullptr);

    // The metadata of a type folder: UTF-16 with its mark, one line per object, three fields.
    const std::wstring meta = MetaFileName(dir.Sub(L"ws"), ExcludeTrailingSlash(File(L"appdb/Tables")));
    ASSERT_TRUE(IsFile(meta));
    const std::string mb = ReadBytes(meta);
    ASSERT_GE(mb.size(), 4u);
    EXPECT_EQ(mb.substr(0, 2), "\xFF\xFE");
    std::wstring text;
    ASSERT_TRUE(LoadFileText(meta, text));
    EXPECT_NE(text.find(L"public.T1="), std::wstring::npos) << U(text);
    ISCSMetaData m = prj->GetMetaFile(ExcludeTrailingSlash(File(L"appdb/Tables")), false);
    ASSERT_TRUE(m);
    TDateTime lm = 0, fd = 0;
    std::wstring hash;
    ASSERT_TRUE(m->GetInfo(L"public.T1", lm, fd, hash));
    EXPECT_NEAR(lm, d0, 1e-9);
    EXPECT_NEAR(fd, FileDateLocal(t1), 1e-6);
    EXPECT_EQ(hash, MD5Hex(db->ddl[FakeKey(L"appdb", L"public", L"T1")]));
    EXPECT_EQ(hash, FileMD5(t1));

    // Written again unchanged: the file is not touched.
    const TDateTime before = FileDateLocal(t1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    prj->DBtoWS(prj->CreateDBItems(L"appdb/Tables/public.T1", true, true), false, true);
    EXPECT_EQ(FileDateLocal(t1), before);

    EXPECT_EQ(prj->FindDbObj(t1), Item(L"appdb/Tables/public.T1"));
    EXPECT_EQ(prj->FindDbObj(ExcludeTrailingSlash(File(L"appdb/Tables"))), Item(L"appdb/Tables"));
    EXPECT_EQ(Item(L"appdb/Tables/public.T%3A2")->DisplayName(), L"public.T:2");
    EXPECT_EQ(Item(L"appdb/Tables/public.T%3A2")->DelimitedName(), L"\"public\".\"T:2\"");
}

TEST_F(ScsProjectTest, ARefreshTellsWhatChangedWhere) {
    Open();
    WriteAll();
    Refresh();
    ASSERT_NE(Item(L"appdb/Tables/public.T1"), nullptr);
    EXPECT_EQ(Item(L"appdb/Tables/public.T1")->lc_status, olc_exists);
    // Edited in the workspace: the object, its type folder and its database.
    const std::wstring t1 = File(L"appdb/Tables/public.T1.sql");
    WriteText(t1,
              "\xEF\xBB\xBF"
              "CREATE TABLE edited ();\n");
    SetFileTimesLocal(t1, SysSeams().nowLocal() + 5 * kSec);
    // Exactly one second later: no change.
    const std::wstring t2 = File(L"appdb/Tables/public.T%3A2.sql");
    ISCSMetaData m = prj->GetMetaFile(ExcludeTrailingSlash(File(L"appdb/Tables")), false);
    TDateTime lm = 0, fd = 0;
    std::wstring hash;
    ASSERT_TRUE(m->GetInfo(L"public.T%3A2", lm, fd, hash));
    SetFileTimesLocal(t2, fd + kSec);
    // A line without a file date compares the digests.
    {
        ISCSMetaData views = prj->GetMetaFile(ExcludeTrailingSlash(File(L"appdb/Views")), false);
        ASSERT_TRUE(views);
        views->SaveInfo(L"public.V1", d0, 0, L"0123456789ABCDEF0123456789ABCDEF");
    }
    // Gone from the workspace with its metadata; a file of its own without metadata.
    DeleteFileForce(File(L"appdb/Functions/s%3Fx.F1.sql"));
    WriteText(File(L"appdb/Tables/public.Extra.sql"), "create table extra ();\n");
    m.reset();
    Refresh();
    EXPECT_EQ(Item(L"appdb/Tables/public.T1")->lc_status, olc_modified);
    EXPECT_EQ(Item(L"appdb/Tables")->lc_status, olc_modified);
    EXPECT_EQ(Item(L"appdb")->lc_status, olc_modified);
    EXPECT_EQ(Item(L"appdb/Tables/public.T%3A2")->lc_status, olc_exists);
    EXPECT_EQ(Item(L"appdb/Functions/s%3Fx.F1")->lc_status, olc_delWS);
    EXPECT_EQ(Item(L"appdb/Tables/public.Extra")->lc_status, olc_new);
    EXPECT_EQ(Item(L"appdb/Tables/public.Extra")->NeedUpdateDBfromLC(), uscUpdate);
    EXPECT_EQ(Item(L"appdb/Functions/s%3Fx.F1")->NeedUpdateDBfromLC(), uscDelete);
    // The object tree asks by the catalogue's names: parts encoded, nothing read for it.
    EXPECT_EQ(ScsObjectStatus(*prj, L"appdb", otTable, L"public", L"T1"), olc_modified);
    EXPECT_EQ(ScsObjectStatus(*prj, L"appdb", otFunc, L"s?x", L"F1"), olc_delWS);
    EXPECT_EQ(ScsObjectStatus(*prj, L"appdb", otTable, L"public", L"T:2"), olc_exists);
    EXPECT_EQ(ScsObjectStatus(*prj, L"appdb", otView, L"public", L"T1"), olc_miss) << "another kind's folder";
    EXPECT_EQ(ScsObjectStatus(*prj, L"appdb", otSchema, L"public", L"public"), olc_miss) << "no file of its own";
    EXPECT_EQ(ScsObjectStatus(*prj, L"otherdb", otTable, L"public", L"T1"), olc_miss);
    // The view's digest differs from the recorded one: edited.
    Rebuild();
    ASSERT_NE(Item(L"appdb/Views/public.V1"), nullptr);
    EXPECT_EQ(Item(L"appdb/Views/public.V1")->lc_status, olc_modified);

    // Changed in the database later than recorded: modifiedDB; with the edit too: a conflict. A
    // workspace file whose object left the database keeps its metadata: delDB.
    {
        std::lock_guard<std::mutex> g(db->lock);
        for (auto& r : db->cat[L"appdb"][L"public"]) r.mdate = d0 + 10 * kSec;
        auto& rows = db->cat[L"appdb"][L"public"];
        rows.erase(std::remove_if(rows.begin(), rows.end(), [](const TScsObjRow& r) { return r.name == L"T:2"; }),
                   rows.end());
    }
    Rebuild();
    EXPECT_EQ(Item(L"appdb/Tables/public.T1")->lc_status, olc_conflict);
    EXPECT_EQ(Item(L"appdb/Tables/public.T%3A2")->lc_status, olc_delDB);
    EXPECT_EQ(Item(L"appdb/Tables/public.T%3A2")->NeedUpdateDBfromLC(), uscConflict);
    // A repaint-only request of a project without a browser does nothing.
    EXPECT_EQ(prj->RefreshTrees(rtRepo | rtDb | rtRepaint), 0);
}

TEST_F(ScsProjectTest, ACommitOfOneObjectTakesThatObjectOnly) {
    Open();
    WriteAll();
    Refresh();
    prj->WStoRP(L"appdb/Tables/public.T1");
    const std::wstring list = Svn({L"list", L"-R", url + L"/trunk"});
    EXPECT_NE(list.find(L"appdb/Tables/public.T1.sql"), std::wstring::npos) << U(list);
    EXPECT_EQ(list.find(L"V1.sql"), std::wstring::npos) << U(list);
    EXPECT_NE(Svn({L"log", url + L"/trunk"}).find(L"auto"), std::wstring::npos);
    // The rest stays unversioned in the workspace; an object beside db1 is not db10's.
    Refresh();
    TSCSRepTreeItem* v = nullptr;
    {
        TRepReadLock g(*prj->repo_obj_manager);
        v = prj->repo_obj_manager->FindItemByPath(L"trunk/appdb/Views/public.V1.sql");
    }
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->lc_status, olc_new);

    // Get latest of the repository into a second workspace.
    TSCSProjectPref* second = static_cast<TSCSProjectPref*>(prefs.AddKid());
    second->FCaption = L"second";
    second->engine = scsSVN;
    second->URL = url;
    second->rootPath = L"trunk";
    second->wspDir = dir.Sub(L"ws2");
    prj.reset();
    prj = std::make_unique<TSCSProject>(std::make_unique<TFakeDb>(db), second);
    prj->RPtoWS(L"appdb/Tables/public.T1");
    EXPECT_TRUE(IsFile(File(L"appdb/Tables/public.T1.sql")));
    EXPECT_EQ(ReadText(File(L"appdb/Tables/public.T1.sql")).substr(1), db->ddl[FakeKey(L"appdb", L"public", L"T1")]);
}

// What a refactoring changed is written to the workspace: an object changed in place and one
// made under a new name (the trees are refreshed first); what the tree does not hold is left out.
TEST_F(ScsProjectTest, ChangedObjectsAreWrittenToTheWorkspace) {
    EXPECT_EQ(ScsObjectPath(L"appdb", otTable, L"public", L"T:2"), L"appdb/Tables/public.T%3A2");
    EXPECT_EQ(ScsObjectPath(L"", otView, L"dbo", L"V1"), L"database/Views/dbo.V1");
    EXPECT_EQ(ScsObjectPath(L"appdb", otSequence, L"public", L"S1"), L"");
    Open();
    WriteAll();
    Refresh();
    {
        std::lock_guard<std::mutex> g(db->lock);
        auto& pub = db->cat[L"appdb"][L"public"];
        pub[2].mdate = d0 + 10 * kSec; // V1 changed on the server
        pub.push_back({L"V2", otView, d0, d0});
        db->ddl[FakeKey(L"appdb", L"public", L"V1")] = L"CREATE VIEW public.\"V1\" AS SELECT 2;\n";
        db->ddl[FakeKey(L"appdb", L"public", L"V2")] = L"CREATE VIEW public.\"V2\" AS SELECT 3;\n";
    }
    const std::vector<TWorkspaceObject> changed{{L"appdb", L"public", L"V1", otView},
                                                {L"appdb", L"public", L"V2", otView},
                                                {L"appdb", L"public", L"Gone", otView},
                                                {L"appdb", L"public", L"S1", otSequence}};
    EXPECT_EQ(UpdateWorkspaceObjects(*prj, changed), 2);
    EXPECT_EQ(ReadText(File(L"appdb/Views/public.V1.sql")).substr(1), db->ddl[FakeKey(L"appdb", L"public", L"V1")]);
    EXPECT_EQ(ReadText(File(L"appdb/Views/public.V2.sql")).substr(1), db->ddl[FakeKey(L"appdb", L"public", L"V2")]);
    EXPECT_FALSE(IsFile(File(L"appdb/Views/public.Gone.sql")));
}

TEST_F(ScsProjectTest, ComparesListTheRowsThatDiffer) {
    Open();
    prj->DBtoWS(prj->CreateDBItems(L"appdb/Tables", true, true), false, false);
    Refresh();
    prj->CompareDBtoWS(prj->CreateDBItems(L"appdb", true, true));
    ASSERT_EQ(ui.ui.compares, 1);
    EXPECT_EQ(ui.ui.compareKind, ckDB_WS);
    // The view and the function were never written: their rows, with the database item's state.
    std::vector<std::wstring> names;
    for (const auto& r : ui.ui.rows) names.push_back(r.objName);
    EXPECT_NE(std::find(names.begin(), names.end(), L"public.V1"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), L"s%3Fx.F1"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), L"public.T1"), names.end());
    for (const auto& r : ui.ui.rows) {
        if (r.objName == L"public.V1") {
            EXPECT_EQ(r.db_status, olc_miss);
        }
    }
    // Nothing differs: an information and no window.
    prj->CompareDBtoWS(prj->CreateDBItems(L"appdb/Tables", true, true));
    EXPECT_EQ(ui.ui.compares, 1);
    ASSERT_FALSE(ui.ui.infos.empty());
    EXPECT_EQ(ui.ui.infos.back(), L"No differences found in compared objects.");
}

TEST_F(ScsProjectTest, AMissingToolLeavesNoProject) {
    prefs.svnPath = L"/nonexistent/svn";
    EXPECT_THROW(Open(), std::runtime_error);
    EXPECT_EQ(SCSProject.load(), nullptr);
    try {
        Open();
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Subversion command line tool svn.exe not found.\r\nPlease enter full path "
                  "to svn.exe in Quorvane's settings, then try again.");
    }
}

TEST_F(ScsProjectTest, TheEndJoinsRunningTasksAndTheWatcher) {
    CmdLineMode = false;
    Open();
    // Tasks on threads of their own, still running when the project goes: all are stopped and
    // joined first (under the sanitizers nothing they touch may be gone).
    for (int i = 0; i < 4; ++i) StartTask<TSCSTask_RepoLoadStates>(std::make_shared<TRecordSink>(false));
    prj->DBtoWS(prj->CreateDBItems(L"appdb", true, true), false, false);
    WriteText(File(L"appdb/Tables/touch.sql"), "x");
    prj.reset();
    EXPECT_EQ(SCSProject.load(), nullptr);
}

TEST_F(ScsProjectTest, TheWatcherRefreshesOnceForABurst) {
    CmdLineMode = false;
    Open();
    WriteAll();
    // The write tasks ran asynchronously: wait for them.
    for (int i = 0; i < 500 && prj->TaskCount() > 0; ++i) {
        ScsPlatform().processMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    prj->RefreshTrees(rtRepo | rtDb);
    ASSERT_NE(Item(L"appdb/Tables/public.T1"), nullptr);
    const std::wstring t1 = File(L"appdb/Tables/public.T1.sql");
    for (int i = 0; i < 5; ++i)
        WriteText(t1,
                  "\xEF\xBB\xBF"
                  "CREATE TABLE edited" +
                      std::to_string(i) + " ();\n");
    SetFileTimesLocal(t1, SysSeams().nowLocal() + 5 * kSec);
    bool seen = false;
    for (int i = 0; i < 400 && !seen; ++i) {
        // The refresh may call on this thread, the windows' thread on Windows: it keeps answering.
        ScsPlatform().processMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::lock_guard<TServedRecursiveMutex> g(prj->DbTreeLock());
        TSCSDBTreeItem* it = prj->db_obj_manager->FindObject(L"public.T1", L"appdb", ot_table);
        seen = it && it->lc_status == olc_modified;
    }
    EXPECT_TRUE(seen);
}

} // namespace qv
