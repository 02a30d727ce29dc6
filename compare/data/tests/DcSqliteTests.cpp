// The data compare on two SQLite files through the ODBC driver: the four counts against an
// independent count by EXCEPT queries (the sqlite3 program), synchronisation by statements and by
// the script after which sqldiff finds nothing, the result file read back with pugixml, the
// options as a table of cases, the row limit that must not make rows one-sided, keys the server
// returns in another order than ours, and the command-line run's codes. Native only: sqlite3
// and sqldiff are the judges.
#ifndef _WIN32
#include "assist/cache/tests/FactoryManager.h"
#include "compare/data/DataCompare.h"
#include "db/DbHelpers.h"
#include "db/tests/SqliteFile.h"
#include "foundation/MyFileIO.h"

#include <pugixml.hpp>

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace qv {

namespace {
namespace fs = std::filesystem;

// Runs the command through the shell and returns what it printed on standard output; standard
// error is not captured. The status is the raw value from pclose, 0 when the command exited with
// code 0, and it is written only if the pipe could be opened.
std::string Shell(const std::string& cmd, int* status = nullptr) {
    std::string out;
    if (std::FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        // pclose waits for the command to end, so a database it changed is complete before the
        // caller goes on.
        const int rc = ::pclose(p);
        if (status) *status = rc;
    }
    return out;
}

// Rows 1..600 on both sides; the destination differs in names, floats, blobs and time stamps,
// lacks some rows and has some of its own.
const char* kSource = R"(
CREATE TABLE items(id INTEGER PRIMARY KEY, name TEXT, ts TEXT, f REAL, b BLOB);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600)
INSERT INTO items SELECT i, 'name ' || i, '2024-01-02 03:04:05.' || printf('%06d', i), i / 8.0, randomblob(8) FROM n;
UPDATE items SET f = 0.1 WHERE id = 5;
UPDATE items SET b = x'00ff00' WHERE id = 6;
UPDATE items SET name = 'Ä€😀 "<&>' WHERE id = 7;
CREATE TABLE codes(code TEXT PRIMARY KEY, v INTEGER) WITHOUT ROWID;
INSERT INTO codes VALUES ('a', 1), ('B', 2), ('Z', 3), ('é', 4), ('ab', 5);
CREATE TABLE opts(id INTEGER PRIMARY KEY, v TEXT, w BLOB);
INSERT INTO opts VALUES (1, 'abc ', x'01'), (2, '', x'01'), (3, 'ABC', x'01'), (4, NULL, x'01'), (5, 'x', x'02');
CREATE TABLE Mixed(k BLOB PRIMARY KEY, v INTEGER);
INSERT INTO Mixed VALUES (9, 1), (10, 2), ('a', 3);
CREATE TABLE src_only(id INTEGER PRIMARY KEY);
)";
// The blob b is NULL in each generated row here while the source holds a value, so every items id
// present on both sides differs. In codes, 'a' and 'é' are equal, 'B' differs (2 against 20), 'Z'
// and 'ab' are source-only and 'b' is destination-only. 'B' and 'b' are different keys because
// SQLite compares text by its bytes by default. A BLOB column converts nothing, so Mixed keeps 9
// and 10 as integers beside the text 'a'.
const char* kDest = R"(
CREATE TABLE items(id INTEGER PRIMARY KEY, name TEXT, ts TEXT, f REAL, b BLOB);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600)
INSERT INTO items SELECT i, 'name ' || i, '2024-01-02 03:04:05.' || printf('%06d', i), i / 8.0, NULL FROM n;
CREATE TABLE codes(code TEXT PRIMARY KEY, v INTEGER) WITHOUT ROWID;
INSERT INTO codes VALUES ('a', 1), ('B', 20), ('é', 4), ('b', 6);
CREATE TABLE opts(id INTEGER PRIMARY KEY, v TEXT, w BLOB);
INSERT INTO opts VALUES (1, 'abc', x'01'), (2, NULL, x'01'), (3, 'abc', x'01'), (4, NULL, x'01'), (5, 'x', x'03');
CREATE TABLE Mixed(k BLOB PRIMARY KEY, v INTEGER);
INSERT INTO Mixed VALUES (9, 1), (10, 2), ('a', 3);
CREATE TABLE dst_only(id INTEGER PRIMARY KEY);
)";

