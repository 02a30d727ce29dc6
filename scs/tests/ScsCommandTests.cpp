// The editor's and the explorer's source-control commands on a project over a real Subversion
// repository and a database the test describes: which file "Edit Workspace Version" opens, when
// it fetches or makes it, and what each command on a database, a type folder or an object shows.
#include "edit/MemEditCtrl.h"
#include "foundation/CommandTable.h"
#include "foundation/Global.h"
#include "foundation/MySysUtils.h"
#include "foundation/SysSeams.h"
#include "scs/ScsCommand.h"
#include "scs/ScsPlatform.h"
#include "scs/ScsProject.h"
#include "scs/tests/ScsFakeDb.h"
#include "scs/tests/ScsTestKit.h"

#include <chrono>
#include <thread>

namespace qv {

using namespace scstest;

namespace {

class ScsCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        CmdLineMode = true;
        url = MakeSvnRepo(dir.Sub(L"repo"));
        ASSERT_EQ(RunProgram({Tool(L"svn"), L"mkdir", L"-q", L"-m", L"init", url + L"/trunk"}), 0);
        pref = static_cast<TSCSProjectPref*>(prefs.AddKid());
        pref->FCaption = L"commands";
        pref->engine = scsSVN;
        pref->URL = url;
        pref->rootPath = L"trunk";
        pref->wspDir = dir.Sub(L"ws");
        db = std::make_shared<TFakeDbState>();
        const TDateTime d0 = SysSeams().nowLocal() - 1;
        auto& pub = db->cat[L"appdb"][L"public"];
        pub.push_back({L"T1", otTable, d0, d0});
        pub.push_back({L"V1", otView, d0, d0});
        pub.push_back({L"Only", otTable, d0, d0});
        db->ddl[FakeKey(L"appdb", L"public", L"T1")] = L"CREATE TABLE public.\"T1\" (id int);\n";
        db->ddl[FakeKey(L"appdb", L"public", L"V1")] = L"CREATE VIEW public.\"V1\" AS SELECT 1;\n";
        // Names no code page but UTF-8 keeps.
        db->ddl[FakeKey(L"appdb", L"public", L"Only")] = L"CREATE TABLE public.\"Only\" (\u0436 int /* \u4e2d */);\n";
        prj = std::make_unique<TSCSProject>(std::make_unique<TFakeDb>(db), pref);
    }
    void TearDown() override {
        prj.reset();
        CmdLineMode = false;
    }
    // T1 and V1 in the workspace and the repository; Only in the database alone.
    void CommitTwo() {
        prj->DBtoWS(prj->CreateDBItems(L"appdb/Tables/public.T1", true, true), false, false);
        prj->DBtoWS(prj->CreateDBItems(L"appdb/Views/public.V1", true, true), false, false);
        prj->RefreshTrees(rtRepo | rtDb);
        prj->WStoRP(L"appdb/Tables/public.T1;appdb/Views/public.V1");
        prj->RefreshTrees(rtRepo | rtDb);
        // What the project's opening said before the workspace existed is none of the commands'.
        std::lock_guard<std::mutex> g(ui.ui.lock);
        ui.ui.errors.clear();
        ui.ui.infos.clear();
    }
    void Run(uint32_t cmd, const TScsCmdContext& c, intptr_t lPar = 0) {
        TSCSCommandExecutor::Run(*prj, cmd, c, lPar, nullptr);
        for (int i = 0; i < 1000 && prj->TaskCount() > 0; ++i) {
            ScsPlatform().processMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    static TScsCmdContext Database() {
        TScsCmdContext c;
        c.request = true;
        c.db = L"appdb";
        c.schema = L"public";
        return c;
    }
    static TScsCmdContext Object(const std::wstring& name, TObjType kind) {
        TScsCmdContext c = Database();
        c.object = name;
        c.objKind = kind;
        return c;
    }
    static TScsCmdContext Named(const std::wstring& menuName) {
        TScsCmdContext c = Database();
        c.menuName = menuName;
        return c;
    }
    std::wstring File(const std::wstring& rel) { return prj->LocalDir() + ToLocalSeps(rel); }
    std::vector<std::wstring> Opened() {
        std::lock_guard<std::mutex> g(ui.ui.lock);
        return ui.ui.opened;
    }

    TUiGuard ui;
    TTempDir dir;
    std::wstring url;
    TSCSPrefs prefs{nullptr};
    TSCSProjectPref* pref = nullptr;
    std::shared_ptr<TFakeDbState> db;
    std::unique_ptr<TSCSProject> prj;
};

} // namespace

TEST(ScsCommandNames, DottedNamesLoseTheirQuotesOnly) {
    EXPECT_EQ(SplitDottedName(L"db1.dbo.T1"), (std::vector<std::wstring>{L"db1", L"dbo", L"T1"}));
    EXPECT_EQ(SplitDottedName(L"\"my.db\".[a]]b].`c`"), (std::vector<std::wstring>{L"my.db", L"a]b", L"c"}));
    EXPECT_EQ(SplitDottedName(L"\"say \"\"hi\"\"\""), (std::vector<std::wstring>{L"say \"hi\""}));
    EXPECT_EQ(SplitDottedName(L""), (std::vector<std::wstring>{L""}));
}

TEST(ScsCommandNames, TheEditorGivesItsSelectionElseTheNameAroundTheCaret) {
    const struct {
        const wchar_t* text;
        int caret, selEnd; // selEnd -1: no selection
        const wchar_t* name;
    } cases[] = {
        {L"select * from db1.dbo.T1 where", 19, -1, L"db1.dbo.T1"},
        {L"from \"Ab\".\"Cd\" x", 8, -1, L"\"Ab\".\"Cd\""},
        {L"select * from [a].[b]", 21, -1, L"[a].[b]"},
        {L"  dbo.T1  ", 2, 8, L"dbo.T1"},
        {L"select   from", 7, -1, L""},
    };
    for (const auto& c : cases) {
        TMemEditCtrl ec(c.text, c.caret);
        if (c.selEnd >= 0) {
            TEditPos p{c.caret, 0, c.selEnd, 0};
            ec.SetCurSel(&p);
        }
        EXPECT_EQ(EditorObjectName(ec), c.name) << U(c.text);
    }
}

TEST_F(ScsCommandTest, EditOpensAWritableWorkspaceFileAndFetchesAReadOnlyOne) {
    CommitTwo();
    const std::wstring t1 = File(L"appdb/Tables/public.T1.sql");
    ASSERT_TRUE(IsFile(t1));
    // Writable: opened at once. The repository is moved away to prove it is not asked.
    std::filesystem::rename(FsOf(dir.Sub(L"repo")), FsOf(dir.Sub(L"repo.away")));
    Run(cmdScsEditWorkspace, Object(L"T1", otTable));
    EXPECT_EQ(Opened(), std::vector<std::wstring>{t1});
    EXPECT_TRUE(ui.ui.errors.empty());

    // Read-only (a workspace without check-out): the repository is asked first, so without it
    // nothing opens; with it the file is brought up to date and opened.
    SetReadOnlyFile(t1, true);
    Run(cmdScsEditWorkspace, Object(L"T1", otTable));
    EXPECT_EQ(Opened().size(), 1u);
    EXPECT_FALSE(ui.ui.errors.empty());
    std::filesystem::rename(FsOf(dir.Sub(L"repo.away")), FsOf(dir.Sub(L"repo")));
    Run(cmdScsEditWorkspace, Object(L"T1", otTable));
    EXPECT_EQ(Opened(), (std::vector<std::wstring>{t1, t1}));
    SetReadOnlyFile(t1, false);
}

TEST_F(ScsCommandTest, ANameWithoutAKindIsLookedForInEachTypeFolder) {
    CommitTwo();
    // The view's file is the first of the six kinds that exists.
    Run(cmdScsEditWorkspace, Named(L"public.V1"));
    EXPECT_EQ(Opened(), std::vector<std::wstring>{File(L"appdb/Views/public.V1.sql")});
    // A database part is taken (encoded) from the name.
    Run(cmdScsEditWorkspace, Named(L"appdb.public.T1"));
    EXPECT_EQ(Opened().back(), File(L"appdb/Tables/public.T1.sql"));
    // Nothing named: nothing opened.
    Run(cmdScsEditWorkspace, Named(L""));
    EXPECT_EQ(ui.ui.infos, std::vector<std::wstring>{L"Nothing selected"});
    // Known nowhere: the repository is searched, then the user told.
    Run(cmdScsEditWorkspace, Named(L"public.Nowhere"));
    ASSERT_EQ(ui.ui.infos.size(), 2u);
    EXPECT_EQ(ui.ui.infos[1],
              L"Quorvane cannot locate object named \"public.Nowhere\" neither in the source control "
              L"repository nor in the local workspace.");
    EXPECT_EQ(Opened().size(), 2u);
}

TEST_F(ScsCommandTest, AnObjectTheRepositoryLacksIsWrittenFromTheDatabaseInUtf8) {
    CommitTwo();
    Run(cmdScsEditWorkspace, Object(L"Only", otTable));
    const std::wstring f = File(L"appdb/Tables/public.Only.sql");
    ASSERT_EQ(Opened(), std::vector<std::wstring>{f});
    EXPECT_TRUE(ui.ui.errors.empty()) << U(ui.ui.errors[0]);
    const std::string bytes = ReadBytes(f);
    EXPECT_EQ(bytes, "\xEF\xBB\xBF" + U(db->ddl[FakeKey(L"appdb", L"public", L"Only")]));
    ISCSMetaData m = prj->GetMetaFile(ExcludeTrailingSlash(File(L"appdb/Tables")), false);
    ASSERT_TRUE(m);
    TDateTime lm = 0, fd = 0;
    std::wstring hash;
    ASSERT_TRUE(m->GetInfo(L"public.Only", lm, fd, hash));
    EXPECT_EQ(hash, MD5Hex(db->ddl[FakeKey(L"appdb", L"public", L"Only")]));
}

TEST_F(ScsCommandTest, ARepositoryThatDoesNotAnswerWritesNothing) {
    CommitTwo();
    std::filesystem::rename(FsOf(dir.Sub(L"repo")), FsOf(dir.Sub(L"repo.away")));
    Run(cmdScsEditWorkspace, Object(L"Only", otTable));
    EXPECT_FALSE(IsFile(File(L"appdb/Tables/public.Only.sql")));
    EXPECT_TRUE(Opened().empty());
    ASSERT_FALSE(ui.ui.errors.empty());
    EXPECT_EQ(ui.ui.errors[0].find(L"Can't find object"), std::wstring::npos) << U(ui.ui.errors[0]);
    EXPECT_NE(ui.ui.errors[0].find(L"repository"), std::wstring::npos) << U(ui.ui.errors[0]);
}

TEST_F(ScsCommandTest, EachCommandActsOnTheDatabaseTypeFolderOrObjectAtHand) {
    CommitTwo();
    // History of a type folder: the database's context with lPar naming the kind.
    Run(cmdScsHistory, Database(), ot_view);
    ASSERT_TRUE(ui.ui.history);
    EXPECT_GE(ui.ui.history->GetCount(), 1);
    // Nothing to commit to the database, nothing differs from the workspace.
    Run(cmdScsCommitToDb, Object(L"T1", otTable));
    Run(cmdScsCompareDbWorkspace, Object(L"T1", otTable));
    EXPECT_EQ(ui.ui.infos, (std::vector<std::wstring>{L"No changes found in the workspace.",
                                                      L"No differences found in compared objects."}));
    // Edited in the workspace: the compare window and the database commit dialog get it.
    const std::wstring t1 = File(L"appdb/Tables/public.T1.sql");
    WriteText(t1,
              "\xEF\xBB\xBF"
              "CREATE TABLE public.\"T1\" (id int, more int);\n");
    SetFileTimesLocal(t1, SysSeams().nowLocal() + 5.0 / 86400.0);
    prj->RefreshTrees(rtRepo | rtDb);
    Run(cmdScsCompareDbWorkspace, Object(L"T1", otTable));
    EXPECT_EQ(ui.ui.compares, 1);
    EXPECT_EQ(ui.ui.compareKind, ckDB_WS);
    Run(cmdScsCommitToDb, Object(L"T1", otTable));
    ASSERT_EQ(ui.ui.dbCommitShown, 1);
    ASSERT_EQ(ui.ui.dbCommit.size(), 1u);
    // The schedule dialog gets the object.
    Run(cmdScheduleRepositoryUpdates, Object(L"V1", otView));
    EXPECT_EQ(ui.ui.scheduled, std::vector<std::wstring>{L"appdb/Views/public.V1"});
    // An object the database tree does not hold: the commands on its item do nothing.
    Run(cmdScsCompareDbWorkspace, Object(L"Gone", otTable));
    Run(cmdScsMerge, Object(L"Gone", otTable));
    EXPECT_EQ(ui.ui.compares, 1);
    EXPECT_TRUE(ui.ui.warnings.empty());
    // The object of the database alone has no repository item to merge with.
    Run(cmdScsMerge, Object(L"Only", otTable));
    EXPECT_EQ(ui.ui.warnings, std::vector<std::wstring>{L"Corresponding repository item not found."});
    // Get latest brings a deleted workspace file back.
    DeleteFileForce(File(L"appdb/Views/public.V1.sql"));
    Run(cmdScsGetLatest, Object(L"V1", otView));
    EXPECT_TRUE(IsFile(File(L"appdb/Views/public.V1.sql")));
    // Without a bound connection nothing runs at all.
    db->bound = false;
    Run(cmdScsCommitToDb, Object(L"V1", otView));
    EXPECT_EQ(ui.ui.infos.size(), 2u);
}

} // namespace qv
