// Source control over the test servers (scripts/servers.sh; source build/servers/env.sh) and
// repositories the tests make: database to workspace with the factory catalogue queries and the
// servers' own DDL, commit, history, get latest into a second workspace, workspace to a second
// database, the compares, and the "scs=" job. A missing server fails, nothing skips.
#include "assist/cache/tests/FactoryManager.h"
#include "db/tests/DbTestEnv.h"
#include "db/tests/SqliteFile.h"
#include "foundation/MySysUtils.h"
#include "foundation/SysSeams.h"
#include "scs/ScsJob.h"
#include "scs/ScsProject.h"
#include "scs/ScsTasks.h"
#include "scs/tests/ScsTestKit.h"

#include <functional>

namespace qv {

using namespace scstest;

namespace {

// The first statement clears what an earlier run left, and the view comes after the table it
// reads. The last table's name holds a colon and a question mark; the tests look for it as
// odd%3Aname%3F, both in tree paths and in file names.
const wchar_t* const kPgFixture[] = {
    L"DROP SCHEMA IF EXISTS scs_t CASCADE",
    L"CREATE SCHEMA scs_t",
    L"CREATE TABLE scs_t.emp (id int PRIMARY KEY, name text NOT NULL)",
    L"INSERT INTO scs_t.emp VALUES (1, 'kept')",
    L"CREATE VIEW scs_t.v_emp AS SELECT id, name FROM scs_t.emp",
    L"CREATE FUNCTION scs_t.f_add(a int, b int) RETURNS int LANGUAGE sql AS 'select a + b'",
    L"CREATE TABLE scs_t.\"odd:name?\" (x int)",
};
const wchar_t* const kPgOtherDb = L"qvtest_scs2";

// Every item of the tree (expanded) as "path state" lines, for messages.
std::wstring Dump(TSCSDBTreeItem* it, int depth = 0) {
    // Two spaces per level: a grandchild of the starting item has depth 2 and is indented by four.
    // The state is printed as the number of its enum value.
    std::wstring r = std::wstring(size_t(depth) * 2, L' ') + it->name + L" " + std::to_wstring(it->lc_status) + L"\n";
    for (int i = 0; i < it->Count(); ++i) r += Dump(it->Child(i), depth + 1);
    return r;
}

// The server schema is made once for the suite, while each test gets its own folder, repository,
// connection and preferences. A table that one test adds to scs_t is therefore visible to the
// tests that run after it.
class ScsPgTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        TFactoryManager setup;
        ASSERT_TRUE(setup.Connect(dbPostgre, PgConnInfo()));
        ASSERT_TRUE(Executed(*setup.am, kPgFixture));
        bool ok = false;
        // PostgreSQL has no IF NOT EXISTS for CREATE DATABASE, so the catalogue is asked first.
        // The count arrives as text: "0" leads to the creation, "1" leaves the existing database
        // in place for this run.
        const std::wstring have =
            ExecQueryText(*setup.am->dbm,
                          L"SELECT count(*) FROM pg_database WHERE datname = '" + std::wstring(kPgOtherDb) + L"'", &ok);
        if (TrimStr(have) == L"0") {
            ASSERT_TRUE(setup.am->dbm->ExecNonQuery(L"CREATE DATABASE " + std::wstring(kPgOtherDb)));
        }
    }
    void SetUp() override {
        CmdLineMode = true;
        ASSERT_TRUE(fm.Connect(dbPostgre, PgConnInfo()));
        dbName = PgConnInfo().dbName;
        url = MakeSvnRepo(dir.Sub(L"repo"));
        // The preferences name trunk as the root path, so the folder has to be in the repository
        // before a project opens. This commit touches no object file and so adds nothing to a
        // file's history.
        ASSERT_EQ(RunProgram({Tool(L"svn"), L"mkdir", L"-q", L"-m", L"init", url + L"/trunk"}), 0);
        pref = NewPref(L"pg", dir.Sub(L"ws"));
    }
    void TearDown() override {
        // The project works with fm's connection and with pref, and both are destroyed with the
        // fixture after TearDown. It has to go first.
        FreeSCSProject();
        CmdLineMode = false;
    }
    // Each preference made here points at the same repository and differs in its caption and
    // workspace folder. That lets one test commit from one workspace and fetch into another.
    TSCSProjectPref* NewPref(const std::wstring& caption, const std::wstring& ws) {
        auto* p = static_cast<TSCSProjectPref*>(prefs.AddKid());
        p->FCaption = caption;
        p->engine = scsSVN;
        p->URL = url;
        p->rootPath = L"trunk";
        p->wspDir = ws;
        return p;
    }
    std::wstring Objects() {
        return dbName + L"/Tables/scs_t.emp;" + dbName + L"/Views/scs_t.v_emp;" + dbName + L"/Functions/scs_t.f_add;" +
               dbName + L"/Tables/scs_t.odd%3Aname%3F";
    }
    // No separator is added between the two parts, so rel must not rely on one being put in; it is
    // written with forward slashes.
    std::wstring File(TSCSProject& p, const std::wstring& rel) { return p.LocalDir() + ToLocalSeps(rel); }

