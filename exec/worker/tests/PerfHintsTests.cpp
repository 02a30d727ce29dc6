// The performance analyser: what its reader makes of statements (levels, aliases, predicates,
// USE, GRANT), and its hints on the real servers against the catalogue cache of a completion
// manager over the factory queries: PostgreSQL and MariaDB with plans, SQLite without; the
// options switching checks off and on; a plan request that leaves the user's transaction as it
// was; and the worker's check run asking the window thread for the analyser and its hints.
#include "exec/worker/PerfHints.h"

#include "assist/cache/tests/FactoryManager.h"
#include "db/DbHelpers.h"
#include "db/PgNative.h"
#include "db/tests/DbTestEnv.h"
#include "db/tests/SqliteFile.h"
#include "edit/MemEditCtrl.h"
#include "assist/EditUnit.h"
#include "exec/worker/ExecProtocol.h"
#include "exec/worker/ScriptRun.h"
#include "foundation/PtrRegistry.h"
#include "foundation/prefs/AssistPref.h"
#include "foundation/tests/SeamsGuard.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <regex>

namespace qv {

namespace {

std::string U8(const std::wstring& s) { return EncodeUtf8(s); }

// The names of every table reference, "db.schema.object" (alias), and of every column
// reference: "name@line:col-end type candidates".
std::wstring Refs(const TPerformanceAnalyzer& a) {
    std::wstring s;
    for (const auto& o : a.Objs())
        s += o->Names[1] + L"." + o->Names[2] + L"." + o->Names[3] +
             (o->lastAlias.empty() ? L"" : L" " + o->lastAlias) + (o->isJoined ? L" joined" : L"") + L"; ";
    s += L"|";
    for (const auto& c : a.Checks()) {
        s += L" " + c->ColumnName + L"@" + std::to_wstring(c->hltPos.sLine) + L":" + std::to_wstring(c->hltPos.sPos) +
             L"-" + std::to_wstring(c->hltPos.ePos) + L" " + std::to_wstring(c->CheckType & 0xFF);
        if (c->CheckType & kColAlone) s += L"a";
        if (c->CheckType & kColNegated) s += L"n";
        for (const TObjectRef* o : c->Objects) s += L" " + o->Names[3];
        s += L";";
    }
    return s;
}

TAssistPref Pref(TDbType t, int flags = 7) {
    TAssistPref p{nullptr};
    p.dbType = t;
    p.paFlags = flags;
    p.paThreshold = 1000;
    p.paThresholdIN = 1000;
    p.paThresholdJoin = 500000;
    return p;
}

} // namespace

TEST(PerfReader, TablesColumnsAndPredicatesOfEachLevel) {
    struct Case {
        TDbType db;
        const wchar_t* sql;
        const wchar_t* refs;
    };
    const Case cases[] = {
        // One table, the star, a column compared alone with a number.
        {dbPostgre, L"select * from big where code = 5", L"db.sch.big; | code@3:24-28 3a big;"},
        // A function around the column: no longer alone; the function's name is a column too.
        {dbPostgre, L"select * from big where abs(ref) = 5", L"db.sch.big; | abs@3:24-27 3 big; ref@3:28-31 3 big;"},
        // Negated by <> and by NOT.
        {dbPostgre, L"select * from big where code <> 5 and not tag = 'x'",
         L"db.sch.big; | code@3:24-28 3an big; tag@3:42-45 3an big;"},
        // An alias binds only names written with it; ORDER BY columns are type 4.
        {dbMySql, L"select * from s.big b, small where b.code = small.id order by id",
         L"db.s.big b; db.sch.small; | code@3:35-41 3a big; id@3:44-52 3a small; id@3:62-64 4 small;"},
        // A join, its condition, a second FROM list entry after it, a USING inside the join
        // (its one-part name may be any table of the level).
        {dbPostgre, L"select * from a join b on a.x = b.y, c join d using (k)",
         L"db.sch.a; db.sch.b joined; db.sch.c; db.sch.d joined; | x@3:26-29 3a a; y@3:32-35 3a b; k@3:53-54 2 a b c "
         L"d;"},
        // An IN subquery is a level of its own; its unqualified columns look in its own tables
        // first, then outwards. Select lists are not read.
        {dbPostgre, L"select * from t1 where x in (select y from t2 where z = x)",
         L"db.sch.t1; db.sch.t2; | x@3:23-24 3a t1; z@3:52-53 3a t2 t1; x@3:56-57 3a t2 t1;"},
        // GRANT SELECT opens no level: nothing is recorded.
        {dbPostgre, L"grant select on big to someone", L"|"},
        // Two parts: the schema given, the database the connection's.
        {dbPostgre, L"select * from other.big x where x.code = 1", L"db.other.big x; | code@3:32-38 3a big;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.sql));
        TPerformanceAnalyzer a(Pref(c.db), L"db", L"sch");
        a.Analyze(c.sql, 3, 0);
        EXPECT_EQ(U8(Refs(a)), U8(c.refs));
    }
}

TEST(PerfReader, PositionsFollowTheEditorAndUseChangesTheContext) {
    // The statement begins in column 4 of line 7; its second line counts from column 0.
    TPerformanceAnalyzer a(Pref(dbMySql), L"nodb", L"first");
    a.Analyze(L"select *\n  from big\n where code = 1", 7, 4);
    ASSERT_EQ(a.Objs().size(), 1u);
    EXPECT_EQ(a.Objs()[0]->hltPosObj.sLine, 8);
    EXPECT_EQ(a.Objs()[0]->hltPosObj.sPos, 7);
    EXPECT_EQ(a.Objs()[0]->hltPosObj.ePos, 10);
    ASSERT_EQ(a.Checks().size(), 1u);
    EXPECT_EQ(a.Checks()[0]->hltPos.sLine, 9);
    EXPECT_EQ(a.Checks()[0]->hltPos.sPos, 7);
    // MySQL's USE names the schema of the names after it; one reference per distinct table.
    a.Analyze(L"use second; select * from big; select * from first.big", 10, 0);
    ASSERT_EQ(a.Objs().size(), 2u);
    EXPECT_EQ(a.Objs()[1]->Names[2], L"second");
    // T-SQL's USE names the database.
    TPerformanceAnalyzer t(Pref(dbSqlServer), L"master", L"dbo");
    t.Analyze(L"USE sales\r\nSELECT * FROM orders WHERE id IN (SELECT oid FROM lines WHERE qty = @q)", 0, 0);
    ASSERT_EQ(t.Objs().size(), 2u);
    EXPECT_EQ(t.Objs()[0]->Names[1], L"sales");
    ASSERT_EQ(t.SubQueries().size(), 1u);
    // The subquery as it is explained: its variables become NULL; positioned on its SELECT.
    EXPECT_EQ(t.SubQueries()[0]->stmt, L"SELECT oid FROM lines WHERE qty = NULL");
    EXPECT_EQ(t.SubQueries()[0]->pos.sLine, 1);
    EXPECT_EQ(t.SubQueries()[0]->pos.sPos, 34);
    EXPECT_EQ(t.SubQueries()[0]->pos.ePos, 40);
}

// ---- on the servers ---------------------------------------------------------------------------

namespace {

// A server with three tables: big (5000 rows; id the key, ref indexed, code and tag plain),
// pair (2000 rows, a two-column key) and small (10 rows), statistics gathered.
class PerfServer {
public:
    TFactoryManager fm;
    TDbType dbType;

    explicit PerfServer(TDbType t) : dbType(t) {}

    ::testing::AssertionResult Open(const TDbConnInfo& conn, bool statistics = true) {
        // Made on a connection of its own, so the cache of the manager below sees them.
        std::unique_ptr<TDBManager> m = CreateDBManager(dbType, conn.dcType);
        if (!m || !m->Connect(conn)) return ::testing::AssertionFailure() << "connect: " << (m ? U8(m->lastError) : "");
        const bool lite = dbType == dbSqlite;
        std::vector<std::wstring> sql = {
            L"DROP TABLE IF EXISTS qv_pa_big",
            L"DROP TABLE IF EXISTS qv_pa_pair",
            L"DROP TABLE IF EXISTS qv_pa_small",
            L"CREATE TABLE qv_pa_big (id INT PRIMARY KEY, code INT, tag VARCHAR(20), ref INT)",
            L"CREATE INDEX qv_pa_big_ref ON qv_pa_big (ref)",
            L"CREATE TABLE qv_pa_pair (a INT NOT NULL, b INT NOT NULL, v INT, PRIMARY KEY (a, b))",
            L"CREATE TABLE qv_pa_small (id INT PRIMARY KEY, big_id INT)"};
        if (dbType == dbPostgre) {
            sql.push_back(L"INSERT INTO qv_pa_big SELECT g, g % 97, 't' || g, g FROM generate_series(1, 5000) g");
            sql.push_back(L"INSERT INTO qv_pa_pair SELECT g % 40, g, g FROM generate_series(1, 2000) g");
            sql.push_back(L"INSERT INTO qv_pa_small SELECT g, g FROM generate_series(1, 10) g");
            if (statistics) sql.push_back(L"ANALYZE");
        } else {
            // MariaDB and SQLite: the rows from a recursive counter.
            const std::wstring n = L"WITH RECURSIVE n(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM n WHERE g < ";
            sql.push_back(L"INSERT INTO qv_pa_big " + n + L"5000) SELECT g, g % 97, " +
                          (lite ? L"'t' || g" : L"CONCAT('t', g)") + L", g FROM n");
            sql.push_back(L"INSERT INTO qv_pa_pair " + n + L"2000) SELECT g % 40, g, g FROM n");
            sql.push_back(L"INSERT INTO qv_pa_small " + n + L"10) SELECT g, g FROM n");
            if (statistics && !lite) sql.push_back(L"ANALYZE TABLE qv_pa_big, qv_pa_pair, qv_pa_small");
        }
        if (dbType == dbMySql) sql.insert(sql.begin(), L"SET SESSION max_recursive_iterations = 10000");
        for (const std::wstring& s : sql) {
            if (dbType == dbMySql && s.rfind(L"ANALYZE", 0) == 0) {
                bool ok = false;
                ExecQueryText(*m, s, &ok); // it answers with rows
                if (!ok) return ::testing::AssertionFailure() << U8(s + L": " + m->lastError);
                continue;
            }
            if (!m->ExecNonQuery(s)) return ::testing::AssertionFailure() << U8(s + L": " + m->lastError);
        }
        m->Disconnect();
        return fm.Connect(dbType, conn);
    }
    TDBManager& Dbm() { return *fm.am->dbm; }

    // The hints of one run over the statements (each on its own line), with the options given.
    TExecMsgArr Hints(const std::vector<std::wstring>& stmts, int flags, int64_t t = 1000, int64_t tin = 1000,
                      int64_t tj = 500000) {
        fm.pref.paFlags = flags;
        fm.pref.paThreshold = int32_t(t);
        fm.pref.paThresholdIN = int32_t(tin);
        fm.pref.paThresholdJoin = int32_t(tj);
        TExecMsgArr out;
        std::unique_ptr<TPerformanceAnalyzer> a = MakePerfAnalyzer(fm.am.get());
        if (!a) {
            ADD_FAILURE() << "no analyser";
            return out;
        }
        for (size_t i = 0; i < stmts.size(); ++i) {
            a->Analyze(stmts[i], int(i), 0);
            a->AnalyzePlan(Dbm(), stmts[i]);
        }
        CheckPerfAnalyzer(*a, fm.am.get(), out);
        return out;
    }
};

// "line:col-end text" of each hint.
std::vector<std::string> Texts(const TExecMsgArr& m) {
    std::vector<std::string> v;
    for (const TExecMessage& e : m) {
        EXPECT_EQ(e.errType, 5);
        v.push_back(std::to_string(e.errLine) + ":" + std::to_string(e.errPos) + "-" +
                    std::to_string(e.errPos + e.errLen) + " " + U8(e.errMsg));
    }
    return v;
}

const std::string kP = "Performance Hint: ";
const std::string kFull = kP + "Full table scan";
const std::string kNonIdx = kP + "Use of non-indexed column. Consider adding an index or using a different column.";
const std::string kInExpr = kP +
                            "Use of an indexed column in expression. This may prevent database optimizer from using "
                            "the index. Consider rewriting this condition.";
const std::string kLoose =
    kP + "Large tables are joined loosely. This may cause lots of I/O and other negative performance impact.";

using Hints_ = std::vector<std::string>;

// The checks every kind with plans and row counts shares.
void ExpectServerHints(PerfServer& s) {
    const std::wstring scan = L"select * from qv_pa_big where code = 5";
    // A full scan of a large table and a non-indexed column compared alone.
    EXPECT_EQ(Texts(s.Hints({scan}, 7)), (Hints_{"0:14-23 " + kFull, "0:30-34 " + kNonIdx}));
    // An indexed column inside a function.
    EXPECT_EQ(Texts(s.Hints({L"select id from qv_pa_big where abs(ref) = 5"}, 3)), (Hints_{"0:35-38 " + kInExpr}));
    // Negated: no column hint.
    EXPECT_EQ(Texts(s.Hints({L"select * from qv_pa_big where code <> 5"}, 3)), Hints_{});
    // A column of the table that passes (the indexed ref alone) silences the table's other hints.
    EXPECT_EQ(Texts(s.Hints({L"select * from qv_pa_big where code = 5 and ref = 7"}, 3)), Hints_{});
    // Thresholds: 5000 rows are not large above 100000 (InnoDB's count is an estimate); 0 makes
    // every table large.
    EXPECT_EQ(Texts(s.Hints({scan}, 7, 100000)), Hints_{});
    EXPECT_EQ(Texts(s.Hints({L"select * from qv_pa_small where big_id = 5"}, 3, 0)), (Hints_{"0:32-38 " + kNonIdx}));
    // Flags: without bit 1 no column hints, without bit 2 no plan and so no full scan.
    EXPECT_EQ(Texts(s.Hints({scan}, 5)), (Hints_{"0:14-23 " + kFull}));
    EXPECT_EQ(Texts(s.Hints({scan}, 3)), (Hints_{"0:30-34 " + kNonIdx}));
    // A large table joined on one of its two key columns; with the whole key, no hint.
    EXPECT_EQ(Texts(s.Hints({L"select * from qv_pa_big b join qv_pa_pair p on p.a = b.id"}, 3, 1000, 1000, 1000)),
              (Hints_{"0:31-41 " + kLoose}));
    EXPECT_EQ(Texts(s.Hints({L"select * from qv_pa_big b join qv_pa_pair p on p.a = b.id and p.b = b.ref"}, 3, 1000,
                            1000, 1000)),
              Hints_{});
    // The same join below the join threshold.
    EXPECT_EQ(Texts(s.Hints({L"select * from qv_pa_big b join qv_pa_pair p on p.a = b.id"}, 3)), Hints_{});
}

// An IN subquery the server expects to return thousands of rows.
void ExpectSubqueryHint(PerfServer& s, const std::string& rows) {
    const TExecMsgArr h = s.Hints({L"select * from qv_pa_small where big_id in (select ref from qv_pa_big)"}, 5);
    std::vector<std::string> in;
    for (const std::string& t : Texts(h))
        if (t.find("subquery") != std::string::npos) in.push_back(t);
    ASSERT_EQ(in.size(), 1u) << ::testing::PrintToString(Texts(h));
    EXPECT_TRUE(std::regex_match(
        in[0],
        std::regex("0:43-49 " + kP + "The database engine estimates the subquery is going to return over " + rows +
                   " records, making the IN operation inefficient and theoretically "
                   "leading to lots of nested loop. Consider rewriting this query using "
                   "joins\\.")))
        << in[0];
    // With the IN threshold above the estimate there is none.
    for (const std::string& t :
         Texts(s.Hints({L"select * from qv_pa_small where big_id in (select ref from qv_pa_big)"}, 5, 1000, 1000000)))
        EXPECT_EQ(t.find("subquery"), std::string::npos) << t;
}

} // namespace

TEST(PerfHintsServer, PostgreSql) {
    PerfServer s(dbPostgre);
    ASSERT_TRUE(s.Open(PgConnInfo()));
    ExpectServerHints(s);
    ExpectSubqueryHint(s, "5000");
}

TEST(PerfHintsServer, MariaDb) {
    PerfServer s(dbMySql);
    ASSERT_TRUE(s.Open(MyConnInfo()));
    ExpectServerHints(s);
    ExpectSubqueryHint(s, "[0-9]{4,}"); // InnoDB's estimate of 5000 rows
}

TEST(PerfHintsServer, Sqlite) {
    TDbConnInfo c;
    c.dbType = dbSqlite;
    c.dcType = dcOdbc;
    c.driver = L"SQLite3";
    c.dbName = SqliteTempFile("qv_perf_hints.db");
    PerfServer s(dbSqlite);
    ASSERT_TRUE(s.Open(c));
    // Its tables counted, its indexes read from the file and its query plans scanned like
    // the servers'.
    ExpectServerHints(s);
    // A table of the plan named by its alias; a search through an index is no full scan.
    EXPECT_EQ(Texts(s.Hints({L"select * from qv_pa_big b where b.tag = 'x'"}, 5)), (Hints_{"0:14-23 " + kFull}));
    EXPECT_EQ(Texts(s.Hints({L"select * from qv_pa_big where ref = 5"}, 7)), Hints_{});
    // Its plans estimate no rows: an IN subquery gives no hint.
    for (const std::string& t :
         Texts(s.Hints({L"select * from qv_pa_small where big_id in (select ref from qv_pa_big)"}, 5, 1000, 1)))
        EXPECT_EQ(t.find("subquery"), std::string::npos) << t;
}

// The plans of a check never touch the user's open transaction, not even when the server refuses
// to explain a statement.
TEST(PerfHintsServer, PlansLeaveTheUsersTransactionAlone) {
    for (TDbType t : {dbPostgre, dbMySql}) {
        SCOPED_TRACE(t == dbPostgre ? "PostgreSQL" : "MariaDB");
        PerfServer s(t);
        ASSERT_TRUE(s.Open(t == dbPostgre ? PgConnInfo() : MyConnInfo()));
        TDBManager& m = s.Dbm();
        ASSERT_TRUE(m.ExecNonQuery(t == dbPostgre ? L"BEGIN" : L"START TRANSACTION"));
        ASSERT_TRUE(m.ExecNonQuery(L"INSERT INTO qv_pa_small VALUES (100, 1)"));
        s.fm.pref.paFlags = 7;
        std::unique_ptr<TPerformanceAnalyzer> a = MakePerfAnalyzer(s.fm.am.get());
        ASSERT_NE(a, nullptr);
        for (const wchar_t* q : {L"select * from qv_pa_small where big_id in (select ref from qv_pa_big)",
                                 L"select nosuch from qv_pa_big"}) {
            a->Analyze(q, 0, 0);
            a->AnalyzePlan(m, q);
        }
        bool ok = false;
        EXPECT_EQ(ExecQueryText(m, L"SELECT count(*) FROM qv_pa_small WHERE id = 100", &ok), L"1") << U8(m.lastError);
        EXPECT_TRUE(ok);
        if (auto* pg = dynamic_cast<TPGNative*>(&m)) {
            EXPECT_EQ(pg->TransactionState(), TPGNative::tsInBlock);
        }
        ASSERT_TRUE(m.ExecNonQuery(L"ROLLBACK"));
        EXPECT_EQ(ExecQueryText(m, L"SELECT count(*) FROM qv_pa_small WHERE id = 100", &ok), L"0");
    }
}

// The check run of an editor asks the window thread for the analyser when it starts and for the
// hints when it ends; the hints land among the run's messages at their editor lines.
TEST(PerfHintsServer, TheCheckRunAddsTheHintsAtTheirLines) {
    PerfServer s(dbPostgre);
    ASSERT_TRUE(s.Open(PgConnInfo()));
    s.fm.pref.paFlags = 7;
    s.fm.pref.paThreshold = 1000;
    TSeamsGuard guard;
    static TAssistManager* am = nullptr;
    static std::vector<unsigned> asked;
    am = s.fm.am.get();
    asked.clear();
    SysSeams().sendMessage = [](HWND, unsigned msg, std::uintptr_t w, std::intptr_t l) -> std::intptr_t {
        if (msg != kWmCommand) return 0;
        if (w == cmdCreatePerfAnalyzer || w == cmdPerfAnalyzerCheck) asked.push_back(unsigned(w));
        if (w == cmdCreatePerfAnalyzer)
            if (auto* r = static_cast<TPerfAnalyzerReq*>(CookieObject(TCookie(l), TPtrKind::WorkerRecord)))
                r->analyzer = MakePerfAnalyzer(am);
        if (w == cmdPerfAnalyzerCheck)
            if (auto* r = static_cast<TPerfCheckReq*>(CookieObject(TCookie(l), TPtrKind::WorkerRecord)))
                CheckPerfAnalyzer(*r->analyzer, am, *r->errArr);
        return 0;
    };
    const std::wstring text =
        L"select id from qv_pa_small;\n  select * from qv_pa_big\n   where code = 5;\n"
        L"select nosuchcol from qv_pa_big where code = 5;";
    auto e = std::make_unique<TEditManager>(new TMemEditCtrl(text));
    e->dbType = dbPostgre;
    TExecMsgArr msgs;
    ExecuteEditText(0, reinterpret_cast<HWND>(std::uintptr_t(0x4711)), nullptr, L";", s.Dbm(), msgs, e.get(), nullptr,
                    nullptr);
    EXPECT_EQ(asked, (std::vector<unsigned>{cmdCreatePerfAnalyzer, cmdPerfAnalyzerCheck}));
    std::vector<std::string> hints;
    bool error = false;
    for (const TExecMessage& m : msgs) {
        if (m.errType == 5)
            hints.push_back(std::to_string(m.errLine) + ":" + std::to_string(m.errPos) + " " + U8(m.errMsg));
        if (m.errType == 0 && m.errLine == 3) error = true;
    }
    // The statement the server refused (line 3) is not analysed; the other's hints are at
    // lines 1 and 2.
    EXPECT_TRUE(error);
    EXPECT_EQ(hints, (Hints_{"1:16 " + kFull, "2:9 " + kNonIdx}));
}

} // namespace qv
