// Script and data export on its worker against the PostgreSQL test server: DDL scripts of a set
// of objects, INSERT scripts, a CSV export with its log, one file per object, and cancelling.
#include "assist/cache/AssistExport.h"
#include "assist/cache/FactoryQueries.h"
#include "db/DbHelpers.h"
#include "db/tests/DbTestEnv.h"
#include "foundation/MyFileIO.h"
#include "foundation/MySysUtils.h"
#include "assist/cache/tests/FactoryManager.h"
#include "exec/export/ExportOutput.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <stdexcept>

namespace qv {

namespace {
namespace fs = std::filesystem;

// Run in order by SetUp before every test, so a test may change the tables freely. The expected
// texts rest on these rows: t1 has ids 1 to 10, with a NULL note for the 5 even ids and "a,b" for
// the odd ones; its names hold an apostrophe (n'1) except id 3, which holds a non-ASCII letter. t2
// has 3 rows, so the two tables together give 13.
const wchar_t* const kFixture[] = {
    L"DROP SCHEMA IF EXISTS ex_cat CASCADE",
    L"CREATE SCHEMA ex_cat",
    L"CREATE TABLE ex_cat.t1 (id int PRIMARY KEY, name text, note text)",
    L"INSERT INTO ex_cat.t1 SELECT g, 'n''' || g, CASE WHEN g % 2 = 0 THEN NULL ELSE 'a,b' END FROM generate_series(1, "
    L"10) g",
    L"UPDATE ex_cat.t1 SET name = 'Z\u00fcrich' WHERE id = 3",
    L"CREATE TABLE ex_cat.t2 (k int)",
    L"INSERT INTO ex_cat.t2 SELECT g FROM generate_series(1, 3) g",
    L"CREATE TABLE ex_cat.t3 (k int)",
    L"INSERT INTO ex_cat.t3 SELECT g FROM generate_series(1, 600) g",
    L"CREATE VIEW ex_cat.v1 AS SELECT k FROM ex_cat.t2",
    L"CREATE FUNCTION ex_cat.f1(a int) RETURNS int LANGUAGE sql AS 'select a'",
    L"ANALYZE ex_cat.t1",
    L"ANALYZE ex_cat.t2",
    L"ANALYZE ex_cat.t3",
};

// The queries and preferences are static and shared by the suite; the manager, the folder and the
// collected results are new for each test. An export thread reports through the Events callbacks
// into these members, so it must end before the fixture does: the tests hold threads as locals and
// wait for them before reading results.
class Export : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(LoadFactoryQueriesFor(pref_, dbPostgre, queries_, view_)); }
    static void TearDownTestSuite() { queries_.clear(); }
    void SetUp() override {
        InstallExportOutput();
        pref_.ddlUtility = L"-"; // the DDL query: the same text on every platform
        // pref_ outlives a test, and the DDL test leaves its batch delimiter set to GO, so without
        // this line later tests would inherit it.
        pref_.batchDelim.clear();
        am = std::make_unique<TAssistManager>(&pref_);
        am->queryList = &view_;
        ASSERT_TRUE(Connected(*am, PgConnInfo()));
        ASSERT_TRUE(Executed(*am, kFixture));
        // Apart from any other run of these tests on the machine.
        dir_ = fs::temp_directory_path() / ("qv_export_" + std::to_string(std::random_device()()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs an export to its end and returns the messages it sent.
    std::vector<std::wstring> Run(TAssistExportThread& t) {
        // Nothing is cleared between runs: a second run in the same test adds to messages_ and
        // progress_, while summary_, warned_ and tmpText_ hold what the last finished export sent.
        t.Start();
        t.Wait();
        return messages_;
    }
    TExportEvents Events() {
        TExportEvents e;
        e.message = [this](const std::wstring& m, int) {
            std::lock_guard<std::mutex> g(mu_);
            messages_.push_back(m);
        };
        e.progress = [this](int pct, const std::wstring&) {
            std::lock_guard<std::mutex> g(mu_);
            progress_.push_back(pct);
        };
        e.finished = [this](const std::wstring& s, bool warn, const std::wstring& tmp) {
            summary_ = s;
            warned_ = warn;
            tmpText_ = tmp;
        };
        return e;
    }
    static std::wstring Read(const fs::path& p) {
        std::wstring t;
        // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot stand in a
        // function that returns one.
        EXPECT_TRUE(LoadFileText(p.wstring(), t)) << p;
        return t;
    }

    static inline std::vector<std::unique_ptr<TQueryPref>> queries_;
    static inline std::vector<TQueryPref*> view_;
    static inline TAssistPref pref_{nullptr};
    std::unique_ptr<TAssistManager> am;
    fs::path dir_;
    std::mutex mu_;
    std::vector<std::wstring> messages_;
    std::vector<int> progress_;
    std::wstring summary_, tmpText_;
    bool warned_ = false;
};

} // namespace

TEST_F(Export, DdlScriptOfSeveralObjectsWithAMissingOne) {
    const fs::path out = dir_ / "ddl.sql";
    fs::create_directories(dir_);
    ASSERT_TRUE(ReplaceFileText(out.wstring(), L"old text"));
    TExportFormat fmt;
    // Of the three names t9 does not exist: it leaves a note in the script, counts once in errCnt
    // and turns the summary into a warning, yet the object after it is still scripted.
    TAssistExportThread t(*am, kCmdScriptDdl, {L"ex_cat.v1", L"ex_cat.t9", L"ex_cat.f1"}, out.wstring(), false, fmt,
                          Events());
    Run(t);
    const std::wstring text = Read(out);
    EXPECT_NE(text.find(L"/* ex_cat.v1 */\r\n\r\nCREATE OR REPLACE VIEW ex_cat.v1 AS"), std::wstring::npos)
        << EncodeUtf8(text);
    EXPECT_NE(text.find(L"/* Object ex_cat.t9 not found */\r\n"), std::wstring::npos);
    EXPECT_NE(text.find(L"/* ex_cat.f1 */\r\n\r\nCREATE OR REPLACE FUNCTION ex_cat.f1(a integer)"), std::wstring::npos);
    EXPECT_EQ(text.find(L"old text"), std::wstring::npos);
    EXPECT_FALSE(fs::exists(dir_ / "ddl.sql.qvtmp"));
    EXPECT_EQ(summary_, L"Successfully scripted 2 objects;\r\n1 object not exported.");
    EXPECT_TRUE(warned_);
    EXPECT_EQ(t.errCnt, 1);
    bool okLine = false, failLine = false;
    for (const auto& m : messages_) {
        // StartsText takes the prefix first and the text second, EndsText the text first and the
        // suffix second. What stands between the parentheses is left open, so only the two ends of
        // the line are compared.
        okLine = okLine || (StartsText(L"Scripted out object ex_cat.v1 (", m) && EndsText(m, L") ... OK"));
        failLine = failLine || (StartsText(L"Scripted out object ex_cat.t9 (", m) && EndsText(m, L") ... Failed"));
    }
    EXPECT_TRUE(okLine);
    EXPECT_TRUE(failLine);
    ASSERT_FALSE(progress_.empty());
    EXPECT_EQ(progress_.back(), 100);

    // With a batch delimiter every block ends with it on its own line.
    pref_.batchDelim = L"GO";
    // The manager was built with a pointer to pref_, so the new delimiter reaches this run without
    // a new manager.
    TAssistExportThread g(*am, kCmdScriptDdl, {L"ex_cat.v1"}, out.wstring(), false, fmt, Events());
    Run(g);
    EXPECT_TRUE(EndsText(Read(out), L"\r\nGO\r\n")) << EncodeUtf8(Read(out));
}

TEST_F(Export, InsertScriptOneFileWithHeaderAndSummary) {
    const fs::path out = dir_ / "data.sql";
    TExportFormat fmt;
    fmt.dstDBType = dbPostgre;
    TAssistExportThread t(*am, kCmdScriptData, {L"ex_cat.t1", L"ex_cat.t2"}, out.wstring(), false, fmt, Events());
    Run(t);
    const std::wstring text = Read(out);
    EXPECT_TRUE(StartsText(L"/" + std::wstring(60, L'*') + L"\r\n * Generated by Quorvane ", text)) << EncodeUtf8(text);
    EXPECT_NE(
        text.find(L"\r\n * Source: \"ex_cat\".\"t1\", \"ex_cat\".\"t2\"\r\n " + std::wstring(60, L'*') + L"/\r\n"),
        std::wstring::npos)
        << EncodeUtf8(text);
    // The statements are the grid's INSERT script in the destination's literals.
    EXPECT_NE(
        text.find(L"/* Inserting ex_cat.t1 data... */\r\nINSERT INTO \"ex_cat\".\"t1\"(\"id\",\"name\",\"note\")\r\n"
                  L"VALUES(1,"),
        std::wstring::npos)
        << EncodeUtf8(text);
    EXPECT_NE(text.find(L"VALUES(2,"), std::wstring::npos);
    EXPECT_NE(text.find(L"VALUES(3,"), std::wstring::npos) << EncodeUtf8(text);
    EXPECT_NE(text.find(L"\r\n/* Inserted 10 rows */\r\n"), std::wstring::npos);
    EXPECT_NE(text.find(L"\r\n/* Inserted 3 rows */\r\n"), std::wstring::npos);
    EXPECT_TRUE(EndsText(text, L"/* Successfully inserted 13 rows in 2 tables. */\r\n")) << EncodeUtf8(text);
    EXPECT_EQ(summary_, L"Successfully scripted 13 rows in 2 tables.");
    EXPECT_FALSE(warned_);

    // The script runs back into the tables it came from.
    ASSERT_TRUE(am->dbm->ExecNonQuery(L"TRUNCATE ex_cat.t1, ex_cat.t2"));
    // The tables were emptied just before, since t1's primary key would refuse ids 1 to 10 a
    // second time.
    ASSERT_TRUE(ExecScript(*am->dbm, text, L"", {})) << EncodeUtf8(am->dbm->lastError);
    bool ok = false;
    // The even ids 2, 4, 6, 8 and 10 had a NULL note; a NULL scripted as an empty text would make
    // this count less than 5.
    EXPECT_EQ(TrimStr(ExecQueryText(*am->dbm, L"SELECT count(*) FROM ex_cat.t1 WHERE note IS NULL", &ok)), L"5");
}

// A data script for another kind of server makes each table first, in that server's types, so
// it runs on an empty database there (MariaDB); for the connection's own kind it holds rows only.
TEST_F(Export, AScriptForAnotherServerCreatesItsTablesThere) {
    const fs::path out = dir_ / "my.sql";
    TExportFormat fmt;
    fmt.dstDBType = dbMySql;
    TAssistExportThread t(*am, kCmdScriptData, {L"ex_cat.t1"}, out.wstring(), false, fmt, Events());
    Run(t);
    const std::wstring text = Read(out);
    const size_t create = text.find(L"/* Inserting ex_cat.t1 data... */\r\nCREATE TABLE `ex_cat`.`t1` (\r\n\t`id` ");
    const size_t insert = text.find(L"\r\n);\r\n\r\nINSERT INTO `ex_cat`.`t1`(`id`,`name`,`note`)");
    ASSERT_NE(create, std::wstring::npos) << EncodeUtf8(text);
    ASSERT_NE(insert, std::wstring::npos) << EncodeUtf8(text);
    EXPECT_LT(create, insert);
    EXPECT_EQ(text.find(L"CREATE TABLE", insert), std::wstring::npos) << "one table, one CREATE";
    EXPECT_EQ(text.find(L"`note` text NOT NULL"), std::wstring::npos) << "a nullable column takes NULL there too";

    TFactoryManager my;
    ASSERT_TRUE(my.Connect(dbMySql, MyConnInfo()));
    // The source's schema name becomes the database name in the script's table names, so an empty
    // database called ex_cat is made before the script runs.
    ASSERT_TRUE(
        Executed(*my.am, std::vector<std::wstring>{L"DROP DATABASE IF EXISTS ex_cat", L"CREATE DATABASE ex_cat"}));
    EXPECT_TRUE(ExecScript(*my.am->dbm, text, L"", {})) << EncodeUtf8(my.am->dbm->lastError) << "\n"
                                                        << EncodeUtf8(text);
    bool ok = false;
    EXPECT_EQ(TrimStr(ExecQueryText(*my.am->dbm, L"SELECT count(*) FROM ex_cat.t1 WHERE note IS NULL", &ok)), L"5");
    // Id 3 shows that a non-ASCII letter survives the file, the reading back and the other server.
    EXPECT_EQ(TrimStr(ExecQueryText(*my.am->dbm, L"SELECT name FROM ex_cat.t1 WHERE id = 3", &ok)), L"Z\u00fcrich");
    (void)my.am->dbm->ExecNonQuery(L"DROP DATABASE ex_cat");

    // The connection's own kind: no CREATE TABLE.
    fmt.dstDBType = dbPostgre;
    TAssistExportThread same(*am, kCmdScriptData, {L"ex_cat.t1"}, out.wstring(), false, fmt, Events());
    Run(same);
    EXPECT_EQ(Read(out).find(L"CREATE TABLE"), std::wstring::npos);
}

TEST_F(Export, CsvPerObjectWithLogAndAFailedTable) {
    TExportFormat fmt;
    // With singleFile off the target names a folder: each exported table gets its own file in it,
    // and the log is written beside the folder as csv.log.
    fmt.singleFile = false;
    fmt.saveLog = true;
    fmt.incHeader = true;
    const fs::path out = dir_ / "csv";
    TAssistExportThread t(*am, kCmdExportData, {L"ex_cat.t1", L"ex_cat.t2", L"ex_cat.nope"}, out.wstring(), false, fmt,
                          Events());
    Run(t);
    // In row 1 the comma of "a,b" is inside quotes and splits nothing; row 2 has a NULL note, so
    // its line ends right after the second comma.
    const std::wstring t1 = Read(out / "ex_cat.t1.csv");
    // Every value enclosed, the quote doubled inside; NULL as the (empty) NULL text outside the
    // quotes, so that a reader tells it from an empty text.
    EXPECT_TRUE(StartsText(L"\"id\",\"name\",\"note\"\r\n\"1\",\"n'1\",\"a,b\"\r\n\"2\",\"n'2\",\r\n", t1))
        << EncodeUtf8(t1);
    EXPECT_EQ(Read(out / "ex_cat.t2.csv"), L"\"k\"\r\n\"1\"\r\n\"2\"\r\n\"3\"\r\n");
    EXPECT_FALSE(fs::exists(out / "ex_cat.nope.csv"));
    const std::wstring log = Read(dir_ / "csv.log");
    EXPECT_TRUE(StartsText(L"Begin scripting at ", log)) << EncodeUtf8(log);
    EXPECT_NE(log.find(L"\r\nScripted out 10 rows from table ex_cat.t1 ("), std::wstring::npos) << EncodeUtf8(log);
    EXPECT_NE(log.find(L"\r\nScripted out 3 rows from table ex_cat.t2 ("), std::wstring::npos);
    EXPECT_NE(log.find(L"\r\nScripted out from table ex_cat.nope failed\r\n"), std::wstring::npos);
    EXPECT_NE(log.find(L"\r\nEnd scripting at "), std::wstring::npos);
    EXPECT_EQ(summary_, L"Successfully scripted 13 rows in 2 tables;\r\n1 table failed, see \"" +
                            (dir_ / "csv.log").wstring() + L"\" log file for details.");
}

TEST_F(Export, CancelDuringTheFirstTableSkipsItAndTheRest) {
    TExportFormat fmt;
    fmt.dstDBType = dbPostgre;
    const fs::path out = dir_ / "cancel.sql";
    ASSERT_TRUE(ReplaceFileText(out.wstring(), L"previous"));
    TAssistExportThread t(*am, kCmdScriptData, {L"ex_cat.t3", L"ex_cat.t1", L"ex_cat.t2", L"ex_cat.t1", L"ex_cat.t2"},
                          out.wstring(), false, fmt, Events());
    // Cancel is called from the worker's own row report, so it lands while the first table is in
    // progress. The callback is set before Run starts the thread.
    t.onRows = [&](int, int64_t) { t.Cancel(); };
    Run(t);
    // The interrupted table counts as skipped along with the four after it, 1 + 4 = 5; a repeated
    // name counts each time it is listed.
    EXPECT_EQ(t.skipCnt, 5);
    EXPECT_TRUE(StartsText(L"Operation cancelled.\r\nScripted 0 rows in 0 tables; 5 objects skipped.", summary_))
        << EncodeUtf8(summary_);
    EXPECT_TRUE(warned_);
    // The file holds the header and no part of the cancelled table.
    const std::wstring text = Read(out);
    EXPECT_EQ(text.find(L"INSERT INTO"), std::wstring::npos);
    EXPECT_EQ(text.find(L"previous"), std::wstring::npos);

    // A DDL export cancelled after its first object.
    TAssistExportThread* running = nullptr;
    int seen = 0;
    TExportEvents ev = Events();
    // The callback needs the thread but is itself an argument of the thread's constructor, so it
    // goes through a pointer that is set before Start. It takes the place of the message handler
    // from Events, while finished still fills summary_.
    ev.message = [&](const std::wstring& m, int) {
        // The line is sent once an object is done, so the first counts as scripted and the other 4
        // of 5 as skipped. seen goes up only for such lines, so Cancel is called once.
        if (StartsText(L"Scripted out object", m) && ++seen == 1) running->Cancel();
    };
    TAssistExportThread d(*am, kCmdScriptDdl, {L"ex_cat.v1", L"ex_cat.f1", L"ex_cat.v1", L"ex_cat.f1", L"ex_cat.v1"},
                          out.wstring(), false, fmt, ev);
    running = &d;
    d.Start();
    d.Wait();
    EXPECT_EQ(summary_, L"Successfully scripted 1 object;\r\n4 objects skipped.");
}

// A failure of any kind on the worker ends the export with its summary instead of ending the
// process: the message of a std::exception, and a plain text for anything else.
TEST_F(Export, AFailureOfAnyTypeOnTheWorkerEndsTheExport) {
    struct Case {
        const char* name;
        std::function<void()> fail;
        const wchar_t* summary;
    };
    const Case cases[] = {
        {"std::exception", [] { throw std::runtime_error("disk gone"); }, L"Export failed: disk gone"},
        {"int", [] { throw 42; }, L"Export failed: unknown exception"},
    };
    TExportFormat fmt;
    fmt.dstDBType = dbPostgre;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied so that a run that sends no summary shows an empty text rather than the one from
        // the case before.
        summary_.clear();
        TAssistExportThread t(*am, kCmdScriptData, {L"ex_cat.t2"}, (dir_ / "fail.sql").wstring(), false, fmt, Events());
        // onRows is called on the worker, so the exception is thrown there and not in the test's
        // thread. Capturing c by reference holds because the thread object dies within the same
        // turn of the loop.
        t.onRows = [&](int, int64_t) { c.fail(); };
        Run(t);
        EXPECT_EQ(summary_, c.summary);
        EXPECT_TRUE(warned_);
        EXPECT_EQ(t.errCnt, 1);
    }
}

TEST_F(Export, TemporaryOutputIsHandedBackAndRemoved) {
    TExportFormat fmt;
    fmt.outToPane = true;
    std::wstring path;
    {
        // No target path is given: the constructor picks a temporary file and sets fileName and
        // isTmp before the thread starts.
        TAssistExportThread t(*am, kCmdScriptDdl, {L"ex_cat.v1"}, L"", false, fmt, Events());
        path = t.fileName;
        ASSERT_FALSE(path.empty());
        EXPECT_TRUE(t.isTmp);
        Run(t);
        EXPECT_TRUE(StartsText(L"/* ex_cat.v1 */", tmpText_)) << EncodeUtf8(tmpText_);
    }
    // The inner block has destroyed the thread object by now, and its temporary file must be gone
    // too; path is a copy, so it can still be checked.
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(Export, TheDialogChoosesWhatStarts) {
    // ExportDialog returns a reference to a hook that outlives the test. With none set,
    // ExportScript sends one message and returns null.
    ExportDialog() = nullptr;
    EXPECT_EQ(ExportScript(*am, kCmdScriptDdl, L"t1", otTable, false, {}, Events()), nullptr);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], L"The export dialog is not available.");
    std::wstring offered;
    std::wstring target = (dir_ / "per-object").wstring();
    // Plays the user: fills in the objects, the path and the format, and returns true to start. It
    // captures locals by reference, so a later change of target takes effect here, and the hook
    // must be reset before those locals go.
    ExportDialog() = [&](TAssistManager&, int, const std::wstring& tbl, TObjType, std::vector<std::wstring>& objs,
                         std::wstring& path, TExportFormat& fmt) {
        offered = tbl;
        objs = {L"ex_cat.t2"};
        path = target;
        fmt.singleFile = false;
        return true;
    };
    // The thread comes back already started, so only Wait is called.
    auto t = ExportScript(*am, kCmdScriptData, L"ex_cat.t2", otTable, false, {}, Events());
    ASSERT_NE(t, nullptr);
    t->Wait();
    EXPECT_EQ(offered, L"ex_cat.t2");
    const std::wstring text = Read(dir_ / "per-object" / "ex_cat.t2.sql");
    EXPECT_NE(text.find(L" * Source: \"ex_cat\".\"t2\"\r\n"), std::wstring::npos) << EncodeUtf8(text);
    EXPECT_NE(text.find(L"INSERT INTO \"ex_cat\".\"t2\"(\"k\")\r\nVALUES(3);"), std::wstring::npos);
    // A folder that cannot be made: nothing starts.
    ASSERT_TRUE(ReplaceFileText((dir_ / "plain").wstring(), L"x"));
    // plain is a regular file, so no folder can be made under it; the dialog set above hands out
    // this new path.
    target = (dir_ / "plain" / "sub").wstring();
    // The export above has added its own messages, which would spoil the count of one.
    messages_.clear();
    EXPECT_EQ(ExportScript(*am, kCmdScriptData, L"", otTable, false, {}, Events()), nullptr);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], L"Failed to create directory " + target + L".");
    ExportDialog() = nullptr;
}