    TUiGuard ui;
    TTempDir dir;
    TFactoryManager fm;
    std::wstring dbName, url;
    TSCSPrefs prefs{nullptr};
    TSCSProjectPref* pref = nullptr;
};

} // namespace

TEST_F(ScsPgTest, DatabaseToWorkspaceCommitHistoryAndBack) {
    auto* prj = new TSCSProject(fm.am.get(), pref);
    // The constructor registers the new project in SCSProject. FreeSCSProject releases it from
    // there, which is why the tests hold a plain pointer and do not delete it.
    ASSERT_EQ(SCSProject.load(), prj);
    TSCSDBTreeItem* emp = prj->GetDBItem(dbName + L"/Tables/scs_t.emp");
    ASSERT_NE(emp, nullptr) << U(Dump(prj->db_obj_manager->GetRoot()));
    // The object is in the database and nothing has been exported yet, so its file counts as
    // missing.
    EXPECT_EQ(emp->lc_status, olc_miss);
    ASSERT_NE(prj->GetDBItem(dbName + L"/Tables/scs_t.odd%3Aname%3F"), nullptr);

    IDBItemList items = prj->CreateDBItems(Objects(), true, true);
    ASSERT_EQ(items->GetCount(), 4);
    prj->DBtoWS(items, false, false);
    const std::wstring empFile = File(*prj, dbName + L"/Tables/scs_t.emp.sql");
    ASSERT_TRUE(IsFile(empFile));
    const std::wstring ddl = ReadText(empFile);
    EXPECT_NE(ddl.find(L"CREATE TABLE"), std::wstring::npos) << U(ddl);
    EXPECT_NE(ddl.find(L"emp"), std::wstring::npos);
    EXPECT_TRUE(IsFile(File(*prj, dbName + L"/Tables/scs_t.odd%3Aname%3F.sql")));
    EXPECT_NE(ReadText(File(*prj, dbName + L"/Functions/scs_t.f_add.sql")).find(L"f_add"), std::wstring::npos);
    prj->RefreshTrees(rtRepo | rtDb);
    // The item is looked up again after the refresh; the pointer taken before it is not used any
    // more.
    emp = prj->GetDBItem(dbName + L"/Tables/scs_t.emp");
    ASSERT_NE(emp, nullptr);
    EXPECT_EQ(emp->lc_status, olc_exists);
    EXPECT_TRUE(emp->lc_has_meta);

    // An edit in the workspace shows after one refresh.
    WriteText(empFile, ReadBytes(empFile) + "\n-- edited\n");
    // Times are in days, so 5.0 / 86400 is five seconds. Moving the file's time ahead keeps the
    // edit from sharing a time stamp with the export a moment earlier.
    SetFileTimesLocal(empFile, SysSeams().nowLocal() + 5.0 / 86400);
    prj->RefreshTrees(rtRepo | rtDb);
    EXPECT_EQ(prj->GetDBItem(dbName + L"/Tables/scs_t.emp")->lc_status, olc_modified);

    prj->WStoRP(Objects());
    std::wstring log;
    RunProgram({Tool(L"svn"), L"log", L"-v", url + L"/trunk"}, &log);
    EXPECT_NE(log.find(L"scs_t.emp.sql"), std::wstring::npos) << U(log);
    EXPECT_NE(log.find(L"scs_t.odd%3Aname%3F.sql"), std::wstring::npos);
    // The history takes the path inside the repository, with trunk/ in front and .sql at the end,
    // unlike the object paths. The result lands in the test's UI object.
    prj->ShowRepHistory(L"trunk/" + dbName + L"/Tables/scs_t.emp.sql");
    ASSERT_TRUE(ui.ui.history);
    // One entry, since the file was committed once. No message was passed to WStoRP, and the entry
    // carries "auto".
    EXPECT_EQ(ui.ui.history->GetCount(), 1);
    EXPECT_EQ(ui.ui.history->Get_Item(0)->comment, L"auto");

    // The repository's version into a second workspace, then into a second database: the
    // database folder names the database the objects go to.
    FreeSCSProject();
    // This connection ends with the test body, before TearDown runs, so the test has to free the
    // second project itself at its end.
    TFactoryManager other;
    TDbConnInfo ci = PgConnInfo();
    ci.dbName = kPgOtherDb;
    ASSERT_TRUE(other.Connect(dbPostgre, ci));
    // The schema is dropped and not made again here: the later apply has to bring it back along
    // with the objects.
    ASSERT_TRUE(other.am->dbm->ExecNonQuery(L"DROP SCHEMA IF EXISTS scs_t CASCADE"));
    auto* second = new TSCSProject(other.am.get(), NewPref(L"pg2", dir.Sub(L"ws2")));
    // The repository holds the files under the first database's name, so the paths still start
    // with dbName although this project is connected to the other database.
    second->RPtoWS(Objects());
    const std::wstring got = File(*second, dbName + L"/Tables/scs_t.emp.sql");
    ASSERT_TRUE(IsFile(got));
    EXPECT_NE(ReadText(got).find(L"-- edited"), std::wstring::npos);
    // The bytes are copied unchanged under the second database's folder, which makes that database
    // the target. The table with the odd name is left out.
    for (const wchar_t* rel : {L"Tables/scs_t.emp.sql", L"Views/scs_t.v_emp.sql", L"Functions/scs_t.f_add.sql"}) {
        std::string bytes = ReadBytes(File(*second, dbName + L"/" + rel));
        WriteText(File(*second, std::wstring(kPgOtherDb) + L"/" + rel), bytes);
    }
    second->RefreshTrees(rtRepo | rtDb | rtRebuild);
    // The error count runs on across operations, so it is cleared to make the check below speak
    // for this apply alone.
    ResetScsRunErrors();
    second->WStoDB(std::wstring(kPgOtherDb) + L"/Tables/scs_t.emp;" + kPgOtherDb + L"/Views/scs_t.v_emp;" + kPgOtherDb +
                   L"/Functions/scs_t.f_add");
    EXPECT_EQ(ScsRunErrors(), 0);
    bool ok = false;
    // The "0" shows two things: the view and its table exist, and only the definitions travelled,
    // because the fixture's row (1, 'kept') did not come along.
    EXPECT_EQ(TrimStr(ExecQueryText(*other.am->dbm, L"SELECT count(*) FROM scs_t.v_emp", &ok)), L"0");
    EXPECT_TRUE(ok);
    EXPECT_EQ(TrimStr(ExecQueryText(*other.am->dbm, L"SELECT scs_t.f_add(2, 3)", &ok)), L"5");

    // Applied again unattended: the table exists now and is not dropped (its rows stay).
    ASSERT_TRUE(other.am->dbm->ExecNonQuery(L"INSERT INTO scs_t.emp VALUES (7, 'row')"));
    const std::wstring empOther = File(*second, std::wstring(kPgOtherDb) + L"/Tables/scs_t.emp.sql");
    WriteText(empOther, ReadBytes(empOther) + "\n-- again\n");
    SetFileTimesLocal(empOther, SysSeams().nowLocal() + 5.0 / 86400);
    second->RefreshTrees(rtRepo | rtDb | rtRebuild);
    ASSERT_EQ(second->GetDBItem(std::wstring(kPgOtherDb) + L"/Tables/scs_t.emp")->lc_status, olc_modified);
    ResetScsRunErrors();
    second->WStoDB(std::wstring(kPgOtherDb) + L"/Tables/scs_t.emp");
    // The refused replacement is counted as an error, and the single row inserted above is still
    // there.
    EXPECT_GE(ScsRunErrors(), 1);
    EXPECT_EQ(TrimStr(ExecQueryText(*other.am->dbm, L"SELECT count(*) FROM scs_t.emp", &ok)), L"1");
    FreeSCSProject(); // before the connection it uses goes
}

