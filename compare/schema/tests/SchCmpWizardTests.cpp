// The compare window's decisions: the object-type tree and what it ignores, the rule choices,
// the buttons, the result trees' cells and marks, the report and the script's names.
#include "compare/schema/SchCmpWizard.h"
#include "compare/schema/tests/SchCmpTrees.h"
#include "db/TableData.h"
#include "exec/results/GridReport.h"
#include "foundation/TextCodec.h"
#include "ui/report/PdfWriter.h"
#ifndef _WIN32
#include "ui/report/tests/PdfReadBack.h"
#endif

namespace qv {

namespace {
// Finds a node by the path of its shown texts joined by a dot, such as Tables.Storage. If a path
// occurred twice the last visited would win, and an unknown path gives null, which the callers do
// not test, so paths here must match the filled lists.
TObjTypeNode* Node(TSchCmpObjTypes& t, const wchar_t* path) {
    TObjTypeNode* found = nullptr;
    t.ForEach([&](TObjTypeNode* n) {
        if (TSchCmpObjTypes::PathOf(n) == path) found = n;
    });
    return found;
}
} // namespace

TEST(SchCmpObjTypes, TypeListsMakeOneTreeAndWhatItIgnores) {
    TSchCmpObjTypes t;
    // Unindented lines name types and lines starting with a tab or a space name attributes of the
    // type above. A leading - starts the type unchecked, ^ excludes it for good, and a comma list
    // makes one node whose later names depend on the first. Blank lines and both line endings are
    // accepted.
    t.Fill(L"Table\r\n\tTablespace\r\n\tStorage, Pctfree, Initrans\r\n-Statistic\r\n^Job\r\nView|Table",
           L"Table\n\tComment\n\n Index, Unique Index", true);
    ASSERT_EQ(t.roots.size(), 4u) << "one node per type name";
    EXPECT_EQ(t.roots[0]->text, L"Tables") << "top types show their plural";
    EXPECT_EQ(t.roots[0]->kids.size(), 4u) << "the second set's attribute lines join the type";
    EXPECT_EQ(Node(t, L"Statistics")->state, otsUnchecked);
    EXPECT_EQ(Node(t, L"Jobs")->state, otsExcluded);
    EXPECT_EQ(t.ImageIndexOf(L"View"), SchCmpTypeIndex(L"Table") + 15) << "drawn with the image of the type after |";
    EXPECT_EQ(Node(t, L"Tables.Comment")->image, 16);
    t.Toggle(Node(t, L"Jobs"));
    EXPECT_EQ(Node(t, L"Jobs")->state, otsExcluded) << "an excluded type never changes";
    t.Toggle(Node(t, L"Tables.Storage"));
    std::vector<TSchCmpIgnore> ign;
    std::vector<std::pair<std::wstring, std::vector<std::wstring>>> deps;
    // Three entries result: Table with the attributes to skip, then Statistic and Job with an
    // empty attribute list, which stands for the whole type.
    t.BuildIgnoreList(ign, deps);
    ASSERT_EQ(ign.size(), 3u);
    EXPECT_EQ(ign[0].type, L"Table");
    EXPECT_EQ(ign[0].attributes, (std::vector<std::wstring>{L"Storage", L"Pctfree", L"Initrans"}))
        << "an unchecked attribute takes its dependents along";
    EXPECT_EQ(ign[1].type, L"Statistic");
    EXPECT_TRUE(ign[1].attributes.empty());
    EXPECT_EQ(ign[2].type, L"Job");
    ASSERT_EQ(deps.size(), 2u);
    EXPECT_EQ(deps[0].first, L"Table.Storage");
    EXPECT_EQ(deps[1].second, std::vector<std::wstring>{L"Unique Index"});
    // The excluded Job and the dependents of Storage are in the ignore list but not in this text.
    EXPECT_EQ(t.NotCompared(), L"Table(Storage), Statistic");
    // The unchecked paths stay unchecked when the tree is filled again.
    t.Toggle(Node(t, L"Views"));
    // The new list has no minus before View, so its unchecked state can only come from the toggle
    // before.
    t.Fill(L"Table\r\nView|Table\r\n-Statistic", L"", true);
    EXPECT_EQ(Node(t, L"Views")->state, otsUnchecked);
    TSchCmpObjTypes d;
    d.Fill(L"", L"", true);
    EXPECT_EQ(d.roots.front()->text, L"Roles") << "the default list when the rules give none";
    TSchCmpObjTypes jobs;
    jobs.Fill(L"", L"", false);
    EXPECT_TRUE(jobs.roots.empty());
}

TEST(SchCmpRules, ASideListsItsKindsRuleSetsAndRemembersTheChoice) {
    TSchemaComparePref pg1{nullptr}, pg2{nullptr}, jobs{nullptr}, ora{nullptr};
    pg1.FCaption = L"PostgreSQL";
    pg2.FCaption = L"PostgreSQL strict";
    jobs.FCaption = L"PostgreSQL Jobs";
    ora.FCaption = L"Oracle";
    pg1.dbType = pg2.dbType = jobs.dbType = dbPostgre;
    ora.dbType = dbOracle;
    const std::vector<TSchemaComparePref*> all{&ora, &pg1, &pg2, &jobs};
    // Redshift is served by the PostgreSQL sets, and Oracle's is left out. Without a mode the
    // selection counts from 0 for None, so 1 is pg1, the first in the list.
    TRuleChoice c = RuleChoices(all, dbRedshift, L"", 0);
    EXPECT_EQ(c.sets, (std::vector<TSchemaComparePref*>{&pg1, &pg2, &jobs}));
    EXPECT_EQ(c.selected, 1) << "no set of exactly Redshift: the first listed";
    // The remembered number is one above the selection it restores: 3 gives 2, which is pg2.
    EXPECT_EQ(RuleChoices(all, dbPostgre, L"", 3).selected, 2) << "remembered";
    EXPECT_EQ(RuleChoices(all, dbPostgre, L"", 9).selected, 0) << "beyond the list: None";
    // The mode narrows the list to the set with Jobs in its caption, and as None is gone, 0 now
    // means that first set.
    c = RuleChoices(all, dbPostgre, L"Jobs", 0);
    EXPECT_EQ(c.sets, (std::vector<TSchemaComparePref*>{&jobs}));
    EXPECT_EQ(c.selected, 0) << "no None in Jobs mode";
    EXPECT_EQ(SideNameLabel({L"noDB", L"sales", L""}, L"Prod"), L"sales on Prod");
}

TEST(SchCmpButtons, EachPageEnablesWhatItCan) {
    // The facts are given by position, so a field added in the middle of TSchCmpButtonFacts shifts
    // the values of every row. The first is the page, 0 to 3. A rule choice of 0 is None and
    // blocks Next, except for jobs, where 0 is the first set as in RuleChoices.
    const struct {
        const char* name;
        TSchCmpButtonFacts facts;
        bool back, next, report;
        const wchar_t* message;
    } cases[] = {
        {"setup, one side", {0, false, false, false, false, false, -1, -1, 0, L"", 0}, false, false, false, L""},
        {"setup, both sides and rules",
         {0, false, true, false, false, false, 1, 1, 0, L"", 0},
         false,
         true,
         false,
         L""},
        {"setup, None chosen", {0, false, true, false, false, false, 0, 1, 0, L"", 0}, false, false, false, L""},
        {"setup, jobs", {0, true, true, false, false, false, 0, 0, 0, L"", 0}, false, true, false, L""},
        {"results", {1, false, true, false, true, false, 1, 1, 2, L"", 3}, true, true, true, L""},
        {"results, comparing", {1, false, true, true, true, false, 1, 1, 2, L"", 0}, true, false, false, L""},
        {"results, nothing selected",
         {1, false, true, false, true, false, 1, 1, 0, L"", 0},
         true,
         false,
         true,
         L"No differences have been found"},
        {"results, failed queries",
         {1, false, true, false, true, false, 1, 1, 1, L"\"Views\"", 1},
         true,
         true,
         true,
         L"Failed queries: \"Views\""},
        {"script executed", {2, false, true, false, true, true, 1, 1, 1, L"", 1}, true, false, false, L""},
        {"report", {3, false, true, false, true, false, 1, 1, 1, L"", 2}, true, true, false, L""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const TSchCmpButtons b = SchCmpButtons(k.facts);
        EXPECT_EQ(b.back, k.back);
        EXPECT_EQ(b.next, k.next);
        EXPECT_EQ(b.report, k.report);
        EXPECT_EQ(b.message, k.message);
    }
}

namespace {
class Results : public SchCmpTrees {
protected:
    void SetUp() override {
        // Sides must come first since it makes the roots, and MatchSides last since it merges the
        // target's nodes into the source tree. t1 then has a changed, b new and c dropped; gone
        // exists in the target only; same is equal.
        Sides(dbPostgre, dbPostgre);
        Table(Root(0), L"t1", {L"a:int", L"b:int"}, 0);
        Table(Root(1), L"t1", {L"a:bigint", L"c:int"}, 1);
        Table(Root(1), L"gone", {L"x:int"}, 1);
        Table(Root(0), L"same", {L"x:int"}, 0);
        Table(Root(1), L"same", {L"x:int"}, 1);
        MatchSides();
    }
};
} // namespace

TEST_F(Results, CellsPlaceholdersAndMarksShowTheMerge) {
    TSchCmpItem* gone = Find(Root(0), L"Table", L"gone");
    EXPECT_TRUE(IsPlaceholder(*gone, 0));
    EXPECT_EQ(ResultNameText(*gone, 0), L"");
    EXPECT_EQ(ResultNameText(*gone, 1), L"gone");
    EXPECT_EQ(ResultActionText(*gone), L"Drop");
    EXPECT_EQ(ResultActionImage(*gone), 1) << "unchecked";
    EXPECT_EQ(ResultStyle(*gone, 0).color, 0x808080u);
    // Colours carry red in the low byte, as Windows colour values do, so 0x0000FF is red and
    // 0x008000 green.
    EXPECT_EQ(ResultStyle(*gone, 2).color, 0x0000FFu) << "red in the Action column";
    TSchCmpItem* a = Find(Root(0), L"Column", L"a");
    EXPECT_EQ(ResultAttributesText(*a, 0), L"Type: int");
    EXPECT_EQ(ResultAttributesText(*a, 1), L"Type: bigint");
    EXPECT_EQ(ResultActionText(*a), L"Update");
    a->FindAttribute(L"Type")->value[0] = std::wstring(300, L'x') + L"\r\n  y";
    EXPECT_EQ(ResultAttributesText(*a, 0), L"Type: " + std::wstring(200, L'x') + L"...");
    EXPECT_EQ(ResultActionImage(*Find(Root(0), L"Table", L"same")), -1) << "no box on equal items";
    EXPECT_EQ(ResultStyle(*Find(Root(0), L"Column", L"b"), 0).color, 0x008000u);
    // The search meets t1 first, so these are its columns: b new, c dropped, a updated.
    EXPECT_EQ(ChildCountsText(*Find(Root(0), L"Folder", L"Columns")), L"1 new item, 1 dropped item, 1 updated item");
    EXPECT_EQ(ResultTopItems(Root(0), 2).size(), 1u) << "the Tables folder";
    EXPECT_EQ(ResultTopItems(Root(0), 3).front(), Root(0)) << "an object compare shows its root";
}

// Toggling a node marks its subtree except equal items, and its ancestors partly when their
// other children keep another mark.
TEST_F(Results, TogglingMarksTheSubtreeAndTheAncestorsPartly) {
    TSchCmpItem* gone = Find(Root(0), L"Table", L"gone");
    TSchCmpItem* tables = gone->parent;
    TSchCmpItem* t1 = Find(Root(0), L"Table", L"t1");
    ToggleSyncAction(gone, {});
    EXPECT_EQ(gone->trgAction, 1);
    EXPECT_EQ(Find(gone, L"Column", L"x")->trgAction, 1);
    EXPECT_EQ(t1->trgAction, 2) << "left as the compare set it";
    // gone is 1, t1 is 2 and same is 0, so the folder gets 2, the partly marked state.
    EXPECT_EQ(tables->trgAction, 2) << "its children differ in mark";
    ToggleSyncAction(t1, {});
    EXPECT_EQ(t1->trgAction, 1);
    // Both differing tables are now 1; same stays 0 but is equal and does not hold the folder at
    // 2.
    EXPECT_EQ(tables->trgAction, 1);
    EXPECT_EQ(Find(Root(0), L"Table", L"same")->trgAction, 0) << "an equal item keeps its mark";
    ToggleSyncAction(Find(Root(0), L"Table", L"same"), {});
    EXPECT_EQ(Find(Root(0), L"Table", L"same")->trgAction, 0);
    SetSyncActionAll(Root(0), 0);
    EXPECT_EQ(Root(0)->trgAction, 0);
    // Dependent attributes follow the one toggled.
    TSchCmpItem* col = Find(Root(0), L"Column", L"a");
    // Added after the match, so no compare has given it a state; it is set by hand as an attribute
    // that differs.
    Attr(col, L"Scale", L"2", 0)->state = coDifferent;
    std::vector<std::pair<std::wstring, std::vector<std::wstring>>> deps{{L"Column.Type", {L"Scale"}}};
    ToggleSyncAction(col->FindAttribute(L"Type"), deps);
    EXPECT_EQ(col->FindAttribute(L"Scale")->trgAction, 1);
}

TEST_F(Results, TheReportListsWhatDiffers) {
    const std::vector<TSchCmpReportRow> rows = ReportRows(cmp);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].database, L"db");
    // The schema is the target's even for t1, which both sides have; folders, columns and the
    // equal table get no row.
    EXPECT_EQ(rows[0].schema, L"trg");
    EXPECT_EQ(rows[0].object, L"t1");
    EXPECT_EQ(rows[0].state, L"Modified");
    EXPECT_EQ(rows[1].object, L"gone");
    EXPECT_EQ(rows[1].state, L"Not Found");
    std::vector<TSchCmpReportRow> r{{L"", L"", L"a", L"Table", L"New"}};
    for (int i = 0; i < 3; ++i) r.push_back({L"", L"", L"b", L"View", L"Modified"});
    EXPECT_EQ(ReportFooter(r), L"Total: 1 object new in source database; 3 objects modified in target database.");
    EXPECT_EQ(ReportFooter({}), L"");
    // The grid's table: five wide columns, the three keys not nullable, one row per row.
    const std::unique_ptr<TTableData> t = ReportTable(nullptr, rows);
    ASSERT_EQ(t->cols.size(), 5u);
    EXPECT_EQ(t->cols[0].typeName, L"VARCHAR(128)");
    EXPECT_EQ(t->cols[4].typeName, L"VARCHAR(10)");
    EXPECT_FALSE(t->cols[2].isNull);
    EXPECT_TRUE(t->cols[3].isNull);
    ASSERT_EQ(t->rows.size(), 2u);
    // GetCell takes the column first, then the row: column 2 is the object name, row 1 the second
    // row.
    EXPECT_EQ(t->GetCell(2, 1), L"gone");
    EXPECT_EQ(t->GetCell(4, 0), L"Modified");
    // Its texts: the optional lines only when they have something to say.
    TSchCmpReportFacts f{L"2024-05-01 10:00:00", L"Source s", L"Target t", L"PostgreSQL", L"None",
                         {L"Character case"},    {},          L"Views"};
    const TSchCmpReportTexts x = ReportTexts(f, r);
    EXPECT_EQ(x.header1, L"Generated on 2024-05-01 10:00:00 by Fenwarden Quorvane\r\nSource s\r\nTarget t");
    EXPECT_EQ(x.header2,
              L"Options\r\nSource compare rules: PostgreSQL\r\nTarget compare rules: None\r\n"
              L"Ignored: Character case\r\nNot compared: Views\r\n");
    EXPECT_EQ(x.footer, ReportFooter(r));
}

