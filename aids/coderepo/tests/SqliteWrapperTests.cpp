// The engine bound at run time and the wrapper over it, on our engine build.
#include <gtest/gtest.h>

#include <functional>

#include "aids/coderepo/SQLiteTable3.h"
#include "aids/coderepo/tests/RepoFixture.h"

namespace qv {
namespace {

// The order of these loads matters. Unloading first drops whatever an earlier test had bound, and
// both refused paths come before the good one, because once a library is bound a further call
// answers 0 without looking at its path. The answers told apart are 1 for a file that cannot be
// loaded, 2 for a library without the needed export and 0 for success.
TEST(SqliteBinding, LoadsOnceAndRefusesALibraryWithoutTheRankExport) {
    FreeSqliteLibrary();
    EXPECT_EQ(LoadSqliteLibrary(L"/nonexistent/folder/sqlite3x64.dll"), 1);
    // The plain SQLite build has the 34 standard entry points but not ours.
    EXPECT_EQ(LoadSqliteLibrary(DecodeUtf8(QV_PLAIN_SQLITE)), 2);
    EXPECT_FALSE(SqliteLibraryLoaded()) << "a rejected library is unloaded, so a later call tries anew";
    EXPECT_EQ(LoadSqliteLibrary(DecodeUtf8(QV_SQLITE_ENGINE)), 0);
    EXPECT_TRUE(SqliteLibraryLoaded());
    EXPECT_EQ(LoadSqliteLibrary(L"/nonexistent/again.dll"), 0) << "loaded before: nothing is done";
}

class SqliteWrapper : public TFreshDbTest {
protected:
    void SetUp() override { OpenFresh("wrapper", "w.db"); }
};

// The wrapper keeps a prepared statement per SQL text. Here the same text is run from the stop
// callback while the outer fetch is half way through it, so sharing one statement would rebind the
// outer query to 3 and restart its rows.
TEST_F(SqliteWrapper, AKeptStatementRunAgainWhileItsRowsAreReadGetsAFreshOneAndBothStayRight) {
    db->ExecSQL("CREATE TABLE t (i INTEGER PRIMARY KEY, s TEXT)");
    for (int i = 1; i <= 3; ++i) db->ExecSQL("INSERT INTO t VALUES (?, ?)", {int64_t(i), "v" + std::to_string(i)});
    const std::string sql = "SELECT i FROM t WHERE i >= ? ORDER BY i";
    std::vector<int64_t> inner;
    int64_t first = 0;
    ASSERT_TRUE(db->FindInteger(sql, {int64_t(1)}, first)); // now kept
    // The outer fetch asks stop before every further row; the same text runs inside it.
    const std::function<bool()> stop = [&] {
        int64_t v = 0;
        EXPECT_TRUE(db->FindInteger(sql, {int64_t(3)}, v));
        inner.push_back(v);
        return false;
    };
    auto outer = db->GetTable(sql, {int64_t(1)}, &stop);
    EXPECT_EQ(outer->Count(), 3u);
    // Stop is asked before each step: three steps give the rows 1, 2 and 3, and a fourth finds the
    // end, so the inner query ran four times.
    EXPECT_EQ(inner.size(), 4u);
    for (int64_t v : inner) EXPECT_EQ(v, 3);
    int64_t v = 0;
    EXPECT_TRUE(db->FindInteger(sql, {int64_t(2)}, v)) << "the kept statement is free again";
    EXPECT_EQ(v, 2);
    EXPECT_FALSE(db->FindInteger(sql, {int64_t(9)}, v)) << "no row: false";
    EXPECT_THROW(db->FindInteger("SELECT nope FROM t", {}, v), ESQLiteException);
}

TEST_F(SqliteWrapper, CellsReadByTheirDeclaredKind) {
    db->ExecSQL("CREATE TABLE t (i INTEGER, f REAL, s TEXT, b BLOB)");
    db->ExecSQL("INSERT INTO t VALUES (?, 2.5, ?, x'0102')", {int64_t(7), "h\xC3\xA9"});
    db->ExecSQL("INSERT INTO t VALUES (NULL, NULL, NULL, NULL)");
    auto t = db->GetTable("SELECT i, f, s, b, count(*) OVER () AS n FROM t ORDER BY rowid");
    ASSERT_EQ(t->Count(), 2u);
    EXPECT_EQ(t->FieldAsInteger(0), 7);
    EXPECT_DOUBLE_EQ(t->FieldAsDouble(1), 2.5);
    // Reading a REAL column as an integer is allowed and cuts the fraction, 2.5 to 2, while a text
    // column read as an integer throws below.
    EXPECT_EQ(t->FieldAsInteger(1), 2);
    EXPECT_EQ(t->FieldAsString(2), "h\xC3\xA9");
    EXPECT_EQ(t->FieldAsBlobText(3), std::string("\x01\x02"));
    EXPECT_EQ(t->fColTypes[4], 1) << "a count expression is an integer column";
    EXPECT_THROW(t->FieldAsInteger(2), ESQLiteException);
    EXPECT_THROW(t->FieldAsBlob(0), ESQLiteException);
    EXPECT_EQ(t->GetFieldByName("S"), t->GetFieldByName("s"));
    ASSERT_TRUE(t->Next());
    // A NULL cell does not throw: it reads as 0, 0.0, an empty string or a null blob pointer,
    // depending on the getter, so FieldIsNull is what tells it from a real zero.
    for (int c = 0; c < 4; ++c) EXPECT_TRUE(t->FieldIsNull(c)) << c;
    EXPECT_EQ(t->FieldAsInteger(0), 0);
    EXPECT_EQ(t->FieldAsDouble(1), 0.0);
    EXPECT_EQ(t->FieldAsString(2), "");
    EXPECT_EQ(t->GetFields(0), "0");
    EXPECT_EQ(t->GetFields(2), "");
    EXPECT_EQ(t->FieldAsBlob(3), nullptr);
    EXPECT_FALSE(t->Next());
    // The failed Next above left the table behind its last row, where reading a cell throws
    // instead of returning the last values.
    try {
        t->FieldAsString(0);
        ADD_FAILURE() << "no error at the end";
    } catch (const ESQLiteException& e) {
        EXPECT_STREQ(e.what(), "Table is at End of File");
    }
    // The end is no dead state. MoveFirst goes back to row 0, MoveLast to row 1, one Previous
    // returns to row 0 and the second has nowhere to go.
    EXPECT_TRUE(t->MoveFirst());
    EXPECT_TRUE(t->MoveLast());
    EXPECT_TRUE(t->Previous());
    EXPECT_FALSE(t->Previous());
}

TEST_F(SqliteWrapper, EmptyResultsAndEngineErrorsSayWhatFailed) {
    db->ExecSQL("CREATE TABLE t (a INTEGER)");
    auto t = db->GetTable("SELECT a FROM t");
    EXPECT_EQ(t->Count(), 0u);
    EXPECT_TRUE(t->EOF_());
    EXPECT_FALSE(t->MoveFirst());
    try {
        // Looking up a field of an empty result throws even though the query names that column,
        // and the message says that the dataset was empty.
        t->GetFieldIndex("a");
        ADD_FAILURE();
    } catch (const ESQLiteException& e) {
        EXPECT_STREQ(e.what(), "Field a Not found. Empty dataset");
    }
    try {
        db->ExecSQL("INSERT INTO nowhere VALUES (1)");
        ADD_FAILURE();
    } catch (const ESQLiteException& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Error executing SQL \"INSERT INTO nowhere VALUES (1)\" : no such table: nowhere");
    }
    // Table names are compared without regard to case, and a quote in the name is taken as part of
    // the name, not as SQL.
    EXPECT_TRUE(db->TableExists("T"));
    EXPECT_FALSE(db->TableExists("t' OR '1'='1"));
}

// The refused second BeginTransaction leaves the first one open, so the insert belongs to it.
// Closing the connection without a commit must undo that insert, which a new connection to the
// same file then confirms with a count of 0.
TEST_F(SqliteWrapper, AnOpenTransactionIsRolledBackWhenTheDatabaseCloses) {
    db->ExecSQL("CREATE TABLE t (a INTEGER)");
    db->BeginTransaction();
    EXPECT_THROW(db->BeginTransaction(), ESQLiteException);
    db->ExecSQL("INSERT INTO t VALUES (1)");
    db.reset();
    TSQLiteDatabase again(file_);
    EXPECT_EQ(again.GetTableValue("SELECT count(*) FROM t"), 0);
}

// The word "common" is in all three rows and "rare" in one. The weights 0.0 and 1.0 follow the
// column order, so a hit in name counts nothing and a hit in body counts fully. Row b precedes c
// because it holds "common" three times against once.
TEST_F(SqliteWrapper, EveryConnectionRanksFullTextMatchesByRarityOfTheWords) {
    db->ExecSQL("CREATE VIRTUAL TABLE d USING FTS4(name, body)");
    db->ExecSQL("INSERT INTO d VALUES ('a', 'common common rare')");
    db->ExecSQL("INSERT INTO d VALUES ('b', 'common common common')");
    db->ExecSQL("INSERT INTO d VALUES ('c', 'common')");
    auto t = db->GetTable("SELECT name FROM d WHERE d MATCH ? ORDER BY rank(matchinfo(d), 0.0, 1.0) DESC",
                          {"common OR rare"});
    ASSERT_EQ(t->Count(), 3u);
    EXPECT_EQ(t->FieldAsString(0), "a") << "the only row with the rare word ranks first";
    t->Next();
    EXPECT_EQ(t->FieldAsString(0), "b");
    EXPECT_THROW(db->GetTable("SELECT rank(x'0500000005000000') FROM d"), ESQLiteException)
        << "a blob that is no matchinfo";
}

} // namespace
} // namespace qv
