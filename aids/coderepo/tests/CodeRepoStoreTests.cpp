// The repository file, its table and refreshes from a catalogue of plain values.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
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

// Runs refreshes, opens and resets of the code repository against a real database file, with a
// fake catalogue in the server's place. A test changes the plain values in cat, calls
// FillCodeRepository, and then reads QV_CODE_DUMP (the full-text rows) and QV_CODE_KEYS (object
// key to row) back through db. That pointer is borrowed from CodeRepository(), so after a close or
// a reset it has to be fetched again before the next query. Second connections to the same file
// play another process, and hooks in the catalogue or the progress callback change things in the
// middle of a refresh.
class RepoStore : public ::testing::Test {
protected:
    void SetUp() override {
        LoadEngine();
        // The close comes before FreshDir, which deletes the folder: a connection left open by an
        // earlier test would still hold the file there.
        CloseCodeRepository();
        dir_ = FreshDir("store");
        file_ = (dir_ / "qvCodeRepo.db").wstring();
        ASSERT_TRUE(OpenCodeRepositoryAt(DecodeUtf8(QV_SQLITE_ENGINE), file_, false));
        db = CodeRepository();
        // The key must start with "db.", as the fake catalogue cuts three characters off it to get
        // the schema name. The order matters too: tests reach totals as element [1]. The table emp
        // has code like the others, so its absence from the index shows a choice by object type,
        // not a lack of text.
        cat.schemas[L"db.app"] = {{L"emp_dept_sync", otProc, EncodeDate(2026, 3, 1) + EncodeTime(10, 20, 30, 0)},
                                  {L"totals", otFunc, EncodeDate(2026, 3, 2)},
                                  {L"emp", otTable, EncodeDate(2026, 3, 2)}};
        // The match counts below rest on these texts: emp_dept occurs in the procedure alone,
        // amount in the function alone, and emp as a word of its own just in the table's code,
        // which is not indexed.
        cat.code[L"emp_dept_sync"] = L"create procedure emp_dept_sync() begin update emp_dept set x = 1; end";
        cat.code[L"totals"] = L"create function totals() returns int return (select sum(amount) from orders)";
        cat.code[L"emp"] = L"create table emp (id int)";
    }
    // Runs after a failed assertion as well, so the next test does not inherit an open repository.
    void TearDown() override { CloseCodeRepository(); }
    // Counts objects, not hits: a word that occurs three times in one object still gives 1.
    int64_t Rows(const std::string& match) {
        return db->GetTableValue("SELECT count(*) FROM QV_CODE_DUMP WHERE OBJCODE MATCH ?", {match});
    }
    std::filesystem::path dir_;
    std::wstring file_;
    TSQLiteDatabase* db = nullptr;
    TFakeCatalogue cat;
};

TEST_F(RepoStore, ObjectKeysAndTimesHaveTheStoredForm) {
    // The parts are database kind 7, server, database, schema, object type 9 and name. The name
    // may hold a dot itself, as p.x does, because the quotes mark where it begins and ends.
    EXPECT_EQ(CodeRepoObjectKey(dbPostgre, L"srv", L"db", L"app", otProc, L"p.x"),
              L"7.\"srv\".\"db\".\"app\".9.\"p.x\"");
    EXPECT_EQ(CodeRepoTimeText(EncodeDate(2026, 3, 1) + EncodeTime(10, 20, 30, 0)), L"20260301 102030");
    // A zero time means that no change time is known, and it is stored as empty text rather than
    // as a date.
    EXPECT_EQ(CodeRepoTimeText(0), L"");
}