// Each test gets two fresh database files. The comparator reaches them through ODBC, while the
// expected values come from the sqlite3 program, so the two results are reached independently. The
// collected log is attached to failure messages.
class DcSqlite : public ::testing::Test {
protected:
    // The statements run on the destination at the end remove the 12 ids 50, 100 ... 600 and add
    // 1001 and 1002, which leaves 588 shared ids in items. They rename the 15 ids 1, 41 ... 561,
    // and id 3 loses its last microseconds (.000003 becomes .000000), a difference that shows only
    // if fractions of a second are compared in full.
    void SetUp() override {
        // A fatal failure in SetUp keeps googletest from running the test body, so a shell without
        // the ODBC settings gives this one message instead of a row of failed connections.
        ASSERT_NE(std::getenv("ODBCSYSINI"), nullptr) << "run scripts/servers.sh start and source build/servers/env.sh";
        std::setlocale(LC_CTYPE, "");
        dir = fs::path(testing::TempDir()) / "qv_dc_sqlite";
        // A database left by an earlier run would make the CREATE TABLE statements fail, so the
        // folder is emptied first.
        fs::remove_all(dir);
        fs::create_directories(dir);
        src = Make("src.db", kSource);
        dst = Make("dst.db", kDest);
        // Rows the destination lacks and rows of its own, a changed name and a changed stamp.
        Sql(dst,
            "DELETE FROM items WHERE id % 50 = 0; INSERT INTO items VALUES (1001, 'own', NULL, 1, NULL), "
            "(1002, 'own', NULL, 2, NULL); UPDATE items SET name = 'other' WHERE id % 40 = 1; "
            "UPDATE items SET ts = '2024-01-02 03:04:05.000000' WHERE id = 3;");
    }
    // Builds a database by feeding the script to sqlite3 from a file. The script holds both kinds
    // of quotes, which would not survive being placed on a shell command line. The path is
    // returned even when sqlite3 reports an error; the failed expectation then names the file.
    std::string Make(const char* name, const char* sql) {
        const std::string file = (dir / name).string();
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the script before sqlite3 reads it.
        std::ofstream(dir / (std::string(name) + ".sql")) << sql;
        int status = 0;
        Shell("sqlite3 '" + file + "' < '" + (dir / (std::string(name) + ".sql")).string() + "' >&2", &status);
        EXPECT_EQ(status, 0) << name;
        return file;
    }
    // The statement stands between double quotes on the shell's command line, so it may hold
    // single quotes but no double quotes, dollar signs or backticks.
    static std::string Sql(const std::string& file, const std::string& sql) {
        return Shell("sqlite3 '" + file + "' \"" + sql + "\"");
    }
    // matched, different, source-only, destination-only of a table by EXCEPT queries.
    std::array<int, 4> Oracle(const std::string& table, const std::string& key) {
        // Attaching the destination lets one sqlite3 process query both files, the source as main
        // and the destination as d.
        const std::string a = "ATTACH '" + dst + "' AS d; ";
        // std::stoi stops at the newline after the number and throws if the query printed nothing,
        // so a failed query cannot pass for a count of 0.
        auto n = [&](const std::string& q) { return std::stoi(Sql(src, a + q)); };
        const std::string t = "main." + table, u = "d." + table;
        // This counts shared keys whatever the other columns hold; the key has to be unique for it
        // to be a count of row pairs.
        const int both = n("SELECT count(*) FROM " + t + " WHERE " + key + " IN (SELECT " + key + " FROM " + u + ")");
        // INTERSECT compares whole rows and takes two NULLs as equal, unlike the = operator.
        const int equal = n("SELECT count(*) FROM (SELECT * FROM " + t + " INTERSECT SELECT * FROM " + u + ")");
        const int so =
            n("SELECT count(*) FROM (SELECT " + key + " FROM " + t + " EXCEPT SELECT " + key + " FROM " + u + ")");
        const int dO =
            n("SELECT count(*) FROM (SELECT " + key + " FROM " + u + " EXCEPT SELECT " + key + " FROM " + t + ")");
        // A shared key whose row is not equal is a different one: codes shares a, B and é, of
        // which two rows are equal, so the result is 2, 3 - 2 = 1, 2 and 1.
        return {equal, both - equal, so, dO};
    }
    // The parameters hold bare pointers to the managers owned by s and d. The tests declare this
    // before the comparator, so the connections are destroyed after it.
    struct TSides {
        TFactoryManager s, d;
        TComparatorParams params;
    };
    // A table name narrows the pairing to that one table on both sides; without it the whole
    // schema main is paired. The assertions leave only this helper when they fail, not the calling
    // test.
    void Open(TSides& x, const std::wstring& table = L"") {
        ASSERT_TRUE(x.s.Connect(dbSqlite, SqliteFileConnInfo(src)));
        ASSERT_TRUE(x.d.Connect(dbSqlite, SqliteFileConnInfo(dst)));
        x.params.Src = {x.s.am.get(), L"src", L"", L"main", table};
        x.params.Dst = {x.d.am.get(), L"dst", L"", L"main", table};
    }
    // Finds a pair by its source name, so a table that exists only in the destination is never
    // found. The pointer belongs to the comparator's list.
    TCmdTableMap* Pair(TDataComparator& cmp, const std::wstring& name) {
        for (auto& m : cmp.items)
            if (m->Src && m->Src->Name == name) return m.get();
        return nullptr;
    }
    std::vector<std::wstring> log;
    // The callback keeps a pointer to the fixture, so the sink must not outlive the test.
    TDcSink Sink() {
        return {[this](const std::wstring& t, int) { log.push_back(t); }, nullptr};
    }
    std::string Log() const {
        std::string s;
        for (const auto& l : log) s += EncodeUtf8(l) + "\n";
        return s;
    }
    // Calls Execute directly instead of starting a thread, so the counts can be read as soon as
    // this returns. The stop flag stays false, and the run goes to its end.
    void Compare(TDataComparator& cmp) {
        std::atomic<bool> stop{false};
        TSpeedupScanThread t(Sink(), &stop);
        t.Init(cmp);
        t.Execute();
    }
    fs::path dir;
    std::string src, dst;
};

