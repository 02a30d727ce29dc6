// Plans asked of the real servers (PostgreSQL and MariaDB, native clients and ODBC; SQLite
// through ODBC) and loaded into trees: a fixture schema with joins, indexes, a subquery, a UNION, a CTE and aggregates.
// And the request inside the user's open transaction: neither aborted nor rolled back.
#include <gtest/gtest.h>

#include <functional>

#include "db/DbHelpers.h"
#include "db/MySqlNative.h"
#include "db/OdbcDBM.h"
#include "db/PgNative.h"
#include "db/TableData.h"
#include "exec/worker/TableShow.h"
#include "db/tests/DbTestEnv.h"
#include "db/tests/SqliteFile.h"
#include "exec/plan/PlanFetch.h"
#include "exec/plan/PlanNode.h"
#include "foundation/TextRules.h"

namespace qv {
namespace {

// The test parameter: each server test runs once through the server's own client and once through
// ODBC, and both must lead to the same tree.
enum TClient { clNative, clOdbc };

// Opens a new connection for each call. A failed connect is only recorded, since a function that
// returns a value cannot use ASSERT; the manager comes back all the same, and the caller has to
// assert connected before using it.
std::unique_ptr<TDBManager> Connect(TDbType kind, TClient client) {
    TDbConnInfo c = kind == dbPostgre ? PgConnInfo() : MyConnInfo();
    std::unique_ptr<TDBManager> m;
    if (client == clOdbc) {
        c.dcType = dcOdbc;
        c.driver = kind == dbPostgre ? L"PostgreSQL Unicode" : L"MariaDB Unicode";
        m = std::make_unique<TOdbcDBM>(kind);
    } else if (kind == dbPostgre) {
        m = std::make_unique<TPGNative>(kind);
    } else {
        m = std::make_unique<TMySqlNative>(kind);
    }
    EXPECT_TRUE(m->Connect(c)) << EncodeUtf8(m->lastError);
    return m;
}

// A failed statement ends only this function, not the caller. The test is marked failed and runs
// on, so later failures in the same test may merely follow from the first one reported.
void Exec(TDBManager& m, const std::wstring& sql) { ASSERT_TRUE(m.ExecNonQuery(sql)) << EncodeUtf8(m.lastError); }

// Drops before it creates, since the tables are left in place after a test and the next client's
// run finds them. Two runs at once on the same database would pull the tables from under each
// other.
void CreateSchema(TDBManager& m) {
    const bool pg = m.dbType == dbPostgre;
    Exec(m, L"drop table if exists qv_pl_ord");
    Exec(m, L"drop table if exists qv_pl_cust");
    Exec(m, L"create table qv_pl_cust(id int primary key, name varchar(40), region varchar(10))");
    Exec(m, L"create index qv_pl_cust_region on qv_pl_cust(region)");
    Exec(m, L"create table qv_pl_ord(id int primary key, cust_id int, total decimal(10,2))");
    Exec(m, L"create index qv_pl_ord_cust on qv_pl_ord(cust_id)");
    if (pg) {
        Exec(m,
             L"insert into qv_pl_cust select g, 'c' || g, case when g % 10 = 0 then 'north' else 'south' end "
             L"from generate_series(1, 2000) g");
        // Every customer gets 10 orders, and total runs from 0 to 96, so the query's condition
        // total > 90 keeps 6 values of 97.
        Exec(m, L"insert into qv_pl_ord select g, 1 + g % 2000, g % 97 from generate_series(1, 20000) g");
        // The tests compare row estimates and access paths, which depend on statistics; without
        // this step the planner would work from guesses about freshly filled tables.
        Exec(m, L"analyze qv_pl_cust");
        Exec(m, L"analyze qv_pl_ord");
    } else {
        // MySQL kinds have no generate_series, hence the recursive query, and by default they read
        // || as a logical OR, hence concat. The result is 500 customers, every tenth of them in
        // the north.
        Exec(m,
             L"insert into qv_pl_cust with recursive g(n) as (select 1 union all select n + 1 from g where n < 500) "
             L"select n, concat('c', n), if(n % 10 = 0, 'north', 'south') from g");
        // Five orders for each customer: number 1 gets the ids 10 to 14, number 2 gets 20 to 24.
        // As n stays below 10, the ids cannot collide.
        Exec(m,
             L"insert into qv_pl_ord select c.id * 10 + k.n, c.id, (c.id * 7 + k.n) % 97 from qv_pl_cust c cross join "
             L"(select 0 n union all select 1 union all select 2 union all select 3 union all select 4) k");
        Exec(m, L"analyze table qv_pl_cust, qv_pl_ord");
    }
}

// The aliases matter as much as the tables: the tests find nodes by c, o2 and x, so renaming one
// here breaks the lookups and not the plan.
const wchar_t* const kFixtureQuery =
    L"with big as (select cust_id, sum(total) s from qv_pl_ord group by cust_id)\n"
    L"select c.name, b.s, (select max(o2.total) from qv_pl_ord o2 where o2.cust_id = c.id) m\n"
    L"from qv_pl_cust c join big b on b.cust_id = c.id\n"
    L"where c.id in (select o.cust_id from qv_pl_ord o where o.total > 90)\n"
    L"union select x.name, 0, 0 from qv_pl_cust x where x.region = 'north'";

// Visits a node before its children and hands over its parent as well. The starting node itself is
// not visited; it appears only as the parent of the first level.
void Walk(const TepNode& n, const std::function<void(const TepNode& node, const TepNode& parent)>& f) {
    for (auto& c : n.items) {
        f(*c, n);
        Walk(*c, f);
    }
}

// Walk cannot be stopped, so the remaining nodes are still visited but no longer tested once there
// is a hit. The first match in depth-first order wins, and null means none. The pointer leads into
// the tree and must not outlive it.
const TepNode* Find(const TepNode& root, const std::function<bool(const TepNode&)>& pred) {
    const TepNode* hit = nullptr;
    Walk(root, [&](const TepNode& n, const TepNode&) {
        if (!hit && pred(n)) hit = &n;
    });
    return hit;
}

// Text for SCOPED_TRACE, printed only when a check fails: one line for each node, indented by two
// blanks a level, so that a plan the server chose differently can be read from the test's output.
std::string Dump(const TepNode& n, int depth = 0) {
    std::string s;
    for (auto& c : n.items) {
        s += std::string(size_t(depth) * 2, ' ') + EncodeUtf8(c->caption) + " [" + std::to_string(c->imageIndex) +
             "] " + EncodeUtf8(c->objName()) + " cost " + std::to_string(c->cost) + " " +
             std::to_string(c->costPercent) + "%\n";
        s += Dump(*c, depth + 1);
    }
    return s;
}

// A display whose messages land in got when it ends.
auto CapturingShow(std::vector<TShowMsg>& got) {
    // The callback keeps a reference to got, so got has to be declared before the show and live
    // longer. Each delivery replaces the list and does not add to it.
    auto show = TTableShow::ShowBegin(nullptr, true, nullptr, true);
    show->toPane = [&got](const std::vector<TShowMsg>& msgs, bool) {
        got = msgs;
        return true;
    };
    return show;
}

class PlanOnServer : public ::testing::TestWithParam<TClient> {};

TEST_P(PlanOnServer, PostgreSqlVerbosePlanLoadsWithObjectsColumnsAndShares) {
    auto m = Connect(dbPostgre, GetParam());
    ASSERT_TRUE(m->connected);
    CreateSchema(*m);
    // This kind answers with text, so the request below passes no table and the tree is loaded
    // from the string alone.
    ASSERT_FALSE(PlanWantsTable(*m));
    std::wstring text;
    std::vector<TShowMsg> got;
    auto show = CapturingShow(got);
    // UNION ALL binds to the whole query before it, so the plan has an Append on top. The added
    // branch picks one customer by primary key, which gives the planner reason to use that index,
    // as the fixture query alone might not.
    GetExecutionPlan(text, *m,
                     std::wstring(kFixtureQuery) + L" union all select y.name, 0, 0 from qv_pl_cust y where y.id = 5",
                     nullptr, show.get(), -1);
    // The messages reach got only here, so the check below would pass on an empty list if it came
    // earlier.
    show->ShowEnd(false);
    // Outside a transaction block the fence's refused SAVEPOINT is no message of the plan.
    for (const TShowMsg& g : got) EXPECT_EQ(PosAsciiText(L"savepoint", g.errMsg), 0u) << EncodeUtf8(g.errMsg);
    ASSERT_NE(text.find(L"Output:"), std::wstring::npos) << EncodeUtf8(text);
    TepNode root;
    root.Load(dbPostgre, text, nullptr);
    SCOPED_TRACE(Dump(root));
    ASSERT_EQ(root.Count(), 1);
    EXPECT_EQ(root.items[0]->caption, L"Append");
    EXPECT_EQ(root.items[0]->imageIndex, kPlanImgConcatenation);
    EXPECT_DOUBLE_EQ(root.items[0]->costPercent, 100);
    // The primary key's index scan of the last branch: index, schema, table and alias.
    const TepNode* ix = Find(root, [](const TepNode& n) { return n.obj[4] == L"qv_pl_cust_pkey"; });
    ASSERT_TRUE(ix);
    EXPECT_EQ(ix->caption, L"Index Scan");
    EXPECT_EQ(ix->imageIndex, 20);
    EXPECT_EQ(ix->obj[2], L"public");
    EXPECT_EQ(ix->obj[3], L"qv_pl_cust");
    EXPECT_EQ(ix->alias, L"y");
    const TepNode* cust = Find(root, [](const TepNode& n) { return n.objName() == L"public.qv_pl_cust c"; });
    ASSERT_TRUE(cust);
    EXPECT_EQ(cust->imageIndex, 52); // a sequential scan of the whole table
    // The output list uses the alias, which is not the table name in the object, so nothing is
    // dropped and the prefix "c." stays.
    EXPECT_EQ(cust->columnNames(L", "), L"c.name, c.id");
    EXPECT_GT(cust->AvgRowSize, 0);
    // No condition limits the scan, so the estimate is the size of the table, exact only because
    // the table was analyzed after it was filled.
    EXPECT_DOUBLE_EQ(cust->EstimateRows, 2000);
    // Hashing or sorting for the aggregate is the planner's choice, so either caption will do.
    EXPECT_TRUE(
        Find(root, [](const TepNode& n) { return n.caption == L"HashAggregate" || n.caption == L"GroupAggregate"; }));
    Walk(root, [](const TepNode& n, const TepNode&) {
        EXPECT_GT(n.cost, 0) << EncodeUtf8(n.caption);
        EXPECT_GT(n.EstimateRows, 0) << EncodeUtf8(n.caption);
        // Each node's share is spread over its children by their costs.
        if (n.items.empty()) return;
        // The sum holds at every level only because no node costs 0, which the check above
        // ensures; children without cost would get no share.
        double sum = 0;
        for (auto& c : n.items) sum += c->costPercent;
        EXPECT_NEAR(sum, n.costPercent, 1e-6) << EncodeUtf8(n.caption);
    });
}

TEST_P(PlanOnServer, MariaDbExplainRowsLoadAsAUnionWithJoinTypesAndShares) {
    auto m = Connect(dbMySql, GetParam());
    ASSERT_TRUE(m->connected);
    CreateSchema(*m);
    ASSERT_TRUE(PlanWantsTable(*m));
    TTableData td(m.get());
    std::wstring text;
    // The answer comes as rows in td, and text must stay empty: a kind uses one form or the other,
    // never both.
    GetExecutionPlan(text, *m, kFixtureQuery, &td, nullptr, -1);
    EXPECT_TRUE(text.empty());
    ASSERT_GT(td.RowsCnt(), 4);
    TepNode root;
    root.Load(dbMySql, L"", &td);
    SCOPED_TRACE(Dump(root));
    ASSERT_EQ(root.Count(), 1);
    const TepNode& st = *root.items[0];
    EXPECT_EQ(st.caption, L"UNION");
    EXPECT_EQ(st.imageIndex, kPlanImgConcatenation);
    const TepNode* x = Find(root, [](const TepNode& n) { return n.obj[3] == L"x"; });
    ASSERT_TRUE(x);
    EXPECT_EQ(x->caption, L"Reference");
    EXPECT_EQ(x->imageIndex, 21);
    // rfind from position 0 tests for a prefix. The number after the parenthesis is the key length
    // in bytes, which for a varchar depends on the character set, so it is left out.
    EXPECT_EQ(x->LogicalOp.rfind(L"key: qv_pl_cust_region(", 0), 0u) << EncodeUtf8(x->LogicalOp);
    const TepNode* o2 = Find(root, [](const TepNode& n) { return n.obj[3] == L"o2"; });
    ASSERT_TRUE(o2);
    ASSERT_EQ(o2->columns.size(), 1u); // "ref" names the outer column, qvtest.c.id
    EXPECT_EQ(o2->columns[0], (TdbName{L"", L"", L"qvtest", L"c", L"id"}));
    EXPECT_EQ(o2->LogicalOp.rfind(L"key: qv_pl_ord_cust(", 0), 0u) << EncodeUtf8(o2->LogicalOp);
    EXPECT_GT(o2->EstimateRows, 0);
    // The correlated subquery hangs below the operator before it, not beside the statement's.
    bool dependentBelow = false;
    // Parents are compared by address: the node must not hang directly from the statement. The
    // flag starts false, so a missing o2 would fail as well.
    Walk(root, [&](const TepNode& n, const TepNode& parent) {
        if (n.obj[3] == L"o2") dependentBelow = &parent != &st;
    });
    EXPECT_TRUE(dependentBelow);
    double all = 0;
    // MySQL shares belong to single nodes and do not contain those below, so all of them are
    // added; the walk starts at the statement and leaves out its own share.
    Walk(st, [&](const TepNode& n, const TepNode&) { all += n.costPercent; });
    EXPECT_NEAR(all, 100, 1e-6);
}

// Inside the user's open transaction a failing and a working plan request leave it as it was:
// not aborted (PostgreSQL refuses every later statement of an aborted one) and not rolled back.
TEST_P(PlanOnServer, PlansInsideAnOpenTransactionLeaveItAsItWas) {
    for (TDbType kind : {dbPostgre, dbMySql}) {
        SCOPED_TRACE(int(kind));
        auto m = Connect(kind, GetParam());
        ASSERT_TRUE(m->connected);
        Exec(*m, L"drop table if exists qv_pl_tx");
        Exec(*m, L"create table qv_pl_tx(id int)");
        // The table is created before this line because MySQL commits an open transaction on DDL,
        // which would end the very state under test.
        Exec(*m, kind == dbPostgre ? L"begin" : L"start transaction");
        Exec(*m, L"insert into qv_pl_tx values (1)");
        std::vector<TShowMsg> got;
        auto show = CapturingShow(got);
        TTableData td(m.get());
        // Null tells the request to answer in text; a table is passed only for a kind that gives
        // rows.
        TTableData* rows = PlanWantsTable(*m) ? &td : nullptr;
        std::wstring text;
        GetExecutionPlan(text, *m, L"select * from qv_pl_nowhere", rows, show.get(), 2);
        GetExecutionPlan(text, *m, L"select id from qv_pl_tx where id > 0", rows, show.get(), 5);
        EXPECT_TRUE(rows ? rows->RowsCnt() > 0 : !text.empty());
        bool ok = false;
        // One answer rules out two faults: an aborted PostgreSQL transaction would refuse the
        // query, and one that was rolled back would count 0.
        EXPECT_EQ(ExecQueryText(*m, L"select count(*) from qv_pl_tx", &ok), L"1") << EncodeUtf8(m->lastError);
        EXPECT_TRUE(ok);
        Exec(*m, L"rollback");
        // Rules out the opposite case: had a request committed the transaction, the row would
        // survive the rollback and the count would be 1.
        EXPECT_EQ(ExecQueryText(*m, L"select count(*) from qv_pl_tx"), L"0"); // the row was the transaction's
        show->ShowEnd(false);
        bool reported = false;
        for (const TShowMsg& g : got)
            if (g.iconId == 0 && g.errLine == 2 && g.errMsg.find(L"qv_pl_nowhere") != std::wstring::npos)
                reported = true;
        EXPECT_TRUE(reported) << "the failing request's error reaches the display at its line";
        Exec(*m, L"drop table if exists qv_pl_tx");
    }
}

// An estimated plan is the server's estimate only: PostgreSQL's plans of a DELETE, an UPDATE
// and an INSERT come back (MySQL kinds explain only queries and refuse them), and the table
// keeps its row as it was.
TEST_P(PlanOnServer, EstimatedPlansOfChangesNeverRunThem) {
    for (TDbType kind : {dbPostgre, dbMySql}) {
        SCOPED_TRACE(int(kind));
        auto m = Connect(kind, GetParam());
        ASSERT_TRUE(m->connected);
        Exec(*m, L"drop table if exists qv_pl_dml");
        Exec(*m, L"create table qv_pl_dml(id int)");
        Exec(*m, L"insert into qv_pl_dml values (1)");
        for (const wchar_t* stmt :
             {L"delete from qv_pl_dml", L"update qv_pl_dml set id = 5", L"insert into qv_pl_dml values (2)"}) {
            SCOPED_TRACE(EncodeUtf8(stmt));
            // A new table and text for each statement, so that an answer left from the one before
            // cannot pass for a plan.
            TTableData td(m.get());
            TTableData* rows = PlanWantsTable(*m) ? &td : nullptr;
            std::wstring text;
            GetExecutionPlan(text, *m, stmt, rows, nullptr, 1);
            const bool planned = rows ? rows->RowsCnt() > 0 : !text.empty();
            EXPECT_EQ(planned, kind == dbPostgre) << EncodeUtf8(m->lastError);
        }
        // A count of 1 excludes the DELETE (0 rows) and the INSERT (2 rows). An UPDATE would leave
        // the count alone, so the highest id is read too: it would be 5.
        EXPECT_EQ(ExecQueryText(*m, L"select count(*) from qv_pl_dml"), L"1");
        EXPECT_EQ(ExecQueryText(*m, L"select max(id) from qv_pl_dml"), L"1");
        Exec(*m, L"drop table if exists qv_pl_dml");
    }
}

// SQLite through its ODBC driver: EXPLAIN QUERY PLAN rows of a join with indexes, loaded into
// a tree; plans of changes never run them, and a text of two statements is refused whole.
class PlanOnSqlite : public ::testing::Test {
protected:
    // The file has a fixed name and may hold tables from an earlier run, hence the drops. A fatal
    // failure here, also one inside Exec, keeps the test body from running. The id is declared as
    // integer primary key, which makes it the rowid, and the plans then seek by it. The data is
    // 500 customers with three orders each, 1500 in all.
    void SetUp() override {
        TDbConnInfo c;
        c.dbType = dbSqlite;
        c.dcType = dcOdbc;
        c.driver = L"SQLite3";
        c.dbName = SqliteTempFile("qv_plan_test.db");
        m = std::make_unique<TOdbcDBM>(dbSqlite);
        ASSERT_TRUE(m->Connect(c)) << EncodeUtf8(m->lastError);
        Exec(*m, L"drop table if exists qv_pl_ord");
        Exec(*m, L"drop table if exists qv_pl_cust");
        Exec(*m, L"create table qv_pl_cust(id integer primary key, name text, region text)");
        Exec(*m, L"create index qv_pl_cust_region on qv_pl_cust(region)");
        Exec(*m, L"create table qv_pl_ord(id integer primary key, cust_id int, total real)");
        Exec(*m, L"create index qv_pl_ord_cust on qv_pl_ord(cust_id)");
        Exec(*m,
             L"insert into qv_pl_cust with recursive g(n) as (select 1 union all select n + 1 from g where n < 500) "
             L"select n, 'c' || n, case when n % 10 = 0 then 'north' else 'south' end from g");
        Exec(*m,
             L"insert into qv_pl_ord select c.id * 10 + k.n, c.id, (c.id * 7 + k.n) % 97 from qv_pl_cust c, "
             L"(select 0 n union all select 1 union all select 2) k");
        Exec(*m, L"analyze");
    }
    std::unique_ptr<TOdbcDBM> m;
};

TEST_F(PlanOnSqlite, JoinPlanLoadsWithIndexSeeksObjectsAndASort) {
    ASSERT_TRUE(PlanWantsTable(*m));
    TTableData td(m.get());
    std::wstring text;
    GetExecutionPlan(text, *m,
                     L"select c.name, o.total from qv_pl_cust c join qv_pl_ord o on o.cust_id = c.id "
                     L"where c.id between 10 and 20 order by o.total",
                     &td, nullptr, -1);
    EXPECT_TRUE(text.empty());
    // Three rows at least: one search for each of the two tables and one for the sort.
    ASSERT_GE(td.RowsCnt(), 3) << EncodeUtf8(m->lastError);
    TepNode root;
    root.Load(dbSqlite, L"", &td);
    SCOPED_TRACE(Dump(root));
    ASSERT_EQ(root.Count(), 1);
    EXPECT_EQ(root.items[0]->kind, nkStatement);
    EXPECT_EQ(root.items[0]->imageIndex, kPlanImgStatement);
    // SQLite names a table by its alias where it has one, so the lookup goes by the alias and not
    // by qv_pl_cust.
    const TepNode* c = Find(root, [](const TepNode& n) { return n.obj[3] == L"c"; });
    ASSERT_TRUE(c);
    EXPECT_EQ(c->caption, L"Clustered Index Seek"); // SEARCH c USING INTEGER PRIMARY KEY (rowid>? AND rowid<?)
    EXPECT_EQ(c->imageIndex, FindOperatorImage(L"Clustered Index Seek"));
    const TepNode* o = Find(root, [](const TepNode& n) { return n.obj[3] == L"o"; });
    ASSERT_TRUE(o);
    EXPECT_EQ(o->caption, L"Index Seek");
    EXPECT_EQ(o->imageIndex, FindOperatorImage(L"Index Seek"));
    EXPECT_EQ(o->obj[4], L"qv_pl_ord_cust");
    EXPECT_TRUE(Find(root, [](const TepNode& n) { return n.caption == L"Sort"; })); // USE TEMP B-TREE FOR ORDER BY
    // With ANALYZE done and both indexes usable, no table is scanned whole: every step is a search
    // or the temporary B-tree of the ORDER BY.
    Walk(*root.items[0], [](const TepNode& n, const TepNode&) {
        EXPECT_EQ(n.cost, 0);
        EXPECT_EQ(n.LogicalOp.rfind(n.caption == L"Sort" ? L"USE TEMP B-TREE" : L"SEARCH", 0), 0u);
    });
}

TEST_F(PlanOnSqlite, PlansOfChangesNeverRunThemAndTwoStatementsAreRefused) {
    struct Case {
        const wchar_t* stmt;
        const wchar_t* plan; // the first operator, or nullptr: no plan rows (an INSERT of values, DDL)
    };
    const Case cases[] = {
        {L"delete from qv_pl_ord where cust_id = 3", L"Index Seek"},
        {L"update qv_pl_cust set name = 'x'", L"Table Scan"},
        {L"insert into qv_pl_cust(name) values ('new')", nullptr},
        {L"drop table qv_pl_ord", nullptr},
        {L"delete from qv_pl_cust where id = 4; -- one statement and its note\n", L"Clustered Index Seek"},
    };
    // All cases work on the same database, one after another, so a statement that did run would
    // also be seen by the counts at the end.
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.stmt));
        TTableData td(m.get());
        std::wstring text;
        GetExecutionPlan(text, *m, c.stmt, &td, nullptr, 1);
        EXPECT_TRUE(m->lastError.empty()) << EncodeUtf8(m->lastError);
        TepNode root;
        root.Load(dbSqlite, L"", &td);
        if (!c.plan) {
            // No rows is a proper answer here and not a failure, as the empty lastError above
            // shows.
            EXPECT_EQ(td.RowsCnt(), 0);
            continue;
        }
        ASSERT_EQ(root.Count(), 1);
        ASSERT_GE(root.items[0]->Count(), 1);
        EXPECT_EQ(root.items[0]->items[0]->caption, c.plan);
    }
    // Only the first statement of a text would be explained and the second run: nothing is sent.
    std::vector<TShowMsg> got;
    auto show = CapturingShow(got);
    TTableData td(m.get());
    std::wstring text;
    GetExecutionPlan(text, *m, L"select 1; delete from qv_pl_ord", &td, show.get(), 7);
    show->ShowEnd(false);
    EXPECT_EQ(td.RowsCnt(), 0);
    bool refused = false;
    for (const TShowMsg& g : got)
        refused = refused || (g.errLine == 7 && g.errMsg.find(L"one statement") != std::wstring::npos);
    EXPECT_TRUE(refused);
    // 500 customers with three orders each. Running the first case's DELETE would leave 1497,
    // running the second statement of the refused text 0, and the DROP would make the query itself
    // fail.
    EXPECT_EQ(ExecQueryText(*m, L"select count(*) from qv_pl_ord"), L"1500");
    // Needed beside the count below: the INSERT and the DELETE of customer 4, both run, would
    // cancel out to 500 again. The names show the INSERT and the UPDATE on their own.
    EXPECT_EQ(ExecQueryText(*m, L"select count(*) from qv_pl_cust where name = 'x' or name = 'new'"), L"0");
    EXPECT_EQ(ExecQueryText(*m, L"select count(*) from qv_pl_cust"), L"500");
}

// Names the runs Native and Odbc instead of 0 and 1, so a failure shows at once which client it
// belongs to.
INSTANTIATE_TEST_SUITE_P(Clients, PlanOnServer, ::testing::Values(clNative, clOdbc),
                         [](const auto& info) { return info.param == clNative ? "Native" : "Odbc"; });

} // namespace
} // namespace qv
