// Generation and import runs on the real servers: truncation order, skipped tables, the three
// create modes, the error policies, commit intervals, the insert styles, names with quotes, and
// a run whose window closed.
#include <gtest/gtest.h>

#include <algorithm>

#include "datatools/tests/DgServers.h"

namespace qv {

namespace {

// A table name of the kind's own path form.
std::wstring Path(TDbType db, const std::wstring& table) {
    if (db == dbPostgre) return L"public." + table;
    if (db == dbMySql) return L"qvtest." + table;
    return table;
}

// Path's raw form goes into objPath, this delimited one into the SQL the tests write themselves;
// both start from Path, so they name the same table.
std::wstring Q(TDbType db, const std::wstring& table) { return DelimQualName(Path(db, table), db, false); }

struct TRunLog {
    std::vector<std::wstring> lines;
    // logProc keeps a pointer to this log, so the log must stay in place until the run has ended.
    TdgProject::TRunArgs Args() {
        TdgProject::TRunArgs a;
        a.logProc = [this](const std::wstring& m, int) { lines.push_back(m); };
        return a;
    }
    bool Has(const std::wstring& text) const {
        return std::any_of(lines.begin(), lines.end(), [&](auto& l) { return l.find(text) != std::wstring::npos; });
    }
    // Index of the first line holding text; -1 when none.
    int At(const std::wstring& text) const {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(text) != std::wstring::npos) return int(i);
        return -1;
    }
    std::string All() const {
        std::string s;
        for (auto& l : lines) s += EncodeUtf8(l) + "\n";
        return s;
    }
};

TdgColumn& AddCol(TdgTable& t, const std::wstring& name, const std::wstring& type, TGeneratorType gt, TDbType db,
                  const std::wstring& vMin = L"", const std::wstring& vMax = L"") {
    TdgColumn& c = *t.AddColumn();
    c.name = name;
    c.SetType(type, db);
    c.genType = gt;
    c.vMin = vMin;
    c.vMax = vMax;
    c.randText = rtAlpha;
    return c;
}

// A table n (bigint) with the check given, filled from a sequence.
TdgTable& SeqTable(TdgProject& p, TDbType db, const std::wstring& name, int rows) {
    // Without a vMin the sequence runs 1, 2, 3 and so on; the CHECK conditions and the sum of 5050
    // in the tests below build on that.
    TdgTable& t = *p.AddTable();
    t.objPath = Path(db, name);
    t.rowCount = rows;
    AddCol(t, L"n", L"bigint", gtSequence, db);
    return t;
}

// The old table may be absent, so its DROP goes through DgTry; an empty check leaves the CHECK
// clause out.
void MakeSeqTable(TDBManager& m, const std::wstring& name, const std::wstring& check) {
    const TDbType db = m.dbType;
    DgTry(m, L"DROP TABLE " + Q(db, name));
    DgExec(m,
           L"CREATE TABLE " + Q(db, name) + L" (n bigint" + (check.empty() ? L"" : L" CHECK (" + check + L")") + L")");
}

} // namespace

