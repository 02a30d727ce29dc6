// The repository file, its table and refreshes from a catalogue of plain values.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "aids/coderepo/CodeRepo.h"
#include "aids/coderepo/RepoSearch.h"
#include "aids/coderepo/tests/RepoFixture.h"
#include "foundation/MySysUtilsEx.h"

namespace qv {
namespace {

class RepoStore : public ::testing::Test {
protected:
    void SetUp() override {
        LoadEngine();
        CloseCodeRepository();
        dir_ = FreshDir("store");
        file_ = (dir_ / "qvCodeRepo.db").wstring();
        ASSERT_TRUE(OpenCodeRepositoryAt(DecodeUtf8(QV_SQLITE_ENGINE), file_, false));
        db = CodeRepository();
        cat.schemas[L"db.app"] = {{L"emp_dept_sync", otProc, EncodeDate(2026, 3, 1) + EncodeTime(10, 20, 30, 0)},
                                  {L"totals", otFunc, EncodeDate(2026, 3, 2)},
                                  {L"emp", otTable, EncodeDate(2026, 3, 2)}};
        cat.code[L"emp_dept_sync"] = L"create procedure emp_dept_sync() begin update emp_dept set x = 1; end";
        cat.code[L"totals"] = L"create function totals() returns int return (select sum(amount) from orders)";
        cat.code[L"emp"] = L"create table emp (id int)";
    }
    void TearDown() override { CloseCodeRepository(); }
    int64_t Rows(const std::string& match) {
        return db->GetTableValue("SELECT count(*) FROM QV_CODE_DUMP WHERE OBJCODE MATCH ?", {match});
    }
    std::filesystem::path dir_;
    std::wstring file_;
    TSQLiteDatabase* db = nullptr;
    TFakeCatalogue cat;
};

TEST_F(RepoStore, ObjectKeysAndTimesHaveTheStoredForm) {
    EXPECT_EQ(CodeRepoObjectKey(dbPostgre, L"srv", L"db", L"app", otProc, L"p.x"), L"7.\"srv\".\"db\".\"app\".9.\"p.x\"");
    EXPECT_EQ(CodeRepoTimeText(EncodeDate(2026, 3, 1) + EncodeTime(10, 20, 30, 0)), L"20260301 102030");
    EXPECT_EQ(CodeRepoTimeText(0), L"");
}

#ifndef _WIN32
TEST_F(RepoStore, TheFileAndItsFolderAreTheUsersOnly) {
    struct stat st {};
    ASSERT_EQ(::stat(dir_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u) << "the folder";
    ASSERT_EQ(::stat((dir_ / "qvCodeRepo.db").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u) << "the file";
}
#endif

TEST_F(RepoStore, ATableMissingFromAnOldFileIsCreatedOnOpen) {
    db->ExecSQL("DROP TABLE QV_CODE_DUMP");
    EXPECT_TRUE(OpenCodeRepositoryAt(DecodeUtf8(QV_SQLITE_ENGINE), file_, false));
    EXPECT_TRUE(db->TableExists("QV_CODE_DUMP"));
}

TEST_F(RepoStore, AFullFillIndexesRoutinesOnlyAndFindsNamesWithUnderscoresAsTyped) {
    std::vector<std::wstring> said;
    const TRepoFillResult r = FillCodeRepository(*db, cat, [&](const std::wstring* t, int) {
        if (t) said.push_back(*t);
        return false;
    });
    EXPECT_TRUE(r.completed);
    EXPECT_EQ(r.updated, 2);
    EXPECT_EQ(r.indexed, 2);
    EXPECT_EQ(r.summary, L"2 objects have been updated; Context search located 2 indexed objects in FTS code repository.");
    EXPECT_NE(std::find(said.begin(), said.end(), L"Adding object \"db\".\"app\".\"totals\""), said.end());
    EXPECT_EQ(Rows("emp_dept"), 1) << "an identifier with _ is one word";
    EXPECT_EQ(Rows("emp"), 0) << "and not two";
    EXPECT_EQ(Rows("amount"), 1);
    EXPECT_EQ(db->GetTableString("SELECT OBJTIME FROM QV_CODE_DUMP WHERE OBJNAME = ?",
                                 {EncodeUtf8(CodeRepoObjectKey(dbPostgre, L"srv", L"db", L"app", otProc, L"emp_dept_sync"))}),
              "20260301 102030");
}

TEST_F(RepoStore, ARefreshRewritesOnlyChangedObjectsAndKeepsTheirRows) {
    FillCodeRepository(*db, cat, nullptr);
    const std::string docId = db->GetTableString("SELECT DOCID FROM QV_CODE_DUMP WHERE OBJCODE MATCH 'amount'");
    int ddlReads = 0;
    cat.onDdl = [&](const TRepoObjectRow&) { ++ddlReads; };
    TRepoFillResult r = FillCodeRepository(*db, cat, nullptr);
    EXPECT_EQ(r.updated, 0);
    EXPECT_EQ(ddlReads, 0) << "unchanged objects cost no DDL";
    cat.schemas[L"db.app"][1].time += 1;
    cat.code[L"totals"] = L"create function totals() returns int return (select sum(price) from orders)";
    r = FillCodeRepository(*db, cat, nullptr);
    EXPECT_EQ(r.updated, 1);
    EXPECT_EQ(r.indexed, 2);
    EXPECT_EQ(Rows("amount"), 0);
    EXPECT_EQ(db->GetTableString("SELECT DOCID FROM QV_CODE_DUMP WHERE OBJCODE MATCH 'price'"), docId);
}

TEST_F(RepoStore, ObjectsWithoutATimeAreRewrittenOnlyWhenTheirCodeChanged) {
    for (auto& row : cat.schemas[L"db.app"]) row.time = 0; // PostgreSQL keeps no change times
    FillCodeRepository(*db, cat, nullptr);
    TRepoFillResult r = FillCodeRepository(*db, cat, nullptr);
    EXPECT_EQ(r.updated, 0);
    cat.code[L"totals"] = L"create function totals() returns int return 2";
    r = FillCodeRepository(*db, cat, nullptr);
    EXPECT_EQ(r.updated, 1);
    EXPECT_EQ(db->GetTableValue("SELECT count(*) FROM QV_CODE_DUMP"), 2);
}

TEST_F(RepoStore, AKeyAddedByAnotherProcessMeanwhileIsUpdatedNotAddedTwice) {
    TSQLiteDatabase other(EncodeUtf8(file_));
    const std::string key = EncodeUtf8(CodeRepoObjectKey(dbPostgre, L"srv", L"db", L"app", otFunc, L"totals"));
    cat.onDdl = [&](const TRepoObjectRow& o) {
        if (o.name != L"totals") return;
        other.ExecSQL("INSERT INTO QV_CODE_DUMP(OBJTIME, OBJCODE, OBJNAME) VALUES('x', 'older', ?)", {key});
        other.ExecSQL("INSERT INTO QV_CODE_KEYS(OBJNAME, DOCID) VALUES(?, ?)",
                      {key, std::to_string(other.GetLastInsertRowID())});
    };
    const TRepoFillResult r = FillCodeRepository(*db, cat, nullptr);
    EXPECT_EQ(db->GetTableValue("SELECT count(*) FROM QV_CODE_DUMP WHERE OBJNAME = ?", {key}), 1);
    EXPECT_EQ(r.indexed, 2);
    EXPECT_EQ(Rows("amount"), 1);
}

TEST_F(RepoStore, AStatementThatFailsIsCountedAsFailedNotAsUpdated) {
    TSQLiteDatabase other(EncodeUtf8(file_));
    cat.onDdl = [&](const TRepoObjectRow& o) {
        if (o.name == L"totals") other.ExecSQL("BEGIN EXCLUSIVE");
    };
    db->SetTimeout(0);
    const TRepoFillResult r = FillCodeRepository(*db, cat, nullptr);
    other.ExecSQL("ROLLBACK");
    db->SetTimeout(10000);
    cat.onDdl = nullptr;
    // Both objects were written in one batch, which could not begin.
    EXPECT_EQ(r.updated, 0);
    EXPECT_EQ(r.failed, 2);
    EXPECT_EQ(r.indexed, 0);
    EXPECT_EQ(r.summary, L"2 objects could not be stored; Context search located 0 indexed objects in FTS code repository.");
    const TRepoFillResult again = FillCodeRepository(*db, cat, nullptr);
    EXPECT_EQ(again.updated, 2) << "the next refresh stores them";
    EXPECT_EQ(again.failed, 0);
}

TEST_F(RepoStore, ACancelledRefreshKeepsWhatItWroteAndSaysSo) {
    int adds = 0;
    const TRepoFillResult r = FillCodeRepository(*db, cat, [&](const std::wstring* t, int) {
        return t && t->rfind(L"Adding", 0) == 0 && ++adds == 2;
    });
    EXPECT_FALSE(r.completed);
    EXPECT_EQ(r.summary, L"Update canceled. 1 object have been updated; Context search located 1 indexed object in FTS code repository.");
    EXPECT_EQ(db->GetTableValue("SELECT count(*) FROM QV_CODE_DUMP"), 1) << "what was collected before the cancel is kept";
    const TRepoFillResult reset = FillCodeRepository(*db, cat, [&](const std::wstring* t, int) {
        if (t && t->rfind(L"Adding", 0) == 0) cat.initCnt++; // the cache is reset meanwhile
        return false;
    });
    EXPECT_FALSE(reset.completed) << "a cache reset stops the refresh";
}

TEST_F(RepoStore, AnOlderFileGetsItsKeyTableFromItsRows) {
    FillCodeRepository(*db, cat, nullptr);
    db->ExecSQL("DROP TABLE QV_CODE_KEYS");
    CloseCodeRepository();
    ASSERT_TRUE(OpenCodeRepositoryAt(DecodeUtf8(QV_SQLITE_ENGINE), file_, false));
    db = CodeRepository();
    EXPECT_EQ(db->GetTableValue("SELECT count(*) FROM QV_CODE_KEYS"), 2);
    cat.schemas[L"db.app"][1].time += 1;
    FillCodeRepository(*db, cat, nullptr);
    EXPECT_EQ(db->GetTableValue("SELECT count(*) FROM QV_CODE_DUMP"), 2) << "the changed object kept its row";
}

TEST_F(RepoStore, AResetEmptiesTheRepository) {
    FillCodeRepository(*db, cat, nullptr);
    ASSERT_TRUE(ResetCodeRepository());
    db = CodeRepository();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->GetTableValue("SELECT count(*) FROM QV_CODE_DUMP"), 0);
}

TEST_F(RepoStore, AResetStopsEverySearchFirstAndEmptiesAFileHeldOpenElsewhere) {
    FillCodeRepository(*db, cat, nullptr);
    std::atomic<int> delivered{0};
    auto th = std::make_unique<TSQLSearchThread>(CodeRepositoryFile(), [&](const std::wstring&, TFoundList&) {
        ++delivered;
        return false;
    });
    th->Search(L"amount"); // the thread opens its own connection to the file
    for (int i = 0; i < 200 && !delivered; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(delivered, 1);
    int calls = 0;
    const int hook = AddRepoResetHook([&] {
        ++calls;
        th.reset();
    });
    // Another process's connection: on Windows the file cannot be deleted while it is open.
    TSQLiteDatabase other(CodeRepositoryFile());
    ASSERT_TRUE(ResetCodeRepository());
    RemoveRepoResetHook(hook);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(th, nullptr);
    db = CodeRepository();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->GetTableValue("SELECT count(*) FROM QV_CODE_DUMP"), 0);
    EXPECT_EQ(db->GetTableValue("SELECT count(*) FROM QV_CODE_KEYS"), 0);
#ifdef _WIN32
    EXPECT_EQ(other.GetTableValue("SELECT count(*) FROM QV_CODE_DUMP"), 0) << "the same file, emptied";
#endif
    ASSERT_TRUE(ResetCodeRepository());
    EXPECT_EQ(calls, 1) << "a removed hook is not called";
}

} // namespace
} // namespace qv