// A connection that goes while the project uses it: the project goes on without a database side;
// another connection's end leaves it alone.
TEST_F(ScsPgTest, AProjectLeavesAConnectionBeforeItIsFreed) {
    auto* prj = new TSCSProject(fm.am.get(), pref);
    ASSERT_NE(prj->GetDBItem(dbName + L"/Tables/scs_t.emp"), nullptr);
    TFactoryManager other;
    ASSERT_TRUE(other.Connect(dbPostgre, PgConnInfo()));
    // Neither another connection, even one to the same database, nor a null pointer matches the
    // project's own, so its database side stays usable.
    ReleaseSCSProjectAssist(other.am.get());
    ReleaseSCSProjectAssist(nullptr);
    EXPECT_EQ(prj->am, fm.am.get());
    ASSERT_NE(prj->GetDBItem(dbName + L"/Tables/scs_t.emp"), nullptr);
    ReleaseSCSProjectAssist(fm.am.get());
    EXPECT_EQ(prj->am, nullptr);
    EXPECT_EQ(prj->Db(), nullptr);
    EXPECT_EQ(prj->GetDBItem(dbName + L"/Tables/scs_t.emp"), nullptr);
    fm.am.reset(); // what the target list does next: the project no longer points at it
    prj->RefreshTrees(rtRepo | rtDb);
    EXPECT_EQ(SCSProject.load(), prj);
}

