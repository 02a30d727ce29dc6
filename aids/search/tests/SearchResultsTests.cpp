// The results tree, the code preview and the grid's cell pieces as values.
#include "aids/search/SearchResults.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// A view with a database set, so its ResultPath has all four levels. The tests that need code fill
// in ddl and foundPos themselves.
TCodeScanObject Obj(const wchar_t* schema, const wchar_t* name) {
    TCodeScanObject o;
    o.connCaption = L"pg";
    o.dbType = dbPostgre;
    o.database = L"db";
    o.schema = schema;
    o.name = name;
    o.type = otView;
    return o;
}

TEST(ResultsTree, PathsShareNodesAndChecksFollowTheirChildren) {
    TResultsTree t;
    t.checkBoxes = true;
    // "HR" differs from "hr" only in case, so v3 has to land beside v1 and no third schema
    // appears.
    auto a = Obj(L"hr", L"v1"), b = Obj(L"sales", L"v2"), c = Obj(L"HR", L"v3");
    TResNode* la = t.Add(a, ResultImages(a, 14));
    TResNode* lb = t.Add(b, ResultImages(b, 14));
    t.Add(c, ResultImages(c, 14));
    ASSERT_EQ(t.root.kids.size(), 1u);
    TResNode* db = t.root.kids[0]->kids[0].get();
    ASSERT_EQ(db->kids.size(), 2u); // hr (with v1 and v3) and sales
    EXPECT_EQ(db->kids[0]->kids.size(), 2u);
    EXPECT_EQ(t.GetPath(la, L'.'), L"pg.db.hr.v1");
    EXPECT_EQ(la->state, 2);
    // The schema hr toggled off: its views follow, the database is partly checked.
    t.Toggle(la->parent);
    EXPECT_EQ(la->state, 1);
    EXPECT_EQ(db->state, 3);
    // With sales off as well, both schemas are at 1, so the database leaves the partly checked
    // state and the connection follows.
    t.Toggle(lb->parent);
    EXPECT_EQ(db->state, 1);
    EXPECT_EQ(t.root.kids[0]->state, 1);
    // v1 is checked again while v3 stays off, which makes hr partly checked and leaves a as the
    // only checked object.
    t.Toggle(la);
    EXPECT_EQ(la->parent->state, 3);
    EXPECT_EQ(t.CheckedObjects(), (std::vector<TScanObject*>{&a}));
    la->parent->kids[1]->state = 4; // fixed
    // hr goes from partly checked to checked, and the fixed v3 must not follow.
    t.Toggle(la->parent);
    EXPECT_EQ(la->parent->kids[1]->state, 4);
    // With the text at 100 the box covers 66 to 84, so 80 hits it and 100, on the text itself,
    // does not.
    EXPECT_TRUE(TResultsTree::HitsCheckBox(80, 100));
    EXPECT_FALSE(TResultsTree::HitsCheckBox(100, 100));
}

TEST(CodePreview, OccurrencesAreMarkedAndReplacementsShownAfterThem) {
    TCodeScanObject o = Obj(L"s", L"v");
    o.ddl = L"select emp,\nemp from emp";
    // The line break is at 11, so the occurrence at 12 starts the second line at column 0.
    o.foundPos = {{7, 3}, {12, 3}, {21, 3}};
    TCodePreview s = BuildCodePreview(o, false, L"X");
    EXPECT_EQ(s.text, o.ddl);
    ASSERT_EQ(s.marks.size(), 3u);
    EXPECT_EQ(s.marks[1].style, 3);
    EXPECT_EQ(s.messages[1].msg, L"Line 2");
    EXPECT_EQ(s.messages[1].col, 0);
    TCodePreview r = BuildCodePreview(o, true, L"X");
    EXPECT_EQ(r.text, L"select empX,\nempX from empX");
    ASSERT_EQ(r.marks.size(), 6u);
    // The X inserted after the first occurrence moves the second from 12 to 13. Its own
    // replacement follows its 3 characters at 16, and two insertions move the third from 21 to 23.
    EXPECT_EQ(r.marks[2].pos, 13);
    EXPECT_EQ(r.marks[2].style, 1);
    EXPECT_EQ(r.marks[3].pos, 16);
    EXPECT_EQ(r.marks[3].style, 2);
    EXPECT_EQ(r.marks[4].pos, 23);
    ASSERT_EQ(r.messages.size(), 3u);
    // "Do Not Change" on the second occurrence: it is neither marked nor replaced.
    o.DeleteFound(1);
    EXPECT_EQ(BuildCodePreview(o, true, L"X").text, L"select empX,\nemp from empX");
    // x = 30 lies on the right edge of the second rectangle, which still counts as inside. The
    // empty third one is not placed and is passed over.
    EXPECT_EQ(FoundIndexAt({{0, 0, 10, 10}, {20, 0, 30, 10}, {}}, 30, 10), 1);
    EXPECT_EQ(FoundIndexAt({{0, 0, 10, 10}, {}}, 50, 50), -1);
    EXPECT_EQ(AccessLabel(otFunc), L"Function");
    EXPECT_EQ(AccessLabel(otPackVar), L"Packege Item");
    EXPECT_EQ(AccessLabelOfLevel(2), L"Schema");
}

TEST(GridCells, MatchingCellsAreDrawnInPieces) {
    // The second hit ends exactly at the end of the text, so no empty plain piece follows it.
    auto p = CellPieces(L"John Smith, smith", {{5, 5}, {12, 5}});
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0].text, L"John ");
    EXPECT_TRUE(p[1].hit);
    EXPECT_EQ(p[2].text, L", ");
    EXPECT_EQ(p[3].text, L"smith");
    // The arguments are the cell's colour, the first highlight and the second, so this cell
    // matches the second.
    EXPECT_EQ(MatchCellBackground(0x111111, 0x222222, 0x111111), 0xC0C0C0u);
    EXPECT_EQ(MatchCellBackground(0x222222, 0x222222, 0x111111), 0xE0E0E0u);
    EXPECT_EQ(MatchPieceBackground(0xF0F0F0), 0xE0E0E0u);
}

} // namespace
} // namespace qv