TEST(SchCmpScript, FieldsNamesAndTheLinesThatDiffer) {
    // The offset is that of the opening marker, 2 after "a ". An empty field still counts, and one
    // that never closes yields nothing.
    const std::vector<TSubstField> f = SubstitutionFields(L"a /*{ Owner }*/ b /*{}*/ c /*{ open");
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].name, L"Owner");
    EXPECT_EQ(f[0].at, 2u);
    EXPECT_EQ(f[1].name, L"Unnamed");
    const std::wstring name = SyncScriptFileName(L"Prod: main", {L"sales", L"dbo"});
    // rfind from position 0 asks whether the name starts so: the colon is gone and the parts are
    // joined by underscores. What stands between this start and the extension is not pinned down.
    EXPECT_EQ(name.rfind(L"Prod main_sales_dbo ", 0), 0u) << EncodeUtf8(name);
    EXPECT_EQ(name.substr(name.size() - 4), L".sql");
    std::vector<int> a, b;
    // The results are line numbers from 0. Line endings do not count as a difference but case
    // does, and the fourth line exists only in the second text.
    DiffLines(L"one\r\ntwo\r\nthree", L"one\nTWO\nthree\nfour", a, b);
    EXPECT_EQ(a, std::vector<int>{1});
    EXPECT_EQ(b, (std::vector<int>{1, 3}));
}

} // namespace qv

