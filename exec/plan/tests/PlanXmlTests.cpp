// The XML plan loaders on fixtures written to each server's format: every node's fields are
// compared through a one-line-per-node dump, so a difference names the node and the field.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "exec/plan/PlanNode.h"
#include "exec/plan/PlanXml.h"
#include "foundation/TextCodec.h"
#include "foundation/tests/TestFiles.h"

namespace qv {
namespace {

// An empty text is reported by name but still returned, since EXPECT does not stop the test. The
// dump comparison in the caller then fails as well, and the name printed here tells which fixture
// was at fault.
std::wstring Fixture(const char* name) {
    const std::wstring t = ReadFileUtf8(std::string(QV_TEST_DATA_DIR) + "/" + name);
    EXPECT_FALSE(t.empty()) << name;
    return t;
}

// Ten significant digits with trailing zeros dropped: 100 prints as "100", and a share of 0.04 in
// 0.54 prints as 7.407407407. That hides rounding noise in the last bits of a double, so the
// expected dumps can be plain text. Changing the precision changes every expected line that holds
// a repeating fraction.
std::string G(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.10g", v);
    return b;
}

// depth, kind, caption, icon, LogicalOp, numbers, NodeId, parallel, obj parts, alias, columns.
void Dump(const TepNode& n, int depth, std::string& out) {
    // Only the children of n are written, never n itself. The root's own fields are therefore
    // absent from a dump, which is why tests check root.costPercent on its own.
    for (const auto& k : n.items) {
        const TepNode& c = *k;
        std::string line(size_t(depth) * 2, ' ');
        line += "kind=" + std::to_string(int(c.kind)) + " '" + EncodeUtf8(c.caption) +
                "' img=" + std::to_string(c.imageIndex);
        // From here on a part may be left out: LogicalOp, the rebind pair, card, par, obj, alias
        // and col appear only when set. An expected line without one of them thus asserts that the
        // field is empty or zero; a value that turns up unexpectedly lengthens the line and fails
        // the comparison.
        if (!c.LogicalOp.empty()) line += " log='" + EncodeUtf8(c.LogicalOp) + "'";
        line += " cost=" + G(c.cost) + " pct=" + G(c.costPercent) + " rows=" + G(c.EstimateRows) +
                " io=" + G(c.EstimateIO) + " cpu=" + G(c.EstimateCPU) + " sz=" + G(c.AvgRowSize) +
                " id=" + std::to_string(c.NodeId);
        // Either value brings out both, so a zero next to a nonzero partner is still seen.
        if (c.EstimateRebinds || c.EstimateRewinds)
            line += " rebind=" + G(c.EstimateRebinds) + " rewind=" + G(c.EstimateRewinds);
        if (c.TableCardinality) line += " card=" + G(c.TableCardinality);
        if (c.Parallel) line += " par";
        // Five empty parts print nothing at all. With one part set, all five are printed and the
        // bars keep their positions: "||DBA|orders|" has parts 2 and 3 filled and 0, 1 and 4
        // empty.
        bool anyObj = false;
        for (const auto& p : c.obj) anyObj = anyObj || !p.empty();
        if (anyObj) {
            line += " obj=";
            for (size_t i = 0; i < 5; ++i) line += (i ? "|" : "") + EncodeUtf8(c.obj[i]);
        }
        if (!c.alias.empty()) line += " alias=" + EncodeUtf8(c.alias);
        for (const TdbName& col : c.columns) {
            line += " col=";
            for (size_t i = 0; i < 5; ++i) line += (i ? "|" : "") + EncodeUtf8(col[i]);
        }
        // The node's line goes out before those of its children, and siblings keep their order in
        // items. Expected texts therefore read top-down like the plan, and a reordered or wrongly
        // nested node shows as a difference.
        out += line + "\n";
        Dump(c, depth + 1, out);
    }
}
std::string Dump(const TepNode& root) {
    std::string s;
    Dump(root, 0, s);
    return s;
}

TEST(PlanXmlSqlServer, BatchGivesStatementsWithTheirOperatorsObjectsAndOutputColumns) {
    TepNode root;
    root.kind = nkRoot;
    root.Load(dbSqlServer, Fixture("xml_sqlsrv_batch.xml"), nullptr);
    // Fatal on purpose: the next checks index items[0] and items[1], which must exist.
    ASSERT_EQ(root.Count(), 2);
    // The SET before the SELECT is cut off, tabs are blanks, the ends trimmed.
    EXPECT_EQ(root.items[0]->hint, L"select o.id, c.name from orders o join customers c on c.id = o.cid");
    EXPECT_EQ(root.items[1]->hint, L"update orders set total = dbo.fn_total(id)");
    // Shares: the statements split the root's 100 % by their costs, and so on down.
    EXPECT_EQ(Dump(root),
              "kind=1 'SELECT' img=58 cost=0.04 pct=7.407407407 rows=120.5 io=0 cpu=0 sz=0 id=1\n"
              "  kind=0 'Parallelism' img=30 log='Gather Streams' cost=0.04 pct=7.407407407 rows=120.5 io=0 "
              "cpu=0.0285 sz=40 id=0 col=|[shop]|[dbo]|[orders]|id col=|[shop]|[dbo]|[customers]|name\n"
              "    kind=0 'Hash Match' img=17 log='Inner Join' cost=0.0115 pct=7.407407407 rows=120.5 io=0 "
              "cpu=0.0125 sz=40 id=1 rebind=1.5 rewind=2.25 col=|[shop]|[dbo]|[orders]|id\n"
              "      kind=0 'Clustered Index Scan' img=5 log='Clustered Index Scan' cost=0.004382 pct=4.397081991 "
              "rows=1000 io=0.003125 cpu=0.001257 sz=15 id=2 card=1000 obj=|[shop]|[dbo]|[orders]|[PK_orders] "
              "alias=[o] col=|[shop]|[dbo]|[orders]|id col=|[shop]|[dbo]|[orders]|cid\n"
              "      kind=0 'Index Seek' img=21 log='Index Seek' cost=0.003 pct=3.010325416 rows=1 io=0 cpu=0 "
              "sz=0 id=3 obj=[remote1]|[shop]|[dbo]|[customers]|[ix_name]\n"
              "kind=1 'UPDATE' img=0 cost=0.5 pct=92.59259259 rows=1000 io=0 cpu=0 sz=0 id=2\n"
              "  kind=0 'Clustered Index Update' img=7 log='Update' cost=0.5 pct=52.91005291 rows=1000 io=0 "
              "cpu=0 sz=0 id=0 obj=|[shop]|[dbo]|[orders]|[PK_orders]\n"
              "    kind=0 'Compute Scalar' img=11 log='Compute Scalar' cost=0.2 pct=52.91005291 rows=1000 io=0 "
              "cpu=0 sz=0 id=1\n"
              "      kind=0 'Table Scan' img=52 log='Table Scan' cost=0.1 pct=52.91005291 rows=1000 io=0 cpu=0 "
              "sz=0 id=2\n"
              "  kind=2 'User Defined Function' img=0 log='[shop].[dbo].[fn_total]' cost=0.375 pct=39.68253968 "
              "rows=0 io=0 cpu=0 sz=0 id=0\n"
              "    kind=1 'RETURN' img=0 cost=0.25 pct=26.45502646 rows=0 io=0 cpu=0 sz=0 id=3\n"
              "      kind=0 'Stream Aggregate' img=47 log='Aggregate' cost=0.0625 pct=26.45502646 rows=1 io=0 "
              "cpu=0 sz=0 id=0\n"
              "    kind=1 'ASSIGN' img=0 cost=0.125 pct=13.22751323 rows=0 io=0 cpu=0 sz=0 id=4\n");
}

// Two kinds of failure are told apart. Text that is not well-formed leaves the root empty, even
// where a good statement comes first. A well-formed document with an unusable id ends the load at
// that element and keeps the nodes added before it.
TEST(PlanXmlSqlServer, OtherDocumentsAndBrokenIdsKeepWhatWasRead) {
    struct Case {
        const char* name;
        const wchar_t* xml;
        int statements;
        int firstChildren;
    };
    static const Case cases[] = {
        {"another root element", L"<ShowPlan><StmtSimple StatementId='1' StatementType='SELECT'/></ShowPlan>", 0, 0},
        {"not XML", L"<ShowPlanXML><StmtSimple", 0, 0},
        {"empty", L"", 0, 0},
        // The third RelOp has no NodeId: the load ends there with the two before it.
        {"missing NodeId",
         L"<ShowPlanXML><StmtSimple StatementId='1' StatementType='SELECT'><RelOp NodeId='0' PhysicalOp='Sort'>"
         L"<RelOp NodeId='1' PhysicalOp='Top'/><RelOp PhysicalOp='Filter'/></RelOp></StmtSimple>"
         L"<StmtSimple StatementId='2' StatementType='SELECT'/></ShowPlanXML>",
         1, 1},
        {"malformed StatementId", L"<ShowPlanXML><StmtSimple StatementId='1x' StatementType='SELECT'/></ShowPlanXML>",
         0, 0},
        // A text that is no well-formed document loads nothing, however far it reads.
        {"end tag of another element",
         L"<ShowPlanXML><StmtSimple StatementId='1' StatementType='SELECT'></RelOp></ShowPlanXML>", 0, 0},
        {"unclosed element", L"<ShowPlanXML><StmtSimple StatementId='1' StatementType='SELECT'>", 0, 0},
        {"second root", L"<ShowPlanXML><StmtSimple StatementId='1' StatementType='SELECT'/></ShowPlanXML><x/>", 0, 0},
        {"unquoted value", L"<ShowPlanXML><StmtSimple StatementId=1 StatementType='SELECT'/></ShowPlanXML>", 0, 0},
        {"attribute twice",
         L"<ShowPlanXML><StmtSimple StatementId='1' StatementId='2' StatementType='SELECT'/></ShowPlanXML>", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TepNode root;
        root.kind = nkRoot;
        root.Load(dbSqlServer, c.xml, nullptr);
        // Stops the whole test, not just this case, because the lines below index into the
        // statements.
        ASSERT_EQ(root.Count(), c.statements);
        // The root holds 100 even if nothing was loaded under it.
        EXPECT_DOUBLE_EQ(root.costPercent, 100);
        if (c.statements) {
            ASSERT_EQ(root.items[0]->Count(), c.firstChildren);
            // Sort keeps Top as its one child; Filter, which has no NodeId, is not added, and
            // statement 2 after it is not reached. The 1 is fixed here, so a further case with
            // statements needs a first operator with exactly one child.
            EXPECT_EQ(root.items[0]->items[0]->Count(), 1);
        }
    }
}

// Attribute values read as an XML reader gives them: the predefined entities and character
// references expanded, line breaks and tabs as blanks; comments, CDATA and instructions between
// the elements are passed over.
TEST(PlanXmlSqlServer, AttributeValuesAndMarkupBetweenElements) {
    TepNode root;
    root.kind = nkRoot;
    // The input opens with a byte-order mark and declares utf-16 although it is already decoded
    // text; neither may stop the load. The "<RelOp>" in the CDATA section is character data and
    // must not become an operator, which the child count of 1 below confirms.
    root.Load(
        dbSqlServer,
        L"\uFEFF<?xml version='1.0' encoding='utf-16'?><!-- saved -->\r\n<ShowPlanXML><?pi x?>"
        L"<StmtSimple StatementId='1' StatementType='SELECT' StatementText=\"select 1 &lt; 2,&#x9;'&amp;&quot;&apos;'"
        L"&#65;&#x1F600;\r\nfrom\tt\"><![CDATA[ <RelOp> ]]><QueryPlan><RelOp NodeId='0' PhysicalOp='Sort'>"
        L"<OutputList><ColumnReference Table=\"[o&amp;p]\" Column='id'/></OutputList>"
        L"<Object Table='[t]' Index='[ix]'/></RelOp></QueryPlan></StmtSimple></ShowPlanXML>\n",
        nullptr);
    ASSERT_EQ(root.Count(), 1);
    // The tab written as &#x9; ends up as a blank like the literal one, and the CR LF pair gives
    // one blank, not two. Of the two apostrophes before the A, the first comes from &apos; and the
    // second is literal.
    EXPECT_EQ(root.items[0]->hint, L"select 1 < 2, '&\"''A\U0001F600 from t");
    ASSERT_EQ(root.items[0]->Count(), 1);
    const TepNode& op = *root.items[0]->items[0];
    ASSERT_EQ(op.columns.size(), 1u);
    // Name parts run server, database, schema, table, and last the column or index. Index 3 is
    // thus the table in both columns and obj, and index 4 is the index name in obj.
    EXPECT_EQ(op.columns[0][3], L"[o&p]");
    EXPECT_EQ(op.obj[3], L"[t]");
    EXPECT_EQ(op.obj[4], L"[ix]");
}

TEST(PlanXmlSybaseAse, OperatorsFromOpTreesCostByLogicalAndPhysicalIo) {
    TepNode root;
    root.kind = nkRoot;
    // The costs fit 2 x logical + 25 x physical I/O: 2 x 10 + 25 x 2 = 70, and 2 x 5 + 25 x 1 =
    // 35. The total of 111 spans both operator trees, so Restrict in the second one gets 35 / 111
    // = 31.53 %. Parents do not add up their children here: Emit and NestLoopJoin stay at 0. In
    // the dump, io is the physical count and cpu the logical one.
    root.Load(dbSybASE, Fixture("xml_ase_batch.xml"), nullptr);
    // TableScan: lio 10, pio 2 -> 70; IndexScan lio 3 (pio unreadable) -> 6; Restrict 5, 1 -> 35.
    // Total 111: each node's own share. Negative and unreadable numbers read as 0.
    EXPECT_EQ(Dump(root),
              "kind=0 'Emit' img=58 cost=0 pct=0 rows=120.5 io=0 cpu=0 sz=16 id=3\n"
              "  kind=0 'NestLoopJoin' img=28 cost=0 pct=0 rows=120.5 io=0 cpu=0 sz=16 id=2\n"
              "    kind=0 'TableScan' img=52 log='FORWARD, StartOfTable' cost=70 pct=63.06306306 rows=1000 io=2 "
              "cpu=10 sz=22.5 id=0 obj=|||orders| alias=o\n"
              "    kind=0 'IndexScan' img=20 log='FORWARD, ByKey, NonCovered, Direct' cost=6 pct=5.405405405 "
              "rows=1 io=0 cpu=3 sz=0 id=1 obj=|||customers|ix_cust_id col=||||id col=||||region\n"
              "kind=0 'Emit' img=58 cost=0 pct=0 rows=0 io=0 cpu=0 sz=0 id=2\n"
              "  kind=0 'Delete' img=50 log='Deferred' cost=0 pct=0 rows=0 io=0 cpu=0 sz=0 id=1 obj=|||lines|\n"
              "    kind=0 'Restrict' img=15 cost=35 pct=31.53153153 rows=5 io=1 cpu=5 sz=8 id=0\n"
              "      kind=0 'UnknownOp' img=0 cost=0 pct=0 rows=0 io=0 cpu=0 sz=0 id=0\n");
    EXPECT_DOUBLE_EQ(root.costPercent, 100); // set by Load, no CalculateStat
}

// Shares are measured against the top operator's cost of 4, not split among siblings: 2.5 / 4 is
// 62.5 % and 0.5 / 4 is 12.5 %. An operator without a usable name or runtime still gets its node,
// with an empty caption or zero cost.
TEST(PlanXmlSqlAnywhere, OperatorsNamedFromPlanTypesAndCostsShiftedByTheSmallestRuntime) {
    TepNode root;
    root.kind = nkRoot;
    root.Load(dbSybASA, Fixture("xml_asa_plan.xml"), nullptr);
    // Runtimes 0.004, 0.0025, 0.0005, 0.001: 0.004 needs three shifts, the fewest; cost = runtime x 1000.
    EXPECT_EQ(Dump(root),
              "kind=0 'SELECT' img=58 cost=4 pct=100 rows=10 io=0 cpu=0.004 sz=0 id=0\n"
              "  kind=0 'JNL' img=28 log='Nested Loops Join' cost=2.5 pct=62.5 rows=10 io=0 cpu=0.0025 sz=0 id=0\n"
              "    kind=0 'o' img=52 log='Table Scan' cost=0.5 pct=12.5 rows=1000 io=0 cpu=0.0005 sz=0 id=0 "
              "obj=||DBA|orders| alias=o\n"
              "    kind=0 'customers' img=20 log='Index Scan' cost=1 pct=25 rows=1 io=0 cpu=0.001 sz=0 id=0 "
              "obj=||DBA|customers|\n"
              "      kind=0 'Work' img=53 log='Temp Table' cost=0 pct=0 rows=0 io=0 cpu=0 sz=0 id=0\n"
              "  kind=0 '' img=0 cost=0 pct=0 rows=3 io=0 cpu=0 sz=0 id=0 obj=||DBA||\n");
}

// With no runtime above 0 there is no digit to scale by, so costs must stay 0. The child's empty
// runtime reads as 0 and does not end the load, unlike a bad id in a SQL Server plan.
TEST(PlanXmlSqlAnywhere, AllRuntimesZeroKeepCostsZeroAndOtherRootsLoadNothing) {
    TepNode root;
    root.Load(dbSybASA,
              L"<asaPlan><operator lname='a' name='a' ptype='Select' runtime='0'><operator lname='b' name='b' "
              L"ptype='HashJoin' runtime=''/></operator></asaPlan>",
              nullptr);
    ASSERT_EQ(root.Count(), 1);
    EXPECT_EQ(root.items[0]->items[0]->imageIndex, 17); // HashJoin -> Hash Match
    EXPECT_EQ(root.items[0]->cost, 0);
    EXPECT_EQ(root.items[0]->items[0]->cost, 0);
    TepNode other;
    // The operator is one that would load under asaPlan; the root element's name alone makes the
    // difference.
    other.Load(dbSybASA, L"<plan><operator lname='a' name='a' ptype='Select'/></plan>", nullptr);
    EXPECT_EQ(other.Count(), 0);
}

// Steps form a flat list in plan order, not a tree. A step's cost is its I/O plus CPU estimate,
// 0.5 + 0.25 = 0.75, and its share is taken of the sum over the steps, here 1. A step kind that is
// not known keeps its code as the caption, as 'XX' does.
TEST(PlanXmlTeradata, StepsWithRelationsFromTheObjectDefinitions) {
    TepNode root;
    root.kind = nkRoot;
    root.Load(dbTeradata, Fixture("xml_teradata_plan.xml"), nullptr);
    EXPECT_EQ(Dump(root),
              "kind=0 'Lock' img=0 log='LK' cost=0 pct=0 rows=0 io=0 cpu=0 sz=0 id=1 obj=||shop|orders|\n"
              "kind=0 'Sequential Read' img=52 log='SR' cost=0.75 pct=75 rows=1000 io=0.5 cpu=0.25 sz=0 id=2 par "
              "obj=||shop|orders| alias=o\n"
              "kind=0 'Netsed Join' img=28 log='NJ' cost=0.25 pct=25 rows=120.5 io=0.125 cpu=0.125 sz=0 id=3 par "
              "obj=||shop|customers| alias=c\n"
              "kind=0 'XX' img=0 cost=0 pct=0 rows=0 io=0 cpu=0 sz=0 id=4\n"
              "kind=0 'End Transaction' img=0 log='MS' cost=0 pct=0 rows=0 io=0 cpu=0 sz=0 id=5 par\n");
    EXPECT_EQ(root.items[0]->hint, L"First, we lock shop.orders for read.");
}

// In the last case step 1 has no estimate at all and is accepted, while step 2 has an unreadable
// one and is left out. Step 3 is valid but comes after the stop, so the count is 1 and not 2.
TEST(PlanXmlTeradata, MissingQueryOrPlanLoadsNothingAndABadEstimateStopsTheSteps) {
    struct Case {
        const char* name;
        const wchar_t* xml;
        int steps;
    };
    static const Case cases[] = {
        {"no Query", L"<QryPlanXML><Plan><PlanStep QCFStepNum='1' QCFStepKind='SR'/></Plan></QryPlanXML>", 0},
        {"no Plan", L"<QryPlanXML><Query><PlanStep QCFStepNum='1' QCFStepKind='SR'/></Query></QryPlanXML>", 0},
        {"bad estimate",
         L"<QryPlanXML><Query><Plan><PlanStep QCFStepNum='1' QCFStepKind='SR'/><PlanStep QCFStepNum='2' "
         L"QCFStepKind='SR'><OptStepEst EstCPUCost='x' EstIOCost='1' EstRowCount='1'/></PlanStep>"
         L"<PlanStep QCFStepNum='3' QCFStepKind='SR'/></Plan></Query></QryPlanXML>",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TepNode root;
        root.Load(dbTeradata, c.xml, nullptr);
        EXPECT_EQ(root.Count(), c.steps);
    }
}

// A plan is outside input: a document type with an external entity (a local file holding a
// secret) or an entity expansion bomb is refused with a clear message before anything is read.
TEST(PlanXmlSafety, DocumentTypesAreRefusedAndNothingIsFetchedOrExpanded) {
    const std::string secret = std::string(QV_TEST_DATA_DIR) + "/xml_secret.txt";
    // The document type sits behind an XML declaration and a comment, so a check that looks at
    // just the start of the text would not find it.
    const std::wstring external =
        L"<?xml version='1.0'?>\n<!-- a plan -->\n<!DOCTYPE ShowPlanXML [<!ENTITY xxe SYSTEM 'file://" +
        DecodeUtf8(secret) +
        L"'>]>\n<ShowPlanXML><StmtSimple StatementId='1' StatementType='SELECT' StatementText='select &xxe;'/>"
        L"</ShowPlanXML>";
    // Expanded in full, &lol3; would be 10 x 10 = 100 copies of "lol", small enough to do no harm
    // if a change ever let it through.
    const std::wstring bomb =
        L"<!DOCTYPE lolz [<!ENTITY lol 'lol'><!ENTITY lol2 '&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;'>"
        L"<!ENTITY lol3 '&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;'>]>"
        L"<asaPlan><operator lname='&lol3;' name='&lol3;' ptype='Select'/></asaPlan>";
    struct Case {
        const char* name;
        TDbType kind;
        const std::wstring* xml;
    };
    const Case cases[] = {{"external entity", dbSqlServer, &external}, {"expansion bomb", dbSybASA, &bomb}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring why = PlanXmlRefusal(*c.xml);
        EXPECT_NE(why.find(L"document type"), std::wstring::npos);
        TepNode root;
        // Load is called whatever PlanXmlRefusal answered, so the loader itself has to turn the
        // document down. The two cases take it through two different plan formats.
        root.Load(c.kind, *c.xml, nullptr);
        EXPECT_EQ(root.Count(), 0);
    }
    // Without a declaration, an entity reference stays the text it is: nothing is substituted.
    const std::wstring undeclared =
        L"<ShowPlanXML><StmtSimple StatementId='1' StatementType='SELECT' StatementText='select &xxe; 1'/>"
        L"</ShowPlanXML>";
    // An empty string means no objection. An undeclared entity does not count as malformed either:
    // the statement loads and its text keeps the reference letter for letter.
    EXPECT_EQ(PlanXmlRefusal(undeclared), L"");
    TepNode root;
    root.Load(dbSqlServer, undeclared, nullptr);
    ASSERT_EQ(root.Count(), 1);
    EXPECT_EQ(root.items[0]->hint, L"select &xxe; 1");
    // "DOCTYPE" inside a comment or an attribute is no declaration.
    EXPECT_EQ(PlanXmlRefusal(L"<!-- <!DOCTYPE x> --><ShowPlanXML a='<!DOCTYPE'/>"), L"");
}

} // namespace
} // namespace qv