TEST(DgRunServers, ReferencedTablesFillFirstAndEmptyLast) {
    for (const TDgServer& s : kDgServers) {
        SCOPED_TRACE(s.name);
        auto m = DgConnect(s.db);
        const TDbType db = s.db;
        DgTry(*m, L"DROP TABLE " + Q(db, L"qvdg_child"));
        DgTry(*m, L"DROP TABLE " + Q(db, L"qvdg_parent"));
        DgExec(*m, L"CREATE TABLE " + Q(db, L"qvdg_parent") + L" (id bigint PRIMARY KEY, name " + DgText(db) + L")");
        DgExec(*m, L"CREATE TABLE " + Q(db, L"qvdg_child") + L" (id bigint PRIMARY KEY, parent_id bigint REFERENCES " +
                       Q(db, L"qvdg_parent") + L"(id), qty int CHECK (qty > 0))");
        // These two old rows must vanish: a parent row left over would make the count 51 and the
        // lowest id 1.
        DgExec(*m, L"INSERT INTO " + Q(db, L"qvdg_parent") + L" VALUES (1, 'a')");
        DgExec(*m, L"INSERT INTO " + Q(db, L"qvdg_child") + L" VALUES (1, 1, 3)");
        TdgProject p;
        p.SetOption(L"seed", L"5");
        TdgTable& parent = *p.AddTable();
        parent.objPath = Path(db, L"qvdg_parent");
        parent.rowCount = 50;
        parent.truncate = true;
        // Keys past 32 bits: a foreign key reads them and writes them back whole.
        AddCol(parent, L"id", L"bigint", gtSequence, db, L"3000000000").keys = L'P';
        AddCol(parent, L"name", DgText(db), gtRandom, db, L"3", L"10");
        TdgTable& child = *p.AddTable();
        child.objPath = Path(db, L"qvdg_child");
        child.rowCount = 200;
        child.truncate = true;
        AddCol(child, L"id", L"bigint", gtSequence, db).keys = L'P';
        TdgColumn& fk = AddCol(child, L"parent_id", L"bigint", gtForeignKey, db);
        fk.keys = L'F';
        fk.lookupCol = Path(db, L"qvdg_parent") + L".id";
        AddCol(child, L"qty", L"int", gtRandom, db, L"1", L"9");
        // Under policy 1 the run ends at the first refused row, so one bad key or quantity would
        // show in the counts.
        p.errProcType = 1;
        TRunLog log;
        p.Validate(db);
        ASSERT_TRUE(p.Generate(*m, log.Args())) << log.All();
        EXPECT_EQ(DgCount(*m, Q(db, L"qvdg_parent")), 50) << log.All();
        EXPECT_EQ(DgCount(*m, Q(db, L"qvdg_child")), 200) << log.All();
        // Counts children without a parent by query, since SQLite by default does not enforce
        // foreign keys unless they are switched on for the connection.
        EXPECT_EQ(DgValue(*m, L"SELECT COUNT(*) FROM " + Q(db, L"qvdg_child") + L" c WHERE NOT EXISTS (SELECT 1 FROM " +
                                  Q(db, L"qvdg_parent") + L" p WHERE p.id = c.parent_id)"),
                  L"0");
        // 3000000000 lies above 2147483647, the largest signed 32-bit value; cut to 32 bits it
        // would come back as -1294967296.
        EXPECT_EQ(DgValue(*m, L"SELECT MIN(id) FROM " + Q(db, L"qvdg_parent")), L"3000000000");
        const int childGone = log.At(L"Table " + child.objPath + L" truncated.");
        const int parentGone = log.At(L"Table " + parent.objPath + L" truncated.");
        ASSERT_GE(childGone, 0) << log.All();
        // At gives -1 for a missing line, so with childGone at 0 or more this also proves that the
        // parent's line is there.
        EXPECT_LT(childGone, parentGone) << "children are emptied before their parents";
        EXPECT_TRUE(log.Has(L"Random seed: 5"));
        EXPECT_EQ(p.stats.inserted, 250);
        DgTry(*m, L"DROP TABLE " + Q(db, L"qvdg_child"));
        DgTry(*m, L"DROP TABLE " + Q(db, L"qvdg_parent"));
    }
}

TEST(DgRunServers, TablesThatHoldRowsAreSkippedWhenAsked) {
    for (const TDgServer& s : kDgServers) {
        SCOPED_TRACE(s.name);
        auto m = DgConnect(s.db);
        MakeSeqTable(*m, L"qvdg_skip", L"");
        DgExec(*m, L"INSERT INTO " + Q(s.db, L"qvdg_skip") + L" VALUES (42)");
        TdgProject p;
        TdgTable& t = SeqTable(p, s.db, L"qvdg_skip", 10);
        t.skipNotEmpty = true;
        t.truncate = true; // not with skip: the rows stay
        TRunLog log;
        p.Validate(s.db);
        ASSERT_TRUE(p.Generate(*m, log.Args()));
        // One row means that the table was neither emptied nor filled, and Generate still answered
        // true.
        EXPECT_EQ(DgCount(*m, Q(s.db, L"qvdg_skip")), 1);
        EXPECT_TRUE(log.Has(L"Table is not empty; data generation skippped.")) << log.All();
        // Once the table is empty the same project fills it, so the skip is decided anew in each
        // run and is not remembered.
        DgExec(*m, L"DELETE FROM " + Q(s.db, L"qvdg_skip"));
        TRunLog again;
        ASSERT_TRUE(p.Generate(*m, again.Args()));
        EXPECT_EQ(DgCount(*m, Q(s.db, L"qvdg_skip")), 10) << again.All();
        DgTry(*m, L"DROP TABLE " + Q(s.db, L"qvdg_skip"));
    }
}

