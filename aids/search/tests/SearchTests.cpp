// The search rules without a server: occurrences and header protection, the rewritten code per
// kind, the per-kind conditions, literals and row limits, the occurrence finder of the grid,
// the exclusions, and the worker's reports.
#include "aids/search/CodeSearch.h"
#include "aids/search/DataSearch.h"
#include "aids/search/tests/ScanSink.h"
#include "foundation/tests/SeamsGuard.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace qv {
namespace {

// Feeds fixed texts and options to the search's free functions and compares the positions, SQL or
// error text they give, so a change in the generated wording shows up here. Positions reduces
// matches to their offsets for such comparisons. The worker tests run TFakeThread, whose work
// function takes the place of the real processing of an object, and read what the sink recorded
// and what was set on the objects. Those objects and the stop flag are declared before the thread,
// which only borrows them.
std::vector<int> Positions(const std::vector<TCodePoint>& f) {
    std::vector<int> r;
    for (const auto& p : f) r.push_back(p.pos);
    return r;
}

TEST(CodeMatches, PlainTextIgnoresCaseAndNeverOverlaps) {
    TCodePoint cp;
    auto f = FindCodeMatches(L"select EMP, Emp, emp", dbPostgre, otView, L"emp", nullptr, false, cp);
    EXPECT_EQ(Positions(f), (std::vector<int>{7, 12, 17}));
    // The text aaa fits at 0 and at 1, but the search goes on after the end of a match, so the one
    // at 1 is not counted.
    f = FindCodeMatches(L"aaaa", dbPostgre, otView, L"aaa", nullptr, false, cp);
    EXPECT_EQ(f.size(), 1u);
}

TEST(CodeMatches, HeaderNamesAreProtectedOnlyWhenAsked) {
    const std::wstring ddl = L"CREATE OR REPLACE FUNCTION emp() RETURNS int AS $$ SELECT 1 FROM emp $$ LANGUAGE sql";
    TCodePoint cp;
    auto prot = FindCodeMatches(ddl, dbPostgre, otFunc, L"emp", nullptr, true, cp);
    auto open = FindCodeMatches(ddl, dbPostgre, otFunc, L"emp", nullptr, false, cp);
    ASSERT_EQ(open.size(), 2u);
    ASSERT_EQ(prot.size(), 1u);
    // The match that remains under protection is the second one, in the body.
    EXPECT_EQ(prot[0].pos, open[1].pos);
    EXPECT_EQ(cp.pos, 0);
    // cp returns the keyword's place and length, and OR REPLACE belongs to it: 6 + 1 + 2 + 1 + 7 =
    // 17.
    EXPECT_EQ(cp.len, 17);
    // A pattern's match at the first character counts once the protection is off.
    TRegExpr re;
    ASSERT_TRUE(re.SetPattern(L"CREATE|emp", nullptr));
    auto r = FindCodeMatches(ddl, dbPostgre, otFunc, L"", &re, false, cp);
    EXPECT_EQ(Positions(r).front(), 0);
    // CREATE, the name in the header and the call in the body.
    EXPECT_EQ(r.size(), 3u);
}

TEST(CodeMatches, AMySqlAccountBeforeTheKindIsNoName) {
    // The account stands between CREATE and FUNCTION, so the name cannot be taken as whatever
    // follows CREATE.
    const std::wstring ddl = L"CREATE DEFINER=`qv`@`%` FUNCTION `f_emp`() RETURNS int RETURN emp()";
    TCodePoint cp;
    auto f = FindCodeMatches(ddl, dbMySql, otFunc, L"emp", nullptr, true, cp);
    ASSERT_EQ(f.size(), 1u);
    // In the header a backtick follows emp, so "emp(" occurs just once, in the body.
    EXPECT_EQ(f[0].pos, int(ddl.rfind(L"emp(")));
    // The account has a blank inside its quotes and DEFINER appears twice before VIEW. The only
    // emp is in the view's name, so nothing may be found.
    const std::wstring view =
        L"CREATE ALGORITHM=UNDEFINED DEFINER='a b'@'h' SQL SECURITY DEFINER VIEW `v_emp` AS SELECT 1";
    EXPECT_TRUE(FindCodeMatches(view, dbMySql, otView, L"emp", nullptr, true, cp).empty());
}

TEST(CodeReplaceText, OccurrencesAndTheHeaderKeywordPerKind) {
    TCodeScanObject o;
    o.ddl = L"/* ab */ CREATE VIEW v AS SELECT ab FROM t";
    o.dbType = dbMySql;
    o.type = otView;
    TCodePoint cp;
    o.foundPos = FindCodeMatches(o.ddl, o.dbType, o.type, L"ab", nullptr, true, cp);
    // Both the matches and the keyword are offsets in the unchanged ddl, which is why the same
    // object can be built again below with other texts. CREATE starts at 9 here and at 11 in the
    // first result.
    o.createPos = cp;
    ASSERT_EQ(o.foundPos.size(), 2u);
    // The comment before CREATE grows by two: the keyword still lands on CREATE.
    EXPECT_EQ(BuildNewCode(o, L"abcd"), L"/* abcd */ ALTER VIEW v AS SELECT abcd FROM t");
    o.type = otFunc;
    // MySQL has no ALTER that takes a function's new body, so CREATE stays.
    EXPECT_EQ(BuildNewCode(o, L"x"), L"/* x */ CREATE VIEW v AS SELECT x FROM t");
    o.dbType = dbPostgre;
    // The kind is still otFunc: the keyword follows the object's type and server, not the word
    // VIEW in the text.
    EXPECT_EQ(BuildNewCode(o, L"x"), L"/* x */ CREATE OR REPLACE VIEW v AS SELECT x FROM t");
    // A position of -1 means that no CREATE was found. The result is then empty, not code with a
    // guessed header.
    o.createPos = {-1, 0};
    EXPECT_EQ(BuildNewCode(o, L"x"), L"");
}

TEST(CodeReplaceText, DropStatementsNameTheOwnersObjectQuoted) {
    TCodeScanObject o;
    o.dbType = dbSybASE;
    o.type = otProc;
    o.schema = L"joe";
    o.name = L"my proc";
    EXPECT_EQ(RecreateDropStatement(o), L"DROP PROCEDURE [joe].[my proc]");
    o.dbType = dbMySql;
    o.schema = L"db1";
    // A backtick inside a name is doubled within the quotes: f`1 becomes `f``1`.
    o.name = L"f`1";
    o.type = otFunc;
    EXPECT_EQ(RecreateDropStatement(o), L"DROP FUNCTION `db1`.`f``1`");
}

TEST(CodeReplaceText, TriggerStateStatementIsKeptAsWritten) {
    std::wstring body, tail;
    // The slash line stays with the body, and the tail loses its final line break.
    SplitTriggerCode(L"CREATE TRIGGER t BEFORE INSERT ON x BEGIN NULL; END;\n/\nALTER TRIGGER \"T\" DISABLE\n", body,
                     tail);
    EXPECT_EQ(tail, L"ALTER TRIGGER \"T\" DISABLE");
    EXPECT_EQ(body, L"CREATE TRIGGER t BEFORE INSERT ON x BEGIN NULL; END;\n/\n");
    // Text inside the body is never cut.
    const std::wstring inner = L"CREATE TRIGGER t BEFORE INSERT ON x BEGIN\n  -- ALTER TRIGGER x ENABLE\n  NULL;\nEND;";
    SplitTriggerCode(inner, body, tail);
    EXPECT_EQ(body, inner);
    EXPECT_TRUE(tail.empty());
}

TEST(DataSearchSql, ConditionsQuoteAndEscapeTheValue) {
    TDataSearchOptions o;
    std::unique_ptr<TRegExpr> re;
    std::wstring err;
    o.value = L"Smith";
    o.ignoreCase = true;
    ASSERT_TRUE(PrepareDataSearch(o, re, err));
    // ColumnComparison ends with a closing parenthesis whose opening one the caller has to write,
    // as done here. Ignoring case takes both halves: LOWER around the column and the value in
    // lower case.
    EXPECT_EQ(L"(" + ColumnExpr(L"col", L"varchar", dbSqlServer, true) + ColumnComparison(o, dbSqlServer),
              L"(LOWER([col]) LIKE N'%smith%' ESCAPE '!')");
    o.wholeValue = true;
    o.colTypes = ObjBit(odtStr);
    EXPECT_EQ(ColumnComparison(o, dbSqlServer), L" = N'smith')");
    // With number columns added, the whole value is compared by a LIKE without % around it, where
    // string columns alone gave an equals sign.
    o.colTypes |= ObjBit(odtNum);
    EXPECT_EQ(ColumnComparison(o, dbPostgre), L" LIKE 'smith' ESCAPE '!')");
    // Quotes doubled; %, _ and the escape character match only themselves.
    o.wholeValue = false;
    // Traced: the quote becomes two quotes, _ becomes !_, % becomes !% and the final ! becomes !!.
    // The outer % signs are added afterwards and stay wildcards.
    o.value = L"o'neil_50%!";
    EXPECT_EQ(ColumnComparison(o, dbPostgre), L" LIKE '%o''neil!_50!%!!%' ESCAPE '!')");
    // In SQL Server's LIKE a [ opens a set of characters, so it is escaped too.
    EXPECT_EQ(LikeEscape(L"[a]", dbSqlServer), L"![a]");
    EXPECT_EQ(ColumnExpr(L"x", L"xml", dbSqlServer, false), L"CAST([x] AS VARCHAR(max))");
    // An empty expression means that the column cannot be searched. SQL Server's timestamp is a
    // binary row version and holds no time.
    EXPECT_EQ(ColumnExpr(L"x", L"timestamp", dbSqlServer, false), L"");
    EXPECT_EQ(ColumnExpr(L"x", L"BLOB", dbMySql, false), L"");
}

TEST(DataSearchSql, ValuesThatDoNotFitTheTypeAreRefused) {
    struct Case {
        TDataSearchType type;
        const wchar_t* value;
        const wchar_t* err;
    } cases[] = {
        {dstString, L"  ", L"Please enter the data value to search for."},
        {dstNumber, L"4x", L"Invalid value to search for."},
        {dstNumber, L"1; DROP TABLE t", L"Invalid value to search for."},
        {dstDate, L"2023-02-29", L"Invalid value to search for."},
        {dstDateTime, L"2024-02-29 25:00:00", L"Invalid value to search for."},
    };
    // 2023 is no leap year, so its 29 February is refused. 2024-02-29 does exist, so that case
    // fails on the hour 25 alone. A number has to fit to its last character: 4x starts well and is
    // still refused.
    for (const auto& c : cases) {
        TDataSearchOptions o;
        o.type = c.type;
        o.value = c.value;
        std::unique_ptr<TRegExpr> re;
        std::wstring err;
        EXPECT_FALSE(PrepareDataSearch(o, re, err)) << c.value;
        EXPECT_EQ(err, c.err) << c.value;
    }
    TDataSearchOptions o;
    o.regExpr = true;
    o.value = L"a(b";
    std::unique_ptr<TRegExpr> re;
    std::wstring err;
    EXPECT_FALSE(PrepareDataSearch(o, re, err));
    // Just the start is compared, since the rest is the pattern library's own message.
    EXPECT_EQ(err.rfind(L"Regular expression error: ", 0), 0u);
    EXPECT_EQ(re, nullptr);
}

TEST(DataSearchSql, DateLiteralsKeepTheirTimeAndRowLimitsAskForOneMore) {
    TSearchDate d;
    ASSERT_TRUE(ParseSearchDate(L"2024-03-05 07:08:09", false, d));
    EXPECT_EQ(DateLiteral(dbPostgre, d, false), L"TO_TIMESTAMP('2024-03-05 07:08:09','YYYY-MM-DD HH24:MI:SS')");
    // The last argument asks for the day alone and drops the time that d carries.
    EXPECT_EQ(DateLiteral(dbPostgre, d, true), L"TO_DATE('2024-03-05','YYYY-mm-dd')");
    // SQL Server reads a date without dashes the same way under any date order set for the
    // session.
    EXPECT_EQ(DateLiteral(dbSqlServer, d, false), L"'20240305T07:08:09'");
    EXPECT_EQ(DateLiteral(dbSqlServer, d, true), L"'20240305'");
    EXPECT_EQ(DateLiteral(dbDB2, d, false), L"'2024-03-05 07.08.09'");
    EXPECT_EQ(DateLiteral(dbMySql, d, false), L"'2024-03-05 07:08:09'");

    // One row more than the limit is asked for, 10001 for 10000, so that a table with more rows
    // can be told from one that just fits.
    EXPECT_EQ(BuildSelect(L"(`a` = 42) OR (`b` = 42)", L"`t`", dbMySql, 10000),
              L"SELECT * FROM `t` WHERE (`a` = 42) OR (`b` = 42) LIMIT 10001");
    EXPECT_EQ(BuildSelect(L"", L"\"S\".\"T\"", dbOracle, 1000), L"SELECT * FROM \"S\".\"T\" WHERE (rownum <= 1001)");
    // AND binds tighter than OR, so without the outer parentheses rownum would limit the b = 1
    // part alone.
    EXPECT_EQ(BuildSelect(L"(a = 1) OR (b = 1)", L"t", dbOracle, 1000),
              L"SELECT * FROM t WHERE ((a = 1) OR (b = 1)) AND (rownum <= 1001)");
    EXPECT_EQ(BuildSelect(L"(a = 1)", L"t", dbSqlServer, 5000), L"SELECT TOP 5001 * FROM t WHERE (a = 1)");
    EXPECT_EQ(BuildSelect(L"", L"t", dbDB2, 10), L"SELECT * FROM t FETCH FIRST 11 ROWS ONLY");
    // A limit of 0 means no limit, so no clause is added.
    EXPECT_EQ(BuildSelect(L"(a = 1)", L"t", dbSqlite, 0), L"SELECT * FROM t WHERE (a = 1)");
}

TEST(DataSearchGrid, OccurrencesOfACell) {
    TDataSearchOptions o;
    std::vector<std::pair<int, int>> fnd;
    o.value = L"smith";
    o.ignoreCase = true;
    EXPECT_EQ(FindMatches(o, nullptr, L"John Smith, smith", fnd), 2);
    // The first match starts at 5 and is 5 characters long; the second starts at 12 and is the one
    // left when case counts.
    EXPECT_EQ(fnd[0], std::make_pair(5, 5));
    o.ignoreCase = false;
    EXPECT_EQ(FindMatches(o, nullptr, L"John Smith, smith", fnd), 1);
    o.type = dstNumber;
    o.value = L"42";
    EXPECT_EQ(FindMatches(o, nullptr, L"42", fnd), 1);
    // Numbers are compared as they are written: 42.0 equals 42 in value but is no match.
    EXPECT_EQ(FindMatches(o, nullptr, L"42.0", fnd), 0);
    TRegExpr re;
    ASSERT_TRUE(re.SetPattern(L"a.c", nullptr));
    o.type = dstString;
    o.wholeValue = true;
    // o.value is still 42 here, so the match comes from the pattern passed in. In abcd the pattern
    // covers three of four characters, which is not the whole value.
    EXPECT_EQ(FindMatches(o, &re, L"abc", fnd), 1);
    EXPECT_EQ(FindMatches(o, &re, L"abcd", fnd), 0);
}

TEST(DataSearchGrid, CellAndColumnExclusions) {
    TDataScanObj t;
    t.ToggleCheck(1, 3);
    t.ToggleCheck(2, 0);
    t.ToggleCheck(1, 5);
    EXPECT_TRUE(t.IsUnchecked(1, 3));
    t.ToggleCheck(1, 3);
    EXPECT_FALSE(t.IsUnchecked(1, 3));
    // The second toggle of row 3 took its mark back, but row 5 of the same column is still
    // unchecked.
    EXPECT_TRUE(t.ColHasUnchecked(1));
    t.ClearCol(1);
    EXPECT_FALSE(t.ColHasUnchecked(1));
    // ClearCol touched column 1 alone; the pair is column, then row.
    EXPECT_EQ(t.notSelCells, (std::vector<std::pair<int, int>>{{2, 0}}));
}

// ---- The worker ----

struct TFakeThread : TBaseScanThread {
    using TBaseScanThread::TBaseScanThread;
    // The wait has to happen here: by the time the base destructor runs, work is destroyed and
    // ProcessObject no longer leads to this class.
    ~TFakeThread() override { Wait(); }
    // Must be set before the thread starts, since calling an empty std::function throws.
    std::function<int(TScanObject&)> work;
    int ProcessObject(TScanObject& o) override { return work(o); }
};

TEST(ScanWorker, AFailedObjectIsAFailureAndTheEndIsAlwaysReported) {
    TRecSink sink;
    std::atomic<bool> brk{false};
    std::vector<TScanObject> objs(3);
    {
        TFakeThread t(sink, L"x", false, &brk);
        for (auto& o : objs) t.Add(&o);
        t.work = [&](TScanObject& o) -> int {
            if (&o == &objs[1]) throw std::runtime_error("permission denied");
            return 2;
        };
        t.Start();
    }
    // Three objects and the end: the failure of the second neither stops the third nor loses a
    // report.
    ASSERT_EQ(sink.progress.size(), 4u);
    EXPECT_EQ(sink.progress[1], std::make_pair(static_cast<TScanObject*>(&objs[1]), 0));
    EXPECT_EQ(sink.progress[3], std::make_pair(static_cast<TScanObject*>(nullptr), 0));
    EXPECT_TRUE(objs[0].analyzed);
    EXPECT_FALSE(objs[1].analyzed);
    EXPECT_EQ(objs[1].error, L"permission denied");
}

TEST(ScanWorker, ASystemMessageInTheAnsiCodePageIsReadAsSuch) {
    TSeamsGuard guard;
    SysSeams().ansiToWide = [](const std::string& s) {
        std::wstring w;
        // Without the unsigned step a signed char 0xFC would be widened as a negative number and
        // give another character.
        for (char c : s) w += wchar_t(static_cast<unsigned char>(c)); // Latin-1 stands in for the code page
        return w;
    };
    TRecSink sink;
    std::atomic<bool> brk{false};
    TScanObject obj;
    {
        TFakeThread t(sink, L"x", false, &brk);
        t.Add(&obj);
        // The byte 0xFC followed by r is not valid UTF-8, so the message cannot be decoded as
        // that.
        t.work = [](TScanObject&) -> int { throw std::runtime_error("Zugriff verweigert f\xFCr x"); };
        t.Start();
    }
    EXPECT_EQ(obj.error, L"Zugriff verweigert f\u00fcr x");
}

TEST(ScanWorker, ASinkThatThrowsAtTheEndEndsTheWorkerNotTheProcess) {
    // The sink posts to a window; its failure of no std::exception type is the worker's to stop.
    struct TThrowingSink : TRecSink {
        void ScanProgress(TScanObject* obj, int count) override {
            // A null object marks the end report, so the report for obj itself still goes through.
            // An exception that left the thread's function would end the process through
            // std::terminate.
            if (!obj) throw 7;
            TRecSink::ScanProgress(obj, count);
        }
    } sink;
    std::atomic<bool> brk{false};
    TScanObject obj;
    TFakeThread t(sink, L"x", false, &brk);
    t.Add(&obj);
    t.work = [](TScanObject&) { return 1; };
    t.Start();
    // Waited for explicitly, because Finished is asked while the thread object still exists.
    t.Wait();
    EXPECT_TRUE(t.Finished());
    EXPECT_EQ(sink.progress.size(), 1u);
}

TEST(ScanWorker, StopAndARefusedPatternStillSendTheEnd) {
    TRecSink sink;
    std::atomic<bool> brk{false};
    std::vector<TScanObject> objs(5);
    {
        TFakeThread t(sink, L"x", false, &brk);
        for (auto& o : objs) t.Add(&o);
        t.work = [&](TScanObject&) {
            // The stop comes while the first object is in work. That object does not count as
            // analyzed although work returns normally, and the end reports the 4 never begun.
            brk = true;
            return 1;
        };
        t.Run();
    }
    ASSERT_EQ(sink.progress.size(), 2u);
    EXPECT_EQ(sink.progress[1].second, 4);
    EXPECT_FALSE(objs[0].analyzed);

    TRecSink bad;
    // Both threads share the flag; left set, it would stop the second one for the wrong reason.
    brk = false;
    {
        TFakeThread t(bad, L"a(b", true, &brk);
        for (auto& o : objs) t.Add(&o);
        t.work = [](TScanObject&) { return 1; };
        t.Start();
    }
    ASSERT_EQ(bad.errors.size(), 1u);
    EXPECT_EQ(bad.errors[0].rfind(L"Regular expression error: ", 0), 0u);
    ASSERT_EQ(bad.progress.size(), 1u);
    // The pattern is refused before an object is touched, so the end reports all 5 as left.
    EXPECT_EQ(bad.progress[0], std::make_pair(static_cast<TScanObject*>(nullptr), 5));
}

} // namespace
} // namespace qv