// The order is the one Oracle returns, so the two arrays can be compared as they are.
std::array<int, 4> Counts(const TCmdTableMap& m) {
    const auto& h = m.DataMapHolder;
    return {h.MatchCount(), h.DiffCount(), h.SrcCount(), h.DstCount()};
}

} // namespace

TEST_F(DcSqlite, CountsAgreeWithExceptAndTheStatementsMakeTheFilesEqual) {
    // The expected counts are taken first, because the synchronisation further down changes the
    // destination they are computed from.
    const auto itemsOracle = Oracle("items", "id"), codesOracle = Oracle("codes", "code");
    {
        // The inner block ends the connections before sqldiff opens the files.
        TSides x;
        Open(x);
        TDataComparator cmp;
        cmp.DoMapObjects(x.params);
        ASSERT_NE(Pair(cmp, L"items"), nullptr);
        EXPECT_EQ(Pair(cmp, L"src_only")->MapState(), mapSrc);
        Compare(cmp);
        TCmdTableMap& items = *Pair(cmp, L"items");
        ASSERT_TRUE(items.IsCompared) << Log();
        EXPECT_EQ(Counts(items), itemsOracle) << Log();
        EXPECT_EQ(Counts(*Pair(cmp, L"codes")), codesOracle) << Log();
        // Guards the test data: without differing rows the agreement above would prove little.
        EXPECT_GT(itemsOracle[1], 10);
        std::atomic<bool> stop{false};
        TSyncDataThread sync(Sink(), &stop);
        // With no script name the statements go to the destination itself; the result is above
        // zero when there is something to synchronise.
        EXPECT_GT(sync.Init(cmp, L""), 0);
        Pair(cmp, L"opts")->IsToSync = false;
        Pair(cmp, L"Mixed")->IsToSync = false;
        sync.Execute();
        EXPECT_EQ(sync.failedTables, 0) << Log();
    }
    // sqldiff prints the statements that would turn its first file into its second, so no output
    // means the table is equal on both sides.
    for (const char* t : {"items", "codes"})
        EXPECT_EQ(Shell("sqldiff --table " + std::string(t) + " '" + dst + "' '" + src + "'"), "") << t << "\n"
                                                                                                   << Log();
}

