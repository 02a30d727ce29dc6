// The task framework, the metadata files and the repository tree's classification, on a project
// over a local Git repository (no server needed).
#include "foundation/Global.h"
#include "foundation/MySysUtils.h"
#include "scs/ScsMeta.h"
#include "scs/ScsProject.h"
#include "scs/ScsTasks.h"
#include "scs/tests/ScsTestKit.h"

#include <chrono>
#include <thread>

namespace qv {

using namespace scstest;

namespace {

// A task of n steps that can fail, throw or stop itself at a step.
class TProbeTask final : public TSCSTask {
public:
    TProbeTask(PSCSEngineEvents sink, int steps, int failAt, int throwAt, int stopAt, std::vector<int>* ran,
               bool nest = false)
        : TSCSTask(std::move(sink), steps), FNest(nest), FFail(failAt), FThrow(throwAt), FStop(stopAt), FRan(ran) {}
    std::wstring ClassName() const override { return L"TProbeTask"; }

protected:
    void DoStep(int step) override {
        if (FRan) FRan->push_back(FNest ? step : 10 + step);
        if (step == FFail) OnError(L"step failed", false);
        if (step == FThrow) throw std::runtime_error("step threw");
        if (step == FStop) Stop(false);
        if (step == 1 && FNest) StartTask<TProbeTask>(AsSink(this), 2, 0, 0, 0, FRan);
    }

private:
    bool FNest;
    int FFail, FThrow, FStop;
    std::vector<int>* FRan;
};

class ScsTaskTest : public ::testing::Test {
protected:
    void SetUp() override {
        pref = static_cast<TSCSProjectPref*>(prefs.AddKid());
        pref->engine = scsGIT;
        pref->URL = MakeGitOrigin(dir.Sub(L"origin.git"));
        pref->wspDir = dir.Sub(L"ws");
        prj = std::make_unique<TSCSProject>(nullptr, pref);
    }
    TUiGuard ui;
    TTempDir dir;
    TSCSPrefs prefs{nullptr};
    TSCSProjectPref* pref = nullptr;
    std::unique_ptr<TSCSProject> prj;
};

bool Completed(TRecordSink& s) { return s.HasLine(L"Completed.", msgSuccess); }

} // namespace

TEST_F(ScsTaskTest, ASynchronousTaskRunsInsideItsStartAndNestsItsChildren) {
    auto sink = std::make_shared<TRecordSink>(true);
    std::vector<int> ran;
    // The child runs to its end within the parent's first step, in the parent's thread.
    StartTask<TProbeTask>(sink, 3, 0, 0, 0, &ran, true);
    EXPECT_EQ(ran, (std::vector<int>{1, 11, 12, 2, 3}));
    EXPECT_EQ(sink->completed.load(), 1);
    EXPECT_TRUE(Completed(*sink));
    // No steps: progress 0 of 0, the start and the end all the same.
    auto empty = std::make_shared<TRecordSink>(true);
    StartTask<TProbeTask>(empty, 0, 0, 0, 0, nullptr);
    EXPECT_EQ(empty->completed.load(), 1);
    EXPECT_TRUE(Completed(*empty));
}

TEST_F(ScsTaskTest, AnErrorOrAStopLeavesOutTheSuccessLineButNeverTheEnd) {
    std::vector<int> ran;
    auto failed = std::make_shared<TRecordSink>(true);
    StartTask<TProbeTask>(failed, 3, 2, 0, 0, &ran);
    EXPECT_EQ(ran, (std::vector<int>{11, 12, 13}));
    ASSERT_EQ(failed->errors.size(), 1u);
    EXPECT_FALSE(Completed(*failed));
    EXPECT_EQ(failed->completed.load(), 1);
    ran.clear();
    auto stopped = std::make_shared<TRecordSink>(true);
    StartTask<TProbeTask>(stopped, 5, 0, 0, 2, &ran);
    EXPECT_EQ(ran, (std::vector<int>{11, 12}));
    EXPECT_FALSE(Completed(*stopped));
    EXPECT_EQ(stopped->completed.load(), 1);
}

TEST_F(ScsTaskTest, AnExceptionOnATaskThreadReachesTheSinkAndEndsIt) {
    auto sink = std::make_shared<TRecordSink>(false);
    StartTask<TProbeTask>(sink, 3, 0, 2, 0, nullptr);
    for (int i = 0; i < 500 && sink->completed.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(sink->completed.load(), 1);
    ASSERT_EQ(sink->errors.size(), 1u);
    EXPECT_EQ(sink->errors[0], L"step threw");
    // On the calling thread the exception reaches the caller.
    auto sync = std::make_shared<TRecordSink>(true);
    EXPECT_THROW(StartTask<TProbeTask>(sync, 3, 0, 2, 0, nullptr), std::runtime_error);
    // Without a project nothing starts.
    prj.reset();
    EXPECT_THROW(StartTask<TProbeTask>(sync, 1, 0, 0, 0, nullptr), EAbort);
}

TEST(ScsMeta, LinesDatesAndTheFolderOfOldFiles) {
    TTempDir dir;
    const std::wstring w = dir.path + kPathDelim;
    // Files of the older layout move in; a user's own ".md" stays where it is.
    WriteText(w + L"0123456789ABCDEF0123456789abcdef.md", "old");
    WriteText(w + L"README.md", "readme");
    ASSERT_TRUE(EnsureMetaFolder(w));
    EXPECT_TRUE(IsFile(w + L".qvmd" + kPathDelim + L"0123456789ABCDEF0123456789abcdef.md"));
    EXPECT_TRUE(IsFile(w + L"README.md"));
    EXPECT_FALSE(IsFile(w + L".qvmd" + kPathDelim + L"README.md"));

    const std::wstring f = MetaFileName(w, L"  " + w + L"db1" + kPathDelim + L"Tables" + kPathDelim + L"  ");
    EXPECT_EQ(f, MetaFileName(w, LowerStr(w + L"db1" + kPathDelim + L"Tables")));
    {
        ISCSMetaData m = OpenMetaData(f, true, nullptr);
        m->SaveInfo(L"dbo.T1", 45000.25, 45001.5, L"ABC");
        m->SaveInfo(L"DBO.t1", 45000.75, 45001.5, L"DEF"); // names ignore case
        EXPECT_EQ(m.get(), OpenMetaData(f, false, nullptr).get());
    }
    // Files of a locale with "," read as well as ours with "."; a value without ";" is a digest.
    std::u16string text = u"dbo.T2=45000,5;45001,25;XYZ\r\ndbo.T3=ONLYHASH\r\n";
    std::wstring existing;
    ASSERT_TRUE(LoadFileText(f, existing));
    EXPECT_NE(existing.find(L"dbo.T1=45000.75;45001.5;DEF"), std::wstring::npos) << U(existing);
    std::string bytes = "\xFF\xFE";
    for (char16_t c : WideToUtf16(existing) + text) bytes += char(c & 0xFF), bytes += char(c >> 8);
    WriteText(f, bytes);
    ISCSMetaData m = OpenMetaData(f, false, nullptr);
    TDateTime lm = 0, fd = 0;
    std::wstring hash;
    ASSERT_TRUE(m->GetInfo(L"dbo.t2", lm, fd, hash));
    EXPECT_DOUBLE_EQ(lm, 45000.5);
    EXPECT_DOUBLE_EQ(fd, 45001.25);
    EXPECT_EQ(hash, L"XYZ");
    ASSERT_TRUE(m->GetInfo(L"dbo.T3", lm, fd, hash));
    EXPECT_EQ(lm, 0);
    EXPECT_EQ(hash, L"ONLYHASH");
    EXPECT_FALSE(m->GetInfo(L"dbo.none", lm, fd, hash));
    EXPECT_EQ(MetaDateValue(L"garbage"), 0);
    EXPECT_EQ(MetaDateValue(MetaDateText(45123.123456789)), 45123.123456789);
}

// A type folder's schema groups: one per schema that holds items, in the order of the folded
// names, each named as its items spell it; a schema whose items are gone is no group.
TEST_F(ScsTaskTest, ATypeFolderGroupsItsObjectsBySchema) {
    TSCSRepObjectManager m;
    m.projectPath = L"trunk/app/";
    m.Init(true);
    TSCSRepTreeItem* root = m.Root();
    TSCSRepTreeItem* a = root->AddItemRecursive(L"trunk/app/db1/Tables/Sales.Orders.sql", true);
    root->AddItemRecursive(L"trunk/app/db1/Tables/dbo.T1.sql", true);
    root->AddItemRecursive(L"trunk/app/db1/Tables/SALES.Items.sql", true);
    root->AddItemRecursive(L"trunk/app/db1/Tables/readme.txt", true);
    TSCSTreeItem* tables = a->ParentItem();
    const auto groups = tables->SchemaGroups();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].name, L"dbo");
    EXPECT_EQ(groups[0].items->size(), 1u);
    EXPECT_EQ(groups[1].name, L"Sales"); // one group whatever the case, named by its first item
    EXPECT_EQ(groups[1].items->size(), 2u);
    tables->ForgetInSchemas(groups[0].items->front());
    ASSERT_EQ(tables->SchemaGroups().size(), 1u);
    EXPECT_EQ(tables->SchemaGroups()[0].name, L"Sales");
    // A folder without a schema index has no groups.
    EXPECT_TRUE(tables->Parent()->SchemaGroups().empty());
}