TEST(DgRunServers, ErrorPoliciesDecideWhatGoesOn) {
    // Table a refuses every tenth row from the fifth on (n = 5, 15, 25); table b takes all.
    struct Case {
        // As the cases show: 0 passes over refused rows, 1 ends the whole run at the first, 2 ends
        // the run when nothing went in, 3 ends the table and goes on with the next.
        int policy;
        const wchar_t* check;  // of table a
        // Of 30 rows, 5, 15 and 25 are refused, which leaves 27. Policies 1 and 3 stop at n = 5
        // with 1 to 4 written; PostgreSQL loses those too, because an error spoils its whole open
        // transaction.
        int pgRows, otherRows; // rows of a: PostgreSQL rolls the failed block back
        bool bFilled;
    };
    const Case cases[] = {
        {0, L"n % 10 <> 5", 27, 27, true}, {1, L"n % 10 <> 5", 0, 4, false}, {2, L"n < 0", 0, 0, false},
        {2, L"n % 10 <> 5", 27, 27, true}, {3, L"n % 10 <> 5", 0, 4, true},
    };
    for (const TDgServer& s : kDgServers) {
        auto m = DgConnect(s.db);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(s.name) + " policy " + std::to_string(c.policy) + " " + EncodeUtf8(c.check));
            MakeSeqTable(*m, L"qvdg_pa", c.check);
            MakeSeqTable(*m, L"qvdg_pb", L"");
            TdgProject p;
            p.errProcType = c.policy;
            SeqTable(p, s.db, L"qvdg_pa", 30);
            SeqTable(p, s.db, L"qvdg_pb", 30);
            TRunLog log;
            p.Validate(s.db);
            // Generate answers true even when a policy cut the run short, so the outcome has to be
            // read from counts and log.
            ASSERT_TRUE(p.Generate(*m, log.Args()));
            const int64_t a = DgCount(*m, Q(s.db, L"qvdg_pa"));
            EXPECT_EQ(a, s.db == dbPostgre ? c.pgRows : c.otherRows) << log.All();
            // Rows rolled back must leave the count again: for policy 1 on PostgreSQL four rows
            // went in, yet inserted has to be 0.
            EXPECT_EQ(p.stats.inserted, a + (c.bFilled ? 30 : 0)) << "what the run counts is what the table holds";
            EXPECT_EQ(DgCount(*m, Q(s.db, L"qvdg_pb")), c.bFilled ? 30 : 0) << log.All();
            if (c.policy == 2 && !c.bFilled) {
                EXPECT_TRUE(log.Has(L"No records inserted. Processing aborted.")) << log.All();
            }
            if (c.policy == 3) {
                EXPECT_TRUE(log.Has(L"Processing of table stopped on error.")) << log.All();
            }
        }
        DgTry(*m, L"DROP TABLE " + Q(s.db, L"qvdg_pa"));
        DgTry(*m, L"DROP TABLE " + Q(s.db, L"qvdg_pb"));
    }
}

TEST(DgRunServers, CommitIntervalsKeepTheBlocksBeforeAFailure) {
    for (const TDgServer& s : kDgServers) {
        SCOPED_TRACE(s.name);
        auto m = DgConnect(s.db);
        // Blocks of ten: 1 to 10 and 11 to 20 are committed, then 21 to 24 go in and 25 is
        // refused. That leaves 24 rows, or 20 on PostgreSQL.
        MakeSeqTable(*m, L"qvdg_commit", L"n <> 25");
        TdgProject p;
        p.errProcType = 1;
        p.commitRows = 10;
        SeqTable(p, s.db, L"qvdg_commit", 40);
        TRunLog log;
        p.Validate(s.db);
        ASSERT_TRUE(p.Generate(*m, log.Args()));
        // Two blocks of ten were committed; PostgreSQL's third block died with the failed row.
        EXPECT_EQ(DgCount(*m, Q(s.db, L"qvdg_commit")), s.db == dbPostgre ? 20 : 24) << log.All();
        EXPECT_EQ(p.stats.inserted, DgCount(*m, Q(s.db, L"qvdg_commit")));
        // Counts the full blocks; the four rows of the third block cannot match this text.
        EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                                [](auto& l) { return l.find(L"10 records inserted.") != std::wstring::npos; }),
                  2)
            << log.All();
        DgTry(*m, L"DROP TABLE " + Q(s.db, L"qvdg_commit"));
    }
}