#ifndef _WIN32
TEST_F(RepoStore, TheFileAndItsFolderAreTheUsersOnly) {
    struct stat st {};
    ASSERT_EQ(::stat(dir_.c_str(), &st), 0);
    // The mask 077 covers the group and other bits. The owner's own bits are left out of the
    // check, so 0700 for the folder and 0600 for the file both pass.
    EXPECT_EQ(st.st_mode & 077, 0u) << "the folder";
    ASSERT_EQ(::stat((dir_ / "qvCodeRepo.db").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u) << "the file";
}
#endif

TEST_F(RepoStore, ATableMissingFromAnOldFileIsCreatedOnOpen) {
    db->ExecSQL("DROP TABLE QV_CODE_DUMP");
    // The repository is still open here and db is not fetched again, so the test also relies on
    // this second open leaving the connection in place.
    EXPECT_TRUE(OpenCodeRepositoryAt(DecodeUtf8(QV_SQLITE_ENGINE), file_, false));
    EXPECT_TRUE(db->TableExists("QV_CODE_DUMP"));
}

TEST_F(RepoStore, AFullFillIndexesRoutinesOnlyAndFindsNamesWithUnderscoresAsTyped) {
    std::vector<std::wstring> said;
    // The callback's text can be null when there is just a percentage to report, hence the check
    // before it is copied. Returning false lets the refresh go on.
    const TRepoFillResult r = FillCodeRepository(*db, cat, [&](const std::wstring* t, int) {
        if (t) said.push_back(*t);
        return false;
    });
    EXPECT_TRUE(r.completed);
    // Three objects are in the catalogue, but the procedure and the function alone are stored.
    EXPECT_EQ(r.updated, 2);
    EXPECT_EQ(r.indexed, 2);
    EXPECT_EQ(r.summary,
              L"2 objects have been updated; Context search located 2 indexed objects in FTS code repository.");
    EXPECT_NE(std::find(said.begin(), said.end(), L"Adding object \"db\".\"app\".\"totals\""), said.end());
    EXPECT_EQ(Rows("emp_dept"), 1) << "an identifier with _ is one word";
    EXPECT_EQ(Rows("emp"), 0) << "and not two";
    EXPECT_EQ(Rows("amount"), 1);
    EXPECT_EQ(
        db->GetTableString("SELECT OBJTIME FROM QV_CODE_DUMP WHERE OBJNAME = ?",
                           {EncodeUtf8(CodeRepoObjectKey(dbPostgre, L"srv", L"db", L"app", otProc, L"emp_dept_sync"))}),
        "20260301 102030");
}

TEST_F(RepoStore, ARefreshRewritesOnlyChangedObjectsAndKeepsTheirRows) {
    FillCodeRepository(*db, cat, nullptr);
    // The row number is taken before the change and compared at the end: an update by delete and
    // insert under a new number would fail there.
    const std::string docId = db->GetTableString("SELECT DOCID FROM QV_CODE_DUMP WHERE OBJCODE MATCH 'amount'");
    int ddlReads = 0;
    // Installed after the first fill, so the count starts with the second refresh, where every
    // stored time still equals the catalogue's.
    cat.onDdl = [&](const TRepoObjectRow&) { ++ddlReads; };
    TRepoFillResult r = FillCodeRepository(*db, cat, nullptr);
    EXPECT_EQ(r.updated, 0);
    EXPECT_EQ(ddlReads, 0) << "unchanged objects cost no DDL";
    // A time that differs from the stored one is what makes the refresh read the object again; new
    // code under an unchanged time would not be noticed.
    cat.schemas[L"db.app"][1].time += 1;
    cat.code[L"totals"] = L"create function totals() returns int return (select sum(price) from orders)";
    r = FillCodeRepository(*db, cat, nullptr);
    EXPECT_EQ(r.updated, 1);
    // The two counts differ in meaning: updated is what this refresh wrote, indexed is what the
    // repository holds afterwards for these objects.
    EXPECT_EQ(r.indexed, 2);
    // The old word has to leave the index together with the old text, or the search would find an
    // object by code it no longer has.
    EXPECT_EQ(Rows("amount"), 0);
    EXPECT_EQ(db->GetTableString("SELECT DOCID FROM QV_CODE_DUMP WHERE OBJCODE MATCH 'price'"), docId);
}

TEST_F(RepoStore, ObjectsWithoutATimeAreRewrittenOnlyWhenTheirCodeChanged) {
    for (auto& row : cat.schemas[L"db.app"]) row.time = 0; // PostgreSQL keeps no change times
    FillCodeRepository(*db, cat, nullptr);
    // With no time to compare, the refresh has to read the code and compare that instead. The text
    // is the same, so nothing is written.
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
    // The hook runs while the refresh asks for the code of totals, that is, after it has found the
    // key missing and before it writes. The row and its key therefore appear in the gap where a
    // plain insert would add the object a second time.
    cat.onDdl = [&](const TRepoObjectRow& o) {
        if (o.name != L"totals") return;
        other.ExecSQL("INSERT INTO QV_CODE_DUMP(OBJTIME, OBJCODE, OBJNAME) VALUES('x', 'older', ?)", {key});
        // The key must point to the row inserted just before, so its number is asked from the same
        // connection, with no other insert between the two.
        other.ExecSQL("INSERT INTO QV_CODE_KEYS(OBJNAME, DOCID) VALUES(?, ?)",
                      {key, std::to_string(other.GetLastInsertRowID())});
    };
    const TRepoFillResult r = FillCodeRepository(*db, cat, nullptr);
    EXPECT_EQ(db->GetTableValue("SELECT count(*) FROM QV_CODE_DUMP WHERE OBJNAME = ?", {key}), 1);
    EXPECT_EQ(r.indexed, 2);
    // The word amount comes from the catalogue's code, so the refresh has replaced the other
    // writer's text 'older' and not just left that row alone.
    EXPECT_EQ(Rows("amount"), 1);
}

TEST_F(RepoStore, AStatementThatFailsIsCountedAsFailedNotAsUpdated) {
    TSQLiteDatabase other(EncodeUtf8(file_));
    cat.onDdl = [&](const TRepoObjectRow& o) {
        // totals is the second routine read, so the lock falls after both objects are collected
        // and before their batch is written.
        if (o.name == L"totals") other.ExecSQL("BEGIN EXCLUSIVE");
    };
    // Without a waiting time the write fails at once instead of waiting for a lock that this same
    // thread releases later.
    db->SetTimeout(0);
    const TRepoFillResult r = FillCodeRepository(*db, cat, nullptr);
    other.ExecSQL("ROLLBACK");
    db->SetTimeout(10000);
    // The lock is gone and the timeout restored, but the hook would take the lock again in the
    // second refresh, so it is removed first.
    cat.onDdl = nullptr;
    // Both objects were written in one batch, which could not begin.
    EXPECT_EQ(r.updated, 0);
    EXPECT_EQ(r.failed, 2);
    EXPECT_EQ(r.indexed, 0);
    EXPECT_EQ(r.summary,
              L"2 objects could not be stored; Context search located 0 indexed objects in FTS code repository.");
    const TRepoFillResult again = FillCodeRepository(*db, cat, nullptr);
    EXPECT_EQ(again.updated, 2) << "the next refresh stores them";
    EXPECT_EQ(again.failed, 0);
}

TEST_F(RepoStore, ACancelledRefreshKeepsWhatItWroteAndSaysSo) {
    int adds = 0;
    // The count goes up just for texts that begin with "Adding", since the tests before it stop
    // the evaluation otherwise. The second such text answers true, which cancels: the first object
    // is already collected, the second is not.
    const TRepoFillResult r = FillCodeRepository(
        *db, cat, [&](const std::wstring* t, int) { return t && t->rfind(L"Adding", 0) == 0 && ++adds == 2; });
    EXPECT_FALSE(r.completed);
    EXPECT_EQ(r.summary,
              L"Update canceled. 1 object have been updated; Context search located 1 indexed object in FTS code "
              L"repository.");
    EXPECT_EQ(db->GetTableValue("SELECT count(*) FROM QV_CODE_DUMP"), 1)
        << "what was collected before the cancel is kept";
    // This callback never asks for a cancel itself. The object left out above is still to be
    // added, so an "Adding" text comes and changes the catalogue's InitCount, which the refresh
    // must notice.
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
    // With one object changed, the refresh has to find its row through the rebuilt key table. A
    // missing key would lead to an insert and a count of 3.
    cat.schemas[L"db.app"][1].time += 1;
    FillCodeRepository(*db, cat, nullptr);
    EXPECT_EQ(db->GetTableValue("SELECT count(*) FROM QV_CODE_DUMP"), 2) << "the changed object kept its row";
}

// A refresh that wrote many objects leaves the index in one segment, so that the next single
// write merges nothing large; a small refresh merges nothing.
TEST_F(RepoStore, ARefreshOfManyObjectsLeavesTheIndexMerged) {
    // A reference to the vector inside the map, so the rows pushed below land in the catalogue
    // itself. With the 1200 generated functions there are 1202 routines to store.
    auto& rows = cat.schemas[L"db.app"];
    for (int i = 0; i < 1200; ++i) {
        const std::wstring name = L"gen_" + std::to_wstring(i);
        rows.push_back({name, otFunc, EncodeDate(2026, 3, 3)});
        cat.code[name] = L"create function " + name + L"() returns int return (select count(*) from t" +
                         std::to_wstring(i % 7) + L" where gen_key = " + std::to_wstring(i) + L")";
    }
    // Batches end every 500 ms of collecting: a slow catalogue leaves several segments.
    cat.onDdl = [&](const TRepoObjectRow& o) {
        // The pause of 520 ms is longer than the 500 ms of a batch, so the two pauses force at
        // least two batch ends before the last batch.
        if (o.name == L"gen_400" || o.name == L"gen_800") std::this_thread::sleep_for(std::chrono::milliseconds(520));
    };
    const TRepoFillResult r = FillCodeRepository(*db, cat, nullptr);
    EXPECT_EQ(r.updated, 1202);
    // The full-text engine keeps one row per index segment in this shadow table, so 1 means fully
    // merged.
    EXPECT_EQ(db->GetTableValue("SELECT count(*) FROM QV_CODE_DUMP_segdir"), 1);
    EXPECT_EQ(Rows("gen_key"), 1200);
    // The table number is i % 7, and 1200 = 7 * 171 + 3: t0 to t2 occur 172 times and t3 to t6 171
    // times.
    EXPECT_EQ(Rows("t3"), 171);
    // Element 5 is gen_2, as three fixed objects come first. It is not one of the names that
    // pause, so this refresh is short.
    rows[5].time += 1;
    FillCodeRepository(*db, cat, nullptr);
    EXPECT_EQ(db->GetTableValue("SELECT count(*) FROM QV_CODE_DUMP_segdir"), 2) << "one object, one segment more";
}

// The refresh returns before its log is copied back into the file; once the copy has ended,
// the file alone (without its log) holds what the refresh wrote.
TEST_F(RepoStore, ARefreshsLogIsCopiedBackIntoTheFileAfterIt) {
    ASSERT_EQ(FillCodeRepository(*db, cat, nullptr).updated, 2);
    // Must come before the copy: until the log is copied back, the main file by itself may lack
    // the rows just written.
    WaitForRepoLogCopy();
    const auto alone = dir_ / "alone.db";
    std::filesystem::copy_file(std::filesystem::path(file_), alone);
    TSQLiteDatabase copy(alone.string());
    EXPECT_EQ(copy.GetTableValue("SELECT count(*) FROM QV_CODE_KEYS"), 2);
    EXPECT_EQ(copy.GetTableValue("SELECT count(*) FROM QV_CODE_DUMP WHERE OBJCODE MATCH 'emp_dept'"), 1);
}

// The ranked search as the pane runs it: (name, time) of every match, best first.
std::vector<std::pair<std::wstring, std::wstring>> Ranked(TSQLiteDatabase& db, const std::string& match) {
    std::vector<std::pair<std::wstring, std::wstring>> out;
    // The match text is the statement's one bound value. ReadFoundObj reads the row the table
    // stands on, so it is called before Next.
    auto t = db.GetTable(kContextSearchSql, {match});
    for (; !t->EOF_(); t->Next()) {
        const auto o = ReadFoundObj(*t);
        out.emplace_back(o->objName, o->objTime);
    }
    return out;
}

// A file of the earlier layout: its key table held names and rows only, and one key was
// stored twice in the full-text table before there was a key table (the key points to the
// second row, which refreshes rewrote since).
TEST_F(RepoStore, AKeyTableOfTheEarlierLayoutGetsItsTimesAndEveryKeyKeepsItsRow) {
    // Closed first, so that the open further down meets the old layout as it would on a program
    // start.
    CloseCodeRepository();
    const std::string totals = EncodeUtf8(CodeRepoObjectKey(dbPostgre, L"srv", L"db", L"app", otFunc, L"totals"));
    const std::string sync = EncodeUtf8(CodeRepoObjectKey(dbPostgre, L"srv", L"db", L"app", otProc, L"emp_dept_sync"));
    {
        TSQLiteDatabase old(EncodeUtf8(file_));
        old.ExecSQL("DROP TABLE QV_CODE_KEYS");
        old.ExecSQL(
            "CREATE TABLE QV_CODE_KEYS(OBJNAME TEXT NOT NULL PRIMARY KEY COLLATE NOCASE, DOCID INTEGER NOT NULL)");
        // Inserted into an empty table, the three rows get the numbers 1, 2 and 3. The keys below
        // name 2 and 3, which leaves row 1 as the duplicate without a key.
        const std::string rows[][3] = {{totals, "20250101 000000", "select sum(amount) from old_orders"},
                                       {totals, "20260302 000000", "select sum(amount) from orders"},
                                       {sync, "20260301 102030", "update emp_dept set x = 1"}};
        for (const auto& r : rows)
            old.ExecSQL("INSERT INTO QV_CODE_DUMP(OBJNAME, OBJTIME, OBJCODE) VALUES(?, ?, ?)", {r[0], r[1], r[2]});
        old.ExecSQL("INSERT INTO QV_CODE_KEYS(OBJNAME, DOCID) VALUES(?, 2), (?, 3)", {totals, sync});
    }
    ASSERT_TRUE(OpenCodeRepositoryAt(DecodeUtf8(QV_SQLITE_ENGINE), file_, false));
    db = CodeRepository();
    auto keyed = db->GetTable("SELECT OBJNAME, DOCID, OBJTIME FROM QV_CODE_KEYS ORDER BY DOCID");
    ASSERT_EQ(keyed->RowCount(), 2u);
    EXPECT_EQ(keyed->FieldAsString(0), totals);
    EXPECT_EQ(keyed->FieldAsInteger(1), 2);
    // The time is that of row 2, the one the key points to, and not that of the older duplicate in
    // row 1.
    EXPECT_EQ(keyed->FieldAsString(2), "20260302 000000");
    keyed->Next();
    EXPECT_EQ(keyed->FieldAsInteger(1), 3);
    EXPECT_EQ(keyed->FieldAsString(2), "20260301 102030");
    // The search finds what it found before, the unkeyed first row included.
    auto found = Ranked(*db, "amount");
    std::sort(found.begin(), found.end()); // both rank alike
    EXPECT_EQ(found, (std::vector<std::pair<std::wstring, std::wstring>>{{L"totals", L"2025/01/01 00:00:00"},
                                                                         {L"totals", L"2026/03/02 00:00:00"}}));
    // The times held are kept: a refresh rewrites only the object that changed, in its row,
    // and the search shows its new time.
    cat.schemas[L"db.app"][1].time = EncodeDate(2026, 3, 5);
    int ddlReads = 0;
    cat.onDdl = [&](const TRepoObjectRow&) { ++ddlReads; };
    const TRepoFillResult r = FillCodeRepository(*db, cat, nullptr);
    EXPECT_EQ(r.updated, 1);
    // The stored time of emp_dept_sync equals the catalogue's, so its code is not read. Had the
    // upgrade lost the times, this would be 2.
    EXPECT_EQ(ddlReads, 1);
    // Row 1 does not show up here: its text has old_orders, which is one word and no match for
    // orders.
    EXPECT_EQ(Ranked(*db, "orders"),
              (std::vector<std::pair<std::wstring, std::wstring>>{{L"totals", L"2026/03/05 00:00:00"}}));
    EXPECT_EQ(db->GetTableString("SELECT DOCID FROM QV_CODE_DUMP WHERE OBJCODE MATCH 'orders'"), "2");
    // Opened again, the file is taken as it is.
    CloseCodeRepository();
    ASSERT_TRUE(OpenCodeRepositoryAt(DecodeUtf8(QV_SQLITE_ENGINE), file_, false));
    db = CodeRepository();
    EXPECT_EQ(db->GetTableValue("SELECT count(*) FROM QV_CODE_KEYS"), 2);
}

TEST_F(RepoStore, AResetEmptiesTheRepository) {
    FillCodeRepository(*db, cat, nullptr);
    // What an indexing thread of a refresh that never ended left behind.
    const std::string part = CodeRepositoryFile() + "-part3";
    // The temporary stream closes at the end of the statement, so the reset meets a file nobody
    // holds open.
    std::ofstream(part).put('x');
    ASSERT_TRUE(ResetCodeRepository());
    db = CodeRepository();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->GetTableValue("SELECT count(*) FROM QV_CODE_DUMP"), 0);
    EXPECT_FALSE(std::filesystem::exists(part));
}

