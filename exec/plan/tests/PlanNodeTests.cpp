// The plan tree's own rules: icons by operator name and pair tables, object and column names,
// finding nodes, and how cost shares spread down the tree.
#include <gtest/gtest.h>

#include "exec/plan/PlanNode.h"

namespace qv {
namespace {

TEST(PlanOperators, TableHasItsFixedRowsAndLooksUpIgnoringCase) {
    EXPECT_EQ(FindOperatorImage(L"Assert"), 1);
    EXPECT_EQ(FindOperatorImage(L"concatenation"), kPlanImgConcatenation);
    EXPECT_EQ(FindOperatorImage(L"TABLE SCAN"), 52);
    EXPECT_EQ(FindOperatorImage(L"UDX"), kOperatorCount);
    EXPECT_EQ(FindOperatorImage(L"Table"), 0); // whole names only
    EXPECT_EQ(FindOperatorImage(L""), 0);
    EXPECT_STREQ(kOperatorDescs[0], L"The Assert operator verifies a condition.");
    EXPECT_STREQ(kOperatorDescs[13], L"The Deleted Scan operator scans the deleted table within a trigger.");
    EXPECT_STREQ(kOperatorDescs[44], L"The Sort operator sorts all incoming rows.");
    for (int i = 0; i < kOperatorCount; ++i) {
        SCOPED_TRACE(i + 1);
        const bool none = i + 1 == 9 || i + 1 == 16 || i + 1 == 32;
        EXPECT_EQ(*kOperatorDescs[i] == 0, none);
        EXPECT_EQ(FindOperatorImage(kOperatorNames[i]), i + 1);
    }
}

TEST(PlanOperators, PairsMatchByPrefixAndFallThroughToLaterPairs) {
    static const TOperatorPair pairs[] = {
        {L"Hash", L"No Such Operator"}, // matches, gives no icon: the next pairs are tried
        {L"Hash Join", L"Hash Match"},
        {L"Index Scan", nullptr}, // the name itself
        {L"Seq Scan", L"Table Scan"},
    };
    struct Case {
        const wchar_t* name;
        int img;
    };
    static const Case cases[] = {
        {L"Hash Join", 17},          {L"hash join", 17}, {L"Hash", 0}, {L"Index Scan", 20},
        {L"Index Scan Backward", 0}, // own name, not in the table
        {L"Seq Scan on t", 52},      {L"Sort", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MapOperatorImage(c.name, pairs), c.img);
    }
}

TEST(PlanNumbers, ReadWithPointWhateverTheLocaleAndZeroWhenUnreadable) {
    EXPECT_DOUBLE_EQ(PlanNumber(L"12.5"), 12.5);
    EXPECT_DOUBLE_EQ(PlanNumber(L" -3.25E2 "), -325);
    EXPECT_DOUBLE_EQ(PlanNumber(L"+7"), 7);
    EXPECT_DOUBLE_EQ(PlanNumber(L"12,5"), 0);
    EXPECT_DOUBLE_EQ(PlanNumber(L"12.5x"), 0);
    EXPECT_DOUBLE_EQ(PlanNumber(L""), 0);
    EXPECT_EQ(PlanInteger(L" 42 "), 42);
    EXPECT_EQ(PlanInteger(L"-1"), -1);
    EXPECT_EQ(PlanInteger(L"4.5"), 0);
    EXPECT_EQ(PlanInteger(L"1e3"), 0);
}

TEST(PlanNodeNames, ObjectNameJoinsNonEmptyPartsAndAlias) {
    TepNode n;
    n.obj = {L"", L"db", L"", L"orders", L""};
    EXPECT_EQ(n.objName(), L"db.orders");
    n.alias = L"o";
    EXPECT_EQ(n.objName(), L"db.orders o");
    TepNode none;
    EXPECT_EQ(none.objName(), L"");
}

TEST(PlanNodeNames, AddColumnTakesPartsFromTheRightWithoutQuotes) {
    TepNode n;
    n.AddColumn(L"[db].[dbo].[orders].[id]");
    n.AddColumn(L"o.\"total\"");
    n.AddColumn(L"a.b.c.d.e.f"); // only four parts fit; position 0 stays empty
    n.AddColumn(L"");
    ASSERT_EQ(n.columns.size(), 4u);
    EXPECT_EQ(n.columns[0], (TdbName{L"", L"db", L"dbo", L"orders", L"id"}));
    EXPECT_EQ(n.columns[1], (TdbName{L"", L"", L"", L"o", L"total"}));
    EXPECT_EQ(n.columns[2], (TdbName{L"", L"c", L"d", L"e", L"f"}));
    EXPECT_EQ(n.columns[3], TdbName{});
}

TEST(PlanNodeNames, ColumnNamesDropTheLeadingPartsTheObjectShares) {
    TepNode n;
    n.obj = {L"", L"Shop", L"dbo", L"Orders", L"ix_date"};
    n.AddColumn(L"shop.DBO.orders.id");      // same object ignoring case: the column alone
    n.AddColumn(L"Shop.dbo.Customers.name"); // another table of the same schema
    n.AddColumn(L"Expr1004");                // no parts before it: leading empties vanish
    n.AddColumn(L"Other.dbo.Orders.id");     // differs at the database: everything from there
    EXPECT_EQ(n.columnNames(L", "), L"id, Customers.name, Expr1004, Other.dbo.Orders.id");
    EXPECT_EQ(TepNode().columnNames(L","), L"");
}

TEST(PlanNodeTree, FindChildSearchesDepthFirstInOrder) {
    TepNode root;
    root.NodeId = -1;
    TepNode& a = root.AddChild();
    a.NodeId = 1;
    TepNode& a1 = a.AddChild();
    a1.NodeId = 7;
    TepNode& b = root.AddChild();
    b.NodeId = 7; // the same id later: the first in depth-first order wins
    EXPECT_EQ(root.FindChild(7), &a1);
    EXPECT_EQ(root.FindChild(-1), &root);
    EXPECT_EQ(root.FindChild(99), nullptr);
    EXPECT_EQ(root.GetNodes(1), &b);
    EXPECT_EQ(root.GetNodes(2), nullptr);
    EXPECT_EQ(root.GetNodes(-1), nullptr);
}

TEST(PlanNodeTree, CalculateStatSpreadsSharesAndStopsBelowZeroCostChildren) {
    TepNode root;
    root.costPercent = 100;
    TepNode& s1 = root.AddChild();
    s1.cost = 30;
    TepNode& s2 = root.AddChild();
    s2.cost = 10;
    TepNode& op1 = s1.AddChild();
    op1.cost = 1;
    TepNode& op2 = s1.AddChild();
    op2.cost = 2;
    TepNode& z1 = s2.AddChild(); // children that cost nothing keep what the loader gave them
    z1.costPercent = 42;
    s2.AddChild();
    root.CalculateStat();
    EXPECT_DOUBLE_EQ(s1.costPercent, 75);
    EXPECT_DOUBLE_EQ(s2.costPercent, 25);
    EXPECT_DOUBLE_EQ(op1.costPercent, 25);
    EXPECT_DOUBLE_EQ(op2.costPercent, 50);
    EXPECT_DOUBLE_EQ(z1.costPercent, 42);
}

TEST(PlanNodeLoad, UnreadableXmlLoadsNothingAndStillSetsTheWholeShare) {
    for (TDbType k : {dbSqlServer, dbSybASE, dbSybASA, dbTeradata, dbAccess, dbSqlite}) {
        SCOPED_TRACE(int(k));
        TepNode root;
        root.Load(k, L"<ShowPlanXML><unclosed", nullptr);
        EXPECT_EQ(root.Count(), 0);
        EXPECT_DOUBLE_EQ(root.costPercent, 100);
    }
}

} // namespace
} // namespace qv