TEST_F(DcSqlite, TheScriptRunGivesTheSameAndTheResultFileReadsBack) {
    const std::wstring script = DecodeUtf8((dir / "sync.sql").string()), xml = DecodeUtf8((dir / "diff.xml").string());
    {
        TSides x;
        Open(x);
        TDataComparator cmp;
        cmp.DoMapObjects(x.params);
        Compare(cmp);
        // The result file has to be written from the compared state, before the synchronisation;
        // an empty text means success.
        EXPECT_EQ(cmp.SaveResultToXml(xml, x.params), L"");
        // Keeps the script to the two tables checked below. The test for Src skips dst_only, whose
        // pair has no source table to ask for a name.
        for (auto& m : cmp.items)
            if (m->Src && m->Src->Name != L"items" && m->Src->Name != L"codes") m->IsToSync = false;
        std::atomic<bool> stop{false};
        TSyncDataThread sync(Sink(), &stop);
        EXPECT_GT(sync.Init(cmp, script), 0);
        sync.Execute();
        EXPECT_EQ(sync.scriptError, L"") << Log();
    }
    // UTF-16 with its mark, a heading a table; nothing was executed yet.
    std::ifstream in(dir / "sync.sql", std::ios::binary);
    // The extra parentheses keep this from being parsed as the declaration of a function.
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(uint8_t(bytes[0]), 0xFF);
    EXPECT_EQ(uint8_t(bytes[1]), 0xFE);
    // Halving the bytes gives the UTF-16 units and the 1 taken off is the mark: 10 bytes hold 4
    // units of text.
    std::u16string u16(bytes.size() / 2 - 1, u' ');
    std::memcpy(u16.data(), bytes.data() + 2, u16.size() * 2);
    // Each unit becomes one wchar_t, so a character beyond U+FFFF, such as the emoji in the name
    // of row 7, arrives here as two surrogates.
    const std::string text = EncodeUtf8(std::wstring(u16.begin(), u16.end()));
    EXPECT_NE(text.find("/*   main.items   */\r\n\r\n"), std::string::npos) << text.substr(0, 400);
    EXPECT_NE(text.find("/*   main.codes   */"), std::string::npos);
    // The destination must still differ here, which shows that the script run wrote a file and
    // left the database alone.
    EXPECT_NE(Shell("sqldiff --table items '" + dst + "' '" + src + "'"), "");
    std::ofstream(dir / "sync8.sql") << text;
    int status = 0;
    // With -bail sqlite3 stops at the first failing statement and returns a non-zero code, so a
    // bad statement in the script is noticed here.
    Shell("sqlite3 -bail '" + dst + "' < '" + (dir / "sync8.sql").string() + "' >&2", &status);
    EXPECT_EQ(status, 0);
    for (const char* t : {"items", "codes"})
        EXPECT_EQ(Shell("sqldiff --table " + std::string(t) + " '" + dst + "' '" + src + "'"), "") << t;

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((dir / "diff.xml").c_str()));
    auto root = doc.child("root");
    // pugixml returns an empty node or attribute for a name it does not find, so an absent element
    // fails the comparison instead of crashing.
    EXPECT_STREQ(root.attribute("generator").value(), "Quorvane");
    EXPECT_STREQ(root.child("targets").child("src").attribute("server").value(), "src");
    EXPECT_STREQ(root.child("targets").child("dst").attribute("schema").value(), "main");
    std::map<std::string, int> rows;
    for (auto t : root.children("table"))
        for (auto r = t.child("row"); r; r = r.next_sibling("row")) ++rows[t.attribute("name").value()];
    const auto items = Oracle("items", "id");
    (void)items;
    EXPECT_GT(rows["items"], 10);
    EXPECT_EQ(rows["codes"], 1); // B 2 against B 20
    // The exact bytes of the head and of one row.
    std::ifstream x(dir / "diff.xml", std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(x)), {});
    EXPECT_EQ(file.substr(0, file.find("\t<table")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<root generator=\"Quorvane\" version=\"" QV_DC_VERSION
              "\">\r\n\t<targets>\r\n\t\t<src server=\"src\" database=\"\" schema=\"main\"/>\r\n\t\t<dst "
              "server=\"dst\" database=\"\" schema=\"main\"/>\r\n\t</targets>\r\n");
    EXPECT_NE(file.find("\t<table src_schema=\"main\" dst_schema=\"main\" name=\"codes\">\r\n\t\t<row src_code=\"B\" "
                        "dst_code=\"B\" src_v=\"2\" dst_v=\"20\" />\r\n\t</table>\r\n"),
              std::string::npos)
        << file.substr(0, 2000);
    // The name of row 7 contains these characters, so finding them unescaped would mean broken
    // XML.
    EXPECT_EQ(file.find("<&>"), std::string::npos);
    EXPECT_EQ(file.substr(file.size() - 9), "</root>\r\n");
}