TEST_F(Export, TheTargetOptionGivesTheSettingsAndKeepsTheDialogsChoice) {
    // An option in the dialog's older lines still reads; what is written back is the settings text.
    std::wstring option = L"OutputFmt=TXT\r\nSingleFile=1\r\nDelimiter=|\r\n";
    TExportFormat seen;
    const std::wstring target = (dir_ / "from-option").wstring();
    ExportDialog() = [&](TAssistManager&, int, const std::wstring&, TObjType, std::vector<std::wstring>& objs,
                         std::wstring& path, TExportFormat& fmt) {
        // Taken before the dialog changes singleFile, so it is the format as read from the option.
        seen = fmt;
        objs = {L"ex_cat.t2"};
        path = target;
        fmt.singleFile = false;
        return true;
    };
    auto t = ExportScript(*am, kCmdScriptData, L"ex_cat.t2", otTable, false, option, Events());
    ASSERT_NE(t, nullptr);
    t->Wait();
    EXPECT_EQ(seen.outputFmt, efTXT);
    EXPECT_EQ(seen.valueSep, L'|');
    EXPECT_EQ(seen.dstDBType, dbPostgre);
    // Three lines went in and 15 line breaks come back, so a setting added on a line of its own
    // changes this number.
    EXPECT_EQ(std::count(option.begin(), option.end(), L'\n'), 15) << EncodeUtf8(option);
    EXPECT_EQ(ExportFormatFromText(option, dbPostgre).outputFmt, efTXT);
    EXPECT_EQ(ExportFormatFromText(option, dbPostgre).valueSep, L'|');
    // A cancelled dialog leaves the option as it was.
    const std::wstring before = option;
    ExportDialog() = [](TAssistManager&, int, const std::wstring&, TObjType, std::vector<std::wstring>&, std::wstring&,
                        TExportFormat& fmt) {
        // Changes the format and then declines: were the format written back regardless of the
        // answer, option would differ from before.
        fmt.saveLog = true;
        return false;
    };
    EXPECT_EQ(ExportScript(*am, kCmdScriptData, L"", otTable, false, option, Events()), nullptr);
    EXPECT_EQ(option, before);
    ExportDialog() = nullptr;
}

} // namespace qv
