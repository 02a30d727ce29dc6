// One tree over several connections (PostgreSQL and SQLite of the test servers; a missing
// server fails): a node per connection, each level read through its own manager, picks that
// name their connection, and the caller's context selected or checked.
#include "explorer/tests/TreeServers.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(DbTreeMulti, SeveralConnectionsInOneTree) {
    TTreeServer pg, lite;
    ASSERT_TRUE(pg.Open(dbPostgre, pg.ConnInfo(0, "qv_mc32"),
                        {L"DROP SCHEMA IF EXISTS mc32 CASCADE", L"CREATE SCHEMA mc32", L"CREATE TABLE mc32.t1 (id int)",
                         L"CREATE TABLE mc32.t2 (id int)", L"CREATE VIEW mc32.v1 AS SELECT 1 AS a"}));
    ASSERT_TRUE(lite.Open(dbSqlite, lite.ConnInfo(2, "qv_mc32"), {L"CREATE TABLE lt (id int, s text)"}));
    TVirtualTree tree;
    TDbTreeModel m(tree);
    m.SetCheckBoxes(true);
    m.InitConnections({{L"own", pg.am.get(), -1, {}}, {L"file", lite.am.get(), 3, {}}});
    ASSERT_EQ(tree.ChildCount(nullptr), 2u);
    EXPECT_EQ(m.NodeName(tree.Child(nullptr, 1)), L"file");
    EXPECT_EQ(m.NodeImage(tree.Child(nullptr, 0)).glyph, dgConnection);

    // PostgreSQL: its databases, the context's schema, every table checked.
    PVirtualNode schema = SelectContextObjects(m, -1, {pg.am->dbm->dbConn.dbName, L"mc32", L"", otTable});
    ASSERT_NE(schema, nullptr);
    EXPECT_EQ(m.NodeManager(schema), pg.am.get());
    // SQLite: its object selected by name.
    PVirtualNode lt = SelectContextObjects(m, 3, {L"main", L"main", L"lt", otNone});
    ASSERT_NE(lt, nullptr) << EncodeUtf8(m.lastError);
    m.Tree().SetCheckState(lt, csCheckedNormal);
    auto picks = m.GetPickedObjects(true);
    ASSERT_EQ(picks.size(), 3u);
    EXPECT_EQ(picks[0].am, pg.am.get());
    EXPECT_EQ(picks[0].name.substr(picks[0].name.size() - 7), L"mc32.t1");
    EXPECT_EQ(picks[2].conn, 1);
    EXPECT_EQ(picks[2].am, lite.am.get());
    // An unknown context selects nothing and leaves what was found expanded.
    EXPECT_EQ(SelectContextObjects(m, -1, {pg.am->dbm->dbConn.dbName, L"no_such_schema", L"", otNone}), nullptr);
    EXPECT_EQ(SelectContextObjects(m, 7, {}), nullptr);
    (void)pg.am->dbm->ExecNonQuery(L"DROP SCHEMA mc32 CASCADE");
    pg.Close();
    lite.Close();
}