// A reset asked while a refresh of this process writes (from the message loop its progress
// turns) leaves the connection the refresh uses open; the refresh ends whole.
TEST_F(RepoStore, AResetDuringARefreshOfThisProcessClosesNothing) {
    int resets = 0;
    const TRepoFillResult r = FillCodeRepository(*db, cat, [&](const std::wstring*, int) {
        EXPECT_TRUE(CodeRepositoryFilling());
        // The reset is asked on the first report alone; the later reports check that the
        // connection is still the same one.
        if (resets++ == 0) {
            EXPECT_TRUE(ResetCodeRepository());
        }
        EXPECT_EQ(CodeRepository(), db) << "the refresh's connection stays open";
        return false;
    });
    // Proves that the callback ran at all, as the checks inside it would otherwise pass unseen.
    EXPECT_GT(resets, 0);
    EXPECT_TRUE(r.completed);
    EXPECT_FALSE(CodeRepositoryFilling());
    EXPECT_EQ(db->GetTableValue("SELECT count(*) FROM QV_CODE_DUMP"), 2) << "the procedure and the function";
    // Once the refresh has ended the reset goes ahead.
    ASSERT_TRUE(ResetCodeRepository());
    db = CodeRepository();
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
    // The hook destroys the search thread, and with it the thread's own connection, before the
    // reset touches the file. It captures locals by reference, so it has to be removed before the
    // test ends.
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
    // A second reset with the hook removed: calls stays at 1.
    ASSERT_TRUE(ResetCodeRepository());
    EXPECT_EQ(calls, 1) << "a removed hook is not called";
}

} // namespace
} // namespace qv
