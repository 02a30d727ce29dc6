// The plan view's decisions: columns per kind, cell texts and decimals, the costliest nodes, the
// menu, expanding by level, Show XML / Text, and the saved "explan" file read back.
#include <gtest/gtest.h>

#include <string>

#include "exec/plan/PlanRows.h"
#include "exec/plan/PlanView.h"
#include "foundation/TextCodec.h"
#include "foundation/tests/TestFiles.h"

namespace qv {
namespace {

struct HiliReset {
    ~HiliReset() {
        if (PlanHiliColumn()) TogglePlanHiliColumn(PlanHiliColumn());
    }
};

TepNode& Add(TepNode& parent, TepNodeKind kind, const wchar_t* caption, double cost, double pct) {
    TepNode& n = parent.AddChild();
    n.kind = kind;
    n.caption = caption;
    n.cost = cost;
    n.costPercent = pct;
    return n;
}

// statement (100 %) -> Hash Join (100 %) -> { Seq Scan orders (60 %), Index Scan (35 %) -> Bitmap (5 %) }
void BuildPlan(TepNode& root) {
    TepNode& st = Add(root, nkStatement, L"SELECT", 125.75, 100);
    st.hint = L"select * from orders o join customers c on c.id = o.cid";
    st.EstimateRows = 1234567.6;
    TepNode& join = Add(st, nkOperation, L"Hash Join", 125.75, 100);
    join.LogicalOp = L"Inner";
    join.EstimateRows = 1000;
    join.AvgRowSize = 48.9;
    TepNode& scan = Add(join, nkOperation, L"Seq Scan", 75.45, 60);
    scan.LogicalOp = L"Seq Scan"; // same as the caption: not shown
    scan.obj = {L"", L"", L"public", L"orders", L""};
    scan.alias = L"o";
    scan.AddColumn(L"public.orders.id");
    scan.AddColumn(L"public.orders.cid");
    scan.EstimateIO = 0.0125;
    scan.EstimateCPU = 3;
    TepNode& idx = Add(join, nkOperation, L"Index Scan", 44.0125, 35);
    idx.EstimateCPU = 0.00001;
    Add(idx, nkOperation, L"Bitmap", 6.2875, 5);
}

TEST(PlanViewColumns, EachKindShowsItsColumns) {
    struct Case {
        TDbType kind;
        const char* visible; // columns 0-9
        const wchar_t* col1;
        const wchar_t* col5;
        const wchar_t* col9;
        int width8;
    };
    static const Case cases[] = {
        {dbMySql, "1110000111", L"Logical", L"CPU Cost", L"Reference", 150},
        {dbPostgre, "1011001111", L"Logical", L"CPU Cost", L"Columns", 250},
        {dbOracle, "1111110111", L"Logical", L"Per CPU Cost", L"Columns", 250},
        {dbSybASE, "1111111111", L"Logical", L"Log. I/O Cost", L"Columns", 250},
        {dbNetezza, "1111001100", L"Details", L"CPU Cost", L"Columns", 250},
        {dbDB2, "1011110110", L"Logical", L"CPU Cost", L"Columns", 250},
        {dbSybASA, "1111010111", L"Logical", L"CPU Cost", L"Columns", 250},
        {dbSqlServer, "1111111111", L"Logical", L"CPU Cost", L"Columns", 250},
        {dbSqlite, "1100000010", L"Logical", L"CPU Cost", L"Columns", 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        const auto cols = PlanColumns(c.kind);
        std::string visible;
        for (const TPlanColumn& col : cols) visible += col.visible ? '1' : '0';
        EXPECT_EQ(visible, c.visible);
        EXPECT_EQ(cols[1].caption, c.col1);
        EXPECT_EQ(cols[5].caption, c.col5);
        EXPECT_EQ(cols[5].width, c.kind == dbOracle || c.kind == dbSybASE ? 80 : 70);
        EXPECT_EQ(cols[9].caption, c.col9);
        EXPECT_EQ(cols[8].width, c.width8);
        EXPECT_TRUE(cols[2].alignRight && cols[7].alignRight && !cols[8].alignRight);
    }
    EXPECT_EQ(ExplanAttrName(L"Cost %"), L"Cost");
    EXPECT_EQ(ExplanAttrName(L"I/O Cost"), L"IOCost");
    EXPECT_EQ(ExplanAttrName(L"Est. Rows"), L"EstRows");
    EXPECT_EQ(ExplanAttrName(L"Log. I/O Cost"), L"LogIOCost");
}

TEST(PlanViewCells, TextsPerKindOfNodeWithTheFewestDecimalsThatLoseNothing) {
    TPlanViewData v(dbSqlServer);
    BuildPlan(v.Data());
    v.Recompute();
    // Cost %: at most 1 (none needed: whole shares); costs: 125.75 and 6.2875 need 4.
    EXPECT_EQ(v.Decimals(2), 0);
    EXPECT_EQ(v.Decimals(3), 4);
    EXPECT_EQ(v.Decimals(4), 4); // 0.0125
    EXPECT_EQ(v.Decimals(5), 0); // 0.00001 is 0.0000 at four: no digit shown
    const TepNode& st = *v.Data().items.back();
    const TepNode& join = *st.items[0];
    const TepNode& scan = *join.items[0];
    struct Case {
        const TepNode* node;
        int col;
        const wchar_t* text;
    };
    const Case cases[] = {
        {&st, 0, L"SELECT"},    {&st, 2, L"100%"},    {&st, 3, L"125.7500"},
        {&st, 7, L"1,234,568"}, {&st, 4, L""},        {&st, 6, L""},
        {&st, 8, L""},          {&join, 1, L"Inner"}, {&join, 6, L"48"},
        {&join, 7, L"1,000"},   {&scan, 1, L""},      {&scan, 3, L"75.4500"},
        {&scan, 4, L"0.0125"},  {&scan, 5, L"3"},     {&scan, 8, L"public.orders o"},
        {&scan, 9, L"id; cid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.col) + " of " + std::string(c.node->caption.begin(), c.node->caption.end()));
        EXPECT_EQ(v.CellText(*c.node, c.col), c.text);
    }
    TepNode udf;
    udf.kind = nkUDF;
    udf.caption = L"User Defined Function";
    udf.LogicalOp = L"[dbo].[fn]";
    EXPECT_EQ(v.CellText(udf, 8), L"[dbo].[fn]");
    EXPECT_EQ(v.CellText(udf, 1), L"");
    // Tooltips: a statement's text; a SQL Server operator's description; the columns one per line.
    EXPECT_EQ(v.Hint(st, 0), st.hint);
    TepNode sort;
    sort.imageIndex = 45;
    EXPECT_EQ(v.Hint(sort, 0), L"The Sort operator sorts all incoming rows.");
    EXPECT_EQ(v.Hint(scan, 9), L"id\r\ncid");
    TPlanViewData my(dbMySql);
    TepNode ref;
    ref.descIdx = 3;
    EXPECT_EQ(my.Hint(ref, 0), kMySqlJoinTypes[3].desc);
    EXPECT_EQ(v.Hint(scan, 8), L"public.orders o");
}

std::string Marks(const TepNode& n) {
    std::string s;
    for (const auto& k : n.items) {
        if (k->hiliFlags)
            s += std::string(k->caption.begin(), k->caption.end()) + ":" + std::to_string(k->hiliFlags) + " ";
        s += Marks(*k);
    }
    return s;
}

TEST(PlanViewHighlight, CostliestNodesPerModeAndChoosingAgainSwitchesOff) {
    HiliReset reset;
    struct Case {
        TDbType kind;
        int col;
        const char* marks;
    };
    static const Case cases[] = {
        // Cumulative (costs include those below), Cost %: the deepest nodes at 30 % of the
        // statement or more; Hash Join is depth 2 and never marked.
        {dbPostgre, 2, "Seq Scan:2 Index Scan:2 "},
        {dbSqlServer, 2, "Seq Scan:2 Index Scan:2 "},
        // Otherwise: within 90 % of the largest value at depth 3 or more.
        {dbOracle, 2, "Seq Scan:2 "},
        {dbOracle, 5, "Seq Scan:5 "},
        {dbPostgre, 3, "Seq Scan:3 "},
        // Nothing above 0: nothing marked.
        {dbOracle, 6, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.kind)) + "/" + std::to_string(c.col));
        TPlanViewData v(c.kind);
        BuildPlan(v.Data());
        ASSERT_TRUE(TogglePlanHiliColumn(c.col));
        v.UpdateHili();
        EXPECT_EQ(Marks(v.Data()), c.marks);
        ASSERT_TRUE(TogglePlanHiliColumn(c.col)); // the same column again: none
        EXPECT_EQ(PlanHiliColumn(), 0);
        v.UpdateHili();
        EXPECT_EQ(Marks(v.Data()), "");
    }
    // Cumulative: a deeper node over the threshold hides its parent.
    TPlanViewData v(dbPostgre);
    BuildPlan(v.Data());
    v.Data().items[0]->items[0]->items[1]->items[0]->costPercent = 31;
    TogglePlanHiliColumn(2);
    v.UpdateHili();
    EXPECT_EQ(Marks(v.Data()), "Seq Scan:2 Bitmap:2 ");
}

TEST(PlanViewMenu, ItemsPerKindAndLevels) {
    auto tags = [](TDbType kind) {
        std::string s;
        for (const TPlanMenuItem& m : PlanMenuItems(kind)) {
            s += m.caption == L"-" ? "-" : std::to_string(m.tag);
            if (!m.items.empty()) {
                s += "(";
                for (const TPlanMenuItem& i : m.items) s += std::to_string(i.tag);
                s += ")";
            }
            s += " ";
        }
        return s;
    };
    EXPECT_EQ(tags(dbSqlServer), "0(234567) - 101 102 - 11 12 13 14 - 103 ");
    EXPECT_EQ(tags(dbPostgre), "0(2367) - 101 102 - 11 12 13 14 - 104 ");
    EXPECT_EQ(tags(dbMySql), "0(27) - 101 102 - 11 12 13 14 - 104 ");
    EXPECT_EQ(tags(dbTeradata), "0(234567) - 101 102 - 11 12 13 14 ");
    EXPECT_EQ(tags(dbSqlite), "101 102 - 11 12 13 14 - 104 "); // nothing to highlight
    EXPECT_EQ(PlanMenuItems(dbSybASE)[0].items[3].caption, L"Log. I/O Cost");
    // Level 2: the statements expanded, their first operators collapsed.
    EXPECT_TRUE(ExpandedAtLevel(2, 1));
    EXPECT_FALSE(ExpandedAtLevel(2, 2));
    EXPECT_FALSE(ExpandedAtLevel(1, 1));
    EXPECT_TRUE(ExpandedAtLevel(4, 3));
}

TEST(PlanViewText, ShowXmlReindentsSqlServerPlansAndAnEmptyViewOpensNothing) {
    TPlanViewData empty(dbSqlServer);
    EXPECT_TRUE(empty.TextPane(pmShowXml).text.empty());
    TPlanViewData v(dbSqlServer);
    v.LoadPlan(L"<ShowPlanXML><BatchSequence><Batch/></BatchSequence></ShowPlanXML>", nullptr);
    const TPlanTextPane p = v.TextPane(pmShowXml);
    EXPECT_EQ(p.caption, L"Execution Plan XML");
    EXPECT_EQ(p.tabIcon, 9);
    EXPECT_NE(p.text.find(L"<ShowPlanXML>\n  <BatchSequence>\n    <Batch />\n  </BatchSequence>\n</ShowPlanXML>"),
              std::wstring::npos)
        << std::string(p.text.begin(), p.text.end());
    EXPECT_TRUE(v.TextPane(pmShowText).text.empty()); // not an item of SQL Server views
    TPlanViewData pg(dbPostgre);
    pg.dataXML = L"Seq Scan on t  (cost=0.00..1.01 rows=1 width=4)";
    EXPECT_EQ(pg.TextPane(pmShowText).caption, L"Execution Plan Text");
    EXPECT_EQ(pg.TextPane(pmShowText).text, pg.dataXML);
}

TEST(PlanViewSave, ExplanHasOneNestedItemPerNodeAndReadsBackToTheSameFile) {
    TPlanViewData v(dbPostgre);
    BuildPlan(v.Data());
    v.Recompute();
    std::wstring text;
    EXPECT_FALSE(v.SaveText(3, L"1.2.3", text)); // CSV
    EXPECT_TRUE(text.empty());
    ASSERT_TRUE(v.SaveText(2, L"1.2.3", text));
    const std::string s8(text.begin(), text.end());
    EXPECT_NE(s8.find("<explan generator=\"Quorvane\" version=\"1.2.3\" dbtype=\"7\">"), std::string::npos) << s8;
    EXPECT_NE(s8.find("<item Operation=\"Seq Scan\" Logical=\"\" Cost=\"60%\" TotalCost=\"75.4500\" "
                      "IOCost=\"0.0125\" CPUCost=\"3\" RowSize=\"0\" EstRows=\"0\" Object=\"public.orders o\" "
                      "Columns=\"id; cid\" />"),
              std::string::npos)
        << s8;
    // Nested as the tree: statement > join > two scans, the bitmap inside the index scan.
    const size_t st = s8.find("Operation=\"SELECT\""), join = s8.find("Operation=\"Hash Join\""),
                 bitmap = s8.find("Operation=\"Bitmap\""), close = s8.find("</item>", bitmap);
    ASSERT_TRUE(st < join && join < bitmap && close != std::string::npos);
    auto count = [&](const std::string& what) {
        size_t n = 0;
        for (size_t at = s8.find(what); at != std::string::npos; at = s8.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("<item "), 5u);
    EXPECT_EQ(count("</item>"), 3u); // the two leaves close themselves
    std::wstring error;
    TPlanViewData back(dbSqlite);
    ASSERT_TRUE(back.LoadExplan(text, error)) << std::string(error.begin(), error.end());
    EXPECT_EQ(back.DbType(), dbPostgre);
    std::wstring again;
    ASSERT_TRUE(back.SaveText(0, L"1.2.3", again));
    EXPECT_EQ(again, text);
    EXPECT_EQ(back.Data().items[0]->kind, nkStatement);
    // What is not a saved plan changes nothing.
    EXPECT_FALSE(back.LoadExplan(L"<plan/>", error));
    EXPECT_NE(error.find(L"explan"), std::wstring::npos);
    EXPECT_FALSE(back.LoadExplan(L"<explan dbtype='99'/>", error));
    EXPECT_FALSE(back.LoadExplan(L"<explan", error));
    EXPECT_EQ(back.Data().Count(), 1);
    // Names outside any code page survive the file: UTF-8 after a byte-order mark.
    back.Data().items[0]->caption = L"SELECT \u00E9t\u00E9 \u65E5\u672C";
    ASSERT_TRUE(back.SaveText(2, L"1.2.3", again));
    const std::string bytes = PlanFileBytes(again);
    ASSERT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    TPlanViewData third(dbPostgre);
    ASSERT_TRUE(third.LoadExplan(DecodeUtf8(bytes.substr(3)), error));
    EXPECT_EQ(third.Data().items[0]->caption, L"SELECT \u00E9t\u00E9 \u65E5\u672C");
    // SQL Server keeps the server's XML (re-indented, declared UTF-8 as written), Sybase kinds
    // the text as received.
    TPlanViewData ss(dbSqlServer);
    ss.dataXML = L"<?xml version=\"1.0\" encoding=\"utf-16\"?><ShowPlanXML><A/></ShowPlanXML>";
    ASSERT_TRUE(ss.SaveText(2, L"1", text));
    EXPECT_EQ(text.rfind(L"<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u)
        << std::string(text.begin(), text.end());
    TPlanViewData ase(dbSybASE);
    ase.dataXML = L"<query><opTree/></query>";
    ASSERT_TRUE(ase.SaveText(0, L"1", text));
    EXPECT_EQ(text, ase.dataXML);
}

// A saved plan nested past any real one is refused with the reason (nothing changed), not read
// by recursion until the stack is gone; Show XML of a deep server plan comes back flat, in
// about the text's own size, and a plan of ordinary depth stays indented.
TEST(PlanViewData, DeepSavedPlansAreRefusedAndDeepXmlIsShownFlat) {
    auto nested = [](const char* open, const char* close, int levels) {
        std::wstring x;
        for (int i = 0; i < levels; ++i) x += DecodeUtf8(open);
        for (int i = 0; i < levels; ++i) x += DecodeUtf8(close);
        return x;
    };
    TPlanViewData v(dbPostgre);
    std::wstring error;
    ASSERT_TRUE(v.LoadExplan(L"<explan dbtype='" + std::to_wstring(int(dbPostgre)) + L"'>" +
                                 nested("<item Operation='a'>", "</item>", kMaxSavedPlanDepth) + L"</explan>",
                             error));
    for (int levels : {kMaxSavedPlanDepth + 1, 20000}) {
        error.clear();
        EXPECT_FALSE(v.LoadExplan(L"<explan dbtype='" + std::to_wstring(int(dbPostgre)) + L"'>" +
                                      nested("<item Operation='b'>", "</item>", levels) + L"</explan>",
                                  error));
        EXPECT_NE(error.find(L"deeper"), std::wstring::npos);
    }
    EXPECT_EQ(v.Data().items.at(0)->caption, L"a"); // the plan shown before stays
    const std::wstring deep = nested("<RelOp>", "</RelOp>", 20000);
    const std::wstring shown = ReindentPlanXml(deep);
    EXPECT_LT(shown.size(), deep.size() * 2);
    EXPECT_NE(shown.find(L"<RelOp>"), std::wstring::npos);
    const std::wstring ordinary = ReindentPlanXml(nested("<RelOp>", "</RelOp>", 3));
    EXPECT_NE(ordinary.find(L"\n    <RelOp"), std::wstring::npos);
}

} // namespace
} // namespace qv