TEST_F(ScsTaskTest, RepositoryItemsAreClassifiedByTheirLevelBelowTheProjectRoot) {
    TSCSRepObjectManager m;
    m.projectPath = L"trunk/app/";
    m.Init(true);
    TSCSRepTreeItem* root = m.Root();
    TSCSRepTreeItem* t1 = root->AddItemRecursive(L"trunk/app/db1/Tables/dbo.T1.sql", true);
    TSCSRepTreeItem* app = static_cast<TSCSRepTreeItem*>(root->FindByPath(L"trunk/app", false, nullptr));
    ASSERT_NE(app, nullptr);
    EXPECT_TRUE(app->is_prj_root);
    EXPECT_FALSE(app->ParentItem()->is_prj_root);
    EXPECT_EQ(t1->ParentItem()->ParentItem()->obj_type, ot_db);
    EXPECT_EQ(t1->ParentItem()->obj_type, ot_table);
    EXPECT_EQ(t1->obj_type, ot_table);
    EXPECT_TRUE(t1->is_db_object);
    EXPECT_EQ(t1->Caption(), L"dbo.T1");
    ASSERT_NE(t1->ParentItem()->GetSchemaItems(L"dbo"), nullptr);
    EXPECT_EQ(t1->ParentItem()->GetSchemaItems(L"dbo")->size(), 1u);
    TSCSRepTreeItem* notes = root->AddItemRecursive(L"trunk/app/db1/Tables/notes.txt", true);
    EXPECT_EQ(notes->obj_type, ot_none);
    EXPECT_EQ(root->AddItemRecursive(L"trunk/app/Tables", false)->obj_type, ot_db);
    // Added again: reset, not doubled.
    t1->revision = 9;
    t1->author = L"x";
    EXPECT_EQ(root->AddItemRecursive(L"trunk/app/db1/Tables/dbo.T1.sql", true), t1);
    EXPECT_EQ(t1->revision, 0);
    EXPECT_EQ(t1->author, L"");
    EXPECT_EQ(t1->ParentItem()->Count(), 2);
}

TEST(ScsTempFiles, CleaningTakesOurFilesOnly) {
    TTempDir dir;
    WriteText(dir.Sub(L"qv.tmp_1_T1.sql"), "a");
    WriteText(dir.Sub(L"old_qv.TMP_x"), "b");
    WriteText(dir.Sub(L"keep.sql"), "c");
    ForceDirs(dir.Sub(L"qv.tmp_folder"));
    TUiGuard ui;
    ASSERT_TRUE(DeleteFilesByPrefix(dir.path, TTempFileManager::Prefix));
    EXPECT_FALSE(IsFile(dir.Sub(L"qv.tmp_1_T1.sql")));
    EXPECT_FALSE(IsFile(dir.Sub(L"old_qv.TMP_x")));
    EXPECT_TRUE(IsFile(dir.Sub(L"keep.sql")));
    EXPECT_TRUE(IsDir(dir.Sub(L"qv.tmp_folder")));
    EXPECT_FALSE(DeleteFilesByPrefix(dir.Sub(L"missing"), L"x"));
    ASSERT_EQ(ui.ui.errors.size(), 1u);
    EXPECT_EQ(ui.ui.errors[0], L"Cant access directory: " + dir.Sub(L"missing"));
}

} // namespace qv
