// The loaders of plan rows and plan text on fixtures written to each kind's format: the tree
// they build, captions and icons, objects, columns, costs and the shares Load spreads.
#include <gtest/gtest.h>

#include <functional>
#include <numeric>

#include "exec/plan/PlanNode.h"
#include "exec/plan/PlanRows.h"
#include "exec/plan/tests/PlanFixtures.h"

namespace qv {
namespace {

// "caption[icon]" of each node, depth-first, children in braces: the shape of a tree at a glance.
std::wstring Shape(const TepNode& n) {
    // The node passed in is not printed, only what hangs below it, so the tests pass the root and
    // read the top nodes first. One blank parts siblings, and braces open only for a node that has
    // children.
    std::wstring s;
    for (size_t i = 0; i < n.items.size(); ++i) {
        const TepNode& c = *n.items[i];
        if (i) s += L' ';
        s += c.caption + L'[' + std::to_wstring(c.imageIndex) + L']';
        if (!c.items.empty()) s += L'{' + Shape(c) + L'}';
    }
    return s;
}

// Follows child indexes down from root: {0, 0, 1} is the second child of the first child of the
// first top node, and an empty path gives root itself. GetNodes answers null for an index out of
// range; throwing there fails the test with a message instead of dereferencing null. The reference
// points into the tree, so root must outlive it.
TepNode& At(TepNode& root, std::initializer_list<int> path) {
    TepNode* n = &root;
    for (int i : path) {
        n = n->GetNodes(i);
        if (!n) throw std::out_of_range("no such node");
    }
    return *n;
}

// Adds up the leaves only, because an inner node's share is handed down to its children and
// counting both would count it twice. This fits kinds whose shares nest; MySQL shares do not, and
// their test sums every node below the statement instead.
double SumOfLeafShares(const TepNode& n) {
    if (n.items.empty()) return n.costPercent;
    double s = 0;
    for (auto& c : n.items) s += SumOfLeafShares(*c);
    return s;
}

// Goes through Load and not the row loader alone, because the shares checked at the end are spread
// by Load once the tree stands.
TEST(PlanRowsSqlServer2000, ShowplanAllRowsBuildTheTreeWithObjectsAndMendedCosts) {
    auto td = FixtureTable("sqlsrv2000_showplan_all.tsv");
    TepNode root;
    root.Load(dbSqlServer, L"", td.get());
    // Three nodes stand at the top: two statements and a Table Update that found no parent. The
    // later paths {0} and {2} count on this order.
    EXPECT_EQ(Shape(root),
              L"SELECT[58]{Hash Match[17]{Clustered Index Scan[5] Table Scan[52]}} UPDATE[0] "
              L"Table Update[54]");
    TepNode& sel = At(root, {0});
    EXPECT_EQ(sel.kind, nkStatement);
    EXPECT_EQ(sel.hint, L"SELECT o.id, c.name FROM Orders o JOIN CASES c ON c.id = o.case_id WHERE o.id > 5");
    // Both the statement and the join cost 0: the join takes its last child's, the statement the join's.
    EXPECT_DOUBLE_EQ(sel.cost, 0.2);
    // The join has no object of its own, so its column names below have no shared parts to drop
    // and are shown with database, schema and table.
    TepNode& join = At(root, {0, 0});
    EXPECT_EQ(join.kind, nkOperation);
    EXPECT_EQ(join.LogicalOp, L"Inner Join");
    EXPECT_DOUBLE_EQ(join.cost, 0.2);
    EXPECT_TRUE(join.Parallel);
    EXPECT_DOUBLE_EQ(join.EstimateCPU, 0.5);
    EXPECT_DOUBLE_EQ(join.AvgRowSize, 40);
    EXPECT_EQ(join.columnNames(L", "), L"Shop.dbo.Orders.id, Shop.dbo.CASES.name");
    TepNode& scan = At(root, {0, 0, 0});
    // With four parts the name fills the array from position 0, so the index stands at 3. The
    // three-part name of the other scan starts at 1 and has its table at 3. Position 3 therefore
    // means different things in this kind's nodes.
    EXPECT_EQ(scan.obj, (TdbName{L"Shop", L"dbo", L"Orders", L"PK_Orders", L""}));
    EXPECT_EQ(scan.alias, L"o");
    EXPECT_DOUBLE_EQ(scan.EstimateRows, 95);
    EXPECT_DOUBLE_EQ(scan.EstimateIO, 0.25);
    TepNode& cases = At(root, {0, 0, 1});
    EXPECT_EQ(cases.obj, (TdbName{L"", L"Shop", L"dbo", L"CASES", L""})); // "AS" inside the name is no alias
    EXPECT_EQ(cases.alias, L"c");
    EXPECT_EQ(cases.objName(), L"Shop.dbo.CASES c");
    // The scan's own object supplies Shop.dbo.CASES, so these leading parts are dropped from its
    // columns, which the join above still shows in full.
    EXPECT_EQ(cases.columnNames(L","), L"id,name");
    EXPECT_DOUBLE_EQ(cases.EstimateRows, 0); // "12.5" is no whole number
    ASSERT_EQ(sel.columns.size(), 1u);       // a NULL output list adds one empty path
    // Shares of all statements together: 0.2, 0.5 and the orphan's 0.5.
    EXPECT_NEAR(sel.costPercent, 0.2 / 1.2 * 100, 1e-9);
    EXPECT_NEAR(At(root, {2}).costPercent, 0.5 / 1.2 * 100, 1e-9);
    // The two scans cost 0.3 and 0.2, so this one gets 0.3 / 0.5 = 60 percent of what reaches the
    // join. The join is the statement's only child and passes on its whole 16.67 percent, which
    // makes 10 percent here.
    EXPECT_NEAR(scan.costPercent, 0.3 / 0.5 * sel.costPercent, 1e-9);
}

// Two different reasons for an empty tree: a result with rows but only two columns, and one with
// all its columns but no rows. The row loader is called directly, so nothing but its own checks
// decides the outcome.
TEST(PlanRowsSqlServer2000, TooFewColumnsOrNoRowsLoadNothing) {
    auto none = MakeTextTable({L"a", L"b"}, {{L"1", L"2"}});
    auto empty = FixtureTable("sqlsrv2000_showplan_all.tsv");
    empty->rows.clear();
    for (TTableData* td : {none.get(), empty.get()}) {
        TepNode root;
        root.LoadFromTableSQLSrv(*td);
        EXPECT_EQ(root.Count(), 0);
    }
}

// The nesting comes from the level column, and the caption is the operation while its options go
// to LogicalOp. An operation without a mapping still becomes a node, with icon 0, so its place in
// the plan is not lost.
TEST(PlanRowsOracle, PlanTableRowsNestByLevelAndMapOperations) {
    auto td = FixtureTable("oracle_plan_table.tsv");
    TepNode root;
    root.Load(dbOracle, L"", td.get());
    EXPECT_EQ(Shape(root),
              L"SELECT STATEMENT[58]{HASH JOIN[17]{TABLE ACCESS[52] TABLE ACCESS[21]{INDEX[21]} "
              L"SORT[45]} UNKNOWN OP[0]}");
    TepNode& st = At(root, {0});
    EXPECT_EQ(st.kind, nkStatement);
    EXPECT_DOUBLE_EQ(st.EstimateIO, 8);
    // An I/O cost of 8 and a CPU part of 20 percent belong to a total of 10: (10 - 8) / 10.
    EXPECT_DOUBLE_EQ(st.EstimateCPU, 20); // the CPU part of the cost in percent
    TepNode& full = At(root, {0, 0, 0});
    EXPECT_EQ(full.LogicalOp, L"FULL");
    EXPECT_EQ(full.objName(), L"SHOP.ORDERS O"); // the query-block suffix after "@" is dropped
    EXPECT_DOUBLE_EQ(full.EstimateRows, 100);
    EXPECT_EQ(At(root, {0, 0, 1}).LogicalOp, L"BY INDEX ROWID");
    EXPECT_EQ(At(root, {0, 0, 1, 0}).NodeId, 4);
    EXPECT_DOUBLE_EQ(At(root, {0, 0, 2}).EstimateCPU, 100); // no I/O cost given: all CPU
    // The join gets everything because its sibling, the unknown operation, ends with 0. Below it
    // the full scan takes 40 and the index access 50, which leaves 10 for the sort. The INDEX node
    // is an only child, so it has the same 50 as the access above it.
    EXPECT_DOUBLE_EQ(At(root, {0, 0}).costPercent, 100);
    EXPECT_DOUBLE_EQ(full.costPercent, 40);
    EXPECT_DOUBLE_EQ(At(root, {0, 0, 1, 0}).costPercent, 50);
    EXPECT_DOUBLE_EQ(At(root, {0, 1}).costPercent, 0);
}

TEST(PlanRowsOracle, AMissingRequiredColumnLoadsNothing) {
    for (const wchar_t* col : {L"LEVEL", L"OBJECT_TYPE", L"CARDINALITY"}) {
        SCOPED_TRACE(EncodeUtf8(col));
        // The table is read afresh for each column, because the test renames a column in it; a
        // table kept from the turn before would already lack another one, and the failure could
        // not be put down to the column under test.
        auto td = FixtureTable("oracle_plan_table.tsv");
        td->cols[size_t(td->FindColumn(col))].colName = L"RENAMED";
        TepNode root;
        root.LoadFromTableOracle(*td);
        EXPECT_EQ(root.Count(), 0);
    }
}

// XSCAN has no consumer and so becomes a second top node beside RETURN. The two cost 30.5 and 0.5,
// and their shares are taken from the sum of 31: about 98.4 and 1.6 percent.
TEST(PlanRowsDb2, OperatorsHangUnderTheirConsumersWithDescriptiveCaptions) {
    auto td = FixtureTable("db2_explain.tsv");
    TepNode root;
    root.Load(dbDB2, L"", td.get());
    EXPECT_EQ(Shape(root),
              L"RETURN[58]{HSJOIN - hash join[17]{TBSCAN - table scan[52] FETCH - fetch columns[0]{"
              L"IXSCAN - index scan, IDs[20]}}} XSCAN - XML scan[57]");
    EXPECT_EQ(At(root, {0}).kind, nkStatement);
    TepNode& scan = At(root, {0, 0, 0});
    // Schema and table stand at positions 2 and 3, with the last position left empty as no index
    // is involved.
    EXPECT_EQ(scan.obj, (TdbName{L"", L"", L"SHOP", L"ORDERS", L""}));
    EXPECT_DOUBLE_EQ(scan.cost, 20);
    EXPECT_DOUBLE_EQ(scan.EstimateIO, 3);
    EXPECT_DOUBLE_EQ(scan.EstimateCPU, 0.1);
    EXPECT_DOUBLE_EQ(scan.EstimateRows, 100);
    EXPECT_NEAR(At(root, {0}).costPercent, 30.5 / 31 * 100, 1e-9);
    EXPECT_NEAR(At(root, {1}).costPercent, 0.5 / 31 * 100, 1e-9);
}

// Each table of a join becomes the child of the table before it, so o, c and i form a chain and
// not a row of siblings. The other members of the union start again directly below the statement.
TEST(PlanRowsMySql, UnionPlanChainsJoinsAndHangsDependentSubqueries) {
    auto td = FixtureTable("mysql_explain_union.tsv");
    TepNode root;
    root.Load(dbMySql, L"", td.get());
    EXPECT_EQ(Shape(root), L"UNION[12]{Table Scan[52]{Unique Reference[20]{Reference[21]}} Range[27] weird_type[0]}");
    TepNode& st = At(root, {0});
    EXPECT_EQ(st.kind, nkStatement);
    EXPECT_DOUBLE_EQ(st.cost, 100);
    TepNode& o = At(root, {0, 0});
    TepNode& c = At(root, {0, 0, 0});
    TepNode& i = At(root, {0, 0, 0, 0});
    TepNode& p = At(root, {0, 1});
    EXPECT_EQ(o.descIdx, 12);
    EXPECT_EQ(o.LogicalOp, L"Using where");
    EXPECT_EQ(c.descIdx, 3);
    EXPECT_EQ(c.LogicalOp, L"key: PRIMARY(4)");
    // The value of "ref" is split like a column path and set from the right: database, table or
    // alias, column. at() makes a missing column throw here instead of reading past an empty
    // vector.
    EXPECT_EQ(c.columns.at(0), (TdbName{L"", L"", L"shop", L"o", L"cust_id"}));
    EXPECT_EQ(i.LogicalOp, L"key: ix_ord(4); Using index");
    EXPECT_EQ(i.obj[3], L"i");
    // An access type that is not known keeps its own word as the caption, with icon 0 and no
    // description index.
    EXPECT_EQ(At(root, {0, 2}).descIdx, 0);
    // The chain o-c-i costs 100*1*3, the range 10: shares 300/310 and 10/310, spread in the
    // chain by each node's rows over the chain's 104.
    const double chain = 300.0 / 310 * 100;
    // In numbers: the chain has 96.77 percent, of which o gets 100/104 = 93.05, c 0.93 and i 2.79.
    // The range has 3.23, so these four already make 100 and the unknown type adds nothing.
    EXPECT_NEAR(o.costPercent, chain * 100 / 104, 1e-9);
    EXPECT_NEAR(c.costPercent, chain * 1 / 104, 1e-9);
    EXPECT_NEAR(i.costPercent, chain * 3 / 104, 1e-9);
    EXPECT_NEAR(p.costPercent, 10.0 / 310 * 100, 1e-9);
    // In a chain the parent's share is its own and does not contain its children's, so here every
    // node below the statement is added, not only the leaves. The lambda needs a std::function
    // with a name because it calls itself.
    double all = 0;
    std::function<void(const TepNode&)> sum = [&](const TepNode& n) {
        for (auto& ch : n.items) {
            all += ch->costPercent;
            sum(*ch);
        }
    };
    sum(st);
    EXPECT_NEAR(all, 100, 1e-9);
    EXPECT_STREQ(kMySqlJoinTypes[10].desc,
                 L"Only rows that are in a given range are retrieved, using an index to select the rows.");
}

// The loader needs "Extra" by name. Without it no half-filled plan is built: the only node is the
// error, and its LogicalOp carries the text that names the column.
TEST(PlanRowsMySql, AMissingColumnGivesOnlyAnErrorNode) {
    auto td = FixtureTable("mysql_explain_no_extra.tsv");
    TepNode root;
    root.Load(dbMySql, L"", td.get());
    ASSERT_EQ(root.Count(), 1);
    EXPECT_EQ(At(root, {0}).caption, L"Error");
    EXPECT_EQ(At(root, {0}).LogicalOp, L"Column \"Extra\" in result set.");
    EXPECT_EQ(At(root, {0}).Count(), 0);
}

// Load adds to a tree and does not clear it, so two calls leave two top nodes. MySQL shares are
// worked out inside each plan and repeat unchanged, whereas the other path divides the root's 100
// by cost, which gives two equal plans 50 each.
TEST(PlanRowsMySql, SecondPlanKeepsItsOwnSharesWhileOtherKindsShareTheRoot) {
    auto td = FixtureTable("mysql_explain_union.tsv");
    TepNode my;
    my.Load(dbMySql, L"", td.get());
    // Taken as a value before the second Load, so that a change made to the first plan by that
    // call would be noticed.
    const double first = At(my, {0, 0}).costPercent;
    my.Load(dbMySql, L"", td.get());
    ASSERT_EQ(my.Count(), 2);
    EXPECT_DOUBLE_EQ(At(my, {0, 0}).costPercent, first);
    EXPECT_DOUBLE_EQ(At(my, {1, 0}).costPercent, first);

    const std::wstring pg = FixtureText("pg_explain_verbose.txt");
    TepNode root;
    root.Load(dbPostgre, pg, nullptr);
    root.Load(dbPostgre, pg, nullptr);
    ASSERT_EQ(root.Count(), 2);
    EXPECT_DOUBLE_EQ(At(root, {0}).costPercent, 50);
    EXPECT_DOUBLE_EQ(At(root, {1}).costPercent, 50);
}

// PostgreSQL gives text only, so the rows argument is null and the tree must come from indentation
// and the "->" marks.
TEST(PlanTextPostgreSql, VerboseTextGivesLevelsObjectsAndOutputColumns) {
    TepNode root;
    root.Load(dbPostgre, FixtureText("pg_explain_verbose.txt"), nullptr);
    EXPECT_EQ(Shape(root), L"Hash Join[17]{Index Scan[20] Hash[17]{Seq Scan[52]}}");
    TepNode& join = At(root, {0});
    EXPECT_DOUBLE_EQ(join.cost, 22.21);
    EXPECT_DOUBLE_EQ(join.EstimateRows, 4);
    EXPECT_DOUBLE_EQ(join.AvgRowSize, 40);
    EXPECT_EQ(join.columnNames(L", "), L"o.id, c.name"); // the expression in parentheses ends the list
    TepNode& ix = At(root, {0, 0});
    // Schema, table and index take positions 2, 3 and 4, unlike the SQL Server 2000 rows, where an
    // index can stand at 3.
    EXPECT_EQ(ix.obj, (TdbName{L"", L"", L"public", L"orders", L"orders_pkey"}));
    EXPECT_EQ(ix.alias, L"o");
    EXPECT_DOUBLE_EQ(ix.cost, 8.17);
    EXPECT_EQ(ix.columnNames(L","), L"o.id,o.total,o.cust_id");
    TepNode& seq = At(root, {0, 1, 0}); // eight blanks before "->": level 2
    EXPECT_EQ(seq.objName(), L"public.customers c");
    // The join's own 22.21 plays no part in the split. Its children cost 8.17 and 1.04, together
    // 9.21, so the index scan gets 88.7 percent and the rest goes through Hash to the sequential
    // scan.
    EXPECT_NEAR(ix.costPercent, 8.17 / 9.21 * 100, 1e-9);
    EXPECT_NEAR(seq.costPercent, 1.04 / 9.21 * 100, 1e-9);
}

TEST(PlanTextPostgreSql, RedshiftKeepsItsCaptionsAndTakesTheIconWithoutXn) {
    TepNode root;
    root.Load(dbRedshift, FixtureText("redshift_explain.txt"), nullptr);
    EXPECT_EQ(Shape(root), L"XN Hash Join DS_DIST_NONE[17]{XN Seq Scan[52] XN Hash[17]{XN Seq Scan[52]}}");
    // A name without schema is the object, the word after it the alias.
    EXPECT_EQ(At(root, {0, 0}).obj, (TdbName{L"", L"", L"", L"orders", L""}));
    EXPECT_EQ(At(root, {0, 0}).alias, L"o");
    EXPECT_DOUBLE_EQ(At(root, {0}).cost, 70.02);
    // The same text read as PostgreSQL: "XN" is a word of the caption and gives no icon.
    TepNode pg;
    // The caption is matched from its beginning, so the leading word hides "Seq Scan" from the
    // PostgreSQL pairs. Only the kind passed to Load decides whether it is skipped.
    pg.Load(dbPostgre, FixtureText("redshift_explain.txt"), nullptr);
    EXPECT_EQ(At(pg, {0, 0}).imageIndex, 0);
}

TEST(PlanTextNetezza, StepsNestByMarkerIndentAndHashJoinShowsTheMergeJoinIcon) {
    TepNode root;
    root.Load(dbNetezza, FixtureText("netezza_explain.txt"), nullptr);
    EXPECT_EQ(Shape(root), L"Hash Join[27]{Sequential Scan[52] Hash[17]{Sequential Scan[52]}}");
    TepNode& top = At(root, {0});
    // A range such as 4..8 gives 6 here, so a cost of this kind cannot be compared directly with
    // one that another loader reads from the same notation.
    EXPECT_DOUBLE_EQ(top.cost, 6); // the mean of the range
    EXPECT_DOUBLE_EQ(top.EstimateRows, 50);
    EXPECT_DOUBLE_EQ(top.AvgRowSize, 16);
    TepNode& orders = At(root, {0, 0});
    EXPECT_EQ(orders.LogicalOp, L"\"ORDERS\"");
    EXPECT_DOUBLE_EQ(orders.cost, 2);
    EXPECT_DOUBLE_EQ(At(root, {0, 1}).cost, 1); // a range of one value
    EXPECT_DOUBLE_EQ(At(root, {0, 1, 0}).AvgRowSize, 8);
    // The children of the join cost 2 and 1, so the leaves receive two thirds and one third, the
    // second through its Hash parent.
    EXPECT_NEAR(SumOfLeafShares(root), 100, 1e-9);

    TepNode none;
    none.Load(dbNetezza, L"Hash Join (cost=1..2 rows=1 width=1)\n", nullptr); // no "QUERY PLANTEXT:"
    EXPECT_EQ(none.Count(), 0);
}

// The rows name their parents by id, and the loader sets a statement node above those that have
// none. Captions are the mapped operators, while LogicalOp keeps the detail line as SQLite gave
// it.
TEST(PlanRowsSqlite, CapturedUnionPlanHangsEachRowUnderItsParentWithObjectsAndNoCosts) {
    auto td = FixtureTable("sqlite_eqp_union.tsv");
    TepNode root;
    root.Load(dbSqlite, L"", td.get());
    ASSERT_EQ(root.Count(), 1);
    EXPECT_EQ(
        Shape(root),
        L"QUERY PLAN[58]{Concatenation[12]{LEFT[0]{Concatenation[12]{LEFT[0]{Index Seek[21] "
        L"Table Spool[53]{Table Scan[52]} Index Seek[21] Compute Scalar[11]{Index Seek[21]} Sort[45]} "
        L"RIGHT[0]{Clustered Index Seek[6]}}} RIGHT[0]{CO-ROUTINE (subquery-5)[0]{CO-ROUTINE v[0]{Index Scan[20]} "
        L"Table Scan[52]} Table Scan[52] Sort[45]}}}");
    TepNode& st = At(root, {0});
    EXPECT_EQ(st.kind, nkStatement);
    TepNode& c = At(root, {0, 0, 0, 0, 0, 0});
    EXPECT_EQ(c.obj[3], L"c");
    EXPECT_EQ(c.obj[4], L"cust_region");
    EXPECT_EQ(c.NodeId, 13);
    EXPECT_EQ(c.LogicalOp, L"SEARCH c USING INDEX cust_region (region=? AND rowid=?)");
    EXPECT_EQ(At(root, {0, 0, 0, 0, 0, 1, 0}).obj[3], L"ord");
    EXPECT_EQ(At(root, {0, 0, 0, 0, 1, 0}).obj[3], L"cust");
    // A search by the primary key names no index, so the index position stays empty.
    EXPECT_EQ(At(root, {0, 0, 0, 0, 1, 0}).obj[4], L"");
    EXPECT_EQ(At(root, {0, 0, 1, 0, 0}).obj[3], L"v");
    EXPECT_EQ(At(root, {0, 0, 1, 0, 0, 0}).obj[4], L"cust_region");
    // SQLite estimates nothing: no costs, rows or shares below the whole plan's.
    std::function<void(const TepNode&)> none = [&](const TepNode& n) {
        // The statement node is visited too and has no share of its own. With costs of 0 there is
        // nothing to divide by, so the 100 stays at the root.
        for (auto& k : n.items) {
            EXPECT_EQ(k->cost, 0);
            EXPECT_EQ(k->EstimateRows, 0);
            EXPECT_EQ(k->costPercent, 0);
            none(*k);
        }
    };
    none(root);
    EXPECT_DOUBLE_EQ(root.costPercent, 100);
}

TEST(PlanRowsSqlite, DetailLinesMapOntoOperatorsObjectsAndIndexes) {
    struct Case {
        const wchar_t* detail;
        const wchar_t* caption;
        const wchar_t* object;
        const wchar_t* alias;
        const wchar_t* index;
    };
    // Several lines differ only in a word or two, and that word decides: CONSTANT ROW is no table,
    // AUTOMATIC makes a seek a spool, and INTEGER PRIMARY KEY names no index. A line that fits no
    // form keeps its text as the caption.
    const Case cases[] = {
        {L"SCAN t", L"Table Scan", L"t", L"", L""},
        {L"SCAN TABLE t AS a", L"Table Scan", L"t", L"a", L""}, // the form before 3.36
        {L"SCAN t AS a USING COVERING INDEX ix", L"Index Scan", L"t", L"a", L"ix"},
        {L"SEARCH t USING INDEX ix (a=? AND b>?)", L"Index Seek", L"t", L"", L"ix"},
        {L"SEARCH TABLE t AS a USING COVERING INDEX ix (a=?)", L"Index Seek", L"t", L"a", L"ix"},
        {L"SEARCH t USING INTEGER PRIMARY KEY (rowid=?)", L"Clustered Index Seek", L"t", L"", L""},
        {L"SEARCH w USING PRIMARY KEY (k=?)", L"Clustered Index Seek", L"w", L"", L""},
        {L"SEARCH t USING AUTOMATIC COVERING INDEX (k=?)", L"Index Spool", L"t", L"", L""},
        {L"SCAN CONSTANT ROW", L"Constant Scan", L"", L"", L""},
        {L"SCAN s VIRTUAL TABLE INDEX 1:", L"Table-valued function", L"s", L"", L""},
        {L"USE TEMP B-TREE FOR GROUP BY", L"Sort", L"", L"", L""},
        {L"USE TEMP B-TREE FOR DISTINCT", L"Sort", L"", L"", L""},
        {L"COMPOUND QUERY", L"Concatenation", L"", L"", L""},
        {L"MULTI-INDEX OR", L"Merge Interval", L"", L"", L""},
        {L"MATERIALIZE m", L"Table Spool", L"m", L"", L""},
        {L"USING INDEX ix FOR IN-OPERATOR", L"Index Seek", L"", L"", L"ix"},
        {L"USING ROWID SEARCH ON TABLE t FOR IN-OPERATOR", L"RID Lookup", L"t", L"", L""},
        {L"BLOOM FILTER ON o (cust_id=?)", L"Bitmap", L"o", L"", L""},
        {L"LEFT-MOST SUBQUERY", L"LEFT-MOST SUBQUERY", L"", L"", L""},
    };
    std::vector<std::vector<TCellText>> rows;
    // Ids start at 1 because 0 in the parent column stands for the top; every row thus hangs
    // directly below the statement, in row order, and can be compared with the case of the same
    // position.
    int id = 1;
    for (const Case& c : cases)
        rows.push_back({TCellText(std::to_wstring(id++)), TCellText(L"0"), TCellText(L"0"), TCellText(c.detail)});
    auto td = MakeTextTable({L"id", L"parent", L"notused", L"detail"}, rows);
    TepNode root;
    root.Load(dbSqlite, L"", td.get());
    ASSERT_EQ(root.Count(), 1);
    ASSERT_EQ(root.items[0]->Count(), int(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const TepNode& n = *root.items[0]->items[i];
        SCOPED_TRACE(EncodeUtf8(c.detail));
        EXPECT_EQ(n.caption, c.caption);
        // For the unmapped line the lookup finds no operator and gives 0, so the same check covers
        // known and unknown captions.
        EXPECT_EQ(n.imageIndex, FindOperatorImage(c.caption));
        EXPECT_EQ(n.LogicalOp, c.detail);
        EXPECT_EQ(n.obj[3], c.object);
        EXPECT_EQ(n.alias, c.alias);
        EXPECT_EQ(n.obj[4], c.index);
    }
    // Rows of another form load only an error node naming the missing column.
    auto old = MakeTextTable({L"selectid", L"order", L"from", L"detail"},
                             {{TCellText(L"0"), TCellText(L"0"), TCellText(L"0"), TCellText(L"SCAN TABLE t")}});
    TepNode back;
    back.Load(dbSqlite, L"", old.get());
    ASSERT_EQ(back.Count(), 1);
    EXPECT_EQ(back.items[0]->caption, L"Error");
    EXPECT_EQ(back.items[0]->LogicalOp, L"Column \"id\" in result set.");
    EXPECT_EQ(back.items[0]->Count(), 0);
}

// The same rows and the same text go to different kinds, so the outcome depends on the kind alone:
// Oracle loads the rows but not the text, and PostgreSQL ignores rows.
TEST(PlanLoad, EachAnswerGoesToItsKindsLoaderOnly) {
    auto oracleRows = FixtureTable("oracle_plan_table.tsv");
    const std::wstring pg = FixtureText("pg_explain_verbose.txt");
    struct Case {
        TDbType kind;
        bool rows;
        bool loads;
    };
    const Case cases[] = {
        {dbOracle, true, true},     {dbPostgre, true, false}, {dbOracle, false, false},
        {dbGreenplum, false, true}, {dbSqlite, false, false}, {dbMySql, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        TepNode root;
        // The form not under test is passed empty or null, so a tree can only come from the one
        // given.
        root.Load(c.kind, c.rows ? L"" : pg, c.rows ? oracleRows.get() : nullptr);
        EXPECT_EQ(root.Count() > 0, c.loads);
    }
}

} // namespace
} // namespace qv