TEST_F(DcSqlite, OptionsDecideWhatIsEqual) {
    struct Case {
        const wchar_t* letters;
        int different; // of the five rows of opts
    };
    // Rows: "abc " vs "abc"; "" vs NULL; "ABC" vs "abc"; NULL vs NULL; a blob alone differs.
    const Case cases[] = {{L"", 4}, {L"t", 3}, {L"n", 3}, {L"tn", 2}, {L"b", 3}, {L"btn", 1}};
    // Without letters, rows 1, 2, 3 and 5 differ. The letter t makes row 1 equal, n row 2 and b
    // row 5, so btn leaves only "ABC" against "abc".
    for (const Case& c : cases) {
        TSides x;
        Open(x, L"opts");
        TDataComparator cmp;
        cmp.CompareOptions = DcOptionsOfLetters(c.letters);
        // Set after the letters, since the assignment above replaces the whole set of options.
        // Matching rows are still counted, as the MatchCount check shows.
        cmp.CompareOptions.IgnorMatching = true;
        cmp.DoMapObjects(x.params);
        ASSERT_EQ(cmp.Count(), 1);
        Compare(cmp);
        EXPECT_EQ(cmp.items[0]->DataMapHolder.DiffCount(), c.different) << EncodeUtf8(c.letters) << "\n" << Log();
        EXPECT_EQ(cmp.items[0]->DataMapHolder.MatchCount(), 5 - c.different);
    }
    // Names: without c the tables "Mixed" and "mixed" pair; with c they stay apart.
    Sql(dst, "ALTER TABLE Mixed RENAME TO mixed_t; ALTER TABLE mixed_t RENAME TO mixed;");
    for (bool cs : {false, true}) {
        TSides x;
        Open(x);
        TDataComparator cmp;
        cmp.CompareOptions.CaseSensMatching = cs;
        cmp.DoMapObjects(x.params);
        TCmdTableMap* m = Pair(cmp, L"Mixed");
        ASSERT_NE(m, nullptr);
        // With case respected, Mixed stands alone on the source side; otherwise it pairs as a
        // like-named table.
        EXPECT_EQ(m->MapState(), cs ? mapSrc : mapLike);
    }
}

TEST_F(DcSqlite, ALimitedStreamEndsTheMergeAtItsLastKey) {
    // The destination lacks rows 50, 100 ...; with a limit of 100 rows a side the source's
    // 100th row is id 100 and the destination's is past it: nothing beyond id 100 is one-sided.
    TSides x;
    Open(x, L"items");
    // The source delivers ids 1 to 100. The destination, without 50 and 100, has to go up to id
    // 102 to fill its 100 rows, so 101 and 102 would look destination-only if the merge did not
    // stop at the shorter key range.
    x.s.pref.compareLimit = 100;
    x.d.pref.compareLimit = 100;
    TDataComparator cmp;
    cmp.CompareOptions.IgnorMatching = true;
    cmp.DoMapObjects(x.params);
    Compare(cmp);
    TCmdTableMap& m = *cmp.items[0];
    ASSERT_TRUE(m.IsCompared) << Log();
    EXPECT_EQ(m.SrcTable->RowsCnt(), 100);
    EXPECT_EQ(m.DstTable->RowsCnt(), 100);
    const auto& h = m.DataMapHolder;
    EXPECT_EQ(h.SrcCount(), 2) << "ids 50 and 100";
    EXPECT_EQ(h.DstCount(), 0);
    for (const TCmdDataMap& d : h.items) {
        // A negative row index means that side has no row, so it must be checked before the cell
        // is read; column 0 is the id.
        if (d.SrcRow >= 0) {
            EXPECT_LE(std::stoi(EncodeUtf8(m.SrcTable->GetCell(0, d.SrcRow))), 100);
        }
        if (d.DstRow >= 0) {
            EXPECT_LE(std::stoi(EncodeUtf8(m.DstTable->GetCell(0, d.DstRow))), 100);
        }
    }
}

