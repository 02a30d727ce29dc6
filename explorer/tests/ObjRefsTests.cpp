// The references explorer's text rules: macros written into a template by their place, names
// marked in DDL, display names, and the deployment order and script.
#include "explorer/ObjRefs.h"

#include "foundation/TextCodec.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qv {
namespace {

TEST(ObjRefs, MacrosAreQuotedForThePlaceTheyStandIn) {
    TObjData o;
    o.DbName = L"d";
    o.SchName = L"s\"]`";
    o.ObjName = L"o'b";
    o.ObjID = 42;
    struct Case {
        TDbType k;
        const wchar_t* body;
        const wchar_t* out;
    } cases[] = {
        {dbPostgre, L"SELECT '$REFACTORING_OBJECT$'", L"SELECT 'o''b'"},
        {dbPostgre, L"SELECT \"$REFACTORING_SCHEMA$\"", L"SELECT \"s\"\"]`\""},
        {dbPostgre, L"SELECT * FROM $REFACTORING_SCHEMA$.$REFACTORING_OBJECT$", L"SELECT * FROM \"s\"\"]`\".\"o'b\""},
        {dbMySql, L"SELECT `$REFACTORING_SCHEMA$`, '$REFACTORING_OBJECT$\\'", L"SELECT `s\"]```, 'o''b\\'"},
        {dbSqlServer, L"SELECT [$REFACTORING_SCHEMA$]", L"SELECT [s\"]]`]"},
        {dbPostgre, L"SELECT $REFACTORING_OBJECT_ID$ -- $REFACTORING_OBJECT$\n", L"SELECT 42 -- o'b\n"},
        {dbPostgre, L"/* $REFACTORING_SCHEMA$ */ SELECT 1", L"/* s\"]` */ SELECT 1"},
        {dbPostgre, L"SELECT 'it''s $REFACTORING_OBJECT$'", L"SELECT 'it''s o''b'"},
        {dbPostgre, L"SELECT :REFACTORING_OBJECT, '$REFACTORING_OBJECT_TYPE$'", L"SELECT :REFACTORING_OBJECT, 'VIEW'"},
        // Where a literal or comment ends is the dialect's: escapes, "#" and nested comments.
        {dbMySql, L"SELECT 'It\\'s $REFACTORING_OBJECT$'", L"SELECT 'It\\'s o''b'"},
        {dbMySql, L"SELECT 1 # $REFACTORING_OBJECT$\n", L"SELECT 1 # o'b\n"},
        {dbPostgre, L"/* a /* b */ $REFACTORING_OBJECT$ */", L"/* a /* b */ o'b */"},
        {dbPostgre, L"SELECT E'\\' $REFACTORING_OBJECT$'", L"SELECT E'\\' o''b'"},
        {dbPostgre, L"DO $b$ BEGIN PERFORM $REFACTORING_OBJECT$; END $b$", L"DO $b$ BEGIN PERFORM \"o'b\"; END $b$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.body));
        EXPECT_EQ(ExpandRefMacros(c.body, o, c.k, L"VIEW"), c.out);
    }
    // A comment cannot be closed by a name.
    o.ObjName = L"x*/ DROP TABLE t; /*";
    EXPECT_EQ(ExpandRefMacros(L"/* $REFACTORING_OBJECT$ */", o, dbPostgre, L""), L"/* x__ DROP TABLE t; __ */");
}

TEST(ObjRefs, NamesAreMarkedWhereTheirQualificationFits) {
    TObjData o;
    o.DbName = L"db";
    o.SchName = L"app";
    o.ObjName = L"orders";
    const std::wstring ddl =
        L"CREATE VIEW v AS SELECT * FROM app.orders o JOIN other.orders x ON 1 = 1 -- orders\n"
        L"JOIN db.app.ORDERS y ON 'orders' = \"Orders\" JOIN xx.app.orders z ON o.orders = 1";
    std::vector<std::wstring> got;
    for (const auto& m : MarkReferences(ddl, o, dbPostgre)) got.push_back(ddl.substr(m.pos, m.len));
    EXPECT_EQ(got, (std::vector<std::wstring>{L"app.orders", L"db.app.ORDERS", L"\"Orders\""}));
}

TEST(ObjRefs, DisplayNamesQualifyOnlyWhatDiffers) {
    TObjRefScan s;
    TObjData& a = s.Cache.GetObject(L"", L"d1", L"s1", L"a");
    s.sameDB = s.sameSchema = true;
    EXPECT_EQ(s.GetDisplayName(a), L"a");
    s.sameSchema = false;
    EXPECT_EQ(s.GetDisplayName(a), L"s1.a");
    s.sameDB = false;
    EXPECT_EQ(s.GetDisplayName(a), L"d1.s1.a");
    EXPECT_EQ(a.GetFullName(), L"d1.s1.a");
    EXPECT_EQ(s.Cache.GetObject(L"", L"", L"s", L"b").GetFullName(), L"s.b");
    EXPECT_EQ(&s.Cache.GetObject(L"", L"d1", L"s1", L"a"), &a);
    EXPECT_NE(&s.Cache.GetObject(L"", L"d1", L"s1", L"A"), &a) << "keys are case-sensitive";
}

TEST(ObjRefs, DeploymentEmitsEachObjectOnceAfterWhatItUses) {
    // r1 -> a -> b, r1 -> b; r2 -> a; a -> r1 closes a cycle.
    TObjRefCache c;
    TObjData& r1 = c.GetObject(L"", L"", L"s", L"r1");
    TObjData& r2 = c.GetObject(L"", L"", L"s", L"r2");
    TObjData& a = c.GetObject(L"", L"", L"s", L"a");
    TObjData& b = c.GetObject(L"", L"", L"s", L"b");
    auto refs = [](TObjData& o, std::vector<TObjData*> to) {
        o.Items = std::make_unique<std::vector<TObjRef>>();
        for (auto* t : to) o.Items->push_back({t});
    };
    refs(r1, {&a, &b});
    refs(r2, {&a});
    refs(a, {&b, &r1});
    refs(b, {});
    auto t1 = BuildRefTree(r1);
    auto t2 = BuildRefTree(r2);
    ASSERT_TRUE(t1->kids[0]->kids[1]->closesCycle);
    // b before a (a uses it), both before r1; r2 last. a -> r1 closes a cycle and is passed.
    const std::vector<TObjData*> emit = DeploymentOrder({t1.get(), t2.get()});
    EXPECT_EQ(emit, (std::vector<TObjData*>{&b, &a, &r1, &r2}));
    for (auto* o : emit) {
        o->DDL = L"CREATE " + o->ObjName + L";";
        o->DDLStatus = dsOK;
    }
    b.DDLStatus = dsNoDDL;
    std::vector<TDeployPiece> pieces;
    const std::wstring head = DeploymentHeader(L"9.2.0", L"now");
    const std::wstring script = DeploymentScript(
        emit, head, [](TObjData&, size_t) { return true; }, &pieces);
    EXPECT_EQ(script.substr(0, 61), L"/" + std::wstring(60, L'*'));
    EXPECT_NE(script.find(L"* Time: now\r\n"), std::wstring::npos);
    EXPECT_NE(script.find(L"/* s.b*/\r\n\r\nNo DDL available for the object.\r\n\r\n/* s.a*/\r\n\r\nCREATE a;\r\n"),
              std::wstring::npos)
        << EncodeUtf8(script);
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[0].name, L"s.b");
    EXPECT_LT(pieces[0].lastLine, pieces[1].firstLine + 1);
    // Cancelled before the third object.
    const std::wstring cut = DeploymentScript(emit, head, [](TObjData&, size_t done) { return done < 3; });
    EXPECT_EQ(cut.substr(cut.size() - 22), L"-- Cancelled by user\r\n");
    EXPECT_NE(cut.find(L"CREATE a;"), std::wstring::npos);
    EXPECT_EQ(cut.find(L"CREATE r1;"), std::wstring::npos);
}

TEST(ObjRefs, TheDiagramFoldsBelowALinkPointAndCollapsesToALevel) {
    // r -> a -> b -> c, r -> d, and c -> a closes a cycle back to a.
    TObjRefCache cache;
    auto obj = [&](const wchar_t* n) -> TObjData& { return cache.GetObject(L"", L"", L"s", n); };
    TObjData &r = obj(L"r"), &a = obj(L"a"), &b = obj(L"b"), &c = obj(L"c"), &d = obj(L"d");
    auto refs = [](TObjData& o, std::vector<TObjData*> to) {
        o.Items = std::make_unique<std::vector<TObjRef>>();
        for (auto* t : to) o.Items->push_back({t});
    };
    refs(r, {&a, &d});
    refs(a, {&b});
    refs(b, {&c});
    refs(c, {&a});
    refs(d, {});
    auto tree = BuildRefTree(r);
    const std::vector<const TRefNode*> roots{tree.get()};
    const TRefNode* na = tree->kids[0].get();
    const TRefNode* nb = na->kids[0].get();
    const TRefNode* nc = nb->kids[0].get();
    auto width = [](const TRefNode& n) { return 40 + int(n.obj->ObjName.size()); };
    auto names = [](const TRefDiagramGraph& g) {
        std::wstring s;
        for (const TRefNode* n : g.nodes) s += n->obj->ObjName;
        return s;
    };

    const TRefDiagramGraph all = RefDiagramGraph(roots, {}, width);
    EXPECT_EQ(names(all), L"rabcd");
    EXPECT_EQ(RefDiagramMaxLevel(roots), 3);
    EXPECT_EQ(all.boxes[3].layer, 3);
    EXPECT_EQ(all.boxes[3].width, 41);
    // Link points where a node has boxes below it: c's only child closes the cycle.
    EXPECT_EQ(all.folds, (std::vector<TDiagramBox::TFold>{TDiagramBox::fdOpen, TDiagramBox::fdOpen, TDiagramBox::fdOpen,
                                                          TDiagramBox::fdNone, TDiagramBox::fdNone}));
    ASSERT_EQ(all.links.size(), 5u);
    EXPECT_EQ(std::count_if(all.links.begin(), all.links.end(),
                            [](const TLayoutLink& l) { return l.from == 3 && l.to == 1; }),
              1)
        << "c's reference back to a";

    // Folding a hides b, c and c's arc; r's other child stays.
    const TRefDiagramGraph f = RefDiagramGraph(roots, {na}, width);
    EXPECT_EQ(names(f), L"rad");
    EXPECT_EQ(f.folds[1], TDiagramBox::fdFolded);
    ASSERT_EQ(f.links.size(), 2u);
    EXPECT_EQ(f.links[0].to, 1);
    EXPECT_EQ(f.links[1].to, 2);

    // "Collapse to": level 1 folds the root, level 3 the nodes at level 2 and deeper (b); the
    // deepest level folds nothing that has boxes below it.
    EXPECT_EQ(RefDiagramFoldedTo(roots, 1), (std::set<const TRefNode*>{tree.get(), na, nb}));
    EXPECT_EQ(names(RefDiagramGraph(roots, RefDiagramFoldedTo(roots, 1), width)), L"r");
    EXPECT_EQ(RefDiagramFoldedTo(roots, 3), (std::set<const TRefNode*>{nb}));
    EXPECT_EQ(names(RefDiagramGraph(roots, RefDiagramFoldedTo(roots, 3), width)), L"rabd");
    EXPECT_TRUE(RefDiagramFoldedTo(roots, 4).empty());
    (void)nc;

    // The link point's square sits on the right edge's middle and is hit there only.
    TDiagramPicture p;
    p.boxes.push_back({TRect{10, 10, 110, 30}, L"r"});
    p.boxes.push_back({TRect{200, 10, 300, 30}, L"d"});
    p.boxes[0].fold = TDiagramBox::fdOpen;
    EXPECT_EQ(FoldMarkRect(p.boxes[0].r), (TRect{106, 16, 115, 25}));
    EXPECT_EQ(FoldMarkAt(p, TPoint{110, 20}), 0);
    EXPECT_EQ(FoldMarkAt(p, TPoint{114, 24}), 0);
    EXPECT_EQ(FoldMarkAt(p, TPoint{115, 20}), -1);
    EXPECT_EQ(FoldMarkAt(p, TPoint{300, 20}), -1) << "a box without children has no link point";
}

} // namespace
} // namespace qv