TEST(DgRunServers, TheThreeInsertStylesWriteTheSameRows) {
    for (const TDgServer& s : kDgServers) {
        auto m = DgConnect(s.db);
        const TDbType db = s.db;
        for (TDMLInsertKind kind : {ikBind, ikValues, ikValuesBatch}) {
            SCOPED_TRACE(std::string(s.name) + " style " + std::to_string(int(kind)));
            DgTry(*m, L"DROP TABLE " + Q(db, L"qvdg_styles"));
            DgExec(*m, L"CREATE TABLE " + Q(db, L"qvdg_styles") + L" (n bigint, t " + DgText(db) +
                           L", d date, x numeric(10,2))");
            TdgProject p;
            p.insKind = kind;
            p.maxSQLSize = 1; // several batches
            // 100 rows give three full blocks of 30 and a last one of 10, which must be committed
            // as well.
            p.commitRows = 30;
            TdgTable& t = SeqTable(p, db, L"qvdg_styles", 100);
            TdgColumn& text = AddCol(t, L"t", DgText(db), gtRandom, db, L"2", L"6");
            // Where values are written into the SQL text, the single quote would end the literal
            // unless it is escaped; the double quote matters on MariaDB, which by default also
            // takes it as a string delimiter.
            text.prefix = L"o'q\"";
            AddCol(t, L"d", L"date", gtRandom, db, L"2024-01-01", L"2024-12-31");
            AddCol(t, L"x", L"numeric(10,2)", gtRandom, db, L"1", L"99");
            TRunLog log;
            p.Validate(db);
            ASSERT_TRUE(p.Generate(*m, log.Args()));
            EXPECT_EQ(DgCount(*m, Q(db, L"qvdg_styles")), 100) << log.All();
            EXPECT_EQ(DgValue(*m, L"SELECT SUM(n) FROM " + Q(db, L"qvdg_styles")), L"5050");
            // A NULL in t, d or x fails its condition, so 100 also means that no column stayed
            // empty.
            EXPECT_EQ(DgValue(*m, L"SELECT COUNT(*) FROM " + Q(db, L"qvdg_styles") + L" WHERE t LIKE " +
                                      QuotedSqlStr(L"o'q\"%", db) + L" AND d >= '2024-01-01' AND x >= 1"),
                      L"100");
        }
        DgTry(*m, L"DROP TABLE " + Q(db, L"qvdg_styles"));
    }
}

TEST(DgRunServers, NamesWithQuoteCharactersAreQuotedSafely) {
    for (const TDgServer& s : kDgServers) {
        SCOPED_TRACE(s.name);
        auto m = DgConnect(s.db);
        const TDbType db = s.db;
        // Holds the double quote that delimits names in PostgreSQL and SQLite, the backtick of
        // MariaDB, the single quote of string literals and a closing bracket. It has no point,
        // since a point separates the parts of a path.
        const std::wstring table = L"qv\"dg'q`x]";
        DgTry(*m, L"DROP TABLE " + Q(db, table));
        DgExec(*m, L"CREATE TABLE " + Q(db, table) + L" (" + DelimName(L"c\"o'l`]", db) + L" bigint)");
        TdgProject p;
        p.createTbls = 2;
        TdgTable& t = *p.AddTable();
        t.objPath = Path(db, table);
        t.rowCount = 10;
        t.truncate = true;
        AddCol(t, L"c\"o'l`]", L"bigint", gtSequence, db);
        TRunLog log;
        p.Validate(db);
        ASSERT_TRUE(p.Generate(*m, log.Args()));
        EXPECT_EQ(DgCount(*m, Q(db, table)), 10) << log.All();
        DgTry(*m, L"DROP TABLE " + Q(db, table));
    }
}