// With the single-database rule, checking objects of one database holds every other database
// and connection: their boxes refuse a check until the last object is unchecked again.
TEST(DbTreeMulti, TheSingleDatabaseRuleHoldsTheOtherDatabasesWhileSomethingIsChecked) {
    TTreeServer pg, lite;
    ASSERT_TRUE(
        pg.Open(dbPostgre, pg.ConnInfo(0, "qv_mc104"),
                {L"DROP SCHEMA IF EXISTS mc104 CASCADE", L"CREATE SCHEMA mc104", L"CREATE TABLE mc104.t1 (id int)"}));
    ASSERT_TRUE(lite.Open(dbSqlite, lite.ConnInfo(2, "qv_mc104"), {L"CREATE TABLE lt (id int)"}));
    TVirtualTree tree;
    TDbTreeModel m(tree);
    m.SetCheckBoxes(true);
    m.InitConnections({{L"own", pg.am.get(), -1, {}}, {L"file", lite.am.get(), 3, {}}});
    int told = 0;
    m.onNodeChecked = [&](PVirtualNode) { ++told; };
    m.SetSingleDatabase(true);
    EXPECT_TRUE(m.SingleDatabase());
    PVirtualNode lt = SelectContextObjects(m, 3, {L"main", L"main", L"lt", otNone});
    ASSERT_NE(lt, nullptr);
    PVirtualNode schema = SelectContextObjects(m, -1, {pg.am->dbm->dbConn.dbName, L"mc104", L"", otTable});
    ASSERT_NE(schema, nullptr);
    EXPECT_GE(told, 1);
    PVirtualNode own = schema->Parent(), conn = own->Parent(), file = tree.Child(nullptr, 1);
    EXPECT_FALSE(tree.CheckDisabled(own));
    EXPECT_FALSE(tree.CheckDisabled(schema));
    EXPECT_TRUE(tree.CheckDisabled(file));
    EXPECT_TRUE(tree.CheckDisabled(lt)) << "inside the held connection";
    EXPECT_FALSE(tree.SetCheckState(lt, csCheckedNormal));
    EXPECT_EQ(tree.CheckState(lt), csUncheckedNormal);
    // The server's other databases are held; the checks' own stays free.
    int others = 0;
    for (unsigned i = 0; i < tree.ChildCount(conn); ++i) {
        PVirtualNode db = tree.Child(conn, i);
        if (db == own) continue;
        ++others;
        EXPECT_TRUE(tree.CheckDisabled(db)) << EncodeUtf8(m.NodeName(db));
        EXPECT_FALSE(tree.SetCheckState(db, csCheckedNormal));
    }
    EXPECT_GE(others, 1) << "the server has its postgres database";
    // Unchecking the last object frees them; then the file's table takes the hold.
    tree.SetCheckState(schema, csUncheckedNormal);
    EXPECT_FALSE(tree.CheckDisabled(file));
    EXPECT_FALSE(tree.CheckDisabled(lt));
    ASSERT_TRUE(tree.SetCheckState(lt, csCheckedNormal));
    EXPECT_TRUE(tree.CheckDisabled(schema));
    EXPECT_FALSE(tree.SetCheckState(schema, csCheckedNormal));
    m.UncheckAll();
    EXPECT_FALSE(tree.CheckDisabled(schema));
    // Switched off, nothing is held.
    ASSERT_TRUE(tree.SetCheckState(lt, csCheckedNormal));
    m.SetSingleDatabase(false);
    EXPECT_FALSE(tree.CheckDisabled(schema));
    EXPECT_TRUE(tree.SetCheckState(schema, csCheckedNormal));
    (void)pg.am->dbm->ExecNonQuery(L"DROP SCHEMA mc104 CASCADE");
    pg.Close();
    lite.Close();
}

// A saved connection is opened only when its node is first expanded; each connection keeps its
// own current database and cache counter, so reading one never repaints or refills another.
TEST(DbTreeMulti, ConnectionsOpenOnExpansionAndKeepTheirOwnState) {
    TTreeServer pg, lite;
    ASSERT_TRUE(pg.Open(dbPostgre, pg.ConnInfo(0, "qv_mc47"), {}));
    ASSERT_TRUE(lite.Open(dbSqlite, lite.ConnInfo(2, "qv_mc47"), {L"CREATE TABLE lt (id int)"}));
    int opened = 0;
    TVirtualTree tree;
    TDbTreeModel m(tree);
    m.InitConnections({{L"own", pg.am.get(), -1, {}},
                       {L"file", nullptr, 0,
                        [&]() -> TAssistManager* {
                            ++opened;
                            return lite.am.get();
                        }},
                       {L"gone", nullptr, 1, []() -> TAssistManager* { return nullptr; }}});
    ASSERT_EQ(tree.ChildCount(nullptr), 3u);
    EXPECT_EQ(opened, 0);
    PVirtualNode own = tree.Child(nullptr, 0), file = tree.Child(nullptr, 1), gone = tree.Child(nullptr, 2);
    EXPECT_EQ(m.NodeManager(file), nullptr);

    ASSERT_TRUE(tree.Expand(own));
    PVirtualNode db = m.FindChild(own, pg.am->dbm->dbConn.dbName, true);
    ASSERT_NE(db, nullptr);
    ASSERT_TRUE(tree.Expand(file));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(m.NodeManager(file), lite.am.get());
    EXPECT_GT(tree.ChildCount(file), 0u);
    // Reading the second connection left the first one's current database bold.
    EXPECT_TRUE(m.CellStyle(db, 0).bold);
    // A connection that cannot be opened shows nothing and says why.
    tree.Expand(gone);
    EXPECT_EQ(tree.ChildCount(gone), 0u);
    EXPECT_EQ(m.lastError, L"Failed connect to gone");

    EXPECT_TRUE(m.CheckCache());
    // Reloading one connection's cache refills the tree with both still open.
    lite.am->cache->Clear(true);
    EXPECT_FALSE(m.CheckCache());
    own = tree.Child(nullptr, 0);
    file = tree.Child(nullptr, 1);
    EXPECT_TRUE(tree.Expanded(own));
    EXPECT_TRUE(tree.Expanded(file));
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(m.CheckCache());
    db = m.FindChild(own, pg.am->dbm->dbConn.dbName, true);
    ASSERT_NE(db, nullptr);
    EXPECT_TRUE(m.CellStyle(db, 0).bold);
    pg.Close();
    lite.Close();
}