TEST_F(ScsPgTest, ATableWhoseNewVersionFailsIsRestored) {
    auto* prj = new TSCSProject(fm.am.get(), pref);
    ASSERT_TRUE(fm.am->dbm->ExecNonQuery(L"DROP TABLE IF EXISTS scs_t.keep_me"));
    ASSERT_TRUE(fm.am->dbm->ExecNonQuery(L"CREATE TABLE scs_t.keep_me (id int)"));
    ASSERT_TRUE(fm.am->dbm->ExecNonQuery(L"INSERT INTO scs_t.keep_me VALUES (42)"));
    // The table was made after the project had been opened, so the tree has to be rebuilt before
    // the path can be found.
    prj->RefreshTrees(rtDb | rtRebuild);
    const std::wstring path = dbName + L"/Tables/scs_t.keep_me";
    prj->DBtoWS(prj->CreateDBItems(path, true, true), false, false);
    const std::wstring file = File(*prj, path + L".sql");
    ASSERT_TRUE(IsFile(file));
    // The file starts with the UTF-8 byte order mark. Its statement names a type that does not
    // exist, so the server rejects it after the old table has been moved aside.
    WriteText(file,
              "\xEF\xBB\xBF"
              "CREATE TABLE scs_t.keep_me (id int, broken broken_type);\n");
    SetFileTimesLocal(file, SysSeams().nowLocal() + 5.0 / 86400);
    prj->RefreshTrees(rtDb | rtRebuild);
    ASSERT_EQ(prj->GetDBItem(path)->lc_status, olc_modified);
    std::vector<TFileInfoRecord> files;
    prj->PrepareDBCommit(prj->CreateDBItems(path, true, true), files);
    ASSERT_EQ(files.size(), 1u);
    // The database already has the object, so this is a replacement and not a first creation.
    EXPECT_TRUE(files[0].in_db);
    // The user's choice to replace tables; the new version fails: the old one is back, rows too.
    ui.ui.answers = {scsmb::IdContinue};
    ResetScsRunErrors();
    // The list is moved into the call and must not be read afterwards. The queued answer above
    // stands in for the user's reply.
    prj->WStoDB(std::move(files), false, tdRename);
    bool ok = false;
    // A restored definition alone would give an empty answer; "42" proves the row came back too.
    EXPECT_EQ(TrimStr(ExecQueryText(*fm.am->dbm, L"SELECT id FROM scs_t.keep_me", &ok)), L"42");
    EXPECT_TRUE(ok) << U(fm.am->dbm->lastError);
    EXPECT_GE(ScsRunErrors(), 1);
}