TEST(DgRunServers, ImportCreatesTablesAsTheOptionSaysAndFailsRowsThatDoNotConvert) {
    for (const TDgServer& s : kDgServers) {
        auto m = DgConnect(s.db);
        const TDbType db = s.db;
        struct Case {
            // 0 leaves a missing table missing, 2 creates it, 1 drops the old one and makes a new
            // one.
            int createTbls;
            bool exists;
            int64_t rows; // in the table afterwards, -1 none
            const wchar_t* logged;
        };
        const Case cases[] = {
            {0, false, -1, L"not found, but \"Create Tables\" parameter is set to \"Never\"."},
            {2, false, 2, L"created."},
            {1, true, 2, L"dropped."},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(s.name) + " create " + std::to_string(c.createTbls));
            DgTry(*m, L"DROP TABLE " + Q(db, L"qvdg_imp"));
            // The old table has neither n nor t, so rows can only arrive if it was really
            // replaced.
            if (c.exists) DgExec(*m, L"CREATE TABLE " + Q(db, L"qvdg_imp") + L" (old int)");
            TdgProject p;
            p.createTbls = c.createTbls;
            TdgTable& t = *p.AddTable();
            t.objPath = Path(db, L"qvdg_imp");
            AddCol(t, L"n", L"bigint", gtData, db);
            AddCol(t, L"t", DgText(db), gtData, db);
            // The text twelve does not convert to bigint, so that row fails; the NULL in the third
            // is a valid value. Two of three rows arrive.
            t.Data = {{TVariant(int64_t(1)), TVariant(L"a")},
                      {TVariant(L"twelve"), TVariant(L"b")},
                      {TVariant(int64_t(3)), TVariant()}};
            t.rowCount = 3;
            p.Validate(db);
            p.CheckTablesExist(*m, true);
            EXPECT_EQ(t.invalid, !c.exists);
            TRunLog log;
            // Answers true even in the first case, where no table is there to fill; the log line
            // tells the difference.
            ASSERT_TRUE(p.Import(*m, log.Args()));
            EXPECT_TRUE(log.Has(c.logged)) << log.All();
            if (c.rows < 0) {
                TDescArr d;
                EXPECT_FALSE(m->Describe(L"SELECT * FROM " + Q(db, L"qvdg_imp"), d));
                // Closes the statement of the failed Describe before the connection is used for
                // the next DROP.
                m->StmtClose(false);
            } else {
                EXPECT_EQ(DgCount(*m, Q(db, L"qvdg_imp")), c.rows) << log.All();
                EXPECT_EQ(p.stats.failed, 1) << "the row that did not convert";
                EXPECT_EQ(DgValue(*m, L"SELECT COUNT(*) FROM " + Q(db, L"qvdg_imp") + L" WHERE n IS NULL"), L"0");
            }
        }
        DgTry(*m, L"DROP TABLE " + Q(db, L"qvdg_imp"));
    }
}

TEST(DgRunServers, ARunWhoseWindowClosedFreesItsProject) {
    auto m = DgConnect(dbPostgre);
    MakeSeqTable(*m, L"qvdg_halt", L"");
    auto owner = std::make_unique<TdgProject>();
    SeqTable(*owner, dbPostgre, L"qvdg_halt", 5000);
    owner->commitRows = 100;
    owner->Validate(dbPostgre);
    TdgProject* p = owner.get();
    int pumps = 0;
    // The window closes on the 300th message pump: it halts the run and gives up the project.
    TProcessHelper::PumpMessages() = [&] {
        if (++pumps == 300 && owner) {
            // Halt comes before the release, while the project is still held here; afterwards the
            // run itself has to delete it.
            p->Process->Halt();
            (void)owner.release();
        }
    };
    TdgProject::TRunArgs a;
    a.toolWnd = 1;
    // False tells that the project is gone: p must not be touched from here on, which is why the
    // test asks the server for the row count.
    EXPECT_FALSE(p->Generate(*m, a)) << "the run freed the project";
    // The hook is shared by the whole process and refers to locals of this test, so it has to go
    // before they do; the check above is an EXPECT so that this line is reached.
    TProcessHelper::PumpMessages() = nullptr;
    EXPECT_EQ(owner, nullptr);
    const int64_t rows = DgCount(*m, Q(dbPostgre, L"qvdg_halt"));
    // Committed blocks stay after a halt. The exact number depends on how often the run pumps
    // messages, so only bounds are checked: at least two blocks of 100, but not all 5000.
    EXPECT_GE(rows, 200);
    EXPECT_LT(rows, 5000);
    DgTry(*m, L"DROP TABLE " + Q(dbPostgre, L"qvdg_halt"));
}

} // namespace qv