// A search path set on one connection of the tree moves that connection's bold schema at the
// next check, without a refill, and leaves the other connection's as it was.
TEST(DbTreeMulti, EachConnectionsCurrentSchemaFollowsItsContext) {
    TTreeServer pg, lite;
    ASSERT_TRUE(pg.Open(dbPostgre, pg.ConnInfo(0, "qv_mc101"),
                        {L"DROP SCHEMA IF EXISTS mc101a CASCADE", L"DROP SCHEMA IF EXISTS mc101b CASCADE",
                         L"CREATE SCHEMA mc101a", L"CREATE SCHEMA mc101b", L"CREATE TABLE mc101a.t (id int)",
                         L"CREATE TABLE mc101b.t (id int)", L"SET search_path TO mc101a"}));
    ASSERT_TRUE(lite.Open(dbSqlite, lite.ConnInfo(2, "qv_mc101"), {L"CREATE TABLE lt (id int)"}));
    TVirtualTree tree;
    TDbTreeModel m(tree);
    m.InitConnections({{L"file", lite.am.get(), 3, {}}, {L"own", pg.am.get(), -1, {}}});
    PVirtualNode a = SelectContextObjects(m, -1, {pg.am->dbm->dbConn.dbName, L"mc101a", L"t", otNone});
    ASSERT_NE(a, nullptr) << EncodeUtf8(m.lastError);
    a = a->Parent();
    PVirtualNode db = a->Parent();
    while (m.NodeData(db)->type != otDatabase) db = db->Parent();
    PVirtualNode b = m.FindChild(db, L"mc101b", true);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(tree.Expand(tree.Child(nullptr, 0)));
    PVirtualNode main = m.FindChild(tree.Child(nullptr, 0), L"main", false);
    EXPECT_TRUE(m.CellStyle(a, 0).bold);
    EXPECT_FALSE(m.CellStyle(b, 0).bold);
    const auto removals = tree.Generation();
    EXPECT_TRUE(m.CheckCache());
    ASSERT_TRUE(pg.am->dbm->ExecNonQuery(L"SET search_path TO mc101b")) << EncodeUtf8(pg.am->dbm->lastError);
    const auto stamp = tree.ChangeStamp();
    EXPECT_TRUE(m.CheckCache());
    EXPECT_EQ(tree.Generation(), removals) << "no refill";
    EXPECT_GT(tree.ChangeStamp(), stamp) << "the view repaints";
    EXPECT_FALSE(m.CellStyle(a, 0).bold);
    EXPECT_TRUE(m.CellStyle(b, 0).bold);
    if (main) EXPECT_EQ(m.CellStyle(main, 0).bold, true) << "the other connection keeps its own";
    (void)pg.am->dbm->ExecNonQuery(L"DROP SCHEMA mc101a CASCADE");
    (void)pg.am->dbm->ExecNonQuery(L"DROP SCHEMA mc101b CASCADE");
    pg.Close();
    lite.Close();
}

TEST(DbTreeMulti, GroupComboWidth) {
    struct Case {
        int panel, items, width;
    };
    // Half of what is left, 100 to 250; the widest item's need raises it, never past 250.
    static const Case cases[] = {{300, 0, 110},  {1000, 0, 250},   {150, 0, 100},   {300, 128, 128},
                                 {300, 90, 110}, {1000, 128, 250}, {150, 400, 250}, {600, 128, 250}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.panel << " " << c.items);
        EXPECT_EQ(ConnGroupComboWidth(c.panel, 25, 40, c.items), c.width);
    }
}

} // namespace
} // namespace qv