TEST_F(ScsPgTest, TheJobRunsItsLinesAndAnswersWithItsResult) {
    ResetScsRunErrors();
    // The order matters: "dw" writes the view's file into the workspace and "wr" commits it from
    // there to the repository.
    const int rc = RunScsJob(ScsAssistDatabase(fm.am.get()), *pref,
                             {{L"dw", dbName + L"/Views/scs_t.v_emp"}, {L"wr", dbName + L"/Views/scs_t.v_emp"}});
    EXPECT_EQ(rc, 0);
    // The job leaves no project registered behind it.
    EXPECT_EQ(SCSProject.load(), nullptr);
    std::wstring list;
    RunProgram({Tool(L"svn"), L"list", L"-R", url + L"/trunk"}, &list);
    EXPECT_NE(list.find(L"scs_t.v_emp.sql"), std::wstring::npos) << U(list);
    // A step that fails gives a non-zero result.
    TSCSProjectPref* bad = NewPref(L"bad", dir.Sub(L"ws3"));
    bad->URL = L"file:///nonexistent/repository";
    EXPECT_NE(RunScsJob(ScsAssistDatabase(fm.am.get()), *bad, {{L"dw", dbName + L"/Views/scs_t.v_emp"}}), 0);
}

} // namespace qv

namespace qv {

using namespace scstest;

namespace {

// The database-tree path of an object by its kind folder and name, wherever the tree puts it.
std::wstring FindPath(TSCSDBTreeItem* it, const std::wstring& folder, const std::wstring& name) {
    // The parent folder is compared as well as the name, so an object of another kind with the
    // same name is not taken. The search is depth first and the first match wins.
    if (it->FNodeType == nt_Object && it->ParentItem() && it->ParentItem()->name == folder &&
        EqualIdentText(it->short_name, name))
        return it->DBPath();
    // Children are loaded before they are counted, otherwise a branch not yet opened would look
    // empty.
    it->Expand(false, nullptr);
    for (int i = 0; i < it->Count(); ++i) {
        const std::wstring p = FindPath(it->Child(i), folder, name);
        if (!p.empty()) return p;
    }
    return L"";
}

// Database to workspace, an edit, and workspace back to the database on a server of another
// kind: the object comes back from its file.
void RoundTrip(TFactoryManager& fm, TSCSProjectPref& pref, const std::wstring& view, const std::wstring& probe) {
    auto* prj = new TSCSProject(fm.am.get(), &pref);
    const std::wstring path = FindPath(prj->db_obj_manager->GetRoot(), L"Views", view);
    ASSERT_FALSE(path.empty()) << U(Dump(prj->db_obj_manager->GetRoot()));
    prj->DBtoWS(prj->CreateDBItems(path, true, true), false, false);
    const std::wstring file = prj->LocalDir() + ToLocalSeps(path) + L".sql";
    ASSERT_TRUE(IsFile(file)) << U(file);
    EXPECT_NE(ReadText(file).find(view), std::wstring::npos);
    prj->RefreshTrees(rtRepo | rtDb | rtRebuild);
    ASSERT_EQ(prj->GetDBItem(path)->lc_status, olc_exists) << U(Dump(prj->db_obj_manager->GetRoot()));
    // An added line break is enough to make the file differ, while its statement still means the
    // same to the server.
    WriteText(file, ReadBytes(file) + "\n");
    SetFileTimesLocal(file, SysSeams().nowLocal() + 5.0 / 86400);
    prj->RefreshTrees(rtRepo | rtDb | rtRebuild);
    ASSERT_EQ(prj->GetDBItem(path)->lc_status, olc_modified);
    ResetScsRunErrors();
    prj->WStoDB(path);
    EXPECT_EQ(ScsRunErrors(), 0);
    bool ok = false;
    // The probe counts rows of an empty view, so "0" is the expected text; an empty answer would
    // mean that the view cannot be read.
    EXPECT_FALSE(TrimStr(ExecQueryText(*fm.am->dbm, probe, &ok)).empty());
    EXPECT_TRUE(ok) << U(fm.am->dbm->lastError);
    // No refresh is asked for here: applying the file has itself brought the item's state back in
    // step.
    EXPECT_EQ(prj->GetDBItem(path)->lc_status, olc_exists);
    // The connection belongs to the calling test's body and ends before TearDown, so the project
    // is freed here.
    FreeSCSProject();
}

// These tests use a Git origin and no root path. Each test opens its own connection, as the server
// kind differs.
class ScsOtherServers : public ::testing::Test {
protected:
    void SetUp() override {
        CmdLineMode = true;
        pref = static_cast<TSCSProjectPref*>(prefs.AddKid());
        pref->engine = scsGIT;
        pref->URL = MakeGitOrigin(dir.Sub(L"origin.git"));
        pref->wspDir = dir.Sub(L"ws");
    }
    void TearDown() override {
        FreeSCSProject();
        CmdLineMode = false;
    }
    TUiGuard ui;
    TTempDir dir;
    TSCSPrefs prefs{nullptr};
    TSCSProjectPref* pref = nullptr;
};

} // namespace

TEST_F(ScsOtherServers, MariaDbViewRoundTrip) {
    TFactoryManager fm;
    ASSERT_TRUE(fm.Connect(dbMySql, MyConnInfo()));
    ASSERT_TRUE(Executed(*fm.am, std::vector<std::wstring>{L"DROP VIEW IF EXISTS scs_v", L"DROP TABLE IF EXISTS scs_t1",
                                                           L"CREATE TABLE scs_t1 (id int PRIMARY KEY)",
                                                           L"CREATE VIEW scs_v AS SELECT id FROM scs_t1"}));
    // The objects were made after the connection was opened, so cached catalogue data is thrown
    // away before the tree is read.
    fm.am->cache->Clear(true);
    RoundTrip(fm, *pref, L"scs_v", L"SELECT count(*) FROM scs_v");
}

TEST_F(ScsOtherServers, SqliteViewRoundTrip) {
    ASSERT_NE(std::getenv("ODBCSYSINI"), nullptr) << "run scripts/servers.sh start and source build/servers/env.sh";
    TFactoryManager fm;
    // The driver is the machine's own: the file by the machine's path.
    TDbConnInfo c = SqliteFileConnInfo(U(dir.Sub(L"main.db")));
    ASSERT_TRUE(fm.Connect(dbSqlite, c));
    // Nothing needs dropping first, because the database file lies in this test's own new folder.
    ASSERT_TRUE(Executed(*fm.am, std::vector<std::wstring>{L"CREATE TABLE t1 (id INTEGER PRIMARY KEY)",
                                                           L"CREATE VIEW v_scs AS SELECT id FROM t1"}));
    fm.am->cache->Clear(true);
    RoundTrip(fm, *pref, L"v_scs", L"SELECT count(*) FROM v_scs");
}

} // namespace qv