TEST_F(DcSqlite, KeysOutOfOurOrderFailTheTableAndNothingIsSynchronised) {
    // SQLite orders the integers 9 and 10 before the text 'a'; as text 10 comes before 9.
    TSides x;
    Open(x, L"Mixed");
    TDataComparator cmp;
    cmp.CompareOptions.IgnorMatching = true;
    cmp.DoMapObjects(x.params);
    ASSERT_EQ(cmp.Count(), 1);
    Compare(cmp);
    TCmdTableMap& m = *cmp.items[0];
    // A merge of two streams relies on ascending keys. Once the order is broken its one-sided rows
    // cannot be believed, so the pair keeps no rows and loses its mark for synchronisation.
    EXPECT_TRUE(m.IsCorrupted) << Log();
    EXPECT_FALSE(m.IsToSync);
    EXPECT_EQ(m.DataMapHolder.Count(), 0);
    EXPECT_NE(Log().find("keys out of order"), std::string::npos) << Log();
    std::atomic<bool> stop{false};
    TSyncDataThread sync(Sink(), &stop);
    EXPECT_EQ(sync.Init(cmp, L""), 0);
}

TEST_F(DcSqlite, CommandLineCodes) {
    TSides x;
    Open(x);
    TDcCmdEnv env;
    // An unknown name gives a null manager, which the first failing case below turns into code 12.
    env.findConnection = [&](const std::wstring& n) -> TAssistManager* {
        return n == L"src" ? x.s.am.get() : n == L"dst" ? x.d.am.get() : nullptr;
    };
    env.log = [this](const std::wstring& t, int) { log.push_back(t); };
    const std::wstring out = DecodeUtf8((dir / "cmd.xml").string());
    struct Case {
        const wchar_t *sc, *dc, *sn, *dn;
        int code;
        bool file;
    };
    // Differing rows are no failure: codes and opts differ and still return 0. An unknown
    // connection gives 12, an empty name or an unknown table 50, and keys out of order 51. The
    // last two still leave a result file, while an empty name stops the run before one is made.
    const Case cases[] = {
        {L"src", L"dst", L"main.codes", L"main.codes", 0, true},
        {L"nope", L"dst", L"main", L"main", 12, false},
        {L"src", L"dst", L"", L"main", 50, false},
        {L"src", L"dst", L"main.no_such_table", L"main.codes", 50, true},
        {L"src", L"dst", L"main.Mixed", L"main.Mixed", 51, true},
        {L"src", L"dst", L"main.opts", L"main.opts", 0, true},
    };
    for (const Case& c : cases) {
        // Removed before each run, so that a file found afterwards was written by this case.
        fs::remove(dir / "cmd.xml");
        EXPECT_EQ(DataCompareExecFromCmdLine(c.sc, c.dc, c.sn, c.dn, out, L"t", env), c.code)
            << EncodeUtf8(c.sn) << "\n"
            << Log();
        EXPECT_EQ(fs::exists(dir / "cmd.xml"), c.file) << EncodeUtf8(c.sn);
    }
    // A result file that cannot be written fails the run.
    EXPECT_EQ(DataCompareExecFromCmdLine(L"src", L"dst", L"main.codes", L"main.codes",
                                         DecodeUtf8((dir / "no" / "such" / "x.xml").string()), L"", env),
              3);
    // Without an output file nothing is written.
    fs::remove(dir / "cmd.xml");
    EXPECT_EQ(DataCompareExecFromCmdLine(L"src", L"dst", L"main.codes", L"main.codes", L"", L"", env), 0);
    EXPECT_FALSE(fs::exists(dir / "cmd.xml"));
}

} // namespace qv
#endif