#ifndef _WIN32
namespace qv {

// The report as the report page prints it (the grid report of the table with the window's
// texts), written as a PDF and read back by pdftotext.
TEST(SchCmpReport, ThePdfHoldsTheTitleOptionsRowsAndTotals) {
    const std::vector<TSchCmpReportRow> rows{{L"sales", L"dbo", L"orders", L"Table", L"New"},
                                             {L"sales", L"dbo", L"old_log", L"Table", L"Not Found"},
                                             {L"sales", L"dbo", L"v_Ümsatz", L"View", L"Modified"}};
    TSchCmpReportFacts f{L"2024-05-01 10:00:00",
                         L"Source schema sales.dbo on dev",
                         L"Target schema sales.dbo on prod",
                         L"PostgreSQL",
                         L"PostgreSQL",
                         {L"System Objects", L"Character case"},
                         {},
                         L""};
    const TSchCmpReportTexts x = ReportTexts(f, rows);
    const std::unique_ptr<TTableData> t = ReportTable(nullptr, rows);
    TGridReportText text{x.title, x.header1, x.header2, x.footer};
    // One width for each of the table's five columns. The report works on t's raw pointer, so t is
    // declared first and outlives it.
    const auto gr = MakeGridReport(t.get(), {120, 100, 160, 80, 100}, text, nullptr);
    gr->report.Prepare();
    const auto pdf = pdftest::TempDir("schcmp") / "report.pdf";
    SaveReportPdf(gr->report, pdf.wstring());
    const std::string s = pdftest::PdfText(pdf);
    for (const char* want : {"Schema Comparison Report", "by Fenwarden Quorvane", "Target schema sales.dbo on prod",
                             "Source compare rules: PostgreSQL", "Ignored: System Objects,Character case", "old_log",
                             "Not Found", "Total: 1 object new in source database"})
        EXPECT_NE(s.find(want), std::string::npos) << want << "\n" << s;
    // The page text is compared as UTF-8, which shows that a letter outside ASCII survives the way
    // into the PDF.
    EXPECT_NE(s.find(EncodeUtf8(L"v_Ümsatz")), std::string::npos) << s;
}

} // namespace qv
#endif
